/*
 * Builds the topic picker, either embedded in a page or shown as a sheet, and at the end paints a
 * card lifted for reordering. Tabs, content and summary are built by separate RebuildBox builders
 * that read the shared controller and the callbacks; taps go back to those two, so the picks are
 * not stored here. The widget itself keeps the search text, the topics of the index on show, and
 * pointers to the current search field and collection. buildContent clears those pointers before
 * each build, and refilter needs them set again before it can show anything.
 */
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "platform/accessibility/semantics.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

using plan_builder::BuilderStage;

namespace {

// The frame.
constexpr double kBottomHeightFactor = 0.8;
constexpr int kFrameRadius = 24;
constexpr int kEmbeddedRadius = 20;
constexpr double kEmbeddedBorderAlpha = 0.08;
constexpr int kTopicPickerPadSide = 16;
constexpr int kTopGap = 16;
constexpr int kTopicPickerTitleSize = 18;
constexpr int kTopicPickerSectionGap = 10;
constexpr int kPanelWidth = 460;
// The tabs and pills.
constexpr int kTabHeight = 38;
constexpr int kTabGap = 8;
constexpr int kTabPadH = 14;
constexpr int kTabTextSize = 13;
constexpr int kPillHeight = 32;
constexpr int kPillTextSize = 12;
constexpr QRgb kTopicPickerGold = 0xFFF0B429;
constexpr QRgb kTopicPickerGoldDeep = 0xFF9A7000;
// The whole-type bar.
constexpr int kBarPad = 12;
constexpr int kBarRadius = 14;
constexpr int kBarTextSize = 13;
constexpr int kBarIconSize = 18;
// Search, grid and lists.
constexpr int kSearchFrom = 21;
constexpr int kSearchHeight = 42;
// The column count of the sheet form; the embedded form works out its own between the two limits
// below.
constexpr int kGridColumns = 5;
constexpr int kGridMinColumns = 5;
constexpr int kGridMaxColumns = 10;
constexpr double kGridInset = 28;
constexpr double kGridCell = 78;
constexpr int kLoaderSize = 28;
// The distinctive card.
constexpr int kGoldCardPad = 14;
constexpr int kGoldCardRadius = 18;
constexpr int kGoldButtonHeight = 42;
// The summary bar.
constexpr int kSummaryPadV = 10;
constexpr double kSummaryLineAlpha = 0.10;
constexpr int kSummaryTextSize = 14;
constexpr int kSummarySubSize = 12;
constexpr int kDoneHeight = 40;
constexpr int kDoneWidth = 84;

const QString kNoResults = QStringLiteral("لا نتائج — جرّب اسماً آخر");

// Without a parent the label belongs to whichever layout it is added to next.
QLabel* centredText(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    setTextTone(l, TextTone::onSurfaceVariant);
    return l;
}

// A tab or a type pill: a rounded pill with a label (and an optional icon), filled when selected.
class PickerChip : public ActionTapWidget {
public:
    PickerChip(QString text, bool selected, bool gold, int height, std::function<void()> onTap, QString icon = {},
               QWidget* parent = nullptr)
        : ActionTapWidget(std::move(onTap), parent), text_(std::move(text)), icon_(std::move(icon)), selected_(selected),
          gold_(gold), height_(height) {
        // Reached with the Tab key but not by a click, so tapping a chip does not pull the focus
        // out of the search field.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        onThemeChanged(this);
    }
    bool isSelected() const { return selected_; }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        // Icon of 16 and a gap of 6. paintEvent repeats this sum, and the two must agree. A text
        // 40 wide with an icon asks for 40 + 28 + 22 = 90.
        const int iconW = icon_.isEmpty() ? 0 : 16 + 6;
        return {QFontMetrics(font()).horizontalAdvance(text_) + 2 * kTabPadH + iconW, height_};
    }
    // A chip may shrink to a circle; paintEvent then shortens the label with an ellipsis.
    QSize minimumSizeHint() const override { return {height_, height_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::of(this);
        const QColor tone = gold_ ? argb(kTopicPickerGold) : t.colorScheme.primary;
        // Half a pixel in on each side keeps the whole outline inside the widget, where it would
        // otherwise be cut in half.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        if (selected_) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, tone);
            g.setColorAt(1, gold_ ? argb(kTopicPickerGoldDeep) : railAccentOf(this).accentDeep);
            p.fillPath(path, g);
        } else {
            p.fillPath(path, withAlpha(tone, gold_ ? 0.10 : 0.05));
            // The focus ring is this same outline made stronger, and it is drawn on unselected
            // chips.
            p.setPen(QPen(withAlpha(tone, hasFocus() ? 0.9 : 0.30), hasFocus() ? 1.6 : 1));
            p.drawPath(path);
        }
        const QColor ink = selected_ ? QColor(Qt::white) : (gold_ ? argb(kTopicPickerGoldDeep) : t.colorScheme.onSurface);
        p.setFont(fontFor());
        const QFontMetrics fm(p.font());
        int iconW = icon_.isEmpty() ? 0 : 16 + 6;
        // The extra 8 lets the text run a little into the padding before it is shortened, so
        // rounding does not cut a label that fits. A chip 90 wide with an icon leaves 90 - 28 + 8
        // - 22 = 48 for a text of 40.
        const QString shown = fm.elidedText(text_, Qt::ElideRight, width() - 2 * kTabPadH + 8 - iconW);
        const int textW = fm.horizontalAdvance(shown);
        const int total = textW + iconW;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Icon and label are centred as one group, and x is the group's left edge.
        int x = (width() - total) / 2;
        if (!icon_.isEmpty()) {
            // Right to left, the icon goes to the right of the text and the text stays at x. Left
            // to right, the icon takes x and the text moves along by 22.
            const QRectF iconRect(rtl ? x + textW + 6 : x, (height() - 16) / 2.0, 16, 16);
            platform::SvgIcon::paint(p, appIconPath(icon_), ink, iconRect);
            if (!rtl) x += iconW;
        }
        p.setPen(ink);
        drawPageText(p, QRect(x, 0, textW, height()), Qt::TextDontClip | Qt::AlignCenter, shown, layoutDirection());
    }
    // The size hint depends on the font, so the layout has to ask for it again when the font
    // changes.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) updateGeometry();
        QWidget::changeEvent(e);
    }

private:
    // The height tells the two uses apart: tabs of 38 get size 13, type pills of 32 get size 12.
    // Weight follows the selection, so a selected chip may ask for a different width.
    QFont fontFor() const { return pathFont(this, height_ >= kTabHeight ? kTabTextSize : kPillTextSize, selected_ ? QFont::Bold : QFont::DemiBold); }
    // Hides QWidget::font(), so that sizeHint measures the font that paintEvent draws with.
    QFont font() const { return fontFor(); }
    QString text_, icon_;
    bool selected_, gold_;
    int height_;
};

// A tinted bar with an icon and up to two lines of text; tappable when given an action.
class ActionBar : public ActionTapWidget {
public:
    ActionBar(QString icon, QString text, bool tinted, std::function<void()> onTap, QWidget* parent = nullptr)
        : ActionTapWidget(std::move(onTap), parent), icon_(std::move(icon)), text_(std::move(text)), tinted_(tinted) {
        // Without an action it is only a note: no hand, and the keyboard passes it by.
        if (onTap_) setFocusPolicy(Qt::TabFocus);
        else {
            unsetCursor();
            setFocusPolicy(Qt::NoFocus);
        }
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChanged(this);
    }
    QString text() const { return text_; }
    bool isTappable() const { return bool(onTap_); }
    bool hasHeightForWidth() const override { return true; }
    // Estimates the lines from the text's full length instead of laying it out. At a width of 320
    // the text has 320 - 24 - 18 - 10 = 268, so a text 500 long counts as two lines. The floor of
    // 40 keeps the division valid in a very narrow bar, and an empty text still gets one line's
    // height.
    int heightForWidth(int w) const override {
        const QFontMetrics fm(pathFont(this, kBarTextSize, QFont::DemiBold));
        const int textW = std::max(40, w - 2 * kBarPad - kBarIconSize - 10);
        const int lines = std::min(2, int(std::ceil(double(fm.horizontalAdvance(text_)) / textW)));
        return std::max(1, lines) * fm.lineSpacing() + 2 * kBarPad;
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::of(this);
        const QColor tone = t.colorScheme.primary;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBarRadius, kBarRadius);
        p.fillPath(path, withAlpha(tone, tinted_ ? 0.12 : 0.05));
        // A dashed outline marks an offer to add; the tinted bar with a solid outline marks
        // something already added.
        p.setPen(QPen(withAlpha(tone, hasFocus() ? 0.9 : (tinted_ ? 0.3 : 0.4)), hasFocus() ? 1.6 : 1, tinted_ ? Qt::SolidLine : Qt::DashLine));
        p.drawPath(path);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - kBarPad - kBarIconSize : kBarPad, (height() - kBarIconSize) / 2.0, kBarIconSize, kBarIconSize);
        platform::SvgIcon::paint(p, appIconPath(icon_), tone, icon);
        const QFont f = pathFont(this, kBarTextSize, QFont::DemiBold);
        p.setFont(f);
        p.setPen(t.colorScheme.onSurface);
        const QRect textRect = rtl ? QRect(kBarPad, kBarPad, width() - 2 * kBarPad - kBarIconSize - 10, height() - 2 * kBarPad)
                                   : QRect(kBarPad + kBarIconSize + 10, kBarPad, width() - 2 * kBarPad - kBarIconSize - 10,
                                           height() - 2 * kBarPad);
        // Two lines at most: the second is cut with an ellipsis.
        QTextLayout tl(text_, f);
        QTextOption opt;
        opt.setTextDirection(layoutDirection());
        // The layout is used only to find where the first line breaks; the pieces are drawn
        // separately below.
        opt.setWrapMode(QTextOption::WordWrap);
        tl.setTextOption(opt);
        tl.beginLayout();
        QStringList lines;
        for (int i = 0; i < 2; ++i) {
            QTextLine line = tl.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(textRect.width());
            // The second line takes all the text that is left, not just what fits. Only then does
            // elidedText have an overflow to replace with an ellipsis.
            lines << (i == 1 ? QFontMetrics(f).elidedText(text_.mid(line.textStart()), Qt::ElideRight, textRect.width())
                             : text_.mid(line.textStart(), line.textLength()));
        }
        tl.endLayout();
        const int lh = QFontMetrics(f).lineSpacing();
        // Centres the one or two lines as a block, since the height from heightForWidth is an
        // estimate.
        int y = textRect.top() + (textRect.height() - int(lines.size()) * lh) / 2;
        for (const QString& l : lines) {
            // Trimming drops the space that the first line keeps at its break.
            drawPageText(p, QRect(textRect.left(), y, textRect.width(), lh), Qt::TextDontClip | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), l.trimmed(), layoutDirection());
            y += lh;
        }
    }

private:
    QString icon_, text_;
    bool tinted_;
};

}  // namespace

// --- The sheet -----------------------------------------------------------------------------

TopicPickerSheet::TopicPickerSheet(std::shared_ptr<LearningPathBuilderController> catalog, TopicPickerCallbacks callbacks,
                                   bool embedded, QWidget* parent)
    : QWidget(parent), catalog_(std::move(catalog)), callbacks_(std::move(callbacks)), embedded_(embedded) {
    setObjectName(QStringLiteral("topicPicker"));
    // The column lives in a child, so that the sheet's own height (a share of the window) holds
    // instead of its content's.
    body_ = new QWidget(this);
    // The bottom padding is for the embedded form; in the sheet form the summary bar brings its
    // own.
    auto* col = cardColumn(body_,
                           {kTopicPickerPadSide, 0,
                            kTopicPickerPadSide, embedded_ ? kTopicPickerPadSide : 0}, kTopicPickerSectionGap);
    grabber_ = new SheetGrabber(QMargins(0, 10, 0, 0), body_);
    topGap_ = new QWidget(body_);
    topGap_->setFixedHeight(kTopGap - kTopicPickerSectionGap / 2);
    // Hidden for now, because the way the sheet is presented is settled only by the time it is
    // shown; showEvent then picks between the grabber and the gap.
    grabber_->setVisible(false);
    col->addWidget(grabber_, 0, Qt::AlignHCenter);
    col->addWidget(topGap_);
    auto* title = new QLabel(QStringLiteral("أضف مرحلة إلى رحلتك"), body_);
    title->setObjectName(QStringLiteral("pickerTitle"));
    QFont tf = pathFont(this, kTopicPickerTitleSize, QFont::Bold);
    title->setFont(tf);
    setTextTone(title, TextTone::textStrong);
    col->addWidget(title);
    // These builders may capture this directly: the boxes are children of the body and cannot
    // outlive the sheet.
    col->addWidget(new platform::RebuildBox([this] { return buildTabs(); }, body_));
    // The stretch gives the content all the height left over, which keeps the summary at the
    // bottom edge.
    col->addWidget(new platform::RebuildBox([this] { return buildContent(); }, body_), 1);
    if (!embedded_) {
        summary_ = new platform::RebuildBox([this] { return buildSummary(); }, body_);
        col->addWidget(summary_);
    }
    onThemeChanged(this);
}

TopicPickerSheet::~TopicPickerSheet() = default;

// The answer depends on where the widget sits, so it is asked afresh each time and not stored. The
// embedded form answers no without looking for a sheet.
bool TopicPickerSheet::isBottomSheet() const { return !embedded_ && AppSheetScope::of(this) == AppSheetPresentation::bottom; }

// Shows either the grabber or the plain gap, not both, and does so before the base class handles
// the event.
void TopicPickerSheet::showEvent(QShowEvent* event) {
    const bool bottom = isBottomSheet();
    grabber_->setVisible(bottom);
    topGap_->setVisible(!bottom);
    QWidget::showEvent(event);
}

// The embedded form fits columns to its width. A width of 460 gives 432 / 78 = 5.5, so 5; 700
// gives 8; 900 gives 11, which is cut to 10. The lower limit also covers a width read before the
// layout has run.
int TopicPickerSheet::gridColumns(bool embedded, double width) {
    if (!embedded) return kGridColumns;
    return std::clamp(int(std::floor((width - kGridInset) / kGridCell)), kGridMinColumns, kGridMaxColumns);
}

void TopicPickerSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The body is not in a layout of the sheet, so it has to be sized by hand here; otherwise it
    // would keep its first geometry.
    body_->setGeometry(contentsRect());
    // Lists are left out, as the column count concerns the grid. The pointer is empty while the
    // content shows a spinner or a message.
    if (collection_ && collection_->kind() == TopicCollectionView::Kind::grid) collection_->setColumns(gridColumns(embedded_, width()));
}

// The height comes from the window and not from the content: with an overlay of 1000, a bottom
// sheet asks for 800 and a side panel for 1000. Where there is no navigator or overlay, 800 stands
// in for the window height.
QSize TopicPickerSheet::sizeHint() const {
    QWidget* root = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
    const int h = root ? root->height() : 800;
    return {kPanelWidth, isBottomSheet() ? int(h * kBottomHeightFactor) : h};
}

// The width is ignored on purpose, so that wrapped text inside cannot change the sheet's height.
int TopicPickerSheet::heightForWidth(int) const { return sizeHint().height(); }

void TopicPickerSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    const QColor fill = t.appColors.background.isValid() ? t.appColors.background : t.scaffoldBackground;
    QPainterPath path;
    if (embedded_) {
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kEmbeddedRadius, kEmbeddedRadius);
        p.fillPath(path, t.scaffoldBackground);
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kEmbeddedBorderAlpha), 1));
        p.drawPath(path);
        return;
    }
    // The shape reaches 24 below the widget, which pushes its lower round corners out of sight and
    // leaves just the top ones rounded.
    if (isBottomSheet()) path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kFrameRadius), kFrameRadius, kFrameRadius);
    else path.addRect(rect());
    // The scaffold colour comes first; the other fill is used where the theme leaves that one
    // invalid.
    p.fillPath(path, t.scaffoldBackground.isValid() ? t.scaffoldBackground : fill);
}

// A chip's selected state is fixed when it is made, so a change of tab shows only once this strip
// is built again. The star tab comes first, then one tab per index in the controller's order.
QWidget* TopicPickerSheet::buildTabs() {
    LearningPathBuilderController& c = *catalog_;
    const bool distinctive = c.distinctiveTab.get();
    const std::optional<qint64> selected = c.selectedIndexId.get();
    auto* strip = new QWidget;
    auto* row = cardRow(strip, {0, 0, 0, 0}, kTabGap);
    // Held weakly, because a tap handler may be called after the sheet has gone.
    QPointer<TopicPickerSheet> self(this);
    row->addWidget(new PickerChip(QStringLiteral("المميزة"), distinctive, true, kTabHeight,
                                  [self] {
                                      if (!self) return;
                                      Haptics::selectionClick();
                                      // Cleared before the switch: a new search field starts from
                                      // searchText_, and the old query would otherwise follow into
                                      // the next tab.
                                      self->clearSearch();
                                      self->catalog_->selectDistinctiveTab();
                                  },
                                  QStringLiteral("star")));
    for (const TopicIndexModel& index : c.indexes().get()) {
        const qint64 id = index.id;
        // An index can still be selected in the controller while the distinctive tab is on, hence
        // the first test, which keeps two tabs from being filled at once.
        auto* tab = new PickerChip(shortIndexName(index.name), !distinctive && selected == id, false, kTabHeight, [self, id] {
            if (!self) return;
            Haptics::selectionClick();
            self->clearSearch();
            self->catalog_->selectIndex(id);
        });
        tab->setObjectName(QStringLiteral("indexTab-%1").arg(id));
        row->addWidget(tab);
    }
    row->addStretch(1);
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("pickerTabs"));
    // The strip scrolls sideways only; the fixed height below keeps it to a single row of tabs.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kTabHeight);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    strip->setAutoFillBackground(false);
    scroll->setWidget(strip);
    return scroll;
}

// The builders called here may return early with a spinner or a message. Both pointers then stay
// empty, and resizeEvent and refilter test for that before they use them.
QWidget* TopicPickerSheet::buildContent() {
    // Whatever this content held goes with it.
    searchField_ = nullptr;
    collection_ = nullptr;
    return catalog_->distinctiveTab.get() ? buildDistinctive() : buildIndexContent();
}

QWidget* TopicPickerSheet::catalogueError(const Failure& failure) {
    // Held weakly, so that an error view still on screen does not keep the controller alive; a
    // retry after it has gone does nothing.
    std::weak_ptr<LearningPathBuilderController> weak = catalog_;
    LoadErrorState::Options o;
    o.compact = true;
    o.retry = [weak] {
        if (auto c = weak.lock()) c->retryCatalogue();
    };
    return new LoadErrorState(failure, std::move(o));
}

// Goes from the least to the most: a spinner while loading, then an error or a note when there are
// no topics, and otherwise type pills, the whole-type bar and the topics as a grid or a list.
QWidget* TopicPickerSheet::buildIndexContent() {
    LearningPathBuilderController& c = *catalog_;
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, kTopicPickerSectionGap);
    if (c.loadingTopics.get() || c.loadingIndexes.get()) {
        col->addStretch(1);
        col->addWidget(new BusyRing(kLoaderSize, 3), 0, Qt::AlignCenter);
        col->addStretch(1);
        return box;
    }
    const QList<RootTopicItemModel> topics = c.browsableTopics();
    if (topics.isEmpty()) {
        // An index that failed to load is not an index without topics.
        if (const std::optional<Failure> failure = c.catalogueFailure.get())
            col->addWidget(catalogueError(*failure), 1);
        else
            col->addWidget(centredText(QStringLiteral("لا توجد مواضيع في هذا الفهرس")), 1);
        return box;
    }
    const QList<RootTopicTypeModel> types = c.availableTypes();
    const std::optional<qint64> selectedType = c.selectedTypeId.get();
    QPointer<TopicPickerSheet> self(this);
    // A single type leaves nothing to choose between, so the pills appear from two types on.
    if (types.size() >= 2) {
        auto* pills = new QWidget;
        pills->setObjectName(QStringLiteral("typePills"));
        auto* row = cardRow(pills, {0, 0, 0, 0}, 6);
        for (const RootTopicTypeModel& type : types) {
            const qint64 id = type.typeId;
            row->addWidget(new PickerChip(type.typeName, selectedType == id, false, kPillHeight, [self, id] {
                if (self) self->catalog_->selectType(id);  // the search text stays
            }));
        }
        row->addStretch(1);
        col->addWidget(pills);
    }
    // The whole-type bar follows the picks on its own.
    const RootTopicTypeModel* type = nullptr;
    // The pointer leads into the local list, so it holds only until this method returns. What the
    // bar needs later is copied into the selection.
    for (const RootTopicTypeModel& t : types)
        if (selectedType && t.typeId == *selectedType) type = &t;
    if (type && !type->topics.isEmpty() && !LearningPathBuilderController::typeSpansEverything(type->typeName)) {
        // The count starts at zero and adds up the type's topics: topics with 12 and 8 roots give
        // a selection of 20.
        TypeSelection selection{type->typeId, type->typeName, 0, {}};
        for (const RootTopicItemModel& t : type->topics) {
            selection.rootsCount += t.rootsCount;
            selection.topicIds.append(t.id);
        }
        auto* bar = new platform::RebuildBox([self, selection]() -> QWidget* {
            if (!self) return nullptr;
            // Asked again at each rebuild of the bar. A callback that is not set counts as not
            // picked.
            const bool picked = self->callbacks_.isTypePicked && self->callbacks_.isTypePicked(selection.typeId);
            // The added state has no action, so the bar turns into a note and the same type cannot
            // be added a second time from here.
            if (picked)
                return new ActionBar(QStringLiteral("check"), QStringLiteral("«") + selection.name + QStringLiteral("» مضافة كمرحلة واحدة"),
                                     true, {});
            return new ActionBar(QStringLiteral("layers"),
                                 QStringLiteral("أضف «") + selection.name + QStringLiteral("» كلها كمرحلة واحدة — ") +
                                     arabicCount(selection.rootsCount, nouns::root()),
                                 false, [self, selection] {
                                     if (!self) return;
                                     Haptics::mediumImpact();
                                     if (self->callbacks_.onAddType) self->callbacks_.onAddType(selection);
                                 });
        });
        bar->setObjectName(QStringLiteral("wholeTypeBar"));
        col->addWidget(bar);
    }
    // Counts the topics whose name yields a number; that decides between grid and list.
    int numbered = 0;
    for (const RootTopicItemModel& t : topics) numbered += LearningPathBuilderController::numToken(t.topic).has_value();
    // The unfiltered topics, which refilter starts from on each change of the query. They have to
    // be set before it is called below.
    shownTopics_ = topics;
    // More than half must be numbered: of 10 topics, 6 give the grid, while 5 still give the list.
    if (numbered * 2 > topics.size()) {
        auto* grid = new TopicCollectionView(TopicCollectionView::Kind::grid, callbacks_);
        grid->setObjectName(QStringLiteral("numberGrid"));
        // The width may not be final yet; resizeEvent sets the columns again once it is.
        grid->setColumns(gridColumns(embedded_, width()));
        grid->setTopics(topics);
        collection_ = grid;
        col->addWidget(grid, 1);
        return box;
    }
    // Up to 20 topics are shown without a search field.
    if (topics.size() >= kSearchFrom) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("pickerSearch"));
        field->setPlaceholderText(QStringLiteral("ابحث عن سورة…"));
        field->setClearButtonEnabled(true);
        // At least this high; taller when the font asks, so that marks above the letters (the
        // hamza over an alif) are not cut off by the field's padding.
        field->setMinimumHeight(kSearchHeight);
        // Brings the query back after a type pill has rebuilt the content. It is set before the
        // signal is connected, so restoring it does not run setSearchText.
        field->setText(searchText_);
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
        searchField_ = field;
        col->addWidget(field);
    }
    auto* list = new TopicCollectionView(TopicCollectionView::Kind::list, callbacks_);
    list->setObjectName(QStringLiteral("topicList"));
    // The list and this label share the same place in the column, and refilter shows one of them
    // at a time.
    auto* none = centredText(kNoResults);
    none->setObjectName(QStringLiteral("noResults"));
    collection_ = list;
    col->addWidget(list, 1);
    col->addWidget(none, 1);
    // Must come after both widgets are in the column: refilter reaches the label through the
    // list's parent, which the layout sets.
    refilter();
    return box;
}

void TopicPickerSheet::refilter() {
    if (!collection_ || collection_->kind() != TopicCollectionView::Kind::list) return;
    // Without a field the query is ignored. If it was typed for a long type and the user moves to
    // one with 10 topics, all 10 are shown, not a list filtered by text nobody can see.
    QList<RootTopicItemModel> shown = searchField_ ? filterTopicsByName(shownTopics_, searchText_) : shownTopics_;
    // Read before the move below, which leaves the list in no state to be asked.
    const bool empty = shown.isEmpty();
    collection_->setTopics(std::move(shown));
    collection_->setVisible(!empty);
    // Looked up by name among the widgets beside the list; a column without such a label is simply
    // left alone.
    if (auto* none = collection_->parentWidget()->findChild<QLabel*>(QStringLiteral("noResults"))) none->setVisible(empty);
}

// Serves both typing and calls from code. When the field differs, setText comes back here through
// textChanged, and that inner call stores the text and filters. The outer call then finds the text
// already stored and stops. Without a field the text is stored all the same.
void TopicPickerSheet::setSearchText(const QString& text) {
    if (searchField_ && searchField_->text() != text) searchField_->setText(text);  // comes back here
    if (text == searchText_) return;
    searchText_ = text;
    refilter();
}

// Does nothing when text and field are both empty, which spares a needless refilter on each tab
// change. Clearing the field already resets the text through its signal; the lines after it cover
// a query that was kept while no field was shown.
void TopicPickerSheet::clearSearch() {
    const bool fieldEmpty = !searchField_ || searchField_->text().isEmpty();
    if (searchText_.isEmpty() && fieldEmpty) return;
    if (searchField_) searchField_->clear();
    searchText_.clear();
    refilter();
}

// Shows one gold card that adds the whole set, with the single topics listed under it. There is no
// search field here, so the list gets its topics directly and not through refilter.
QWidget* TopicPickerSheet::buildDistinctive() {
    LearningPathBuilderController& c = *catalog_;
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, kTopicPickerSectionGap);
    if (c.loadingDistinctive.get()) {
        col->addStretch(1);
        col->addWidget(new BusyRing(kLoaderSize, 3), 0, Qt::AlignCenter);
        col->addStretch(1);
        return box;
    }
    const QList<RootTopicItemModel> topics = c.distinctiveTopics.get();
    // A failure takes over the view only when there is nothing to show; topics already loaded stay
    // on screen.
    if (const std::optional<Failure> failure = c.distinctiveFailure.get(); failure && topics.isEmpty()) {
        col->addWidget(catalogueError(*failure), 1);
        return box;
    }
    const std::optional<qint64> typeId = c.distinctiveTypeId.get();
    const qint64 total = c.distinctiveRootsTotal();
    const QString typeName = c.distinctiveTypeName.get().value_or(QStringLiteral("الجذور المميزة"));
    QPointer<TopicPickerSheet> self(this);
    // The card has a builder of its own, so its picked state can change without rebuilding the
    // list below. It works on copies of the values read above.
    auto* card = new platform::RebuildBox([self, typeId, topics, total, typeName]() -> QWidget* {
        if (!self) return nullptr;
        // Without a type id there is nothing to ask about, so the card stays in its state for
        // adding.
        const bool picked = typeId && self->callbacks_.isTypePicked && self->callbacks_.isTypePicked(*typeId);
        const int n = int(topics.size());
        auto* gold = new QWidget;
        gold->setObjectName(QStringLiteral("distinctiveCard"));
        auto* v = cardColumn(gold, {kGoldCardPad, kGoldCardPad, kGoldCardPad, kGoldCardPad}, 6);
        auto* title = new QLabel(typeId ? QStringLiteral("كل الجذور المميزة — مرحلة واحدة") : QStringLiteral("كل الجذور المميزة"));
        title->setFont(pathFont(self, 15, QFont::Bold));
        setTextTone(title, TextTone::textStrong);
        auto* line = new QLabel(arabicCount(n, nouns::surah()) + QStringLiteral(" · ") + arabicCount(total, nouns::root()) +
                                QStringLiteral(" — الجذور التي تنفرد بها كل سورة"));
        QFont lf = pathFont(self, 12, QFont::Normal);
        line->setFont(lf);
        line->setWordWrap(true);
        setTextTone(line, TextTone::onSurfaceVariant);
        // With a type id the whole set becomes one stage; without one, each topic becomes a stage,
        // and the label gives their number.
        const QString label = picked ? QStringLiteral("مضافة إلى سكتك")
                                     : typeId ? QStringLiteral("أضفها كلها — مرحلة واحدة")
                                              : QStringLiteral("أضفها كلها — ") + arabicCount(n, nouns::stage());
        auto* button = new QPushButton(label);
        button->setObjectName(QStringLiteral("distinctiveAdd"));
        button->setProperty("variant", "gold");
        button->setFixedHeight(kGoldButtonHeight);
        // Nothing to add, or already added: the button stays visible but cannot be pressed.
        button->setEnabled(n > 0 && !picked);
        button->setCursor(Qt::PointingHandCursor);
        // Tied to the card, so the connection ends when a rebuild replaces it.
        QObject::connect(button, &QPushButton::clicked, gold, [self, typeId, topics, total, typeName] {
            if (!self) return;
            Haptics::mediumImpact();
            // Without a type id the topics go out one by one through onAddMany; with one they go
            // as a single selection that carries the controller's total.
            if (!typeId) {
                if (self->callbacks_.onAddMany) self->callbacks_.onAddMany(topics);
                return;
            }
            TypeSelection selection{*typeId, typeName, total, {}};
            for (const RootTopicItemModel& t : topics) selection.topicIds.append(t.id);
            if (self->callbacks_.onAddType) self->callbacks_.onAddType(selection);
        });
        v->addWidget(title);
        v->addWidget(line);
        v->addWidget(button);
        // The gold tint behind the card, read from the theme when it paints.
        class Tint : public QObject {
        public:
            using QObject::QObject;
            // Paints the tint and returns false, so the widget still gets its paint event. The
            // local painter has ended by then, as a widget must not have two at work at once. The
            // cast holds because the filter is installed on a widget.
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() != QEvent::Paint) return false;
                auto* w = static_cast<QWidget*>(o);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGoldCardRadius, kGoldCardRadius);
                p.fillPath(path, withAlpha(argb(kTopicPickerGold), 0.12));
                p.setPen(QPen(withAlpha(argb(kTopicPickerGold), 0.55), 1));
                p.drawPath(path);
                return false;
            }
        };
        // Owned by the card, so the filter goes when the card is replaced.
        gold->installEventFilter(new Tint(gold));
        return gold;
    });
    col->addWidget(card);
    // An empty set that did not fail still shows the card, with its button disabled, above this
    // note.
    if (topics.isEmpty()) {
        col->addWidget(centredText(kNoResults), 1);
        return box;
    }
    auto* list = new TopicCollectionView(TopicCollectionView::Kind::list, callbacks_);
    list->setObjectName(QStringLiteral("topicList"));
    list->setTopics(topics);
    collection_ = list;
    col->addWidget(list, 1);
    return box;
}

QWidget* TopicPickerSheet::buildSummary() {
    // The number of stages and their roots in all; without a callback both are zero and the
    // invitation to choose a first stage appears.
    const auto [count, roots] = callbacks_.summary ? callbacks_.summary() : std::pair<int, qint64>{0, 0};
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("summaryBar"));
    auto* column = cardColumn(bar, {0, 0, 0, 0}, 0);
    // The hairline on top, in the padding above the texts.
    column->addWidget(new Hairline(Qt::Horizontal, [](const ThemeData& t) { return t.colorScheme.onSurface; },
                                   {.alpha = kSummaryLineAlpha}));
    auto* row = new QHBoxLayout;
    // One less on top, 9 instead of 10, allows for the hairline above.
    row->setContentsMargins(0, kSummaryPadV - 1, 0, kSummaryPadV + 6);
    column->addLayout(row);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (count > 0) {
        static const ArabicNoun kAdded = nouns::stage().described({"مضافة", "مضافة", "مضافتان", "مضافتين", "مضافة"});
        // Tabular figures: the counts keep their width as stages come and go.
        auto* first = new PathText(arabicCount(count, kAdded), kSummaryTextSize, QFont::Bold,
                                   [](const QWidget* w) { return AppTheme::of(w).appColors.textStrong; });
        auto* second = new PathText(arabicCount(roots, nouns::root()) + QStringLiteral(" في سكتك"), kSummarySubSize, QFont::Normal,
                                    [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
        texts->addWidget(first);
        texts->addWidget(second);
    } else {
        auto* none = new QLabel(QStringLiteral("اختر أول مرحلة لسكتك"));
        none->setFont(pathFont(this, kSummaryTextSize, QFont::DemiBold));
        setTextTone(none, TextTone::onSurfaceVariant);
        texts->addWidget(none);
    }
    row->addLayout(texts, 1);
    auto* done = new QPushButton(QStringLiteral("تم"));
    done->setObjectName(QStringLiteral("pickerDone"));
    done->setProperty("variant", "compactFilled");
    done->setFixedSize(kDoneWidth, kDoneHeight);
    done->setCursor(Qt::PointingHandCursor);
    QPointer<TopicPickerSheet> self(this);
    // The connection is tied to the bar and ends when the summary is rebuilt. If closeAppSheet
    // returns false, the navigator takes the page off instead.
    connect(done, &QPushButton::clicked, bar, [self] {
        if (self && !closeAppSheet(self)) platform::Nav::instance().pop();
    });
    row->addWidget(done);
    return bar;
}

// --- Presenting ----------------------------------------------------------------------------

void presentTopicPicker(std::function<TopicPickerSheet*()> sheet) {
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::autoPanel);
    options.panelWidth = kPanelWidth;
    // The factory runs when the sheet is built, not here, and must return a widget, since its
    // catalogue is read at once. The theme is applied before the sheet is handed over, so its
    // first paint already has the colours of a review plan where that is the purpose.
    auto builder = [sheet]() -> QWidget* {
        TopicPickerSheet* made = sheet();
        RevisionTheme::apply(made, made->catalog().purpose == LearningPathPurpose::review);
        return made;
    };
    // Not waited for: the picks go straight to the callbacks.
    platform::detach([](std::function<QWidget*()> build, AppSheetOptions o) -> QCoro::Task<> {
        // The builder and options come in as parameters because a coroutine copies those into its
        // own frame. Captures would live in the temporary lambda and be gone once the coroutine
        // resumes.
        QCoro::Task<QVariant> shown = showAppSheet(build, o);
        co_await std::move(shown);
    }(builder, options));
}

// The factory holds the controller by shared pointer and the callbacks by copy, so the caller may
// let go of both right away.
void showTopicPickerSheet(std::shared_ptr<LearningPathBuilderController> catalog, TopicPickerCallbacks callbacks) {
    presentTopicPicker([catalog, callbacks] { return new TopicPickerSheet(catalog, callbacks, false); });
}

// --- The lifted proxy ----------------------------------------------------------------------

namespace {
constexpr double kLiftScale = 0.035;
constexpr double kLiftFade = 0.06;
}  // namespace

// A lift of 0 gives scale 1 and opacity 1; a full lift gives 1.035 and 0.94. Values outside 0 to 1
// are cut to that range, and the curve puts most of the change at the start of the lift.
LiftedProxyLook liftedReorderProxyLook(double lift) {
    const double eased = platform::Curves::easeOutQuart.transform(std::clamp(lift, 0.0, 1.0));
    return {1 + kLiftScale * eased, 1 - kLiftFade * eased};
}

void liftedReorderProxy(QPainter& p, const QPixmap& card, const QRectF& at, double lift) {
    const LiftedProxyLook look = liftedReorderProxyLook(lift);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = at.center();
    // Moving to the centre, scaling and moving back makes the card grow evenly around its middle:
    // one 100 wide gains 1.75 on each side.
    p.translate(c);
    p.scale(look.scale, look.scale);
    p.translate(-c);
    // Multiplied and not replaced, so a painter that is already translucent stays so.
    p.setOpacity(p.opacity() * look.opacity);
    // The source rectangle is in the pixmap's own pixels, so the whole picture fills the target
    // even when it was taken at a higher pixel ratio.
    p.drawPixmap(at, card, QRectF(QPointF(0, 0), card.size()));
    p.restore();
}

}  // namespace app
