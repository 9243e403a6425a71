/*
 * Forwards two root reads to the shared repository. Each method first checks that a repository is
 * held, then hands it by value to a free coroutine, so a request can outlive a short-lived service
 * object such as the one app() returns.
 */
#include "app/data/services/roots_online.service.h"

#include "app/data/repositories/roots.repository.h"
#include "platform/registry/shared_lookup.h"

#include <stdexcept>

namespace app {

namespace {

// Neither calling method is a coroutine, so this throws at the call itself, before there is a task
// to await.
std::shared_ptr<RootsRepository> opened(const std::shared_ptr<RootsRepository>& repository) {
    if (!repository) throw std::logic_error("no roots repository");
    return repository;
}

QCoro::Task<QList<RootDefinitionModel>> definitionsVia(std::shared_ptr<RootsRepository> repository, QString root) {
    auto request = repository->getRootDefinitions(root);
    co_return co_await std::move(request);
}

QCoro::Task<QList<RootsHeatmapSectionModel>> heatmapVia(std::shared_ptr<RootsRepository> repository,
                                                        QList<RootsHeatmapSectionModel> sections) {
    auto request = repository->fetchHeatmap(sections);
    co_return co_await std::move(request);
}

}  // namespace

RootsOnlineService RootsOnlineService::app() { return RootsOnlineService(platform::tryFindShared<RootsRepository>()); }

QCoro::Task<QList<RootDefinitionModel>> RootsOnlineService::definitions(QString root) const {
    return definitionsVia(opened(repository_), std::move(root));
}

QCoro::Task<QList<RootsHeatmapSectionModel>> RootsOnlineService::heatmap(QList<RootsHeatmapSectionModel> sections) const {
    return heatmapVia(opened(repository_), std::move(sections));
}

}  // namespace app
