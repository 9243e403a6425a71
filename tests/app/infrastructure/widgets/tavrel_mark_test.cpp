/*
 * Reads SVG path text into painter paths and checks the result element by element, then checks the
 * parts of the mark by where they lie. The path tests pass text to parseSvgPath and flatten what
 * comes back with elementsOf, or catch its error through errorOf. The mark tests compare bounds,
 * holes and placement instead of single elements, so a part may be redrawn within the tolerance
 * without breaking them.
 */
#include "app/infrastructure/widgets/tavrel_mark.painter.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// One path element by value, so a test can index it. QPainterPath keeps a cubic curve as three
// elements, the first typed CurveToElement and the third holding the end point.
struct Element {
    QPainterPath::ElementType type;
    double x, y;
};

QList<Element> elementsOf(const QPainterPath& p) {
    QList<Element> out;
    for (int i = 0; i < p.elementCount(); ++i) out << Element{p.elementAt(i).type, p.elementAt(i).x, p.elementAt(i).y};
    return out;
}

// Gives back the message of the thrown error, or a marker text when the input parses, so an input
// that is wrongly accepted fails the comparison with the expected message.
QString errorOf(const QString& text) {
    try {
        parseSvgPath(text);
    } catch (const SvgPathFormatError& e) {
        // The error carries the whole path text as its source, except that a malformed number may
        // carry something else.
        EXPECT_TRUE(e.source() == text || e.message() == QLatin1String("Invalid double"));
        return e.message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(SvgPath, MoveThenPairsAreLinesAbsoluteOrRelative) {
    const auto abs = elementsOf(parseSvgPath("M1 2 3 4 5 6"));
    ASSERT_EQ(abs.size(), 3);
    EXPECT_EQ(abs[0].type, QPainterPath::MoveToElement);
    EXPECT_EQ(abs[1].type, QPainterPath::LineToElement);
    EXPECT_DOUBLE_EQ(abs[2].x, 5);
    EXPECT_DOUBLE_EQ(abs[2].y, 6);

    // Each pair is added to the point before it: (1, 2) + (3, 4) = (4, 6), then + (5, 6) = (9,
    // 12).
    const auto rel = elementsOf(parseSvgPath("m1 2 3 4 5 6"));
    ASSERT_EQ(rel.size(), 3);
    EXPECT_DOUBLE_EQ(rel[1].x, 4);
    EXPECT_DOUBLE_EQ(rel[1].y, 6);
    EXPECT_DOUBLE_EQ(rel[2].x, 9);
    EXPECT_DOUBLE_EQ(rel[2].y, 12);
}

TEST(SvgPath, HorizontalVerticalCurvesAndClose) {
    // The pen goes (10, 10), (15, 10), (15, 15), (0, 15), (0, 1), then curves to (3, 4); Z returns
    // it to (10, 10), so the last line ends at (11, 11).
    const auto e = elementsOf(parseSvgPath("M10 10h5v5H0V1c1 1 2 2 3 3Zl1 1"));
    // move, h, v, H, V, curve (3 elements), close line back to start, then l from the start
    ASSERT_GE(e.size(), 9);
    EXPECT_DOUBLE_EQ(e[1].x, 15);
    EXPECT_DOUBLE_EQ(e[2].y, 15);
    EXPECT_DOUBLE_EQ(e[3].x, 0);
    EXPECT_DOUBLE_EQ(e[4].y, 1);
    EXPECT_EQ(e[5].type, QPainterPath::CurveToElement);
    EXPECT_DOUBLE_EQ(e[7].x, 3);  // relative to the segment's start (0, 1)
    EXPECT_DOUBLE_EQ(e[7].y, 4);
    const Element last = e.back();
    EXPECT_DOUBLE_EQ(last.x, 11);  // after Z the point is the subpath start
    EXPECT_DOUBLE_EQ(last.y, 11);
}

TEST(SvgPath, NumberForms) {
    struct Case {
        const char* text;
        double x, y;
    } cases[] = {
        {"M.5 -.25", 0.5, -0.25},   {"M+.5e1 3.", 5, 3}, {"M1e-1,2E+1", 0.1, 20},
        {"M1.5.5", 1.5, 0.5},       {"M-1-2", -1, -2},
    };
    // Numbers need no separator where a sign or a second point can only start a new one: "1.5.5"
    // is 1.5 and .5, "-1-2" is -1 and -2. A lone move yields a single element.
    for (const auto& c : cases) {
        const auto e = elementsOf(parseSvgPath(c.text));
        ASSERT_EQ(e.size(), 1) << c.text;
        EXPECT_DOUBLE_EQ(e[0].x, c.x) << c.text;
        EXPECT_DOUBLE_EQ(e[0].y, c.y) << c.text;
    }
}

TEST(SvgPath, ErrorMessages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"M0 0Q1 1 2 2", "Unsupported SVG path command \"Q\""},
        {"M0 0A1 1 0 0 1 2 2", "Unsupported SVG path command \"A\""},
        {"M0 0L1 1Z 5 5", "Unsupported SVG path command \"\" (token \"5\")"},
        {"3 4", "Unsupported SVG path command \"\" (token \"3\")"},
        {"M0 0C1 1 2", "Truncated SVG path data near \"C\""},
        {"M0", "Truncated SVG path data near \"M\""},
        {"M0 0L1 Z", "Invalid double"},
    };
    // Numbers repeat the command before them, but after Z or at the start there is none to repeat,
    // so the command is reported as empty. Text that ends too early is truncated, while a letter
    // where a number is due, as in "L1 Z", is an invalid double.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), QString::fromUtf8(c.message)) << c.text;
}

TEST(TavrelMark, SevenPartsWithTheirBounds) {
    struct Case {
        MarkPart part;
        QRectF about;
        const char* name;
    } cases[] = {
        {MarkPart::blue, QRectF(QPointF(17.16, 0), QPointF(26.43, 9.25)), "MarkPart.blue"},
        {MarkPart::red, QRectF(QPointF(66.60, 86.58), QPointF(86.32, 112.53)), "MarkPart.red"},
        {MarkPart::circle, QRectF(QPointF(51.03, 61.60), QPointF(89.22, 99.70)), "MarkPart.circle"},
        {MarkPart::square, QRectF(QPointF(51.30, 11.79), QPointF(89.14, 49.55)), "MarkPart.square"},
        {MarkPart::green, QRectF(QPointF(63.79, 42.85), QPointF(76.95, 55.99)), "MarkPart.green"},
        {MarkPart::crescent, QRectF(QPointF(0.44, 64.60), QPointF(38.24, 111.39)), "MarkPart.crescent"},
        {MarkPart::triangle, QRectF(QPointF(0, 11.92), QPointF(43.73, 49.68)), "MarkPart.triangle"},
    };
    EXPECT_EQ(TavrelMark::paths().size(), 7);
    // The expected boxes are given by two corners, not by a corner and a size.
    for (const auto& c : cases) {
        const QRectF b = TavrelMark::boundsOf(c.part);
        EXPECT_NEAR(b.left(), c.about.left(), 0.3) << c.name;
        EXPECT_NEAR(b.top(), c.about.top(), 0.3) << c.name;
        EXPECT_NEAR(b.right(), c.about.right(), 0.3) << c.name;
        EXPECT_NEAR(b.bottom(), c.about.bottom(), 0.3) << c.name;
        EXPECT_EQ(toString(c.part), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(TavrelMark::circleBounds(), TavrelMark::boundsOf(MarkPart::circle));
    // The square is a frame: its centre is a hole under the non-zero rule.
    const QPainterPath square = TavrelMark::paths().value(MarkPart::square);
    // The frame spans about 51.3 to 89.1 across and 11.8 to 49.6 down, so (70, 30) is near its
    // centre and (55, 30) lies in its left side.
    EXPECT_FALSE(square.contains(QPointF(70, 30)));
    EXPECT_TRUE(square.contains(QPointF(55, 30)));
    // Parsed once: the same shared data on every call.
    EXPECT_EQ(&TavrelMark::paths(), &TavrelMark::paths());
}

TEST(TavrelMark, PlacementScalesTheDesignBoxUniformly) {
    // A target of 180 by 226 gives a scale of 2, so a part's left edge lands at 100 + 2 * its own
    // left.
    const QRectF target(100, 50, 180, 226);
    const QRectF placed = TavrelMark::placedPart(MarkPart::green, target).boundingRect();
    const QRectF b = TavrelMark::boundsOf(MarkPart::green);
    EXPECT_NEAR(placed.left(), 100 + 2 * b.left(), 1e-6);
    EXPECT_NEAR(placed.width(), 2 * b.width(), 1e-6);
    // The extra factor shrinks the part about its own centre: 2 * 0.5 = 1 brings back the design
    // width, and the centre stays where the full-size part had it.
    const QRectF half = TavrelMark::placedPart(MarkPart::green, target, 0.5).boundingRect();
    EXPECT_NEAR(half.center().x(), placed.center().x(), 1e-6);
    EXPECT_NEAR(half.width(), b.width(), 1e-6);
}
