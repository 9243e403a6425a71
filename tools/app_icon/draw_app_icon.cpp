// Draws the app's icon from its logo mark (our own drawing, the one the splash shows) on a
// white rounded tile: one PNG per size, for the window and the desktop entry, and the same
// images as one multi-size .ico for the Windows resource script.
// Usage: tavrel_app_icon <png folder> <ico file>
#include "app/infrastructure/widgets/tavrel_mark.painter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QColor partColor(app::MarkPart part) {
    switch (part) {
        case app::MarkPart::blue: return QColor(0x43, 0x63, 0xD8);
        case app::MarkPart::red: return QColor(0xF2, 0x5D, 0x5A);
        case app::MarkPart::green: return QColor(0x3C, 0xB4, 0x4B);
        default: return QColor(0x1E, 0x1E, 0x1E);
    }
}

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = size * 0.03;
    const QRectF tile(inset, inset, size - 2 * inset, size - 2 * inset);
    p.setPen(size >= 32 ? QPen(QColor(0, 0, 0, 40), size / 128.0) : Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(tile, size * 0.2, size * 0.2);
    const double height = size * 0.7;
    const double width = height * app::TavrelMark::kWidth / app::TavrelMark::kHeight;
    const QRectF mark((size - width) / 2, (size - height) / 2, width, height);
    p.setPen(Qt::NoPen);
    for (app::MarkPart part : app::kMarkParts) p.fillPath(app::TavrelMark::placedPart(part, mark), partColor(part));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

template <typename T>
void put(QByteArray& out, T value) {
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// An icon directory of 32-bit images, each stored as PNG (read by Windows since Vista).
QByteArray ico(const QList<QByteArray>& images) {
    QByteArray out;
    put<quint16>(out, 0);
    put<quint16>(out, 1);
    put<quint16>(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = kSizes[i];
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));
        out.append(char(0));
        put<quint16>(out, 1);
        put<quint16>(out, 32);
        put<quint32>(out, quint32(images[i].size()));
        put<quint32>(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images) out += image;
    return out;
}

bool save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <png folder> <ico file>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) return 1;
    QList<QByteArray> images;
    for (int size : kSizes) {
        images << png(draw(size));
        if (!save(folder.filePath(QStringLiteral("tavrel-%1.png").arg(size)), images.last())) return 1;
    }
    return save(QString::fromLocal8Bit(argv[2]), ico(images)) ? 0 : 1;
}
