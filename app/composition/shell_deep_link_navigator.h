#pragma once
// Opens the link targets that the main shell answers itself (its tabs, a root searched inside
// the shell, the reader, the tools sections, the daily harvest); every other target goes to the
// named routes of the base navigator.

#include "app/infrastructure/deep_links/deep_link.service.h"

namespace app {

class ShellDeepLinkNavigator : public DeepLinkNavigator {
public:
    QCoro::Task<> open(DeepLinkTargetPtr target) override;
};

}  // namespace app
