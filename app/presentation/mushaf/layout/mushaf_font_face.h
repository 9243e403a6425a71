#pragma once
// A FreeType face over a page font file's bytes, for the code that reads a page font without Qt
// (each thread its own: a face must not be shared between threads).

#include <QByteArray>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace app {

// A scalable face over `bytes`, which must outlive it; `library` is made on first use. None when
// the bytes are no scalable font.
FT_Face openMushafFontFace(FT_Library& library, const QByteArray& bytes);

}  // namespace app
