#pragma once
// What opening the Quran reader asks of it, and the open reader's hook for taking new arguments
// without a second reader being stacked.

#include <QMetaType>
#include <QString>

#include <optional>

namespace app {

struct MushafScreenArgs {
    // At most one of the two: a verse key wins over a page.
    std::optional<QString> verseKey;
    std::optional<int> page;
    bool flash = false;  // flash the target verse
    bool openColoringSheet = false;
    std::optional<int> coloringTab;
    bool keepsPlace = false;

    bool hasTarget() const { return verseKey || page; }
    bool operator==(const MushafScreenArgs&) const = default;
};

// Registered by the reader while its route is open.
class MushafArgsHandler {
public:
    virtual ~MushafArgsHandler() = default;
    virtual void handleArgs(const MushafScreenArgs& args) = 0;
};

}  // namespace app

Q_DECLARE_METATYPE(app::MushafScreenArgs)
