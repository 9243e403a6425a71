#pragma once
// The controller of the map screen ("/map"): the six graph providers with one graph controller
// each, the graph type shown and the root whose graphs are shown. It loads the current graph when
// the type or the root changes, hands every canvas size to every graph, picks up a root that
// another screen published, and serves the map deep link.
//
// Four types need a signed-in user; the rule holds on every path that changes the type, the deep
// link included: a guest gets the sign-in dialog and the type stays.

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class GenericGraphController;
class GraphDataProvider;
class SearchService;

class MapController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr const char kLemmas[] = "lemmas";
    static constexpr const char kSignInMessage[] = "يجب تسجيل الدخول للوصول إلى هذا النوع من الارتباطات";

    // The providers in their fixed order: lemmas, similarity, co-occurrence, word-net, the GPT
    // taxonomy and the vector taxonomy.
    MapController(std::shared_ptr<SearchService> searchService, QList<std::shared_ptr<GraphDataProvider>> providers,
                  QObject* parent = nullptr);
    ~MapController() override;
    // Made from the registry's search service and providers (the shell's binding).
    static std::shared_ptr<MapController> fromRegistry();

    // Search state
    platform::Rx<std::optional<QString>> query;
    // The root as text; no view shows it, showPublishedRoot compares against it.
    QString searchText;

    // Graph state
    const QList<std::shared_ptr<GraphDataProvider>>& providers() const { return providers_; }
    const QHash<QString, std::shared_ptr<GenericGraphController>>& graphControllers() const { return graphControllers_; }
    platform::Rx<QString> graphType = QString::fromLatin1(kLemmas);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // MapControllerGraph
    GenericGraphController* currentGraphController() const;
    std::shared_ptr<GenericGraphController> currentGraphControllerShared() const;
    // Selects a type by key and reports it (also when unchanged); a guest asking for a type
    // that needs an account gets the sign-in dialog instead. An unknown key does nothing.
    void setType(const QString& key);
    void updateCanvasSize(QSizeF canvas);
    // The types that need an account.
    static bool requiresSignIn(const QString& key);
    // Whether the user may see the type; otherwise the sign-in dialog opens once the current
    // event is handled.
    static bool allowType(const QString& key);

    // MapControllerSearch
    QCoro::Task<> search(QString root);
    void clearSearch();

    QCoro::Task<> showPublishedRoot();

private:
    void initGraphControllers();
    void onTypeChanged();

    std::shared_ptr<SearchService> searchService_;
    QList<std::shared_ptr<GraphDataProvider>> givenProviders_;
    QList<std::shared_ptr<GraphDataProvider>> providers_;
    QHash<QString, std::shared_ptr<GenericGraphController>> graphControllers_;
    QMetaObject::Connection typeListener_;
    // A search switches to the lemma graph and loads it itself.
    bool switchingForSearch_ = false;
};

}  // namespace app
