/*
 * Loads the easy roots and the learner's progress, then keeps the selection that one request
 * saves. A root is identified by its trimmed text, so progress, selection and page queries all
 * compare the same key. The page methods cut the sorted list by a page size the caller passes in,
 * and no page state is stored here. load and confirmSelection are coroutines: they build local
 * copies and publish them to the observable fields afterwards, because those fields can change
 * while they wait.
 */
#include "app/presentation/quick_learning/controllers/quick_learning.controller.h"

#include "app/data/services/offline_library.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace app {

void QuickLearningController::onInit() { load(); }

QString QuickLearningController::keyOf(const RootSearchResult& root) { return root.root.value_or(QString()).trimmed(); }

QCoro::Task<> QuickLearningController::load() {
    auto alive = keepAlive();
    // A retry during a pending load raises loadRequest_ to 2, so the first run, which holds 1,
    // returns after its wait and leaves the loading flag to the second.
    const quint64 request = ++loadRequest_;
    loading = true;
    loadFailed = false;
    auto* learning = platform::tryFind<LearningService>();
    if (learning && !learning->progress.peek()) {
        // Not inspected: on failure the list stays absent and nothing counts as learned.
        auto fetching = learning->fetchProgress();
        co_await std::move(fetching);
        if (isClosed() || request != loadRequest_) co_return;
    }
    QSet<QString> known;
    if (learning && learning->progress.peek())
        for (const ProgressLevel& p : *learning->progress.peek())
            if (isLearnedProgressLevel(p.level) && p.root && !p.root->trimmed().isEmpty()) known.insert(p.root->trimmed());
    learned = known;
    QList<RootSearchResult> easy;
    bool failed = false;
    try {
        auto reading = OfflineLibraryService::easyRoots();
        easy = co_await std::move(reading);
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("QuickLearningController"), QStringLiteral("easy roots not loaded"), QString::fromUtf8(e.what()));
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (isClosed() || request != loadRequest_) co_return;
    QList<RootSearchResult> level1;
    for (const RootSearchResult& r : easy)
        if (r.level && *r.level == 1) level1 << r;
    // Lowest scoring first, a missing one counting as 0; equal scores keep the order they were
    // read in.
    std::stable_sort(level1.begin(), level1.end(),
                     [](const RootSearchResult& a, const RootSearchResult& b) { return a.scoring.value_or(0) < b.scoring.value_or(0); });
    roots.assignAll(level1);
    // Loading always ends: a failure is shown with a retry instead of a spinner for ever.
    loadFailed = failed;
    // Cleared last, so whoever reacts to it finds roots and loadFailed already final.
    loading = false;
}

int QuickLearningController::learnedCount() const {
    int n = 0;
    for (const RootSearchResult& r : roots.peek())
        if (isLearned(keyOf(r))) ++n;
    return n;
}

// The empty list is excluded because 0 == 0 would report everything learned.
bool QuickLearningController::allLearned() const { return !roots.peek().isEmpty() && learnedCount() == roots.peek().size(); }

void QuickLearningController::toggleSelect(const QString& key) {
    if (key.isEmpty() || isLearned(key)) return;
    QStringList s = selected.peek();
    if (s.contains(key)) s.removeAll(key);
    else s << key;
    selected = s;
}

QList<RootSearchResult> QuickLearningController::pageRoots(int page, int perPage) const {
    if (perPage < 1 || page < 0) return {};
    // With 40 roots and 16 a page, page 2 starts at 32 and gets the last 8. The index is widened
    // before multiplying so that a large page number doesn't overflow int.
    return roots.peek().mid(qsizetype(page) * perPage, perPage);
}

int QuickLearningController::pageCount(int perPage) const {
    if (perPage < 1) return 0;
    // Rounds up: 40 roots at 16 a page give 55 / 16 = 3, and no roots give 15 / 16 = 0.
    return int((roots.peek().size() + perPage - 1) / perPage);
}

int QuickLearningController::firstUnlearnedPage(int perPage) const {
    if (perPage < 1) return 0;
    const QList<RootSearchResult>& all = roots.peek();
    for (int i = 0; i < all.size(); ++i)
        if (!isLearned(keyOf(all[i]))) return i / perPage;
    return std::max(0, pageCount(perPage) - 1);
}

QStringList QuickLearningController::selectableOn(int page, int perPage) const {
    QStringList out;
    for (const RootSearchResult& r : pageRoots(page, perPage)) {
        const QString k = keyOf(r);
        if (!k.isEmpty() && !isLearned(k)) out << k;
    }
    return out;
}

bool QuickLearningController::pageAllSelected(int page, int perPage) const {
    const QStringList keys = selectableOn(page, perPage);
    // all_of is true for an empty list, which would call a page with nothing left to choose fully
    // selected.
    if (keys.isEmpty()) return false;
    return std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return isSelected(k); });
}

void QuickLearningController::toggleSelectPage(int page, int perPage) {
    const QStringList keys = selectableOn(page, perPage);
    if (keys.isEmpty()) return;
    QStringList s = selected.peek();
    // A partly selected page is completed, not inverted; only a fully selected one is cleared.
    if (pageAllSelected(page, perPage)) {
        for (const QString& k : keys) s.removeAll(k);
    } else {
        for (const QString& k : keys)
            if (!s.contains(k)) s << k;
    }
    selected = s;
}

QCoro::Task<int> QuickLearningController::confirmSelection() {
    auto alive = keepAlive();
    const QStringList keys = selected.peek();
    if (keys.isEmpty() || saving.peek()) co_return 0;
    auto* learning = platform::tryFind<LearningService>();
    if (!learning) co_return -1;
    saving = true;
    auto saving_ = learning->saveLearningLevelsBulk(keys, kFamiliarLevel);
    const Result<void> result = co_await std::move(saving_);
    saving = false;
    if (!result) {
        lastSaveError_ = result.error().message();
        co_return -1;
    }
    QSet<QString> known = learned.peek();
    // Read again after the wait: a root selected during the save is not in keys and has to stay
    // selected.
    QStringList s = selected.peek();
    for (const QString& k : keys) {
        known.insert(k);
        s.removeAll(k);
    }
    // Learned is written before the selection. Cards test learned first, so a refresh between the
    // two writes already shows the final state; the other order could show them plain for a
    // moment.
    learned = known;
    selected = s;
    co_return int(keys.size());
}

QString quickLearningRootsNoun(int n) {
    // The number is written before the word, even for one.
    return arabicCountedWord(n, nouns::root().alone(), ArabicCase::genitive);
}

QString quickLearningSavedMessage(int n) {
    return QStringLiteral("أحسنت! تمت إضافة ") + AppUtils::toArabicNumbers(n) + QStringLiteral(" ") + quickLearningRootsNoun(n) +
           QStringLiteral(" إلى الجذور المُتعلَّمة");
}

}  // namespace app
