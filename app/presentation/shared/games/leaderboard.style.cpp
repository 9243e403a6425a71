#include "app/presentation/shared/games/leaderboard.style.h"

#include "app/infrastructure/utils/clock_text.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/text.style.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QFontDatabase>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace app {

std::optional<QColor> leaderboard_colors::medalFor(qint64 rank) {
    if (rank == 1) return gold;
    if (rank == 2) return silver;
    if (rank == 3) return bronze;
    return std::nullopt;
}

QString roundsLabel(qint64 n) {
    if (n < 1) return QStringLiteral("بلا جولات");
    return arabicCount(n, nouns::round());
}

QString rootsLabel(qint64 n) {
    if (n < 1) return {};
    return arabicCount(n, nouns::root());
}

QString formatDuration(qint64 ms) {
    if (ms < 1) return QStringLiteral("—");
    const qint64 seconds = qint64(std::round(double(ms) / 1000.0));
    if (seconds < 60) return QString::number(seconds) + QStringLiteral(" ث");
    return clockMSs(seconds);
}

QString formatAccuracy(double percent) {
    const double clamped = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    return QStringLiteral("دقة ") + QString::number(qint64(std::round(clamped))) + QStringLiteral("٪");
}

std::optional<QString> countryFlag(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c.size() != 2) return std::nullopt;
    QString flag;
    for (const QChar ch : c) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z')) return std::nullopt;
        const char32_t point = char32_t(ch.unicode()) + 127397;
        flag += QString::fromUcs4(&point, 1);
    }
    return flag;
}

std::optional<QString> countryLabel(const std::optional<QString>& code) {
    if (!code) return std::nullopt;
    const QString trimmed = code->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (std::optional<QString> flag = countryFlag(trimmed)) return *flag + QLatin1Char(' ') + trimmed.toUpper();
    return trimmed;
}

QString leaderboardInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("؟");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1);
}

QString bidiIsolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }
QString rightToLeftIsolated(const QString& text) { return QChar(0x2067) + text + QChar(0x2069); }

const QString& emojiFontFamily() {
    // Registered on the first board drawn, not at start-up: the face is large and only the
    // boards' flags (and names written in emoji) need it.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(assetPath(QStringLiteral("assets/fonts/emoji/NotoColorEmoji.ttf")));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

std::optional<QString> shownCountryLabel(const std::optional<QString>& code) {
    if (!emojiFontFamily().isEmpty()) return countryLabel(code);
    // Without the face a flag would be two empty boxes: the code alone.
    if (!code || code->trimmed().isEmpty()) return std::nullopt;
    return countryFlag(*code) ? code->trimmed().toUpper() : code->trimmed();
}

QFont leaderboardFont(double size, QFont::Weight weight) {
    // Cairo's Arabic face has no Latin letters or digits: they come from the app's Montserrat, and
    // only what neither has (flags, emoji) from the emoji face, whose own digits and spaces must
    // never be picked.
    static const QStringList families = [] {
        AppTheme::loadFonts();
        QStringList list = withSubstitutes({QStringLiteral("Cairo"), QStringLiteral("Montserrat")});
        if (const QString& emoji = emojiFontFamily(); !emoji.isEmpty()) list << emoji;
        return list;
    }();
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(int(std::round(size)));
    f.setWeight(weight);
    return f;
}

}  // namespace app
