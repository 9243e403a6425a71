#pragma once
// One issued certificate's PNG: fitted whole, panned and zoomed up to five times, saved to the
// picture gallery and shared as a PNG file. The id reaches a file name only through
// certificateBaseName, which keeps it when it is made of [A-Za-z0-9_-] and hashes it otherwise.

#include "app/data/models/competition.model.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace app {

class CompetitionButton;

// "tavrel_certificate_" + the id, or + the first 16 hex digits of its SHA-256 when the id holds
// anything but ASCII letters, digits, "_" and "-" (or is empty).
QString certificateBaseName(const QString& certificateId);
// The owner-only folder under the temporary folder that shared files are written to; empty when
// it cannot be made safely (a link, or another owner's folder, in its place).
QString certificateShareFolder();

// The image with pan and zoom: fitted and centred at 1, up to kMaxZoom; wheel or pinch zooms about
// the pointer, a drag pans, a double click and "0" return to the fit, "+" and "-" step, the arrow
// keys pan. Drawing samples the smallest prepared level that is still sharp at the scale shown.
class CertificateImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 5;
    explicit CertificateImageView(QImage image, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    void setZoom(double zoom, std::optional<QPointF> about = std::nullopt);
    void panBy(QPointF delta);
    void resetView();
    // Where the image lies in the widget now.
    QRectF imageRect() const;
    QSize imageSize() const { return image_.size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QRectF fittedRect() const;
    void clampPan();
    const QImage& levelFor(double scale);
    void prepareLevels(size_t upTo);

    QImage image_;
    // Full size, then halves, made after a frame that wanted them (never in the way of a paint).
    std::vector<QImage> levels_;
    bool preparing_ = false;
    double zoom_ = 1;
    QPointF pan_;
    std::optional<QPointF> dragFrom_;
    double pinchStart_ = 1;
};

class CertificateViewerScreen : public QWidget {
    Q_OBJECT
public:
    CertificateViewerScreen(CompetitionCertificate certificate, QByteArray png, QWidget* parent = nullptr);

    CertificateImageView* imageView() const { return view_; }
    CompetitionButton* shareButton() const { return share_; }
    CompetitionButton* saveButton() const { return save_; }
    QString baseName() const { return certificateBaseName(certificate_.id); }

    QCoro::Task<> save();
    // The written file's path, or empty when nothing was written.
    QCoro::Task<QString> share();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CompetitionCertificate certificate_;
    QByteArray png_;
    CertificateImageView* view_;
    CompetitionButton* share_;
    CompetitionButton* save_;
};

}  // namespace app
