/*
 * Turns a competition into a scrolling page that is built anew, not patched, when its data or its
 * width class changes. The screen keeps the topics; rebuild combines them with the list's width
 * and the group service's goals and replaces the whole content. Resizes arrive through the
 * viewport's event filter, and followWidth decides whether a breakpoint was crossed. Card presses
 * start coroutines that open other screens or sheets and, where something may have changed, reload
 * from the services and end in rebuild. They watch the screen through a QPointer, since it may be
 * gone when they resume.
 */
#include "app/presentation/competition/competition.screen.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/competition/competition.open.h"
#include "app/presentation/competition/competition_exam.screen.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/groups/groups.open.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/navigation/nav.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The list
constexpr int kListMax = 600;
constexpr int kGridMax = 1100;
constexpr int kPadSide = 16, kPadTop = 8, kPadBottom = 24;
constexpr int kCardGap = 14;
constexpr int kAfterHeader = 20;
constexpr int kHeadingPillGap = 8;
constexpr int kAfterHeading = 12;
constexpr QRgb kPillText = 0xFFE65100;
constexpr QRgb kPillGround = 0xFFFFB300;
constexpr double kPillAlpha = 0.13;
constexpr int kEmptyGap = 48;
// The header
constexpr double kHeaderRadius = 18;
constexpr double kHeaderBorder = 1.2;
constexpr int kHeaderShadowDrop = 8;
constexpr double kTrophyMark = 120;
constexpr double kTrophyOutEnd = 18, kTrophyOutBottom = 24;
constexpr double kBandHeight = 8;
constexpr double kFrameSide = 7, kFrameTop = 8, kFrameBottom = 7;
constexpr double kFrameRadius = 12;
constexpr double kDiamondInset = 7;
constexpr double kInnerH = 18, kInnerV = 16;
constexpr double kSeal = 78;
constexpr double kSealIcon = 26;
constexpr double kAfterSeal = 10;
constexpr double kAfterName = 8;
constexpr double kRuleWidth = 56;
constexpr double kAfterRule = 8;
constexpr double kAfterLine = 14;
constexpr double kRosette = 18;
constexpr double kRuleLineAlpha = 0.28;
const QString kInvite = QStringLiteral("تعلّم كل مستوى، اجتز اختباره، واحصل على شهادتك.");

QColor c(QRgb v) { return QColor::fromRgba(v); }
QFont nameFont() { return appTextTheme().titleMedium.withWeight(QFont::ExtraBold).font(); }
QFont inviteFont() { return appTextTheme().bodySmall.font(); }
QFont labelFont() { return appTextTheme().labelMedium.withWeight(QFont::ExtraBold).font(); }

double textHeight(const QString& text, const QFont& font, double width, double lineHeight = 1.0) {
    const QFontMetricsF fm(font);
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const int lines = std::max(1, int(std::round(r.height() / fm.lineSpacing())));
    return lines * fm.height() * lineHeight;
}

// The pill with the number of topics.
class CountPill : public QWidget {
public:
    // The size is fixed from the text here, 8 spare at either side and 2 above and below, so a new
    // count needs a new pill. The font must stay the one paintEvent uses, or the digits will not
    // fit the measured width.
    explicit CountPill(int n) : text_(QString::number(n)) {
        setObjectName(QStringLiteral("competition.count"));
        setAccessibleName(text_);
        const QFontMetrics fm(appTextTheme().labelSmall.withWeight(QFont::ExtraBold).font());
        setFixedSize(fm.horizontalAdvance(text_) + 16, fm.height() + 4);
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(c(kPillGround), kPillAlpha));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(appTextTheme().labelSmall.withWeight(QFont::ExtraBold).font());
        p.setPen(c(kPillText));
        drawPageText(p, rect(), Qt::AlignCenter, text_, layoutDirection());
    }

private:
    QString text_;
};

}  // namespace

QString competitionCertificatesLabel(int n) {
    // Zero and negative counts are settled here, so arabicCount gets 1 or more.
    if (n <= 0) return QStringLiteral("لا شهادات بعد");
    return arabicCount(n, nouns::certificate());
}

std::optional<GroupModel> competitionGoalFor(const CompetitionTopicState& topic, const QList<GroupModel>& groups) {
    for (const GroupModel& g : groups) {
        // An unset isGoal counts as false and an unset type matches nothing, so half-filled groups
        // are passed over.
        if (!g.isGoal.value_or(false) || g.type.value_or(QString()) != QLatin1String("topic")) continue;
        // Either match is enough and the first group wins, so an earlier group with the same title
        // comes before a later one with the right id.
        if (g.typeId == topic.id || g.name.value_or(QString()).trimmed() == topic.title.trimmed()) return g;
    }
    return std::nullopt;
}

// Opaque FFB300 becomes "ffffb300". The number is not padded, so an alpha below 16 gives fewer
// than eight digits.
QString competitionGoalColorText(const QColor& color) { return QString::number(quint32(color.rgba()), 16); }

// --- the header ------------------------------------------------------------------------------

CompetitionHeader::CompetitionHeader(QString name, int certificates, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), certificates_(certificates) {
    setObjectName(QStringLiteral("competition.header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The name and the count are painted, not held in child labels, so assistive tools can read
    // them only from here.
    setAccessibleName(name_ + QStringLiteral("، ") + certificatesText());
    onThemeChanged(this, [this] { update(); });
}

// Adds up the same column that paintEvent walks down; a gap changed in one must be changed in the
// other, or the text leaves the frame. The fixed parts come to 183, to which are added the name,
// the invitation and the taller of the rosette and its label. The floor of 40 keeps a usable
// wrapping width when the header is very narrow.
int CompetitionHeader::heightForWidth(int w) const {
    const double inner = std::max(40.0, w - 2 * kFrameSide - 2 * kInnerH);
    const double h = kBandHeight + kFrameTop + kInnerV + kSeal + kAfterSeal + textHeight(name_, nameFont(), inner) + kAfterName + 2 +
                     kAfterRule + textHeight(kInvite, inviteFont(), inner, 1.4) + kAfterLine +
                     std::max(kRosette, QFontMetricsF(labelFont()).height()) + kInnerV + kFrameBottom + kHeaderShadowDrop;
    return int(std::ceil(h));
}

QSize CompetitionHeader::sizeHint() const { return {560, heightForWidth(560)}; }

void CompetitionHeader::paintEvent(QPaintEvent*) {
    const CertPaper paper = CertPaper::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The inset of 1 leaves room for the outer half of the 1.2 border, which is stroked along the
    // card's edge. The bottom also gives up 8 for the shadow.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1 - kHeaderShadowDrop);
    QPainterPath shape;
    shape.addRoundedRect(card, kHeaderRadius, kHeaderRadius);
    // The shadow: offset 8 down, a blur of about 18.
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Six translucent layers add up, darkest where they overlap near the card. The first is
        // the largest, 8 down and 3.6 wider at each side; the last is about 1.3 down and 0.6
        // wider.
        p.setBrush(fadedBy(paper.shadow(), 0.22));
        p.drawRoundedRect(card.translated(0, kHeaderShadowDrop * i / 6.0).adjusted(-i * 0.6, 0, i * 0.6, 0), kHeaderRadius + i,
                          kHeaderRadius + i);
    }
    QLinearGradient ground(card.topRight(), card.bottomLeft());
    ground.setColorAt(0, paper.groundFrom());
    ground.setColorAt(1, paper.groundTo());
    p.fillPath(shape, ground);
    p.save();
    // The clip cuts the trophy and the band to the rounded card. It must be undone by restore
    // before the border is stroked, or the border would lose its outer half.
    p.setClipPath(shape);
    // The trophy hangs 18 past the trailing edge and 24 below the card, so 102 by 96 of its 120
    // square lies within the card's bounds. Trailing means left in a right-to-left layout.
    const QRectF mark(rtl ? card.left() - kTrophyOutEnd : card.right() + kTrophyOutEnd - kTrophyMark,
                      card.bottom() + kTrophyOutBottom - kTrophyMark, kTrophyMark, kTrophyMark);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("trophy")), paper.watermark(), mark);
    CertArt::paintTriBar(p, QRectF(card.left(), card.top(), card.width(), kBandHeight), kHeaderRadius, layoutDirection());
    p.restore();
    // The inner frame and its diamonds.
    const QRectF frame = QRectF(card.left() + kFrameSide, card.top() + kBandHeight + kFrameTop, card.width() - 2 * kFrameSide,
                                card.height() - kBandHeight - kFrameTop - kFrameBottom);
    p.setPen(QPen(paper.frame(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
    const double l = frame.left() + kDiamondInset, r = frame.right() - kDiamondInset;
    const double t = frame.top() + kDiamondInset, b = frame.bottom() - kDiamondInset;
    // Exchanging the ends mirrors the colours too: amber stays at the leading top and trailing
    // bottom corners, blue at the other two.
    const double start = rtl ? r : l, end = rtl ? l : r;
    CertArt::paintDiamond(p, QPointF(start, t), c(kCompetitionAmber));
    CertArt::paintDiamond(p, QPointF(end, t), c(kCompetitionBlue));
    CertArt::paintDiamond(p, QPointF(start, b), c(kCompetitionBlue));
    CertArt::paintDiamond(p, QPointF(end, b), c(kCompetitionAmber));
    // The column inside.
    const double innerW = frame.width() - 2 * kInnerH;
    const double x = frame.left() + kInnerH;
    // From here y is the running top of the next item; each block below draws at y and then moves
    // it on by its height and gap.
    double y = frame.top() + kInnerV;
    const QRectF seal(frame.center().x() - kSeal / 2, y, kSeal, kSeal);
    CertArt::paintSeal(p, seal);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("trophy")), Qt::white,
                             QRectF(seal.center() - QPointF(kSealIcon / 2, kSealIcon / 2), QSizeF(kSealIcon, kSealIcon)));
    y += kSeal + kAfterSeal;
    QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
    centred.setWrapMode(QTextOption::WordWrap);
    centred.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const double nameH = textHeight(name_, nameFont(), innerW);
    p.setFont(nameFont());
    p.setPen(paper.ink());
    drawPageText(p, QRectF(x, y, innerW, nameH), name_, centred, layoutDirection());
    y += nameH + kAfterName;
    CertArt::paintRule(p, QPointF(frame.center().x() - kRuleWidth / 2, y), kRuleWidth);
    // The 2 makes room for the rule itself and is counted in heightForWidth as well.
    y += 2 + kAfterRule;
    // The factor 1.4 must equal the one in heightForWidth, since it sets how far the certificates
    // row is pushed down.
    const double inviteH = textHeight(kInvite, inviteFont(), innerW, 1.4);
    p.setFont(inviteFont());
    p.setPen(paper.inkFaint());
    drawPageText(p, QRectF(x, y, innerW, inviteH), kInvite, centred, layoutDirection());
    y += inviteH + kAfterLine;
    // The certificates row: a rule, the rosette, the label, a rule.
    const QString label = certificatesText();
    const QFontMetricsF lfm(labelFont());
    const double rowH = std::max(kRosette, lfm.height());
    const double lw = lfm.horizontalAdvance(label);
    // The rosette, a gap of 6 and the label are centred as one group. With a label 100 wide the
    // group is 124, starts 62 left of the centre, and the two rules stop 10 short of it on either
    // side.
    const double middle = kRosette + 6 + lw;
    const double mStart = frame.center().x() - middle / 2;
    const double lineY = y + rowH / 2;
    p.setPen(QPen(fadedBy(paper.foil(), kRuleLineAlpha), 1));
    p.drawLine(QPointF(x, lineY), QPointF(mStart - 10, lineY));
    p.drawLine(QPointF(mStart + middle + 10, lineY), QPointF(x + innerW, lineY));
    // In a right-to-left layout the rosette moves to the right end of the group and the label
    // takes the left, so the rosette still comes first in reading order.
    const QRectF rosette(rtl ? mStart + middle - kRosette : mStart, y + (rowH - kRosette) / 2, kRosette, kRosette);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("badge")), paper.foil(), rosette);
    p.setFont(labelFont());
    p.setPen(paper.ink());
    drawPageText(p, QRectF(rtl ? mStart : mStart + kRosette + 6, y, lw + 1, rowH), Qt::AlignCenter, label, layoutDirection());
    // The border comes last so that neither the ground nor the band covers its inner half.
    p.setPen(QPen(paper.border(), kHeaderBorder));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// --- the screen ------------------------------------------------------------------------------

CompetitionScreen::CompetitionScreen(CompetitionModel competition, QWidget* parent) : QWidget(parent), name_(competition.name) {
    setObjectName(QStringLiteral("competition.screen"));
    // Set on the screen itself, whatever the application's direction; the header and other
    // children inherit it unless they set their own.
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this, [this] { update(); });
    for (const CompetitionTopic& t : competition.topics) topics_ << CompetitionTopicState::from(t);
    auto* col = cardColumn(this, {}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("المسابقة")));
    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("competition.scroll"));
    // The viewport and the content are made transparent so that the ground filled in paintEvent
    // shows through them.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    col->addWidget(scroll_, 1);
    // The filter goes in before the first build. That build runs before the layout has given the
    // list its real width, and the resize that follows lets followWidth correct it.
    scroll_->viewport()->installEventFilter(this);
    rebuild();
}

// Searches the present content, so the pointers hold only until the next rebuild, which destroys
// these cards.
QList<CompetitionTopicCard*> CompetitionScreen::cards() const {
    return content_ ? content_->findChildren<CompetitionTopicCard*>() : QList<CompetitionTopicCard*>();
}

int CompetitionScreen::licensesEarned() const {
    return int(std::count_if(topics_.begin(), topics_.end(), [](const CompetitionTopicState& t) { return t.certificate.has_value(); }));
}

// Goals are not stored with the topics but looked up from the group service, so after the groups
// reload a rebuild is enough to bring the cards up to date. Without the service there is simply no
// goal.
std::optional<GroupModel> CompetitionScreen::goalForTopic(const CompetitionTopicState& topic) const {
    auto* groups = platform::tryFind<GroupService>();
    if (!groups) return std::nullopt;
    return competitionGoalFor(topic, groups->groups.peek());
}

void CompetitionScreen::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

bool CompetitionScreen::eventFilter(QObject* watched, QEvent* e) {
    // The layout follows the list's own width, known once the scroll area has been resized.
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize) followWidth();
    // The resize is only observed; the base class lets it through so that the viewport still
    // handles it.
    return QWidget::eventFilter(watched, e);
}

void CompetitionScreen::followWidth() {
    // Measured on the scroll area, not its viewport, so a scroll bar that appears or goes after a
    // rebuild cannot tip the width over a breakpoint and cause another.
    const int w = scroll_->width();
    const bool grid = w >= kGridFrom;
    const bool goals = w >= kGoalButtonsFrom;
    const bool builtGoals = builtWidth_ >= kGoalButtonsFrom;
    // Widths within one class need no rebuild, since the layouts stretch. Going from 580 to 620
    // rebuilds for the goal buttons and from 880 to 920 for the grid, while 620 to 880 and 920 to
    // 1200 do not. In the grid the 600 breakpoint no longer matters.
    if (builtWidth_ < 0 || grid != grid_ || (!grid && goals != builtGoals)) rebuild();
}

void CompetitionScreen::rebuild() {
    // At least 1, so that builtWidth_ is never negative after a build; a negative value marks a
    // list not built yet.
    const int width = std::max(1, scroll_->width());
    builtWidth_ = width;
    grid_ = width >= kGridFrom;
    // Below 600 the list has no goal buttons, from 600 to 899 it has them, and from 900 the grid
    // has them too.
    const bool goalButtons = grid_ || width >= kGoalButtonsFrom;
    // Read before the old content is replaced and put back at the end, so a refresh does not throw
    // the learner to the top.
    const int scrollY = scroll_->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("competition.content"));
    auto* col = cardColumn(content, QMargins(kPadSide, kPadTop, kPadSide, kPadBottom), 0);
    // The heading: the header, "المستويات" with its pill.
    header_ = new CompetitionHeader(name_, licensesEarned());
    // In the grid the header stays at list width while the cards below it spread to the full cap.
    if (grid_) col->addWidget(new WidthLimiter(header_, kListMax));
    else col->addWidget(header_);
    col->addSpacing(kAfterHeader);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(kHeadingPillGap);
    auto* levels = textLabel(QStringLiteral("المستويات"), appTextTheme().titleSmall.withWeight(QFont::ExtraBold), TextTone::onSurface,
                             {}, false);
    heading->addWidget(levels);
    heading->addWidget(new CountPill(int(topics_.size())), 0, Qt::AlignVCenter);
    heading->addStretch(1);
    col->addLayout(heading);
    col->addSpacing(kAfterHeading);
    auto cardFor = [this, goalButtons](const CompetitionTopicState& t) {
        // The callbacks hold the screen weakly and the topic by copy, because a rebuild during a
        // press replaces both the card and the topics_ entry it came from.
        QPointer<CompetitionScreen> self(this);
        CompetitionTopicCard::Actions a;
        a.journey = [self, t] {
            // The returned task is dropped on purpose of control flow alone: a QCoro task starts
            // at once and runs on without its handle.
            if (self) self->openJourney(t);
        };
        a.goal = [self, t] {
            if (self) self->convertToGoal(t);
        };
        a.exam = [self, t] {
            if (self) self->examPressed(t);
        };
        a.certificate = [self, t] {
            if (self) self->getLicensePressed(t);
        };
        return new CompetitionTopicCard(t, goalForTopic(t), a, goalButtons);
    };
    if (topics_.isEmpty()) {
        col->addSpacing(kEmptyGap);
        auto* empty = textLabel(QStringLiteral("لا توجد مستويات متاحة حالياً"), appTextTheme().bodyMedium, TextTone::onSurfaceVariant,
                                Qt::AlignCenter);
        empty->setObjectName(QStringLiteral("competition.empty"));
        col->addWidget(empty);
        col->addSpacing(kEmptyGap);
    } else if (grid_) {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(kCardGap);
        g->setVerticalSpacing(kCardGap);
        // Fills row by row, two to a row: topic 3 lands in row 1, column 1. Top alignment keeps a
        // short card at its own height beside a taller one.
        for (int i = 0; i < topics_.size(); ++i) g->addWidget(cardFor(topics_[i]), i / 2, i % 2, Qt::AlignTop);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        col->addLayout(g);
    } else {
        for (int i = 0; i < topics_.size(); ++i) {
            if (i > 0) col->addSpacing(kCardGap);
            col->addWidget(cardFor(topics_[i]));
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    col->addStretch(1);
    // The caps concern the cards alone, so the side padding inside content is added back: 1100 +
    // 32 = 1132 for the grid, 600 + 32 = 632 for the list.
    QWidget* capped = new WidthLimiter(content, grid_ ? kGridMax + 2 * kPadSide : kListMax + 2 * kPadSide);
    // QScrollArea owns its widget and deletes the previous one here, with the old header and
    // cards. header_ already points to the new header by now.
    scroll_->setWidget(capped);
    content_ = capped;
    scroll_->verticalScrollBar()->setValue(scrollY);
}

void CompetitionScreen::syncFromController() {
    auto* competitions = platform::tryFind<CompetitionService>();
    // With no competition held the present topics stay on screen, instead of giving way to the
    // empty message.
    if (!competitions || !competitions->competition.peek()) return;
    topics_.clear();
    for (const CompetitionTopic& t : competitions->competition.peek()->topics) topics_ << CompetitionTopicState::from(t);
    rebuild();
}

QCoro::Task<> CompetitionScreen::refresh() {
    QPointer<CompetitionScreen> self(this);
    // The shared pointer keeps the service alive through the load, while the screen is held weakly
    // and checked again afterwards.
    std::shared_ptr<CompetitionService> competitions = platform::tryFindShared<CompetitionService>();
    if (!competitions) co_return;
    QCoro::Task<> loading = competitions->loadCompetition();
    co_await std::move(loading);
    if (self) self->syncFromController();
}

QCoro::Task<> CompetitionScreen::openJourney(CompetitionTopicState topic) {
    QPointer<CompetitionScreen> self(this);
    // The journey gets this callback to run on return, perhaps after the screen is gone. The
    // captured self lives in the closure, not in the callback's coroutine frame, so it is used
    // before the await and not after.
    std::function<QCoro::Task<>()> onReturn = [self]() -> QCoro::Task<> {
        if (!self) co_return;
        QCoro::Task<> refreshing = self->refresh();
        co_await std::move(refreshing);
    };
    QCoro::Task<> opening = openLearningJourneyWithRootsAsync(topic.title, topic.roots, onReturn);
    co_await std::move(opening);
}

QCoro::Task<> CompetitionScreen::convertToGoal(CompetitionTopicState topic) {
    QPointer<CompetitionScreen> self(this);
    Haptics::mediumImpact();
    const std::optional<GroupModel> goal = goalForTopic(topic);
    // A topic that already has a goal opens it for editing with its colour as text; otherwise the
    // sheet starts a new goal tied to the topic's id and title.
    const GroupSheetOptions o = goal ? GroupSheetOptions::editing(*goal, competitionGoalColorText(goal->color))
                                     : GroupSheetOptions{.competitionGoalTopic = std::make_pair(topic.id, topic.title), .isGoal = true};
    QCoro::Task<bool> showing = showGroupSheet(o);
    const bool changed = co_await std::move(showing);
    if (!changed) co_return;
    std::shared_ptr<GroupService> groups = platform::tryFindShared<GroupService>();
    if (!groups) co_return;
    // The new goal reaches the cards through the group service, so the groups are loaded first and
    // the list rebuilt after. The topics themselves have not changed and are not reloaded.
    QCoro::Task<> fetching = groups->loadGroups();
    co_await std::move(fetching);
    if (self) self->rebuild();
}

QCoro::Task<> CompetitionScreen::examPressed(CompetitionTopicState topic) {
    // Checked here as well as wherever the button is drawn, so an unfinished topic cannot reach
    // the exam by a direct call.
    if (!topic.isComplete()) co_return;
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    QPointer<CompetitionScreen> self(this);
    platform::Page page;
    page.name = QStringLiteral("/competition-exam");
    page.screen = [id = topic.id, title = topic.title] { return new CompetitionExamScreen(id, title); };
    QCoro::Task<QVariant> shown = nav->pushPage(page);
    co_await std::move(shown);
    // The screen may have been destroyed while the exam page was open, and refresh is a member
    // call, so this check must come first. The page's result is not looked at: the reload happens
    // whether or not the exam was passed.
    if (!self) co_return;
    QCoro::Task<> refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> CompetitionScreen::getLicensePressed(CompetitionTopicState topic) {
    QPointer<CompetitionScreen> self(this);
    // An issued certificate takes precedence over the attempt: it is opened as it is, with no new
    // request and no reload.
    if (topic.certificate) {
        QCoro::Task<> opening = openCertificateViewer(*topic.certificate);
        co_await std::move(opening);
        co_return;
    }
    if (!topic.attemptId) co_return;
    QCoro::Task<std::optional<CompetitionCertificate>> flow = runGetCertificateFlow(*topic.attemptId);
    const std::optional<CompetitionCertificate> issued = co_await std::move(flow);
    // The flow has already reloaded the competition in the service, so copying it from there is
    // enough and a second load is avoided.
    if (issued && self) self->syncFromController();
}

// The colour is read at each paint, so the update() tied to theme changes in the constructor is
// enough to recolour the page.
void CompetitionScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::of(this).appColors.surfaceSoft);
}

}  // namespace app
