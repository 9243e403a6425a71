/*
 * Takes a learner from asking for a certificate to seeing it. runGetCertificateFlow pre-fills the
 * holder sheet from the held competition, sends the request, reloads the competition and passes
 * the result to openCertificateViewer, which downloads the PNG and pushes a page. A step that
 * yields nothing ends its coroutine early; a failed request or download arrives as a Result whose
 * message goes to a snackbar. The look-ups work on what the competition service already holds, so
 * they give none until a competition is there.
 */
#include "app/presentation/competition/competition.open.h"

#include "app/data/services/achievements.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/safe_call.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/competition/certificate_viewer.screen.h"
#include "app/presentation/competition/widgets/license_profile.sheet.h"
#include "app/data/services/competition.service.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QPointer>
#include <QVariantMap>

namespace app {

namespace {
constexpr double kBarrierAlpha = 0.4;

// Raw bytes wrapped: std::expected over QByteArray itself trips g++ 12 inside a coroutine.
struct CertificateImage {
    QByteArray png;
};

// The id is taken by value so that it lives in the coroutine frame; service is a bare pointer and
// must outlive the download.
QCoro::Task<CertificateImage> downloadImage(RootIndexService* service, QString id) {
    auto downloading = service->downloadCertificatePng(std::move(id));
    QByteArray png = co_await std::move(downloading);
    co_return CertificateImage{std::move(png)};
}

// Returns its own copy of the model, so callers can walk the topics without a reference into the
// service. A missing service and an empty one both read as none.
std::optional<CompetitionModel> heldCompetition() {
    auto* competitions = platform::tryFind<CompetitionService>();
    if (!competitions) return std::nullopt;
    return competitions->competition.peek();
}
}  // namespace

std::optional<CompetitionCertificate> certificateForTopic(qint64 topicId) {
    const std::optional<CompetitionModel> competition = heldCompetition();
    if (!competition) return std::nullopt;
    // The first matching topic ends the search even when it has no certificate, so none can mean
    // no competition, no such topic or nothing issued yet.
    for (const CompetitionTopic& t : competition->topics)
        if (t.id == topicId) return t.certificate;
    return std::nullopt;
}

// Example: with topics undated, day 3, day 5, day 5, the undated certificate is taken first, day 3
// replaces it, the first day 5 replaces that, and the second day 5 does not. An undated
// certificate therefore wins only when no dated one exists.
std::optional<CompetitionCertificate> latestIssuedCertificate(const CompetitionModel& competition) {
    std::optional<CompetitionCertificate> candidate;
    for (const CompetitionTopic& t : competition.topics) {
        if (!t.certificate) continue;
        if (!candidate) {
            candidate = t.certificate;
            continue;
        }
        // Only a dated certificate replaces, and only one strictly later than the candidate's.
        if (t.certificate->date && (!candidate->date || *candidate->date < *t.certificate->date)) candidate = t.certificate;
    }
    return candidate;
}

std::optional<CompetitionCertificate> latestIssuedCertificate() {
    const std::optional<CompetitionModel> competition = heldCompetition();
    if (!competition) return std::nullopt;
    return latestIssuedCertificate(*competition);
}

QCoro::Task<std::optional<LicenseProfileInput>> showLicenseProfileSheet(std::optional<LicenseProfileInput> prefill) {
    AppSheetOptions o = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom, kBarrierAlpha);
    std::function<QWidget*()> build = [prefill]() -> QWidget* {
        auto* sheet = new LicenseProfileSheet(prefill, {});
        // The answer travels as a map whose three keys must match the ones read after the await. A
        // misspelt key would not fail: it would read back as an empty name or a false consent.
        sheet->setOnSubmit([sheet](LicenseProfileInput in) {
            closeAppSheet(sheet, QVariantMap{{QStringLiteral("name"), in.name},
                                             {QStringLiteral("shareName"), in.shareName},
                                             {QStringLiteral("allowContact"), in.allowContact}});
        });
        return sheet;
    };
    QCoro::Task<std::optional<QVariantMap>> asking = askInSheet<QVariantMap>(build, o);
    const std::optional<QVariantMap> answer = co_await std::move(asking);
    // Closing the sheet without submitting gives no map, which is kept apart from a submitted map
    // with both consents off.
    if (!answer) co_return std::nullopt;
    const QVariantMap& m = *answer;
    co_return LicenseProfileInput{m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("shareName")).toBool(),
                                  m.value(QStringLiteral("allowContact")).toBool()};
}

QCoro::Task<std::optional<CompetitionCertificate>> runGetCertificateFlow(qint64 attemptId) {
    // 1. The pre-fill: the name and choices of the latest certificate held.
    std::optional<LicenseProfileInput> prefill;
    // The fields are filled by position, so the order must follow LicenseProfileInput. Swapping
    // the two booleans would still compile and would exchange the consents.
    if (const std::optional<CompetitionCertificate> latest = latestIssuedCertificate())
        prefill = LicenseProfileInput{latest->name, latest->publishAchievements, latest->receiveNews};
    // 2. The holder sheet; dismissed ends the flow silently.
    QCoro::Task<std::optional<LicenseProfileInput>> asking = showLicenseProfileSheet(prefill);
    const std::optional<LicenseProfileInput> input = co_await std::move(asking);
    if (!input) co_return std::nullopt;
    // 3. The request under the loading overlay.
    auto* service = platform::tryFind<RootIndexService>();
    if (!service) co_return std::nullopt;
    const LicenseProfileInput in = *input;
    // The lambda carries its own copies of the attempt id and the input, so it does not refer back
    // into this coroutine's frame.
    auto call = [service, attemptId, in] {
        return service->requestCertificate(attemptId, in.name, in.shareName, in.allowContact);
    };
    std::function<QCoro::Task<Result<CompetitionCertificate>>()> operation = [call] { return safeCall(call); };
    QCoro::Task<Result<CompetitionCertificate>> requesting = GetSnackbars::loading(operation);
    const Result<CompetitionCertificate> result = co_await std::move(requesting);
    // 4. A failure: its message, and nothing changes.
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
        co_return std::nullopt;
    }
    const CompetitionCertificate certificate = *result;
    // 5. The competition again, the certificates counter, the confirmation, the viewer.
    if (std::shared_ptr<CompetitionService> competitions = platform::tryFindShared<CompetitionService>()) {
        // Awaited so that the service has been reloaded before a caller reads it again after this
        // flow. The shared pointer keeps the service alive meanwhile.
        QCoro::Task<> loading = competitions->loadCompetition();
        co_await std::move(loading);
    }
    if (auto* sources = platform::tryFind<AchievementSourcesService>()) {
        // Detached: the confirmation and the viewer do not wait for this refresh.
        platform::detach(sources->refreshCertificates());
    }
    GetSnackbars::shortSnackbar(QStringLiteral("تم إصدار شهادتك بنجاح"));
    // Without an id there is no PNG to ask for, so the viewer is skipped, yet the certificate
    // still returns to the caller as issued.
    if (!certificate.id.isEmpty()) {
        QCoro::Task<> opening = openCertificateViewer(certificate);
        co_await std::move(opening);
    }
    co_return certificate;
}

QCoro::Task<> openCertificateViewer(CompetitionCertificate certificate) {
    if (certificate.id.isEmpty()) co_return;
    auto* service = platform::tryFind<RootIndexService>();
    auto* nav = platform::Nav::tryInstance();
    // Both are checked before the download, so nothing is fetched when there is no navigator to
    // show it.
    if (!service || !nav) co_return;
    const QString id = certificate.id;
    auto call = [service, id] { return downloadImage(service, id); };
    std::function<QCoro::Task<Result<CertificateImage>>()> operation = [call] { return safeCall(call); };
    QCoro::Task<Result<CertificateImage>> downloading = GetSnackbars::loading(operation);
    const Result<CertificateImage> png = co_await std::move(downloading);
    if (!png) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(png.error()));
        co_return;
    }
    platform::Page page;
    page.name = QStringLiteral("/certificate");
    const QByteArray bytes = png->png;
    // The factory holds copies of the certificate and the bytes, so it can build the screen
    // independently of this frame; copying a QByteArray shares its data.
    page.screen = [certificate, bytes] { return new CertificateViewerScreen(certificate, bytes); };
    QCoro::Task<QVariant> shown = nav->pushPage(page);
    co_await std::move(shown);
}

}  // namespace app
