/*
 * Paints the page's frame elements as small widgets: the surah header, the seam, the placeholder
 * and the khatma button. The header and the button hold a theme that setTheme() replaces,
 * repainting only when it differs; the placeholder keeps the one it was built with. The seam asks
 * the colour service at each paint instead and repaints when the service's version changes. The
 * button also follows the bookmark page of the Quran service, which decides its fill and its
 * tooltip.
 */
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

namespace {
// The seam: its height, the room at its sides, the diamond and the break around it, the lines' tone.
constexpr int kSeamHeight = 30;
constexpr double kSeamSide = 28;
constexpr double kDiamond = 6, kDiamondRoom = 16;
constexpr double kSeamLineAlpha = 0.75;

// Without a service the seam falls back to the default light preset.
MushafPageTheme seamTheme(const MushafColorConfigService* config) {
    return config ? config->pageTheme() : MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)};
}
}  // namespace

// The insets of (30 - 1) / 2 = 14.5 above and below leave 1 px of the 30 for the line, and the gap
// is 6 + 16 = 22 px. The colour callback captures the parameter because the base is constructed
// before config_ is set.
MushafPageSeam::MushafPageSeam(MushafColorConfigService* config, QWidget* parent)
    : Hairline(Qt::Horizontal, [config](const ThemeData&) { return seamTheme(config).preset.rule(); },
               {.inset = QMarginsF(kSeamSide, (kSeamHeight - 1) / 2.0, kSeamSide, (kSeamHeight - 1) / 2.0),
                .alpha = kSeamLineAlpha,
                .gap = kDiamond + kDiamondRoom},
               parent),
      config_(config) {
    if (config_) connect(&config_->configVersion, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
}

// The order matters: paper first, then the base's line, then the diamond. The first painter is a
// temporary that ends with its statement, because the base paints on the same widget and two
// painters can't be active on it at once.
void MushafPageSeam::paintEvent(QPaintEvent* event) {
    const MushafPageTheme theme = seamTheme(config_);
    QPainter(this).fillRect(rect(), theme.preset.background());
    Hairline::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre before rotating turns the square about the seam's middle;
    // its 6 px side becomes about 8.5 px from corner to corner.
    p.translate(QRectF(rect()).center());
    p.rotate(45);
    p.fillRect(QRectF(-kDiamond / 2, -kDiamond / 2, kDiamond, kDiamond), theme.preset.rule());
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

// The service may be null: the button then stays unmarked and a tap does nothing. The closing
// refresh() sets the first tooltip.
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
    // The box spans 7 to 31, so the ribbon runs from x 13 to 25 and y 10 to 28, with its notch
    // rising to y 23 at x 19.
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

// Accepting the press also makes this widget the mouse grabber, so the release arrives here even
// when the pointer has left it.
void MushafKhatmaButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MushafKhatmaButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the button cancels the tap. Nothing is repainted here: refresh() runs when
    // the bookmark page reports its change.
    if (quran_ && rect().contains(event->position().toPoint())) quran_->toggleKhatmaaBookmarkForPage(page_);
}

}  // namespace app
