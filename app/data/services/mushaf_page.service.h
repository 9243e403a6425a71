#pragma once
// Turns the stored layout of a mushaf page into the records every painter works from: page data
// (as stored), assembled line texts and render models (with resolved colours and the page font).
// Caches both, publishes each page's current model, reloads on colour changes and preloads the
// neighbours of a settled page.

#include "app/data/models/mushaf/lru_map.h"
#include "app/data/models/mushaf/mushaf_page.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "platform/registry/rx.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace app {

class MushafRepository;
class MushafColorConfigService;
class MushafFontService;

inline constexpr Qt::LayoutDirection mushafLineTextDirection = Qt::RightToLeft;

class MushafPageService {
public:
    MushafPageService(MushafRepository* repository, MushafColorConfigService* colors, MushafFontService* fonts);
    ~MushafPageService();

    void onInit();

    QCoro::Task<PageRenderModelPtr> getPage(int page);
    QCoro::Task<MushafPageData> getRawPage(int page);
    platform::Rx<PageRenderModelPtr>& notifier(int page);
    void watch(int page);
    void unwatch(int page);
    int watchCount(int page) const { return watchCounts_.value(page); }
    void onPageSettled(int page);

    QCoro::Task<QList<QuranSurah>> chapters();
    const std::optional<QList<QuranSurah>>& cachedChapters() const { return chapters_; }
    QCoro::Task<QHash<QString, int>> verseToPageMap();
    QCoro::Task<std::optional<int>> pageOfVerse(QString verseKey);

    static AssembledLine assembleLine(const QStringList& codes);
    static AssembledLine assembleFlow(const QStringList& codes) { return assembleLine(codes); }
    // Builds a render model from page data with the current colours and font.
    PageRenderModelPtr resolve(const MushafPageData& data) const;
    // Builds page data from stored rows (lines in order; words of the id range).
    static MushafPageData buildPageData(int page, const QList<DbRow>& lines, const QList<MushafWordData>& words);
    bool isStale(const PageRenderModel& model) const;

    std::size_t pageDataCacheSize() const { return pageData_.size(); }
    std::size_t renderCacheSize() const { return renders_.size(); }
    std::size_t notifierCount() const { return notifiers_.size(); }

private:
    QCoro::Task<MushafPageData> getRaw(int page);
    QCoro::Task<> runLoad(int page, std::shared_ptr<QPromise<PageRenderModelPtr>> promise);
    void notify(int page, const PageRenderModelPtr& model);
    // Lets go of the models the render cache no longer keeps, for pages nobody watches.
    void dropIdleNotifiers();
    QCoro::Task<> safeLoad(int page);
    void revalidateWatched();
    void onOccurrenceCountsChanged();

    MushafRepository* repository_;
    MushafColorConfigService* colors_;
    MushafFontService* fonts_;
    LruMap<int, MushafPageData> pageData_;
    LruMap<int, PageRenderModelPtr> renders_;
    // A page's notifier, which can tell whether anybody listens to it.
    class PageNotifier : public platform::Rx<PageRenderModelPtr> {
    public:
        using Rx::Rx;
        bool observed() const { return isSignalConnected(QMetaMethod::fromSignal(&platform::RxBase::changed)); }
    };
    std::map<int, std::unique_ptr<PageNotifier>> notifiers_;
    QHash<int, int> watchCounts_;
    std::vector<int> watchOrder_;
    QHash<int, QFuture<PageRenderModelPtr>> pending_;
    std::optional<QList<QuranSurah>> chapters_;
    std::optional<QHash<QString, int>> verseMap_;
    std::vector<QMetaObject::Connection> connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
