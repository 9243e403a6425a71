#pragma once
// The fixed set of icons a root group (and a goal made from one) can carry: only the name is
// stored, and every screen that shows a group draws that name through this set. Also the icons
// that lists of learning topics show beside a title, picked from the title's words.

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace app {

// One outline icon of the app's icon package, drawn at any size and colour with a given stroke.
class OutlineIcon {
public:
    static constexpr double kDefaultStroke = 2.0;  // the package's own width
    explicit OutlineIcon(QString asset = {}, double strokeWidth = kDefaultStroke);

    // The asset's name under assets/icons, without ".svg".
    const QString& asset() const { return asset_; }
    double strokeWidth() const { return strokeWidth_; }
    bool isNull() const { return asset_.isEmpty(); }

    // size × size logical pixels in color (cached per asset, stroke, colour, size and ratio).
    QPixmap pixmap(double size, const QColor& color, qreal dpr = 1.0) const;
    QIcon icon(double size, const QColor& color) const;
    void paint(QPainter& p, const QRectF& rect, const QColor& color) const;

    bool operator==(const OutlineIcon&) const = default;

private:
    QByteArray svg(const QColor& color) const;
    QString asset_;
    double strokeWidth_;
};

struct IslamicIcon {
    QString name;  // the stored name
    OutlineIcon icon;
};

// The 38 names in grid order, each drawn with a 1.6 stroke.
const QList<IslamicIcon>& islamicIconSet();
// The icon of a stored name; none for a name outside the set (callers draw their own fallback).
std::optional<OutlineIcon> islamicIcon(const QString& name);
// The Arabic labels by name: 35 entries, every name but the last three.
const QHash<QString, QString>& iconLabelsAr();
// What a control shows under an icon: its label, or the name itself when it has none.
QString iconLabelOrName(const QString& name);
// The names of the set in order.
QStringList islamicIconNames();

// The icon beside a learning topic's title: the first keyword group found in the title as a plain
// substring, else a neutral icon rotated by the item's position (negative positions wrap).
OutlineIcon iconForLearningTopic(const QString& title, int index);

}  // namespace app
