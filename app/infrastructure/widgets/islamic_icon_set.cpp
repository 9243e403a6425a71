/*
 * Turns stored icon names and topic titles into outline icons and draws them from SVG text. A
 * drawing request runs from the asset name through source(), which keeps the file's bytes, to
 * svg(), which writes colour and stroke into them, and on to Qt's SVG renderer. pixmap() also
 * keeps its result in a shared cache, while paint() renders straight onto the caller's painter.
 * The table kSet feeds the icon list, and the lookups by name are built from the same table on
 * first use. Topic titles take a separate path through ordered keyword groups, with a rotating
 * fallback.
 */
#include "app/infrastructure/widgets/islamic_icon_set.h"

#include "app/infrastructure/widgets/app_icon.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <cmath>

namespace app {

namespace {

// Applied by svg(), which swaps it in where the file's text says exactly stroke-width="2".
constexpr double kGroupIconStroke = 1.6;

// The package's files, read once each.
const QByteArray& source(const QString& asset) {
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(asset);
    // A file that can't be opened is stored as an empty array, so it is not tried again while the
    // program runs. svg() treats those empty bytes as "no icon".
    if (it == sources.end()) {
        QFile f(appIconPath(asset));
        it = sources.insert(asset, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    // The reference points into the hash, which may move its values when a later insert makes it
    // grow. svg() copies the bytes at once for that reason; don't hold the reference across
    // another call.
    return *it;
}

QCache<QString, QPixmap>& pixmaps() {
    // Entries are inserted at the default cost of 1, so the limit means 256 pixmaps whatever their
    // size. Beyond that, QCache drops the least recently used ones.
    static QCache<QString, QPixmap> cache(256);
    return cache;
}

struct Entry {
    const char* name;
    const char* asset;
    const char* label;  // nullptr: the name is shown
};

// Grid order; the asset column names the outline icon that stands for each subject.
constexpr std::array<Entry, 38> kSet{{
    {"pray", "hands-folded", "صلاة"},
    {"mosque", "mosque", "مسجد"},
    {"quran", "book-marked", "قرآن"},
    {"book", "book", "كتاب"},
    {"books", "library", "كتب"},
    {"moon-star", "moon-star", "قمر ونجمة"},
    {"sparkles", "sparkles", "نور / تدبر"},
    {"star", "star", "نجمة"},
    {"bookmark", "bookmark", "حفظ"},
    {"bookmark-filled", "bookmark-filled", "حفظ (محدد)"},
    {"bookmark-plus", "bookmark-plus", "أضف للمحفوظات"},
    {"note", "notebook-pen", "ملاحظة"},
    {"pen", "pencil", "قلم"},
    {"list-check", "list-checks", "قائمة مهام"},
    {"checks", "check-check", "تم الإنجاز"},
    {"target", "target", "هدف"},
    {"flag", "flag", "علم"},
    {"flag-filled", "flag-filled", "علم (محدد)"},
    {"flag-2", "flag-triangle-right", "علم 2"},
    {"trophy", "trophy", "إنجاز"},
    {"chart-bar", "chart-column", "تقدّم"},
    {"heart", "heart", "نية"},
    {"heart-filled", "heart-filled", "محب"},
    {"mood-happy", "smile", "فرح"},
    {"clock", "clock", "وقت"},
    {"calendar", "calendar", "تقويم"},
    {"calendar-check", "calendar-check", "موعد مؤكد"},
    {"bell", "bell", "تذكير"},
    {"search", "search", "بحث"},
    {"settings", "settings", "إعدادات"},
    {"share", "share-2", "مشاركة"},
    {"info", "info", "معلومات"},
    {"help", "circle-help", "مساعدة"},
    {"archive", "archive", "أرشيف"},
    {"refresh", "refresh-cw", "تحديث"},
    {"trending-down", "trending-down", nullptr},
    {"trending-up", "trending-up", nullptr},
    {"brain", "brain", nullptr},
}};

const QHash<QString, QString>& labels() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Entries without a label are left out rather than stored empty, which is what lets
        // iconLabelOrName() fall back to the name.
        for (const Entry& e : kSet)
            if (e.label) m.insert(QString::fromLatin1(e.name), QString::fromUtf8(e.label));
        return m;
    }();
    return map;
}

const QHash<QString, OutlineIcon>& iconsByName() {
    static const QHash<QString, OutlineIcon> map = [] {
        QHash<QString, OutlineIcon> m;
        // Built from islamicIconSet(), so a looked-up icon has the same thin stroke as the one in
        // the grid.
        for (const IslamicIcon& i : islamicIconSet()) m.insert(i.name, i.icon);
        return m;
    }();
    return map;
}

// Topic keywords in the order they are tried; the first group with a keyword in the title wins.
struct KeywordIcon {
    QStringList keywords;
    OutlineIcon icon;
};

// Order matters because matching is by plain substring. The title "أسماء الله الحسنى" also
// contains "سماء" from the moon-star group, and gets sparkles only because that group is tried
// earlier. Put a narrower keyword before a broader one that it contains. These icons keep the
// default stroke of 2.
const QList<KeywordIcon>& keywordIcons() {
    static const QList<KeywordIcon> table = [] {
        auto k = [](std::initializer_list<const char*> words, const char* asset) {
            KeywordIcon e;
            for (const char* w : words) e.keywords << QString::fromUtf8(w);
            e.icon = OutlineIcon(QString::fromLatin1(asset));
            return e;
        };
        return QList<KeywordIcon>{
            k({"أبجد", "هجائ", "حرف"}, "letters"),
            k({"تكرار"}, "repeat"),
            k({"معجم", "لغو"}, "book-a"),
            k({"فرق", "دلال"}, "split"),
            k({"قصص", "قصة", "أنبياء"}, "feather"),
            k({"أسماء الله", "الحسنى"}, "sparkles"),
            k({"صلاة", "عبادة", "دين", "إيمان", "مسجد"}, "mosque"),
            k({"دعاء", "ذكر", "تسبيح"}, "hands-folded"),
            k({"جنة", "نعيم", "رحمة", "حب"}, "heart"),
            k({"نار", "عذاب", "جهنم"}, "flame"),
            k({"حواس", "بصر", "نظر"}, "eye"),
            k({"إنسان", "نفس", "جسد"}, "user"),
            k({"نبات", "شجر", "زرع", "ثمر"}, "leaf"),
            k({"نور", "شمس", "ضياء"}, "sun"),
            k({"قمر", "ليل", "نجم", "سماء"}, "moon-star"),
            k({"خلق", "كون", "أرض", "عالم"}, "globe"),
            k({"زمن", "وقت", "يوم", "ساعة"}, "clock"),
            k({"عدد", "حساب"}, "numbers"),
            k({"جزء", "أجزاء"}, "library"),
            k({"سور", "قرآن", "آي", "مصحف"}, "book-marked"),
            k({"كتاب"}, "book"),
            k({"مواضيع", "موضوع"}, "shapes"),
        };
    }();
    return table;
}

const QList<OutlineIcon>& fallbackIcons() {
    static const QList<OutlineIcon> list{OutlineIcon("book-marked"), OutlineIcon("star"), OutlineIcon("bookmark"),
                                         OutlineIcon("badge"), OutlineIcon("compass"), OutlineIcon("shapes")};
    return list;
}

}  // namespace

// --- OutlineIcon ------------------------------------------------------------------------------

OutlineIcon::OutlineIcon(QString asset, double strokeWidth) : asset_(std::move(asset)), strokeWidth_(strokeWidth) {}

// Works on a copy of the cached text, so one asset can be drawn in several colours. The result is
// empty when the asset has no bytes, and the callers then draw nothing.
QByteArray OutlineIcon::svg(const QColor& color) const {
    QByteArray data = source(asset_);
    if (data.isEmpty()) return {};
    // The colour is written without its alpha, as six hex digits; translucency is added to the
    // root element below.
    data.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (strokeWidth_ != kDefaultStroke)
        data.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(strokeWidth_, 'g', 4) + "\"");
    // Opacity on the root fades the drawing as a whole, so crossing strokes don't show darker
    // where they overlap. An alpha of 128 becomes 0.502. The closing tag has a slash after its
    // bracket and is not matched.
    if (color.alpha() < 255) data.replace("<svg", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\"");
    return data;
}

QPixmap OutlineIcon::pixmap(double size, const QColor& color, qreal dpr) const {
    // Everything that changes the pixels has to be in this key, including the alpha and the pixel
    // ratio. A new drawing option left out of it would return pixmaps made for another setting.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(asset_, color.name(QColor::HexArgb))
                            .arg(strokeWidth_)
                            .arg(size)
                            .arg(dpr);
    if (QPixmap* hit = pixmaps().object(key)) return *hit;
    const QByteArray data = svg(color);
    // A missing or unreadable drawing returns a null pixmap and is not put in the cache.
    if (data.isEmpty()) return {};
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) return {};
    // Rounded up so the icon is not cut short on fractional ratios: 18 at 1.25 gives 22.5, so 23
    // pixels. The floor of 1 keeps the pixmap valid for a size of zero.
    const int px = std::max(1, int(std::ceil(size * dpr)));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, px, px));
    }
    // Set only after painting, because the render above uses device pixels. With the ratio set
    // earlier, the painter would scale the rectangle a second time.
    pm.setDevicePixelRatio(dpr);
    // The cache owns this heap copy and may delete it at any later insert, so callers receive a
    // pixmap by value.
    pixmaps().insert(key, new QPixmap(pm));
    return pm;
}

// Holds a normal and a double-density version, from which QIcon picks the one that suits the
// screen.
QIcon OutlineIcon::icon(double size, const QColor& color) const {
    QIcon icon;
    icon.addPixmap(pixmap(size, color, 1.0));
    icon.addPixmap(pixmap(size, color, 2.0));
    return icon;
}

// Parses the SVG on each call and caches nothing. The result follows the painter's current
// transform and stays sharp at any scale, but pixmap() is cheaper for repeated drawing at one
// size.
void OutlineIcon::paint(QPainter& p, const QRectF& rect, const QColor& color) const {
    const QByteArray data = svg(color);
    if (data.isEmpty()) return;
    QSvgRenderer renderer(data);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, rect);
    p.restore();
}

// --- the group icon set ------------------------------------------------------------------------

const QList<IslamicIcon>& islamicIconSet() {
    static const QList<IslamicIcon> set = [] {
        QList<IslamicIcon> list;
        for (const Entry& e : kSet)
            list.append({QString::fromLatin1(e.name), OutlineIcon(QString::fromLatin1(e.asset), kGroupIconStroke)});
        return list;
    }();
    return set;
}

std::optional<OutlineIcon> islamicIcon(const QString& name) {
    const auto it = iconsByName().constFind(name);
    if (it == iconsByName().constEnd()) return std::nullopt;
    return *it;
}

const QHash<QString, QString>& iconLabelsAr() { return labels(); }

QString iconLabelOrName(const QString& name) { return labels().value(name, name); }

QStringList islamicIconNames() {
    QStringList names;
    for (const IslamicIcon& i : islamicIconSet()) names << i.name;
    return names;
}

// --- learning-topic icons ----------------------------------------------------------------------

OutlineIcon iconForLearningTopic(const QString& title, int index) {
    // Matching is exact, with no folding of hamza forms or vowel marks, so a keyword must be
    // spelled as the titles spell it.
    for (const KeywordIcon& entry : keywordIcons()) {
        for (const QString& keyword : entry.keywords)
            if (title.contains(keyword)) return entry.icon;
    }
    const int n = int(fallbackIcons().size());
    // The remainder of a negative number is negative in C++, hence the second step. With 6 icons,
    // index 7 gives 1, and index -1 gives -1, then 5, the last icon.
    return fallbackIcons().at(((index % n) + n) % n);
}

}  // namespace app
