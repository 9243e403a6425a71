#pragma once
// The quick look at a root: a card that grows out of the tapped view into the middle of the
// window, turns over by itself to show the root's first definition and the caller's actions, and
// shrinks back into the view (wherever it now is) when dismissed. Both animations run on the
// frame clock; the faces are real widgets at rest and painted pictures while they move.

#include "app/data/models/offline/offline_records.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

struct RootFlipCardAction {
    QString icon;  // an icon name of assets/icons
    QString label;
    std::optional<QColor> fill;
    std::function<void()> onTap;
};

struct RootFlipGradient {
    QColor from;  // top-right
    QColor to;    // bottom-left
};

using RootFlipActionsBuilder = std::function<QList<RootFlipCardAction>(std::function<void()> close)>;
// The root's definitions, or why they could not be fetched (the card then offers to ask again).
using RootDefinitionsLoader = std::function<QCoro::Task<Result<QList<RootDefinitionModel>>>(QString root)>;

QSizeF rootFlipCardSize(QSizeF window, QMarginsF safeArea);
// The view's rectangle in its window, or none when it is gone, hidden or not laid out.
std::optional<QRectF> rootFlipOriginOf(const QWidget* view);
std::optional<RootDefinitionModel> firstRootDefinition(const QList<RootDefinitionModel>& definitions);
RootFlipGradient derivedRootFlipGradient(QColor color);

class RootFlipCardOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 340;
    static constexpr int kFlipMs = 520;
    static constexpr double kPerspective = 0.0012;

    struct Options {
        QString root;
        std::optional<QRectF> origin;
        QPointer<QWidget> source;
        QColor color;
        RootFlipGradient backGradient;
        RootDefinitionsLoader loadDefinitions;
        RootFlipActionsBuilder actionsBuilder;
        QWidget* frontBadge = nullptr;  // taken over
        std::function<void()> onClosed;  // after the shrink
    };
    explicit RootFlipCardOverlay(Options options, QWidget* parent = nullptr);
    ~RootFlipCardOverlay() override;

    // Animation values: growth (curved, 0…1) and flip (0 front … 1 back).
    double growValue() const;
    double flipValue() const { return flip_; }
    bool isDismissing() const { return dismissing_; }
    bool isLoading() const { return loading_; }
    bool isFailed() const { return failure_.has_value(); }
    bool isGrowing() const { return growTicker_.isActive(); }
    bool isFlipping() const { return flipTicker_.isActive(); }
    QRectF cardRect() const;
    QRectF targetRect() const;
    std::optional<QRectF> origin() const { return origin_; }
    QWidget* front() const { return front_; }
    QWidget* back() const { return back_; }
    void toggleFlip();
    void dismiss();
    QSize sizeHint() const override { return {100000, 100000}; }

    // The perspective turn of a w × h face by angle (radians) about its vertical centre line.
    static QTransform flipTransform(double angle, QSizeF face);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> fetch();
    void runGrow(bool forward);
    void runFlip(bool forward);
    void onGrowTick();
    void onFlipTick();
    void layoutFaces();
    void buildBack();
    void remeasureOrigin();
    QSizeF cardSize() const;

    Options o_;
    platform::Ticker growTicker_{this};
    platform::Ticker flipTicker_{this};
    double grow_ = 0;  // the controller's value (linear in time)
    double growFrom_ = 0;
    bool growForward_ = true;
    double flip_ = 0;
    double flipFrom_ = 0;
    bool flipForward_ = true;
    QList<RootDefinitionModel> definitions_;
    std::optional<Failure> failure_;  // the last fetch failed: its error state, not "no meaning"
    bool loading_ = true;
    bool dismissing_ = false;
    bool pressedOnCard_ = false;
    std::optional<QRectF> origin_;
    std::optional<QSize> lastScreenSize_;
    QWidget* front_ = nullptr;
    QWidget* back_ = nullptr;
};

// Opens the card over the window of `source` and completes when it has closed.
QCoro::Task<> openRootFlipCard(QColor color, RootFlipActionsBuilder actionsBuilder, RootDefinitionsLoader loadDefinitions,
                               QWidget* source, QString root, std::optional<RootFlipGradient> backGradient = std::nullopt,
                               QWidget* frontBadge = nullptr);

}  // namespace app
