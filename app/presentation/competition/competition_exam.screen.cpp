/*
 * Shows one exam run as a fixed title bar above a single body that is replaced when the
 * controller's phase calls for another view. Two listeners set up in the constructor drive it:
 * phase changes go to follow, which decides whether build must replace the body, and verdicts go
 * to onAnswerResult, whose pause ends in advanceQuestion. Input travels the other way, from digit
 * keys to tapChoice and from the back arrow, Escape and route pops to handleBack. The pop guard
 * refuses every pop it is asked about, so leaving goes through leave, which clears the guard
 * before it closes the route.
 */
#include "app/presentation/competition/competition_exam.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/competition/competition.open.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/competition/widgets/exam_parts.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/shared/questions/question_run.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The frame
constexpr int kCompetitionExamMaxWidth = 600;
constexpr int kBarHeight = 56;
constexpr int kCompetitionExamSide = 16;
constexpr int kBandGap = 12;
// The error view
constexpr int kErrorGlyph = 64;
constexpr double kErrorAlpha = 0.6;
constexpr int kErrorButtonHeight = 48;

QColor accent() { return QColor::fromRgba(kExamAccent); }

// Makes the scroll area and its content transparent through the style sheet, so that the
// background filled in by the screen's paintEvent shows behind them. setWidget also hands the
// content over to the scroll area, which deletes it with itself.
QScrollArea* plainScroll(QWidget* content) {
    auto* scroll = plainScrollArea();
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

// The question before leaving, answerable from the keyboard: the focus starts on "متابعة الاختبار",
// Tab moves between the two, Enter or Space presses the focused one, Escape stays in the exam.
class ExitDialog : public QFrame {
public:
    // Set by exitDialog before the dialog is handed out. keyPressEvent uses it without a check, so
    // it must be set before a key can arrive.
    QPushButton* stay = nullptr;

protected:
    void showEvent(QShowEvent* e) override {
        QFrame::showEvent(e);
        // Queued, so that the focus is set after the show has been dealt with and is not lost to
        // the focus handling that goes with it. The QPointer covers a button that is deleted
        // before the queued call runs.
        if (stay) QMetaObject::invokeMethod(stay, [b = QPointer<QPushButton>(stay)] { if (b) b->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // With no push button focused, Enter falls back to staying, so a stray Enter does not
            // end the exam.
            auto* focused = qobject_cast<QPushButton*>(focusWidget());
            (focused ? focused : stay)->click();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            stay->click();
            return;
        }
        QFrame::keyPressEvent(e);
    }
};

QWidget* exitDialog() {
    auto* d = new ExitDialog;
    // fillLeaveRunDialog fills the frame with the texts and returns the button that stays, which
    // the dialog needs for its first focus and for Escape.
    d->stay = fillLeaveRunDialog(d, {QStringLiteral("exam.exitDialog"), QStringLiteral("exam.exit"), QStringLiteral("الخروج من الاختبار؟"),
                                     QStringLiteral("لن يتم احتساب نتيجتك إذا خرجت الآن."), QStringLiteral("خروج")});
    return d;
}

}  // namespace

CompetitionExamScreen::CompetitionExamScreen(qint64 topicId, QString title, QWidget* parent)
    : QWidget(parent),
      topicId_(topicId),
      title_(std::move(title)),
      controller_([topicId] { return std::make_shared<CompetitionExamController>(topicId); }) {
    setObjectName(QStringLiteral("exam.screen"));
    setLayoutDirection(Qt::RightToLeft);
    // paintEvent takes the background colour from the theme, so a theme change has to repaint the
    // screen itself as well as its children.
    onThemeChanged(this, [this] { update(); });
    auto* col = cardColumn(this, {}, 0);
    // The bar: the back arrow and the centred title.
    titleBar_ = new QWidget;
    titleBar_->setObjectName(QStringLiteral("exam.bar"));
    titleBar_->setFixedHeight(kBarHeight);
    auto* bar = cardRow(titleBar_, QMargins(8, 0, 8, 0));
    auto* back = new IconButton(QStringLiteral("arrow-right"), 24, 40);
    back->setObjectName(QStringLiteral("exam.back"));
    back->setAccessibleName(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [this] { handleBack(); });
    bar->addWidget(back);
    titleLabel_ = textLabel(title_, AppTheme::of(nullptr).textTheme.titleMedium.withWeight(QFont::Bold), TextTone::onSurface,
                            Qt::AlignCenter, false);
    titleLabel_->setObjectName(QStringLiteral("exam.title"));
    // Titles and messages come from the service: shown as plain text, never read as markup.
    titleLabel_->setTextFormat(Qt::PlainText);
    // The Ignored policy drops the label's own width from the layout, so a long title cannot widen
    // the bar and the label just takes the space left over.
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(titleLabel_, 1);
    // An empty widget of the same 40 as the back button opposite. Without it the title would be
    // centred in the remaining space and sit off the middle of the bar.
    auto* balance = new QWidget;
    balance->setFixedWidth(40);
    bar->addWidget(balance);
    col->addWidget(titleBar_);
    scope_ = new GameKeyboardScope;
    scope_->setObjectName(QStringLiteral("exam.keys"));
    scope_->onKey = [this](const QKeyEvent& e) { return onKey(e); };
    // Escape asks for a pop, which the guard turns into handleBack.
    scope_->onEscape = [this] {
        // A pop is asked for only while this screen's route is the current one, since maybePop
        // would otherwise address another route. In the other cases, such as no navigator,
        // handleBack is called directly.
        auto* nav = platform::Nav::tryInstance();
        if (nav && guard_.routeId() && nav->current().id == guard_.routeId()) nav->maybePop();
        else handleBack();
    };
    auto* holder = holder_ = new QWidget;
    // Gives the holder the layout to which build later adds the body, so this must come before the
    // call of follow below.
    cardColumn(holder, {});
    scope_->setContent(holder);
    col->addWidget(scope_, 1);
    // The first use of the controller registers it, which starts the exam.
    platform::ever(controller_->phase, this, [this] { follow(); });
    platform::ever(controller_->reveal, this, [this] { onAnswerResult(); });
    // Builds the body for the phase as it stands now. If a listener has already built it,
    // builtFor_ and body_ make this call change nothing.
    follow();
}

CompetitionExamScreen::~CompetitionExamScreen() = default;

std::optional<CompetitionCertificate> CompetitionExamScreen::certificate() const {
    if (issuedCertificate_) return issuedCertificate_;
    return certificateForTopic(topicId_);
}

void CompetitionExamScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The route never pops by itself: every back request comes to handleBack.
    QPointer<CompetitionExamScreen> self(this);
    // The callback has to answer at once, while handleBack may wait for the dialog, so it refuses
    // the pop and lets handleBack close the route later through leave. The QPointer covers a
    // callback that outlives the screen.
    guard_.install(this, [self] {
        if (self) self->handleBack();
        return false;
    });
}

// Clears the guard before closing, so that its callback, which refuses every pop and would ask the
// question again, is out of the way. Without a navigator nothing happens and the guard stays in
// place.
void CompetitionExamScreen::leave() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    guard_.clear();
    nav->closeRouteOf(this);
}

// Loading, questioning and the reveal all ask first; the summary and the error view have nothing
// left to lose. Nothing here stops the clock or the answer pause while the dialog is open, so the
// run may move on behind it, and a yes leaves whatever the phase is by then.
QCoro::Task<> CompetitionExamScreen::handleBack() {
    const CompetitionExamPhase phase = controller_->phase.peek();
    if (phase == CompetitionExamPhase::summary || phase == CompetitionExamPhase::error) {
        leave();
        co_return;
    }
    QCoro::Task<bool> asking = leaveQuestion_.ask(this, QStringLiteral("/exam-exit"), [] { return exitDialog(); });
    // False too when the screen went meanwhile.
    if (co_await std::move(asking)) leave();
}

// Returns handled for a digit it swallows and ignored for a key that others may use. A digit
// pressed during the reveal is swallowed, so it neither answers again nor travels on. Indexing by
// the digit minus one relies on digitOf giving 1 or more.
GameKeyResult CompetitionExamScreen::onKey(const QKeyEvent& event) {
    const std::optional<int> digit = GameKeys::digitOf(event);
    const std::optional<RootQuestion>& q = controller_->question.peek();
    if (!digit || !q) return GameKeyResult::ignored;
    const CompetitionExamPhase phase = controller_->phase.peek();
    if (phase == CompetitionExamPhase::revealingResult) return GameKeyResult::handled;
    if (phase != CompetitionExamPhase::questioning) return GameKeyResult::ignored;
    // With four choices, 3 taps choices[2], while 7 taps nothing but still counts as handled.
    if (*digit <= q->choices.size()) {
        // Not awaited: tapChoice sets the phase to revealingResult before it first waits, so a
        // second digit pressed while the answer is on its way stops at the check above.
        platform::detach(controller_->tapChoice(q->choices[*digit - 1].id));
    }
    return GameKeyResult::handled;
}

// reveal is also emptied by tapChoice, advanceQuestion and restart; those changes arrive here too
// and must not start a pause.
void CompetitionExamScreen::onAnswerResult() {
    const std::optional<ExamAnswerReveal>& reveal = controller_->reveal.peek();
    if (reveal) pause_.start(reveal->isCorrect, [this] { controller_->advanceQuestion(); });
}

QCoro::Task<> CompetitionExamScreen::onLicensePressed() {
    QPointer<CompetitionExamScreen> self(this);
    // A certificate already held is opened straight away and no new one is requested. The copy
    // lives in the coroutine, so it stays valid while the viewer is open, even if the screen's own
    // state changes.
    if (const std::optional<CompetitionCertificate> held = certificate()) {
        QCoro::Task<> opening = openCertificateViewer(*held);
        co_await std::move(opening);
        co_return;
    }
    QCoro::Task<std::optional<CompetitionCertificate>> flow = runGetCertificateFlow(controller_->attemptId());
    const std::optional<CompetitionCertificate> issued = co_await std::move(flow);
    // The flow can outlast the screen, so self is checked before a member is touched. An empty
    // result means that no certificate was issued, and the summary stays as it is.
    if (!self || !issued) co_return;
    issuedCertificate_ = issued;
    // Calls build and not follow, because the phase has not changed and follow would keep the old
    // summary. The new one reads certificate() again and finds the issued certificate.
    build();
}

// Replaces the body only when the new phase needs another view. Loading to questioning builds,
// whereas questioning to revealingResult and back keeps the body, so the question widgets must
// take the verdict and the next question from the controller themselves.
void CompetitionExamScreen::follow() {
    const CompetitionExamPhase phase = controller_->phase.peek();
    titleLabel_->setText(phase == CompetitionExamPhase::summary ? QStringLiteral("نتيجة الاختبار") : title_);
    // The question and the reveal share one view.
    const bool same = builtFor_ && (*builtFor_ == phase || ((*builtFor_ == CompetitionExamPhase::questioning ||
                                                             *builtFor_ == CompetitionExamPhase::revealingResult) &&
                                                            (phase == CompetitionExamPhase::questioning ||
                                                             phase == CompetitionExamPhase::revealingResult)));
    builtFor_ = phase;
    // body_ is a QPointer and turns null if the body was deleted elsewhere; in that case the view
    // is built again even for the same phase.
    if (same && body_) return;
    build();
}

void CompetitionExamScreen::build() {
    // The old body goes first, so that the holder has one body at a time. On the first call the
    // pointer is null and the delete does nothing.
    delete body_.data();
    QWidget* w = nullptr;
    // A new phase needs its own case here: w starts as null and is used after the switch without a
    // check.
    switch (controller_->phase.peek()) {
    case CompetitionExamPhase::loading: {
        w = new QWidget;
        w->setObjectName(QStringLiteral("exam.loading"));
        auto* c = new QVBoxLayout(w);
        c->addStretch(1);
        c->addWidget(new BusyRing(36, 3.5, [](const ThemeData&) { return accent(); }), 0, Qt::AlignHCenter);
        c->addStretch(1);
        break;
    }
    case CompetitionExamPhase::questioning:
    case CompetitionExamPhase::revealingResult: w = buildQuestion(); break;
    case CompetitionExamPhase::summary: w = buildSummary(); break;
    case CompetitionExamPhase::error: w = buildError(); break;
    }
    body_ = w;
    holder_->layout()->addWidget(w);
    w->show();
}

QWidget* CompetitionExamScreen::buildQuestion() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("exam.questioning"));
    auto* c = cardColumn(w, QMargins(0, kBandGap, 0, kCompetitionExamSide), kBandGap);
    // Adds the side padding to the limit, so the content itself may reach the full 600: 600 + 2 ×
    // 16 = 632 for the padded widget.
    auto band = [](QWidget* content) {
        auto* pad = new QWidget;
        auto* l = cardColumn(pad, QMargins(kCompetitionExamSide, 0, kCompetitionExamSide, 0));
        l->addWidget(content);
        return new WidthLimiter(pad, kCompetitionExamMaxWidth + 2 * kCompetitionExamSide);
    };
    c->addWidget(band(new ExamCounterTimerRow(controller_.get())));
    auto* middle = new QWidget;
    auto* m = cardColumn(middle, QMargins(kCompetitionExamSide, 0, kCompetitionExamSide, 0));
    // The equal stretches above and below centre a short question. A tall one uses up both, and
    // the scroll area takes over.
    m->addStretch(1);
    m->addWidget(new ExamQuestionCard(controller_.get()));
    m->addStretch(1);
    // The stretch of 1 gives the middle all the height left over, so a long question scrolls while
    // the counter row and the choices keep their place.
    c->addWidget(plainScroll(new WidthLimiter(middle, kCompetitionExamMaxWidth + 2 * kCompetitionExamSide)), 1);
    c->addWidget(band(new ExamChoicesGrid(controller_.get())));
    return w;
}

QWidget* CompetitionExamScreen::buildSummary() {
    // A function and not a value, because the listeners below call it again to compute the figures
    // afresh. They are bound to the view, which their lambda uses and which build replaces.
    auto figures = [this] {
        CompetitionExamController* c = controller_.get();
        return ExamSummaryFigures{c->finalMark(), c->passed(), certificate().has_value(), c->correctCount.peek(),
                                  c->wrongCount.peek(), c->countdown.elapsedSeconds.peek()};
    };
    auto* view = new ExamSummaryView(figures(), [this] { leave(); }, [this] { controller_->restart(); },
                                     [this] { onLicensePressed(); });
    // A reply that lands after the end still counts: the figures follow.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->correctCount, &controller_->wrongCount, &controller_->serverMark, &controller_->countdown.elapsedSeconds})
        platform::ever(*rx, view, [view, figures] { view->setFigures(figures()); });
    auto* scroll = plainScroll(new WidthLimiter(view, kCompetitionExamMaxWidth));
    scroll->setObjectName(QStringLiteral("exam.summaryScroll"));
    return scroll;
}

QWidget* CompetitionExamScreen::buildError() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("exam.error"));
    auto* col = cardColumn(w, QMargins(32, 32, 32, 32), 16);
    col->addStretch(1);
    col->addWidget(new AppIcon(QStringLiteral("circle-alert"), kErrorGlyph,
                               [](const ThemeData& t) {
                                   QColor c = t.colorScheme.error;
                                   c.setAlphaF(kErrorAlpha);
                                   return c;
                               }),
                   0, Qt::AlignHCenter);
    // Read once, when the view is built. An error that came without a message gets the general
    // text, so the view is not left blank.
    const QString message = controller_->errorMessage.peek();
    auto* text = textLabel(message.isEmpty() ? QStringLiteral("حدث خطأ، يرجى المحاولة مجدداً") : message,
                           AppTheme::of(nullptr).textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter);
    text->setObjectName(QStringLiteral("exam.error.text"));
    text->setTextFormat(Qt::PlainText);
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* back = new CompetitionButton(QString(), QStringLiteral("العودة"), false);
    back->setObjectName(QStringLiteral("exam.error.back"));
    back->setMinimumHeightHint(kErrorButtonHeight);
    connect(back, &QAbstractButton::clicked, this, [this] { leave(); });
    auto* retry = new CompetitionButton(QStringLiteral("refresh-cw"), QStringLiteral("إعادة المحاولة"), true);
    retry->setObjectName(QStringLiteral("exam.error.retry"));
    retry->setMinimumHeightHint(kErrorButtonHeight);
    // The returned task is dropped and the coroutine runs on by itself. Its progress comes back
    // through phase, first as loading, which makes follow replace this view.
    connect(retry, &QAbstractButton::clicked, this, [this] { controller_->retry(); });
    row->addWidget(back, 1);
    row->addWidget(retry, 1);
    col->addLayout(row);
    col->addStretch(1);
    return new WidthLimiter(w, kCompetitionExamMaxWidth);
}

void CompetitionExamScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter(this).fillRect(rect(), t.appColors.surfaceSoft);
}

}  // namespace app
