#pragma once
// The root tab's body: the previewed root of the controller under its tag (a spinner while it
// loads, the failure text, a no-data text, or the root's name, meanings, statistics and core
// meaning), with the sheet's previous and next word buttons either side of the name.

#include "app/presentation/shared/glass/mushaf_glass.style.h"

#include <QWidget>

#include <functional>

namespace platform {
class RebuildBox;
}

namespace app {

class RootQuickPreviewBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpinnerBox = 120;
    static constexpr int kChipsGap = 7;
    static constexpr int kHeadGap = 10;
    static constexpr int kBlockGap = 14;
    static constexpr double kLisanSize = 16;
    static constexpr double kNameLetterSpacing = 3;

    // The buttons are made afresh on every rebuild; an empty maker gives none.
    using ButtonMaker = std::function<QWidget*()>;
    RootQuickPreviewBody(GlassPalette spec, QString controllerTag, ButtonMaker previous = {}, ButtonMaker next = {},
                         QWidget* parent = nullptr);

    // What is shown now: "loading", "error", "empty" or "root".
    QString state() const { return state_; }
    platform::RebuildBox* box() const { return box_; }

private:
    QWidget* build();
    GlassPalette spec_;
    QString tag_;
    ButtonMaker previous_, next_;
    QString state_;
    platform::RebuildBox* box_;
};

}  // namespace app
