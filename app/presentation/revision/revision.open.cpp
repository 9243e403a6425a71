/*
 * Leads from the revision shortcut to a running round through a chain of coroutines that stops at
 * the first step yielding nothing. openRevision() checks the sign-in and the review plan, then
 * startRevisionSession() settles the goal and runRound() fetches a batch and pushes the journey
 * route with it. When the batch is empty, a snack bar is shown whose button calls runRound() again
 * with ahead set, so the flow re-enters itself with the same goal and does not ask for it twice.
 */
#include "app/presentation/revision/revision.open.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/revision.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace app {

namespace {

constexpr qint64 kEarlyOfferMs = 4000;
constexpr QRgb kSnackBackground = 0xFF303030;
const QString kJourneyRoute = QStringLiteral("/learning-journey");

// Declared early because the calls form a circle: runRound() fetches, an empty fetch makes the
// offer, and the offer's button runs a round.
QCoro::Task<> runRound(int goal, bool ahead);

// The short bar's look with a text button in the revision accent: a bar of its own, since the
// navigator's default one colours its button like its text.
class EarlyRoundBar : public QWidget {
public:
    EarlyRoundBar(const QString& message, std::function<void()> onPress) {
        setObjectName(QStringLiteral("revision.earlyRound"));
        setAttribute(Qt::WA_StyledBackground);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(kSnackBackground));
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
        auto* row = cardRow(this, {16, 12, 16, 12}, 12);
        auto* label = new QLabel(message, this);
        label->setWordWrap(true);
        // Keeps the message from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setPalette(pal);
        row->addWidget(label, 1);
        auto* button = new QPushButton(QStringLiteral("راجع مبكرًا"), this);
        button->setObjectName(QStringLiteral("revision.earlyRound.button"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        QPalette bp = button->palette();
        bp.setColor(QPalette::ButtonText, RevisionTheme::accentForCurrentBrightness());
        button->setPalette(bp);
        button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;font-weight:bold;padding:4px 8px;}")
                                  .arg(cssColor(RevisionTheme::accentForCurrentBrightness())));
        // The callback is called unchecked, so it must not be empty.
        connect(button, &QPushButton::clicked, this, [onPress] { onPress(); });
        row->addWidget(button, 0);
    }
};

void offerEarlyRound(std::optional<qint64> nextDueInDays, int goal) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::SnackBar bar;
    bar.message = revisionNothingDueLine(nextDueInDays);
    bar.durationMs = kEarlyOfferMs;
    bar.maxWidth = 0;  // no cap, unlike the short bar
    bar.margin = 0;
    // The content is a factory that can run after this function has returned, so it captures the
    // message and the goal by value.
    const QString message = bar.message;
    bar.content = [message, goal]() -> QWidget* {
        return new EarlyRoundBar(message, [goal] {
            // The bar is closed before the round starts, so the offer does not stay up during
            // loading. The navigator is looked up again at the click instead of keeping the
            // earlier pointer.
            if (auto* n = platform::Nav::tryInstance()) n->closeSnackBar();
            runRound(goal, true);  // not awaited
        });
    };
    nav->showSnackBar(bar);
}

// Gives none in three cases: no revision service, which is silent; a failed request, which shows
// the error; and an empty batch, which makes the early offer. Callers therefore only need to stop.
QCoro::Task<std::optional<RevisionBatch>> fetchRevisionBatch(bool ahead, int goal) {
    auto* revision = platform::tryFind<RevisionService>();
    if (!revision) co_return std::nullopt;
    // A coroutine lambda reads its captures from the closure object, which must outlive the task.
    // The named local keeps it alive in this frame until the loading has been awaited.
    std::function<QCoro::Task<Result<RevisionBatch>>()> work = [revision, ahead, goal]() -> QCoro::Task<Result<RevisionBatch>> {
        // The outbox is optional. Flushing inside the work puts it under the same loading
        // indicator as the fetch.
        if (auto* outbox = platform::tryFind<RevisionOutboxService>()) {
            QCoro::Task<> flush = outbox->flush();
            co_await std::move(flush);
        }
        QCoro::Task<Result<RevisionBatch>> next = revision->fetchNextRoots(ahead, goal);
        Result<RevisionBatch> batch = co_await std::move(next);
        co_return batch;
    };
    QCoro::Task<Result<RevisionBatch>> loading =
        GetSnackbars::loading<Result<RevisionBatch>>(work, RevisionTheme::accentForCurrentBrightness());
    const Result<RevisionBatch> batch = co_await std::move(loading);
    if (!batch) {
        GetSnackbars::shortSnackbar(batch.error().userMessage());
        co_return std::nullopt;
    }
    // This also holds for an early round: if that finds no roots either, the offer appears again.
    if (batch->rootsCount == 0) {
        offerEarlyRound(batch->nextDueInDays, goal);
        co_return std::nullopt;
    }
    std::optional<RevisionBatch> out = *batch;
    co_return out;
}

QCoro::Task<> runRound(int goal, bool ahead) {
    QCoro::Task<std::optional<RevisionBatch>> fetch = fetchRevisionBatch(ahead, goal);
    const std::optional<RevisionBatch> batch = co_await std::move(fetch);
    // Looked up only after the wait, since the navigator may have gone while the batch was
    // loading.
    auto* nav = platform::Nav::tryInstance();
    if (!batch || !nav) co_return;
    // Done before the push, so that it cannot touch the journey about to open.
    dropJourneyOffItsRoute();
    QCoro::Task<QVariant> opened = nav->push(kJourneyRoute, buildRevisionJourneyArguments(*batch));
    co_await std::move(opened);
}

// The round's goal: the stored one, or, when asked or unset, the goal sheet's answer in the
// revision colours, stored; none when the sheet was dismissed.
QCoro::Task<std::optional<int>> roundGoal(bool askGoal) {
    const std::optional<int> stored = LearningPathService::currentDailyGoal();
    // The sheet is skipped only when a goal is stored and the caller did not ask for a new one.
    if (!askGoal && stored) co_return stored;
    QCoro::Task<std::optional<int>> sheet = showDailyGoalSheet(stored, true);
    const std::optional<int> chosen = co_await std::move(sheet);
    // Dismissing the sheet leaves a stored goal as it was and ends the flow, even if that goal
    // could have been used.
    if (!chosen) co_return std::nullopt;
    LearningPathService::storeDailyGoal(*chosen);
    co_return chosen;
}

}  // namespace

// The default serves callers of this function only; roundGoal() reads the stored value itself and
// opens the sheet when there is none.
int storedDailyRootsGoal() { return LearningPathService::currentDailyGoal().value_or(kDefaultDailyRootsGoal); }

QCoro::Task<> openRevision() {
    auto* auth = platform::tryFind<AuthService>();
    // A missing auth service counts as signed out.
    if (!auth || !auth->isLoggedIn.peek()) {
        QCoro::Task<std::optional<bool>> sheet = showGuestProgressSignInSheet(
            [] {
                if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
            },
            QStringLiteral("المراجعة تحتاج حسابك"),
            QStringLiteral("المراجعة المتباعدة تتذكّر ما راجعته ومتى يحين موعده القادم، وهذا محفوظ في حسابك. سجّل الدخول لتبدأ."),
            /*review=*/true);
        co_await std::move(sheet);
        // The flow ends here even if the guest goes on to the sign-in page, whose push is
        // detached; revision has to be opened again afterwards.
        co_return;
    }
    auto* paths = platform::tryFind<LearningPathService>();
    // Plans are requested only while none have been loaded, so later calls go straight on.
    if (paths && !paths->state(LearningPathPurpose::review).myPlans.peek()) {
        std::function<QCoro::Task<Result<std::optional<LearningPlan>>>()> work = [paths] {
            return paths->loadMyPlans(LearningPathPurpose::review);
        };
        QCoro::Task<Result<std::optional<LearningPlan>>> loading =
            GetSnackbars::loading<Result<std::optional<LearningPlan>>>(work, RevisionTheme::accentForCurrentBrightness());
        const Result<std::optional<LearningPlan>> loaded = co_await std::move(loading);
        // A failed load must stop here: going on would find no active plan and send a learner who
        // has one off to choose another.
        if (!loaded) {
            GetSnackbars::shortSnackbar(loaded.error().userMessage());
            co_return;
        }
    }
    // Read from the service's state after the load, not from the load's result. A missing service
    // takes this branch too.
    if (!paths || !paths->state(LearningPathPurpose::review).activePlan.peek()) {
        // No review plan yet: the learner picks or builds one first.
        if (auto* nav = platform::Nav::tryInstance())
            platform::detach(nav->push(QStringLiteral("/learning-path"), QVariantMap{{QStringLiteral("purpose"), QStringLiteral("REVIEW")}}));
        co_return;
    }
    // False lets a stored goal stand, so the sheet opens only when there is none.
    QCoro::Task<> session = startRevisionSession(false);
    co_await std::move(session);
}

QCoro::Task<> startRevisionSession(bool askGoal) {
    QCoro::Task<std::optional<int>> asking = roundGoal(askGoal);
    const std::optional<int> goal = co_await std::move(asking);
    if (!goal) co_return;
    // The first attempt is never ahead of schedule; that takes a press on the early offer.
    QCoro::Task<> round = runRound(*goal, false);
    co_await std::move(round);
}

}  // namespace app
