/*
 * Draws the star membership page's own pieces, namely group headings, badge medal tiles and the
 * introduction card, and works out the tile columns and the level tint. The widgets paint their
 * text straight from font metrics, so each reported height adds up the same pieces that the
 * matching paintEvent walks down, and the two must change together. wrappedHeight and drawWrapped
 * share one line height rule for that reason. Left and right are mirrored by hand from
 * layoutDirection. A tile opens its medal screen itself, while the card only signals that it was
 * dismissed.
 */
#include "app/presentation/membership/membership.screen.h"

#include "app/data/services/achievements.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/membership/badge_medal.screen.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <cmath>

namespace app {

namespace {

// The tints, member to ambassador, and their washes.
constexpr QRgb kTints[5] = {0xFF5C7386, 0xFF33485E, 0xFF8A6614, 0xFF0B5D7C, 0xFF145440};
constexpr QRgb kDarkMix = 0xFF1B2430, kLightMix = 0xFFEAF3FF;
// A share is how far the tint moves towards its mix colour: 0.35 keeps 65% of the tint on dark,
// 0.45 keeps 55% on light.
constexpr double kDarkShare = 0.35, kLightShare = 0.45;
// The body.
constexpr int kMembershipSide = 16, kMembershipCellGap = 14;
// The columns.
constexpr double kColumnsFrom = 600, kTileWidth = 194;
// The tile.
constexpr double kTileTitlePx = 12.5, kTileCaptionPx = 10, kTileCaptionLine = 1.35, kTileGap1 = 7, kTileGap2 = 2;
// The section label.
constexpr double kSectionPx = 11.5, kSectionGap = 8, kSectionLineAlpha = 0.08;
constexpr int kSectionSide = 2, kSectionTop = 16, kSectionBottom = 8;
// The intro card.
constexpr double kIntroRadius = 16, kIntroSurface = 0.92, kIntroBorder = 0.22, kIntroPadX = 14, kIntroPadTop = 12, kIntroPadBottom = 14;
constexpr double kIntroIcon = 18, kIntroIconGap = 8, kIntroTitlePx = 14, kIntroBodyPx = 12.5, kIntroLine = 1.7, kIntroGap = 8, kIntroClose = 15;
constexpr double kIntroMottoPx = 12.5;
constexpr int kIntroSheetWidth = 520;

const QString kIntroTitle = QStringLiteral("عضويتك في Tavrel");
// The card paints the paragraphs and the motto as plain text, but the sheet puts them inside HTML,
// so a < or & added to them would need escaping there.
const QString kIntroFirst =
    QStringLiteral("تبدأ عضويتك بالتعلّم، وتنمو مع إنجازك ومساهمتك في نشر رسالة Tavrel: إحياء مفردات القرآن ومعانيها في العقل والقلب.");
const QString kIntroSecond = QStringLiteral("تقدّم في مستويات العضوية، واحصل على مكافآت، تفتح لك مزيدًا من المزايا مجانًا.");
const QString kIntroMotto = QStringLiteral("تعلّم • أنجز • انشر الأثر • وشاركنا الأجر");

QColor secondaryText(const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }

// Wrapped text: its height at a width, with a line height factor, at most maxLines (0: any).
double wrappedHeight(const QFont& f, const QString& text, double width, double lineFactor, int maxLines = 0) {
    // Only the line breaks of this layout are used. The height comes from the font metrics, as in
    // drawWrapped, so measured and painted lines agree: 3 lines of a 20 px high font at factor 1.7
    // give 102.
    QTextLayout layout(text, f);
    QTextOption o;
    o.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the next createLine, since it decides where this line ends
        // and the next one starts.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    if (maxLines > 0) lines = std::min(lines, maxLines);
    return lines * QFontMetricsF(f).height() * lineFactor;
}

// Draws wrapped text centred or at the start, cut after maxLines with an ellipsis.
void drawWrapped(QPainter& p, const QFont& f, const QString& text, const QRectF& box, double lineFactor, int maxLines, Qt::Alignment align,
                 Qt::LayoutDirection dir) {
    const QFontMetricsF fm(f);
    const double lh = fm.height() * lineFactor;
    QTextLayout layout(text, f);
    QTextOption o(align);
    o.setWrapMode(QTextOption::WordWrap);
    o.setTextDirection(dir);
    layout.setTextOption(o);
    layout.beginLayout();
    // The spans are collected before painting, because the last permitted line needs an ellipsis
    // only when more lines follow it.
    QList<std::pair<int, int>> spans;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    p.setFont(f);
    for (int i = 0; i < spans.size() && (maxLines <= 0 || i < maxLines); ++i) {
        // A span includes the space at which its line broke; left in, it would push centred text
        // off centre.
        QString part = text.mid(spans[i].first, spans[i].second).trimmed();
        // The cut line is elided from all the remaining text, because its own words already fit
        // and would get no ellipsis. With 5 lines and maxLines 2, i = 1 takes everything from the
        // second line on; with exactly 2 lines nothing is cut.
        if (maxLines > 0 && i == maxLines - 1 && i + 1 < spans.size()) part = fm.elidedText(text.mid(spans[i].first), Qt::ElideRight, box.width());
        // A line of a right-to-left paragraph stays right to left even when it opens with Latin.
        if (dir == Qt::RightToLeft) part.prepend(QChar(0x200F));
        // Rows step by lh from the top of the box. Its height is not checked, so the caller has to
        // reserve the room beforehand.
        drawPageText(p, QRectF(box.left(), box.top() + i * lh, box.width(), lh), int(align | Qt::AlignVCenter), part, dir);
    }
}

class SectionLabel : public QWidget {
public:
    SectionLabel(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
        setAccessibleName(title_);
        setFixedHeight(int(kSectionTop + kSectionBottom + QFontMetricsF(themeFont(this, kSectionPx, 800)).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
        const QFont f = themeFont(this, kSectionPx, 800);
        const QFontMetricsF fm(f);
        const double tw = fm.horizontalAdvance(title_);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a 400 px right-to-left row a 100 px title starts at 400 - 2 - 100 = 298 and the
        // hairline runs from 2 to 290. Left to right, the title starts at 2 and the hairline runs
        // from 110 to 398.
        const QRectF text(rtl ? width() - kSectionSide - tw : kSectionSide, kSectionTop, tw, fm.height());
        p.setFont(f);
        p.setPen(secondaryText(t));
        drawPageText(p, text, Qt::AlignCenter, title_, layoutDirection());
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kSectionLineAlpha), 1));
        const double y = text.center().y();
        if (rtl) p.drawLine(QPointF(kSectionSide, y), QPointF(text.left() - kSectionGap, y));
        else p.drawLine(QPointF(text.right() + kSectionGap, y), QPointF(width() - kSectionSide, y));
    }

private:
    QString title_;
};

}  // namespace

QWidget* membershipSectionLabel(const QString& title, QWidget* parent) { return new SectionLabel(title, parent); }

// The 194 is a 180 px tile plus its 14 px gap. One gap is added to the inner width because the
// last tile has none after it: 600 gives (600 - 32 + 14) / 194 = 3, 793 still gives 3 and 794
// gives 4, where the clamp holds it.
int membershipBadgeColumnsFor(double w) {
    if (w < kColumnsFrom) return 2;
    const double capped = std::min<double>(w, MembershipScreen::kSectionsMax);
    return std::clamp(int(std::floor((capped - 2 * kMembershipSide + kMembershipCellGap) / kTileWidth)), 2, 4);
}

QColor membershipTintAt(bool dark, double x) {
    // Keeps both indices inside the five tints, also for a position below 0 or past the last card.
    x = std::clamp(x, 0.0, 4.0);
    const int i = int(std::floor(x)), j = int(std::ceil(x));
    const QColor tint = lerpColor(QColor::fromRgba(kTints[i]), QColor::fromRgba(kTints[j]), x - i);
    return dark ? lerpColor(tint, QColor::fromRgba(kDarkMix), kDarkShare) : lerpColor(tint, QColor::fromRgba(kLightMix), kLightShare);
}

void showMembershipIntroSheet() {
    const QString html = QStringLiteral("<p>") + kIntroFirst + QStringLiteral("</p><p>") + kIntroSecond + QStringLiteral("</p><p><b>") + kIntroMotto +
                         QStringLiteral("</b></p>");
    platform::detach(showInfoSheet(html, kIntroTitle, kIntroSheetWidth));
}

// ---- the tile ------------------------------------------------------------------------------

BadgeMedalTile::BadgeMedalTile(BadgeState badge, QWidget* parent) : PaintedButton({}, parent), badge_(std::move(badge)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // heightForWidth ignores its argument, so 0 will do before the tile has a real width.
    setFixedHeight(heightForWidth(0));
    // Read from badge_, as the parameter has been moved from. The tile never changes its badge, so
    // new stars need a new tile.
    setAccessibleName(badge_.spec().title + QStringLiteral("، ") + QString::number(badge_.stars()) + QStringLiteral(" من 4 نجوم، ") +
                      badge_.caption());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Worked out at the click, since scrolling and relayout move the tile. The rectangle is in
        // window coordinates, not the tile's own.
        const QRect hero(mapTo(window(), medalRect().topLeft()), medalRect().size());
        platform::detach(openBadgeMedalScreen(badge_, false, hero));
    });
}

// Centred at the top: a 180 px tile puts the 122 px medal at x = 29. Painting and the click share
// this rectangle, so the one handed over matches the one on screen.
QRect BadgeMedalTile::medalRect() const { return QRect((width() - kMedalBox) / 2, 0, kMedalBox, kMedalBox); }

int BadgeMedalTile::heightForWidth(int) const {
    // Room for two caption lines always, so the tiles of a row line up.
    const QFont title = themeFont(this, kTileTitlePx, 800), caption = themeFont(this, kTileCaptionPx, 500);
    // With a 16 px high title and a 13 px high caption font this is 122 + 7 + 16 + 2 + 2 * 13 *
    // 1.35 = 182.1, rounded up to 183 so that the last line keeps its full height.
    return int(std::ceil(kMedalBox + kTileGap1 + QFontMetricsF(title).height() + kTileGap2 +
                         2 * QFontMetricsF(caption).height() * kTileCaptionLine));
}

void BadgeMedalTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.colorScheme.onSurface, hasFocus() ? 0.08 : 0.04));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
    // The medal is rendered once and kept. The badge stays the same, so only a new device pixel
    // ratio, as after a move to another screen, renders it again.
    if (medal_.isNull() || medal_.devicePixelRatio() != devicePixelRatioF())
        medal_ = BadgeMedal::of(badge_.spec().id, badge_.stars(), badge_.value() == 0, badge_.spec().inDevelopment)
                     .pixmap(kMedalBox, devicePixelRatioF());
    p.drawPixmap(medalRect(), medal_);
    const QFont title = themeFont(this, kTileTitlePx, 800), caption = themeFont(this, kTileCaptionPx, 500);
    const QFontMetricsF tm(title);
    double y = kMedalBox + kTileGap1;
    p.setFont(title);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(0, y, width(), tm.height()), Qt::AlignCenter, tm.elidedText(badge_.spec().title, Qt::ElideRight, width()), layoutDirection());
    y += tm.height() + kTileGap2;
    p.setPen(secondaryText(t));
    // The height left over is the two caption lines reserved by heightForWidth; a third line turns
    // into an ellipsis on the second.
    drawWrapped(p, caption, badge_.caption(), QRectF(0, y, width(), height() - y), kTileCaptionLine, 2, Qt::AlignHCenter, layoutDirection());
}

// ---- the introduction -------------------------------------------------------------------------

MembershipIntroCard::MembershipIntroCard(QWidget* parent) : QWidget(parent) {
    // The 28 is also the box set in resizeEvent and the least header height, so the three change
    // together.
    auto* close = new IconButton(QStringLiteral("x"), int(kIntroClose), 28, [](const ThemeData& t) { return t.appColors.textMuted; }, this);
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق التعريف"));
    // The card does not hide itself; whoever listens to dismissed has to take it away.
    connect(close, &QAbstractButton::clicked, this, &MembershipIntroCard::dismissed);
    close_ = close;
    setAccessibleName(kIntroTitle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

int MembershipIntroCard::heightForWidth(int w) const {
    const double inner = w - 2 * kIntroPadX;
    const QFont body = themeFont(this, kIntroBodyPx, 500), title = themeFont(this, kIntroTitlePx, 800), motto = themeFont(this, kIntroMottoPx, 800);
    // Follows paintEvent from top to bottom. The motto counts as one unwrapped line, as it is
    // painted. A 560 px card wraps its paragraphs at 560 - 28 = 532.
    const double h = kIntroPadTop + std::max(28.0, QFontMetricsF(title).height()) + kIntroGap + wrappedHeight(body, kIntroFirst, inner, kIntroLine) +
                     kIntroGap + wrappedHeight(body, kIntroSecond, inner, kIntroLine) + kIntroGap + QFontMetricsF(motto).height() + kIntroPadBottom;
    return int(std::ceil(h));
}

void MembershipIntroCard::resizeEvent(QResizeEvent*) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The button reaches 4 px into the 14 px padding at the end side: on a 560 px card x is 522
    // left to right and 10 right to left.
    const int x = rtl ? int(kIntroPadX) - 4 : width() - int(kIntroPadX) + 4 - 28;
    close_->setGeometry(x, int(kIntroPadTop), 28, 28);
}

void MembershipIntroCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = t.appColors.primary;
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 px border falls on whole pixels and is not clipped at the widget's
    // edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(accent, kIntroBorder), 1));
    p.setBrush(withAlpha(t.colorScheme.surface, kIntroSurface));
    p.drawRoundedRect(r, kIntroRadius, kIntroRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double inner = width() - 2 * kIntroPadX;
    const QFont title = themeFont(this, kIntroTitlePx, 800), body = themeFont(this, kIntroBodyPx, 500), motto = themeFont(this, kIntroMottoPx, 800);
    const double headerH = std::max(28.0, QFontMetricsF(title).height());
    const QRectF icon(rtl ? width() - kIntroPadX - kIntroIcon : kIntroPadX, kIntroPadTop + (headerH - kIntroIcon) / 2, kIntroIcon, kIntroIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("info")), accent, icon);
    p.setFont(title);
    p.setPen(t.colorScheme.onSurface);
    // Leaves room for the icon on one side and the close button on the other. At 560 px right to
    // left it spans 46 to 520, between the button's end at 38 and the icon at 528. Left to right,
    // the shift of 18 + 8 - 32 = -6 makes it 40 to 514, short of the button at 522.
    const QRectF titleBox(kIntroPadX + 32, kIntroPadTop, inner - kIntroIcon - kIntroIconGap - 32, headerH);
    drawPageText(p, rtl ? titleBox : titleBox.translated(kIntroIcon + kIntroIconGap - 32, 0), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                 kIntroTitle, layoutDirection());
    double y = kIntroPadTop + headerH + kIntroGap;
    p.setPen(secondaryText(t));
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    for (const QString& para : {kIntroFirst, kIntroSecond}) {
        // Has to be the measurement heightForWidth makes, with the same font and inner width, or
        // the text would run past the card. The gap added after the second paragraph is the one
        // above the motto.
        const double h = wrappedHeight(body, para, inner, kIntroLine);
        drawWrapped(p, body, para, QRectF(kIntroPadX, y, inner, h), kIntroLine, 0, start, layoutDirection());
        y += h + kIntroGap;
    }
    p.setFont(motto);
    p.setPen(accent);
    drawPageText(p, QRectF(kIntroPadX, y, inner, QFontMetricsF(motto).height()), start | Qt::AlignVCenter, kIntroMotto, layoutDirection());
}

}  // namespace app
