// The writers of the lemma records: the positional hits the readers read back, and the keyed
// form of one hit.
#include "app/data/models/offline/root_search_result.model.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;

namespace {

// QJsonObject keeps its keys in sorted order and Compact adds no spaces, so the text is stable and
// the expected strings must list their keys alphabetically.
QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

}  // namespace

TEST(LemmaRecords, WritersGiveTheFormsTheReadersRead) {
    // The second hit has no surface text, so its array stops after three numbers instead of
    // carrying a null in fourth place. Reading back has to restore the absent value for the
    // equality below to hold.
    LemmaOccurrence occurrence{QStringLiteral("V"), QStringLiteral("قال"),
                               {{2, 11, 3, QStringLiteral("قيل")}, {2, 30, 1, std::nullopt}}};
    const QJsonObject json = occurrence.toJson();
    EXPECT_EQ(compact(json), QStringLiteral(R"({"lemma":"قال","occurrences":[[2,11,3,"قيل"],[2,30,1]],"type":"V"})"));
    EXPECT_EQ(LemmaOccurrence::fromJson(json), occurrence);

    struct Case {
        LemmaOccurrenceHit hit;
        const char* json;
    };
    for (const Case& c : {Case{{2, 255, 3, QStringLiteral("الله")}, R"({"ayah_number":255,"surah_id":2,"surface_text":"الله","word_index":3})"},
                          Case{{1, 1, 1, std::nullopt}, R"({"ayah_number":1,"surah_id":1,"word_index":1})"}})
        EXPECT_EQ(compact(c.hit.toJson()), QString::fromUtf8(c.json));
}
