#pragma once
// What happens at the end of a verse while a recitation plays: repeat the verse, loop the range,
// move to the next surah, stop, or nothing yet. One pure decision, taken near each verse's end.

#include <QString>

#include <optional>

namespace app {

enum class MushafBoundaryAction { none, repeatAyah, loopRange, nextChapter, stop };

QString mushafBoundaryActionName(MushafBoundaryAction action);

struct MushafAudioAdvance {
    MushafBoundaryAction action = MushafBoundaryAction::none;
    int ayahRepeat = 1;              // plays left for the verse afterwards
    std::optional<int> rangeRepeat;  // plays left for the range afterwards; none: without end
    bool operator==(const MushafAudioAdvance&) const = default;
    // "MushafAudioAdvance(repeatAyah, ayah:2, range:∞)"
    QString toString() const;
};

class MushafAudioBoundary {
public:
    // The end counts as reached this long before it, at speed 1.0 (scaled by the speed).
    static constexpr int kEndLeadMs = 120;

    struct Input {
        bool nextSurahExists = false;
        bool lastVerse = false;
        bool rangeEnd = false;
        bool freePlay = true;
        int versePlaysLeft = 1;
        qint64 positionMs = 0;
        double speed = 1.0;
        std::optional<int> rangePlaysLeft;
        qint64 endMs = 0;
    };

    static MushafAudioAdvance decideBoundary(const Input& in);
};

}  // namespace app
