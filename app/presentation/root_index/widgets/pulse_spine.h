#pragma once
// The pulse spine: a narrow strip over the end edge of a long list that takes the place of its
// scrollbar. It cuts the list into ticks coloured by how well the user knows the roots under
// each, widens the tick of the scroll position, names the row under the pointer in a bubble,
// and moves the list on hover-free taps, presses, drags and the wheel over it.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/topic.model.h"
#include "platform/registry/rx.h"
#include "platform/views/ticker.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QScrollBar;

namespace app {

struct PulseSpineSection {
    QString glyph;
    QString title;
    int rootCount = 0;
    double mastery = 0;  // 0..1
    bool operator==(const PulseSpineSection&) const = default;
};

// Root text to level; entries without a root are skipped, a missing level is 0, later entries win.
QHash<QString, double> spineLevelsMap(const std::optional<QList<ProgressLevel>>& levels);
// The mean of level / 3 over the roots (a root not in the map counts 0), clamped to [0, 1]; 0 for none.
double spineMasteryOf(const QList<RootModel>& roots, const QHash<QString, double>& levels);
// min(sections, max(2, floor(h / 4))); 0 without sections.
int spineTickCount(int sections, double height);
// The sections [first, second) under tick i of ticks over sections.
std::pair<int, int> spineTickRange(int tick, int ticks, int sections);
// The one section the bubble of a tick names.
int spineSectionForTick(int tick, int ticks, int sections);

class IndexPulseSpineHost : public QWidget {
    Q_OBJECT
public:
    struct Bubble {
        int tick = 0;
        double offset = 0;
        bool visible = true;
        Bubble hidden() const { return Bubble{tick, offset, false}; }
        bool operator==(const Bubble&) const = default;
    };
    // The strip.
    static constexpr int kMinSections = 6;
    static constexpr double kStripWidth = 22, kStripInset = 6;
    static constexpr qint64 kHideMs = 450, kLongPressMs = 120;

    // `area` is the wrapped list's scroll view; `child` the widget that holds it (shown as is).
    IndexPulseSpineHost(QScrollArea* area, QWidget* child, QList<PulseSpineSection> sections,
                        int minSections = kMinSections, QWidget* parent = nullptr);
    ~IndexPulseSpineHost() override;

    void setSections(QList<PulseSpineSection> sections);
    const QList<PulseSpineSection>& sections() const { return sections_; }
    bool showsStrip() const;
    int tickCount() const { return tickCount_; }
    QWidget* strip() const;

    platform::Rx<int> activeTick{0};
    platform::Rx<std::optional<Bubble>> bubble;

    // What the strip's pointer does (offsets from the strip's top; h its height).
    void hoverAt(double dy, double h);
    void hideBubbleSoon();
    void scrubTo(bool commit, double dy, double h);
    int tickForDy(double dy, double h) const;
    void jumpTo(int tick);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class Strip;
    class BubbleLayer;
    void syncTickCount(int ticks);
    void onScrolled();
    void showBubble(int tick, double offset);
    void place();
    QScrollBar* bar() const;

    QPointer<QScrollArea> area_;
    QWidget* child_;
    QList<PulseSpineSection> sections_;
    int minSections_;
    int tickCount_ = 0;
    std::optional<int> lastScrubTick_;
    double lastScrubOffset_ = 0;
    std::optional<quint64> hideTimer_;
    Strip* strip_;
    BubbleLayer* bubbleLayer_;
};

}  // namespace app
