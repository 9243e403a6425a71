/*
 * Loads the azkar asset, a flat JSON array, and arranges its items into sections, themes and
 * categories according to fixed tables. load() returns the result kept in memory if there is one;
 * otherwise it reads the file, has parse() build the tree and keeps that for later calls. parse()
 * leaves the kept result alone, so a failure there changes nothing. The finished tree is held by
 * shared pointers, and the tally counts progress by the address of a category in it.
 */
#include "app/data/models/azkar.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <stdexcept>

namespace app {

namespace {

// Rows hold bare literals so that the table can be a compile-time constant; parse() turns them
// into Qt strings and a colour.
struct ThemeRow {
    const char* id;
    const char16_t* title;
    const char16_t* emoji;
    // Laid out as 0xAARRGGBB: 0xFFF59E0B is opaque with red F5, green 9E and blue 0B.
    QRgb color;
};

// Built in this order; the id is how the two tables below refer to a theme.
constexpr std::array<ThemeRow, 15> kThemes{{
    {"daily", u"الأذكار اليومية", u"🌅", 0xFFF59E0B},
    {"prayer", u"أذكار الصلاة", u"🕌", 0xFF4363D8},
    {"mosque", u"المسجد والأذان", u"🕋", 0xFF4F46E5},
    {"purity", u"الطهارة واللباس", u"💧", 0xFF0891B2},
    {"home", u"المنزل والحياة", u"🏠", 0xFFD97706},
    {"dua", u"الأدعية العامة", u"🤲", 0xFF8B5CF6},
    {"morals", u"الأخلاق والمعاملات", u"🤝", 0xFF10B981},
    {"illness", u"المرض والرقية", u"🌿", 0xFF059669},
    {"funeral", u"الجنائز والموت", u"\u2601\uFE0F", 0xFF64748B},
    {"food", u"الطعام والصيام", u"\U0001F37D\uFE0F", 0xFFEA580C},
    {"family", u"الأسرة والزواج", u"🏡", 0xFFEC4899},
    {"travel", u"السفر والتنقل", u"\u2708\uFE0F", 0xFF0369A1},
    {"weather", u"الطقس والكون", u"\U0001F326\uFE0F", 0xFF6366F1},
    {"hajj", u"الحج والعمرة", u"🕋", 0xFFB45309},
    {"misc", u"أذكار متفرقة", u"⭐", 0xFF94A3B8},
}};

// The themes are ids from kThemes. A misspelt id would compile and leave an empty pointer in the
// section, because parse() looks it up with a default.
struct SectionRow {
    const char16_t* title;
    std::array<const char*, 3> themes;
};

// Five sections of three place each of the fifteen themes exactly once. The result is reachable
// only through sections, so a theme missing here would vanish from it along with its categories.
constexpr std::array<SectionRow, 5> kSections{{
    {u"اليومية", {"daily", "prayer", "mosque"}},
    {u"الطهارة والبيت", {"purity", "home", "family"}},
    {u"الأدعية", {"dua", "illness", "funeral"}},
    {u"الحياة", {"food", "travel", "weather"}},
    {u"أخرى", {"hajj", "morals", "misc"}},
}};

// Ties a category name of the asset to a theme id. The id is not checked at compile time:
// categories under an id that kThemes lacks would be grouped and then never picked up.
struct CategoryRow {
    const char16_t* name;
    const char* theme;
};

// Matched character for character: some names are written with Arabic presentation forms, as
// the asset spells them.
constexpr CategoryRow kCategories[] = {
    {u"أذكار الصباح", "daily"},
    {u"أذكار المساء", "daily"},
    {u"أذكار الاستيقاظ من النوم", "daily"},
    {u"أذكار النوم", "daily"},
    {u"الدعاء إذا تقلب في الليل", "daily"},
    {u"دعاء الفزع في النوم و من بلي بالوحشة", "daily"},
    {u"ما يفعل من رأى الرؤيا أو الحلم في النوم", "daily"},
    {u"دعاء الاستفتاح", "prayer"},
    {u"دعاء الركوع", "prayer"},
    {u"دعاء الرفع من الركوع", "prayer"},
    {u"دعاء السجود", "prayer"},
    {u"دعاء الجلسة بين السجدتين", "prayer"},
    {u"دعاء سجود التلاوة", "prayer"},
    {u"التشهد", "prayer"},
    {u"الصلاة على النبي بعد التشهد", "prayer"},
    {u"الدعاء بعد التشهد الأخير قبل السلام", "prayer"},
    {u"الأذكار بعد السلام من الصلاة", "prayer"},
    {u"دعاء صلاة الاستخارة", "prayer"},
    {u"دعاء قنوت الوتر", "prayer"},
    {u"الذكر عقب السلام من الوتر", "prayer"},
    {u"دعاء الذهاب إلى المسجد", "mosque"},
    {u"دعاء دخول المسجد", "mosque"},
    {u"دعاء الخروج من المسجد", "mosque"},
    {u"أذكار الآذان", "mosque"},
    {u"دعاء لبس الثوب", "purity"},
    {u"دعاء لبس الثوب الجديد", "purity"},
    {u"ما يقول إذا وضع الثوب", "purity"},
    {u"دعاء دخول الخلاء - الحمام", "purity"},
    {u"دعاء الخروج من الخلاء - الحمام", "purity"},
    {u"الذكر قبل الوضوء", "purity"},
    {u"الذكر بعد الفراغ من الوضوء", "purity"},
    {u"الذكر عند الخروج من المنزل", "home"},
    {u"الذكر عند دخول المنزل", "home"},
    {u"دعاء الغضب", "home"},
    {u"ما يقال في اﻟﻤﺠلس", "home"},
    {u"كفارة اﻟﻤﺠلس", "home"},
    {u"دعاء الركوب", "home"},
    {u"دعاء دخول السوق", "home"},
    {u"ﺗﻬنئة المولود له وجوابه", "family"},
    {u"الدعاء للمتزوج", "family"},
    {u"دعاء المتزوج و شراء الدابة", "family"},
    {u"الدعاء قبل إتيان الزوجة - الجماع", "family"},
    {u"دعاء الهم والحزن", "dua"},
    {u"دعاء الكرب", "dua"},
    {u"دعاء من أصابه وسوسة في الإيمان", "dua"},
    {u"دعاء قضاء الدين", "dua"},
    {u"دعاء الوسوسة في الصلاة و القراءة", "dua"},
    {u"دعاء من استصعب عليه أمر", "dua"},
    {u"ما يقول ويفعل من أذنب ذنبا", "dua"},
    {u"دعاء طرد الشيطان و وساوسه", "dua"},
    {u"الدعاء حينما يقع ما لا يرضاه أو غلب على أمره", "dua"},
    {u"ما يعصم الله به من الدجال", "dua"},
    {u"دعاء الخوف من الشرك", "dua"},
    {u"ما يقول من أتاه أمر يسره أو يكرهه", "dua"},
    {u"دعاء التعجب والأمر السار", "dua"},
    {u"ما يفعل من أتاه أمر يسره", "dua"},
    {u"ما يقول لرد كيد مردة الشياطين", "dua"},
    {u"الاستغفار و التوبة", "dua"},
    {u"التسبيح، التحميد، التهليل، التكبير", "dua"},
    {u"كيف كان النبي يسبح؟", "dua"},
    {u"ما يعوذ به الأولاد - رقية", "illness"},
    {u"الدعاء للمريض في عيادته", "illness"},
    {u"فضل عيادة المريض", "illness"},
    {u"دعاء المريض الذي يئس من حياته", "illness"},
    {u"ما يقول من أحس وجعا في جسده", "illness"},
    {u"دعاء من خشي أن يصيب شيئا بعينه", "illness"},
    {u"الرُّقية الشرعية من القرآن الكريم", "illness"},
    {u"الرُّقية الشرعية من السنة النبوية", "illness"},
    {u"تلقين المحتضر", "funeral"},
    {u"دعاء من أصيب بمصيبة", "funeral"},
    {u"الدعاء عند إغماض الميت", "funeral"},
    {u"الدعاء للميت في الصلاة عليه", "funeral"},
    {u"الدعاء للفرط في الصلاة عليه", "funeral"},
    {u"دعاء التعزية", "funeral"},
    {u"الدعاء عند إدخال الميت القبر", "funeral"},
    {u"الدعاء بعد دفن الميت", "funeral"},
    {u"دعاء زيارة القبور", "funeral"},
    {u"الدعاء عند إفطار الصائم - الصوم", "food"},
    {u"الدعاء قبل الطعام", "food"},
    {u"الدعاء عند الفراغ من الطعام", "food"},
    {u"دعاء الضيف لصاحب الطعام", "food"},
    {u"التعريض بالدعاء لطلب الطعام أو الشراب", "food"},
    {u"الدعاء إذا أفطر عند أهل بيت - طعام", "food"},
    {u"دعاء الصائم إذا حضر الطعام ولم يفطر", "food"},
    {u"ما يقول الصائم إذا سابه أحد", "food"},
    {u"الدعاء عند رؤية باكورة الثمر", "food"},
    {u"دعاء السفر", "travel"},
    {u"دعاء دخول القرية أو البلدة", "travel"},
    {u"الدعاء إذا تعس المركوب", "travel"},
    {u"دعاء المسافر للمقيم", "travel"},
    {u"دعاء المقيم للمسافر", "travel"},
    {u"التكبير و التسبيح في سير السفر", "travel"},
    {u"دعاء المسافر إذا أسحر", "travel"},
    {u"الدعاء إذا نزل مترلا في سفر أو غيره", "travel"},
    {u"ذكر الرجوع من السفر", "travel"},
    {u"دعاء الريح", "weather"},
    {u"دعاء الرعد", "weather"},
    {u"من أدعية الاستسقاء", "weather"},
    {u"الدعاء إذا نزل المطر", "weather"},
    {u"الذكر بعد نزول المطر", "weather"},
    {u"من أدعية الاستصحاء", "weather"},
    {u"دعاء رؤية الهلال", "weather"},
    {u"كيف يلبي المحرم في الحج أو العمرة ؟", "hajj"},
    {u"التكبير إذا أتى الركن الأسود", "hajj"},
    {u"الدعاء بين الركن اليماني والحجر الأسود", "hajj"},
    {u"دعاء الوقوف على الصفا والمروة", "hajj"},
    {u"الدعاء يوم عرفة", "hajj"},
    {u"الذكر عند المشعر الحرام", "hajj"},
    {u"التكبير عند رمي الجمار مع كل حصاة", "hajj"},
    {u"دعاء العطاس", "morals"},
    {u"ما يقال للكافر إذا عطس فحمد الله", "morals"},
    {u"دعاء من رأى مبتلى", "morals"},
    {u"الدعاء لمن قال غفر الله لك", "morals"},
    {u"الدعاء لمن صنع إليك معروفا", "morals"},
    {u"الدعاء لمن قال إني أحبك في الله", "morals"},
    {u"الدعاء لمن عرض عليك ماله", "morals"},
    {u"الدعاء لمن أقرض عند القضاء", "morals"},
    {u"الدعاء لمن قال بارك الله فيك", "morals"},
    {u"دعاء كراهية الطيرة", "morals"},
    {u"إفشاء السلام", "morals"},
    {u"كيف يرد السلام على الكافر إذا سلم", "morals"},
    {u"الدعاء لمن سببته", "morals"},
    {u"ما يقول المسلم إذا مدح المسلم", "morals"},
    {u"ما يقول المسلم إذا زكي", "morals"},
    {u"دعاء لقاء العدو و ذي السلطان", "misc"},
    {u"دعاء من خاف ظلم السلطان", "misc"},
    {u"الدعاء على العدو", "misc"},
    {u"ما يقول من خاف قوما", "misc"},
    {u"فضل الصلاة على النبي صلى الله عليه و سلم", "misc"},
    {u"الدعاء عند سماع صياح الديك ونهيق الحمار", "misc"},
    {u"دعاء نباح الكلب بالليل", "misc"},
    {u"ما يقال عند الفزع", "misc"},
    {u"ما يقول عند الذبح أو النحر", "misc"},
    {u"من أنواع الخير والآداب الجامعة", "misc"},
};
// Stops the build when a row is lost or added by accident, so the number has to change together
// with the table. A misspelt name passes this check and merely sends its category to "misc".
static_assert(std::size(kCategories) == 134);

// Turns the rows into a hash once, on first use, so that each lookup avoids a walk through the
// whole table. If a name stood there twice, the later row would win.
const QHash<QString, QString>& categoryThemes() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const CategoryRow& row : kCategories) t.insert(QString::fromUtf16(row.name), QString::fromLatin1(row.theme));
        return t;
    }();
    return table;
}

// Returns a reference so that load() can fill the same pointer that resetForTesting() clears. A
// null pointer means that nothing has been loaded yet.
AzkarSections& cache() {
    static AzkarSections sections;
    return sections;
}

// While this is empty, load() uses the bundled asset.
QString& assetOverride() {
    static QString path;
    return path;
}

// A text or null; anything else fails the load.
QString textOf(const QJsonObject& item, const char* key, qsizetype index) {
    const QJsonValue value = item.value(QLatin1String(key));
    // Null and absent both become an empty text, so an item without a category is still kept,
    // grouped under an empty name.
    if (value.isNull() || value.isUndefined()) return QString();
    if (!value.isString())
        throw ParsingException(QStringLiteral("azkar item %1: \"%2\" is neither a text nor null").arg(index).arg(QLatin1String(key)));
    // Trimming matters for the category: stray spaces would otherwise split one category in two
    // and miss the exact match in the theme table.
    return value.toString().trimmed();
}

}  // namespace

// Creates an empty set of counts on first access, so this is the way in for changing them. Keys
// are category addresses, so counts belong to one loaded tree: a reload builds new category
// objects, and the old counts do not follow.
AzkarTally::Counts& AzkarTally::of(const AzkarCategory* category) { return counts_[category]; }

// Reads without adding an entry. A category or an item that was never counted gives 0.
int AzkarTally::countOf(const AzkarCategory* category, int item) const {
    const auto it = counts_.find(category);
    return it == counts_.end() ? 0 : it->second.value(item, 0);
}

namespace AzkarData {

// Brings the value to text and reads that as an integer, so 3 and " 3 " both give 3. Whatever does
// not read as a positive int gives 1: 0, -4, 2.5, null or an absent count. Callers can therefore
// rely on at least one repetition.
int countOf(const QJsonValue& value) {
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isDouble()) {
        // Whole numbers need their own path because the plain conversion of a double keeps six
        // digits: 1234567 would become "1.23457e+06" and fail to read. The upper bound keeps the
        // cast to qint64 well within range. A number too big for int, such as 3000000000, still
        // fails below and gives 1.
        const double d = value.toDouble();
        // An integral number reads as its whole value; a fraction does not read.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) text = QString::number(qint64(d));
        else text = QString::number(d);
    } else {
        // These words never read as a number, so booleans, lists, objects and null all end at 1.
        text = value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    }
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// A category without a row goes to "misc", so a name new to the asset still shows up instead of
// being dropped.
QString themeIdFor(const QString& categoryTitle) {
    return categoryThemes().value(categoryTitle, QStringLiteral("misc"));
}

// Works in three passes: items into categories by name, categories into themes, themes into
// sections. An element that is not an object, or a text of the wrong type, fails the whole parse,
// and the message carries its index.
AzkarSections parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) throw ParsingException(QStringLiteral("azkar: ") + error.errorString());
    if (!doc.isArray()) throw ParsingException(QStringLiteral("azkar: the top level is not an array"));
    const QJsonArray items = doc.array();

    // Names in the order they first occur, each with its items in array order.
    QList<QString> names;
    // A QHash keeps no stable order, so the order of categories comes from the list of names
    // beside it.
    QHash<QString, QList<Dhikr>> byName;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].isObject()) throw ParsingException(QStringLiteral("azkar item %1 is not an object").arg(i));
        const QJsonObject item = items[i].toObject();
        const QString name = textOf(item, "category", i);
        Dhikr dhikr{textOf(item, "dhikr", i), countOf(item.value(QLatin1String("count")))};
        // Items of one category need not be adjacent: categories A, B, A give the names A, B, with
        // A holding items 0 and 2.
        auto it = byName.find(name);
        if (it == byName.end()) {
            names.append(name);
            // Inserting can move the hash's storage, so the iterator is taken anew from the insert
            // before it is used below.
            it = byName.insert(name, {});
        }
        it->append(std::move(dhikr));
    }

    QHash<QString, QList<AzkarCategoryPtr>> byTheme;
    for (const QString& name : names) {
        // Taking the list out of the hash spares a copy. It works because each name stands in the
        // list only once; a second take would give an empty category.
        auto category = std::make_shared<AzkarCategory>(AzkarCategory{name, byName.take(name)});
        // The first category of a theme creates that theme's list. Categories keep the order of
        // their first appearance in the asset.
        byTheme[themeIdFor(name)].append(std::move(category));
    }
    QHash<QString, AzkarThemePtr> themes;
    // Every theme is built, even one without categories, whose list is then empty. The sections
    // below can therefore count on finding each id.
    for (const ThemeRow& row : kThemes) {
        const QString id = QString::fromLatin1(row.id);
        themes.insert(id, std::make_shared<AzkarTheme>(AzkarTheme{id, QString::fromUtf16(row.title), QString::fromUtf16(row.emoji),
                                                                  QColor::fromRgba(row.color), byTheme.value(id)}));
    }
    auto sections = std::make_shared<QList<AzkarSection>>();
    for (const SectionRow& row : kSections) {
        AzkarSection section{QString::fromUtf16(row.title), {}};
        // The sections share ownership of the themes, which is what keeps them alive once the
        // local hash is gone.
        for (const char* id : row.themes) section.themes.append(themes.value(QString::fromLatin1(id)));
        sections->append(std::move(section));
    }
    return sections;
}

// Nothing is awaited inside, so the file is read and parsed on the calling thread without a pause.
// Failures reach the caller through the task.
QCoro::Task<AzkarSections> load() {
    if (AzkarSections hit = cache()) co_return hit;
    const QString path = assetOverride().isEmpty() ? assetPath(QString::fromLatin1(kAsset)) : assetOverride();
    QFile file(path);
    // A file that cannot be opened gives a runtime_error, while unreadable content gives parse()'s
    // ParsingException, so a caller can tell them apart.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("azkar asset missing: " + path.toStdString());
    AzkarSections sections = parse(file.readAll());
    // Stored only after parsing succeeded. A failed load leaves the cache empty, and the next call
    // tries again.
    cache() = sections;
    co_return sections;
}

// Never starts a load: the pointer is null until load() has succeeded once.
AzkarSections cached() { return cache(); }

// Leaves an already loaded tree in place, so the new path takes effect only once the cache is
// empty. Tests that switch assets need resetForTesting() as well.
void setAssetPathForTesting(const QString& path) { assetOverride() = path; }
// Gives up only the cache's own share, so holders of the old tree keep it. The path override stays
// set.
void resetForTesting() { cache().reset(); }

}  // namespace AzkarData

}  // namespace app
