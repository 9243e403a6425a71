#pragma once
// A word-wrapped label that keeps its height for the last few widths while its text, font and
// margins stay as they are. Nested layouts (a stack in a column in a row) ask a wrapped label
// for its height at the same width many times while they settle, and a plain label lays its
// whole text out again for every answer.

#include <QLabel>
#include <QList>

#include <utility>

namespace app {

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

private:
    // What the height depends on besides the width.
    struct Stamp {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    mutable Stamp measured_;
    mutable QList<std::pair<int, int>> heights_;
};

}  // namespace app
