/*
 * Fills the prayer screen's tool column: tools() lists what each card shows and opens, and
 * PrayerQuickActions turns that list into cards by position. A QuickToolCard lays out no child
 * widgets; paintEvent draws it whole from its QuickTool, mirrored by hand for right-to-left
 * layouts. Pressing a mini card starts a tween that changes scale_ and repaints, and a left
 * release inside the card runs click(), which leads to the tool's open function and so to a pushed
 * page or shell route. The login state of AuthService, when that service is found, decides whether
 * the notifications card is visible.
 */
#include "app/presentation/prayer/widgets/prayer_quick_actions.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/prayer/screens/adhkar.screen.h"
#include "app/presentation/prayer/screens/hijri_calendar.screen.h"
#include "app/presentation/prayer/screens/prayer_timer.screen.h"
#include "app/presentation/prayer/screens/qibla.screen.h"
#include "app/presentation/prayer/screens/tasbih.screen.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {

// Cards.
constexpr int kFeaturedHeight = 92;
constexpr int kMiniHeight = 74;
constexpr double kPrayerQuickActionsCardRadius = 20;
constexpr double kBorderAlpha = 0.28;
constexpr double kPrayerQuickActionsHoverAlpha = 0.05;
constexpr int kPrayerQuickActionsPadding = 14;
// Used both between the rows of the column and between the two cards of a pair, so the grid stays
// even.
constexpr int kPrayerQuickActionsGap = 12;
// Tiles.
constexpr double kFeaturedTile = 56;
constexpr double kMiniTile = 44;
constexpr double kTileRadius = 14;
constexpr double kTileShadowAlpha = 0.30;
constexpr double kTileIconFraction = 0.5;
// Texts.
constexpr double kFeaturedLabelSize = 17;
constexpr double kMiniLabelSize = 15;
constexpr double kSubSize = 12;
// The chevron box and the faint icon behind.
constexpr double kChevronBox = 32;
constexpr double kBackdropIconAlpha = 0.07;

// Gradient start and end of each tool. QColor ignores the alpha byte of a QRgb, so these are
// opaque; paler tints are made with withAlphaF.
const QColor kTasbih(0xFF7B6FC4), kTasbihDark(0xFF55489C);
const QColor kQibla(0xFF4079B5), kQiblaDark(0xFF2C5684);
const QColor kTimer(0xFFB9862E), kTimerDark(0xFF8A6210);
const QColor kShare(0xFF4363D8), kShareDark(0xFF2C43A8);

}  // namespace

// ---- QuickToolCard -------------------------------------------------------------------------------

QuickToolCard::QuickToolCard(QuickTool tool, bool featured, QWidget* parent)
    : ToolTapButton(tool.open, parent), tool_(std::move(tool)), featured_(featured), press_(new platform::TweenRunner(this)) {
    // The base class is built before the members, so it copies tool.open while the parameter is
    // still whole; only then is the tool moved into tool_. From here on tool_ must be read, not
    // the parameter.
    setFixedHeight(featured_ ? kFeaturedHeight : kMiniHeight);
    setAccessibleName(tool_.label);
    setAccessibleDescription(tool_.sub);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this);
}

// The height is the fixed one set in the constructor. The width is only a wish, since the
// horizontal policy lets the card expand.
QSize QuickToolCard::sizeHint() const { return {featured_ ? 360 : 170, height()}; }

// Repeated calls with the same state return early and start no second tween. A featured card
// records the state but keeps its size. The tween begins at the present scale_, so a mini card
// released at 0.98 grows from 0.98 to 1.0 instead of jumping to 0.96 first.
void QuickToolCard::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    if (featured_) return;
    const double from = scale_;
    press_->run(platform::Tween{from, pressed ? kPressedScale : 1.0, kPressMs, platform::Curves::easeOut}, [this](double v) {
        scale_ = v;
        update();
    });
}

void QuickToolCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre and back makes the card shrink evenly from all sides; a
    // plain scale would pull it to the top left. At 0.96 a 170 by 74 card draws in by 3.4 pixels
    // left and right and 1.48 at top and bottom.
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(scale_, scale_);
    p.translate(-c);
    // One pixel of inset leaves room for the 2 pixel focus border, which is centred on this edge
    // and would otherwise be cut by the widget's bounds.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(hasFocus() ? tool_.color : withAlphaF(tool_.color, kBorderAlpha), hasFocus() ? 2 : 1));
    p.setBrush(t.colorScheme.surface);
    p.drawRoundedRect(r, kPrayerQuickActionsCardRadius, kPrayerQuickActionsCardRadius);
    if (underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(tool_.color, kPrayerQuickActionsHoverAlpha));
        p.drawRoundedRect(r, kPrayerQuickActionsCardRadius, kPrayerQuickActionsCardRadius);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QString icon = appIconPath(tool_.icon);
    // The icon, large and faint, behind the content at the end corner.
    if (featured_) {
        // The icon is larger than the card and overhangs it, so it is clipped. With a height of
        // 92, r is 90 high and s is 99: about 20 pixels fall beyond the end edge and 22.5 below
        // the bottom. The restore lifts the clip for the drawing that follows.
        p.save();
        p.setClipRect(r);
        const double s = r.height() * 1.1;
        const QRectF back(rtl ? r.left() - s * 0.2 : r.right() - s * 0.8, r.top() + r.height() * 0.15, s, s);
        platform::SvgIcon::paint(p, icon, withAlphaF(tool_.color, kBackdropIconAlpha), back);
        p.restore();
    }
    // The gradient tile with its soft shadow.
    const double tile = featured_ ? kFeaturedTile : kMiniTile;
    const QRectF tileRect(rtl ? r.right() - kPrayerQuickActionsPadding - tile : r.left() + kPrayerQuickActionsPadding, r.center().y() - tile / 2, tile, tile);
    // Three stacked shapes imitate a blur. From the outside in their alphas are 0.05, 0.075 and
    // 0.15, and where they overlap the shadow darkens towards the tile. The shift of 2 pixels down
    // makes it fall below the tile, and the radius grows with i to keep the corners parallel.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(tool_.color, kTileShadowAlpha / (i * 2)));
        p.drawRoundedRect(tileRect.adjusted(-i, -i + 2, i, i + 2), kTileRadius + i, kTileRadius + i);
    }
    // The tile is painted over the inner part of the shadow. It gets no outline because the loop
    // left the painter without a pen.
    QLinearGradient g(tileRect.topLeft(), tileRect.bottomRight());
    g.setColorAt(0, tool_.color);
    g.setColorAt(1, tool_.dark);
    p.setBrush(g);
    p.drawRoundedRect(tileRect, kTileRadius, kTileRadius);
    const double is = tile * kTileIconFraction;
    platform::SvgIcon::paint(p, icon, Qt::white, QRectF(tileRect.center().x() - is / 2, tileRect.center().y() - is / 2, is, is));
    // The chevron box at the end.
    double endEdge = rtl ? r.left() + kPrayerQuickActionsPadding : r.right() - kPrayerQuickActionsPadding;
    if (featured_) {
        const QRectF box(rtl ? endEdge : endEdge - kChevronBox, r.center().y() - kChevronBox / 2, kChevronBox, kChevronBox);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(tool_.color, 0.12));
        p.drawRoundedRect(box, 10, 10);
        platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), tool_.color,
                                 box.adjusted(8, 8, -8, -8));
        // On a left-to-right card 360 wide the box spans 313 to 345, so endEdge becomes 303. The
        // tile ends at 71, which leaves the text 83 to 303, a width of 220.
        endEdge = rtl ? box.right() + 10 : box.left() - 10;
    }
    // The label above the muted sub, one line each.
    const QFont labelFont = toolFont(this, featured_ ? kFeaturedLabelSize : kMiniLabelSize, 700);
    const QFont subFont = toolFont(this, kSubSize, 500);
    const QFontMetricsF lm(labelFont), sm(subFont);
    const QRectF text = rtl ? QRectF(endEdge, r.top(), tileRect.left() - 12 - endEdge, r.height())
                            : QRectF(tileRect.right() + 12, r.top(), endEdge - tileRect.right() - 12, r.height());
    // Both lines and the 2 pixels between them are centred as one block, using the real font
    // heights.
    const double top = r.center().y() - (lm.height() + sm.height() + 2) / 2;
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(labelFont);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, QRectF(text.left(), top, text.width(), lm.height()), align, lm.elidedText(tool_.label, Qt::ElideRight, text.width()), layoutDirection());
    p.setFont(subFont);
    p.setPen(t.appColors.textMuted);
    drawPageText(p, QRectF(text.left(), top + lm.height() + 2, text.width(), sm.height()), align,
                 sm.elidedText(tool_.sub, Qt::ElideRight, text.width()), layoutDirection());
}

// The press is accepted for other buttons too, so it does not travel on to the parent, but only
// the left one shows the pressed state.
void QuickToolCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) setPressed(true);
    e->accept();
}

// Qt sends the release to the widget that took the press, even when the pointer has left it, so
// dragging off the card cancels the tap. The test uses the full rect, not the shrunken drawing.
// The pressed state is cleared before click(), as the action may open another page.
void QuickToolCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const bool inside = rect().contains(e->position().toPoint());
    setPressed(false);
    if (inside) click();
}

// ---- PrayerQuickActions --------------------------------------------------------------------------

QList<QuickTool> PrayerQuickActions::tools() {
    // The order is a contract with the constructor, which picks entries by index: 0 and 6 are
    // featured, 1 to 4 form the pairs and 5 is the notifications card. Inserting a tool means
    // changing those indices as well.
    return {
        {prayerAccent(), prayerAccentDeep(), QStringLiteral("book-open"), QStringLiteral("الأذكار"), QStringLiteral("أذكار الصباح والمساء والنوم"),
         [] { pushToolPage(QStringLiteral("/adhkar/home"), [] { return new AdhkarScreen(); }); }},
        {kTasbih, kTasbihDark, QStringLiteral("badge"), QStringLiteral("المسبحة"), QStringLiteral("عدّاد التسبيح"),
         [] { pushToolPage(QStringLiteral("/prayer/tasbih"), [] { return new TasbihScreen(); }); }},
        {kQibla, kQiblaDark, QStringLiteral("compass"), QStringLiteral("القبلة"), QStringLiteral("اتجاه الكعبة"),
         [] { pushToolPage(QStringLiteral("/prayer/qibla"), [] { return new QiblaScreen(); }); }},
        {kTimer, kTimerDark, QStringLiteral("timer"), QStringLiteral("المؤقت"), QStringLiteral("ضبط الأوقات"),
         [] { pushToolPage(QStringLiteral("/prayer/timer"), [] { return new PrayerTimerScreen(); }); }},
        {prayerAccent(), prayerAccentDeep(), QStringLiteral("calendar"), QStringLiteral("التقويم"), QStringLiteral("التقويم الهجري"),
         [] { pushToolPage(QStringLiteral("/prayer/hijri-calendar"), [] { return new HijriCalendarScreen(); }); }},
        {kTasbih, kTasbihDark, QStringLiteral("bell"), QStringLiteral("الإشعارات"), QStringLiteral("اختر ما يصلك من تذكيرات"),
         [] { pushShellRoute(QStringLiteral("/notification-preferences")); }},
        // The share picker is a named route of the sharing feature; until it is registered the
        // shell says that the page is not in the app yet.
        {kShare, kShareDark, QStringLiteral("share-2"), QStringLiteral("مشاركة"), QStringLiteral("شارك آية أو جذرًا كصورة أو فيديو"),
         [] { pushShellRoute(QStringLiteral("/share-picker")); }},
    };
}

PrayerQuickActions::PrayerQuickActions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("prayer.quickActionsList"));
    const QList<QuickTool> all = tools();
    auto* column = cardColumn(this, {}, kPrayerQuickActionsGap);
    // cards_ fills in the order of creation, which follows tools(), and includes the notifications
    // card even while it is hidden.
    auto card = [this](const QuickTool& t, bool featured) {
        auto* c = new QuickToolCard(t, featured);
        cards_ << c;
        return c;
    };
    // Equal stretch shares the row's width evenly between the two cards.
    auto pair = [&](int a, int b) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kPrayerQuickActionsGap);
        row->addWidget(card(all[a], false), 1);
        row->addWidget(card(all[b], false), 1);
        column->addLayout(row);
    };
    column->addWidget(card(all[0], true));
    pair(1, 2);
    pair(3, 4);
    notifications_ = card(all[5], false);
    column->addWidget(notifications_);
    column->addWidget(card(all[6], true));
    // Only while signed in; a hidden card takes no room and leaves no gap.
    auto* auth = platform::tryFind<AuthService>();
    // Without the service the card stays hidden. This sets the first state, after the card has
    // joined the column, since a widget shown without a parent becomes a window of its own.
    notifications_->setVisible(auth && auth->isLoggedIn.peek());
    if (auth) platform::ever(auth->isLoggedIn, this, [this, auth] { notifications_->setVisible(auth->isLoggedIn.peek()); });
}

}  // namespace app
