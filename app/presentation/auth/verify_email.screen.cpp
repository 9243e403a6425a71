/*
 * Builds the page shown after a registration and signs the user in from it. The constructor lays
 * out an app bar above a scrolling, width-capped column whose button starts _login(), a coroutine
 * that sends the stored e-mail and password through the shared AuthService. While a request runs,
 * isBusy_ holds off a second attempt and the lower back button. Success replaces the open routes
 * with the main one; a failure keeps the page up with a snackbar, so that the user can try again.
 * pushVerifyEmailScreen() is the way in and carries the credentials to the page.
 */
#include "app/presentation/auth/verify_email.screen.h"

#include "app/data/models/user.model.h"
#include "app/data/services/auth.service.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The column.
constexpr int kVerifyEmailMaxWidth = 600;
constexpr int kSidePadding = 24;
constexpr int kVerifyEmailAppBarHeight = 56;
constexpr int kVerifyEmailBackBox = 44;
constexpr int kVerifyEmailBackInset = 8;
constexpr int kTopSpace = 32;
constexpr int kIconSize = 72;
constexpr int kSectionGap = 16;
constexpr int kSmallGap = 6;
// The box.
constexpr double kBoxRadius = 12;
constexpr int kBoxPadding = 16;
// A multiple of the font size, not of the font's line spacing; InstructionBox converts between the
// two.
constexpr double kBoxLineHeight = 1.6;
constexpr int kVerifyEmailButtonHeight = 56;

const QString _notActivatedText = QStringLiteral("تأكد من تفعيل حسابك عبر البريد الإلكتروني أولاً");
const QString _pageName = QStringLiteral("/verify-email");

// The instructions on the highest surface container.
class InstructionBox : public RoleSurface {
public:
    InstructionBox(const QString& text)
        : RoleSurface({.radius = kBoxRadius, .fill = [](const ThemeData& t) {
                           // A theme may leave surfaceSoft unset; the invalid colour then gives
                           // way to the plain surface.
                           return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface;
                       }}) {
        setObjectName("verifyInstructions");
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
        const ThemeData& t = AppTheme::of(nullptr);
        QLabel* label = textLabel(QString(), t.textTheme.bodyMedium, TextTone::onSurface, Qt::AlignCenter);
        // Rich text measures line height against the font's own spacing.
        const QFont f = label->font();
        // A font sized in points reports a pixel size of -1, so its points are converted at 96
        // dpi: 12 pt gives 12 * 96 / 72 = 16 px.
        const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96 / 72.0;
        const double spacing = QFontMetricsF(f).lineSpacing();
        // A 16 px font with a spacing of 20 px gives 100 * 1.6 * 16 / 20 = 128 percent. A spacing
        // of zero falls back to 100 instead of dividing by it.
        const int percent = spacing > 0 ? int(std::lround(100 * kBoxLineHeight * size / spacing)) : 100;
        label->setTextFormat(Qt::RichText);
        // The floor of 100 keeps the lines from sitting closer than the font's own spacing. The
        // text is escaped because the label reads it as HTML, and it is inserted last, so that a
        // percent sign in it is not taken for a place marker.
        label->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(std::max(percent, 100)).arg(text.toHtmlEscaped()));
        l->addWidget(label);
    }
};

}  // namespace

VerifyEmailScreen::VerifyEmailScreen(QString email, QString password, QWidget* parent)
    : QWidget(parent), email_(std::move(email)), password_(std::move(password)),
      authService_(platform::Registry::instance().findShared<AuthService>()) {
    setObjectName("verifyEmailScreen");
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    const ThemeData& t = AppTheme::of(nullptr);

    auto* outer = cardColumn(this, {0, 0, 0, 0}, 0);
    // The transparent app bar with the back arrow.
    auto* bar = new QWidget;
    bar->setFixedHeight(kVerifyEmailAppBarHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kVerifyEmailBackInset, 0, kVerifyEmailBackInset, 0);
    appBarBack_ = new IconButton(QStringLiteral("arrow-right"), 22, kVerifyEmailBackBox);
    appBarBack_->setObjectName("verifyBackArrow");
    appBarBack_->setToolTip(QStringLiteral("رجوع"));
    // Closes the route that holds this page. Unlike the lower back button it does not look at
    // isBusy_, so the page can go away while a request runs; _login() is written for that case.
    connect(appBarBack_, &IconButton::clicked, this, [this] { platform::nav().closeRouteOf(this); });
    barRow->addWidget(appBarBack_);
    barRow->addStretch(1);
    outer->addWidget(bar);

    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    // The screen fills its own background, so the scroll area and the page inside it are
    // transparent to let it through.
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    outer->addWidget(scroll, 1);
    auto* column = new QWidget;
    auto* col = cardColumn(column, {kSidePadding, 0, kSidePadding, kSidePadding}, 0);
    col->addSpacing(kTopSpace);
    col->addWidget(new AppIcon(QStringLiteral("mail-check"), kIconSize, [](const ThemeData& t) { return t.colorScheme.primary; }),
                   0, Qt::AlignHCenter);
    col->addSpacing(kSectionGap);
    col->addWidget(textLabel(QStringLiteral("تحقق من بريدك الإلكتروني"), t.textTheme.headlineSmall.withWeight(700),
                             TextTone::onSurface, Qt::AlignCenter));
    col->addSpacing(kSectionGap);
    col->addWidget(textLabel(QStringLiteral("أرسلنا رابط التحقق إلى:"), t.textTheme.bodyMedium, TextTone::onSurfaceVariant,
                             Qt::AlignCenter));
    col->addSpacing(kSmallGap);
    QLabel* address = textLabel(email_, t.textTheme.bodyLarge.withWeight(600), TextTone::onSurface, Qt::AlignCenter);
    address->setObjectName("verifyEmailAddress");
    col->addWidget(address);
    col->addSpacing(kSectionGap + kSmallGap);
    col->addWidget(new InstructionBox(QStringLiteral(
        "افتح بريدك الإلكتروني وانقر على رابط التحقق، ثم عد إلى هنا واضغط على الزر أدناه للدخول إلى حسابك.")));
    col->addSpacing(kSectionGap + kSmallGap);
    confirm_ = new BusyButton(QStringLiteral("لقد تحققت، تسجيل الدخول"));
    confirm_->setObjectName("verifiedSignInButton");
    confirm_->setFixedHeight(kVerifyEmailButtonHeight);
    connect(confirm_, &QPushButton::clicked, this, [this] { _login(); });
    col->addWidget(confirm_);
    col->addSpacing(kSmallGap);
    auto* back = new QPushButton(QStringLiteral("رجوع"));
    back->setObjectName("verifyBackButton");
    back->setProperty("variant", "link");
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] {
        if (!isBusy_) platform::nav().closeRouteOf(this);
    });
    back_ = back;
    col->addWidget(back);
    col->addStretch(1);
    auto* page = new QWidget;
    auto* pageCol = new QVBoxLayout(page);
    pageCol->setContentsMargins(0, 0, 0, 0);
    // Capped by the layout, so that messages appearing under the fields make the column grow.
    pageCol->addLayout(cappedColumn(column, kVerifyEmailMaxWidth));
    // Takes the spare height of a tall window, which keeps the column at the top.
    pageCol->addStretch(1);
    scroll->setWidget(page);
    onThemeChanged(this);
}

VerifyEmailScreen::~VerifyEmailScreen() {
    password_.fill(QChar(u'\0'));
    password_.clear();
}

// Keeps the flag and the buttons in step; _login() calls it on both sides of its request. confirm_
// and back_ have no default value, so it must not run before the constructor has created them.
void VerifyEmailScreen::setBusy(bool busy) {
    isBusy_ = busy;
    confirm_->setBusy(busy);
    confirm_->setEnabled(!busy);
    back_->setEnabled(!busy);
}

QCoro::Task<> VerifyEmailScreen::_login() {
    // The click handler does not wait for the task. The code up to the first suspension runs
    // within the click, so isBusy_ is already set when a second click could arrive, and that one
    // ends here.
    if (isBusy_) co_return;
    // The page may be destroyed during the wait. This pointer then reads null, and the local copy
    // of the service pointer keeps the service alive without going through the page.
    QPointer<VerifyEmailScreen> self(this);
    auto service = authService_;
    setBusy(true);
    auto call = service->login(email_, password_);
    const Result<User> result = co_await std::move(call);
    // Left meanwhile: a success has signed the user in all the same.
    if (!self) co_return;
    // Released before the result is examined, so that the buttons work again after a failure.
    setBusy(false);
    if (!result) {
        const Failure& f = result.error();
        // The credentials are the ones just registered, so a 401 from the server is reported as an
        // account not activated yet. Other failures get their text from accountFailureText().
        const bool notActivated = f.isServer() && f.statusCode() == 401;
        GetSnackbars::shortSnackbar(notActivated ? _notActivatedText : accountFailureText(f));
        co_return;
    }
    // The forms, the "/auth" screen or the sheet underneath all go.
    if (auto* nav = platform::Nav::tryInstance()) nav->offAll(QString::fromLatin1(Routes::kMain));
}

// Does nothing when there is no navigator. The builder captures copies of both strings, so it does
// not depend on the caller's strings staying alive.
void pushVerifyEmailScreen(const QString& email, const QString& password) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    nav->pushPage(platform::Page{_pageName, [email, password] { return new VerifyEmailScreen(email, password); },
                                 nullptr, std::nullopt});
}

}  // namespace app
