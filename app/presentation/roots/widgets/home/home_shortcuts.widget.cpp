/*
 * Builds the two shortcut sections of the roots home, one for the Quran and one for learning, each
 * a gradient hero above a grid of small tiles. HomeShortcutColumns looks up the services, creates
 * heroes and tiles with their actions, and passes them to a HomeSectionColumn, which adopts and
 * arranges them. Heroes draw from a HomeHeroData value made by two builder functions; setData
 * replaces it and refills the bar when progress moved. Change signals from the services push new
 * data into the Quran hero and refresh the revision tile. Surfaces are painted by the sections,
 * and their shadows by the row around them.
 */
#include "app/presentation/roots/widgets/home/home_shortcuts.widget.h"

#include "app/presentation/revision/revision.open.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/revision.service.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <QtMath>

#include <cmath>

namespace app {

namespace {

// The sections.
constexpr int kSide = 16;
// Gradient ends of the heroes. The learning hero has only its far end here, because its near end
// is the theme's primary colour.
constexpr QRgb kQuranFrom = 0xFF0E5A66, kQuranTo = 0xFF279A54, kLearningTo = 0xFF189BE8;
// The section card.
constexpr double kHomeShortcutsCardRadius = 20, kBorderDark = 0.07, kBorderLight = 0.70;
// The blur also serves as the bottom margin of the row, so a larger blur makes the row taller as
// well.
constexpr double kShadowDark = 0.30, kShadowLight = 0.07, kShadowDy = 6, kShadowBlur = 20;
// Opacity of the section surface over the page backdrop, lower in the dark theme.
constexpr double kSurfaceDark = 0.72, kSurfaceLight = 0.94;
// Room around the tile grid, inside the section card and below its hero.
constexpr QMargins kTilesMargins{11, 2, 11, 3};
constexpr double kLineAlpha = 0.07;
// Kept clear at both ends of a vertical line, so it does not touch the horizontal lines between
// rows.
constexpr int kCellLineInset = 8;
// The shortcut tile.
constexpr int kTileSide = 1, kTileVertical = 9, kChip = 28, kTileIcon = 14, kTileGap = 8, kChevronGap = 4, kChevron = 14;
// The subtitle's line height is its size times kSubtitleLine, 13 px here. The tile's sizeHint and
// paintEvent both use that product rather than font metrics.
constexpr double kHomeShortcutsChipRadius = 9, kChipDark = 0.18, kChipLight = 0.11, kHomeShortcutsTitleSize = 12.5, kSubtitleSize = 10, kSubtitleLine = 1.3;
constexpr double kChevronAlpha = 0.55, kTileInkRadius = 12;
// The hero.
constexpr double kFromDarkMix = 0.16, kToDarkMix = 0.30, kToLightMix = 0.08;
// QMargins names its fields left, top, right and bottom, but these hold start and end. In the
// right-to-left layout, paintEvent therefore takes right() for the left edge and left() for the
// right one.
constexpr QMargins kHeroPadding{13, 14, 13, 13};  // start, top, end, bottom
// sizeHint adds these up and paintEvent steps down by the same ones, so a new gap has to go into
// both or the last row will no longer fit.
constexpr int kHeroLead = 8, kHeroTitleGap = 5, kHeroBarGap = 5, kHeroLineGap = 9, kHeroCircle = 22, kHeroChevron = 13;
constexpr double kHeroTitle = 15, kHeroLine = 10, kHeroCta = 9.5, kHeroTextAlpha = 0.90, kHeroCircleAlpha = 0.24;
// White laid over the whole hero, the stronger one while pressed and the weaker one while hovered.
constexpr double kHeroSplash = 0.14, kHeroHighlight = 0.06;
// The hero bar.
constexpr double kBarHeight = 4, kBarTrackAlpha = 0.28;
// The marks.
constexpr double kLettersAlpha = 0.15;
// A decorative glyph: its UTF-8 text, font size and tilt. The angle is in radians and is converted
// for QPainter, so -0.17 is a tilt of about 9.7 degrees counter-clockwise.
struct Letter {
    const char* text;
    double size, angle;
};
constexpr Letter kJeem{"ج", 48, -0.17}, kThal{"ذ", 34, 0.12}, kRa{"ر", 42, -0.09};
// The silhouette's box starts 22 px beyond the left edge and reaches 8 px past the top and bottom;
// the hero's clip cuts off whatever lies outside.
constexpr double kSilhouetteWidth = 118, kSilhouetteBeyond = 22, kSilhouetteOver = 8, kSilhouetteAlpha = 0.13;

// Clamps the alpha to 0 to 1 before it reaches setAlphaF, and works on a copy so the theme's
// colour is untouched.
QColor homeShortcutsAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

// Secondary text colour, with the main text colour as the fallback for a theme that leaves
// onSurfaceVariant unset.
QColor homeShortcutsMuted(const ThemeData& t) {
    return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
}

// Mixed with black by t.
QColor darker(const QColor& c, double t) { return lerpColor(c, QColor(Qt::black), t); }

// A hairline across (k rows apart) or down (between cells), in the text colour at 7%.
// The lines between rows, and between the cells of a row (those kept clear at both ends).
QWidget* shortcutsHairline(Qt::Orientation o, QWidget* parent) {
    // The colour is given as a function of the theme, not as a value, so the line is not tied to
    // the theme in force when it was built.
    Hairline::Look look{.alpha = kLineAlpha};
    if (o == Qt::Vertical) look.inset = QMarginsF(0, kCellLineInset, 0, kCellLineInset);
    return new Hairline(o, [](const ThemeData& t) { return t.colorScheme.onSurface; }, look, parent);
}

}  // namespace

// Turns the bookmarked page into the hero's texts and bar. Without a bookmark it invites the
// reader to the first page and leaves progress at its default; the action is the same in both
// cases.
HomeHeroData quranHeroData(std::optional<int> page) {
    HomeHeroData d;
    d.title = QStringLiteral("القرآن الكريم");
    if (page) {
        // The 100.0 makes this a floating-point division, which is then rounded to a whole
        // percent. A page at half of kPageCount reads as 50%, and at one eighth, 12.5 rounds up to
        // 13.
        const long q = std::lround(*page * 100.0 / quran::kPageCount);
        d.line = QStringLiteral("صفحة ") + QString::number(*page) + QStringLiteral(" · أنجزت ") + QString::number(q) + "%";
        // The bar needs a share from 0 to 1, so a page outside the range is clamped here.
        d.progress = std::clamp(double(*page) / quran::kPageCount, 0.0, 1.0);
        d.callToAction = QStringLiteral("لنقرأ معاً");
    } else {
        d.line = QStringLiteral("الصفحة الأولى تنتظرك");
        d.callToAction = QStringLiteral("لنبدأ معاً");
    }
    d.action = [] { showKhatmaSheet(); };
    return d;
}

// Describes how far the learned count has come within its level. At the top level the line says
// that all levels are complete, since there is no next one to count towards.
HomeHeroData learningHeroData(int learnedCount) {
    const LevelProgressInfo info = LearningLevelProgression::getProgressInfo(learnedCount);
    HomeHeroData d;
    d.title = QStringLiteral("التعلّم");
    d.line = info.isTop ? QStringLiteral("أتممتَ كل المستويات")
                        : QStringLiteral("بقي ") + QString::number(info.rootsNeeded) + QStringLiteral(" للمستوى التالي");
    // Keeps the bar within its track whatever fraction the progression returns.
    d.progress = std::clamp(info.fraction, 0.0, 1.0);
    d.callToAction = QStringLiteral("لنتعلّم معًا");
    d.action = [] {
        // Opening returns a task; detach starts it, because the action itself returns nothing to
        // wait on.
        platform::detach(openPlanLearning());
    };
    return d;
}

// The click handler looks up data_.action at each tap, so data set later brings its own action
// without a new connection. The first data goes through setData as well, which gives the tile its
// name, height and first fill.
HomeHeroTile::HomeHeroTile(HomeHeroData data, ColourOf from, QRgb to, HomeHeroMark mark, QWidget* parent)
    : QAbstractButton(parent), from_(std::move(from)), to_(to), mark_(mark) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A hero without an action simply ignores the tap.
        if (data_.action) data_.action();
    });
    setData(std::move(data));
    onThemeChanged(this);
}

// Replaces everything the hero shows. Texts, action and spoken name change on each call, while the
// bar is run again only for a new progress value, so a change of text alone does not replay the
// fill.
void HomeHeroTile::setData(HomeHeroData data) {
    // The bar fills when first shown and again only when its progress moves.
    const bool moved = !animated_ || data.progress != data_.progress;
    // Set after the comparison above, which relies on it to let the first call through even when
    // progress equals the default. That comparison must also come before data_ is overwritten.
    animated_ = true;
    data_ = std::move(data);
    setAccessibleName(data_.title + QStringLiteral("، ") + data_.line + QStringLiteral("، ") + data_.callToAction);
    // The height depends on the fonts and constants, not on the texts, so heroes with different
    // data come out equally tall and their grids start at the same level.
    setFixedHeight(sizeHint().height());
    if (moved) animateBar();
    update();
}

// Fills the bar from empty to the target each time, not from where it stood: a move from 0.30 to
// 0.31 runs through the whole length again.
void HomeHeroTile::animateBar() {
    const double target = std::clamp(data_.progress, 0.0, 1.0);
    if (AppTheme::instance().reduceMotion.peek()) {
        // A fill still running would go on writing bar_ over the final value, so it is stopped
        // first. No update is needed here because setData asks for one afterwards.
        barRunner_.stop();
        bar_ = target;
        return;
    }
    // bar_ holds the moving value that is painted, while data_.progress keeps the target.
    barRunner_.run(platform::Tween{0, target, kBarMs, platform::Curves::easeOutCubic}, [this](double v) {
        bar_ = v;
        update();
    });
}

// The fixed parts add up to 80 px: padding 14 and 13, lead 8, gaps 5, 5 and 9, bar 4 and circle
// 22. With a title of 19 px and a line of 13 px the hero is 112 px tall. Font heights are rounded
// up so the text is never short of room.
QSize HomeHeroTile::sizeHint() const {
    const double title = QFontMetricsF(themeFont(this, kHeroTitle, 800)).height();
    const double line = QFontMetricsF(themeFont(this, kHeroLine, 500)).height();
    const int h = kHeroPadding.top() + kHeroLead + int(std::ceil(title)) + kHeroTitleGap + int(kBarHeight) + kHeroBarGap +
                  int(std::ceil(line)) + kHeroLineGap + kHeroCircle + kHeroPadding.bottom();
    return {200, h};
}

// Paints from back to front: clip, gradient, mark, press or hover ink, then title, bar, line and
// call to action. The mark has to come before the ink and texts, or it would lie over them.
void HomeHeroTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    // The section card clips its content to its corners; the hero is its top.
    QPainterPath clip;
    // Starts at the bottom left and goes clockwise. Only the top corners are rounded, with the
    // section card's radius, because the tile grid continues straight below the bottom edge.
    clip.moveTo(r.left(), r.bottom());
    clip.lineTo(r.left(), r.top() + kHomeShortcutsCardRadius);
    clip.arcTo(QRectF(r.left(), r.top(), 2 * kHomeShortcutsCardRadius, 2 * kHomeShortcutsCardRadius), 180, -90);
    clip.lineTo(r.right() - kHomeShortcutsCardRadius, r.top());
    clip.arcTo(QRectF(r.right() - 2 * kHomeShortcutsCardRadius, r.top(), 2 * kHomeShortcutsCardRadius, 2 * kHomeShortcutsCardRadius), 90, -90);
    clip.lineTo(r.right(), r.bottom());
    clip.closeSubpath();
    p.setClipPath(clip);

    // The gradient from the top start corner (right) to the bottom end corner.
    const QColor a = dark ? darker(from_(t), kFromDarkMix) : from_(t);
    // The far colour is darkened in both themes, by 30% in the dark one and 8% in the light one.
    const QColor b = darker(QColor::fromRgba(to_), dark ? kToDarkMix : kToLightMix);
    QLinearGradient g(r.topRight(), r.bottomLeft());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(r, g);

    // The mark, allowed past the edges (the tile clips it).
    if (mark_ == HomeHeroMark::rootLetters) {
        // Draws one tilted letter. The placing function receives the letter's box size and returns
        // its rectangle, so a letter can be anchored to the bottom of the hero without knowing its
        // height beforehand.
        auto letter = [&](const Letter& l, auto place) {
            QFont f = themeFont(this, l.size, 900);
            const QFontMetricsF m(f);
            const QString text = QString::fromUtf8(l.text);
            const QSizeF box(m.horizontalAdvance(text), l.size);  // line height 1.0
            const QRectF at = place(box);
            // Moving the origin to the centre of the box makes the letter turn about its own
            // middle. The save and restore around it keep the shift and tilt from carrying over to
            // the next letter.
            p.save();
            p.translate(at.center());
            p.rotate(qRadiansToDegrees(l.angle));
            p.setFont(f);
            p.setPen(homeShortcutsAlpha(Qt::white, kLettersAlpha));
            drawPageText(p, QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), Qt::AlignCenter, text, layoutDirection());
            p.restore();
        };
        // The end edge is the left in a right-to-left layout.
        letter(kJeem, [&](QSizeF s) { return QRectF(QPointF(-4, -12), s); });
        // Measured up from the bottom: in a hero 112 px tall, this 34 px letter starts at 112 - 30
        // - 34 = 48.
        letter(kThal, [&](QSizeF s) { return QRectF(QPointF(40, r.height() - 30 - s.height()), s); });
        letter(kRa, [&](QSizeF s) { return QRectF(QPointF(4, r.height() - 8 - s.height()), s); });
    } else {
        // In a hero 112 px tall the box is 118 by 128, so the square icon is 118 wide, running
        // from -22 to 96 across and from -3 to 115 down.
        const QRectF box(-kSilhouetteBeyond, -kSilhouetteOver, kSilhouetteWidth, r.height() + 2 * kSilhouetteOver);
        const double side = std::min(box.width(), box.height());
        const QRectF fit(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        platform::SvgIcon::paint(p, assetPath(QStringLiteral("assets/icons/quran_icon.svg")), homeShortcutsAlpha(Qt::white, kSilhouetteAlpha), fit);
    }

    // The ink.
    if (isDown()) p.fillRect(r, homeShortcutsAlpha(Qt::white, kHeroSplash));
    else if (underMouse()) p.fillRect(r, homeShortcutsAlpha(Qt::white, kHeroHighlight));

    // The content, start-aligned (right).
    const double left = kHeroPadding.right(), right = r.width() - kHeroPadding.left(), w = right - left;
    double y = kHeroPadding.top() + kHeroLead;
    const QFont tf = themeFont(this, kHeroTitle, 800);
    const double th = QFontMetricsF(tf).height();
    p.setFont(tf);
    p.setPen(Qt::white);
    // Elided to the content width, so a long title ends in an ellipsis instead of running into the
    // padding.
    drawPageText(p, QRectF(left, y, w, th), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(tf).elidedText(data_.title, Qt::ElideRight, w), layoutDirection());
    y += th + kHeroTitleGap;
    // The bar, from the start side.
    p.setPen(Qt::NoPen);
    p.setBrush(homeShortcutsAlpha(Qt::white, kBarTrackAlpha));
    p.drawRoundedRect(QRectF(left, y, w, kBarHeight), kBarHeight / 2, kBarHeight / 2);
    // The fill is anchored at the right edge and grows to the left: with a width of 174, a value
    // of 0.25 paints the last 43.5 px. At 0 nothing is drawn over the track.
    if (bar_ > 0) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(right - w * bar_, y, w * bar_, kBarHeight), kBarHeight / 2, kBarHeight / 2);
    }
    y += kBarHeight + kHeroBarGap;
    const QFont lf = themeFont(this, kHeroLine, 500);
    const double lh = QFontMetricsF(lf).height();
    p.setFont(lf);
    p.setPen(homeShortcutsAlpha(Qt::white, kHeroTextAlpha));
    drawPageText(p, QRectF(left, y, w, lh), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(lf).elidedText(data_.line, Qt::ElideRight, w), layoutDirection());
    y += lh + kHeroLineGap;
    const QFont cf = themeFont(this, kHeroCta, 800);
    p.setFont(cf);
    // The text starts 6 px after the circle, which sits at the left end of the row. The pen is
    // still the one set for the line above, so this text shares its 90% white.
    drawPageText(p, QRectF(left + kHeroCircle + 6, y, w - kHeroCircle - 6, kHeroCircle), Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetricsF(cf).elidedText(data_.callToAction, Qt::ElideRight, w - kHeroCircle - 6), layoutDirection());
    const QRectF circle(left, y, kHeroCircle, kHeroCircle);
    p.setPen(Qt::NoPen);
    p.setBrush(homeShortcutsAlpha(Qt::white, kHeroCircleAlpha));
    p.drawEllipse(circle);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-left")), Qt::white,
                             QRectF(circle.center().x() - kHeroChevron / 2.0, circle.center().y() - kHeroChevron / 2.0, kHeroChevron, kHeroChevron));
}

// The accent comes as a function and is asked for at each paint, so the tile takes the current
// theme's colour. refresh() runs here to fill the subtitle and spoken name before the tile is
// first shown.
HomeShortcutTile::HomeShortcutTile(HomeShortcutItem item, std::function<QColor()> accent, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), accent_(std::move(accent)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An item without an action leaves the tap without effect.
        if (item_.action) item_.action();
    });
    refresh();
    setFixedHeight(sizeHint().height());
    onThemeChanged(this);
}

// Fetches the subtitle anew, preferring the live function to the fixed text, and keeps the spoken
// name in step with it. It serves as the slot for change signals, and the tile's height stays as
// it was since it does not depend on the text.
void HomeShortcutTile::refresh() {
    subtitle_ = item_.liveSubtitle ? item_.liveSubtitle() : item_.subtitle;
    setAccessibleName(item_.title + QStringLiteral("، ") + subtitle_);
    update();
}

// The taller of the chip and the two text lines, plus the padding. With a 16 px title the text
// needs 16 + 1 + 13 = 30, more than the 28 px chip, so the tile is 48 px tall.
QSize HomeShortcutTile::sizeHint() const {
    const double title = QFontMetricsF(themeFont(this, kHomeShortcutsTitleSize, 800)).height();
    const double sub = kSubtitleSize * kSubtitleLine;
    return {200, kTileVertical * 2 + int(std::ceil(std::max<double>(kChip, title + 1 + sub)))};
}

// Lays out from both ends inwards: the chip with its icon at the right, the chevron at the left,
// and the two lines in what remains between them.
void HomeShortcutTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    const QColor accent = accent_();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    // The wash is drawn first, under chip and texts, in the tile's own accent; pressed is twice as
    // strong as hovered.
    if (isDown() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(homeShortcutsAlpha(accent, isDown() ? 0.10 : 0.05));
        p.drawRoundedRect(r, kTileInkRadius, kTileInkRadius);
    }
    // Right to left: the chip at the right, the chevron at the left.
    const double right = r.width() - kTileSide, left = kTileSide;
    const QRectF chip(right - kChip, (r.height() - kChip) / 2, kChip, kChip);
    p.setPen(Qt::NoPen);
    p.setBrush(homeShortcutsAlpha(accent, dark ? kChipDark : kChipLight));
    p.drawRoundedRect(chip, kHomeShortcutsChipRadius, kHomeShortcutsChipRadius);
    platform::SvgIcon::paint(p, appIconPath(item_.icon), accent,
                             QRectF(chip.center().x() - kTileIcon / 2.0, chip.center().y() - kTileIcon / 2.0, kTileIcon, kTileIcon));
    const QRectF chevron(left, (r.height() - kChevron) / 2, kChevron, kChevron);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-left")), homeShortcutsAlpha(homeShortcutsMuted(t), kChevronAlpha), chevron);

    // Chip, chevron, gaps and sides take 56 px, so a 200 px tile leaves 144 px for text. A tile
    // narrower than that would give a negative width, which is held at 0.
    const double textRight = chip.left() - kTileGap, textLeft = chevron.right() + kChevronGap, w = std::max(0.0, textRight - textLeft);
    const QFont tf = themeFont(this, kHomeShortcutsTitleSize, 800), sf = themeFont(this, kSubtitleSize, 500);
    // Must be the same line height as in sizeHint, or the block would no longer be centred in the
    // height reserved for it.
    const double th = QFontMetricsF(tf).height(), sh = kSubtitleSize * kSubtitleLine;
    const double top = (r.height() - th - 1 - sh) / 2;
    p.setFont(tf);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(textLeft, top, w, th), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(tf).elidedText(item_.title, Qt::ElideRight, w), layoutDirection());
    p.setFont(sf);
    p.setPen(homeShortcutsMuted(t));
    drawPageText(p, QRectF(textLeft, top + th + 1, w, sh), Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(sf).elidedText(subtitle_, Qt::ElideRight, w), layoutDirection());
}

// Takes over the hero and tiles: each is given a parent inside this widget and is deleted with it,
// so callers pass non-null widgets and do not free them. Values of perRow below 1 are raised to 1,
// as the loop below steps by it and would never end at 0.
HomeSectionColumn::HomeSectionColumn(HomeHeroTile* hero, QList<HomeShortcutTile*> tiles, int perRow, QWidget* parent)
    : QWidget(parent), hero_(hero), tiles_(std::move(tiles)), perRow_(std::max(1, perRow)) {
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    hero_->setParent(this);
    col->addWidget(hero_);
    grid_ = new QWidget(this);
    auto* rows = cardColumn(grid_, kTilesMargins, 0);
    // One pass per row, i being its first tile. Three tiles at two per row give a row of tiles 0
    // and 1, a line across, then a row of tile 2 and an empty cell.
    for (int i = 0; i < tiles_.size(); i += perRow_) {
        if (i > 0) rows->addWidget(shortcutsHairline(Qt::Horizontal, grid_));
        // A single column needs no row widget, so the tiles go straight into the grid.
        if (perRow_ == 1) {
            tiles_[i]->setParent(grid_);
            rows->addWidget(tiles_[i]);
            continue;
        }
        auto* row = new QWidget(grid_);
        auto* cells = cardRow(row, {0, 0, 0, 0}, 0);
        for (int k = 0; k < perRow_; ++k) {
            if (k > 0) cells->addWidget(shortcutsHairline(Qt::Vertical, row));
            if (i + k < tiles_.size()) {
                tiles_[i + k]->setParent(row);
                // Equal stretch for each cell, the empty filler included, keeps the columns lined
                // up: a lone last tile stays half as wide as the grid instead of spreading across
                // it.
                cells->addWidget(tiles_[i + k], 1);
            } else {
                cells->addWidget(new QWidget(row), 1);  // the last chunk's empty cell
            }
        }
        rows->addWidget(row);
    }
    col->addWidget(grid_);
    // Takes up spare height, so a section next to a taller one keeps its hero and tiles at the
    // top.
    col->addStretch(1);
    onThemeChanged(this);
}

// Paints the translucent card behind the children. The hero covers its top and clips itself to the
// same radius, so the two corners have to be changed together.
void HomeSectionColumn::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(homeShortcutsAlpha(Qt::white, dark ? kBorderDark : kBorderLight), 1));
    p.setBrush(homeShortcutsAlpha(t.colorScheme.surface, dark ? kSurfaceDark : kSurfaceLight));
    p.drawRoundedRect(r, kHomeShortcutsCardRadius, kHomeShortcutsCardRadius);
}

// Assembles both sections. Heroes and tiles start without a parent and are adopted by the section
// they are passed to. learnedCount is read once, for the learning hero, whereas the Quran hero and
// the revision tile follow their services.
HomeShortcutColumns::HomeShortcutColumns(int learnedCount, int perRow, double gap, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("roots-home.shortcuts"));
    // The bottom room holds the cards' shadows, which this row paints.
    auto* row = cardRow(this, {kSide, 0, kSide, int(kShadowBlur)}, int(gap));

    auto* quranService = platform::tryFind<QuranService>();
    // Without the service there is no page, so the hero shows the first-page invitation and the
    // connection further down is skipped.
    const std::optional<int> page = quranService ? quranService->khatmaaBookmarkPage().peek() : std::nullopt;
    auto* quranHero = new HomeHeroTile(quranHeroData(page), [](const ThemeData&) { return QColor::fromRgba(kQuranFrom); }, kQuranTo,
                                       HomeHeroMark::quranSilhouette);
    // Captures this row, whose descendants the tiles are, so the pointer holds for as long as a
    // tile can paint.
    auto green = [this] { return AppTheme::of(this).appColors.success; };
    // The fields are icon, title, subtitle, action and live subtitle. The empty last one makes the
    // tile keep its fixed subtitle.
    QList<HomeShortcutTile*> quranTiles{
        new HomeShortcutTile({QStringLiteral("palette"), QStringLiteral("تلوين الكلمات"), QStringLiteral("ميّز الكلمات بمعانيها"),
                              [] {
                                  // Opens the mushaf with its colouring sheet already showing, by
                                  // way of the launch options.
                                  MushafLaunch launch;
                                  launch.openColoringSheet = true;
                                  shellPushMushaf(QStringLiteral("home_shortcut"), launch);
                              },
                              {}},
                             green),
        new HomeShortcutTile({QStringLiteral("mosque"), QStringLiteral("رفيق يومك"), QStringLiteral("مواقيت، أذكار، قبلة"),
                              [] {
                                  shellOpenToolsSection(ToolsSection::muslimTools);
                              },
                              {}},
                             green)};
    // The hero and tiles belong to the section from here on; both sections get the same perRow, so
    // their grids have the same shape.
    quran_ = new HomeSectionColumn(quranHero, quranTiles, perRow, this);
    quran_->setObjectName(QStringLiteral("roots-home.quran"));
    // The Quran hero follows the khatma bookmark on its own.
    if (quranService)
        connect(&quranService->khatmaaBookmarkPage(), &platform::RxBase::changed, quranHero, [quranHero, quranService] {
            quranHero->setData(quranHeroData(quranService->khatmaaBookmarkPage().peek()));
        });

    // Its near colour is read from the theme at each paint, unlike the Quran hero, whose function
    // ignores the theme and returns a constant.
    auto* learningHero = new HomeHeroTile(learningHeroData(learnedCount), [](const ThemeData& t) { return t.colorScheme.primary; },
                                          kLearningTo, HomeHeroMark::rootLetters);
    auto primary = [this] { return AppTheme::of(this).colorScheme.primary; };
    // The one tile here with a live subtitle. Its function looks up the services each time it runs
    // and captures nothing; a missing revision service gives no counts, and a missing auth service
    // counts as signed out.
    auto* revision = new HomeShortcutTile({QStringLiteral("refresh-cw"), QStringLiteral("مراجعة"), QStringLiteral("راجع ما تعلّمته"),
                                           [] {
                                               platform::detach(openRevision());
                                           },
                                           [] {
                                               auto* rev = platform::tryFind<RevisionService>();
                                               auto* auth = platform::tryFind<AuthService>();
                                               return homeRevisionSubtitle(rev ? rev->lastDueCount.peek() : std::nullopt,
                                                                           rev ? rev->lastKnownDueCount.peek() : std::nullopt,
                                                                           auth && auth->isLoggedIn.peek());
                                           }},
                                          primary);
    if (auto* rev = platform::tryFind<RevisionService>()) {
        // The subtitle is built from both counts, so a change in either has to refresh it.
        connect(&rev->lastDueCount, &platform::RxBase::changed, revision, &HomeShortcutTile::refresh);
        connect(&rev->lastKnownDueCount, &platform::RxBase::changed, revision, &HomeShortcutTile::refresh);
    }
    // Signing in or out changes the subtitle even when the counts stay the same, hence a
    // connection of its own.
    if (auto* auth = platform::tryFind<AuthService>()) connect(&auth->isLoggedIn, &platform::RxBase::changed, revision, &HomeShortcutTile::refresh);
    QList<HomeShortcutTile*> learningTiles{
        revision, new HomeShortcutTile({QStringLiteral("playing-cards"), QStringLiteral("بطاقات التعلّم"), QStringLiteral("اختر أسلوبك المفضّل"),
                                        [] {
                                            shellOpenToolsSection(ToolsSection::learning);
                                        },
                                        {}},
                                       primary)};
    learning_ = new HomeSectionColumn(learningHero, learningTiles, perRow, this);
    learning_->setObjectName(QStringLiteral("roots-home.learning"));

    // Right to left: the Quran section stands at the right.
    row->addWidget(quran_, 1);
    // Both sections have a stretch of 1, so they share the width equally.
    row->addWidget(learning_, 1);
    onThemeChanged(this);
}

// The shadows are painted here because they spread beyond the sections, and a widget cannot paint
// outside its own rectangle. Each follows its section's current geometry with the same corner
// radius, shifted 6 px down, and is stronger in the dark theme.
void HomeShortcutColumns::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::of(this).isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<GlassShadow> shadows{{homeShortcutsAlpha(Qt::black, dark ? kShadowDark : kShadowLight), QPointF(0, kShadowDy), kShadowBlur}};
    for (const HomeSectionColumn* section : {quran_, learning_})
        glass_paint::paintShadows(p, QRectF(section->geometry()), kHomeShortcutsCardRadius, shadows);
}

}  // namespace app
