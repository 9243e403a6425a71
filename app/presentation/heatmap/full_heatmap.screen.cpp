/*
 * Builds the root map screen and keeps it in step with its HeatmapController. The loading, failure
 * and width state picks one of five bodies, and rebuild() tears the old body down and builds the
 * new one when that choice changes; other data changes go through refreshData(), which updates the
 * widgets in place. Parts of the body are held in QPointers, so whatever the current layout lacks
 * reads as null and is skipped. The entry animation waits for two things, the page transition
 * settling and the data being loaded, and starts with whichever comes last. Filter, open bands and
 * scroll place live in the screen itself, so they survive a rebuild.
 */
#include "app/presentation/heatmap/full_heatmap.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_painters.h"
#include "app/presentation/heatmap/widgets/heatmap_rings.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The frame
const QString kTitle = QStringLiteral("خريطة الجذور");
constexpr int kBarHeight = 56;
constexpr double kTitleSize = 18;
constexpr int kBackBox = 40, kBackIcon = 22;
// The narrow list
constexpr int kNarrowMaxWidth = 760;
constexpr int kNarrowSide = 14;
constexpr int kNarrowTop = 8;
constexpr int kNarrowBottomRoom = 96;
// The floating control
const QString kLearnNew = QStringLiteral("تعلّم جذور جديدة");
constexpr int kCtaSide = 20;
constexpr int kCtaBottom = 14;
constexpr int kCtaMaxWidth = 420;
constexpr int kCtaHeight = 50;
constexpr double kCtaBlurSigma = 16;
// The entry
constexpr qint64 kIntroMs = 950;
// Fractions of the whole entry: item n starts at n * 0.08, but no later than 0.55, and runs for
// 0.45. Item 3 therefore moves from 0.24 to 0.69, about 228 ms to 656 ms of the 950. The latest
// start plus the span is exactly 1, so the last items end with the tween.
constexpr double kRevealStep = 0.08, kRevealLatest = 0.55, kRevealSpan = 0.45;
constexpr double kRevealShift = 16;
// 7 * 0.08 = 0.56 is cut to 0.55, so the control takes the last slot of the stagger.
constexpr int kCtaItem = 7;
// The loading view
constexpr qint64 kPulseMs = 1100;
constexpr double kPulseLow = 0.4, kPulseHigh = 1.0;
constexpr int kBoneHeights[4] = {34, 150, 150, 150};
constexpr double kBoneRadius = 22;
// The failure view
constexpr int kErrorMaxWidth = 760;
constexpr int kErrorMinWidth = 360;  // the hint line on one line
constexpr int kErrorIcon = 44;
const QString kErrorTitle = QStringLiteral("ما قدرنا نحمّل خريطتك");
const QString kErrorBody = QStringLiteral("تأكد من اتصالك بالإنترنت وجرب مرة تانية");
const QString kRetry = QStringLiteral("إعادة المحاولة");
// The word sheet
constexpr double kSheetRadius = 26;
constexpr double kSheetRootSize = 34;
constexpr double kSheetCountSize = 13;
constexpr int kGrabberWidth = 40, kGrabberHeight = 4;

// The bar's back button: a glass circle with the arrow in ink, left out of the backdrop capture.
KitButton* heatmapBackButton() {
    KitButton::Style style{.shape = KitButton::Shape::circle,
                           .inset = 0.5,
                           .look = [](const ThemeData&, const KitButton::State& s) {
                               // An empty look during the capture keeps the button out of the
                               // blurred image that glass widgets draw from.
                               if (platform::BackdropGroup::capturing()) return KitButton::Look{};
                               const LiquidTheme& t = LiquidTheme::of(s.widget);
                               // Back points to where the reader came from: right in a
                               // right-to-left layout, left otherwise.
                               return KitButton::Look{
                                   .fill = t.glassTop, .border = t.glassBorder, .ink = t.ink,
                                   .icon = s.widget->isRightToLeft() ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left")};
                           },
                           .iconSize = kBackIcon,
                           .hint = QSize(kBackBox, kBackBox),
                           .fixedSize = QSize(kBackBox, kBackBox)};
    auto* button = new KitButton(std::move(style), {}, QStringLiteral("arrow-right"));
    button->setObjectName(QStringLiteral("heatmap.back"));
    button->setToolTip(QStringLiteral("رجوع"));
    // The click does nothing when there is no navigator; maybePop leaves the decision to close the
    // page with the navigator.
    QObject::connect(button, &QAbstractButton::clicked, button, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
    });
    return button;
}

// The transparent bar: back at the start, the title centred in ink.
class HeatmapBar : public QWidget {
public:
    explicit HeatmapBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("heatmap.bar"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        back_ = heatmapBackButton();
        row->addWidget(back_, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addSpacing(kBackBox);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (platform::BackdropGroup::capturing()) return;
        QPainter p(this);
        p.setFont(heatmapFont(this, kTitleSize, 800));
        p.setPen(LiquidTheme::of(this).ink);
        // Drawn over the full bar and not as a widget in the row, so the title is centred on the
        // screen's width whatever the button takes up.
        drawPageText(p, rect(), Qt::AlignCenter, kTitle, layoutDirection());
    }

private:
    KitButton* back_;
};

// A placeholder block of the loading view; its opacity follows the screen's pulse.
class SkeletonBlock : public QWidget {
public:
    // The block keeps the pointer and reads it at each paint, so the screen changes one number and
    // calls update() to fade all the blocks together. The pointed-to value must outlive the block.
    SkeletonBlock(int height, const double* opacity) : opacity_(opacity) { setFixedHeight(height); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (platform::BackdropGroup::capturing()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(*opacity_);
        const LiquidTheme& t = LiquidTheme::of(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, t.glassTop);
        g.setColorAt(1, t.glassBottom);
        p.setBrush(g);
        p.setPen(QPen(t.glassBorder, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoneRadius, kBoneRadius);
    }

private:
    const double* opacity_;
};

// The floating learn-new-roots pill: the accent gradient with its soft shadow, over a blur of
// what scrolls beneath it (from the screen's one shared capture; opaque while transparency is
// off). What lies under it changes with every scroll, so its blurred piece is not kept.
class CtaButton : public GlassButton {
public:
    CtaButton() : GlassButton(kLearnNew, true, heatmapGlass) {
        setObjectName(QStringLiteral("heatmap.learnNew"));
        setFixedHeight(kCtaHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (platform::BackdropGroup::capturing()) return;
        // One painter for the whole pill: the backdrop capture renders the window, and a painter
        // begun on this widget after that, inside the same paint, draws nowhere.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LiquidTheme& t = LiquidTheme::of(this);
        // The shadow's base shape is inset more at the bottom than at the top, which leaves room
        // inside the widget for the shadow's downward shift.
        const QRectF r = QRectF(rect()).adjusted(4, 2, -4, -6);
        p.setPen(Qt::NoPen);
        // Three stacked rounded shapes imitate a blurred shadow, the widest and faintest first.
        // For i = 3 the shape grows by 4.5 with 0.28 / 3, about 0.093, of the shadow's alpha; for
        // i = 1 it grows by 1.5 with the full 0.28. All three sit 3 lower than the base.
        for (int i = 3; i >= 1; --i) {
            p.setBrush(withAlpha(t.accentShadow, t.accentShadow.alphaF() * 0.28 * (4 - i) / 3.0));
            const double g = i * 1.5;
            p.drawRoundedRect(r.adjusted(-g, -g + 3, g, g + 3), r.height() / 2 + g, r.height() / 2 + g);
        }
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // Exactly one kind of floor goes under the face: an opaque fill with transparency off,
        // otherwise the blurred backdrop. Without a group or with a null image the face is painted
        // straight over the shadow.
        if (AppTheme::instance().removeTransparency.get()) {
            p.fillPath(shape, t.background[0]);
        } else if (auto* group = platform::BackdropGroup::of(this)) {
            const QImage under = group->backdropFor(this, kCtaBlurSigma);
            if (!under.isNull()) {
                // The clip cuts the rectangular backdrop to the pill; restore() lifts it again
                // before the face is painted with the same painter.
                p.save();
                p.setClipPath(shape);
                p.drawImage(QRectF(rect()), under);
                p.restore();
            }
        }
        // The face comes last because the floor would cover the label.
        paintFace(p);
    }
};

// The word sheet's glass: the palette's gradient, a border on its top edge, rounded top corners.
class WordSheet : public QWidget {
public:
    WordSheet() { setObjectName(QStringLiteral("heatmap.wordSheet")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LiquidTheme& t = LiquidTheme::of(this);
        QPainterPath path;
        const QRectF r(rect());
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + kSheetRadius);
        // The corner itself is the control point, so the curve leaves one edge and meets the other
        // 26 away from it.
        path.quadTo(r.topLeft(), QPointF(r.left() + kSheetRadius, r.top()));
        path.lineTo(r.right() - kSheetRadius, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + kSheetRadius));
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        // Over the sheet barrier the glass needs a floor of its own colour.
        p.fillPath(path, t.background[0]);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, t.glassTop);
        g.setColorAt(1, t.glassBottom);
        p.fillPath(path, g);
        p.setPen(QPen(t.glassBorder, 1));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(t.inkMuted);
        // The grabber is centred by width: on a sheet 400 wide it starts at x = 180. It spans y 10
        // to 14, inside the 30 of top padding that showWordSheet gives the column.
        p.drawRoundedRect(QRectF((width() - kGrabberWidth) / 2.0, 10, kGrabberWidth, kGrabberHeight), 2, 2);
    }
};

}  // namespace

// ---- opener

void openFullHeatmap(std::optional<std::array<int, 3>> initialCounts) {
    // Without a navigator the call has no effect. The counts are captured by value because the
    // page's factory may run after this function's argument is gone.
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    nav->pushPage(platform::Page{QString(), [initialCounts] { return static_cast<QWidget*>(new FullHeatmap(initialCounts)); },
                                 nullptr, std::nullopt});
}

// ---- see-through scrolling

namespace {

// A list just built has its height only once its widgets show (a queued call): the place is put
// back when the range first holds it, unless the list was scrolled meanwhile.
void putBackScroll(QScrollBar* bar, int value) {
    // A scroll bar clamps setValue to its range, so a place beyond the current maximum would be
    // lost if it were set now. With value 900 and maximum 0 the code below waits; a range up to
    // 600 is passed over, and one up to 1200 puts 900 back.
    if (value <= bar->maximum()) return bar->setValue(value);
    // The hook is the context of both connections, so deleting it ends both at once. As a child of
    // the bar it also goes when the bar does.
    auto* hook = new QObject(bar);
    QObject::connect(bar, &QScrollBar::rangeChanged, hook, [bar, value, hook](int, int max) {
        if (max < value) return;
        // Retired before the value is set, as the place is to be put back once; setValue then
        // fires valueChanged, which asks for the same deletion again, and a repeated deleteLater
        // is harmless.
        hook->deleteLater();
        bar->setValue(value);
    });
    // A value change while waiting means the list has moved, and the old place is given up.
    QObject::connect(bar, &QScrollBar::valueChanged, hook, [hook] { hook->deleteLater(); });
}

}  // namespace

// The caller fills the content through area->widget(), which is in place when this returns.
QScrollArea* FullHeatmap::clearScrollArea(QWidget* parent) {
    // Transparent without a style sheet of its own: one would give the area a style of its own,
    // and every widget put in it, and the area put in the desk, would be restyled down its tree.
    // Made in its place with its content in the viewport: with the app's style sheet, a widget
    // put into another parent is restyled down its tree, and the area holds the whole list.
    auto* area = plainScrollArea(parent);
    area->setAutoFillBackground(false);
    auto* content = new QWidget(area->viewport());
    area->setWidget(content);
    // setWidget fills the content with the window colour; the lit background shows through.
    content->setAutoFillBackground(false);
    return area;
}

// ---- background

HeatmapBackground::HeatmapBackground(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heatmap.background"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this);
}

void HeatmapBackground::paintEvent(QPaintEvent*) {
    const LiquidTheme& t = LiquidTheme::of(this);
    const qreal dpr = devicePixelRatioF();
    // The cache is kept in device pixels to stay sharp: 1000 x 700 at ratio 1.5 gives 1500 x 1050.
    // The floor of 1 x 1 avoids a null pixmap, which a painter cannot draw on, while the widget
    // has no size.
    const QSize px = (QSizeF(size()) * dpr).toSize().expandedTo({1, 1});
    // The palette is compared by address, so plain repaints cost one pixmap draw and the blobs are
    // painted again only for another palette object or pixel size.
    if (drawnTheme_ != &t || cache_.size() != px) {
        cache_ = QPixmap(px);
        cache_.setDevicePixelRatio(dpr);
        QPainter c(&cache_);
        BlobPainter{&t}.paint(c, QSizeF(size()));
        drawnTheme_ = &t;
        ++rasters_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
}

// ---- the screen

FullHeatmap::FullHeatmap(std::optional<std::array<int, 3>> initialCounts, QWidget* parent)
    : QWidget(parent), owned_([initialCounts] { return std::make_shared<HeatmapController>(initialCounts); }) {
    setObjectName(QStringLiteral("screen:heatmap"));
    setLayoutDirection(Qt::RightToLeft);
    background_ = new HeatmapBackground(this);
    host_ = new QWidget(this);
    host_->setObjectName(QStringLiteral("heatmap.body"));
    auto* hostLayout = new QVBoxLayout(host_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // A child of the screen and not of host_, so rebuild() can replace the body without touching
    // the bar.
    bar_ = new HeatmapBar(this);
    (void)owned_.get();  // registers the controller, which starts the first load
    controller_ = platform::Registry::instance().findShared<HeatmapController>(owned_.tag());

    HeatmapController* c = controller_.get();
    // These three values decide which body is shown or whether the levels' failure strip stands
    // above it, so they go to rebuild(), which returns early to refreshData() if neither changed.
    // The revision changes data alone, and hover and pin change cells alone.
    platform::ever(c->loading, this, [this] { rebuild(); });
    platform::ever(c->failed, this, [this] { rebuild(); });
    platform::ever(c->progressFailure, this, [this] { rebuild(); });
    platform::ever(c->revision, this, [this] { refreshData(); });
    platform::ever(c->hovered, this, [this] { refreshCells(); });
    platform::ever(c->pinned, this, [this] { refreshCells(); });
    connect(&pulseTicker_, &platform::Ticker::tick, this, [this](qint64 ms) { onPulse(ms); });
    connect(c, &HeatmapController::loadStarted, this, [this] { startPulse(); });
    connect(c, &HeatmapController::loaded, this, [this] {
        stopPulse();
        // A load that ends before the page has settled does not start the entry; onEntered() does
        // it then.
        if (entered_) playIntro();
    });
    connect(c, &HeatmapController::revealRequested, this, [this](int band) { revealBand(band); });
    // The first load may already have begun in owned_.get() above, before loadStarted was
    // connected, so its state is asked for directly.
    if (c->loading.peek()) startPulse();
    onThemeChanged(this, [this] { update(); });
    rebuild();
    // Queued because the constructor runs inside the page factory: the navigator gets the widget
    // only after it returns, so whether a transition is running is asked on the next turn of the
    // event loop.
    QTimer::singleShot(0, this, [this] { armAfterTransition(); });
}

FullHeatmap::~FullHeatmap() {
    // The views go before the controller they read.
    delete content_.data();
}

bool FullHeatmap::compact() const { return WindowClasses::fromWidth(width()) == WindowClass::compact; }

FullHeatmap::Body FullHeatmap::bodyFor() const {
    // Loading and failure win over any width. After them, 1280 and up gets the inspector, 900 to
    // 1279 the plain desk, and 899 and below the narrow list.
    if (controller_->loading.peek()) return Body::loading;
    if (controller_->failed.peek()) return Body::failed;
    if (width() >= kInspectorFrom) return Body::wideWithInspector;
    if (width() >= kWideFrom) return Body::wide;
    return Body::narrow;
}

void FullHeatmap::resizeEvent(QResizeEvent*) {
    layoutFrame();
    // Resizing within one layout keeps the widgets; crossing 900 or 1280 swaps the body.
    if (bodyFor() != body_) rebuild();
}

void FullHeatmap::layoutFrame() {
    background_->setGeometry(rect());
    // The lit background runs behind the bar; the body starts under it, so nothing scrolls
    // beneath the bar's title.
    host_->setGeometry(0, kBarHeight, width(), std::max(0, height() - kBarHeight));
    bar_->setGeometry(0, 0, width(), kBarHeight);
    bar_->raise();
    if (ctaHolder_) {
        // The control keeps 20 free on each side up to its largest width: a screen 390 wide gives
        // 350, and one 600 wide gives 420 placed at x = 90.
        const int w = std::min(kCtaMaxWidth, width() - 2 * kCtaSide);
        const int bottom = int(GetSizes::bottomPadding()) + kCtaBottom;
        ctaHolder_->setGeometry((width() - w) / 2, height() - bottom - kCtaHeight, w, kCtaHeight);
        // The holder is a sibling of the body's host, so it has to be raised to float above the
        // list.
        ctaHolder_->raise();
    }
}

void FullHeatmap::rebuild() {
    const Body next = bodyFor();
    // Read before the old list is deleted. The loading and failure bodies have no list and leave
    // the number alone, so a list scrolled to 640 returns to 640 after a reload.
    if (list_) listScroll_ = list_->verticalScrollBar()->value();
    // The strip belongs to a body that shows the map; loading and full failure have nothing to put
    // it above.
    const bool levelsFailed = controller_->progressFailure.peek() && next != Body::loading && next != Body::failed;
    // With the same body and the same strip the widgets stay, and with them focus, scroll place
    // and running animation. It also makes repeated calls cheap when several controller values
    // change in a row.
    if (content_ && next == body_ && levelsFailed == levelsFailed_) return refreshData();
    body_ = next;
    levelsFailed_ = levelsFailed;
    if (content_) {
        host_->layout()->removeWidget(content_);
        // Deleted at once, not later, so the QPointers to its parts are null before the new body
        // fills them in.
        delete content_.data();
    }
    // The boxes listed here went with the old body; the builders below append their own.
    reveals_.clear();
    skeletonBones_.clear();
    for (auto& p : panels_) p = nullptr;
    // The control's holder is a child of the screen, so deleting the body does not remove it.
    delete ctaHolder_.data();
    QWidget* built = nullptr;
    switch (body_) {
    case Body::loading: built = buildSkeleton(); break;
    case Body::failed: built = buildError(); break;
    case Body::narrow: built = buildNarrow(); break;
    case Body::wide: built = buildWide(false); break;
    case Body::wideWithInspector: built = buildWide(true); break;
    }
    if (levelsFailed) built = withLevelsFailure(built);
    content_ = built;
    host_->layout()->addWidget(built);
    if (body_ == Body::narrow) {
        // Parented to the screen so that it stays put while the list scrolls under it.
        auto* holder = new QWidget(this);
        auto* box = new QHBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        cta_ = new CtaButton;
        box->addWidget(reveal(kCtaItem, cta_));
        connect(cta_, &QAbstractButton::clicked, this, [this] { controller_->learnNewRoots(); });
        ctaHolder_ = holder;
        // A child made after its parent is visible stays hidden until shown. refreshData() below
        // hides it again if there is no band to learn.
        holder->show();
    }
    refreshData();
    layoutFrame();
    if (list_) {
        // The content takes its size now, so the scroll range can be closer to its final length
        // when the queued call puts the place back. The list is the timer's context: if another
        // rebuild deletes it first, the call is dropped.
        list_->widget()->adjustSize();
        QTimer::singleShot(0, list_, [list = list_, v = listScroll_] { putBackScroll(list->verticalScrollBar(), v); });
    }
    // The new boxes start without an effect, so they are brought to the entry's present state;
    // otherwise a body built before the entry would show at full strength.
    applyIntro();
    refreshCells();
}

// Pushes the controller's state into the parts that exist. Each is checked because no single body
// builds all of them.
void FullHeatmap::refreshData() {
    HeatmapController* c = controller_.get();
    if (hero_) hero_->setTotals(c->totals(), entered_);
    if (legend_) legend_->setState(c->totals().levelCounts, filter_);
    const bool compactNow = compact();
    for (int b = 0; b < kHeatmapBandCount; ++b) {
        // The controller can hold fewer bands than there are panels, so the index is checked
        // before the band is read.
        if (!panels_[b] || b >= c->bands().size()) continue;
        // The open flag is handed over by address from expanded_, which belongs to the screen and
        // outlasts the panels.
        panels_[b]->setState(c->bands()[b], filter_, compactNow, &expanded_[b]);
    }
    if (bandIndex_) bandIndex_->setBands(c->bands());
    const bool next = c->nextBandToLearn().has_value();
    if (ctaHolder_) ctaHolder_->setVisible(next && body_ == Body::narrow);
    if (learnNew_) learnNew_->setVisible(next);
    refreshCells();
}

void FullHeatmap::toggleLevelFilter(int level) {
    // Choosing the active level again clears the filter: 2 then 2 gives none, 2 then 3 gives 3.
    filter_ = filter_ == level ? std::nullopt : std::optional<int>(level);
    refreshData();
}

RingsHero* FullHeatmap::hero() const { return hero_.data(); }
LegendChips* FullHeatmap::legend() const { return legend_.data(); }
GlassButton* FullHeatmap::learnNewRootsControl() const { return cta_.data(); }
QWidget* FullHeatmap::retryButton() const { return retry_.data(); }

QWidget* FullHeatmap::withLevelsFailure(QWidget* body) {
    // The map stands on the device's roots; only the learner's levels are missing.
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    // The retry callback holds the controller weakly, so the error widget does not prolong its
    // life and a late press does nothing.
    std::weak_ptr<HeatmapController> weak = controller_;
    LoadErrorState::Options o;
    o.retry = [weak] {
        if (auto c = weak.lock()) c->retryProgress();
    };
    o.title = QStringLiteral("تعذّر تحميل مستوياتك");
    o.offline = QStringLiteral("الخريطة تعرض جذور جهازك دون مستوياتك حتى يعود الاتصال");
    o.compact = true;
    // The failure is dereferenced without a check, so this may be called only while
    // progressFailure holds a value; rebuild() makes sure of that through levelsFailed.
    auto* error = new LoadErrorState(*controller_->progressFailure.peek(), std::move(o));
    error->setObjectName(QStringLiteral("heatmap.levelsFailed"));
    col->addWidget(error);
    col->addWidget(body, 1);
    return box;
}
MapSearchField* FullHeatmap::searchField() const { return search_.data(); }
RootsMapInspector* FullHeatmap::inspector() const { return inspector_.data(); }
RootsMapInspector* FullHeatmap::pinnedInspector() const { return pinnedInspector_.data(); }
BandIndexPanel* FullHeatmap::bandIndex() const { return bandIndex_.data(); }
QScrollArea* FullHeatmap::bandList() const { return list_.data(); }
QWidget* FullHeatmap::mapFocus() const { return mapFocus_.data(); }

BandPanel* FullHeatmap::bandPanel(int band) const {
    // A band outside the range gives null, the same answer as a band whose panel is not built.
    return band >= 0 && band < kHeatmapBandCount ? panels_[band].data() : nullptr;
}

// ---- narrow

QWidget* FullHeatmap::buildBandList(bool wide, QWidget* parent) {
    auto* area = clearScrollArea(parent);
    area->setObjectName(QStringLiteral("heatmap.bandList"));
    QWidget* content = area->widget();
    content->setObjectName(QStringLiteral("heatmap.list"));
    // In the narrow list the pill takes 50 plus 14 above the bottom padding. The 96 reserved here
    // lets the end of the list scroll to 32 above the pill's top edge.
    const int bottom = int(GetSizes::bottomPadding()) + (wide ? 24 : kNarrowBottomRoom);
    auto* column = cardColumn(content, {wide ? 8 : kNarrowSide, kNarrowTop, wide ? 8 : kNarrowSide, bottom}, 0);
    if (!wide) {
        hero_ = new RingsHero(content);
        column->addWidget(hero_);
        // The box is made first and the view inside it, which spares the view a change of parent
        // and the restyling that comes with it.
        QWidget* box = revealBox(0, content);
        legend_ = new LegendChips(false, [this](int level) { toggleLevelFilter(level); }, box);
        box->layout()->addWidget(legend_);
        column->addWidget(box);
    }
    for (int b = 0; b < kHeatmapBandCount; ++b) {
        if (wide) expanded_[b] = true;  // the desk opens every band
        // Item 0 is the legend's in the narrow list, so band b enters as item b + 1 and the bands
        // follow from top to bottom.
        QWidget* box = revealBox(b + 1, content);
        auto* panel = new BandPanel(b, wide ? controller_.get() : nullptr, box);
        box->layout()->addWidget(panel);
        panels_[b] = panel;
        connect(panel, &BandPanel::learnRequested, this, [this](int band) { controller_->learnBand(band); });
        connect(panel, &BandPanel::cellActivated, this, [this](int band, int index) { onCell(band, index); });
        column->addWidget(box);
    }
    column->addStretch(1);
    list_ = area;
    if (!wide) {
        // At most 760 wide and centred, while the whole width scrolls.
        area->installEventFilter(this);
    }
    return area;
}

QWidget* FullHeatmap::buildNarrow() { return buildBandList(false, host_); }

void FullHeatmap::onCell(int band, int index) {
    // The narrow list answers a tap with a sheet, the desk with a pin. A cell that does not
    // resolve to a root opens nothing.
    if (body_ == Body::narrow) {
        const std::optional<ResolvedCell> cell = controller_->resolve(HeatmapCell{band, index});
        if (cell) showWordSheet(cell->root, cell->level);
        return;
    }
    controller_->pin(HeatmapCell{band, index});
    // A tap outside the search field leaves it, as a press anywhere on the desk claims the keys.
    if (search_ && search_->hasFocus()) search_->clearFocus();
    claimIdleFocus();
}

bool FullHeatmap::eventFilter(QObject* watched, QEvent* event) {
    // The event first: the list's own events while it is destroyed must not read it as a scroll area.
    if (event->type() == QEvent::Resize && body_ == Body::narrow && watched == list_.data()) {
        // What exceeds 760 is split between the two sides: a list 860 wide gets a gutter of 50, so
        // each side margin is 64. At 760 or less the gutter is 0 and the plain 14 remains.
        const int gutter = std::max(0, (list_->width() - kNarrowMaxWidth) / 2);
        if (auto* layout = list_->widget()->layout()) {
            const QMargins m = layout->contentsMargins();
            layout->setContentsMargins(kNarrowSide + gutter, m.top(), kNarrowSide + gutter, m.bottom());
        }
    }
    const bool keysOfTheDesk = watched == mapFocus_.data() || watched == searchWatched_.data();
    if (event->type() == QEvent::ShortcutOverride && keysOfTheDesk) {
        // Escape with something to clear is the desk's, not the window's Escape shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool clears = (search_ && !search_->text().isEmpty()) || controller_->pinned.peek();
        if (key->key() == Qt::Key_Escape && clears) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which
            // then reaches onMapKey() below. With no search text and no pin it is not accepted,
            // and Escape stays with the window.
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == mapFocus_.data() || watched == searchWatched_.data())) {
        if (onMapKey(static_cast<QKeyEvent*>(event))) return true;
    }
    // These events are only observed: they fall through to the base class, so a press still
    // reaches the widget under it.
    if (watched == content_.data() && body_ != Body::narrow) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress) claimIdleFocus();
        else if (event->type() == QEvent::Leave) releaseIdleFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- loading and failure

QWidget* FullHeatmap::buildSkeleton() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("heatmap.loading"));
    auto* outer = cardRow(view, {kNarrowSide, kNarrowTop, kNarrowSide, 0});
    auto* capped = new QWidget;
    capped->setMaximumWidth(kNarrowMaxWidth);
    auto* column = cardColumn(capped, {0, 0, 0, 0}, GlassPanel::kBottomMargin);
    // The loading view has a hero of its own, and refreshData() feeds it the totals while the
    // blocks below it pulse.
    hero_ = new RingsHero;
    column->addWidget(hero_);
    for (int h : kBoneHeights) {
        auto* bone = new SkeletonBlock(h, &pulse_);
        skeletonBones_ << bone;
        column->addWidget(bone);
    }
    column->addStretch(1);
    outer->addWidget(capped);
    return view;
}

QWidget* FullHeatmap::buildError() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("heatmap.failure"));
    auto* outer = new QVBoxLayout(view);
    // The host starts 56 below the screen's top, so the same 56 is left free at the bottom. On a
    // screen 800 high the free area runs from 56 to 744, with its middle at 400.
    outer->setContentsMargins(kNarrowSide, 0, kNarrowSide, kBarHeight);  // centred on the whole screen
    auto* content = new QWidget;
    auto* column = cardColumn(content, {8, 8, 8, 8}, 10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("heatmap.failure.icon"));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(kErrorTitle);
    title->setObjectName(QStringLiteral("heatmap.failure.title"));
    title->setAlignment(Qt::AlignCenter);
    auto* body = new QLabel(kErrorBody);
    body->setObjectName(QStringLiteral("heatmap.failure.body"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    auto* retry = new GlassButton(kRetry, true, heatmapGlass);
    retry->setObjectName(QStringLiteral("heatmap.retry"));
    retry_ = retry;
    connect(retry, &QAbstractButton::clicked, this, [this] {
        // The click just starts the load. The change of view comes from the controller's values,
        // which call rebuild().
        platform::detach(controller_->loadData());
    });
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(body);
    column->addSpacing(6);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    auto* panel = new GlassPanel(content, QMargins(20, 22, 20, 22), heatmapGlass);
    panel->setMaximumWidth(kErrorMaxWidth);
    panel->setMinimumWidth(kErrorMinWidth);
    outer->addStretch(1);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // The icon's pixmap and the labels' colours are fixed when set, so they are made again on each
    // theme change. The direct call after the connection gives them their first look.
    auto style = [icon, title, body, view] {
        const LiquidTheme& t = LiquidTheme::of(view);
        icon->setPixmap(platform::SvgIcon::icon(appIconPath(QStringLiteral("cloud-off")), t.inkMuted, {kErrorIcon, kErrorIcon})
                            .pixmap(kErrorIcon, kErrorIcon));
        styleHeatmapLabel(title, t.ink, heatmapFont(view, 17, 800));
        styleHeatmapLabel(body, t.inkMuted, heatmapFont(view, 13, 500));
    };
    onThemeChanged(view, style);
    style();
    return view;
}

void FullHeatmap::startPulse() {
    // A pulse already running keeps its phase, as the constructor and loadStarted can both ask for
    // the same load.
    if (pulseTicker_.isActive()) return;
    pulse_ = kPulseHigh;
    pulseTicker_.start();
}

void FullHeatmap::onPulse(qint64 ms) {
    const double phase = std::fmod(double(ms), 2.0 * kPulseMs) / kPulseMs;  // 0..2: down, then up
    // Folds the phase into a triangle so the fade has no jump: at 1100 ms it is 1 and the opacity
    // 0.4, at 1650 ms it is back to 0.5, and at 2200 ms the cycle starts over at full opacity.
    const double tri = phase <= 1 ? phase : 2 - phase;
    pulse_ = kPulseHigh - (kPulseHigh - kPulseLow) * platform::Curves::easeInOut.transform(tri);
    for (const auto& bone : skeletonBones_)
        if (bone) bone->update();
}

void FullHeatmap::stopPulse() {
    pulseTicker_.stop();
    pulse_ = kPulseHigh;
}

// ---- entry

double FullHeatmap::revealProgress(int item, double intro) {
    // For item 3 at intro 0.465 the window is 0.24 to 0.69 and local is 0.5, which the curve then
    // eases. Before its window an item is at 0, after it at 1. The window is 0.45 long for any
    // item from 0 up, so the division is never by zero.
    const double start = std::min(kRevealStep * item, kRevealLatest);
    const double end = std::min(start + kRevealSpan, 1.0);
    const double local = std::clamp((intro - start) / (end - start), 0.0, 1.0);
    return platform::Curves::easeOutQuart.transform(local);
}

// For a view that already exists: adding it to the layout moves it into the box.
QWidget* FullHeatmap::reveal(int item, QWidget* view) {
    QWidget* box = revealBox(item, nullptr);
    box->layout()->addWidget(view);
    return box;
}

QWidget* FullHeatmap::revealBox(int item, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("heatmap.reveal.%1").arg(item));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Listed by item number for applyIntro(), which relies on the box having a layout since it
    // moves the content through the layout's margins.
    reveals_.append({item, box});
    return box;
}

void FullHeatmap::applyIntro() {
    // Before the entry the loaded layout waits unseen; with reduce motion it is at its end.
    const double v = reducedMotion() ? 1.0 : intro_;
    for (const auto& [item, box] : reveals_) {
        if (!box) continue;
        const double p = revealProgress(item, v);
        // A finished item loses its effect altogether, because an opacity effect makes Qt render
        // the whole subtree through an offscreen image at each repaint.
        if (p >= 1) {
            box->setGraphicsEffect(nullptr);
            box->layout()->setContentsMargins(0, 0, 0, 0);
            continue;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(box);
            box->setGraphicsEffect(effect);
        }
        effect->setOpacity(p);
        // The top margin shrinks as the item fades in: 16 at p = 0, 8 at p = 0.5, 0 at the end, so
        // the content rises into place.
        box->layout()->setContentsMargins(0, int(std::lround((1 - p) * kRevealShift)), 0, 0);
    }
}

void FullHeatmap::playIntro() {
    if (reducedMotion()) {
        intro_ = 1;
        applyIntro();
        return;
    }
    intro_ = 0;
    // The start state is applied at once, so the content does not flash at full strength before
    // the tween's first step.
    applyIntro();
    // The tween is linear because revealProgress() eases each item in its own window; easing here
    // as well would bend the stagger.
    introTween_.run(platform::Tween{0, 1, kIntroMs, platform::Curves::linear}, [this](double v) {
        intro_ = v;
        applyIntro();
    });
}

void FullHeatmap::armAfterTransition() {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav || !nav->isTransitioning()) return onEntered();
    // An object of its own as the connection's context: deleting it ends the connection after the
    // first signal, and as a child of the screen it goes too if the screen closes mid-transition.
    auto* once = new QObject(this);
    connect(nav, &platform::Nav::transitionsSettled, once, [this, once] {
        delete once;
        onEntered();
    });
}

void FullHeatmap::onEntered() {
    // The entry happens once per screen; later loads replay the intro through the loaded handler.
    if (entered_) return;
    entered_ = true;
    if (hero_) hero_->setTotals(controller_->totals(), true);
    // With the data still on its way or failed, the intro is left to the loaded handler, which
    // sees entered_ set.
    if (!controller_->loading.peek() && !controller_->failed.peek()) playIntro();
}

// ---- word sheet

void FullHeatmap::showWordSheet(const RootModel& root, int level) {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    std::weak_ptr<HeatmapController> weak = controller_;
    // The root and level are copied into the builder, so the sheet does not depend on the cell or
    // on the controller's lists staying as they were.
    auto build = [root, level, weak]() -> QWidget* {
        auto* sheet = new WordSheet;
        sheet->setLayoutDirection(Qt::RightToLeft);
        auto* column = cardColumn(sheet, {22, 30, 22, 22 + int(GetSizes::bottomPadding())}, 10);
        auto* top = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        auto* text = new QLabel(root.root.value_or(QString()));
        text->setObjectName(QStringLiteral("heatmap.sheet.root"));
        auto* count = new QLabel(QStringLiteral("يتكرر بالقرآن ") + arabicCount(root.count, nouns::repetition(), ArabicCase::accusative));
        count->setObjectName(QStringLiteral("heatmap.sheet.count"));
        texts->addWidget(text);
        texts->addWidget(count);
        top->addLayout(texts, 1);
        auto* pill = new HeatmapPill;
        pill->setObjectName(QStringLiteral("heatmap.sheet.level"));
        top->addWidget(pill, 0, Qt::AlignTop);
        column->addLayout(top);
        column->addSpacing(8);
        auto* action = new GlassButton(level >= kLevelReading ? QStringLiteral("صفحة الجذر") : QStringLiteral("تعلّم الجذر"), true, heatmapGlass);
        action->setObjectName(QStringLiteral("heatmap.sheet.action"));
        column->addWidget(action);
        auto style = [sheet, text, count, pill, level] {
            const LiquidTheme& t = LiquidTheme::of(sheet);
            styleHeatmapLabel(text, t.ink, heatmapFont(sheet, kSheetRootSize, 800));
            styleHeatmapLabel(count, t.inkMuted, heatmapFont(sheet, kSheetCountSize, 500));
            // A level colour is looked up only for levels above 0; at level 0 the pill takes the
            // muted ink.
            const QColor accent = level > 0 ? t.levelColor(level) : t.levelReading;
            pill->set(heatmapLevelName(level), level > 0 ? accent : t.inkMuted);
        };
        onThemeChanged(sheet, style);
        style();
        QObject::connect(action, &QAbstractButton::clicked, sheet, [sheet, root, level, weak] {
            // The sheet's route is closed before the controller acts on the root. If the map's
            // controller has gone or closed in the meantime, the press just closes the sheet.
            if (auto* n = platform::Nav::tryInstance()) n->closeRouteOf(sheet);
            if (auto c = weak.lock(); c && !c->isClosed()) c->actOnRoot(root, level);
        });
        return sheet;
    };
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::bottom, QStringLiteral("/heatmap-word"));
    options.route.maxWidth = kNarrowMaxWidth;
    platform::detach(showAppSheet(build, options));
}

}  // namespace app
