/*
 * Draws the cover that explains the swipes of a card journey: a dark veil, hints at three edges,
 * and a central text with a start button. A separate pill badge names a single gesture. The
 * overlay sets its children by hand in place(), on each resize or change of insets, while the
 * hints and the centre stack their own contents in columns. The start button and a left click on
 * the veil both end in onDismiss_; the overlay doesn't hide itself, so that callback has to.
 */
#include "app/presentation/shared/journey/journey_tutorial.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The badge
constexpr double kBadgeShadowAlpha = 0.35;
constexpr double kBadgeShadowDy = 4;
constexpr double kBadgeShadowBlur = 12;
constexpr int kBadgeIcon = 16;
constexpr int kBadgeGap = 6;
constexpr int kBadgePadH = 12;
constexpr int kBadgePadV = 6;
// The overlay
constexpr double kVeilAlpha = 0.82;
constexpr int kOverlayPadding = 24;
constexpr int kJourneyTutorialHintIcon = 40;
constexpr double kHintSubAlpha = 0.70;
constexpr int kSwipeIcon = 44;
constexpr double kMainLineHeight = 1.4;
constexpr double kSecondAlpha = 0.75;
constexpr int kButtonPadH = 28;
constexpr int kButtonPadV = 12;
// On this scale -1 is the top, 0 the middle and 1 the bottom.
constexpr double kCentreAlign = -0.5;  // a quarter of the free height from the top

QColor white(double alpha = 1) {
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

// The colour callback ignores the theme, so the text stays white on the dark veil. The label has
// no parent until a layout takes it.
InkText* whiteText(const QString& text, const TextStyle& style, double alpha = 1) {
    auto* t = new InkText(text, style, [alpha](const ThemeData&) { return white(alpha); });
    t->setWrap(true);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// The start button: a white pill with black text on the black veil, whatever the theme.
class WhitePillButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Measured from the font and text alone, as paintEvent() draws the whole button itself. A text
    // 80 wide and 20 high gives 136 x 44.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + kButtonPadH * 2, fm.height() + kButtonPadV * 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Pressed is tested before hovered, since the pointer is normally over the button in both
        // cases.
        p.setBrush(isDown() ? QColor(0xDD, 0xDD, 0xDD) : underMouse() ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(Qt::black);
        drawPageText(p, rect(), Qt::AlignCenter, text(), layoutDirection());
    }
};

}  // namespace

GestureHintBadge::GestureHintBadge(QColor color, QString label, QString icon, QWidget* parent)
    : QWidget(parent), color_(color), label_(std::move(label)), icon_(std::move(icon)) {
    setObjectName(QStringLiteral("gestureHintBadge"));
    // Lets clicks and drags through to whatever lies under the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

// Adds the shadow's 12 px on all four sides, which paintEvent() takes off again to find the pill.
// A label 60 wide and 18 high gives 130 x 54 around a pill of 106 x 30. Both methods must use the
// same font, or the label won't fit.
QSize GestureHintBadge::sizeHint() const {
    const QFontMetrics fm(appTextTheme().labelLarge.withWeight(800).font());
    const int blur = int(kBadgeShadowBlur);
    return {kBadgePadH * 2 + kBadgeIcon + kBadgeGap + fm.horizontalAdvance(label_) + blur * 2,
            kBadgePadV * 2 + std::max(kBadgeIcon, fm.height()) + blur * 2};
}

void GestureHintBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int blur = int(kBadgeShadowBlur);
    const QRectF pill = QRectF(rect()).adjusted(blur, blur, -blur, -blur);
    const double r = pill.height() / 2;
    // A soft shadow of the badge's own colour, drawn as fading rings below it.
    for (int i = blur; i > 0; i -= 2) {
        QColor s = color_;
        s.setAlphaF(kBadgeShadowAlpha * (1.0 - double(i) / blur) / 3);
        p.setPen(Qt::NoPen);
        p.setBrush(s);
        p.drawRoundedRect(pill.translated(0, kBadgeShadowDy).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), r + i / 2.0,
                          r + i / 2.0);
    }
    // The pen is still off from the loop above, which is why the pill has no outline.
    p.setBrush(color_);
    p.drawRoundedRect(pill, r, r);
    const QFont font = appTextTheme().labelLarge.withWeight(800).font();
    const QFontMetrics fm(font);
    const double contentW = kBadgeIcon + kBadgeGap + fm.horizontalAdvance(label_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and label are centred as one group, with the icon at the reading start. For a
    // label of 60 the group is 82 wide: in right-to-left the label takes the first 60 px and the
    // icon starts at 66.
    double x = pill.center().x() - contentW / 2;
    QRectF iconRect, textRect;
    if (rtl) {
        iconRect = QRectF(x + contentW - kBadgeIcon, pill.center().y() - kBadgeIcon / 2.0, kBadgeIcon, kBadgeIcon);
        textRect = QRectF(x, pill.top(), contentW - kBadgeIcon - kBadgeGap, pill.height());
    } else {
        iconRect = QRectF(x, pill.center().y() - kBadgeIcon / 2.0, kBadgeIcon, kBadgeIcon);
        textRect = QRectF(x + kBadgeIcon + kBadgeGap, pill.top(), contentW - kBadgeIcon - kBadgeGap, pill.height());
    }
    platform::SvgIcon::paint(p, appIconPath(icon_), Qt::white, iconRect);
    p.setFont(font);
    p.setPen(Qt::white);
    drawPageText(p, textRect, Qt::AlignCenter, label_, layoutDirection());
}

TutorialHint::TutorialHint(QString icon, QString title, QString hint, QColor color, bool iconFirst, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), hint_(std::move(hint)) {
    setObjectName(QStringLiteral("tutorialHint"));
    // A click on a hint falls through to the overlay and dismisses it like a click on the veil.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 4);
    auto* iconView = new platform::SvgIconView(appIconPath(icon), color, kJourneyTutorialHintIcon);
    auto* text = new QWidget;
    auto* textCol = cardColumn(text, {0, 0, 0, 0}, 2);
    textCol->addWidget(whiteText(title_, appTextTheme().titleSmall.withWeight(800)));
    textCol->addWidget(whiteText(hint_, appTextTheme().labelSmall, kHintSubAlpha));
    // The downward hint passes false, putting its arrow under the text and so nearest the bottom
    // edge.
    if (iconFirst) col->addWidget(iconView, 0, Qt::AlignHCenter);
    col->addWidget(text);
    if (!iconFirst) col->addWidget(iconView, 0, Qt::AlignHCenter);
}

SingleTutorialOverlay::SingleTutorialOverlay(std::function<void()> onDismiss, QMargins insets, bool keyboardHints,
                                             bool meaningPane, QWidget* parent)
    : QWidget(parent), onDismiss_(std::move(onDismiss)), insets_(insets), keyboard_(keyboardHints), pane_(meaningPane) {
    setObjectName(QStringLiteral("journeyTutorial"));
    // Reads keyboard_, which the initializer list has already set. The choice of texts is made
    // once, here, and doesn't change later.
    const auto hint = [&](const char* withKeys, const char* without) {
        return QString::fromUtf8(keyboard_ ? withKeys : without);
    };
    up_ = new TutorialHint(QStringLiteral("arrow-up"), QStringLiteral("يحتاج مراجعة"), hint("اسحب لأعلى · أو ↑", "اسحب لأعلى"),
                           moveColor(SwipeDeckAction::revision), true, this);
    down_ = new TutorialHint(QStringLiteral("arrow-down"), QStringLiteral("تخطي"), hint("اسحب لأسفل · أو ↓", "اسحب لأسفل"),
                             moveColor(SwipeDeckAction::skip), false, this);
    right_ = new TutorialHint(QStringLiteral("arrow-right"), QStringLiteral("تعلمت الجذر"),
                              hint("اسحب لليمين · أو →", "اسحب لليمين"), moveColor(SwipeDeckAction::next), true, this);

    centre_ = new QWidget(this);
    auto* col = cardColumn(centre_, {0, 0, 0, 0}, 0);
    col->addWidget(new platform::SvgIconView(appIconPath(QStringLiteral("hand-grab")), Qt::white, kSwipeIcon), 0,
                   Qt::AlignHCenter);
    col->addSpacing(12);
    InkText* main = whiteText(mainLine(), appTextTheme().titleMedium.withWeight(700).withHeight(kMainLineHeight));
    main->setObjectName(QStringLiteral("tutorialMain"));
    col->addWidget(main);
    col->addSpacing(10);
    InkText* second = whiteText(secondLine(), appTextTheme().bodyMedium.withWeight(600), kSecondAlpha);
    second->setObjectName(QStringLiteral("tutorialSecond"));
    col->addWidget(second);
    col->addSpacing(20);
    start_ = new WhitePillButton(QStringLiteral("فهمت، لنبدأ"));
    start_->setObjectName(QStringLiteral("tutorialStart"));
    start_->setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button as the pointer enters and leaves; paintEvent() needs that to
    // show its hover shade.
    start_->setAttribute(Qt::WA_Hover);
    start_->setFont(appTextTheme().labelLarge.withWeight(800).font());
    connect(start_, &QPushButton::clicked, this, [this] {
        if (onDismiss_) onDismiss_();
    });
    col->addWidget(start_, 0, Qt::AlignHCenter);
}

QString SingleTutorialOverlay::mainLine() const {
    return keyboard_ ? QStringLiteral("اسحب البطاقة أو استعمل الأسهم\n«←» يعيد البطاقة السابقة")
                     : QStringLiteral("اسحب البطاقة\nفي الاتجاه المناسب");
}

// The side pane wins over the keyboard: with the full meaning already next to the card, there is
// no need to say how to open it.
QString SingleTutorialOverlay::secondLine() const {
    if (pane_) return QStringLiteral("والمعنى كاملًا في اللوحة المجاورة");
    if (keyboard_) return QStringLiteral("وانقر على المعنى أو اضغط Enter لقراءته كاملًا");
    return QStringLiteral("وانقر على المعنى لقراءته كاملًا");
}

// New insets cause no resize event, so the children are placed again here.
void SingleTutorialOverlay::setInsets(QMargins insets) {
    insets_ = insets;
    place();
}

void SingleTutorialOverlay::resizeEvent(QResizeEvent*) { place(); }

void SingleTutorialOverlay::place() {
    // The padding comes on top of the insets: a top inset of 50 puts the upper hint at 74.
    const QRect area = rect().marginsRemoved(QMargins(kOverlayPadding, kOverlayPadding, kOverlayPadding, kOverlayPadding) +
                                             insets_);
    // Wrapped text gets taller as it gets narrower, so the height is asked for at the given width.
    // A widget without such a rule returns -1 and falls back to its size hint.
    auto sized = [&](QWidget* w, int width) {
        const int h = w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height();
        return QSize(width, h);
    };
    // Half the area, but at most 220: an area 400 wide gives 200, one 600 wide gives 220.
    const int hintW = std::min(area.width() / 2, 220);
    const QSize up = sized(up_, hintW);
    up_->setGeometry(QRect(QPoint(area.center().x() - hintW / 2, area.top()), up));
    const QSize down = sized(down_, hintW);
    down_->setGeometry(QRect(QPoint(area.center().x() - hintW / 2, area.bottom() - down.height()), down));
    // The right edge in either direction: the swipe goes right.
    const int sideW = std::min(area.width() / 3, 140);
    const QSize right = sized(right_, sideW);
    right_->setGeometry(QRect(QPoint(area.right() - sideW, area.center().y() - right.height() / 2), right));
    const int centreW = std::min(area.width(), 420);
    const QSize centre = sized(centre_, centreW);
    // When the centre is taller than the area this is 0, so it starts at the area's top instead of
    // above it.
    const int free = std::max(0, area.height() - centre.height());
    // With 400 px free, the factor (1 - 0.5) / 2 puts the block 100 px down.
    const int top = area.top() + int(free * (1 + kCentreAlign) / 2);
    centre_->setGeometry(QRect(QPoint(area.center().x() - centreW / 2, top), centre));
}

// The veil covers the whole widget, insets included; those just move the children.
void SingleTutorialOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor veil(Qt::black);
    veil.setAlphaF(kVeilAlpha);
    p.fillRect(rect(), veil);
}

// The start button handles its own clicks, so one click on it doesn't dismiss twice.
void SingleTutorialOverlay::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onDismiss_) onDismiss_();
}

}  // namespace app
