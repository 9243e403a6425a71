/*
 * Reads one reciter from the service's JSON and prefers the app's Arabic wording wherever a
 * built-in table has it. The name comes from the table by id, else from the translated name, else
 * from the plain name. The style goes through a small label map and keeps its raw text when the
 * map has no entry.
 */
#include "app/data/models/audio/recitation.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QHash>

namespace app {

// The hash is built once, on the first call. Ids have gaps (10 has no row, for instance), and a
// missing id gives none so that the caller can fall back to the service's name.
std::optional<QString> builtInRecitationName(qint64 id) {
    static const QHash<qint64, QString> names = [] {
        const std::pair<qint64, const char*> table[] = {
            {1, "عبد الباسط عبد الصمد (مجود)"},
            {2, "عبد الباسط عبد الصمد (مرتل)"},
            {3, "عبد الرحمن السديس"},
            {4, "أبو بكر الشاطري"},
            {5, "هاني الرفاعي"},
            {6, "محمود خليل الحصري"},
            {7, "مشاري راشد العفاسي"},
            {8, "محمد صديق المنشاوي (مجود)"},
            {9, "محمد صديق المنشاوي (مرتل)"},
            {11, "محمد محمود الطبلاوي"},
            {12, "محمود خليل الحصري (المعلم)"},
            {13, "سعد الغامدي"},
            {97, "ياسر الدوسري (تجريبي)"},
            {158, "عبد الله عواد الجهني (تجريبي)"},
            {159, "ماهر المعيقلي (تجريبي)"},
            {160, "بندر بليلة (تجريبي)"},
            {161, "خليفة الطنيجي (تجريبي)"},
            {168, "محمد صديق المنشاوي (مع أطفال)"},
            {173, "مشاري راشد العفاسي (تراويح)"},
            {174, "ناصر القطامي (تجريبي)"},
            {175, "عبد الله المطرود (تجريبي)"},
        };
        QHash<qint64, QString> out;
        for (const auto& [id, name] : table) out.insert(id, QString::fromUtf8(name));
        return out;
    }();
    const auto it = names.constFind(id);
    return it == names.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Matching is exact and case-sensitive: "murattal" gives none, and fromJson then shows the raw
// text.
std::optional<QString> recitationStyleLabel(const QString& raw) {
    if (raw == QLatin1String("Murattal")) return QString::fromUtf8("مرتل");
    if (raw == QLatin1String("Mujawwad")) return QString::fromUtf8("مجود");
    if (raw == QLatin1String("Muallim")) return QString::fromUtf8("المعلم");
    if (raw == QLatin1String("Kids repeat")) return QString::fromUtf8("ترديد أطفال");
    return std::nullopt;
}

Recitation Recitation::fromJson(const QJsonObject& json) {
    Recitation r;
    r.id = json::requireInt(json, QStringLiteral("id"));
    const QJsonValue translated = json.value(QStringLiteral("translated_name"));
    QJsonValue fallback = json.value(QStringLiteral("name"));
    // The nested name replaces the plain one only when it is present and not null. A
    // "translated_name" that is not an object is passed over.
    if (translated.isObject() && !translated.toObject().value(QStringLiteral("name")).isNull() &&
        !translated.toObject().value(QStringLiteral("name")).isUndefined())
        fallback = translated.toObject().value(QStringLiteral("name"));
    // This check comes before the built-in table is asked, so id 7 without a text name throws
    // although the table could name it. A nested name that is a number also throws, even beside a
    // valid plain name.
    if (!fallback.isString()) throw ParsingException(QStringLiteral("reciter ") + QString::number(r.id) + QStringLiteral(": no name"));
    r.name = builtInRecitationName(r.id).value_or(fallback.toString());
    const QJsonValue style = json.value(QStringLiteral("style"));
    // A style that is not an object leaves the field empty, as does an object whose name is null
    // or absent. Only a name of another type fails the record.
    if (style.isObject()) {
        const QJsonValue raw = style.toObject().value(QStringLiteral("name"));
        if (raw.isString()) r.style = recitationStyleLabel(raw.toString()).value_or(raw.toString());
        else if (!raw.isNull() && !raw.isUndefined()) throw ParsingException(QStringLiteral("reciter style is not a text"));
    }
    return r;
}

}  // namespace app
