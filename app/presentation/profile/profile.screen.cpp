/*
 * Shows the profile form in two settings: as a routed screen that follows the session, and as a
 * pane. The screen keeps a sign-in wall around its app bar and adds the form under that bar only
 * while someone is signed in. Its controller comes from the registry, where the page's binding
 * puts it, and leaves with the form at sign-out. The pane skips the registry and makes its
 * controller through the same factory.
 */
#include "app/presentation/profile/profile.screen.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/profile/widgets/profile_form.widget.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {
// The app bar.
constexpr int kAppBarHeight = 56;
constexpr int kBackBox = 44;
constexpr int kBarInset = 8;

const QString _route = QStringLiteral("/profile");

std::shared_ptr<ProfileController> _makeController() {
    return std::make_shared<ProfileController>(platform::Registry::instance().findShared<AuthService>());
}

}  // namespace

ProfileScreen::ProfileScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("profileScreen");
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    const ThemeData& t = AppTheme::of(nullptr);

    content_ = new QWidget;
    auto* col = cardColumn(content_, {0, 0, 0, 0}, 0);
    auto* bar = new QWidget;
    bar->setObjectName("profileAppBar");
    bar->setFixedHeight(kAppBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarInset, 0, kBarInset, 0);
    auto* back = new IconButton(QStringLiteral("chevron-right"), 24, kBackBox);
    back->setObjectName("profileBackButton");
    back->setToolTip(QStringLiteral("رجوع"));
    connect(back, &IconButton::clicked, this, [this] { platform::nav().closeRouteOf(this); });
    row->addWidget(back);
    row->addWidget(textLabel(QStringLiteral("ملفي الشخصي"), t.textTheme.titleLarge.withWeight(700), TextTone::onSurface,
                             Qt::AlignCenter),
                   1);
    // As wide as the back button on the other side, so the title centres on the bar.
    row->addSpacing(kBackBox);
    col->addWidget(bar);

    wall_ = new AuthWall(QStringLiteral("يجب تسجيل الدخول لتعديل الملف الشخصي"), content_,
                         QStringLiteral("تسجيل الدخول مطلوب"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(wall_);
    // Covers a session that is already there when the screen is built; it needs content_'s layout,
    // so it follows the column's setup.
    followSession();
    platform::ever(AuthState::isLoggedIn(), this, [this] { followSession(); });
    if (auto* nav = platform::Nav::tryInstance())
        connect(nav, &platform::Nav::routeChanged, this, [this] { followSession(); });
}

void ProfileScreen::followSession() {
    const bool signedIn = AuthState::isLoggedIn().peek();
    // A signed-in state without a form still goes on, so a missing form gets built.
    if (signedIn == signedIn_ && (form_ || !signedIn)) return;
    // Objects the registry makes belong to the route on top: a sign-in through "/auth" over this
    // screen fills the form once this route is back on top, not inside the sign-in route.
    if (auto* nav = platform::Nav::tryInstance()) {
        const platform::Route me = nav->routeOf(this);
        // Leaves signedIn_ as it was, so the next routeChanged tries again; a sign-out is not held
        // back.
        if (signedIn && me.isValid() && nav->current().id != me.id) return;
    }
    signedIn_ = signedIn;
    if (form_) {
        // The form holds a bare pointer to the controller, so it goes first. The QPointer turns
        // null with it.
        delete form_.data();
        // The signed-out user's texts go from memory with their controller.
        platform::Registry::instance().remove<ProfileController>();
    }
    if (!signedIn) return;
    form_ = new ProfileForm(platform::find<ProfileController>());
    content_->layout()->addWidget(form_);
}

ProfilePane::ProfilePane(QWidget* parent) : QWidget(parent), controller_(_makeController) {
    setObjectName("profilePane");
    setLayoutDirection(Qt::RightToLeft);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    form_ = new ProfileForm(controller_.get());
    l->addWidget(form_);
}

platform::Page profilePage() {
    // The screen's constructor may already look the controller up, so the registration has to come
    // before it. Sign-out removes the controller and the next sign-in finds it again, hence the
    // recreatable flag.
    auto binding = platform::makeBinding([] {
        platform::Registry::instance().lazyPut<ProfileController>(_makeController, {}, /*recreatable=*/true);
    });
    return platform::Page{_route, [] { return new ProfileScreen; }, binding, std::nullopt};
}

}  // namespace app
