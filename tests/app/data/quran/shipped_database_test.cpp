// The repositories and the service over the Quran database the app ships.
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/models/quran/word_keys.h"
#include "app/data/offline/offline_text.normalizer.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::runTask;

namespace {

class ShippedQuranDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        provider = new app::DatabaseProviderImpl(dir->filePath("support"),
                                                 QStringLiteral(TAVREL_DATA_DIR "/assets/data/quran-v4.db"));
        runTask(provider->init());
    }
    static void TearDownTestSuite() {
        delete provider;
        delete dir;
    }
    void SetUp() override {
        if (!QFile::exists(QStringLiteral(TAVREL_DATA_DIR "/assets/data/quran-v4.db"))) GTEST_SKIP() << "not built";
    }
    static inline QTemporaryDir* dir = nullptr;
    static inline app::DatabaseProviderImpl* provider = nullptr;
    testing_support::MemoryStorageProvider storage;
    app::QuranRepository repo{provider, &storage};
};

TEST_F(ShippedQuranDatabase, WholeQuran) {
    const auto surahs = runTask(repo.getQuranSurahs());
    ASSERT_EQ(surahs.size(), 114);
    for (int i = 0; i < surahs.size(); ++i) EXPECT_EQ(surahs[i].id, i + 1);
    EXPECT_EQ(surahs[1].versesCount, 286);
    int verses = 0;
    for (const auto& s : surahs) verses += s.versesCount;
    EXPECT_EQ(verses, 6236);
    const auto count = runTask(provider->rawQuery("SELECT COUNT(*) AS n FROM verse"));
    EXPECT_EQ(count[0].value("n").toInt(), 6236);

    const auto starts = runTask(repo.getPageStartInfo());
    EXPECT_EQ(starts.size(), 604);
    EXPECT_EQ(starts.value(1), (app::PageStartInfo{1, 1}));
    const auto map = runTask(app::MushafRepository(provider).getVerseToPageMap());
    EXPECT_EQ(map.size(), 6236);
    EXPECT_EQ(map.value("114:6"), 604);
}

TEST_F(ShippedQuranDatabase, CorrectedVersesShareOneWordNumber) {
    struct Case {
        int surah, ayah, stored, corrected;
    };
    for (const Case c : {Case{2, 181, 3, 3}, Case{2, 181, 4, 3}, Case{8, 6, 4, 4}, Case{8, 6, 5, 4}, Case{13, 37, 8, 8},
                         Case{13, 37, 9, 8}, Case{13, 37, 10, 9}}) {
        const auto rows = runTask(provider->rawQuery("SELECT id FROM word WHERE surah = ? AND ayah = ? AND word = ?",
                                                     {c.surah, c.ayah, c.stored}));
        ASSERT_EQ(rows.size(), 1);
        const int id = rows[0].value("id").toInt();
        const auto words = runTask(repo.getQuranWords(id, id));
        ASSERT_EQ(words.size(), 1);
        EXPECT_EQ(words[0].location, app::wordKeyOf(c.surah, c.ayah, c.corrected));
    }
}

TEST_F(ShippedQuranDatabase, SearchFindsRealVerses) {
    app::QuranService service(&repo);
    const auto found = runTask(service.searchAyahs(QStringLiteral("الحمد لله رب العالمين"), app::SearchMode::exact, true));
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(found->isEmpty());
    EXPECT_EQ(found->first().verseKey, "1:2");
    EXPECT_EQ(found->first().highlightedWords, (QList<int>{1, 2, 3, 4}));
    const auto kursi = runTask(repo.getAyahsByVerseKey({"2:255"}));
    ASSERT_EQ(kursi.size(), 1);
    EXPECT_TRUE(app::normalizeArabicRoot(kursi[0].uthmani).startsWith(QStringLiteral("الله لا اله الا هو الحي القيوم")));
    const auto words = runTask(repo.searchWords(QStringLiteral("كتب"), true));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words[0].base, QStringLiteral("كتب"));
}

}  // namespace
