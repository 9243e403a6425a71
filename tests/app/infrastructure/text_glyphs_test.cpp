// Every text the app ships is drawn by a face that has its characters: the shipped data assets,
// the Quran database's verse text and surah titles, and the UI's own literals; and every family
// the code asks for by name resolves to a registered face.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace app;

namespace {

// Characters that take no glyph: spaces, controls, joiners and direction marks.
bool drawsNothing(char32_t u) {
    const auto category = QChar::category(u);
    return category == QChar::Separator_Space || category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
           category == QChar::Other_Control || category == QChar::Other_Format || u == 0xFE0F || u == 0xFE0E;
}

// The faces of a family chain in order, each as the font database resolves its name.
struct Chain {
    QString name;
    QList<QRawFont> faces;

    explicit Chain(QString n, const QStringList& families) : name(std::move(n)) {
        QSet<QString> seen;
        for (const QString& family : withSubstitutes(families)) {
            QFont f;
            f.setFamily(family);
            f.setPixelSize(24);
            const QRawFont raw = QRawFont::fromFont(f);
            if (!raw.isValid() || seen.contains(raw.familyName().toLower())) continue;
            seen.insert(raw.familyName().toLower());
            faces << raw;
        }
    }
    // The face that draws u: the first of the chain that has it.
    int faceOf(char32_t u) const {
        for (int i = 0; i < faces.size(); ++i)
            if (faces[i].supportsCharacter(u)) return i;
        return -1;
    }
};

struct Findings {
    QSet<QString> missing;  // "U+06E5 in «لَّهُۥ» (azkar.json)"
    void add(const Chain& chain, const QString& what, const QString& where, const QString& text) {
        if (missing.size() < 40)
            missing.insert(QStringLiteral("%1 in «%2» (%3, %4)").arg(what, text.left(40), where, chain.name));
    }
};

QString codePoint(char32_t u) { return QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper(); }

// Each character must have a glyph in the face that draws it.
void checkCharacters(const Chain& chain, const QString& where, const QString& text, Findings& out) {
    static QHash<QString, QHash<char32_t, bool>> known;
    auto& seen = known[chain.name];
    for (const char32_t u : text.toUcs4()) {
        if (drawsNothing(u)) continue;
        auto it = seen.find(u);
        if (it == seen.end()) it = seen.insert(u, chain.faceOf(u) >= 0);
        if (!*it) out.add(chain, codePoint(u), where, text);
    }
}

// Quranic text: a letter and its marks are drawn by one face, the one that has the letter, so
// that each mark sits on its letter.
void checkClusters(const Chain& chain, const QString& where, const QString& text, Findings& out) {
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end >= 0; end = clusters.toNextBoundary()) {
        const QList<uint> cluster = text.mid(start, end - start).toUcs4();
        start = end;
        int face = -1;
        for (const uint u : cluster) {
            if (drawsNothing(u)) continue;
            if (face < 0) {
                face = chain.faceOf(u);
                if (face < 0) {
                    out.add(chain, codePoint(u), where, text);
                    break;
                }
            } else if (!chain.faces[face].supportsCharacter(u)) {
                out.add(chain, codePoint(u) + QStringLiteral(" apart from its letter"), where, text);
                break;
            }
        }
    }
}

void walkJson(const QJsonValue& v, const std::function<void(const QString&)>& f) {
    if (v.isString()) f(v.toString());
    else if (v.isArray())
        for (const QJsonValue& e : v.toArray()) walkJson(e, f);
    else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            f(it.key());
            walkJson(it.value(), f);
        }
    }
}

QJsonDocument readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll());
}

// Every text value of the given query (or of every table when the query is empty).
void walkDatabase(const QString& path, const QStringList& queries, const std::function<void(const QString&)>& f) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path.toStdString();
    QStringList sql = queries;
    if (sql.isEmpty()) {
        sqlite3_stmt* tables = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
        while (sqlite3_step(tables) == SQLITE_ROW)
            sql << QStringLiteral("SELECT * FROM \"%1\"").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0))));
        sqlite3_finalize(tables);
    }
    for (const QString& q : sql) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, q.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << q.toStdString();
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    f(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

QString joined(const QSet<QString>& s) {
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(QLatin1Char('\n'));
}

class TextGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
        AppTheme::loadFonts();
        ui_ = std::make_unique<Chain>(QStringLiteral("UI"), AppTheme::instance().current().fontFamilies);
    }
    static QString data(const char* path) { return testdirs::data() + QLatin1Char('/') + QString::fromLatin1(path); }
    // Made once the fonts are registered.
    std::unique_ptr<Chain> ui_;
    const Chain& ui() const { return *ui_; }
};

}  // namespace

TEST_F(TextGlyphsTest, TheChainsHoldTheirShippedFaces) {
    ASSERT_GE(ui().faces.size(), 4) << "the UI chain resolved to too few faces";
    // The Latin face first (its packaged files name the family "Montserrat Thin").
    EXPECT_TRUE(QFontInfo(AppTheme::instance().current().font()).family().startsWith(QStringLiteral("Montserrat")));
}

// The adhkar: prose in the UI chain, each Quranic line in the Quranic passage faces, its marks on
// their letters.
TEST_F(TextGlyphsTest, EveryAdhkarCharacterHasAGlyph) {
    const QJsonDocument doc = readJson(data("assets/data/azkar.json"));
    ASSERT_FALSE(doc.isNull());
    const Chain quranic(QStringLiteral("Quranic passage"), ui_fonts::quranicPassageFamilies());
    Findings f;
    int quranicLines = 0;
    walkJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), [&](const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (ui_fonts::isQuranicScript(line)) {
                ++quranicLines;
                checkClusters(quranic, QStringLiteral("azkar.json"), line, f);
            } else {
                checkCharacters(ui(), QStringLiteral("azkar.json"), line, f);
            }
        }
    });
    EXPECT_GT(quranicLines, 0);
    EXPECT_TRUE(f.missing.isEmpty()) << joined(f.missing).toStdString();
    // The reader's rich text sets those lines in the Quranic passage faces.
    const QString html = ui_fonts::quranicPassageHtml(QStringLiteral("بسم الله\nوَلَمْ يَكُن لَّهُۥ كُفُوًا أَحَدٌۢ"));
    EXPECT_TRUE(html.contains(QStringLiteral("Amiri Quran"), Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_TRUE(html.startsWith(QStringLiteral("بسم الله<br><span"))) << html.toStdString();
}

// The seeds (roots, their meanings, entries and occurrences, the names and letters), the offline
// database with its definition sources and the non-Quranic roots, in the UI chain.
TEST_F(TextGlyphsTest, EverySeedCharacterHasAGlyph) {
    Findings f;
    int texts = 0;
    const auto check = [&](const QString& where) {
        return [&, where](const QString& text) {
            ++texts;
            checkCharacters(ui(), where, text, f);
        };
    };
    for (const char* json : {"assets/data/roots-data.json", "assets/data/asma-horof-data.json", "assets/data/non_quranic_roots.json"}) {
        const QJsonDocument doc = readJson(data(json));
        ASSERT_FALSE(doc.isNull()) << json;
        walkJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), check(QString::fromLatin1(json)));
    }
    walkDatabase(data("assets/data/offline-seed-v3.db"), {}, check(QStringLiteral("offline-seed-v3.db")));
    EXPECT_GT(texts, 100000);
    EXPECT_TRUE(f.missing.isEmpty()) << joined(f.missing).toStdString();
}

// The verse text in the Quran face, its marks on their letters; each surah title glyph in the
// surah-names face. The plain verse text stands in for the Uthmani one in the same face, the
// words' text is set in it on the verse sheet and in the search suggestions, and the surah
// names are UI text.
TEST_F(TextGlyphsTest, EveryVerseAndTitleHasItsGlyphs) {
    const Chain quran(QStringLiteral("Quran"), {ui_fonts::kVerseFamily});
    const Chain titles(QStringLiteral("Surah names"), {ui_fonts::kSurahNamesFamily});
    ASSERT_EQ(titles.faces.size(), 1);
    EXPECT_EQ(titles.faces[0].familyName().toLower(), ui_fonts::await().named.value(ui_fonts::kSurahNamesFamily).toLower());
    Findings f;
    int verses = 0, ligatures = 0;
    walkDatabase(data("assets/data/quran-v4.db"), {QStringLiteral("SELECT uthmani FROM verse")}, [&](const QString& t) {
        ++verses;
        checkClusters(quran, QStringLiteral("verse"), t, f);
    });
    walkDatabase(data("assets/data/quran-v4.db"), {QStringLiteral("SELECT ligature FROM chapter")}, [&](const QString& t) {
        ++ligatures;
        checkCharacters(titles, QStringLiteral("chapter"), t, f);
    });
    int plainVerses = 0, words = 0, names = 0;
    walkDatabase(data("assets/data/quran-v4.db"), {QStringLiteral("SELECT text FROM verse")}, [&](const QString& t) {
        ++plainVerses;
        checkClusters(quran, QStringLiteral("verse.text"), t, f);
    });
    walkDatabase(data("assets/data/quran-v4.db"), {QStringLiteral("SELECT text FROM word")}, [&](const QString& t) {
        ++words;
        checkClusters(quran, QStringLiteral("word.text"), t, f);
    });
    walkDatabase(data("assets/data/quran-v4.db"), {QStringLiteral("SELECT name FROM chapter")}, [&](const QString& t) {
        ++names;
        checkCharacters(ui(), QStringLiteral("chapter.name"), t, f);
    });
    EXPECT_EQ(verses, 6236);
    EXPECT_EQ(plainVerses, 6236);
    EXPECT_GT(words, 77000);
    EXPECT_EQ(ligatures, 114);
    EXPECT_EQ(names, 114);
    EXPECT_TRUE(f.missing.isEmpty()) << joined(f.missing).toStdString();
}

// The string literals of the app's sources, in the UI chain.
TEST_F(TextGlyphsTest, EveryUiLiteralHasAGlyph) {
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    Findings f;
    int files = 0;
    QDirIterator it(testdirs::source() + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(source); m.hasNext();) {
            const QString text = m.next().captured(1);
            bool plain = true;
            for (const QChar c : text) plain = plain && c.unicode() < 0x80;
            if (!plain) checkCharacters(ui(), QFileInfo(file.fileName()).fileName(), text, f);
        }
    }
    EXPECT_GT(files, 500);
    EXPECT_TRUE(f.missing.isEmpty()) << joined(f.missing).toStdString();
}

// Each family the code names (in a QFont, a family list, a style's families, a poster font or a
// style sheet) resolves to a registered face of that name or of its substitute.
TEST_F(TextGlyphsTest, EveryFamilyAskedForByNameIsRegistered) {
    static const QRegularExpression asked(QStringLiteral(
        R"re((?:QFont\s+\w+\(|QFont\(|setFamil(?:y|ies)\(\s*\{?|families\s*=\s*(?:QStringList)?\{?|PosterFont\{|Family\s*=\s*)\s*(?:QStringLiteral\(|QString::fromLatin1\()?"([^"]+)")re"));
    static const QRegularExpression css(QStringLiteral(R"re(font-family:\s*'?([A-Za-z][^;'",]*))re"));
    QSet<QString> names{ui_fonts::kQuranFamily,      ui_fonts::kVerseFamily,  ui_fonts::kQuranCommonFamily, ui_fonts::kBookFamily,
                        ui_fonts::kSurahNamesFamily, ui_fonts::kSymbolFamily, ui_fonts::kEmojiFamily};
    QDirIterator it(testdirs::source() + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = asked.globalMatch(source); m.hasNext();) names.insert(m.next().captured(1));
        for (auto m = css.globalMatch(source); m.hasNext();) names.insert(m.next().captured(1).trimmed());
    }
    for (const QString& f : AppTheme::instance().current().fontFamilies) names.insert(f);
    // A style sheet's generic families are the platform's to resolve.
    for (const char* generic : {"serif", "sans-serif", "monospace"}) names.remove(QString::fromLatin1(generic));
    EXPECT_TRUE(names.contains(QStringLiteral("Cairo")) && names.contains(QStringLiteral("Montserrat")));
    const QStringList registered = QFontDatabase::families();
    QStringList unresolved;
    for (const QString& name : names) {
        QFont font;
        font.setFamily(name);
        const QString face = QFontInfo(font).family();
        QStringList wanted = QFont::substitutes(name);
        wanted.prepend(name);
        const bool ok = registered.contains(face, Qt::CaseInsensitive) && wanted.contains(face, Qt::CaseInsensitive);
        if (!ok) unresolved << name + QStringLiteral(" → ") + face;
    }
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(QLatin1Char('\n')).toStdString();
}
