/*
 * Turns the engine's team colours, play modes and turn systems into what the players see: colour
 * pairs, emoji, and Arabic words and captions. The lookups are plain switches that keep no state,
 * so a view can call them again on each paint. The font helper is the base of the label helper,
 * which gives the game's widgets their text in one face.
 */
#include "app/presentation/games/guess_root/widgets/guess_root_identity.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/games/shared/game_paint.h"

#include <QLabel>

#include <algorithm>

namespace app {

// Blue leaves the switch and shares the final return with values outside the enum, so a caller
// gets a usable pair of colours in either case. Without a default case, a compiler that checks
// enum switches can point out a newly added colour.
TeamStyle TeamStyle::of(GuessRootTeamColor color) {
    switch (color) {
    case GuessRootTeamColor::green: return {QColor::fromRgba(0xFF4ADE80), QColor::fromRgba(0xFF15803D)};
    case GuessRootTeamColor::red: return {QColor::fromRgba(0xFFF87171), QColor::fromRgba(0xFFB03030)};
    case GuessRootTeamColor::amber: return {QColor::fromRgba(0xFFFFC15E), QColor::fromRgba(0xFFB07400)};
    case GuessRootTeamColor::blue: break;
    }
    return {QColor::fromRgba(0xFF57A9FF), QColor::fromRgba(0xFF1D5FA8)};
}

// A value outside the enum ends up at the last line, which calls this function again with explain.
// That call returns inside the switch, so the recursion is one level deep; it relies on the
// explain case staying there.
GuessRootModeInfo GuessRootModeInfo::of(GuessRootMode mode) {
    switch (mode) {
    case GuessRootMode::explain:
        return {QStringLiteral("🗣"), QStringLiteral("اشرح"), QStringLiteral("اشرح الجذر دون ذكره أو ذكر أحد تصريفاته"),
                QStringLiteral("يمكنك الكلام بحرية، لكن لا تقل الجذر ولا أيًا من تصريفاته")};
    case GuessRootMode::act:
        return {QStringLiteral("🎭"), QStringLiteral("مثّل"), QStringLiteral("أحزر الجذر بالحركة فقط، من دون كلام"),
                QStringLiteral("استخدم الحركة والإشارة فقط — ممنوع الكلام")};
    case GuessRootMode::draw:
        return {QStringLiteral("✏️"), QStringLiteral("ارسم"), QStringLiteral("ارسم تلميحات تساعد فريقك على معرفة الجذر"),
                QStringLiteral("ارسم على ورقة — بلا حروف ولا كلام")};
    case GuessRootMode::random:
        return {QStringLiteral("🎲"), QStringLiteral("عشوائي"), QStringLiteral("يختار التطبيق طريقة مختلفة لكل جذر"),
                QStringLiteral("الطريقة تتغيّر مع كل جذر — انتبه للرمز")};
    }
    return of(GuessRootMode::explain);
}

ArcadePalette guessRootPalette() {
    return {QColor::fromRgba(0xFFFF9B6A), QColor::fromRgba(0xFFB33520), QColor::fromRgba(0xFFF2603F)};
}

// A value outside the enum gives an empty string, as in turnSystemCaption.
QString turnSystemLabel(GuessRootTurnSystem system) {
    switch (system) {
    case GuessRootTurnSystem::fullRound: return QStringLiteral("جولة كاملة");
    case GuessRootTurnSystem::oneRoot: return QStringLiteral("جذر لكل فريق");
    case GuessRootTurnSystem::fixedRoots: return QStringLiteral("عدد ثابت من الجذور");
    }
    return {};
}

QString turnSystemCaption(GuessRootTurnSystem system) {
    switch (system) {
    case GuessRootTurnSystem::fullRound: return QStringLiteral("كل فريق يأخذ جولة كاملة بالوقت نفسه — الأنسب للعب الجماعي");
    case GuessRootTurnSystem::oneRoot: return QStringLiteral("ينتقل الهاتف بعد كل جذر — لعب هادئ");
    case GuessRootTurnSystem::fixedRoots: return QStringLiteral("العدد نفسه لكل فريق، بلا مؤقّت");
    }
    return {};
}

QString teamCountLabel(int count) { return arabicCount(count, nouns::team()); }

QFont guessRootFont(double pixelSize, QFont::Weight weight) {
    // The mode symbols and medals come from the bundled colour emoji face, Latin digits from
    // Montserrat (Cairo's Arabic face has neither).
    return leaderboardFont(pixelSize, weight);
}

// The label is created without a parent, so the caller must add it to a layout or parent it, or it
// leaks.
QLabel* guessRootLabel(const QString& text, double pixelSize, QFont::Weight weight, QColor colour, bool wrap) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setFont(guessRootFont(pixelSize, weight));
    l->setWordWrap(wrap);
    setTextColour(l, colour);
    return l;
}

}  // namespace app
