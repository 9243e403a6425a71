/*
 * Builds the screens that follow a turn and end the game: the round end with its four figures and
 * cards, the list of played roots, and the final standings. Each view receives its data and
 * callbacks through its constructor, builds its children there, and hands button presses back
 * through those callbacks. The shared pieces are the tinted box, the transparent scroll area and
 * the label helper. Two parts change after construction: the round end lays its cards out again
 * when the orientation flips, and a team row can be given a new standing, which it fades to.
 */
#include "app/presentation/games/guess_root/widgets/guess_root_results.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_result.sheet.h"

#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The round end
constexpr int kPortraitWidth = 560;
constexpr int kLandscapeWidth = 960;
constexpr int kPlateSize = 26;
constexpr int kPillRadius = 14;
constexpr int kPillNumber = 19;
constexpr double kPillLabel = 10.5;
constexpr int kGuessRootResultsCardRadius = 16;
constexpr int kCardGap = 8;
constexpr int kCardWidth = 150;
// The review
constexpr int kRowMinHeight = 56;
// The results
constexpr int kHeadline = 24;
constexpr int kRowGap = 10;

// The root is put in canonical form before its letters are split. Cards, review rows and
// accessible names all go through here, so they show a root the same way.
QString spaced(const QString& root) { return AppUtils::splitRootLetters(canonicalGameRoot(root)); }

// A rounded box filled and bordered in its colour.
class TintedBox : public QWidget {
public:
    TintedBox(QColor colour, double fill, double border, int radius, double width = 1)
        : colour_(colour), fill_(fill), border_(border), radius_(radius), width_(width) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(colour_, border_), width_));
        p.setBrush(withAlpha(colour_, fill_));
        // The outline is centred on the rectangle's edge, so the rectangle is pulled in by half
        // the pen width to keep the whole stroke inside the widget. A width of 1 gives an inset of
        // 0.5 on each side.
        p.drawRoundedRect(QRectF(rect()).adjusted(width_ / 2, width_ / 2, -width_ / 2, -width_ / 2), radius_, radius_);
    }

private:
    QColor colour_;
    double fill_, border_;
    int radius_;
    double width_;
};

// Green with a tick marks a guessed root, gold with an arrow one that was not. The box has no
// parent yet; the layout it is added to takes it over.
QWidget* reviewCard(const GuessRootPlay& play) {
    const QColor c = play.guessed ? kArcadeGreen : kArcadeGold;
    auto* box = new TintedBox(c, 0.10, 0.35, kGuessRootResultsCardRadius);
    auto* column = cardColumn(box, {12, 8, 12, 8}, 2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(guessRootLabel(play.guessed ? QStringLiteral("✓") : QStringLiteral("↷"), 16, QFont::Black, c));
    QLabel* root = guessRootLabel(spaced(play.root), 16, QFont::Black, Qt::white);
    root->setMinimumWidth(0);
    line->addWidget(root, 1);
    column->addLayout(line);
    if (!play.explanation.isEmpty()) {
        QLabel* meaning = guessRootLabel(play.explanation, 12, QFont::Normal, withAlpha(Qt::white, 0.6), true);
        // Caps the wrapped meaning at two lines plus 2 pixels, so a line spacing of 20 allows 42.
        // Longer text is cut off without an ellipsis.
        meaning->setMaximumHeight(QFontMetrics(meaning->font()).lineSpacing() * 2 + 2);
        column->addWidget(meaning);
    }
    return box;
}

// Scrolls along one axis and keeps the other scroll bar off. The content must already have its
// layout when it is passed in, as QScrollArea::setWidget requires, and it belongs to the scroll
// area afterwards.
QScrollArea* clearScroll(QWidget* content, bool horizontal) {
    auto* scroll = plainScrollArea(nullptr, {.horizontal = horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff, .clearViewport = false});
    scroll->setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    // The style rule selects by object name, so the transparent background applies to the content
    // widget and does not spread to the cards, rows and buttons inside it.
    content->setObjectName(QStringLiteral("clearScrollContent"));
    content->setStyleSheet(QStringLiteral("QWidget#clearScrollContent { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

// A review row: the verdict, the root, its meaning, the mode and the team; opens the root. Painted
// whole, so that its texts keep their colours whatever style the button is given.
class ReviewRow : public QAbstractButton {
public:
    // The play is copied, so the row does not depend on the list it was built from, and the click
    // handler captures its own copy of the root. The button's text is never set because everything
    // is painted by hand, so the accessible name and description are what a screen reader gets.
    ReviewRow(const GuessRootPlay& play, QString teamName) : play_(play), team_(std::move(teamName)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(spaced(play.root));
        setAccessibleDescription(play.explanation);
        setMinimumHeight(kRowMinHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [root = play.root] { openRootDetailFromGame(root); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Must add up the same fonts and gaps as paintEvent, or the last line is clipped. The text
    // width is the row less 24 for the two side margins and 30 for the icon and its gap, so 360
    // leaves 306. The leading 8 is the 6 above the root plus the 2 before the team line, and the
    // closing 10 is the space below. The 40 floor keeps wrapping measurable in a very narrow row.
    int heightForWidth(int w) const override {
        const double text = std::max(40, w - 24 - 30);
        double h = 8 + QFontMetricsF(guessRootFont(17, QFont::Black)).height();
        if (!play_.explanation.isEmpty())
            h += std::min(QFontMetricsF(guessRootFont(12.5)).boundingRect(QRectF(0, 0, text, 1000), Qt::TextWordWrap, play_.explanation).height(),
                          2 * QFontMetricsF(guessRootFont(12.5)).lineSpacing());
        h += QFontMetricsF(guessRootFont(12, QFont::Bold)).height() + 10;
        // A play without a meaning gives a short sum, and the row then still keeps the 56 pixel
        // minimum.
        return std::max(kRowMinHeight, int(std::ceil(h)));
    }
    // 360 is only a nominal width for the hint; the layout asks heightForWidth again with the real
    // one.
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = play_.guessed ? kArcadeGreen : kArcadeGold;
        p.setPen(QPen(withAlpha(c, 0.35), 1));
        p.setBrush(withAlpha(Qt::white, isDown() ? 0.08 : 0.04));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        // The painter does not mirror coordinates, so both sides are worked out here. In a 360
        // wide row the left-to-right icon spans 12 to 32 and the text 42 to 348; right-to-left,
        // the text spans 12 to 318 and the icon 328 to 348.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const QRectF icon(rtl ? width() - 12 - 20 : 12, 10, 20, 20);
        platform::SvgIcon::paint(p, appIconPath(play_.guessed ? QStringLiteral("circle-check") : QStringLiteral("circle-minus")), c, icon);
        QRectF text(rtl ? 12 : 12 + 20 + 10, 6, width() - 24 - 30, height() - 12);
        const QFont rootFont = guessRootFont(17, QFont::Black);
        const double rh = QFontMetricsF(rootFont).height();
        p.setFont(rootFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(text.left(), text.top(), text.width(), rh), start | Qt::AlignVCenter | Qt::TextSingleLine, spaced(play_.root));
        double y = text.top() + rh;
        if (!play_.explanation.isEmpty()) {
            const QFont mf = guessRootFont(12.5);
            // The same two-line cap as in heightForWidth; change both together. Text beyond it is
            // clipped by the rectangle, and y advances by the capped height so the team line
            // follows directly.
            const double mh = std::min(QFontMetricsF(mf).boundingRect(QRectF(0, 0, text.width(), 1000), Qt::TextWordWrap, play_.explanation).height(),
                                       2 * QFontMetricsF(mf).lineSpacing());
            p.setFont(mf);
            p.setPen(withAlpha(Qt::white, 0.6));
            p.drawText(QRectF(text.left(), y, text.width(), mh), start | Qt::AlignTop | Qt::TextWordWrap, play_.explanation);
            y += mh;
        }
        const QFont tf = guessRootFont(12, QFont::Bold);
        p.setFont(tf);
        // The last line takes the team's own light colour, while the border and icon keep the
        // verdict's colour.
        p.setPen(TeamStyle::ofTeam(play_.team).light);
        p.drawText(QRectF(text.left(), y + 2, text.width(), QFontMetricsF(tf).height()), start | Qt::AlignVCenter | Qt::TextSingleLine,
                   GuessRootModeInfo::of(play_.mode).symbol + QStringLiteral(" ") + team_);
    }

private:
    GuessRootPlay play_;
    QString team_;
};

}  // namespace

// --- GuessRootTeamRow -------------------------------------------------------------------------

GuessRootTeamRow::GuessRootTeamRow(const QString& name, int score, int rank, TeamStyle style, QWidget* parent)
    : QWidget(parent), style_(style), looks_(new LookFader(this)) {
    // The layout has to exist before setStanding runs, because that method fetches it with
    // layout() and casts it without a check.
    new QHBoxLayout(this);
    setStanding(name, score, rank);
}

// Empties the row and builds its labels again, so the same method serves the first standing and
// later ones. Sizes and margins jump at once, while the painted background fades through
// highlight_.
void GuessRootTeamRow::setStanding(const QString& name, int score, int rank) {
    // Read before rank_ is overwritten: a rank of 0 means no standing has been shown yet, so the
    // first look is set without a fade.
    const bool animated = rank_ != 0;
    rank_ = rank;
    const bool top = rank == 1;
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. The widget goes immediately,
        // not through deleteLater, which holds as long as setStanding is not called from one of
        // these children's own handlers.
        delete item->widget();
        delete item;
    }
    row->setContentsMargins(14, top ? 12 : 8, 14, top ? 12 : 8);
    row->setSpacing(10);
    // Ranks 1 to 3 show a medal; for others medalOf returns an empty string and the number itself
    // is shown, so rank 4 reads 4.
    const QString medal = ResultsBoard::medalOf(rank);
    QLabel* badge = guessRootLabel(medal.isEmpty() ? QString::number(rank) : medal, top ? 26 : 20, QFont::Black, Qt::white);
    badge->setFixedWidth(top ? 40 : 34);
    badge->setAlignment(Qt::AlignCenter);
    row->addWidget(badge);
    QLabel* label = guessRootLabel(name, top ? 20 : 17, QFont::Black, style_.light);
    label->setMinimumWidth(0);
    // With the Ignored policy a long name cannot widen the row; the label takes whatever the
    // badge, score and trophy leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The name is shortened against a fixed 260 pixels, not the label's actual width, so it is not
    // recomputed when the row is resized.
    label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, 260));
    row->addWidget(label, 1);
    row->addWidget(guessRootLabel(QString::number(score), top ? 28 : 22, QFont::Black, Qt::white));
    if (top) {
        auto* trophy = new AppIcon(QStringLiteral("trophy"), 22, [](const ThemeData&) { return kArcadeGold; });
        row->addWidget(trophy);
    }
    // Uses the full name, since the visible label may hold the shortened one.
    setAccessibleName(name + QStringLiteral(" ") + QString::number(score));
    // The row's colours, border and glow move to the new standing.
    looks_->retarget(highlight_, top ? 1.0 : 0.0, kLookMs, animated);
}

void GuessRootTeamRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from 0 for an ordinary row to 1 for the leader, with the values between them seen
    // during a fade. Every colour and width below is interpolated from it.
    const double top = highlight_.at();
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The glow is a wide, faint outline drawn first, so the fill and border lie over it. It must
    // come before setBrush, because the painter has no brush yet and so leaves the inside empty.
    if (top > 0) {
        p.setPen(QPen(withAlpha(style_.light, 0.3 * top), 5));
        p.drawRoundedRect(r, 18, 18);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The gradient starts strong at the side where reading begins, so its ends swap in a
    // right-to-left layout.
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.topLeft() : r.topRight());
    g.setColorAt(0, withAlpha(style_.light, 0.14 + (0.30 - 0.14) * top));
    g.setColorAt(1, withAlpha(style_.light, 0.04));
    p.setBrush(g);
    // Halfway through a fade, at 0.5, the border has an alpha of 0.625 and a width of 1.5, and the
    // gradient starts at an alpha of 0.22.
    p.setPen(QPen(withAlpha(style_.light, 0.35 + (0.9 - 0.35) * top), 1 + top));
    p.drawRoundedRect(r, 18, 18);
}

// --- RoundEndView -----------------------------------------------------------------------------

RoundEndView::RoundEndView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
    // The inputs have been moved into in_, so everything from here on reads the member. The
    // content sits in its own widget so that resizeEvent can limit its width apart from the
    // view's.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* content = new QWidget;
    content->setMaximumWidth(kLandscapeWidth);
    outer->addWidget(content);
    content_ = content;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    QLabel* head = guessRootLabel(headline(), 14, QFont::Bold, withAlpha(Qt::white, 0.6));
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    column->addWidget(new TeamNamePlate(in_.teamName, in_.style, kPlateSize));
    // The four figures of the turn.
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    struct Stat {
        QString symbol;
        int value;
        QString label;
        QColor colour;
    };
    for (const Stat& s : {Stat{QStringLiteral("✓"), in_.correct, QStringLiteral("صحيحة"), kArcadeGreen},
                          Stat{QStringLiteral("↷"), in_.skipped, QStringLiteral("تجاوز"), kArcadeGold},
                          Stat{QStringLiteral("★"), in_.points, QStringLiteral("نقاط الجولة"), in_.style.light},
                          Stat{QStringLiteral("Σ"), in_.total, QStringLiteral("مجموع الفريق"), QColor(Qt::white)}}) {
        auto* pill = new TintedBox(s.colour, 0.12, 0.40, kPillRadius);
        auto* v = cardColumn(pill, {8, 6, 8, 6}, 0);
        QLabel* number = guessRootLabel(s.symbol + QStringLiteral(" ") + QString::number(s.value), kPillNumber, QFont::Black, s.colour);
        number->setAlignment(Qt::AlignCenter);
        QLabel* label = guessRootLabel(s.label, kPillLabel, QFont::Normal, withAlpha(Qt::white, 0.6));
        label->setAlignment(Qt::AlignCenter);
        v->addWidget(number);
        v->addWidget(label);
        // Keeps the number labels in the order correct, skipped, turn points, team total, which is
        // the order statTexts returns.
        stats_ << number;
        pills->addWidget(pill, 1);
    }
    column->addLayout(pills);
    // The turn's cards.
    if (in_.plays.isEmpty()) {
        QLabel* none = guessRootLabel(QStringLiteral("لم يظهر أي جذر في هذا الدور"), 14, QFont::Normal, withAlpha(Qt::white, 0.6));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else {
        // The host stays in the column for good and only its contents are swapped, so a change of
        // orientation leaves the cards' place in the view alone. With no plays it is not created,
        // which is why fillCards and resizeEvent test for it.
        cardsHost_ = new QWidget;
        auto* hostLayout = new QVBoxLayout(cardsHost_);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        cards_ = int(in_.plays.size());
        // The size is not known yet, so the cards start as a column; the first resize event turns
        // them into a row if the view is not upright. The host's layout must be set before this
        // call.
        fillCards(false);
        column->addWidget(cardsHost_, 1);
    }
    // The hand-over.
    const bool last = !in_.nextName;
    // The missing next name alone decides that this was the last turn. The button takes the next
    // team's colours when they are given and otherwise keeps those of the team that just played.
    const TeamStyle buttonStyle = in_.nextStyle.value_or(in_.style);
    if (last) {
        QLabel* done = guessRootLabel(QStringLiteral("انتهت كل الأدوار — حان وقت النتائج"), 15, QFont::Bold, Qt::white, true);
        done->setAlignment(Qt::AlignCenter);
        column->addWidget(done);
    } else {
        QLabel* nextLine = guessRootLabel(QStringLiteral("التالي: ") + *in_.nextName, 16, QFont::Black, buttonStyle.light);
        nextLine->setAlignment(Qt::AlignCenter);
        column->addWidget(nextLine);
        QLabel* pass = guessRootLabel(QStringLiteral("مرّروا الهاتف إليهم"), 12.5, QFont::Normal, withAlpha(Qt::white, 0.6));
        pass->setAlignment(Qt::AlignCenter);
        column->addWidget(pass);
    }
    // The next name is dereferenced only in the branch where it exists; the conditional must keep
    // guarding it.
    next_ = new GameButton(last ? QStringLiteral("النتائج") : QStringLiteral("ابدأ جولة ") + *in_.nextName, buttonStyle.palette(), false,
                           in_.next);
    next_->setObjectName(QStringLiteral("roundEndNext"));
    column->addWidget(next_, 0, Qt::AlignHCenter);
}

// Rebuilds all cards from in_.plays for the given orientation and records it in cardsLandscape_,
// which resizeEvent compares against.
void RoundEndView::fillCards(bool landscape) {
    if (!cardsHost_) return;
    cardsLandscape_ = landscape;
    QLayout* host = cardsHost_->layout();
    clearLayout(host, DroppedWidgets::leftShown);
    // A column of cards when the device stands upright, a row of 150-wide cards otherwise.
    auto* list = new QWidget;
    // The two branches create different layout types, so one is cast to the common base to give
    // the conditional a single type.
    QBoxLayout* box = landscape ? static_cast<QBoxLayout*>(new QHBoxLayout(list)) : new QVBoxLayout(list);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kCardGap);
    for (const GuessRootPlay& play : in_.plays) {
        QWidget* card = reviewCard(play);
        // Five cards in a row need 5 x 150 plus 4 gaps of 8, or 782 pixels; in a narrower view the
        // row scrolls sideways. Top alignment lets each card keep its own height, while in a
        // column the cards fill the width.
        if (landscape) card->setFixedWidth(kCardWidth);
        box->addWidget(card, 0, landscape ? Qt::AlignTop : Qt::Alignment());
    }
    // Takes up the spare room after the last card, so a few cards stay together at the start and
    // are not spread out.
    box->addStretch(1);
    host->addWidget(clearScroll(list, landscape));
}

void RoundEndView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A square view counts as landscape, because only a height greater than the width is upright.
    const bool portrait = height() > width();
    // Narrower when the device stands upright.
    content_->setMaximumWidth(portrait ? kPortraitWidth : kLandscapeWidth);
    // The two flags are equal exactly when the arrangement is wrong. At 800 by 600 with a column,
    // both are false, so a row is built; the flag is then true and further landscape resizes do
    // not rebuild the cards.
    if (cardsHost_ && cardsLandscape_ == portrait) fillCards(!portrait);
}

QString RoundEndView::headline() const { return in_.endedByClock ? QStringLiteral("انتهى الوقت!") : QStringLiteral("انتهت جذور الدور"); }

QStringList RoundEndView::statTexts() const {
    QStringList out;
    for (QLabel* l : stats_) out << l->text();
    return out;
}

// --- RootsReviewList --------------------------------------------------------------------------

RootsReviewList::RootsReviewList(QList<GuessRootPlay> plays, std::function<QString(int)> teamName, ArcadePalette palette,
                                 std::function<void()> back, QWidget* parent)
    : QWidget(parent) {
    // The list scrolls and takes the spare height while the return button stays below it, and that
    // button is added even when there are no plays.
    auto* column = cardColumn(this, {16, 12, 16, 12}, 10);
    if (plays.isEmpty()) {
        QLabel* none = guessRootLabel(QStringLiteral("لم يُلعب أي جذر"), 15, QFont::Normal, withAlpha(Qt::white, 0.6));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else {
        auto* list = new QWidget;
        auto* v = cardColumn(list, {0, 0, 0, 0}, 8);
        for (const GuessRootPlay& play : plays) {
            // Without a name function the row shows just the mode symbol, with no team name after
            // it.
            auto* row = new ReviewRow(play, teamName ? teamName(play.team) : QString());
            v->addWidget(row);
            rows_ << row;
        }
        v->addStretch(1);
        column->addWidget(clearScroll(list, false), 1);
    }
    column->addWidget(new GameButton(QStringLiteral("رجوع إلى النتائج"), palette, false, std::move(back)));
}

// --- ResultsBoard -----------------------------------------------------------------------------

QString ResultsBoard::medalOf(int rank) {
    switch (rank) {
    case 1: return QStringLiteral("🥇");
    case 2: return QStringLiteral("🥈");
    case 3: return QStringLiteral("🥉");
    default: return {};
    }
}

ResultsBoard::ResultsBoard(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
    // Everything, the buttons included, goes into one column that scrolls as a whole, so a small
    // screen can still reach the last button.
    auto* content = new QWidget;
    auto* column = cardColumn(content, {16, 12, 16, 16}, 10);
    QLabel* head = guessRootLabel(in_.headline, kHeadline, QFont::Black, Qt::white);
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    // The count of roots follows a preposition, so its noun is asked for in the genitive.
    QLabel* tally = guessRootLabel(QStringLiteral("خمّنتم ") + QString::number(in_.totalCorrect) + QStringLiteral(" من ") +
                                       arabicCount(in_.totalShown, nouns::root(), ArabicCase::genitive),
                                   14, QFont::Normal, withAlpha(Qt::white, 0.6));
    tally->setAlignment(Qt::AlignCenter);
    column->addWidget(tally);
    column->addWidget(new StarRating(in_.stars), 0, Qt::AlignHCenter);
    if (in_.isNewBest) {
        auto* badge = new TintedBox(kArcadeGold, 0.16, 0.5, 14);
        auto* h = new QHBoxLayout(badge);
        h->setContentsMargins(14, 4, 14, 4);
        h->addWidget(guessRootLabel(QStringLiteral("★ رقم قياسي جديد"), 14, QFont::Black, kArcadeGold));
        column->addWidget(badge, 0, Qt::AlignHCenter);
    }
    // The standings list sets the order of the rows, while score and rank are looked up by team
    // number. Ranks are not derived from position, so two teams that both hold rank 1 both get the
    // gold medal and the highlight. A team without an entry shows a score of 0 and is treated as
    // rank 1.
    for (int team : in_.standings) {
        auto* row = new GuessRootTeamRow(in_.teamName ? in_.teamName(team) : QString(), in_.scores.value(team),
                                         in_.ranks.value(team, 1), TeamStyle::ofTeam(team));
        column->addWidget(row);
        rows_ << row;
    }
    // The column already has a spacing of 10, so this adds only what kRowGap has beyond that, at
    // present 0.
    column->addSpacing(kRowGap - 10);
    previous_ = guessRootLabel(previousBestText(), 13, QFont::Normal, withAlpha(Qt::white, 0.6));
    previous_->setAlignment(Qt::AlignCenter);
    column->addWidget(previous_);
    column->addWidget(new RoundBalancePanel);
    again_ = new GameButton(QStringLiteral("العب مرة أخرى"), in_.palette, false, in_.playAgain);
    review_ = new GameButton(QStringLiteral("مراجعة الجذور"), in_.palette, true, in_.review);
    home_ = new GameButton(QStringLiteral("العودة للرئيسية"), in_.palette, true, in_.home);
    column->addWidget(again_);
    column->addWidget(review_);
    column->addWidget(home_);
    column->addStretch(1);
    // The scroll area is made last, once the content has its layout and children.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(clearScroll(content, false));
}

// The row is a position in the standings, not a team number, and one out of range gives false. The
// unchecked cast relies on the constructor putting only GuessRootTeamRow objects into rows_.
bool ResultsBoard::isHighlighted(int row) const {
    return row >= 0 && row < rows_.size() && static_cast<GuessRootTeamRow*>(rows_.at(row))->highlighted();
}

QString ResultsBoard::previousBestText() const { return QStringLiteral("أفضل نتيجة سابقة: ") + QString::number(in_.previousBest); }

}  // namespace app
