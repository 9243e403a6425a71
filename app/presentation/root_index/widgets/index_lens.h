#pragma once
// The lens visuals every index panel shares: the lenses the deck offers, the lens palette and
// the current lens colour, the short forms of a lens name, and the lock of a signed-out lens.

#include "app/presentation/root_index/models/root_index_models.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace app {

class RootIndexController;

inline constexpr QRgb kUserGroupsLensColor = 0xFF9333EA;
inline constexpr QRgb kDefaultLensColor = 0xFF4363D8;
// The colour of the topic index at this position of the catalogue.
QColor lensPaletteColor(int position);

// One lens per topic index in catalogue order, then the user's groups.
QList<IndexLens> buildIndexLenses(RootIndexController& controller);
QColor currentLensColor(const RootIndexController& controller);
// The name without its leading "فهرس "/"مواضيع " words (and a lone word's "ال").
QString lensStem(const QString& name);
// The first word of the name without those leading words.
QString lensWatermark(const QString& name);

// A lock glyph in white at 75 %, 15 high, with the tooltip "يتطلب تسجيل الدخول".
class LensLockIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 15;
    explicit LensLockIcon(QWidget* parent = nullptr);
};

}  // namespace app
