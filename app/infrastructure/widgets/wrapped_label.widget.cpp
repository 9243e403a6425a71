/*
 * Answers height queries from a short list of measured widths, emptied as soon as the stamp
 * differs from the one it was measured under.
 */
#include "app/infrastructure/widgets/wrapped_label.widget.h"

namespace app {

namespace {
constexpr int kWidthsKept = 4;
}

WrappedLabel::WrappedLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

WrappedLabel::Stamp WrappedLabel::stamp() const {
    return {text(), font(), contentsMargins(), margin(), indent(), textFormat()};
}

int WrappedLabel::heightForWidth(int width) const {
    Stamp now = stamp();
    if (!(now == measured_)) {
        measured_ = std::move(now);
        heights_.clear();
    }
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    const int h = QLabel::heightForWidth(width);
    // The oldest width goes first: after 100, 200, 300 and 400, asking for 500 drops 100.
    if (heights_.size() >= kWidthsKept) heights_.removeFirst();
    heights_.append({width, h});
    return h;
}

}  // namespace app
