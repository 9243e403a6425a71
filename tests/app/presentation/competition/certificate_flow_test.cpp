// The certificate flow against the fake service: the pre-fill from the latest certificate, the
// holder sheet's validation, the request's body in the service's key order with each consent in
// its own key, the order of what follows, the image fetched by its id as one path segment, and
// the viewer's save and share with their failure texts.
#include "app/data/services/achievements.service.h"
#include "app/infrastructure/services/gallery.service.h"
#include "app/infrastructure/services/share.service.h"
#include "app/presentation/competition/competition.open.h"
#include "app/presentation/competition/certificate_viewer.screen.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/competition/widgets/license_profile.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/competition/competition_fixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace competition_testing;

namespace {

// Paints a small document page and returns it as encoded PNG bytes, so tests can serve, save and
// compare a real image without a file on disk.
QByteArray pngOf(QSize size, QColor color = QColor(0xF7, 0xF3, 0xEA)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    // A page with a frame, a band and lines, so that a zoomed view has something to show.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each length below is a multiple of this unit, one hundredth of the width, so the page looks
    // alike at any size. At 248 pixels wide it is 2.48, at 1240 it is 12.4.
    const double u = size.width() / 100.0;
    p.setPen(QPen(QColor(0xE6, 0x51, 0x00), u));
    p.drawRect(QRectF(5 * u, 5 * u, size.width() - 10 * u, size.height() - 10 * u));
    p.fillRect(QRectF(5 * u, 5 * u, size.width() - 10 * u, 3 * u), QColor(0x43, 0x63, 0xD8));
    QFont f;
    f.setPixelSize(int(6 * u));
    p.setFont(f);
    p.setPen(QColor(0x1B, 0x33, 0x50));
    p.drawText(QRectF(0, 20 * u, size.width(), 10 * u), Qt::AlignCenter, QStringLiteral("شهادة إتمام"));
    for (int i = 0; i < 8; ++i) p.fillRect(QRectF(15 * u, (45 + i * 9) * u, 70 * u, 1.2 * u), QColor(0x1B, 0x33, 0x50, 90));
    // Painting has to be over before the image is encoded below.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which must therefore outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stands in for the photo gallery: it holds what was saved, counts how often access was asked for,
// and refuses or fails as a test tells it to. Its coroutines never suspend, so a call finishes at
// once.
class FakeGallery final : public GalleryService {
public:
    bool granted = true;
    bool grantOnAsk = false;
    // While this holds a kind, saveImage throws before recording anything, so a failed save leaves
    // the saved list as it was. It stays set until a test changes it.
    std::optional<GalleryFailureKind> fail;
    QList<QPair<QString, QByteArray>> saved;
    int asked = 0;
    QCoro::Task<bool> hasAccess() override { co_return granted; }
    QCoro::Task<bool> requestAccess() override {
        ++asked;
        if (grantOnAsk) granted = true;
        co_return granted;
    }
    QCoro::Task<> saveImage(QByteArray bytes, QString name) override {
        if (fail) throw GalleryFailure(*fail, QStringLiteral("refused"));
        saved.append({name, bytes});
        co_return;
    }
};

// Keeps the path list of each file share, one entry per call, and answers with a fixed word for
// the way of sharing. "reveal" goes with the message that names the folder in the sharing test.
class FakeShare final : public ShareService {
public:
    QList<QStringList> files;
    QCoro::Task<QString> shareText(QString) override { co_return QStringLiteral("clipboard"); }
    QCoro::Task<QString> shareFiles(QStringList paths, QString) override {
        files << paths;
        co_return QStringLiteral("reveal");
    }
};

// Adds the two fake services and the certificate routes to the competition fixture. The routes
// read the members at the time of a request, so a test can still change issueFails, issuedId, png
// or competitionJson after SetUp.
class CertificateTest : public CompetitionTest {
protected:
    void SetUp() override {
        CompetitionTest::SetUp();
        gallery = std::make_shared<FakeGallery>();
        // The registry and the fixture share one object: the app finds it by its interface, while
        // the test keeps the concrete type to set its switches and read its records.
        platform::Registry::instance().put<GalleryService>(std::static_pointer_cast<GalleryService>(gallery));
        share = std::make_shared<FakeShare>();
        platform::Registry::instance().put<ShareService>(std::static_pointer_cast<ShareService>(share));
        service.on("POST", "/v2/certificates", [this](const FakeRequest& req) {
            if (issueFails) return FakeResponse::json(QJsonObject{{"message", "تعذر الإصدار"}}, 500);
            const QJsonObject body = req.jsonObject();
            // After an issue the competition shows the certificate.
            QJsonArray list = competitionJson.value("topics").toArray();
            // Qt's JSON containers are values, so the changed topic has to be written back into
            // the list, and the list into competitionJson, or the next load would lack the
            // certificate. It is put on the first topic whichever attempt was sent, so at least
            // one topic must be there.
            QJsonObject t = list[0].toObject();
            // Both choices are false here whatever the request said. A test of the consents has to
            // look at the request's body, not at the reloaded certificate.
            t.insert("certificate", certificate(issuedId, body.value("name").toString(), "2026-05-01T10:00:00Z", false, false));
            list[0] = t;
            competitionJson.insert("topics", list);
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"id", issuedId}, {"name", body.value("name")}}}});
        });
        service.on("GET", "/v2/certificates/*", [this](const FakeRequest& req) {
            // Only a path ending in /png gets the image. A request for the bare certificate gets a
            // 404, so a wrong path cannot pass unnoticed.
            if (!req.rawPath.endsWith("/png")) return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
            return FakeResponse::text(png, 200, "image/png");
        });
        png = pngOf(QSize(248, 351));
    }
    // Finds the sheet among all the widgets of the application, since the flow opens it itself and
    // hands out no pointer. Hidden ones are skipped, so a sheet that was closed but not yet
    // deleted does not count; null means that none is showing.
    LicenseProfileSheet* sheet() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* s = qobject_cast<LicenseProfileSheet*>(w); s && s->isVisible()) return s;
        return nullptr;
    }
    // Works like sheet(), and also serves as the condition to wait on, as null turns into a
    // pointer once the viewer is visible.
    CertificateViewerScreen* viewer() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<CertificateViewerScreen*>(w); v && v->isVisible()) return v;
        return nullptr;
    }
    // The route names from the bottom up, so the last one is the screen on top.
    QStringList stack() {
        QStringList out;
        for (const platform::Route& r : root->nav().stack()) out << r.name;
        return out;
    }
    std::shared_ptr<FakeGallery> gallery;
    std::shared_ptr<FakeShare> share;
    QByteArray png;
    QString issuedId = QStringLiteral("c-900");
    bool issueFails = false;
};

// Two levels tell two things apart: an empty outer value means the flow is still running, and a
// set outer value with an empty inner one means it ended without a certificate.
struct FlowResult {
    std::optional<std::optional<CompetitionCertificate>> value;
};
// Starts the flow and returns at its first suspension, so the test can work the sheet in the
// meantime; a QCoro task runs on even when the caller drops it. The result is shared by value,
// which keeps it alive for as long as the coroutine may write to it.
QCoro::Task<> runFlow(qint64 attempt, std::shared_ptr<FlowResult> out) { out->value = co_await runGetCertificateFlow(attempt); }

TEST_F(CertificateTest, TheLatestDatedCertificatePrefillsAndAnUndatedOneNeverReplacesIt) {
    // A later certificate replaces the earlier choice only with a strictly later date: 17:00 beats
    // 08:00 on the same day, while two equal dates or two missing ones keep the first. A dated one
    // beats an undated one in either position.
    const struct {
        std::optional<QString> first, second;
        const char* expected;
    } cases[] = {{QStringLiteral("2026-01-02T08:00:00Z"), QStringLiteral("2026-01-02T17:00:00Z"), "الثانية"},
                 {std::nullopt, std::nullopt, "الأولى"},
                 {QStringLiteral("2026-01-02T08:00:00Z"), std::nullopt, "الأولى"},
                 {std::nullopt, QStringLiteral("2026-01-02T08:00:00Z"), "الثانية"},
                 {QStringLiteral("2026-01-02T08:00:00Z"), QStringLiteral("2026-01-02T08:00:00Z"), "الأولى"}};
    for (const auto& c : cases) {
        const QJsonArray list{topicJson(1, "أ", 5, 5, 90, certificate("1", "الأولى", c.first, true, false)),
                              topicJson(2, "ب", 5, 5, 90, certificate("2", "الثانية", c.second, false, true))};
        const CompetitionModel m = CompetitionModel::fromJson(QJsonObject{{"topics", list}});
        ASSERT_TRUE(latestIssuedCertificate(m));
        EXPECT_EQ(latestIssuedCertificate(m)->name, QString::fromUtf8(c.expected));
    }
    // Without an argument the function looks at the competition currently held, not at a model
    // passed in.
    EXPECT_FALSE(latestIssuedCertificate());  // no competition held
    holdCompetition({topicJson(3, "ج", 2, 2, 85, certificate("77", "هند", "2026-01-01", true, false)), topicJson(4, "د", 1, 2)});
    EXPECT_EQ(certificateForTopic(3)->id, "77");
    // Topic 4 exists but has no certificate, and topic 99 does not exist. Both give an empty
    // result.
    EXPECT_FALSE(certificateForTopic(4));
    EXPECT_FALSE(certificateForTopic(99));
}

TEST_F(CertificateTest, TheFlowSendsTheTrimmedNameAndEachConsentInItsKeyThenReloadsConfirmsAndOpensTheViewer) {
    // The only certificate is on the second topic, so the pre-fill must come from a search over
    // all topics and not from the first one.
    holdCompetition({topicJson(3, "ج", 2, 2, 85), topicJson(4, "د", 2, 2, 90, certificate("77", "هند علي", "2026-01-01", true, false))});
    auto out = std::make_shared<FlowResult>();
    runFlow(585, out);
    navtest::settle();
    LicenseProfileSheet* s = sheet();
    ASSERT_TRUE(s);
    // The pre-fill: the name and the two choices of the certificate held.
    EXPECT_EQ(s->nameField()->text(), "هند علي");
    // The certificate's flags are true and then false: the first one sets the contact switch, the
    // second one the name switch. As they differ, swapping them would fail here.
    EXPECT_FALSE(s->shareNameSwitch()->isChecked());
    EXPECT_TRUE(s->allowContactSwitch()->isChecked());
    // Spaces only: the button is off and submitting shows the error.
    s->nameField()->edit()->setText("   ");
    EXPECT_FALSE(s->submitButton()->isEnabled());
    // A disabled button takes no clicks, so the Return key is the way left to submit a blank name
    // and reach the error text.
    QTest::keyClick(s->nameField()->edit(), Qt::Key_Return);
    navtest::settle();
    EXPECT_EQ(s->nameField()->error(), "يرجى إدخال الاسم");
    // The same pointer shows that the refused submit left the sheet open and did not replace it.
    EXPECT_EQ(sheet(), s);
    s->nameField()->edit()->setText("  سارة أحمد  ");
    EXPECT_TRUE(s->submitButton()->isEnabled());
    // Both switches are turned to the opposite of their pre-filled state, so the body must carry
    // what the user chose and not what the old certificate said.
    QTest::mouseClick(s->shareNameSwitch(), Qt::LeftButton);    // on
    QTest::mouseClick(s->allowContactSwitch(), Qt::LeftButton);  // off
    QTest::mouseClick(s->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return viewer() != nullptr; }));
    navtest::settle();
    // The confirmation came before the viewer opened over it.
    EXPECT_TRUE(snackMessages().contains("تم إصدار شهادتك بنجاح"));
    const QList<FakeRequest> issued = service.requests("POST", "/v2/certificates");
    ASSERT_EQ(issued.size(), 1);
    // Compared as raw text because the order of the keys matters here, and a parsed QJsonObject
    // would not keep it. The name has lost its outer spaces but not the one inside.
    EXPECT_EQ(issued[0].body, R"({"attemptId":585,"name":"سارة أحمد","receive_news":false,"publish_achievements":true})");
    // The order: the competition again, the confirmation, then the image for the viewer.
    QStringList order;
    // The prefix lets through both competitions and certificates and drops other traffic. Cutting
    // the list at the POST then removes the loads made before the issue.
    for (const FakeRequest& r : service.requests())
        if (r.rawPath.startsWith("/v2/c")) order << QString::fromLatin1(r.method + " " + r.rawPath);
    EXPECT_EQ(order.mid(order.indexOf("POST /v2/certificates")),
              (QStringList{"POST /v2/certificates", "GET /v2/competitions", "GET /v2/certificates/c-900/png"}));
    // The held competition shows the new id only because it was loaded again after the POST.
    EXPECT_EQ(competitions->competition.peek()->topics[0].certificate->id, "c-900");
    EXPECT_EQ(stack().last(), "/certificate");
    // The viewer is closed before the wait for the result, so that a flow still waiting on it can
    // finish.
    root->nav().pop();
    navtest::settle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return out->value.has_value(); }));
    // The outer value was checked by the wait; this checks the inner one, that a certificate
    // really came back.
    ASSERT_TRUE(*out->value);
    EXPECT_EQ((*out->value)->id, "c-900");
}

TEST_F(CertificateTest, BothConsentsOffAreSentAsFalseAndADismissedSheetSendsNothing) {
    holdCompetition({topicJson(3, "ج", 2, 2, 85)});
    auto out = std::make_shared<FlowResult>();
    runFlow(585, out);
    navtest::settle();
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->nameField()->text().isEmpty());
    // Dismisses the sheet without submitting. The flow must still end, with an empty inner value,
    // and without a request or a message.
    root->nav().maybePop();
    navtest::settle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return out->value.has_value(); }));
    EXPECT_FALSE(*out->value);
    EXPECT_EQ(service.count("POST", "/v2/certificates"), 0);
    EXPECT_TRUE(snackMessages().isEmpty());
    // A new result object is needed, as the first one already has a value and would end a wait at
    // once.
    auto again = std::make_shared<FlowResult>();
    runFlow(585, again);
    navtest::settle();
    sheet()->nameField()->edit()->setText("علي");
    sheet()->submit();
    ASSERT_TRUE(FakeService::waitUntil([&] { return viewer() != nullptr; }));
    const QJsonObject body = service.requests("POST", "/v2/certificates")[0].jsonObject();
    // The default of true makes a missing key fail too, so a consent that is off has to be sent as
    // an explicit false.
    EXPECT_FALSE(body.value("receive_news").toBool(true));
    EXPECT_FALSE(body.value("publish_achievements").toBool(true));
}

TEST_F(CertificateTest, AnIssuedCertificateAlsoRefreshesTheBadgesCountOfCertificates) {
    auth->signIn();
    // The service gets a plain pointer to the fixture's auth, so auth has to outlive it.
    auto sources = std::make_shared<AchievementSourcesService>(platform::tryFind<RootIndexService>(), auth.get());
    platform::Registry::instance().put<AchievementSourcesService>(sources);
    holdCompetition({topicJson(3, "ج", 2, 2, 85)});
    auto out = std::make_shared<FlowResult>();
    runFlow(585, out);
    navtest::settle();
    ASSERT_TRUE(sheet());
    sheet()->nameField()->edit()->setText("علي");
    // Counted before submitting, so that neither of the two loads that follow is part of the
    // baseline. With a count of 1 here, the last check needs 3.
    const int before = service.count("GET", "/v2/competitions");
    sheet()->submit();
    ASSERT_TRUE(FakeService::waitUntil([&] { return viewer() != nullptr; }));
    // The competition service's reload, then the badges' own count.
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/competitions") >= before + 2; }));
}

TEST_F(CertificateTest, AFailedIssueShowsItsMessageAndEndsWithNothing) {
    holdCompetition({topicJson(3, "ج", 2, 2, 85)});
    // The POST route reads this flag when the request arrives, so setting it after SetUp is
    // enough.
    issueFails = true;
    auto out = std::make_shared<FlowResult>();
    runFlow(585, out);
    navtest::settle();
    sheet()->nameField()->edit()->setText("علي");
    sheet()->submit();
    const int loadsBefore = service.count("GET", "/v2/competitions");
    ASSERT_TRUE(FakeService::waitUntil([&] { return out->value.has_value(); }));
    EXPECT_FALSE(*out->value);
    EXPECT_FALSE(snackMessages().isEmpty());
    EXPECT_EQ(service.count("GET", "/v2/competitions"), loadsBefore);  // no reload after a failure
    // Only the main screen is left: the sheet has closed and no viewer was opened.
    EXPECT_EQ(stack(), QStringList{"/main"});
}

TEST_F(CertificateTest, TheCertificateIdGoesIntoThePathAsOneEncodedSegmentAndDotsFailBeforeSending) {
    // The task is kept in a variable and not run to its end, because the test has to look at the
    // viewer while it is open.
    QCoro::Task<> opening = openCertificateViewer(CompetitionCertificate{QStringLiteral("a/../b"), {}, {}, false, false});
    ASSERT_TRUE(FakeService::waitUntil([&] { return viewer() != nullptr; }));
    navtest::settle();
    bool found = false;
    for (const FakeRequest& r : service.requests())
        if (r.method == "GET" && r.rawPath.startsWith("/v2/certificates/")) {
            // The slashes within the id become %2F, so a/../b stays one segment and cannot climb
            // to another path. The dots stay as they are, being harmless between encoded slashes.
            EXPECT_EQ(r.rawPath, "/v2/certificates/a%2F..%2Fb/png");
            found = true;
        }
    EXPECT_TRUE(found);
    root->nav().pop();
    navtest::settle();
    // Forgets the request made above, so the check at the end sees only what the dot ids and the
    // empty id caused.
    service.clearRequests();
    // Percent-encoding leaves dots alone, and a segment of just one or two dots means the current
    // or the parent folder in a URL. Such an id has to fail with a message, not be sent.
    for (const char* id : {".", ".."}) {
        runTask(openCertificateViewer(CompetitionCertificate{QString::fromLatin1(id), {}, {}, false, false}));
        navtest::settle();
        EXPECT_FALSE(snackMessages().isEmpty()) << id;
    }
    runTask(openCertificateViewer(CompetitionCertificate{}));  // no id: nothing at all
    for (const FakeRequest& r : service.requests()) EXPECT_FALSE(r.rawPath.startsWith("/v2/certificates")) << r.rawPath.constData();
    EXPECT_EQ(stack(), QStringList{"/main"});
}

TEST_F(CertificateTest, FileNamesKeepOnlyPlainIdsAndHashTheRest) {
    EXPECT_EQ(certificateBaseName("42"), "tavrel_certificate_42");
    EXPECT_EQ(certificateBaseName("c-7_x"), "tavrel_certificate_c-7_x");
    // Ids with a slash, dots, a space or Arabic letters, and an empty one, all give sixteen
    // lowercase hex digits after the prefix. The pattern is anchored at both ends, so nothing of
    // the raw id can be left over.
    for (const char* id : {"a/../b", "..", "", "x y", "شهادة"}) {
        const QString name = certificateBaseName(QString::fromUtf8(id));
        EXPECT_TRUE(QRegularExpression("^tavrel_certificate_[0-9a-f]{16}$").match(name).hasMatch()) << name.toStdString();
    }
    // Different ids must give different names, or one certificate would overwrite another's file.
    EXPECT_NE(certificateBaseName("a/b"), certificateBaseName("a/c"));
}

TEST_F(CertificateTest, SavingReportsRefusalFullDiskAndOtherFailuresAndSharingWritesOneOwnerOnlyFile) {
    auto* v = new CertificateViewerScreen(CompetitionCertificate{QStringLiteral("7"), {}, {}, false, false}, png);
    // The screen is built without a parent and never pushed on the navigator, so the test has to
    // delete it; the pointer does so even when an ASSERT returns early.
    std::unique_ptr<QWidget> owner(v);
    runTask(v->save());
    ASSERT_EQ(gallery->saved.size(), 1);
    EXPECT_EQ(gallery->saved[0].first, "tavrel_certificate_7");
    EXPECT_EQ(gallery->saved[0].second, png);
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ الشهادة في معرض الصور"});
    // Access is now refused, and asking does not change that as grantOnAsk is off. The save has to
    // ask once, show the refusal and leave the saved list at one entry.
    gallery->granted = false;
    runTask(v->save());
    EXPECT_EQ(gallery->asked, 1);
    EXPECT_EQ(snackMessages(), QStringList{"يلزم السماح بالوصول إلى الصور لحفظ الشهادة"});
    EXPECT_EQ(gallery->saved.size(), 1);
    // Access is given back so that the next failures come from saveImage itself and not from the
    // check before it.
    gallery->granted = true;
    const struct {
        GalleryFailureKind kind;
        const char* text;
    } failures[] = {{GalleryFailureKind::accessDenied, "يلزم السماح بالوصول إلى الصور لحفظ الشهادة"},
                    {GalleryFailureKind::notEnoughSpace, "لا توجد مساحة كافية لحفظ الشهادة"},
                    {GalleryFailureKind::other, "تعذّر حفظ الشهادة، حاول مرة أخرى"}};
    for (const auto& f : failures) {
        gallery->fail = f.kind;
        runTask(v->save());
        // Exactly one message is expected each time, so one from an earlier round must not show up
        // again.
        EXPECT_EQ(snackMessages(), QStringList{QString::fromUtf8(f.text)});
    }
    // The gallery is still set to fail at this point, yet sharing works, because it writes its own
    // file and does not save to the gallery.
    const QString first = runTask(v->share());
    ASSERT_FALSE(first.isEmpty());
    // Shown in its folder: the user is told which.
    const QStringList told{QStringLiteral("حُفظت الشهادة في ") + app::AppUtils::leftToRightRun(QDir::toNativeSeparators(QFileInfo(first).path()))};
    EXPECT_EQ(snackMessages(), told);
    EXPECT_TRUE(first.endsWith("/tavrel-share/tavrel_certificate_7.png"));
    EXPECT_TRUE(first.startsWith(QStandardPaths::writableLocation(QStandardPaths::TempLocation)));
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    // This looks at the folder that holds the file, not at the file: other users may neither read
    // nor write it, and the group may not read it.
    EXPECT_EQ(QFileInfo(QFileInfo(first).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup), 0);
    const QString second = runTask(v->share());
    // A second share uses the same path again, so repeated shares do not pile up files.
    EXPECT_EQ(second, first);
    EXPECT_EQ(share->files, (QList<QStringList>{{first}, {first}}));
    EXPECT_EQ(snackMessages(), told);
}

TEST_F(CertificateTest, TheChannelGalleryTellsARefusalAndAFullDiskApart) {
    EXPECT_EQ(ChannelGalleryService::kindOf("accessDenied"), GalleryFailureKind::accessDenied);
    EXPECT_EQ(ChannelGalleryService::kindOf("noSpace"), GalleryFailureKind::notEnoughSpace);
    EXPECT_EQ(ChannelGalleryService::kindOf("other"), GalleryFailureKind::other);
    // A code that is neither of the two known ones falls back to the general failure, as the word
    // "other" does.
    EXPECT_EQ(ChannelGalleryService::kindOf(""), GalleryFailureKind::other);
}

TEST_F(CertificateTest, TheViewerZoomsUpToFiveTimesAboutThePointerAndPansWithinTheImage) {
    root->resize(480, 800);
    const QByteArray big = pngOf(QSize(1240, 1754));
    platform::Page page;
    page.name = "/certificate";
    CertificateViewerScreen* v = nullptr;
    // The navigator builds the screen through this function, which also stores the pointer for the
    // test. It is null until the page has been pushed, so v may only be used after that.
    page.screen = [&] { return v = new CertificateViewerScreen(CompetitionCertificate{QStringLiteral("7"), {}, {}, false, false}, big); };
    navtest::resultOf(root->nav().pushPage(page));
    navtest::settle();
    CertificateImageView* view = v->imageView();
    const QRectF fit = view->imageRect();
    EXPECT_NEAR(fit.center().x(), view->width() / 2.0, 1);
    view->setZoom(9);
    // The 9 asked for is cut to the limit of 5.
    EXPECT_DOUBLE_EQ(view->zoom(), 5);
    // A drag far beyond the image must stop at its edge. The left and top edges may not move
    // inside the view, apart from half a pixel for rounding, so no empty strip appears.
    view->panBy(QPointF(100000, 100000));
    const QRectF r = view->imageRect();
    EXPECT_LE(r.left(), 0.5);
    EXPECT_LE(r.top(), 0.5);
    view->resetView();
    EXPECT_DOUBLE_EQ(view->zoom(), 1);
    // Key events go to the view under focus, and the plus key is handled there.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_GT(view->zoom(), 1);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        // The point lies off the centre, so the shot shows a zoom about the pointer and not one
        // about the middle.
        view->setZoom(2.5, QPointF(view->width() * 0.3, view->height() * 0.2));
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("viewer_zoomed_%1.png").arg(mode == ThemeMode::dark ? "dark" : "light")));
        // Back to the fitted view, so both themes are shot from the same starting point.
        view->resetView();
    }
}

TEST_F(CertificateTest, ScreenshotsOfTheHolderSheet) {
    holdCompetition({topicJson(3, "ج", 2, 2, 85)});
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        auto out = std::make_shared<FlowResult>();
        runFlow(585, out);
        navtest::settle();
        ASSERT_TRUE(sheet());
        sheet()->nameField()->edit()->setText("سارة أحمد");
        // With no certificate to pre-fill from, both switches start off. This turns on one, so the
        // shot shows a switch in each state.
        QTest::mouseClick(sheet()->shareNameSwitch(), Qt::LeftButton);
        clock.advance(400);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("holder_sheet_%1.png").arg(mode == ThemeMode::dark ? "dark" : "light")));
        root->nav().maybePop();
        navtest::settle();
        // The dismissed flow has to end before the next round opens its own sheet, or sheet()
        // might find the old one. Its result does not matter here.
        FakeService::waitUntil([&] { return out->value.has_value(); });
    }
}

}  // namespace
