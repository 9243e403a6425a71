#pragma once
// A layout of one child centred in the room inside its margins, as wide as the room up to the
// child's maximum width. The child's height is asked at the very width it is then given: a row of
// stretches around it would ask it at a width a pixel or two narrower, and a child that lays out
// its content per width (a verse stream) would lay it all out once more there.

#include <QLayout>

namespace app {

class CappedRow : public QLayout {
public:
    explicit CappedRow(QWidget* parent = nullptr);
    ~CappedRow() override;

    void addItem(QLayoutItem* item) override;  // takes the place of the child there was
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int i) const override { return i == 0 ? item_ : nullptr; }
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return item_ && item_->hasHeightForWidth(); }
    int heightForWidth(int w) const override;
    int minimumHeightForWidth(int w) const override { return heightForWidth(w); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect& r) override;

private:
    int childWidth(int room) const;
    QSize withMargins(QSize s) const;
    QLayoutItem* item_ = nullptr;
};

}  // namespace app
