#pragma once
// The advanced search: a main root combined with further roots, each "مع" (with) or "بلا"
// (without), sent to the search service; the answer kept grouped by surah for the screen. It
// lives with its route and keeps nothing. Searches are numbered: only the newest answer is
// applied, and the busy flag stays until that one has ended.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

inline const QString kWithMode = QStringLiteral("مع");
inline const QString kWithoutMode = QStringLiteral("بلا");

// One extra root input below the main field.
class RootItem {
public:
    RootItem() : textController(std::make_unique<SearchTextController>()) {}
    std::unique_ptr<SearchTextController> textController;
    platform::Rx<QString> mode = kWithMode;
    QString text() const { return textController ? textController->text() : QString(); }
};
using RootItemPtr = std::shared_ptr<RootItem>;

class AdvancedSearchController : public platform::Controller {
    Q_OBJECT
public:
    explicit AdvancedSearchController(std::shared_ptr<SearchService> searchService);
    ~AdvancedSearchController() override;

    void onInit() override;
    void onClose() override;

    std::shared_ptr<SearchService> searchService;
    SearchTextController mainSearchController;
    platform::RxList<RootItemPtr> rootItems;
    platform::Rx<bool> showSearchButton = false;
    platform::Rx<bool> canAddRoot = false;
    platform::Rx<bool> isLoading = false;
    platform::Rx<bool> hasResults = false;
    platform::Rx<bool> hasSearched = false;
    platform::RxList<QuranAyah> resultAyahs;
    platform::Rx<std::optional<SurahAyahGroups>> groupedResults;
    platform::Rx<std::optional<Message>> errorMessage;

    void updateShowButton();
    void addRoot();
    void removeRootAt(int index);
    QCoro::Task<QList<QuranWord>> autoComplete(QString text);
    QCoro::Task<> performSearch();
    void clearResults();
    void switchToInputMode();
    // The lists a search would send now.
    QStringList withRoots() const;
    QStringList withoutRoots() const;

private:
    QStringList rootsOfMode(const QString& mode) const;
    QMetaObject::Connection mainListener_;
    int searchSerial_ = 0;
};

// The route's binding: the controller, made when the screen first asks for it, goes with the route.
std::shared_ptr<platform::Binding> advancedSearchControllerBinding();

}  // namespace app
