/*
 * Lays a card with a root and its answer options over a stage widget and turns taps and digit keys
 * into an option index for the answer callback. show() is the way in: it stores the question, the
 * choice and the turn, then either gives the rows on screen new states to blend into or has
 * rebuild() replace the card. Nothing here judges or stores an answer on a tap; the rows change
 * when show() comes back with a choice, and that stored choice also shuts off taps and digits. The
 * barrier lies outside the host's layout, so placeOverlay() sets its geometry and the card's by
 * hand.
 */
#include "app/presentation/games/shared/meaning_question_host.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <algorithm>

namespace app {

namespace {

// The barrier
const QColor kBarrier = QColor::fromRgbF(0x0C / 255.0, 0x0B / 255.0, 0x1A / 255.0, 0.82);
// The card
constexpr int kCardMaxWidth = 460;
constexpr int kCardMargin = 12;
constexpr int kCardRadius = 24;
const QColor kCardFill = QColor(0x1B, 0x19, 0x36);
constexpr double kTurnBorderOpacity = 0.55;
constexpr int kTitleSize = 18;
// The options
constexpr int kOptionMinHeight = 52;
constexpr int kOptionRadius = 16;
constexpr int kOptionTextSize = 15;
constexpr int kOptionSide = 16;
constexpr int kOptionIcon = 18;
constexpr int kMaxHiddenChips = 24;

// One option row; its look follows its state, blending into a new one over 200 ms.
class Option : public QWidget {
public:
    using State = MeaningQuestionHost::OptionState;

    // from_ is filled by lookOf(), which reads palette_, so palette_ has to stay declared ahead of
    // from_: members are initialised in the order of their declaration. A new row starts from its
    // own target look and does not blend until setState() is called.
    Option(const QString& meaning, State state, ArcadePalette palette, std::function<void()> tap)
        : state_(state), palette_(palette), tap_(std::move(tap)), from_(lookOf(state)) {
        setMinimumHeight(kOptionMinHeight);
        layout_ = new QVBoxLayout(this);
        label_ = new QLabel(meaning, this);
        label_->setWordWrap(true);
        label_->setFont(cairoFont(kOptionTextSize, QFont::DemiBold));
        layout_->addWidget(label_);
        blend_ = new platform::Ticker(this);
        connect(blend_, &platform::Ticker::tick, this, [this](qint64 ms) {
            // Stopping comes first: an idle ticker makes blend() return 1, so the text and paint
            // of this last tick use the exact final colours.
            if (ms >= MeaningQuestionHost::kOptionBlendMs) blend_->stop();
            applyText();
            update();
        });
        applyState();
        // options() finds the rows by this name and its callers cast them to Option unchecked, so
        // no other widget in the card may carry it.
        setObjectName(QStringLiteral("meaningOption"));
    }
    QString text() const { return label_->text(); }
    State state() const { return state_; }
    // A new state, from the look shown now; taps end once answered.
    void setState(State state, std::function<void()> tap) {
        // The tap is replaced even when the state stays the same, so a row does not keep a handler
        // the host has withdrawn.
        tap_ = std::move(tap);
        if (state == state_) return;
        // look() depends on state_ and on the running blend, so it is read before either changes.
        // A change in the middle of a blend then goes on from the mixed colours on screen.
        from_ = look();
        state_ = state;
        // With reduced motion the ticker is not started, and the new look is there at once.
        if (!AppTheme::instance().reduceMotion.peek()) blend_->start();
        applyState();
    }
    // How far the blend into the state has come, 0 to 1.
    double blend() const {
        // An idle ticker counts as a finished blend. While it runs, 50 ms of 200 give 0.25, and
        // the clamp holds a late reading at 1.
        if (!blend_->isActive()) return 1;
        return std::clamp(double(blend_->elapsed()) / double(MeaningQuestionHost::kOptionBlendMs), 0.0, 1.0);
    }

protected:
    // QWidget ignores a press by default and it would pass to the parent; accepting it keeps the
    // mouse with this row, so the release arrives here too.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Letting go outside the row cancels the tap. An answered row has an empty tap_ and does
        // nothing.
        if (tap_ && rect().contains(e->position().toPoint())) tap_();
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        // The room for the icon is on the reading start, so a new direction means new margins.
        if (e->type() == QEvent::LayoutDirectionChange) applyState();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Look now = look();
        p.setBrush(now.fill);
        p.setPen(QPen(now.border, 1.5));
        // The pen is 1.5 wide and centred on the outline, so 0.75 falls outside it; the inset of 1
        // keeps that part from being cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kOptionRadius, kOptionRadius);
        const QString icon = state_ == State::correct ? QStringLiteral("circle-check")
                             : state_ == State::wrong ? QStringLiteral("circle-x")
                                                      : QString();
        if (icon.isEmpty()) return;
        // The verdict's icon leads the row, at the reading start.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a row 400 wide the icon starts at 16 when reading left to right and at 400 - 16 - 18
        // = 366 when reading right to left.
        const double x = rtl ? width() - kOptionSide - kOptionIcon : kOptionSide;
        // The icon has no earlier look to blend from, so it fades in while the colours change.
        p.setOpacity(blend());
        platform::SvgIcon::paint(p, appIconPath(icon), now.text, QRectF(x, (height() - kOptionIcon) / 2.0, kOptionIcon, kOptionIcon));
    }

private:
    struct Look {
        QColor fill, border, text;
    };
    // The open state breaks out to the last return, the one look that depends on the palette.
    Look lookOf(State state) const {
        switch (state) {
        case State::correct: return {withAlpha(kArcadeGreen, 0.18), kArcadeGreen, kArcadeGreen};
        case State::wrong: return {withAlpha(kArcadeRed, 0.18), kArcadeRed, kArcadeRed};
        case State::dimmed: return {QColor(255, 255, 255, 5), QColor(255, 255, 255, 16), QColor(255, 255, 255, 90)};
        case State::open: break;
        }
        return {QColor(255, 255, 255, 14), withAlpha(palette_.accent, 0.7), QColor(Qt::white)};
    }
    Look look() const {
        const Look to = lookOf(state_);
        const double t = blend();
        if (t >= 1) return to;
        return {lerpColor(from_.fill, to.fill, t), lerpColor(from_.border, to.border, t), lerpColor(from_.text, to.text, t)};
    }
    void applyText() {
        // The label paints itself, so its colour must be pushed to it on each tick, while
        // paintEvent() reads look() directly.
        setTextColour(label_, look().text);
    }
    // Margins and cursor switch at once here; only the colours blend.
    void applyState() {
        const bool marked = state_ == State::correct || state_ == State::wrong;
        // A marked row keeps 16 + 18 + 8 = 42 before its text for the icon, any other row 16.
        const int lead = marked ? kOptionSide + kOptionIcon + 8 : kOptionSide;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        layout_->setContentsMargins(rtl ? kOptionSide : lead, 10, rtl ? lead : kOptionSide, 10);
        setCursor(tap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        applyText();
        update();
    }

    State state_;
    ArcadePalette palette_;
    std::function<void()> tap_;
    // The look at the last change of state, where the blend starts; lookOf(state_) is where it
    // ends.
    Look from_;
    QVBoxLayout* layout_ = nullptr;
    QLabel* label_ = nullptr;
    platform::Ticker* blend_ = nullptr;
};

// The card's frame: the turn colour or the accent round it.
class CardFrame : public QWidget {
public:
    QColor border;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(kCardFill);
        p.setPen(QPen(border, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    }
};

// The barrier over the stage: it takes every click and cannot be dismissed.
class Barrier : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kBarrier);
    }
    // The card's frame does not accept presses, so those on its blank parts come up to here and
    // stop short of the stage.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// The solved flag counts only when there are neither points nor a root to show. Without a root,
// points stand alone; with a root and zero points, the root does.
QString lastAnswerLabel(const TurnVerdict& verdict) {
    const QString r = verdict.root.isEmpty() ? QString() : AppUtils::splitRootLetters(canonicalGameRoot(verdict.root));
    if (verdict.points == 0) {
        if (!r.isEmpty()) return r;
        return verdict.solved ? QStringLiteral("صحيح") : QStringLiteral("خطأ");
    }
    const QString signedPoints = gameSignedNumber(verdict.points);
    return r.isEmpty() ? signedPoints : r + QLatin1Char(' ') + signedPoints;
}

// More found than slots gives 0. With 40 slots and 10 found, the 30 left are cut to 24.
int hiddenRootChips(int found, int slotCount) {
    const int open = slotCount - found;
    return open < 0 ? 0 : std::min(open, kMaxHiddenChips);
}

MeaningQuestionHost::MeaningQuestionHost(QWidget* stage, ArcadePalette palette, std::function<void(int)> answer, QWidget* parent)
    : QWidget(parent), stage_(stage), palette_(palette), answer_(std::move(answer)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Adding the stage to the layout makes it a child of the host. The barrier is left out of the
    // layout, since it has to cover the stage and not stand below it.
    if (stage_) v->addWidget(stage_);
    overlay_ = new Barrier(this);
    overlay_->hide();
    keys_ = new GameKeyListener(this, [this](const QKeyEvent& e) {
        if (!question_) return GameKeyResult::ignored;
        if (e.key() == Qt::Key_Escape) return GameKeyResult::ignored;
        const std::optional<int> digit = GameKeys::digitOf(e);
        // Other keys are reported as handled even when they answer nothing, which covers letters
        // and any digit after the choice.
        if (choice_ || !digit) return GameKeyResult::handled;
        // Digits count from 1, so key 3 answers index 2; a digit above the number of options
        // answers nothing.
        if (*digit <= question_->options.size() && answer_) answer_(*digit - 1);
        return GameKeyResult::handled;
    }, kKeyPriority, false);
}

// The order of the tests matters: a right choice meets the answer test first and is not shown as
// wrong. With answer 2 and choice 0, row 0 is wrong, row 2 correct and the others dimmed.
MeaningQuestionHost::OptionState MeaningQuestionHost::stateOf(int index, const MeaningQuestion& question, std::optional<int> choice) {
    if (!choice) return OptionState::open;
    if (index == question.answerIndex) return OptionState::correct;
    if (index == *choice) return OptionState::wrong;
    return OptionState::dimmed;
}

void MeaningQuestionHost::show(const std::optional<MeaningQuestion>& question, std::optional<int> choice, std::optional<QString> turnName,
                               std::optional<QColor> turnColor) {
    // The same card answered: its options blend into their new states.
    const bool answered = card_ && question && question_ == question && turnName_ == turnName && turnColor_ == turnColor;
    // The comparison above needs the old members, so they are overwritten only from here on. A new
    // turn name or colour fails it too, because the chip and the border are made in rebuild().
    question_ = question;
    // A choice without a question is dropped, so choice_ has a value only while a question is
    // open.
    choice_ = question ? choice : std::nullopt;
    turnName_ = std::move(turnName);
    turnColor_ = turnColor;
    keys_->attach();
    keys_->enabled = question_.has_value();
    if (!answered) return rebuild();
    const QList<QWidget*> rows = options();
    for (int i = 0; i < rows.size(); ++i) static_cast<Option*>(rows.at(i))->setState(stateOf(i, *question_, choice_), tapFor(i));
}

// Reads choice_, so show() must store that first. An empty function marks a row that cannot be
// tapped, and Option also picks its cursor by it.
std::function<void()> MeaningQuestionHost::tapFor(int index) {
    if (choice_) return {};
    return [this, index] {
        if (answer_) answer_(index);
    };
}

std::optional<MeaningQuestionHost::OptionState> MeaningQuestionHost::shownState(int index) const {
    const QList<QWidget*> rows = options();
    if (index < 0 || index >= rows.size()) return std::nullopt;
    return static_cast<const Option*>(rows.at(index))->state();
}

double MeaningQuestionHost::optionBlend(int index) const {
    const QList<QWidget*> rows = options();
    if (index < 0 || index >= rows.size()) return 1;
    return static_cast<const Option*>(rows.at(index))->blend();
}

// Rows are looked up in the current card on each call and not kept in a list, so no pointer to a
// row of a replaced card is left behind.
QList<QWidget*> MeaningQuestionHost::options() const {
    QList<QWidget*> out;
    if (card_)
        for (QWidget* w : card_->findChildren<QWidget*>(QStringLiteral("meaningOption"))) out << w;
    return out;
}

void MeaningQuestionHost::rebuild() {
    if (card_) {
        // A row's own tap can lead through answer_ back to show() and here, so the card must
        // outlive the event being handled; deleteLater() waits for the event loop.
        card_->deleteLater();
        card_ = nullptr;
    }
    if (!question_) {
        overlay_->hide();
        update();
        return;
    }
    auto* frame = new CardFrame;
    frame->border = turnColor_ ? withAlpha(*turnColor_, kTurnBorderOpacity) : palette_.accent;
    frame->setParent(overlay_);
    card_ = frame;
    auto* v = cardColumn(frame, {20, 18, 20, 18}, 10);
    // The chip needs both name and colour, while the border above follows the colour alone.
    if (turnName_ && turnColor_) {
        auto* chip = new QLabel(QStringLiteral("دور ") + *turnName_);
        chip->setFont(cairoFont(13, QFont::Bold));
        chip->setAlignment(Qt::AlignCenter);
        setTextColour(chip, *turnColor_);
        v->addWidget(chip);
    }
    auto* title = new QLabel(QStringLiteral("من معاني «") + AppUtils::splitRootLetters(canonicalGameRoot(question_->root)) + QStringLiteral("»:"));
    title->setFont(cairoFont(kTitleSize, QFont::Black));
    title->setAlignment(Qt::AlignCenter);
    setTextColour(title, kArcadeGold);
    v->addWidget(title);
    // The choice may already be set, and then the rows are made in their answered states, without
    // a blend and without taps.
    for (int i = 0; i < question_->options.size(); ++i)
        v->addWidget(new Option(question_->options.at(i), stateOf(i, *question_, choice_), palette_, tapFor(i)));
    overlay_->show();
    overlay_->raise();
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    frame->show();
    // The card is sized last, because its height follows from the rows now in its layout.
    placeOverlay();
    update();
}

void MeaningQuestionHost::placeOverlay() {
    overlay_->setGeometry(rect());
    if (!card_) return;
    // A host 400 wide gives a card of 400 - 24 = 376, one 800 wide the full 460.
    const int w = std::min(kCardMaxWidth, width() - 2 * kCardMargin);
    // The option labels wrap, so the height depends on the width chosen above. heightForWidth() is
    // not positive when the layout has no such dependence, and then the size hint serves; either
    // way the host's height less the margins is the limit.
    const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height(), height() - 2 * kCardMargin);
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void MeaningQuestionHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeOverlay();
}

void MeaningQuestionHost::paintEvent(QPaintEvent* e) { QWidget::paintEvent(e); }

}  // namespace app
