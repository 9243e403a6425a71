#pragma once
// The side drawer of the tools tab on windows without the rail: the map logo and the theme
// switch, the tools destinations on one glass card (the competition only while one is loaded),
// and the shell's drawer footer of the tools placement.

#include <QWidget>

#include <functional>

namespace app {

class MushafNavRow;

class ToolsDrawer : public QWidget {
    Q_OBJECT
public:
    // The header row.
    static constexpr int kHeaderStart = 24, kHeaderTop = 12, kHeaderEnd = 12, kHeaderBottom = 8;
    static constexpr int kLogoHeight = 46;
    static constexpr int kHeaderGap = 8;
    // The card of destinations.
    static constexpr int kCardSide = 16;
    static constexpr QMargins kCardPadding{12, 2, 12, 2};
    static constexpr int kRowIcon = 17;
    static constexpr int kFooterGap = 16;

    // close: closes the drawer around this one (the host's).
    explicit ToolsDrawer(std::function<void()> close, QWidget* parent = nullptr);
    QList<MushafNavRow*> rows() const;
    QStringList rowIds() const;
    // The logo asset the header shows now.
    QString logoAsset() const { return logo_; }

private:
    void rebuild(bool force = false);
    std::function<void()> close_;
    QWidget* body_ = nullptr;
    QString logo_;
    int look_ = -1;
};

}  // namespace app
