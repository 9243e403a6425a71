#pragma once
// Which links the app takes (its own scheme, the maker's site, a bare path) and what each opens.

#include "app/infrastructure/deep_links/deep_link_target.h"

#include <QUrl>

namespace app {

class DeepLinkRouter {
public:
    // The target, or null when the link is not taken or names nothing. Never throws for a
    // malformed link.
    static DeepLinkTargetPtr parse(const QUrl& link);
    // Reads the text strictly first: a malformed escape gives null.
    static DeepLinkTargetPtr parse(const QString& link);

    static constexpr const char kAppScheme[] = "tavrel";
    // The maker's site host, also taken with "www." in front.
    static QString siteHost();
};

}  // namespace app
