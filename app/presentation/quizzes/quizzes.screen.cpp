/*
 * Shows a quiz as one full page whose body is replaced when the controller's phase calls for
 * another kind. follow() turns the phase into a kind and build() swaps the body, while a question
 * and the reveal of its answer share one body that updates itself. An answer's result starts a
 * pause, and the end of the pause asks the controller for the next question. Escape, the route
 * guard and the back links of the loading and question bodies go through handleBack(), which asks
 * before it ends a running quiz; the other bodies leave directly.
 */
#include "app/presentation/quizzes/quizzes.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/quizzes/controllers/quizzes.controller.h"
#include "app/presentation/quizzes/widgets/quiz_question.view.h"
#include "app/presentation/shared/questions/question_run.h"
#include "app/presentation/shared/questions/quiz.style.h"
#include "app/presentation/quizzes/widgets/quiz_summary.view.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/navigation/nav_unwind.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The frame
constexpr int kQuizzesMaxWidth = 600;
constexpr int kTopBarHeight = 52;
// Width of the back link and of the blank opposite it: equal ends keep the title in the middle of
// the bar.
constexpr int kTopBarEnd = 76;
// The phone layout
constexpr int kCardLift = 18;
// Side margin on a phone. It is added twice to the width limit so that the content itself can
// still be 600 wide: 600 + 2 * 16 = 632.
constexpr int kPhoneSide = 16;
constexpr int kPhoneBottom = 20;
// The grouped layout
constexpr int kGroupGap = 20;
constexpr int kGroupSide = 16;
constexpr int kGroupTopBottom = 20;
// Taken off the area's height to get the least height of the scrolled content: an area 700 high
// asks for at least 660.
constexpr int kGroupSlack = 40;
// The empty and error states
constexpr int kStateMargin = 32;
constexpr int kEmptyCircle = 88;
constexpr int kEmptyIcon = 44;
constexpr QRgb kLearnMoreTone = 0xFFE07B00;
constexpr QRgb kNoMoreTone = 0xFF1DB88A;
constexpr int kErrorGlyph = 64;
constexpr double kErrorAlpha = 0.6;

// The same colour in every theme, for fills and the ring. Text in the accent uses quizAccentInk
// instead, which is given the theme.
QColor accent() { return argb(kQuizAccent); }

// The flat bar of the states without the band: back link, centred title, blank.
QWidget* topBar(const QString& title, std::function<void()> onBack) {
    // Made without a parent: the layout the caller adds the bar to takes it over.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("quiz.topBar"));
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = new QuizBackLink([](const ThemeData& t) { return quizAccentInk(t); }, QFont::DemiBold);
    back->setObjectName(QStringLiteral("quiz.back"));
    back->setFixedWidth(kTopBarEnd);
    // The bar is the connection's context, so the copied callback lives no longer than the bar.
    QObject::connect(back, &QAbstractButton::clicked, bar, [onBack] { onBack(); });
    row->addWidget(back);
    row->addWidget(textLabel(title, AppTheme::of(nullptr).textTheme.titleMedium.withSize(16).withWeight(QFont::Bold),
                             TextTone::onSurface, Qt::AlignCenter, false),
                   1);
    // As wide as the back link. Without it the title would be centred in the space left over and
    // sit off the middle of the bar.
    auto* blank = new QWidget;
    blank->setFixedWidth(kTopBarEnd);
    row->addWidget(blank);
    return bar;
}

// A disc of a tone at 10 % with an icon in the tone.
class ToneDisc : public QWidget {
public:
    ToneDisc(QString icon, QColor tone) : icon_(std::move(icon)), tone_(tone) { setFixedSize(kEmptyCircle, kEmptyCircle); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(tone_, 0.1));
        p.drawEllipse(rect());
        // Same inset on both axes: (88 - 44) / 2 = 22, so the icon fills the square from 22 to 66
        // in the disc.
        const double o = (kEmptyCircle - kEmptyIcon) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(icon_), tone_, QRectF(o, o, kEmptyIcon, kEmptyIcon));
    }

private:
    QString icon_;
    QColor tone_;
};

// Centres the content vertically between two equal stretches and caps the column at 600. The
// margins count within that cap, so the content gets at most 600 - 2 * 32 = 536.
QWidget* stateColumn(QWidget* content) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(kStateMargin, kStateMargin, kStateMargin, kStateMargin);
    col->addStretch(1);
    col->addWidget(content);
    col->addStretch(1);
    return new WidthLimiter(w, kQuizzesMaxWidth);
}

// A topic decides the words before the kind is looked at, since its message names the topic.
// Without a topic the kind chooses between learning more roots and waiting for new questions. The
// button and the bar above it are given the same way out by build().
QWidget* emptyBody(QuizEmptyKind kind, const std::optional<QString>& topic, std::function<void()> onBack) {
    QString icon, title, text, button;
    if (topic) {
        icon = QStringLiteral("layout-grid");
        title = QStringLiteral("لا مزيد من الأسئلة في هذا الموضوع");
        text = QStringLiteral("أجبت على كل الأسئلة المتاحة لموضوع «") + *topic + QStringLiteral("» حالياً.") +
               QStringLiteral("\nجرّب موضوعاً آخر أو الاختبار العشوائي.");
        button = QStringLiteral("العودة");
    } else if (kind == QuizEmptyKind::learnMoreRoots) {
        icon = QStringLiteral("book-open");
        title = QStringLiteral("أجبت على أسئلة جذورك المتعلَّمة");
        text = QStringLiteral("لقد أجبت على جميع الأسئلة المتاحة لجذورك المتعلَّمة حالياً.") +
               QStringLiteral("\nتعلّم المزيد من الجذور ثم عُد للمحاولة.");
        button = QStringLiteral("العودة للتعلم");
    } else {
        icon = QStringLiteral("circle-check");
        title = QStringLiteral("لا توجد أسئلة جديدة");
        text = QStringLiteral("أحسنت! لقد أجبت على جميع الأسئلة المتاحة.") +
               QStringLiteral("\nتفقّد التطبيق لاحقاً للحصول على أسئلة جديدة.");
        button = QStringLiteral("العودة");
    }
    const QColor tone = argb(kind == QuizEmptyKind::learnMoreRoots ? kLearnMoreTone : kNoMoreTone);
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("quiz.empty"));
    auto* col = cardColumn(w, {0, 0, 0, 0}, 14);
    col->addWidget(new ToneDisc(icon, tone), 0, Qt::AlignHCenter);
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    auto* titleLabel = textLabel(title, tt.titleLarge.withWeight(QFont::ExtraBold), TextTone::onSurface, Qt::AlignCenter);
    titleLabel->setObjectName(QStringLiteral("quiz.empty.title"));
    col->addWidget(titleLabel);
    auto* textL = textLabel(text, tt.bodyMedium.withHeight(1.6), TextTone::onSurfaceVariant, Qt::AlignCenter);
    textL->setObjectName(QStringLiteral("quiz.empty.text"));
    col->addWidget(textL);
    col->addSpacing(10);
    auto* b = new QuizGradientButton(button, {}, onBack);
    b->setObjectName(QStringLiteral("quiz.empty.back"));
    col->addWidget(b);
    return stateColumn(w);
}

// An empty message is replaced by a general one, so the state is never shown without words. Both
// callbacks are copied into connections that end with this body.
QWidget* errorBody(const QString& message, std::function<void()> onBack, std::function<void()> onRetry) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("quiz.error"));
    auto* col = cardColumn(w, {0, 0, 0, 0}, 16);
    col->addWidget(new AppIcon(QStringLiteral("circle-alert"), kErrorGlyph,
                               [](const ThemeData& t) { return withAlpha(t.colorScheme.error, kErrorAlpha); }),
                   0, Qt::AlignHCenter);
    auto* text = textLabel(message.isEmpty() ? QStringLiteral("حدث خطأ، يرجى المحاولة مجدداً") : message,
                           AppTheme::of(nullptr).textTheme.bodyLarge, TextTone::onSurface, Qt::AlignCenter);
    text->setObjectName(QStringLiteral("quiz.error.text"));
    col->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* back = new QPushButton(QStringLiteral("العودة"));
    back->setObjectName(QStringLiteral("quiz.error.back"));
    back->setProperty("variant", "outlined");
    // The colour is written into the style sheet as text, so it would stay at the old theme's ink
    // unless the sheet is set again on each theme change.
    auto tint = [back] {
        back->setStyleSheet(QStringLiteral("QPushButton{color:%1;border-color:%1;}").arg(cssColor(quizAccentInk(AppTheme::of(back)))));
    };
    tint();
    onThemeChanged(back, tint);
    QObject::connect(back, &QPushButton::clicked, w, [onBack] { onBack(); });
    auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("quiz.error.retry"));
    retry->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("refresh-cw")), Qt::white, QSize(18, 18)));
    // Set once and not followed: accent() and white do not depend on the theme.
    retry->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;}").arg(cssColor(accent())));
    QObject::connect(retry, &QPushButton::clicked, w, [onRetry] { onRetry(); });
    for (QPushButton* b : {back, retry}) b->setCursor(Qt::PointingHandCursor);
    // Equal stretch factors give both buttons the same share of the row, whatever the length of
    // their labels.
    row->addWidget(back, 1);
    row->addWidget(retry, 1);
    col->addLayout(row);
    return stateColumn(w);
}

// Has no way out of its own: build() puts the bar with the back link above it.
QWidget* loadingBody() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("quiz.loading"));
    auto* col = new QVBoxLayout(w);
    col->addStretch(1);
    col->addWidget(new BusyRing(36, 3.5, [](const ThemeData&) { return accent(); }), 0, Qt::AlignHCenter);
    col->addSpacing(14);
    col->addWidget(textLabel(QStringLiteral("جارٍ تحضير الأسئلة…"), AppTheme::of(nullptr).textTheme.bodyMedium,
                             TextTone::onSurfaceVariant, Qt::AlignCenter));
    col->addStretch(1);
    return w;
}

// The band above and the question area below, the area lifted over the band's lower edge.
class LiftedColumn : public QWidget {
public:
    // Places its two children by hand, because a box layout cannot let one overlap the other. The
    // lower one is raised so that it is painted over the band where they meet.
    LiftedColumn(QWidget* top, QWidget* bottom, int lift) : top_(top), bottom_(bottom), lift_(lift) {
        top_->setParent(this);
        bottom_->setParent(this);
        bottom_->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // heightForWidth() is -1 for a widget whose height does not depend on its width; the size
        // hint is used then.
        const int h = top_->heightForWidth(width()) > 0 ? top_->heightForWidth(width()) : top_->sizeHint().height();
        top_->setGeometry(0, 0, width(), h);
        // The area starts lift_ above the band's end and gains that height. With a band of 120, a
        // lift of 18 and a column of 700 it starts at 102 and is 598 high, which ends exactly at
        // 700. The lower bound keeps the height from going negative in a very short column.
        bottom_->setGeometry(0, h - lift_, width(), std::max(0, height() - h + lift_));
    }

private:
    QWidget* top_;
    QWidget* bottom_;
    int lift_;
};

}  // namespace

// The route's path, the factory of its screen and the controller's binding travel together, as the
// screen's constructor looks the controller up in the registry and cannot work without it.
platform::Page QuizzesScreen::page() {
    return platform::Page{QString::fromLatin1(kQuizzesRoute), [] { return new QuizzesScreen; }, QuizzesController::binding(),
                          std::nullopt};
}

QuizzesScreen::QuizzesScreen(QWidget* parent) : QWidget(parent), controller_(platform::find<QuizzesController>()) {
    setObjectName(QStringLiteral("quizzes.screen"));
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
    // Creates the layout that build() reaches through layout(), so this has to come before the
    // first follow().
    cardColumn(this, {0, 0, 0, 0}, 0);
    // Both subscriptions name the screen as their owner, which is what lets the callbacks use
    // this.
    platform::ever(controller_->phase, this, [this] { follow(); });
    platform::ever(controller_->answerResult, this, [this] { onAnswerResult(); });
    // kind_ is still empty here, so this call builds a body whatever the phase is, even for
    // loading.
    follow();
}

QuizzesScreen::~QuizzesScreen() = default;

void QuizzesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The route never pops by itself: every back request comes to the confirmation first.
    QPointer<QuizzesScreen> self(this);
    // True lets the pop go on, false holds it. The guard needs its answer at once and cannot wait
    // for the dialog, so it refuses and leaves the rest to handleBack(), which runs on by itself.
    // The weak pointer covers a call that comes after the screen is gone; then nothing is held
    // back.
    guard_.install(this, [self] {
        if (!self || !self->quizRunning()) return true;
        // Asked by a navigation (a link opened meanwhile), the navigation goes on once the quiz ends.
        self->handleBack(platform::ResumableNavigation::current());
        return false;
    });
    // An answer that came, or whose pause ended, while the screen was hidden moves on now.
    onAnswerResult();
}

void QuizzesScreen::keyPressEvent(QKeyEvent* e) {
    // Escape is the same back request as the link, with no navigation to resume. Other keys go on
    // to the base class.
    if (e->key() == Qt::Key_Escape) {
        handleBack();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QuizzesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The card is lifted over the band only in the phone layout: crossing 600 builds anew.
    const bool phone = WindowClasses::fromWidth(width()) == WindowClass::compact;
    // buildQuestion() records the layout it chose in builtPhone_, so a resize within one class
    // keeps the body: 610 to 900 does nothing, 590 to 610 rebuilds. The new widgets read the
    // current question from the controller, so the quiz itself goes on. The other bodies do not
    // depend on the class.
    if (kind_ == Kind::question && phone != builtPhone_) build(Kind::question);
}

void QuizzesScreen::leave() {
    // With no navigator there is no route to close, and the request does nothing.
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

// The reveal counts as running too: during the pause after an answer the quiz has not ended, and
// back must still ask.
bool QuizzesScreen::quizRunning() const {
    const QuizPhase phase = controller_->phase.peek();
    return phase == QuizPhase::questioning || phase == QuizPhase::revealingResult;
}

QCoro::Task<> QuizzesScreen::handleBack(std::function<void()> afterEnd) {
    // Only a question on screen is a quiz to end: from the summary, and before any question came
    // (loading, nothing to ask, a failed request), back leaves at once and makes no summary.
    if (!quizRunning()) {
        leave();
        co_return;
    }
    // A factory, not a finished dialog: each call makes a new frame, and the question decides when
    // it needs one.
    std::function<QWidget*()> build = []() -> QWidget* {
        auto* d = new QFrame;
        fillLeaveRunDialog(d, {QStringLiteral("quiz.endDialog"), QStringLiteral("quiz.end"), QStringLiteral("إنهاء الاختبار؟"),
                               QStringLiteral("سيتم إنهاء الجلسة الحالية وعرض ملخص أدائك."), QStringLiteral("إنهاء")})
            ->setDefault(true);
        return d;
    };
    // The user may take any time to answer, and the screen can be destroyed meanwhile. No member
    // may be touched after the wait until the answer is known to be true.
    QCoro::Task<bool> asking = leaveQuestion_.ask(this, QStringLiteral("/quiz-end"), build);
    // False too when the screen went meanwhile.
    if (!co_await std::move(asking)) co_return;
    // Comes before afterEnd: a navigation resumed while quizRunning() still holds would meet the
    // guard again and be asked the same question.
    controller_->requestEndSession();
    // Ended for a navigation: it goes on, past the ended quiz, instead of stopping at its summary.
    if (afterEnd) afterEnd();
}

// Runs on each change of the result and again when the screen is shown. An empty result, as
// between two questions, starts nothing. The pause is told whether the answer was right, and its
// end moves the quiz on.
void QuizzesScreen::onAnswerResult() {
    const auto& result = controller_->answerResult.peek();
    // Haptics: a desktop has no motor; the light and medium ticks are left out.
    if (result) pause_.start(result->isCorrect, [this] { controller_->advanceQuestion(); });
}

// Questioning and revealing map to the same kind on purpose: the reveal must not rebuild the card
// and the tiles, which follow the controller by themselves.
void QuizzesScreen::follow() {
    Kind k = Kind::loading;
    switch (controller_->phase.peek()) {
    case QuizPhase::loading: k = Kind::loading; break;
    case QuizPhase::questioning:
    case QuizPhase::revealingResult: k = Kind::question; break;
    case QuizPhase::summary: k = Kind::summary; break;
    case QuizPhase::empty: k = Kind::empty; break;
    case QuizPhase::error: k = Kind::error; break;
    }
    // An unchanged kind keeps its body, so going from one question to the next leaves the widgets
    // in place and the card can animate the change.
    if (kind_ == k) return;
    build(k);
}

void QuizzesScreen::build(Kind kind) {
    kind_ = kind;
    // Deleted at once rather than later, so the old body has left the layout before the new one is
    // added. The first time the pointer is null, and deleting null does nothing.
    delete body_.data();
    QWidget* w = nullptr;
    // Two ways back: this one asks if a quiz is running, the next leaves without asking and is for
    // bodies that have no quiz to end.
    auto back = [this] { handleBack(); };
    auto leaveNow = [this] { leave(); };
    switch (kind) {
    case Kind::loading: {
        w = new QWidget;
        auto* c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(topBar({}, back));
        c->addWidget(loadingBody(), 1);
        break;
    }
    case Kind::question: w = buildQuestion(); break;
    case Kind::summary: w = buildSummary(); break;
    case Kind::empty: {
        w = new QWidget;
        auto* c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(topBar({}, leaveNow));
        // The kind and the topic are read once, here. The body shows the state as it was when the
        // phase changed.
        c->addWidget(emptyBody(controller_->emptyKind.peek(), controller_->settings.topicName, leaveNow), 1);
        break;
    }
    case Kind::error: {
        w = new QWidget;
        auto* c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(topBar({}, leaveNow));
        c->addWidget(errorBody(controller_->errorMessage.peek(), leaveNow, [this] { controller_->retryFetch(); }), 1);
        break;
    }
    }
    // body_ is a weak pointer; the layout's parent, this screen, owns the widget.
    body_ = w;
    layout()->addWidget(w);
    // A child added to a parent that is already visible stays hidden until it is shown.
    w->show();
}

// Puts together the band with the bar and progress, and the area with the card and choices,
// wrapped in the widget that takes the digit keys. The area chooses its inner arrangement from the
// window class; whether the card overlaps the band is decided at the end.
QWidget* QuizzesScreen::buildQuestion() {
    // The band: the bar and the progress, at most 600 wide.
    auto* bandContent = new QWidget;
    auto* bc = cardColumn(bandContent, {0, 0, 0, 8}, 10);
    bc->addWidget(new QuizHeroAppBar(controller_->settings.topicName.value_or(QStringLiteral("اختبار الجذور")),
                                     [this] { handleBack(); }));
    bc->addWidget(new QuizProgressBar(controller_));
    QWidget* band = makeQuizHero(new WidthLimiter(bandContent, kQuizzesMaxWidth));

    // Makes a fresh card and grid for the class it is given. Both take their whole state from the
    // controller, so nothing has to be carried over from an earlier arrangement.
    auto* area = new WindowClassBuilder([this, band](QWidget*, WindowClass cls, QSize size) -> QWidget* {
        auto* question = new QuizQuestionHeader(controller_);
        auto* choices = new QuizChoicesGrid(controller_);
        if (cls == WindowClass::compact) {
            // The card near the top, lifted over the band by the column; the choices at the bottom.
            auto* w = new QWidget;
            auto* c = cardColumn(w, {0, 0, 0, 0}, 0);
            auto* cardRow = new QWidget;
            auto* cr = new QVBoxLayout(cardRow);
            // No top margin: the card has to touch the top of the area, or the lift would move
            // empty space over the band instead of the card.
            cr->setContentsMargins(kPhoneSide, 0, kPhoneSide, 0);
            cr->addWidget(question);
            c->addWidget(new WidthLimiter(cardRow, kQuizzesMaxWidth + 2 * kPhoneSide));
            // Only the choices scroll on a phone; the question stays in view above them.
            auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
            auto* inner = new QWidget;
            auto* ic = new QVBoxLayout(inner);
            ic->setContentsMargins(kPhoneSide, 12, kPhoneSide, kPhoneBottom);
            // Takes up spare height so that few choices sit at the bottom; with many it shrinks to
            // nothing and the area scrolls.
            ic->addStretch(1);
            ic->addWidget(choices);
            scroll->setWidget(new WidthLimiter(inner, kQuizzesMaxWidth + 2 * kPhoneSide));
            c->addWidget(scroll, 1);
            Q_UNUSED(band);
            return w;
        }
        auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
        auto* inner = new QWidget;
        // Gives the stretches above and below something to share, which centres short content.
        // Taller content grows past this and scrolls. An area under 40 high gives 0, not a
        // negative height.
        inner->setMinimumHeight(std::max(0, size.height() - kGroupSlack));
        auto* ic = cardColumn(inner, {kGroupSide, kGroupTopBottom, kGroupSide, kGroupTopBottom}, 0);
        ic->addStretch(1);
        ic->addWidget(question);
        ic->addSpacing(kGroupGap);
        ic->addWidget(choices);
        ic->addStretch(1);
        scroll->setWidget(new WidthLimiter(inner, kQuizzesMaxWidth + 2 * kGroupSide));
        return scroll;
    });
    area->setObjectName(QStringLiteral("quiz.area"));
    // Wraps the whole area, so keys not used by a widget inside it arrive there.
    auto* keys = new QuizAnswerKeys(controller_, area);
    // The band and the area: on a phone the card overlaps the band's lower edge.
    auto* w = new QWidget;
    auto* c = cardColumn(w, {0, 0, 0, 0}, 0);
    // Before the screen has a width, 800 is assumed, which is not compact. If the real width turns
    // out to be a phone's, resizeEvent() sees the difference from builtPhone_ and builds again.
    const bool phone = WindowClasses::fromWidth(width() > 0 ? width() : 800) == WindowClass::compact;
    builtPhone_ = phone;
    if (phone) {
        c->addWidget(new LiftedColumn(band, keys, kCardLift), 1);
    } else {
        // No stretch for the band: it keeps its own height and the area takes the rest.
        c->addWidget(band);
        c->addWidget(keys, 1);
    }
    return w;
}

QWidget* QuizzesScreen::buildSummary() {
    // Reads the reason on each call, so the same function serves the first build and later
    // updates. A quiz the user ended gets no subtitle, as there is nothing to explain.
    auto subtitle = [this]() -> std::optional<QString> {
        switch (controller_->endReason.peek()) {
        case QuizEndReason::manual: return std::nullopt;
        case QuizEndReason::reachedLimit: return QStringLiteral("أكملت عدد الأسئلة المحدد");
        case QuizEndReason::timeUp: return QStringLiteral("انتهى وقت الجلسة");
        case QuizEndReason::exhausted: return QStringLiteral("أجبت على كل الأسئلة المتاحة");
        }
        return std::nullopt;
    };
    auto* w = new QWidget;
    auto* c = new QVBoxLayout(w);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(topBar(QStringLiteral("ملخص الجلسة"), [this] { leave(); }));
    auto* view = new QuizSummaryView(controller_->correctCount.peek(), controller_->incorrectCount.peek(),
                                     controller_->countdown.elapsedSeconds.peek(), subtitle(), [this] { leave(); },
                                     [this] { controller_->restartSession(); });
    c->addWidget(view, 1);
    // A reply that lands after the end still counts: the figures follow.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->correctCount, &controller_->incorrectCount, &controller_->countdown.elapsedSeconds})
        platform::ever(*rx, view, [this, view, subtitle] {
            // Whichever of the three values changed, all are handed over together, so the summary
            // cannot mix old and new figures. The subscriptions belong to the view and end with
            // it, which keeps the captured pointer valid.
            view->setFigures(controller_->correctCount.peek(), controller_->incorrectCount.peek(),
                             controller_->countdown.elapsedSeconds.peek(), subtitle());
        });
    return w;
}

void QuizzesScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    // A theme without a valid scaffold colour falls back to its surface colour; an invalid colour
    // would leave no proper background.
    QPainter(this).fillRect(rect(), t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface);
}

}  // namespace app
