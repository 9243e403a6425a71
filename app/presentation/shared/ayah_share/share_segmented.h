#pragma once
// The sheet's small controls. A two-or-more segment switch: a tinted bar with the selected segment raised as a pill. Generic
// over the value through the typed helper below; the widget itself works on indexes.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace app {

class ShareSegmentedBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    ShareSegmentedBar(QStringList labels, int selected, std::function<void(int)> onChanged, QWidget* parent = nullptr);
    int selected() const { return selected_; }
    void setSelected(int index);
    const QStringList& labels() const { return labels_; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override { return QSize(240, kHeight); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pick(int index);
    QStringList labels_;
    int selected_;
    std::function<void(int)> onChanged_;
};

template <typename T>
ShareSegmentedBar* ShareSegmented(QList<T> values, std::function<QString(T)> labelOf, T selected, std::function<void(T)> onChanged,
                                  QWidget* parent = nullptr) {
    QStringList labels;
    for (const T& v : values) labels << labelOf(v);
    return new ShareSegmentedBar(labels, int(values.indexOf(selected)),
                                 [values, onChanged](int i) { if (onChanged) onChanged(values.at(i)); }, parent);
}

}  // namespace app
