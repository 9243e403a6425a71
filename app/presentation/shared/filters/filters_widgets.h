#pragma once
// The small elements of the filters editor: a segmented toggle of a few texts (none selected is
// allowed), and a two-button confirmation dialog that answers yes, no, or nothing when dismissed.

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class SegmentedToggle : public QWidget {
    Q_OBJECT
public:
    // selected -1: none; each segment at least minSegmentWidth wide.
    SegmentedToggle(QStringList labels, int selected, int minSegmentWidth, int fontPixels,
                    std::function<void(int)> onSelect, QWidget* parent = nullptr);
    int selected() const { return selected_; }
    QStringList labels() const { return labels_; }
    // Chooses segment i as a click does.
    void choose(int i);
    QRect segmentRect(int i) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QStringList labels_;
    int selected_;
    int minWidth_, fontPx_;
    int focusIndex_ = 0;
    std::function<void(int)> onSelect_;
};

// Asks on the navigator's dialog layer; the answer is true for yes, false for no, none when the
// dialog was dismissed. A dangerous yes (a delete) is written in the error colour.
QCoro::Task<std::optional<bool>> askConfirmation(QString title, QString text, QString noLabel, QString yesLabel,
                                                  bool dangerous = false);

}  // namespace app
