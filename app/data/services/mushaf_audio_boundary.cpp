/*
 * Decides from a snapshot of the playback state what happens as a verse runs out, trying verse
 * repeats first, then the range, then the end of the surah. No state is kept between calls, so the
 * counts in the result are what the caller has to pass in next time.
 */
#include "app/data/services/mushaf_audio_boundary.h"

#include <cmath>

namespace app {

QString mushafBoundaryActionName(MushafBoundaryAction action) {
    switch (action) {
    case MushafBoundaryAction::none: return QStringLiteral("none");
    case MushafBoundaryAction::repeatAyah: return QStringLiteral("repeatAyah");
    case MushafBoundaryAction::loopRange: return QStringLiteral("loopRange");
    case MushafBoundaryAction::nextChapter: return QStringLiteral("nextChapter");
    case MushafBoundaryAction::stop: return QStringLiteral("stop");
    }
    return QStringLiteral("none");
}

QString MushafAudioAdvance::toString() const {
    return QStringLiteral("MushafAudioAdvance(") + mushafBoundaryActionName(action) + QStringLiteral(", ayah:") +
           QString::number(ayahRepeat) + QStringLiteral(", range:") +
           (rangeRepeat ? QString::number(*rangeRepeat) : QString::fromUtf8("∞")) + u')';
}

MushafAudioAdvance MushafAudioBoundary::decideBoundary(const Input& in) {
    MushafAudioAdvance out{MushafBoundaryAction::none, in.versePlaysLeft, in.rangePlaysLeft};
    // std::round takes halves away from zero.
    const qint64 lead = qint64(std::round(double(kEndLeadMs) * in.speed));
    if (in.positionMs < in.endMs - lead) return out;
    // The count includes the play now ending: 3 repeats with 2 left, while 1 falls through to the
    // range.
    if (in.versePlaysLeft > 1) {
        out.action = MushafBoundaryAction::repeatAyah;
        out.ayahRepeat = in.versePlaysLeft - 1;
        return out;
    }
    if (!in.freePlay && in.rangeEnd) {
        // No count loops without end, 2 loops with 1 left, and 1 stops.
        if (!in.rangePlaysLeft) {
            out.action = MushafBoundaryAction::loopRange;
        } else if (*in.rangePlaysLeft < 2) {
            out.action = MushafBoundaryAction::stop;
        } else {
            out.action = MushafBoundaryAction::loopRange;
            out.rangeRepeat = *in.rangePlaysLeft - 1;
        }
        return out;
    }
    if (in.lastVerse) {
        out.action = in.nextSurahExists ? MushafBoundaryAction::nextChapter : MushafBoundaryAction::stop;
        return out;
    }
    return out;
}

}  // namespace app
