#pragma once
// Start-up wiring of the mushaf's colour choices: every place that picks a colour for the
// mushaf (the theme editor among them) opens the one colour picker sheet.

namespace app {

void wireMushafColoringSheets();

}  // namespace app
