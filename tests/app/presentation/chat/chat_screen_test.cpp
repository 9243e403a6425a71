// The chat page as a user meets it: the layout by window class, the empty state and its
// suggestions, the composer's keys, the thread with its live run, answers, failures and retry,
// the timeline, the agent picker and card, the conversations pane and sheet, the sign-in wall,
// keyboard-only and mouse walks, and screenshots in both themes at 420 and 1280.
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/chat/chat_fixture.h"

#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/chat/chat.binding.h"
#include "app/presentation/chat/chat.screen.h"
#include "app/presentation/chat/widgets/agent_avatar.widget.h"
#include "app/presentation/chat/widgets/agent_picker.widget.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "app/presentation/chat/widgets/chat_empty_state.widget.h"
#include "app/presentation/chat/widgets/chat_input.widget.h"
#include "app/presentation/chat/widgets/conversations_sheet.widget.h"
#include "app/presentation/chat/widgets/run_timeline.widget.h"
#include "app/presentation/chat/widgets/typing_indicator.widget.h"
#include "platform/markdown/markdown.view.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace app;
using namespace chat_testing;

namespace {

// Sends each character as a press and a release with key code 0, so only the event's text can
// insert it. The events go straight to the widget, whether or not it has focus.
void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Sends one event without text. `repeat` marks it as auto-repeat, as when a key is held down, and
// `type` allows a lone release.
void key(QWidget* target, int k, Qt::KeyboardModifiers m = Qt::NoModifier, bool repeat = false,
         QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent e(type, k, m, QString(), repeat);
    QApplication::sendEvent(target, &e);
}

// Returns the first match that no hidden ancestor below `root` conceals, or null. A widget that
// exists but is hidden therefore counts as absent, which the layout checks rely on. An empty name
// matches every T.
template <typename T>
T* one(QWidget* root, const QString& name = {}) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisibleTo(root)) return w;
    return nullptr;
}

// Here the route's binding makes the controller, so the fixture's own `controller` stays empty and
// active() finds this one through the registry.
class ChatScreenTest : public ChatTest {
protected:
    // Builds a new window with the chat on top of /main and returns once the agents are loaded.
    // Conversations, sign-in state and handlers that the page should start with must be set before
    // the call.
    ChatScreen* open(int width, int height = 860) {
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(width, height);
        // Without animations a route change is complete after settling.
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main"), chatPage(), navtest::page("/auth")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        // Not awaited, because the test carries on while the page is open.
        QCoro::Task<QVariant> pushed = root->nav().push(QStringLiteral("/chat"));
        Q_UNUSED(pushed);
        navtest::settle();
        auto* screen = root->findChild<ChatScreen*>();
        EXPECT_TRUE(screen);
        c = screen->controller();
        EXPECT_TRUE(FakeService::waitUntil([this] { return !c->isLoadingAgents.peek(); }));
        settle();
        return screen;
    }
    // The first pass lets pending events start their timers, the clock then fires those due within
    // 400 ms, and the second pass handles what they caused. Each call moves virtual time, which
    // matters to tests that check time labels.
    void settle() {
        navtest::settle();
        clock->advance(400);  // tweens and the thread's scroll delay
        navtest::settle();
    }
    void resize(int w, int h = 860) {
        root->resize(w, h);
        settle();
    }
    void shot(const QString& name) {
        settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name + ".png"));
    }
    // The theme is one shared instance, so tests switch back to light when they are done with
    // dark.
    void dark(bool on) {
        AppTheme::instance().mode = on ? ThemeMode::dark : ThemeMode::light;
        settle();
    }
    QPlainTextEdit* composer() { return one<QPlainTextEdit>(root.get(), "composer"); }
    // A missing widget fails here, but the assertion only leaves this helper and the test goes on.
    // Each click also settles, so it moves the clock by 400 ms.
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    // A run with steps and a partial answer, its timeline opened.
    void liveRun() {
        // Set before the click, since the stream handler sends it as soon as the request arrives.
        opening = {sse("ready", {})};
        click(one<QWidget>(root.get(), "suggestion:tafsir"));
        ASSERT_TRUE(FakeService::waitUntil([this] { return execute != nullptr; }));
        // The phase events are written without a condition, so each gets 60 ms to arrive. The text
        // delta at the end has a visible effect to wait for, and because it comes last on the same
        // stream, the phases have been received by then.
        write(phase("normalize_input"));
        write(phase("orchestrator_plan_start"));
        write(phase("orchestrator_plan", {{"agentCalls", QJsonArray{QJsonObject{{"agentId", "tafsir"}}}}}));
        write(phase("orchestrator_dispatch", {{"agentId", "tafsir"}, {"rationale", "السؤال عن تفسير آية"}}, "running"));
        write(sse("answer_delta", {{"delta", "**الكوثر** نهرٌ في الجنة، "}}), [this] { return !c->streamingText.peek().isEmpty(); });
        settle();
    }
    // Every state of the page at one width in one theme.
    void shotsOfEveryState(int width, bool isDark) {
        const QString tag = QString("%1-%2").arg(width).arg(isDark ? "dark" : "light");
        open(width);
        dark(isDark);
        EXPECT_EQ(c->agents.peek().size(), 3);
        shot("chat-empty-" + tag);
        liveRun();
        auto* live = one<RunTimeline>(root.get(), "liveRunTimeline");
        ASSERT_TRUE(live);
        live->toggle();
        shot("chat-running-" + tag);
        // The answer mixes a heading, bold text, a list, a quotation and inline code, so the
        // picture shows how each is rendered.
        finish(answer(QStringLiteral("## الكوثر\n\n**الكوثر** نهرٌ في الجنة أعطاه الله نبيَّه.\n\n"
                                     "- قال ابن عباس: هو الخير الكثير.\n- وفي الحديث: «نهرٌ وعدنيه ربي».\n\n"
                                     "> إِنَّا أَعْطَيْنَاكَ الْكَوْثَرَ\n\nالجذر `ك ث ر`.")));
        shot("chat-answered-" + tag);
        // Forgets the answered run before the next question brings new exchanges.
        resetExchanges();
        // Set before sending, so the POST fails as soon as it arrives and no test step has to
        // answer it.
        answerAtOnce = FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500);
        QCoro::Task<> failing = c->sendMessage(QStringLiteral("وما معنى الأبتر؟"));
        Q_UNUSED(failing);
        drainUntil([this] { return !c->isRunning.peek(); });
        answerAtOnce.reset();
        shot("chat-failed-" + tag);
        dark(false);
    }
    // Borrowed, not owned. open() sets it again for each new page; a test that builds its own
    // window must set it itself.
    ChatController* c = nullptr;
};

}  // namespace

// One page is resized through three widths instead of being reopened, so this also checks that the
// layout changes in place. At 420 the bar carries the new-conversation and history buttons, at 700
// the agent info button joins, and at 1280 the pane appears and the bar's new-conversation button
// goes.
TEST_F(ChatScreenTest, LayoutFollowsTheWindowClass) {
    ChatScreen* s = open(420);
    EXPECT_TRUE(s->newConversationButton()->isVisible());
    EXPECT_TRUE(s->historyButton()->isVisible());
    EXPECT_FALSE(one<QWidget>(root.get(), "conversationsPane"));
    EXPECT_FALSE(one<QWidget>(root.get(), "agentInfoButton"));
    resize(700);
    EXPECT_TRUE(one<QWidget>(root.get(), "agentInfoButton"));
    EXPECT_FALSE(one<QWidget>(root.get(), "conversationsPane"));
    resize(1280);
    QWidget* pane = one<QWidget>(root.get(), "conversationsPane");
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->width(), 320);
    EXPECT_FALSE(s->newConversationButton()->isVisible());
    EXPECT_TRUE(one<QWidget>(root.get(), "agentInfoButton"));
    // Typed in the wide layout and read in the narrow one. The composer is looked up again after
    // the resize, so the check holds even if the layout builds a new field.
    composer()->setPlainText("يبقى");
    resize(420);
    EXPECT_EQ(composer()->toPlainText(), "يبقى");  // the text lives in the controller
    EXPECT_TRUE(s->historyButton()->isVisible());
}

// The empty page is audited at every width, for names and for tab order. Only the last width goes
// on to a run, so no earlier pass leaves an exchange behind for liveRun to mistake for its own.
TEST_F(ChatScreenTest, AScreenReaderNamesEveryControlEmptyRunningAndAnswered) {
    for (const int width : {420, 700, 1280}) {
        open(width);
        const QString at = QString::number(width);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("chat empty ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("chat empty ") + at);
        if (width != 1280) continue;
        liveRun();
        testing_support::expectReadableScreen(root.get(), QStringLiteral("chat running ") + at);
        finish(answer(QStringLiteral("**الكوثر** نهرٌ في الجنة.")));
        testing_support::expectReadableScreen(root.get(), QStringLiteral("chat answered ") + at);
    }
}

TEST_F(ChatScreenTest, TheFirstSuggestionSendsItsPromptAndShowsTheLiveRun) {
    open(420);
    ChatMessageArea* area = one<ChatMessageArea>(root.get());
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->showsEmptyState());
    // Found by the prefix of the object name; the part after the colon tells the suggestions
    // apart, as in "suggestion:tafsir".
    EXPECT_EQ(root->findChildren<QWidget*>(QRegularExpression("^suggestion:")).size(), 4);
    opening = {sse("ready", {})};
    click(one<QWidget>(root.get(), "suggestion:tafsir"));
    EXPECT_FALSE(area->showsEmptyState());
    // The question is in the list before any answer exists, so the thread leaves its empty state
    // at once.
    ASSERT_EQ(c->messages.peek().size(), 1);
    EXPECT_EQ(c->messages.peek()[0]->text, chatSuggestions()[0].prompt);
    auto* bubble = one<QLabel>(root.get(), "userBubbleText");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->text(), chatSuggestions()[0].prompt);
    ASSERT_TRUE(area->streamingView());
    // The typing indicator fills the gap until the first piece of text arrives, then gives way to
    // the answer.
    EXPECT_TRUE(area->streamingView()->typingIndicator()->isVisible());
    ASSERT_TRUE(FakeService::waitUntil([this] { return execute != nullptr; }));
    write(sse("answer_delta", {{"delta", "نص"}}), [this] { return !c->streamingText.peek().isEmpty(); });
    settle();
    EXPECT_FALSE(area->streamingView()->typingIndicator()->isVisible());
    // While streaming, the shown text ends in a cursor mark. The mark belongs to the live view
    // only, and the finished answer is checked further down to be without it.
    EXPECT_TRUE(area->streamingView()->answer()->toPlainText().endsWith(" ▍"));
    EXPECT_EQ(one<QWidget>(root.get(), "stop")->objectName(), "stop");
    finish(answer());
    settle();
    // The live view is gone once the run ends; the answer now stands as an ordinary message with
    // its own Markdown view.
    EXPECT_FALSE(area->streamingView());
    EXPECT_TRUE(one<QWidget>(root.get(), "send"));
    auto* md = one<platform::MarkdownView>(root.get(), "answerMarkdown");
    ASSERT_TRUE(md);
    EXPECT_FALSE(md->toPlainText().contains("▍"));
    EXPECT_FALSE(md->toPlainText().contains("**"));  // rendered, not literal
}

// One field goes through the whole sequence, so each step starts from the text the previous one
// left. The message count shows whether a key press sent anything.
TEST_F(ChatScreenTest, EnterSendsShiftEnterBreaksAndTheInputMethodKeepsItsEnter) {
    open(420);
    QPlainTextEdit* field = composer();
    ASSERT_TRUE(field);
    field->setFocus();
    key(field, Qt::Key_Return);
    EXPECT_TRUE(c->messages.peek().isEmpty());  // empty: nothing
    // Taken while the field is empty, to compare with its height after one break.
    const int oneLine = field->height();
    key(field, Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(field->toPlainText(), "\n");
    EXPECT_GT(field->height(), oneLine);
    field->setPlainText("السلام عليكم");
    QTextCursor sel = field->textCursor();
    // Selects positions 3 to 7, which are three letters and the space. The break replaces them, so
    // three letters stay in front of it and the cursor lands at 4, just after it.
    sel.setPosition(3);
    sel.setPosition(7, QTextCursor::KeepAnchor);
    field->setTextCursor(sel);
    key(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), QString("الس\nعليكم"));
    EXPECT_EQ(field->textCursor().position(), 4);
    EXPECT_FALSE(field->textCursor().hasSelection());
    key(field, Qt::Key_Return, Qt::ShiftModifier, true);  // a repeat with Shift: one more break
    EXPECT_EQ(field->toPlainText().count('\n'), 2);
    // While composing, Enter belongs to the input method.
    QInputMethodEvent composing(QStringLiteral("س"), {});
    // Leaves uncommitted text in the field, as an input method does in the middle of a word.
    QApplication::sendEvent(field, &composing);
    key(field, Qt::Key_Return);
    EXPECT_TRUE(c->messages.peek().isEmpty());
    QInputMethodEvent committed;
    // Committing ends the composition and puts the letter into the field, so there is text to send
    // when only the release of Enter follows.
    committed.setCommitString(QStringLiteral("س"));
    QApplication::sendEvent(field, &committed);
    key(field, Qt::Key_Return, Qt::NoModifier, false, QEvent::KeyRelease);
    EXPECT_TRUE(c->messages.peek().isEmpty());  // a release sends nothing
    opening = {sse("ready", {})};
    key(field, Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter sends too
    ASSERT_EQ(c->messages.peek().size(), 1);
    key(field, Qt::Key_Enter, Qt::KeypadModifier, true);  // held: still one
    EXPECT_EQ(c->messages.peek().size(), 1);
    EXPECT_TRUE(field->toPlainText().isEmpty());
    // The field stays editable during a run, and the refused Enter must not clear what was typed.
    typeText(field, "ثم");
    key(field, Qt::Key_Return);  // running: kept, not sent
    EXPECT_EQ(field->toPlainText(), "ثم");
    EXPECT_EQ(c->messages.peek().size(), 1);
    click(one<QWidget>(root.get(), "stop"));
    EXPECT_FALSE(c->isRunning.peek());
}

// Measures the field with one to seven lines. heights[i] belongs to i + 1 lines, so heights[4] is
// the five-line limit: each line up to there must add height, and the sixth and seventh must add
// none.
TEST_F(ChatScreenTest, TheComposerGrowsToFiveLinesAndThenScrolls) {
    open(420);
    QPlainTextEdit* field = composer();
    std::vector<int> heights;
    QString text = "1";
    for (int i = 0; i < 7; ++i) {
        field->setPlainText(text);
        // The height is read only after settling, so a resize that happens later than the text
        // change is included.
        settle();
        heights.push_back(field->height());
        text += "\n" + QString::number(i + 2);
    }
    for (int i = 1; i < 5; ++i) EXPECT_GT(heights[i], heights[i - 1]) << i;
    EXPECT_EQ(heights[5], heights[4]);
    EXPECT_EQ(heights[6], heights[4]);
}

// Fails one question and then answers another, to show that the old failure keeps its text but
// loses its retry button once a newer message exists.
TEST_F(ChatScreenTest, FailuresOfferRetryOnlyOnTheNewestMessage) {
    open(420);
    opening = {sse("ready", {})};
    answerAtOnce = FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500);
    click(one<QWidget>(root.get(), "suggestion:statistics"));
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    auto* error = one<QLabel>(root.get(), "errorText");
    ASSERT_TRUE(error);
    // The label shows the app's own Arabic wording, not the "Internal error" in the response body.
    EXPECT_EQ(error->text(), "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم");
    EXPECT_TRUE(one<QPushButton>(root.get(), "retryButton"));
    EXPECT_FALSE(one<QWidget>(root.get(), "copyAnswer"));  // no copy on a failure
    // Replaced before the next question is sent, or that one would fail as well.
    answerAtOnce = answer();
    resetExchanges();
    QCoro::Task<> next = c->sendMessage(QStringLiteral("سؤال آخر"));
    Q_UNUSED(next);
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    EXPECT_TRUE(one<QLabel>(root.get(), "errorText"));
    // The error above is still visible; only the button has gone.
    EXPECT_FALSE(one<QPushButton>(root.get(), "retryButton"));
    EXPECT_TRUE(one<QWidget>(root.get(), "copyAnswer"));
}

// Needs no page: it calls the static helpers directly and builds the timeline widget on its own.
TEST_F(ChatScreenTest, TimelineLabelsAndLatencies) {
    const struct {
        qint64 ms;
        const char* text;
    } latencies[] = {{0, "٠ م.ث"}, {999, "٩٩٩ م.ث"}, {1000, "١ ث"}, {1499, "١ ث"}, {1500, "٢ ث"}, {61000, "٦١ ث"}};
    for (const auto& l : latencies) EXPECT_EQ(RunTimeline::formatLatency(l.ms), QString::fromUtf8(l.text)) << l.ms;
    // Fills in only the label and the status, which is what the header label is tested on here.
    auto mk = [](const char* label, AgentRunStepStatus s) {
        return std::make_shared<AgentRunStep>(AgentRunStep{std::nullopt, label, std::nullopt, s, std::nullopt});
    };
    QList<AgentRunStepPtr> steps{mk("أ", AgentRunStepStatus::running), mk("ب", AgentRunStepStatus::running),
                                 mk("ج", AgentRunStepStatus::done)};
    // In a live run the header names the last running step: the second of the two running here,
    // although a finished step follows it.
    EXPECT_EQ(RunTimeline::headerLabelFor(steps, true), "ب");
    // With nothing running, a live header falls back to the last step, even when that step failed.
    EXPECT_EQ(RunTimeline::headerLabelFor({mk("أ", AgentRunStepStatus::done), mk("ج", AgentRunStepStatus::error)}, true), "ج");
    // Once the run is over the header gives the number of steps, in Arabic digits.
    EXPECT_EQ(RunTimeline::headerLabelFor(steps, false), "خطوات التنفيذ (٣)");
    RunTimeline timeline(steps, false);
    timeline.resize(360, 200);
    EXPECT_FALSE(timeline.isExpanded());
    EXPECT_EQ(timeline.stepRowCount(), 0);  // rows are built only while expanded
    timeline.toggle();
    EXPECT_EQ(timeline.stepRowCount(), 3);
    RunTimeline none({}, false);
    EXPECT_FALSE(none.isVisibleTo(&none) && none.isVisible());
}

// The current time is passed in, so the expected labels depend on neither clock.
TEST_F(ChatScreenTest, TimeLabelsAndAgentIcons) {
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 0));
    const struct {
        // Units are cut off, not rounded: 5400 seconds are an hour and a half and read as 1 hour,
        // 47 hours read as 1 day, and 29 days and 23 hours as 29 days. A negative value is a time
        // in the future and reads as now.
        qint64 secondsAgo;
        const char* label;
    } cases[] = {{30, "الآن"}, {59, "الآن"}, {-600, "الآن"}, {300, "قبل ٥ دقيقة"}, {3600, "قبل ١ ساعة"}, {5400, "قبل ١ ساعة"},
                 {86400, "قبل ١ يوم"}, {47 * 3600, "قبل ١ يوم"}, {29 * 86400 + 23 * 3600, "قبل ٢٩ يوم"}};
    for (const auto& tc : cases)
        EXPECT_EQ(conversationTimeLabel(now.addSecs(-tc.secondsAgo), now), QString::fromUtf8(tc.label)) << tc.secondsAgo;
    // From 5 March to 4 April is 30 days, the first value shown as a date instead of a number of
    // days.
    EXPECT_EQ(conversationTimeLabel(QDateTime(QDate(2024, 3, 5), QTime(12, 0)), QDateTime(QDate(2024, 4, 4), QTime(12, 0))),
              "٢٠٢٤/٣/٥");
    EXPECT_EQ(agentIconName(QStringLiteral("tafsir")), "book-open");
    // The lookup is case-sensitive; an unknown id and a missing one both get the general icon.
    EXPECT_EQ(agentIconName(QStringLiteral("Tafsir")), "bot");
    EXPECT_EQ(agentIconName(std::nullopt), "bot");
    EXPECT_EQ(agentIconName(QStringLiteral("orchestrator")), "sparkles");
}

// The answer carries the same address as a Markdown image, a raw HTML image and a link. All point
// at the fake service, so any request for it would be counted.
TEST_F(ChatScreenTest, AnAnswerWithAnImageReachesNoHost) {
    open(420);
    const QString image = service.url("/image.png").toString();
    answerAtOnce = answer("قبل ![صورة](" + image + ") بعد <img src=\"" + image + "\"> [رابط](" + image + ")");
    opening = {sse("ready", {})};
    click(one<QWidget>(root.get(), "suggestion:tafsir"));
    drainUntil([this] { return !c->isRunning.peek(); });
    shot("answer-with-image");
    auto* md = one<platform::MarkdownView>(root.get(), "answerMarkdown");
    ASSERT_TRUE(md);
    // Qt documents stand this character in for an embedded image, so its absence means that none
    // was inserted.
    EXPECT_FALSE(md->toPlainText().contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(md->toPlainText().contains("<img"));  // raw HTML stays text
    QTest::mouseClick(md->viewport(), Qt::LeftButton, {}, md->viewport()->rect().center());
    // The condition is never true, so this is a plain 200 ms wait in which a request caused by the
    // rendering or the click could still arrive.
    FakeService::waitUntil([] { return false; }, 200);
    EXPECT_EQ(service.count("GET", "/image.png"), 0);
}

// Signed out before the page opens, so the wall is there from the start. open() still waits for
// the agents, which means that they load behind the wall.
TEST_F(ChatScreenTest, SignedOutShowsTheWall) {
    signedIn.set(false);
    ChatScreen* s = open(420);
    EXPECT_FALSE(s->wall()->showsChild());
    EXPECT_FALSE(one<QPlainTextEdit>(root.get(), "composer"));
    shot("chat-signed-out-420-light");
    dark(true);
    shot("chat-signed-out-420-dark");
    resize(1280);
    shot("chat-signed-out-1280-dark");
    dark(false);
    shot("chat-signed-out-1280-light");
    // Signing in must lift the wall on the open page, without a new navigation.
    signedIn.set(true);
    settle();
    EXPECT_TRUE(s->wall()->showsChild());
}

// Builds the window itself because open() waits for the agents, and the loading state has to be
// seen before they arrive.
TEST_F(ChatScreenTest, AgentPickerSkeletonCardAndSelection) {
    QPointer<FakeExchange> agentsHeld;
    // Takes the place of the list that SetUp serves and holds the request, so the test decides
    // when loading ends.
    service.onDeferred("GET", "/api/v1/agents", [&agentsHeld](FakeExchange* ex) { agentsHeld = ex; });
    root = std::make_unique<platform::NavRoot>();
    root->setLayoutDirection(Qt::RightToLeft);
    root->resize(1280, 860);
    root->nav().setAnimationsEnabled(false);
    root->nav().setRoutes({navtest::page("/main"), chatPage()});
    navtest::resultOf(root->nav().offAll("/main"));
    root->show();
    QCoro::Task<QVariant> pushed = root->nav().push(QStringLiteral("/chat"));
    Q_UNUSED(pushed);
    navtest::settle();
    // While the request is held, the picker shows its placeholder and there is no agent to give
    // information about.
    EXPECT_TRUE(one<QWidget>(root.get(), "agentPickerLoading"));
    EXPECT_FALSE(one<QWidget>(root.get(), "agentInfoButton"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return bool(agentsHeld); }));
    QJsonArray list{agent("orchestrator", "المنسّق", {"text"}), agent("tafsir", "وكيل التفسير", {"text", "ayah"}),
                    agent("statistics", "وكيل الإحصاءات")};
    // Releases the held request; the pills can be built only after this.
    agentsHeld->respond(FakeResponse::json(QJsonObject{{"data", list}}));
    c = root->findChild<ChatScreen*>()->controller();
    ASSERT_TRUE(FakeService::waitUntil([this] { return !c->isLoadingAgents.peek(); }));
    settle();
    auto* pill = one<AgentPill>(root.get(), "agentPill:tafsir");
    ASSERT_TRUE(pill);
    click(pill);
    EXPECT_EQ(c->selectedAgentId.peek(), "tafsir");
    EXPECT_TRUE(pill->isSelected());
    // One click must record exactly one selection event.
    EXPECT_EQ(events.named("chat_agent_selected").size(), 1);
    // A right click in a wide window: the dialog with its close button.
    QTest::mouseClick(pill, Qt::RightButton, {}, pill->rect().center());
    settle();
    auto* card = one<AgentInfoCard>(root.get());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->hasCloseButton());
    // The caption appears because this agent lists "text" and "ayah" as inputs.
    EXPECT_TRUE(one<QLabel>(root.get(), "acceptedInputsCaption"));
    shot("agent-card-1280-light");
    dark(true);
    shot("agent-card-1280-dark");
    dark(false);
    click(one<QWidget>(root.get(), "agentInfoClose"));
    EXPECT_FALSE(one<AgentInfoCard>(root.get()));
    // The statistics agent accepts nothing: no caption. In a narrow window: a bottom sheet, no close.
    resize(420);
    // Opens the card directly through the picker's static function, without a pill to click.
    AgentPicker::showAgentInfo(root->findChild<ChatScreen*>(), *c->agentById("statistics"));
    settle();
    // Looked up again, since the earlier pointer belonged to the dialog that was closed.
    card = one<AgentInfoCard>(root.get());
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->hasCloseButton());
    EXPECT_FALSE(one<QLabel>(root.get(), "acceptedInputsCaption"));
    // The sheet is an entry on the navigation stack, so a pop closes it and leaves the chat page
    // in place.
    root->nav().pop();
    settle();
    AgentPicker::showAgentInfo(root->findChild<ChatScreen*>(), *c->agentById("tafsir"));
    shot("agent-card-420-light");
    dark(true);
    shot("agent-card-420-dark");
    dark(false);
    root->nav().pop();
    settle();
}

// The conversations are written to storage before the page opens, in the format the app stores, so
// they come in the way saved ones do.
TEST_F(ChatScreenTest, ConversationsSheetOpensSwitchesAndDeletes) {
    QList<AgentConversationPtr> list;
    for (int i = 0; i < 3; ++i) {
        auto conv = std::make_shared<AgentConversation>();
        conv->id = QString::number(i);
        conv->title = i == 1 ? QStringLiteral("عن «الرحمة» ومشتقاتها") : QStringLiteral("محادثة ") + QString::number(i);
        conv->agentId = i ? "tafsir" : "orchestrator";
        // The ages are 400, 1600 and 3600 seconds, so the list has a clear order, newest first,
        // and the tile index equals the id.
        conv->updatedAt = clock->now().addSecs(-400 * (i + 1) * (i + 1));
        conv->messages << AgentChatMessage::make(AgentChatRole::user, "سؤال " + QString::number(i))
                       << AgentChatMessage::make(AgentChatRole::assistant, "جواب **مهم**", conv->agentId);
        list << conv;
    }
    // Has neither title nor messages. It counts among the controller's conversations but gets no
    // tile, which explains 4 there and 3 in the sheet.
    auto blank = std::make_shared<AgentConversation>();
    blank->id = "blank";
    list << blank;
    storage->setString(kAgentConversationsKey, writeStoredConversations(list));
    ChatScreen* s = open(420);
    click(s->historyButton());
    EXPECT_EQ(root->findChildren<QWidget*>("conversationTile").size(), 3);  // the blank one is not listed
    shot("conversations-sheet-420-light");
    dark(true);
    shot("conversations-sheet-420-dark");
    dark(false);
    // Delete, cancelled: nothing changes.
    QList<QWidget*> tiles = root->findChildren<QWidget*>("conversationTile");
    // The second tile, whose title contains quotation marks of its own; the dialog must show them
    // unchanged inside the pair it adds.
    click(tiles[1]->findChild<QWidget*>("deleteConversation"));
    QPushButton* cancel = nullptr;
    // The dialog's buttons are found by their label, and the visibility check passes over any
    // hidden button with the same text.
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == "إلغاء" && b->isVisible()) cancel = b;
    ASSERT_TRUE(cancel);
    bool quoted = false;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->text() == "هل تريد حذف محادثة «عن «الرحمة» ومشتقاتها»؟") quoted = true;
    EXPECT_TRUE(quoted);
    click(cancel);
    EXPECT_EQ(c->conversations.peek().size(), 4);
    // A tap on a tile closes the sheet and shows that conversation.
    click(root->findChildren<QWidget*>("conversationTile")[0]);
    EXPECT_FALSE(one<QWidget>(root.get(), "conversationsSheet"));
    ASSERT_TRUE(c->activeConversation.peek());
    EXPECT_EQ(c->activeConversation.peek()->id, "0");
    EXPECT_EQ(c->messages.peek().size(), 2);
    // Deleting the active conversation from the sheet: the sheet stays with the shorter list.
    click(s->historyButton());
    // The first tile is the conversation just opened, so this deletes the active one.
    click(root->findChildren<QWidget*>("conversationTile")[0]->findChild<QWidget*>("deleteConversation"));
    QPushButton* remove = nullptr;
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == "حذف" && b->isVisible()) remove = b;
    ASSERT_TRUE(remove);
    click(remove);
    settle();
    EXPECT_TRUE(one<QWidget>(root.get(), "conversationsSheet"));
    EXPECT_EQ(root->findChildren<QWidget*>("conversationTile").size(), 2);
    // Deleting the active conversation also clears the thread, and the empty state returns behind
    // the sheet.
    EXPECT_FALSE(c->activeConversation.peek());
    EXPECT_TRUE(one<ChatMessageArea>(root.get())->showsEmptyState());
}

// Nothing is touched between the two readings, so the label can change only through the pane's own
// timer.
TEST_F(ChatScreenTest, ThePaneRefreshesItsTimesEveryMinute) {
    auto conv = std::make_shared<AgentConversation>();
    conv->id = "x";
    conv->title = "حديثة";
    // 30 seconds old at the start, so it reads as now. After another 60 seconds, plus the little
    // that settling adds, it is about 90 seconds old, which is cut off to 1 minute.
    conv->updatedAt = clock->now().addSecs(-30);
    conv->messages << AgentChatMessage::make(AgentChatRole::user, "س");
    storage->setString(kAgentConversationsKey, writeStoredConversations({conv}));
    open(1280);
    // Finds the label anew on each call, because a refresh may rebuild the tiles.
    auto subtitle = [this] { return one<QLabel>(root.get(), "conversationSubtitle")->text(); };
    EXPECT_TRUE(subtitle().startsWith("الآن"));
    clock->advance(60000);
    settle();
    EXPECT_TRUE(subtitle().startsWith("قبل ١ دقيقة")) << subtitle().toStdString();
}

// Each width and theme is a test of its own, so each starts from the clean registry, storage and
// clock that SetUp provides.
TEST_F(ChatScreenTest, ScreenshotsAt420Light) { shotsOfEveryState(420, false); }
TEST_F(ChatScreenTest, ScreenshotsAt420Dark) { shotsOfEveryState(420, true); }
TEST_F(ChatScreenTest, ScreenshotsAt1280Light) { shotsOfEveryState(1280, false); }
TEST_F(ChatScreenTest, ScreenshotsAt1280Dark) { shotsOfEveryState(1280, true); }

// Goes through a whole conversation without the mouse: send, stop, fail, retry, start anew, reopen
// and delete. Each part builds on the messages the earlier ones left.
TEST_F(ChatScreenTest, AConversationByKeyboardOnly) {
    open(420);
    QPlainTextEdit* field = composer();
    field->setFocus();
    settle();
    typeText(field, "ما الرحمة؟");
    // The first piece of the answer comes with the opening, so there is partial text when the run
    // is stopped.
    opening = {sse("ready", {}), sse("answer_delta", {{"delta", "جزء"}})};
    key(field, Qt::Key_Return);
    ASSERT_TRUE(FakeService::waitUntil([this] { return execute != nullptr && !c->streamingText.peek().isEmpty(); }));
    // Tab from the field reaches the stop button; Space presses it.
    key(field, Qt::Key_Tab);
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), "stop");
    QTest::keyClick(focused, Qt::Key_Space);
    settle();
    EXPECT_FALSE(c->isRunning.peek());
    // Stopping keeps the partial answer as a message next to the question, and its last step says
    // that generation was stopped.
    ASSERT_EQ(c->messages.peek().size(), 2);
    EXPECT_EQ(c->messages.peek()[1]->steps.last()->label, "تم إيقاف التوليد");
    // A new question that fails, retried from the keyboard.
    resetExchanges();
    answerAtOnce = FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500);
    field->setFocus();
    typeText(field, "ثانية");
    key(field, Qt::Key_Return);
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    auto* retry = one<QPushButton>(root.get(), "retryButton");
    ASSERT_TRUE(retry);
    answerAtOnce = answer();
    resetExchanges();
    retry->setFocus();
    QTest::keyClick(retry, Qt::Key_Space);
    // Checks the error flag too: until the retry has its answer, the last message may still be the
    // failed one, and a run that is not active would not be enough.
    drainUntil([this] { return !c->isRunning.peek() && !c->messages.peek().last()->isError; });
    // Two questions with one answer each. The retried answer took the place of the failure, and
    // the question was not added again.
    EXPECT_EQ(c->messages.peek().size(), 4);
    // A new conversation from the top bar, then back to the first through the sheet, then deleted.
    answerAtOnce.reset();
    ChatScreen* s = root->findChild<ChatScreen*>();
    s->newConversationButton()->setFocus();
    QTest::keyClick(s->newConversationButton(), Qt::Key_Space);
    settle();
    // A new conversation empties the thread but does not delete the old one, which the sheet lists
    // next.
    EXPECT_TRUE(c->messages.peek().isEmpty());
    s->historyButton()->setFocus();
    QTest::keyClick(s->historyButton(), Qt::Key_Space);
    settle();
    QList<QWidget*> tiles = root->findChildren<QWidget*>("conversationTile");
    ASSERT_EQ(tiles.size(), 1);
    tiles[0]->setFocus();
    QTest::keyClick(tiles[0], Qt::Key_Space);
    settle();
    EXPECT_EQ(c->messages.peek().size(), 4);
    QTest::keyClick(s->historyButton(), Qt::Key_Space);
    settle();
    // The tile is looked up again, because the sheet was closed and opened in between.
    QWidget* trash = root->findChildren<QWidget*>("conversationTile")[0]->findChild<QWidget*>("deleteConversation");
    trash->setFocus();
    QTest::keyClick(trash, Qt::Key_Space);
    settle();
    QPushButton* remove = nullptr;
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == "حذف" && b->isVisible()) remove = b;
    ASSERT_TRUE(remove);
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Space);
    settle();
    EXPECT_TRUE(c->conversations.peek().isEmpty());
    EXPECT_TRUE(c->messages.peek().isEmpty());
}

// The same course with the mouse in the wide layout, where the pane stays open and lists the
// conversations beside the thread.
TEST_F(ChatScreenTest, AConversationByMouseOnly) {
    ChatScreen* s = open(1280);
    opening = {sse("ready", {})};
    // Stays set for both of the first two questions, so neither needs a finish().
    answerAtOnce = answer();
    click(one<QWidget>(root.get(), "suggestion:explanations"));
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    EXPECT_EQ(root->findChildren<QWidget*>("conversationTile").size(), 1);
    // Searched for inside the pane, so that it is the pane's button and not the one in the page's
    // bar.
    QWidget* newButton = one<QWidget>(one<QWidget>(root.get(), "conversationsPane"), "newConversationButton");
    click(newButton);
    EXPECT_TRUE(one<ChatMessageArea>(root.get())->showsEmptyState());
    resetExchanges();
    click(one<QWidget>(root.get(), "suggestion:concept_maps"));
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    QList<QWidget*> tiles = root->findChildren<QWidget*>("conversationTile");
    ASSERT_EQ(tiles.size(), 2);
    // Tiles run from newest to oldest, so the second is the conversation begun with the
    // "explanations" suggestion, the third in the list.
    click(tiles[1]);  // the older one
    EXPECT_EQ(c->messages.peek()[0]->text, chatSuggestions()[2].prompt);
    EXPECT_TRUE(one<QWidget>(root.get(), "conversationsPane"));  // the pane stays
    click(one<QWidget>(root.get(), "copyAnswer"));
    // Copying gives the Markdown source: the asterisks are in the clipboard although the view does
    // not show them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "**الرحمة** صفة");
    // A question that fails, retried with the mouse; one stopped with the mouse.
    resetExchanges();
    answerAtOnce = FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500);
    composer()->setPlainText("سؤال يفشل");
    click(one<QWidget>(root.get(), "send"));
    drainUntil([this] { return !c->isRunning.peek(); });
    settle();
    // The failure is on screen by now; the answer is changed before the click so that the retry
    // succeeds.
    answerAtOnce = answer();
    resetExchanges();
    click(one<QPushButton>(root.get(), "retryButton"));
    drainUntil([this] { return !c->isRunning.peek() && !c->messages.peek().last()->isError; });
    // With no ready answer the next POST stays open, which keeps the run going long enough to be
    // stopped.
    answerAtOnce.reset();
    resetExchanges();
    composer()->setPlainText("سؤال يوقف");
    click(one<QWidget>(root.get(), "send"));
    ASSERT_TRUE(FakeService::waitUntil([this] { return execute != nullptr; }));
    click(one<QWidget>(root.get(), "stop"));
    EXPECT_FALSE(c->isRunning.peek());
    // Deleted from the pane with the mouse.
    const qsizetype before = c->conversations.peek().size();
    click(root->findChildren<QWidget*>("conversationTile")[0]->findChild<QWidget*>("deleteConversation"));
    QPushButton* remove = nullptr;
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == "حذف" && b->isVisible()) remove = b;
    ASSERT_TRUE(remove);
    click(remove);
    EXPECT_EQ(c->conversations.peek().size(), before - 1);
    Q_UNUSED(s);
}

// Calls the menu entry's action directly, without building the shell around it.
TEST_F(ChatScreenTest, TheMenusChatEntryOpensTheChat) {
    EXPECT_TRUE(isNamedRoute(QStringLiteral("/chat")));
    root = std::make_unique<platform::NavRoot>();
    root->resize(420, 860);
    root->nav().setAnimationsEnabled(false);
    root->nav().setRoutes({navtest::page("/main"), chatPage()});
    navtest::resultOf(root->nav().offAll("/main"));
    root->show();
    navtest::settle();
    shellChatDestination().onTap();
    navtest::settle();
    EXPECT_EQ(root->nav().current().name, "/chat");
    // The tap must lead to the page itself and not to a notice shown in its place.
    EXPECT_FALSE(root->nav().isSnackBarOpen());
    EXPECT_TRUE(root->findChild<ChatScreen*>());
}

// Text from the user and titles from the service may contain Markdown or HTML. Qt labels guess the
// format by default, so the plain format must be set for the tags to show as typed.
TEST_F(ChatScreenTest, QuestionsAndServiceTitlesStayPlainText) {
    UserBubble bubble(AgentChatMessage::make(AgentChatRole::user, "**عريض** <b>وسم</b>"));
    auto* label = bubble.findChild<QLabel*>("userBubbleText");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "**عريض** <b>وسم</b>");
    // The header comes without a parent, so the test owns it and the unique_ptr deletes it.
    std::unique_ptr<QWidget> header(assistantHeader(QStringLiteral("x"), QStringLiteral("<i>عنوان</i>"), {}));
    auto* title = header->findChild<QLabel*>("assistantTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_FALSE(header->findChild<QWidget*>("copyAnswer"));
}

// Opens the page three times, at 420 twice and then at 1280, and each time expects the full list
// of three agents.
TEST_F(ChatScreenTest, ReopeningTheChatKeepsItsAgents) {
    for (const int width : {420, 420, 1280}) {
        SCOPED_TRACE(width);
        open(width);
        EXPECT_EQ(c->agents.peek().size(), 3);
        root.reset();
        navtest::settle();
        // Takes the old controller out, so the next pass starts without it. `c` must not be used
        // from here until open() sets it again.
        platform::Registry::instance().remove<ChatController>({}, true);
    }
}
