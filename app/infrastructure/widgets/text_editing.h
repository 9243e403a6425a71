#pragma once
// Whether the learner is typing: a screen's own keys (the reader's arrows, a sheet's word steps)
// leave an editable text field that has the focus alone.

namespace app {

// An editable line, text, plain text or spin box has the focus.
bool textIsBeingEdited();

}  // namespace app
