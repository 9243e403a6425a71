#pragma once
// The key to the word colours in the reader's top row: one small chip per active colouring
// (occurrence counts, then roots as triangles, then groups as dots, with a divider between the
// runs), each opening the colouring sheet on its tab; with nothing coloured, one pencil button
// that opens the sheet. It follows the colouring configuration and scrolls sideways when long.

#include <QAbstractButton>
#include <QColor>
#include <QScrollArea>

#include <functional>

namespace app {

class MushafLegendChip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { label, triangle, dot };
    static constexpr int kBox = 20;
    static constexpr int kMargin = 2;
    static constexpr double kFillAlpha = 0.2;
    static constexpr double kRadius = 4;
    static constexpr double kMark = 10;
    static constexpr double kLabelSize = 12;
    static constexpr double kMinLabelSize = 6;
    static constexpr double kLabelAlpha = 0.8;

    MushafLegendChip(Kind kind, QColor color, QString label, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    QColor color() const { return color_; }
    QString label() const { return label_; }
    // The text size that fits the chip (labels only).
    double labelSize() const;
    // The label's ink: the colour itself where it reads on the chip (its tint over the surface),
    // else the colour darkened or lightened until it does.
    static QColor labelInk(const QColor& color, const QColor& surface);
    // The chip's tint laid over the surface: what the label is read against.
    static QColor labelBackdrop(const QColor& color, const QColor& surface);
    QSize sizeHint() const override { return {kBox + 2 * kMargin, kBox + 2 * kMargin}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QColor color_;
    QString label_;
};

class MushafOccurrenceLegend : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;
    static constexpr int kSide = 12;
    static constexpr int kVertical = 8;
    static constexpr int kEditBox = 24;
    static constexpr double kEditRadius = 6;
    static constexpr int kDividerBox = 8;
    static constexpr int kDividerHeight = 20;

    explicit MushafOccurrenceLegend(QWidget* parent = nullptr);

    // The chips shown now, in order.
    QList<MushafLegendChip*> chips() const;
    int dividerCount() const;
    QAbstractButton* editButton() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void rebuild();
    QWidget* row_ = nullptr;
};

}  // namespace app
