#pragma once
// The side drawer of the roots tab on narrow windows (with a rail, the rail offers the same
// places): the product logo and the theme switch, the four roots destinations on one glass
// card, and the drawer footer of the roots placement.

#include <QWidget>

#include <functional>

namespace app {

class MushafNavRow;

class RootsDrawer : public QWidget {
    Q_OBJECT
public:
    // The header row.
    static constexpr int kHeaderStart = 24, kHeaderTop = 12, kHeaderEnd = 12, kHeaderBottom = 8;
    static constexpr int kLogoHeight = 46;
    static constexpr int kHeaderGap = 8;
    // The card of destinations.
    static constexpr int kCardSide = 16;
    static constexpr QMargins kCardPadding{12, 2, 12, 2};
    static constexpr int kFooterGap = 16;

    // close: closes the drawer around this one (the host's).
    explicit RootsDrawer(std::function<void()> close, QWidget* parent = nullptr);
    QList<MushafNavRow*> rows() const;
    // The logo asset the header shows now.
    QString logoAsset() const { return logo_; }

private:
    void rebuild();
    std::function<void()> close_;
    QWidget* body_ = nullptr;
    QString logo_;
    int look_ = -1;
};

}  // namespace app
