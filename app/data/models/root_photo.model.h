#pragma once
// A picture card of a root, as the root-photo list answers it: the word, its root, the picture's
// address and the verse it comes from.

#include <QJsonObject>
#include <QString>

namespace app {

struct RootPhoto {
    QString word;
    QString root;
    QString photo;  // always carries a scheme when not empty
    qint64 ayah = 0;
    QString description;

    // Texts trimmed ("word", "root" and "photo" must be text or absent); "ayah" an integer, a
    // number truncated or a numeric text, else 0. The names and ids are not kept.
    static RootPhoto fromJson(const QJsonObject& json);
    bool operator==(const RootPhoto&) const = default;
};

}  // namespace app
