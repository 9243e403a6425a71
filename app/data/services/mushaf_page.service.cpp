/*
 * Turns the stored lines and words of a page into a coloured render model and publishes it to
 * those watching the page. getPage() answers from the render cache while the model is current;
 * otherwise it joins or starts one runLoad(), which gets the data through getRaw(), colours it in
 * resolve(), caches it and notifies. Raw data and models are cached apart, so a colour change
 * needs no query while the raw page is held, whereas new occurrence counts empty both. Coroutines
 * that use members after a wait test a shared flag first, as the service may have closed.
 */
#include "app/data/services/mushaf_page.service.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/word_keys.h"
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/word_occurrences.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/async/detach.h"

#include <QDebug>
#include <QMetaType>

#include <stdexcept>
#include <string>
#include <QPromise>

#include <QCoro/QCoroFuture>

namespace app {

namespace {

// More raw pages than models are kept, so a page whose model was dropped can be resolved again
// without a query.
constexpr std::size_t kPageDataLimit = 30;
constexpr std::size_t kRenderLimit = 20;

// A missing column and a database null both give no value, so callers can tell them from a real 0.
std::optional<int> optionalInt(const DbRow& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

// Awaitable timing hook; measures nothing, passes results and errors through.
template <typename T>
QCoro::Task<T> mushafTimeAsync(QCoro::Task<T> operation) {
    co_return co_await std::move(operation);
}

}  // namespace

MushafPageService::MushafPageService(MushafRepository* repository, MushafColorConfigService* colors,
                                     MushafFontService* fonts)
    : repository_(repository), colors_(colors), fonts_(fonts) {}

// Running coroutines hold their own share of the flag, which outlives the service and tells them
// to leave its members alone. The connections are cut because their handlers capture this.
MushafPageService::~MushafPageService() {
    *alive_ = false;
    for (auto& c : connections_) QObject::disconnect(c);
}

void MushafPageService::onInit() {
    if (colors_)
        connections_.push_back(QObject::connect(&colors_->configVersion, &platform::RxBase::changed,
                                                [this] { revalidateWatched(); }));
    if (auto* occurrences = WordOccurrencesService::instanceOrNull())
        connections_.push_back(QObject::connect(&occurrences->countsVersion, &platform::RxBase::changed,
                                                [this] { onOccurrenceCountsChanged(); }));
    // The service and the flag are passed as parameters, not captured: parameters are copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The call fills chapters_ ahead of its first use.
    platform::detach([](MushafPageService* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        try {
            co_await self->chapters();
        } catch (const std::exception& e) {
            if (*alive) qDebug().noquote() << "MushafPageService: surah list load failed:" << e.what();
        }
    }(this, alive_));
}

MushafPageData MushafPageService::buildPageData(int page, const QList<DbRow>& lines,
                                                const QList<MushafWordData>& words) {
    // Holds pointers into the caller's list, which must stay unchanged while the lines are built;
    // the words are then copied into the lines.
    QHash<int, const MushafWordData*> byId;
    for (const auto& w : words) byId.insert(w.id, &w);
    MushafPageData data;
    data.page = page;
    for (const DbRow& row : lines) {
        const QVariant type = row.value("line_type");
        // Without this check a null would read as empty text and pass for an ayah line, since
        // every type other than the two named below is taken as one. line_number is checked but
        // not kept: the lines stay in the order of the rows.
        if (type.metaType().id() != QMetaType::QString) throw ParsingException("page line: line_type is not text");
        const QVariant number = row.value("line_number");
        const int numberType = number.metaType().id();
        if (numberType != QMetaType::LongLong && numberType != QMetaType::Int)
            throw ParsingException("page line: line_number is not an integer");
        MushafLineData line;
        const QString t = type.toString();
        line.lineType = t == "surah_name"  ? MushafLineType::surahName
                        : t == "basmallah" ? MushafLineType::basmallah
                                           : MushafLineType::ayah;
        line.isCentered = optionalInt(row, "is_centered").value_or(0) == 1;
        line.surahNumber = optionalInt(row, "surah_number");
        // The range includes both ends: 5 and 8 give words 5, 6, 7 and 8. An id with no word in
        // the list is skipped, and a line lacking either end stays without words.
        const auto first = optionalInt(row, "first_word_id");
        const auto last = optionalInt(row, "last_word_id");
        if (line.lineType == MushafLineType::ayah && first && last)
            for (int id = *first; id <= *last; ++id)
                if (const MushafWordData* w = byId.value(id)) line.words.append(*w);
        data.lines.append(std::move(line));
    }
    // The first word on the page decides its surah. Only when no line has words does the first
    // surah number on a line count, and with neither the page is given surah 1.
    std::optional<int> surah;
    std::optional<int> firstNumber;
    for (const auto& line : data.lines) {
        if (!line.words.isEmpty()) {
            surah = line.words.front().surah;
            break;
        }
        if (!firstNumber && line.surahNumber) firstNumber = line.surahNumber;
    }
    data.surah = surah.value_or(firstNumber.value_or(1));
    data.juz = quran::juzOfPage(page);
    return data;
}

QCoro::Task<MushafPageData> MushafPageService::getRaw(int page) {
    if (pageData_.promote(page)) {
        MushafPageData copy = *pageData_.find(page);
        co_return copy;
    }
    auto alive = alive_;
    // Called after each wait and before the next use of a member; it throws, so the load ends as
    // failed instead of touching a closed service.
    const auto closed = [&] {
        if (!*alive) throw std::runtime_error("mushaf page service closed");
    };
    const QList<DbRow> lines = co_await repository_->getPageLines(page);
    closed();
    // The widest span over all lines lets one query fetch the words of the whole page: lines with
    // words 10 to 14 and 15 to 21 ask for 10 to 21. A page without word ids skips the query and
    // keeps an empty list.
    std::optional<int> first, last;
    for (const DbRow& row : lines) {
        if (auto f = optionalInt(row, "first_word_id")) first = first ? std::min(*first, *f) : *f;
        if (auto l = optionalInt(row, "last_word_id")) last = last ? std::max(*last, *l) : *l;
    }
    QList<MushafWordData> words;
    if (first && last) {
        const QList<DbRow> rows = co_await repository_->getWordRange(*first, *last);
        closed();
        auto* occurrences = WordOccurrencesService::instanceOrNull();
        words.reserve(rows.size());
        for (const DbRow& row : rows) {
            // The count read from the row stands unless the occurrence service has one for this
            // type and base.
            MushafWordData w = MushafWordData::fromRow(row);
            if (occurrences)
                if (auto c = occurrences->countFor(w.type, w.base)) w.occurrencesCount = c;
            words.append(std::move(w));
        }
    }
    MushafPageData data = buildPageData(page, lines, words);
    pageData_.touch(page, data);
    pageData_.trim(kPageDataLimit, page);
    co_return data;
}

QCoro::Task<MushafPageData> MushafPageService::getRawPage(int page) { co_return co_await getRaw(page); }

// Joins the word codes with single spaces and records where each word lies, the end being
// exclusive and the spaces in no range. The codes "ab" and "c" give the text "ab c" with ranges 0
// to 2 and 3 to 4. There is one range per code, in the same order, which resolve() relies on to
// pair ranges with words.
AssembledLine MushafPageService::assembleLine(const QStringList& codes) {
    AssembledLine out;
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0) out.text += QLatin1Char(' ');
        const int start = out.text.size();
        out.text += codes[i];
        out.ranges.append({start, static_cast<int>(out.text.size())});
    }
    return out;
}

PageRenderModelPtr MushafPageService::resolve(const MushafPageData& data) const {
    std::shared_ptr<const WordColorResolver> resolver =
        colors_ ? colors_->resolver() : std::make_shared<const WordColorResolver>();
    auto model = std::make_shared<PageRenderModel>();
    model->page = data.page;
    model->juz = data.juz;
    model->surah = data.surah;
    // Stamps the model with the colours it was made from; isStale() later compares this number
    // with the resolver then in force.
    model->generation = resolver->generation;
    model->fontFamily = MushafFontService::familyFor(data.page);
    if (colors_) model->theme = colors_->pageTheme();
    else model->theme.preset = mushafDefaultPreset(MushafBrightness::light);
    model->lines.reserve(data.lines.size());
    for (const auto& line : data.lines) {
        LineRenderModel out;
        out.type = line.lineType;
        out.surahNumber = line.surahNumber;
        if (line.lineType == MushafLineType::ayah) {
            QStringList codes;
            codes.reserve(line.words.size());
            for (const auto& w : line.words) codes.append(w.codeV4);
            AssembledLine assembled = assembleLine(codes);
            out.text = assembled.text;
            for (int i = 0; i < line.words.size(); ++i) {
                const auto& w = line.words[i];
                WordRun run;
                run.start = assembled.ranges[i].first;
                run.end = assembled.ranges[i].second;
                run.wordKey = w.wordKey;
                run.verseKey = verseKeyOf(w.surah, w.ayah);
                run.type = w.type;
                run.occurrences = w.occurrencesCount;
                run.color = resolver->colorFor(w.type, w.base, w.occurrencesCount);
                // A count is shown only when it is known and the switch for the word's kind is on:
                // one switch serves roots, the other every other type.
                run.showOccurrence = w.occurrencesCount.has_value() &&
                                     (w.type == WordType::root ? resolver->showOccurrenceNumbers
                                                               : resolver->showDigitsForFunctional);
                out.runs.append(run);
            }
        }
        model->lines.append(std::move(out));
    }
    return model;
}

// Raising the colour version makes the cached models stale without clearing them; each is rebuilt
// when next asked for. The resolver must exist here, which holds because a model is only made
// after runLoad() has awaited the colour load.
bool MushafPageService::isStale(const PageRenderModel& model) const {
    const int generation = colors_ ? colors_->resolver()->generation : 0;
    return model.generation != generation || model.fontFamily != MushafFontService::familyFor(model.page);
}

// Creates the notifier with an empty model on first request. The reference lasts until
// dropIdleNotifiers() erases the entry, which it does not do while the page is watched, rendered
// or observed.
platform::Rx<PageRenderModelPtr>& MushafPageService::notifier(int page) {
    auto& slot = notifiers_[page];
    if (!slot) slot = std::make_unique<PageNotifier>(PageRenderModelPtr{});
    return *slot;
}

void MushafPageService::notify(int page, const PageRenderModelPtr& model) { notifier(page).set(model); }

void MushafPageService::dropIdleNotifiers() {
    // Only page numbers are gathered here. Each is looked up again before it is told, since an
    // earlier listener may have caused its notifier to be erased.
    std::vector<int> cleared;
    for (auto it = notifiers_.begin(); it != notifiers_.end();) {
        const int page = it->first;
        if (watchCounts_.contains(page) || renders_.contains(page)) {
            ++it;
        } else if (it->second->observed()) {
            // A listener keeps its notifier and is told the model went; the model itself is let go.
            if (it->second->peek()) cleared.push_back(page);
            ++it;
        } else {
            it = notifiers_.erase(it);
        }
    }
    // Told last: a listener may call back into the service.
    for (int page : cleared)
        if (auto it = notifiers_.find(page); it != notifiers_.end()) it->second->set(nullptr);
}

QCoro::Task<PageRenderModelPtr> MushafPageService::getPage(int page) {
    // A cached model is used only if it is still current; a stale one falls through to a new load.
    // A hit is also sent to the notifier, which may have been recreated empty since the model was
    // made.
    if (const PageRenderModelPtr* hit = renders_.find(page); hit && !isStale(**hit)) {
        PageRenderModelPtr model = *hit;
        renders_.touch(page, model);
        notify(page, model);
        co_return model;
    }
    QFuture<PageRenderModelPtr> future;
    // Callers that arrive while a page is loading share its future, so one load serves them all.
    if (auto it = pending_.constFind(page); it != pending_.cend()) {
        future = *it;
    } else {
        auto promise = std::make_shared<QPromise<PageRenderModelPtr>>();
        promise->start();
        future = promise->future();
        // Registered before the load starts, because runLoad() may finish within the call and
        // remove the entry itself. Inserted afterwards, the finished future would stay and be
        // handed to later callers.
        pending_.insert(page, future);
        // May finish at once when the page data is cached.
        runLoad(page, promise);
    }
    co_await future;
    // A load that ended without a model (its service closed) must not be read as one.
    if (future.resultCount() == 0) {
        future.waitForFinished();  // rethrows the load's own error
        throw std::runtime_error("mushaf page " + std::to_string(page) + " was not loaded");
    }
    co_return future.result();
}

// Carries one load from start to finish and settles the promise for all who wait on it. Any error
// goes into the promise instead of out of the task, which nobody awaits.
QCoro::Task<> MushafPageService::runLoad(int page, std::shared_ptr<QPromise<PageRenderModelPtr>> promise) {
    auto alive = alive_;
    try {
        if (colors_) co_await colors_->ensureLoaded();
        if (!*alive) throw std::runtime_error("mushaf page service closed");
        MushafPageData data = co_await mushafTimeAsync(getRaw(page));
        if (!*alive) throw std::runtime_error("mushaf page service closed");
        // Resolved after the last wait, so the model takes the colours in force now, even if they
        // changed during the query.
        PageRenderModelPtr model = resolve(data);
        renders_.touch(page, model);
        renders_.trim(kRenderLimit, page);
        notify(page, model);
        // Runs after the model is cached, as this is what protects the page's own notifier; those
        // of pages just trimmed may go.
        dropIdleNotifiers();
        pending_.remove(page);
        promise->addResult(model);
    } catch (...) {
        if (*alive) pending_.remove(page);
        promise->setException(std::current_exception());
    }
    // Reached on success and on failure alike; without it the callers awaiting the future would
    // never resume.
    promise->finish();
}

// For callers that do not wait for the result: the model reaches them through the notifier, and a
// failure is only logged, leaving the notifier as it was.
QCoro::Task<> MushafPageService::safeLoad(int page) {
    auto alive = alive_;
    try {
        co_await getPage(page);
    } catch (const std::exception& e) {
        if (*alive) qDebug().noquote() << "MushafPageService: mushaf page " + QString::number(page) + " load failed" << e.what();
    } catch (...) {
        if (*alive) qDebug().noquote() << "MushafPageService: mushaf page " + QString::number(page) + " load failed";
    }
}

// Counts the watchers of a page, while watchOrder_ lists each watched page once, in the order it
// was first watched. Every call needs a matching unwatch().
void MushafPageService::watch(int page) {
    if (!watchCounts_.contains(page)) watchOrder_.push_back(page);
    watchCounts_[page] += 1;
    const PageRenderModelPtr& current = notifier(page).peek();
    if (!current || isStale(*current)) safeLoad(page);
}

void MushafPageService::unwatch(int page) {
    auto it = watchCounts_.find(page);
    // A call without a matching watch() is ignored, so the count cannot go below zero.
    if (it == watchCounts_.end()) return;
    if (*it == 1) {
        watchCounts_.erase(it);
        std::erase(watchOrder_, page);
        // A cached model keeps its notifier in any case, so the sweep is needed only when this
        // page has none.
        if (!renders_.contains(page)) dropIdleNotifiers();
    } else {
        *it -= 1;
    }
}

void MushafPageService::revalidateWatched() {
    // Loops over a copy, since a load may finish at once and its listeners may call watch() or
    // unwatch(), which change the list.
    for (int page : std::vector<int>(watchOrder_)) {
        const PageRenderModelPtr& current = notifier(page).peek();
        if (!current || isStale(*current)) safeLoad(page);
    }
}

void MushafPageService::onOccurrenceCountsChanged() {
    // The counts are written into the raw words as well as the models, so both caches must go;
    // resolving old raw data again would bring the old numbers back. Watched pages keep showing
    // their former model until the new one is set, as the sweep passes over them.
    pageData_.clear();
    renders_.clear();
    dropIdleNotifiers();
    for (int page : std::vector<int>(watchOrder_)) safeLoad(page);
}

void MushafPageService::onPageSettled(int page) {
    // The fonts are requested first, then the models of up to two pages on either side, so that a
    // page turn can find its neighbour prepared. Numbers outside the mushaf are skipped, and none
    // of the loads is awaited.
    if (fonts_) fonts_->onPageSettled(page);
    for (int p : {page - 2, page - 1, page + 1, page + 2})
        if (quran::isPage(p)) safeLoad(p);
    safeLoad(page);
}

QCoro::Task<QList<QuranSurah>> MushafPageService::chapters() {
    if (!chapters_) {
        auto alive = alive_;
        QList<QuranSurah> list = co_await repository_->getChapters();
        // The service may have closed while the query ran: answer without touching it.
        if (!*alive) co_return list;
        chapters_ = std::move(list);
    }
    // A copy: the awaiting side may take the returned value by move.
    QList<QuranSurah> copy = *chapters_;
    co_return copy;
}

QCoro::Task<QHash<QString, int>> MushafPageService::verseToPageMap() {
    // The whole map is fetched at first use and kept, so later verse lookups need no query.
    if (!verseMap_) {
        auto alive = alive_;
        QHash<QString, int> map = co_await repository_->getVerseToPageMap();
        if (!*alive) co_return map;
        verseMap_ = std::move(map);
    }
    QHash<QString, int> copy = *verseMap_;
    co_return copy;
}

QCoro::Task<std::optional<int>> MushafPageService::pageOfVerse(QString verseKey) {
    // Held in a local, because the iterator below points into it; a verse key that is not in the
    // map gives no page.
    const QHash<QString, int> map = co_await verseToPageMap();
    auto it = map.constFind(verseKey);
    co_return it == map.cend() ? std::nullopt : std::optional<int>(*it);
}

}  // namespace app
