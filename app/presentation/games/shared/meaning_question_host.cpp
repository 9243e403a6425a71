#include "app/presentation/games/shared/meaning_question_host.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_keys.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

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
const QColor kGold = QColor::fromRgba(0xFFFFD166);
constexpr int kTitleSize = 18;
// The options
constexpr int kOptionMinHeight = 52;
constexpr int kOptionRadius = 16;
constexpr int kOptionTextSize = 15;
const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kRed = QColor::fromRgba(0xFFF87171);
constexpr int kMaxHiddenChips = 24;

QFont cairo(int size, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(size);
    f.setWeight(weight);
    return f;
}

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// One option row; its look follows its state.
class Option : public QWidget {
public:
    Option(const QString& meaning, MeaningQuestionHost::OptionState state, ArcadePalette palette, std::function<void()> tap)
        : state_(state), palette_(palette), tap_(std::move(tap)) {
        setMinimumHeight(kOptionMinHeight);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(16, 10, 16, 10);
        const QString lead = state == MeaningQuestionHost::OptionState::correct ? QStringLiteral("✓ ")
                             : state == MeaningQuestionHost::OptionState::wrong ? QStringLiteral("✗ ")
                                                                                : QString();
        label_ = new QLabel(lead + meaning, this);
        label_->setWordWrap(true);
        label_->setFont(cairo(kOptionTextSize, QFont::DemiBold));
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, textColour());
        label_->setPalette(p);
        v->addWidget(label_);
        if (tap_) setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("meaningOption"));
    }
    QString text() const { return label_->text(); }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (tap_ && rect().contains(e->position().toPoint())) tap_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        using S = MeaningQuestionHost::OptionState;
        QColor fill = QColor(255, 255, 255, 14), border = alpha(palette_.accent, 0.7);
        if (state_ == S::correct) fill = alpha(kGreen, 0.18), border = kGreen;
        if (state_ == S::wrong) fill = alpha(kRed, 0.18), border = kRed;
        if (state_ == S::dimmed) fill = QColor(255, 255, 255, 5), border = QColor(255, 255, 255, 16);
        p.setBrush(fill);
        p.setPen(QPen(border, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kOptionRadius, kOptionRadius);
    }

private:
    QColor textColour() const {
        using S = MeaningQuestionHost::OptionState;
        switch (state_) {
        case S::correct: return kGreen;
        case S::wrong: return kRed;
        case S::dimmed: return QColor(255, 255, 255, 90);
        case S::open: break;
        }
        return Qt::white;
    }
    MeaningQuestionHost::OptionState state_;
    ArcadePalette palette_;
    std::function<void()> tap_;
    QLabel* label_ = nullptr;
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
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

QString lastAnswerLabel(const TurnVerdict& verdict) {
    const QString r = verdict.root.isEmpty() ? QString() : AppUtils::splitRootLetters(canonicalGameRoot(verdict.root));
    if (verdict.points == 0) {
        if (!r.isEmpty()) return r;
        return verdict.solved ? QStringLiteral("صحيح") : QStringLiteral("خطأ");
    }
    const QString signedPoints = (verdict.points > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + gameNumber(std::abs(verdict.points));
    return r.isEmpty() ? signedPoints : r + QLatin1Char(' ') + signedPoints;
}

int hiddenRootChips(int found, int slotCount) {
    const int open = slotCount - found;
    return open < 0 ? 0 : std::min(open, kMaxHiddenChips);
}

MeaningQuestionHost::MeaningQuestionHost(QWidget* stage, ArcadePalette palette, std::function<void(int)> answer, QWidget* parent)
    : QWidget(parent), stage_(stage), palette_(palette), answer_(std::move(answer)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (stage_) v->addWidget(stage_);
    overlay_ = new Barrier(this);
    overlay_->hide();
    keys_ = new GameKeyListener(this, [this](const QKeyEvent& e) {
        if (!question_) return GameKeyResult::ignored;
        if (e.key() == Qt::Key_Escape) return GameKeyResult::ignored;
        const std::optional<int> digit = GameKeys::digitOf(e);
        if (choice_ || !digit) return GameKeyResult::handled;
        if (*digit <= question_->options.size() && answer_) answer_(*digit - 1);
        return GameKeyResult::handled;
    }, kKeyPriority, false);
}

MeaningQuestionHost::OptionState MeaningQuestionHost::stateOf(int index, const MeaningQuestion& question, std::optional<int> choice) {
    if (!choice) return OptionState::open;
    if (index == question.answerIndex) return OptionState::correct;
    if (index == *choice) return OptionState::wrong;
    return OptionState::dimmed;
}

void MeaningQuestionHost::show(const std::optional<MeaningQuestion>& question, std::optional<int> choice, std::optional<QString> turnName,
                               std::optional<QColor> turnColor) {
    question_ = question;
    choice_ = question ? choice : std::nullopt;
    turnName_ = std::move(turnName);
    turnColor_ = turnColor;
    keys_->attach();
    keys_->enabled = question_.has_value();
    rebuild();
}

QList<QWidget*> MeaningQuestionHost::options() const {
    QList<QWidget*> out;
    if (card_)
        for (QWidget* w : card_->findChildren<QWidget*>(QStringLiteral("meaningOption"))) out << w;
    return out;
}

void MeaningQuestionHost::rebuild() {
    if (card_) {
        card_->deleteLater();
        card_ = nullptr;
    }
    if (!question_) {
        overlay_->hide();
        update();
        return;
    }
    auto* frame = new CardFrame;
    frame->border = turnColor_ ? alpha(*turnColor_, kTurnBorderOpacity) : palette_.accent;
    frame->setParent(overlay_);
    card_ = frame;
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(20, 18, 20, 18);
    v->setSpacing(10);
    if (turnName_ && turnColor_) {
        auto* chip = new QLabel(QStringLiteral("دور ") + *turnName_);
        chip->setFont(cairo(13, QFont::Bold));
        chip->setAlignment(Qt::AlignCenter);
        QPalette p = chip->palette();
        p.setColor(QPalette::WindowText, *turnColor_);
        chip->setPalette(p);
        v->addWidget(chip);
    }
    auto* title = new QLabel(QStringLiteral("من معاني «") + AppUtils::splitRootLetters(canonicalGameRoot(question_->root)) + QStringLiteral("»:"));
    title->setFont(cairo(kTitleSize, QFont::Black));
    title->setAlignment(Qt::AlignCenter);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, kGold);
    title->setPalette(tp);
    v->addWidget(title);
    for (int i = 0; i < question_->options.size(); ++i) {
        const OptionState state = stateOf(i, *question_, choice_);
        std::function<void()> tap;
        if (!choice_) tap = [this, i] {
            if (answer_) answer_(i);
        };
        v->addWidget(new Option(question_->options.at(i), state, palette_, tap));
    }
    overlay_->show();
    overlay_->raise();
    frame->show();
    placeOverlay();
    update();
}

void MeaningQuestionHost::placeOverlay() {
    overlay_->setGeometry(rect());
    if (!card_) return;
    const int w = std::min(kCardMaxWidth, width() - 2 * kCardMargin);
    const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height(), height() - 2 * kCardMargin);
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void MeaningQuestionHost::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeOverlay();
}

void MeaningQuestionHost::paintEvent(QPaintEvent* e) { QWidget::paintEvent(e); }

}  // namespace app
