#include "app/presentation/shared/glass/mushaf_sheet_shell.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "platform/registry/registry.h"
#include "platform/views/backdrop_group.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app {

MushafSheetShell::MushafSheetShell(MushafGlassSpec spec, QWidget* content, MushafCorners corners, bool floating,
                                   QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), content_(content), corners_(corners), floating_(floating) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("mushafSheetShell"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (content_) layout_->addWidget(content_);
    specChanged();
    onThemeChanged(this, [this] { refreshSpec(); });
    if (auto* config = platform::tryFind<MushafColorConfigService>())
        platform::ever(config->configVersion, this, [this] { refreshSpec(); });
}

void MushafSheetShell::refreshSpec() { applySpecBelow(this, MushafGlassSpec::of(this)); }

void MushafSheetShell::specChanged() {
    const MushafGlassSpec& s = spec();
    AppTheme::setLocalTheme(this, mushafSheetTheme(s.isDark, s.accent, s.onAccent));
    emit specApplied();
}

bool MushafSheetShell::hasHeightForWidth() const { return content_ && content_->hasHeightForWidth(); }
int MushafSheetShell::heightForWidth(int w) const { return content_ ? content_->heightForWidth(w) : 0; }
QSize MushafSheetShell::sizeHint() const { return content_ ? content_->sizeHint() : QSize(); }

void MushafSheetShell::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;  // a sheet is never part of its own backdrop
    const MushafGlassSpec& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath path = glass_paint::roundedPath(r, corners_, layoutDirection() == Qt::RightToLeft);
    if (!s.solid) {
        if (floating_) {
            if (auto* group = platform::BackdropGroup::of(this)) {
                const QImage behind = group->backdropFor(this, kBlurSigma);
                if (!behind.isNull()) {
                    p.save();
                    p.setClipPath(path);
                    p.drawImage(r, behind);
                    p.restore();
                }
            }
        } else {
            p.fillPath(path, withAlpha(s.sheetBottom, 1.0));
        }
    }
    glass_paint::fillVertical(p, path, r, s.sheetTop, s.sheetBottom);
    if (!s.solid) {
        QLinearGradient sheen(r.topLeft(), r.bottomLeft());
        sheen.setColorAt(0, s.sheen);
        sheen.setColorAt(kSheenStop, QColor(255, 255, 255, 0));
        p.fillPath(path, sheen);
    }
    const double half = kBorderWidth / 2;
    p.strokePath(glass_paint::roundedPath(r.adjusted(half, half, -half, -half), corners_,
                                          layoutDirection() == Qt::RightToLeft),
                 QPen(s.sheetBorder, kBorderWidth));
}

}  // namespace app
