#pragma once
// The lens deck: the card that shows the current lens and opens the deck (a gradient card in the
// single arrangement, a 48-high chip in the toolbar), and the overlay that lists every lens while
// the deck is open (a column of tiles in single, a grid panel under the toolbar otherwise).

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "platform/views/ticker.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace app {

class RootIndexController;

// The entries phrase and the groups phrase of a lens summary.
QString indexSummaryLine(const IndexSummary& summary);

class IndexDeckCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDenseHeight = 48;
    static constexpr int kFullHeight = 150;
    IndexDeckCard(std::shared_ptr<RootIndexController> controller, bool dense, QWidget* parent = nullptr);
    QString title() const;
    QSize sizeHint() const override;
    // 0 at rest, 1 fully pressed (scaled to 0.982 and 2 lower).
    double pressValue() const { return press_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void openFan();
    void pressTo(bool pressed);
    std::shared_ptr<RootIndexController> controller_;
    bool dense_;
    bool pressed_ = false;
    double press_ = 0;
    platform::TweenRunner pressRunner_{this};
};

class IndexDeckOverlay : public QWidget {
    Q_OBJECT
public:
    IndexDeckOverlay(std::shared_ptr<RootIndexController> controller, bool standalone, QWidget* parent = nullptr);
    void setLayoutValues(IndexLayout layout, int panelTop);
    bool isOpen() const { return open_; }
    // The tiles shown now (for tests): one per lens.
    QList<QWidget*> tiles() const;
    // The deck's animation value: 0 closed, 1 open.
    double progress() const { return t_; }
    bool isAnimating() const { return anim_.isRunning(); }
    // The scrim's fill opacity and whether a blurred backdrop lies under it.
    double scrimOpacity() const;
    bool blursBackdrop() const { return !backdrop_.isNull(); }
    // The staggered progress of fan entry i at value t (eased), and its upward offset.
    static double fanEntryProgress(int i, double t);
    static double fanEntryLift(int i, double t);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void sync();
    void rebuild();
    void closeDeck();
    void animateTo(double target);
    void applyProgress();
    void captureBackdrop();

    std::shared_ptr<RootIndexController> controller_;
    bool standalone_;
    IndexLayout layout_;
    int panelTop_ = 0;
    bool open_ = false;
    QWidget* panel_ = nullptr;
    QPointer<QWidget> restoreFocus_;
    double t_ = 0;
    platform::TweenRunner anim_{this};
    QImage backdrop_;
    QPixmap panelShot_;
    QList<QPair<QPointer<QWidget>, QPoint>> fanBases_;
};

}  // namespace app
