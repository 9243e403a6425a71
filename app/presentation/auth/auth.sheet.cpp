/*
 * Builds the card that invites to sign in and shows it as a dialog. Both stages, the welcome and
 * the e-mail forms, are built once in the constructor; setStage then only swaps which hero and
 * body are visible. The card's height runs through one path: a stage change or a layout request
 * from the content calls updateGeometry, and sizeHint answers with the animated height while a
 * resize runs, else with the measured content, capped by the parent. Requests and form state
 * belong to the AuthController, which the sheet holds by raw pointer. showAuthSheet therefore
 * keeps a controller it registered itself until the dialog has closed.
 */
#include "app/presentation/auth/auth.sheet.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/auth/widgets/auth_art.h"
#include "app/presentation/auth/widgets/auth_forms.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/ticker.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The sheet.
constexpr double kBarrierOpacity = 0.54;
constexpr int kTransitionMs = 260;
constexpr int kMargin = 24;
constexpr int kMaxWidth = 420;
constexpr double kMaxHeightFactor = 0.85;
constexpr double kRadius = 28;
constexpr int kBodySidePadding = 24;
constexpr int kBodyTopPadding = 20;
constexpr int kAuthBottomSpace = 24;
constexpr int kResizeMs = 220;
constexpr int kStageFadeMs = 250;
// The hero.
constexpr double kHeroDarken = 0.18;
constexpr double kPatternOpacity = 0.07;
constexpr int kHeroPadding = 24;
constexpr int kTileSize = 64;
constexpr double kTileRadius = 18;
constexpr int kTileLogoHeight = 40;
constexpr int kTileShadowBlur = 18;
constexpr int kTileGap = 14;
constexpr int kTitleGap = 6;
constexpr double kIntroTextOpacity = 0.85;
constexpr double kIntroLineHeight = 1.7;
constexpr int kSkipTop = 14;
constexpr int kSkipEnd = 12;
constexpr int kSkipHeight = 34;
constexpr double kSkipFill = 0.14;
constexpr int kCompactHeroPadding = 8;
constexpr int kAuthBackBox = 48;
// The intro body.
constexpr int kButtonHeight = 56;
constexpr int kGuestHeight = 48;

const QString _dialogName = QStringLiteral("/auth-sheet");

// The band behind the hero: primary at the top, primary darkened towards black at the bottom,
// with the pattern over it.
class HeroBand : public QWidget {
public:
    HeroBand() { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        QPainter p(this);
        // The gradient spans the height of the moment, so the dark end stays on the lower edge
        // when the band shrinks to the compact row.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, s.primary);
        g.setColorAt(1, lerpColor(s.primary, QColor(Qt::black), kHeroDarken));
        p.fillRect(rect(), g);
        paintAuthPattern(p, rect(), Qt::white, kPatternOpacity);
    }
};

// The white tile with the coloured logo.
class LogoTile : public QWidget {
public:
    LogoTile() {
        setFixedSize(kTileSize, kTileSize);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(kTileShadowBlur);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 60));
        // The widget takes ownership of the effect. The blur falls outside the 64 pixel square, so
        // it takes no room in the layout.
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), kTileRadius, kTileRadius);
        // Centres the logo's box: (64 - 40) / 2 = 12 pixels above and below it.
        const double top = (height() - kTileLogoHeight) / 2.0;
        paintAuthLogo(p, QStringLiteral("logo_colored"), QRectF(0, top, width(), kTileLogoHeight));
    }
};

// Returns a label without a parent; the layout it is added to gives it one. The colour is written
// into the style sheet as text, so it has to be written again when the theme changes, which is why
// tint runs once here and is also handed to onThemeChanged. It captures by value because it
// outlives this call.
QLabel* _onPrimaryLabel(const QString& text, const TextStyle& style, double opacity) {
    auto* l = new QLabel(text);
    l->setFont(style.font());
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    auto tint = [l, opacity] {
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;")
                             .arg(cssColor(withAlpha(AppTheme::of(l).colorScheme.onPrimary, opacity))));
    };
    tint();
    onThemeChanged(l, tint);
    return l;
}

}  // namespace

// The controller is not owned and must outlive the sheet: the observers and the Google button are
// given the same pointer.
AuthSheet::AuthSheet(AuthController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), resize_(new platform::TweenRunner(this)) {
    setObjectName("authSheet");
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    // Only text styles are taken from this theme. Colours are looked up again in the tint and
    // paint code, so they can follow a later change.
    const ThemeData& t = AppTheme::of(nullptr);

    scroll_ = plainScrollArea(this, {.clearViewport = false});
    // The selectors reach the scroll area and the content inside its viewport, leaving the surface
    // drawn by paintEvent to show behind the bodies.
    scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    content_ = new QWidget;
    auto* col = cardColumn(content_, {0, 0, 0, 0}, 0);

    // The hero: the welcome, or the compact row of the e-mail stage.
    auto* hero = new HeroBand;
    auto* heroColumn = cardColumn(hero, {0, 0, 0, 0}, 0);
    auto* intro = new QWidget;
    intro->setObjectName("introHero");
    // The top inset is 24 + 34 / 2 = 41 instead of 24, because the skip pill lies over this column
    // without being part of its layout.
    auto* ic = cardColumn(intro, {kHeroPadding, kHeroPadding + kSkipHeight / 2, kHeroPadding, kHeroPadding}, 0);
    ic->addWidget(new LogoTile, 0, Qt::AlignHCenter);
    ic->addSpacing(kTileGap);
    ic->addWidget(_onPrimaryLabel(QStringLiteral("أهلًا بك في Tavrel"), t.textTheme.titleLarge.withWeight(800), 1.0));
    ic->addSpacing(kTitleGap);
    QLabel* welcome = _onPrimaryLabel(QString(), t.textTheme.bodyMedium, kIntroTextOpacity);
    welcome->setObjectName("introText");
    welcome->setTextFormat(Qt::RichText);
    // Rich text measures the line height against the font's own line spacing, which for Arabic
    // faces is well above the size.
    const QFont wf = welcome->font();
    // pixelSize is -1 for a font set in points; the size is then converted at the label's
    // resolution, so 12 points at 96 dpi give 16 pixels.
    const double wsize = wf.pixelSize() > 0 ? wf.pixelSize() : wf.pointSizeF() * welcome->logicalDpiY() / 72.0;
    const double wspacing = QFontMetricsF(wf).lineSpacing();
    // With a size of 14 and a spacing of 21, 100 * 1.7 * 14 / 21 rounds to 113 percent. The floor
    // of 100 keeps lines from being set tighter than the font asks, and a spacing of zero falls
    // back to it without dividing.
    const int percent = wspacing > 0 ? std::max(100, int(std::lround(100 * kIntroLineHeight * wsize / wspacing))) : 100;
    // The first arg fills %1 and leaves the percent sign after it; the second call fills %2 and %3
    // together.
    welcome->setText(QStringLiteral("<div style=\"line-height:%1%\">%2<br>%3</div>")
                         .arg(percent)
                         .arg(QStringLiteral("أنشئ حسابك ليُحفَظ تقدّمك وتتزامن رحلتك عبر أجهزتك،"),
                              QStringLiteral("أو تابع كضيف وسجّل متى شئت.")));
    ic->addWidget(welcome);
    auto* skip = new QPushButton(QStringLiteral("تخطي"), intro);
    skip->setObjectName("skipButton");
    skip->setCursor(Qt::PointingHandCursor);
    skip->setFixedHeight(kSkipHeight);
    auto tintSkip = [skip] {
        const QColor on = AppTheme::of(skip).colorScheme.onPrimary;
        // The radius is 34 / 2 - 1 = 16, just under half the height, since Qt style sheets drop
        // the rounding when a radius is more than half the side.
        skip->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;min-height:0;"
                                           "padding:0 14px;font-size:13px;font-weight:700;}")
                                .arg(cssColor(withAlpha(on, kSkipFill)), cssColor(on))
                                .arg(kSkipHeight / 2 - 1));
    };
    tintSkip();
    onThemeChanged(skip, tintSkip);
    connect(skip, &QPushButton::clicked, this, [this] { close(); });
    // The pill sits in the top end corner (the left in right-to-left) over the welcome.
    skip->adjustSize();
    // The size hint includes the style sheet's padding and font, so tintSkip has to run before
    // this.
    skip->setFixedSize(skip->sizeHint().width(), kSkipHeight);
    // move takes physical coordinates that Qt does not mirror, so x counts from the left edge even
    // in this right-to-left sheet.
    skip->move(kSkipEnd, kSkipTop);
    skip->raise();

    auto* compact = new QWidget;
    compact->setObjectName("emailHero");
    auto* cr = new QHBoxLayout(compact);
    cr->setContentsMargins(kCompactHeroPadding, kCompactHeroPadding, kCompactHeroPadding, kCompactHeroPadding);
    auto* back = new IconButton(QStringLiteral("arrow-right"), 22, kAuthBackBox,
                                [](const ThemeData& t) { return t.colorScheme.onPrimary; });
    back->setObjectName("backButton");
    back->setToolTip(QStringLiteral("رجوع"));
    connect(back, &IconButton::clicked, this, [this] { _backToIntro(); });
    cr->addWidget(back);
    QLabel* stageTitle = _onPrimaryLabel(QString(), t.textTheme.titleMedium.withWeight(800), 1.0);
    stageTitle->setObjectName("emailStageTitle");
    // The title depends on the controller's mode and not on the stage: switching between sign-in
    // and registration happens without a call to setStage.
    platform::observe(stageTitle, [stageTitle, c = controller_] {
        stageTitle->setText(c->isSignupMode() ? QStringLiteral("إنشاء حساب") : QStringLiteral("تسجيل الدخول"));
    });
    cr->addWidget(stageTitle, 1);
    // An empty box as wide as the back button on the other side keeps the title in the middle of
    // the row.
    cr->addSpacing(kAuthBackBox);
    introHero_ = intro;
    emailHero_ = compact;
    heroColumn->addWidget(intro);
    heroColumn->addWidget(compact);
    col->addWidget(hero);

    // The bodies.
    auto* introBody = new QWidget;
    introBody->setObjectName("introBody");
    auto* ib = cardColumn(introBody, {kBodySidePadding, kBodyTopPadding, kBodySidePadding, 0}, 0);
    auto* byEmail = new QPushButton(QStringLiteral("المتابعة بالبريد الإلكتروني"));
    byEmail->setObjectName("continueWithEmailButton");
    byEmail->setCursor(Qt::PointingHandCursor);
    byEmail->setFixedHeight(kButtonHeight);
    connect(byEmail, &QPushButton::clicked, this, [this] { _openEmailStage(); });
    ib->addWidget(byEmail);
    ib->addWidget(makeOrDivider());
    ib->addWidget(makeGoogleButton(controller_));
    auto* guest = new QPushButton(QStringLiteral("سأتصفّح كضيف الآن"));
    guest->setObjectName("browseAsGuestButton");
    guest->setProperty("variant", "text");
    guest->setProperty("tone", "muted");
    guest->setCursor(Qt::PointingHandCursor);
    guest->setFixedHeight(kGuestHeight);
    // Going on as a guest is nothing more than closing the route, the same as the skip pill.
    connect(guest, &QPushButton::clicked, this, [this] { close(); });
    // The controller holds isBusy from the start of a request to its answer, so this button is off
    // for that time and usable again after a failure.
    platform::observe(guest, [guest, c = controller_] { guest->setEnabled(!c->isBusy()); });
    ib->addWidget(guest);

    auto* emailBody = new QWidget;
    emailBody->setObjectName("emailBody");
    auto* eb = new QVBoxLayout(emailBody);
    eb->setContentsMargins(kBodySidePadding, kBodyTopPadding, kBodySidePadding, 0);
    forms_ = new AuthFormPair(controller_, AuthFormFrame::sheet, kStageFadeMs);
    eb->addWidget(forms_);
    introBody_ = introBody;
    emailBody_ = emailBody;
    col->addWidget(introBody);
    col->addWidget(emailBody);
    // This space serves both bodies, which is why their own bottom padding is 0.
    col->addSpacing(kAuthBottomSpace);
    // Takes up spare height, so the hero and the body stay together at the top instead of being
    // spread apart.
    col->addStretch(1);
    scroll_->setWidget(content_);
    // The scroll view keeps its content's size to itself: the card follows it by hand.
    content_->installEventFilter(this);
    // Has to come after both heroes, both bodies and the forms exist, since setStage uses them.
    // The sheet is not visible yet, so this first call does not animate.
    setStage(AuthStage::intro);
    onThemeChanged(this);
}

// goToLogin comes first because setStage asks which form is showing when it decides on the focus.
void AuthSheet::_openEmailStage() {
    controller_->goToLogin();
    setStage(AuthStage::email);
}

void AuthSheet::_backToIntro() { setStage(AuthStage::intro); }

// Removes the route that holds this sheet, which lets the wait in showAuthSheet end.
void AuthSheet::close() { platform::nav().closeRouteOf(this); }

void AuthSheet::setStage(AuthStage stage) {
    // Read before any part is shown or hidden, as the height the animation starts from; -1 stands
    // for a sheet not yet on screen, which has nothing to animate from.
    const int before = height() > 0 && isVisible() ? height() : -1;
    stage_ = stage;
    const bool intro = stage == AuthStage::intro;
    // Hidden parts take no room: the card is as tall as the stage it shows.
    introHero_->setVisible(intro);
    introBody_->setVisible(intro);
    emailHero_->setVisible(!intro);
    emailBody_->setVisible(!intro);
    content_->updateGeometry();
    if (before > 0 && !AppTheme::instance().reduceMotion.peek()) {
        // The card's height follows its content, eased.
        const int after = sizeHint().height();
        animatedHeight_.reset();
        resize_->run(
            platform::Tween{double(before), double(after), kResizeMs, platform::Curves::easeOutQuart},
            [this](double v) {
                animatedHeight_ = int(v);
                updateGeometry();
            },
            [this] {
                // Without the override, sizeHint measures the content again, so later changes
                // inside the forms move the card's height.
                animatedHeight_.reset();
                updateGeometry();
            });
        // Holds the old height until the first tick. Otherwise the updateGeometry below would make
        // the card jump to its new height before easing towards it.
        animatedHeight_ = before;
    }
    updateGeometry();
    if (stage == AuthStage::email) {
        // The cursor goes to the e-mail field only when the sign-in form exists and is the one
        // showing.
        if (auto* f = forms_->signInForm(); f && !forms_->showsSignup()) f->emailField()->setFocus();
    }
}

// Measures the layout at the card's real width, since wrapped labels grow taller as it narrows: a
// 360 pixel card is measured at 360, one without a width yet at 420.
int AuthSheet::contentHeight() const {
    QLayout* l = content_->layout();
    const int w = std::min(kMaxWidth, width() > 0 ? width() : kMaxWidth);
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

QSize AuthSheet::sizeHint() const {
    int h = animatedHeight_ ? *animatedHeight_ : contentHeight();
    if (const QWidget* p = parentWidget()) {
        // The cap also holds during the animation. In a parent 800 high the card stops at 680, and
        // the rest of the content scrolls.
        h = std::min(h, int(p->height() * kMaxHeightFactor));
    }
    return QSize(kMaxWidth, h);
}

// Lets the host make the card narrower than 420 and lower than its content on small windows, where
// the layout's own minimum would resist.
QSize AuthSheet::minimumSizeHint() const { return QSize(0, 0); }

bool AuthSheet::eventFilter(QObject* watched, QEvent* event) {
    // Qt posts LayoutRequest to the content when a child changes its size hint or is shown or
    // hidden. Passing it on as updateGeometry makes the host ask sizeHint again. The event itself
    // is not consumed, so the content still lays itself out.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void AuthSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The card's rounded corners clip the hero and the scrolling content.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // A mask has a fixed shape, so it is rebuilt for each new size, including the steps of the
    // height animation.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void AuthSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The same radius as the mask, so the surface and the clipped children share one outline.
    p.setBrush(AppTheme::of(this).colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

QCoro::Task<> showAuthSheet() {
    auto& registry = platform::Registry::instance();
    // True when this call is the one that adds the controller; one that was there before is left
    // in place at the end.
    const bool registered = !registry.isRegistered<AuthController>();
    // The AuthService must already be registered, as the controller is built around it.
    if (registered) registry.put(std::make_shared<AuthController>(registry.findShared<AuthService>()));
    // Found by the builder, inside the dialog's route.
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, _dialogName);
    options.barrierColor = QColor::fromRgbF(0, 0, 0, kBarrierOpacity);
    options.route.margins = QMargins(kMargin, kMargin, kMargin, kMargin);
    // The stock fade and scale is copied to change its curve, and only then stored in the options.
    platform::Transition transition = platform::Transition::fadeScale(kTransitionMs);
    transition.curve = QEasingCurve::OutQuart;
    options.route.transition = transition;
    // Without a navigator nothing is shown, and the function goes straight on to the clean-up.
    if (platform::Nav::tryInstance()) {
        auto shown = showAppSheet([] { return new AuthSheet(platform::find<AuthController>()); }, options);
        co_await std::move(shown);
    }
    // Reached only after the dialog is gone, so the sheet's raw pointer is no longer in use.
    if (registered) platform::Registry::instance().remove<AuthController>({}, /*force=*/true);
}

}  // namespace app
