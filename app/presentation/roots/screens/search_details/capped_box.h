#pragma once
// One item of the root page's scroll views: start and end padding (plus an end inset) around a
// child centred under a width cap. The child can be handed to another box, so that the verse
// stream moves between the single column and the ayah region with its state.

#include <QPointer>
#include <QWidget>

class QLayout;

namespace app {

class CappedBox : public QWidget {
    Q_OBJECT
public:
    CappedBox(QWidget* child, double maxWidth, int horizontal = 24, int endInset = 0, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    void setMetrics(double maxWidth, int horizontal, int endInset);

private:
    QPointer<QWidget> child_;
    QLayout* row_;
    double maxWidth_;
};

}  // namespace app
