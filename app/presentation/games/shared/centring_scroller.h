#pragma once
// A horizontal strip of items (the crossword's clues, the found roots at the end of a round) that
// keeps its selected item in the middle: a strip that fits is centred as a whole; after every
// change the selected item is brought to the centre, animated over 280 ms (at once under reduce
// motion). It never scrolls by itself while nothing is selected, a rebuild with the same
// selection does not restart a scroll that is running, and a change in the number of items
// centres again.

#include <QMargins>
#include <QScrollArea>

#include <optional>

namespace platform {
class TweenRunner;
}

class QHBoxLayout;

namespace app {

class CentringScroller : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr qint64 kCentreMs = 280;

    explicit CentringScroller(QMargins insets = {}, int spacing = kSpacing, QWidget* parent = nullptr);

    // The strip takes the items (and deletes those it held and no longer holds) and the index to
    // keep centred.
    void setItems(QList<QWidget*> items, std::optional<int> selected = std::nullopt);
    void setSelected(std::optional<int> selected);
    const QList<QWidget*>& items() const { return items_; }
    std::optional<int> selected() const { return selected_; }
    // How far the content's left edge lies left of the strip's (0: its left end shows), whatever
    // the text direction.
    int contentOffset() const;
    // The offset that puts the selected item in the middle, within the strip's range.
    std::optional<int> centringOffset() const;
    bool isCentring() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void syncWidth();
    void scheduleCentre();
    void centre();
    void setContentOffset(int offset);

    QWidget* row_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    QList<QWidget*> items_;
    std::optional<int> selected_;
    // Items the centring memory belongs to (0 while nothing is selected).
    qsizetype remembered_ = 0;
    std::optional<int> lastIndex_;
    std::optional<int> lastTarget_;
    platform::TweenRunner* runner_ = nullptr;
    bool scheduled_ = false;
};

}  // namespace app
