#pragma once
// The root's name at the top of its page: large letters in the primary colour with a soft glow,
// a root's letters spelled out, a names-and-letters entry as it is written. It stands in for the
// full header with its chips and statistics, which come with the header's own part of the app.

#include <QString>
#include <QWidget>

class QGraphicsDropShadowEffect;

namespace app {

class RootNameHeader : public QWidget {
    Q_OBJECT
public:
    explicit RootNameHeader(QWidget* parent = nullptr);
    void setText(QString text);
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont nameFont() const;
    QString text_;
    QGraphicsDropShadowEffect* glow_;
};

}  // namespace app
