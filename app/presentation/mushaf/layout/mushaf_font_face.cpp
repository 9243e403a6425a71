/*
 * Opens the first face in a font's bytes, making the caller's FreeType library when there is none
 * yet.
 */
#include "app/presentation/mushaf/layout/mushaf_font_face.h"

namespace app {

FT_Face openMushafFontFace(FT_Library& library, const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    if (!library && FT_Init_FreeType(&library)) {
        library = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.constData()), FT_Long(bytes.size()), 0, &face))
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        // The caller gets no handle on this path, so the face must be released here.
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

}  // namespace app
