#include "app/presentation/tools/screens/tools_section.screen.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout.verbs.h"
#include "app/presentation/main/widgets/coming_tab.widget.h"
#include "app/presentation/progress/progress_tab_body.h"
#include "app/presentation/tools/screens/learning.screen.h"

#include <QLabel>

namespace app {

namespace {

// The back button
constexpr int kBackIcon = 22, kBackBox = 36;
// The section tints
const QColor kProgressAccent(0xE0, 0xA1, 0x00);
const QColor kLearningAccent(0xE8, 0x72, 0x1C);
const QColor kChallengesAccent(0xA0, 0x6A, 0xE8);
const QColor kChallengesInk(0xF7, 0xEC, 0xD7);
const QColor kPrayerAccentDark(0x96, 0x78, 0xFF);
const QColor kPrayerAccentLight(0x7A, 0x5A, 0xF8);

// A body whose feature is not part of the app yet says so plainly.
std::function<QWidget*(QWidget*, double)> comingBody(QString title, QString message) {
    return [title = std::move(title), message = std::move(message)](QWidget* parent, double) -> QWidget* {
        auto* page = new ComingTabPage(title, message, parent);
        return page;
    };
}

ToolsSectionPageSpec specOf(ToolsSection section) {
    ToolsSectionPageSpec s;
    switch (section) {
    case ToolsSection::progress:
        s.title = QStringLiteral("التقدم");
        s.tint = [](bool) { return kProgressAccent; };
        s.body = [](QWidget* parent, double topInset) { return progressSectionBody(parent, topInset); };
        break;
    case ToolsSection::learning:
        s.title = QStringLiteral("التعلم");
        s.tint = [](bool) { return kLearningAccent; };
        s.body = [](QWidget* parent, double topInset) -> QWidget* { return new LearningScreen(topInset, parent); };
        break;
    case ToolsSection::muslimTools:
        s.title = QStringLiteral("أدوات المسلم");
        s.tint = [](bool dark) { return dark ? kPrayerAccentDark : kPrayerAccentLight; };
        s.body = comingBody(QStringLiteral("أدوات المسلم"), QStringLiteral("أوقات الصلاة والقبلة لم تُضَف إلى التطبيق بعد."));
        break;
    case ToolsSection::challenges:
        s.title = QString();
        s.tint = [](bool) { return kChallengesAccent; };
        s.backdrop = false;
        s.ink = kChallengesInk;
        s.body = comingBody(QStringLiteral("التحديات"), QStringLiteral("ساحة الألعاب لم تُضَف إلى التطبيق بعد."));
        break;
    }
    return s;
}

}  // namespace

ToolsSectionScreen::ToolsSectionScreen(ToolsSectionPageSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
    setObjectName(QStringLiteral("toolsSectionScreen"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::ClickFocus);
    body_ = spec_.body ? spec_.body(this, topInset()) : new QWidget(this);
    if (body_->parentWidget() != this) body_->setParent(this);
    body_->show();
    rebuildBar();
    // The tint and the ink are colours given at construction: the bar is made again on a switch.
    onThemeChanged(this, [this] { rebuildBar(); });
}

double ToolsSectionScreen::topInset() { return WindowInsets::viewPadding().peek().top() + kBarHeight + kBarGap; }

void ToolsSectionScreen::rebuildBar() {
    if (bar_) bar_->deleteLater();
    const ThemeData& theme = AppTheme::of(this);
    const std::optional<QColor> ink = spec_.ink;
    auto* back = new IconButton(isRightToLeft() ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left"), kBackIcon, kBackBox,
                                [ink](const ThemeData& t) { return ink.value_or(t.colorScheme.onSurfaceVariant); });
    back->setObjectName(QStringLiteral("toolsSection.back"));
    back->setToolTip(QStringLiteral("رجوع"));
    back->setAccessibleName(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
    });
    FloatingAppBarOptions o;
    o.leading = back;
    if (!spec_.title.isEmpty()) {
        QLabel* title = textLabel(spec_.title, appTextTheme().titleMedium.withWeight(700), TextTone::onSurfaceVariant, Qt::AlignCenter, false);
        title->setObjectName(QStringLiteral("toolsSection.title"));
        o.title = title;
    }
    if (spec_.tint) o.borderColor = spec_.tint(theme.isDark());
    o.menuGlyphColor = ink;
    o.moreMenu = false;
    o.showFade = spec_.backdrop;
    o.hasRail = false;
    o.rowWidthLimit = kRowWidthLimit;
    bar_ = new FloatingAppBar(o, this);
    bar_->show();
    bar_->raise();
}

void ToolsSectionScreen::resizeEvent(QResizeEvent*) {
    body_->setGeometry(rect());
    if (bar_) bar_->place();
}

QString toolsSectionPageName(ToolsSection section) { return QStringLiteral("tools.section.") + toolsSectionSlug(section); }

platform::Page toolsSectionPage(ToolsSection section) {
    platform::Page page;
    page.name = QStringLiteral("/tools/") + toolsSectionSlug(section);
    page.screen = [section]() -> QWidget* {
        auto* screen = new ToolsSectionScreen(specOf(section));
        screen->setObjectName(toolsSectionPageName(section));
        return screen;
    };
    return page;
}

}  // namespace app
