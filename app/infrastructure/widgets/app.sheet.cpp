/*
 * Shows content as a bottom sheet, a centred dialog or a panel at the end edge, and supplies the
 * parts such content is built from. showAppSheet settles the presentation from the window width,
 * puts framed content in a frame and waits for the navigator to hand back the closing result. The
 * frame carries its presentation as a property, which AppSheetScaffold and InfoBottomSheet look up
 * among their parents, so they build their children only once they have a parent. Framed dialogs
 * and panels also leave a token in a shared set, which isAppSheetOpen reads beside the navigator's
 * own flag.
 */
#include "app/infrastructure/widgets/app.sheet.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/navigation/nav.h"
#include "platform/views/scrolling.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace app {

namespace {

// The key under which AppSheetScope::set stores the presentation on a frame and maybeOf finds it
// again.
constexpr char kPresentationProperty[] = "tavrelSheetPresentation";
constexpr double kCornerRadius = 28;
constexpr double kDialogHeightFactor = 0.85;
constexpr int kDialogInsetH = 40, kDialogInsetV = 24;
constexpr int kDialogTransitionMs = 200, kPanelTransitionMs = 280;
const QColor kDefaultBarrier(0, 0, 0, 0x8A);

// A dialog or end-panel sheet that is open or being shown (route 0 until it is on the stack).
struct OpenSheet {
    quint64 route = 0;
    bool isOpen() const {
        // The token enters the set before the navigator has given the sheet a route, and the sheet
        // already counts as open in that interval.
        if (route == 0) return true;
        auto* nav = platform::Nav::tryInstance();
        // Asking the navigator makes a closed sheet stop counting as soon as its surface is gone,
        // even if showAppSheet has not yet resumed to erase the token.
        return nav && nav->surfaceOf(route) != nullptr;
    }
};
// Holds one token for each framed dialog or panel: showAppSheet inserts it before showing and
// erases it after the sheet has closed.
std::set<std::shared_ptr<OpenSheet>>& openSheets() {
    static std::set<std::shared_ptr<OpenSheet>> s;
    return s;
}

// Runs clockwise from the top left with a radius for each corner. A radius of 0 shrinks the curve
// to the corner point, which leaves that corner square.
QPainterPath roundedPath(const QRectF& r, double tl, double tr, double br, double bl) {
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    p.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    p.lineTo(r.right(), r.bottom() - br);
    p.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    p.lineTo(r.left() + bl, r.bottom());
    p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    p.lineTo(r.left(), r.top() + tl);
    p.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    return p;
}

// The sheet's surface for a presentation: corners and fill (the frames clip to it).
void paintSheetSurface(QPainter& p, const QRectF& r, AppSheetPresentation pres, const QColor& fill, bool rtl) {
    if (fill.alpha() == 0) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double c = kCornerRadius;
    QPainterPath path;
    switch (pres) {
    // A bottom sheet rests on the window's lower edge, so only its upper corners are round.
    case AppSheetPresentation::bottom: path = roundedPath(r, c, c, 0, 0); break;
    case AppSheetPresentation::endPanel:
        // Rounded on the start side, square at the window edge.
        path = rtl ? roundedPath(r, 0, c, c, 0) : roundedPath(r, c, 0, 0, c);
        break;
    default: path = roundedPath(r, c, c, c, c); break;
    }
    p.fillPath(path, fill);
}

// The widget whose size stands for the available area. It can be null, so callers bring a fallback
// size or skip their cap.
QWidget* rootWidget() {
    auto* nav = platform::Nav::tryInstance();
    return nav ? nav->overlayContext() : nullptr;
}

// Holds the content of a dialog or end-panel sheet and gives the navigator its size.
// The colour a frame is filled with: the one given, else the theme's surface when asked for.
std::optional<QColor> sheetBackground(const AppSheetOptions& o, const QWidget* frame) {
    // A given colour wins even when it is transparent, as in AppSheetOptions::selfDrawn, and
    // surfaceBackground is then not looked at.
    if (o.backgroundColor) return o.backgroundColor;
    if (o.surfaceBackground) return AppTheme::of(frame).colorScheme.surface;
    return std::nullopt;
}

// The frame keeps its own copy of the options, because they are needed at each size request and
// paint, after showAppSheet's caller has moved on. The fill is looked up at paint time and so
// follows the theme.
class SheetFrame : public QWidget {
public:
    SheetFrame(QWidget* content, AppSheetPresentation pres, const AppSheetOptions& o)
        : content_(content), pres_(pres), options_(o) {
        // The tag must be set before the content joins the layout. Joining gives the content its
        // parent, which makes an AppSheetScaffold or InfoBottomSheet build at once and read the
        // tag; without it they would build as for a bottom sheet.
        AppSheetScope::set(this, pres);
        setAttribute(Qt::WA_TranslucentBackground);
        onThemeChanged(this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        if (content_) l->addWidget(content_, pres == AppSheetPresentation::endPanel ? 1 : 0);
        if (pres == AppSheetPresentation::endPanel) l->addStretch(0);
    }
    QSize sizeHint() const override {
        QWidget* root = rootWidget();
        const QSize area = root ? root->size() : QSize(800, 600);
        if (pres_ == AppSheetPresentation::endPanel)
            return {int(std::min<double>(options_.panelWidth, area.width())), area.height()};
        // The insets come off both sides: in a window 500 wide, 500 - 80 = 420 is the most a
        // dialog gets, however large dialogMaxWidth is.
        const int w = int(std::min<double>(options_.dialogMaxWidth, area.width() - 2 * kDialogInsetH));
        // Wrapping text has no single height, so it is measured at the width just chosen; other
        // content gives its size hint.
        int h = content_ ? (content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height())
                         : 0;
        // In a window 800 high the dialog stops growing at 680.
        h = std::min(h, int(area.height() * kDialogHeightFactor));
        return {w, h};
    }
    // Keeps the layout's own minimum from being reported to the navigator and working against the
    // caps in sizeHint.
    QSize minimumSizeHint() const override { return {0, 0}; }
    // The size comes from sizeHint: the cap and the panel's full height are decided there.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<QColor> fill = sheetBackground(options_, this);
        if (!fill) return;  // transparent unless given
        QPainter p(this);
        paintSheetSurface(p, rect(), pres_, *fill, layoutDirection() == Qt::RightToLeft);
    }

private:
    QWidget* content_;
    AppSheetPresentation pres_;
    AppSheetOptions options_;
};

// Frames bottom sheets. Its height follows from its width through the layout, and it sets no cap
// of its own: the limit is the maxHeightFraction given to the navigator. The content may be null,
// as in showInfoSheet, which fills the layout itself.
class BottomFrame : public QWidget {
public:
    BottomFrame(QWidget* content, const AppSheetOptions& o) : content_(content), options_(o) {
        AppSheetScope::set(this, AppSheetPresentation::bottom);
        setAttribute(Qt::WA_TranslucentBackground);
        onThemeChanged(this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        if (content_) l->addWidget(content_);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The layout answers -1 when nothing in it depends on the width; the plain size hint
        // serves then.
        const int h = layout()->totalHeightForWidth(w);
        return h >= 0 ? h : layout()->totalSizeHint().height();
    }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<QColor> fill = sheetBackground(options_, this);
        if (!fill) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Unlike SheetFrame, this frame lets the options replace the corner radius.
        const double r = options_.shapeRadius.value_or(kCornerRadius);
        p.fillPath(roundedPath(rect(), r, r, 0, 0), *fill);
    }

private:
    QWidget* content_;
    AppSheetOptions options_;
};

}  // namespace

// Only the two automatic choices depend on the width, and both become a bottom sheet in a window
// that is not wide. An explicit request is returned as it is.
AppSheetPresentation AppSheetPresentations::resolve(AppSheetPresentation requested, double width) {
    const bool wide = WindowClasses::isWide(WindowClasses::fromWidth(width));
    switch (requested) {
    case AppSheetPresentation::autoChoice: return wide ? AppSheetPresentation::dialog : AppSheetPresentation::bottom;
    case AppSheetPresentation::autoPanel: return wide ? AppSheetPresentation::endPanel : AppSheetPresentation::bottom;
    default: return requested;
    }
}

// The search starts at w itself and stops at the nearest tagged widget, so an inner sheet hides an
// outer one. A null w gives none.
std::optional<AppSheetPresentation> AppSheetScope::maybeOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kPresentationProperty);
        if (v.isValid()) return AppSheetPresentation(v.toInt());
    }
    return std::nullopt;
}

// Outside any tagged frame, bottom is assumed: a scaffold there gets a grabber and no close button
// of its own.
AppSheetPresentation AppSheetScope::of(const QWidget* w) { return maybeOf(w).value_or(AppSheetPresentation::bottom); }

void AppSheetScope::set(QWidget* frame, AppSheetPresentation p) { frame->setProperty(kPresentationProperty, int(p)); }

// With framed off, showAppSheet passes the builder's widget to the navigator as it is: no frame,
// no presentation tag, no default dialog placement and no token for isAppSheetOpen.
AppSheetOptions AppSheetOptions::unframed(AppSheetPresentation presentation, QString routeName) {
    AppSheetOptions o;
    o.presentation = presentation;
    o.framed = false;
    o.route.name = std::move(routeName);
    return o;
}

// The frame stays, with its sizing and its tag, but its fill is transparent, so the content's own
// surface is what shows. barrierOpacity runs from 0 to 1; left out, the default barrier colour
// applies.
AppSheetOptions AppSheetOptions::selfDrawn(AppSheetPresentation presentation, std::optional<double> barrierOpacity) {
    AppSheetOptions o;
    o.presentation = presentation;
    o.isScrollControlled = true;
    o.backgroundColor = QColor(Qt::transparent);
    if (barrierOpacity) o.barrierColor = QColor::fromRgbF(0, 0, 0, *barrierOpacity);
    return o;
}

// Completes with the value the sheet was closed with. The window width is read once, at the start,
// so a sheet keeps its presentation if the window is resized while it is open.
QCoro::Task<QVariant> showAppSheet(std::function<QWidget*()> builder, AppSheetOptions options) {
    platform::Nav& nav = platform::Nav::instance();
    QWidget* root = nav.overlayContext();
    const double width = root ? root->width() : 0;
    const AppSheetPresentation pres = AppSheetPresentations::resolve(options.presentation, width);
    const QColor barrier = options.barrierColor.value_or(kDefaultBarrier);
    const AppSheetRoute& route = options.route;

    if (pres == AppSheetPresentation::bottom) {
        platform::SheetOptions so;
        if (!route.name.isEmpty()) so.name = route.name;
        so.barrierColor = barrier;
        // A framed sheet may take 9/16 of the height, 450 of 800, or all of it when scroll
        // controlled. An unframed one keeps the navigator's default. The route's own limit is
        // applied next and wins over either.
        if (options.framed) so.maxHeightFraction = options.isScrollControlled ? 1.0 : 9.0 / 16.0;
        if (route.maxHeightFraction) so.maxHeightFraction = *route.maxHeightFraction;
        so.maxWidth = route.maxWidth;
        so.dismissible = route.dismissible;
        if (route.transition) so.transition = *route.transition;
        std::function<QWidget*()> build = builder;
        // The lambda holds copies of the builder and the options, so it does not depend on how
        // long this coroutine's locals live.
        if (options.framed) build = [builder, options] { return new BottomFrame(builder(), options); };
        QCoro::Task<QVariant> shown = nav.showBottomSheet(build, so);
        QVariant result = co_await std::move(shown);
        co_return result;
    }

    // Only the app's own dialogs and panels count as open sheets (isAppSheetOpen).
    std::shared_ptr<OpenSheet> token;
    // An unframed dialog gets no token, which is why the later uses of the token test it first.
    if (options.framed) {
        token = std::make_shared<OpenSheet>();
        openSheets().insert(token);
    }
    platform::DialogOptions dop;
    // The app's defaults are set first and the route's settings after them, so a caller can
    // replace a single one, such as the alignment, and keep the rest.
    if (options.framed) {
        dop.name = pres == AppSheetPresentation::dialog ? QStringLiteral("/app-sheet-dialog") : QStringLiteral("/app-sheet-panel");
        if (pres == AppSheetPresentation::dialog) {
            dop.alignment = Qt::AlignCenter;
            dop.margins = QMargins(kDialogInsetH, kDialogInsetV, kDialogInsetH, kDialogInsetV);
            dop.transition = platform::Transition::fadeScale(kDialogTransitionMs);
        } else {
            dop.alignment = Qt::AlignTrailing | Qt::AlignVCenter;  // the end edge in either direction
            dop.margins = QMargins();
            dop.transition = platform::Transition::slideFromEnd(kPanelTransitionMs);
        }
        // Reduced motion swaps the scaling or sliding for a plain fade of the same length; a
        // transition given by the route still replaces it below.
        if (AppTheme::instance().reduceMotion.peek()) dop.transition = platform::Transition::fade(pres == AppSheetPresentation::dialog ? kDialogTransitionMs : kPanelTransitionMs);
    }
    if (!route.name.isEmpty()) dop.name = route.name;
    dop.barrierColor = barrier;
    dop.barrierDismissible = route.dismissible;
    if (route.alignment) dop.alignment = *route.alignment;
    if (route.margins) dop.margins = *route.margins;
    if (route.transition) dop.transition = *route.transition;
    std::function<QWidget*()> build = builder;
    if (options.framed) build = [builder, pres, options] { return new SheetFrame(builder(), pres, options); };
    // The task is deliberately not awaited on this line. A QCoro task starts running when it is
    // called, so the dialog's route can be read next; after an await the dialog would already be
    // closed.
    QCoro::Task<QVariant> task = nav.showDialog(build, dop);
    if (token) token->route = nav.current().id;  // the dialog route that was just shown
    QVariant result = co_await std::move(task);
    // From here the sheet is closed for good; a token left behind would stay in the set and be
    // checked on every later question.
    if (token) openSheets().erase(token);
    co_return result;
}

// Bottom sheets are known through the navigator's flag, framed dialogs and panels through their
// tokens. A dialog shown with framed off does not count.
bool isAppSheetOpen() {
    auto* nav = platform::Nav::tryInstance();
    if (nav && nav->isBottomSheetOpen.peek()) return true;
    for (const auto& t : openSheets()) {
        if (t->isOpen()) return true;
    }
    return false;
}

// Any widget within the sheet will do for inside, since the navigator looks up the route that
// holds it. The result travels with the request to close. Without a navigator the answer is false.
bool closeAppSheet(const QWidget* inside, QVariant result) {
    auto* nav = platform::Nav::tryInstance();
    return nav && nav->closeRouteOf(inside, std::move(result));
}

// --- SheetGrabber -----------------------------------------------------------------------------

SheetGrabber::SheetGrabber(QMargins margin, QWidget* parent) : QWidget(parent), margin_(margin) {
    // The width may grow with the sheet while the height stays at the hint, so spare height goes
    // to other parts.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

// The bar with its margins: with 12 below, as in AppSheetScaffold, the hint is 40 by 16.
QSize SheetGrabber::sizeHint() const { return QSize(40, 4).grownBy(margin_); }

void SheetGrabber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar is centred on the widget's real width; of the margins only the top one affects where
    // it is drawn.
    const QRectF r(QPointF((width() - 40) / 2.0, margin_.top()), QSizeF(40, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(AppTheme::of(this).colorScheme.outlineVariant, 0.6));
    p.drawRoundedRect(r, 2, 2);
}

// --- AppSheetScaffold -------------------------------------------------------------------------

namespace {
// Makes the cross button that closes the sheet around owner. colorOf is a plain function pointer,
// so only a lambda without captures can be passed.
QToolButton* closeButton(QWidget* owner, QColor (*colorOf)(const ColorScheme&), int iconSize = 24) {
    auto* b = new QToolButton;
    b->setAutoRaise(true);
    // The icon is made for one colour, so a change of theme needs a new one. The first call below
    // sets it for the current theme.
    auto retint = [b, colorOf, iconSize] {
        const QColor color = colorOf(AppTheme::of(b).colorScheme);
        b->setIcon(platform::SvgIcon::icon(assetPath("assets/icons/x.svg"), color, QSize(iconSize, iconSize)));
    };
    retint();
    onThemeChanged(b, retint);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolTip(QStringLiteral("إغلاق"));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("variant", "icon");
    // With owner as the context object, the connection ends when owner is destroyed, so the lambda
    // never runs with a dangling pointer.
    QObject::connect(b, &QToolButton::clicked, owner, [owner] {
        if (auto* nav = platform::Nav::tryInstance()) {
            // The route holding owner is closed, even if another lies on top of it; only when that
            // fails is the topmost route popped.
            if (!nav->closeRouteOf(owner)) nav->pop();
        }
    });
    return b;
}
}  // namespace

AppSheetScaffold::AppSheetScaffold(QWidget* body, Options options, QWidget* parent)
    : QWidget(parent), body_(body), options_(std::move(options)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(options_.insets);
    column_->setSpacing(0);
    // The body is adopted at once, so it is deleted with the scaffold even if build() never runs.
    if (body_) body_->setParent(this);
    onThemeChanged(this);
    // Built when shown: only then is the enclosing sheet (and its presentation) known.
    if (parent) build();
}

AppSheetPresentation AppSheetScaffold::presentation() const { return AppSheetScope::of(this); }
bool AppSheetScaffold::hasGrabber() const { return grabber_ != nullptr; }
bool AppSheetScaffold::hasCloseButton() const { return close_ != nullptr; }

bool AppSheetScaffold::event(QEvent* e) {
    // Built once placed (or shown): only then is the enclosing sheet, and its presentation, known.
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) && parentWidget()) build();
    return QWidget::event(e);
}

void AppSheetScaffold::build() {
    if (built_) return;
    // The constructor, a change of parent and a show event can each lead here; the flag keeps the
    // parts from being added twice.
    built_ = true;
    // The choice of parts is fixed now. The size and paint methods ask for the presentation anew
    // each time, but a scaffold moved to another kind of sheet keeps the parts it was built with.
    const AppSheetPresentation p = presentation();
    const ThemeData& t = AppTheme::of(this);
    if (p == AppSheetPresentation::bottom) {
        grabber_ = new SheetGrabber(QMargins(0, 0, 0, 12));
        column_->addWidget(grabber_);
    }
    // A trailing widget takes the place of the close button, and hasCloseButton() then reports it
    // as one. It is also the only way a bottom sheet gets something there.
    if (options_.trailing) close_ = options_.trailing;
    else if (p != AppSheetPresentation::bottom) close_ = closeButton(this, [](const ColorScheme& s) { return s.onSurface; });
    // Dialogs and panels get the row even without a title: the empty label takes the spare width
    // and pushes the close button to the end edge.
    if (!options_.title.isEmpty() || p != AppSheetPresentation::bottom) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(options_.title);
        title->setFont(t.textTheme.titleMedium.withWeight(700).font());
        title->setWordWrap(true);
        setTextTone(title, TextTone::onSurface);
        row->addWidget(title, 1);
        if (close_) row->addWidget(close_);
        column_->addLayout(row);
        column_->addSpacing(12);
    } else if (close_) {
        column_->addWidget(close_, 0, Qt::AlignTrailing);
    }
    // In a panel the body's cell takes all the remaining height, and the top alignment keeps a
    // short body under the title instead of stretching it.
    if (body_) column_->addWidget(body_, p == AppSheetPresentation::endPanel ? 1 : 0,
                                  p == AppSheetPresentation::endPanel ? Qt::AlignTop : Qt::Alignment());
    // Takes up spare height below the body, so the title and the body stay together at the top.
    if (p != AppSheetPresentation::endPanel) column_->addStretch(0);
    // The parent may already have asked for a size while the column was empty; this makes its
    // layout ask again.
    updateGeometry();
}

// Only the bottom presentation is capped here; for dialogs and panels SheetFrame limits the size.
// With a factor of 0.9 and a window 800 high, the hint stops at 720.
QSize AppSheetScaffold::sizeHint() const {
    QSize s = QWidget::sizeHint();
    if (presentation() == AppSheetPresentation::bottom) {
        if (QWidget* root = rootWidget()) s.setHeight(std::min(s.height(), int(root->height() * options_.maxHeightFactor)));
    }
    return s;
}

int AppSheetScaffold::heightForWidth(int w) const {
    int h = layout() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    if (h < 0) h = sizeHint().height();
    // The cap is repeated because a layout that works from height for width uses this answer
    // instead of sizeHint.
    if (presentation() == AppSheetPresentation::bottom) {
        if (QWidget* root = rootWidget()) h = std::min(h, int(root->height() * options_.maxHeightFactor));
    }
    return h;
}

// The scaffold paints its own surface in the shape of its presentation, so it also looks right in
// a frame that paints nothing.
void AppSheetScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSheetSurface(p, rect(), presentation(), AppTheme::of(this).colorScheme.surface,
                      layoutDirection() == Qt::RightToLeft);
}

// --- Information sheets -----------------------------------------------------------------------

InfoBottomSheet::InfoBottomSheet(QString title, QString htmlBody, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), body_(std::move(htmlBody)) {
    if (parent) build();
}

bool InfoBottomSheet::showsCloseButton() const { return close_ != nullptr; }

// Strips the quotes and backslashes that an escaped href leaves around its target, then the outer
// spaces.
QString InfoBottomSheet::cleanLink(QString link) {
    link.remove(QLatin1Char('"'));
    link.remove(QLatin1Char('\\'));
    return link.trimmed();
}

bool InfoBottomSheet::event(QEvent* e) {
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) && parentWidget()) build();
    return QWidget::event(e);
}

void InfoBottomSheet::build() {
    if (built_) return;
    built_ = true;
    const ThemeData& t = AppTheme::of(this);
    // The tag of the enclosing frame decides between a draggable sheet without a close button and
    // plain content with one.
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* col = cardColumn(content, QMargins(24, 24, 24, 24), 0);
    auto* row = titledRow(new AppIcon("info", 24, [](const ThemeData& t) { return t.colorScheme.primary; }),
                          textLabel(title_, t.textTheme.titleSmall.withWeight(700), TextTone::onSurface), 8);
    if (!bottom) {
        close_ = closeButton(this, [](const ColorScheme& s) { return s.onSurfaceVariant; }, 20);
        row->addWidget(close_);
    }
    col->addLayout(row);
    col->addSpacing(16);
    auto* body = new QLabel;
    body->setWordWrap(true);
    body->setTextFormat(Qt::RichText);
    // In a right-to-left layout Qt mirrors AlignRight to the left; AlignAbsolute keeps the text at
    // the right in both directions.
    body->setAlignment(Qt::AlignRight | Qt::AlignTop | Qt::AlignAbsolute);
    body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this off, a click arrives as linkActivated, and cleanLink can tidy the link before it
    // is opened.
    body->setOpenExternalLinks(false);
    // applyBody() writes to this member, so it must be set before the call below.
    bodyLabel_ = body;
    applyBody();
    onThemeChanged(this, [this] { applyBody(); });
    connect(body, &QLabel::linkActivated, this, [](const QString& link) { AppUtils::openUrl(cleanLink(link)); });
    col->addWidget(body);
    col->addStretch(1);
    if (bottom) {
        // A draggable sheet: half the available height at first, between a quarter and three
        // quarters of it; the content scrolls inside.
        auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded});
        scroll->setWidget(content);
        content->setAutoFillBackground(false);
        QWidget* root = rootWidget();
        auto* sheet = new platform::DraggableSheet(scroll, 0.5, 0.25, 0.75);
        // The available height is set before the size hint is read on the next line. Without a
        // surface to measure, 600 stands in.
        sheet->setAvailableHeight(root ? root->height() : 600);
        sheet->setFixedHeight(sheet->sizeHint().height());
        // Resize the sheet's surface in place, anchored to the bottom edge.
        sheet->followExtent(root);
        outer->addWidget(sheet);
    } else {
        outer->addWidget(content);
    }
}

// The body's rich text carries its colours, so it is set again when the theme settles.
void InfoBottomSheet::applyBody() {
    const ThemeData& t = AppTheme::of(this);
    // A theme without a positive size falls back to 14, because the number goes straight into the
    // style text.
    const double size = t.textTheme.bodyMedium.size > 0 ? t.textTheme.bodyMedium.size : 14;
    // The body is filled in last, in an arg() of its own, so a "%1" within it stays as text. The
    // percent sign of line-height is no placeholder, since no digit follows it.
    bodyLabel_->setText(QStringLiteral("<style>a{color:%1;font-weight:700;text-decoration:none;}</style>"
                                       "<div style=\"line-height:180%;color:%2;font-size:%3px;margin:0;\">%4</div>")
                            .arg(cssColor(t.colorScheme.primary), cssColor(t.colorScheme.onSurfaceVariant))
                            .arg(size)
                            .arg(body_));
}

// A narrow window gets a bottom sheet assembled here and shown by the navigator directly, with its
// own radius, handle and height limit; a wide one goes through showAppSheet as a dialog. Either
// way the task ends when the sheet is closed, and the closing value is dropped.
QCoro::Task<> showInfoSheet(QString htmlBody, QString title, double dialogMaxWidth) {
    // Builders are named locals: temporaries inside a co_await expression are fragile with g++ 12.
    platform::Nav& nav = platform::Nav::instance();
    QWidget* root = nav.overlayContext();
    const bool narrow = !WindowClasses::isWide(WindowClasses::fromWidth(root ? root->width() : 0));
    std::function<QWidget*()> build;
    if (narrow) {
        build = [htmlBody, title] {
            AppSheetOptions o;
            o.surfaceBackground = true;
            o.shapeRadius = 16;
            // The frame starts without content, so the handle and the information can be added in
            // order, but it already carries the bottom tag that InfoBottomSheet reads on joining
            // the layout.
            auto* frame = new BottomFrame(nullptr, o);
            // BottomFrame's constructor installs a QVBoxLayout, so the cast succeeds; another
            // layout type there would make this pointer null.
            auto* l = qobject_cast<QVBoxLayout*>(frame->layout());
            l->setContentsMargins(0, 10, 0, 0);
            l->addWidget(new SheetGrabber(QMargins(0, 0, 0, 0)));  // the drag handle
            l->addWidget(new InfoBottomSheet(title, htmlBody));
            return frame;
        };
        platform::SheetOptions so;
        so.maxHeightFraction = 0.75;
        QCoro::Task<QVariant> shown = nav.showBottomSheet(build, so);
        co_await std::move(shown);
    } else {
        build = [htmlBody, title] { return new InfoBottomSheet(title, htmlBody); };
        AppSheetOptions o;
        o.presentation = AppSheetPresentation::dialog;
        o.dialogMaxWidth = dialogMaxWidth;
        o.surfaceBackground = true;
        QCoro::Task<QVariant> shown = showAppSheet(build, o);
        co_await std::move(shown);
    }
}

}  // namespace app
