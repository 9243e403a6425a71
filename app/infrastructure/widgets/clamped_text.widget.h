#pragma once
// A right-to-left text clamped to a few lines, the last one shown ending with an ellipsis when
// text remains (the notes' cards, the root index's desk).

#include "app/infrastructure/theme/text.style.h"

#include <QString>
#include <QWidget>

namespace app {

class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(QString text, TextStyle style, int maxLines, QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, heightForWidth(120)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    TextStyle style_;
    int maxLines_;
};

}  // namespace app
