/*
 * Holds the fixed look of each tools section and the arithmetic of the board's order. Lookups
 * return references to constants that live as long as the program, so callers may keep them.
 * Positions come from the order array, not from the enum's values, so a new section needs both a
 * style case and a place in that array.
 */
#include "app/presentation/tools/widgets/tools_section.style.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "platform/views/svg_icon.h"

namespace app {

namespace {

const ToolsSectionStyle kProgress{QStringLiteral("تقدّمي"), QStringLiteral("تابع ما أنجزته، وأيام تعلّمك، وإنجازاتك."),
                                  QColor::fromRgba(0xFFE0A100), QColor::fromRgba(0xFF8F6700), std::nullopt,
                                  QStringLiteral("medal")};
const ToolsSectionStyle kLearning{QStringLiteral("التعلّم"),
                                  QStringLiteral("بطاقات ومجموعات واختبارات تساعدك على التعلّم والمراجعة."),
                                  QColor::fromRgba(0xFFE8721C), QColor::fromRgba(0xFF93400F), std::nullopt,
                                  QStringLiteral("school")};
// The only style with a glow of its own; the others leave it empty.
const ToolsSectionStyle kChallenges{QStringLiteral("التحديات"), QStringLiteral("ألعاب تعليمية ولغوية تختبر معرفتك بطريقة ممتعة."),
                                    QColor::fromRgba(0xFFA06AE8), QColor::fromRgba(0xFF2C43A8), QColor::fromRgba(0xFFFF4F9A),
                                    QStringLiteral("target-arrow")};
const ToolsSectionStyle kMuslimTools{QStringLiteral("أدوات المسلم"),
                                     QStringLiteral("أوقات الصلاة، والقبلة، والأذكار، والمسبحة في مكان واحد."),
                                     QColor::fromRgba(0xFF3CB44B), QColor::fromRgba(0xFF1F7A2C), std::nullopt,
                                     QStringLiteral("mosque")};

}  // namespace

QString ToolsSectionStyle::iconPath() const { return appIconPath(iconName); }

QPixmap ToolsSectionStyle::icon(const QColor& color, int size, qreal dpr) const {
    return platform::SvgIcon::pixmap(iconPath(), color, QSize(size, size), dpr);
}

const ToolsSectionStyle& toolsSectionStyle(ToolsSection section) {
    switch (section) {
    case ToolsSection::progress: return kProgress;
    case ToolsSection::learning: return kLearning;
    case ToolsSection::challenges: return kChallenges;
    case ToolsSection::muslimTools: return kMuslimTools;
    }
    // Reached only by a value outside the four cases.
    return kProgress;
}

int boardIndexOf(ToolsSection section) {
    for (int i = 0; i < int(kBoardOrder.size()); ++i)
        if (kBoardOrder[size_t(i)] == section) return i;
    // An unlisted section counts as the first, which keeps the result a valid index for the
    // stack's slots.
    return 0;
}

ToolsSection boardStep(ToolsSection from, int step) {
    const int n = int(kBoardOrder.size());
    // In C++ the remainder keeps the sign, so n is added before the second one. From index 0 with
    // step -1: -1 % 4 is -1, plus 4 is 3, the last section. From 3 with step 1: 4 % 4 is 0.
    const int at = ((boardIndexOf(from) + step) % n + n) % n;
    return kBoardOrder[size_t(at)];
}

}  // namespace app
