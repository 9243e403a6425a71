/*
 * Builds and paints the view shown when a round ends, and passes the player's choice back to the
 * game through callbacks. GameResultSheet lays out its whole column once, in the constructor, so a
 * changed result needs a new sheet. The column scrolls while the row of actions stays fixed below
 * it; both sit in the body that ResultSheetFrame wraps in a keyboard scope, where Enter runs the
 * same callback as the primary button. Stars, buttons and chips paint themselves, while the team
 * sides and the score panel take their colours from style sheets. showRoundEndSheet plays the
 * sound and presents whatever widget its builder returns.
 */
#include "app/presentation/games/shared/game_result_sheet.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_keys.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "platform/navigation/nav.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The sheet
const QColor kSheetColour = QColor::fromRgba(0xFF201D3A);
constexpr double kBorderOpacity = 0.35;
constexpr int kSheetRadius = 28;
constexpr int kSheetPadding = 20;
// The stars
const QColor kGold = QColor::fromRgba(0xFFFFD166);
constexpr int kMiddleStar = 46;
constexpr int kSideStar = 38;
// Counted on both sides of each star, so neighbours stand 6 px apart and three stars take six gaps
// in all.
constexpr int kStarGap = 3;
// The texts
constexpr int kTitleSize = 21;
constexpr double kSubtitleSize = 13.5;
constexpr int kTeamHeadlineSize = 17;
constexpr int kTeamNameSize = 11;
constexpr int kTeamScoreSize = 19;
constexpr int kSectionSize = 13;
// The score panel
constexpr int kScoreRadius = 18;
constexpr int kScoreSize = 44;
// The chips and buttons
const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
constexpr int kChipHeight = 34;
constexpr int kButtonHeight = 50;

QFont cairo(double size, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    // Pixel sizes are whole numbers, so a fractional size is rounded: the subtitle's 13.5 becomes
    // 14.
    f.setPixelSize(int(std::round(size)));
    f.setWeight(weight);
    return f;
}

// The label comes back without a parent, so the caller has to put it in a layout, which hands it
// to the widget that layout belongs to. The colour goes through the palette's WindowText role,
// which is what QLabel draws its text with.
QLabel* text(const QString& s, double size, QFont::Weight weight, QColor colour) {
    auto* l = new QLabel(s);
    l->setFont(cairo(size, weight));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// Works on a copy, so shared constants such as kGold and kGreen keep their own opacity.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Walks ten corners in steps of 36 degrees, outer radius on even steps and inner on odd ones. It
// starts at -90 degrees, which is the top because y grows downwards. Only the width sets the
// radius, so the box should be square: a 46 px box gives an outer radius of 23 and an inner one of
// 10.35.
QPainterPath starPath(QRectF box) {
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

class Button : public QAbstractButton {
public:
    // With a palette the button is filled with the accent-to-shade gradient and has dark text;
    // with nullopt it is only an outline with white text. An empty tap is allowed and makes the
    // click do nothing.
    Button(const QString& label, std::optional<ArcadePalette> palette, std::function<void()> tap) : palette_(palette) {
        setText(label);
        setFont(cairo(16, QFont::Black));
        setFixedHeight(kButtonHeight);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [tap] {
            if (tap) tap();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline is 1.5 px wide and straddles its path, so the 1 px inset keeps its outer
        // half inside the widget instead of being clipped.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (palette_) {
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, palette_->accent);
            g.setColorAt(1, palette_->shade);
            p.setBrush(g);
            p.setPen(Qt::NoPen);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 60), 1.5));
        }
        // Half the height as radius makes full round ends: at 50 px high the inset shape is 48 px,
        // so the radius is 24.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(palette_ ? QColor(0x0C, 0x0B, 0x1A) : QColor(Qt::white));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::optional<ArcadePalette> palette_;
};

// A root of the round, found (green) or missed; a tap opens its page.
class RootChip : public QAbstractButton {
public:
    RootChip(const QString& root, bool found) : found_(found) {
        // Only the label uses the canonical spelling; the "root" property and the tap keep the
        // root as it was passed in.
        setText(AppUtils::splitRootLetters(canonicalGameRoot(root)));
        setProperty("root", root);
        setFont(cairo(15, QFont::Bold));
        setFixedHeight(kChipHeight);
        setCursor(Qt::PointingHandCursor);
        // GameResultSheet::rootChips() finds the chips by this name, so the two strings must stay
        // equal.
        setObjectName(QStringLiteral("resultRootChip"));
        connect(this, &QAbstractButton::clicked, this, [root] { openRootDetailFromGame(root); });
    }
    // QAbstractButton has no size hint of its own, so the width comes from the text plus 14 px on
    // each side. The font must be set before this is asked for, as the constructor does.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 28, kChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setBrush(found_ ? alpha(kGreen, 0.14) : QColor(255, 255, 255, 10));
        p.setPen(QPen(found_ ? alpha(kGreen, 0.6) : QColor(255, 255, 255, 40), 1));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(found_ ? kGreen : QColor(255, 255, 255, 200));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool found_;
};

// Breaks the roots into rows of five and also appends each chip to out, in the order of the roots.
// Seven roots give a row of five and a row of two. An empty list gives a widget with no rows, so
// the callers test for that first.
QWidget* chipWrap(const QStringList& roots, bool found, QList<QWidget*>& out) {
    auto* wrap = new QWidget;
    auto* v = new QVBoxLayout(wrap);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < roots.size(); ++i) {
        if (i % 5 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(8);
            row->addStretch(1);
            v->addLayout(row);
        }
        auto* chip = new RootChip(roots.at(i), found);
        out << chip;
        row->addWidget(chip);
        // The closing stretch balances the one that opened the row and so centres the chips. With
        // seven roots it is added at index 4, for the full row, and at index 6, for the short last
        // one.
        if (i % 5 == 4 || i == roots.size() - 1) row->addStretch(1);
    }
    return wrap;
}

}  // namespace

// Clamping here keeps the accessible name and the painted stars in agreement for a rating outside
// 0 to 3: a 5 is both announced and drawn as 3.
StarRating::StarRating(int rating, QWidget* parent) : QWidget(parent), rating_(std::clamp(rating, 0, 3)) {
    setAccessibleName(QStringLiteral("%1 من 3").arg(rating_));
}

// Comes to 38 * 2 + 46 + 6 * 3 = 140 px wide and 46 px high. paintEvent centres the stars by this
// width, so the two must change together.
QSize StarRating::sizeHint() const { return {kSideStar * 2 + kMiddleStar + 6 * kStarGap, kMiddleStar}; }

void StarRating::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a 200 px widget the first star starts at (200 - 140) / 2 + 3 = 33, the middle one at 77
    // and the last at 129; it ends at 167, which leaves 33 px on the right as well.
    double x = (width() - sizeHint().width()) / 2.0 + kStarGap;
    for (int i = 0; i < 3; ++i) {
        const int size = i == 1 ? kMiddleStar : kSideStar;
        const QRectF box(x, (height() - size) / 2.0, size, size);
        const QPainterPath star = starPath(box);
        if (i < rating_) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(kGold, 0.25));
            // A star 4 px larger on each side makes the glow; it has to be drawn before the solid
            // star, which would otherwise be tinted by it.
            p.drawPath(starPath(box.adjusted(-4, -4, 4, 4)));
            p.setBrush(kGold);
            p.drawPath(star);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 46), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(star);
        }
        x += size + 2 * kStarGap;
    }
}

// Scores of 5, 9, 9 hold the top twice and give the tie text, while 4, 7 give the name of identity
// 1. Without any scores the headline is empty. The remainder keeps the index within the four
// identities.
QString TeamResultBoard::headlineFor(const QList<int>& scores) {
    if (scores.isEmpty()) return {};
    const int top = *std::max_element(scores.cbegin(), scores.cend());
    if (scores.count(top) > 1) return QStringLiteral("تعادل!");
    return QStringLiteral("فاز ") + GamePlayerIdentity::all()[scores.indexOf(top) % 4].name;
}

TeamResultBoard::TeamResultBoard(QList<int> scores, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // An empty list has no maximum to dereference, so the top is 0 then.
    const int top = scores.isEmpty() ? 0 : *std::max_element(scores.cbegin(), scores.cend());
    const bool tie = scores.count(top) > 1;
    // indexOf gives -1 for an empty list, and max lifts that to 0 so that the identity lookup
    // stays in range.
    const QColor headColour = tie ? kGold : GamePlayerIdentity::all()[std::max<qsizetype>(0, scores.indexOf(top)) % 4].color;
    headline_ = text(headlineFor(scores), kTeamHeadlineSize, QFont::Black, headColour);
    v->addWidget(headline_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (int i = 0; i < std::min<qsizetype>(4, scores.size()); ++i) {
        const GamePlayerIdentity& id = GamePlayerIdentity::all()[i];
        // On a tie each side that holds the top score is highlighted, not just the first.
        const bool leading = scores.at(i) == top;
        auto* side = new QWidget;
        side->setObjectName(QStringLiteral("teamSide"));
        // The id selector keeps the border and background on the side itself, so the labels inside
        // do not get them too. HexArgb writes the opacity into the colour; the plain name() would
        // drop it.
        side->setStyleSheet(QStringLiteral("QWidget#teamSide { background: %1; border: %2px solid %3; border-radius: 14px; }")
                                .arg(alpha(id.color, leading ? 0.18 : 0.07).name(QColor::HexArgb))
                                .arg(leading ? 2 : 1)
                                .arg(alpha(id.color, leading ? 0.75 : 0.25).name(QColor::HexArgb)));
        auto* sv = new QVBoxLayout(side);
        sv->setContentsMargins(8, 6, 8, 6);
        sv->addWidget(text(id.name, kTeamNameSize, QFont::Bold, id.color));
        sv->addWidget(text(gameNumber(scores.at(i)), kTeamScoreSize, QFont::Black, leading ? QColor(Qt::white) : QColor(255, 255, 255, 178)));
        row->addWidget(side, 1);
    }
    v->addLayout(row);
}

ResultSheetFrame::ResultSheetFrame(ArcadePalette palette, QWidget* child, std::function<void()> onEnter, QWidget* parent)
    : QWidget(parent), palette_(palette) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
    scope_ = new GameKeyboardScope(this);
    // Enter counts as handled even when there is no callback, so it does not travel further.
    scope_->onKey = [onEnter](const QKeyEvent& e) {
        if (!GameKeys::isEnter(e)) return GameKeyResult::ignored;
        if (onEnter) onEnter();
        return GameKeyResult::handled;
    };
    scope_->setContent(child);
    v->addWidget(scope_);
}

void ResultSheetFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kSheetColour);
    p.setPen(QPen(alpha(palette_.accent, kBorderOpacity), 1.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSheetRadius, kSheetRadius);
}

// The inputs are moved into inputs_ before the body runs, so everything below has to read inputs_
// and not the parameter.
GameResultSheet::GameResultSheet(GameResultInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    auto* content = new QWidget;
    content->setFont(cairo(14, QFont::Normal));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StarRating(inputs_.stars), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(text(inputs_.title, kTitleSize, QFont::Black, Qt::white));
    // A ranking needs two teams; with fewer scores the panel below is the only place a score
    // appears.
    if (inputs_.teamScores.size() >= 2) {
        column->addSpacing(12);
        column->addWidget(new TeamResultBoard(inputs_.teamScores));
    }
    if (inputs_.subtitle) {
        column->addSpacing(8);
        column->addWidget(text(*inputs_.subtitle, kSubtitleSize, QFont::Normal, QColor(255, 255, 255, 178)));
    }
    column->addSpacing(14);
    {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("scorePanel"));
        panel->setStyleSheet(QStringLiteral("QWidget#scorePanel { border-radius: %1px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                            "stop:0 %2, stop:1 %3); }")
                                 .arg(kScoreRadius)
                                 .arg(inputs_.palette.accent.name(), inputs_.palette.shade.name()));
        auto* pv = new QVBoxLayout(panel);
        pv->setContentsMargins(16, 10, 16, 10);
        pv->setSpacing(0);
        pv->addWidget(text(gameNumber(inputs_.score), kScoreSize, QFont::Black, QColor(0x0C, 0x0B, 0x1A)));
        pv->addWidget(text(QStringLiteral("نقطة"), 14, QFont::Bold, QColor(0x0C, 0x0B, 0x1A)));
        column->addWidget(panel);
    }
    if (inputs_.isNewBest) {
        column->addSpacing(12);
        column->addWidget(text(QStringLiteral("نتيجة قياسية جديدة!"), 14, QFont::Black, kGold));
    }
    QList<QWidget*> chips;
    // An empty list leaves out the heading and its spacing along with the chips.
    if (!inputs_.foundRoots.isEmpty()) {
        column->addSpacing(14);
        column->addWidget(text(inputs_.foundTitle, kSectionSize, QFont::Bold, QColor(255, 255, 255, 178)));
        column->addSpacing(8);
        column->addWidget(chipWrap(inputs_.foundRoots, true, chips));
    }
    if (!inputs_.missedRoots.isEmpty()) {
        column->addSpacing(14);
        // Without a title from the game, the heading is built with the number of missed roots in
        // parentheses.
        const QString title = inputs_.missedTitle.value_or(QStringLiteral("جذور موجودة (") + gameNumber(inputs_.missedRoots.size()) + QStringLiteral(")"));
        column->addWidget(text(title, kSectionSize, QFont::Bold, QColor(255, 255, 255, 178)));
        column->addSpacing(8);
        column->addWidget(chipWrap(inputs_.missedRoots, false, chips));
    }
    if (inputs_.onShowSolutions) {
        column->addSpacing(14);
        auto* show = new Button(QStringLiteral("عرض جميع الحلول على اللوحة"), std::nullopt, inputs_.onShowSolutions);
        column->addWidget(show);
    }
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long labels wrap and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    content->setObjectName(QStringLiteral("resultContent"));
    // Content and viewport are both transparent so that the colour painted by ResultSheetFrame
    // shows through. The rule names resultContent because a bare one would reach the widgets
    // inside it as well.
    content->setStyleSheet(QStringLiteral("QWidget#resultContent { background: transparent; }"));
    scroll->setWidget(content);

    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->addWidget(scroll, 1);
    bv->addSpacing(8);
    auto* actions = new QHBoxLayout;
    std::function<void()> finish = inputs_.onFinish;
    // Stands in only when the game gave no onFinish. Without a navigator it does nothing at all
    // and the sheet stays open.
    if (!finish) finish = [this] {
        // The sheet and the game beneath it.
        if (platform::Nav* nav = platform::Nav::tryInstance()) {
            closeAppSheet(this);
            nav->pop();
        }
    };
    // There is one secondary place and a retry takes it, so finish, whether given or default, is
    // reachable only in a game without onRetry.
    auto* secondary = inputs_.onRetry ? new Button(QStringLiteral("إعادة المحاولة"), std::nullopt, inputs_.onRetry)
                                      : new Button(QStringLiteral("إنهاء"), std::nullopt, finish);
    auto* primary = new Button(QStringLiteral("جولة جديدة"), inputs_.palette, inputs_.onNewRound);
    actions->addWidget(secondary, 1);
    actions->addSpacing(10);
    actions->addWidget(primary, 2);
    bv->addLayout(actions);
    newRound_ = primary;
    secondary_ = secondary;

    frame_ = new ResultSheetFrame(inputs_.palette, body, inputs_.onNewRound);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
}

// Found and missed chips come back in one list; the "root" property on each tells which root it
// stands for.
QList<QWidget*> GameResultSheet::rootChips() const {
    QList<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("resultRootChip"))) out << w;
    return out;
}

QCoro::Task<> showRoundEndSheet(std::function<QWidget*()> builder) {
    playGameSound(GameSound::roundEnd);
    AppSheetOptions options;
    options.isScrollControlled = true;
    // The sheet's own background is clear because ResultSheetFrame paints the rounded shape, and a
    // colour here would show behind its corners.
    options.backgroundColor = QColor(Qt::transparent);
    auto showing = showAppSheet(std::move(builder), options);
    co_await std::move(showing);
}

}  // namespace app
