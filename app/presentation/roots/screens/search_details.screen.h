#pragma once
// One root's page, in the roots tab (inShell) and as the body of "/root-details" (standalone):
// below 840 one scrolling column with the meaning and the verses as two tabs, from 840 the
// meaning pane beside the ayah region with its surah index column. It shows the roots
// controller's state, keeps the reader's place across tabs, layouts and roots, and records that
// the learner opened the root. Placement of the tabs and the carrying of places live in
// search_details.screen.place.cpp, the meaning tab's body and pinned reference bar in
// search_details.screen.meaning.cpp, the list stepper, the list column and the topic column in
// search_details.screen.list.cpp, and the study surfaces with the keyboard layer in
// search_details.screen.surfaces.cpp.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/presentation/roots/screens/search_details/details_chrome.h"
#include "app/presentation/roots/screens/search_details/details_shortcuts.widget.h"
#include "app/presentation/roots/screens/search_details/root_details_surface.h"
#include "app/presentation/roots/screens/search_details/root_details.layout.h"
#include "app/data/models/offline/root_search_result.model.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace platform {
class TweenRunner;
class Nav;
}

namespace app {

class RootsController;
class RootSearchResult;
class VerseStream;
class AyahStreamToolbar;
class SurahIndexColumn;
class TabsRow;
class LevelCapsule;
class CappedBox;
class RootDetailsHeader;
class MeaningTabBody;
class ReferenceRow;
class RootGroupList;
class RootGroupStepper;
class QuietLoadVeil;
class RootAyahSurface;
class RootCompareSurface;
class RootFacetsSurface;

class SearchDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kOpenRecordDelayMs = 8000;
    static constexpr qint64 kListStepDebounceMs = 250;
    SearchDetailsScreen(bool inShell, bool standalone, QWidget* parent = nullptr);
    ~SearchDetailsScreen() override;

    bool inShell() const { return inShell_; }
    bool standalone() const { return standalone_; }
    const RootDetailsLayout& currentLayout() const { return layout_; }
    DetailsChrome chrome() const;
    int tab() const { return tab_; }
    int activePane() const { return activePane_; }
    std::optional<QString> focusedSurah() const { return focusedSurah_; }
    bool tabsStuck() const { return tabsStuck_; }
    std::optional<double> stickLine() const;
    bool openRecordPending() const { return openRecordPending_; }
    // The next change of root comes from a debounced list step: its record waits.
    void markNextFromList() { nextFromList_ = true; }
    // How many times the opening was recorded by this screen.
    int openRecords() const { return openRecords_; }

    QScrollArea* mainScroll() const { return mainScroll_; }
    QScrollArea* ayahScroll() const { return ayahScroll_; }
    VerseStream* stream() const { return stream_; }
    AyahStreamToolbar* toolbar() const { return toolbar_; }
    SurahIndexColumn* surahIndex() const { return index_; }
    TabsRow* tabsRow() const { return tabs_; }
    TabsRow* stickyTabsRow() const { return stickyRow_; }
    QWidget* stickyTabs() const { return sticky_; }
    LevelCapsule* capsule() const { return capsule_; }
    QWidget* meaningSlot() const;
    MeaningTabBody* meaningBody() const { return meaningBody_; }
    // The two-pane meaning pane's reference bar, pinned under the header once scrolled to.
    QWidget* pinnedReferenceBar() const { return pinnedBar_; }
    ReferenceRow* pinnedReferenceRow() const { return pinnedRow_; }
    std::optional<QString> pickedSource() const { return pickedSource_; }
    RootGroupStepper* stepper() const { return stepper_; }
    RootGroupList* listColumn() const { return listColumn_; }
    QuietLoadVeil* quietLoad() const { return quiet_; }
    bool listHidden() const { return listHidden_; }
    std::optional<int> pendingListRow() const { return pendingListRow_; }
    std::optional<RootTopicRoot> pendingTopic() const { return pendingTopic_; }
    // Bottom room at the end of the scroll views.
    int bottomSpace() const;

    void changeTab(int index, bool stuck = false, double landAt = 0);
    void focusSurah(std::optional<QString> surah);
    void stepSurahFocus(int delta);
    // The opening record that waits is made now (a scroll, a surface, a source pick).
    void recordOpenNow();
    // The meaning tab's source pick; none stands for the primary definition.
    void pickDefinition(std::optional<QString> slug);
    // List stepping: the keyboard layer's and the stepper's step (Alt+↑, Alt+↓).
    void stepList(int delta);
    int listRow() const;
    void requestListRow(int row, bool debounce);
    // Loads a topic's roots into the list column (wide layouts only).
    QCoro::Task<> openTopicColumn(QWidget* context, RootTopicRoot topic);
    // The list column's Enter: the focus moves to the meaning pane.
    void focusMeaningPane();

    // Study surfaces (two panes only): open or switch, the verse surface for one verse, close.
    void openStudySurface(RootDetailsSurface surface, std::optional<RootFacetsSegment> segment = std::nullopt);
    void openAyahSurface(const QuranAyah& ayah);
    void closeStudySurface();
    std::optional<RootDetailsSurface> surface() const { return surface_; }
    RootFacetsSegment facetsSegment() const { return facetsSegment_; }
    std::optional<QString> compareSource() const { return compareSource_; }
    std::optional<QuranAyah> surfaceAyah() const { return surfaceAyah_; }
    QWidget* surfaceView() const { return surfaceView_; }
    RootAyahSurface* ayahSurface() const;
    RootFacetsSurface* facetsSurface() const;
    RootCompareSurface* compareSurface() const;
    // The keyboard layer's actions.
    DetailsShortcuts* shortcuts() const { return shortcuts_; }
    void zoomDefinition(int step);
    void scrollActivePane(DetailsScroll request);
    // Closes an open surface and answers true; false when none is open.
    bool escapeSurface();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void build();
    void relayout();
    void applyMode();
    void placeWidgets();
    void placeCapsule();
    void slideCapsule();
    void refreshHeader();
    void refreshCapsule();
    void refreshTabsCount();
    void refreshIndex();
    void updateTabVisibility();
    void onRootChanged();
    void onReaderScrolled();
    void recordRootOpened();
    std::optional<int> capsuleLevel() const;
    void pickLevel(int level);
    // Placement and places (search_details.screen.place.cpp).
    void scheduleTabsMeasure();
    void measureTabs();
    void updateTabsStuck();
    void carryPlaceAcross(const RootDetailsLayout& layout);
    double paneOffsetOf(int pane) const;
    void restorePlace(double offset, std::optional<double> ayahs);
    static double offsetOf(const QScrollArea* scroller);
    void jumpTo(QScrollArea* scroller, double offset);
    std::optional<int> totalAyahs();
    // The meaning body and the pinned bar (search_details.screen.meaning.cpp).
    void rebuildMeaning();
    void refreshPinnedBar();
    void placePinnedBar();
    // The list elements (search_details.screen.list.cpp).
    bool hasList() const;
    void refreshStepper();
    void refreshListColumn();
    std::function<void(QWidget*, const RootTopicRoot&)> openTopicAction();
    // The study surfaces and the keyboard layer (search_details.screen.surfaces.cpp).
    void publishSurfaceCloser(bool deferred = false);
    void refreshSurface();
    void coverPanes();
    void dropSurfaceForLayout();
    void clearSurfacesForNewRoot();
    void refreshShortcuts();
    void followActivePane(QWidget* target);
    void installPopGuard();
    int surfaceInset() const;

    bool inShell_, standalone_;
    std::shared_ptr<RootsController> controller_;
    RootDetailsLayout layout_;
    std::optional<RootDetailsMode> lastMode_;
    DetailsChrome chrome_;

    int tab_ = 0;
    QHash<int, double> tabOffsets_;
    std::optional<double> tabsOffset_;
    double tabsBottom_ = 0;
    bool tabsMeasureQueued_ = false;
    bool tabsStuck_ = false;
    int activePane_ = 0;
    std::optional<QString> rootKey_;
    std::optional<qint64> recordedRootId_;
    bool openRecordPending_ = false;
    quint64 openRecordTimer_ = 0;
    bool nextFromList_ = false;
    bool jumping_ = false;
    std::optional<QString> focusedSurah_;
    int openRecords_ = 0;
    // The total-ayahs cache with the objects it was computed for.
    const void* totalFor_[2] = {nullptr, nullptr};
    std::optional<int> total_;

    QScrollArea* mainScroll_ = nullptr;
    QScrollArea* ayahScroll_ = nullptr;
    QVBoxLayout* mainColumn_ = nullptr;
    QWidget* topGapBox_ = nullptr;
    RootDetailsHeader* header_ = nullptr;
    CappedBox* headerBox_ = nullptr;
    QWidget* tabsBox_ = nullptr;
    TabsRow* tabs_ = nullptr;
    MeaningTabBody* meaningBody_ = nullptr;
    CappedBox* stepperBox_ = nullptr;
    RootGroupStepper* stepper_ = nullptr;
    QWidget* pinnedSlot_ = nullptr;
    QWidget* pinnedBar_ = nullptr;
    ReferenceRow* pinnedRow_ = nullptr;
    RootGroupList* listColumn_ = nullptr;
    QuietLoadVeil* quiet_ = nullptr;
    std::optional<QString> pickedSource_;
    bool listHidden_ = false;
    std::optional<RootTopicRoot> pendingTopic_;
    std::optional<int> pendingListRow_;
    quint64 listRowTimer_ = 0;
    std::optional<RootDetailsSurface> surface_;
    RootFacetsSegment facetsSegment_ = RootFacetsSegment::classification;
    std::optional<QString> compareSource_;
    std::optional<QuranAyah> surfaceAyah_;
    std::optional<double> surfaceReturnOffset_;
    QPointer<QWidget> surfaceReturnFocus_;
    QPointer<QWidget> surfaceView_;
    bool closerPublished_ = false;
    quint64 popGuardRoute_ = 0;
    QPointer<platform::Nav> popGuardNav_;
    DetailsShortcuts* shortcuts_ = nullptr;
    QMetaObject::Connection focusWatch_;
    platform::TweenRunner* paneScroll_ = nullptr;
    std::optional<double> paneScrollTarget_;
    CappedBox* meaningBox_ = nullptr;
    CappedBox* singleStreamBox_ = nullptr;
    CappedBox* paneStreamBox_ = nullptr;
    QWidget* mainBottom_ = nullptr;
    QWidget* ayahBottom_ = nullptr;
    VerseStream* stream_ = nullptr;
    AyahStreamToolbar* toolbar_ = nullptr;
    SurahIndexColumn* index_ = nullptr;
    QWidget* sticky_ = nullptr;
    TabsRow* stickyRow_ = nullptr;
    LevelCapsule* capsule_ = nullptr;
    platform::TweenRunner* capsuleSlide_ = nullptr;
    double capsuleAway_ = 0;  // 1: slid out of view
};

}  // namespace app
