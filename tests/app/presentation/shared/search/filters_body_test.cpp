/*
 * Drives the filter editor body, and the sheet that hosts it, through clicks, keys and the
 * controller, and checks what ends up in the working copy of the filter parameters. show() puts
 * the parameters into an observable, registers a controller over it, waits until the surahs are
 * loaded and only then builds the body, which gets no controller through its options. After each
 * step settle() lets the widgets catch up, and the checks read the working copy or look widgets up
 * again by object name. Teardown goes the other way: the body first, then the controller. The
 * sheet test skips show(), since the sheet registers its own controller.
 */
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/filters/filters.controller.h"
#include "app/presentation/shared/filters/filters_helper.h"
#include "app/presentation/shared/filters/filters.sheet.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"
#include "tests/support/fake_service.h"
#include "tests/support/user_input.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace search_testing;

class FiltersBodyTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the search service.
        if (IsSkipped()) return;
        const Result<RootSearchResult> found = testing_support::runTask(searchService->search(QStringLiteral("قول")));
        ASSERT_TRUE(found.has_value());
        qawl = *found;
        // nounForm() and verbForm() pick from these lists and return an empty string without a
        // match, so an empty list has to stop the test here.
        ASSERT_FALSE(qawl.formList.isEmpty());
        ASSERT_FALSE(qawl.nounLemmas.isEmpty());
        ASSERT_FALSE(qawl.verbLemmas.isEmpty());
        signedIn.set(false);
        // AuthState now points at a member of this fixture. TearDown must unbind it before the
        // fixture is destroyed, or the pointer would outlive the flag.
        AuthState::bind(&signedIn);
    }
    void TearDown() override {
        // The body goes first and settle() lets its pending work finish while the controller is
        // still registered; only then is the controller removed.
        body.reset();
        settle();
        platform::Registry::instance().remove<FiltersController>({}, true);
        AuthState::bind(nullptr);
        SearchScreensTest::TearDown();
    }
    // The body embedded as the facets surface does: its controller registered beforehand.
    FiltersBody* show(RootSearchResult result, FilterParams params = {}, int width = 700) {
        // The test keeps the same observable that the controller edits, so params() sees each edit
        // without asking the controller. The parameters passed in are copied and stay untouched.
        working = std::make_shared<platform::Rx<FilterParamsRef>>(std::make_shared<FilterParams>(params));
        controller = platform::Registry::instance().put<FiltersController>(
            std::make_shared<FiltersController>(working, quranService));
        // An EXPECT in a helper that returns a value: a timeout marks the test as failed, but the
        // body is still built.
        EXPECT_TRUE(testing_support::FakeService::waitUntil([this] { return controller->surahsLoaded.peek(); }));
        FiltersBody::Options o;
        o.result = result;
        o.showHeader = true;
        o.onApply = [this] { ++applied; };
        o.onClose = [this] { ++closed; };
        o.contentInsets = QMargins(24, 0, 24, 24);
        body = std::make_unique<FiltersBody>(o);
        body->resize(width, 900);
        body->show();
        settle(6);
        return body.get();
    }
    // The reference belongs to the object held at this moment, so call this again after an edit
    // instead of keeping the result.
    const FilterParams& params() const { return *working->peek(); }
    // Takes the first form whose text is also listed among the noun lemmas, so the choice depends
    // on the order of formList. The result is empty if none matches.
    QString nounForm() const {
        for (const MorphologicalForm& f : qawl.formList)
            if (qawl.nounLemmas.contains(f.root)) return f.root;
        return {};
    }
    QString verbForm() const {
        for (const MorphologicalForm& f : qawl.formList)
            if (qawl.verbLemmas.contains(f.root)) return f.root;
        return {};
    }
    // A header that does not exist counts as closed too, so a false here does not prove that the
    // section is present.
    bool isOpen(int n) { return body->sectionHeader(n) && body->sectionHeader(n)->property("open").toBool(); }
    void tapHeader(int n) { click(body->findChild<QWidget*>(QStringLiteral("filters.header.%1").arg(n)), QPoint(4, 8)); }
    // Answers the confirmation dialog that is open.
    void answer(bool yes) {
        // The dialog comes up some time after the toggle was started and hangs under the root, not
        // the body, so it is polled for there. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        QWidget* dialog = nullptr;
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
            settle(1);
            dialog = root->findChild<QWidget*>(QStringLiteral("confirmDialog"));
            return dialog != nullptr;
        }));
        click(dialog->findChild<QPushButton*>(yes ? QStringLiteral("confirm.yes") : QStringLiteral("confirm.no")));
        settle(6);
    }

    RootSearchResult qawl;
    platform::Rx<bool> signedIn = false;
    FilterWorkingCopy working;
    // Not owned: the registry holds the controller. After a remove() this pointer must not be used
    // until show() has set it again.
    FiltersController* controller = nullptr;
    std::unique_ptr<FiltersBody> body;
    int applied = 0, closed = 0;
};

TEST_F(FiltersBodyTest, ARootOpensOnItsFormsAndANameShowsOnlyClassificationAndRange) {
    show(qawl);
    EXPECT_TRUE(isOpen(0));
    for (int n : {0, 1, 2, 3}) EXPECT_TRUE(body->sectionHeader(n)) << n;
    body.reset();
    // The open section is kept in the controller, so the second body needs a new one. The old
    // controller leaves the registry only after its body is gone.
    platform::Registry::instance().remove<FiltersController>({}, true);
    RootSearchResult name = qawl;
    name.category = WordCategory::name;
    show(name);
    EXPECT_EQ(controller->openSection.peek(), FiltersController::kNoSection);
    EXPECT_FALSE(body->sectionHeader(0));
    EXPECT_FALSE(body->sectionHeader(2));
    EXPECT_TRUE(body->sectionHeader(3));
    EXPECT_TRUE(body->sectionHeader(1));
}

// openSection holds a single number, so opening section 1 closes section 0 without a step of its
// own. Tapping the open header again leaves kNoSection.
TEST_F(FiltersBodyTest, AHeaderOpensItsSectionAndClosesTheOther) {
    show(qawl);
    tapHeader(1);
    EXPECT_TRUE(isOpen(1));
    EXPECT_FALSE(isOpen(0));
    tapHeader(1);
    EXPECT_EQ(controller->openSection.peek(), FiltersController::kNoSection);
}

TEST_F(FiltersBodyTest, FormChoicesSetThePartOfSpeechAndBothKindsLockTheClassification) {
    show(qawl);
    // The flag tells the kind of form: true for a noun, false for a verb. No features are chosen
    // yet, so the task ends without a dialog and runTask can wait for it.
    testing_support::runTask(body->toggleForm(nounForm(), true));
    settle(4);
    EXPECT_EQ(params().partOfSpeech, "noun");
    EXPECT_EQ(params().nounForms, QStringList{nounForm()});
    testing_support::runTask(body->toggleForm(verbForm(), false));
    settle(4);
    // With a noun form and a verb form both chosen neither kind fits, so the part of speech falls
    // back to empty and section 3 shows its locked widget.
    EXPECT_EQ(params().partOfSpeech, "");
    controller->openSection = 3;
    settle(4);
    EXPECT_TRUE(body->findChild<QWidget*>(QStringLiteral("filters.advanced.locked")));
    // "مسح" of the forms leaves the features alone.
    controller->edit([](FilterParams& p) { p.featureCodes = {QStringLiteral("NOM")}; });
    settle(4);
    click(body->findChild<QPushButton*>(QStringLiteral("filters.clear.0")));
    EXPECT_TRUE(params().nounForms.isEmpty());
    EXPECT_EQ(params().featureCodes, QStringList{QStringLiteral("NOM")});
}

// Starts from a verb feature, which a noun form would contradict. The toggles are started without
// runTask, because the task ends only after the dialog is answered, and the answer comes from the
// line after it.
TEST_F(FiltersBodyTest, ANounFormOverVerbFeaturesAsksFirst) {
    FilterParams p;
    p.partOfSpeech = QStringLiteral("verb");
    p.featureCodes = {QStringLiteral("PERF")};
    show(qawl, p);
    // "إلغاء" changes nothing.
    body->toggleForm(nounForm(), true);
    answer(false);
    EXPECT_TRUE(params().nounForms.isEmpty());
    EXPECT_EQ(params().featureCodes, QStringList{QStringLiteral("PERF")});
    // "تعديل" applies the form and empties the features.
    body->toggleForm(nounForm(), true);
    answer(true);
    EXPECT_EQ(params().nounForms, QStringList{nounForm()});
    EXPECT_TRUE(params().featureCodes.isEmpty());
    // On a fresh copy a noun form sets "noun"; here, coming from "verb" through the dialog, the
    // part of speech ends up empty.
    EXPECT_EQ(params().partOfSpeech, "");
}

TEST_F(FiltersBodyTest, AllConjugationsEmptiesTheFormsAndItsLabelReplacesTheToggle) {
    show(qawl);
    controller->openSection = 3;
    settle(4);
    auto* toggle = body->findChild<SegmentedToggle*>(QStringLiteral("filters.kindToggle"));
    ASSERT_TRUE(toggle);
    // -1 means that no segment is chosen yet.
    EXPECT_EQ(toggle->selected(), -1);
    // Choosing segment 2 makes the body replace the toggle with a label, so the toggle pointer
    // must not be used after the next settle().
    toggle->choose(2);
    settle(4);
    EXPECT_EQ(params().partOfSpeech, "all");
    EXPECT_FALSE(body->findChild<SegmentedToggle*>(QStringLiteral("filters.kindToggle")));
    auto* label = body->findChild<QLabel*>(QStringLiteral("filters.kindLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "كل التصريفات");
    EXPECT_TRUE(body->findChild<QPushButton*>(QStringLiteral("filters.pickConjugations")));
    // The conjugations alone give the section its data; clearing without forms needs no dialog.
    RootsController::writeConjugations(*working, {QStringLiteral("قال")});
    // The conjugations were written straight into the working copy, past the controller, so the
    // header can only learn of them by following the observable.
    settle(4);
    EXPECT_TRUE(body->sectionHeader(3)->property("hasData").toBool());
    testing_support::runTask(body->clearAdvanced());
    EXPECT_TRUE(params().conjugations.isEmpty());
    EXPECT_EQ(params().partOfSpeech, "");
}

// The conjugation button asks the picker the roots set at start-up and writes its pick; a
// closed picker changes nothing.
TEST_F(FiltersBodyTest, TheConjugationButtonWritesWhatThePickerReturns) {
    // The picker is a hook shared beyond this test, and the lambda set below refers to a local of
    // the loop. The guard clears it on each way out, including a failed ASSERT.
    struct ResetPicker {
        ~ResetPicker() { conjugationPicker() = {}; }
    } resetPicker;
    // nullopt stands for a picker closed without a pick, which differs from picking an empty list.
    const QList<std::optional<QStringList>> picks = {QStringList{QStringLiteral("قال"), QStringLiteral("كان")},
                                                     std::nullopt};
    for (const std::optional<QStringList>& pick : picks) {
        // Each pick on a body of its own, as after a fresh open.
        body.reset();
        settle();
        platform::Registry::instance().remove<FiltersController>({}, true);
        show(qawl);
        controller->openSection = 3;
        settle(4);
        // The button shows once the kind is "all conjugations".
        auto* toggle = body->findChild<SegmentedToggle*>(QStringLiteral("filters.kindToggle"));
        ASSERT_TRUE(toggle);
        toggle->choose(2);
        settle(4);
        auto* button = body->findChild<QPushButton*>(QStringLiteral("filters.pickConjugations"));
        ASSERT_TRUE(button);
        // The outer optional tells whether the picker was called, the inner one is the initial
        // list it was given. A single optional could not tell "not called" from "called without a
        // list".
        std::optional<std::optional<QStringList>> asked;
        // A coroutine lambda reads its captures through the lambda object, so the hook has to stay
        // set until the call has finished.
        conjugationPicker() = [&asked, pick](std::optional<QStringList> initial) -> QCoro::Task<std::optional<QStringList>> {
            asked = initial;
            co_return pick;
        };
        testing_support::userClick(button);
        // The result of the wait is not used: the ASSERT after settle() reports a picker that was
        // never asked, and settle() leaves time for the pick to be written.
        testing_support::FakeService::waitUntil([&asked] { return asked.has_value(); });
        settle(4);
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(params().conjugations, pick.value_or(QStringList()));
        EXPECT_EQ(params().partOfSpeech, "all");
    }
}

TEST_F(FiltersBodyTest, TheApplyButtonWaitsForAWheelToSettle) {
    // The clock is installed before the body is built, so the wheel's motion moves on only through
    // runFrames(). It is declared before its scope object and so outlives it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    FilterParams p;
    p.range.type = FilterRangeType::ayah;
    show(qawl, p);
    controller->openSection = 1;
    settle(4);
    platform::WheelPicker* start = body->wheel(QStringLiteral("surahStartScrollController"));
    ASSERT_TRUE(start);
    ASSERT_TRUE(body->applyButton()->isEnabled());
    start->setFocus();
    // One step down moves the start wheel from surah 1, the default, to surah 2. While the wheel
    // turns the button is disabled, so a half-made choice cannot be applied.
    QTest::keyClick(start, Qt::Key_Down);
    settle(2);
    EXPECT_TRUE(controller->isScrolling.peek());
    EXPECT_FALSE(body->applyButton()->isEnabled());
    runFrames(clock, 300);
    settle(6);
    EXPECT_FALSE(controller->isScrolling.peek());
    EXPECT_TRUE(body->applyButton()->isEnabled());
    EXPECT_EQ(params().range.surah, 2);
    // A new start surah gives a new start-verse wheel over its own verses.
    ASSERT_TRUE(body->wheel(QStringLiteral("ayahStartScrollController_2")));
    // The verse wheel's name carries its surah number, so the old name must be gone. Surah 2 has
    // 286 verses, hence 286 start items.
    EXPECT_FALSE(body->wheel(QStringLiteral("ayahStartScrollController_1")));
    EXPECT_EQ(controller->startAyahs.size(), 286);
}

TEST_F(FiltersBodyTest, SignedOutTheContextAsksToSignInAfterClosing) {
    show(qawl);
    controller->openSection = 2;
    settle(4);
    auto* locked = body->findChild<QWidget*>(QStringLiteral("filters.context.locked"));
    ASSERT_TRUE(locked);
    click(locked);
    // onClose only counts here, so the body outlives its own close request and the second half of
    // the test can go on with it.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return root->findChild<QWidget*>(QStringLiteral("authRequiredDialog")) != nullptr;
    }));
    // Signed in: a field that writes the whole text; it starts empty each time it opens.
    signedIn.set(true);
    settle(4);
    // The same body now offers the field: it follows the sign-in flag without being built again.
    QLineEdit* field = body->contextField();
    ASSERT_TRUE(field);
    field->setFocus();
    typeInto(field, QStringLiteral("صلاة"));
    settle(4);
    EXPECT_EQ(params().contextText, "صلاة");
    EXPECT_EQ(body->contextField(), field);  // typing keeps the same field
    controller->openSection = 1;
    settle(4);
    controller->openSection = 2;
    settle(4);
    // Leaving the section may have destroyed the earlier field, so it is asked for again instead
    // of using the old pointer.
    ASSERT_TRUE(body->contextField());
    EXPECT_EQ(body->contextField()->text(), "");
}

TEST_F(FiltersBodyTest, TheSheetHandsBackItsCopyHoweverItCloses) {
    auto copy = std::make_shared<platform::Rx<FilterParamsRef>>(std::make_shared<FilterParams>());
    bool done = false;
    // The lambda has a name because its coroutine, once resumed, reads the captures through the
    // lambda object. The test waits for done before these locals go out of scope.
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<> showing = showFiltersSheet(qawl, copy);
        co_await std::move(showing);
        done = true;
    };
    // Started without waiting: the task finishes only when the sheet closes, which the test itself
    // brings about further down.
    run();
    FiltersSheet* sheet = nullptr;
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        sheet = root->findChild<FiltersSheet*>();
        return sheet != nullptr;
    }));
    ASSERT_TRUE(platform::Registry::instance().isRegistered<FiltersController>());
    testing_support::runTask(sheet->body()->toggleForm(nounForm(), true));
    // Closed from outside, as a tap beside it does.
    nav().pop();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return done;
    }));
    // The chosen form is in the caller's copy although nothing was applied, and the sheet has
    // removed the controller it registered.
    EXPECT_EQ(copy->peek()->nounForms, QStringList{nounForm()});
    EXPECT_FALSE(platform::Registry::instance().isRegistered<FiltersController>());
}

TEST_F(FiltersBodyTest, ShotsOfEachSectionOpenInBothThemes) {
    // Fills the sections so that the pictures show chosen values: a noun form, two features and
    // the span 2:5 to 3:7. Being signed in shows the context field instead of its lock.
    FilterParams p;
    p.nounForms = {nounForm()};
    p.partOfSpeech = QStringLiteral("noun");
    p.featureCodes = {QStringLiteral("NOM"), QStringLiteral("DEF")};
    p.range.type = FilterRangeType::ayah;
    p.range.surah = 2;
    p.range.toSurah = 3;
    p.range.fromAyah = 5;
    p.range.toAyah = 7;
    signedIn.set(true);
    show(qawl, p, 700);
    for (bool dark : {false, true}) {
        setDark(dark);
        // Four sections in two themes give eight pictures, each named after its section and theme.
        for (int n : {0, 3, 1, 2}) {
            controller->openSection = n;
            settle(6);
            ASSERT_TRUE(isOpen(n));
            const QImage shot = body->grab().toImage();
            EXPECT_TRUE(testing_support::saveShot(
                shot, QStringLiteral("filters-section%1-700-%2.png").arg(n).arg(dark ? "dark" : "light")));
        }
    }
}

}  // namespace
