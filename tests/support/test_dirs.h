#pragma once

// Folders of this build, for tests that read shipped files or start the built programs. Read at
// run time from one generated source rather than compiled into every test, so that a test's
// object is the same in every clone and comes from the compiler cache.

#include <QString>

namespace testdirs {
QString source();
QString binary();
QString data();
}  // namespace testdirs
