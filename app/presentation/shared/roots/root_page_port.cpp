/*
 * Holds one opener for the whole process and awaits a local copy, so replacing the opener
 * meanwhile changes nothing here.
 */
#include "app/presentation/shared/roots/root_page_port.h"

namespace app {

RootPageOpener& rootPageOpener() {
    static RootPageOpener opener;
    return opener;
}

QCoro::Task<> openRootPage(QString root, WordCategory category) {
    const RootPageOpener opener = rootPageOpener();
    if (!opener) co_return;
    QCoro::Task<> opening = opener(std::move(root), category);
    co_await std::move(opening);
}

}  // namespace app
