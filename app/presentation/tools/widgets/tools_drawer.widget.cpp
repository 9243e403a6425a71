#include "app/presentation/tools/widgets/tools_drawer.widget.h"

#include "app/data/services/competition.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/glass_drawer_shell.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/svg_logo.widget.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_glass.style.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The platform's selection click; desktops have no haptics, the call keeps its place.
void selectionClick() {}

QColor drawerAccent(const ColorScheme& s) { return s.tertiary.isValid() ? s.tertiary : s.secondary; }

}  // namespace

ToolsDrawer::ToolsDrawer(std::function<void()> close, QWidget* parent) : QWidget(parent), close_(std::move(close)) {
    setObjectName(QStringLiteral("tools.drawer"));
    setLayoutDirection(Qt::RightToLeft);
    auto* scroll = plainScrollArea();
    body_ = new QWidget;
    body_->setAutoFillBackground(false);
    new QVBoxLayout(body_);
    scroll->setWidget(body_);
    body_->setAutoFillBackground(false);
    auto* frame = new GlassDrawerShell([](const ColorScheme& s) { return drawerAccent(s); }, scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    rebuild(true);
    // The glass style (and with it the logo and the rows) follows the theme.
    onThemeChanged(this, [this] { rebuild(); });
    connect(&AppTheme::instance().removeTransparency, &platform::RxBase::changed, this, [this] { rebuild(); });
    // The competition's row comes and goes with the loaded competition (or its failed load).
    if (auto* competitions = platform::tryFind<CompetitionService>()) {
        platform::ever(competitions->competition, this, [this] { rebuild(true); });
        platform::ever(competitions->competitionFailure, this, [this] { rebuild(true); });
    }
}

QList<MushafNavRow*> ToolsDrawer::rows() const {
    // Rows of a look being replaced are hidden until they go.
    QList<MushafNavRow*> out;
    for (MushafNavRow* row : body_->findChildren<MushafNavRow*>())
        if (row->isVisibleTo(body_)) out.append(row);
    return out;
}

QStringList ToolsDrawer::rowIds() const {
    QStringList ids;
    for (MushafNavRow* row : rows()) ids << row->objectName();
    return ids;
}

void ToolsDrawer::rebuild(bool force) {
    const ThemeData& theme = AppTheme::of(this);
    // Only a change of brightness or transparency changes the glass; a theme blend's frames do not.
    const int look = int(theme.isDark()) | int(AppTheme::instance().removeTransparency.peek()) << 1;
    if (look == look_ && !force) return;
    look_ = look;
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        // Later: the theme switch that asked for this change is still inside its click.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const MushafGlassSpec s = MushafGlassSpec::resolve(theme.isDark(), theme.colorScheme, AppTheme::instance().removeTransparency.peek());
    const QColor accent = drawerAccent(theme.colorScheme);
    column->setContentsMargins(0, 0, 0, int(mushafSheetBottomInset(this)));
    column->setSpacing(0);

    logo_ = QStringLiteral("assets/images/map_logo") + (s.isDark ? QStringLiteral("_dark") : QString()) + QStringLiteral(".svg");
    column->addWidget(drawerLogoHeader(assetPath(logo_), kLogoHeight, QMargins(kHeaderStart, kHeaderTop, kHeaderEnd, kHeaderBottom), body_));
    column->addSpacing(kHeaderGap);

    auto* rows = new QWidget;
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    auto* competitions = platform::tryFind<CompetitionService>();
    // A failed load keeps the row: its tap loads again.
    const bool competition = competitions && (competitions->competition.peek() || competitions->competitionFailure.peek());
    const QList<ShellDestination> places = toolsShellDestinations(competition, [this] {
        if (close_) close_();
    });
    for (int i = 0; i < places.size(); ++i) {
        if (i) rl->addWidget(mushafHairline());
        const auto action = places[i].onTap;
        auto* row = new MushafNavRow(s, places[i].label, {}, places[i].iconName, accent, true, [action] {
            selectionClick();
            if (action) action();
        });
        row->setObjectName(places[i].id);
        rl->addWidget(row);
    }
    auto* cardBox = new QWidget(body_);
    auto* cl = new QVBoxLayout(cardBox);
    cl->setContentsMargins(kCardSide, 0, kCardSide, 0);
    cl->addWidget(new MushafGlassCard(s, rows, kCardPadding));
    column->addWidget(cardBox);
    column->addStretch(1);
    column->addSpacing(kFooterGap);
    column->addWidget(new DrawerFooter([](const ThemeData& t) { return shellTabColor(t, ShellTab::tools); },
                                       QStringLiteral("tools-drawer"), body_));
}

}  // namespace app
