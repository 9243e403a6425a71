/*
 * Paints the surface of a sheet or panel and keeps its look current. A theme or colour
 * configuration change leads to refreshSpec, which resolves a look for this place and passes it to
 * the shell and the elements below it; specChanged then renews the local theme around the content.
 * Size questions go straight to the content, as the shell adds no margins.
 */
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "platform/registry/registry.h"
#include "platform/views/backdrop_group.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app {

MushafSheetShell::MushafSheetShell(GlassPalette spec, QWidget* content, MushafCorners corners, bool floating,
                                   QWidget* parent)
    : GlassBase(content, {}, {}, parent), MushafGlassElement(std::move(spec)), corners_(corners), floating_(floating) {
    setObjectName(QStringLiteral("mushafSheetShell"));
    // The base constructor only stores the look, so the local theme is set up by hand here.
    specChanged();
    onThemeChanged(this, [this] { refreshSpec(); });
    // The service is optional; without it only theme changes refresh the look.
    if (auto* config = platform::tryFind<MushafColorConfigService>())
        platform::ever(config->configVersion, this, [this] { refreshSpec(); });
}

MushafSheetShell* MushafSheetShell::fill(QWidget* host, GlassPalette spec, QWidget* content, MushafCorners corners,
                                         bool floating) {
    auto* shell = new MushafSheetShell(std::move(spec), content, corners, floating);
    // The host must not have a layout yet, as Qt refuses a second one. Adding the shell makes the
    // host its parent and owner.
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(shell);
    return shell;
}

void MushafSheetShell::refreshSpec() { applySpecBelow(this, mushafGlass(this)); }

void MushafSheetShell::specChanged() {
    const GlassPalette& s = spec();
    AppTheme::setLocalTheme(this, mushafSheetTheme(s.isDark, s.accent, s.onAccent));
    // Sent after the local theme is in place, so listeners already find the new one.
    emit specApplied();
}

bool MushafSheetShell::hasHeightForWidth() const { return content() && content()->hasHeightForWidth(); }
int MushafSheetShell::heightForWidth(int w) const { return content() ? content()->heightForWidth(w) : 0; }
QSize MushafSheetShell::sizeHint() const { return content() ? content()->sizeHint() : QSize(); }

void MushafSheetShell::paintGlass(QPainter& p, const QRectF& r) {
    const QPainterPath path = glass_paint::roundedPath(r, corners_, layoutDirection() == Qt::RightToLeft);
    if (floating_) {
        if (auto* group = platform::BackdropGroup::of(this)) {
            const QImage behind = group->backdropFor(this, kBlurSigma);
            // With no group or no image nothing is laid behind, and the sheet's own fill is
            // painted alone.
            if (!behind.isNull()) {
                p.save();
                p.setClipPath(path);
                p.drawImage(r, behind);
                p.restore();
            }
        }
    } else {
        p.fillPath(path, withAlpha(spec().sheetBottom, 1.0));
    }
    paintSheet(p, r);
}

void MushafSheetShell::paintOpaque(QPainter& p, const QRectF& r) { paintSheet(p, r); }

void MushafSheetShell::paintSheet(QPainter& p, const QRectF& r) {
    const GlassPalette& s = spec();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Half the border width in, so a stroke centred on the second path stays within r.
    const double half = kGlassSheetBorderWidth / 2;
    paintGlassSheet(p, r, glass_paint::roundedPath(r, corners_, rtl),
                    glass_paint::roundedPath(r.adjusted(half, half, -half, -half), corners_, rtl),
                    s, !s.solid);
}

}  // namespace app
