/*
 * Turns the mark's path texts into QPainterPaths and places them in a target rectangle. PathReader
 * splits a text into letters and numbers, then walks the tokens with a cursor, the command in
 * force, the current point and the start of the subpath. TavrelMark parses the texts on first use
 * and keeps the paths and their bounds in function statics; placement and placedPart map them out
 * of the design box.
 */
#include "app/infrastructure/widgets/tavrel_mark.painter.h"

#include <QRegularExpression>
#include <QTransform>

namespace app {

namespace {

// The three curved parts are our own drawing of the shapes; the polygons are exact.
const char kBlue[] =
    "M26.4261 4.6235C26.4261 7.1751 24.3577 9.2435 21.8061 9.2435C19.2545 9.2435 17.1861 7.1751 17.1861 4.6235"
    "C17.1861 2.0720 19.2545 0.0035 21.8061 0.0035C24.3577 0.0035 26.4261 2.0720 26.4261 4.6235Z";
const char kRed[] = "M86.3177 90.642L79.2772 86.5803L66.6041 108.478L73.6493 112.533L86.3177 90.642Z";
const char kCircle[] =
    "M65.7292 62.2701C75.9324 59.6533 86.2221 65.9711 88.6719 76.2142C91.1217 86.4574 84.8039 96.7471 74.5608 99.1969"
    "C64.3176 101.6467 54.0279 95.3289 51.5781 85.0858C49.1283 74.8426 55.4461 64.5529 65.7292 62.2701Z";
const char kSquare[] = "M64.1204 24.711H75.9413V36.6323H64.1204V24.711ZM89.1429 11.791H51.2957V49.5531H89.1429V11.791Z";
const char kGreen[] = "M70.3682 42.8528L63.7878 49.4225L70.3682 55.9918L76.9531 49.4225L70.3682 42.8528Z";
const char kCrescent[] =
    "M37.1582 79.8307C38.7 73.25 32.5 66.6 25.4604 64.6011L18.3291 77.0844"
    "C21.0 78.8 22.9 81.3 23.6467 84.1371C24.45 87.2 23.9 90.4 22.3949 93.0007"
    "C20.9 95.6 18.3 97.6 15.3261 98.4933C14.05 98.88 12.7 98.98 11.4481 98.8679"
    "C9.7 98.71 8.05 98.2 6.506 97.4316L0.438354 107.856"
    "C3.7 109.9 7.4 111.3 11.4481 111.226C17.5 111.3 23.4 109.6 28.0875 106.233"
    "C30.9 104.2 33.2 101.7 34.656 98.8056C38.35 92.6 39.2 86.25 37.1582 79.8307Z";
const char kTriangle[] = "M21.8321 11.9165L14.3249 24.9613L21.2689 36.8832H7.38188L0 49.6789H43.7267L21.8321 11.9165Z";

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

class PathReader {
public:
    explicit PathReader(const QString& text) : text_(text) {
        // Each match is one letter or one number, so separators aren't needed: "5-3" gives 5 and
        // -3, and "1.5.5" gives 1.5 and .5. Whatever matches neither, such as spaces and commas,
        // is skipped.
        static const QRegularExpression token(QStringLiteral(R"([A-Za-z]|[-+]?(?:\d*\.\d+|\d+\.?)(?:[eE][-+]?\d+)?)"));
        for (auto it = token.globalMatch(text); it.hasNext();) tokens_ << it.next().captured(0);
    }

    QPainterPath read() {
        while (i_ < tokens_.size()) {
            const QString& t = tokens_[i_];
            if (isCommand(t)) {
                command(t);
            } else {
                // A number with no letter before it repeats the command in force, so "L1 2 3 4"
                // draws two lines. Each call takes at least one number or throws, so the loop
                // can't stall.
                segment(t);
            }
        }
        return path_;
    }

private:
    static bool isCommand(const QString& t) {
        return t.size() == 1 && t[0].unicode() < 128 && t[0].isLetter();
    }

    void command(const QString& letter) {
        if (!QStringLiteral("MLHVCZmlhvcz").contains(letter)) {
            throw SvgPathFormatError(QStringLiteral("Unsupported SVG path command ") + quoted(letter), text_);
        }
        command_ = letter;
        ++i_;
        if (letter == QLatin1String("Z") || letter == QLatin1String("z")) {
            path_.closeSubpath();
            // A relative command after Z counts from the subpath's start. Clearing the command
            // below makes a number straight after Z an error in segment.
            current_ = start_;
            command_.clear();
        }
    }

    double number() {
        if (i_ >= tokens_.size()) {
            throw SvgPathFormatError(QStringLiteral("Truncated SVG path data near ") + quoted(command_), text_);
        }
        const QString& t = tokens_[i_++];
        bool ok = false;
        const double v = t.toDouble(&ok);
        // A letter met where a number is due lands here, as in "L1 Z"; the error then carries that
        // token as its source, not the whole text.
        if (!ok) throw SvgPathFormatError(QStringLiteral("Invalid double"), t);
        return v;
    }

    QPointF pair(bool relative) {
        // Two statements fix the order: as arguments of one call, y could be read before x.
        const double x = number();
        const double y = number();
        return relative ? current_ + QPointF(x, y) : QPointF(x, y);
    }

    void segment(const QString& token) {
        const QChar c = command_.isEmpty() ? QChar() : command_[0];
        const bool rel = c.isLower();
        switch (c.toUpper().unicode()) {
            case 'M':
                current_ = start_ = pair(rel);
                path_.moveTo(current_);
                // Further pairs after a move are lines: "M0 0 10 0" moves to 0,0 and draws to
                // 10,0.
                command_ = rel ? QStringLiteral("l") : QStringLiteral("L");
                return;
            case 'L':
                current_ = pair(rel);
                path_.lineTo(current_);
                return;
            case 'H': {
                const double x = number();
                current_.setX(rel ? current_.x() + x : x);
                path_.lineTo(current_);
                return;
            }
            case 'V': {
                const double y = number();
                current_.setY(rel ? current_.y() + y : y);
                path_.lineTo(current_);
                return;
            }
            case 'C': {
                const QPointF c1 = pair(rel);
                const QPointF c2 = pair(rel);
                const QPointF end = pair(rel);
                path_.cubicTo(c1, c2, end);
                // Set only now, since in the relative form both control points and the end count
                // from the segment's start.
                current_ = end;
                return;
            }
            default:
                // Reached when no command is in force: a number opens the text or follows Z.
                throw SvgPathFormatError(QStringLiteral("Unsupported SVG path command ") + quoted(command_) +
                                             QStringLiteral(" (token ") + quoted(token) + QLatin1Char(')'),
                                         text_);
        }
    }

    QString text_;
    QStringList tokens_;
    qsizetype i_ = 0;
    QString command_;
    QPointF current_;
    QPointF start_;
    QPainterPath path_;
};

}  // namespace

QString toString(MarkPart part) {
    // Indexed by the enum's value, so the order must match MarkPart; the same goes for the texts
    // in pathText.
    static const char* const names[] = {"blue", "red", "circle", "square", "green", "crescent", "triangle"};
    return QStringLiteral("MarkPart.") + QLatin1String(names[int(part)]);
}

bool isJewel(MarkPart part) { return part == MarkPart::blue || part == MarkPart::red || part == MarkPart::green; }

// what_ is made from message_, as the parameter has been moved from by then; this needs message_
// declared before what_.
SvgPathFormatError::SvgPathFormatError(QString message, QString source)
    : message_(std::move(message)), source_(std::move(source)), what_(message_.toUtf8()) {}

QPainterPath parseSvgPath(const QString& text) { return PathReader(text).read(); }

QString TavrelMark::pathText(MarkPart part) {
    static const char* const texts[] = {kBlue, kRed, kCircle, kSquare, kGreen, kCrescent, kTriangle};
    return QString::fromLatin1(texts[int(part)]);
}

const QHash<MarkPart, QPainterPath>& TavrelMark::paths() {
    static const QHash<MarkPart, QPainterPath> parsed = [] {
        QHash<MarkPart, QPainterPath> out;
        for (MarkPart p : kMarkParts) {
            QPainterPath path = parseSvgPath(pathText(p));
            path.setFillRule(Qt::WindingFill);  // the square's inner subpath winds the other way: a hole
            out.insert(p, path);
        }
        return out;
    }();
    return parsed;
}

QRectF TavrelMark::boundsOf(MarkPart part) {
    static const QHash<MarkPart, QRectF> bounds = [] {
        QHash<MarkPart, QRectF> out;
        for (auto it = paths().cbegin(); it != paths().cend(); ++it) out.insert(it.key(), it.value().boundingRect());
        return out;
    }();
    return bounds.value(part);
}

QTransform TavrelMark::placement(const QRectF& markRect) {
    // Only the width sets the scale: a rectangle at 10,20 and 180 wide gives k = 2, so the design
    // point 45,10 lands on 100,40.
    const double k = markRect.width() / kWidth;
    return QTransform::fromTranslate(markRect.left(), markRect.top()).scale(k, k);
}

QPainterPath TavrelMark::placedPart(MarkPart part, const QRectF& markRect, double partScale) {
    const QPointF c = boundsOf(part).center();
    // Read from the right: move the part's centre to the origin, scale, move back. This runs in
    // design units before placement, so at 0.5 the square's left edge goes from 51.30 to about
    // 60.76 while its centre stays put.
    QTransform t = QTransform::fromTranslate(c.x(), c.y()).scale(partScale, partScale).translate(-c.x(), -c.y());
    return (t * placement(markRect)).map(paths().value(part));
}

}  // namespace app
