/*
 * Registers the shipped font files on a worker thread and lets the app's own face names resolve to
 * the families those files carry. preload starts registerAll once and keeps its future, await
 * blocks on that future and keeps the result, and install turns the result into QFont
 * substitutions. The passage helpers read those substitutions when they build their font lists, so
 * install has to run before them for the files' families to appear there.
 */
#include "app/infrastructure/theme/ui_fonts.h"

#include "app/infrastructure/theme/text.style.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace app::ui_fonts {

namespace {

const QString kUiFolder = QStringLiteral("assets/fonts/ui");

// The named faces and their files under assets/fonts. DigitalKhatt's variable CFF2 file is not
// among them: this FreeType cannot load its glyphs (the verse comes out with holes), so its name
// is drawn with the Hafs face, made for the same Uthmani text.
struct NamedFile {
    // Refers to one of the header's inline strings, which live as long as the program.
    const QString& name;
    const char* file;
};
const NamedFile kNamedFiles[] = {
    {kQuranFamily, "assets/fonts/Hafs.ttf"},
    {kBookFamily, "assets/fonts/Kitab-Regular.ttf"},
    {kBookFamily, "assets/fonts/Kitab-Bold.ttf"},
    {kQuranCommonFamily, "assets/fonts/QuranCommon.ttf"},
    {kSurahNamesFamily, "assets/fonts/SurahNamesV4.ttf"},
    {kEmojiFamily, "assets/fonts/emoji/NotoColorEmoji.ttf"},
};

// A file that fails to load only logs a warning and returns a negative id; count and families
// cover the loaded files alone.
int addFont(const QString& path, Registered& r) {
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        qWarning("Could not load the font %s", qPrintable(path));
        return id;
    }
    ++r.count;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) r.families.insert(family);
    return id;
}

Registered registerAll(const QString& uiFolder) {
    Registered r;
    QDir dir(uiFolder);
    const QStringList files = dir.entryList({"*.woff2", "*.woff", "*.ttf", "*.otf"}, QDir::Files, QDir::Name);
    for (const QString& f : files) addFont(dir.filePath(f), r);
    for (const NamedFile& n : kNamedFiles) {
        const QString path = assetPath(QString::fromLatin1(n.file));
        // The emoji face is copied only where its package is installed.
        if (n.name == kEmojiFamily && !QFileInfo::exists(path)) continue;
        const int id = addFont(path, r);
        // insert replaces an earlier entry, so of the two Kitab files the last one that loads
        // decides the family. A file without a family name stores an empty string, which install
        // skips.
        if (id >= 0) r.named.insert(n.name, QFontDatabase::applicationFontFamilies(id).value(0));
    }
    if (r.named.contains(kQuranFamily)) r.named.insert(kVerseFamily, r.named.value(kQuranFamily));
    return r;
}

QFuture<Registered>& registration() {
    static QFuture<Registered> future;
    return future;
}

}  // namespace

void preload() {
    QFuture<Registered>& future = registration();
    // A default-constructed future is not valid, so this holds only once a run has been started.
    if (future.isValid()) return;
    future = QtConcurrent::run(registerAll, assetPath(kUiFolder));
}

const Registered& await() {
    preload();
    // The static is filled on the first call, which may block; later calls return the same object
    // at once.
    static const Registered registered = registration().result();
    return registered;
}

void install() {
    static bool done = false;
    if (done) return;
    done = true;
    const Registered& r = await();
    for (auto it = r.named.cbegin(); it != r.named.cend(); ++it)
        if (!it.value().isEmpty() && it.value() != it.key()) QFont::insertSubstitution(it.key(), it.value());
}

QStringList quranicPassageFamilies() {
    return {kQuranCommonFamily, kBookFamily, QStringLiteral("Cairo")};
}

bool isQuranicScript(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Ordinary vowel signs such as U+064B do not count, so vocalised prose stays in the
        // surrounding font.
        if ((u >= 0x06D6 && u <= 0x06ED) || u == 0x0671 || (u >= 0x08F0 && u <= 0x08F3)) return true;
    }
    return false;
}

QString quranicPassageHtml(const QString& text) {
    QStringList quoted;
    for (const QString& f : withSubstitutes(quranicPassageFamilies())) quoted << QStringLiteral("'%1'").arg(f);
    const QString open = QStringLiteral("<span style=\"font-family:%1\">").arg(quoted.join(QLatin1Char(',')));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at the newline leaves the carriage return of a CRLF text at the end of the
        // line.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        lines << (isQuranicScript(line) ? open + line.toHtmlEscaped() + QStringLiteral("</span>") : line.toHtmlEscaped());
    }
    return lines.join(QStringLiteral("<br>"));
}

}  // namespace app::ui_fonts
