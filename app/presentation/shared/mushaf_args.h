#pragma once
// What opening the Quran reader asks of it: where to go (a verse or a page), whether to flash
// the verse, open the colouring sheet, and keep the reader's place; and the open reader's hook
// for taking new arguments without a second reader being stacked. In the domain kit because the
// shell pushes the reader with them and the reader uses the shell's verbs.

#include <QMetaType>
#include <QString>

#include <optional>
#include <variant>

namespace app {

// A verse; the reader goes to the page that holds it.
struct VerseTarget {
    QString verseKey;
    bool operator==(const VerseTarget&) const = default;
};

// A mushaf page (clamped to 1..604 by the reader).
struct PageTarget {
    int page = 1;
    bool operator==(const PageTarget&) const = default;
};

using MushafTarget = std::variant<VerseTarget, PageTarget>;

// "MushafTarget.verse(2:255)", "MushafTarget.page(50)".
QString mushafTargetText(const MushafTarget& target);

struct MushafScreenArgs {
    // None: stay at the last page read.
    std::optional<MushafTarget> target;
    bool flash = false;  // only a verse target flashes
    bool openColoringSheet = false;
    std::optional<int> coloringTab;
    bool keepsPlace = false;

    std::optional<int> targetPage() const {
        if (target && std::holds_alternative<PageTarget>(*target)) return std::get<PageTarget>(*target).page;
        return std::nullopt;
    }
    std::optional<QString> targetVerse() const {
        if (target && std::holds_alternative<VerseTarget>(*target)) return std::get<VerseTarget>(*target).verseKey;
        return std::nullopt;
    }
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
