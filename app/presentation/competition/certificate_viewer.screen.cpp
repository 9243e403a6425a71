/*
 * Shows a certificate image that can be zoomed and panned, and hands its PNG bytes to the gallery
 * or the share service. Wheel, drag, key and pinch input end in setZoom, panBy or resetView, which
 * change the zoom and pan that imageRect turns into the drawn rectangle. Painting picks a reduced
 * copy of the image by scale and has missing copies made from a timer. The save and share
 * coroutines work on the original bytes, not on the decoded image, and report their outcome in
 * snackbars.
 */
#include "app/presentation/competition/certificate_viewer.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/gallery.service.h"
#include "app/infrastructure/services/share.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/shared/ayah_share/ayah_share_folder.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/registry/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace app {

namespace {
// The frame
constexpr int kMaxWidth = 600;
// The image area
constexpr int kImagePadding = 16;
constexpr double kImageRadius = 12;
// Applied per wheel notch as a power: five notches give about 2.01 times the zoom.
constexpr double kWheelStep = 1.15;
// From the fitted view, seven presses reach about 4.77 and the eighth stops at kMaxZoom.
constexpr double kKeyStep = 1.25;
constexpr double kKeyPan = 40;
// The buttons
constexpr int kRowSide = 16, kRowTop = 4, kRowBottom = 16;
constexpr int kCertificateViewerButtonGap = 12;
constexpr int kButtonHeight = 52;
// The messages
const QString kNoAccess = QStringLiteral("يلزم السماح بالوصول إلى الصور لحفظ الشهادة");
const QString kSaved = QStringLiteral("تم حفظ الشهادة في معرض الصور");
const QString kSharedTo = QStringLiteral("حُفظت الشهادة في ");
const QString kShareWriteFailed = QStringLiteral("تعذّر حفظ الشهادة، تحقّق من المساحة المتاحة في ");
const QString kShareFolderFailed = QStringLiteral("تعذّر تجهيز مجلد حفظ الشهادة");
const QString kNoSpace = QStringLiteral("لا توجد مساحة كافية لحفظ الشهادة");
const QString kSaveFailed = QStringLiteral("تعذّر حفظ الشهادة، حاول مرة أخرى");
}  // namespace

QString certificateBaseName(const QString& certificateId) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (plain.match(certificateId).hasMatch()) return QStringLiteral("tavrel_certificate_") + certificateId;
    // The same id gives the same digest and so the same name, which lets a repeated share replace
    // its earlier file instead of adding another.
    const QByteArray digest = QCryptographicHash::hash(certificateId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("tavrel_certificate_") + QString::fromLatin1(digest.left(16));
}

QString certificateShareFolder() {
    // The one owner-only folder that sharing writes into, with its checks.
    try {
        return ShareFolder::path();
    } catch (const ShareExportError&) {
        // The empty string is the failure value share() tests for; exceptions of other types pass
        // through to the caller.
        return {};
    }
}

// --- the image -------------------------------------------------------------------------------

CertificateImageView::CertificateImageView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("certificate.image"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setAccessibleName(QStringLiteral("الشهادة"));
    setCursor(Qt::OpenHandCursor);
}

// The image's place at zoom 1 without pan: a 2000x1000 image in a 600x600 view becomes 600x300
// with its top at 150. A null image or an empty view gives an empty rectangle, which imageRect and
// clampPan then carry on as zero sizes.
QRectF CertificateImageView::fittedRect() const {
    const QRectF area = QRectF(rect());
    if (image_.isNull() || area.isEmpty()) return {};
    const QSizeF s = QSizeF(image_.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

QRectF CertificateImageView::imageRect() const {
    const QRectF fit = fittedRect();
    // pan_ is the offset of the image's centre from the view's centre in widget pixels, so it
    // needs no conversion when the zoom changes.
    const QPointF c = QRectF(rect()).center() + pan_;
    return QRectF(c - QPointF(fit.width() * zoom_ / 2, fit.height() * zoom_ / 2), fit.size() * zoom_);
}

void CertificateImageView::clampPan() {
    // The image never leaves the view: at most its overhang on each axis, none when it fits.
    const QRectF fit = fittedRect();
    // With a 600x300 fit at zoom 3 in a 600x600 view the image is 1800x900, so the pan may reach
    // 600 across and 150 down. The lower limit of 0 keeps std::clamp's bounds in order when the
    // image is smaller than the view.
    const double maxX = std::max(0.0, (fit.width() * zoom_ - width()) / 2);
    const double maxY = std::max(0.0, (fit.height() * zoom_ - height()) / 2);
    pan_ = QPointF(std::clamp(pan_.x(), -maxX, maxX), std::clamp(pan_.y(), -maxY, maxY));
}

void CertificateImageView::setZoom(double zoom, std::optional<QPointF> about) {
    const double next = std::clamp(zoom, 1.0, kMaxZoom);
    // At either limit a further step leaves the pan alone too, so the image does not drift under
    // the pointer.
    if (next == zoom_) return;
    // The point under `about` stays where it is.
    const QPointF centre = QRectF(rect()).center();
    const QPointF anchor = about.value_or(centre);
    const QPointF fromCentre = anchor - (centre + pan_);
    // With the centre at 300, no pan, the anchor at 400 and zoom 1 to 2, the anchor is 100 from
    // the image's centre and the pan becomes 100 - 200 = -100. The image's centre is then at 200
    // and the same image point, now 200 away, is still at 400. This must run before zoom_ is
    // overwritten, as it needs the ratio of the two.
    pan_ = anchor - centre - fromCentre * (next / zoom_);
    zoom_ = next;
    // Comes after zoom_ is set, because the limits depend on it. Near an edge, or when zooming
    // out, the clamp wins and the anchored point may move.
    clampPan();
    update();
}

void CertificateImageView::panBy(QPointF delta) {
    pan_ += delta;
    clampPan();
    update();
}

void CertificateImageView::resetView() {
    zoom_ = 1;
    pan_ = {};
    update();
}

void CertificateImageView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The fit follows the widget's size, so a pan that was within the limits may now lie outside
    // them. The zoom factor is kept.
    clampPan();
}

// scale is device pixels per source pixel. The returned reference points into levels_ and holds
// only until prepareLevels grows the vector; paintEvent is done with it before the timer can run.
const QImage& CertificateImageView::levelFor(double scale) {
    if (levels_.empty()) levels_.push_back(image_);
    // The smallest level that still has a source pixel per device pixel.
    size_t wanted = 0;
    double levelScale = 1;
    // A 4000x3000 image at scale 0.2 passes 0.5 and 0.25 but not 0.125, so level 2 is wanted: 1000
    // pixels wide for 800 on the screen. Stopping before the shorter side falls below 16 ends the
    // loop even for a tiny scale and keeps the halved sizes above zero.
    while (scale <= levelScale / 2 && levelScale / 2 * std::min(image_.width(), image_.height()) >= 16) {
        ++wanted;
        levelScale /= 2;
    }
    // preparing_ allows one pending job at a time, however many frames are painted before it runs.
    // If the scale has changed by then, the repaint at its end calls levelFor again and asks for
    // what is still missing.
    if (wanted >= levels_.size() && !preparing_) {
        // This frame samples the nearest level there is; the smaller ones come right after it.
        preparing_ = true;
        QTimer::singleShot(0, this, [this, wanted] {
            prepareLevels(wanted);
            preparing_ = false;
            update();
        });
    }
    return levels_[std::min(wanted, levels_.size() - 1)];
}

void CertificateImageView::prepareLevels(size_t upTo) {
    while (levels_.size() <= upTo) {
        const QImage& prev = levels_.back();
        // Each level is made from the one before it, which has fewer pixels to read than the full
        // image. Odd sizes are rounded, which is harmless because paintEvent maps positions as
        // fractions of the level's own size.
        levels_.push_back(prev.scaled(prev.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

void CertificateImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = imageRect();
    const double dpr = devicePixelRatioF();
    // The device pixel ratio counts here: a 2000 pixel wide image shown 600 wide at a ratio of 2
    // has scale 0.6, not 0.3, and so keeps the full-size level.
    const double scale = target.width() * dpr / image_.width();
    const QImage& level = levelFor(scale);
    // Only the visible part is sampled: the source rectangle of what lies inside the view.
    const QRectF visible = target.intersected(QRectF(rect()));
    if (visible.isEmpty()) return;
    // Positions go through fractions of the target, so they fit whichever level was returned. A
    // target 1200 wide starting at -300 in a 600 wide view skips 0.25 of its width: on a 1000
    // pixel level the source starts at 250 and is 500 wide.
    const QRectF source((visible.left() - target.left()) / target.width() * level.width(),
                        (visible.top() - target.top()) / target.height() * level.height(),
                        visible.width() / target.width() * level.width(), visible.height() / target.height() * level.height());
    QPainterPath clip;
    // The radius grows with the zoom, so the rounded corners cut off the same part of the image at
    // each scale.
    clip.addRoundedRect(target, kImageRadius * zoom_, kImageRadius * zoom_);
    p.setClipPath(clip);
    p.drawImage(visible, level, source);
}

void CertificateImageView::wheelEvent(QWheelEvent* e) {
    // A notch is 120 units. Fractions are kept, so two events of 60 zoom as far as one of 120. An
    // event without a vertical angle pans by its pixel delta instead.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) {
        panBy(QPointF(e->pixelDelta()));
        return;
    }
    setZoom(zoom_ * std::pow(kWheelStep, steps), e->position());
    e->accept();
}

void CertificateImageView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    dragFrom_ = e->position();
    setCursor(Qt::ClosedHandCursor);
    setFocus(Qt::MouseFocusReason);
}

void CertificateImageView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragFrom_) return;
    panBy(e->position() - *dragFrom_);
    // Moving the start along makes each event pan by its own step only. Once the pan is clamped,
    // dragging back therefore moves the image at once.
    dragFrom_ = e->position();
}

void CertificateImageView::mouseReleaseEvent(QMouseEvent* e) {
    Q_UNUSED(e);
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
}

void CertificateImageView::mouseDoubleClickEvent(QMouseEvent* e) {
    // setZoom keeps the zoom at 1 or more, so the other branch runs only from the fitted view.
    if (zoom_ > 1) resetView();
    else setZoom(2.5, e->position());
}

void CertificateImageView::keyPressEvent(QKeyEvent* e) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key; taking both lets it work without Shift.
    case Qt::Key_Equal: setZoom(zoom_ * kKeyStep); return;
    case Qt::Key_Minus: setZoom(zoom_ / kKeyStep); return;
    case Qt::Key_0: resetView(); return;
    case Qt::Key_Left: panBy(QPointF(rtl ? -kKeyPan : kKeyPan, 0)); return;
    case Qt::Key_Right: panBy(QPointF(rtl ? kKeyPan : -kKeyPan, 0)); return;
    // A positive y moves the image down, which brings the part above into view.
    case Qt::Key_Up: panBy(QPointF(0, kKeyPan)); return;
    case Qt::Key_Down: panBy(QPointF(0, -kKeyPan)); return;
    default: QWidget::keyPressEvent(e);
    }
}

bool CertificateImageView::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // value() is the change since the last event, so it multiplies the current zoom: 0.1
            // makes it 1.1 times as large.
            setZoom(zoom_ * (1 + g->value()), g->position());
            return true;
        }
    }
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            // totalScaleFactor counts from the start of the pinch, so it multiplies the zoom held
            // at that moment. Starting at 2, a total of 1.5 gives 3 however many events came
            // between; using the current zoom would compound it.
            if (pinch->state() == Qt::GestureStarted) pinchStart_ = zoom_;
            // The pinch centre comes in screen coordinates, while setZoom expects widget
            // coordinates.
            setZoom(pinchStart_ * pinch->totalScaleFactor(), mapFromGlobal(pinch->centerPoint()));
            return true;
        }
    }
    return QWidget::event(e);
}

// --- the screen ------------------------------------------------------------------------------

CertificateViewerScreen::CertificateViewerScreen(CompetitionCertificate certificate, QByteArray png, QWidget* parent)
    : QWidget(parent), certificate_(std::move(certificate)), png_(std::move(png)) {
    setObjectName(QStringLiteral("certificate.viewer"));
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this, [this] { update(); });
    auto* col = cardColumn(this, {}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("الشهادة")));
    auto* body = new QWidget;
    auto* bc = cardColumn(body, {}, 0);
    auto* area = new QWidget;
    auto* ac = cardColumn(area, QMargins(kImagePadding, kImagePadding, kImagePadding, kImagePadding));
    // Decoded for display only. Bytes that do not decode give a null image, for which the view
    // paints nothing.
    view_ = new CertificateImageView(QImage::fromData(png_, "PNG"));
    ac->addWidget(view_);
    bc->addWidget(area, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kRowSide, kRowTop, kRowSide, kRowBottom);
    row->setSpacing(kCertificateViewerButtonGap);
    share_ = new CompetitionButton(QStringLiteral("share-2"), QStringLiteral("مشاركة"), true);
    share_->setObjectName(QStringLiteral("certificate.share"));
    save_ = new CompetitionButton(QStringLiteral("download"), QStringLiteral("حفظ"), false);
    save_->setObjectName(QStringLiteral("certificate.save"));
    for (CompetitionButton* b : {share_, save_}) {
        b->setMinimumHeightHint(kButtonHeight);
        row->addWidget(b, 1);
    }
    // The returned task is dropped: a QCoro task starts at once and runs on without an owner.
    connect(share_, &QAbstractButton::clicked, this, [this] { share(); });
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    bc->addLayout(row);
    col->addWidget(new WidthLimiter(body, kMaxWidth), 1);
    // Lets the zoom and pan keys work before the first click on the image.
    view_->setFocus();
}

QCoro::Task<> CertificateViewerScreen::save() {
    GalleryService* gallery = platform::tryFind<GalleryService>();
    if (!gallery) {
        GetSnackbars::shortSnackbar(kSaveFailed);
        co_return;
    }
    // Name and bytes are copied into the coroutine before its first co_await. Nothing after that
    // reads the widget, so closing the screen during the permission prompt does not matter to the
    // save.
    const QString name = baseName();
    const QByteArray bytes = png_;
    try {
        QCoro::Task<bool> asking = gallery->hasAccess();
        bool granted = co_await std::move(asking);
        // Access is requested only when it is not yet granted.
        if (!granted) {
            QCoro::Task<bool> requesting = gallery->requestAccess();
            granted = co_await std::move(requesting);
        }
        if (!granted) {
            GetSnackbars::shortSnackbar(kNoAccess);
            co_return;
        }
        QCoro::Task<> saving = gallery->saveImage(bytes, name);
        co_await std::move(saving);
        GetSnackbars::shortSnackbar(kSaved);
    } catch (const GalleryFailure& f) {
        switch (f.kind()) {
        case GalleryFailureKind::accessDenied: GetSnackbars::shortSnackbar(kNoAccess); break;
        case GalleryFailureKind::notEnoughSpace: GetSnackbars::shortSnackbar(kNoSpace); break;
        case GalleryFailureKind::other: GetSnackbars::shortSnackbar(kSaveFailed); break;
        }
    }
}

QCoro::Task<QString> CertificateViewerScreen::share() {
    const QString folder = certificateShareFolder();
    if (folder.isEmpty()) {
        GetSnackbars::shortSnackbar(kShareFolderFailed);
        co_return QString();
    }
    const QString path = folder + QLatin1Char('/') + baseName() + QStringLiteral(".png");
    const QString shown = AppUtils::leftToRightRun(QDir::toNativeSeparators(folder));
    // Written whole and then moved into place: an earlier share's file is replaced at once.
    QSaveFile out(path);
    // The order matters: a failed open or a short write skips commit(), and QSaveFile then
    // discards its temporary file and leaves an earlier certificate at this path as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(png_) != png_.size() || !out.commit()) {
        GetSnackbars::shortSnackbar(kShareWriteFailed + shown);
        co_return QString();
    }
    // Done after commit(), since only then does the new file stand at this path.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Stays empty when no ShareService is registered; the file is still written, the user is told
    // the folder and the path is returned.
    QString method;
    if (ShareService* share = platform::tryFind<ShareService>()) {
        QCoro::Task<QString> sharing = share->shareFiles({path});
        method = co_await std::move(sharing);
    }
    // Here the file is shown in its folder: the user is told where it went.
    if (method == QLatin1String("reveal") || method.isEmpty()) GetSnackbars::shortSnackbar(kSharedTo + shown);
    co_return path;
}

void CertificateViewerScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::of(this).appColors.surfaceSoft);
}

}  // namespace app
