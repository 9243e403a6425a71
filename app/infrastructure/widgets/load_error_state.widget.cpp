/*
 * Assembles the panel for a failed load once, in the constructor: the failure is reduced to a
 * cause, the cause picks the icon and the default title, and the failure's own message goes below.
 * The offline line and the retry button are made only when the options ask for them, so their
 * pointers may stay null. The texts live in the labels, and the getters read them back from there.
 */
#include "app/infrastructure/widgets/load_error_state.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The full form.
constexpr int kIconSize = 48;
constexpr int kPadding = 24;
constexpr int kGap = 10;
constexpr int kBeforeButton = 8;
constexpr int kTextMaxWidth = 420;
// The compact form.
constexpr int kCompactIconSize = 32;
constexpr int kCompactPadding = 12;
constexpr int kCompactGap = 6;

const QString kRetryText = QStringLiteral("إعادة المحاولة");

}  // namespace

// The switch has no default, so a compiler can warn when a new cause is left out. The service
// cause, and a value outside the enum, end at the general title after it.
QString LoadErrorState::titleFor(FailureCause cause) {
    switch (cause) {
    case FailureCause::noConnection: return QStringLiteral("لا يوجد اتصال");
    case FailureCause::unreachable: return QStringLiteral("تعذّر الوصول إلى الخدمة");
    case FailureCause::notConfigured: return QStringLiteral("الخدمة غير مُعدّة في هذه النسخة");
    case FailureCause::service: break;
    }
    return QStringLiteral("تعذّر التحميل");
}

QString LoadErrorState::deviceText() { return QStringLiteral("المصحف والجذور وفهرسها على جهازك، تعمل دون اتصال"); }

QString LoadErrorState::iconFor(FailureCause cause) {
    switch (cause) {
    case FailureCause::noConnection: return QStringLiteral("wifi-off");
    case FailureCause::unreachable: return QStringLiteral("cloud-off");
    // This cause has a title of its own but shares the general icon.
    case FailureCause::notConfigured:
    case FailureCause::service: break;
    }
    return QStringLiteral("circle-alert");
}

LoadErrorState::LoadErrorState(const Failure& failure, Options o, QWidget* parent)
    : QWidget(parent), cause_(failureCauseOf(failure)) {
    setObjectName(QStringLiteral("loadErrorState"));
    const AppTextTheme& type = appTextTheme();
    auto* col = new QVBoxLayout(this);
    const int pad = o.compact ? kCompactPadding : kPadding;
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(o.compact ? kCompactGap : kGap);
    if (!o.compact) col->addStretch(1);
    // Copied out of the options so that the icon's colour function holds its own value: it may run
    // after the constructor has returned and the options are gone.
    const bool onAccent = o.onAccent;
    col->addWidget(new AppIcon(iconFor(cause_), o.compact ? kCompactIconSize : kIconSize,
                               [onAccent](const ThemeData& t) { return onAccent ? QColor(Qt::white) : t.colorScheme.onSurfaceVariant; }),
                   0, Qt::AlignHCenter);
    title_ = textLabel(o.title.isEmpty() ? titleFor(cause_) : o.title,
                       (o.compact ? type.titleSmall : type.titleMedium).withWeight(700), TextTone::onSurface, Qt::AlignCenter);
    title_->setObjectName(QStringLiteral("loadErrorTitle"));
    text_ = textLabel(failure.userMessage(), o.compact ? type.bodySmall : type.bodyMedium, TextTone::onSurfaceVariant,
                      Qt::AlignCenter);
    text_->setObjectName(QStringLiteral("loadErrorText"));
    // Wrapped lines take the row's width up to the cap, centred: an aligned item of a layout would
    // shrink to its shortest wrap, a word a line.
    for (QLabel* l : {title_, text_}) {
        // A QLabel otherwise guesses the format, and a message with tags in it would be rendered
        // as rich text; this way it shows as typed.
        l->setTextFormat(Qt::PlainText);
        col->addLayout(cappedColumn(l, kTextMaxWidth));
    }
    if (!o.offline.isEmpty()) {
        offline_ = textLabel(o.offline, type.bodySmall, TextTone::onSurfaceVariant, Qt::AlignCenter);
        offline_->setObjectName(QStringLiteral("loadErrorOffline"));
        offline_->setTextFormat(Qt::PlainText);
        col->addLayout(cappedColumn(offline_, kTextMaxWidth));
    }
    // Has to come after the offline label is made, or that one would keep its ordinary tone. The
    // check inside covers a panel without one.
    if (onAccent)
        for (QLabel* l : {title_, text_, offline_})
            if (l) l->setProperty("tone", "onAccent");
    // The callback is tested here and moved into the connection below, so it can't be read from
    // the options after that. With this widget as the connection's context, a queued retry is
    // dropped if the panel is destroyed before it is delivered.
    if (o.retry) {
        col->addSpacing(o.compact ? 0 : kBeforeButton);
        retry_ = new QPushButton(kRetryText);
        retry_->setObjectName(QStringLiteral("loadErrorRetry"));
        // The accent look wins when the panel is both compact and on an accent; the full form on a
        // plain ground keeps the button's default look.
        if (onAccent) retry_->setProperty("variant", "onAccent");
        else if (o.compact) retry_->setProperty("variant", "compactFilled");
        retry_->setCursor(Qt::PointingHandCursor);
        // Queued: a retry usually rebuilds the screen, and this state with it, which must not
        // happen inside the button's own click.
        connect(retry_, &QPushButton::clicked, this, [retry = std::move(o.retry)] { retry(); }, Qt::QueuedConnection);
        col->addWidget(retry_, 0, Qt::AlignHCenter);
    }
    // Centred in a page; at the top of a column or card.
    col->addStretch(1);
    // Copied once from the labels, so code that changes a label later must set these again.
    setAccessibleName(title_->text());
    setAccessibleDescription(text_->text());
}

// The given name replaces the one set by the constructor, so a search for "loadErrorState" does
// not find these. The panel is returned without a parent, and an empty retry leaves out the
// button.
LoadErrorState* LoadErrorState::compact(const Failure& failure, std::function<void()> retry, const QString& name,
                                        const QString& title) {
    Options o;
    o.retry = std::move(retry);
    o.title = title;
    o.compact = true;
    auto* state = new LoadErrorState(failure, std::move(o));
    state->setObjectName(name);
    return state;
}

QString LoadErrorState::title() const { return title_->text(); }
QString LoadErrorState::text() const { return text_->text(); }
QString LoadErrorState::offlineText() const { return offline_ ? offline_->text() : QString(); }

// While the root is on screen, a panel in a hidden branch, such as the back page of a stack, is
// left out. When the root itself is not visible, every panel below it is listed, even one hidden
// on purpose. The root is not counted, and a null root gives an empty list.
QList<LoadErrorState*> loadErrorStatesUnder(const QWidget* root) {
    QList<LoadErrorState*> out;
    if (!root) return out;
    for (LoadErrorState* s : root->findChildren<LoadErrorState*>())
        if (s->isVisibleTo(const_cast<QWidget*>(root)) || !root->isVisible()) out << s;
    return out;
}

}  // namespace app
