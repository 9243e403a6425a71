#pragma once
// Work that waits on the process clock moves with it: a test's virtual clock may go while
// something waits on it, and that wait would never end. Each hook runs before Clock::setCurrent
// changes the clock (to give up its waits there) and returns what to run after (to wait again
// on the new one).

#include <functional>

namespace platform {

void onClockSwitch(std::function<std::function<void()>()> leave);

}  // namespace platform
