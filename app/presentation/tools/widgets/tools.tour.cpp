/*
 * Starts the tools tour through a replaceable runner held in one static slot. While the slot is
 * empty, a start only shows a snack bar, and without a navigator it does nothing.
 */
#include "app/presentation/tools/widgets/tools.tour.h"

#include "platform/navigation/nav.h"

#include <QPointer>

namespace app {

ToolTutorial::Runner& ToolTutorial::runner() {
    static Runner run;
    return run;
}

void ToolTutorial::startShow(QWidget* context, const ToolTourKeys& keys) {
    if (runner()) return runner()(context, keys);
    if (auto* nav = platform::Nav::tryInstance()) nav->showSnackBar(QStringLiteral("الجولة التعريفية قادمة قريبًا"));
}

FloatingAppBarPopupMenuButton progressHelpMenuButton(QWidget* context, ToolTourKeys keys) {
    // The entry may outlive its widget; then a tap does nothing.
    QPointer<QWidget> at(context);
    return FloatingAppBarPopupMenuButton{QStringLiteral("circle-help"), QStringLiteral("المساعدة"), [at, keys] {
                                             if (at) ToolTutorial::startShow(at, keys);
                                         }};
}

}  // namespace app
