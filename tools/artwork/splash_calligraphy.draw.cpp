// Draws assets/images/splash_calligraphy.png (our own artwork for the launch splash).
// Build: g++ -std=c++17 -fPIC splash_calligraphy.draw.cpp $(pkg-config --cflags --libs Qt6Gui)
// Run:   QT_QPA_PLATFORM=offscreen ./a.out assets/fonts/ui/cairo-arabic-700-normal.woff2 out.png
#include <QGuiApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int id = QFontDatabase::addApplicationFont(argv[1]);
    QString fam = QFontDatabase::applicationFontFamilies(id).value(0);
    const int S = 640;
    QImage img(S, S, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink(0, 0, 0);
    // Outer ring of small lozenges, like a rosette border.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 48; ++i) {
        double a = i * 2 * M_PI / 48;
        QPointF c(S / 2 + 292 * cos(a), S / 2 + 292 * sin(a));
        QPainterPath d;
        double r = (i % 2) ? 5 : 8;
        d.moveTo(c + QPointF(r * cos(a), r * sin(a)));
        d.lineTo(c + QPointF(r * 0.5 * cos(a + M_PI / 2), r * 0.5 * sin(a + M_PI / 2)));
        d.lineTo(c - QPointF(r * cos(a), r * sin(a)));
        d.lineTo(c - QPointF(r * 0.5 * cos(a + M_PI / 2), r * 0.5 * sin(a + M_PI / 2)));
        d.closeSubpath();
        p.fillPath(d, ink);
    }
    QPen ring(ink, 3);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(S / 2, S / 2), 272, 272);
    // Two sweeping reed strokes that cradle the word, thick in the middle and thin at the ends.
    auto stroke = [&](QPointF a, QPointF c1, QPointF c2, QPointF b, double w) {
        QPainterPath centre;
        centre.moveTo(a);
        centre.cubicTo(c1, c2, b);
        QPainterPath outline;
        const int n = 80;
        QList<QPointF> left, right;
        for (int i = 0; i <= n; ++i) {
            double t = double(i) / n;
            QPointF pt = centre.pointAtPercent(t);
            double ang = qDegreesToRadians(centre.angleAtPercent(t));
            double width = w * sin(M_PI * t) + 0.6;
            QPointF nrm(-sin(ang), -cos(ang));
            left << pt + nrm * width;
            right << pt - nrm * width;
        }
        outline.moveTo(left[0]);
        for (auto& q : left) outline.lineTo(q);
        for (int i = right.size() - 1; i >= 0; --i) outline.lineTo(right[i]);
        outline.closeSubpath();
        p.fillPath(outline, ink);
    };
    stroke({120, 420}, {180, 540}, {460, 540}, {530, 380}, 9);
    stroke({150, 210}, {230, 110}, {420, 100}, {500, 200}, 6);
    stroke({60, 330}, {90, 305}, {115, 355}, {140, 330}, 3.5);
    stroke({500, 330}, {525, 305}, {550, 355}, {580, 330}, 3.5);
    // The word: "علم" (knowledge), set large.
    QFont f(fam);
    f.setPixelSize(230);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(0, 150, S, 300), Qt::AlignCenter, QString::fromUtf8("عِلْم"));
    // Three diamond dots above, as a scribe marks the rhythm of a line.
    for (int i = 0; i < 3; ++i) {
        QPointF c(230 + i * 90, 150 + (i == 1 ? -8 : 8));
        QPainterPath d;
        d.moveTo(c + QPointF(0, -9)); d.lineTo(c + QPointF(9, 0)); d.lineTo(c + QPointF(0, 9)); d.lineTo(c + QPointF(-9, 0));
        d.closeSubpath();
        p.fillPath(d, ink);
    }
    p.end();
    return img.save(argv[2]) ? 0 : 1;
}
