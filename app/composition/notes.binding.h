#pragma once
// How the notes reach the rest of the app: the notes controller, made on first lookup and made
// again after removal, and the two views of it that the reader and a root page's actions look up.

namespace platform {
class Registry;
}

namespace app {

// Registers NotesController (re-creatable) and the RootNotesPort and MushafNotesLink that lead
// to it. The "/main" binding calls it.
void registerNotesController(platform::Registry& registry);

}  // namespace app
