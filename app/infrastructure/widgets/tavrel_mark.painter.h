#pragma once
// The app's logo mark: seven parts drawn from SVG path data in a 90 x 113 design box, parsed
// once per process and shared by every painter of the mark (splash, onboarding, share cards).

#include <QHash>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <array>
#include <exception>

namespace app {

// The painting order everywhere.
enum class MarkPart { blue, red, circle, square, green, crescent, triangle };

inline constexpr std::array<MarkPart, 7> kMarkParts = {MarkPart::blue,  MarkPart::red,      MarkPart::circle, MarkPart::square,
                                                       MarkPart::green, MarkPart::crescent, MarkPart::triangle};

// "MarkPart.blue" and so on.
QString toString(MarkPart part);
// The coloured parts (blue, red, green); the others are drawn in the ink colour.
bool isJewel(MarkPart part);

// Bad path data: the message and the whole path text.
class SvgPathFormatError : public std::exception {
public:
    SvgPathFormatError(QString message, QString source);
    const QString& message() const { return message_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QString source_;
    QByteArray what_;
};

// Parses the commands M L H V C Z (and their relative forms); throws SvgPathFormatError.
QPainterPath parseSvgPath(const QString& text);

struct TavrelMark {
    static constexpr double kWidth = 90;
    static constexpr double kHeight = 113;
    // The splash's scene and the onboarding stage that continues its last frame: the shorter
    // side, capped, and the mark's width as a fraction of it.
    static constexpr double kStageMaxSide = 430;
    static constexpr double kStageMarkFraction = 0.542;

    static QString pathText(MarkPart part);
    // Built on first use from the seven texts, kept for the life of the process.
    static const QHash<MarkPart, QPainterPath>& paths();
    static QRectF boundsOf(MarkPart part);
    static QRectF circleBounds() { return boundsOf(MarkPart::circle); }

    // Maps the design box onto markRect by one uniform scale (its width / 90).
    static QTransform placement(const QRectF& markRect);
    // A part placed in markRect and scaled about the centre of its own bounds.
    static QPainterPath placedPart(MarkPart part, const QRectF& markRect, double partScale = 1.0);
};

}  // namespace app
