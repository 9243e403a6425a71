// Targets over the readers of links, records, answers, paths and the event stream's text.

#include "tests/fuzz/fuzz_target.h"

#include "app/data/models/ayah.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/user.model.h"
#include "app/infrastructure/deep_links/deep_link_router.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"
#include "app/infrastructure/helpers/sse_connection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Malformed JSON yields a null document and falls through to Undefined, which lets a target hand
// its readers a missing value as well.
QJsonValue decoded(const QByteArray& input) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(input, &error);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

// Only std::exception counts as a refusal; anything else thrown escapes and fails the run. Each
// reader gets its own call, so one refusal does not keep the next from seeing the input.
template <typename F>
void refusing(F f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace

TAVREL_FUZZ_TARGET(deep_link) {
    // Both overloads are run, as QUrl's own parsing may change the text before the router sees it.
    refusing([&] { app::DeepLinkRouter::parse(QString::fromUtf8(input)); });
    refusing([&] { app::DeepLinkRouter::parse(QUrl(QString::fromUtf8(input))); });
}

TAVREL_FUZZ_TARGET(records) {
    const QJsonValue value = decoded(input);
    if (!value.isObject()) return;
    const QJsonObject o = value.toObject();
    refusing([&] { app::User::fromJson(o); });
    refusing([&] { app::Ayah::fromJson(o); });
    refusing([&] { app::LemmaOccurrence::fromJson(o); });
    refusing([&] { app::RootSearchResult::fromRootJson(o); });
    refusing([&] { app::RootSearchResult::fromAsmaHorofJson(o); });
}

TAVREL_FUZZ_TARGET(response_envelope) {
    const QJsonValue value = decoded(input);
    refusing([&] { app::ListResponseMeta::fromResponse(value); });
    refusing([&] { app::unwrapMap(value); });
    refusing([&] { app::unwrapList(value); });
    refusing([&] { app::asJsonMap(value); });
    refusing([&] { app::asJsonList(value); });
}

// Segments split at NUL bytes. A path the builder accepts must reach the wire as it was built:
// the URL layer's normalisation may not merge, drop or climb out of a segment.
TAVREL_FUZZ_TARGET(path_builder) {
    // split() returns at least one part, so an empty input still tests a single empty segment.
    QStringList segments;
    for (const QByteArray& part : input.split('\0')) segments << QString::fromUtf8(part);
    QString built;
    try {
        built = app::path(segments);
    } catch (const std::exception&) {
        // Refusing the segments is a valid outcome; the checks below hold only for a path that was
        // accepted.
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("api.example"));
    // Tolerant mode takes percent sequences as already encoded; the default decoded mode would
    // turn %2F into %252F and the comparison would fail for the wrong reason.
    url.setPath(built, QUrl::TolerantMode);
    // A ".." segment let through shows up here: /a/../b normalises to /b and no longer equals what
    // was built.
    if (url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded) != built)
        fuzz::fail("a built path changes when the URL layer normalises it");
    // One slash is expected per segment: "a" and "b" give /a/b with two, while an unescaped slash
    // inside a segment would add a third.
    if (built.count(u'/') != qMax<qsizetype>(1, segments.size())) fuzz::fail("a segment was split or merged");
}

// The stream's UTF-8 check agrees with Qt's decoder on what is well-formed.
TAVREL_FUZZ_TARGET(event_stream_text) {
    const app::Utf8Scan scan = app::scanUtf8(input);
    // complete is the length of the accepted prefix, and a negative errorAt means no error; a
    // reported error may not lie inside that prefix.
    if (scan.complete > input.size() || (scan.errorAt >= 0 && scan.errorAt < scan.complete)) fuzz::fail("scan out of range");
    const QByteArray prefix = input.left(scan.complete);
    // Qt decodes ill-formed bytes to U+FFFD, which encodes back to different bytes, so a bad
    // sequence in the prefix shows as a mismatch.
    if (QString::fromUtf8(prefix).toUtf8() != prefix) fuzz::fail("an accepted prefix does not round-trip");
    // With no error, the bytes after the prefix can only be the start of a character still
    // arriving. UTF-8 characters take at most four bytes, so for 100 bytes a prefix of 97 passes
    // and one of 96 fails.
    if (scan.errorAt < 0 && scan.complete < input.size() && input.size() - scan.complete > 3)
        fuzz::fail("an unfinished sequence longer than three bytes");
}
