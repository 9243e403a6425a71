#pragma once
// Between the screens that offer a certificate and the service: the holder sheet (the name to
// print and two consents), the request for a passed attempt with its refreshes and confirmation,
// opening a certificate (its PNG downloaded afresh, shown in the viewer), and the two look-ups
// in the competition the competition service holds.

#include "app/data/models/competition.model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

struct LicenseProfileInput {
    QString name;  // trimmed
    bool shareName = false;     // sent as "publish_achievements"
    bool allowContact = false;  // sent as "receive_news"
    bool operator==(const LicenseProfileInput&) const = default;
};

// The certificate of the first topic with that id in the held competition.
std::optional<CompetitionCertificate> certificateForTopic(qint64 topicId);
// The latest issued certificate of the held competition: the first met, replaced only by a later
// dated one.
std::optional<CompetitionCertificate> latestIssuedCertificate();
std::optional<CompetitionCertificate> latestIssuedCertificate(const CompetitionModel& competition);

// The issued certificate, or none when the learner cancels or the request fails.
QCoro::Task<std::optional<CompetitionCertificate>> runGetCertificateFlow(qint64 attemptId);
// Downloads the PNG and shows the viewer until it is closed; at once when nothing can be shown.
QCoro::Task<> openCertificateViewer(CompetitionCertificate certificate);
// The holder sheet; none when it is dismissed.
QCoro::Task<std::optional<LicenseProfileInput>> showLicenseProfileSheet(std::optional<LicenseProfileInput> prefill);

}  // namespace app
