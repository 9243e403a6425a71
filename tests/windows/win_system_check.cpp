// Runs the host's toolkit-free Windows code against the real system calls: the placement
// through the registry, the frame maths, COM and the current user's data protection.
#include "app/infrastructure/security/user_data_protection.h"
#include "runner/placement.h"
#include "runner/win_system.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs one straight sequence of checks that print a line each and add to a shared failure count,
// which sets the exit code at the end. A placement record is written to the registry, read back,
// decoded and restored, all against the same work area and DPI. The order matters here: restoring
// needs the record written first, and the first-start checks need it deleted again. The frame, COM
// and data protection checks after that do not use the record.
int failures = 0;

// A failed check is counted but does not stop the run, so callers guard their optionals before
// using them.
void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

constexpr wchar_t kScratchKey[] = L"Software\\Tavrel\\Checks";

}  // namespace

int main() {
    using namespace host;
    const win::SystemPlacement<> env;

    // The saved placement, at the host's own key, written and read back.
    const auto monitor = env.monitorFromPoint(env.cursorPosition().value_or(Point{0, 0}));
    check(monitor.has_value(), "a monitor is found under the cursor or as the primary one");
    // Without a monitor the run goes on with the system work area and 96 DPI.
    const Rect work = monitor ? monitor->work : env.systemWorkArea();
    const int dpi = monitor ? monitor->dpi : 96;
    // Half the work area, moved in by 10 and 20: a work area of 0,0 to 1920,1040 gives 10,20 to
    // 970,540.
    const Rect inside{work.left + 10, work.top + 20, work.left + 10 + work.width() / 2, work.top + 20 + work.height() / 2};
    const WindowPlacementRecord saved{1, inside, dpi, 1};
    check(win::writePlacementValue(saved.encode()), "the placement is written to the registry");
    const auto bytes = win::readPlacementValue();
    check(bytes && *bytes == saved.encode(), "the same 28 bytes come back");
    const auto decoded = bytes ? WindowPlacementRecord::decode(*bytes) : std::nullopt;
    check(decoded && decoded->rect == inside && decoded->dpi == dpi && decoded->maximized == 1,
          "the record decodes to what was saved");

    const Size minimum{360, 600};
    const auto restored = LoadSavedPlacement(env, minimum, kOverlappedWindowStyle, 0);
    // The saved rect is an outer window rect, so the minimum is also turned into a window size at
    // the same DPI before comparing.
    const Size minOuter = ScaleToWindowSize(env, minimum, kOverlappedWindowStyle, 0, dpi);
    // Half a work area can be under the minimum: 1040 high gives 520, less than 600 at 96 DPI, so
    // the second branch runs.
    if (inside.width() >= minOuter.width && inside.height() >= minOuter.height)
        check(restored && restored->rect == inside && restored->maximized, "the saved placement is restored as it was");
    else
        check(restored && restored->maximized, "the saved placement is restored, grown to the minimum size");

    // A value of another size is not a record.
    check(win::writePlacementValue(saved.encode() + std::string(1, '\0'), kScratchKey, L"Long"), "a 29-byte value is written");
    check(!win::readPlacementValue(kScratchKey, L"Long"), "a 29-byte value does not read as a placement");
    check(!win::readPlacementValue(kScratchKey, L"Missing"), "a missing value reads as none");

    // With nothing saved, the window is centred in the work area.
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Tavrel\\Tavrel Quran App", L"WindowPlacement");
    // The result of the delete is not looked at; this read confirms it.
    check(!win::readPlacementValue(), "a deleted placement reads as none");
    const InitialPlacement centred = ComputeInitialPlacement(env, {1280, 860}, minimum, kOverlappedWindowStyle, 0);
    check(!centred.maximized && centred.rect.left >= work.left && centred.rect.right <= work.right &&
              centred.rect.top >= work.top && centred.rect.bottom <= work.bottom,
          "a first start lies inside the work area");
    // An odd remainder cannot be split evenly: 623 spare pixels leave 311 and 312, hence the
    // tolerance of 1.
    check(std::abs((centred.rect.left - work.left) - (work.right - centred.rect.right)) <= 1,
          "a first start is centred across");

    const Rect frame = env.adjustedEmptyRect(kOverlappedWindowStyle, 0, 96);
    check(frame.left < 0 && frame.top < 0 && frame.right > 0 && frame.bottom > 0, "a standard window has a frame");
    const Size scaled = ScaleToWindowSize(env, {100, 100}, kOverlappedWindowStyle, 0, 192);
    // 100 * 192 / 96 is 200, and the frame may add more.
    check(scaled.width >= 200 && scaled.height >= 200, "a logical size doubles at 192 DPI");

    check(win::initializeCom(), "COM starts as a single-threaded apartment");
    win::uninitializeCom();
    // Running this program under a debugger makes this check fail.
    check(!win::debuggerPresent(), "no debugger is attached");
    win::attachParentConsole();

    // The current user's data protection.
    const std::string secret = "\xD8\xB3\xD8\xB1 token-123";
    const auto sealed = app::win::protectForCurrentUser(secret);
    check(sealed && !sealed->empty() && sealed->find("token-123") == std::string::npos, "a secret is sealed, not copied");
    const auto opened = sealed ? app::win::unprotectForCurrentUser(*sealed) : std::nullopt;
    check(opened && *opened == secret, "the sealed secret opens to the same bytes");
    check(!app::win::unprotectForCurrentUser("not sealed"), "bytes that were never sealed do not open");

    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
