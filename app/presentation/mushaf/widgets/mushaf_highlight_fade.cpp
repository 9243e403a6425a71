/*
 * Turns the marks in MushafOverlayInputs into per-line overlays with animated intensities. A
 * change of input runs recompute, which retargets three keyed fade groups and then either restarts
 * the clock or settles at once. While the clock runs, onFadeTick advances the groups and writes
 * new overlays to the affected lines, and settling drops what has faded out. One clock drives all
 * the groups, so each restart needs the fades rebased first.
 */
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"

#include "platform/time/clock.h"

#include <algorithm>
#include <cmath>

namespace app {

// Starts invisible and heads for 1. Fade lengths are given in milliseconds but timed in
// microseconds, so 140 becomes 140,000.
MushafHighlightFade MushafHighlightFade::appearing(double fadeInMs, double fadeOutMs) {
    MushafHighlightFade f;
    f.fadeInMs = fadeInMs;
    f.fadeOutMs = fadeOutMs;
    f.value = 0;
    f.from = 0;
    f.to = 1;
    f.durationMicros = fadeInMs * 1000;
    f.curve = platform::Curves::easeOut;
    return f;
}

// Starts from the present value so that a reversal does not jump: a fade caught at 0.6 runs from
// 0.6 to 0. The new leg takes its full duration however short the distance.
void MushafHighlightFade::retarget(double target) {
    from = value;
    to = target;
    if (target >= 1) {
        durationMicros = fadeInMs * 1000;
        curve = platform::Curves::easeOut;
    } else {
        durationMicros = fadeOutMs * 1000;
        curve = platform::Curves::easeIn;
    }
}

// A new key starts fading in, a key on its way out is turned back, and a key no longer shown
// starts fading out but stays in the list. Keys already heading the right way are untouched, and
// only a real change returns true.
bool MushafFadeGroup::retarget(const QList<QString>& shown) {
    bool changed = false;
    for (const QString& key : shown) {
        auto it = std::find_if(fades_.begin(), fades_.end(), [&](const auto& e) { return e.first == key; });
        if (it == fades_.end()) {
            fades_.emplace_back(key, MushafHighlightFade::appearing(fadeInMs_, fadeOutMs_));
            changed = true;
        } else if (it->second.to != 1) {
            it->second.retarget(1);
            changed = true;
        }
    }
    for (auto& [key, fade] : fades_)
        if (fade.to != 0 && !shown.contains(key)) {
            fade.retarget(0);
            changed = true;
        }
    return changed;
}

// Elapsed time returns to zero for every fade when the clock restarts. Without this, a fade whose
// target did not change would replay from its old start.
void MushafFadeGroup::rebase() {
    for (auto& [key, fade] : fades_) fade.from = fade.value;
}

// Takes the time since the clock's start, not since the last tick. A zero duration goes straight
// to the target, so the division is never by zero.
bool MushafFadeGroup::tick(double elapsed) {
    bool done = true;
    for (auto& [key, f] : fades_) {
        if (elapsed >= f.durationMicros) {
            f.value = f.to;
        } else {
            f.value = f.from + (f.to - f.from) * f.curve.transform(elapsed / f.durationMicros);
            done = false;
        }
    }
    return done;
}

// Jumps to the targets. Keys that reached 1 stay as steady highlights.
void MushafFadeGroup::settle() {
    for (auto& [key, f] : fades_) f.value = f.to;
    std::erase_if(fades_, [](const auto& e) { return e.second.to == 0; });
}

QHash<QString, double> MushafFadeGroup::intensities(const std::function<bool(const QString&)>& filter) const {
    QHash<QString, double> out;
    for (const auto& [key, f] : fades_)
        if (f.value > kMushafMinIntensity && (!filter || filter(key))) out.insert(key, f.value);
    return out;
}

QList<QString> MushafFadeGroup::keys() const {
    QList<QString> out;
    for (const auto& [key, f] : fades_) out.append(key);
    return out;
}

// The pointer leads into the vector, so a later retarget or settle can invalidate it.
const MushafHighlightFade* MushafFadeGroup::fade(const QString& key) const {
    for (const auto& [k, f] : fades_)
        if (k == key) return &f;
    return nullptr;
}

MushafFadeClock::MushafFadeClock(QObject* parent) : QObject(parent) {
    // The last tick is emitted before the stop, so listeners still see it with the clock running.
    connect(&ticker_, &platform::Ticker::tick, this, [this] {
        const bool end = value() >= 1;
        emit ticked();
        if (end) stop();
    });
}

// A stopped clock counts as finished. While running, 100 ms of 200 gives 0.5.
double MushafFadeClock::value() const {
    if (!isRunning()) return 1;
    return std::clamp(double(ticker_.elapsed()) / kDurationMs, 0.0, 1.0);
}

MushafPageOverlayState::MushafPageOverlayState(bool animate, MushafFadeClock* clock, MushafOverlayInputs* inputs,
                                               PageRenderModelPtr model)
    : animate_(animate), clock_(clock), inputs_(inputs), model_(std::move(model)) {
    // The verse index must exist before recompute. That first pass runs unprimed, so marks already
    // set appear at full strength without a fade.
    index();
    connections_.push_back(connect(clock_, &MushafFadeClock::ticked, this, [this] { onFadeTick(); }));
    for (platform::RxBase* input : std::initializer_list<platform::RxBase*>{
             &inputs_->selectedVerse, &inputs_->tintedWord, &inputs_->audioWord, &inputs_->audioVerse,
             &inputs_->notedVerses})
        connections_.push_back(connect(input, &platform::RxBase::changed, this, [this] { recompute(); }));
    recompute();
}

MushafPageOverlayState::~MushafPageOverlayState() {
    for (auto& c : connections_) disconnect(c);
    if (clock_ && clock_->isRunning()) clock_->stop();
}

platform::Rx<LineOverlay>& MushafPageOverlayState::lineListenable(int line) {
    // The map and the unique_ptr keep a returned reference valid while other lines are added.
    auto& slot = lineNotifiers_[line];
    if (!slot) slot = std::make_unique<platform::Rx<LineOverlay>>(LineOverlay{});
    return *slot;
}

void MushafPageOverlayState::index() {
    verseLines_.clear();
    for (int i = 0; i < model_->lines.size(); ++i)
        for (const WordRun& run : model_->lines[i].runs) {
            QList<int>& lines = verseLines_[run.verseKey];
            if (!lines.contains(i)) lines.append(i);
        }
    // Line numbers belong to the new model, so forgetting the last noted set makes syncNoted
    // rebuild even for the same pointer.
    hasLastNoted_ = false;
    lastNoted_.reset();
    fadingLines_ = clock_->isRunning() ? linesForFades() : QList<int>{};
}

void MushafPageOverlayState::syncNoted(const NotedVerses& noted) {
    // Compares pointers, not contents, so a changed set must arrive as a new pointer. The flag
    // tells a null set from never having synced.
    if (hasLastNoted_ && noted == lastNoted_) return;
    hasLastNoted_ = true;
    lastNoted_ = noted;
    notedByLine_.clear();
    if (!noted) return;
    for (const QString& verse : *noted)
        for (int line : verseLines_.value(verse)) notedByLine_[line].insert(verse);
}

void MushafPageOverlayState::recompute() {
    const auto selected = inputs_->selectedVerse.peek();
    const auto tinted = inputs_->tintedWord.peek();
    const auto audioWord = inputs_->audioWord.peek();
    const auto audioVerse = inputs_->audioVerse.peek();
    const auto tintedVerse = LineOverlay::verseOfWordKey(tinted);
    syncNoted(inputs_->notedVerses.peek());
    QList<QString> verses;
    for (const auto& v : {selected, tintedVerse, audioVerse})
        if (v && !verses.contains(*v)) verses.append(*v);
    bool changed = verseFades_.retarget(verses);
    // The |= evaluates its right side even when changed is already true, so no group misses its
    // retarget.
    changed |= wordFades_.retarget(tinted ? QList<QString>{*tinted} : QList<QString>{});
    changed |= audioWordFades_.retarget(audioWord ? QList<QString>{*audioWord} : QList<QString>{});
    if (changed) {
        // Without animation, on the first pass, or when no key lies on this page, the list is
        // empty and the fades settle immediately.
        fadingLines_ = animate_ && primed_ ? linesForFades() : QList<int>{};
        if (!fadingLines_.isEmpty()) {
            verseFades_.rebase();
            wordFades_.rebase();
            audioWordFades_.rebase();
            clock_->forwardFromZero();
        } else {
            settle();
        }
    }
    primed_ = true;
    // Runs even when no fade changed, since this is how a new noted set reaches the lines.
    pushAllLines();
}

void MushafPageOverlayState::onFadeTick() {
    // Converts progress back to microseconds: 0.5 gives 100,000.
    const double elapsed = clock_->value() * MushafFadeClock::kDurationMs * 1000.0;
    bool done = verseFades_.tick(elapsed);
    done &= wordFades_.tick(elapsed);
    done &= audioWordFades_.tick(elapsed);
    for (int line : fadingLines_) {
        auto& notifier = lineListenable(line);
        notifier.set(overlayFor(line));
    }
    // Must follow the pushes, because settling clears fadingLines_.
    if (done) settle();
}

void MushafPageOverlayState::settle() {
    verseFades_.settle();
    wordFades_.settle();
    audioWordFades_.settle();
    fadingLines_.clear();
    if (clock_->isRunning()) clock_->stop();
}

QList<int> MushafPageOverlayState::linesForFades() const {
    QList<int> out;
    auto add = [&](const QString& verse) {
        for (int line : verseLines_.value(verse))
            if (!out.contains(line)) out.append(line);
    };
    for (const QString& k : verseFades_.keys()) add(k);
    for (const QString& k : wordFades_.keys()) add(*LineOverlay::verseOfWordKey(k));
    for (const QString& k : audioWordFades_.keys()) add(*LineOverlay::verseOfWordKey(k));
    return out;
}

bool MushafPageOverlayState::verseOnLine(const QString& verse, int line) const {
    return verseLines_.value(verse).contains(line);
}

LineOverlay MushafPageOverlayState::overlayFor(int line) const {
    LineOverlay o;
    o.verseIntensities = verseFades_.intensities([&](const QString& v) { return verseOnLine(v, line); });
    auto wordOnLine = [&](const QString& w) { return verseOnLine(*LineOverlay::verseOfWordKey(w), line); };
    o.wordIntensities = wordFades_.intensities(wordOnLine);
    o.audioWordIntensities = audioWordFades_.intensities(wordOnLine);
    o.notedVerses = notedByLine_.value(line);
    return o;
}

void MushafPageOverlayState::pushAllLines() {
    for (int i = 0; i < model_->lines.size(); ++i)
        if (!model_->lines[i].runs.isEmpty()) lineListenable(i).set(overlayFor(i));
}

void MushafPageOverlayState::setAnimate(bool animate) {
    if (animate == animate_) return;
    animate_ = animate;
    // Switching animation off in mid-fade shows the end state at once.
    if (!animate && !fadingLines_.isEmpty()) {
        settle();
        pushAllLines();
    }
}

void MushafPageOverlayState::rebindModel(PageRenderModelPtr model) {
    model_ = std::move(model);
    // Reindexing comes first, so that recompute places the surviving fades on the new model's
    // lines.
    index();
    recompute();
}

}  // namespace app
