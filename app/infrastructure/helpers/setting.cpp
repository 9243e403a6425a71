/*
 * Converts doubles to decimal text and back, treating text that is not a finite number as
 * unreadable.
 */
#include "app/infrastructure/helpers/setting.h"

#include <cmath>

namespace app {

std::optional<double> SettingCodec<double>::read(const StorageProvider& s, const QString& key) {
    const auto text = s.getString(key);
    if (!text) return std::nullopt;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString SettingCodec<double>::decimalText(double value) {
    QString text = QString::number(value, 'g', 15);
    // The 'g' format drops an empty fraction: 18 gives "18", stored as "18.0". "1e+20", "inf" and
    // "nan" stay as they are.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace app
