/*
 * Draws and assembles the small pieces that sit around the card deck, and decides which pager
 * moves are open. An empty std::function stands for "no action" throughout: journeyPagerActions
 * returns one for a closed direction, and the title chip and the pill test theirs before they
 * offer or run a tap. The factory functions return widgets without a parent, so the caller must
 * place them in a layout or own them. The painted widgets read the theme on each paint, while
 * their size hints measure the same fonts, so the two must change together.
 */
#include "app/presentation/learning_journey/widgets/journey_screen_parts.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/shared/journey/tap_ripple.h"
#include "app/presentation/learning_journey/widgets/pocket_map_button.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace app {

namespace {

// The deck's insets
constexpr int kDeckSide = 16;
constexpr int kDeckTop = 10;
constexpr int kDeckBottomGap = 12;
// The title chip
constexpr double kTitleTintDark = 0.16;
constexpr double kTitleTintLight = 0.09;
constexpr int kTitlePadH = 14;
constexpr int kTitlePadV = 6;
constexpr int kTitleArrow = 18;
constexpr int kTitleArrowGap = 4;
constexpr int kTitleMaxWidth = 420;
// The pill buttons
constexpr int kPillIcon = 18;
constexpr int kPillGap = 4;
constexpr int kPillPadH = 10;
constexpr int kPillPadV = 8;
// The back-swipe hint
constexpr int kHintRadius = 14;
constexpr int kHintIcon = 18;
constexpr int kHintPad = 12;
// Empty space kept under the hint's card; it is part of the widget's height but nothing is drawn
// there.
constexpr int kHintBelow = 8;
constexpr double kHintSlide = 0.4;
// The quick-check chip
constexpr double kQuickTint = 0.09;
// Card rows
constexpr int kCardGap = 12;

class TitleChip : public QWidget {
public:
    // Without onTap this is a plain label: no arrow, no focus, no button semantics and an ordinary
    // cursor. The presence of the callback is tested here once, so it cannot be added later.
    TitleChip(QString title, std::function<void()> onTap) : title_(std::move(title)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("journeyTitle"));
        platform::routeKeyPresses(this);
        setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setMaximumWidth(kTitleMaxWidth);
        auto* row = cardRow(this, {kTitlePadH, kTitlePadV, kTitlePadH, kTitlePadV}, kTitleArrowGap);
        text_ = new InkText(title_, appTextTheme().titleSmall.withWeight(800), [](const ThemeData& t) {
            return t.colorScheme.onSurface;
        });
        text_->setShrinkToFit(true);
        // The stretch of 1 gives the text the spare width, which leaves the arrow at its own size
        // at the end of the row.
        row->addWidget(text_, 1);
        if (onTap_)
            row->addWidget(new AppIcon(QStringLiteral("chevron-down"), kTitleArrow,
                                       [](const ThemeData& t) { return t.colorScheme.primary; }));
        // Its title is painted: read as a button of that name while it opens the browse screen.
        if (onTap_) {
            // A plain QWidget takes no focus by default, so without this the key presses handled
            // below would not arrive.
            setFocusPolicy(Qt::StrongFocus);
            platform::declareSemantics(this, platform::Semantics::button([this] { onTap_(); }, [this] { return title_; }));
        }
        onThemeChanged(this);
    }
    QString text() const { return title_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = t.colorScheme.primary;
        tint.setAlphaF(t.isDark() ? kTitleTintDark : kTitleTintLight);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        // A radius of half the height keeps the ends fully round at any font size: a chip 32 high
        // gets a radius of 16.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }
    // Return, keypad Enter and Space act as a tap. Auto-repeated presses are left out, so holding
    // the key down runs the action once. What is not handled goes to QWidget, which ignores it and
    // lets it travel on to the parent.
    void keyPressEvent(QKeyEvent* e) override {
        const bool activate = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
        if (activate && onTap_ && !e->isAutoRepeat()) {
            platform::runKeyPress(this, [this] { onTap_(); });
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    QString title_;
    std::function<void()> onTap_;
    InkText* text_;
};

}  // namespace

// The sum is cut to whole pixels, not rounded: controls 88.6 high give 88.6 + 12 = 100.6, so a
// bottom inset of 100.
QMargins journeyDeckInsets(double bottomControlsHeight) {
    return {kDeckSide, kDeckTop, kDeckSide, int(bottomControlsHeight + kDeckBottomGap)};
}

// The limits are read once, when this is called. The returned pair does not follow later changes,
// so fetch it again after the chunk, the mode or the ended state changes.
std::pair<std::function<void()>, std::function<void()>> journeyPagerActions(LearningJourneyController* c) {
    if (c->isEnded.peek()) return {};
    // The callbacks may outlive the controller. QPointer turns null when the controller is
    // destroyed, which makes a late tap do nothing instead of using a dead object.
    QPointer<LearningJourneyController> weak = c;
    std::function<void()> next = [weak] {
        if (weak) weak->swipeRight();
    };
    std::function<void()> previous = [weak] {
        if (weak) weak->swipeLeft();
    };
    // Chunk limits close a direction in review mode only; otherwise both actions stay set.
    // Assigning nullptr empties the std::function, so it tests false for whoever receives it.
    if (c->reviewMode.peek() && !c->hasNextChunk()) next = nullptr;
    if (c->reviewMode.peek() && !c->hasPreviousChunk()) previous = nullptr;
    return {previous, next};
}

// The last parameter is ignored: the title is drawn at weight 800 whatever is passed.
QWidget* journeyTitleChip(const QString& title, std::function<void()> onTap, bool) {
    return new TitleChip(title, std::move(onTap));
}

QWidget* journeyPocketMapButton(bool review) {
    auto* button = new PocketMapButton(review ? LearningPathPurpose::review : LearningPathPurpose::learn);
    button->setObjectName(QStringLiteral("pocketMapButton"));
    return button;
}

ActionPillButton::ActionPillButton(QString icon, QString label, std::function<void()> onTap, bool mirrored, QWidget* parent)
    : QWidget(parent), ripple_(new TapRipple(this)), icon_(std::move(icon)), label_(std::move(label)), onTap_(std::move(onTap)),
      mirrored_(mirrored) {
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Hover tracking makes Qt repaint the pill when the pointer enters or leaves; paintEvent
    // relies on that because it asks underMouse() for the hover tint.
    setAttribute(Qt::WA_Hover);
    onThemeChanged(this);
}

// Measures with the same font weight as paintEvent, or the label would not fit. A label 60 wide in
// a font 16 high gives 18 + 4 + 60 + 20 = 102 by max(18, 16) + 16 = 34.
QSize ActionPillButton::sizeHint() const {
    const QFontMetrics fm(appTextTheme().labelMedium.withWeight(600).font());
    return {kPillIcon + kPillGap + fm.horizontalAdvance(label_) + kPillPadH * 2, std::max(kPillIcon, fm.height()) + kPillPadV * 2};
}

void ActionPillButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (onTap_ && underMouse()) {
        QColor hover = t.colorScheme.primary;
        hover.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // The ripple goes above the hover tint but below the icon and label, which therefore stay
    // readable during a press.
    ripple_->paint(p, pill, t.colorScheme.primary);
    QColor ink = onTap_ ? t.colorScheme.primary : t.colorScheme.onSurfaceVariant;
    if (!onTap_) ink.setAlphaF(0.45);
    const QFont font = t.textTheme.labelMedium.withWeight(600).font();
    const QFontMetrics fm(font);
    const double textW = fm.horizontalAdvance(label_);
    const double total = kPillIcon + kPillGap + textW;
    // The comparison below works as an exclusive or: the icon is on the right for right-to-left
    // unmirrored or left-to-right mirrored, and on the left in the other two cases.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon first in reading order, unless mirrored.
    const bool iconAtRight = rtl != mirrored_;
    // Centres icon, gap and label as one block. In a pill 102 wide with a block of 82, left is 10;
    // an icon on the right then starts at 10 + 82 - 18 = 74.
    const double left = (width() - total) / 2;
    const QRectF iconRect(iconAtRight ? left + total - kPillIcon : left, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon);
    const QRectF textRect(iconAtRight ? left : left + kPillIcon + kPillGap, 0, textW, height());
    platform::SvgIcon::paint(p, appIconPath(icon_), ink, iconRect);
    p.setFont(font);
    p.setPen(ink);
    drawPageText(p, textRect, Qt::AlignCenter, label_, layoutDirection());
}

// The press is accepted even without an action, so a tap on a muted pill does not fall through to
// the parent.
void ActionPillButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && onTap_) ripple_->press(e->position());
}

// The ripple ends on any release, but the action runs only if the left button is let go inside the
// pill, so sliding off cancels the tap.
void ActionPillButton::mouseReleaseEvent(QMouseEvent* e) {
    ripple_->release();
    if (e->button() == Qt::LeftButton && onTap_ && rect().contains(e->position().toPoint())) onTap_();
}

BackSwipeHint::BackSwipeHint(QWidget* parent) : QWidget(parent), tween_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("journeyBackHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts at zero height to match t_ = 0, so the hidden hint takes no room in its layout.
    setFixedHeight(0);
    onThemeChanged(this);
}

QSize BackSwipeHint::sizeHint() const {
    const QFontMetrics fm(appTextTheme().bodySmall.font());
    const int full = std::max(kHintIcon, fm.height() * 2) + kHintPad * 2 + kHintBelow;
    return {300, int(full * t_)};
}

void BackSwipeHint::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // The header holds the runner as a plain QObject pointer; the cast is valid because the
    // constructor stores nothing but a TweenRunner there.
    auto* runner = static_cast<platform::TweenRunner*>(tween_);
    const double target = shown ? 1 : 0;
    auto apply = [this](double v) {
        // t_ has to be set before the height, since sizeHint() computes from it. Fixing the height
        // at each step is what makes the surrounding layout open and close smoothly.
        t_ = v;
        setFixedHeight(sizeHint().height());
        update();
    };
    if (AppTheme::instance().reduceMotion.peek()) return apply(target);
    // Starts from the current t_ rather than from an end, so a hint hidden while at 0.6 runs from
    // 0.6 to 0 without a jump.
    runner->run({t_, target, kAnimationMs, platform::Curves::easeOut}, apply);
}

void BackSwipeHint::paintEvent(QPaintEvent*) {
    if (t_ <= 0) return;
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(t_);
    const QFontMetrics fm(t.textTheme.bodySmall.font());
    // Must agree with the height in sizeHint, less kHintBelow; otherwise the card would not fill
    // the widget exactly when fully shown.
    const double full = std::max(kHintIcon, fm.height() * 2) + kHintPad * 2;
    // It slides in from 40 % of its height below.
    const double shift = (1 - t_) * kHintSlide * full;
    // Anchored to the bottom edge. With full = 54 and t_ = 0.5 the widget is 31 high and the shift
    // 10.8, so the top is at 31 - 8 - 54 + 10.8 = -20.2 and the widget's edge cuts off the rest.
    // At t_ = 1 the top is 0.
    const QRectF card(0, height() - kHintBelow - full + shift, width(), full);
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(t.colorScheme.surface);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kHintRadius, kHintRadius);
    const QString text = QStringLiteral("للرجوع إلى الجذر السابق، اضغط زر «تراجع» بالأسفل");
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = card.adjusted(kHintPad, kHintPad, -kHintPad, -kHintPad);
    const QRectF icon(rtl ? inner.right() - kHintIcon : inner.left(), inner.center().y() - kHintIcon / 2.0, kHintIcon, kHintIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("undo-2")), QColor(0x75, 0x75, 0x75), icon);
    p.setFont(t.textTheme.bodySmall.font());
    p.setPen(t.colorScheme.onSurfaceVariant);
    // The text gives up the icon's width plus 8 on the icon's side only, so it is centred in what
    // remains, not in the whole card.
    drawPageText(p, inner.adjusted(rtl ? 0 : kHintIcon + 8, 0, rtl ? -(kHintIcon + 8) : 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                 text, layoutDirection());
}

QWidget* journeyQuickCheckChip() {
    class Chip : public QWidget {
    public:
        Chip() {
            setObjectName(QStringLiteral("journeyQuickCheck"));
            onThemeChanged(this);
        }
        QSize sizeHint() const override {
            const QFontMetrics fm(appTextTheme().labelLarge.withWeight(800).font());
            return {fm.horizontalAdvance(QStringLiteral("تأكيد سريع")) + 28, fm.height() + 12};
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const ThemeData& t = AppTheme::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QColor tint = t.colorScheme.primary;
            tint.setAlphaF(kQuickTint);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            p.setFont(t.textTheme.labelLarge.withWeight(800).font());
            p.setPen(t.colorScheme.primary);
            drawPageText(p, rect(), Qt::AlignCenter, QStringLiteral("تأكيد سريع"), layoutDirection());
        }
    };
    // The holder adds the 10 of space above and lets the chip sit centred at its own size while
    // the holder takes the full width.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 10, 0, 0);
    auto* chip = new Chip;
    chip->setFixedSize(chip->sizeHint());
    row->addWidget(chip, 0, Qt::AlignHCenter);
    return holder;
}

// Cards fill row by row: with 2 columns, the fifth card (i = 4) goes to row 2, column 0. The equal
// stretch applies to columns without a card too, so a short last row keeps its column widths.
// columns must be at least 1, as it is the divisor.
QWidget* journeyCardRows(const QList<QWidget*>& cards, int columns) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("journeyCardGrid"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kCardGap);
    grid->setVerticalSpacing(kCardGap);
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    for (qsizetype i = 0; i < cards.size(); ++i)
        grid->addWidget(cards[i], int(i / columns), int(i % columns), Qt::AlignTop);
    return box;
}

}  // namespace app
