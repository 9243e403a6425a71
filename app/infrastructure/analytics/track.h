#pragma once
// One static helper per analytics event, so that features cannot misspell an event's name or
// its property keys. Each sends through the registered AnalyticsService and does nothing when
// none is registered. Null and empty values are dropped by the service's cleaning.

#include <QString>

#include <optional>

namespace app {

struct Track {
    // "api_error"
    static void apiError(const QString& failureType, const QString& message, std::optional<int> statusCode);
    // "user_logged_in"
    static void userLoggedIn(const QString& method);
    // "user_logged_out"
    static void userLoggedOut(bool offline);
    // "user_registered"
    static void userRegistered(const QString& method);
    // "user_profile_updated"
    static void userProfileUpdated(bool hasPhone);
    // "auth_failed"
    static void authFailed(const QString& method, const QString& action, const QString& failureType, std::optional<int> statusCode);
    // "download_started"
    static void downloadStarted(const QString& contentType, const QString& contentId);
    // "download_completed"
    static void downloadCompleted(const QString& contentType, const QString& contentId);
    // "download_failed"
    static void downloadFailed(const QString& contentType, const QString& contentId, const QString& failureType);
    // "tafsir_source_changed"
    static void tafsirSourceChanged(const QString& tafsirSlug, const QString& tafsirName, const QString& root);
    // "root_definition_viewed"
    static void rootDefinitionViewed(const QString& tafsirSlug, const QString& tafsirName, const QString& root, const QString& source);
    // "root_searched"
    static void rootSearched(const std::optional<QString>& root, std::optional<qint64> rootId, bool hasResults, const QString& source);
    // "asma_horof_searched"
    static void asmaHorofSearched(const QString& name, const std::optional<QString>& category, bool hasResults);
    // "root_index_opened"
    static void rootIndexOpened(const QString& source);
    // "map_type_changed"
    static void mapTypeChanged(const QString& mapType);
    // "map_node_toggled"
    static void mapNodeToggled(const QString& nodeId, const QString& nodeType, const QString& action);
    // "guest_sign_in_prompted"
    static void guestSignInPrompted();
    // "learning_session_started"
    static void learningSessionStarted(const QString& journeyType, int cardCount, bool isGuest);
    // "learning_session_completed"
    static void learningSessionCompleted(const QString& journeyType, int learnedCount, int durationSeconds, const QString& endReason);
    // "learning_card_action"
    static void learningCardAction(const QString& journeyType, const QString& action, int cardIndex, const QString& root);
    // "quiz_started"
    static void quizStarted(const std::optional<QString>& questionType, std::optional<int> questionCount);
    // "quiz_answered"
    static void quizAnswered(bool isCorrect, int questionIndex);
    // "quiz_completed"
    static void quizCompleted(int correctCount, int incorrectCount, int durationSeconds, const QString& endReason);
    // "onboarding_started"
    static void onboardingStarted();
    // "onboarding_step_viewed"
    static void onboardingStepViewed(int stepIndex, const QString& direction);
    // "onboarding_completed"
    static void onboardingCompleted(int stepCount);
    // "chat_agent_selected"
    static void chatAgentSelected(const QString& agentId);
    // "chat_message_sent"
    static void chatMessageSent(const QString& agentId, const std::optional<QString>& conversationId, int questionLength, bool isRetry);
    // "chat_run_completed"
    static void chatRunCompleted(const QString& agentId, qint64 durationMs, int stepCount);
    // "chat_run_stopped"
    static void chatRunStopped(const QString& agentId, int stepCount);
    // "chat_run_failed"
    static void chatRunFailed(const QString& agentId, const QString& failureType, std::optional<int> statusCode);
    // "slider_clicked"
    static void sliderClicked(int cardIndex, const QString& cardUrl);
    // "advanced_search_performed"
    static void advancedSearchPerformed(const QString& mainRoot, int withWordsCount, int withoutWordsCount);
};

}  // namespace app
