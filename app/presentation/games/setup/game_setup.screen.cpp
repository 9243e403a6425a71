/*
 * Lets the player choose how a game is played and swaps that page with the round itself.
 * GameSetupGate keeps both in a stacked layout: it loads the remembered choices, shows a
 * GameSetupScreen, and on start saves the result and builds the round from it. The screen keeps
 * its choices in current_; each click replaces that value and refresh repaints the controls from
 * it, so the buttons are not the source of truth. A GameSetupButton inside the round finds its
 * gate through the parent chain and brings the page back.
 */
#include "app/presentation/games/setup/game_setup.screen.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "app/presentation/games/shared/still_label.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStaticText>
#include <QVBoxLayout>

namespace app {

namespace {

// The page
constexpr int kGameSetupMaxWidth = 600;
constexpr int kSidePadding = 16;
constexpr int kCardGap = 12;
// The cards
const QColor kGameSetupCardFill = QColor(255, 255, 255, 14);
const QColor kCardBorder = QColor(255, 255, 255, 26);
constexpr int kCardRadius = 20;
constexpr int kCardPadding = 16;
constexpr int kGameSetupTitleSize = 16;
constexpr int kGameSetupHintSize = 13;
constexpr int kTaglineSize = 15;
constexpr int kStepSize = 14;
// The step numbers are drawn as circles by giving this box a corner radius of half its side, 12.
constexpr int kStepDisc = 24;
// The chips
constexpr int kGameSetupChipHeight = 40;
// Half the chip height of 40, which makes the ends round; kStartRadius stands in the same relation
// to the start button's 54.
constexpr int kChipRadius = 20;
constexpr int kChipTextSize = 14;
// The switch
constexpr int kSwitchWidth = 52;
constexpr int kSwitchHeight = 30;
// The start button
constexpr int kStartHeight = 54;
constexpr int kStartRadius = 27;
constexpr int kStartTextSize = 18;
// The set-up button
constexpr int kSetupButtonSize = 48;
constexpr int kSetupIconSize = 22;

// Indexed by team count minus one, so a single player reads the first entry.
const QStringList kTeamLabels = {QStringLiteral("فردي"), QStringLiteral("فريقان"), QStringLiteral("ثلاثة فرق"), QStringLiteral("أربعة فرق")};

QLabel* text(const QString& s, int size, QFont::Weight weight, QColor color, QWidget* parent = nullptr) {
    auto* l = new StillLabel(s, parent);
    l->setFont(cairoFont(size, weight));
    l->setWordWrap(true);
    setTextColour(l, color);
    return l;
}

// Text centred in a box, laid out once: the page's chips and button repaint under the drifting
// dots many times a second.
void drawCentred(QPainter& p, const QRect& box, QStaticText& laidOut, const QString& text) {
    // The layout is kept until the text changes. A new font alone is not noticed, so the widgets
    // that use this set their font once, in the constructor.
    if (laidOut.text() != text) {
        laidOut.setText(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), p.font());
    }
    const QSizeF s = laidOut.size();
    // QRect::center rounds down from the last pixel, hence the + 1: for a box from 0 with a height
    // of 40 it gives 19, and 19 + 1 is the true middle, 20.
    p.drawStaticText(QPointF(box.center().x() + 1 - s.width() / 2.0, box.center().y() + 1 - s.height() / 2.0), laidOut);
}

// A translucent rounded card.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kCardBorder, 1));
        p.setBrush(kGameSetupCardFill);
        // The half pixel inset puts the 1 px border on whole pixels instead of blurring it over
        // two.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
};

// One segment of a choice: selected, it fills with the accent-to-shade gradient.
class Chip : public GameKeyButton {
public:
    Chip(const QString& label, ArcadePalette palette, QWidget* parent) : GameKeyButton(parent), palette_(palette) {
        setText(label);
        // Checkable without a button group: a click on the selected chip clears it for a moment,
        // and the refresh that follows in choose sets it again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(cairoFont(kChipTextSize, QFont::Bold));
        setFixedHeight(kGameSetupChipHeight);
        // Reached by the Tab key but not focused by a click, so the focus ring does not appear for
        // mouse users.
        setFocusPolicy(Qt::TabFocus);
    }
    // Leaves 18 on each side of the text: a label 50 wide asks for 86. SetupChipFlow breaks its
    // lines by this width.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 36, kGameSetupChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, palette_.accent);
            g.setColorAt(1, palette_.shade);
            p.setBrush(g);
            p.setPen(Qt::NoPen);
        } else {
            p.setBrush(QColor(255, 255, 255, underMouse() ? 30 : 16));
            p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        }
        p.drawRoundedRect(r, kChipRadius, kChipRadius);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            // On the selected chip's accent fill an accent ring would not show.
            p.setPen(QPen(isChecked() ? QColor(Qt::white) : palette_.accent, 2));
            p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), kChipRadius, kChipRadius);
        }
        p.setPen(isChecked() ? QColor(0x0C, 0x0B, 0x1A) : QColor(Qt::white));
        drawCentred(p, rect(), laidOut_, text());
    }

private:
    ArcadePalette palette_;
    QStaticText laidOut_;
};

// The meaning switch, in the game's accent when on.
class Switch : public GameKeyButton {
public:
    Switch(ArcadePalette palette, QWidget* parent) : GameKeyButton(parent), palette_(palette) {
        setCheckable(true);
        setFixedSize(kSwitchWidth, kSwitchHeight);
        setCursor(Qt::PointingHandCursor);
        // The switch draws no text, so a screen reader needs this name.
        setAccessibleName(QStringLiteral("اسألني عن معنى الجذر"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? palette_.accent : QColor(255, 255, 255, 40));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // At 52 by 30 the track is 28 high, so the knob is 28 - 6 = 22 across and keeps 3 from the
        // edge. Its x is 4 at the left end and 51 - 3 - 22 = 26 at the right.
        const double d = r.height() - 6;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // True puts the knob on the right. Switched on it sits right in a left-to-right layout and
        // left in a right-to-left one; switched off, the other way round.
        const bool atEnd = isChecked() != rtl;
        const double x = atEnd ? r.right() - 3 - d : r.left() + 3;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, r.top() + 3, d, d));
        if (hasFocus()) drawGameFocusRing(p, QRectF(rect()), height() / 2.0);
    }

private:
    ArcadePalette palette_;
};

// The big gradient button of the page.
class StartButton : public GameKeyButton {
public:
    StartButton(const QString& label, ArcadePalette palette, QWidget* parent) : GameKeyButton(parent), palette_(palette) {
        setText(label);
        setFont(cairoFont(kStartTextSize, QFont::Black));
        setFixedHeight(kStartHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        // While pressed both ends of the gradient are the shade, so the button turns flat and
        // darker under the finger.
        g.setColorAt(0, isDown() ? palette_.shade : palette_.accent);
        g.setColorAt(1, palette_.shade);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kStartRadius, kStartRadius);
        p.setPen(QColor(0x0C, 0x0B, 0x1A));
        drawCentred(p, rect(), laidOut_, text());
        if (hasFocus()) drawGameFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), kStartRadius);
    }

private:
    ArcadePalette palette_;
    QStaticText laidOut_;
};

// A dot in the team's two colours beside its name.
class PlayerSwatch : public QWidget {
public:
    PlayerSwatch(const GamePlayerIdentity& identity, QWidget* parent) : QWidget(parent), identity_(identity) {
        auto* row = cardRow(this, {0, 0, 0, 0}, 6);
        // Keeps the start of the row free for the dot, which paintEvent draws itself and the
        // layout knows nothing of.
        row->addSpacing(14);
        row->addWidget(text(identity.name, kGameSetupHintSize, QFont::Bold, identity.color, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 12, 12);
        g.setColorAt(0, identity_.color);
        g.setColorAt(1, identity_.deepColor);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The layout's start is the right side in a right-to-left layout, so the dot moves there
        // with the free space.
        const double x = layoutDirection() == Qt::RightToLeft ? width() - 12 : 0;
        p.drawEllipse(QRectF(x, height() / 2.0 - 6, 12, 12));
    }

private:
    GamePlayerIdentity identity_;
};

// A row of chips that wraps onto further lines on narrow pages.
class SetupChipFlow : public QWidget {
public:
    using QWidget::QWidget;
    void add(QWidget* chip) {
        // The flow becomes the chip's owner. There is no layout object here: the chip gets its
        // position in resizeEvent, so chips are added before the flow receives its size.
        chip->setParent(this);
        chips_ << chip;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // The same walk as in resizeEvent with nothing moved, so the height promised and the lines
    // placed cannot differ.
    int heightForWidth(int w) const override { return place(w, false); }
    // Measures the lines at the width inside a card on a full page: 600 - 2 * 16 = 568.
    QSize sizeHint() const override { return {kGameSetupMaxWidth, place(kGameSetupMaxWidth - 2 * kCardPadding, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Places chips from left to right and returns the height used. With a width of 300 and three
    // chips of 120, the first two start at 0 and 128; the third would end at 256 + 120 = 376, so
    // it wraps to y = 48 and the height is 88. With no chips it still returns one line, 40.
    int place(int width, bool apply) const {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int x = 0, y = 0;
        for (QWidget* c : chips_) {
            // A chip wider than the row is narrowed to it.
            const int w = std::min(c->sizeHint().width(), width);
            // The test for x > 0 keeps a chip that fills the whole row from leaving an empty line
            // above itself.
            if (x > 0 && x + w > width) {
                x = 0;
                y += kGameSetupChipHeight + 8;
            }
            // Right-to-left rows are mirrored at the last step: in a width of 300, a 120 wide chip
            // at x = 0 lands at 180.
            if (apply) c->setGeometry(rtl ? width - x - w : x, y, w, kGameSetupChipHeight);
            x += w + 8;
        }
        return y + kGameSetupChipHeight;
    }
    QList<QWidget*> chips_;
};

}  // namespace

// Takes the starting choices by value, so edits on this page reach nobody until start() hands
// current_ over. The controls are built first and get their state from the refresh at the end.
GameSetupScreen::GameSetupScreen(const GameSetupSpec& spec, GameSetupResult initial, std::function<void(GameSetupResult)> onStart,
                                 QWidget* parent)
    : QWidget(parent), spec_(spec), current_(std::move(initial)), onStart_(std::move(onStart)) {
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);

    auto* scroll = plainScrollArea();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("setupColumn"));
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(kSidePadding, 8, kSidePadding, 16);
    auto* column = new QWidget;
    column->setMaximumWidth(kGameSetupMaxWidth);
    auto* cards = cardColumn(column, {0, 0, 0, 0}, kCardGap);
    centre->addStretch(1);
    // The large stretch gives the column nearly all the width up to its maximum of 600; past that
    // the two side stretches share the rest and centre it. The start row uses the same weights,
    // which keeps the button in line with the cards.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    // The page's backdrop shows through the scrolling column.
    clearScrollArea(scroll);

    const QColor hintColour(255, 255, 255, 170);
    auto* tagline = text(spec_.tagline, kTaglineSize, QFont::DemiBold, hintColour);
    tagline->setAlignment(Qt::AlignCenter);
    cards->addWidget(tagline);

    // Adds a card and returns its column for further rows, together with the hint label, which is
    // null when the hint is empty.
    auto section = [&](const QString& title, const QString& hint, QWidget* trailing = nullptr) {
        auto* card = new Card;
        auto* v = cardColumn(card, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 6);
        auto* head = new QHBoxLayout;
        head->addWidget(text(title, kGameSetupTitleSize, QFont::Black, Qt::white), 1);
        if (trailing) head->addWidget(trailing);
        v->addLayout(head);
        QLabel* hintLabel = nullptr;
        if (!hint.isEmpty()) {
            hintLabel = text(hint, kGameSetupHintSize, QFont::Normal, hintColour);
            v->addWidget(hintLabel);
        }
        cards->addWidget(card);
        return std::pair{v, hintLabel};
    };
    // Adds a row of chips for one group and files them in chips_ under the group's name. The
    // "value" property is what chip() and refresh() match against.
    auto segmented = [&](QVBoxLayout* into, const QString& group, const QList<std::pair<QString, QString>>& items) {
        auto* flow = new SetupChipFlow;
        for (const auto& [value, label] : items) {
            auto* chip = new Chip(label, spec_.palette, nullptr);
            chip->setProperty("value", value);
            // Group and value are copied into the handler, because the constructor's locals are
            // gone by the time of a click.
            connect(chip, &QAbstractButton::clicked, this, [this, group, value] { choose(group, value); });
            flow->add(chip);
            chips_[group] << chip;
        }
        into->addSpacing(4);
        into->addWidget(flow);
    };

    // How to play.
    {
        auto* card = new Card;
        auto* v = cardColumn(card, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 8);
        auto* head = new QHBoxLayout;
        head->addWidget(new AppIcon(QStringLiteral("book-open"), 20, [accent = spec_.palette.accent](const ThemeData&) { return accent; }));
        head->addWidget(text(QStringLiteral("كيف تُلعب"), kGameSetupTitleSize, QFont::Black, spec_.palette.accent), 1);
        v->addLayout(head);
        for (int i = 0; i < spec_.howToPlay.size(); ++i) {
            auto* row = new QHBoxLayout;
            auto* disc = text(QString::number(i + 1), 12, QFont::Black, QColor(0x0C, 0x0B, 0x1A));
            disc->setAlignment(Qt::AlignCenter);
            disc->setFixedSize(kStepDisc, kStepDisc);
            disc->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(spec_.palette.accent.name()).arg(kStepDisc / 2));
            row->addWidget(disc, 0, Qt::AlignTop);
            row->addWidget(text(spec_.howToPlay.at(i), kStepSize, QFont::Normal, Qt::white), 1);
            v->addLayout(row);
        }
        cards->addWidget(card);
    }
    // Without this section there is no difficulty group, and the difficulty passed in stays in the
    // result as it came.
    if (spec_.showDifficulty) {
        auto [v, hint] = section(QStringLiteral("الصعوبة"), QStringLiteral("السهل بلا مؤقّت — للاستكشاف على مهل"));
        segmented(v, "difficulty",
                  {{"easy", gameDifficultyLabel(GameDifficulty::easy)},
                   {"medium", gameDifficultyLabel(GameDifficulty::medium)},
                   {"hard", gameDifficultyLabel(GameDifficulty::hard)}});
    }
    // Each option's key becomes its group name. choose and refresh treat "difficulty" and
    // "players" specially, so an option must not use either as its key.
    for (const SetupChoice& option : spec_.options) {
        auto [v, hint] = section(option.title, option.hint);
        QList<std::pair<QString, QString>> items;
        for (const SetupChoiceItem& item : option.items) items << std::pair{item.value, item.label};
        segmented(v, option.key, items);
    }
    {
        // The hint is a space rather than empty so that section creates the label; refresh writes
        // the real text through playersHint_ and needs it to exist.
        auto [v, hint] = section(QStringLiteral("عدد الفرق"), QStringLiteral(" "));
        playersHint_ = hint;
        segmented(v, "players", {{"1", kTeamLabels[0]}, {"2", kTeamLabels[1]}, {"3", kTeamLabels[2]}, {"4", kTeamLabels[3]}});
        swatches_ = new QWidget;
        auto* row = new QHBoxLayout(swatches_);
        row->setContentsMargins(0, 6, 0, 0);
        row->addStretch(1);
        // A swatch is made for each identity up front, in their order; refresh then shows as many
        // as there are teams.
        for (const GamePlayerIdentity& identity : GamePlayerIdentity::all()) row->addWidget(new PlayerSwatch(identity, swatches_));
        row->addStretch(1);
        v->addWidget(swatches_);
    }
    {
        auto* sw = new Switch(spec_.palette, nullptr);
        meaning_ = sw;
        // Listens to clicked, which setChecked does not emit, so the refresh below does not
        // trigger this handler again.
        connect(sw, &QAbstractButton::clicked, this, [this](bool on) {
            current_ = current_.copyWith({.askMeaning = on});
            refresh();
        });
        section(QStringLiteral("اسألني عن معنى الجذر"),
                QStringLiteral("بعد كل جذر صحيح يظهر سؤال «من معاني الجذر:» بأربعة خيارات — الإجابة الصحيحة +10 نقاط"), sw);
    }
    cards->addStretch(1);
    // Only the cards scroll; the start row is added under the scroll area and stays in view.
    bodyColumn->addWidget(scroll, 1);

    auto* startRow = new QHBoxLayout;
    startRow->setContentsMargins(kSidePadding, 8, kSidePadding, 16);
    auto* start = new StartButton(QStringLiteral("ابدأ"), spec_.palette, nullptr);
    start->setMaximumWidth(kGameSetupMaxWidth);
    startButton_ = start;
    // Written with `this->` because the local variable `start`, the button, hides the method of
    // that name.
    connect(start, &QAbstractButton::clicked, this, [this] { this->start(); });
    startRow->addStretch(1);
    startRow->addWidget(start, 100);
    startRow->addStretch(1);
    bodyColumn->addLayout(startRow);

    scaffold_ = new GameScaffold(spec_.title, spec_.palette, body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    // Enter starts the game just as the button does; other keys are reported as ignored.
    new GameKeyListener(body, [this](const QKeyEvent& e) {
        if (!GameKeys::isEnter(e)) return GameKeyResult::ignored;
        this->start();
        return GameKeyResult::handled;
    });
    // Comes last because refresh uses the chips, the players hint, the swatches and the switch
    // without checking for null.
    refresh();
}

// Null for an unknown group as well as an unknown value, since QMap::value gives an empty list for
// a missing key.
QAbstractButton* GameSetupScreen::chip(const QString& group, const QString& value) const {
    for (QAbstractButton* c : chips_.value(group))
        if (c->property("value").toString() == value) return c;
    return nullptr;
}

void GameSetupScreen::choose(const QString& group, const QString& value) {
    if (group == QStringLiteral("difficulty")) {
        // A name that matches no difficulty leaves the choice as it was.
        if (const auto d = gameDifficultyByName(value)) current_ = current_.copyWith({.difficulty = *d});
    } else if (group == QStringLiteral("players")) {
        current_ = current_.copyWith({.playerCount = value.toInt()});
    } else {
        // Works on a copy of the map with one entry replaced, so the other options keep their
        // values.
        QMap<QString, QString> values = current_.values;
        values.insert(group, value);
        current_ = current_.copyWith({.values = values});
    }
    // Runs even if the choice is the same as before, because the click has already flipped the
    // chip's checked state.
    refresh();
}

void GameSetupScreen::refresh() {
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) {
        QString selected;
        if (it.key() == QStringLiteral("difficulty")) selected = gameDifficultyName(current_.difficulty);
        else if (it.key() == QStringLiteral("players")) selected = QString::number(current_.playerCount);
        else {
            // The option's default goes along as the fallback, so an option with no stored choice
            // can still light a chip.
            QString fallback;
            for (const SetupChoice& o : spec_.options)
                if (o.key == it.key()) fallback = o.defaultValue;
            selected = current_.choice(it.key(), fallback);
        }
        // Checks the matching chip and clears its neighbours, which is what makes a group
        // exclusive. A value that matches no chip leaves the whole group clear.
        for (QAbstractButton* c : it.value()) c->setChecked(c->property("value").toString() == selected);
    }
    meaning_->setChecked(current_.askMeaning);
    const int teams = current_.playerCount;
    playersHint_->setText(teams <= 1 ? QStringLiteral("جولة فردية — كل النقاط لك")
                                     : QStringLiteral("تتناوب الفرق دورًا بدور بالتساوي، ولكل فريق لونه ورصيده المستقل — ويبدأ برصيد 10 نقاط"));
    swatches_->setVisible(teams >= 2);
    // findChildren returns direct children in the order they were added, so the index follows the
    // order of the identities: with three teams, indexes 0 to 2 are shown and the rest hidden.
    const auto swatches = swatches_->findChildren<PlayerSwatch*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < swatches.size(); ++i) swatches[i]->setVisible(i < teams);
}

void GameSetupScreen::start() {
    if (onStart_) onStart_(current_);
}

GameSetupGate::GameSetupGate(const GameSetupSpec& spec, RoundBuilder builder, QWidget* parent)
    : QWidget(parent), spec_(spec), builder_(std::move(builder)) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    showSetup();
}

// Starts with the widget itself and climbs its parents to the nearest gate; null when there is
// none or when the widget is null.
GameSetupGate* GameSetupGate::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* gate = qobject_cast<GameSetupGate*>(w)) return gate;
    return nullptr;
}

void GameSetupGate::showSetup() {
    // The store is read once for each gate. Later visits use the choices of the last start, so
    // they do not depend on the save having finished.
    if (!remembered_) remembered_ = GameSetupStore::load(spec_);
    screen_ = new GameSetupScreen(spec_, *remembered_, [this](GameSetupResult r) { startRound(r); });
    stack_->addWidget(screen_);
    stack_->setCurrentWidget(screen_);
}

// Called from the setup page while its click or key handler is still running, so that page is
// hidden and removed with deleteLater; deleting it here would destroy the object that is making
// the call.
void GameSetupGate::startRound(const GameSetupResult& result) {
    GameSetupStore::save(spec_, result);  // not awaited
    remembered_ = result;
    ++runs_;
    // After openSetup there is no old round here, since that method clears round_ itself.
    if (round_) round_->deleteLater();
    // Without a builder an empty widget stands in, so the stack still has a page to show.
    round_ = builder_ ? builder_(result) : new QWidget;
    stack_->addWidget(round_);
    stack_->setCurrentWidget(round_);
    if (screen_) {
        screen_->hide();
        screen_->deleteLater();
        // Cleared at once, because the object itself lives on until the event loop deletes it.
        screen_ = nullptr;
    }
}

void GameSetupGate::openSetup() {
    // With no round the setup page is already showing, and a second one must not be stacked on it.
    if (!round_) return;
    QWidget* old = round_;
    // Cleared before the page is shown, so a start from there cannot delete the old round a second
    // time.
    round_ = nullptr;
    showSetup();
    old->hide();
    // Deferred because the request usually comes from a GameSetupButton inside this very round,
    // whose click handler has yet to return.
    old->deleteLater();
}

GameSetupButton::GameSetupButton(ArcadePalette palette, QWidget* parent) : QWidget(parent) {
    setFixedSize(kSetupButtonSize, kSetupButtonSize);
    class Round : public QAbstractButton {
    public:
        using QAbstractButton::QAbstractButton;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(255, 255, 255, underMouse() ? 32 : 20));
            p.setPen(QPen(QColor(255, 255, 255, 31), 1));
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    };
    auto* button = new Round(this);
    button->setFixedSize(kSetupButtonSize, kSetupButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QStringLiteral("إعدادات اللعبة"));
    button->setAccessibleName(QStringLiteral("إعدادات اللعبة"));
    auto* icon = new AppIcon(QStringLiteral("settings"), kSetupIconSize, [accent = palette.accent](const ThemeData&) { return accent; }, button);
    // The icon lies over the button; letting the mouse through keeps clicks and hover on the
    // button beneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the icon by hand, as the button has no layout: (48 - 22) / 2 = 13 from the left and
    // the top.
    icon->move((kSetupButtonSize - kSetupIconSize) / 2, (kSetupButtonSize - kSetupIconSize) / 2);
    button_ = button;
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The gate is looked up at the click, not at construction, when the button may not have
        // its final parent yet. Outside a gate the click does nothing.
        if (GameSetupGate* gate = GameSetupGate::of(this)) gate->openSetup();
    });
}

}  // namespace app
