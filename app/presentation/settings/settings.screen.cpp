/*
 * Builds the settings screen as a list of rows, with a detail pane beside it when the window is
 * wide. SettingsScreen picks the layout, SettingsList turns the state of the services and the
 * controller into row descriptions, and SettingsDetail makes the pane for one destination. In the
 * wide layout a tap writes selectedDestination, from which both the highlighted row and the pane
 * are derived; in the narrow layout it opens a route or a sheet instead. Rows and panes are not
 * updated in place: when the state changes, new ones are built.
 */
#include "app/presentation/settings/settings.screen.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/download_manager/download_manager.open.h"
#include "app/presentation/groups/groups.tab.h"
#include "app/presentation/main/shell.open.h"
#include "app/infrastructure/widgets/confirm.dialog.h"
#include "app/presentation/notification_preferences/notification_preferences.open.h"
#include "app/presentation/profile/profile.open.h"
#include "app/presentation/settings/widgets/appearance_pickers.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/controls.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The frame.
constexpr double kNarrowMaxWidth = 600;
constexpr int kListColumnWidth = 360;
// The list.
const QColor kAccent = QColor(0xFFF25D5A);
constexpr int kRowIcon = 22;
constexpr int kRowHeight = 48;
constexpr int kRowPadding = 16;
constexpr int kChevron = 18;
constexpr int kUpdateRing = 20;
constexpr double kUpdateStroke = 2;
constexpr int kHeadingTop = 20;
constexpr int kHeadingBottom = 4;
constexpr int kAvatar = 48;
constexpr double kSelectedRadius = 10;
// The sign-in card.
constexpr int kCardPadding = 16;
constexpr double kCardRadius = 16;
// The detail pane.
constexpr int kDetailPadding = 24;
constexpr double kPickerMaxWidth = 560;

using platform::detach;

// Both lookups can give null, so callers test the result before using it.
AuthService* auth() { return platform::tryFind<AuthService>(); }
SettingsService* settings() { return platform::tryFind<SettingsService>(); }

void push(const QString& route) { pushShellRoute(route); }

// What stands at the end of a row. The choice also matters for input: a toggle row answers a click
// with its toggle function and ignores tap.
enum class Trailing { chevron, none, value, toggle, ring };

// Everything a row needs, as plain data. The rows are written with designated initializers, which
// must name the fields in the order declared here, so moving a field breaks those calls. The
// fields value, toggled and progress have an effect only with the matching trailing kind.
struct RowSpec {
    QString icon;
    QString title;
    QString subtitle;
    Trailing trailing = Trailing::chevron;
    QString value;
    bool toggled = false;
    std::optional<double> progress;
    bool selected = false;
    bool enabled = true;
    std::function<QColor(const ThemeData&)> iconColor;
    std::function<void()> tap;
    std::function<void(bool)> toggle;
    QString name;
};

// Copies its description once and never changes it. To show a new state, build a new row.
class SettingsRow : public QWidget {
public:
    explicit SettingsRow(RowSpec spec) : spec_(std::move(spec)) {
        setObjectName(spec_.name.isEmpty() ? QStringLiteral("settingsRow") : spec_.name);
        setAttribute(Qt::WA_Hover);
        if (spec_.enabled && spec_.tap) setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kRowHeight);
        auto* row = cardRow(this, {kRowPadding, 6, kRowPadding, 6}, 16);
        // A function of the theme and not a fixed colour, so the icon can be coloured anew when
        // the theme changes. Rows that give none get the accent colour.
        std::function<QColor(const ThemeData&)> iconColor = spec_.iconColor;
        if (!iconColor) iconColor = [](const ThemeData&) { return kAccent; };
        row->addWidget(new AppIcon(spec_.icon, kRowIcon, iconColor));
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        auto* title = textLabel(spec_.title, appTextTheme().bodyLarge.withWeight(spec_.selected ? 600 : 400),
                                spec_.selected ? TextTone::primary : TextTone::onSurface);
        title->setObjectName(QStringLiteral("rowTitle"));
        text->addWidget(title);
        if (!spec_.subtitle.isEmpty()) {
            auto* sub = textLabel(spec_.subtitle, appTextTheme().bodySmall, TextTone::onSurfaceVariant);
            sub->setObjectName(QStringLiteral("rowSubtitle"));
            text->addWidget(sub);
        }
        // The stretch gives the text all spare width and pushes the trailing part to the far end.
        row->addLayout(text, 1);
        switch (spec_.trailing) {
            case Trailing::chevron:
                row->addWidget(new AppIcon(QStringLiteral("chevron-left"), kChevron,
                                           [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; }));
                break;
            case Trailing::value: {
                auto* v = textLabel(spec_.value, appTextTheme().bodySmall, TextTone::onSurfaceVariant, {}, false);
                v->setObjectName(QStringLiteral("rowValue"));
                row->addWidget(v);
                row->addWidget(new AppIcon(QStringLiteral("chevron-left"), kChevron,
                                           [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; }));
                break;
            }
            case Trailing::toggle: {
                auto* sw = new platform::ToggleSwitch;
                sw->setObjectName(QStringLiteral("rowSwitch"));
                sw->setCheckable(true);
                sw->setChecked(spec_.toggled);
                // The switch is given a colour value, not a theme role, so it has to be set now
                // and again after each theme change.
                const auto tint = [sw] {
                    platform::ToggleSwitch::Colors c;
                    c.activeTrack = AppTheme::of(sw).colorScheme.primary;
                    sw->setColors(c);
                };
                tint();
                onThemeChanged(sw, tint);
                auto toggle = spec_.toggle;
                // The clicked signal comes from the user's action and not from setChecked, so
                // setting the initial state above saves nothing. The function was copied
                // beforehand, so the handler does not reach into the row.
                QObject::connect(sw, &QAbstractButton::clicked, sw, [toggle](bool on) {
                    if (toggle) toggle(on);
                });
                row->addWidget(sw);
                break;
            }
            case Trailing::ring: {
                auto* ring = new ProgressRing(kUpdateRing, kUpdateStroke, [](const ThemeData&) { return kAccent; });
                ring->setObjectName(QStringLiteral("updateRing"));
                ring->setValue(spec_.progress);
                row->addWidget(ring);
                break;
            }
            case Trailing::none: break;
        }
        onThemeChanged(this);
    }

protected:
    // Acts on release and only inside the row, so pressing and then dragging off cancels the
    // click. A click on the switch itself is handled by the switch, which keeps it from being
    // toggled twice.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !rect().contains(e->pos()) || !spec_.enabled) return;
        if (spec_.trailing == Trailing::toggle) {
            // Passes the opposite of the state the row was built with. The switch is not moved
            // here; it shows the new state once the list is built again from the saved setting.
            if (spec_.toggle) spec_.toggle(!spec_.toggled);
            return;
        }
        if (spec_.tap) spec_.tap();
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Selection comes before hover, so a selected row keeps its look under the pointer. The
        // tint is inset by 1 px above and below, which leaves a small gap between neighbouring
        // rows.
        if (spec_.selected) {
            QColor tint = t.colorScheme.primary;
            tint.setAlphaF(0.12);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), kSelectedRadius, kSelectedRadius);
        } else if (underMouse() && spec_.enabled && (spec_.tap || spec_.toggle)) {
            // Reached only for rows that react to a click, so a disabled row, such as the update
            // row during a run, shows no hover.
            QColor hover = t.colorScheme.onSurface;
            hover.setAlphaF(0.05);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), kSelectedRadius, kSelectedRadius);
        }
    }
    // Entering and leaving must both repaint, because paintEvent reads underMouse to decide on the
    // hover tint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    RowSpec spec_;
};

QLabel* heading(const QString& text) {
    auto* l = textLabel(text, appTextTheme().labelMedium.withWeight(700), TextTone::onSurfaceVariant);
    // Uses the same side padding as the rows, so headings line up with the row icons.
    l->setContentsMargins(kRowPadding, kHeadingTop, kRowPadding, kHeadingBottom);
    l->setObjectName(QStringLiteral("settingsHeading"));
    return l;
}

// The signed-out invitation, tinted with the primary colour.
class SignInCard : public QWidget {
public:
    SignInCard() {
        setObjectName(QStringLiteral("settingsSignInCard"));
        auto* col = cardColumn(this, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 8);
        col->addWidget(textLabel(QStringLiteral("سجّل الدخول للاستفادة الكاملة"), appTextTheme().titleMedium.withWeight(700),
                                 TextTone::onSurface));
        col->addWidget(textLabel(QStringLiteral("يمكنك تغيير إعدادات المظهر وتنزيل البيانات للاستخدام دون اتصال دون تسجيل الدخول. "
                                                "بعد تسجيل الدخول ستتمكن أيضا من حفظ تقدمك وملاحظاتك ومجموعاتك."),
                                 appTextTheme().bodyMedium, TextTone::onSurfaceVariant));
        auto* button = new QPushButton(QStringLiteral("تسجيل الدخول"));
        button->setObjectName(QStringLiteral("settingsSignIn"));
        button->setProperty("size", "compact");
        // Goes to the sign-in route in both layouts, since signing in is not one of the settings
        // destinations.
        QObject::connect(button, &QPushButton::clicked, button, [] { push(QStringLiteral("/auth")); });
        col->addSpacing(4);
        col->addWidget(button);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppTheme::of(this).colorScheme.primary;
        // A thin tint of the primary colour over whatever lies behind, so the card follows the
        // theme without a colour of its own.
        tint.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    }
};

// A 48 px circle in a light primary tint with a 26 px icon centred on it, which leaves 11 px on
// each side. It shows the same icon for every user.
class Avatar : public QWidget {
public:
    Avatar() {
        setFixedSize(kAvatar, kAvatar);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppIcon(QStringLiteral("user"), 26, [](const ThemeData& t) { return t.colorScheme.primary; }), 0,
                     Qt::AlignCenter);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppTheme::of(this).colorScheme.primary;
        fill.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
    }
};

// Builds the header from a user that may be absent. No user and an empty name both lead to the
// same general name, and a missing or empty address gives a line that says there is none.
QWidget* accountHeader(const std::optional<User>& user) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("settingsAccountHeader"));
    auto* row = cardRow(box, {kRowPadding, 12, kRowPadding, 8}, 14);
    row->addWidget(new Avatar);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    QString name = user ? user->name() : QString();
    if (name.isEmpty()) name = QStringLiteral("المستخدم");
    auto* nameLabel = textLabel(name, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface);
    nameLabel->setObjectName(QStringLiteral("settingsUserName"));
    col->addWidget(nameLabel);
    // The order of the tests matters: the user must exist before its email is read, and the email
    // must be set before it is dereferenced.
    const QString email = user && user->email && !user->email->isEmpty() ? *user->email : QStringLiteral("لا يوجد بريد إلكتروني");
    col->addWidget(textLabel(email, appTextTheme().bodySmall, TextTone::primary));
    row->addLayout(col, 1);
    return box;
}

// The scroll area takes ownership of the content and is itself returned without a parent, so the
// caller has to place it in a layout or hand it on.
QWidget* scrolled(QWidget* content) {
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

// Asks first, then signs out and reports the outcome in a snack bar. It is a free function that
// touches no widget of the list, so it can run to its end even if signing out replaces the list
// and the row that started it.
QCoro::Task<> confirmAndSignOut() {
    ConfirmDialogSpec spec;
    spec.title = QStringLiteral("تأكيد تسجيل الخروج");
    spec.text = QStringLiteral("هل أنت متأكد من رغبتك في تسجيل الخروج؟");
    spec.confirmLabel = QStringLiteral("تسجيل الخروج");
    auto ask = confirmDialog(spec);
    const bool yes = co_await std::move(ask);
    if (!yes) co_return;
    // Looked up after the dialog has closed, so no pointer to the service is held while the
    // question is open.
    auto* session = auth();
    if (!session) co_return;
    auto out = session->logout();
    Result<void> result = co_await std::move(out);
    // Success and failure share one message at the end, with the failure text derived from the
    // error that logout returned.
    GetSnackbars::shortSnackbar(result ? QStringLiteral("تم تسجيل الخروج") : accountFailureText(result.error()));
}

// Builds all rows in one go from the state at this moment. The selected argument does two jobs: a
// value means the wide layout and names the highlighted row, and no value means the narrow layout,
// where no row is highlighted.
SettingsList::SettingsList(SettingsController* controller, std::optional<SettingsDestination> selected, QWidget* parent)
    : QWidget(parent), controller_(controller), selected_(selected) {
    setObjectName(QStringLiteral("settingsList"));
    auto* col = cardColumn(this, {0, 8, 0, 24}, 0);
    auto* session = auth();
    // Without an auth service the user counts as signed out, and the list is still built with its
    // other sections.
    const bool signedIn = session && session->isLoggedIn.get();
    const bool wide = selected.has_value();
    // A row with a destination selects it in the wide layout, else runs its narrow action.
    const auto opens = [controller, wide](SettingsDestination d, std::function<void()> narrow) {
        // Captures by value, because the closure is stored in the row and called long after this
        // constructor has returned. For the groups row, a tap sets selectedDestination to groups
        // when wide and pushes /user-groups when narrow.
        return [controller, wide, d, narrow] {
            if (wide) controller->selectedDestination = std::optional<SettingsDestination>(d);
            else if (narrow) narrow();
        };
    };
    const auto isSelected = [selected](SettingsDestination d) { return selected && *selected == d; };

    if (signedIn) {
        // The session cannot be null here, since signedIn is true only when one was found.
        col->addWidget(accountHeader(session->user.get()));
        col->addWidget(heading(QStringLiteral("الإعدادات الشخصية")));
        col->addWidget(new SettingsRow({.icon = QStringLiteral("user"), .title = QStringLiteral("ملفي الشخصي"),
                                        .selected = isSelected(SettingsDestination::profile),
                                        .tap = opens(SettingsDestination::profile, [] { push(QStringLiteral("/profile")); }),
                                        .name = QStringLiteral("rowProfile")}));
        // Notes has no destination of its own, so it opens its route in both layouts and is never
        // highlighted.
        col->addWidget(new SettingsRow({.icon = QStringLiteral("bookmark"), .title = QStringLiteral("الملاحظات"),
                                        .tap = [] { push(QStringLiteral("/notes")); }, .name = QStringLiteral("rowNotes")}));
        col->addWidget(new SettingsRow({.icon = QStringLiteral("folder"), .title = QStringLiteral("مجموعاتي"),
                                        .selected = isSelected(SettingsDestination::groups),
                                        .tap = opens(SettingsDestination::groups, [] { push(QStringLiteral("/user-groups")); }),
                                        .name = QStringLiteral("rowGroups")}));
        col->addWidget(new SettingsRow({.icon = QStringLiteral("bell"), .title = QStringLiteral("الإشعارات"),
                                        .selected = isSelected(SettingsDestination::notifications),
                                        .tap = opens(SettingsDestination::notifications,
                                                     [] { push(QStringLiteral("/notification-preferences")); }),
                                        .name = QStringLiteral("rowNotifications")}));
    } else {
        auto* card = new SignInCard;
        // The card paints its tint over its whole rectangle, so the space around it has to come
        // from a wrapper's margins.
        auto* wrap = new QWidget;
        auto* wl = new QVBoxLayout(wrap);
        wl->setContentsMargins(kRowPadding, 8, kRowPadding, 0);
        wl->addWidget(card);
        col->addWidget(wrap);
    }

    col->addWidget(heading(QStringLiteral("إدارة التنزيلات")));
    RowSpec update{.icon = QStringLiteral("refresh-cw"), .title = QStringLiteral("تحديث البيانات"), .name = QStringLiteral("rowUpdate")};
    // Reading the update state here ties the list to it, so each progress step builds the list
    // again and the ring and subtitle move on together.
    if (controller->isUpdatingOfflineData.get()) {
        update.subtitle = SettingsController::updatingSubtitle(controller->offlineUpdateProgress.get());
        update.trailing = Trailing::ring;
        update.progress = controller->offlineUpdateProgress.get();
        // No tap is set in this branch either, so the row cannot begin a second run. The
        // follower's start refuses one as well.
        update.enabled = false;
    } else {
        // Detached, because a click handler cannot wait. The run belongs to the follower and goes
        // on after this list is gone.
        update.tap = [controller] { detach(controller->updateOfflineData()); };
    }
    col->addWidget(new SettingsRow(update));
    col->addWidget(new SettingsRow({.icon = QStringLiteral("cloud-download"), .title = QStringLiteral("البيانات دون اتصال"),
                                    .selected = isSelected(SettingsDestination::downloads),
                                    .tap = opens(SettingsDestination::downloads, [] { push(QStringLiteral("/download-manager")); }),
                                    .name = QStringLiteral("rowDownloads")}));

    col->addWidget(heading(QStringLiteral("المظهر")));
    auto* s = settings();
    // With no settings service the row shows the system mode.
    const ThemeMode mode = s ? s->themeMode.get() : ThemeMode::system;
    // The narrow action opens a sheet over the screen and not a route, unlike the other rows that
    // have a destination.
    col->addWidget(new SettingsRow({.icon = QStringLiteral("paintbrush"), .title = QStringLiteral("نمط الألوان"),
                                    .trailing = Trailing::value, .value = themeModeLabel(mode),
                                    .selected = isSelected(SettingsDestination::themeMode),
                                    .tap = opens(SettingsDestination::themeMode, [] { showThemeModeSheet(); }),
                                    .name = QStringLiteral("rowThemeMode")}));
    const bool clear = s && s->removeTransparency.get();
    col->addWidget(new SettingsRow({.icon = QStringLiteral("eye-off"), .title = QStringLiteral("إزالة الشفافية"),
                                    .trailing = Trailing::toggle, .toggled = clear,
                                    .toggle = [](bool on) {
                                        // Looks the service up again at the time of the click
                                        // instead of keeping the pointer from the build. Only the
                                        // setting is saved here.
                                        if (auto* st = settings()) st->saveRemoveTransparency(on);
                                    },
                                    .name = QStringLiteral("rowTransparency")}));

    // The account section closes the list and exists only for a signed-in user.
    if (signedIn) {
        col->addWidget(heading(QStringLiteral("الحساب")));
        col->addWidget(new SettingsRow({.icon = QStringLiteral("log-out"), .title = QStringLiteral("تسجيل الخروج"),
                                        .trailing = Trailing::none,
                                        .iconColor = [](const ThemeData& th) {
                                            // A default-constructed QColor is invalid, so a colour
                                            // scheme without a tertiary colour falls back to its
                                            // secondary one.
                                            return th.colorScheme.tertiary.isValid() ? th.colorScheme.tertiary : th.colorScheme.secondary;
                                        },
                                        .tap = [] { detach(confirmAndSignOut()); }, .name = QStringLiteral("rowSignOut")}));
    }
    // Takes up the spare height, so the rows stay together at the top when the list is shorter
    // than the window.
    col->addStretch(1);
}

// Shows one destination for its whole life: title, an optional action beside it and the content
// below. Another destination needs a new object, which is how SettingsScreen uses it.
SettingsDetail::SettingsDetail(SettingsDestination destination, QWidget* parent) : QWidget(parent), destination_(destination) {
    setObjectName(QStringLiteral("settingsDetail"));
    auto* col = cardColumn(this, {kDetailPadding, kDetailPadding, kDetailPadding, 0}, 16);
    auto* header = new QHBoxLayout;
    auto* title = textLabel(SettingsDestinations::title(destination), appTextTheme().titleLarge.withWeight(700), TextTone::onSurface);
    title->setObjectName(QStringLiteral("detailTitle"));
    header->addWidget(title, 1);
    // Only the groups pane has an action in its header, which starts the creation of a new group
    // without waiting for the result.
    if (destination == SettingsDestination::groups) {
        auto* plus = new IconButton(QStringLiteral("plus"), 22, 40);
        plus->setToolTip(QStringLiteral("مجموعة جديدة"));
        plus->setObjectName(QStringLiteral("detailNewGroup"));
        connect(plus, &QAbstractButton::clicked, this, [] { detach(createUserGroup()); });
        header->addWidget(plus);
    }
    col->addLayout(header);
    // Wraps the small option lists, which bring no scrolling or width limit of their own here: at
    // most 560 px wide, kept at the top of the leading side, inside a scroll area. The full panes
    // are placed as they come.
    const auto picker = [](QWidget* content) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 24);
        l->addWidget(new WidthLimiter(content, kPickerMaxWidth), 0, Qt::AlignTop | Qt::AlignLeading);
        l->addStretch(1);
        return scrolled(box);
    };
    QWidget* content = nullptr;
    // Each destination must set content, because it is used below without a null test, so a new
    // enumerator needs a case here. The last two have one although resolve does not return them,
    // as isListed refuses both.
    switch (destination) {
        case SettingsDestination::profile: content = makeProfilePane(); break;
        case SettingsDestination::groups: content = makeUserGroupsView(); break;
        case SettingsDestination::notifications: content = makeNotificationPreferencesPane(); break;
        case SettingsDestination::downloads: content = makeDownloadManagerView(0); break;
        case SettingsDestination::themeMode: content = picker(new ThemeModeOptions); break;
        case SettingsDestination::launcherIcon: content = picker(new LauncherIconOptions); break;
        case SettingsDestination::widgetTint: content = picker(new WidgetTintPicker); break;
    }
    // A pane that already named itself keeps that name; the others get a common one.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("detailContent") : content->objectName());
    col->addWidget(content, 1);
}

// Sets up the fixed app bar and a body that is built for the window class. The controller comes
// from the registry, so the chosen destination is kept there and not in these widgets.
SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    controller_ = platform::find<SettingsController>();
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("الإعدادات")));
    // A local copy lets the nested builders capture the pointer by value without capturing the
    // screen.
    SettingsController* controller = controller_;
    auto* body = new WindowClassBuilder([controller](QWidget*, WindowClass cls, QSize) -> QWidget* {
        const bool wide = WindowClasses::isWide(cls);
        if (!wide) {
            return new platform::RebuildBox([controller]() -> QWidget* {
                // Passing no selection is what makes the rows push routes instead of choosing a
                // pane.
                auto* list = new SettingsList(controller, std::nullopt);
                auto* page = new QWidget;
                auto* pl = new QVBoxLayout(page);
                pl->setContentsMargins(0, 0, 0, 0);
                // Limits the rows to 600 px while the scroll area around them keeps the full
                // width.
                pl->addWidget(new WidthLimiter(list, kNarrowMaxWidth));
                return scrolled(page);
            });
        }
        // The list and the pane rebuild apart: an update's progress redraws the list only, and
        // the pane (with any controller it owns) is replaced only for another destination.
        const auto shown = [controller] {
            auto* session = auth();
            return SettingsDestinations::resolve(controller->selectedDestination.get(), session && session->isLoggedIn.get());
        };
        auto* row = new QWidget;
        auto* rl = cardRow(row, {0, 0, 0, 0}, 0);
        // The list sits in its own scroll area at a fixed 360 px, and the pane's stretch gives it
        // the rest of the width.
        auto* list = new platform::RebuildBox([controller, shown] { return scrolled(new SettingsList(controller, shown())); });
        list->setFixedWidth(kListColumnWidth);
        rl->addWidget(list);
        rl->addWidget(new Hairline(Qt::Vertical, Hairline::hairline));
        rl->addWidget(new platform::RebuildBox([shown] { return new SettingsDetail(shown()); }), 1);
        return row;
    });
    col->addWidget(body, 1);
}

}  // namespace app
