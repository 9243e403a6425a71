#pragma once
// The download manager's three routes and their bindings: each registers its page controller
// lazily and untagged; the section and reciter controllers are made again when asked for after
// their route closed, and read the section or reciter from the route's argument.

#include "platform/navigation/nav.h"

namespace app {

inline constexpr const char kDownloadManagerRoute[] = "/download-manager";
inline constexpr const char kDownloadManagerSectionRoute[] = "/download-manager/section";
inline constexpr const char kDownloadManagerAudioReciterRoute[] = "/download-manager/audio-reciter";

std::shared_ptr<platform::Binding> downloadManagerControllerBinding();
std::shared_ptr<platform::Binding> downloadManagerSectionControllerBinding();
std::shared_ptr<platform::Binding> downloadManagerAudioReciterControllerBinding();

// The route table's entries.
platform::Page downloadManagerPage();
platform::Page downloadManagerSectionPage();
platform::Page downloadManagerAudioReciterPage();

}  // namespace app
