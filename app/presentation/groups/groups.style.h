#pragma once
// The ten colours a group can take in the group sheet, each with its Arabic name; the texts are
// sent to the service as they stand.

#include <QList>
#include <QString>

namespace app {

struct GroupSwatch {
    const char* hex;
    const char* name;
};

inline const QList<GroupSwatch>& groupPalette() {
    static const QList<GroupSwatch> palette = {
        {"#4363D8", "أزرق"}, {"#3CB44B", "أخضر"},    {"#F25D5A", "أحمر"},     {"#FFB347", "برتقالي"},
        {"#6B5B95", "بنفسجي"}, {"#87CEEB", "سماوي"}, {"#DDA0DD", "خزامى"},   {"#34C759", "أخضر فاتح"},
        {"#FF6F61", "مرجاني"}, {"#88B04B", "زيتوني"},
    };
    return palette;
}

inline bool isPaletteColor(const QString& text) {
    for (const GroupSwatch& s : groupPalette())
        if (text == QLatin1String(s.hex)) return true;
    return false;
}

}  // namespace app
