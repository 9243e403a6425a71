/*
 * Shows one other source's definition for comparison, under a menu that switches between the
 * sources on offer. rebuild() is the centre: entries() filters the controller's definitions, the
 * selection is worked out from chosen_, and a new menu and body are handed to the frame. Changes
 * in the controller reach it through a queued call, while setSources() calls it directly. A pick
 * in the menu does not alter the surface itself; it only reports the slug through onChoose_, and
 * the owner answers with setSources().
 */
#include "app/presentation/roots/screens/search_details/root_compare_surface.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"
#include "app/presentation/roots/widgets/definition_markdown.widget.h"
#include "app/presentation/roots/widgets/semantic_field.widget.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace app {

namespace {
// The body
constexpr int kRootCompareSurfaceEndGap = 16;
constexpr int kRootCompareSurfaceNoticeTop = 24;
constexpr int kNoticeButtonGap = 8;
// The source menu
constexpr double kAnchorRadius = 17;
// Alphas over the primary colour. Hovering doubles the tint from 0.06 to 0.12, and keyboard focus
// replaces the border's 0.16 with 0.6.
constexpr double kAnchorTint = 0.06, kAnchorBorder = 0.16;
constexpr int kAnchorPadding = 12;
constexpr int kAnchorIcon = 16, kAnchorGap = 6;
constexpr double kAnchorLabelSize = 12;
constexpr int kAnchorLabelWeight = 800;
constexpr int kRootCompareSurfaceChevron = 16;
constexpr int kItemHeight = 48;
constexpr int kItemPadding = 16;

QString itemText(const DefinitionSource& s) { return DefinitionSourceDisplay::displayName(s); }

QScrollArea* scrolled(QWidget* content) {
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("compareSurface.scroll"));
    auto* box = new QWidget;
    auto* column = cardColumn(box, {0, 0, 0, kRootCompareSurfaceEndGap}, 0);
    column->addWidget(content);
    // The stretch takes the spare height, so a short definition stays at the top of the pane.
    column->addStretch(1);
    scroll->setWidget(box);
    box->setAutoFillBackground(false);  // setWidget turns it on; the frame's surface shows through
    return scroll;
}

// One line of the pop-up, 48 high; the chosen source in the primary colour.
class MenuItem : public QWidget {
public:
    MenuItem(QString text, bool selected) : text_(std::move(text)), selected_(selected) {
        setFixedHeight(kItemHeight);
        setMouseTracking(true);
        // Asks Qt to repaint when the pointer enters or leaves, which the underMouse() test in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        onThemeChanged(this);
    }
    QSize sizeHint() const override {
        // A text 120 wide gives a line of 152 by 48. Measured with the same font_() that paints
        // it, so the widest entry fits.
        return {QFontMetrics(font_()).horizontalAdvance(text_) + 2 * kItemPadding, kItemHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        if (underMouse()) p.fillRect(rect(), details_style::withAlpha(t.colorScheme.primary, 0.08));
        p.setFont(font_());
        p.setPen(selected_ ? t.colorScheme.primary : t.colorScheme.onSurface);
        drawPageText(p, rect().adjusted(kItemPadding, 0, -kItemPadding, 0), Qt::AlignVCenter | Qt::AlignLeading, text_, layoutDirection());
    }

private:
    QFont font_() const { return AppTheme::of(this).textTheme.bodyMedium.font(); }
    QString text_;
    bool selected_;
};
}  // namespace

// --- The source menu --------------------------------------------------------------------------

CompareSourceMenu::CompareSourceMenu(QList<RootDefinitionModel> entries, std::optional<RootDefinitionModel> selected,
                                     std::function<void(QString)> onChoose, QWidget* parent)
    : QAbstractButton(parent), entries_(std::move(entries)), selected_(std::move(selected)), onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("compareSurface.menu"));
    // The label is fixed for the life of the button; another selection comes with a new button
    // from rebuild().
    label_ = selected_ ? DefinitionSourceDisplay::displayName(selected_->source) : QStringLiteral("اختر مرجعاً");
    setText(label_);
    setAccessibleName(label_);
    setToolTip(QStringLiteral("اختيار المرجع للمقارنة"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Right to left, the menu's right edge is lined up with the button's: a button 200 wide
        // and a menu 260 wide give x = -60. Left to right, the left edges meet at 0. The menu
        // opens just below the button in both cases.
        const QPoint at = mapToGlobal(QPoint(rtl ? width() - menu->sizeHint().width() : 0, height()));
        menu->popup(at);
    });
    onThemeChanged(this);
}

QMenu* CompareSourceMenu::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("compareSurface.sources"));
    menu->setLayoutDirection(Qt::RightToLeft);
    // Each click builds a new menu, so a closed one has to delete itself or they would pile up as
    // children of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const RootDefinitionModel& d : entries_) {
        const QString slug = d.source.slug;
        // Sources are matched by slug, the same key that onChoose_ reports.
        const bool selected = selected_ && selected_->source.slug == slug;
        auto* action = new QWidgetAction(menu);
        // The action takes ownership of the line widget, which therefore goes away with the menu.
        action->setDefaultWidget(new MenuItem(itemText(d.source), selected));
        action->setText(itemText(d.source));
        action->setData(slug);
        action->setCheckable(true);
        action->setChecked(selected);
        // The slug is captured by value, as the loop's variables are gone by the time an entry is
        // triggered.
        connect(action, &QAction::triggered, this, [this, slug] {
            if (onChoose_) onChoose_(slug);
        });
        menu->addAction(action);
        // Opens with the current source highlighted, so the arrow keys start from it.
        if (selected) menu->setActiveAction(action);
    }
    return menu;
}

// Shared by sizeHint() and paintEvent(): the width asked for fits the label only while both use
// the same font.
QFont CompareSourceMenu::labelFont() const {
    return AppTheme::of(this).textTheme.labelMedium.withSize(kAnchorLabelSize).withWeight(kAnchorLabelWeight).font();
}

QSize CompareSourceMenu::sizeHint() const {
    const int text = QFontMetrics(labelFont()).horizontalAdvance(label_);
    // The fixed parts add up to 24 + 16 + 6 + 6 + 16 = 68, so a label 100 wide asks for 168.
    return {2 * kAnchorPadding + kAnchorIcon + kAnchorGap + text + kAnchorGap + kRootCompareSurfaceChevron, kHeight};
}

void CompareSourceMenu::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = t.colorScheme.primary;
    // Half a pixel inwards on each side, so the 1 wide border falls on whole pixels and is not
    // clipped at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(details_style::withAlpha(primary, hasFocus() ? 0.6 : kAnchorBorder), 1));
    p.setBrush(details_style::withAlpha(primary, underMouse() ? 2 * kAnchorTint : kAnchorTint));
    p.drawRoundedRect(r, kAnchorRadius, kAnchorRadius);
    const QColor ink = details_style::accentInk(t);
    // The parts are placed by hand, so the mirroring is done here too. Right to left at width 168
    // the icon stands at 140 and the chevron at 12; the text runs from 34 to 134, the 100 that
    // sizeHint() allowed for it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double y = (height() - kAnchorIcon) / 2.0;
    const double iconX = rtl ? width() - kAnchorPadding - kAnchorIcon : kAnchorPadding;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("book")), ink, QRectF(iconX, y, kAnchorIcon, kAnchorIcon));
    const double chevronX = rtl ? kAnchorPadding : width() - kAnchorPadding - kRootCompareSurfaceChevron;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), ink,
                             QRectF(chevronX, (height() - kRootCompareSurfaceChevron) / 2.0, kRootCompareSurfaceChevron, kRootCompareSurfaceChevron));
    const QFont f = labelFont();
    p.setFont(f);
    p.setPen(ink);
    const double textStart = rtl ? chevronX + kRootCompareSurfaceChevron + kAnchorGap : iconX + kAnchorIcon + kAnchorGap;
    const double textEnd = rtl ? iconX - kAnchorGap : chevronX - kAnchorGap;
    // In a very narrow button the end can fall before the start; the width is then held at 0. A
    // label wider than its room is shortened with an ellipsis.
    const QRectF text(textStart, 0, std::max(0.0, textEnd - textStart), height());
    drawPageText(p, text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                 QFontMetrics(f).elidedText(label_, Qt::ElideRight, int(text.width())), layoutDirection());
}

// --- The surface ------------------------------------------------------------------------------

RootCompareSurface::RootCompareSurface(RootsController* controller, std::optional<QString> chosen,
                                       std::function<void(QString)> onChoose, std::function<void()> onClose,
                                       std::optional<QString> shownSlug, int bottomInset, QWidget* parent)
    : QWidget(parent), controller_(controller), chosen_(std::move(chosen)), shown_(std::move(shownSlug)),
      onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("compareSurface"));
    setLayoutDirection(Qt::RightToLeft);
    StudySurfaceFrame::Parts parts;
    parts.title = QStringLiteral("مقارنة المراجع");
    parts.onClose = std::move(onClose);
    parts.bottomInset = bottomInset;
    frame_ = new StudySurfaceFrame(std::move(parts));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Rebuilt, once per turn, with what it reads of the controller.
    const auto later = [this] {
        if (queued_) return;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (queued_) rebuild();
        });
    };
    platform::ever(controller_->definitions, this, later);
    platform::ever(controller_->isLoadingDefinitions, this, later);
    platform::ever(controller_->isOfflineDefinitions, this, later);
    platform::ever(controller_->definitionFontSize, this, later);
    // Run directly, so the surface has its menu and body as soon as it is constructed.
    rebuild();
}

// Keeps the controller's order, which decides the fallback in rebuild(). Say A has text, B is
// blank, the semantic field is blank and A is the shown slug: online only the semantic field
// remains, offline B and the semantic field do. The semantic field is exempt because its body
// comes from a view of its own, not from the definition text.
QList<RootDefinitionModel> RootCompareSurface::entries(const RootsController& controller,
                                                       const std::optional<QString>& shownSlug) {
    const bool offline = controller.isOfflineDefinitions.peek();
    QList<RootDefinitionModel> out;
    for (const RootDefinitionModel& d : controller.definitions.peek()) {
        if (shownSlug && d.source.slug == *shownSlug) continue;
        // Offline a source without text stays, so that the notice can say why.
        if (!offline && d.def.trimmed().isEmpty() && d.source.slug != QLatin1String(kSemanticFieldSlug)) continue;
        out << d;
    }
    return out;
}

void RootCompareSurface::setSources(std::optional<QString> chosen, std::optional<QString> shownSlug) {
    // Unchanged sources must not rebuild: a new body means a new scroll area, and the reader's
    // position would be lost.
    if (chosen == chosen_ && shownSlug == shown_) return;
    chosen_ = std::move(chosen);
    shown_ = std::move(shownSlug);
    rebuild();
}

void RootCompareSurface::setBottomInset(int inset) { frame_->setBottomInset(inset); }

std::optional<QString> RootCompareSurface::selectedSlug() const {
    // The source really on show, which can differ from chosen_ after a fallback, and none when the
    // list is empty.
    return selected_ ? std::optional<QString>(selected_->source.slug) : std::nullopt;
}

QWidget* RootCompareSurface::bodyView() const { return frame_->body(); }

void RootCompareSurface::rebuild() {
    queued_ = false;
    const QList<RootDefinitionModel> list = entries(*controller_, shown_);
    std::optional<RootDefinitionModel> selected;
    // A chosen source that is no longer offered falls back to the first.
    for (const RootDefinitionModel& d : list)
        if (chosen_ && d.source.slug == *chosen_) selected = d;
    if (!selected && !list.isEmpty()) selected = list.first();
    selected_ = selected;
    if (!list.isEmpty()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        menu_ = new CompareSourceMenu(list, selected, onChoose_);
        line->addWidget(menu_, 0, Qt::AlignLeading);
        line->addStretch(1);
        frame_->setSegments(row);
    } else {
        // menu_ points into the segment row, so it is reset together with that row.
        menu_ = nullptr;
        frame_->setSegments(nullptr);
    }
    frame_->setBody(buildBody(list, selected));
}

QWidget* RootCompareSurface::noticeView(const QString& text, QWidget* button) {
    // Kept for reading the notice back; buildBody() clears it first, so a text or semantic field
    // body leaves it empty.
    notice_ = text;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("compareSurface.notice"));
    auto* column = cardColumn(box, {0, kRootCompareSurfaceNoticeTop, 0, 0}, kNoticeButtonGap);
    QLabel* label = textLabel(text, AppTheme::of(this).textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    label->setObjectName(QStringLiteral("compareSurface.noticeText"));
    column->addWidget(label);
    if (button) column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* RootCompareSurface::buildBody(const QList<RootDefinitionModel>& list, const std::optional<RootDefinitionModel>& selected) {
    download_ = nullptr;
    notice_.clear();
    // The notice is the starting value, and only the two branches with real content change it. The
    // download button is reset likewise, since it belongs to the body being replaced.
    body_ = Body::notice;
    if (list.isEmpty()) {
        return noticeView(controller_->isLoadingDefinitions.peek() ? QStringLiteral("يجري تحميل المراجع…")
                                                                   : QStringLiteral("لا توجد مراجع أخرى لهذا الجذر."),
                          nullptr);
    }
    // Tested before the text, because this source may come with a blank definition and would
    // otherwise end in a notice.
    if (selected && selected->source.slug == QLatin1String(kSemanticFieldSlug)) {
        body_ = Body::semanticField;
        return scrolled(new SemanticFieldView);
    }
    const QString text = selected ? selected->def.trimmed() : QString();
    if (!text.isEmpty()) {
        body_ = Body::text;
        auto* view = new DefinitionMarkdownView;
        view->setObjectName(QStringLiteral("compareSurface.definition"));
        // The size is read once here; a later change reaches the view through the rebuild that
        // definitionFontSize queues.
        view->setDefinition(text, controller_->definitionFontSize.peek());
        // The pane's width decides the lines, never the text's own widest line.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A newly made policy has this flag off, and it replaces the view's own, so without this
        // line the layout would not ask for the height of the wrapped text.
        policy.setHeightForWidth(true);
        view->setSizePolicy(policy);
        return scrolled(view);
    }
    // entries() lets a blank source through only while offline, which is why the notice speaks of
    // the device and offers the download.
    if (controller_->isOfflineDefinitions.peek()) {
        auto* button = surfaceTextButton(QStringLiteral("download"), QStringLiteral("تنزيل المعاجم"));
        button->setObjectName(QStringLiteral("compareSurface.download"));
        // The controller is copied out and passed on as a parameter, so the running coroutine
        // holds its own pointer and does not touch the surface or the button, which a rebuild may
        // replace meanwhile.
        RootsController* c = controller_;
        connect(button, &QAbstractButton::clicked, this, [c] {
            platform::detach([](RootsController* controller) -> QCoro::Task<> {
                QCoro::Task<> opening = controller->openDefinitionsDownloadManager();
                co_await std::move(opening);
            }(c));
        });
        download_ = button;
        return noticeView(QStringLiteral("لا يوجد شرح محفوظ لهذا الجذر ضمن هذا المصدر على الجهاز."), button);
    }
    return noticeView(QStringLiteral("لا يوجد شرح متاح"), nullptr);
}

}  // namespace app
