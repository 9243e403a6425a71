#pragma once
// The facets surface of the two-pane root page: the root's conjugations (the lemmas body) and
// its classification filters (the filters body) edited on a working copy of the applied
// filters, which "تطبيق" commits all at once; closing without it leaves the verse list as it
// was. SurfaceSegments is the small segmented switch under its title, whose arrow keys follow
// the text direction.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details/root_details_surface.h"
#include "app/presentation/shared/filters/filters.controller.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace app {

class StudySurfaceFrame;
class LemmasBody;
class FiltersBody;

class SurfaceSegments : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    SurfaceSegments(QStringList labels, int selected, std::function<void(int)> onIndex, QWidget* parent = nullptr);
    void setSelected(int index);
    int selected() const { return selected_; }
    QList<QAbstractButton*> segments() const;
    // -1 or +1: one segment on, never past either end.
    void step(int delta);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Segment;
    QStringList labels_;
    int selected_;
    std::function<void(int)> onIndex_;
    QList<Segment*> segments_;
};

class RootFacetsSurface : public QWidget {
    Q_OBJECT
public:
    RootFacetsSurface(RootsController* controller, RootSearchResult root, std::function<void()> onClose,
                      RootFacetsSegment segment, std::function<void(RootFacetsSegment)> onSegment, int bottomInset,
                      QWidget* parent = nullptr);
    ~RootFacetsSurface() override;

    void setSegment(RootFacetsSegment segment);
    RootFacetsSegment segment() const { return segment_; }
    void setBottomInset(int inset);
    const RootsController::FilterEdit& working() const { return working_; }
    FiltersController* filtersController() { return filters_.get(); }
    QString filtersTag() const { return filters_.tag(); }
    StudySurfaceFrame* frame() const { return frame_; }
    SurfaceSegments* segments() const { return segments_; }
    QPushButton* applyButton() const { return apply_; }
    QAbstractButton* resetButton() const { return reset_; }
    LemmasBody* lemmasBody() const;
    FiltersBody* filtersBody() const;
    // Closes the surface, then commits the working copy.
    void apply();

private:
    QWidget* buildBody();
    void refreshApply();

    RootsController* controller_;
    RootSearchResult root_;
    std::function<void()> onClose_;
    std::function<void(RootFacetsSegment)> onSegment_;
    RootFacetsSegment segment_;
    RootsController::FilterEdit working_;
    OwnedControllerState<FiltersController> filters_;
    StudySurfaceFrame* frame_ = nullptr;
    SurfaceSegments* segments_ = nullptr;
    QPushButton* apply_ = nullptr;
    QAbstractButton* reset_ = nullptr;
    QPointer<QWidget> body_;
};

}  // namespace app
