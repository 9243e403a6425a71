#pragma once
// A PNG writer for large pictures: each row gets one fixed filter (Paeth) instead of the
// encoder trying five, and bands of rows are deflated (run matching only) on several threads
// at once, joined into one stream. Lossless: the file decodes to the same pixels as the image.

#include <QByteArray>
#include <QImage>

namespace platform {

// The image as PNG bytes: RGB when `withAlpha` is false (the alpha is dropped, so only for an
// image that is opaque), else RGBA without premultiplication. `level` is zlib's, 1 to 9.
// Empty for a null image.
QByteArray writePng(const QImage& image, bool withAlpha, int level = 2);

}  // namespace platform
