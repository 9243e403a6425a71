#include "app/presentation/shared/glass/glass_nav_drawer.widget.h"

#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/svg_logo.widget.h"
#include "app/presentation/shared/glass/mushaf_glass.style.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The platform's selection click; desktops have no haptics, the call keeps its place.
void selectionClick() {}

}  // namespace

GlassNavDrawer::GlassNavDrawer(QString logo, GlassDrawerShell::AccentOf accent, QWidget* parent)
    : QWidget(parent), logoBase_(std::move(logo)) {
    setLayoutDirection(Qt::RightToLeft);
    auto* scroll = plainScrollArea();
    body_ = new QWidget;
    new QVBoxLayout(body_);
    scroll->setWidget(body_);
    // The scroll area fills what it holds; the frosted frame must show through.
    body_->setAutoFillBackground(false);
    auto* frame = new GlassDrawerShell(std::move(accent), scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // The glass style (and with it the logo and the rows) follows the theme.
    onThemeChanged(this, [this] { rebuild(); });
    connect(&AppTheme::instance().removeTransparency, &platform::RxBase::changed, this, [this] { rebuild(); });
}

QList<MushafNavRow*> GlassNavDrawer::rows() const {
    // Rows of a look being replaced are hidden until they go.
    QList<MushafNavRow*> out;
    for (MushafNavRow* row : body_->findChildren<MushafNavRow*>())
        if (row->isVisibleTo(body_)) out.append(row);
    return out;
}

void GlassNavDrawer::rebuild(bool force) {
    const ThemeData& theme = AppTheme::of(this);
    // Only a change of brightness or transparency changes the glass; a theme blend's frames do not.
    const int look = int(theme.isDark()) | int(AppTheme::instance().removeTransparency.peek()) << 1;
    if (look == look_ && !force) return;
    look_ = look;
    auto* column = static_cast<QVBoxLayout*>(body_->layout());
    clearLayout(column);
    const GlassPalette s = resolveMushafGlass(theme.isDark(), theme.colorScheme, AppTheme::instance().removeTransparency.peek());
    const std::optional<QColor> tint = rowTint(theme);
    column->setContentsMargins(0, 0, 0, int(mushafSheetBottomInset(this)));
    column->setSpacing(0);

    logo_ = logoBase_ + (s.isDark ? QStringLiteral("_dark") : QString()) + QStringLiteral(".svg");
    column->addWidget(drawerLogoHeader(assetPath(logo_), kLogoHeight, QMargins(kHeaderStart, kHeaderTop, kHeaderEnd, kHeaderBottom), body_));
    column->addSpacing(kHeaderGap);

    auto* rows = new QWidget;
    auto* rl = cardColumn(rows, {0, 0, 0, 0}, 0);
    const QList<Place> all = places();
    for (int i = 0; i < all.size(); ++i) {
        if (i) rl->addWidget(mushafHairline());
        const auto action = all[i].onTap;
        auto* row = new MushafNavRow(s, all[i].label, {}, all[i].icon, tint, true, [action] {
            selectionClick();
            if (action) action();
        });
        row->setObjectName(all[i].id);
        rl->addWidget(row);
    }
    auto* cardBox = new QWidget(body_);
    auto* cl = new QVBoxLayout(cardBox);
    cl->setContentsMargins(kCardSide, 0, kCardSide, 0);
    cl->addWidget(new MushafGlassCard(s, rows, kCardPadding));
    column->addWidget(cardBox);
    column->addStretch(1);
    column->addSpacing(kFooterGap);
    column->addWidget(footer(body_));
}

}  // namespace app
