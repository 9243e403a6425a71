/*
 * Shows groups of roots as a searchable list of painted cards. A wide screen keeps the chosen
 * group's detail in a pane beside the list, and a narrow one opens it as a page. The query narrows
 * the entries to rows, but selection, cards and pane all go by the index in entries_, not by the
 * position among the filtered rows. Crossing the split width rebuilds the content around the same
 * search field, query and selection. Changes of progress only set the badges again. The functions
 * at the end wrap the screen in a page, one of them after fetching its groups.
 */
#include "app/presentation/groups/root_groups_browse.screen.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/groups/root_group_detail.screen.h"
#include "app/presentation/shared/difference_family.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/lazy_list.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The search field
constexpr int kFieldRadius = 12;
constexpr int kFieldHeight = 44;
constexpr int kFieldIcon = 20;
constexpr int kFieldPad = 12;
// The split layout
constexpr int kSideTop = 12;
constexpr int kRootGroupsBrowseSidePad = 12;
constexpr int kCompactGap = 10;
// The column layout
constexpr int kColumnSide = 16, kColumnTopBottom = 12;
constexpr int kColumnGap = 12;
// A room of 510 gives a row of 510 * 100 / 102 = 500, and kColumnMaxWidth then limits it.
constexpr int kCappedShare = 100;  // the capped column's share of the width, beside two of space
// The card
constexpr double kCardRadius = 14;
constexpr double kSelectedFill = 0.08;
constexpr double kSelectedFrame = 1.6, kFrame = 0.8, kFrameOpacity = 0.25;
constexpr int kCardPad = 14;
constexpr int kChipsGapCompact = 8, kChipsGap = 12;
constexpr double kRootGroupsBrowseChipFill = 0.08, kChipFrame = 0.20;
// Used both where a card is measured and where it is painted, so a change here moves the two
// together.
constexpr int kChipHeight = 22, kChipPad = 12, kChipSpacing = 8, kChipRunSpacing = 6;
constexpr int kFooterGap = 10, kFooterIcon = 14;
constexpr double kHoverOverlay = 0.04, kPressOverlay = 0.10;
// The badge
constexpr double kBadgeFrame = 0.8;
constexpr double kBadgeFill = 0.12, kBadgeFrameOpacity = 0.35;
constexpr double kBadgeNoneFill = 0.15, kBadgeNoneFrame = 0.30;
constexpr int kBadgePadH = 10, kBadgeHeight = 22;
const QColor kLearnedColor(0x1D, 0xB8, 0x8A);
const QColor kReviewColor(0xE0, 0x7B, 0x00);

const QString kNoGroups = QStringLiteral("لا توجد مجموعات");
const QString kNoResults = QStringLiteral("لا توجد نتائج");
const QString kHint = QStringLiteral("ابحث بعنوان المجموعة أو الجذر");

// On macOS Qt reports Command as ControlModifier and the Control key as MetaModifier, so either
// one counts.
bool ctrlHeld(Qt::KeyboardModifiers m) { return m & (Qt::ControlModifier | Qt::MetaModifier); }

// May be null when no service is registered, so each caller tests it before use.
std::shared_ptr<LearningService> rootGroupsBrowseLearningService() {
    return platform::tryFindShared<LearningService>();
}

// Has no value in two cases, when the service is absent and when the service itself holds no
// progress.
std::optional<QList<ProgressLevel>> currentProgress() {
    auto learning = rootGroupsBrowseLearningService();
    return learning ? learning->progress.peek() : std::nullopt;
}

TextStyle chipStyle(const ThemeData& t) { return t.textTheme.bodySmall; }

}  // namespace

// --- GroupLevelBadge ---------------------------------------------------------------------------

GroupLevelBadge::GroupLevelBadge(std::optional<int> level, QWidget* parent) : QWidget(parent), level_(level) {
    setObjectName(QStringLiteral("groupLevelBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The badge lies on top of the card, so presses have to pass through it for the card to be
    // tapped there too.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label's width comes from the theme's font, so a new theme changes the size hint.
    onThemeChanged(this, [this] { updateGeometry(); });
}

// Asks for a new size but does not move the badge: no layout holds it, and the card places it in
// its resizeEvent. refreshBadges therefore sends the card a resize after the levels change.
void GroupLevelBadge::setLevel(std::optional<int> level) {
    if (level == level_) return;
    level_ = level;
    updateGeometry();
    update();
}

// Level 3 and above reads as learned and exactly 2 as needing review. Everything else, level 1
// included, reads the same as no level. color() uses the same limits, so the two have to change
// together.
QString GroupLevelBadge::label() const {
    if (level_ && *level_ >= 3) return QStringLiteral("تعلمت");
    if (level_ && *level_ == 2) return QStringLiteral("تحتاج مراجعة");
    return QStringLiteral("لم تُتعلم");
}

std::optional<QColor> GroupLevelBadge::color() const {
    if (level_ && *level_ >= 3) return kLearnedColor;
    if (level_ && *level_ == 2) return kReviewColor;
    return std::nullopt;
}

// Measures with the same font and weight that paintEvent draws with; a label 40 wide gives a badge
// of 40 + 2 * 10 = 60.
QSize GroupLevelBadge::sizeHint() const {
    const QFont f = AppTheme::of(this).textTheme.labelSmall.withWeight(600).font();
    return {QFontMetrics(f).horizontalAdvance(label()) + 2 * kBadgePadH, kBadgeHeight};
}

void GroupLevelBadge::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the outline is drawn half a frame (0.4) inside the widget;
    // otherwise its outer half would be cut off.
    const QRectF r = QRectF(rect()).adjusted(kBadgeFrame / 2, kBadgeFrame / 2, -kBadgeFrame / 2, -kBadgeFrame / 2);
    const std::optional<QColor> c = color();
    const QColor fill = c ? withAlpha(*c, kBadgeFill) : withAlpha(t.colorScheme.outline, kBadgeNoneFill);
    const QColor frame = c ? withAlpha(*c, kBadgeFrameOpacity) : withAlpha(t.colorScheme.outline, kBadgeNoneFrame);
    p.setPen(QPen(frame, kBadgeFrame));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(t.textTheme.labelSmall.withWeight(600).font());
    p.setPen(c ? *c : t.colorScheme.onSurfaceVariant);
    drawPageText(p, rect(), Qt::AlignCenter, label(), layoutDirection());
}

// --- GroupBrowseCard ---------------------------------------------------------------------------

GroupBrowseCard::GroupBrowseCard(RootGroupBrowseEntry entry, int index, std::optional<QColor> accent, bool compact,
                                 QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), index_(index), accent_(accent), compact_(compact) {
    setObjectName(QStringLiteral("groupCard-%1").arg(index));
    setAccessibleName(titleText());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The chips wrap, so the height is fixed only for a given width and has to be asked for
    // through heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    badge_ = new GroupLevelBadge(std::nullopt, this);
    // New fonts change the height at the same width, so the cached pair is dropped; -1 matches no
    // real width.
    onThemeChanged(this, [this] {
        heightFor_ = {-1, 0};
        updateGeometry();
    });
}

QColor GroupBrowseCard::accentColor() const { return accent_.value_or(AppTheme::of(this).appColors.primary); }

QString GroupBrowseCard::titleText() const {
    if (entry_.title && !entry_.title->isEmpty()) return *entry_.title;
    return QStringLiteral("زوج ") + QString::number(index_ + 1);
}

void GroupBrowseCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

// Static, so the list can measure a row before any card exists for it. It repeats the steps of
// paintEvent, and the two must agree or the chips run into the footer or the edge. With width 200
// the room is 172, and three chips 80 wide take two runs: the second ends at 88 + 80 = 168, the
// third would end at 256. The runs add 2 * 22 + 6 = 50, plus a gap of 8 when compact.
int GroupBrowseCard::heightFor(const RootGroupBrowseEntry& entry, bool compact, int width, const ThemeData& t) {
    const QFont title = (entry.title && !entry.title->isEmpty()) ? t.textTheme.titleSmall.withWeight(700).font()
                                                                   : t.textTheme.bodySmall.font();
    const int head = std::max(QFontMetrics(title).height(), kBadgeHeight);
    int h = kCardPad + head;
    // The chips, right to left in runs.
    const QFontMetrics fm(chipStyle(t).font());
    const int room = std::max(1, width - 2 * kCardPad);
    int x = 0, rows = entry.roots.isEmpty() ? 0 : 1;
    for (const QString& r : entry.roots) {
        const int w = fm.horizontalAdvance(r) + 2 * kChipPad;
        // The x > 0 test lets a chip wider than the room stay alone on its run instead of leaving
        // an empty run before it.
        if (x > 0 && x + w > room) {
            ++rows;
            x = 0;
        }
        x += w + kChipSpacing;
    }
    if (rows > 0) h += (compact ? kChipsGapCompact : kChipsGap) + rows * kChipHeight + (rows - 1) * kChipRunSpacing;
    if (!compact) h += kFooterGap + QFontMetrics(t.textTheme.bodySmall.font()).height();
    return h + kCardPad;
}

// Remembers the last width only, which is enough while a layout keeps asking about the same one.
int GroupBrowseCard::heightForWidth(int w) const {
    if (heightFor_.first != w) heightFor_ = {w, heightFor(entry_, compact_, w, AppTheme::of(this))};
    return heightFor_.second;
}

QSize GroupBrowseCard::sizeHint() const { return {360, heightForWidth(360)}; }
// The height goes with the current width, or with 160 while the card is narrower, since a narrower
// card wraps into more runs.
QSize GroupBrowseCard::minimumSizeHint() const { return {160, heightForWidth(std::max(width(), 160))}; }

void GroupBrowseCard::resizeEvent(QResizeEvent*) {
    const QSize s = badge_->sizeHint();
    const ThemeData& t = AppTheme::of(this);
    const QFont title = (entry_.title && !entry_.title->isEmpty()) ? t.textTheme.titleSmall.withWeight(700).font()
                                                                     : t.textTheme.bodySmall.font();
    const int head = std::max(QFontMetrics(title).height(), kBadgeHeight);
    // The line's end: the left edge in a right-to-left layout.
    const int x = layoutDirection() == Qt::RightToLeft ? kCardPad : width() - kCardPad - s.width();
    badge_->setGeometry(x, kCardPad + (head - s.height()) / 2, s.width(), s.height());
}

void GroupBrowseCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    const QColor c = accentColor();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by half of whichever frame is in use, so the thicker frame of a selected
    // card grows inwards and the card keeps its size.
    const double frameWidth = selected_ ? kSelectedFrame : kFrame;
    const QRectF box = QRectF(rect()).adjusted(frameWidth / 2, frameWidth / 2, -frameWidth / 2, -frameWidth / 2);
    p.setPen(QPen(selected_ ? c : withAlpha(c, kFrameOpacity), frameWidth));
    p.setBrush(selected_ ? withAlpha(c, kSelectedFill) : t.appColors.surfaceSoft);
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
    if (pressed_ || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c, pressed_ ? kPressOverlay : kHoverOverlay));
        p.drawRoundedRect(box, kCardRadius, kCardRadius);
    }
    // The first line.
    const bool titled = entry_.title && !entry_.title->isEmpty();
    const QFont title = titled ? t.textTheme.titleSmall.withWeight(700).font() : t.textTheme.bodySmall.font();
    const int head = std::max(QFontMetrics(title).height(), kBadgeHeight);
    const int badgeRoom = badge_->width() + 8;
    // The title gives way to the badge at the line's end. In a right-to-left card 360 wide with a
    // badge of 60, the title starts at 14 + 68 = 82 and has 360 - 28 - 68 = 264 to be elided into.
    const QRectF line(rtl ? kCardPad + badgeRoom : kCardPad, kCardPad, width() - 2 * kCardPad - badgeRoom, head);
    p.setFont(title);
    p.setPen(titled ? s.onSurface : s.onSurfaceVariant);
    const QString shown = QFontMetrics(title).elidedText(titleText(), Qt::ElideRight, int(line.width()));
    drawPageText(p, line, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown, layoutDirection());
    // The roots, as the app's chips.
    int y = kCardPad + head + (compact_ ? kChipsGapCompact : kChipsGap);
    const QFont chipFont = chipStyle(t).font();
    const QFontMetrics fm(chipFont);
    p.setFont(chipFont);
    const int room = width() - 2 * kCardPad;
    int x = 0;
    for (const QString& r : entry_.roots) {
        const int w = fm.horizontalAdvance(r) + 2 * kChipPad;
        // The same wrapping rule as in heightFor; a different test here would paint more or fewer
        // runs than the row has height for.
        if (x > 0 && x + w > room) {
            x = 0;
            y += kChipHeight + kChipRunSpacing;
        }
        // x counts from the start edge, so right-to-left mirrors it: in a card 360 wide a first
        // chip of 80 lies at 360 - 14 - 80 = 266, and the next, at x = 88, lies at 178.
        const double left = rtl ? width() - kCardPad - x - w : kCardPad + x;
        // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
        // inside the chip's run.
        const QRectF chip(left + 0.5, y + 0.5, w - 1, kChipHeight - 1);
        p.setPen(QPen(withAlpha(c, kChipFrame), 1));
        p.setBrush(withAlpha(c, kRootGroupsBrowseChipFill));
        p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        p.setPen(s.onSurface);
        drawPageText(p, chip, Qt::AlignCenter, r, layoutDirection());
        x += w + kChipSpacing;
    }
    if (!compact_) {
        const QFont small = t.textTheme.bodySmall.font();
        const int fh = QFontMetrics(small).height();
        // Measured up from the card's bottom, not down from the last run; heightFor has reserved
        // kFooterGap and this line's height above the padding.
        const QRectF foot(kCardPad, height() - kCardPad - fh, width() - 2 * kCardPad, fh);
        const QString label = QStringLiteral("عرض");
        const int lw = QFontMetrics(small).horizontalAdvance(label);
        // At the end edge: the left in a right-to-left layout, the chevron last.
        const double iconX = rtl ? foot.left() : foot.right() - kFooterIcon;
        OutlineIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"))
            .paint(p, QRectF(iconX, foot.center().y() - kFooterIcon / 2.0, kFooterIcon, kFooterIcon), s.onSurfaceVariant);
        p.setFont(small);
        p.setPen(s.onSurfaceVariant);
        const double textX = rtl ? foot.left() + kFooterIcon + 4 : foot.right() - kFooterIcon - 4 - lw;
        drawPageText(p, QRectF(textX, foot.top(), lw, fh), Qt::AlignCenter, label, layoutDirection());
    }
}

void GroupBrowseCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // A card accepts its left presses, so they do not travel on to the list's viewport, whose
    // filter claims the focus for presses beside the cards. This callback does the same for
    // presses on a card.
    if (onPress_) onPress_();
    pressed_ = true;
    update();
}

void GroupBrowseCard::mouseReleaseEvent(QMouseEvent* e) {
    const bool was = pressed_;
    pressed_ = false;
    update();
    // Counts as a tap only when the press began on this card and the release is still inside it,
    // so dragging off the card cancels it.
    if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) {
        // The tap may rebuild the list this card lives in.
        const std::function<void()> tap = onTap_;
        // The local copy keeps the callable alive through its own call, and no member of the card
        // is read once it returns.
        tap();
    }
}

// --- RootGroupsBrowseScreen --------------------------------------------------------------------

RootGroupsBrowseScreen::RootGroupsBrowseScreen(QString title, QList<RootGroupBrowseEntry> entries, std::optional<QColor> accent,
                                               std::optional<DifferenceType> differenceType, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), entries_(std::move(entries)), accent_(accent), type_(differenceType) {
    setObjectName(QStringLiteral("rootGroupsBrowseScreen"));
    setLayoutDirection(Qt::RightToLeft);
    reveal_ = new platform::TweenRunner(this);
    auto* col = cardColumn(this, {}, 0);
    auto* bar = new SimpleAppBar(title_);
    // The title is passed in from outside, so markup in it is shown as typed and not rendered.
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    col->addWidget(bar);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(body_, 1);

    // Made once and moved between layouts by searchRow and buildLayout, which is how the typed
    // text survives a rebuild.
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("browse search"));
    search_->setAccessibleName(kHint);
    search_->setPlaceholderText(kHint);
    search_->setProperty("role", "filledSearch");
    search_->setClearButtonEnabled(false);
    search_->setFixedHeight(kFieldHeight);
    search_->setInputMethodHints(Qt::ImhNoPredictiveText);
    // textEdited reports typing but not text set from code, which is why clearQuery passes the
    // empty query on itself.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { onQueryChanged(t); });
    decorateSearch();

    if (entries_.isEmpty()) {
        auto* empty = textLabel(kNoGroups, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
        empty->setObjectName(QStringLiteral("browseNoGroups"));
        body_->addWidget(empty, 1);
        search_->hide();
        // No layout is built for an empty list, so searchRow never adopts the field; the screen
        // takes it here to own and delete it. Selection, badges and the theme hook below are
        // skipped as well, and resizeEvent leaves this state alone.
        search_->setParent(this);
        built_ = true;
        return;
    }
    // Must come before buildLayout, which makes the pane for the selected group.
    selected_ = firstUnlearnedIndex(entries_, currentProgress());
    if (selected_) detailKey_ = QStringLiteral("group-%1").arg(*selected_);
    if (auto learning = rootGroupsBrowseLearningService())
        connect(&learning->progress, &platform::RxBase::changed, this, [this] { refreshBadges(); });
    // Set before the layout is built, because the row heights, the cards and their tap actions all
    // read split_. If the real width turns out to be on the other side of the limit, resizeEvent
    // builds again.
    split_ = width() >= kSplitFrom;
    buildLayout();
    // The rows' heights follow the theme's fonts.
    onThemeChanged(this, [this] {
        if (list_) list_->invalidateHeights();
    });
}

RootGroupsBrowseScreen::~RootGroupsBrowseScreen() {
    // The list node may hold the focus given to it while the pointer rested on it.
    if (listNode_) listNode_->removeEventFilter(this);
    if (chordNode_) chordNode_->removeEventFilter(this);
}

// Takes the first group for which groupMinLevel gives no value. Levels of 3, 2 and none pick index
// 2. When every group has a level it falls back to 0, so only an empty list gives no index.
std::optional<int> RootGroupsBrowseScreen::firstUnlearnedIndex(const QList<RootGroupBrowseEntry>& entries,
                                                               const std::optional<QList<ProgressLevel>>& progress) {
    if (entries.isEmpty()) return std::nullopt;
    for (int i = 0; i < entries.size(); ++i)
        if (!groupMinLevel(entries.at(i).roots, progress)) return i;
    return 0;
}

QScrollArea* RootGroupsBrowseScreen::listScroll() const { return list_; }

QList<int> RootGroupsBrowseScreen::shownRows() const {
    QList<int> out;
    for (const RootGroupBrowseRow& row : filteredRows()) out << row.index;
    return out;
}

// Cards are made only as their rows come near the view, so this can be shorter than shownRows().
// Rows without a card, or whose card is deleted or hidden, are left out.
QList<GroupBrowseCard*> RootGroupsBrowseScreen::shownCards() const {
    QList<GroupBrowseCard*> out;
    if (!list_) return out;
    for (const int index : shownRows())
        if (auto card = cards_.value(index); card && !card->isHidden()) out << card.data();
    return out;
}

// The content is rebuilt only when the width crosses kSplitFrom; within the split layout just the
// side column's width changes, so the pane and the scroll position are kept.
void RootGroupsBrowseScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (entries_.isEmpty()) return;
    const bool split = width() >= kSplitFrom;
    if (split != split_) {
        split_ = split;
        buildLayout();
    } else if (split_ && chordNode_) {
        // The side column widens from 1600.
        if (auto* side = chordNode_->findChild<QWidget*>(QStringLiteral("browseSide")))
            side->setFixedWidth(width() >= kWideSideFrom ? kWideSideWidth : kSideWidth);
    }
}

QWidget* RootGroupsBrowseScreen::searchRow() {
    auto* row = new QWidget;
    auto* h = cardRow(row, {}, 0);
    // Takes the field out of its previous parent. Qt hides a widget that is given a new parent, so
    // the show() after it is needed.
    search_->setParent(row);
    search_->show();
    h->addWidget(search_, 1);
    return row;
}

// The magnifier at the start and, while there is a query, the close button at the end, made once:
// the field moves between the two layouts with its text.
void RootGroupsBrowseScreen::decorateSearch() {
    // Both ends are reserved from the start, 20 + 6 each, so the text does not shift when the
    // clear button comes and goes.
    search_->setTextMargins(kFieldIcon + 6, 0, kFieldIcon + 6, 0);
    auto* glass = new QLabel(search_);
    glass->setObjectName(QStringLiteral("browseSearchIcon"));
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* close = new QToolButton(search_);
    close->setObjectName(QStringLiteral("browseSearchClear"));
    close->setAccessibleName(QStringLiteral("مسح"));
    close->setProperty("variant", "icon");
    close->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the focus where it was, so typing can go on in the field after
    // clearing.
    close->setFocusPolicy(Qt::NoFocus);
    close->setIconSize(QSize(kFieldIcon - 2, kFieldIcon - 2));
    close->hide();
    connect(close, &QToolButton::clicked, this, [this] { clearQuery(); });
    clear_ = close;
    auto tint = [glass, close, this] {
        const ThemeData& t = AppTheme::of(search_);
        glass->setPixmap(OutlineIcon(QStringLiteral("search")).pixmap(kFieldIcon, t.colorScheme.onSurfaceVariant, devicePixelRatioF()));
        close->setIcon(OutlineIcon(QStringLiteral("x")).icon(kFieldIcon - 2, t.colorScheme.onSurfaceVariant));
    };
    tint();
    onThemeChanged(glass, tint);
    // No layout holds the two icons, so they are placed again on every resize of the field,
    // through eventFilter. The button is 6 larger than the icon on each side: in a field 44 high
    // the magnifier sits at y = 12 and the button at y = 6, 32 square. Start and end swap with the
    // layout direction.
    placeIcons_ = [glass, close, this] {
        const int y = (kFieldHeight - kFieldIcon) / 2;
        const bool rtl = search_->layoutDirection() == Qt::RightToLeft;
        const int start = rtl ? search_->width() - kFieldPad - kFieldIcon : kFieldPad;
        const int end = rtl ? kFieldPad - 6 : search_->width() - kFieldPad - kFieldIcon - 6;
        glass->setGeometry(start, y, kFieldIcon, kFieldIcon);
        close->setGeometry(end, y - 6, kFieldIcon + 12, kFieldIcon + 12);
    };
    search_->installEventFilter(this);
}

void RootGroupsBrowseScreen::buildLayout() {
    if (content_) {
        body_->removeWidget(content_);
        // The field has to leave the old content before that is deleted, or it would be deleted
        // along with it.
        search_->setParent(this);
        search_->hide();
        content_->hide();
        content_->deleteLater();
    }
    // These point into the content being discarded. They are emptied before the new content is
    // built, so that buildSplit makes a fresh pane and eventFilter no longer answers for the old
    // nodes. In the column layout the nodes and the pane stay null.
    cards_.clear();
    pane_ = nullptr;
    chordNode_ = listNode_ = nullptr;
    content_ = split_ ? buildSplit() : buildColumn();
    body_->addWidget(content_, 1);
    // The new list has no rows until this call; it also sets the no-results line and the clear
    // button from the query that was kept.
    refreshList();
    refreshBadges();
    built_ = true;
    if (split_ && selected_) {
        const bool forward = true;
        QPointer<RootGroupsBrowseScreen> self(this);
        // Waits for the event loop, because the rows have no usable positions until the new layout
        // has been given its size.
        QTimer::singleShot(0, this, [self, forward] {
            if (self) self->revealSelected(forward);
        });
    }
}

// Nests two key areas. The outer widget holds everything, so commands work from the side column
// and the pane alike, since Qt passes an unhandled key press up through the parents. The inner one
// holds only the list, so the arrow keys step through groups only when the press comes from there.
QWidget* RootGroupsBrowseScreen::buildSplit() {
    auto* chords = new QWidget;
    chords->setObjectName(QStringLiteral("browse chords"));
    chords->setFocusPolicy(Qt::NoFocus);
    chords->installEventFilter(this);
    chordNode_ = chords;
    auto* row = cardRow(chords, {}, 0);

    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("browseSide"));
    side->setFixedWidth(width() >= kWideSideFrom ? kWideSideWidth : kSideWidth);
    auto* sideCol = cardColumn(side, QMargins(kRootGroupsBrowseSidePad, kSideTop, kRootGroupsBrowseSidePad, 0), kCompactGap);
    sideCol->addWidget(searchRow());

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("browse list"));
    list->setFocusPolicy(Qt::NoFocus);
    list->setAttribute(Qt::WA_Hover);
    list->installEventFilter(this);
    listNode_ = list;
    auto* listCol = cardColumn(list, {});
    platform::LazyList* scroll = makeList(listCol);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Presses on the space around the cards arrive at the viewport, and eventFilter claims the
    // focus for the list there.
    scroll->viewport()->installEventFilter(this);
    scroll->setMargins(QMargins(0, 0, 0, kSideTop));
    scroll->setSpacing(kCompactGap);
    listCol->addWidget(scroll);
    sideCol->addWidget(list, 1);
    row->addWidget(side);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider->setProperty("role", "verticalDivider");
    row->addWidget(divider);

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("browsePaneHost"));
    cardColumn(host, {});
    paneHost_ = host;
    row->addWidget(host, 1);
    // Needs paneHost_, which was set just above; without a host it returns and leaves no pane.
    refreshPane();
    return chords;
}

// Sets neither a key area nor a pane, so the keyboard handling in eventFilter applies to the split
// layout alone, and a tap opens the detail as a page.
QWidget* RootGroupsBrowseScreen::buildColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("browseColumn"));
    auto* col = cardColumn(column, QMargins(0, kColumnTopBottom, 0, 0), kColumnTopBottom);
    auto* searchHolder = new QWidget;
    auto* sh = cardRow(searchHolder, QMargins(kColumnSide, 0, kColumnSide, 0));
    sh->addLayout(cappedColumn(searchRow(), kColumnMaxWidth));
    col->addWidget(searchHolder);
    platform::LazyList* scroll = makeList(col);
    scroll->setMargins(QMargins(kColumnSide, 0, kColumnSide, kColumnTopBottom));
    // As wide as the search field's capped column above it makes it.
    scroll->setRowWidth([](int room) { return std::min(kColumnMaxWidth, room * kCappedShare / (kCappedShare + 2)); });
    scroll->setSpacing(kColumnGap);
    col->addWidget(scroll, 1);
    return column;
}

// The no-results line, added to the column, and the list whose cards are made as their rows near
// the view (compact in the split layout).
platform::LazyList* RootGroupsBrowseScreen::makeList(QVBoxLayout* column) {
    auto* empty = textLabel(kNoResults, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    empty->setObjectName(QStringLiteral("browseNoResults"));
    empty->hide();
    column->addWidget(empty);
    empty_ = empty;
    auto* list = new platform::LazyList;
    list->setObjectName(QStringLiteral("browseListScroll"));
    list->viewport()->setAutoFillBackground(false);
    // Measures from the entry alone, with split_ as the compact flag. makeCard passes the same
    // flag, so the measured and the painted card agree.
    list->setHeight([this](int i, int w) { return GroupBrowseCard::heightFor(entries_.at(i), split_, w, AppTheme::of(this)); });
    list->setMake([this](int i) { return makeCard(i); });
    list_ = list;
    return list;
}

// The list calls this late, possibly long after the last selection or progress change, so the card
// is given the current selection and level here. The key in cards_ is the index in entries_, which
// does not change with the query.
GroupBrowseCard* RootGroupsBrowseScreen::makeCard(int i) {
    auto* card = new GroupBrowseCard(entries_.at(i), i, accent_, split_);
    if (split_) {
        // The second argument is the direction of travel: a tap below the current row counts as
        // forward, which revealSelected uses to choose the edge to show.
        card->setOnTap([this, i] { select(i, selected_.value_or(0) < i); });
        card->setOnPress([this] { claimIdle(); });
    } else {
        card->setOnTap([this, i] { openPage(i); });
    }
    card->setSelected(split_ && selected_ == i);
    card->badge()->setLevel(groupMinLevel(entries_.at(i).roots, currentProgress()));
    cards_.insert(i, card);
    return card;
}

// Brings all that depends on the query or the selection up to date: the frames, the rows, the
// no-results line, the clear button and the pane's next action. The rows are handed over as
// indexes into entries_, so the height and make callbacks can look entries up directly.
void RootGroupsBrowseScreen::refreshList() {
    const QList<RootGroupBrowseRow> rows = filteredRows();
    QList<int> keys;
    keys.reserve(rows.size());
    for (const RootGroupBrowseRow& r : rows) keys << r.index;
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if (it.value()) it.value()->setSelected(split_ && selected_ == it.key());
    if (list_) list_->setRows(std::move(keys));
    if (empty_) empty_->setVisible(rows.isEmpty());
    if (clear_) clear_->setVisible(!query_.isEmpty());
    if (pane_) {
        QPointer<RootGroupsBrowseScreen> self(this);
        // The next row depends on the filter, so a pane that stays open gets a new action whenever
        // the rows change. With rows 2, 5, 9 and 5 selected it leads to 9; on the last row an
        // empty function takes the action away.
        const std::optional<int> next = nextIndex();
        pane_->setOnNext(next ? std::function<void()>([self, n = *next] {
            if (self) self->select(n, true, true);
        })
                              : std::function<void()>());
    }
}

void RootGroupsBrowseScreen::refreshBadges() {
    const std::optional<QList<ProgressLevel>> progress = currentProgress();
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if (it.value()) it.value()->badge()->setLevel(groupMinLevel(entries_.at(it.key()).roots, progress));
    // The label's width changes with its level, and only the card's resizeEvent places the badge.
    // A resize event with equal old and new sizes runs that code without changing the card;
    // otherwise a longer label would keep its old, narrower box.
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if (it.value()) {
            QResizeEvent e(it.value()->size(), it.value()->size());
            QApplication::sendEvent(it.value(), &e);
        }
}

// Replaces the whole detail view instead of updating it. Without a valid selection the host is
// left empty.
void RootGroupsBrowseScreen::refreshPane() {
    if (!paneHost_) return;
    if (pane_) {
        paneHost_->layout()->removeWidget(pane_);
        // Hidden at once but deleted later: the pane's own next action leads here through
        // select(), so the pane may still be running the code that called it.
        pane_->hide();
        pane_->deleteLater();
        pane_ = nullptr;
    }
    if (!selected_ || *selected_ < 0 || *selected_ >= entries_.size()) return;
    RootGroupDetailView::Args args;
    args.entry = entries_.at(*selected_);
    args.index = *selected_;
    args.accent = accent_;
    args.screenTitle = title_;
    args.differenceType = type_;
    args.pane = true;
    QPointer<RootGroupsBrowseScreen> self(this);
    if (const std::optional<int> next = nextIndex())
        args.onNext = [self, n = *next] {
            if (self) self->select(n, true, true);
        };
    auto* pane = new RootGroupDetailView(std::move(args));
    pane->setProperty("detailKey", detailKey_);
    paneHost_->layout()->addWidget(pane);
    pane_ = pane;
}

void RootGroupsBrowseScreen::openPage(int index) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav || index < 0 || index >= entries_.size()) return;
    platform::Page page;
    page.name = QStringLiteral("/root-group-detail");
    // Holds copies and not this screen, so the page can be built after the browse screen has
    // changed or gone.
    page.screen = [entry = entries_.at(index), index, accent = accent_, title = title_, type = type_] {
        return new RootGroupDetailScreen(entry, index, accent, title, type);
    };
    nav->pushPage(page);
}

// The rows are filtered first, then the selection is checked against them. With 4 selected and
// rows 1 and 6 left, group 1 is selected; if 4 is still among them nothing moves. When nothing
// matches, the selection and the open pane stay as they were.
void RootGroupsBrowseScreen::onQueryChanged(const QString& text) {
    query_ = text;
    refreshList();
    const QList<RootGroupBrowseRow> rows = filteredRows();
    if (rows.isEmpty()) return;
    const bool kept = std::any_of(rows.begin(), rows.end(), [this](const RootGroupBrowseRow& r) { return r.index == selected_; });
    if (!kept) select(rows.first().index, true, false);
}

void RootGroupsBrowseScreen::clearQuery() {
    search_->clear();
    onQueryChanged(QString());
}

void RootGroupsBrowseScreen::focusSearch() {
    search_->setFocus(Qt::ShortcutFocusReason);
    // With the old query selected, the next typed character replaces it.
    if (!search_->text().isEmpty()) search_->selectAll();
}

void RootGroupsBrowseScreen::select(int index, bool forward, bool reveal) {
    // Returning early for the same group keeps the pane, which would otherwise be made anew and
    // load again.
    if (selected_ == index) return;
    selected_ = index;
    detailKey_ = QStringLiteral("group-%1").arg(index);
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if (it.value()) it.value()->setSelected(split_ && it.key() == index);
    refreshPane();
    refreshList();
    if (reveal) {
        // Deferred so that the list has laid out its rows before their positions are read, and
        // guarded because the screen may be closed by then.
        QPointer<RootGroupsBrowseScreen> self(this);
        QTimer::singleShot(0, this, [self, forward] {
            if (self) self->revealSelected(forward);
        });
    }
}

// Scrolls by the least distance that brings the row into view. With a viewport of 400 scrolled to
// 100, a row from 480 to 580 passes the lower edge at 500, so the target is 180. The + 1 is there
// because QRect::bottom() is the last pixel inside. The direction matters only for a row that
// sticks out at both ends: forward shows its bottom, backward its top.
void RootGroupsBrowseScreen::revealSelected(bool forward) {
    if (!isVisible() || !selected_ || !list_) return;
    const QRect row = list_->rowRect(list_->positionOf(*selected_));
    // The rectangle is null when the selected group has no row to scroll to, as after a filter
    // that leaves it out.
    if (row.isNull()) return;
    QScrollBar* bar = list_->verticalScrollBar();
    const int viewport = list_->viewport()->height();
    const int current = bar->value();
    int target = current;
    if (forward) {
        if (row.bottom() + 1 > current + viewport) target = row.bottom() + 1 - viewport;
        else if (row.top() < current) target = row.top();
    } else {
        if (row.top() < current) target = row.top();
        else if (row.bottom() + 1 > current + viewport) target = row.bottom() + 1 - viewport;
    }
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (target == current) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        bar->setValue(target);
        return;
    }
    // The animation belongs to the screen, while a layout change can delete this scroll bar
    // halfway through it.
    QPointer<QScrollBar> guard(bar);
    reveal_->run(platform::Tween{double(current), double(target), kRevealMs, platform::Curves::easeOutCubic},
                 [guard](double v) {
                     if (guard) guard->setValue(int(std::lround(v)));
                 });
}

// Keeps the result for the last query, since one key press asks for the rows several times. The
// query is the only key, so code that changes entries_ would also have to reset filtered_.
QList<RootGroupBrowseRow> RootGroupsBrowseScreen::filteredRows() const {
    if (!filtered_ || filtered_->first != query_) filtered_.emplace(query_, filterBrowseEntries(entries_, query_));
    return filtered_->second;
}

// Follows the filtered order, not the entries: with rows 2, 5, 9 the group after 5 is 9. There is
// none after the last row, nor when the selected group is filtered out.
std::optional<int> RootGroupsBrowseScreen::nextIndex() const {
    if (!selected_) return std::nullopt;
    const QList<RootGroupBrowseRow> rows = filteredRows();
    for (int p = 0; p < rows.size(); ++p)
        if (rows.at(p).index == *selected_) return p + 1 < rows.size() ? std::optional<int>(rows.at(p + 1).index) : std::nullopt;
    return std::nullopt;
}

// Stops at both ends instead of wrapping: with rows 2, 5, 9 and 9 selected, a step down gives 9
// again and select() returns at once. A selection that is not among the rows goes to the first
// one, whatever the direction.
void RootGroupsBrowseScreen::stepSelection(int delta) {
    const QList<RootGroupBrowseRow> rows = filteredRows();
    if (rows.isEmpty()) return;
    int target = 0;
    for (int p = 0; p < rows.size(); ++p)
        if (rows.at(p).index == selected_) target = std::clamp(p + delta, 0, int(rows.size()) - 1);
    select(rows.at(target).index, delta > 0);
}

// True means the key is used up; false lets it go on to the widget and its parents.
bool RootGroupsBrowseScreen::onChordKey(QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    if (isCommandChord(*e, PhysicalKey::f)) {
        focusSearch();
        return true;
    }
    // Escape works in steps: the first press clears the query, the next takes the focus out of the
    // field, and after that the key is passed on.
    if (e->key() == Qt::Key_Escape) {
        if (!query_.isEmpty()) {
            clearQuery();
            return true;
        }
        if (search_->hasFocus()) {
            search_->clearFocus();
            return true;
        }
        return false;
    }
    // Ctrl+Enter records 3 and Ctrl+Shift+Enter records 2. While text is being edited the key is
    // left to the editor. The chord is used up even when there is no pane to mark.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ctrlHeld(m) && !(m & Qt::AltModifier)) {
        if (isEditingText()) return false;
        const double level = (m & Qt::ShiftModifier) ? 2 : 3;
        if (pane_) {
            platform::detach(pane_->mark(level));
        }
        return true;
    }
    return false;
}

// Only the plain arrows are taken; a modifier that acceptsBareShortcut refuses leaves the key to
// other handlers.
bool RootGroupsBrowseScreen::onListKey(QKeyEvent* e) {
    if (e->key() != Qt::Key_Down && e->key() != Qt::Key_Up) return false;
    if (!acceptsBareShortcut(e->modifiers())) return false;
    stepSelection(e->key() == Qt::Key_Down ? 1 : -1);
    return true;
}

// Runs when the pointer enters the list and on presses on a card or beside one, so that the arrow
// keys reach onListKey without a click in the list first.
void RootGroupsBrowseScreen::claimIdle() { claimIdleFocus(listNode_, this); }

void RootGroupsBrowseScreen::releaseIdle() { releaseIdleFocus(listNode_); }

// One filter serves the search field, the list node, its viewport and the chord node. Resizes,
// pointer moves in and out and mouse presses are only observed and still reach their widget; only
// a key press that was handled stops here. The extra null tests matter because the nodes are null
// in the column layout.
bool RootGroupsBrowseScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::Resize && placeIcons_) placeIcons_();
    if (watched == listNode_ && listNode_) {
        switch (event->type()) {
        case QEvent::Enter: claimIdle(); break;
        case QEvent::Leave: releaseIdle(); break;
        case QEvent::KeyPress:
            if (onListKey(static_cast<QKeyEvent*>(event))) return true;
            break;
        default: break;
        }
    }
    if (list_ && watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) claimIdle();
    if (watched == chordNode_ && chordNode_ && event->type() == QEvent::KeyPress)
        return onChordKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// --- The ways in --------------------------------------------------------------------------------

platform::Page rootGroupsBrowsePage(QString name, QString title, QList<RootGroupBrowseEntry> entries,
                                    std::optional<QColor> accent, std::optional<DifferenceType> type) {
    platform::Page page;
    page.name = std::move(name);
    // The factory keeps its own copies and passes copies on, so each screen it builds starts from
    // the same entries.
    page.screen = [title = std::move(title), entries = std::move(entries), accent, type] {
        return new RootGroupsBrowseScreen(title, entries, accent, type);
    };
    return page;
}

// The shared pointer held here keeps the service alive across the wait for the fetch. The
// navigator is looked up only after that wait, as it may have changed meanwhile.
QCoro::Task<> openDifferenceFamilyLink(DifferenceType type) {
    auto learning = rootGroupsBrowseLearningService();
    if (!learning) co_return;
    auto fetching = learning->fetchDifference(type);
    const auto fetched = co_await std::move(fetching);
    // The service's stored groups decide, not the fetch's result: if it still holds groups after a
    // failed fetch, the page opens with those and no message is shown.
    const QList<DifferenceLearningGroup> groups = learning->differenceGroupsOf(type).peek();
    if (groups.isEmpty()) {
        // A failed fetch says why; only a fetch that found nothing says there is nothing.
        GetSnackbars::shortSnackbar(fetched ? QStringLiteral("لا توجد مجموعات دلالية للتعلم") : fetched.error().userMessage());
        co_return;
    }
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    nav->pushPage(rootGroupsBrowsePage(QStringLiteral("/difference-") + differenceTypeName(type), differenceFamilyTitle(type),
                                       browseEntriesFromDifferenceGroups(groups, type), differenceFamilyColor(type), type));
}

}  // namespace app
