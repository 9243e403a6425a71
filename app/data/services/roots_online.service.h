#pragma once
// The roots' server reads the screens ask for themselves: a root's definitions from every
// source, and the heatmap's band totals. Over the registered roots repository, held while this
// lives; without one it is closed and asks nothing. Failures are raised as the REST client
// raises them.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/offline_records.model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class RootsRepository;

class RootsOnlineService {
public:
    explicit RootsOnlineService(std::shared_ptr<RootsRepository> repository) : repository_(std::move(repository)) {}
    static RootsOnlineService app();
    bool isOpen() const { return repository_ != nullptr; }

    QCoro::Task<QList<RootDefinitionModel>> definitions(QString root) const;
    QCoro::Task<QList<RootsHeatmapSectionModel>> heatmap(QList<RootsHeatmapSectionModel> sections) const;

private:
    std::shared_ptr<RootsRepository> repository_;
};

}  // namespace app
