#pragma once
// The azkar shipped with the app: remembrances grouped into categories, the 15 fixed themes that
// hold the categories and the 5 sections that hold the themes, loaded once from
// "assets/data/azkar.json" and shared read-only for the rest of the run. Records are compared by
// identity (the same shared object), never by value. AzkarTally keeps the repetitions a user has
// counted on one screen; nothing of it is stored.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

namespace app {

struct Dhikr {
    QString text;   // trimmed; empty when the asset has none
    int count = 1;  // at least 1
};

struct AzkarCategory {
    QString title;  // trimmed, as the asset spells it; may be empty
    QList<Dhikr> items;
};
using AzkarCategoryPtr = std::shared_ptr<const AzkarCategory>;

struct AzkarTheme {
    QString id;
    QString title;
    QString emoji;
    QColor color;
    QList<AzkarCategoryPtr> categories;
    // Items of the "prayer" theme are read, not counted.
    bool hasCounter() const { return id != QLatin1String("prayer"); }
};
using AzkarThemePtr = std::shared_ptr<const AzkarTheme>;

struct AzkarSection {
    QString title;
    QList<AzkarThemePtr> themes;
};
using AzkarSections = std::shared_ptr<const QList<AzkarSection>>;

// Repetitions counted per category (by record identity), per 0-based item index.
class AzkarTally {
public:
    using Counts = QHash<int, int>;
    // The map of that category, made empty on first use; read and written directly.
    Counts& of(const AzkarCategory* category);
    Counts& of(const AzkarCategoryPtr& category) { return of(category.get()); }
    int countOf(const AzkarCategory* category, int item) const;

private:
    std::map<const AzkarCategory*, Counts> counts_;
};

namespace AzkarData {

inline constexpr const char* kAsset = "assets/data/azkar.json";

// The 5 sections; the first completed load is kept for the process and every later call yields
// that same list. Throws (a missing asset, bad JSON, a wrong shape) and caches nothing then.
QCoro::Task<AzkarSections> load();
// The cached list, or null before a load has completed.
AzkarSections cached();
// Builds the sections from the asset's bytes; throws ParsingException on a wrong shape.
AzkarSections parse(const QByteArray& json);
// The theme a category name goes to ("misc" when the table has no such name; exact match).
QString themeIdFor(const QString& categoryTitle);
// The count rule: the value as trimmed text read as an integer; 1 when it does not read or is
// not positive.
int countOf(const QJsonValue& value);

// Tests: read another file, and forget the cache.
void setAssetPathForTesting(const QString& path);
void resetForTesting();

}  // namespace AzkarData

}  // namespace app
