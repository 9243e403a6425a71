/*
 * Gives each user action or failure a method that fixes its event name and property keys, so
 * callers pass only values. Each method builds a map and hands it to the local send, which goes to
 * AnalyticsService::capture. Absent optionals travel as invalid variants, and the cleaning there
 * drops them, so their keys are missing from the posted event. The names and keys are what the
 * receiver sees; renaming one changes the posted data.
 */
#include "app/infrastructure/analytics/track.h"

#include "app/infrastructure/analytics/analytics.service.h"

#include <QVariantMap>

namespace app {

namespace {

void send(const char* name, const QVariantMap& properties) {
    // With no analytics registered the event is silently skipped, so callers may track at any
    // time, even before start-up has finished.
    if (AnalyticsService* analytics = AnalyticsService::tryInstance())
        analytics->capture(QString::fromLatin1(name), properties);
}

// An empty optional becomes an invalid QVariant, which counts as null and is dropped. An optional
// holding 0 stays a number and is sent.
template <typename T>
QVariant opt(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace

// A failure without a status code is posted without status_code. A message longer than 100
// characters is cut to its first 100.
void Track::apiError(const QString& failureType, const QString& message, std::optional<int> statusCode) {
    send("api_error", QVariantMap{{QStringLiteral("failure_type"), failureType}, {QStringLiteral("message"), message}, {QStringLiteral("status_code"), opt(statusCode)}});
}

void Track::userLoggedIn(const QString& method) {
    send("user_logged_in", QVariantMap{{QStringLiteral("method"), method}});
}

// Both values of offline are posted, since false is not treated as missing.
void Track::userLoggedOut(bool offline) {
    send("user_logged_out", QVariantMap{{QStringLiteral("offline"), offline}});
}

void Track::userRegistered(const QString& method) {
    send("user_registered", QVariantMap{{QStringLiteral("method"), method}});
}

// Only has_phone follows the argument; has_country_code is posted as false on each call.
void Track::userProfileUpdated(bool hasPhone) {
    send("user_profile_updated", QVariantMap{{QStringLiteral("has_phone"), hasPhone}, {QStringLiteral("has_country_code"), false}});
}

// The map sorts its keys, so the order written here does not matter: the body has action,
// failure_type, method, status_code.
void Track::authFailed(const QString& method, const QString& action, const QString& failureType, std::optional<int> statusCode) {
    send("auth_failed", QVariantMap{{QStringLiteral("method"), method}, {QStringLiteral("action"), action}, {QStringLiteral("failure_type"), failureType}, {QStringLiteral("status_code"), opt(statusCode)}});
}

// The event has no download id of its own; only the content type and id can link it to the later
// completed or failed event, so callers should pass the same pair to all three.
void Track::downloadStarted(const QString& contentType, const QString& contentId) {
    send("download_started", QVariantMap{{QStringLiteral("content_type"), contentType}, {QStringLiteral("content_id"), contentId}});
}

void Track::downloadCompleted(const QString& contentType, const QString& contentId) {
    send("download_completed", QVariantMap{{QStringLiteral("content_type"), contentType}, {QStringLiteral("content_id"), contentId}});
}

void Track::downloadFailed(const QString& contentType, const QString& contentId, const QString& failureType) {
    send("download_failed", QVariantMap{{QStringLiteral("content_type"), contentType}, {QStringLiteral("content_id"), contentId}, {QStringLiteral("failure_type"), failureType}});
}

// A text argument that is empty loses its key: with no tafsirName the event has only tafsir_slug
// and root.
void Track::tafsirSourceChanged(const QString& tafsirSlug, const QString& tafsirName, const QString& root) {
    send("tafsir_source_changed", QVariantMap{{QStringLiteral("tafsir_slug"), tafsirSlug}, {QStringLiteral("tafsir_name"), tafsirName}, {QStringLiteral("root"), root}});
}

void Track::rootDefinitionViewed(const QString& tafsirSlug, const QString& tafsirName, const QString& root, const QString& source) {
    send("root_definition_viewed", QVariantMap{{QStringLiteral("tafsir_slug"), tafsirSlug}, {QStringLiteral("tafsir_name"), tafsirName}, {QStringLiteral("root"), root}, {QStringLiteral("source"), source}});
}

// Either way of naming the root may be absent. With no root, rootId 7 and hasResults false, the
// event holds has_results false, root_id 7 and the source.
void Track::rootSearched(const std::optional<QString>& root, std::optional<qint64> rootId, bool hasResults, const QString& source) {
    send("root_searched", QVariantMap{{QStringLiteral("root"), opt(root)}, {QStringLiteral("root_id"), opt(rootId)}, {QStringLiteral("has_results"), hasResults}, {QStringLiteral("source"), source}});
}

// The source is fixed to "typed" here, while rootSearched takes it from the caller. Only category
// is optional.
void Track::asmaHorofSearched(const QString& name, const std::optional<QString>& category, bool hasResults) {
    send("asma_horof_searched", QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("category"), opt(category)}, {QStringLiteral("has_results"), hasResults}, {QStringLiteral("source"), QStringLiteral("typed")}});
}

void Track::rootIndexOpened(const QString& source) {
    send("root_index_opened", QVariantMap{{QStringLiteral("source"), source}});
}

void Track::mapTypeChanged(const QString& mapType) {
    send("map_type_changed", QVariantMap{{QStringLiteral("map_type"), mapType}});
}

// The action is free text from the caller and is not checked, so its spelling must stay the same
// across call sites.
void Track::mapNodeToggled(const QString& nodeId, const QString& nodeType, const QString& action) {
    send("map_node_toggled", QVariantMap{{QStringLiteral("node_id"), nodeId}, {QStringLiteral("node_type"), nodeType}, {QStringLiteral("action"), action}});
}

// Takes no arguments: the context is a constant, so a prompt shown elsewhere would need a
// parameter here.
void Track::guestSignInPrompted() {
    send("guest_sign_in_prompted", QVariantMap{{QStringLiteral("context"), QStringLiteral("learning_journey")}});
}

// A cardCount of 0 is still posted, because numbers are never dropped as empty.
void Track::learningSessionStarted(const QString& journeyType, int cardCount, bool isGuest) {
    send("learning_session_started", QVariantMap{{QStringLiteral("journey_type"), journeyType}, {QStringLiteral("card_count"), cardCount}, {QStringLiteral("is_guest"), isGuest}});
}

// The caller measures the duration and passes whole seconds; nothing is timed here, and no id ties
// the event to its start.
void Track::learningSessionCompleted(const QString& journeyType, int learnedCount, int durationSeconds, const QString& endReason) {
    send("learning_session_completed", QVariantMap{{QStringLiteral("journey_type"), journeyType}, {QStringLiteral("learned_count"), learnedCount}, {QStringLiteral("duration_seconds"), durationSeconds}, {QStringLiteral("end_reason"), endReason}});
}

// The index is posted as given, so whether the first card is 0 or 1 is the caller's choice.
void Track::learningCardAction(const QString& journeyType, const QString& action, int cardIndex, const QString& root) {
    send("learning_card_action", QVariantMap{{QStringLiteral("journey_type"), journeyType}, {QStringLiteral("action"), action}, {QStringLiteral("card_index"), cardIndex}, {QStringLiteral("root"), root}});
}

// With both arguments absent the cleaning leaves no properties, and the request body then has no
// "properties" member at all.
void Track::quizStarted(const std::optional<QString>& questionType, std::optional<int> questionCount) {
    send("quiz_started", QVariantMap{{QStringLiteral("question_type"), opt(questionType)}, {QStringLiteral("question_count"), opt(questionCount)}});
}

// A wrong answer is posted as is_correct false rather than by leaving the key out.
void Track::quizAnswered(bool isCorrect, int questionIndex) {
    send("quiz_answered", QVariantMap{{QStringLiteral("is_correct"), isCorrect}, {QStringLiteral("question_index"), questionIndex}});
}

// The total is not a property: 7 correct and 3 incorrect are sent as two numbers, and the receiver
// has to add them to get 10.
void Track::quizCompleted(int correctCount, int incorrectCount, int durationSeconds, const QString& endReason) {
    send("quiz_completed", QVariantMap{{QStringLiteral("correct_count"), correctCount}, {QStringLiteral("incorrect_count"), incorrectCount}, {QStringLiteral("duration_seconds"), durationSeconds}, {QStringLiteral("end_reason"), endReason}});
}

// The empty map makes this an event of name and id alone.
void Track::onboardingStarted() {
    send("onboarding_started", QVariantMap{});
}

void Track::onboardingStepViewed(int stepIndex, const QString& direction) {
    send("onboarding_step_viewed", QVariantMap{{QStringLiteral("step_index"), stepIndex}, {QStringLiteral("direction"), direction}});
}

void Track::onboardingCompleted(int stepCount) {
    send("onboarding_completed", QVariantMap{{QStringLiteral("step_count"), stepCount}});
}

void Track::chatAgentSelected(const QString& agentId) {
    send("chat_agent_selected", QVariantMap{{QStringLiteral("agent_id"), agentId}});
}

// Only the length of the question is sent, not its text. Without a conversation id the key is left
// out.
void Track::chatMessageSent(const QString& agentId, const std::optional<QString>& conversationId, int questionLength, bool isRetry) {
    send("chat_message_sent", QVariantMap{{QStringLiteral("agent_id"), agentId}, {QStringLiteral("conversation_id"), opt(conversationId)}, {QStringLiteral("question_length"), questionLength}, {QStringLiteral("is_retry"), isRetry}});
}

// This duration is in milliseconds, unlike the seconds of the quiz and learning events; as a
// qint64 it still counts as a number in the cleaning.
void Track::chatRunCompleted(const QString& agentId, qint64 durationMs, int stepCount) {
    send("chat_run_completed", QVariantMap{{QStringLiteral("agent_id"), agentId}, {QStringLiteral("duration_ms"), durationMs}, {QStringLiteral("step_count"), stepCount}});
}

// Carries no duration, so a stopped run can be compared with a completed one only by its steps.
void Track::chatRunStopped(const QString& agentId, int stepCount) {
    send("chat_run_stopped", QVariantMap{{QStringLiteral("agent_id"), agentId}, {QStringLiteral("step_count"), stepCount}});
}

void Track::chatRunFailed(const QString& agentId, const QString& failureType, std::optional<int> statusCode) {
    send("chat_run_failed", QVariantMap{{QStringLiteral("agent_id"), agentId}, {QStringLiteral("failure_type"), failureType}, {QStringLiteral("status_code"), opt(statusCode)}});
}

// The address is cut like any other text: one of 140 characters arrives as its first 100 and may
// no longer be complete.
void Track::sliderClicked(int cardIndex, const QString& cardUrl) {
    send("slider_clicked", QVariantMap{{QStringLiteral("card_index"), cardIndex}, {QStringLiteral("card_url"), cardUrl}});
}

// The included and excluded words are sent as counts only; 0 is posted, so a search without extra
// words still has both keys.
void Track::advancedSearchPerformed(const QString& mainRoot, int withWordsCount, int withoutWordsCount) {
    send("advanced_search_performed", QVariantMap{{QStringLiteral("main_root"), mainRoot}, {QStringLiteral("with_words_count"), withWordsCount}, {QStringLiteral("without_words_count"), withoutWordsCount}});
}

}  // namespace app
