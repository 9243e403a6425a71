#pragma once
// The views around the crossword's board: the clue list of the side pane (a row per entry, the
// active one scrolled to the middle, a tap chooses the entry or opens a solved root), the clue
// strip above the board in narrow windows (the active chip kept centred; solved chips open their
// root), and the letter keyboard of 28 keys in rows of 8, 8, 8 and 4 with the clear key.
// Clues are set in the Quran face, numbers and keys in Cairo.

#include "app/presentation/games/engine/crossword_engine.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

struct CrosswordCluesInputs {
    QList<CrosswordEntry> entries;
    QSet<QString> solvedRoots;
    std::optional<int> activeEntry;
};

// One clue: its number badge, direction, the clue word and, once solved, the root's letters.
class CrosswordClueItem : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { row, chip };
    CrosswordClueItem(Shape shape, ArcadePalette palette, QWidget* parent = nullptr);
    void setEntry(const CrosswordEntry& entry, bool solved, bool active);
    const CrosswordEntry& entry() const { return entry_; }
    bool isSolved() const { return solved_; }
    bool isActive() const { return active_; }
    QString spokenLabel() const;
    QString clueShown() const { return clue_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return shape_ == Shape::row; }
    int heightForWidth(int width) const override;
    // The look as drawn now: it moves to a new state over 180 ms (at once for a new deal).
    static constexpr qint64 kLookMs = 180;
    QColor fillShown() const { return fill_.at(); }
    QColor borderShown() const { return border_.at(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString rootLetters() const;
    void retargetLook(bool animated);
    Shape shape_;
    ArcadePalette palette_;
    LookFader* looks_ = nullptr;
    ColourFade fill_, border_, badge_, ink_;
    LookFade borderWidth_{1};
    bool hasEntry_ = false;
    CrosswordEntry entry_;
    // The clue as drawn.
    QString clue_;
    bool solved_ = false;
    bool active_ = false;
};

// What the list and the strip share: one item per entry showing its state, and the active item
// scrolled into its place (queued, once for a burst of changes) whenever it moves or shows.
class CrosswordClueScroller : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qint64 kScrollMs = 280;
    void setInputs(const CrosswordCluesInputs& inputs);

protected:
    CrosswordClueScroller(ArcadePalette palette, std::function<void(QString)> onOpenRoot, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    virtual void syncItems() = 0;
    // Scrolls so that the active item stands where the view keeps it.
    virtual void revealActive(QWidget* item) = 0;
    void scheduleReveal();
    ArcadePalette palette_;
    std::function<void(QString)> onOpenRoot_;
    QList<CrosswordClueItem*> items_;
    CrosswordCluesInputs inputs_;
    platform::TweenRunner* scroll_ = nullptr;

private:
    bool revealPending_ = false;
};

class CrosswordClueList : public CrosswordClueScroller {
    Q_OBJECT
public:
    CrosswordClueList(ArcadePalette palette, std::function<void(int)> onSelectEntry, std::function<void(QString)> onOpenRoot,
                      QWidget* parent = nullptr);
    QList<CrosswordClueItem*> rows() const { return items_; }

protected:
    void syncItems() override;
    void revealActive(QWidget* row) override;

private:
    std::function<void(int)> onSelectEntry_;
    QWidget* column_ = nullptr;
};

class CrosswordClueStrip : public CrosswordClueScroller {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    CrosswordClueStrip(ArcadePalette palette, std::function<void(QString)> onOpenRoot, QWidget* parent = nullptr);
    QList<CrosswordClueItem*> chips() const { return items_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void syncItems() override;
    void revealActive(QWidget* chip) override;

private:
    QWidget* row_ = nullptr;
};

class CrosswordKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 576;
    static constexpr int kKeyHeight = 34;
    static constexpr int kGap = 5;
    static constexpr int kPerRow = 8;
    static constexpr int kSpace = 6;

    CrosswordKeyboard(ArcadePalette palette, std::function<void(QString)> onLetter, QWidget* parent = nullptr);
    // The clear key acts only while onClear is set; no key acts while the keyboard is off.
    void setState(bool enabled, std::function<void()> onClear);
    static double keyWidthFor(double width);
    QList<QAbstractButton*> letterKeys() const { return keys_; }
    QAbstractButton* clearKey() const { return clear_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void arrange();
    ArcadePalette palette_;
    std::function<void(QString)> onLetter_;
    std::function<void()> onClear_;
    QList<QAbstractButton*> keys_;
    QAbstractButton* clear_ = nullptr;
};

}  // namespace app
