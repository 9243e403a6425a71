#pragma once
// The glass frame of the side drawers: a top-to-bottom fill in the drawer's accent over a
// backdrop blur that grows with the drawer's opening, a thin border and a sheen; opaque and
// unblurred while "remove transparency" is on (switched live).

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/glass.style.h"

#include <functional>

namespace app {

// The glass of a drawer sheet for a theme and accent.
GlassPalette resolveDrawerGlass(bool dark, const ColorScheme& scheme, bool solid, const QColor& accent,
                                const QColor& onAccent);

class GlassDrawerShell : public GlassBase {
    Q_OBJECT
public:
    static constexpr double kMaxBlurSigma = 24;

    using AccentOf = std::function<QColor(const ColorScheme&)>;
    GlassDrawerShell(AccentOf accentOf, QWidget* content, QWidget* parent = nullptr);

    GlassPalette style() const;
    // The blur now: 24 × the drawer host's opening (clamped to 0..1), 24 without a host, none
    // while opaque.
    double blurSigma() const;

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return 0; }
    void showEvent(QShowEvent*) override;

private:
    // The fill, the sheen (unless opaque) and the rim.
    void paintSheet(QPainter& p, const QRectF& shape, bool sheen) const;
    AccentOf accentOf_;
};

}  // namespace app
