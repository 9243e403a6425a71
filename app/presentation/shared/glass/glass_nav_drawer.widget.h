#pragma once
// The side drawer of a tab on narrow windows (with a rail, the rail offers the same places): the
// tab's logo and the theme switch, the tab's places on one glass card, and the tab's drawer
// footer, in the kit's glass drawer frame. Built again when the brightness or the transparency
// changes (a theme blend's frames do not), or when the tab asks.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/glass_drawer_shell.widget.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class MushafNavRow;

class GlassNavDrawer : public QWidget {
    Q_OBJECT
public:
    // The header row.
    static constexpr int kHeaderStart = 24, kHeaderTop = 12, kHeaderEnd = 12, kHeaderBottom = 8;
    static constexpr int kLogoHeight = 46;
    static constexpr int kHeaderGap = 8;
    // The card of places.
    static constexpr int kCardSide = 16;
    static constexpr QMargins kCardPadding{12, 2, 12, 2};
    static constexpr int kFooterGap = 16;

    struct Place {
        QString id, label, icon;
        std::function<void()> onTap;
    };
    // Places from the shell's destinations (anything with an id, a label, an icon name and a tap).
    template <typename Destinations>
    static QList<Place> placesOf(const Destinations& all) {
        QList<Place> out;
        for (const auto& d : all) out.append({d.id, d.label, d.iconName, d.onTap});
        return out;
    }

    QList<MushafNavRow*> rows() const;
    // The logo asset the header shows now.
    QString logoAsset() const { return logo_; }

protected:
    // logo: the asset without its ending ("assets/images/tavrel_logo"; "_dark" in the dark).
    GlassNavDrawer(QString logo, GlassDrawerShell::AccentOf accent, QWidget* parent);
    // The places the card lists now, the tint of their icons (none: the glass look's accent)
    // and the footer under the card.
    virtual QList<Place> places() = 0;
    virtual std::optional<QColor> rowTint(const ThemeData&) const { return std::nullopt; }
    virtual QWidget* footer(QWidget* parent) = 0;
    // Builds again on a change of look, or at once when forced.
    void rebuild(bool force = false);
    // What the scroll area holds: the header, the card and the footer.
    QWidget* body() const { return body_; }

private:
    QString logoBase_;
    QWidget* body_ = nullptr;
    QString logo_;
    int look_ = -1;
};

}  // namespace app
