/*
 * Starts the guided tour by calling a callback kept in one static slot, after checking that the
 * reader is the current route; the two entry points differ only in the flag they pass.
 */
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"

#include "platform/navigation/nav.h"

namespace app {

namespace {

bool onReader() {
    auto* nav = platform::Nav::tryInstance();
    return nav && nav->current().name == QStringLiteral("/mushaf");
}

}  // namespace

MushafTutorial::Runner& MushafTutorial::runner() {
    static Runner run;
    return run;
}

void MushafTutorial::maybeStart(QWidget* context) {
    if (onReader() && runner()) runner()(context, false);
}

void MushafTutorial::replay(QWidget* context) {
    if (onReader() && runner()) runner()(context, true);
}

}  // namespace app
