#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"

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

#include "app/data/services/quran.service.h"

#include <QMouseEvent>
#include <QPainterPath>

namespace app {

MushafKhatmaButton::MushafKhatmaButton(int page, MushafPageTheme theme, QuranService* quran, QWidget* parent)
    : QWidget(parent), page_(page), theme_(std::move(theme)), quran_(quran) {
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    if (quran_) connect(&quran_->khatmaaBookmarkPage(), &platform::RxBase::changed, this, [this] { refresh(); });
    refresh();
}

bool MushafKhatmaButton::marked() const {
    return quran_ && quran_->khatmaaBookmarkPage().peek() == page_;
}

void MushafKhatmaButton::setTheme(const MushafPageTheme& theme) {
    // The page hands its theme on every paint: an update for the same theme would paint the
    // page again, and again.
    if (theme == theme_) return;
    theme_ = theme;
    update();
}

void MushafKhatmaButton::refresh() {
    setToolTip(marked() ? QString::fromUtf8("إزالة مرجع الختمة لهذه الصفحة")
                        : QString::fromUtf8("حفظ هذه الصفحة كمرجع للختمة"));
    update();
}

void MushafKhatmaButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A bookmark ribbon in the 24 x 24 icon box.
    const QRectF box(7, 7, 24, 24);
    QPainterPath ribbon;
    ribbon.moveTo(box.left() + 6, box.top() + 3);
    ribbon.lineTo(box.right() - 6, box.top() + 3);
    ribbon.lineTo(box.right() - 6, box.bottom() - 3);
    ribbon.lineTo(box.center().x(), box.bottom() - 8);
    ribbon.lineTo(box.left() + 6, box.bottom() - 3);
    ribbon.closeSubpath();
    if (marked()) {
        p.fillPath(ribbon, theme_.preset.cartouche());
    } else {
        QColor c = theme_.preset.headerText();
        c.setAlphaF(0.45);
        QPen pen(c, 1.8);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(ribbon, pen);
    }
}

void MushafKhatmaButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MushafKhatmaButton::mouseReleaseEvent(QMouseEvent* event) {
    if (quran_ && rect().contains(event->position().toPoint())) quran_->toggleKhatmaaBookmarkForPage(page_);
}

}  // namespace app
