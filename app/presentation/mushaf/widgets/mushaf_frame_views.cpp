#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.h"

#include <QPainter>

namespace app {

MushafSurahHeader::MushafSurahHeader(QString ligature, QString name, MushafPageTheme theme, QWidget* parent)
    : QWidget(parent), ligature_(std::move(ligature)), name_(std::move(name)), theme_(std::move(theme)) {
    // Its own layer: a repaint elsewhere never redraws the ornament.
    setAttribute(Qt::WA_TranslucentBackground);
}

void MushafSurahHeader::setTheme(const MushafPageTheme& theme) {
    if (theme == theme_) return;
    theme_ = theme;
    update();
}

void MushafSurahHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMushafSurahHeader(p, size(), ligature_, name_, theme_);
}

MushafPageDivider::MushafPageDivider(MushafColorConfigService* config, QWidget* parent)
    : QWidget(parent), config_(config) {
    setFixedHeight(30);
    if (config_) connect(&config_->configVersion, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
}

void MushafPageDivider::paintEvent(QPaintEvent*) {
    const MushafPageTheme theme =
        config_ ? config_->pageTheme() : MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme.preset.background());
    const QRectF row = QRectF(rect()).adjusted(28, 0, -28, 0);
    const double cy = row.center().y();
    const double half = std::max(0.0, (row.width() - 6 - 16) / 2);
    QColor hair = theme.preset.rule();
    hair.setAlphaF(0.75);
    p.fillRect(QRectF(row.left(), cy - 0.5, half, 1), hair);
    p.fillRect(QRectF(row.right() - half, cy - 0.5, half, 1), hair);
    p.save();
    p.translate(row.center());
    p.rotate(45);
    p.fillRect(QRectF(-3, -3, 6, 6), theme.preset.rule());
    p.restore();
}

MushafPagePlaceholder::MushafPagePlaceholder(MushafPageTheme theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {}

void MushafPagePlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintMushafPagePlaceholder(p, rect(), theme_);
}

}  // namespace app
