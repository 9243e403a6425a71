#pragma once
// The lens deck: the card that shows the current lens and opens the deck (a gradient card in the
// single arrangement, a 48-high chip in the toolbar), and the overlay that lists every lens while
// the deck is open (a column of tiles in single, a grid panel under the toolbar otherwise).

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/models/root_index_models.h"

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

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void openFan();
    std::shared_ptr<RootIndexController> controller_;
    bool dense_;
    bool pressed_ = false;
};

class IndexDeckOverlay : public QWidget {
    Q_OBJECT
public:
    IndexDeckOverlay(std::shared_ptr<RootIndexController> controller, bool standalone, QWidget* parent = nullptr);
    void setLayoutValues(IndexLayout layout, int panelTop);
    bool isOpen() const { return open_; }
    // The tiles shown now (for tests): one per lens.
    QList<QWidget*> tiles() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void sync();
    void rebuild();
    void closeDeck();

    std::shared_ptr<RootIndexController> controller_;
    bool standalone_;
    IndexLayout layout_;
    int panelTop_ = 0;
    bool open_ = false;
    QWidget* panel_ = nullptr;
    QPointer<QWidget> restoreFocus_;
};

}  // namespace app
