/*
 * Carries the steps around answering and leaving a set of questions. An answer is queued as a
 * revision event without waiting for the result, the verdict is held for a moment by a timer, and
 * leaving goes through a dialog whose buttons close its route with true or false, the value ask()
 * is waiting for. The two small classes each guard against a second run with a flag.
 */
#include "app/presentation/shared/questions/question_run.h"

#include "app/data/models/revision.model.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The revision grades
constexpr qint64 kGradeRight = 3;
constexpr qint64 kGradeWrong = 1;
// The question before leaving
constexpr QRgb kLeaveRed = 0xFFE53935;
constexpr int kLeaveButtonHeight = 36;
}  // namespace

void enqueueAnswerRevision(const RootQuestion& q, bool correct) {
    if (!q.rootId) return;
    auto& r = platform::Registry::instance();
    auto* auth = r.tryFind<AuthService>();
    // Each gap ends the call quietly, with no event: no service, nobody logged in, no user, or a
    // user with no id.
    if (!auth || !auth->isLoggedIn.peek() || !auth->user.peek() || !auth->user.peek()->id) return;
    auto* outbox = r.tryFind<RevisionOutboxService>();
    if (!outbox) return;
    RevisionEvent event = RevisionEvent::now(RevisionEventKind::quiz, RevisionModality::mcq, *q.rootId, auth->user.peek()->id,
                                             {.grade = correct ? kGradeRight : kGradeWrong});
    // Runs on its own, so the caller is not held up and sees no result.
    platform::detach(outbox->enqueue(std::move(event), false));
}

void AnswerPause::start(bool correct, std::function<void()> advance) {
    if (running_ || !owner_->isVisible()) return;
    running_ = true;
    // owner_ is the timer's context, so the callback, which uses this, dies with the owner.
    platform::Clock::current().singleShot(correct ? kAfterRightMs : kAfterWrongMs, owner_, [this, advance = std::move(advance)] {
        // Cleared before advance(), which may then start the next pause, and also when the owner
        // is hidden, or no later start() would get through.
        running_ = false;
        if (owner_->isVisible()) advance();
    });
}

QPushButton* fillLeaveRunDialog(QFrame* d, const LeaveRunWords& words) {
    const ThemeData& t = AppTheme::of(nullptr);
    d->setObjectName(words.dialogName);
    d->setProperty("role", "dialog");
    d->setLayoutDirection(Qt::RightToLeft);
    d->setMinimumWidth(300);
    d->setMaximumWidth(420);
    auto* c = cardColumn(d, QMargins(24, 24, 24, 20));
    c->addWidget(textLabel(words.title, t.textTheme.titleMedium.withWeight(QFont::Bold), TextTone::onSurface));
    c->addSpacing(10);
    c->addWidget(textLabel(words.text, t.textTheme.bodyMedium, TextTone::onSurfaceVariant));
    c->addSpacing(18);
    auto* row = new QHBoxLayout;
    auto* stay = new QPushButton(QStringLiteral("متابعة الاختبار"));
    stay->setObjectName(words.buttonName + QStringLiteral(".stay"));
    stay->setProperty("variant", "text");
    auto* confirm = new QPushButton(words.confirm);
    confirm->setObjectName(words.buttonName + QStringLiteral(".confirm"));
    confirm->setFixedHeight(kLeaveButtonHeight);
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;padding:0 18px;"
                                          "min-height:%2px;}")
                               .arg(cssColor(argb(kLeaveRed)))
                               .arg(kLeaveButtonHeight));
    for (QPushButton* b : {stay, confirm}) b->setCursor(Qt::PointingHandCursor);
    row->addStretch(1);
    row->addWidget(stay);
    row->addWidget(confirm);
    c->addLayout(row);
    QObject::connect(stay, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, false); });
    QObject::connect(confirm, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, true); });
    return stay;
}

QCoro::Task<bool> LeaveRunQuestion::ask(QWidget* owner, QString route, std::function<QWidget*()> build) {
    if (!platform::Nav::tryInstance() || asking_) co_return false;
    // Set before the first suspension, so a second call made while the dialog is open returns
    // false at once.
    asking_ = true;
    QPointer<QWidget> self(owner);
    AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, std::move(route));
    o.route.dismissible = false;
    QCoro::Task<QVariant> shown = showAppSheet(std::move(build), o);
    const QVariant answer = co_await std::move(shown);
    // The owner holds this object, so once it is gone asking_ must not be touched; self is the
    // only thing left to look at.
    if (!self) co_return false;
    asking_ = false;
    // A dialog closed with no answer counts as staying.
    co_return answer.isValid() && answer.toBool();
}

}  // namespace app
