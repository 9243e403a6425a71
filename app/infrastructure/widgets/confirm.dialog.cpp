/*
 * Shows a modal question and resumes the awaiting caller with a yes or no. A builder makes the
 * dialog's widgets, showAppSheet presents them, and each button closes the route that holds the
 * dialog with its own bool. That bool comes back as the QVariant the coroutine waits for.
 */
#include "app/infrastructure/widgets/confirm.dialog.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/navigation/nav.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The dialog
constexpr int kWarningIcon = 32;
constexpr int kWarningGap = 12;
constexpr int kActionGap = 8;
const QColor kDanger = QColor(0xFFE53935);
}  // namespace

QCoro::Task<bool> confirmDialog(ConfirmDialogSpec spec) {
    // With no navigator there is nowhere to show the dialog, and the answer is no, so a caller
    // does not go ahead unconfirmed.
    if (!platform::Nav::tryInstance()) co_return false;
    const AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/confirm"));
    // The spec is captured by value, so the builder does not depend on the lifetime of the
    // coroutine's parameter.
    auto builder = [spec]() -> QWidget* {
        auto* d = new QFrame;
        d->setObjectName(QStringLiteral("confirmDialog"));
        d->setProperty("role", "dialog");
        d->setMinimumWidth(280);
        d->setMaximumWidth(400);
        auto* col = cardColumn(d, QMargins(24, 24, 24, 20), 0);
        // The warning sign wins over a title; with neither, the text starts right at the top
        // margin.
        if (spec.warning) {
            col->addWidget(new AppIcon(QStringLiteral("triangle-alert"), kWarningIcon, [](const ThemeData&) { return kDanger; }),
                           0, Qt::AlignHCenter);
            col->addSpacing(kWarningGap);
        } else if (!spec.title.isEmpty()) {
            col->addWidget(textLabel(spec.title, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface));
            col->addSpacing(16);
        }
        col->addWidget(textLabel(spec.text, appTextTheme().bodyMedium, TextTone::onSurfaceVariant,
                                 spec.warning ? Qt::AlignCenter : Qt::Alignment()));
        col->addSpacing(20);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(kActionGap);
        auto* cancel = new QPushButton(QStringLiteral("إلغاء"));
        cancel->setProperty("variant", "text");
        cancel->setProperty("tone", "plain");
        auto* confirm = new QPushButton(spec.confirmLabel);
        confirm->setObjectName(QStringLiteral("confirmYes"));
        // A warning puts a stretch on both sides of the buttons, which centres them under the
        // centred text; otherwise the single leading stretch pushes them to the end of the row.
        if (spec.warning) {
            confirm->setProperty("variant", "dangerPill");
            actions->addStretch(1);
        } else {
            confirm->setProperty("variant", "text");
            confirm->setProperty("tone", "danger");
            actions->addStretch(1);
        }
        actions->addWidget(cancel);
        actions->addWidget(confirm);
        if (spec.warning) actions->addStretch(1);
        col->addLayout(actions);
        // The dialog is the context object of both connections, so they end with it and d is not
        // used after it is deleted.
        QObject::connect(cancel, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, false); });
        QObject::connect(confirm, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, true); });
        return d;
    };
    auto shown = showAppSheet(builder, o);
    const QVariant answer = co_await std::move(shown);
    // An invalid variant carries no answer and counts as no.
    co_return answer.isValid() && answer.toBool();
}

}  // namespace app
