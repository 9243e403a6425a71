#pragma once
// The small views every round screen is made of besides the HUD: the arcade button, the shake
// around a board, the message line (last root and meaning, or the latest hint), the progress
// line, the +N score pop-ups over the score pill, the best-score line, and the root chips.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;

namespace platform {
class Ticker;
}

namespace app {

enum class RoundStage { required, bonus };

// A wrapping Cairo label in one colour, centred unless told otherwise.
QLabel* arcadeLabel(const QString& text, double size, QFont::Weight weight, QColor colour, bool centred = true);

// What a game page shows while its data loads: a spinner in the middle.
QWidget* gameLoadingPage();
// What a game page shows when its data could not be loaded: the offline cloud over the text.
QWidget* gameErrorPage(QLabel* text);

// A game's painted button: with the keyboard, Enter runs it as Space does.
class GameKeyButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The game's filled button (or the quiet one) that sinks 5 onto its base while pressed (over
// 80 ms), the filled one with a soft shadow in its accent.
class GameButton : public GameKeyButton {
    Q_OBJECT
public:
    static constexpr qint64 kSinkMs = 80;
    GameButton(QString label, ArcadePalette palette, bool quiet, std::function<void()> tap, QWidget* parent = nullptr);
    // Filled in the palette's gradient when a palette is given and quiet is not set; the quiet
    // outlined button otherwise.
    GameButton(QString label, std::function<void()> tap, std::optional<ArcadePalette> palette = std::nullopt, bool quiet = false,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isQuiet() const { return quiet_; }
    const ArcadePalette& arcadePalette() const { return palette_; }
    // How far the face has sunk, 0 (raised) to 1 (on its base).
    double sink() const { return sink_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void sinkTo(double target);
    ArcadePalette palette_;
    bool quiet_;
    double sink_ = 0;
    double sinkFrom_ = 0;
    double sinkTarget_ = 0;
    platform::Ticker* sinkTicker_ = nullptr;
};

// Moves its child sideways (two and a half swings over 340 ms) whenever the trigger takes a new
// value that is not none, and plays the wrong sound.
class ShakeOnTrigger : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kShakeMs = 340;
    explicit ShakeOnTrigger(QWidget* child, QWidget* parent = nullptr);
    // The child inside an even margin, inside the shake (the boards that fill their field).
    static ShakeOnTrigger* aroundMargin(QWidget* child, int margin);
    void setTrigger(std::optional<int> trigger);
    // For a verdict that stays shown until cleared: each refusal after a clear (or the first)
    // shakes once.
    void setRefused(bool refused);
    // Sideways offset at t in 0..1.
    static double offsetAt(double t);
    double currentOffset() const { return offset_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    QWidget* child_;
    std::optional<int> trigger_;
    platform::Ticker* ticker_ = nullptr;
    double offset_ = 0;
    int refusals_ = 0;
    bool refused_ = false;
};

// The last found root with its meaning in green, or the latest hint in gold.
class GameMessageLine : public QWidget {
    Q_OBJECT
public:
    explicit GameMessageLine(QWidget* parent = nullptr);
    static constexpr qint64 kFadeMs = 220;
    void setInputs(const QString& root, const QString& meaning, const QString& hint, int hintSerial);
    QString text() const;
    bool showsHint() const;
    // 0 when a new text has just come, 1 once the old one has faded away.
    double fade() const { return fade_; }
    QSize sizeHint() const override { return {320, 58}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor colour() const;
    void drawLine(QPainter& p, const QString& text, const QColor& colour, double opacity) const;
    QString root_, meaning_, hint_;
    int serial_ = -1;
    bool showHint_ = false;
    // The text that fades out while the new one fades in.
    QString oldText_;
    QColor oldColour_;
    double fade_ = 1;
    platform::Ticker* fadeTicker_ = nullptr;
};

// Done against total in a rounded bar, with the gold bonus-time tag in the bonus stage.
class GameProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit GameProgressLine(ArcadePalette palette, QWidget* parent = nullptr);
    void setProgress(int done, int total, RoundStage stage, std::optional<QString> label = {});
    static double fractionOf(int done, int total);
    double fraction() const { return fractionOf(done_, total_); }
    QString label() const;
    QSize sizeHint() const override { return {320, 46}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    int done_ = 0, total_ = 0;
    RoundStage stage_ = RoundStage::required;
    std::optional<QString> label_;
};

// The +N pop-ups that rise from the score pill, each with a praise word in turn.
class ScorePopupHost : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPopupMs = 950;
    static constexpr QSize kBox{120, 40};
    static const QStringList& praiseWords();

    explicit ScorePopupHost(QWidget* parent = nullptr);
    void show(int points);
    struct Popup {
        int id;
        int points;
        QString word;
        qint64 startedAt;
    };
    const QList<Popup>& live() const { return live_; }
    // Rise above the box bottom, opacity and scale at t in 0..1.
    static double riseAt(double t);
    static double opacityAt(double t);
    static double scaleAt(double t);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void step(qint64 now);
    QList<Popup> live_;
    int nextId_ = 0;
    platform::Ticker* ticker_ = nullptr;
    qint64 now_ = 0;
};

// The best score to beat: a first-round line, the record, or that it was just beaten.
class BestScoreTarget : public QWidget {
    Q_OBJECT
public:
    explicit BestScoreTarget(QWidget* parent = nullptr);
    void setScores(int best, int current);
    QString text() const;
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int best_ = 0, current_ = 0;
};

// One root as a chip: hidden, found, highlighted or plain.
class ArcadeRootChip : public GameKeyButton {
    Q_OBJECT
public:
    static constexpr qint64 kPopInMs = 420;
    ArcadeRootChip(QString root, bool found, bool highlighted, bool hidden, std::function<void()> tap, QWidget* parent = nullptr);
    const QString& root() const { return root_; }
    bool isFound() const { return found_; }
    bool isHighlighted() const { return highlighted_; }
    bool isHiddenChip() const { return hidden_; }
    QString shownText() const;
    QSize sizeHint() const override;
    // Grows the chip from nothing to its size over 420 ms with an elastic-out curve, from now
    // (a root the strip shows for the first time); at once under reduce motion.
    void popIn();
    // The chip's scale now: 1 unless a pop-in runs.
    double popScale() const;
    // A found or highlighted chip that stays: its look moves over 200 ms.
    static constexpr qint64 kLookMs = 200;
    void setLook(bool found, bool highlighted);
    QColor inkShown() const { return ink_.at(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void retargetLook(bool animated);
    QString root_;
    bool found_, highlighted_, hidden_;
    LookFader* looks_ = nullptr;
    ColourFade ink_, fill_, border_;
    LookFade borderWidth_{1};
    platform::Ticker* pop_ = nullptr;
    qint64 popElapsed_ = 0;
};

// Chips flowing in centred lines, right to left.
class ChipFlow : public QWidget {
    Q_OBJECT
public:
    explicit ChipFlow(QWidget* parent = nullptr);
    void setChips(QList<QWidget*> chips);
    const QList<QWidget*>& chips() const { return chips_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int layoutChips(int width, bool apply) const;
    QList<QWidget*> chips_;
};

}  // namespace app
