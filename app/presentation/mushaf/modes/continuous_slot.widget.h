#pragma once
// The items of the continuous mode: a slot per mushaf page that stays an estimated placeholder
// until the resolve budget lets it turn into its page (one slot per frame, none while the drag is
// fast), and the page item itself: the page's blocks, basmala lines and surah headers in a centred
// column, and a divider below.

#include "app/data/models/mushaf/mushaf_page.model.h"
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class MushafScrollGate;
class MushafPageService;
class MushafFontService;
class MushafColorConfigService;
class ContinuousSlot;
class ContinuousBlock;

double mushafContinuousMaxMeasure(double scale);
double mushafContinuousMeasure(double width, double scale);
double mushafContinuousPlaceholderHeight(double width, double scale);

// Lets one slot resolve per frame, in the order the slots asked.
class ContinuousResolveBudget : public QObject {
public:
    using QObject::QObject;
    bool tryAcquire(ContinuousSlot* slot);
    void forget(ContinuousSlot* slot);
    int waiting() const { return int(waiting_.size()); }

private:
    void arm();
    bool granted_ = false;
    bool armed_ = false;
    QList<QPointer<ContinuousSlot>> waiting_;
};

class ContinuousPageItem : public QWidget {
    Q_OBJECT
public:
    ContinuousPageItem(int page, double fontScale, MushafOverlayInputs* inputs, QWidget* parent = nullptr);
    ~ContinuousPageItem() override;
    // Model and font are in: the segments are built.
    bool ready() const { return ready_; }
    int heightForWidth(int width) const override;
    const QList<QWidget*>& segments() const { return segments_; }
    QList<ContinuousBlock*> blocks() const;
    bool hasDivider() const { return divider_ != nullptr; }
    double fontScale() const { return fontScale_; }
    // Draws on the line threads the text the lines between `top` and `bottom` (laid out at the
    // item's width) lack for a paint at this pixel ratio; `done` runs once they are kept, at once
    // when none is missing, never once the item is gone.
    void prepareText(int top, int bottom, double pixelRatio, std::function<void()> done);

signals:
    void contentChanged();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    void buildSegments(const PageRenderModelPtr& model);
    void place();
    double side(int width) const;

    int page_;
    double fontScale_;
    MushafOverlayInputs* inputs_;
    MushafPageService* pages_ = nullptr;
    MushafFontService* fonts_ = nullptr;
    MushafColorConfigService* config_ = nullptr;
    bool ready_ = false;
    PageRenderModelPtr builtModel_;
    const void* builtChapters_ = nullptr;
    QList<QWidget*> segments_;
    QList<int> fixedHeights_;  // per segment; -1 for a block (height for width)
    QWidget* divider_ = nullptr;
    QColor background_;
};

class ContinuousSlot : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        MushafScrollGate* gate = nullptr;
        ContinuousResolveBudget* budget = nullptr;
        MushafOverlayInputs* inputs = nullptr;
        // Gives the slot's row a new height, keeping the reader's place.
        std::function<void(ContinuousSlot*, int)> setHeight;
    };
    ContinuousSlot(int page, double fontScale, Setup setup, QWidget* parent = nullptr);
    ~ContinuousSlot() override;

    int page() const { return page_; }
    bool resolved() const { return item_ != nullptr; }
    bool built() const { return built_; }
    ContinuousPageItem* item() const { return item_; }
    // Built while near the view; let go (with its page) when it leaves.
    void setBuilt(bool built);
    // A new text size: the page shown keeps its height until it resolves again (retryResolve).
    void setFontScale(double scale);
    // Shows its page at an older text size, waiting to resolve at the current one. The page at
    // the new size is made out of sight and takes the old one's place once the text it will
    // show is drawn (on threads), so that no frame waits for it.
    bool stale() const { return stale_; }
    ContinuousPageItem* pending() const { return next_; }
    // The budget grants the next frame: try again.
    void retryResolve();
    // The height the slot wants at its width.
    int wantedHeight() const;
    bool busy() const { return item_ && !item_->ready(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void tryResolve();
    void syncHeight();
    void prepareNext();
    void takeNext();
    void setItem(ContinuousPageItem* item);

    int page_;
    double fontScale_;
    Setup setup_;
    MushafColorConfigService* config_ = nullptr;
    bool built_ = false;
    bool stale_ = false;
    ContinuousPageItem* item_ = nullptr;
    ContinuousPageItem* next_ = nullptr;
    bool nextPreparing_ = false;
    bool nextReady_ = false;
    // The last measured height, for its width and scale: a page left and built again comes back
    // at that height.
    std::optional<std::tuple<int, double, int>> measured_;
};

}  // namespace app
