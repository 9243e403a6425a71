#pragma once
// A list that makes a row's widget only when the row comes near the view, and keeps it by its key
// while the list lives: a change to a list of hundreds of rows costs the screenful in view, and a
// row that shows again brings back the widget it had. Rows stack top to bottom at the viewport's
// width (narrower and centred when asked). A row's height comes from the given function, or from
// its widget once made (the mean of the rows made so far, or an estimate, stands in before);
// rows above the view that change height leave what the reader sees where it was.

#include <QList>
#include <QMargins>
#include <QScrollArea>

#include <functional>
#include <unordered_map>
#include <vector>

namespace platform {

class LazyList : public QScrollArea {
    Q_OBJECT
public:
    using Make = std::function<QWidget*(int key)>;
    using Height = std::function<int(int key, int width)>;
    using RowWidth = std::function<int(int room)>;
    enum class Align { start, end, nearest };

    explicit LazyList(QWidget* parent = nullptr);

    // Makes a row's widget; the list parents it to its content.
    void setMake(Make make) { make_ = std::move(make); }
    // The height of a row at a width, without its widget; unset, made rows are measured.
    void setHeight(Height height);
    void setEstimate(int px) { estimate_ = px; }
    void setSpacing(int px);
    void setMargins(QMargins margins);
    // The rows' width from the room inside the margins (at most the room), centred in it.
    void setRowWidth(RowWidth width);
    // How far beyond the view rows are made, so that a small scroll has them at hand.
    void setOverscan(int px) { overscan_ = px; }

    // The rows by key, in order: the widgets of keys no longer listed are hidden and kept.
    void setRows(QList<int> keys);
    // The rows by key in a new content widget, at the offset the old ones stood: every widget
    // made so far goes with the old content (the mean height of its rows stands in for the new
    // rows until they are measured).
    void reset(QList<int> keys);
    const QList<int>& rows() const { return keys_; }
    QWidget* content() const { return content_; }
    // A row's widget when it was made, else null.
    QWidget* widgetFor(int key) const;
    QList<QWidget*> madeWidgets() const;
    // The position of a key among the rows, or -1.
    int positionOf(int key) const;
    // Where a row stands in the content, by its position.
    QRect rowRect(int position) const;
    // The positions of the first and last rows that overlap the viewport; (0, -1) when none.
    std::pair<int, int> rowsInView() const;
    // The scroll offset that shows a row at the alignment (nearest: the least movement).
    int offsetFor(int position, Align align) const;
    // Heights are asked again (fonts or content changed), and the rows laid out.
    void invalidateHeights();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void place();
    void computeOffsets();
    int heightOf(int position);
    int rowWidth() const;
    int rowLeft() const;
    QWidget* makeRow(int key);

    Make make_;
    Height height_;
    int estimate_ = 48;
    int spacing_ = 0;
    QMargins margins_;
    RowWidth rowWidth_;
    int overscan_ = 120;
    QWidget* content_ = nullptr;
    QList<int> keys_;
    std::unordered_map<int, int> position_;  // key to position
    std::unordered_map<int, QWidget*> made_;
    std::unordered_map<int, int> heights_;  // key to height at heightsWidth_
    int heightsWidth_ = -1;
    std::vector<int> tops_;                 // by position
    std::vector<int> sizes_;                // by position
    long long measuredSum_ = 0;
    int measuredCount_ = 0;
    bool placing_ = false;
    bool fresh_ = false;  // a new content's first rows are being made
};

}  // namespace platform
