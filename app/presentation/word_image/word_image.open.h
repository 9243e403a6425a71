#pragma once
// What other features open of the word images: their list as a page of its own (the tools'
// learning board).

#include "platform/navigation/nav.h"

namespace app {

// The list as a page of its own.
platform::Page wordImageListPage();

}  // namespace app
