#pragma once
// The bits of look the root index panels share: a label tinted from the theme at its place,
// the faint divider between columns, a themed font of a size and weight, and a centred message.

#include "app/infrastructure/theme/app_theme.h"

#include <QLabel>

#include <functional>

namespace app {

using ThemeColor = std::function<QColor(const ThemeData&)>;

// The app font at a pixel size and weight.
QFont indexFont(const QWidget* at, double px, int weight = 400);

// A label whose text colour follows the theme (re-tinted when it changes).
QLabel* tintedLabel(const QString& text, double px, int weight, ThemeColor color, QWidget* parent = nullptr);
// lead + «title», right to left whatever the title's own letters: the marks keep the guillemets
// around the title.
QString quotedTitle(const QString& lead, const QString& title);

// The 1-pixel vertical line between columns: outline at 40 %.
QWidget* indexDivider(QWidget* parent = nullptr);

// A filled rounded box painted in a theme colour (chips, pills, tiles).
class IndexBox : public QWidget {
    Q_OBJECT
public:
    IndexBox(ThemeColor fill, double radius, QWidget* parent = nullptr, ThemeColor border = {});
    void setFill(ThemeColor fill) {
        fill_ = std::move(fill);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ThemeColor fill_, border_;
    double radius_;
};

// A centred column of an optional icon, a title, a line of text and an optional button.
QWidget* indexMessage(const QString& icon, const QString& title, const QString& text, const QString& button = {},
                      std::function<void()> onButton = {}, QWidget* parent = nullptr);

}  // namespace app
