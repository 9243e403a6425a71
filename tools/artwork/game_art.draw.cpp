// Draws assets/images/games/<id>.png, our own artwork for the thirteen games' cards: each a small
// scene of the game's board in its two colours, letter tiles in white Cairo, on a transparent
// ground so that the card's own fill shows around it.
// Build: g++ -std=c++17 -fPIC game_art.draw.cpp $(pkg-config --cflags --libs Qt6Gui)
// Run:   QT_QPA_PLATFORM=offscreen ./a.out assets/fonts/ui/cairo-arabic-700-normal.woff2 assets/images/games
#include <QDir>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

// Paints one picture per game and saves it as a PNG named after the game's id. The main function
// loads the font, then walks a table that pairs an id and two colours with a scene function,
// giving each scene a fresh canvas and painter wrapped in an Art. The scenes place their shapes by
// hand in canvas pixels and build them from Art's glow, tile, line and arrow. Later shapes cover
// earlier ones, so the order of calls inside a scene is part of the picture. The painter's state
// is shared too: the helpers leave their own pen and brush behind.
constexpr int W = 480, H = 360;
// Set once in main from the loaded font, before the first scene runs, because Art::font reads it.
QString family;

// Linear per channel, alpha included: t = 0 gives a and t = 1 gives b. With black and 0.45, a
// channel of 169 drops to about 93. Nothing clamps t, so keep it within 0 to 1.
QColor mix(QColor a, QColor b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Replaces the alpha rather than scaling it, on a copy, so the caller's colour stays as it was.
QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Holds the painter by reference, so the painter must outlive it. A scene that draws directly
// through p has to set its own pen, brush and font after calling a helper.
struct Art {
    QPainter& p;
    QColor colour, deep;

    QFont font(double px) const {
        QFont f(family);
        // The size is cut to whole pixels, so 30.16 becomes 30.
        f.setPixelSize(int(px));
        f.setWeight(QFont::Bold);
        return f;
    }
    // A soft round glow in the game's colour.
    void glow(QPointF c, double r, double a = 0.35) {
        QRadialGradient g(c, r);
        g.setColorAt(0, alpha(colour, a));
        // Ends in the same colour at zero alpha, so the glow runs out without a visible rim.
        g.setColorAt(1, alpha(colour, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    // A raised tile: the gradient face over a darker base, a letter in white.
    void tile(QRectF r, const QString& letter, double radius, bool lit = true, bool faint = false) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(mix(deep, Qt::black, 0.45), faint ? 0.5 : 1));
        // The base is the same shape moved down by 8% of the height, so a 58-pixel tile shows a
        // lip of about 4.6 pixels below its rect. Leave room for it when stacking tiles.
        p.drawRoundedRect(r.translated(0, r.height() * 0.08), radius, radius);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        if (lit) {
            g.setColorAt(0, mix(colour, Qt::white, 0.18));
            g.setColorAt(1, deep);
        } else {
            // Unlit faces use these fixed dark tones in all games; only the base below still takes
            // the game's deep colour.
            g.setColorAt(0, QColor(0x2A, 0x27, 0x4C));
            g.setColorAt(1, QColor(0x1E, 0x1B, 0x3A));
        }
        p.setBrush(g);
        // Set after the base, which has its own faint alpha; the face, rim and letter are faded
        // together from here on.
        p.setOpacity(faint ? 0.55 : 1);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(QPen(alpha(Qt::white, lit ? 0.35 : 0.12), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by one pixel with the radius reduced by one, so the rim follows the corner of the
        // face.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        if (!letter.isEmpty()) {
            // As large as the tile's height allows, smaller where a word would run past its sides.
            double px = std::min(r.height(), 90.0) * 0.52;
            while (px > 8 && QFontMetricsF(font(px)).horizontalAdvance(letter) > r.width() * 0.78) px -= 1;
            p.setFont(font(px));
            p.setPen(lit ? QColor(Qt::white) : alpha(Qt::white, 0.75));
            // On a tall tile the letter goes near the top, like a playing card's. A 104 by 150
            // tile qualifies, as 150 is over 145.6, while 86 by 100 stays centred.
            const QRectF box = r.height() > 1.4 * r.width() ? QRectF(r.left(), r.top() + 6, r.width(), r.width() * 0.8) : r;
            // Raising only the top edge by 6% lifts the centred letter by half of that: 2.4 pixels
            // on an 80-pixel tile.
            p.drawText(box.adjusted(0, -box.height() * 0.06, 0, 0), Qt::AlignCenter, letter);
        }
        // The painter is shared, so a faint tile would otherwise fade what is drawn next.
        p.setOpacity(1);
    }
    // Strokes the path twice: a halo 2.4 times as wide at 35% alpha, then the solid core on top.
    // The list must hold at least one point.
    void line(const QList<QPointF>& points, double width, QColor c) {
        QPainterPath path;
        path.moveTo(points.first());
        for (int i = 1; i < points.size(); ++i) path.lineTo(points.at(i));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(c, 0.35), width * 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    void arrow(QPointF from, QPointF to, double width, QColor c) {
        line({from, to}, width, c);
        const QPointF d = to - from;
        const double len = std::hypot(d.x(), d.y());
        // u points along the arrow and n across it. The two ends must differ, or the length
        // divided by is zero.
        const QPointF u = d / len, n(-u.y(), u.x());
        // The head's ends lie 18 pixels back from the tip and 12 to each side. For a tip at 65,180
        // pointing left they are 83,168 and 83,192.
        line({to - u * 18 + n * 12, to, to - u * 18 - n * 12}, width, c);
    }
};

void crossword(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const double s = 58, x0 = 95, y0 = 40;
    // "كتاب" across, read from the right; "قلب" down, ending on its last letter.
    const QString across = QStringLiteral("كتاب");
    // The column runs backwards so that the first letter is rightmost: with a step of 64, letter 0
    // is at x = 351 and letter 3 at 159.
    for (int i = 0; i < 4; ++i) a.tile(QRectF(x0 + (4 - i) * (s + 6), y0 + 2 * (s + 6), s, s), across.mid(i, 1), 12);
    // Column 1, also x = 159, is where the last letter of the across word sits. The down word
    // therefore needs only two tiles of its own, in the rows above.
    const double cx = x0 + 1 * (s + 6);
    a.tile(QRectF(cx, y0, s, s), QStringLiteral("ق"), 12, false);
    a.tile(QRectF(cx, y0 + (s + 6), s, s), QStringLiteral("ل"), 12, false);
    a.tile(QRectF(cx, y0 + 3 * (s + 6), s, s), QString(), 12, false, true);
    a.tile(QRectF(x0 + 4 * (s + 6), y0 + 3 * (s + 6), s, s), QString(), 12, false, true);
    a.tile(QRectF(x0 + 4 * (s + 6), y0 + 1 * (s + 6), s, s), QString(), 12, false, true);
}

void wheel(Art& a) {
    const QPointF c(W / 2.0, H / 2.0);
    a.glow(c, 190);
    a.p.setPen(QPen(alpha(a.colour, 0.55), 3));
    a.p.setBrush(alpha(a.colour, 0.10));
    a.p.drawEllipse(c, 140, 140);
    const QString letters = QStringLiteral("كتبعلمرح");
    QList<QPointF> spots;
    for (int i = 0; i < 7; ++i) {
        // Starts at the top and goes clockwise, since y grows downwards.
        const double ang = -M_PI / 2 + i * 2 * M_PI / 7;
        spots << c + QPointF(110 * std::cos(ang), 110 * std::sin(ang));
    }
    // Drawn before the tiles, which then cover its corners. The three indices must match those lit
    // in the next loop.
    a.line({spots.at(0), spots.at(2), spots.at(5)}, 7, QColor(0xFF, 0xD1, 0x66));
    // A radius of half the side makes the tile a circle. Centres 110 from the middle plus 30 reach
    // the ring of 140 exactly.
    for (int i = 0; i < 7; ++i) a.tile(QRectF(spots.at(i) - QPointF(30, 30), QSizeF(60, 60)), letters.mid(i, 1), 30, i == 0 || i == 2 || i == 5);
}

void grid(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const double s = 62, gap = 10, x0 = (W - 4 * s - 3 * gap) / 2, y0 = (H - 4 * s - 3 * gap) / 2;
    const QString letters = QStringLiteral("سكتبعلمرحنقدفصهو");
    // Maps an index to its cell's centre with columns counted from the right: index 1 is at
    // 276,72, index 6 at 204,144 and index 11 at 132,216, a diagonal down to the left.
    auto centre = [&](int i) { return QPointF(x0 + (3 - i % 4) * (s + gap) + s / 2, y0 + (i / 4) * (s + gap) + s / 2); };
    const QList<int> path{1, 6, 11};
    for (int i = 0; i < 16; ++i) a.tile(QRectF(centre(i) - QPointF(s / 2, s / 2), QSizeF(s, s)), letters.mid(i, 1), 14, path.contains(i));
    a.line({centre(1), centre(6), centre(11)}, 6, QColor(0xFF, 0xD1, 0x66));
    // The chosen tiles are drawn again, 12 pixels smaller, over the line that would otherwise
    // cross their letters.
    for (int i : path) a.tile(QRectF(centre(i) - QPointF(s / 2 - 6, s / 2 - 6), QSizeF(s - 12, s - 12)), letters.mid(i, 1), 12);
}

void matrix(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const double s = 82, gap = 12, x0 = (W - 3 * s - 2 * gap) / 2, y0 = (H - 3 * s - 2 * gap) / 2;
    const QString letters = QStringLiteral("كتبعلمرحم");
    for (int i = 0; i < 9; ++i) {
        const QRectF r(x0 + (2 - i % 3) * (s + gap), y0 + (i / 3) * (s + gap), s, s);
        // The middle row alone stays unlit; the arrow beside it is level with its centre, at y =
        // 180.
        a.tile(r, letters.mid(i, 1), 18, i / 3 != 1);
    }
    a.arrow({x0 - 4, y0 + 1.5 * s + gap}, {x0 - 40, y0 + 1.5 * s + gap}, 5, QColor(0xFF, 0xD1, 0x66));
}

void builder(Art& a) {
    a.glow({W / 2.0, H / 2.0 + 30}, 200);
    const double w = 110, h = 70;
    a.tile(QRectF(W / 2.0 - w * 1.5 - 8, 230, w, h), QStringLiteral("ر"), 14);
    a.tile(QRectF(W / 2.0 - w / 2, 230, w, h), QStringLiteral("ح"), 14);
    a.tile(QRectF(W / 2.0 + w / 2 + 8, 230, w, h), QStringLiteral("م"), 14);
    // The two tiles of this row are centred over the gaps of the row below: 126 + 55 is 181,
    // midway between 177 and 185.
    a.tile(QRectF(W / 2.0 - w - 4, 148, w, h), QStringLiteral("ع"), 14, false);
    a.tile(QRectF(W / 2.0 + 4, 148, w, h), QStringLiteral("ل"), 14, false);
    a.tile(QRectF(W / 2.0 - w / 2, 50, w, h), QStringLiteral("م"), 14, false, true);
}

void cards(Art& a) {
    // The pivot of the fan lies 40 pixels below the canvas. Turning about it spreads the cards
    // from -24 to 24 degrees, with the upright one between y = 70 and 220.
    const QPointF base(W / 2.0, H + 40);
    a.glow({W / 2.0, H / 2.0}, 200);
    const QString letters = QStringLiteral("قرأ");
    for (int i = 0; i < 5; ++i) {
        // Saved and restored for each card, as the move and the turn would otherwise add up from
        // one card to the next.
        a.p.save();
        a.p.translate(base);
        a.p.rotate(-24 + i * 12);
        a.tile(QRectF(-52, -330, 104, 150), i >= 1 && i <= 3 ? letters.mid(i - 1, 1) : QString(), 16, i >= 1 && i <= 3);
        a.p.restore();
    }
}

void anagram(Art& a) {
    const QPointF c(W / 2.0, H / 2.0);
    a.glow(c, 200);
    a.p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        // Set again for each arc because the arrow head drawn by line leaves another pen behind.
        a.p.setPen(QPen(alpha(QColor(0xFF, 0xD1, 0x66), 0.9), 6, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(c.x() - 150, c.y() - 120, 300, 240);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: the two
        // run from 20 to 140 and from 200 to 320 degrees.
        a.p.drawArc(ring, (k == 0 ? 20 : 200) * 16, 120 * 16);
        const double ang = qDegreesToRadians(k == 0 ? 140.0 : 320.0);
        // The end of the arc, where the head belongs. The sine is subtracted because arc angles
        // turn upwards while y grows downwards.
        const QPointF tip(c.x() + 150 * std::cos(ang), c.y() - 120 * std::sin(ang));
        const QPointF back = tip + QPointF(k == 0 ? 22 : -22, k == 0 ? -6 : 6);
        a.line({back + QPointF(0, k == 0 ? -14 : 14), tip, back + QPointF(k == 0 ? 14 : -14, k == 0 ? 10 : -10)}, 5,
               QColor(0xFF, 0xD1, 0x66));
    }
    const QString letters = QStringLiteral("علم");
    for (int i = 0; i < 3; ++i) a.tile(QRectF(c.x() + 60 - i * 90 - 40, c.y() - 40, 80, 80), letters.mid(i, 1), 18);
}

void letterSwap(Art& a) {
    const QPointF c(W / 2.0, H / 2.0);
    a.glow(c, 200);
    a.tile(QRectF(c.x() + 70, c.y() - 90, 80, 80), QStringLiteral("ك"), 18, false);
    a.tile(QRectF(c.x() - 40, c.y() - 90, 80, 80), QStringLiteral("ت"), 18, true);
    a.tile(QRectF(c.x() - 150, c.y() - 90, 80, 80), QStringLiteral("ب"), 18, false);
    a.tile(QRectF(c.x() - 40, c.y() + 50, 80, 80), QStringLiteral("ت"), 18, false, true);
    // Two opposite arrows, 30 pixels either side of the middle, run in the gap between the lit
    // tile and the faint one below it.
    a.arrow({c.x() + 30, c.y() + 20}, {c.x() + 30, c.y() - 2}, 5, QColor(0xFF, 0xD1, 0x66));
    a.arrow({c.x() - 30, c.y() - 2}, {c.x() - 30, c.y() + 40}, 5, QColor(0xFF, 0xD1, 0x66));
}

void seek(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const double s = 50, gap = 8, x0 = 60, y0 = 40;
    const QString letters = QStringLiteral("سكتبعلمرحنقدفصهوزجطي");
    for (int i = 0; i < 20; ++i) {
        const QRectF r(x0 + (4 - i % 5) * (s + gap), y0 + (i / 5) * (s + gap), s, s);
        // Indices 6 to 8 are the three middle cells of the second row; the others are both unlit
        // and faint.
        a.tile(r, letters.mid(i, 1), 10, i == 6 || i == 7 || i == 8, !(i == 6 || i == 7 || i == 8));
    }
    // The centre of cell 7, the middle one of the lit three. They span 166 by 50 pixels, so their
    // corners are about 87 from here and fit inside the radius of 96.
    const QPointF lens(x0 + 2 * (s + gap) + s / 2, y0 + (s + gap) + s / 2);
    a.p.setBrush(alpha(Qt::white, 0.08));
    a.p.setPen(QPen(QColor(0xFF, 0xD1, 0x66), 9));
    a.p.drawEllipse(lens, 96, 96);
    a.line({lens + QPointF(70, 70), lens + QPointF(130, 130)}, 16, QColor(0xFF, 0xD1, 0x66));
}

void memory(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const double w = 86, h = 100, gap = 14, x0 = (W - 4 * w - 3 * gap) / 2, y0 = (H - 2 * h - gap) / 2;
    for (int i = 0; i < 8; ++i) {
        const QRectF r(x0 + (i % 4) * (w + gap), y0 + (i / 4) * (h + gap), w, h);
        if (i == 1) a.tile(r, QStringLiteral("علم"), 14);
        else if (i == 6) a.tile(r, QStringLiteral("✓"), 14);
        else {
            // A card lying face down: no letter, only a ring in the middle.
            a.tile(r, QString(), 14, false);
            a.p.setPen(QPen(alpha(a.colour, 0.6), 2));
            a.p.setBrush(Qt::NoBrush);
            a.p.drawEllipse(r.center(), 14, 14);
        }
    }
}

void odd(Art& a) {
    a.glow({W / 2.0, H / 2.0}, 200);
    const QStringList roots{QStringLiteral("ك ت ب"), QStringLiteral("ق ر أ"), QStringLiteral("س م ع"), QStringLiteral("د ر س")};
    for (int i = 0; i < 4; ++i) {
        const QRectF r(70 + (i % 2) * 180, 60 + (i / 2) * 130, 160, 100);
        // The tile gets no letter because the text is drawn here instead, at one fixed size for
        // all four and in its own colour.
        a.tile(r, QString(), 18, i != 2);
        a.p.setFont(a.font(34));
        a.p.setPen(i == 2 ? QColor(0xFF, 0xD1, 0x66) : QColor(Qt::white));
        a.p.drawText(r.adjusted(0, -6, 0, 0), Qt::AlignCenter, roots.at(i));
    }
    a.p.setPen(QPen(QColor(0xFF, 0xD1, 0x66), 5));
    a.p.setBrush(Qt::NoBrush);
    // The rect of tile 2, at 70,190 and 160 by 100, grown by 8 on each side. Move the two
    // together.
    a.p.drawRoundedRect(QRectF(62, 182, 176, 116), 22, 22);
}

void guess(Art& a) {
    const QPointF c(W / 2.0, H / 2.0);
    a.glow(c, 200);
    a.p.save();
    // From here the coordinates count from the canvas centre, so the card and both texts tilt as
    // one.
    a.p.translate(c);
    a.p.rotate(-6);
    a.tile(QRectF(-120, -130, 240, 260), QString(), 26);
    a.p.setFont(a.font(64));
    a.p.setPen(Qt::white);
    a.p.drawText(QRectF(-120, -110, 240, 120), Qt::AlignCenter, QStringLiteral("ص ب ر"));
    a.p.setFont(a.font(90));
    a.p.setPen(QColor(0xFF, 0xD1, 0x66));
    a.p.drawText(QRectF(-120, 0, 240, 120), Qt::AlignCenter, QStringLiteral("؟"));
    a.p.restore();
}

void quranic(Art& a) {
    const QPointF c(W / 2.0, H / 2.0);
    a.glow(c, 200);
    a.tile(QRectF(40, 210, 150, 110), QStringLiteral("نعم"), 18);
    a.tile(QRectF(290, 210, 150, 110), QStringLiteral("لا"), 18, false);
    a.tile(QRectF(c.x() - 60, 40, 120, 100), QStringLiteral("هدى"), 16);
    // The arrows start just under the upper tile's lip, at 148, and stop 12 pixels above the lower
    // tiles. The bright one leads to the lit tile.
    a.arrow({c.x() - 30, 150}, {150, 198}, 5, QColor(0xFF, 0xD1, 0x66));
    a.arrow({c.x() + 30, 150}, {330, 198}, 5, alpha(Qt::white, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before fonts are loaded or text is drawn.
    QGuiApplication app(argc, argv);
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    // The name is taken from the font file itself. With no family found, value(0) gives an empty
    // name instead of reading past the end of the list.
    family = QFontDatabase::applicationFontFamilies(id).value(0);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    struct Entry {
        const char* id;
        QRgb colour, deep;
        std::function<void(Art&)> draw;
    };
    // A new game needs a scene function and a row here. The id becomes the file name, and the
    // colours are written as alpha, red, green, blue.
    const Entry entries[] = {
        {"crossword", 0xFFE8B23F, 0xFFA97A15, crossword},   {"word_wheel", 0xFF7B6FC4, 0xFF55489C, wheel},
        {"root_grid", 0xFF33C79E, 0xFF1E8F73, grid},         {"letter_matrix", 0xFF4079B5, 0xFF2C5684, matrix},
        {"root_builder", 0xFFA06AE8, 0xFF6E3BB0, builder},   {"letter_cards", 0xFFE8913F, 0xFFB0651F, cards},
        {"anagram", 0xFFE85D7A, 0xFFC13E5B, anagram},        {"letter_swap", 0xFF4A9FD8, 0xFF2C6FA8, letterSwap},
        {"root_seek", 0xFF7CBF3F, 0xFF4E8C24, seek},         {"memory_pairs", 0xFFB265D8, 0xFF8B3FB8, memory},
        {"odd_one_out", 0xFFE09A33, 0xFFB86E12, odd},        {"guess_root", 0xFFF2603F, 0xFFB33520, guess},
        {"quranic_sort", 0xFF3FA9A5, 0xFF1F7A78, quranic},
    };
    for (const Entry& e : entries) {
        // A new image and painter for each entry keep one scene's pen, font or opacity from
        // reaching the next.
        QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before painting.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Concerns text only; the scenes mirror their tile columns themselves.
        p.setLayoutDirection(Qt::RightToLeft);
        Art art{p, QColor::fromRgba(e.colour), QColor::fromRgba(e.deep)};
        e.draw(art);
        // Painting is finished before the image is written out.
        p.end();
        img.save(out.filePath(QString::fromLatin1(e.id) + QStringLiteral(".png")));
    }
    return 0;
}
