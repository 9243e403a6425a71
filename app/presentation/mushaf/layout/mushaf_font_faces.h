#pragma once

#include <QByteArray>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace app {

// Each thread's FreeType faces of the page fonts it used lately, named by the font bytes'
// address: the line layout reads advances from them and the glyph cache fills outlines, so a
// spread's two fonts or pages laid out ahead keep their faces instead of rebuilding them.
class MushafFontFaces {
public:
    static MushafFontFaces& forThread();
    ~MushafFontFaces();

    // A scalable face of these bytes, or none.
    FT_Face faceFor(const QByteArray& bytes);
    // The face sized as Qt sizes a raw font (the pixel size as points at 72 dpi), or none.
    FT_Face sizedFaceFor(const QByteArray& bytes, double pixelSize);
    FT_Library library() const { return library_; }

private:
    static constexpr std::size_t kFaces = 4;
    struct Entry {
        QByteArray bytes;  // held: the face reads them, and their address names the entry
        FT_Face face = nullptr;
        double pixelSize = 0;
    };
    Entry* entryFor(const QByteArray& bytes);

    FT_Library library_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace app
