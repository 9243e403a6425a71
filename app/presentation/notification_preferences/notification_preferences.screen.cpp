/*
 * Draws the notification preferences as a full screen or as a pane, both around the same body. The
 * body asks the controller for its phase and builds the matching view: a skeleton, a sign-in
 * prompt, a message with an optional action, or the list of rows. Rows hold a journey id and look
 * up the entry when they need it, so they follow the controller's current list. A flipped switch
 * goes to the controller's setEnabled(), and the row's effect then shows the value the controller
 * reports.
 */
#include "app/presentation/notification_preferences/notification_preferences.screen.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/notification_preferences/controllers/notification_preferences.controller.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/controls.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace app {

namespace {

// The list.
constexpr int kListVertical = 24;
constexpr int kParagraphSide = 24;
// Multiplier of the line height, shared by the list's paragraphs and the message text.
constexpr double kParagraphLineHeight = 1.6;
constexpr int kParagraphGap = 16;
constexpr int kRowSide = 8;
constexpr int kFooterGap = 24;
// A row.
constexpr double kRowRadius = 8;
constexpr int kRowPadding = 12;
// The message.
constexpr int kMessageSide = 32;
constexpr int kMessageVertical = 24;
constexpr int kMessageIcon = 44;
constexpr int kMessageIconGap = 16;
constexpr int kMessageTitleGap = 8;
constexpr int kMessageActionGap = 20;
constexpr int kBusyRing = 18;
// The skeleton.
constexpr int kSkeletonPadding = 24;
constexpr double kHeadingBarWidth = 220, kHeadingBarHeight = 12;
constexpr int kHeadingGap = 28;
constexpr int kSkeletonRowGap = 22;
constexpr double kTitleBarWidth = 140, kTitleBarHeight = 15;
constexpr double kLineBarWidth = 200, kLineBarHeight = 11;
constexpr double kBarRadius = 7;
constexpr int kBarGap = 8;
constexpr int kSwitchGap = 16;
constexpr double kSwitchBarWidth = 44, kSwitchBarHeight = 24, kSwitchBarRadius = 12;

using platform::detach;

// Wraps content that may be taller than the window. The scroll area becomes the owner of the
// content.
QWidget* scrolling(QWidget* content) {
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    scroll->setWidget(content);
    return scroll;
}

QLabel* paragraph(const QString& text) {
    return textLabel(text, appTextTheme().bodySmall.withHeight(kParagraphLineHeight), TextTone::onSurfaceVariant);
}

// Returns a copy of the entry as the list has it now, so it stays valid if the list is replaced.
// Empty when there is no list or the id has left it. It reads with peek(), so an effect that
// relies on it has to call items.get() itself.
std::optional<NotificationPreference> current(NotificationPreferencesController* c, qint64 id) {
    if (const auto& list = c->items.peek())
        for (const NotificationPreference& p : *list)
            if (p.journeyId == id) return p;
    return std::nullopt;
}

}  // namespace

// A centred icon, title and text between two stretches, which scroll when the space is too small.
// While busy, the button stays in place but is disabled and carries a ring instead of its label.
NotificationPreferencesMessage::NotificationPreferencesMessage(QString icon, QString title, QString text, QString actionLabel,
                                                               std::function<void()> action, bool busy, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("notificationPreferencesMessage"));
    auto* outer = cardColumn(this, {});
    auto* content = new QWidget;
    auto* col = cardColumn(content, QMargins(kMessageSide, kMessageVertical, kMessageSide, kMessageVertical), 0);
    col->addStretch(1);
    col->addWidget(new AppIcon(icon, kMessageIcon, [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; }), 0,
                   Qt::AlignHCenter);
    col->addSpacing(kMessageIconGap);
    auto* heading = textLabel(title, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface, Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("messageTitle"));
    col->addWidget(heading);
    col->addSpacing(kMessageTitleGap);
    col->addWidget(textLabel(text, appTextTheme().bodyMedium.withHeight(kParagraphLineHeight), TextTone::onSurfaceVariant, Qt::AlignCenter));
    // Without a label there is no button, as for the empty list, where nothing can be retried.
    if (!actionLabel.isEmpty()) {
        col->addSpacing(kMessageActionGap);
        auto* button = new QPushButton(busy ? QString() : actionLabel);
        button->setObjectName(QStringLiteral("messageAction"));
        button->setProperty("size", "compact");
        button->setMinimumWidth(160);
        button->setEnabled(!busy);
        if (busy) {
            auto* ring = new ProgressRing(kBusyRing, 2, [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; }, button);
            ring->setObjectName(QStringLiteral("messageBusy"));
            // The ring is a child of the button outside any layout, so it is placed by hand for a
            // size of 160 by 40: (160 - 18) / 2 = 71 from the left and (40 - 18) / 2 = 11 from the
            // top. A change of the minimum width above must be made here too.
            ring->move((160 - kBusyRing) / 2, (40 - kBusyRing) / 2);
        }
        // The action is copied into the connection, as the parameter ends with the constructor. It
        // may be empty, hence the test.
        connect(button, &QPushButton::clicked, this, [action] {
            if (action) action();
        });
        col->addWidget(button, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    outer->addWidget(scrolling(content));
}

// Grey bars in the shape of the coming list: one for the heading, then per row a title bar and a
// text bar beside a switch bar. The bottom margin is zero, and the stretch at the end keeps the
// bars at the top.
NotificationPreferencesSkeleton::NotificationPreferencesSkeleton(int rows, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notificationPreferencesSkeleton"));
    auto* bones = new QWidget;
    auto* col = cardColumn(bones, QMargins(kSkeletonPadding, kSkeletonPadding, kSkeletonPadding, 0), 0);
    col->addWidget(new SkeletonBone(kHeadingBarWidth, kHeadingBarHeight, kBarRadius), 0, Qt::AlignLeading);
    col->addSpacing(kHeadingGap);
    for (int i = 0; i < rows; ++i) {
        // The gap goes between rows only; the first one already has the heading gap above it.
        if (i) col->addSpacing(kSkeletonRowGap);
        auto* row = new QHBoxLayout;
        row->setSpacing(kSwitchGap);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(kBarGap);
        lines->addWidget(new SkeletonBone(kTitleBarWidth, kTitleBarHeight, kBarRadius), 0, Qt::AlignLeading);
        lines->addWidget(new SkeletonBone(kLineBarWidth, kLineBarHeight, kBarRadius), 0, Qt::AlignLeading);
        row->addLayout(lines, 1);
        // The two text bars with their gap are 15 + 8 + 11 = 34 high and the switch bar 24, so it
        // is centred beside them.
        row->addWidget(new SkeletonBone(kSwitchBarWidth, kSwitchBarHeight, kSwitchBarRadius), 0, Qt::AlignVCenter);
        col->addLayout(row);
    }
    col->addStretch(1);
    auto* l = cardColumn(this, {});
    l->addWidget(new SkeletonPulse(bones));
}

// The preference passed in supplies just the texts and the id. The switch state is taken from the
// controller, so later changes to the list reach the row without a new widget.
NotificationPreferenceRow::NotificationPreferenceRow(NotificationPreferencesController* controller,
                                                     const NotificationPreference& preference, QWidget* parent)
    : QWidget(parent), controller_(controller), journeyId_(preference.journeyId) {
    setObjectName(QStringLiteral("notificationPreferenceRow"));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent() relies on that for
    // its highlight.
    setAttribute(Qt::WA_Hover);
    auto* row = cardRow(this, QMargins(kRowPadding + 4, kRowPadding, kRowPadding, kRowPadding));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(textLabel(preference.title(), appTextTheme().bodyLarge, TextTone::onSurface));
    // The subtitle is optional, and without one the row has a single line.
    if (const auto subtitle = preference.subtitle()) text->addWidget(textLabel(*subtitle, appTextTheme().bodySmall, TextTone::onSurfaceVariant));
    row->addLayout(text, 1);
    switch_ = new platform::ToggleSwitch;
    switch_->setObjectName(QStringLiteral("preferenceSwitch"));
    switch_->setCheckable(true);
    // The switch keeps the colours it was given, so they are set once now and again at each theme
    // change. The inactive track is the text colour at 18 percent opacity.
    const auto tint = [this] {
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        platform::ToggleSwitch::Colors c;
        c.activeTrack = s.primary;
        QColor off = s.onSurface;
        off.setAlphaF(0.18);
        c.inactiveTrack = off;
        switch_->setColors(c);
    };
    tint();
    onThemeChanged(this, tint);
    row->addWidget(switch_);
    // The switch shows the queued value, else the value in flight, else the stored one.
    auto* effect = new platform::Effect(this, [this] {
        // These reads subscribe the effect to all three sources. They stand before the early
        // return, so the effect still runs again when an entry that was missing comes back.
        controller_->queuedToggles.get();
        controller_->inFlightToggles.get();
        const auto& list = controller_->items.get();
        Q_UNUSED(list);
        const auto p = current(controller_, journeyId_);
        // The id can be missing while the list is cleared or replaced; the switch then keeps its
        // last state.
        if (!p) return;
        // Keeps setChecked() from announcing a change the user did not make. User input comes
        // through clicked, which setChecked() does not emit.
        QSignalBlocker block(switch_);
        switch_->setChecked(controller_->isEnabled(*p));
    });
    Q_UNUSED(effect);
    // clicked carries the state after the click, so it is passed on as it is and not inverted.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        if (const auto p = current(controller_, journeyId_)) controller_->setEnabled(*p, on);
    });
}

// Inverts the value the controller reports, not the stored one: with stored off and on still in
// flight, a click asks for off.
void NotificationPreferenceRow::flip() {
    if (const auto p = current(controller_, journeyId_)) controller_->setEnabled(*p, !controller_->isEnabled(*p));
}

// Acts on release and only inside the row, so pressing and then dragging out cancels the click.
// This makes the whole row a target for the switch.
void NotificationPreferenceRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) flip();
}

// Paints just the hover highlight, a rounded rectangle of the text colour at 5 percent opacity;
// the labels and the switch are child widgets and draw themselves.
void NotificationPreferenceRow::paintEvent(QPaintEvent*) {
    if (!underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor hover = AppTheme::of(this).colorScheme.onSurface;
    hover.setAlphaF(0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(hover);
    p.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
}

// The box calls build() for its content, and build() reads the controller's state with get(), so a
// change of phase leads to a new view. The controller is kept as a plain pointer and has to
// outlive the body.
NotificationPreferencesBody::NotificationPreferencesBody(NotificationPreferencesController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("notificationPreferencesBody"));
    auto* l = cardColumn(this, {});
    l->addWidget(new platform::RebuildBox([this] { return build(); }));
    // The desktop's stand-in for pulling the list down: F5 reloads a list or an empty list.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits the key to the time when the focus is in the body or one of its children, so F5
    // elsewhere in the window is left alone.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] {
        const auto ph = controller_->phase();
        // The other phases need no reload here: a failed load has its own button, and a running
        // one would only be asked for a second pass.
        if (ph == NotificationPreferencesPhase::ready || ph == NotificationPreferencesPhase::empty) detach(controller_->load());
    });
}

// Each phase returns a new widget, and ready leaves the switch to build the list below. Values
// read with get() here decide when the view is built again, so a read added for a row's state
// would rebuild the whole list at each flip.
QWidget* NotificationPreferencesBody::build() {
    NotificationPreferencesController* c = controller_;
    // Captures the controller and not the body, as the views that call it are replaced with each
    // rebuild.
    const auto retry = [c] { detach(c->retry()); };
    switch (c->phase()) {
        // Both phases look the same on purpose of the layout: restoring the session is followed by
        // loading, and the five placeholder rows stay the same picture.
        case NotificationPreferencesPhase::restoring:
        case NotificationPreferencesPhase::loading: return new NotificationPreferencesSkeleton(5);
        case NotificationPreferencesPhase::signedOut: {
            auto* box = new QWidget;
            auto* l = cardColumn(box, QMargins(24, 24, 24, 24));
            l->addStretch(1);
            // The prompt only opens the sign-in. Once the user is logged in, the controller's own
            // watch loads the list and the phase moves on.
            l->addWidget(new GuestSignInPrompt(QStringLiteral("سجّل الدخول لاختيار إشعاراتك"),
                                               QStringLiteral("تُحفظ اختياراتك في حسابك، فلا تحتاج إلى ضبطها من جديد إن سجّلت الدخول على جهاز آخر."),
                                               {}, [] { AuthState::openSignIn(); }, QStringLiteral("bell")));
            l->addStretch(1);
            box->setObjectName(QStringLiteral("notificationPreferencesSignedOut"));
            return scrolling(box);
        }
        case NotificationPreferencesPhase::sessionUnconfirmed:
            // The last argument turns the button into a busy ring while retry() is checking the
            // session, so it cannot be pressed twice.
            return new NotificationPreferencesMessage(QStringLiteral("wifi-off"), QStringLiteral("لا يوجد اتصال"),
                                                      QStringLiteral("تحقّق من اتصالك بالإنترنت ثم أعد المحاولة."),
                                                      QStringLiteral("إعادة المحاولة"), retry, c->isRetrying.get());
        case NotificationPreferencesPhase::failed:
            // Offline gets its own text, since the user can do something about it. The remaining
            // errors share the general message, and both offer the same retry.
            if (c->error.get() == NotificationPreferencesError::offline)
                return new NotificationPreferencesMessage(QStringLiteral("wifi-off"), QStringLiteral("لا يوجد اتصال"),
                                                          QStringLiteral("تحقّق من اتصالك بالإنترنت ثم أعد المحاولة."),
                                                          QStringLiteral("إعادة المحاولة"), retry);
            return new NotificationPreferencesMessage(QStringLiteral("cloud-off"), QStringLiteral("تعذّر تحميل الإشعارات"),
                                                      QStringLiteral("حدث خلل مؤقت، أعد المحاولة بعد قليل."),
                                                      QStringLiteral("إعادة المحاولة"), retry);
        case NotificationPreferencesPhase::empty:
            return new NotificationPreferencesMessage(QStringLiteral("bell-off"), QStringLiteral("لا توجد إشعارات لتخصيصها"),
                                                      QStringLiteral("ستظهر هنا الإشعارات التي يمكنك تفعيلها أو إيقافها."));
        case NotificationPreferencesPhase::ready: break;
    }
    // The list is rebuilt only when a new list arrives; the rows follow the switches themselves.
    const QList<NotificationPreference> list = c->items.get().value_or(QList<NotificationPreference>{});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("notificationPreferencesList"));
    auto* col = cardColumn(content, QMargins(0, kListVertical, 0, kListVertical), 0);
    auto* intro = paragraph(QStringLiteral("اختر الإشعارات التي تريد أن تصلك. تُحفظ اختياراتك في حسابك."));
    intro->setContentsMargins(kParagraphSide, 0, kParagraphSide, 0);
    col->addWidget(intro);
    col->addSpacing(kParagraphGap);
    // Rows keep the order of the service's list.
    for (const NotificationPreference& p : list) {
        auto* row = new NotificationPreferenceRow(c, p);
        row->setContentsMargins(kRowSide, 0, kRowSide, 0);
        col->addWidget(row);
    }
    col->addSpacing(kFooterGap);
    auto* footer = paragraph(QStringLiteral("تصل الإشعارات العامة، كتهاني رمضان والعيد، للجميع دائمًا. أما تنبيهات الأذان فتُضبط من إعدادات الصلاة."));
    footer->setContentsMargins(kParagraphSide, 0, kParagraphSide, 0);
    col->addWidget(footer);
    // Takes up the spare height, so a short list stays at the top.
    col->addStretch(1);
    return scrolling(content);
}

NotificationPreferencesScreen::NotificationPreferencesScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notificationPreferencesScreen"));
    auto* col = cardColumn(this, {}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("الإشعارات")));
    // The screen uses the controller from the registry, which must be registered before the screen
    // is created.
    col->addWidget(new NotificationPreferencesBody(platform::find<NotificationPreferencesController>()), 1);
}

// Unlike the screen, the pane makes a controller of its own and holds it in owned_, apart from the
// registered one. The service must be in the registry, while the auth service may be missing: the
// controller then reports signedOut.
NotificationPreferencesPane::NotificationPreferencesPane(QWidget* parent)
    : QWidget(parent), owned_([] {
          auto& r = platform::Registry::instance();
          return std::make_shared<NotificationPreferencesController>(r.findShared<NotificationPreferencesService>(),
                                                                     r.tryFind<AuthService>());
      }) {
    setObjectName(QStringLiteral("notificationPreferencesPane"));
    auto* l = cardColumn(this, {});
    // The body gets a plain pointer; the ownership stays with owned_.
    l->addWidget(new NotificationPreferencesBody(owned_.get()));
}

}  // namespace app
