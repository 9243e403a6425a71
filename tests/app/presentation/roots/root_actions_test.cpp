// The root actions and adding a root to a group, against the fake service: the list and its
// order, the report mail's link and its clipboard fallback, the relations action, the whole new
// root list sent, the guest's sign-in sheet, a new group that starts with the root, and the
// picker with and without groups.
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/presentation/groups/group_ports.h"
#include "app/presentation/groups/widgets/add_root_to_group.sheet.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/roots/widgets/root_actions_flow.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "tests/app/presentation/roots/root_header_fixture.h"
#include "tests/support/learning_session.h"
#include "tests/support/user_input.h"
#include "platform/views/scrolling.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QUrlQuery>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

namespace {

// Stands in for the sheet that creates a group. Each call keeps the roots it was given in `opened`
// and finishes at once with `answer`, so a test can check what the picker handed over and decide
// whether the group counts as saved. The default of true drives the success path.
class FakeGroupSheet : public GroupSheetPort {
public:
    QCoro::Task<bool> showNewCustomGroup(QStringList initialRoots) override {
        opened << initialRoots;
        const bool saved = answer;
        co_return saved;
    }
    QList<QStringList> opened;
    bool answer = true;
};

constexpr qint64 kFirstUser = 77;
constexpr qint64 kSecondUser = 88;

// Builds one group as the service's list sends it. There is no "type" key, so the group is a plain
// one that can take roots. The owner is the first user unless a test passes another id.
QJsonObject groupJson(qint64 id, const QStringList& roots, const QString& name, qint64 userId = kFirstUser) {
    return QJsonObject{{"id", id},        {"name", name},       {"roots", QJsonArray::fromStringList(roots)},
                       {"color", "#1F9E96"}, {"user_id", userId}};
}

class RootActionsTest : public roots_testing::RootHeaderTest {
protected:
    // The order matters. The service and the fake sheet are registered and a user is signed in
    // before the group service follows the session, and the list route has an answer by then, so a
    // load that starts there ends with an empty list. The closing wait keeps that load from
    // running into the test body.
    void SetUp() override {
        RootHeaderTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the rest is built on top of it.
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        auto repository = std::make_shared<GroupRepository>(http.get());
        heldGroups = std::make_shared<GroupService>(repository, nullptr);
        r.put<GroupService>(heldGroups);
        r.put<GroupSheetPort>(sheet);
        signIn(kFirstUser);
        AuthState::bind(&auth->isLoggedIn);
        serveGroups({});
        // The group service as the start-up makes it: the one list of the user's groups.
        heldGroups->followSession(std::static_pointer_cast<AuthService>(auth));
        testing_support::FakeService::waitUntil([this] { return !heldGroups->isLoadingGroups.peek(); });
    }
    // Undoes SetUp before the base fixture takes its own parts down. The registry, the auth
    // binding and the mail launcher are shared by the whole process, so whatever stayed in them
    // would reach the next test.
    void TearDown() override {
        AuthState::bind(nullptr);
        // A test may have stored a launcher that refers to its own local variables. Emptying it
        // here keeps it from being called after those are gone.
        launchRootReportMail() = {};
        auto& r = platform::Registry::instance();
        r.remove<GroupSheetPort>({}, true);
        r.remove<GroupService>({}, true);
        // The repository was given `http` as a bare pointer, so this reference to the service is
        // let go while the base fixture still has the client.
        heldGroups.reset();
        RootHeaderTest::TearDown();
    }
    void signIn(qint64 id) { auth->signIn(id); }
    void signOut() { auth->signOut(); }
    // The titles the picker lists for "كتب", once it lists them; the picker is then closed.
    QStringList pickerTitles() {
        showAddRootToGroupPickerSheet(QStringLiteral("كتب"));
        // Existence alone is not enough: the picker can be open while the groups are still
        // loading, and its rows would then be read too early.
        testing_support::FakeService::waitUntil([this] {
            auto* picker = nav->findChild<AddRootToGroupSheet*>();
            return picker && !picker->showsSpinner();
        });
        navtest::settle();
        QStringList titles;
        if (auto* picker = nav->findChild<AddRootToGroupSheet*>()) {
            for (GroupPickRow* row : picker->rows()) titles << row->title();
            // The titles are copied before the close because the rows go with the picker. Waiting
            // until it has left the tree means that a second call in the same test can't find the
            // old sheet and read its rows.
            closeAppSheet(picker);
            navtest::settle();
            testing_support::FakeService::waitUntil([this] { return !nav->findChild<AddRootToGroupSheet*>(); });
        }
        return titles;
    }
    // The groups the group service holds, as they stand.
    QList<GroupModel> hubGroups() const { return heldGroups->groups.peek(); }
    // Sets what the next fetch of the list returns. The handler keeps its own copy of the array,
    // so temporaries can be passed, and a later call in the same test changes the answer, which is
    // how the tests imitate a change made elsewhere.
    void serveGroups(const QJsonArray& list) {
        service.on("GET", "/v2/groups/with-stats", [list](const FakeRequest&) { return FakeResponse::json(list); });
    }
    QStringList labels(const QList<RootFanAction>& actions) {
        QStringList out;
        for (const auto& a : actions) out << a.label;
        return out;
    }
    // Collects what a user could read or hear: the accessible names of visible widgets and the
    // text of visible labels, one per line. A text can appear twice when a label has both, so it
    // suits checks with contains, not counts.
    QString sheetTexts() const {
        QStringList out;
        for (QWidget* w : nav->findChildren<QWidget*>())
            if (w->isVisible() && !w->accessibleName().isEmpty()) out << w->accessibleName();
        for (QLabel* l : nav->findChildren<QLabel*>())
            if (l->isVisible()) out << l->text();
        return out.join('\n');
    }

    std::shared_ptr<testing_support::TestAuth> auth = std::make_shared<testing_support::TestAuth>();
    std::shared_ptr<GroupService> heldGroups;
    std::shared_ptr<FakeGroupSheet> sheet = std::make_shared<FakeGroupSheet>();
};

}  // namespace

// The fourth argument is the export handler. The root is given one and gets all six actions; the
// name is given none and also lacks the add action, which leaves four.
TEST_F(RootActionsTest, SixActionsForARootFiveForANameInTheirOrder) {
    QWidget context;
    const auto root = rootFanActions(&context, entry("كتب"), [] { return QString(); }, [] {});
    EXPECT_EQ(labels(root), QStringList({"الاضافة لمجموعة", "مشاركة", "استخراج", "الملاحظة", "الارتباطات", "إرسال بلاغ"}));
    // Indexes 0, 4 and 5 are the add, relations and report actions of the list just compared, so
    // these checks depend on that order.
    EXPECT_EQ(root[0].color, QColor(0xFF1F9E96));
    EXPECT_EQ(root[4].color, QColor(0xFF7C5CD6));
    EXPECT_EQ(root[5].color, QColor(0xFFD98E1F));
    const auto name = rootFanActions(&context, entry("الله", WordCategory::name), [] { return QString(); });
    EXPECT_EQ(labels(name), QStringList({"مشاركة", "الملاحظة", "الارتباطات", "إرسال بلاغ"}));
    // A root made only of spaces is treated as missing: with an export handler the list has five
    // actions instead of six.
    RootSearchResult blank = entry("كتب");
    blank.root = QStringLiteral("  ");
    EXPECT_EQ(rootFanActions(&context, blank, {}, [] {}).size(), 5);
}

TEST_F(RootActionsTest, RelationsOfANameOpenTheMapsWithoutTouchingTheCurrentRoot) {
    QWidget context;
    auto name = rootFanActions(&context, entry("الله", WordCategory::name), {});
    // Set after entry() has run its lookup, so the value compared below is the one the tap found
    // and nothing from building the entry can replace it.
    search->currentRootText = std::optional<QString>(QStringLiteral("علم"));
    // Index 2 is the relations action in the four actions of a name: share, note, relations,
    // report.
    name[2].onTap();
    navtest::settle();
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>(QStringLiteral("علم")));
    EXPECT_EQ(nav->nav().currentName.peek(), QStringLiteral("/map"));
}

TEST_F(RootActionsTest, RelationsOfARootSetItAsTheCurrentRootAndOpenTheMaps) {
    QWidget context;
    auto root = rootFanActions(&context, entry("كتب"), {});
    search->currentRootText = std::optional<QString>(QStringLiteral("علم"));
    // Without export the list is add, share, note, relations, report, so relations moves from
    // index 4 to 3.
    root[3].onTap();  // no export without a handler
    navtest::settle();
    EXPECT_EQ(search->currentRootText.peek(), std::optional<QString>(QStringLiteral("كتب")));
    EXPECT_EQ(nav->nav().currentName.peek(), QStringLiteral("/map"));
}

TEST_F(RootActionsTest, TheMailLinkDecodesBackAndWithoutAMailAppTheAddressIsCopied) {
    // The text holds a space, an ampersand, a question mark and a line break, each of which would
    // cut or change the query if it went in unescaped.
    const QString source = QStringLiteral("لسان & العرب? ثم\nسطر");
    // The root starts with a space on purpose. The expected body has two spaces after the root's
    // label, one from the template and one from here, which shows that the value is passed on
    // untrimmed.
    const QUrl link = rootReportMailLink(QStringLiteral("support@tavrel.example"), source, QStringLiteral(" كتب"));
    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_EQ(link.path(), "support@tavrel.example");
    const QString raw = QString::fromLatin1(link.toEncoded());
    // In a mailto link a plus sign is a literal plus, not a space, so spaces have to be written as
    // %20 or the mail would show pluses between the words.
    EXPECT_TRUE(raw.contains("%20"));
    EXPECT_FALSE(raw.contains('+'));
    QString subject, body;
    // The query is split while still encoded. The ampersand inside the source is %26 at this
    // point, so only the real separators split it, and each value is decoded afterwards.
    for (const QString& pair : link.query(QUrl::FullyEncoded).split('&')) {
        const QString key = pair.section('=', 0, 0), value = pair.section('=', 1);
        const QString decoded = QUrl::fromPercentEncoding(value.toLatin1());
        if (key == "subject") subject = decoded;
        if (key == "body") body = decoded;
    }
    EXPECT_EQ(subject, QStringLiteral("إرسال ملاحظة"));
    EXPECT_EQ(body, QStringLiteral("السلام عليكم ورحمة الله وبركاته،\n\nأودّ إرسال ملاحظة عن:\n- الكتاب: ") + source +
                        QStringLiteral("\n- الجذر:  كتب\n\nوصف الملاحظة:\n"));
    // With an empty source and no root the two labels stay in the body with nothing after them;
    // the lines are not dropped.
    EXPECT_EQ(rootReportMailBody(QString(), std::nullopt),
              QStringLiteral("السلام عليكم ورحمة الله وبركاته،\n\nأودّ إرسال ملاحظة عن:\n- الكتاب: \n- الجذر: \n\nوصف الملاحظة:\n"));

    QList<QUrl> tried;
    // Records the link and reports that nothing opened it, which sends sendRootReport down its
    // clipboard path.
    launchRootReportMail() = [&tried](QUrl u) -> QCoro::Task<bool> {
        tried << u;
        co_return false;
    };
    // Puts a known other text in the clipboard, so that finding the address there later proves
    // that it was written by this call.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    testing_support::runTask(sendRootReport(source, QStringLiteral("كتب")));
    ASSERT_EQ(tried.size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rootReportContactAddress());
    const QStringList snacks = roots_testing::snackMessages(*nav);
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.first(), QStringLiteral("لا يوجد تطبيق بريد — تم نسخ العنوان ") + rootReportContactAddress());

    // The platform's own answer: a launcher that takes nothing is not a success.
    AppUtils::setExternalLauncher([](const QUrl&) { return false; });
    EXPECT_EQ(AppUtils::openUrl(link.toString(QUrl::FullyEncoded)), AppUtils::OpenResult::unopened);
    AppUtils::setExternalLauncher([](const QUrl&) { return true; });
    EXPECT_EQ(AppUtils::openUrl(link.toString(QUrl::FullyEncoded)), AppUtils::OpenResult::external);
    // The launcher is static and outlives the test, so the fake one is taken out again.
    AppUtils::setExternalLauncher({});
}

TEST_F(RootActionsTest, AddingSendsTheRootsAsTheServiceHasThemPlusTheNewOne) {
    // Another device added "علم" since this copy was loaded.
    heldGroups->groups.assignAll({GroupModel::fromJson(groupJson(7, {"رحم"}, "مجموعتي"))});
    // The held copy has one root and the service two. Sending the held copy plus the new root
    // would give "رحم", "كتب" and erase "علم"; reading the service's list first gives all three.
    serveGroups({groupJson(7, {"رحم", "علم"}, "مجموعتي")});
    // The reply has no body and the served list never gains "كتب", so the three roots found in the
    // held group afterwards can only come from the app updating its own copy.
    service.on("PATCH", "/v2/groups/7/roots", [](const FakeRequest&) { return FakeResponse::empty(204); });
    testing_support::runTask(addRootToExistingGroup(hubGroups().first(), "كتب"));
    const auto sent = service.requests("PATCH", "/v2/groups/7/roots");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].jsonObject().value("roots").toArray(), QJsonArray({"رحم", "علم", "كتب"}));
    const GroupModel after = hubGroups().first();
    EXPECT_EQ(after.roots, QStringList({"رحم", "علم", "كتب"}));
    // The count is a separate field from the roots, so it has to move along with them.
    EXPECT_EQ(after.rootsCount, 3);
    EXPECT_EQ(roots_testing::snackMessages(*nav), QStringList({"تمت إضافة الجذر إلى المجموعة بنجاح"}));

    // The group now contains "كتب", so the second call ends before sending: the PATCH count stays
    // at 1 and the user gets another message.
    testing_support::runTask(addRootToExistingGroup(after, "كتب"));
    EXPECT_EQ(service.count("PATCH", "/v2/groups/7/roots"), 1);
    EXPECT_EQ(roots_testing::snackMessages(*nav), QStringList({"الجذر موجود بالفعل في هذه المجموعة"}));

    // From here the same route refuses with a 500.
    service.on("PATCH", "/v2/groups/7/roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "refused"}}, 500);
    });
    // Puts both sides back to one root. The held list and the served list then agree on "رحم", and
    // a "قرأ" in the final check could only be a change kept in spite of the refusal.
    GroupModel other = after.copyWith({"رحم"}, 1);
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي")});
    heldGroups->groups.assignAll({other});
    testing_support::runTask(addRootToExistingGroup(other, "قرأ"));
    EXPECT_EQ(hubGroups().first().roots, QStringList({"رحم"}));
}

TEST_F(RootActionsTest, WhichGroupsCanTakeRoots) {
    // A group needs an id and either no type, whatever its type id is, or the type "surah" without
    // a type id. With type id 2 the surah group is refused, and so are "dynamic" and a group
    // without an id.
    const struct {
        std::optional<qint64> id;
        std::optional<QString> type;
        std::optional<qint64> typeId;
        bool can;
    } cases[] = {{1, std::nullopt, 3, true},          {1, QStringLiteral("surah"), std::nullopt, true},
                 {1, QStringLiteral("surah"), 2, false}, {1, QStringLiteral("dynamic"), std::nullopt, false},
                 {std::nullopt, std::nullopt, std::nullopt, false}};
    for (const auto& c : cases) {
        GroupModel g;
        g.id = c.id;
        g.type = c.type;
        g.typeId = c.typeId;
        EXPECT_EQ(canAddRootToGroup(g), c.can);
    }
}

TEST_F(RootActionsTest, AGuestGetsTheSignInSheetNeverThePicker) {
    signOut();
    // The session in SetUp may already have fetched the list, so the check compares against the
    // count at this point instead of zero.
    const int fetched = service.count("GET", "/v2/groups/with-stats");
    openAddRootToGroup(QStringLiteral("كتب"));
    navtest::settle();
    // Some sheet must be open and it must not be the picker; the text below tells that it is the
    // one asking for a sign-in.
    EXPECT_TRUE(isAppSheetOpen());
    EXPECT_FALSE(nav->findChild<AddRootToGroupSheet*>());
    EXPECT_TRUE(sheetTexts().contains(QStringLiteral("سجّل الدخول لإنشاء المجموعات")));
    EXPECT_EQ(service.count("GET", "/v2/groups/with-stats"), fetched);
}

// The name's add button lives in the domain kit; the picker behind it is the one the groups
// feature registers at start-up.
TEST_F(RootActionsTest, TheNamesAddButtonOpensThePickerTheGroupsRegistered) {
    // SetUp left the held list empty, so the title checked below can appear only if the groups are
    // fetched after this line.
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي")});
    auto& r = platform::Registry::instance();
    registerGroupPorts(r);
    RootNameWidget::Options o;
    o.text = QStringLiteral("كتب");
    o.showAddToGroup = true;
    RootNameWidget name(o);
    name.resize(320, 60);
    name.show();
    // The button is clicked through simulated user input, which needs a window that is really
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&name));
    ASSERT_TRUE(name.addToGroupButton());
    testing_support::userClick(name.addToGroupButton());
    // The name is a window of its own, but the picker opens inside the navigator, so it is looked
    // for there.
    testing_support::FakeService::waitUntil([this] {
        auto* picker = nav->findChild<AddRootToGroupSheet*>();
        return picker && !picker->showsSpinner();
    });
    auto* picker = nav->findChild<AddRootToGroupSheet*>();
    ASSERT_TRUE(picker);
    QStringList titles;
    for (GroupPickRow* row : picker->rows()) titles << row->title();
    EXPECT_TRUE(titles.contains(QStringLiteral("مجموعتي")));
    EXPECT_FALSE(sheetTexts().contains(QStringLiteral("سجّل الدخول لإنشاء المجموعات")));
    closeAppSheet(picker);
    navtest::settle();
    testing_support::FakeService::waitUntil([this] { return !nav->findChild<AddRootToGroupSheet*>(); });
    // The shared TearDown doesn't remove these two ports, so the test that registered them does.
    r.remove<AddRootToGroupPort>({}, true);
    r.remove<UserGroupsLensPort>({}, true);
}

TEST_F(RootActionsTest, PickerListsGroupsAndANewGroupStartsWithTheRoot) {
    // One group for each outcome: the first can take the root, the second already has it and is
    // listed but disabled, and the surah group with a type id is left out, so three groups give
    // two rows.
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي"), groupJson(8, {"كتب", "علم"}, "كلمات الصلاة"),
                 QJsonObject{{"id", 9}, {"name", "سورة البقرة"}, {"type", "surah"}, {"type_id", 2}, {"roots", QJsonArray{}}}});
    showAddRootToGroupPickerSheet(QStringLiteral("كتب"));
    testing_support::FakeService::waitUntil([this] { return nav->findChild<AddRootToGroupSheet*>() != nullptr; });
    navtest::settle();
    auto* picker = nav->findChild<AddRootToGroupSheet*>();
    ASSERT_TRUE(picker);
    const auto rows = picker->rows();
    ASSERT_EQ(rows.size(), 2);  // the surah group cannot take roots
    EXPECT_EQ(rows[0]->subtitle(), QStringLiteral("جذر واحد"));
    EXPECT_TRUE(rows[0]->isEnabled());
    EXPECT_EQ(rows[1]->subtitle(), QStringLiteral("الجذر موجود في المجموعة"));
    EXPECT_FALSE(rows[1]->isEnabled());
    // As a bottom sheet on a phone and as a dialog on a desk.
    closeAppSheet(picker);
    navtest::settle();
    for (int width : {390, 1100}) {
        nav->resize(width, 760);
        navtest::settle();
        showAddRootToGroupPickerSheet(QStringLiteral("كتب"));
        testing_support::FakeService::waitUntil([this] { return nav->findChild<AddRootToGroupSheet*>() != nullptr; });
        for (bool dark : {false, true}) {
            // The theme changes while the sheet stays open, so both pictures show the same sheet.
            // The fixture sets the theme transition to 0 ms, so settling is enough to reach the
            // final colours.
            AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
            navtest::settle();
            testing_support::saveShot(nav->grab().toImage(),
                                      QStringLiteral("group_sheet_%1_%2.png").arg(width).arg(dark ? "dark" : "light"));
        }
        // Looked up again because the earlier pointer belonged to a sheet that has been closed.
        picker = nav->findChild<AddRootToGroupSheet*>();
        ASSERT_TRUE(picker);
        // Only the phone sheet is closed. The one at 1100 stays open for the create row clicked
        // after the loop.
        if (width == 390) {
            closeAppSheet(picker);
            navtest::settle();
            testing_support::FakeService::waitUntil([this] { return !nav->findChild<AddRootToGroupSheet*>(); });
        }
    }
    ASSERT_TRUE(picker->createRow());
    picker->createRow()->click();
    navtest::settle();
    ASSERT_EQ(sheet->opened.size(), 1);
    EXPECT_EQ(sheet->opened[0], QStringList({"كتب"}));
    // The picker must be gone once the group sheet has been opened, so that the two don't stack.
    EXPECT_FALSE(nav->findChild<AddRootToGroupSheet*>());
    // The message follows the fake sheet's answer of true through a coroutine, so it may come a
    // little after the click.
    testing_support::FakeService::waitUntil([this] { return nav->nav().isSnackBarOpen(); });
    EXPECT_TRUE(roots_testing::snackMessages(*nav).contains(QStringLiteral("تم إنشاء المجموعة وإضافة الجذر بنجاح")));
}

// On a phone the picker is a bottom sheet that opens at 45 % and is dragged between 30 % and 85 %;
// on a desk a dialog without a handle. Opened from a review it takes the revision colours.
TEST_F(RootActionsTest, ThePickerIsADraggableBottomSheetAndKeepsTheReviewLook) {
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي")});
    // The revision colours depend on brightness, so the reference is taken for the theme in use at
    // this moment.
    const QColor revision = RevisionTheme::forBrightness(AppTheme::instance().current().colorScheme.brightness).colorScheme.primary;
    for (const int width : {390, 1100}) {
        for (const bool review : {false, true}) {
            nav->resize(width, 760);
            navtest::settle();
            showAddRootToGroupPickerSheet(QStringLiteral("كتب"), review);
            testing_support::FakeService::waitUntil([this] { return nav->findChild<AddRootToGroupSheet*>() != nullptr; });
            navtest::settle();
            auto* picker = nav->findChild<AddRootToGroupSheet*>();
            ASSERT_TRUE(picker);
            const std::string where = std::to_string(width) + (review ? " review" : "");
            // Compares the match with the flag, so it fails both when a review lacks the revision
            // colour and when an ordinary opening has it.
            EXPECT_EQ(AppTheme::of(picker).colorScheme.primary == revision, review) << where;
            if (width == 390) {
                ASSERT_TRUE(picker->draggable()) << where;
                EXPECT_DOUBLE_EQ(picker->draggable()->extent(), 0.45);
                EXPECT_DOUBLE_EQ(picker->draggable()->minExtent(), 0.30);
                EXPECT_DOUBLE_EQ(picker->draggable()->maxExtent(), 0.85);
                auto* handle = picker->findChild<SheetGrabber*>();
                ASSERT_TRUE(handle && handle->isVisible());
                // The way from 0.45 to 0.85 is 0.40 of the page, about 304 of its 760 pixels.
                // Dragging up by 600 overshoots that, so the extent has to stop at exactly 0.85.
                testing_support::userDrag(handle, handle->rect().center(), handle->rect().center() - QPoint(0, 600));
                EXPECT_DOUBLE_EQ(picker->draggable()->extent(), 0.85);
            } else {
                EXPECT_FALSE(picker->draggable()) << where;
                auto* handle = picker->findChild<SheetGrabber*>();
                // A dialog may have no handle or a hidden one; either is accepted.
                EXPECT_TRUE(!handle || !handle->isVisible()) << where;
            }
            closeAppSheet(picker);
            navtest::settle();
            testing_support::FakeService::waitUntil([this] { return !nav->findChild<AddRootToGroupSheet*>(); });
        }
    }
}

TEST_F(RootActionsTest, PickerWithoutGroupsAndWhileTheyLoad) {
    // Setting the flag by hand keeps the picker in its waiting state for as long as the test
    // needs, without a slow reply.
    heldGroups->isLoadingGroups = true;
    showAddRootToGroupPickerSheet(QStringLiteral("كتب"));
    navtest::settle();
    auto* picker = nav->findChild<AddRootToGroupSheet*>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->showsSpinner());
    heldGroups->isLoadingGroups = false;
    navtest::settle();
    EXPECT_FALSE(picker->showsSpinner());
    EXPECT_TRUE(picker->rows().isEmpty());
    // With no groups to list, the row for creating one must still be there, as it is the only way
    // on from an empty picker.
    EXPECT_TRUE(picker->createRow());
    for (bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
        testing_support::saveShot(nav->grab().toImage(), QStringLiteral("group_sheet_empty_480_%1.png").arg(dark ? "dark" : "light"));
    }
}

TEST_F(RootActionsTest, TheNextUserSeesOnlyTheirOwnGroupsAndAddsToTheirOwn) {
    // The first user.
    serveGroups({groupJson(7, {"رحم"}, "مجموعة الأول")});
    testing_support::runTask(heldGroups->loadGroups());
    EXPECT_EQ(pickerTitles(), QStringList{"مجموعة الأول"});
    // Signed out, then another user signs in.
    signOut();
    // Checked right after the sign-out with no settling between, so the list has to be emptied by
    // the sign-out itself.
    EXPECT_TRUE(hubGroups().isEmpty());
    // The new answer is in place before the sign-in, so no load for the second user can receive
    // the first user's group.
    serveGroups({groupJson(21, {"علم"}, "مجموعة الثاني", kSecondUser)});
    signIn(kSecondUser);
    EXPECT_EQ(pickerTitles(), QStringList{"مجموعة الثاني"});
    // The wildcard answers for both groups. A request sent to group 7 by mistake would succeed and
    // be counted, so the zero below means that none was made.
    service.on("PATCH", "/v2/groups/*", [](const FakeRequest&) { return FakeResponse::empty(204); });
    const GroupModel mine = heldGroups->userGroups().first();
    testing_support::runTask(addRootToExistingGroup(mine, "كتب"));
    EXPECT_EQ(service.count("PATCH", "/v2/groups/21/roots"), 1);
    EXPECT_EQ(service.count("PATCH", "/v2/groups/7/roots"), 0);

    // A list still on its way at a sign-out is dropped.
    QCoro::Task<> fetching = heldGroups->loadGroups();
    signOut();
    testing_support::runTask(std::move(fetching));
    // The service still serves group 21, so keeping the late answer would leave one group here.
    EXPECT_TRUE(hubGroups().isEmpty());
    // Dropping the answer must still clear the loading flag, or a picker opened later would keep
    // its spinner.
    EXPECT_FALSE(heldGroups->isLoadingGroups.peek());
}

TEST_F(RootActionsTest, ThePickerListsTheToolsHubsGroupsAsTheyChange) {
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي"), groupJson(8, {"علم"}, "للحذف")});
    testing_support::runTask(heldGroups->loadGroups());
    EXPECT_EQ(pickerTitles(), QStringList({"مجموعتي", "للحذف"}));
    // The group screens deleted one and fetched the list again: the picker shows what they show.
    serveGroups({groupJson(7, {"رحم"}, "مجموعتي")});
    testing_support::runTask(heldGroups->loadGroups());
    EXPECT_EQ(pickerTitles(), QStringList({"مجموعتي"}));
    // Adding a root shows at once in the hub's copy.
    service.on("PATCH", "/v2/groups/7/roots", [](const FakeRequest&) { return FakeResponse::empty(204); });
    // The served list still has only "رحم" for this group, so "كتب" below shows that the held copy
    // was changed without waiting for a new fetch.
    testing_support::runTask(addRootToExistingGroup(heldGroups->userGroups().first(), "كتب"));
    EXPECT_EQ(heldGroups->userGroups().first().roots, QStringList({"رحم", "كتب"}));
}
