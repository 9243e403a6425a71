/*
 * Turns an agent id into an icon and draws it in two forms, a plain themed icon control and a
 * round badge. Both forms take the name from agentIconName, so an id shows the same picture in
 * either. The badge resolves its icon once, when it is built, but reads its colours from the theme
 * at each paint.
 */
#include "app/presentation/chat/widgets/agent_avatar.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "platform/views/svg_icon.h"

#include <QPainter>

namespace app {

namespace {
// The agents' icons, by id.
const std::pair<const char*, const char*> kIcons[] = {
    {"orchestrator", "sparkles"},           {"tafsir", "book-open"},        {"explanations", "book-a"},
    {"concept_maps", "network"},            {"topical_classification", "shapes"}, {"faharis", "text-search"},
    {"advanced_search", "scan-search"},     {"context_detection", "target"}, {"statistics", "chart-column"},
};
constexpr char kRobot[] = "bot";
constexpr double kBorderWidth = 1;
}  // namespace

QString agentIconName(const std::optional<QString>& agentId) {
    if (agentId)
        for (const auto& [id, icon] : kIcons)
            if (*agentId == QLatin1String(id)) return QString::fromLatin1(icon);
    return QString::fromLatin1(kRobot);
}

QWidget* agentIcon(const std::optional<QString>& agentId, std::function<QColor(const ThemeData&)> color, int size) {
    auto* icon = new AppIcon(agentIconName(agentId), size, std::move(color));
    // The object name carries the icon, not the id, so the unknown ids all share "agentIcon:bot".
    icon->setObjectName(QStringLiteral("agentIcon:") + agentIconName(agentId));
    return icon;
}

AgentAvatar::AgentAvatar(std::optional<QString> agentId, int size, QWidget* parent)
    : QWidget(parent), icon_(agentIconName(agentId)), size_(size) {
    setFixedSize(size, size);
    onThemeChanged(this);
}

void AgentAvatar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so the circle is inset by half the border on each side;
    // otherwise the stroke's outer half would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    p.setPen(QPen(t.appColors.primaryBorder, kBorderWidth));
    p.setBrush(t.appColors.primarySurface);
    p.drawEllipse(r);
    // A 48 px badge gets an icon of 48 * 0.58 = 27.84 px, centred by the halved remainders below.
    const double s = size_ * kIconFactor;
    platform::SvgIcon::paint(p, appIconPath(icon_), t.appColors.primary,
                             QRectF((width() - s) / 2, (height() - s) / 2, s, s));
}

}  // namespace app
