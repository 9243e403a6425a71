/*
 * Builds and paints the roadmap, each tile working out its fill, height and drawing from the level
 * table and one learned count. The screen reads that count once in its constructor, and its first
 * resize builds the tiles, in one column or one per stage. Later resizes only move the margins,
 * unless the width crosses the threshold and all tiles are rebuilt. A tile fixes its height from
 * its width, and paintEvent repeats the measurements behind that height, so the two must change
 * together. Left and right are mirrored by hand in the painting.
 */
#include "app/presentation/membership/levels_roadmap.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <cmath>

namespace app {

namespace {

// The stage colours besides the accent.
constexpr QRgb kStageGreen = 0xFF3CB44B, kStageCoral = 0xFFF25D5A;
// The ring and the node.
constexpr double kRingFaint = 0.40, kTopFill = 0.12, kDoneFill = 0.16, kNode = 22, kTopRing = 3, kRing = 2, kFlag = 14, kMark = 12;
// The rail above the node is 16 long; the one below is at most 120, except where the rail follows
// the card down to the tile's bottom.
constexpr double kRailWidth = 2, kRailAbove = 16, kRailBelow = 120;
// The card.
constexpr double kGap = 16, kCardRadius = 12, kBorderFaint = 0.50, kShadowAlpha = 0.08, kShadowDy = 4, kShadowBlur = 10;
// kCardBelow is the space between two cards. It lies inside the tile, not in the layout's spacing,
// so that the rail can be painted through it.
constexpr double kCardBelow = 16, kCardPadX = 16, kCardPadY = 12;
constexpr double kTitlePx = 15, kPillPx = 11, kPillPadX = 8, kPillPadY = 4, kPillAlpha = 0.06, kBodyPx = 12.5, kBodyAlpha = 0.70;
constexpr double kInnerGap = 8, kBarH = 6, kTrackAlpha = 0.50, kSmallGap = 4, kSmallPx = 11, kPercentAlpha = 0.70, kStatusAlpha = 0.60;
// The lists.
constexpr double kSideInset = 24, kTopInset = 16, kColumnGap = 24;

QColor dividerOf(const ThemeData& t) { return t.colorScheme.outlineVariant; }

}  // namespace

// Takes the learned count n over the whole ladder and returns the share of level i alone. If the
// level before ends at 100 and this one has size 150 and ends at 250, then 175 gives 75 / 150 =
// 0.5, 100 gives 0 and 250 gives 1. An index outside the table gives 0.
double LevelNodeTile::fractionFor(int i, int n) {
    const QList<LearningLevelEntry> table = LearningLevelProgression::levels();
    if (i < 0 || i >= table.size()) return 0;
    const LearningLevelEntry& e = table[i];
    const int previous = i == 0 ? 0 : table[i - 1].cumulative;
    if (n >= e.cumulative) return 1;
    // The size check prevents a division by zero, and the clamp holds the result in range should
    // size and the cumulative counts of the table disagree.
    if (n > previous && e.size > 0) return std::clamp(double(n - previous) / e.size, 0.0, 1.0);
    return 0;
}

// An index outside the table yields a tile with a default entry and fraction 0 instead of an
// invalid read. The last level of the table is the top one.
LevelNodeTile* LevelNodeTile::forLevel(int i, bool hasAbove, bool hasBelow, int learned, bool railFollowsCard, QWidget* parent) {
    const QList<LearningLevelEntry> table = LearningLevelProgression::levels();
    return new LevelNodeTile(table.value(i), fractionFor(i, learned), i == table.size() - 1, hasAbove, hasBelow, railFollowsCard, parent);
}

LevelNodeTile::LevelNodeTile(LearningLevelEntry entry, double fraction, bool isTop, bool hasAbove, bool hasBelow, bool railFollowsCard,
                             QWidget* parent)
    : QWidget(parent), entry_(entry), fraction_(fraction), isTop_(isTop), hasAbove_(hasAbove), hasBelow_(hasBelow),
      railFollowsCard_(railFollowsCard) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A first height for the width that sizeHint names; resizeEvent corrects it once the real
    // width is known.
    setFixedHeight(heightForWidth(420));
    // The texts are painted, not held in labels, so this name is what a screen reader gets. It is
    // set once, which is enough because entry and fraction do not change after construction.
    setAccessibleName(QStringLiteral("المستوى ") + QString::number(entry_.level) + QStringLiteral("، ") + percentText() + QStringLiteral("، ") +
                      statusText());
    onThemeChanged(this);
}

// Rounds to the nearest whole percent, halves upward: 0.125 shows as 13%.
QString LevelNodeTile::percentText() const { return QString::number(int(std::lround(fraction_ * 100))) + QStringLiteral("%"); }

// The fraction lies between 0 and 1, so the last text is the one for a level at exactly 0.
QString LevelNodeTile::statusText() const {
    if (done()) return QStringLiteral("اكتملت جميع جذور هذا المستوى");
    if (inProgress()) return QStringLiteral("أنت في طريقك لإكمال هذا المستوى");
    return QStringLiteral("سيتم فتح التقدم عند الوصول إلى هذا المستوى");
}

// Stages 2 and 3 have fixed colours; any other stage takes the primary colour of the current
// theme.
QColor LevelNodeTile::stageColor() const {
    const ThemeData& t = AppTheme::of(this);
    if (entry_.stage == 2) return QColor::fromRgba(kStageGreen);
    if (entry_.stage == 3) return QColor::fromRgba(kStageCoral);
    return t.appColors.primary;
}

// Adds up the rows that paintEvent draws: title and pill, body text, bar, then percentage and
// status. The pill is measured with the small font, which works because both are 11 px at weight
// 500; if one changes, this sum must follow.
int LevelNodeTile::cardHeight(int w) const {
    // Node, gap and both paddings take 22 + 16 + 32 = 70, so a tile 420 wide leaves 350 for the
    // text.
    const double inner = w - kNode - kGap - 2 * kCardPadX;
    const QFontMetricsF title(themeFont(this, kTitlePx, 600)), body(themeFont(this, kBodyPx, 400)), small(themeFont(this, kSmallPx, 500));
    const QString text = QStringLiteral("يحتوي هذا المستوى على ") + arabicCount(entry_.size, nouns::root(), ArabicCase::genitive) + QStringLiteral(".");
    // The height of 1000 is only a generous limit for wrapping. The floor of 10 keeps the box
    // valid when the tile is narrower than its fixed parts.
    const double bodyH = body.boundingRect(QRectF(0, 0, std::max(10.0, inner), 1000), Qt::TextWordWrap, text).height();
    return int(std::ceil(2 * kCardPadY + std::max(title.height(), small.height() + 2 * kPillPadY) + kInnerGap + bodyH + kInnerGap + kBarH +
                         kSmallGap + statusHeight(inner)));
}

// The 4 extra pixels separate the percentage from the status text beside it.
double LevelNodeTile::percentWidth() const { return QFontMetricsF(themeFont(this, kSmallPx, 500)).horizontalAdvance(percentText()) + 4; }

double LevelNodeTile::statusHeight(double inner) const {
    // A narrow card (three stage columns) wraps the status line rather than cutting it.
    const QFontMetricsF small(themeFont(this, kSmallPx, 500));
    // The status line gets the width the percentage leaves, the same split that paintEvent uses.
    const double w = std::max(10.0, inner - percentWidth());
    return std::max(small.height(), small.boundingRect(QRectF(0, 0, w, 1000), Qt::TextWordWrap, statusText()).height());
}

// The taller of rail and card decides. A middle tile of the single column needs 16 + 22 + 120 =
// 158 for its rail, so a shorter card leaves room below it. With railFollowsCard the 120 is left
// out and the card normally sets the height.
int LevelNodeTile::heightForWidth(int w) const {
    const double rail = (hasAbove_ ? kRailAbove : 0) + kNode + (hasBelow_ && !railFollowsCard_ ? kRailBelow : 0);
    return int(std::ceil(std::max<double>(rail, cardHeight(w) + kCardBelow)));
}

// Fixing the height brings on another resize event. It ends there, because the height depends on
// the width alone and then already matches.
void LevelNodeTile::resizeEvent(QResizeEvent*) {
    // The tile fixes its own height for the width it was given: the lists lay the tiles out
    // once more, and every rail reaches the next node.
    if (const int h = heightForWidth(width()); h != height()) setFixedHeight(h);
}

void LevelNodeTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = stageColor();
    // The top level and completed ones get the full stage colour; the others get it at 40%.
    const QColor ring = isTop_ || done() ? c : withAlpha(c, kRingFaint);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The rail at the start side.
    const double railX = rtl ? width() - kNode / 2 : kNode / 2;
    // Top of the node: 0 for the first tile of a column, 16 when a rail leads down to it.
    double y = 0;
    p.setPen(Qt::NoPen);
    if (hasAbove_) {
        p.fillRect(QRectF(railX - kRailWidth / 2, 0, kRailWidth, kRailAbove), dividerOf(t));
        y = kRailAbove;
    }
    const QRectF node(railX - kNode / 2, y, kNode, kNode);
    if (hasBelow_) {
        // A rail that follows the card runs to the tile's bottom edge. The column has no spacing,
        // so it meets the piece of rail at the top of the next tile.
        const double bottom = railFollowsCard_ ? height() : std::min<double>(height(), node.bottom() + kRailBelow);
        p.fillRect(QRectF(railX - kRailWidth / 2, node.bottom(), kRailWidth, bottom - node.bottom()), dividerOf(t));
    }
    // The top level is tested before completion, here and for the icon, so it keeps its own fill
    // and flag even when completed.
    p.setBrush(isTop_ ? withAlpha(c, kTopFill) : done() ? withAlpha(c, kDoneFill) : QColor(Qt::transparent));
    p.setPen(QPen(ring, isTop_ ? kTopRing : kRing));
    // A pen paints half its width on either side of the outline; the inset of 1 keeps the ring
    // that is 2 wide within the node's box.
    p.drawEllipse(node.adjusted(1, 1, -1, -1));
    if (isTop_) {
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("flag")), c, QRectF(node.center() - QPointF(kFlag / 2, kFlag / 2), QSizeF(kFlag, kFlag)));
    } else if (done()) {
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), ring, QRectF(node.center() - QPointF(kMark / 2, kMark / 2), QSizeF(kMark, kMark)));
    } else {
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(node.center(), kMark / 2 - 1, kMark / 2 - 1);
    }
    // The card.
    const double cardW = width() - kNode - kGap;
    // In the stage columns the card fills the tile down to the gap. In the single column it keeps
    // its measured height, as the tile may be taller because of its rail.
    const double cardH = railFollowsCard_ ? height() - kCardBelow : cardHeight(width());
    const QRectF card(rtl ? 0 : kNode + kGap, 0, cardW, cardH);
    if (inProgress() || isTop_) {
        QPainterPath shade;
        shade.addRoundedRect(card.translated(0, kShadowDy), kCardRadius, kCardRadius);
        // A soft shadow from three strokes on one outline, 10, 6.7 and 3.3 wide, each with a third
        // of the alpha. They overlap near the edge and thin out away from it. The card is painted
        // afterwards and covers the inner part.
        for (int i = 3; i >= 1; --i) {
            p.setPen(QPen(withAlpha(c, kShadowAlpha / 3), kShadowBlur * i / 3.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shade);
        }
    }
    p.setPen(QPen(isTop_ ? c : withAlpha(dividerOf(t), kBorderFaint), 1));
    p.setBrush(t.colorScheme.surface);
    // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp under
    // antialiasing.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    const QRectF inner = card.adjusted(kCardPadX, kCardPadY, -kCardPadX, -kCardPadY);
    const QFont title = themeFont(this, kTitlePx, 600), pill = themeFont(this, kPillPx, 500), body = themeFont(this, kBodyPx, 400), small = themeFont(this, kSmallPx, 500);
    const QFontMetricsF tm(title), pm(pill), sm(small);
    const double rowH = std::max(tm.height(), pm.height() + 2 * kPillPadY);
    const QString stage = QStringLiteral("المرحلة ") + QString::number(entry_.stage);
    const double pw = pm.horizontalAdvance(stage) + 2 * kPillPadX;
    // The pill sits at the end side of the title row, centred in its height; the title box below
    // takes the width that is left.
    const QRectF pillBox(rtl ? inner.left() : inner.right() - pw, inner.top() + (rowH - pm.height() - 2 * kPillPadY) / 2, pw, pm.height() + 2 * kPillPadY);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, kPillAlpha));
    p.drawRoundedRect(pillBox, pillBox.height() / 2, pillBox.height() / 2);
    p.setFont(pill);
    p.setPen(c);
    drawPageText(p, pillBox, Qt::AlignCenter, stage, layoutDirection());
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft, end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    p.setFont(title);
    p.setPen(t.colorScheme.onSurface);
    const QRectF titleBox(rtl ? pillBox.right() + kInnerGap : inner.left(), inner.top(), inner.width() - pw - kInnerGap, rowH);
    drawPageText(p, titleBox, start | Qt::AlignVCenter, QStringLiteral("المستوى ") + QString::number(entry_.level), layoutDirection());
    double y2 = inner.top() + rowH + kInnerGap;
    p.setFont(body);
    p.setPen(withAlpha(t.colorScheme.onSurface, kBodyAlpha));
    // The same sentence as in cardHeight. If only one of them is changed, the measured height no
    // longer fits the painted text.
    const QString text = QStringLiteral("يحتوي هذا المستوى على ") + arabicCount(entry_.size, nouns::root(), ArabicCase::genitive) + QStringLiteral(".");
    const QRectF bodyBox = QFontMetricsF(body).boundingRect(QRectF(inner.left(), y2, inner.width(), 1000), Qt::TextWordWrap | start, text);
    drawPageText(p, QRectF(inner.left(), y2, inner.width(), bodyBox.height()), Qt::TextWordWrap | start, text, layoutDirection());
    y2 += bodyBox.height() + kInnerGap;
    const QRectF track(inner.left(), y2, inner.width(), kBarH);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.colorScheme.outlineVariant, kTrackAlpha));
    p.drawRoundedRect(track, kBarH / 2, kBarH / 2);
    // The filled part grows from the start side: a fraction of 0.25 on a track of 350 fills 87.5,
    // from the right edge in a right-to-left layout.
    const double fw = track.width() * fraction_;
    if (fw > 0) {
        p.setBrush(c);
        p.drawRoundedRect(rtl ? QRectF(track.right() - fw, y2, fw, kBarH) : QRectF(track.left(), y2, fw, kBarH), kBarH / 2, kBarH / 2);
    }
    y2 += kBarH + kSmallGap;
    p.setFont(small);
    p.setPen(withAlpha(t.colorScheme.onSurface, kPercentAlpha));
    const double pct = percentWidth();
    drawPageText(p, QRectF(rtl ? inner.right() - pct : inner.left(), y2, pct, sm.height()), start | Qt::AlignVCenter, percentText(), layoutDirection());
    p.setPen(withAlpha(t.colorScheme.onSurface, kStatusAlpha));
    // Same height as cardHeight reserved, so a status text that wraps still ends inside the card.
    const QRectF status(rtl ? inner.left() : inner.left() + pct, y2, inner.width() - pct, statusHeight(inner.width()));
    drawPageText(p, status, end | Qt::AlignTop | Qt::TextWordWrap, statusText(), layoutDirection());
}

// No tiles are made here because the width is not known yet; the first resize event builds them. A
// missing service or progress leaves the count at 0.
LevelsRoadmapScreen::LevelsRoadmapScreen(QWidget* parent) : QWidget(parent) {
    if (auto* learning = platform::tryFind<LearningService>())
        if (learning->progress.peek()) learned_ = int(learning->progress.peek()->size());  // every entry, the familiar ones too
    auto* column = cardColumn(this, {}, 0);
    bar_ = new SimpleAppBar(QStringLiteral("خريطة المستويات"), [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    column->addWidget(bar_);
    scroll_ = plainScrollArea(this, {.clearViewport = false});
    column->addWidget(scroll_, 1);
    onThemeChanged(this);
}

// Repeats the padding that build and resizeEvent apply, so the three must stay in step. The height
// is 0: only the left edge, top and width carry meaning.
QRect LevelsRoadmapScreen::band() const {
    const double w = width();
    const double max = staged_ ? kWideMax : kNarrowMax;
    const QMarginsF pad = WidthLimiter::scrollPadding(w, QMarginsF(kSideInset, kTopInset, kSideInset, kTopInset), max);
    return QRect(int(pad.left()), int(pad.top()), int(w - pad.left() - pad.right()), 0);
}

void LevelsRoadmapScreen::build(bool staged) {
    staged_ = staged;
    built_ = true;
    // The old tiles still exist at this point and go with the old content when setWidget replaces
    // it, so the list is emptied first and then holds new tiles only.
    tiles_.clear();
    auto* content = new QWidget;
    // The screen's width: the scroll area takes it a moment later.
    const double w = width();
    const double max = staged ? kWideMax : kNarrowMax;
    const QMarginsF pad = WidthLimiter::scrollPadding(w, QMarginsF(kSideInset, kTopInset, kSideInset, kTopInset), max);
    if (!staged) {
        auto* list = cardColumn(content, QMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom())), 0);
        for (int i = 0; i < 12; ++i) {
            // The first tile has no rail above it and the last has none below it.
            auto* tile = LevelNodeTile::forLevel(i, i != 0, i != 11, learned_, false, content);
            tiles_ << tile;
            list->addWidget(tile);
        }
        list->addStretch(1);
    } else {
        auto* row = cardRow(content, QMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom())), int(kColumnGap));
        // The levels by stage, in order of first appearance.
        const QList<LearningLevelEntry> table = LearningLevelProgression::levels();
        // A QMap runs in key order, so this separate list is what keeps the stages in the order of
        // the table.
        QList<int> stages;
        QMap<int, QList<int>> byStage;
        for (int i = 0; i < table.size(); ++i) {
            if (!stages.contains(table[i].stage)) stages << table[i].stage;
            byStage[table[i].stage] << i;
        }
        for (int s : stages) {
            auto* col = new QVBoxLayout;
            col->setSpacing(0);
            const QList<int>& levels = byStage[s];
            for (int k = 0; k < levels.size(); ++k) {
                // The ends of the rail are those of the stage's own column, while levels[k] is the
                // index in the whole table, which the fraction needs.
                auto* tile = LevelNodeTile::forLevel(levels[k], k != 0, k != levels.size() - 1, learned_, true, content);
                tiles_ << tile;
                col->addWidget(tile);
            }
            col->addStretch(1);
            row->addLayout(col, 1);
        }
    }
    // The scroll area takes ownership of the content and deletes the one it held before.
    scroll_->setWidget(content);
}

void LevelsRoadmapScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool staged = width() >= kColumnsFrom;
    // The layout changes between 899 and 900. The built_ flag is needed because staged_ starts as
    // false: a narrow first width would otherwise look like no change and leave the screen empty.
    if (!built_ || staged != staged_) build(staged);
    else if (auto* c = scroll_->widget()) {
        const double max = staged_ ? kWideMax : kNarrowMax;
        const QMarginsF pad = WidthLimiter::scrollPadding(width(), QMarginsF(kSideInset, kTopInset, kSideInset, kTopInset), max);
        c->layout()->setContentsMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom()));
    }
}

void LevelsRoadmapScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.fillRect(rect(), AppTheme::of(this).scaffoldBackground);
}

platform::Page levelsRoadmapPage() {
    return platform::Page{QString::fromLatin1(kLevelsRoadmapScreenRoute), [] { return static_cast<QWidget*>(new LevelsRoadmapScreen); }, nullptr,
                          std::nullopt};
}

}  // namespace app
