/*
 * Keeps up to four open FreeType faces per thread, ordered from least to most recently used. Both
 * public lookups go through entryFor, which reuses or opens a face; the sized one then sets its
 * size if it differs. A returned face belongs to this cache and can be closed by a later lookup.
 */
#include "app/presentation/mushaf/layout/mushaf_font_faces.h"

#include <algorithm>

namespace app {

MushafFontFaces& MushafFontFaces::forThread() {
    thread_local MushafFontFaces faces;
    return faces;
}

MushafFontFaces::~MushafFontFaces() {
    // FT_Done_FreeType would close the remaining faces itself, so they go first.
    for (Entry& e : entries_) FT_Done_Face(e.face);
    if (library_) FT_Done_FreeType(library_);
}

MushafFontFaces::Entry* MushafFontFaces::entryFor(const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].bytes.constData() == bytes.constData() && entries_[i].bytes.size() == bytes.size()) {
            // Moves the hit to the back: with A, B, C, D, a hit on B gives A, C, D, B.
            std::rotate(entries_.begin() + i, entries_.begin() + i + 1, entries_.end());
            return &entries_.back();
        }
    if (!library_ && FT_Init_FreeType(&library_)) {
        library_ = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes.constData()), FT_Long(bytes.size()), 0,
                           &face))
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // Evicting only after the new face has opened means a bad font costs no cached one.
    if (entries_.size() >= kFaces) {
        FT_Done_Face(entries_.front().face);
        entries_.erase(entries_.begin());
    }
    entries_.push_back({bytes, face, 0});
    return &entries_.back();
}

FT_Face MushafFontFaces::faceFor(const QByteArray& bytes) {
    Entry* e = entryFor(bytes);
    return e ? e->face : nullptr;
}

FT_Face MushafFontFaces::sizedFaceFor(const QByteArray& bytes, double pixelSize) {
    Entry* e = entryFor(bytes);
    if (!e || pixelSize <= 0) return nullptr;
    if (e->pixelSize != pixelSize) {
        const FT_F26Dot6 size = FT_F26Dot6(pixelSize * 64);
        // Cleared first, so a failed sizing is not mistaken for the old size next time.
        e->pixelSize = 0;
        if (FT_Set_Char_Size(e->face, size, size, 72, 72)) return nullptr;
        e->pixelSize = pixelSize;
    }
    return e->face;
}

}  // namespace app
