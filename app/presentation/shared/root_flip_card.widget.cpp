/*
 * Shows a card above the window that grows out of a source rectangle, turns over to a back with a
 * definition and action buttons, and shrinks away when dismissed. The overlay's constructor builds
 * both faces, starts the fetch and starts the growth; the end of the growth starts the flip, and
 * the end of the shrink closes the route. Two linear progress values, grow_ and flip_, drive
 * everything: layoutFaces and paintEvent both derive from them and from the tickers whether the
 * card is at rest. At rest the live face sits in the centre; while moving, the faces are parked
 * off screen and paintEvent draws a picture of one. Once dismissing_ is set it stays set, which
 * blocks flips and drops late answers.
 */
#include "app/presentation/shared/root_flip_card.widget.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "platform/markdown/markdown.view.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The card's size
constexpr double kWidthShare = 0.82;
// The caps apply after the share of the window is taken: a 360 wide window gives 0.82 * 360 =
// 295.2, under the cap, while a 500 wide one would give 410 and is held to 330.
constexpr double kCompactMaxWidth = 330;
constexpr double kMediumMaxWidth = 400;
constexpr double kExpandedMaxWidth = 480;
constexpr double kHeightRatio = 1.24;
constexpr double kHeightMargin = 48;
// This floor wins over the room left in a very low window, so the card can then be taller than
// that room.
constexpr double kMinHeight = 260;
// The origin
constexpr double kFallbackShare = 0.3;
// The barrier
constexpr double kRootFlipCardBarrierOpacity = 0.6;
// The gradient
constexpr double kGradientLightFrom = 0.16;
constexpr double kGradientLightTo = 0.34;
// The front
constexpr int kTouchIconSize = 16;
constexpr double kTouchIconOpacity = 0.8;
constexpr int kTouchGap = 6;
constexpr int kFrontBottomGap = 8;
// The back
constexpr int kNameGap = 6;
constexpr double kSourceOpacity = 0.7;
constexpr int kDividerHeight = 20;
constexpr double kDividerOpacity = 0.18;
constexpr int kRingSize = 24;
constexpr double kRingStroke = 2.4;
constexpr double kNoMeaningOpacity = 0.85;
constexpr double kBodyLineHeight = 1.7;
constexpr int kActionsGap = 14;
constexpr int kActionSpacing = 10;
// The shell
constexpr int kShellInset = 20;
constexpr double kShellRadius = 24;
constexpr double kRootFlipCardBorderWidth = 1.2;
constexpr double kBorderOpacityGradient = 0.5;
constexpr double kBorderOpacityPlain = 0.3;
constexpr double kShadowOpacity = 0.28;
constexpr double kShadowOffset = 12;
constexpr double kShadowBlur = 28;
// The action buttons
constexpr double kActionRadius = 12;
constexpr int kActionPadAcross = 8;
constexpr int kActionPadDown = 10;
constexpr int kActionIconSize = 16;
constexpr int kActionIconGap = 6;
constexpr double kActionTranslucent = 0.12;
constexpr double kActionBorder = 0.35;
constexpr double kFillInkLightness = 0.14;

const char* kNoMeaning = "لا يتوفر معنى لهذا الجذر حالياً";

// Replaces only the lightness and keeps hue, saturation and alpha. Qt reports a hue of -1 for
// greys, so it is raised to 0 to stay in range; with no saturation the hue does not affect the
// result.
QColor withLightness(QColor c, double lightness) {
    const QColor hsl = c.toHsl();
    return QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(lightness), c.alphaF());
}

// The card's box: gradient or surface, an accent border and one soft accent shadow.
class FlipCardShell : public QWidget {
public:
    // Without a gradient the box takes the theme's surface colour. The translucent background
    // leaves the corners outside the rounded path clear, also in the pictures the overlay grabs
    // while the card moves.
    FlipCardShell(QColor accent, std::optional<RootFlipGradient> gradient) : accent_(accent), gradient_(gradient) {
        setLayoutDirection(Qt::RightToLeft);
        setAttribute(Qt::WA_TranslucentBackground);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so the box is drawn in by half the border, 0.6, to keep
        // the whole 1.2 stroke inside the widget.
        const QRectF box = QRectF(rect()).adjusted(kRootFlipCardBorderWidth / 2, kRootFlipCardBorderWidth / 2, -kRootFlipCardBorderWidth / 2, -kRootFlipCardBorderWidth / 2);
        QPainterPath path;
        path.addRoundedRect(box, kShellRadius, kShellRadius);
        if (gradient_) {
            QLinearGradient g(box.topRight(), box.bottomLeft());
            g.setColorAt(0, gradient_->from);
            g.setColorAt(1, gradient_->to);
            p.fillPath(path, g);
        } else {
            // Read from the theme at paint time, so a repaint after a theme change picks up the
            // new surface.
            p.fillPath(path, AppTheme::of(this).colorScheme.surface);
        }
        p.setPen(QPen(withAlpha(accent_, gradient_ ? kBorderOpacityGradient : kBorderOpacityPlain), kRootFlipCardBorderWidth));
        p.drawPath(path);
    }

private:
    QColor accent_;
    std::optional<RootFlipGradient> gradient_;
};

// A small white progress ring.
class Ring : public QWidget {
public:
    Ring() { setFixedSize(kRingSize, kRingSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, kRingStroke, Qt::SolidLine, Qt::RoundCap));
        const double m = kRingStroke;
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at the top (90) and runs 270 degrees clockwise, leaving the upper left
        // quarter open. The inset of one stroke width keeps the round caps inside the widget.
        p.drawArc(QRectF(m, m, width() - 2 * m, height() - 2 * m), 90 * 16, -270 * 16);
    }
};

// One action on the back of the card. With a fill, the text and icon use a very dark shade of that
// same fill; without one, they are white on a translucent white box. The button owns its copy of
// the action, so the callback lives as long as the button.
class BackActionButton : public QWidget {
public:
    explicit BackActionButton(RootFlipCardAction action) : a_(std::move(action)) {
        setObjectName(QStringLiteral("flip.action"));
        setCursor(Qt::PointingHandCursor);
        setLayoutDirection(Qt::RightToLeft);
        const QColor ink = a_.fill ? withLightness(*a_.fill, kFillInkLightness) : QColor(Qt::white);
        auto* row = cardRow(this, {kActionPadAcross, kActionPadDown, kActionPadAcross, kActionPadDown}, kActionIconGap);
        row->addStretch(1);
        if (!a_.icon.isEmpty()) row->addWidget(new AppIcon(a_.icon, kActionIconSize, [ink](const ThemeData&) { return ink; }));
        auto* label = new QLabel(a_.label);
        label->setObjectName(QStringLiteral("flip.action.label"));
        QFont f = AppTheme::of(nullptr).textTheme.labelMedium.withWeight(700).font();
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ink);
        label->setPalette(pal);
        label->setStyleSheet(QString());
        row->addWidget(label);
        row->addStretch(1);
        // The icon and label let the mouse through so that presses and releases land on the button
        // itself. This has to come after they are added, because findChildren only sees children
        // that already exist.
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString label() const { return a_.label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (a_.fill) {
            p.setPen(Qt::NoPen);
            p.setBrush(*a_.fill);
        } else {
            p.setPen(QPen(withAlpha(Qt::white, kActionBorder), 1));
            p.setBrush(withAlpha(Qt::white, kActionTranslucent));
        }
        p.drawRoundedRect(r, kActionRadius, kActionRadius);
    }
    // The action runs on release, and only if the left button comes up inside the button, so
    // dragging off cancels it. An action without a callback does nothing.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && a_.onTap) a_.onTap();
    }
    // The default handler would ignore the press and pass it up to the overlay, where it would
    // count as a press on the card.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    RootFlipCardAction a_;
};

QLabel* colouredLabel(const QString& text, const TextStyle& style, QColor color, Qt::Alignment align) {
    auto* l = new QLabel(text);
    l->setFont(style.font());
    l->setAlignment(align);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}
}  // namespace

// Below a width of 600 the height follows the width alone. From 600 up it is also limited by the
// window: 1000 x 700 without insets gives a width of 480 and min(595.2, 652) = 595.2; at a height
// of 500 the room is 452, so the card is 480 x 452.
QSizeF rootFlipCardSize(QSizeF window, QMarginsF safeArea) {
    const double W = window.width(), H = window.height();
    const double cap = W < 600 ? kCompactMaxWidth : W < 840 ? kMediumMaxWidth : kExpandedMaxWidth;
    const double w = std::min(kWidthShare * W, cap);
    if (W < 600) return {w, kHeightRatio * w};
    const double room = std::max(H - safeArea.top() - safeArea.bottom() - kHeightMargin, kMinHeight);
    return {w, std::min(kHeightRatio * w, room)};
}

std::optional<QRectF> rootFlipOriginOf(const QWidget* view) {
    // A hidden or empty view has no useful place to grow from, so callers get nothing and cardRect
    // uses its central fallback instead.
    if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0) return std::nullopt;
    const QWidget* window = view->window();
    if (!window) return std::nullopt;
    return QRectF(view->mapTo(window, QPoint(0, 0)), QSizeF(view->size()));
}

// List order decides. Definitions that are only white space are skipped, and the chosen one is
// returned untrimmed; buildBack trims it for display.
std::optional<RootDefinitionModel> firstRootDefinition(const QList<RootDefinitionModel>& definitions) {
    for (const RootDefinitionModel& d : definitions)
        if (!d.def.trimmed().isEmpty()) return d;
    return std::nullopt;
}

// The input's own lightness is discarded, so a pale and a deep tone of the same hue and saturation
// give the same gradient, dark enough at 0.16 to 0.34 for the white text on the back.
RootFlipGradient derivedRootFlipGradient(QColor color) {
    return {withLightness(color, kGradientLightFrom), withLightness(color, kGradientLightTo)};
}

QTransform RootFlipCardOverlay::flipTransform(double angle, QSizeF face) {
    QMatrix4x4 m;
    // Makes the divisor of each point depend on its depth, which gives the perspective. It must be
    // set before rotate, which puts the turn ahead of it; set afterwards it would act on the flat
    // face, whose depth is 0, and have no effect. At 30 degrees an edge 165 from the centre
    // changes the divisor by 165 * 0.5 * 0.0012 = 0.099, so one side is drawn about 11% larger and
    // the other about 9% smaller.
    m(3, 2) = kPerspective;
    m.rotate(float(angle * 180.0 / M_PI), 0, 1, 0);
    QTransform t;
    t.translate(face.width() / 2, face.height() / 2);
    t = m.toTransform() * t;
    QTransform toCentre;
    toCentre.translate(-face.width() / 2, -face.height() / 2);
    // QTransform products apply from left to right: the face's centre moves to the origin, the
    // turn happens there, and the face moves back. Without the first step it would turn about its
    // left edge.
    return toCentre * t;
}

// origin_ is read from o_ and not from options, which has been moved from by then. This relies on
// o_ being declared before origin_.
RootFlipCardOverlay::RootFlipCardOverlay(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), origin_(o_.origin) {
    setObjectName(QStringLiteral("rootFlipCard"));
    setLayoutDirection(Qt::RightToLeft);
    // Lets the overlay hold the keyboard focus that showEvent asks for, so Escape, Enter and Space
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&growTicker_, &platform::Ticker::tick, this, [this] { onGrowTick(); });
    connect(&flipTicker_, &platform::Ticker::tick, this, [this] { onFlipTick(); });

    // The front: the badge, the spaced-out root and the hint to tap.
    auto* front = new FlipCardShell(o_.color, std::nullopt);
    front->setObjectName(QStringLiteral("flip.front"));
    auto* fcol = cardColumn(front, {kShellInset, kShellInset, kShellInset, kShellInset}, 0);
    // The layout makes the badge a child of the front, which then owns it.
    if (o_.frontBadge) fcol->addWidget(o_.frontBadge, 0, Qt::AlignTop | Qt::AlignLeading);
    fcol->addStretch(1);
    const ThemeData& t = AppTheme::of(nullptr);
    RootNameWidget::Options name;
    name.text = o_.root;
    name.spacedLetters = true;
    name.style = t.textTheme.displaySmall.withWeight(800);
    name.color = [](const ThemeData& t) { return t.appColors.textStrong; };
    auto* frontName = new RootNameWidget(name);
    frontName->setObjectName(QStringLiteral("flip.front.name"));
    fcol->addWidget(frontName, 6);
    fcol->addStretch(1);
    auto* hint = new QHBoxLayout;
    hint->setSpacing(kTouchGap);
    hint->addStretch(1);
    // Copied so that the icon's colour callback captures a plain value and no pointer to the
    // overlay.
    const QColor accent = o_.color;
    hint->addWidget(new AppIcon(QStringLiteral("pointer"), kTouchIconSize,
                                [accent](const ThemeData&) { return withAlpha(accent, kTouchIconOpacity); }));
    hint->addWidget(textLabel(QStringLiteral("اضغط لعرض المعنى"), t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false));
    hint->addStretch(1);
    fcol->addLayout(hint);
    fcol->addSpacing(kFrontBottomGap);
    front_ = front;
    front_->setParent(this);
    // The back is built first because loading_ starts as true and the first fetch therefore does
    // not draw the ring itself. With no loader set, fetch runs straight through and builds the
    // back again with its result.
    buildBack();
    fetch();
    runGrow(true);
}

RootFlipCardOverlay::~RootFlipCardOverlay() = default;

// Builds the whole back anew from loading_, failure_ and definitions_, tested in that order, so
// each state change needs only new fields and one call here. The name, divider and actions appear
// in every state; only the middle part differs.
void RootFlipCardOverlay::buildBack() {
    if (back_) {
        // The call can come from a widget on the old back, such as the retry of the error state,
        // so that back must outlive the call. It is hidden at once and deleted when control
        // returns to the event loop.
        back_->hide();
        back_->deleteLater();
    }
    auto* back = new FlipCardShell(o_.color, o_.backGradient);
    back->setObjectName(QStringLiteral("flip.back"));
    auto* col = cardColumn(back, {kShellInset, kShellInset, kShellInset, kShellInset}, 0);
    const ThemeData& t = AppTheme::of(nullptr);
    RootNameWidget::Options name;
    name.text = o_.root;
    name.spacedLetters = true;
    name.style = t.textTheme.titleLarge.withWeight(800);
    name.color = [](const ThemeData&) { return QColor(Qt::white); };
    col->addWidget(new RootNameWidget(name));
    col->addSpacing(kNameGap);
    const std::optional<RootDefinitionModel> d = firstRootDefinition(definitions_);
    // A failed fetch empties definitions_, so no source line appears above an error.
    if (d && !loading_) {
        auto* source = colouredLabel(DefinitionSourceDisplay::displayName(d->source), t.textTheme.labelMedium,
                                     withAlpha(Qt::white, kSourceOpacity), Qt::AlignCenter);
        source->setObjectName(QStringLiteral("flip.back.source"));
        col->addWidget(source);
    }
    auto* divider = new QWidget;
    divider->setFixedHeight(kDividerHeight);
    auto* dl = new QVBoxLayout(divider);
    // The margins of 10 above and 9 below leave exactly 1 of the 20 for the line.
    dl->setContentsMargins(0, kDividerHeight / 2, 0, kDividerHeight / 2 - 1);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, withAlpha(Qt::white, kDividerOpacity));
    line->setPalette(lp);
    dl->addWidget(line);
    col->addWidget(divider);
    if (loading_) {
        auto* ring = new Ring;
        ring->setObjectName(QStringLiteral("flip.back.loading"));
        col->addStretch(1);
        col->addWidget(ring, 0, Qt::AlignCenter);
        col->addStretch(1);
    } else if (failure_) {
        LoadErrorState::Options eo;
        QPointer<RootFlipCardOverlay> self(this);
        // The callback may outlive the overlay, so it holds a guarded pointer, and it does nothing
        // once the card is on its way out.
        eo.retry = [self] {
            if (self && !self->dismissing_) self->fetch();
        };
        eo.compact = true;
        eo.onAccent = true;
        auto* error = new LoadErrorState(*failure_, std::move(eo));
        error->setObjectName(QStringLiteral("flip.back.error"));
        col->addStretch(1);
        col->addWidget(error);
        col->addStretch(1);
    } else if (!d) {
        // Reached when the fetch succeeded but the list is empty or holds only blank definitions.
        auto* none = colouredLabel(QString::fromUtf8(kNoMeaning), t.textTheme.bodyMedium, withAlpha(Qt::white, kNoMeaningOpacity),
                                   Qt::AlignCenter);
        none->setObjectName(QStringLiteral("flip.back.none"));
        col->addStretch(1);
        col->addWidget(none);
        col->addStretch(1);
    } else {
        auto* text = new platform::MarkdownView;
        text->setObjectName(QStringLiteral("flip.back.text"));
        text->setProperty("role", "markdown");
        text->setProperty("tone", "onAccent");
        text->setFont(t.textTheme.bodyMedium.font());
        text->setLineHeight(kBodyLineHeight);
        text->setMarkdown(d->def.trimmed());
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // With its height hint ignored, a long definition cannot push the card's content taller.
        // The view takes the space left by the other rows and scrolls.
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        col->addWidget(text, 1);
    }
    col->addSpacing(kActionsGap);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(kActionSpacing);
    // The builder runs on every rebuild: at construction, after a fetch and each time a turn to
    // the back ends. It must therefore bear repeated calls, and its labels can change between
    // them. The close callback it receives does nothing once the overlay is gone.
    if (o_.actionsBuilder) {
        QPointer<RootFlipCardOverlay> self(this);
        for (RootFlipCardAction& a : o_.actionsBuilder([self] {
                 if (self) self->dismiss();
             }))
            actions->addWidget(new BackActionButton(std::move(a)), 1);
    }
    col->addLayout(actions);
    back_ = back;
    // A child added to a visible parent stays hidden until shown; layoutFaces shows it, sizes it
    // and puts it in place or off screen.
    back_->setParent(this);
    layoutFaces();
}

// Runs once from the constructor, with loading_ already true, and again from the retry button,
// with loading_ false. The retry is only offered after a failure, so two fetches do not overlap.
QCoro::Task<> RootFlipCardOverlay::fetch() {
    QPointer<RootFlipCardOverlay> self(this);
    if (!loading_) {
        // Asked again after a failure: the ring while it runs.
        loading_ = true;
        failure_.reset();
        buildBack();
        update();
    }
    // Starts as a successful empty list, so a card without a loader ends in the no-meaning state
    // and not in the error state.
    Result<QList<RootDefinitionModel>> answer = QList<RootDefinitionModel>{};
    if (o_.loadDefinitions) {
        QCoro::Task<Result<QList<RootDefinitionModel>>> loading = o_.loadDefinitions(o_.root);
        // The overlay can be destroyed during this wait, so self has to be tested before any
        // member, dismissing_ included, is read.
        answer = co_await std::move(loading);
    }
    // Definitions that arrive after the card closed are dropped.
    if (!self || dismissing_) co_return;
    if (answer) {
        definitions_ = *answer;
        failure_.reset();
    } else {
        definitions_.clear();
        failure_ = answer.error();
    }
    // Cleared before buildBack, which would otherwise draw the ring again.
    loading_ = false;
    buildBack();
    update();
}

QSizeF RootFlipCardOverlay::cardSize() const {
    return rootFlipCardSize(QSizeF(size()), WindowInsets::viewPadding().peek());
}

// Centres the card in the overlay as it is now, so a resize moves the target at once. In a 1000 x
// 700 window a 480 x 595.2 card lands at (260, 52.4).
QRectF RootFlipCardOverlay::targetRect() const {
    const QSizeF s = cardSize();
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

// grow_ is linear in time and the easing is applied only here. The curve depends on the direction,
// but both give 0 at 0 and 1 at 1, so shrinking from a fully grown card starts without a jump.
double RootFlipCardOverlay::growValue() const {
    const platform::CubicBezier& curve = growForward_ ? platform::Curves::easeOutCubic : platform::Curves::easeInCubic;
    return curve.transform(std::clamp(grow_, 0.0, 1.0));
}

QRectF RootFlipCardOverlay::cardRect() const {
    const QRectF target = targetRect();
    QRectF from;
    // An empty or inverted origin counts as none. The card then starts from 30% of the target's
    // size around its centre, 144 x 178.56 for a 480 x 595.2 card.
    if (origin_ && origin_->left() < origin_->right() && origin_->top() < origin_->bottom()) {
        from = *origin_;
    } else {
        const QSizeF small(target.width() * kFallbackShare, target.height() * kFallbackShare);
        from = QRectF(target.center() - QPointF(small.width() / 2, small.height() / 2), small);
    }
    const double t = growValue();
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(lerp(from.left(), target.left()), lerp(from.top(), target.top())),
                  QPointF(lerp(from.right(), target.right()), lerp(from.bottom(), target.bottom())));
}

// Starts from the present value, not from an end, so the direction can change midway. Restarting
// the ticker makes elapsed() count from here: a card dismissed at 0.5 needs half of kGrowMs, 170
// ms, to shrink.
void RootFlipCardOverlay::runGrow(bool forward) {
    growForward_ = forward;
    growFrom_ = grow_;
    growTicker_.stop();
    growTicker_.start();
}

void RootFlipCardOverlay::onGrowTick() {
    const double step = double(growTicker_.elapsed()) / kGrowMs;
    grow_ = growForward_ ? std::min(1.0, growFrom_ + step) : std::max(0.0, growFrom_ - step);
    const bool done = growForward_ ? grow_ >= 1.0 : grow_ <= 0.0;
    // Stopped before layoutFaces and update, since both the layout and the paint ask the ticker
    // whether the card is at rest.
    if (done) growTicker_.stop();
    layoutFaces();
    update();
    if (!done) return;
    if (growForward_) {
        // Grown: the card turns to its back by itself.
        if (!dismissing_) runFlip(true);
        return;
    }
    // The shrink is over. The caller's onClosed replaces the navigator's closing of the route when
    // it is set. This stays the last step, as either path may lead to the overlay being destroyed.
    if (o_.onClosed) o_.onClosed();
    else if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

void RootFlipCardOverlay::runFlip(bool forward) {
    flipForward_ = forward;
    flipFrom_ = flip_;
    flipTicker_.stop();
    flipTicker_.start();
    // Called after the ticker starts, so the card no longer counts as at rest and the live face
    // gives way to the painted one.
    layoutFaces();
}

void RootFlipCardOverlay::onFlipTick() {
    const double step = double(flipTicker_.elapsed()) / kFlipMs;
    flip_ = flipForward_ ? std::min(1.0, flipFrom_ + step) : std::max(0.0, flipFrom_ - step);
    const bool done = flipForward_ ? flip_ >= 1.0 : flip_ <= 0.0;
    if (done) {
        // The ticker stops first because buildBack ends in layoutFaces, which puts the live back
        // in the centre only when no ticker is active.
        flipTicker_.stop();
        // The actions are built again each time the back comes to rest.
        if (flipForward_) buildBack();
    }
    layoutFaces();
    update();
}

void RootFlipCardOverlay::toggleFlip() {
    // Taps during a movement are dropped, not queued. With both tickers idle and no dismissal,
    // flip_ stands at 0 or 1, so the test below picks the other side.
    if (dismissing_ || flipTicker_.isActive() || growTicker_.isActive()) return;
    runFlip(flip_ < 0.5);
}

// Three outcomes: a visible source gives its present rectangle; a missing source in a resized
// window clears the origin, because the old coordinates no longer fit; a missing source in an
// unchanged window keeps the old rectangle.
void RootFlipCardOverlay::remeasureOrigin() {
    if (const std::optional<QRectF> now = rootFlipOriginOf(o_.source)) {
        // The overlay fills the window, so window coordinates are ours.
        origin_ = now;
        lastScreenSize_ = size();
    } else if (lastScreenSize_ && *lastScreenSize_ != size()) {
        origin_.reset();
    }
}

void RootFlipCardOverlay::dismiss() {
    // A second call must not restart the shrink or measure the origin again.
    if (dismissing_) return;
    dismissing_ = true;
    flipTicker_.stop();  // the card keeps the face it shows
    remeasureOrigin();
    // Comes after the new measurement so that the first shrinking frame already heads for the
    // right place. onGrowTick closes the card when the value reaches 0.
    runGrow(false);
    layoutFaces();
}

// Gives both faces the full card size and parks them, then brings back the one that is showing if
// the card is at rest. Parked faces stay shown and laid out, ready for paintEvent to grab, and
// their buttons cannot be hit during a movement.
void RootFlipCardOverlay::layoutFaces() {
    const QSize face = cardSize().toSize();
    const bool atRest = !growTicker_.isActive() && !flipTicker_.isActive() && !dismissing_ && grow_ >= 1.0;
    // Far enough left that no part shows: a 330 wide face goes to x = -3400. The minimum of 1
    // keeps the offset negative for an empty face.
    const QPoint away(-10 * std::max(1, face.width()) - 100, 0);
    for (QWidget* f : {front_, back_}) {
        if (!f) continue;
        f->resize(face);
        f->move(away);
        f->show();
    }
    if (atRest) (flip_ < 0.5 ? front_ : back_)->move(targetRect().topLeft().toPoint());
}

void RootFlipCardOverlay::resizeEvent(QResizeEvent*) {
    // Only the first size is recorded here. Updating it on every resize would leave
    // remeasureOrigin no difference to detect.
    if (!lastScreenSize_) lastScreenSize_ = size();
    layoutFaces();
}

void RootFlipCardOverlay::showEvent(QShowEvent*) {
    if (!lastScreenSize_) lastScreenSize_ = size();
    setFocus(Qt::OtherFocusReason);
    layoutFaces();
}

// Paints the barrier, the shadow and, unless the card is at rest, a picture of the current face
// fitted into cardRect.
void RootFlipCardOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = growValue();
    // The barrier darkens with the growth: at a value of 0.5 its opacity is 0.3.
    p.fillRect(rect(), withAlpha(Qt::black, kRootFlipCardBarrierOpacity * t));
    const bool atRest = !growTicker_.isActive() && !flipTicker_.isActive() && !dismissing_ && grow_ >= 1.0;
    const QRectF card = cardRect();
    const QSizeF face = cardSize();
    // Nothing can be drawn into an empty card, and the scale further down divides by the face's
    // size.
    if (card.width() <= 0 || card.height() <= 0 || face.isEmpty()) return;
    // One soft shadow in the accent under the card.
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, kShadowOffset), kShellRadius, kShellRadius);
    // Three stacked boxes imitate a blur. They reach out by 14, about 9.3 and about 4.7, each at a
    // quarter of the shadow's opacity, so the colour builds up where they overlap and fades
    // towards the edge.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(o_.color, kShadowOpacity * t / 4));
        p.drawRoundedRect(card.translated(0, kShadowOffset).adjusted(-kShadowBlur * i / 6, -kShadowBlur * i / 6,
                                                                      kShadowBlur * i / 6, kShadowBlur * i / 6),
                          kShellRadius + i * 4, kShellRadius + i * 4);
    }
    if (atRest) return;  // the face widget itself sits on top
    // The faces swap at the half turn, when the card is edge-on and the change cannot be seen.
    const bool showBack = flip_ >= 0.5;
    QWidget* faceWidget = showBack ? back_ : front_;
    if (!faceWidget) return;
    const QPixmap picture = faceWidget->grab();
    // The back gets an extra half turn so that it is not mirrored. At flip_ 0.25 the front stands
    // at 45 degrees; at 0.75 the back stands at 135 + 180 = 315, the same as -45, and at 1 it lies
    // flat at 360.
    const double angle = M_PI * flip_ + (showBack ? M_PI : 0.0);
    QTransform place;
    place.translate(card.left(), card.top());
    place.scale(card.width() / face.width(), card.height() / face.height());
    // The turn is worked out in face coordinates and the result is then scaled and moved onto the
    // card. The other order would turn it about the wrong centre.
    p.setTransform(flipTransform(angle, face) * place);
    // The source rectangle is in the pixmap's own pixels, which outnumber the logical ones on a
    // high density screen.
    p.drawPixmap(QRectF(QPointF(0, 0), face), picture, QRectF(picture.rect()));
}

void RootFlipCardOverlay::mousePressEvent(QMouseEvent* e) {
    // Remembers where the press began, so a press outside that is released on the card does not
    // flip it. Presses on a live face arrive here when its child widgets leave them unhandled.
    pressedOnCard_ = cardRect().contains(e->position());
    e->accept();
}

void RootFlipCardOverlay::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (cardRect().contains(e->position())) {
        if (pressedOnCard_) toggleFlip();
    } else {
        // A left release outside the card dismisses it wherever the press began.
        dismiss();
    }
}

bool RootFlipCardOverlay::event(QEvent* e) {
    // Escape belongs to the card while it is open, not to the navigator's shortcut.
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press, which
        // keyPressEvent turns into a dismissal.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void RootFlipCardOverlay::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape: dismiss(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: toggleFlip(); return;
    default: QWidget::keyPressEvent(e);
    }
}

// Measures the source, fills the options and shows the overlay as an unframed dialog, then waits
// until that sheet is done. Without a navigator it returns at once and shows nothing.
QCoro::Task<> openRootFlipCard(QColor color, RootFlipActionsBuilder actionsBuilder, RootDefinitionsLoader loadDefinitions,
                               QWidget* source, QString root, std::optional<RootFlipGradient> backGradient,
                               QWidget* frontBadge) {
    if (!platform::Nav::tryInstance()) co_return;
    RootFlipCardOverlay::Options o;
    o.root = root;
    o.origin = rootFlipOriginOf(source);
    // Kept as well as the measured rectangle, so the card can find the view again when it is
    // dismissed.
    o.source = source;
    o.color = color;
    o.backGradient = backGradient.value_or(derivedRootFlipGradient(color));
    o.loadDefinitions = std::move(loadDefinitions);
    o.actionsBuilder = std::move(actionsBuilder);
    o.frontBadge = frontBadge;
    AppSheetOptions d = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/root-flip-card"));
    d.route.dismissible = false;  // the card draws and handles its own barrier
    d.barrierColor = Qt::transparent;
    d.route.margins = QMargins();
    // The overlay's own growth and shrink are the transition; one from the route would run on top
    // of them.
    d.route.transition = platform::Transition::none();
    // The lambda holds its own copy of the options, so it does not depend on this coroutine's
    // locals.
    std::function<QWidget*()> build = [o]() mutable -> QWidget* {
        return new RootFlipCardOverlay(o);
    };
    QCoro::Task<QVariant> shown = showAppSheet(build, d);
    co_await std::move(shown);
}

}  // namespace app
