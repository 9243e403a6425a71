/*
 * Paints a competition topic as a card: a clickable upper part with the icon, title, chips,
 * progress and last mark, then a divider and the exam and certificate buttons.
 * CompetitionTopicState is a flat copy of the model, and from it come the stage, colours, icon and
 * texts. The constructor derives the button labels and their enabled state from it once, while
 * TopicUpperPart reads the card again whenever it paints. The heights computed by the upper part
 * also place the buttons and the divider, so its measuring and its painting must use the same
 * terms. shown_ is the animated share of progress, driven by the first showEvent.
 */
#include "app/presentation/competition/widgets/competition_topic_card.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace app {

namespace {
// Accents
constexpr QRgb kThematicAccent = 0xFF8E2BD9, kThematicDeep = 0xFF5C1B9E;
constexpr QRgb kAccent = 0xFFFFB300, kDeep = 0xFFE65100;
constexpr QRgb kDoneFrom = 0xFF2ED3A5, kDoneTo = 0xFF0E9A6E;
constexpr QRgb kGreen = 0xFF1DB88A;
constexpr QRgb kReadyBlue = 0xFF3B82F6;
// The upper part
constexpr int kCompetitionTopicCardPadSide = 14, kCompetitionTopicCardPadTop = 14, kCompetitionTopicCardPadBottom = 12;
constexpr int kTile = 38;
constexpr double kTileRadius = 11;
constexpr double kTileShadowAlpha = 0.35;
constexpr int kTileIcon = 20;
constexpr int kTileGap = 12;
constexpr int kChipsGap = 8;
constexpr int kChipGap = 6;
constexpr int kChipPadH = 9, kChipPadV = 4;
constexpr double kChipFill = 0.12, kChipBorder = 0.35, kChipBorderWidth = 0.8;
constexpr int kGoalChipIcon = 12;
constexpr int kAfterHead = 12;
constexpr int kCompetitionTopicCardBarHeight = 4;
constexpr double kBarRadius = 4;
constexpr double kTrackAlpha = 0.15;
constexpr int kBarTextGap = 8;
constexpr int kProgressMs = 700;
constexpr int kResultGap = 10;
constexpr int kResultPadH = 10, kResultPadV = 7;
constexpr double kResultRadius = 10;
constexpr double kResultFill = 0.09;
constexpr int kResultIcon = 16;
constexpr int kAfterProgress = 10;
constexpr int kFooterHeight = 32;
constexpr int kAffordanceIcon = 16;
// The divider and the actions
constexpr double kDividerAlpha = 0.4;
constexpr int kActionsSide = 12, kActionsTop = 10, kActionsBottom = 12;
constexpr int kActionsGap = 10;
constexpr int kActionHeight = 44;
constexpr double kActionRadius = 12;
constexpr int kActionIcon = 18;
constexpr int kActionIconGap = 6;
constexpr int kActionPad = 10;
constexpr int kPulseMs = 1500;
// While the pulse runs, the glow moves between 0.25 and 0.25 + 0.3 = 0.55; the steady value
// applies when it does not run.
constexpr double kGlowBase = 0.25, kGlowSpan = 0.3, kGlowSteady = 0.3;
// The card
constexpr double kCardRadius = 16;
constexpr double kCardBorder = 0.26;
constexpr double kCardShadow = 0.13;
// Room kept free under the card for its shadow. heightForWidth adds it and paintEvent takes it off
// again, so the two must change together.
constexpr int kShadowDrop = 4;
constexpr int kWatermark = 64;
// How far the watermark sticks out past the card's end and bottom edges; the clip in the card's
// paintEvent cuts that part off.
constexpr int kWatermarkOutEnd = 10, kWatermarkOutBottom = 14;
constexpr double kWatermarkAlpha = 0.10;
constexpr int kLongPressMs = 500;

QColor competitionTopicCardC(QRgb v) { return QColor::fromRgba(v); }
// A small label at the end of the card's head. An icon does more than add a picture: it also
// selects the heavier font and widens the chip, in chipSize and paintChip alike.
struct Chip {
    QString text;
    QColor color;
    std::optional<OutlineIcon> icon;
};

QFont chipFont(int weight) {
    QFont f = appTextTheme().labelSmall.withWeight(weight).font();
    return f;
}

// Must pick the same font as paintChip, or the text no longer fits its box. A text 40 wide with an
// icon needs 40 + (12 + 4) + 2 × 9 = 74.
QSizeF chipSize(const Chip& chip) {
    const QFontMetricsF fm(chipFont(chip.icon ? QFont::ExtraBold : QFont::Bold));
    const double iconW = chip.icon ? kGoalChipIcon + 4 : 0;
    return {fm.horizontalAdvance(chip.text) + iconW + 2 * kChipPadH, fm.height() + 2 * kChipPadV};
}

// Draws into a box already measured by chipSize. A corner radius of half the height gives round
// ends, and the icon takes the side where reading starts.
void paintChip(QPainter& p, const QRectF& box, const Chip& chip, bool rtl) {
    p.setPen(QPen(fadedBy(chip.color, kChipBorder), kChipBorderWidth));
    p.setBrush(fadedBy(chip.color, kChipFill));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QRectF inner = box.adjusted(kChipPadH, 0, -kChipPadH, 0);
    if (chip.icon) {
        const QRectF ib(rtl ? inner.right() - kGoalChipIcon : inner.left(), box.center().y() - kGoalChipIcon / 2.0, kGoalChipIcon,
                        kGoalChipIcon);
        chip.icon->paint(p, ib, chip.color);
        // Takes the icon and its gap, 16 in all, off the side where the icon was drawn, so that
        // the text is centred in what remains.
        inner = rtl ? inner.adjusted(0, 0, -(kGoalChipIcon + 4), 0) : inner.adjusted(kGoalChipIcon + 4, 0, 0, 0);
    }
    p.setFont(chipFont(chip.icon ? QFont::ExtraBold : QFont::Bold));
    p.setPen(chip.color);
    drawPageText(p, inner, Qt::AlignCenter, chip.text, rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace

QString toString(CompetitionTopicStage stage) {
    switch (stage) {
    case CompetitionTopicStage::inProgress: return QStringLiteral("_TopicStage.inProgress");
    case CompetitionTopicStage::readyForExam: return QStringLiteral("_TopicStage.readyForExam");
    case CompetitionTopicStage::examFailed: return QStringLiteral("_TopicStage.examFailed");
    case CompetitionTopicStage::licenseAvailable: return QStringLiteral("_TopicStage.licenseAvailable");
    case CompetitionTopicStage::licensed: return QStringLiteral("_TopicStage.licensed");
    }
    return {};
}

QString stageChipText(CompetitionTopicStage stage) {
    switch (stage) {
    case CompetitionTopicStage::inProgress: return QStringLiteral("قيد التعلّم");
    case CompetitionTopicStage::readyForExam: return QStringLiteral("جاهز للاختبار");
    case CompetitionTopicStage::examFailed: return QStringLiteral("لم تجتز الاختبار");
    case CompetitionTopicStage::licenseAvailable: return QStringLiteral("الشهادة متاحة");
    case CompetitionTopicStage::licensed: return QStringLiteral("حاصل على الشهادة");
    }
    return {};
}

CompetitionTopicState CompetitionTopicState::from(const CompetitionTopic& t) {
    CompetitionTopicState s;
    s.id = t.id;
    s.title = t.topic;
    s.roots = t.roots;
    s.learned = t.progress.learned;
    s.total = t.progress.total;
    // Without a last exam the mark stays empty and does not become 0; stage tells a topic that was
    // not examined from a failed one by this.
    if (t.lastExam) {
        s.mark = t.lastExam->mark;
        s.attemptId = t.lastExam->attemptId;
    }
    s.certificate = t.certificate;
    return s;
}

// The order of the tests decides. A certificate outranks any mark, and a mark outranks the
// learning progress, so a failed exam shows as failed even when all roots are learned. A mark
// equal to the pass mark counts as passed, and a missing one counts as 0 in that test.
CompetitionTopicStage CompetitionTopicState::stage() const {
    if (certificate) return CompetitionTopicStage::licensed;
    if (mark.value_or(0) >= kCompetitionPassMark) return CompetitionTopicStage::licenseAvailable;
    if (mark) return CompetitionTopicStage::examFailed;
    if (isComplete()) return CompetitionTopicStage::readyForExam;
    return CompetitionTopicStage::inProgress;
}

// Recognised by fragments of the title, so a change in the titles' wording also changes the card's
// colours and icon. The first fragment stops before the end of its word and thus matches several
// endings.
bool CompetitionTopicState::isThematic() const {
    return title.contains(QStringLiteral("الأكثر تكرار")) || title.contains(QStringLiteral("المنفرد"));
}

// An empty topic gives 0, which avoids dividing by zero. The clamp covers counts that disagree: 12
// learned of 10 gives 1.0, so the bar does not run past its track.
double CompetitionTopicState::learnProgress() const {
    if (total == 0) return 0;
    return std::clamp(double(learned) / double(total), 0.0, 1.0);
}

// --- the action button -----------------------------------------------------------------------

CompetitionCardActionButton::CompetitionCardActionButton(Spec spec, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), spec_(std::move(spec)), action_(std::move(action)) {
    // Reads spec_ and not spec, which was moved from in the initialiser list.
    setText(spec_.label);
    setAccessibleName(spec_.label);
    setAccessibleDescription(spec_.enabled ? QString() : spec_.disabledHint);
    setCursor(spec_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kActionHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A disabled button still takes the tap: it answers with its hint.
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
    connect(&pulse_, &platform::Ticker::tick, this, [this] { update(); });
    // The reduced motion setting can change while the button is on screen, so the pulse is checked
    // again at that moment.
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] { followPulse(); });
    onThemeChanged(this, [this] { update(); });
}

// The disabled state is a flag in spec_, not Qt's own, so a disabled button still takes focus and
// clicks. It ends here, where the hint replaces the action.
void CompetitionCardActionButton::activate() {
    if (spec_.enabled) {
        if (action_) action_();
        return;
    }
    if (!spec_.disabledHint.isEmpty()) QToolTip::showText(mapToGlobal(rect().center()), spec_.disabledHint, this);
}

void CompetitionCardActionButton::keyPressEvent(QKeyEvent* e) {
    // click() emits clicked, so Enter takes the same way through activate as the mouse does, hint
    // included.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return click();
    QAbstractButton::keyPressEvent(e);
}

// Compares the wanted state with the running one, so that a repeated call does not restart the
// pulse in mid-cycle. It has to be called whenever one of the conditions changes, which is why
// show, hide and the motion setting all lead here.
void CompetitionCardActionButton::followPulse() {
    const bool active = spec_.pulse && spec_.enabled && !AppTheme::instance().reduceMotion.peek() && isVisible();
    if (active && !pulse_.isActive()) pulse_.start();
    if (!active && pulse_.isActive()) pulse_.stop();
    update();
}

void CompetitionCardActionButton::showEvent(QShowEvent* e) {
    QAbstractButton::showEvent(e);
    followPulse();
}
void CompetitionCardActionButton::hideEvent(QHideEvent* e) {
    QAbstractButton::hideEvent(e);
    followPulse();
}

double CompetitionCardActionButton::glowOpacity() const {
    if (!pulse_.isActive()) return kGlowSteady;
    // Forth and back over 1500 ms each way.
    const qint64 t = pulse_.elapsed() % (2 * kPulseMs);
    // The second half runs backwards: at 2250 of 3000 the value is 2 − 1.5 = 0.5, the same as at
    // 750 on the way up, so the cycle closes without a jump.
    const double v = t < kPulseMs ? double(t) / kPulseMs : 2.0 - double(t) / kPulseMs;
    return kGlowBase + kGlowSpan * platform::Curves::easeInOut.transform(v);
}

QSize CompetitionCardActionButton::sizeHint() const { return {140, kActionHeight}; }

void CompetitionCardActionButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin, larger below, leaves room inside the widget for the glow, which is shifted down,
    // and for the focus ring drawn 1 outside the box.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    const bool on = spec_.enabled;
    // Three cases: white on the filled button, the deep accent on the outlined one, and a faded
    // theme colour when disabled, whatever the style.
    QColor content = on ? (spec_.primary ? QColor(Qt::white) : spec_.deepAccent) : fadedBy(t.colorScheme.onSurfaceVariant, 0.6);
    if (on && spec_.primary) {
        const QColor glow = spec_.done ? competitionTopicCardC(kGreen) : spec_.accent;
        // The glow: a soft shadow 3 below, blur about 10.
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            // The layers overlap, so the glow is strongest near the button and fades outwards. At
            // the steady 0.3 one layer has a strength of 0.3 × 0.22 = 0.066.
            p.setBrush(fadedBy(glow, glowOpacity() * 0.22));
            p.drawRoundedRect(box.translated(0, 3).adjusted(-i, -i + 2, i, i), kActionRadius + i, kActionRadius + i);
        }
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, spec_.done ? competitionTopicCardC(kDoneFrom) : spec_.accent);
        g.setColorAt(1, spec_.done ? competitionTopicCardC(kDoneTo) : spec_.deepAccent);
        // No pen is set here because the one switched off in the glow loop still applies; without
        // that the button would get an outline.
        p.setBrush(g);
        p.drawRoundedRect(box, kActionRadius, kActionRadius);
    } else if (spec_.primary) {
        // A primary button that is disabled keeps its filled shape but loses the gradient and the
        // glow.
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(t.colorScheme.outline, 0.18));
        p.drawRoundedRect(box, kActionRadius, kActionRadius);
    } else {
        p.setPen(QPen(on ? fadedBy(spec_.deepAccent, 0.5) : t.colorScheme.outlineVariant, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, kActionRadius, kActionRadius);
    }
    if (hasFocus()) {
        p.setPen(QPen(fadedBy(spec_.deepAccent, 0.9), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), kActionRadius + 1, kActionRadius + 1);
    }
    const QFont f = t.textTheme.labelSmall.withWeight(QFont::Bold).font();
    const QFontMetricsF fm(f);
    // The width left for the label once paddings, icon and gap are taken: a box 150 wide leaves
    // 150 − 20 − 18 − 6 = 106. A longer label is cut with an ellipsis, and the max keeps a very
    // narrow button from passing a negative width.
    const double room = box.width() - 2 * kActionPad - kActionIcon - kActionIconGap;
    const QString label = fm.elidedText(spec_.label, Qt::ElideRight, std::max(0.0, room));
    const double total = kActionIcon + kActionIconGap + fm.horizontalAdvance(label);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and label are centred as one group. startX is the edge where reading starts, the
    // right one for right-to-left text, and the icon is placed from there.
    const double startX = box.center().x() + (rtl ? total / 2 : -total / 2);
    const QRectF ib(rtl ? startX - kActionIcon : startX, box.center().y() - kActionIcon / 2.0, kActionIcon, kActionIcon);
    platform::SvgIcon::paint(p, appIconPath(spec_.icon), content, ib);
    const double tw = fm.horizontalAdvance(label);
    const double tx = rtl ? ib.left() - kActionIconGap - tw : ib.right() + kActionIconGap;
    p.setFont(f);
    p.setPen(content);
    // The text rectangle is already computed for the direction in use, so AlignAbsolute keeps Qt
    // from mirroring the left alignment a second time.
    QTextOption o(Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft);
    o.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    drawPageText(p, QRectF(tx, box.top(), tw + 1, box.height()), label, o, layoutDirection());
}

// --- the upper part --------------------------------------------------------------------------

class TopicUpperPart : public QWidget {
public:
    // Takes the title from the card right away, so the card must have set its topic before it
    // creates this part.
    explicit TopicUpperPart(CompetitionTopicCard* card) : QWidget(card), card_(card) {
        setObjectName(QStringLiteral("topic.upper"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(card->topic().title);
        longPress_.setSingleShot(true);
        longPress_.setInterval(kLongPressMs);
        connect(&longPress_, &QTimer::timeout, this, [this] {
            // Set before the callback, so that releasing the button afterwards does not open the
            // journey as well.
            longPressed_ = true;
            if (card_->actions_.goal) card_->actions_.goal();
        });
    }
    // The order of the list is the order from top to bottom, with the goal first. headHeight and
    // paintEvent both call this, so the measured and the painted chips agree.
    std::vector<Chip> chips() const {
        const CompetitionTopicState& s = card_->topic_;
        std::vector<Chip> out;
        if (card_->goal_) {
            const GroupModel& g = *card_->goal_;
            std::optional<OutlineIcon> icon = g.icon ? islamicIcon(*g.icon) : std::nullopt;
            // A goal without an icon, or with a name that islamicIcon does not know, still gets a
            // picture.
            if (!icon) icon = OutlineIcon(QStringLiteral("target"));
            out.push_back({QStringLiteral("هدف"), g.color.isValid() ? g.color : competitionTopicCardC(kDeep), icon});
        }
        const CompetitionTopicStage stage = s.stage();
        // With a goal the plain in-progress chip is left out; any other stage is shown under the
        // goal chip.
        if (!(card_->goal_ && stage == CompetitionTopicStage::inProgress)) out.push_back({stageChipText(stage), stageColor(stage), {}});
        return out;
    }
    QColor stageColor(CompetitionTopicStage stage) const {
        const ThemeData& t = AppTheme::of(this);
        switch (stage) {
        case CompetitionTopicStage::inProgress:
            return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
        case CompetitionTopicStage::readyForExam: return competitionTopicCardC(kReadyBlue);
        case CompetitionTopicStage::examFailed: return t.colorScheme.error;
        case CompetitionTopicStage::licenseAvailable: return competitionTopicCardC(kDeep);
        case CompetitionTopicStage::licensed: return competitionTopicCardC(kGreen);
        }
        return {};
    }
    // The tallest of the tile, the stacked chips and the two text lines. The gap is added from the
    // second chip on: two chips 20 high give 20 + 6 + 20 = 46, which is more than the tile's 38.
    int headHeight() const {
        double chipsH = 0;
        for (const Chip& ch : chips()) chipsH += chipSize(ch).height() + (chipsH > 0 ? kChipGap : 0);
        const QFontMetricsF title(appTextTheme().bodyMedium.withWeight(QFont::ExtraBold).font());
        const QFontMetricsF small(appTextTheme().bodySmall.font());
        return int(std::ceil(std::max({double(kTile), chipsH, title.height() + 2 + small.height()})));
    }
    // Includes the gap above the box, and is 0 without a mark so that the card closes up.
    // paintEvent builds its box from the same terms: with a text height of 18 this is 10 + 18 + 14
    // = 42.
    int resultHeight() const {
        if (!card_->topic_.mark) return 0;
        const QFontMetricsF fm(appTextTheme().bodySmall.withWeight(QFont::DemiBold).font());
        return kResultGap + int(std::ceil(std::max(double(kResultIcon), fm.height()) + 2 * kResultPadV));
    }
    int progressHeight() const {
        const QFontMetricsF fm(appTextTheme().labelSmall.withWeight(QFont::Bold).font());
        return int(std::ceil(std::max(double(kCompetitionTopicCardBarHeight), fm.height()))) + resultHeight();
    }
    // The fixed parts add up to 14 + 12 + 10 + 32 + 12 = 80, to which come the head and the
    // progress with its result. A new row in paintEvent must be added here too, or it will run
    // into the footer.
    int totalHeight() const { return kCompetitionTopicCardPadTop + headHeight() + kAfterHead + progressHeight() + kAfterProgress + kFooterHeight + kCompetitionTopicCardPadBottom; }
    // Measured from the bottom edge of the widget, so it is right only after the geometry has been
    // set; layoutChildren sets that first.
    QRectF footerRect() const {
        return QRectF(kCompetitionTopicCardPadSide, height() - kCompetitionTopicCardPadBottom - kFooterHeight, width() - 2 * kCompetitionTopicCardPadSide, kFooterHeight);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        setFocus(Qt::MouseFocusReason);
        // Opens the goal on the press and returns before pressed_ is set, so the release that
        // follows does not open the journey.
        if (e->button() == Qt::RightButton) {
            if (card_->actions_.goal) card_->actions_.goal();
            return;
        }
        if (e->button() != Qt::LeftButton) return;
        pressed_ = true;
        longPressed_ = false;
        longPress_.start();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        longPress_.stop();
        const bool wasPressed = pressed_;
        pressed_ = false;
        update();
        // A click counts when it began here with the left button, was not used up by a long press
        // and ends inside. Dragging out before letting go cancels it. The callback comes last,
        // after the pressed state has been cleared.
        if (e->button() == Qt::LeftButton && wasPressed && !longPressed_ && rect().contains(e->position().toPoint()) &&
            card_->actions_.journey)
            card_->actions_.journey();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            if (card_->actions_.journey) card_->actions_.journey();
            return;
        }
        // The keyboard's way to the goal, matching the right button and the long press; Enter and
        // Space above match the click.
        if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() & Qt::ShiftModifier)) {
            if (card_->actions_.goal) card_->actions_.goal();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override;

private:
    CompetitionTopicCard* card_;
    QTimer longPress_;
    bool pressed_ = false;
    bool longPressed_ = false;
};

void TopicUpperPart::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const CompetitionTopicState& s = card_->topic_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (pressed_) p.fillRect(rect(), fadedBy(card_->accent(), 0.05));
    if (hasFocus()) {
        p.setPen(QPen(fadedBy(card_->deepAccent(), 0.7), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kCardRadius - 3, kCardRadius - 3);
    }
    const double inner = width() - 2 * kCompetitionTopicCardPadSide;
    // Turns an offset from the reading start and a width into a left edge. For the 38 wide tile on
    // a card 360 wide, left-to-right gives 14 and right-to-left gives 360 − 14 − 38 = 308.
    auto atStart = [&](double x, double w) { return rtl ? width() - kCompetitionTopicCardPadSide - x - w : kCompetitionTopicCardPadSide + x; };
    const int headH = headHeight();
    double y = kCompetitionTopicCardPadTop;
    // The icon tile.
    const QRectF tile(atStart(0, kTile), y, kTile, kTile);
    const bool cert = s.certificate.has_value();
    // A topic with a certificate turns green here and in the tile's gradient, whatever accent its
    // title would give.
    const QColor shadow = fadedBy(cert ? competitionTopicCardC(kGreen) : card_->accent(), kTileShadowAlpha);
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(shadow, 0.3));
        p.drawRoundedRect(tile.translated(0, 3).adjusted(-i, -i + 1, i, i), kTileRadius + i, kTileRadius + i);
    }
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, cert ? competitionTopicCardC(kDoneFrom) : card_->accent());
    g.setColorAt(1, cert ? competitionTopicCardC(kDoneTo) : card_->deepAccent());
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    platform::SvgIcon::paint(p, appIconPath(card_->iconName()), Qt::white,
                             QRectF(tile.center() - QPointF(kTileIcon / 2.0, kTileIcon / 2.0), QSizeF(kTileIcon, kTileIcon)));
    // The chips at the end.
    const std::vector<Chip> list = chips();
    double chipsW = 0;
    // The widest chip sets the space kept free for all of them, so the title has one straight edge
    // beside the stack.
    for (const Chip& ch : list) chipsW = std::max(chipsW, chipSize(ch).width());
    double cy = y;
    for (const Chip& ch : list) {
        const QSizeF cs = chipSize(ch);
        // The end side is the left edge for right-to-left text. Each chip keeps its own width and
        // lines up with that edge.
        const QRectF box(rtl ? kCompetitionTopicCardPadSide : width() - kCompetitionTopicCardPadSide - cs.width(), cy, cs.width(), cs.height());
        paintChip(p, box, ch, rtl);
        cy += cs.height() + kChipGap;
    }
    // The title and the count between them.
    const double textX = kTile + kTileGap;
    // On a card 360 wide the inner width is 332; with chips 80 wide the text gets 332 − 50 − 88 =
    // 194. A negative result becomes 0, and the title is then elided.
    const double textW = std::max(0.0, inner - textX - (chipsW > 0 ? chipsW + kChipsGap : 0));
    const QFont titleFont = t.textTheme.bodyMedium.withWeight(QFont::ExtraBold).font();
    const QFont smallFont = t.textTheme.bodySmall.font();
    const QFontMetricsF tf(titleFont), sf(smallFont);
    const double blockH = tf.height() + 2 + sf.height();
    // Centres the title and the count as one block in the head, which can be higher than the tile
    // when two chips are stacked.
    double ty = y + (std::max(double(kTile), double(headH)) - blockH) / 2;
    ty = std::max(ty, y);
    // The side is chosen by hand from the direction, so AlignAbsolute is needed to keep Qt from
    // mirroring it again.
    QTextOption o(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    o.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    o.setWrapMode(QTextOption::NoWrap);
    p.setFont(titleFont);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(atStart(textX, textW), ty, textW, tf.height()), tf.elidedText(s.title, Qt::ElideRight, textW), o, layoutDirection());
    p.setFont(smallFont);
    p.setPen(t.colorScheme.onSurfaceVariant);
    drawPageText(p, QRectF(atStart(textX, textW), ty + tf.height() + 2, textW, sf.height()),
                 arabicCount(s.total, nouns::root()), o, layoutDirection());
    y += headH + kAfterHead;
    // The progress row: the bar, then the text at the end.
    const bool complete = s.isComplete();
    const QFont pf = t.textTheme.labelSmall.withWeight(QFont::Bold).font();
    const QFontMetricsF pfm(pf);
    const QString ptext = card_->progressText();
    const double ptw = pfm.horizontalAdvance(ptext) + 2;
    const double rowH = std::max(double(kCompetitionTopicCardBarHeight), pfm.height());
    // The text is measured anew on every paint and its percentage runs up during the animation, so
    // the track gets a little shorter when 9% becomes 10%.
    const double barW = std::max(0.0, inner - ptw - kBarTextGap);
    const QRectF bar(atStart(0, barW), y + (rowH - kCompetitionTopicCardBarHeight) / 2, barW, kCompetitionTopicCardBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(fadedBy(card_->accent(), kTrackAlpha));
    p.drawRoundedRect(bar, kBarRadius, kBarRadius);
    // Uses the animated share and not the final one; the tween changes it and repaints this part.
    const double fillW = bar.width() * card_->shown_;
    if (fillW > 0) {
        // Grows from the reading start. The gradient below spans the whole track and not the fill,
        // so a part-filled bar shows just its part of the colours.
        const QRectF fill(rtl ? bar.right() - fillW : bar.left(), bar.top(), fillW, bar.height());
        // Decided by the state and not by the animated share, so a finished topic is green from
        // the first frame.
        if (complete) {
            p.setBrush(competitionTopicCardC(kGreen));
        } else {
            // Left to right whatever the reading direction.
            QLinearGradient lg(bar.left(), 0, bar.right(), 0);
            lg.setColorAt(0, card_->accent());
            lg.setColorAt(1, card_->deepAccent());
            p.setBrush(lg);
        }
        p.drawRoundedRect(fill, kBarRadius, kBarRadius);
    }
    p.setFont(pf);
    p.setPen(complete ? competitionTopicCardC(kGreen) : card_->deepAccent());
    QTextOption po(Qt::AlignCenter);
    // Forced left to right, so that the percent sign, the dot and the slash keep their order
    // inside the right-to-left card.
    po.setTextDirection(Qt::LeftToRight);
    drawPageText(p, QRectF(atStart(inner - ptw, ptw), y, ptw, rowH), ptext, po, layoutDirection());
    y += rowH;
    // The result of the last exam.
    if (s.mark) {
        // This block must take exactly the height that resultHeight reports, or the footer no
        // longer fits below it.
        y += kResultGap;
        // The same comparison as in stage, so the colour of this box agrees with the chip.
        const bool pass = *s.mark >= kCompetitionPassMark;
        const QColor rc = pass ? competitionTopicCardC(kGreen) : t.colorScheme.error;
        const QFont rf = t.textTheme.bodySmall.withWeight(QFont::DemiBold).font();
        const QFontMetricsF rfm(rf);
        const double boxH = std::max(double(kResultIcon), rfm.height()) + 2 * kResultPadV;
        // Spans the full inner width and so needs no mirroring; its icon and text are placed
        // through atStart.
        const QRectF box(kCompetitionTopicCardPadSide, y, inner, boxH);
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(rc, kResultFill));
        p.drawRoundedRect(box, kResultRadius, kResultRadius);
        const QRectF ib(atStart(kResultPadH, kResultIcon), box.center().y() - kResultIcon / 2.0, kResultIcon, kResultIcon);
        platform::SvgIcon::paint(p, appIconPath(pass ? QStringLiteral("shield-check") : QStringLiteral("info")), rc, ib);
        const double tx = kResultPadH + kResultIcon + 6;
        const double tw = std::max(0.0, inner - tx - kResultPadH);
        p.setFont(rf);
        p.setPen(rc);
        drawPageText(p, QRectF(atStart(tx, tw), box.top(), tw, box.height()), rfm.elidedText(card_->resultText(), Qt::ElideRight, tw), o, layoutDirection());
    }
    // The journey affordance at the end of the footer.
    const QRectF footer = footerRect();
    const QFont af = t.textTheme.labelMedium.withWeight(QFont::Bold).font();
    const QFontMetricsF afm(af);
    const QString atext = card_->affordanceText();
    const double aw = afm.horizontalAdvance(atext);
    // The label, a gap of 4 and the chevron are measured together so that the group ends at the
    // footer's edge. The other end of the footer belongs to the goal button.
    const double total = aw + 4 + kAffordanceIcon;
    const double ax = rtl ? footer.left() : footer.right() - total;
    // Reading order: the label, then the chevron pointing forward.
    const QRectF chevron(rtl ? ax : ax + aw + 4, footer.center().y() - kAffordanceIcon / 2.0, kAffordanceIcon, kAffordanceIcon);
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")),
                             card_->deepAccent(), chevron);
    p.setFont(af);
    p.setPen(card_->deepAccent());
    drawPageText(p, QRectF(rtl ? ax + kAffordanceIcon + 4 : ax, footer.top(), aw + 1, footer.height()), atext, o, layoutDirection());
}

// --- the goal button -------------------------------------------------------------------------

namespace {
KitButton* newGoalButton(bool hasGoal, QColor deep, QWidget* parent) {
    // Made as high as the footer, into which layoutChildren puts it. The look depends on the
    // button's state: focus gives the stronger wash of 0.14, press or hover 0.08, and otherwise
    // there is none. The colour is captured by value, so the style does not depend on the card.
    KitButton::Style style{.radius = 8,
                           .look = [deep](const ThemeData&, const KitButton::State& s) {
                               KitButton::Look look{.ink = deep};
                               if (s.pressed || s.focused || s.hovered) look.wash = fadedBy(deep, s.focused ? 0.14 : 0.08);
                               return look;
                           },
                           .font = appTextTheme().labelMedium.withWeight(QFont::Bold).font(),
                           .iconSize = 16,
                           .iconGap = 4,
                           .iconLeads = true,
                           .padding = QMargins(8, 0, 8, 0),
                           .height = kFooterHeight,
                           .focus = Qt::StrongFocus};
    auto* button = new KitButton(std::move(style), hasGoal ? QStringLiteral("تعديل الهدف") : QStringLiteral("اجعله هدفاً"),
                                 hasGoal ? QStringLiteral("pencil") : QStringLiteral("target"), parent);
    button->setObjectName(QStringLiteral("topic.goal"));
    button->setAccessibleName(button->text());
    return button;
}
}  // namespace

// --- the card --------------------------------------------------------------------------------

CompetitionTopicCard::CompetitionTopicCard(CompetitionTopicState topic, std::optional<GroupModel> goal, Actions actions,
                                           bool showGoalButton, QWidget* parent)
    : QWidget(parent), topic_(std::move(topic)), goal_(std::move(goal)), actions_(std::move(actions)), showGoalButton_(showGoalButton) {
    setObjectName(QStringLiteral("topic.card.%1").arg(topic_.id));
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this, [this] { update(); });
    // Needs topic_, goal_ and actions_, which the initialiser list has filled by now.
    upper_ = new TopicUpperPart(this);
    if (showGoalButton_) {
        // A child of the upper part and not of the card, so it lies above the clickable area and a
        // left click on it does not open the journey. Its label is chosen here once, from whether
        // a goal was given.
        auto* gb = newGoalButton(goal_.has_value(), deepAccent(), upper_);
        connect(gb, &QAbstractButton::clicked, this, [this] {
            if (actions_.goal) actions_.goal();
        });
        goalButton_ = gb;
    }
    const bool hasMark = topic_.mark.has_value();
    // Enabled by learning progress alone, so a topic that already has a mark can be retaken under
    // the other label. The initialiser is positional and must follow the order of the fields in
    // Spec.
    exam_ = new CompetitionCardActionButton(
        {QStringLiteral("list-checks"), hasMark ? QStringLiteral("إعادة الاختبار") : QStringLiteral("الاختبار النهائي"),
         topic_.isComplete(), false, false, false, accent(), deepAccent(), QStringLiteral("أكمل تعلّم كل الجذور لفتح الاختبار")},
        [this] {
            if (actions_.exam) actions_.exam();
        },
        this);
    exam_->setObjectName(QStringLiteral("topic.exam"));
    const bool cert = topic_.certificate.has_value();
    const bool can = topic_.canGetLicense();
    // Enabled when a certificate exists or can be obtained, and the same action serves both cases.
    // The hint is read out or shown while neither holds.
    certificate_ = new CompetitionCardActionButton(
        {cert ? QStringLiteral("certificate") : QStringLiteral("badge"),
         cert ? QStringLiteral("عرض الشهادة") : QStringLiteral("احصل على الشهادة"), cert || can, true, cert, !cert && can, accent(),
         deepAccent(), QStringLiteral("اجتز الاختبار بنسبة ٨٠٪ أو أكثر")},
        [this] {
            if (actions_.certificate) actions_.certificate();
        },
        this);
    certificate_->setObjectName(QStringLiteral("topic.certificate"));
    // The first paint starts at 0 and animates: until shown, the full value is what is read.
    shown_ = AppTheme::instance().reduceMotion.peek() ? topic_.learnProgress() : 0;
}

QColor CompetitionTopicCard::accent() const { return competitionTopicCardC(topic_.isThematic() ? kThematicAccent : kAccent); }
QColor CompetitionTopicCard::deepAccent() const { return competitionTopicCardC(topic_.isThematic() ? kThematicDeep : kDeep); }

// Used for both the tile and the watermark. A certificate goes before the thematic icon.
QString CompetitionTopicCard::iconName() const {
    if (topic_.certificate) return QStringLiteral("badge");
    return topic_.isThematic() ? QStringLiteral("sparkles") : QStringLiteral("trophy");
}

// The percentage follows the animation while the counts are final: with 3 of 12 learned it starts
// at "0% · 3/12" and ends at "25% · 3/12".
QString CompetitionTopicCard::progressText() const {
    return QString::number(std::lround(shown_ * 100)) + QStringLiteral("% · ") + QString::number(topic_.learned) +
           QStringLiteral("/") + QString::number(topic_.total);
}

QString CompetitionTopicCard::resultText() const {
    if (!topic_.mark) return {};
    // The 80 in this text and in the certificate button's hint is written out, not taken from
    // kCompetitionPassMark, so all three must change together.
    if (*topic_.mark < kCompetitionPassMark)
        return QStringLiteral("نتيجتك ") + QString::number(*topic_.mark) + QStringLiteral("% — تحتاج ٨٠٪ للنجاح");
    return QStringLiteral("نتيجة الاختبار: ") + QString::number(*topic_.mark) + QStringLiteral("%");
}

QStringList CompetitionTopicCard::chipTexts() const {
    QStringList out;
    // The cast holds because the constructor puts a TopicUpperPart into upper_. The same goes for
    // the casts in upperHeight and layoutChildren.
    for (const Chip& ch : static_cast<TopicUpperPart*>(upper_)->chips()) out << ch.text;
    return out;
}

QString CompetitionTopicCard::affordanceText() const {
    return topic_.isComplete() ? QStringLiteral("مراجعة الجذور") : QStringLiteral("ابدأ التعلّم");
}

int CompetitionTopicCard::upperHeight() const { return static_cast<TopicUpperPart*>(upper_)->totalHeight(); }

// The width plays no part because the texts are elided and do not wrap. Below the upper part come
// 1 for the divider, 10 + 44 + 12 for the actions and 4 for the shadow, 71 in all.
int CompetitionTopicCard::heightForWidth(int) const { return upperHeight() + 1 + kActionsTop + kActionHeight + kActionsBottom + kShadowDrop; }
QSize CompetitionTopicCard::sizeHint() const { return {360, heightForWidth(360)}; }

void CompetitionTopicCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The progress runs up on the first show only; a card that is hidden and shown again keeps the
    // value it has.
    if (started_) return;
    started_ = true;
    const double target = topic_.learnProgress();
    if (AppTheme::instance().reduceMotion.peek()) {
        shown_ = target;
        upper_->update();
        return;
    }
    // Repaints the upper part and not the whole card, since the bar and the percentage are both
    // painted there.
    progressTween_.run(platform::Tween{shown_, target, kProgressMs, platform::Curves::easeOutCubic}, [this](double v) {
        shown_ = v;
        upper_->update();
    });
}

void CompetitionTopicCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutChildren();
}

void CompetitionTopicCard::layoutChildren() {
    const int w = width();
    const int uh = upperHeight();
    // Must come before the goal button is placed, because footerRect reads the upper part's new
    // size.
    upper_->setGeometry(0, 0, w, uh);
    if (goalButton_) {
        const QRectF f = static_cast<TopicUpperPart*>(upper_)->footerRect();
        const QSize s = goalButton_->sizeHint();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // At the reading start of the footer, opposite the journey label. QRectF::right is the
        // true edge, so the button's width can be taken straight off it.
        goalButton_->setGeometry(rtl ? int(f.right()) - s.width() : int(f.left()), int(f.top()), s.width(), int(f.height()));
    }
    const int y = uh + 1 + kActionsTop;
    // For a width of 360 this is (360 − 24 − 10) / 2 = 163. Right-to-left then puts the exam at
    // 360 − 12 − 163 = 185 and the certificate at 12, with the gap of 10 between them.
    const int bw = (w - 2 * kActionsSide - kActionsGap) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The exam first in reading order, then the certificate.
    const int first = rtl ? w - kActionsSide - bw : kActionsSide;
    const int second = rtl ? kActionsSide : kActionsSide + bw + kActionsGap;
    exam_->setGeometry(first, y, bw, kActionHeight);
    certificate_->setGeometry(second, y, bw, kActionHeight);
}

void CompetitionTopicCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1 - kShadowDrop);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    // Drawn before the surface, which covers the middle of these layers and leaves just their rims
    // as the shadow.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(accent(), kCardShadow * 0.3));
        p.drawRoundedRect(card.translated(0, kShadowDrop * 0.6).adjusted(-i * 0.5, 0, i * 0.5, i), kCardRadius + i, kCardRadius + i);
    }
    p.fillPath(shape, t.colorScheme.surface);
    // The clip cuts the watermark at the rounded card edge. It has to be lifted again before the
    // border, which would otherwise lose the half of its line that lies outside the shape.
    p.save();
    p.setClipPath(shape);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF mark(rtl ? card.left() - kWatermarkOutEnd : card.right() + kWatermarkOutEnd - kWatermark,
                      card.bottom() + kWatermarkOutBottom - kWatermark, kWatermark, kWatermark);
    platform::SvgIcon::paint(p, appIconPath(iconName()), fadedBy(accent(), kWatermarkAlpha), mark);
    p.restore();
    // The divider between the upper part and the actions.
    const double y = upperHeight() + 0.5;
    p.setPen(QPen(fadedBy(t.colorScheme.outlineVariant, kDividerAlpha), 1));
    p.drawLine(QPointF(card.left(), y), QPointF(card.right(), y));
    // The border comes last, so that it lies over the watermark and the ends of the divider.
    p.setPen(QPen(fadedBy(accent(), kCardBorder), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

}  // namespace app
