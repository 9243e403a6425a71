#pragma once
// The shell's menu on wide windows, on the start side: a door into the reader, the two tabs
// with their shortcut hints, the roots and tools destinations and a footer; extended (icons
// with labels) or collapsed (icons only).

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/main/shell.open.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

class MainController;
struct ThemeData;

struct RailGeometry {
    bool extended;
    double width;
    bool operator==(const RailGeometry&) const = default;
};

// One row of the rail.
class RailItem : public PaintedButton {
    Q_OBJECT
public:
    struct Spec {
        QString id;
        std::function<QPixmap(const QColor&, int)> icon;
        QString label;
        std::function<void()> action;
        bool selected = false;
        // The selected colour, read from the theme at paint time; primary when none.
        std::function<QColor(const ThemeData&)> accent;
        QString hint;  // "Ctrl+1"
    };
    RailItem(Spec spec, bool extended, QWidget* parent = nullptr);
    static RailItem* of(const ShellDestination& d, bool extended, QWidget* parent = nullptr);

    const Spec& spec() const { return spec_; }
    bool isSelected() const { return spec_.selected; }
    void setIconOverride(std::function<QPixmap(const QColor&, int)> icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Spec spec_;
    bool extended_;
    std::function<QPixmap(const QColor&, int)> override_;
};

class MainNavigationRail : public QWidget {
    Q_OBJECT
public:
    // Widths
    static constexpr double kCollapsedWidth = 80;
    static constexpr double kExtendedWidth = 240;
    static constexpr double kWidthLead = 1000;

    MainNavigationRail(bool extended, double railWidth, std::function<void()> onToggle, QWidget* parent = nullptr);

    static RailGeometry geometryFor(std::optional<bool> override, double availableWidth);
    // The system inset on the start side (the right in right-to-left text).
    static double startInsetOf(const QWidget* w);
    static double occupiedWidth(const QWidget* w, double railWidth);

    void setGeometryState(bool extended, double railWidth);
    bool isExtended() const { return extended_; }
    double railWidth() const { return width_; }
    QList<RailItem*> items() const;
    RailItem* item(const QString& id) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    QWidget* header();
    QWidget* destinations();
    QWidget* footer();

    bool extended_;
    double width_;
    std::function<void()> onToggle_;
    QVBoxLayout* layout_;
    QPointer<QWidget> body_;
    bool launching_ = false;
};

}  // namespace app
