#pragma once
// How the reader divides its window: a docked index panel of surahs and juz, the page area and a
// docked study pane, each shown by the window size, the user's panel choice and whether a study
// pane is open; and the two scopes that hand the workspace and the page arrangement down to the
// reader's parts, notifying them only when the value really changes.

#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"
#include "platform/registry/rx.h"

#include <QObject>
#include <QSizeF>

#include <optional>

class QWidget;

namespace app {

struct MushafWorkspaceLayout {
    static constexpr double kIndexPanelWidth = 320;
    static constexpr double kStudyPaneWidth = 400;
    static constexpr double kMinPageWidth = 480;
    static constexpr double kWideFrom = 840;
    static constexpr double kStudyPaneFrom = 1000;
    static constexpr double kIndexOpenByDefaultFrom = 1200;

    QSizeF size;
    bool isWide = false;
    bool showIndexPanel = false;
    bool canDockStudyPane = false;
    bool showStudyPane = false;

    bool operator==(const MushafWorkspaceLayout& o) const {
        return size.width() == o.size.width() && size.height() == o.size.height() && isWide == o.isWide &&
               showIndexPanel == o.showIndexPanel && canDockStudyPane == o.canDockStudyPane &&
               showStudyPane == o.showStudyPane;
    }

    static MushafWorkspaceLayout resolve(std::optional<bool> indexPanelPreference, bool hasStudyPaneEntry, QSizeF size);
    static bool indexPanelOpenByDefault(QSizeF size) { return size.width() >= kIndexOpenByDefaultFrom; }
};

size_t qHash(const MushafWorkspaceLayout& layout, size_t seed = 0) noexcept;

// The workspace of the nearest reader screen at or above a widget.
class MushafWorkspaceScope : public QObject {
    Q_OBJECT
public:
    explicit MushafWorkspaceScope(QWidget* owner);
    platform::Rx<MushafWorkspaceLayout> layout;
    static std::optional<MushafWorkspaceLayout> maybeOf(const QWidget* w);
    static MushafWorkspaceScope* scopeOf(const QWidget* w);
};

// The page arrangement of the nearest page area at or above a widget.
class MushafReadingLayoutScope : public QObject {
    Q_OBJECT
public:
    explicit MushafReadingLayoutScope(QWidget* owner);
    platform::Rx<MushafReadingLayout> layout;
    static std::optional<MushafReadingLayout> maybeOf(const QWidget* w);
    static MushafReadingLayoutScope* scopeOf(const QWidget* w);
};

// Opening one side of the workspace may close the other: showing the index panel while a
// study pane is open and both do not fit closes the pane first.
void toggleMushafIndexPanel(const MushafWorkspaceLayout& layout);

}  // namespace app
