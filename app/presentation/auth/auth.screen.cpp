/*
 * Builds the sign-in screen in one of two shapes chosen by width: the form beside a painted
 * decoration, or the form scrolling under a header that collapses. WindowClassBuilder calls build,
 * which makes a new form column and hands it to the chosen layout, and each layout brings its own
 * back button. The back and later buttons start hidden; updateRouteButtons shows them according to
 * this screen's place in the navigation stack, after a build, on showing and when the route
 * changes. The decoration pane and the header share one painting routine.
 */
#include "app/presentation/auth/auth.screen.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/auth/widgets/auth_art.h"
#include "app/presentation/auth/widgets/auth_forms.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// Both layouts.
constexpr int kFormMaxWidth = 600;
constexpr int kFormSidePadding = 24;
constexpr int kFormFadeMs = 300;
constexpr int kBottomSpace = 24;
constexpr int kLaterHeight = 48;
constexpr int kBackIconSize = 22;
constexpr int kBackBox = 44;
constexpr int kBackInset = 8;
constexpr double kPatternInkOpacity = 0.35;
constexpr double kVeilStartOpacity = 0.14;
// Two panes.
constexpr int kAppBarHeight = 56;
constexpr int kDecorLogoHeight = 160;
// The phone header.
constexpr int kHeaderExpanded = 280;
// Also the part of the header that holds the back button: a 44 box leaves 6 above and below it.
constexpr int kHeaderCollapsed = 56;
constexpr int kHeaderLogoHeight = 112;
constexpr int kWordMarkHeight = 32;
constexpr int kLogoFadeMs = 200;

// The content of a plain scroll area that leaves its viewport to the style sheet.
QWidget* _transparentScrollContent(QScrollArea* scroll) {
    // The second selector reaches through the viewport to its child, the content, so the
    // background behind the scroll area shows through.
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    auto* content = new QWidget;
    // setWidget makes the scroll area the owner of the content; callers only fill it.
    scroll->setWidget(content);
    return content;
}

// The pattern on the primary container with the veil from the surface at 14% to the surface.
void _paintDecor(QPainter& p, const QRectF& r, const ThemeData& t, double zoom = 1.0) {
    const ColorScheme& s = t.colorScheme;
    // The plain ground goes first and each colour has a fallback, for themes that leave the
    // scaffold or container colour unset.
    p.fillRect(r, t.scaffoldBackground.isValid() ? t.scaffoldBackground : s.surface);
    p.fillRect(r, s.primaryContainer.isValid() ? s.primaryContainer : s.primary);
    paintAuthPattern(p, r, s.primary, kPatternInkOpacity, zoom);
    // The veil thickens downwards, to an alpha of 0.57 halfway, and covers the pattern fully at
    // the lower edge, so the decoration ends in the plain surface colour.
    QLinearGradient veil(r.topLeft(), r.bottomLeft());
    veil.setColorAt(0, withAlpha(s.surface, kVeilStartOpacity));
    veil.setColorAt(1, s.surface);
    p.fillRect(r, veil);
}

QString _logoName(const ThemeData& t) { return QStringLiteral("logo_colored") + t.darkExt(); }

// Made hidden, because whether there is a route to return to is known only to updateRouteButtons.
// Without a navigator a click does nothing.
IconButton* _backButton(QWidget* parent) {
    auto* back = new IconButton(QStringLiteral("arrow-right"), kBackIconSize, kBackBox, {}, parent);
    back->setObjectName("authBackButton");
    back->setToolTip(QStringLiteral("رجوع"));
    QObject::connect(back, &IconButton::clicked, back, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->pop();
    });
    back->hide();
    return back;
}

// The decoration half of the two panes.
class DecorPane : public QWidget {
public:
    DecorPane() {
        setObjectName("authDecorPane");
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paintDecor(p, rect(), t);
        const double top = (height() - kDecorLogoHeight) / 2.0;
        paintAuthLogo(p, _logoName(t), QRectF(0, top, width(), kDecorLogoHeight));
    }
};

// The phone header: pinned, 280 high when open and 56 when collapsed, the large logo while it is
// more than half open and the word mark below that.
class CollapsingHeader : public QWidget {
public:
    CollapsingHeader(QWidget* parent) : QWidget(parent), fade_(new platform::TweenRunner(this)) {
        setObjectName("authHeader");
        back = _backButton(this);
        onThemeChanged(this);
    }
    // The header's height for a scroll offset.
    static int heightFor(int scrolled) { return std::clamp(kHeaderExpanded - scrolled, kHeaderCollapsed, kHeaderExpanded); }
    // Runs from 0 at 56 high to 1 at 280. Scrolled by 112 the header is 168 high, which gives 112
    // / 224 = 0.5; that is not above the half, so follow already picks the word mark.
    double expandedFraction() const { return double(height() - kHeaderCollapsed) / (kHeaderExpanded - kHeaderCollapsed); }
    bool showsLargeLogo() const { return largeLogo_; }

    // Called for every scroll step. The height follows at once, while the logo changes only when
    // the half is crossed, so further scrolling on the same side does not restart the fade.
    void follow(int scrolled) {
        resize(width(), heightFor(scrolled));
        const bool large = expandedFraction() > 0.5;
        if (large != largeLogo_) {
            largeLogo_ = large;
            // With reduced motion the opacity jumps to its end value and the update at the end of
            // follow paints it.
            if (AppTheme::instance().reduceMotion.peek()) logoOpacity_ = large ? 1 : 0;
            else
                fade_->run(platform::Tween{logoOpacity_, large ? 1.0 : 0.0, kLogoFadeMs, platform::Curves::easeOutCubic},
                           [this](double v) {
                               logoOpacity_ = v;
                               update();
                           });
        }
        placeBack();
        update();
    }

    IconButton* back;

protected:
    void resizeEvent(QResizeEvent*) override { placeBack(); }
    // At the start of the collapsed bar: the right in right-to-left.
    void placeBack() {
        // At a width of 400 in right-to-left this gives 400 - 44 - 8 = 348. It depends on the
        // width, hence the call from resizeEvent too.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - kBackBox - kBackInset : kBackInset;
        back->move(x, (kHeaderCollapsed - kBackBox) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paintDecor(p, rect(), t);
        // The two marks cross-fade on one value: at 0.25 the logo is painted at a quarter and the
        // word mark at three quarters. A mark at zero is not painted at all.
        if (logoOpacity_ > 0) {
            p.setOpacity(logoOpacity_);
            // Centred in the present height, so the logo moves up as the header shrinks.
            const double top = (height() - kHeaderLogoHeight) / 2.0;
            paintAuthLogo(p, _logoName(t), QRectF(0, top, width(), kHeaderLogoHeight));
        }
        if (logoOpacity_ < 1) {
            p.setOpacity(1 - logoOpacity_);
            // Centred in the collapsed height instead, 12 from the top, so the word mark stays in
            // place while the header changes.
            const double top = (kHeaderCollapsed - kWordMarkHeight) / 2.0;
            paintAuthWordMark(p, QRectF(0, top, width(), kWordMarkHeight), t.colorScheme.primary);
        }
    }

private:
    platform::TweenRunner* fade_;
    bool largeLogo_ = true;
    double logoOpacity_ = 1;
};

// The phone layout: one scroll view under the pinned header; its content is always taller than
// the view, so that the header can always collapse.
class PhoneLayout : public QWidget {
public:
    PhoneLayout(QWidget* form, QWidget* parent) : QWidget(parent) {
        setObjectName("authPhoneLayout");
        scroll_ = plainScrollArea(this, {.clearViewport = false});
        QWidget* content = _transparentScrollContent(scroll_);
        auto* col = new QVBoxLayout(content);
        // The header lies over the scroll area rather than in it, so the content leaves its full
        // open height free at the top.
        col->setContentsMargins(0, kHeaderExpanded, 0, 0);
        col->addWidget(form);
        col->addStretch(1);
        content_ = content;
        header = new CollapsingHeader(this);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { header->follow(v); });
    }
    CollapsingHeader* header;

protected:
    void resizeEvent(QResizeEvent*) override {
        scroll_->setGeometry(rect());
        // Guarantees a scroll range of at least 224, the distance between open and collapsed: a
        // view 700 high gets content of at least 924, even when the form is short.
        content_->setMinimumHeight(height() + (kHeaderExpanded - kHeaderCollapsed));
        // The width has to be set before follow, which keeps the width it finds and changes only
        // the height.
        header->setGeometry(0, 0, width(), CollapsingHeader::heightFor(scroll_->verticalScrollBar()->value()));
        // A resize can shift the scroll position or leave it as it was; calling follow here brings
        // the logo into line in both cases.
        header->follow(scroll_->verticalScrollBar()->value());
        header->raise();
    }

private:
    QScrollArea* scroll_;
    QWidget* content_;
};

// The two panes: the form (the start half) and the decoration, under a transparent app bar.
class TwoPaneLayout : public QWidget {
public:
    TwoPaneLayout(QWidget* form, QWidget* parent) : QWidget(parent) {
        setObjectName("authTwoPaneLayout");
        auto* row = cardRow(this, {0, 0, 0, 0}, 0);
        auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
        QWidget* content = _transparentScrollContent(scroll);
        auto* col = new QVBoxLayout(content);
        // Keeps the form clear of the bar area, where the back button lies over the pane. The
        // equal stretches around the form centre it in the remaining height.
        col->setContentsMargins(0, kAppBarHeight, 0, 0);
        col->addStretch(1);
        col->addWidget(form);
        col->addStretch(1);
        // Equal stretch factors share the width in halves.
        row->addWidget(scroll, 1);
        row->addWidget(new DecorPane, 1);
        back = _backButton(this);
        back->move(kBackInset, (kAppBarHeight - kBackBox) / 2);
        // The button is not in the row, so it must lie above the panes to be seen and clicked.
        back->raise();
    }
    IconButton* back;

protected:
    void resizeEvent(QResizeEvent*) override {
        // The start side is the right in right-to-left.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - kBackBox - kBackInset : kBackInset;
        back->move(x, (kAppBarHeight - kBackBox) / 2);
    }
};

// Works only on the widget that build returned, since the layout's type tells where the button is
// kept. Anything else gives null, which the caller checks.
IconButton* _backOf(QWidget* layout) {
    if (auto* two = dynamic_cast<TwoPaneLayout*>(layout)) return two->back;
    if (auto* phone = dynamic_cast<PhoneLayout*>(layout)) return phone->header->back;
    return nullptr;
}

}  // namespace

AuthScreen::AuthScreen(QWidget* parent) : QWidget(parent), controller_(platform::find<AuthController>()) {
    setObjectName("authScreen");
    setAutoFillBackground(true);
    setLayoutDirection(Qt::RightToLeft);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Only the width decides the shape; the window class passed along is not used.
    layout_ = new WindowClassBuilder([this](QWidget* parent, WindowClass, QSize size) {
        return build(parent, size.width());
    });
    l->addWidget(layout_);
    if (auto* nav = platform::Nav::tryInstance())
        connect(nav, &platform::Nav::routeChanged, this, [this] { updateRouteButtons(); });
    onThemeChanged(this);
}

// The rule build goes by. isTwoPane instead looks at the layout that stands now, and is false
// while there is none.
bool AuthScreen::showsTwoPanes(double width) { return WindowClasses::isWide(WindowClasses::fromConstraints(width)); }

bool AuthScreen::isTwoPane() const { return dynamic_cast<TwoPaneLayout*>(layout_->content()) != nullptr; }

// Null until something is built. Each build makes a new pair, so ask again after a change of
// layout instead of keeping the pointer.
AuthFormPair* AuthScreen::forms() const {
    return layout_->content() ? layout_->content()->findChild<AuthFormPair*>() : nullptr;
}

// Makes new widgets at every call, all bound to the same controller_, so what must outlast a
// change of layout belongs in the controller.
QWidget* AuthScreen::formColumn() {
    auto* column = new QWidget;
    column->setObjectName("authFormColumn");
    auto* col = cardColumn(column, {kFormSidePadding, 0, kFormSidePadding, 0}, 0);
    col->addWidget(new AuthFormPair(controller_, AuthFormFrame::screen, kFormFadeMs));
    col->addWidget(makeOrDivider());
    col->addWidget(makeGoogleButton(controller_));
    auto* later = new QPushButton(QStringLiteral("سأقوم بالتسجيل لاحقاً"));
    later->setObjectName("laterButton");
    later->setProperty("variant", "text");
    later->setProperty("tone", "muted");
    later->setCursor(Qt::PointingHandCursor);
    later->setFixedHeight(kLaterHeight);
    // Shown by updateRouteButtons only when this is the sole route.
    later->hide();
    connect(later, &QPushButton::clicked, this, [] {
        // Puts the main screen in the place of this route instead of on top of it, so going back
        // does not lead here.
        if (auto* nav = platform::Nav::tryInstance()) nav->replace(QString::fromLatin1(Routes::kMain));
    });
    // Leaving is blocked while the controller is busy. The button is also the observer's owner,
    // and the controller is captured by itself so that the screen is not needed.
    platform::observe(later, [later, c = controller_] { later->setEnabled(!c->isBusy()); });
    col->addWidget(later);
    col->addSpacing(int(GetSizes::bottomPadding()) + kBottomSpace);
    // Capped by the layout, so that messages appearing under the fields make the column grow.
    auto* capped = new QWidget;
    capped->setLayout(cappedColumn(column, kFormMaxWidth));
    return capped;
}

QWidget* AuthScreen::build(QWidget* parent, double width) {
    QWidget* form = formColumn();
    QWidget* built = showsTwoPanes(width) ? static_cast<QWidget*>(new TwoPaneLayout(form, parent))
                                          : static_cast<QWidget*>(new PhoneLayout(form, parent));
    // Queued, because updateRouteButtons reads layout_->content(), which cannot be the new widget
    // before this function has returned it. With the screen as context, the call is dropped if the
    // screen is destroyed first.
    QMetaObject::invokeMethod(this, [this] { updateRouteButtons(); }, Qt::QueuedConnection);
    return built;
}

void AuthScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The stack is read again at each showing, so the buttons do not depend on routeChanged alone.
    updateRouteButtons();
}

void AuthScreen::updateRouteButtons() {
    auto* nav = platform::Nav::tryInstance();
    QWidget* content = layout_->content();
    // Can be reached before the first build or without a navigator; the buttons then keep their
    // hidden start state.
    if (!nav || !content) return;
    const platform::Route me = nav->routeOf(this);
    const QList<platform::Route> stack = nav->stack();
    // Stays -1 when the screen is not in the stack, and then both buttons are hidden. As the
    // second of two routes it has index 1 and shows the arrow; as the only one it has index 0 and
    // shows the later button.
    int index = -1;
    for (int i = 0; i < stack.size(); ++i)
        if (stack[i].id == me.id) index = i;
    // Something to return to: the arrow. The only route (the journey replaced itself with this
    // one): the way on to the main screen instead.
    const bool below = index > 0;
    // Index 0 means the bottom of the stack. The validity check keeps a screen that has no route
    // of its own from passing for the only one.
    const bool alone = me.isValid() && index == 0;
    if (IconButton* back = _backOf(content)) {
        back->setVisible(below);
        back->raise();
    }
    // Looked up by object name, because the button sits deep in the form column and is made anew
    // with each build; renaming it in formColumn would leave it hidden.
    if (auto* later = content->findChild<QPushButton*>("laterButton")) later->setVisible(alone);
}

}  // namespace app
