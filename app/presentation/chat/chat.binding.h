#pragma once
// The route table entry of the assistant chat: "/chat", whose binding makes the ChatController
// over the registered AgentsService on first use; it closes with the route.

#include "platform/navigation/nav.h"

namespace app {

platform::Page chatPage();

}  // namespace app
