// certificate_viewer_bench: the certificate viewer's frame while zooming in and out and panning a
// 2480 × 3508 PNG (A4 at 300 dpi), against a plain Qt reference of the same run: a widget that
// draws the whole image scaled into the same rectangle with smooth scaling on every frame.
//   certificate_viewer_bench [--runs N]

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/competition/certificate_viewer.screen.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A certificate-like page: paper, a frame, bands and text, so that scaling has detail to filter.
QImage certificatePage() {
    QImage image(2480, 3508, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF7, 0xF3, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE6, 0x51, 0x00), 18));
    p.drawRect(QRectF(120, 120, 2240, 3268));
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(120 + i * 746.7, 120, 746.7, 60), QColor::fromHsv(40 + i * 100, 200, 220));
    QFont f;
    f.setPixelSize(90);
    p.setFont(f);
    p.setPen(QColor(0x1B, 0x33, 0x50));
    for (int y = 600; y < 3300; y += 140) p.drawText(QRectF(240, y, 2000, 120), Qt::AlignCenter, QStringLiteral("Certificate line %1").arg(y));
    return image;
}

class PlainView : public QWidget {
public:
    explicit PlainView(QImage image) : image_(std::move(image)) {}
    double zoom = 1;
    QPointF pan;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF s = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio) * zoom;
        const QPointF c = QRectF(rect()).center() + pan;
        p.drawImage(QRectF(c - QPointF(s.width() / 2, s.height() / 2), s), image_);
    }

private:
    QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    const QImage page = certificatePage();
    app::CertificateImageView view(page);
    view.resize(568, 760);
    view.show();
    PlainView plain(page);
    plain.resize(568, 760);
    plain.show();
    QCoreApplication::processEvents();
    // One gesture: zoom in to 5 in steps about a point, pan across, zoom back out.
    struct Frame {
        double zoom;
        QPointF pan;
    };
    std::vector<Frame> frames;
    for (int i = 0; i <= 30; ++i) frames.push_back({1 + 4.0 * i / 30, {}});
    for (int i = 0; i <= 40; ++i) frames.push_back({5, QPointF(std::sin(i / 6.0) * 900, std::cos(i / 7.0) * 1300)});
    for (int i = 30; i >= 0; --i) frames.push_back({1 + 4.0 * i / 30, {}});
    std::printf("%zu frames a gesture, %d runs, image %dx%d\n", frames.size(), runs, page.width(), page.height());
    // The first paint prepares the viewer's smaller levels: a fresh view, measured on its own,
    // against the plain widget's first paint.
    std::vector<double> firstPaint, plainFirst;
    for (int r = 0; r < runs; ++r) {
        firstPaint.push_back(bench::msOf([&] {
            app::CertificateImageView fresh(page);
            fresh.resize(568, 760);
            fresh.show();
            fresh.grab();
        }));
        plainFirst.push_back(bench::msOf([&] {
            PlainView fresh(page);
            fresh.resize(568, 760);
            fresh.show();
            fresh.grab();
        }));
    }
    // The smaller levels are made in the event-loop turn after the first frame that wants them.
    view.repaint();
    const double levels = bench::msOf([] { QCoreApplication::processEvents(); });
    std::printf("viewer levels made after the first frame: %.2f ms, once\n", levels);
    std::vector<double> viewer, reference;
    for (int r = 0; r < runs; ++r) {
        for (const Frame& f : frames) {
            viewer.push_back(bench::msOf([&] {
                view.resetView();
                view.setZoom(f.zoom);
                view.panBy(f.pan);
                view.repaint();
            }));
            reference.push_back(bench::msOf([&] {
                plain.zoom = f.zoom;
                plain.pan = f.pan;
                plain.repaint();
            }));
        }
    }
    bench::reportRatio("viewer first paint", firstPaint, "plain first paint", plainFirst);
    bench::reportRatio("viewer frame", viewer, "plain scaled draw", reference);
    return 0;
}
