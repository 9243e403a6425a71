/*
 * Draws page themes as miniature pages and turns taps, long presses and context clicks on them
 * into theme changes or sheets. Data enters through sync(), which runs at construction and when
 * the colour service's configVersion changes; it gathers the themes of the current brightness,
 * then either has rebuild() make a new strip or just updates the cards' selected state. A tap only
 * asks the service to set the preset and touches no card, so the check mark moves when the service
 * reports back. The actions sheet looks its theme up by id to choose its rows, and closes itself
 * before the editor or the deletion prompt opens. Callbacks carry copies of the theme data,
 * because a rebuild replaces the cards.
 */
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_presets_row.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_editor.sheet.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {

// The miniature page
constexpr double kPageRadius = 10;
constexpr double kPagePad = 8;
constexpr double kBarHeight = 4;
constexpr double kBarRadius = 2;
// A share of the page's inner width, like the other "Bar" fractions below, not pixels: an 86 wide
// frame less two pads of 8 leaves 70, so this bar is 25.2 wide.
constexpr double kHeaderBar = 0.36;
constexpr QSizeF kCartouche{16, 8};
constexpr double kRuleGap = 6;
constexpr double kBandHeight = 14;
constexpr double kBandRadius = 4;
constexpr double kBandBar = 0.4;
constexpr double kVerseGap = 7;
constexpr double kMarkSize = 8;
constexpr double kShortBar = 0.88;
constexpr double kShorterBar = 0.72;
// The card's selection shadow
constexpr double kShadowAlpha = 0.28;
constexpr QPointF kShadowOffset{0, 4};
constexpr double kShadowBlur = 10;
// The actions sheet
constexpr QMargins kMushafThemePresetsRowSheetPadding{16, 10, 16, 0};
constexpr int kMushafThemePresetsRowGrabberGap = 10;
constexpr int kMushafThemePresetsRowTitleGap = 12;
// Added to the bottom inset to form the sheet's lower margin; the bottom value of the sheet
// padding above is not read.
constexpr int kMushafThemePresetsRowBottomExtra = 12;
constexpr QMargins kMushafThemePresetsRowCardPadding{12, 2, 12, 2};

using platform::detach;

QString copySubtitle(bool custom) {
    return custom ? QString::fromUtf8("نسخة جديدة بنفس الألوان")
                  : QString::fromUtf8("السمات الجاهزة لا تُعدَّل؛ تُنسخ إلى سمة خاصة بك");
}

}  // namespace

// Lays the page out from the top with a running y, and mirrors x by hand for rtl because painter
// coordinates do not follow the layout direction. For the card's frame (1, 1, 86 x 122) the inner
// span is x 9 to 79; the rules fall at y 19 and 43, the band at 23 to 37, and the verse rows start
// at 49, 56, 63 and 70. The last bar ends at 74, which leaves the lower part of the page free for
// the card's check badge.
void paintMushafPresetPreview(QPainter& p, const QRectF& r, const MushafThemePreset& t, bool rtl) {
    // Paired with the restore() at the end: the clip set below would otherwise stay on the
    // caller's painter and cut off what the card draws outside the page, such as its name.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath page = glass_paint::roundedPath(r, kPageRadius);
    p.fillPath(page, t.background());
    p.setClipPath(page);
    const double left = r.left() + kPagePad, right = r.right() - kPagePad, w = right - left;
    // Bars keep to the end side when shortened: the left in right-to-left reading.
    const auto bar = [&](double y, double share, const QColor& c, bool fromStart) {
        const double bw = w * share;
        // Equal flags give the right edge. The calls below all pass fromStart as true, so a
        // shortened bar hangs from the reading start: in rtl the 72 % bar is 50.4 wide and runs
        // from x 28.6 to 79.
        const bool atRight = rtl == fromStart;
        const QRectF b(atRight ? right - bw : left, y, bw, kBarHeight);
        p.fillPath(glass_paint::roundedPath(b, kBarRadius), c);
    };
    double y = r.top() + kPagePad;
    // 1. Header: a label bar at the start, the page-number ornament's outline at the end.
    bar(y, kHeaderBar, t.headerText(), true);
    // Centred on the header bar's middle line, since the outline (8 high) is taller than the bar
    // (4): with the bar at y 9 to 13 it spans 7 to 15.
    const QRectF cart(rtl ? left : right - kCartouche.width(), y + kBarHeight / 2 - kCartouche.height() / 2,
                      kCartouche.width(), kCartouche.height());
    p.setPen(QPen(t.cartouche(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cart, kCartouche.height() / 2, kCartouche.height() / 2);
    y += kBarHeight + kRuleGap;
    // 2. A rule.
    p.setPen(QPen(t.rule(), 1));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    y += kRuleGap - 2;
    // 3. The surah band with its name bar.
    const QRectF band(left, y, w, kBandHeight);
    const QPainterPath bandPath = glass_paint::roundedPath(band, kBandRadius);
    p.fillPath(bandPath, t.surahBandFill());
    p.setPen(QPen(t.surahBandBorder(), 1));
    p.drawPath(bandPath);
    const double nameW = w * kBandBar;
    p.fillPath(glass_paint::roundedPath(QRectF(band.center().x() - nameW / 2, band.center().y() - kBarHeight / 2, nameW,
                                               kBarHeight),
                                        kBarRadius),
               t.surahBandText());
    y += kBandHeight + kRuleGap;
    // 4. Another rule.
    p.setPen(QPen(t.rule(), 1));
    p.drawLine(QPointF(left, y), QPointF(right, y));
    y += kRuleGap;
    // 5. Verse bars: full, 88 %, a row with the end mark then the rest, 72 %.
    bar(y, 1.0, t.foreground(), true);
    y += kVerseGap;
    bar(y, kShortBar, t.foreground(), true);
    y += kVerseGap;
    const double markY = y + kBarHeight / 2;
    // The mark takes the reading start of its row and the bar gets what is left after a gap of 3:
    // with 70 to share, the mark has 8 and the bar 59, so in rtl the bar covers x 9 to 68 and the
    // mark 71 to 79.
    const QRectF mark(rtl ? right - kMarkSize : left, markY - kMarkSize / 2, kMarkSize, kMarkSize);
    p.setBrush(t.ayahMarkFill());
    p.setPen(QPen(t.ayahMark(), 1.2));
    p.drawEllipse(mark);
    const double restW = w - kMarkSize - 3;
    const QRectF rest(rtl ? left : left + kMarkSize + 3, y, restW, kBarHeight);
    p.fillPath(glass_paint::roundedPath(rest, kBarRadius), t.foreground());
    y += kVerseGap;
    bar(y, kShorterBar, t.foreground(), true);
    p.restore();
}

// ----- the preset card -----------------------------------------------------------------------

MushafPresetCard::MushafPresetCard(GlassPalette spec, MushafThemePreset preset, bool selected,
                                   std::function<void()> onTap, std::function<void()> onActions, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), preset_(std::move(preset)), selected_(selected),
      shown_(selected ? 1 : 0), onActions_(std::move(onActions)) {
    setObjectName(QStringLiteral("mushaf.presetCard.") + preset_.id);
    setAccessibleName(preset_.nameAr);
    setLayoutDirection(Qt::RightToLeft);
    // Copied into the lambda, so the icon keeps the theme's own ink whatever palette the button
    // passes in. The palette itself is read through this->spec() below, because the parameter of
    // the same name was already moved into the base class.
    const QColor ink = preset_.foreground();
    // A bare icon on a round face in the theme's own paper, painted by the card beneath it.
    copy_ = new MushafPlainIconButton(
        this->spec(), QStringLiteral("copy"), kCopyButton, kCopyIcon, [ink](const GlassPalette&) { return ink; },
        QString::fromUtf8("نسخ أو تعديل"), [this] { if (onActions_) onActions_(); }, this);
    copy_->setObjectName(QStringLiteral("mushaf.presetCard.copy"));
    copy_->setFixedSize(kCopyButton, kCopyButton);
}

// The frame with the name line under it: 88 x (124 + 6 + 18) = 88 x 148. The row fixes each card
// to this size.
QSize MushafPresetCard::sizeHint() const { return {kFrame.width(), kFrame.height() + kNameGap + kNameHeight}; }

// Inset by 1 because the outline is centred on this rectangle's edge: at its full width of 2 it
// reaches 1 pixel outwards and would otherwise be cut at the widget's border. The height comes
// from kFrame, not from the widget, so the name line stays outside.
QRectF MushafPresetCard::frameRect() const { return QRectF(1, 1, width() - 2, kFrame.height() - 2); }

void MushafPresetCard::resizeEvent(QResizeEvent*) {
    // The copy button at the frame's top corner on the start side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The x is mirrored by hand, since move() takes plain left-based coordinates: on an 88 wide
    // card in rtl it is 88 - 6 - 24 = 58.
    const int x = rtl ? width() - kCopyInset - kCopyButton : kCopyInset;
    copy_->move(x, kCopyInset);
}

void MushafPresetCard::setSelected(bool selected) {
    // sync() calls this on each card at every reload, so an unchanged state must not start the
    // animation again.
    if (selected == selected_) return;
    selected_ = selected;
    // Starts from the value now drawn, not from 0 or 1, so a choice reversed halfway fades back
    // without a jump. Only the outline and shadow follow shown_; the badge and the name's colour
    // follow selected_ and switch at once.
    const double from = shown_;
    runner_.run(platform::Tween{from, selected ? 1.0 : 0.0, motionMs(kSelectMs), platform::Curves::easeOut},
                [this](double v) {
                    shown_ = v;
                    update();
                });
}

QString MushafPresetCard::shownName() const {
    const TextStyle style = spec().subtitleStyle().withWeight(700);
    // Measured with the same style and weight that paintEvent() draws with; if the two differ, the
    // elided text no longer matches the width it is given.
    return QFontMetricsF(glass_paint::fontOf(style)).elidedText(preset_.nameAr, Qt::ElideRight, width());
}

// Tells a tap from a long press. The left button starts a timer of kLongPressMs; if it fires
// before the release, the actions open and longPressed_ marks the coming release as used up. Other
// buttons start no timer, and a right click arrives through contextMenuEvent().
void MushafPresetCard::mousePressEvent(QMouseEvent* e) {
    longPressed_ = false;
    if (e->button() == Qt::LeftButton) {
        pressTimer_ = platform::Clock::current().singleShot(kLongPressMs, this, [this] {
            // The timer has fired, so its id is dropped; 0 means "none pending" and keeps the
            // release from cancelling a spent timer.
            pressTimer_ = 0;
            longPressed_ = true;
            setDown(false);
            if (onActions_) onActions_();
        });
    }
    MushafGlassButton::mousePressEvent(e);
}

void MushafPresetCard::mouseReleaseEvent(QMouseEvent* e) {
    // A pending id means the press was shorter than the limit: a release after 300 ms cancels the
    // timer and goes on to the base button, while one after 700 ms finds longPressed_ set and
    // stops here.
    if (pressTimer_) platform::Clock::current().cancel(pressTimer_);
    pressTimer_ = 0;
    if (longPressed_) {
        // The long press already opened the actions: this release is not a tap.
        longPressed_ = false;
        setDown(false);
        e->accept();
        return;
    }
    MushafGlassButton::mouseReleaseEvent(e);
}

void MushafPresetCard::contextMenuEvent(QContextMenuEvent* e) {
    // Accepted so that Qt does not offer the event to the parent widgets as well.
    e->accept();
    if (onActions_) onActions_();
}

// Paints from back to front: shadow, page, outline, wash, copy face, badge, name. The page fills
// the whole frame, so the shadow has to come before it and the outline after it.
void MushafPresetCard::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = frameRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (shown_ > 0 && !s.solid)
        glass_paint::paintShadows(p, frame, kFrameRadius,
                                  {GlassShadow{withAlpha(s.accent, kShadowAlpha * shown_), kShadowOffset, kShadowBlur}});
    paintMushafPresetPreview(p, frame, preset_, rtl);
    const QPainterPath shape = glass_paint::roundedPath(frame, kFrameRadius);
    const QColor faint = withAlpha(s.mutedText, kBorderAlpha);
    const QColor outline = lerpColor(faint, s.accent, shown_);
    // The width grows with the animation from 1 to kSelectedBorder: halfway through it is 1.5, in
    // a colour halfway between the faint and the accent one.
    p.setPen(QPen(outline, 1 + (kSelectedBorder - 1) * shown_));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    paintWash(p, shape, s.accent);
    // The copy button's round face in the theme's paper.
    const QRectF copyFace = QRectF(copy_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Child widgets are drawn after their parent, so the icon lands on top of this face. The
    // half-pixel inset above keeps the 1 wide outline inside the button's rectangle.
    p.setBrush(preset_.background());
    p.setPen(QPen(withAlpha(preset_.foreground(), 0.35), 1));
    p.drawEllipse(copyFace);
    if (selected_) {
        // Sits at the bottom on the end side, diagonally opposite the copy button; in rtl on an 88
        // x 124 frame it covers x 6 to 26 and y 97 to 117.
        const QRectF badge(rtl ? kBadgeInset : frame.right() - kBadgeInset - kBadge, frame.bottom() - kBadgeInset - kBadge,
                           kBadge, kBadge);
        p.setBrush(s.accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(badge);
        glass_paint::drawIcon(p, QStringLiteral("check"), s.onAccent,
                              QRectF(badge.center() - QPointF(kBadgeIcon / 2.0, kBadgeIcon / 2.0), QSizeF(kBadgeIcon, kBadgeIcon)));
    }
    const TextStyle name = s.subtitleStyle().withWeight(700).withColor(selected_ ? s.accent : s.mutedText);
    glass_paint::drawLine(p, QRectF(0, kFrame.height() + kNameGap, width(), kNameHeight), shownName(), name,
                          Qt::AlignCenter);
}

// ----- the new-theme card --------------------------------------------------------------------

MushafNewThemeCard::MushafNewThemeCard(GlassPalette spec, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent) {
    setObjectName(QStringLiteral("mushaf.presetCard.new"));
    setAccessibleName(QString::fromUtf8("سمة جديدة"));
}

// Built from the preset card's constants so that both kinds of card line up in the row, frame with
// frame and name with name.
QSize MushafNewThemeCard::sizeHint() const {
    return {MushafPresetCard::kFrame.width(),
            MushafPresetCard::kFrame.height() + MushafPresetCard::kNameGap + MushafPresetCard::kNameHeight};
}

void MushafNewThemeCard::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(1, 1, width() - 2, MushafPresetCard::kFrame.height() - 2);
    const QPainterPath shape = glass_paint::roundedPath(frame, MushafPresetCard::kFrameRadius);
    p.fillPath(shape, s.chipFill());
    p.setPen(QPen(s.chipBorder(), 1));
    p.drawPath(shape);
    paintWash(p, shape, s.accent);
    glass_paint::drawIcon(p, QStringLiteral("plus"), s.accent,
                          QRectF(frame.center() - QPointF(kPlusIcon / 2.0, kPlusIcon / 2.0), QSizeF(kPlusIcon, kPlusIcon)));
    glass_paint::drawLine(p,
                          QRectF(0, MushafPresetCard::kFrame.height() + MushafPresetCard::kNameGap, width(),
                                 MushafPresetCard::kNameHeight),
                          QString::fromUtf8("سمة جديدة"), s.subtitleStyle().withWeight(700), Qt::AlignCenter);
}

// ----- the row -------------------------------------------------------------------------------

MushafThemePresetsRow::MushafThemePresetsRow(GlassPalette spec, MushafColorConfigService* colors, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), colors_(colors) {
    setObjectName(QStringLiteral("mushaf.presetsRow"));
    setLayoutDirection(Qt::RightToLeft);
    scroll_ = plainScrollArea(this, {.horizontal = Qt::ScrollBarAsNeeded});
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll_);
    // Watches the version counter instead of single values, so one handler covers a changed
    // choice, changed themes and a changed brightness. Without a service the row has no cards,
    // because sync() returns at once.
    if (colors_) platform::ever(colors_->configVersion, this, [this] { sync(); });
    // The first fill: shown_ is still empty here, so any theme found makes sync() build the strip.
    sync();
}

QSize MushafThemePresetsRow::sizeHint() const {
    const int h = MushafPresetCard::kFrame.height() + MushafPresetCard::kNameGap + MushafPresetCard::kNameHeight;
    // Leaves room for the horizontal scroll bar even while it is hidden. The vertical bar is
    // switched off, so a bar that appeared without this space would cover part of the names with
    // no way to scroll to them.
    return {360, h + kPadding.top() + kPadding.bottom() + scroll_->horizontalScrollBar()->sizeHint().height()};
}

QList<MushafPresetCard*> MushafThemePresetsRow::cards() const {
    QList<MushafPresetCard*> out;
    // Entries are QPointers, so a card that has been destroyed reads as null and is skipped.
    for (const auto& c : cards_)
        if (c) out.append(c);
    return out;
}

void MushafThemePresetsRow::sync() {
    if (!colors_) return;
    // The brightness of the theme in force selects the list, so applying a theme of the other
    // brightness brings in the other set.
    const MushafBrightness brightness = colors_->pageTheme().preset.brightness;
    QList<MushafThemePreset> items;
    for (const auto& p : mushafThemePresets())
        if (p.brightness == brightness) items.append(p);
    for (const auto& t : colors_->customThemesFor(brightness)) items.append(t.preset);
    // Compares values and order, with the built-in themes first and the user's own after them. A
    // mere change of choice leaves the list equal and keeps the cards, which lets the selection
    // animate and the scroll position stand.
    if (items != shown_) {
        shown_ = items;
        rebuild();
        return;
    }
    // The same themes: only the check mark moves.
    const QString selected = colors_->pageTheme().preset.id;
    for (const auto& card : cards_)
        if (card) card->setSelected(card->preset().id == selected);
}

void MushafThemePresetsRow::rebuild() {
    // Read before setWidget() swaps the strip, and put back at the end, so that adding or deleting
    // a theme does not throw the reader back to the start.
    const int scrolled = scroll_->horizontalScrollBar()->value();
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    strip->setLayoutDirection(Qt::RightToLeft);
    auto* l = cardRow(strip, kPadding, kGap);
    cards_.clear();
    const GlassPalette& s = spec();
    const QString selected = colors_->pageTheme().preset.id;
    MushafColorConfigService* colors = colors_;
    for (const MushafThemePreset& preset : shown_) {
        // The callbacks hold the id, the service pointer and a copy of the preset, and neither the
        // row nor the card, so the detached work does not depend on widgets that a later rebuild
        // deletes.
        const QString id = preset.id;
        auto* card = new MushafPresetCard(
            s, preset, id == selected, [colors, id] { detach(colors->setPreset(id)); },
            [preset] { detach(openActions(preset)); });
        card->setFixedSize(card->sizeHint());
        cards_.append(card);
        l->addWidget(card);
    }
    // Copied at build time: the new-theme card starts from the default preset of the brightness
    // this strip was made for.
    const MushafBrightness brightness = colors_->pageTheme().preset.brightness;
    newCard_ = new MushafNewThemeCard(s, [brightness] { detach(startNewTheme(brightness)); });
    newCard_->setFixedSize(newCard_->sizeHint());
    l->addWidget(newCard_);
    // Takes the spare width after the last card, so a short row stays packed at the right instead
    // of spreading out.
    l->addStretch(1);
    strip_ = strip;
    // The scroll area takes ownership of the new strip and deletes the previous one along with its
    // cards. The strip is filled first, as QScrollArea expects a widget's layout to be in place
    // when it is set.
    scroll_->setWidget(strip);
    // The bar clamps the value to its range, so an old position beyond the end of a shorter strip
    // stops at the limit.
    scroll_->horizontalScrollBar()->setValue(scrolled);
}

void MushafThemePresetsRow::reveal(QWidget* card) {
    // By hand: a right-to-left scroll area counts its bar from the right edge.
    QScrollBar* bar = scroll_->horizontalScrollBar();
    const bool rtl = scroll_->layoutDirection() == Qt::RightToLeft;
    const int shown = scroll_->viewport()->width();
    // The offset is the strip's x at the left edge of the view. With a 360 wide view on a 1000
    // wide strip the maximum is 640; in rtl, bar value 0 gives offset 640, the rightmost part.
    int offset = rtl ? bar->maximum() - bar->value() : bar->value();
    const int left = card->x() - kGap, right = card->x() + card->width() + kGap;
    // Scrolls by the least that shows the card and one gap beside it. Continuing the example, a
    // card at x 298 gives left 288, below 640, so the offset becomes 288 and the bar 640 - 288 =
    // 352. A card already in view changes nothing.
    if (left < offset) offset = left;
    else if (right > offset + shown) offset = right - shown;
    bar->setValue(rtl ? bar->maximum() - offset : offset);
}

void MushafThemePresetsRow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Once per row: when it is hidden and shown again, the user's own scroll position is kept.
    if (revealed_) return;
    revealed_ = true;
    // On opening, the theme in force is in view even when it is one of the last.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The cards have no reliable x until the layout has run, and reveal() works from x.
            // Queueing the call lets the opening geometry settle first, and activate() finishes
            // any layout still pending; cards_ is read only then, so a rebuild in between does no
            // harm.
            if (strip_ && strip_->layout()) strip_->layout()->activate();
            for (const auto& card : cards_)
                if (card && card->selected()) reveal(card);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> MushafThemePresetsRow::startNewTheme(MushafBrightness brightness) {
    // Passes a name of its own in place of the preset's name with a copy suffix, which
    // showForNew() uses when no name is given.
    auto opening = MushafThemeEditorSheet::showForNew(mushafDefaultPreset(brightness), QString::fromUtf8("سمتي"));
    co_await std::move(opening);
}

// Takes the preset by value so that it lives in the coroutine's frame: the card whose callback
// passed it may be gone before the sheet closes.
QCoro::Task<> MushafThemePresetsRow::openActions(MushafThemePreset preset) {
    auto shown = showMushafPlayerSheet(QString::fromLatin1(MushafThemeActionsSheet::kRouteName), std::nullopt,
                                       [preset] { return new MushafThemeActionsSheet(preset); });
    co_await std::move(shown);
}

// ----- the actions sheet ---------------------------------------------------------------------

MushafThemeActionsSheet::MushafThemeActionsSheet(MushafThemePreset preset, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.themeActions"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    // Decides the rows: a theme found among the user's own gets edit, copy and delete, any other
    // only copy. If the service is not registered, custom_ stays empty and the sheet offers copy
    // alone.
    if (auto* colors = platform::tryFind<MushafColorConfigService>()) custom_ = colors->customThemeById(preset.id);
    // openActions() creates the sheet without a parent, so there the palette comes from the player
    // sheet's context.
    const GlassPalette spec = mushafGlass(parent ? parent : mushafPlayerSheetContext());
    column_ = new QWidget;
    auto* l = cardColumn(column_,
                         {kMushafThemePresetsRowSheetPadding.left(),
                          kMushafThemePresetsRowSheetPadding.top(),
                          kMushafThemePresetsRowSheetPadding.right(),
                          int(mushafSheetBottomInset(this)) + kMushafThemePresetsRowBottomExtra}, 0);
    l->addWidget(new MushafGrabber(spec), 0, Qt::AlignHCenter);
    l->addSpacing(kMushafThemePresetsRowGrabberGap);
    l->addWidget(new MushafSheetTitle(spec, preset.nameAr));
    l->addSpacing(kMushafThemePresetsRowTitleGap);

    auto* box = new QWidget;
    auto* rows = cardColumn(box, {0, 0, 0, 0}, 0);
    // Puts a hairline before each row except the first, so three rows get two lines. rows_
    // collects only the buttons, which keeps its indices free of separators.
    const auto add = [&](QAbstractButton* row) {
        if (!rows_.isEmpty()) rows->addWidget(mushafHairline());
        rows_.append(row);
        rows->addWidget(row);
    };
    const std::optional<MushafCustomTheme> custom = custom_;
    if (custom) {
        add(new MushafNavRow(spec, QString::fromUtf8("تعديل"), {}, QStringLiteral("pencil"), std::nullopt, true,
                             [this, custom] {
                                 closeMushafPlayerSheet(this);
                                 // The theme goes in as a parameter, not as a capture: parameters
                                 // are copied into the coroutine's frame, while captures would
                                 // stay in the lambda object, which is gone once this statement
                                 // ends. The delete row below does the same with the palette and
                                 // theme.
                                 detach([](MushafCustomTheme t) -> QCoro::Task<> {
                                     auto editing = MushafThemeEditorSheet::showForExisting(t);
                                     co_await std::move(editing);
                                 }(*custom));
                             }));
    }
    add(new MushafNavRow(spec, QString::fromUtf8("نسخ وتعديل"), copySubtitle(custom.has_value()), QStringLiteral("copy"),
                         std::nullopt, true, [this, preset] {
                             closeMushafPlayerSheet(this);
                             detach(MushafThemeEditorSheet::showForNew(preset));
                         }));
    if (custom) {
        const QColor error = mushafErrorColor(spec);
        add(new MushafNavRow(spec, QString::fromUtf8("حذف"), {}, QStringLiteral("trash-2"), error, false,
                             [this, spec, custom] {
                                 closeMushafPlayerSheet(this);
                                 detach([](GlassPalette s, MushafCustomTheme t) -> QCoro::Task<> {
                                     auto asking = confirmMushafCustomThemeDeletion(s, t);
                                     co_await std::move(asking);
                                 }(spec, *custom));
                             }));
    }
    l->addWidget(new MushafGlassCard(spec, box, kMushafThemePresetsRowCardPadding));
    // Needed before the sheet is measured: sizeHint() and heightForWidth() ask this widget's own
    // layout, and the constructor sets none itself.
    MushafSheetShell::fill(this, spec, column_, MushafCorners::top(MushafSheetShell::kSheetRadius));
}

QSize MushafThemeActionsSheet::sizeHint() const { return layout()->totalSizeHint(); }

int MushafThemeActionsSheet::heightForWidth(int w) const {
    const int h = layout()->totalHeightForWidth(w);
    // QLayout answers -1 when its height does not depend on the width; the plain size hint's
    // height stands in then.
    return h >= 0 ? h : layout()->totalSizeHint().height();
}

}  // namespace app
