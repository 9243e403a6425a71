#pragma once
// What the reader's controller and its mode views say to each other: the operations a visible
// mode view offers the controller (jumps, screenful scrolls, the page step, whether it is still),
// and what a mode view needs of the controller (the current page, page reports, page turns).

#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

enum class MushafNavSource { user, programmatic, audio };

class MushafModeViewHandle {
public:
    virtual ~MushafModeViewHandle() = default;
    virtual QCoro::Task<> jumpToPage(int page, bool animate) = 0;
    // Scrolls by about a screen, or gives nothing when the view cannot (the controller turns a page).
    virtual std::optional<QCoro::Task<>> scrollScreenful(bool forward) = 0;
    virtual int pageStep() const = 0;
    virtual bool scrollIdle() const = 0;
};

// The reader's controller as the mode views see it.
class MushafModeHost {
public:
    virtual ~MushafModeHost() = default;
    virtual platform::Rx<int>& currentPage() = 0;
    virtual void attachView(MushafModeViewHandle* view) = 0;
    virtual void detachView(MushafModeViewHandle* view) = 0;
    virtual void onPageChanged(int page, MushafNavSource source = MushafNavSource::user) = 0;
    virtual void turnPage(bool forward) = 0;
};

}  // namespace app
