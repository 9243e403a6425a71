#pragma once
// A label drawn once for its text, size, font and colours and then copied on every repaint. The
// game pages repaint small spots many times a second under their drifting dots, and laying out
// and shaping Arabic text again for each of them is most of what an idle page would cost.

#include <QLabel>
#include <QPixmap>

namespace app {

class StillLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // How many times the text was drawn afresh (tests).
    int draws() const { return draws_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap still_;
    QString key_;
    int draws_ = 0;
};

}  // namespace app
