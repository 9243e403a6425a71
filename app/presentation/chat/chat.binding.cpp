/*
 * Pairs the chat route's name and page builder with a binding that registers ChatController, which
 * ChatScreen looks up in its constructor.
 */
#include "app/presentation/chat/chat.binding.h"

#include "app/presentation/chat/chat.screen.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page chatPage() {
    return {QString::fromLatin1(ChatScreen::kRouteName), [] { return new ChatScreen; },
            platform::makeBinding([] { ChatController::registerIn(platform::Registry::instance()); }), std::nullopt};
}

}  // namespace app
