#pragma once
// What the reader uses of the verse actions besides their host: the quick view of a word filling
// the reader's docked study pane.

#include "app/presentation/shared/ayah/ayah_actions_ports.h"

#include <memory>

class QWidget;

namespace app {

// The sheet for one opening, in the presentation of the place it is put in (square corners in a
// docked pane).
QWidget* makeAyahActionsPane(std::shared_ptr<MushafAyahActions> actions, QWidget* parent = nullptr);

}  // namespace app
