#pragma once
// "شجرتي": the learner's roots tree full screen. The learner pans and zooms it (drag, wheel,
// pinch, the zoom buttons and Ctrl/Meta with = + - 0), reads the leaf labels that fade in close
// up, finds a root with the header search (the camera flies there and the leaf glows for a
// moment before its card opens), and taps a leaf for its card with its level and meaning, which
// opens the root's page or its review. Suggested roots hang on the tree as buds.
//
// One model of the open card: while the card shows a root its leaf is hidden on the tree (the
// flying leaf carries it to the card's collar and back), and the root a search flies to is the
// highlighted leaf.

#include "app/presentation/roots/widgets/tree/tree.model.h"
#include "platform/views/ticker.h"

#include <QHash>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace app {

class FlyingLeaf;
class IconButton;
class LeafCard;
class RootsTreeCanvas;
class TreeFooter;
class TreeMeaning;
class TreeZoomButton;

// Where the card goes for a leaf at `anchor` in a scene of `size`: none below 600 wide (the
// card then spans the width at the bottom).
struct LeafCardSlot {
    bool atTop = false;
    double left = 0;
    double width = 0;
    bool operator==(const LeafCardSlot&) const = default;
};
std::optional<LeafCardSlot> leafCardAnchor(std::optional<QPointF> anchor, QSizeF size);

// The search text as the tree knows roots: no whitespace, harakat (U+064B..U+0652) or tatweel.
QString normalizeTreeQuery(const QString& text);
// A meaning text without Markdown marks, trimmed; none when nothing is left.
std::optional<QString> cleanTreeMeaning(const QString& text);

// What the tree screen needs of the review screen, which its own feature registers.
class ReviewScreenPort {
public:
    virtual ~ReviewScreenPort() = default;
    virtual void openReviewScreen(const QString& root) = 0;
};

class RootsTreeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCameraMs = 620, kFlightMs = 680, kSearchHoldMs = 1500;
    static constexpr double kFlyToScale = 6, kZoomStep = 1.5, kZoomedAbove = 1.02;
    static constexpr double kFullDetailZoomSpan = 4;
    static constexpr int kMaxBuds = 10;

    RootsTreeScreen(QList<TreeRoot> roots, QStringList budCandidates, QWidget* parent = nullptr);
    ~RootsTreeScreen() override;

    // Pushes the screen as a page; completes when it closes.
    static QCoro::Task<> open(QList<TreeRoot> roots, QStringList budCandidates);

    // The share of leaves shown at a zoom: the resting share, rising to all of them at zoom 5.
    static double detailAt(int count, double zoom);
    // The camera that centres a tree point at a scale, as far as the tree's edges allow.
    static QTransform viewAt(QPointF point, double scale, QSizeF view);

    // Camera.
    double zoom() const { return zoom_; }
    QTransform camera() const { return camera_; }
    bool isCameraMoving() const { return cameraMoving_; }
    std::optional<QRectF> visibleRect() const { return visibleRect_; }
    double detail() const { return detailAt(int(roots_.size()), zoom_); }
    void zoomBy(double factor);
    void flyTo(QPointF point);
    void resetView();
    // Runs now, or once the running camera move has ended.
    void afterCamera(std::function<void()> action);

    // Leaves and cards.
    void onLeafTap(const QString& root);
    void closeCard();
    std::optional<QString> selectedRoot() const { return selected_; }
    std::optional<QString> cardBoundRoot() const { return cardBound_; }
    std::optional<QString> flightRoot() const { return flightRoot_; }
    bool isFlightBack() const { return flightBack_; }
    std::optional<QString> pendingSearchTarget() const { return pendingTarget_; }
    const QHash<QString, QPointF>& leafPositions() const { return leafPositions_; }
    const QStringList& buds() const { return buds_; }
    std::shared_ptr<TreeMeaning> meaningOf(const QString& root);

    // Search.
    void enterSearch();
    void leaveSearch();
    void runSearch(const QString& text);
    bool isSearchMode() const { return searchMode_; }
    bool isNoMatch() const { return noMatch_; }
    QString searchHint() const;
    // Escape: the card, else the search, else the page.
    void dismiss();

    RootsTreeCanvas* canvas() const { return canvas_; }
    LeafCard* card() const { return card_; }
    TreeFooter* footer() const { return footer_; }
    TreeZoomButton* resetButton() const { return reset_; }
    TreeZoomButton* zoomInButton() const { return zoomIn_; }
    TreeZoomButton* zoomOutButton() const { return zoomOut_; }
    QLineEdit* searchField() const { return field_; }
    QLabel* subtitle() const { return subtitle_; }
    FlyingLeaf* flyingLeaf() const;
    // The leaf's point and the card's collar in the screen's coordinates.
    std::optional<QPointF> leafOnScreen(const QString& root) const;
    std::optional<QPointF> collarOnScreen() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void buildHeader();
    void rebuild();
    void relayout();
    void layoutCard();
    void setCamera(const QTransform& t);
    void onView();
    void animateTo(const QTransform& target);
    void cameraStep(double value);
    void select(const QString& root);
    void runFlight();
    void endFlight();
    void placeFlyingLeaf();
    QColor colourOf(const QString& root) const;
    double leafScreenDiameter() const;
    bool handleKey(QKeyEvent* e);
    QCoro::Task<> loadBuds();
    void openDetails(const QString& root);
    void openReview(const QString& root);

    QList<TreeRoot> roots_;
    QHash<QString, TreeRoot> byName_;
    QStringList buds_;

    QTransform camera_;
    platform::TweenRunner mover_{this};
    bool cameraMoving_ = false;
    double moveStartScale_ = 1, moveEndScale_ = 1;
    QPointF moveStartFocus_, moveEndFocus_;
    QList<std::function<void()>> afterCamera_;

    platform::TweenRunner leafFlight_{this};
    std::optional<QString> cardBound_, flightRoot_;
    std::optional<QPointF> flightFrom_, flightTo_;
    bool flightBack_ = false;

    double zoom_ = 1;
    std::optional<QRectF> visibleRect_;
    QSizeF viewSize_;
    std::optional<QString> selected_;
    std::optional<QPointF> cardAnchor_;
    std::optional<QString> pendingTarget_;
    bool searchMode_ = false, noMatch_ = false;
    QHash<QString, QPointF> leafPositions_;
    QHash<QString, std::shared_ptr<TreeMeaning>> meanings_;

    QWidget* header_ = nullptr;
    IconButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    IconButton* searchButton_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QLineEdit* field_ = nullptr;
    IconButton* clear_ = nullptr;
    RootsTreeCanvas* canvas_ = nullptr;
    TreeFooter* footer_ = nullptr;
    LeafCard* card_ = nullptr;
    TreeZoomButton* reset_ = nullptr;
    TreeZoomButton* zoomIn_ = nullptr;
    TreeZoomButton* zoomOut_ = nullptr;
    QPointer<FlyingLeaf> flying_;
};

}  // namespace app
