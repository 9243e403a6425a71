#pragma once
// The odd-one-out board: the roots of a question two to a row, each tile showing its state once
// the answer is in (the intruder green with a check, a wrong pick red with a cross, members
// faint, ruled-out ones blocked), and the banner that names the verdict and the relation.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

enum class OddTileState { idle, eliminated, member, intruder, wrongPick };

class OddOptionTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 56;
    OddOptionTile(ArcadePalette palette, QWidget* parent = nullptr);
    void setInputs(const QString& root, OddTileState state, bool highlighted, std::optional<QColor> glow);
    OddTileState state() const { return state_; }
    bool highlighted() const { return highlighted_; }
    // The root as shown: its letters spaced.
    QString shownText() const { return shown_; }
    QSize minimumSizeHint() const override { return {80, kMinHeight}; }
    // A change of look blends over 240 ms (ease-out); a new question's roots stand at once.
    static constexpr qint64 kLookMs = 240;
    // How far the tile has come to its current look (1 at rest).
    double lookShown() const { return look_.at(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintLook(QPainter& p, OddTileState state, bool highlighted, double opacity);
    ArcadePalette palette_;
    QString shown_;
    OddTileState state_ = OddTileState::idle;
    bool highlighted_ = false;
    std::optional<QColor> glow_;
    LookFader* looks_ = nullptr;
    LookFade look_{1};
    OddTileState was_ = OddTileState::idle;
    bool wasHighlighted_ = false;
};

class OddOptionBoard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QStringList options;
        int intruderIndex = -1;
        int chosenIndex = -1;
        QSet<int> eliminated;
        bool revealed = false;
        QString highlightedRoot;
        std::optional<QColor> glow;
    };
    OddOptionBoard(ArcadePalette palette, std::function<void(int)> onTap, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    static OddTileState stateOf(const Inputs& inputs, int i);
    const QList<OddOptionTile*>& tiles() const { return tiles_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    ArcadePalette palette_;
    std::function<void(int)> onTap_;
    QList<OddOptionTile*> tiles_;
};

class RelationBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    enum class Outcome { none, right, wrong };
    explicit RelationBanner(QWidget* parent = nullptr);
    void setInputs(bool revealed, const QString& summary, Outcome outcome);
    QString verdictText() const;
    QString relationText() const { return summary_.isEmpty() ? QString() : QStringLiteral("العلاقة: ") + summary_; }
    bool isRevealed() const { return revealed_; }
    // A change of summary or outcome cross-fades over 260 ms; how far the new one has come.
    static constexpr qint64 kSwapMs = 260;
    double swapShown() const { return swap_.at(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Shown {
        bool revealed = false;
        QString summary;
        Outcome outcome = Outcome::none;
    };
    static QString verdictOf(bool revealed, Outcome outcome);
    void paintShown(QPainter& p, const Shown& shown, double opacity) const;
    bool revealed_ = false;
    QString summary_;
    Outcome outcome_ = Outcome::none;
    LookFader* looks_ = nullptr;
    LookFade swap_{1};
    Shown was_;
};

}  // namespace app
