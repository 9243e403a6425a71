/*
 * Drives timed highlights from shared inputs to single lines. MushafPageOverlayState listens to
 * the inputs and to a MushafFadeClock, keeps one MushafFadeGroup per kind of highlight, and
 * publishes a LineOverlay through each line's own Rx, so a tick needs to write only the lines
 * involved.
 */
#pragma once
// Highlight fades of a mushaf page: the selected or recited verse, the tinted word and the recited
// word each fade in and out, and one overlay per line carries their current intensities.

#include "app/data/models/mushaf/mushaf_page.model.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "platform/registry/rx.h"
#include "platform/views/ticker.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace app {

using NotedVerses = std::shared_ptr<const QSet<QString>>;

// One key's fade: value moves from `from` to `to` over durationMicros. A target of 0 marks a
// highlight that is leaving.
struct MushafHighlightFade {
    double fadeInMs = 0, fadeOutMs = 0;
    double value = 0, from = 0, to = 1;
    double durationMicros = 0;
    platform::CubicBezier curve = platform::Curves::easeOut;

    static MushafHighlightFade appearing(double fadeInMs, double fadeOutMs);
    void retarget(double target);
};

// Fades by key. A key outlives its highlight until settle removes it, which lets it fade out.
class MushafFadeGroup {
public:
    MushafFadeGroup(double fadeInMs, double fadeOutMs) : fadeInMs_(fadeInMs), fadeOutMs_(fadeOutMs) {}

    bool retarget(const QList<QString>& shown);
    void rebase();
    bool tick(double elapsedMicros);
    void settle();
    QHash<QString, double> intensities(const std::function<bool(const QString&)>& filter = {}) const;
    QList<QString> keys() const;
    const MushafHighlightFade* fade(const QString& key) const;

private:
    double fadeInMs_, fadeOutMs_;
    std::vector<std::pair<QString, MushafHighlightFade>> fades_;
};

// The selection's five marks, shared by every page.
struct MushafOverlayInputs {
    platform::Rx<std::optional<QString>> selectedVerse;
    platform::Rx<std::optional<QString>> tintedWord;
    platform::Rx<std::optional<QString>> audioWord;
    platform::Rx<std::optional<QString>> audioVerse;
    // Starts as an empty set, not a null pointer.
    platform::Rx<NotedVerses> notedVerses = NotedVerses(std::make_shared<const QSet<QString>>());
};

// A 200 ms run from 0 to 1 on the platform ticker (the virtual clock in tests).
class MushafFadeClock : public QObject {
    Q_OBJECT
public:
    // Must be at least as long as the longest fade, now 170 ms. Elapsed time is capped here, so a
    // longer fade would stop short of its target.
    static constexpr qint64 kDurationMs = 200;

    explicit MushafFadeClock(QObject* parent = nullptr);
    void forwardFromZero() { ticker_.start(); }
    void stop() { ticker_.stop(); }
    bool isRunning() const { return ticker_.isActive(); }
    double value() const;

signals:
    void ticked();

private:
    platform::Ticker ticker_;
};

class MushafPageOverlayState : public QObject {
    Q_OBJECT
public:
    MushafPageOverlayState(bool animate, MushafFadeClock* clock, MushafOverlayInputs* inputs, PageRenderModelPtr model);
    ~MushafPageOverlayState() override;

    platform::Rx<LineOverlay>& lineListenable(int line);
    void setAnimate(bool animate);
    void rebindModel(PageRenderModelPtr model);
    // Noted verses do not count, as they never fade. Steady highlights do.
    bool hasNoLiveHighlight() const { return linesForFades().isEmpty(); }
    const QList<int>& fadingLines() const { return fadingLines_; }

private:
    void recompute();
    void onFadeTick();
    void settle();
    void index();
    void syncNoted(const NotedVerses& noted);
    QList<int> linesForFades() const;
    LineOverlay overlayFor(int line) const;
    void pushAllLines();
    bool verseOnLine(const QString& verse, int line) const;

    bool animate_;
    // Borrowed, and used again in the destructor, so the clock must outlive this object.
    MushafFadeClock* clock_;
    MushafOverlayInputs* inputs_;
    PageRenderModelPtr model_;
    std::map<int, std::unique_ptr<platform::Rx<LineOverlay>>> lineNotifiers_;
    // The indices of the lines each verse touches, in ascending order without repeats.
    QHash<QString, QList<int>> verseLines_;
    MushafFadeGroup verseFades_{140, 170};
    MushafFadeGroup wordFades_{140, 170};
    MushafFadeGroup audioWordFades_{120, 120};
    // Lines rewritten on each tick. Empty means no fade is being animated on this page.
    QList<int> fadingLines_;
    NotedVerses lastNoted_;
    bool hasLastNoted_ = false;
    QHash<int, QSet<QString>> notedByLine_;
    // Set by the first recompute; until then changes settle without animation.
    bool primed_ = false;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace app
