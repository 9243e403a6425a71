/*
 * Builds the page where a learner continues a plan, composes a group or starts a suggested one.
 * Its stack holds a loading ring at index 0 and the content at index 1, and refreshLoading chooses
 * between them. buildLayout makes the content for the current width and runs again when the width
 * crosses kWideFrom; the hubCards it calls points the members at the new widgets. Service signals
 * redraw the suggestions, while the continue card observes progress and plan itself. The first
 * show starts the fetches, and a coroutine that needs the screen after a wait checks alive_ first.
 */
#include "app/presentation/groups/groups_learning_hub.screen.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/data/services/group.service.h"
#include "app/presentation/groups/widgets/compose_topic_group.sheet.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/groups/widgets/learning_topic.style.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The body
constexpr int kTop = 8, kBottom = 28;
// Used as the side margin of the scrolled content in the wide layout too, so a change here moves
// both.
constexpr int kNarrowSide = 16;
constexpr int kBeforeBrowseAll = 10;
constexpr int kBrowseAllHeight = 50;
constexpr double kDividerOpacity = 0.08;
// The hub cards
constexpr int kAfterContinue = 26;
constexpr int kAfterHeader = 10;
constexpr int kAfterCompose = 12;
constexpr int kAfterSuggestion = 10;
constexpr int kLoadingPad = 32;
// The continue-path card
constexpr double kContinueRadius = 20;
// The share of black mixed into the accent at the far end of the gradient.
constexpr double kContinueDarken = 0.28;
constexpr double kContinueShadowOpacity = 0.28;
// The card keeps 18 / 2 + 8 = 17 pixels free below its box for the shadow; sizeHint adds them and
// paintEvent takes them off again.
constexpr int kContinueShadowY = 8, kContinueShadowBlur = 18;
constexpr int kContinuePad = 16;
constexpr int kRouteBox = 40;
constexpr double kRouteBoxOpacity = 0.18, kRouteBoxRadius = 12;
constexpr double kSubtitleOpacity = 0.82;
constexpr int kBarHeight = 5;
constexpr double kBarRadius = 4, kBarTrackOpacity = 0.22;
constexpr double kCaptionOpacity = 0.90;
// The suggestion card
constexpr int kSuggestionSquare = 46;
constexpr double kSuggestionSquareRadius = 15, kSuggestionSquareTint = 0.12;
constexpr int kSuggestionIcon = 22;
constexpr double kSuggestionRadius = 16;
constexpr double kSuggestionRipple = 0.10, kSuggestionHighlight = 0.05;
constexpr int kSuggestionPad = 12;
constexpr int kRingSize = 40;
// Inclusive: 9 of 12 roots is exactly 0.75 and already counts as near complete.
constexpr double kNearFrom = 0.75;
// The near-complete chip
constexpr double kChipText = 10;
// The chip's text colour depends on the theme, while its translucent fill is the same in both.
const QColor kChipDark(0xE8, 0xB3, 0x3C);
const QColor kChipLight(0xB3, 0x7F, 0x00);
const QColor kChipFill(0xE8, 0xA4, 0x00);
constexpr double kChipFillOpacity = 0.14;
// The section header
constexpr int kHeaderChevron = 18;
// The compose card
constexpr double kComposeRadius = 18;
// The inset is half the stroke, so the outer edge of the 1.4 wide line falls exactly on the card's
// edge instead of being clipped.
constexpr double kDashOpacity = 0.55, kDashStroke = 1.4, kDashInset = 0.7, kDashLength = 6, kDashGap = 5;
constexpr int kPlusBox = 42;
constexpr double kPlusRadius = 14;
constexpr double kComposeRipple = 0.10;
constexpr int kComposePad = 14;

const QString kTitle = QStringLiteral("مجموعات التعلّم");

QFont styled(const TextStyle& s) { return s.font(); }

// Dashes along every contour of the path, 6 long, 5 apart, the last one cut by the contour's end.
QPainterPath dashed(const QPainterPath& outline) {
    // Each contour is flattened to a polygon and at[i] holds the distance walked to its point i.
    // On a contour 25 long the dashes run 0 to 6, 11 to 17 and 22 to 25, the last one shortened by
    // std::min.
    QPainterPath out;
    for (const QPolygonF& contour : outline.toSubpathPolygons()) {
        double length = 0;
        QList<double> at{0};
        for (int i = 1; i < contour.size(); ++i) {
            length += QLineF(contour[i - 1], contour[i]).length();
            at << length;
        }
        // Finds the first segment that ends at or beyond the distance d and interpolates on it.
        // With points at 0 and 10, d = 6 lies 0.6 of the way along.
        auto pointAt = [&](double d) {
            for (int i = 1; i < contour.size(); ++i)
                if (at[i] >= d) {
                    const double seg = at[i] - at[i - 1];
                    // Two equal neighbouring points give a segment of length 0; the test avoids
                    // dividing by it.
                    const double t = seg > 0 ? (d - at[i - 1]) / seg : 0;
                    return contour[i - 1] + (contour[i] - contour[i - 1]) * t;
                }
            // Reached only when rounding puts d past the last stored distance, or when the contour
            // is a single point.
            return contour.last();
        };
        for (double start = 0; start < length; start += kDashLength + kDashGap) {
            const double end = std::min(start + kDashLength, length);
            out.moveTo(pointAt(start));
            // Adds the polygon points that lie strictly inside the dash, so that it bends round a
            // corner instead of cutting straight across it.
            for (int i = 1; i < contour.size(); ++i)
                if (at[i] > start && at[i] < end) out.lineTo(contour[i]);
            out.lineTo(pointAt(end));
        }
    }
    return out;
}

}  // namespace

// Works out each group's ratio once, sorts the highest first and keeps at most kShownSuggestions.
// An empty input gives an empty list.
QList<ProgressSuggestedGroup> shownHubSuggestions(const QList<ProgressSuggestedGroup>& suggestions,
                                                  const std::optional<QList<ProgressLevel>>& progress) {
    QList<std::pair<double, ProgressSuggestedGroup>> ranked;
    ranked.reserve(suggestions.size());
    for (const ProgressSuggestedGroup& g : suggestions) ranked.append({suggestionProgressRatio(g, progress), g});
    // The stable sort leaves groups with equal ratios in the order they came, so ties do not
    // change places from one redraw to the next.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<ProgressSuggestedGroup> out;
    for (int i = 0; i < ranked.size() && i < GroupsLearningHubScreen::kShownSuggestions; ++i) out << ranked[i].second;
    return out;
}

// The group is taken by value, so the coroutine has its own copy while it waits, whatever happens
// to the card or list it came from. Only the roots not yet learned go into the journey.
QCoro::Task<> openLearningJourneyForSuggestion(ProgressSuggestedGroup group) {
    const QStringList roots = group.unlearnedRoots;
    auto opening = openLearningJourneyWithRootsAsync(group.name, roots, {}, true);
    co_await std::move(opening);
}

// --- ContinuePathCard --------------------------------------------------------------------------

ContinuePathCard::ContinuePathCard(QWidget* parent) : PaintedButton(QStringLiteral("تابع رحلتك في التعلم"), parent) {
    setObjectName(QStringLiteral("continuePathCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lambda uses nothing of the card, so the opening does not depend on the card outliving
    // the click; a resize may replace it.
    connect(this, &QAbstractButton::clicked, this, [] {
        platform::detach(openPlanLearning());
    });
    // Follows the progress list and the plan as soon as either changes.
    platform::observe(this, [this] { refresh(); });
}

// The roots that count as learned by isLearnedProgressLevel. Entries without a root or with an
// empty one are passed over, and a missing service or progress list gives an empty set. The set
// also merges repeated entries, so a root is counted once.
QSet<QString> ContinuePathCard::learnedRoots() const {
    QSet<QString> out;
    auto learning = platform::tryFindShared<LearningService>();
    if (!learning) return out;
    // Read with the call operator and not with peek, so that the observer set up in the
    // constructor notices the dependency and runs refresh again.
    const std::optional<QList<ProgressLevel>>& progress = learning->progress();
    if (!progress) return out;
    for (const ProgressLevel& p : *progress)
        if (p.root && !p.root->isEmpty() && isLearnedProgressLevel(p.level)) out.insert(*p.root);
    return out;
}

// Recomputes what the card paints: the first open block's title as subtitle, and a bar with
// caption when that block has roots. Without a block the subtitle invites the learner to choose a
// plan.
void ContinuePathCard::refresh() {
    const QSet<QString> learned = learnedRoots();
    std::optional<PlanBlock> block;
    int done = 0;
    qint64 total = 0;
    if (auto path = platform::tryFindShared<LearningPathService>()) {
        // Read so that a new structure or newly loaded stage roots redraw the card.
        const LearningPathState& state = path->state(LearningPathPurpose::learn);
        (void)state.activeStructure();
        (void)state.blockRoots();
        block = path->firstOpenBlock(learned);
        if (block) {
            done = path->learnedInBlock(*block, learned);
            total = block->effectiveRootsCount;
        }
    }
    subtitle_ = block ? block->title : QStringLiteral("اختر خطة لتبدأ رحلتك");
    // Cleared first, so that a block without roots, or no block at all, does not keep the caption
    // and bar of the previous state.
    caption_.reset();
    fraction_ = 0;
    if (block && total > 0) {
        // 3 learned of 12 gives 0.25. The clamp keeps the bar inside its track if the count ever
        // exceeds the total.
        fraction_ = std::clamp(double(done) / double(total), 0.0, 1.0);
        caption_ = QStringLiteral("المرحلة ") + QString::number(block->position) + QStringLiteral(" · ") + arabicLearnedOfRoots(done, total);
    }
    // sizeHint is taller when there is a caption, so the layout has to be told before the repaint.
    updateGeometry();
    update();
}

void ContinuePathCard::showEvent(QShowEvent* e) {
    QAbstractButton::showEvent(e);
    if (warmed_) return;
    // Set before the work is queued, so hiding and showing the card again does not load the plan
    // twice. The zero timer puts the load off until control is back in the event loop.
    warmed_ = true;
    QPointer<ContinuePathCard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        platform::detach(self->warmPlan());
    });
}

// Loads what refresh needs, for a logged-in learner only. Nothing is returned to the card: the
// result arrives through the service state it observes. The coroutine uses only its own shared
// pointers after the first wait, not the card, so the card may be deleted meanwhile.
QCoro::Task<> ContinuePathCard::warmPlan() {
    auto auth = platform::tryFindShared<AuthService>();
    auto path = platform::tryFindShared<LearningPathService>();
    if (!auth || !path || !auth->isLoggedIn.peek()) co_return;
    // Unset plans have not been loaded yet; plans that are already there are used without another
    // request. The structure is ensured after this step, once the plans had their chance to
    // arrive.
    if (!path->state(LearningPathPurpose::learn).myPlans.peek()) {
        auto loading = path->loadMyPlans();
        co_await std::move(loading);
    }
    auto ensuring = path->ensureActiveStructure();
    co_await std::move(ensuring);
}

// The height must follow the measures of paintEvent: padding of 16 twice, the icon row of at least
// 40, then with a caption 12 + 5 + 6 plus the caption's line, and last the 17 pixels of shadow. A
// change to one needs the same change in the other.
QSize ContinuePathCard::sizeHint() const {
    const ThemeData& t = AppTheme::of(this);
    int h = kContinuePad * 2 + std::max(kRouteBox, QFontMetrics(styled(t.textTheme.titleSmall)).height() +
                                                      QFontMetrics(styled(t.textTheme.bodySmall)).height() + 2);
    if (caption_) h += 12 + kBarHeight + 6 + QFontMetrics(styled(t.textTheme.labelSmall)).height();
    return {360, h + kContinueShadowBlur / 2 + kContinueShadowY};
}

void ContinuePathCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = t.appColors.primary;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box leaves out the shadow strip at the bottom, and everything else is placed relative to
    // it.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -(kContinueShadowBlur / 2 + kContinueShadowY));
    // A soft shadow of the accent, drawn as a few widening translucent rings.
    for (int i = kContinueShadowBlur / 2; i > 0; i -= 2) {
        p.setPen(Qt::NoPen);
        // With the blur at 18 the loop draws five shapes, for i = 9, 7, 5, 3 and 1, each with an
        // opacity of about 0.025. They overlap most near the card, so the shadow is darkest there
        // and fades outwards.
        p.setBrush(withAlpha(accent, kContinueShadowOpacity / (kContinueShadowBlur / 2.0) * 0.8));
        p.drawRoundedRect(box.translated(0, kContinueShadowY).adjusted(-i / 2.0, -i / 4.0, i / 2.0, i / 2.0),
                          kContinueRadius + i / 2.0, kContinueRadius + i / 2.0);
    }
    // The gradient runs from the leading top corner to the opposite bottom one, so it is mirrored
    // with the layout direction.
    QLinearGradient g(rtl ? box.topRight() : box.topLeft(), rtl ? box.bottomLeft() : box.bottomRight());
    g.setColorAt(0, accent);
    g.setColorAt(1, lerpColor(accent, Qt::black, kContinueDarken));
    p.setBrush(g);
    p.drawRoundedRect(box, kContinueRadius, kContinueRadius);
    if (underMouse() || isDown()) {
        p.setBrush(withAlpha(Qt::white, isDown() ? 0.12 : 0.06));
        p.drawRoundedRect(box, kContinueRadius, kContinueRadius);
    }
    const QRectF inner = box.adjusted(kContinuePad, kContinuePad, -kContinuePad, -kContinuePad);
    const double rowH = kRouteBox;
    const QRectF iconBox(rtl ? inner.right() - kRouteBox : inner.left(), inner.top(), kRouteBox, kRouteBox);
    p.setBrush(withAlpha(Qt::white, kRouteBoxOpacity));
    p.drawRoundedRect(iconBox, kRouteBoxRadius, kRouteBoxRadius);
    OutlineIcon(QStringLiteral("route")).paint(p, iconBox.adjusted(10, 10, -10, -10), Qt::white);
    const int chevron = 20;
    const QRectF chevronBox(rtl ? inner.left() : inner.right() - chevron, inner.top() + (rowH - chevron) / 2, chevron, chevron);
    OutlineIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")).paint(p, chevronBox, Qt::white);
    // The text gets what is left between the icon box and the chevron, with gaps of 12 and 8. Both
    // edges swap sides in a right-to-left layout.
    const double textLeft = rtl ? inner.left() + chevron + 8 : iconBox.right() + 12;
    const double textRight = rtl ? iconBox.left() - 12 : inner.right() - chevron - 8;
    const QFont title = styled(t.textTheme.titleSmall.withWeight(800));
    const QFont sub = styled(t.textTheme.bodySmall);
    const int th = QFontMetrics(title).height(), sh = QFontMetrics(sub).height();
    // Centres the two lines and the 2 pixels between them as one block on the icon row.
    const double ty = inner.top() + (rowH - th - sh - 2) / 2;
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(title);
    p.setPen(Qt::white);
    drawPageText(p, QRectF(textLeft, ty, textRight - textLeft, th), align, text(), layoutDirection());
    p.setFont(sub);
    p.setPen(withAlpha(Qt::white, kSubtitleOpacity));
    // Block titles can be of any length, so the subtitle is cut with an ellipsis at the width
    // available.
    drawPageText(p, QRectF(textLeft, ty + th + 2, textRight - textLeft, sh), align,
                 QFontMetrics(sub).elidedText(subtitle_, Qt::ElideRight, int(textRight - textLeft)), layoutDirection());
    // The caption and the bar go together: refresh sets the caption only when it has also worked
    // out a fraction.
    if (caption_) {
        const double by = inner.top() + rowH + 12;
        const QRectF track(inner.left(), by, inner.width(), kBarHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, kBarTrackOpacity));
        p.drawRoundedRect(track, kBarRadius, kBarRadius);
        const double w = track.width() * fraction_;
        // No fill is drawn at zero progress, only the track. At 0.25 on a track 320 wide the fill
        // is 80 wide and grows from the leading edge, which is the right one in a right-to-left
        // layout.
        if (w > 0) {
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(rtl ? track.right() - w : track.left(), by, w, kBarHeight), kBarRadius, kBarRadius);
        }
        const QFont cap = styled(t.textTheme.labelSmall);
        p.setFont(cap);
        p.setPen(withAlpha(Qt::white, kCaptionOpacity));
        drawRtlText(p, QRectF(inner.left(), by + kBarHeight + 6, inner.width(), QFontMetrics(cap).height()), align, *caption_);
    }
}

// --- SuggestionCard ----------------------------------------------------------------------------

SuggestionCard::SuggestionCard(ProgressSuggestedGroup group, QColor color, int position, int learned, int total, QWidget* parent)
    : PaintedButton(group.name, parent), group_(std::move(group)), color_(color), position_(position), learned_(learned), total_(total) {
    // The position in the shown list goes into the object name, and paintEvent passes it to the
    // icon lookup as well.
    setObjectName(QStringLiteral("suggestionCard-%1").arg(position));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A group without roots counts as 0 and not as complete, which also avoids dividing by zero.
// Counts above the total are held at 1.
double SuggestionCard::fraction() const { return total_ >= 1 ? std::clamp(double(learned_) / total_, 0.0, 1.0) : 0.0; }
// A finished group is excluded: 9 of 12 shows the chip, 12 of 12 does not.
bool SuggestionCard::nearComplete() const { return fraction() >= kNearFrom && fraction() < 1; }
QString SuggestionCard::countLine() const { return arabicLearnedOfRoots(learned_, total_); }

// 46 + 2 * 12 = 70 high. The width is only a preference, since the size policy lets the card
// expand.
QSize SuggestionCard::sizeHint() const { return {360, kSuggestionSquare + 2 * kSuggestionPad}; }

// Places the icon square at the leading edge and the ring at the trailing one, then gives the name
// and count the space between. Every horizontal position is worked out for both directions.
void SuggestionCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.surface);
    p.drawRoundedRect(box, kSuggestionRadius, kSuggestionRadius);
    if (isDown() || underMouse()) {
        // Pressing tints the card with its own colour at twice the strength of hovering.
        p.setBrush(withAlpha(color_, isDown() ? kSuggestionRipple : kSuggestionHighlight));
        p.drawRoundedRect(box, kSuggestionRadius, kSuggestionRadius);
    }
    const QRectF inner = box.adjusted(kSuggestionPad, kSuggestionPad, -kSuggestionPad, -kSuggestionPad);
    const QRectF square(rtl ? inner.right() - kSuggestionSquare : inner.left(), inner.top(), kSuggestionSquare, kSuggestionSquare);
    p.setBrush(withAlpha(color_, kSuggestionSquareTint));
    p.drawRoundedRect(square, kSuggestionSquareRadius, kSuggestionSquareRadius);
    // The icon is centred in the square: (46 - 22) / 2 = 12 pixels on each side.
    const double io = (kSuggestionSquare - kSuggestionIcon) / 2.0;
    iconForLearningTopic(group_.name, position_).paint(p, square.adjusted(io, io, -io, -io), color_);
    const QRectF ring(rtl ? inner.left() : inner.right() - kRingSize, inner.center().y() - kRingSize / 2.0, kRingSize, kRingSize);
    paintMiniRing(p, ring, fraction(), color_, MiniRingLook{});
    // Both edges keep 12 pixels from the square and the ring; the near-complete chip is tested
    // against these same limits further down.
    const double left = rtl ? ring.right() + 12 : square.right() + 12;
    const double right = rtl ? square.left() - 12 : ring.left() - 12;
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QFont name = styled(t.textTheme.titleSmall.withWeight(700));
    const QFont small = styled(t.textTheme.bodySmall);
    const int nh = QFontMetrics(name).height(), sh = QFontMetrics(small).height();
    const double y = inner.center().y() - (nh + sh + 4) / 2.0;
    p.setFont(name);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(left, y, right - left, nh), align, QFontMetrics(name).elidedText(group_.name, Qt::ElideRight, int(right - left)), layoutDirection());
    // The count, then the near-complete chip after it.
    p.setFont(small);
    p.setPen(t.colorScheme.onSurfaceVariant);
    const QString line = countLine();
    const int lw = QFontMetrics(small).horizontalAdvance(line);
    const double ly = y + nh + 4;
    // The rectangle is exactly as wide as the count text, because the chip is placed 8 pixels from
    // its far edge.
    const QRectF lineRect(rtl ? right - lw : left, ly, lw, sh);
    drawRtlText(p, lineRect, Qt::AlignCenter, line);
    if (nearComplete()) {
        QFont chip = styled(t.textTheme.labelSmall.withWeight(800));
        // Sets a fixed pixel size in place of the one from the text style; it has to come before
        // the metrics that size the pill.
        chip.setPixelSize(int(kChipText));
        const QString label = QStringLiteral("قريبة من الاكتمال");
        const int cw = QFontMetrics(chip).horizontalAdvance(label) + 12;
        const int ch = QFontMetrics(chip).height() + 2;
        const QRectF pill(rtl ? lineRect.left() - 8 - cw : lineRect.right() + 8, ly + (sh - ch) / 2.0, cw, ch);
        // The chip is drawn only if the whole pill fits before the text limit. On a narrow card it
        // is left out rather than cut or painted over the ring or icon.
        if ((rtl && pill.left() >= left) || (!rtl && pill.right() <= right)) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kChipFill, kChipFillOpacity));
            p.drawRoundedRect(pill, ch / 2.0, ch / 2.0);
            p.setFont(chip);
            p.setPen(t.isDark() ? kChipDark : kChipLight);
            drawPageText(p, pill, Qt::AlignCenter, label, layoutDirection());
        }
    }
}

// --- ComposeGroupCard --------------------------------------------------------------------------

ComposeGroupCard::ComposeGroupCard(QWidget* parent) : PaintedButton(QStringLiteral("أنشئ مجموعتك الخاصة"), parent) {
    setObjectName(QStringLiteral("composeGroupCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// 42 + 2 * 14 = 70, the same height as a suggestion card.
QSize ComposeGroupCard::sizeHint() const { return {360, kPlusBox + 2 * kComposePad}; }

// Fills the card first, then the hover or press tint, and puts the dashed outline above both so
// that the tint does not cover it.
void ComposeGroupCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = t.appColors.primary;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(t.appColors.primarySurface);
    p.drawRoundedRect(box, kComposeRadius, kComposeRadius);
    if (isDown() || underMouse()) {
        p.setBrush(withAlpha(accent, isDown() ? kComposeRipple : kComposeRipple / 2));
        p.drawRoundedRect(box, kComposeRadius, kComposeRadius);
    }
    // The dashed outline, inside the bounds.
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(kDashInset, kDashInset, -kDashInset, -kDashInset), kComposeRadius, kComposeRadius);
    QPen dash(withAlpha(accent, kDashOpacity), kDashStroke);
    // Qt's default square cap would lengthen each dash by half the stroke at both ends, shrinking
    // the gaps from 5 to 3.6.
    dash.setCapStyle(Qt::FlatCap);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // The dashes are already cut into the path, so the pen itself stays solid. Their lengths are
    // in pixels, whereas a QPen dash pattern counts in pen widths.
    p.drawPath(dashed(outline));
    const QRectF inner = box.adjusted(kComposePad, kComposePad, -kComposePad, -kComposePad);
    const QRectF plus(rtl ? inner.right() - kPlusBox : inner.left(), inner.center().y() - kPlusBox / 2.0, kPlusBox, kPlusBox);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(plus, kPlusRadius, kPlusRadius);
    OutlineIcon(QStringLiteral("plus")).paint(p, plus.adjusted(10, 10, -10, -10), Qt::white);
    // There is no chevron on this card, so the text runs to the padding on the trailing side.
    const double left = rtl ? inner.left() : plus.right() + 12;
    const double right = rtl ? plus.left() - 12 : inner.right();
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QFont title = styled(t.textTheme.titleSmall.withWeight(700));
    const QFont small = styled(t.textTheme.bodySmall);
    const int th = QFontMetrics(title).height(), sh = QFontMetrics(small).height();
    const double y = inner.center().y() - (th + sh + 2) / 2.0;
    p.setFont(title);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(left, y, right - left, th), align, text(), layoutDirection());
    p.setFont(small);
    p.setPen(t.colorScheme.onSurfaceVariant);
    drawPageText(p, QRectF(left, y + th + 2, right - left, sh), align,
                 QFontMetrics(small).elidedText(QStringLiteral("اجمع الموضوعات التي تحبها في رحلة واحدة"), Qt::ElideRight,
                                              int(right - left)), layoutDirection());
}

// --- GroupsLearningHubScreen -------------------------------------------------------------------

GroupsLearningHubScreen::GroupsLearningHubScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupsLearningHubScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, {}, 0);
    col->addWidget(new SimpleAppBar(kTitle));
    stack_ = new QStackedWidget;
    auto* loading = new QWidget;
    auto* lc = new QVBoxLayout(loading);
    auto* ring = new ProgressRing(36, 3);
    ring->setObjectName(QStringLiteral("hubLoading"));
    lc->addStretch(1);
    lc->addWidget(ring, 0, Qt::AlignCenter);
    lc->addStretch(1);
    // Has to be the first page added, since refreshLoading and showsLoadingOnly take index 0 to be
    // the loading page.
    stack_->addWidget(loading);
    col->addWidget(stack_, 1);
    // Set before buildLayout, which reads it, as does hubCards. The width may still be a default
    // at this point; resizeEvent rebuilds if the real one falls on the other side of the limit.
    wide_ = width() >= kWideFrom;
    buildLayout();
    if (auto held = platform::tryFindShared<GroupService>()) {
        // Both signals matter: the loading page depends on the flag and on whether the list is
        // empty.
        connect(&held->isLoadingGroups, &platform::RxBase::changed, this, [this] { refreshLoading(); });
        connect(&held->groups, &platform::RxBase::changed, this, [this] { refreshLoading(); });
    }
    if (auto learning = platform::tryFindShared<LearningService>()) {
        connect(&learning->progress, &platform::RxBase::changed, this, [this] { refreshSuggestions(); });
        connect(&learning->suggestions, &platform::RxBase::changed, this, [this] { refreshSuggestions(); });
        connect(&learning->isLoadingSuggestions, &platform::RxBase::changed, this, [this] { refreshSuggestions(); });
    }
    refreshLoading();
}

// Expires the weak pointers held by waiting coroutines, so they stop instead of touching the
// deleted screen.
GroupsLearningHubScreen::~GroupsLearningHubScreen() { alive_.reset(); }

bool GroupsLearningHubScreen::showsLoadingOnly() const { return stack_->currentIndex() == 0; }

void GroupsLearningHubScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    // The flag keeps later shows from fetching again; only the retry button asks for the
    // suggestions once more.
    started_ = true;
    // After the first frame, none waited for.
    QPointer<GroupsLearningHubScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (auto held = platform::tryFindShared<GroupService>()) {
            platform::detach(held->loadGroups());
        }
        if (auto learning = platform::tryFindShared<LearningService>()) {
            platform::detach(learning->fetchProgress());
        }
        // The three fetches are detached one after another and run side by side. Their results
        // come in through the connected signals, in whatever order they finish.
        platform::detach(self->loadSuggestions());
    });
}

// Fetches the suggestions and keeps a failure for refreshSuggestions to show. The list itself is
// read from the service, not from the result.
QCoro::Task<> GroupsLearningHubScreen::loadSuggestions() {
    // Taken before the wait, while the screen certainly exists. After the wait this local is the
    // only thing that may be consulted until it shows the screen is still there.
    std::weak_ptr<bool> alive = alive_;
    auto learning = platform::tryFindShared<LearningService>();
    if (!learning) co_return;
    // An earlier error is forgotten when a new attempt starts, so a retry that succeeds with an
    // empty list shows the plain empty text.
    suggestionsFailure_.reset();
    QCoro::Task<Result<QList<ProgressSuggestedGroup>>> fetching = learning->fetchSuggestions();
    const Result<QList<ProgressSuggestedGroup>> fetched = co_await std::move(fetching);
    if (alive.expired()) co_return;
    if (!fetched) suggestionsFailure_ = fetched.error();
    refreshSuggestions();
}

void GroupsLearningHubScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool wide = width() >= kWideFrom;
    // Rebuilding discards all the cards and the browser, so it is done only when the width crosses
    // the limit and not on every step of a drag.
    if (wide == wide_) return;
    wide_ = wide;
    buildLayout();
}

// Shows the ring only while groups are loading and none are held. A reload with groups at hand
// keeps the content on screen, and without the service the content is shown at once.
void GroupsLearningHubScreen::refreshLoading() {
    auto held = platform::tryFindShared<GroupService>();
    const bool only = held && held->isLoadingGroups.peek() && held->groups.peek().isEmpty();
    stack_->setCurrentIndex(only ? 0 : 1);
}

// Makes a fresh set of cards for buildLayout and points continue_, all_, compose_ and
// suggestionsBox_ at it. It relies on wide_ being up to date.
QWidget* GroupsLearningHubScreen::hubCards() {
    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("hubCards"));
    auto* col = cardColumn(cards, {}, 0);
    continue_ = new ContinuePathCard;
    col->addWidget(continue_);
    col->addSpacing(kAfterContinue);
    // The section header; "الكل" only where the browser is not on screen.
    auto* header = new QWidget;
    auto* hr = cardRow(header, {});
    auto* title = textLabel(QStringLiteral("مقترحة لك"), appTextTheme().titleSmall.withWeight(700), TextTone::onSurface,
                            Qt::AlignVCenter | Qt::AlignLeading, false);
    hr->addWidget(title, 1);
    // The old button belongs to the layout being replaced, so the pointer is cleared; it stays
    // null in the wide layout, which has no such button.
    all_ = nullptr;
    if (!wide_) {
        auto* action = new QPushButton(QStringLiteral("الكل"));
        action->setObjectName(QStringLiteral("hubAll"));
        action->setProperty("variant", "compactText");
        action->setCursor(Qt::PointingHandCursor);
        // Left to right puts the chevron after the label in a right-to-left row.
        action->setLayoutDirection(Qt::LeftToRight);
        action->setIconSize(QSize(kHeaderChevron, kHeaderChevron));
        // The icon is rendered in a fixed colour, so it has to be made again when the theme
        // changes.
        auto tint = [action] {
            action->setIcon(OutlineIcon(QStringLiteral("chevron-left")).icon(kHeaderChevron, AppTheme::of(action).colorScheme.primary));
        };
        tint();
        onThemeChanged(action, tint);
        connect(action, &QAbstractButton::clicked, this, [this] {
            platform::detach(openTopicIndexLearningPicker());
        });
        hr->addWidget(action);
        all_ = action;
    }
    col->addWidget(header);
    col->addSpacing(kAfterHeader);
    compose_ = new ComposeGroupCard;
    connect(compose_, &QAbstractButton::clicked, this, [] {
        platform::detach(openComposedTopicGroupLearning());
    });
    col->addWidget(compose_);
    col->addSpacing(kAfterCompose);
    auto* suggestions = new QWidget;
    suggestions->setObjectName(QStringLiteral("hubSuggestions"));
    auto* sc = cardColumn(suggestions, {}, 0);
    // Must be set before refreshSuggestions below, which would otherwise fill the box of the
    // previous layout or, the first time, return without doing anything.
    suggestionsBox_ = sc;
    col->addWidget(suggestions);
    refreshSuggestions();
    return cards;
}

// Empties the box and fills it with exactly one of four states, tested in this order: loading,
// failed, empty, cards. It runs on each service signal and on each rebuild, so it reads everything
// anew and keeps nothing between calls.
void GroupsLearningHubScreen::refreshSuggestions() {
    if (!suggestionsBox_) return;
    clearLayout(suggestionsBox_);
    auto learning = platform::tryFindShared<LearningService>();
    // Without the service the list is empty and the progress unset, which leads to the empty text.
    const QList<ProgressSuggestedGroup> all = learning ? learning->suggestions.peek() : QList<ProgressSuggestedGroup>();
    const std::optional<QList<ProgressLevel>> progress = learning ? learning->progress.peek() : std::nullopt;
    const bool loading = learning && learning->isLoadingSuggestions.peek();
    // The ring appears only when there is nothing to show yet; suggestions from an earlier fetch
    // stay visible during a reload.
    if (loading && all.isEmpty()) {
        auto* holder = new QWidget;
        auto* hc = cardColumn(holder, QMargins(0, kLoadingPad, 0, kLoadingPad));
        auto* ring = new ProgressRing(28, 3);
        ring->setObjectName(QStringLiteral("suggestionsLoading"));
        hc->addWidget(ring, 0, Qt::AlignCenter);
        suggestionsBox_->addWidget(holder);
        return;
    }
    const QList<ProgressSuggestedGroup> shown = shownHubSuggestions(all, progress);
    // A failure matters only when there are no cards: if the service still holds suggestions,
    // those are shown instead of the error.
    if (shown.isEmpty() && suggestionsFailure_) {
        // A failed fetch is not "no suggestions": say why, and offer to ask again.
        QPointer<GroupsLearningHubScreen> self(this);
        LoadErrorState::Options o;
        o.compact = true;
        o.retry = [self] {
            if (self) self->loadSuggestions();
        };
        auto* error = new LoadErrorState(*suggestionsFailure_, std::move(o));
        error->setObjectName(QStringLiteral("suggestionsError"));
        suggestionsBox_->addWidget(error);
        return;
    }
    if (shown.isEmpty()) {
        auto* none = textLabel(QStringLiteral("لا توجد مجموعات مقترحة حالياً"), appTextTheme().bodyMedium, TextTone::onSurfaceVariant,
                               Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noSuggestions"));
        suggestionsBox_->addWidget(none);
        return;
    }
    for (int i = 0; i < shown.size(); ++i) {
        const auto [learned, total] = suggestionProgressCounts(shown.at(i), progress);
        // Colour and icon follow the rank in the sorted list, so a group can change both when
        // progress moves it up or down.
        auto* card = new SuggestionCard(shown.at(i), learningTopicColor(i), i, learned, total);
        // The click handler keeps its own copy, because the shown list is local and gone by the
        // time the card is clicked.
        const ProgressSuggestedGroup group = shown.at(i);
        connect(card, &QAbstractButton::clicked, this, [group] {
            platform::detach(openLearningJourneyForSuggestion(group));
        });
        suggestionsBox_->addWidget(card);
        suggestionsBox_->addSpacing(kAfterSuggestion);
    }
}

QList<SuggestionCard*> GroupsLearningHubScreen::suggestionCards() const {
    QList<SuggestionCard*> out;
    if (!suggestionsBox_) return out;
    // The box also holds spacing items, whose widget() is null, and may hold the ring, the error
    // or the empty text; the cast drops them all.
    for (int i = 0; i < suggestionsBox_->count(); ++i)
        if (auto* c = qobject_cast<SuggestionCard*>(suggestionsBox_->itemAt(i)->widget())) out << c;
    return out;
}

// Replaces the content page with one for the current wide_. The loading page and the stack are
// kept.
void GroupsLearningHubScreen::buildLayout() {
    if (main_) {
        // removeWidget only takes the page out of the stack, so it is hidden and deleted
        // separately. Deletion waits for the event loop, which keeps the old widgets valid until
        // the members below point at new ones.
        stack_->removeWidget(main_);
        main_->hide();
        main_->deleteLater();
    }
    // Each of these exists in only one of the two layouts, so both are cleared and the branch that
    // applies sets its own.
    browser_ = nullptr;
    browseAll_ = nullptr;
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("hubMain"));
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("hubScroll"));
    auto* content = new QWidget;
    auto* cc = new QVBoxLayout(content);
    if (wide_) {
        auto* row = cardRow(main, {}, 0);
        cc->setContentsMargins(kNarrowSide, kTop, kNarrowSide, kBottom);
        cc->addWidget(hubCards());
        cc->addStretch(1);
        scroll->setWidget(content);
        // The cards keep a fixed width, and the browser takes all the remaining space through its
        // stretch of 1.
        scroll->setFixedWidth(kSideWidth);
        row->addWidget(scroll);
        auto* divider = new QWidget;
        divider->setFixedWidth(1);
        divider->setObjectName(QStringLiteral("hubDivider"));
        // A plain QWidget does not fill itself with its palette colour unless this is on; without
        // it the divider would be invisible.
        divider->setAutoFillBackground(true);
        auto paintDivider = [divider] {
            QPalette pal = divider->palette();
            pal.setColor(QPalette::Window, withAlpha(AppTheme::of(divider).colorScheme.onSurface, kDividerOpacity));
            divider->setPalette(pal);
        };
        paintDivider();
        onThemeChanged(divider, paintDivider);
        row->addWidget(divider);
        QPointer<GroupsLearningHubScreen> self(this);
        auto* browser = new TopicIndexBrowser(
            [self](TopicLearningPickResult pick) {
                // The browser keeps this callback, so it checks that the screen still exists
                // before using it.
                if (!self) return;
                platform::detach(self->startPickedTopic(std::move(pick)));
            },
            TopicIndexBrowserLayout::columns);
        browser_ = browser;
        row->addWidget(browser, 1);
    } else {
        auto* mc = cardColumn(main, {});
        cc->setContentsMargins(kNarrowSide, kTop, kNarrowSide, kBottom);
        auto* column = new QWidget;
        auto* col = cardColumn(column, {}, 0);
        col->addWidget(hubCards());
        col->addSpacing(kBeforeBrowseAll);
        auto* all = new PillButton(QStringLiteral("استعراض كل المجموعات"), PillButton::Look::filled,
                                   [](const ThemeData& t) { return t.appColors.primarySurface; },
                                   [](const ThemeData& t) { return t.appColors.primary; }, kBrowseAllHeight);
        all->setObjectName(QStringLiteral("hubBrowseAll"));
        connect(all, &QAbstractButton::clicked, this, [this] {
            platform::detach(openTopicIndexLearningPicker());
        });
        browseAll_ = all;
        col->addWidget(all);
        // The column stops growing at kNarrowMaxWidth, so the cards do not stretch across a window
        // just below the wide limit.
        cc->addLayout(cappedColumn(column, kNarrowMaxWidth));
        cc->addStretch(1);
        scroll->setWidget(content);
        mc->addWidget(scroll);
    }
    main_ = main;
    // With the old page removed, the new one lands at index 1 again, the index refreshLoading
    // selects. Taking out the old page may have left the ring current, hence the call that
    // follows.
    stack_->addWidget(main);
    refreshLoading();
}

// Lets the learner pick a topic and starts it. Closing the picker without a choice ends here, and
// so does a screen deleted while the picker was open.
QCoro::Task<> GroupsLearningHubScreen::openTopicIndexLearningPicker() {
    std::weak_ptr<bool> alive = alive_;
    auto showing = showTopicIndexLearningPicker();
    const std::optional<TopicLearningPickResult> pick = co_await std::move(showing);
    if (!pick || alive.expired()) co_return;
    auto starting = startPickedTopic(*pick);
    co_await std::move(starting);
}

// Shared by the picker and the wide layout's browser. A topic without roots opens nothing. The
// pick is held by value, so it lasts through the wait, and no member is used afterwards.
QCoro::Task<> GroupsLearningHubScreen::startPickedTopic(TopicLearningPickResult pick) {
    if (pick.roots.isEmpty()) co_return;
    auto opening = openLearningJourneyWithRootsAsync(pick.topic, pick.roots, {}, true);
    co_await std::move(opening);
}

}  // namespace app
