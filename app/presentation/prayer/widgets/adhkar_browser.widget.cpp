/*
 * Shows the adhkar in two panes: section chips and category rows in one, the chosen category in an
 * AzkarReader in the other. The constructor puts up a progress ring, then open() runs at once on
 * cached sections or later from the coroutine load(); it settles section, theme and category, and
 * buildPanes() puts the panes in the ring's place. Taps come back through selectSection(), which
 * refills the master list alone, and selectCategory(), which refills both panes; each calls the
 * owner's callback last. The headings and rows paint themselves and mirror their geometry by hand
 * for right-to-left.
 */
#include "app/presentation/prayer/widgets/adhkar_browser.widget.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/svg_icon.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/presentation/prayer/widgets/azkar_reader.widget.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// Theme headings.
constexpr double kHeadingTitleSize = 15;
constexpr double kHeadingCountSize = 12;
constexpr double kEmojiBoxRadius = 10;
constexpr double kEmojiTintAlpha = 0.14;
// Category rows.
constexpr int kRowHeight = 52;
constexpr double kRowRadius = 12;
constexpr double kBadgeSize = 28;
constexpr double kBadgeAlpha = 0.12;
constexpr double kBadgeCurrentAlpha = 0.28;
constexpr double kRowTintAlpha = 0.10;
constexpr double kRowTextSize = 14;
constexpr double kRowCountSize = 12;
// The master pane.
constexpr int kChipHeight = 36;
constexpr int kChipGap = 8;
constexpr int kPanePadding = 14;
constexpr int kThemeGap = 16;
constexpr int kRowGap = 6;
// The detail pane.
constexpr double kDetailTitleSize = 18;
constexpr double kDetailCountSize = 13;

// The transparent background lets the master pane's surface show behind the rows. The selector
// reaches down to the content widget under the viewport and no deeper, so the rows' own children
// are not touched by it.
QScrollArea* plainScroll() {
    auto* area = plainScrollArea(nullptr, {.clearViewport = false});
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return area;
}

// The master pane's surface and its separator on the end side.
class MasterPane final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.colorScheme.surface);
        // The end edge is x = 0 in right-to-left and the last pixel column otherwise, so x = 339
        // in a pane 340 wide.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.fillRect(QRectF(rtl ? 0 : width() - 1, 0, 1, height()), t.colorScheme.outline);
    }
};

}  // namespace

// ---- AzkarThemeHeading ---------------------------------------------------------------------------

AzkarThemeHeading::AzkarThemeHeading(AzkarThemePtr theme, double emojiBox, double titleSize, bool countInThemeColor, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)), box_(emojiBox), titleSize_(titleSize), countInThemeColor_(countInThemeColor) {
    // The larger of the emoji box and 2.6 title sizes, to leave room for two lines of text: a box
    // of 34 with a title of 15 gives max(34, 39) = 39.
    setFixedHeight(int(std::max(box_, titleSize_ * 2.6)));
    setAccessibleName(theme_->title);
    onThemeChanged(this);
}

QSize AzkarThemeHeading::sizeHint() const { return {240, height()}; }

void AzkarThemeHeading::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? width() - box_ : 0, (height() - box_) / 2, box_, box_);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlphaF(theme_->color, kEmojiTintAlpha));
    p.drawRoundedRect(box, kEmojiBoxRadius, kEmojiBoxRadius);
    p.setFont(azkarEmojiFont(this, box_ * 0.5));
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, box, Qt::AlignCenter, theme_->emoji, layoutDirection());
    const double gap = 10;
    // The text gets what the box leaves, 10 px away from it, on whichever side the direction puts
    // it.
    const QRectF text = rtl ? QRectF(0, 0, box.left() - gap, height()) : QRectF(box.right() + gap, 0, width() - box.right() - gap, height());
    const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const QFont title = toolFont(this, titleSize_, 700);
    const QFont count = toolFont(this, kHeadingCountSize, 500);
    const double th = QFontMetricsF(title).height(), ch = QFontMetricsF(count).height();
    // Title and count are centred as one block. At height 39 with lines of 20 and 16 the title
    // starts at 1.5 and the count at 21.5.
    const double top = (height() - th - ch) / 2;
    p.setFont(title);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(text.left(), top, text.width(), th), align | Qt::AlignVCenter,
                 QFontMetricsF(title).elidedText(theme_->title, Qt::ElideRight, text.width()), layoutDirection());
    p.setFont(count);
    p.setPen(countInThemeColor_ ? theme_->color : t.appColors.textMuted);
    drawPageText(p, QRectF(text.left(), top + th, text.width(), ch), align | Qt::AlignVCenter,
                 readingOrder(this, arabicCount(theme_->categories.size(), nouns::topic())), layoutDirection());
}

// ---- AzkarCategoryRow ----------------------------------------------------------------------------

AzkarCategoryRow::AzkarCategoryRow(int position, AzkarCategoryPtr category, QColor color, Look look, std::function<void()> onTap,
                                   QWidget* parent)
    : ToolTapButton(std::move(onTap), parent), position_(position), category_(std::move(category)), color_(color), look_(std::move(look)) {
    setFixedHeight(kRowHeight);
    setAccessibleName(category_->title);
    // The accessible action goes through click(), so it takes the button's own path and not a
    // second one to onTap. look_ is set once, at construction; a change of the current row is
    // shown by building new rows.
    platform::declareSemantics(this, platform::Semantics::choice(QAccessible::Button, [this] { return look_.current; }, [this] { click(); }));
    onThemeChanged(this);
}

QSize AzkarCategoryRow::sizeHint() const { return {260, kRowHeight}; }

QString AzkarCategoryRow::countText() const {
    const qsizetype items = category_->items.size();
    // The theme page's word keeps one form for every count, as the page is written.
    return QString::number(items) + (look_.countWord ? QStringLiteral(" ذكر") : QString());
}

void AzkarCategoryRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = look_.chevron ? t.colorScheme.surface : Qt::transparent;
    // The current tint wins over the hover tint. The border below is decided separately and focus
    // comes last there, so a current row with focus keeps its tint under the 2 px focus border.
    if (look_.current) fill = withAlphaF(color_, kRowTintAlpha);
    else if (underMouse()) fill = withAlphaF(t.colorScheme.onSurface, 0.04);
    QPen border = look_.chevron ? QPen(t.colorScheme.outline, 1) : QPen(Qt::NoPen);
    if (look_.current) border = QPen(color_, 1.2);
    if (hasFocus()) border = QPen(color_, 2);
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(r, kRowRadius, kRowRadius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double pad = 12;
    const QRectF badge(rtl ? r.right() - pad - kBadgeSize : r.left() + pad, r.center().y() - kBadgeSize / 2, kBadgeSize, kBadgeSize);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlphaF(color_, look_.current ? kBadgeCurrentAlpha : kBadgeAlpha));
    p.drawRoundedRect(badge, 8, 8);
    p.setPen(color_);
    p.setFont(toolFont(this, kRowCountSize, 700));
    drawPageText(p, badge, Qt::AlignCenter, QString::number(position_), layoutDirection());

    // From the end edge inwards: the chevron, then the count.
    double end = rtl ? r.left() + pad : r.right() - pad;
    // end is the inner limit of what has been placed so far. In a left-to-right row of 300 px it
    // starts at 287.5, a chevron takes it to 263.5, and a count 10 px wide takes it to 243.5,
    // where the title must stop.
    if (look_.chevron) {
        const double s = 16;
        const QRectF chevron(rtl ? end : end - s, r.center().y() - s / 2, s, s);
        platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")),
                                 t.appColors.textMuted, chevron);
        end = rtl ? end + s + 8 : end - s - 8;
    }
    const QFont countFont = toolFont(this, kRowCountSize, 500);
    const QString count = countText();
    const double cw = QFontMetricsF(countFont).horizontalAdvance(count) + 2;
    p.setFont(countFont);
    p.setPen(t.appColors.textMuted);
    drawPageText(p, QRectF(rtl ? end : end - cw, r.top(), cw, r.height()), Qt::AlignCenter, readingOrder(this, count), layoutDirection());
    end = rtl ? end + cw + 10 : end - cw - 10;

    // The weight is settled before the title is measured: bold text is wider, so eliding with the
    // lighter font would let the current row's title run into the count.
    const QFont titleFont = toolFont(this, kRowTextSize, look_.current ? 700 : 500);
    const QRectF title = rtl ? QRectF(end, r.top(), badge.left() - 10 - end, r.height())
                             : QRectF(badge.right() + 10, r.top(), end - badge.right() - 10, r.height());
    p.setFont(titleFont);
    p.setPen(look_.current ? color_ : t.colorScheme.onSurface);
    drawPageText(p, title, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                 QFontMetricsF(titleFont).elidedText(category_->title, Qt::ElideRight, title.width()), layoutDirection());
}

// ---- AdhkarBrowser -------------------------------------------------------------------------------

AdhkarBrowser::AdhkarBrowser(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("adhkarBrowser"));
    // Child widgets inherit this direction, so the first widget in the row of buildPanes(), the
    // master pane, stands on the right and the painting code takes its rtl branches.
    setLayoutDirection(Qt::RightToLeft);
    layout_ = cardColumn(this, {0, 0, 0, 0}, 0);
    layout_->addWidget(new PrayerSubHeader(QStringLiteral("الأذكار"), prayerAccent()));
    auto* waiting = new QWidget;
    auto* wl = new QVBoxLayout(waiting);
    wl->addWidget(new ProgressRing(32, 3), 0, Qt::AlignCenter);
    body_ = waiting;
    layout_->addWidget(body_, 1);
    // The owner's choices are copied before the data is looked at, because open() may run a few
    // lines below and checks theme_, category_ and item_ against the sections.
    section_ = inputs_.sectionIndex;
    theme_ = inputs_.theme;
    category_ = inputs_.category;
    item_ = inputs_.item;
    // open() swaps body_ for the panes inside layout_, so both must be in place before this point,
    // cached data or not.
    if (AzkarSections hit = AzkarData::cached()) open(hit);
    else load();  // runs on; the browser checks it is still there when the load ends
}

// The browser may be destroyed while the load is suspended, so the guard is taken before the first
// co_await and tested before a member is touched. A failed load gives null sections and leaves the
// ring standing.
QCoro::Task<> AdhkarBrowser::load() {
    QPointer<AdhkarBrowser> self(this);
    auto loading = loadAzkarOrNull(QStringLiteral("AdhkarBrowser"));
    const AzkarSections sections = co_await std::move(loading);
    if (sections && self) self->open(sections);
}

// Resolves the owner's choices against the loaded data from the outside in: section, theme,
// category. Each step relies on the one before it, so the order matters; a choice that isn't found
// falls back to a first entry.
void AdhkarBrowser::open(AzkarSections sections) {
    sections_ = std::move(sections);
    const int n = int(sections_->size());
    int found = -1;
    if (theme_) {
        for (int i = 0; i < n && found < 0; ++i)
            if ((*sections_)[i].themes.contains(theme_)) found = i;
    }
    if (found >= 0) {
        // The section that holds the theme wins over the index the owner gave.
        section_ = found;
    } else {
        // Without a known theme the index decides, brought into range: of four sections, 9 becomes
        // 3 and -1 becomes 0. The theme is dropped so that the next step picks one from this
        // section.
        section_ = std::clamp(inputs_.sectionIndex, 0, std::max(0, n - 1));
        theme_.reset();
    }
    if (!theme_) {
        // fillMaster() leaves out themes without categories, so the default is the first theme
        // that will have rows.
        for (const AzkarThemePtr& t : (*sections_)[section_].themes)
            if (!t->categories.isEmpty()) {
                theme_ = t;
                break;
            }
        // With no such theme in the section, the first theme of the first section is taken, or
        // null when it has none. section_ stays as it is, so the master list may then have no
        // current row.
        if (!theme_) theme_ = (*sections_)[0].themes.value(0);
    }
    // A category counts only inside its own theme. When it is replaced, item_ goes too, since it
    // is an index into the former category's items.
    if (!(category_ && theme_ && theme_->categories.contains(category_))) {
        category_ = theme_ && !theme_->categories.isEmpty() ? theme_->categories.first() : nullptr;
        item_.reset();
    }
    buildPanes();
    // Put off to the event loop, so that the new panes can be laid out before the scroll position
    // is worked out. With this as context the call is dropped if the browser goes first.
    QTimer::singleShot(0, this, [this] { revealCurrentRow(); });
}

void AdhkarBrowser::buildPanes() {
    auto* panes = new QWidget;
    auto* row = cardRow(panes, {}, 0);
    master_ = new MasterPane;
    master_->setObjectName(QStringLiteral("adhkarMaster"));
    // The width is set here because the resize events so far came before master_ existed;
    // resizeEvent() keeps it right from now on.
    master_->setFixedWidth(int(masterWidthFor(width())));
    auto* masterColumn = cardColumn(master_, QMargins(kPanePadding, kPanePadding, kPanePadding, 0), 12);
    chipBox_ = new QWidget;
    masterColumn->addWidget(chipBox_);
    masterList_ = plainScroll();
    masterColumn->addWidget(masterList_, 1);
    detail_ = new QWidget;
    detail_->setObjectName(QStringLiteral("adhkarDetail"));
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(master_);
    row->addWidget(detail_, 1);
    // replaceWidget() puts the panes in the ring's slot but does not delete the ring, so that is
    // done separately before body_ is pointed at the panes.
    layout_->replaceWidget(body_, panes);
    body_->deleteLater();
    body_ = panes;
    fillMaster();
    fillDetail();
}

// Builds all chips and rows afresh from section_ and category_; none is updated in place. chips_,
// rows_ and currentRow_ are refilled with them, as the old pointers lead to widgets waiting to be
// deleted. Needs the pane and the scroll area of buildPanes().
void AdhkarBrowser::fillMaster() {
    // The chips and rows are replaced later, not deleted at once: a tap on one of them lands here.
    auto* chipBox = new QWidget;
    if (chipBox_) {
        master_->layout()->replaceWidget(chipBox_, chipBox);
        // Until the event loop deletes it the old box is still a child of the pane, so it is
        // hidden to keep it from being drawn with the new one.
        chipBox_->hide();
        chipBox_->deleteLater();
    }
    chipBox_ = chipBox;
    chips_.clear();
    auto* flow = new FlowLayout(chipBox_, kChipGap, kChipGap);
    for (int i = 0; i < sections_->size(); ++i) {
        auto* chip = new AdhkarSectionChip((*sections_)[i].title, i == section_, [this, i] { selectSection(i); }, kChipHeight);
        flow->addWidget(chip);
        chips_ << chip;
    }
    rows_.clear();
    currentRow_ = nullptr;
    auto* list = new QWidget;
    auto* column = cardColumn(list, QMargins(0, 4, 0, 16), kRowGap);
    for (const AzkarThemePtr& t : (*sections_)[section_].themes) {
        if (t->categories.isEmpty()) continue;
        // The column's own spacing of 6 still applies between the widgets, so a spacer of 10 makes
        // up the 16 px between themes. The first heading gets none.
        if (column->count() > 0) column->addSpacing(kThemeGap - kRowGap);
        column->addWidget(new AzkarThemeHeading(t, 34, kHeadingTitleSize, true));
        for (int i = 0; i < t->categories.size(); ++i) {
            const AzkarCategoryPtr c = t->categories[i];
            AzkarCategoryRow::Look look;
            look.current = c == category_;
            // The position starts again at 1 in each theme. The lambda holds its own copies of t
            // and c, so the row does not depend on this loop's references.
            auto* r = new AzkarCategoryRow(i + 1, c, t->color, look, [this, t, c] { selectCategory(t, c); });
            column->addWidget(r);
            rows_ << r;
            if (look.current) currentRow_ = r;
        }
    }
    column->addStretch(1);
    // setWidget() alone would delete the old list at once, and with it the row whose tap is still
    // running. takeWidget() gives the list back first, which allows a deferred deletion.
    if (QWidget* previous = masterList_->takeWidget()) {
        previous->hide();
        previous->deleteLater();
    }
    masterList_->setWidget(list);
}

// Replaces the heading and the reader as a whole. reader_ is cleared before the early return, so
// it is null whenever there is no category to show.
void AdhkarBrowser::fillDetail() {
    if (detailContent_) {
        detailLayout_->removeWidget(detailContent_);
        detailContent_->deleteLater();
        detailContent_ = nullptr;
    }
    reader_ = nullptr;
    if (!category_ || !theme_) return;
    auto* content = new QWidget;
    auto* column = cardColumn(content, QMargins(0, 16, 0, 0), 8);
    auto* heading = new QWidget;
    auto* headingRow = cardRow(heading, QMargins(16, 0, 16, 0));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ToolText(category_->title, kDetailTitleSize, 700);
    title->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(new ToolText(arabicCount(category_->items.size(), nouns::dhikr()), kDetailCountSize, 500, &ToolText::muted));
    headingRow->addLayout(titles, 1);
    headingRow->addWidget(new AzkarThemeChip(theme_), 0, Qt::AlignTop);
    column->addWidget(new WidthLimiter(heading, kDetailMaxWidth));
    // Counts are kept in the owner's tally, so they outlive this reader. item_ is empty after
    // selectCategory(), and the new reader then starts at the top without a highlight.
    reader_ = new AzkarReader(category_, theme_, inputs_.tally, item_, kDetailMaxWidth);
    column->addWidget(reader_, 1);
    detailContent_ = content;
    detailLayout_->addWidget(content);
}

// Changes the list only: theme_ and category_ stay, and the reader goes on showing its category
// even when no row in the new section matches it. Choosing the present section again does nothing
// and is not reported.
void AdhkarBrowser::selectSection(int index) {
    if (!sections_ || index == section_ || index < 0 || index >= sections_->size()) return;
    section_ = index;
    fillMaster();
    masterList_->verticalScrollBar()->setValue(0);
    if (inputs_.onSection) inputs_.onSection(index);
}

// The references may point into the lambda of the tapped row. fillMaster() puts off deleting that
// row, so they still hold at the last line, where onSelect receives them.
void AdhkarBrowser::selectCategory(const AzkarThemePtr& theme, const AzkarCategoryPtr& category) {
    if (!sections_ || category == category_) return;
    theme_ = theme;
    category_ = category;
    item_.reset();
    // The offset is read before fillMaster() swaps the list out. A scroll bar clamps to its range,
    // so the new list is laid out before the offset is put back.
    const int scroll = masterList_->verticalScrollBar()->value();
    fillMaster();
    masterList_->widget()->layout()->activate();
    masterList_->verticalScrollBar()->setValue(scroll);
    fillDetail();
    if (reader_) reader_->show();
    if (inputs_.onSelect) inputs_.onSelect(theme, category);
}

void AdhkarBrowser::revealCurrentRow() {
    if (!currentRow_ || !masterList_) return;
    masterList_->widget()->layout()->activate();
    // Places the row 30% down the viewport. A row at y = 600 in a viewport of 500 scrolls to 450;
    // one at y = 100 would give -50 and is held at 0. y() is right only after the layout has run,
    // hence activate() first.
    const int target = currentRow_->y() - int(kRevealAt * masterList_->viewport()->height());
    masterList_->verticalScrollBar()->setValue(std::max(0, target));
}

void AdhkarBrowser::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // master_ is null while the ring is still shown. A width of 999 gives a pane of 300, a width
    // of 1000 one of 340.
    if (master_) master_->setFixedWidth(int(masterWidthFor(width())));
}

}  // namespace app
