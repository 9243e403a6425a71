#pragma once
// The leaderboards' look and texts: the medal and accent colours, the display row the screens
// build, and the formatters of rounds, roots, durations, accuracy and country flags.

#include "app/presentation/shared/games/arcade.style.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace app {

namespace leaderboard_colors {
inline const QColor gold{0xFF, 0xD1, 0x66};
inline const QColor silver{0xD7, 0xDE, 0xE8};
inline const QColor bronze{0xD7, 0x9A, 0x5B};
inline const QColor ink{0x1A, 0x17, 0x30};
inline const QColor amber{0xE8, 0xB2, 0x3F};
inline const QColor goldShade{0xC2, 0x8A, 0x1E};
inline const QColor errorRed{0xF8, 0x71, 0x71};
inline const QColor dimWhite{255, 255, 255, 0x66};
// The medal of a rank: gold, silver, bronze for 1 to 3; none otherwise.
std::optional<QColor> medalFor(qint64 rank);
}  // namespace leaderboard_colors

struct LeaderboardRowModel {
    qint64 rank = 0;
    QString name;  // never empty
    std::optional<QString> country;
    qint64 points = 0;
    QString detail;
    bool isMe = false;
};

// The gold of the leaderboards' buttons.
inline const ArcadePalette kLeaderboardGold{QColor::fromRgba(0xFFFFD166), QColor::fromRgba(0xFFC28A1E), QColor::fromRgba(0xFFE8B23F)};

inline const QString kLeaderboardUnit = QStringLiteral("نقطة");

QString roundsLabel(qint64 count);
QString rootsLabel(qint64 count);
QString formatDuration(qint64 ms);
QString formatAccuracy(double percent);
std::optional<QString> countryFlag(const QString& code);
std::optional<QString> countryLabel(const std::optional<QString>& code);
// The country label as the boards draw it: with its flag while the emoji face is there, else the
// code alone.
std::optional<QString> shownCountryLabel(const std::optional<QString>& code);
// The colour emoji face behind the boards' text (registered on first use); empty when missing.
const QString& emojiFontFamily();
// The first grapheme of the trimmed name; "؟" when nothing is left.
QString leaderboardInitial(const QString& name);

// Direction marks for mixed Arabic, Latin and number text: a text wrapped as a first-strong
// isolate (it takes its own direction and leaves its neighbours'), and as a right-to-left
// isolate (it reads right to left inside any paragraph, even a left-to-right one).
QString bidiIsolated(const QString& text);
QString rightToLeftIsolated(const QString& text);

// "Cairo" with the emoji face behind it, so flags and emoji in names show in colour.
QFont leaderboardFont(double size, QFont::Weight weight = QFont::Normal);

}  // namespace app
