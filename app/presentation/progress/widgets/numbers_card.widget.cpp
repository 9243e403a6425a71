/*
 * Paints the system root groups as a grid of cells and opens a group's information when its cell
 * is clicked. reload() copies those groups from the group service into shown_, at construction and
 * again when the service's list changes. heightForWidth() derives the height from the size of
 * shown_ and the column count, and cellRect() places the cells. Painting and hit testing both go
 * through cellRect(), so what is drawn and what can be clicked stay aligned. growth_ scales the
 * bars and runs from 0 to 1 once, on the first show.
 */
#include "app/presentation/progress/widgets/numbers_card.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/progress/progress_links.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "app/data/services/group.service.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The card.
constexpr double kNumbersCardRadius = 20;
constexpr int kNumbersCardPadding = 16;
constexpr int kNumbersCardShadowRoom = 8;  // below the panel, for its shadow
constexpr double kSurfaceOpacity = 0.94;
constexpr int kNumbersCardTitleHeight = 24;
constexpr int kTitleGap = 13;
// The grid.
constexpr double kColumnWidth = 234;
// Applies however narrow the card is: an inner width of 200 gives ceil(200 / 234) = 1, which is
// raised to 2.
constexpr int kMinColumns = 2;
constexpr int kCellGap = 14;
// Space on either side of the 1 px line between rows, so a row starts 48 + 2 * 11 + 1 = 71 px
// below the one before it.
constexpr int kRowLineGap = 11;
constexpr double kRowLineOpacity = 0.06;
// A cell.
constexpr int kCellHeight = 48;
constexpr double kIconSquare = 34;
constexpr double kIconRadius = 10;
constexpr double kIconTint = 0.12;
constexpr double kIconSize = 18;
constexpr int kIconGap = 9;
// Name, count and bar with their gaps fill a cell exactly: 18 + 3 + 18 + 5 + 4 = 48, which is
// kCellHeight. Change one of them and the cell height has to follow.
constexpr int kNameHeight = 18;
constexpr int kCountGap = 3;
constexpr int kCountHeight = 18;
constexpr int kNumbersCardBarGap = 5;
constexpr double kNumbersCardBarHeight = 4;
constexpr platform::CubicBezier kBarCurve = platform::Curves::easeOutCubic;

// Pairs of light and deep shades. paletteAt() wraps at a literal 6, so the number of pairs and
// that literal must change together.
const std::pair<QRgb, QRgb> kPalette[] = {
    {0xFF3CB44B, 0xFF1F7A2C}, {0xFF4363D8, 0xFF2C43A8}, {0xFF00A8D8, 0xFF076A88},
    {0xFFE0A100, 0xFF8F6700}, {0xFF7A5AF8, 0xFF4A2FA8}, {0xFFC4256D, 0xFF85164B},
};

}  // namespace

// A missing name and a name that islamicIcon() does not find both fall through to the book.
OutlineIcon numbersCardIcon(const std::optional<QString>& iconName) {
    if (iconName)
        if (std::optional<OutlineIcon> icon = islamicIcon(*iconName)) return *icon;
    return OutlineIcon(QStringLiteral("book-open"));
}

NumbersCard::NumbersCard(std::optional<int> columns, QWidget* parent) : QWidget(parent), fixedColumns_(columns) {
    // Without tracking, move events come only while a button is held, and the pointing hand would
    // not show on plain hovering.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since the number of rows depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (auto* held = platform::tryFind<GroupService>())
        platform::ever(held->groups, this, [this] { reload(); });
    reload();
    onThemeChanged(this);
}

// Rebuilds the list from nothing, so a group that is gone or no longer marked as system drops out.
// A group whose isSystem is unset counts as not system, and with no service registered the list
// stays empty. growth_ is left alone, so groups that arrive after the first animation get their
// bars at full length.
void NumbersCard::reload() {
    shown_.clear();
    if (auto* held = platform::tryFind<GroupService>())
        for (const GroupModel& g : held->groups.peek())
            if (g.isSystem.value_or(false)) shown_.append(g);
    // Without system groups the card takes no space; a card without a parent is never made a window.
    if (shown_.isEmpty()) hide();
    else if (parentWidget()) show();
    updateGeometry();
    update();
}

void NumbersCard::setFixedColumns(std::optional<int> columns) {
    if (columns == fixedColumns_) return;
    fixedColumns_ = columns;
    updateGeometry();
    update();
}

// Rounding up keeps a cell from growing wider than kColumnWidth. An inner width of 500 gives
// ceil(2.14) = 3 columns of (500 - 28) / 3 = 157.3 px.
int NumbersCard::columnsFor(double innerWidth) {
    return std::max(kMinColumns, int(std::ceil(innerWidth / kColumnWidth)));
}

// Takes the width as an argument so that heightForWidth() can test widths the card does not have
// yet. A fixed column count must be at least 1, because rows and cell widths are divided by it.
int NumbersCard::columnsAt(int width) const {
    return fixedColumns_ ? *fixedColumns_ : columnsFor(width - 2 * kNumbersCardPadding);
}

int NumbersCard::columns() const { return columnsAt(width()); }

// Colours follow the position and not the group: index 7 gets entry 1. The index must not be
// negative.
std::pair<QColor, QColor> NumbersCard::paletteAt(int index) {
    const auto& entry = kPalette[index % 6];
    return {QColor::fromRgba(entry.first), QColor::fromRgba(entry.second)};
}

// Missing counts read as 0 and the total is raised to at least 1, so an empty group gives 0 and
// not a division by zero. 7 of 28 gives 0.25, and 30 of 28 is held at 1.
double NumbersCard::fractionOf(const GroupModel& group) {
    const double progress = double(group.userProgressCount.value_or(0));
    const double total = double(std::max<qint64>(group.rootsCount.value_or(0), 1));
    return std::clamp(progress / total, 0.0, 1.0);
}

// Must add up the same parts as cellRect(). Five groups in two columns make (5 + 1) / 2 = 3 rows:
// 16 + 24 + 13 + 3 * 48 + 2 * 23 + 16 + 8 = 267.
int NumbersCard::heightForWidth(int w) const {
    if (shown_.isEmpty()) return 0;
    const int n = columnsAt(w);
    const int rows = int((shown_.size() + n - 1) / n);
    return kNumbersCardPadding + kNumbersCardTitleHeight + kTitleGap + rows * kCellHeight + (rows - 1) * (2 * kRowLineGap + 1) + kNumbersCardPadding + kNumbersCardShadowRoom;
}

QSize NumbersCard::sizeHint() const {
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

QSize NumbersCard::minimumSizeHint() const { return {240, heightForWidth(std::max(width(), 240))}; }

// Both size hints are computed from the current width, so a new width makes the ones a layout
// holds out of date.
void NumbersCard::resizeEvent(QResizeEvent*) {
    updateGeometry();
}

// At width 320 with two columns a cell is (288 - 14) / 2 = 137 px wide, and the second one starts
// at 16 + 151 = 167.
QRectF NumbersCard::cellRect(int index) const {
    const int n = columns();
    const double inner = width() - 2 * kNumbersCardPadding;
    const double cellW = (inner - (n - 1) * kCellGap) / n;
    const int row = index / n, col = index % n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double xFromStart = col * (cellW + kCellGap);
    // Right to left, columns are counted from the right edge, so the first group takes the place
    // the last column has left to right.
    const double x = rtl ? width() - kNumbersCardPadding - xFromStart - cellW : kNumbersCardPadding + xFromStart;
    const double y = kNumbersCardPadding + kNumbersCardTitleHeight + kTitleGap + row * (kCellHeight + 2 * kRowLineGap + 1);
    return QRectF(x, y, cellW, kCellHeight);
}

// Gives -1 for the title, the padding and the gaps between cells.
int NumbersCard::cellAt(QPointF pos) const {
    for (int i = 0; i < shown_.size(); ++i)
        if (cellRect(i).contains(pos)) return i;
    return -1;
}

// grown_ stays set, so hiding the card and showing it again does not replay the bars.
void NumbersCard::showEvent(QShowEvent*) {
    if (grown_) return;
    grown_ = true;
    // With reduced motion the bars start at full length, and the paint that follows the show draws
    // them so.
    if (AppTheme::instance().reduceMotion.peek()) {
        growth_ = 1;
        return;
    }
    runner_.run(platform::Tween{0, 1, kBarMs, kBarCurve}, [this](double v) {
        growth_ = v;
        update();
    });
}

void NumbersCard::mouseMoveEvent(QMouseEvent* e) {
    setCursor(cellAt(e->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The cell under the release decides; where the press began is not looked at.
void NumbersCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int i = cellAt(e->position());
    if (i >= 0) openGroupInfo(shown_[i]);
}

void NumbersCard::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty()) return;
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 1 px around for the outline and the shadow room below, which heightForWidth() has
    // already added.
    const QRectF panel = QRectF(rect()).adjusted(1, 1, -1, -1 - kNumbersCardShadowRoom);
    paintSoftShadow(p, panel, kNumbersCardRadius, QColor(0, 0, 0, dark ? 0x40 : 0x10), 3, 8);
    p.setPen(QPen(dark ? withAlpha(Qt::white, 0.07) : withAlpha(Qt::black, 0.06), 1));
    p.setBrush(withAlpha(theme.colorScheme.surface, kSurfaceOpacity));
    p.drawRoundedRect(panel, kNumbersCardRadius, kNumbersCardRadius);

    const QColor text = theme.appColors.textStrong.isValid() ? theme.appColors.textStrong : theme.colorScheme.onSurface;
    p.setPen(theme.colorScheme.onSurface);
    p.setFont(theme.textTheme.titleMedium.withWeight(800).font());
    drawCardText(p, QRectF(kNumbersCardPadding, kNumbersCardPadding, width() - 2 * kNumbersCardPadding, kNumbersCardTitleHeight),
               Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), QStringLiteral("أرقامك"), layoutDirection());

    const int n = columns();
    const int rows = int((shown_.size() + n - 1) / n);
    for (int r = 1; r < rows; ++r) {
        // Steps back from the top of row r over the lower gap and the line itself. For r = 1 that
        // is 53 + 71 - 11 - 1 = 112, which is 11 px below the first row's end at 101.
        const double y = kNumbersCardPadding + kNumbersCardTitleHeight + kTitleGap + r * (kCellHeight + 2 * kRowLineGap + 1) - kRowLineGap - 1;
        p.fillRect(QRectF(kNumbersCardPadding, y, width() - 2 * kNumbersCardPadding, 1), withAlpha(theme.colorScheme.onSurface, kRowLineOpacity));
    }
    const QFont nameFont = theme.textTheme.labelLarge.withWeight(700).font();
    const QFont countFont = theme.textTheme.labelLarge.withWeight(800).font();
    const QFont totalFont = theme.textTheme.labelSmall.font();
    for (int i = 0; i < shown_.size(); ++i) {
        const GroupModel& g = shown_[i];
        const auto [light, deep] = paletteAt(i);
        const QRectF cell = cellRect(i);
        const QRectF square(rtl ? cell.right() - kIconSquare : cell.left(), cell.top() + (kCellHeight - kIconSquare) / 2,
                            kIconSquare, kIconSquare);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(light, kIconTint));
        p.drawRoundedRect(square, kIconRadius, kIconRadius);
        const QRectF icon(square.center().x() - kIconSize / 2, square.center().y() - kIconSize / 2, kIconSize, kIconSize);
        numbersCardIcon(g.icon).paint(p, icon, light);

        const double textW = cell.width() - kIconSquare - kIconGap;
        const double textX = rtl ? cell.left() : cell.left() + kIconSquare + kIconGap;
        const auto align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        double y = cell.top();
        p.setFont(nameFont);
        p.setPen(text);
        drawCardText(p, QRectF(textX, y, textW, kNameHeight), align,
                   p.fontMetrics().elidedText(g.name.value_or(QString()), Qt::ElideRight, int(textW)), layoutDirection());
        y += kNameHeight + kCountGap;
        // The learned count in bold, then " / " and the total in small secondary text.
        const QString learned = QString::number(g.userProgressCount.value_or(0));
        const QString total = QStringLiteral(" / ") + QString::number(g.rootsCount.value_or(0));
        p.setFont(countFont);
        // Measured while countFont is set, because the total is placed right after this width in a
        // smaller font.
        const double learnedW = p.fontMetrics().horizontalAdvance(learned);
        // The deep shade is for the light theme; on a dark panel the light one stands out better.
        p.setPen(dark ? light : deep);
        const QRectF learnedRect(rtl ? textX + textW - learnedW : textX, y, learnedW, kCountHeight);
        drawCardText(p, learnedRect, Qt::AlignVCenter | Qt::AlignHCenter, learned, layoutDirection());
        p.setFont(totalFont);
        p.setPen(theme.appColors.textMuted);
        drawCardText(p, QRectF(rtl ? textX : textX + learnedW, y, textW - learnedW, kCountHeight), align, total, layoutDirection());
        y += kCountHeight + kNumbersCardBarGap;
        const QRectF bar(textX, y, textW, kNumbersCardBarHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(light, kIconTint));
        p.drawRoundedRect(bar, kNumbersCardBarHeight / 2, kNumbersCardBarHeight / 2);
        // The fraction is applied before growth_, so all bars start and finish together whatever
        // their length. A zero width is skipped below.
        const double fillW = bar.width() * fractionOf(g) * growth_;
        if (fillW > 0) {
            p.setBrush(light);
            p.drawRoundedRect(QRectF(rtl ? bar.right() - fillW : bar.left(), bar.top(), fillW, kNumbersCardBarHeight), kNumbersCardBarHeight / 2,
                              kNumbersCardBarHeight / 2);
        }
    }
}

}  // namespace app
