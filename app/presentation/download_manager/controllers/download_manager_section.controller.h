#pragma once
// One section of the download manager: the server's catalogue of installable packages (or, for
// recitations, the reciters) with each row's install and download status, kept working offline
// from the last-known catalogue or what is installed, rebuilt on the coordinator's updates
// (bursts folded into one rebuild 400 ms after the first), and the user's actions on the rows.

#include "app/data/models/definitions/definition_sources_catalog.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/models/tafsir/tafsir_books_catalog.model.h"
#include "app/data/models/audio/recitation.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/download_manager/models/download_list.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// The download manager page itself holds no state.
class DownloadManagerController : public platform::Controller {
    Q_OBJECT
};

class DownloadManagerSectionController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshDelayMs = 400;

    explicit DownloadManagerSectionController(std::optional<DownloadSection> section = std::nullopt);
    ~DownloadManagerSectionController() override;

    DownloadSection section = DownloadSection::books;
    platform::RxList<DownloadListItem> items;
    platform::Rx<QList<DownloadBookTypeTab>> bookTabs;
    platform::Rx<QList<DownloadCategoryGroup<DownloadAudioReciter>>> reciterGroups;
    platform::Rx<QString> booksNotice;
    platform::Rx<QString> definitionsNotice;
    platform::Rx<QString> indexesNotice;
    platform::Rx<QString> recitersNotice;
    // Why the section's catalogue could not be fetched (none once it is): the body shows the
    // error state with a retry above what the device holds.
    platform::Rx<std::optional<Failure>> catalogueFailure;
    platform::Rx<bool> loading = false;
    platform::Rx<bool> showOnlyDownloaded = false;
    platform::Rx<qint64> installedBytes = 0;
    platform::Rx<int> installedCount = 0;
    platform::Rx<bool> batchRunning = false;
    platform::Rx<int> batchDone = 0;
    platform::Rx<int> batchTotal = 0;

    void onInit() override;
    void onClose() override;

    // A section, or a map whose "section" is one; anything else gives books.
    static DownloadSection sectionFromArguments(const QVariant& arguments);

    QCoro::Task<> refreshList();
    void toggleShowOnlyDownloaded();
    QString installedSummaryAr() const;

    // Actions.
    void onRowTap(const DownloadListItem& row);
    QCoro::Task<> removeItem(DownloadListItem row);
    QCoro::Task<> downloadAllDefinitions();
    QCoro::Task<> downloadAllIndexes();
    QCoro::Task<> downloadAllInBookTab(QString typeKey);
    DownloadTally pendingDefinitions() const { return pendingDownloadTallyOf(items.get()); }
    DownloadTally pendingInBookTab(const QString& typeKey) const;
    static QString bookCountLabelAr(qint64 n);
    static QString indexCountLabelAr(qint64 n);
    static QString definitionCountLabelAr(qint64 n);
    void openReciterSurahs(const DownloadAudioReciter& reciter);

    // The section's own rebuild (never two at once); the one catalogue loads and actions await.
    QCoro::Task<> rebuildCurrentSection();
    int rebuildCount() const { return rebuilds_; }

private:
    QCoro::Task<> loadDefinitions();
    QCoro::Task<> loadBooks();
    QCoro::Task<> loadIndexes();
    QCoro::Task<> loadRecitations();
    QCoro::Task<> buildDefinitionRows();
    QCoro::Task<> buildBookTabs();
    QCoro::Task<> buildIndexRows();
    QCoro::Task<> buildRecitationGroups();
    QCoro::Task<> runBuilder();
    QCoro::Task<QList<DefinitionSourceLite>> installedDefinitionSources();
    QCoro::Task<QList<TafsirBookCategoryLite>> installedBooksAsCategories();
    QCoro::Task<QList<TopicIndexModel>> withInstalledIndexes(QList<TopicIndexModel> catalog);
    QCoro::Task<> repairBookMetadata();
    void scheduleRebuild();

    QCoro::Task<> startPackage(DownloadListItem row);
    QCoro::Task<bool> queuePackage(DownloadListItem row);
    QCoro::Task<bool> queueDefinitionSource(QString key);
    QCoro::Task<bool> queueTafsirBook(QString key);
    QCoro::Task<bool> queueTopicIndex(QString key);
    QCoro::Task<> enqueueBatch(std::function<QString(qint64)> countLabel, QList<DownloadListItem> rows);
    QMap<QString, QString> requestHeaders() const;

    std::optional<DownloadSection> initialSection_;
    QList<DefinitionSourceLite> definitionSources_;
    QList<TafsirBookCategoryLite> tafsirCategories_;
    QList<TopicIndexModel> topicIndexes_;
    QSet<qint64> uncataloguedIndexIds_;
    QList<Recitation> recitations_;
    QMetaObject::Connection downloadUpdates_;
    bool refreshScheduled_ = false;
    bool refreshing_ = false;
    int rebuilds_ = 0;
};

}  // namespace app
