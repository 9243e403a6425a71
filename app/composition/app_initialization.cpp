#include "app/composition/app_initialization.h"
#include "app/infrastructure/helpers/storage_notices.h"

#include "app/infrastructure/utils/snackbars.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_downloads_reader.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/data/services/offline_data_sync.service.h"
#include "platform/async/detach.h"
#include "platform/downloads/download_queue.h"
#include "app/data/repositories/challenges.repository.h"
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/root_questions.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/root_questions.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/data/services/extract.service.h"
#include "app/data/services/search.service.h"
#include "app/data/services/group.service.h"
#include "app/data/repositories/note.repository.h"
#include "app/data/repositories/notification_preferences.repository.h"
#include "app/data/repositories/agents.repository.h"
#include "app/data/repositories/prayer.repository.h"
#include "app/data/services/account_caches.h"
#include "app/data/services/agents.service.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/services/location.service.h"
#include "app/data/services/note.service.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/infrastructure/services/ayah_video_composer.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"
#include "app/infrastructure/services/gallery.service.h"
#include "app/infrastructure/services/share.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/repositories/map.repository.h"
#include "app/data/services/map.service.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/quran_audio.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/repositories/revision.repository.h"
#include "app/data/repositories/slider.repository.h"
#include "app/data/services/needs_review_store.h"
#include "app/data/services/revision.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/slider.service.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "app/data/services/word_occurrences.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/data/repositories/auth.repository.h"
#include "app/data/services/achievements.service.h"
#include "app/data/services/challenges.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/tasbih.service.h"
#include "app/composition/theme_mode.binding.h"
#include "app/infrastructure/auth/google_sign_in.h"
#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/composition/routes/ayah_card_routes.h"
#include "app/composition/auth.binding.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/groups/group_ports.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/tools/tools.open.h"
#include "app/presentation/membership/star_celebration.service.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/map/graph_providers/register_graph_providers.h"
#include "app/infrastructure/security/secret_protector.h"
#include "app/composition/routes/mushaf_coloring_routes.h"
#include "app/infrastructure/security/session_tokens.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/services/orientation.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "engine/channels.h"
#include "platform/async/bounded.h"
#include "platform/async/frame.h"
#include "platform/audio/media_session.h"
#include "platform/audio/mpv_audio_player.h"
#include "platform/audio/mpv_library.h"
#include "platform/diagnostics/process_stats.h"
#include "platform/power/wake_lock.h"
#include "platform/registry/registry.h"

#include <tavrel/build_settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace app {

namespace {

// The root actions fan's share: the root's share sheet.
class ShareSheetRootPort final : public RootSharePort {
public:
    void showRootShareSheet(const RootSearchResult& result, const std::optional<QuranAyah>& witness) override {
        platform::detach(app::showRootShareSheet(RootShareData::from(result, witness)));
    }
};

using platform::Registry;

void requireReadableQuranAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3\0", 16)) {
        throw std::runtime_error("the Quran database asset is missing or unreadable: " + path.toStdString());
    }
}

// The recitation player: libmpv (loaded in the background after the first frame), given only
// the recitation hosts of this build and the files under the offline folder, and shown by the
// background-playback notification.
MushafAudioService::PlayerFactory recitationPlayerFactory() {
    return [] {
        platform::audio::SourcePolicy policy;
        policy.allowedHosts << QString::fromLatin1(tavrel::build::kRecitationAyahHost).toLower()
                            << QString::fromLatin1(tavrel::build::kRecitationSurahHost).toLower();
        for (const QString& host : QString::fromLatin1(tavrel::build::kQuranAudioHosts).split(u';', Qt::SkipEmptyParts))
            policy.allowedHosts << host.trimmed().toLower();
        policy.allowedRoots << OfflinePaths::offlineRootDirectorySync();
        auto player = std::make_unique<platform::audio::MpvAudioPlayer>(platform::audio::MpvAudioPlayer::Options{policy, {}});
        if (auto* session = platform::tryFind<platform::audio::MediaSession>()) session->attach(player.get());
        return std::unique_ptr<platform::audio::AudioPlayer>(std::move(player));
    };
}

}  // namespace

QCoro::Task<> AppInitialization::initialize(engine::BinaryMessenger& messenger, FirstFrameStep firstFrame) {
    // 1. The engine's channels are usable from here on (the messenger exists).
    // 2-3. Platform UI requests, each bounded so that a platform that never answers can't stall.
    co_await platform::boundedBy(WindowChrome::applyUiMode(), kPlatformRequestBoundMs);
    co_await platform::boundedBy(OrientationService::restoreAppDefault(), kPlatformRequestBoundMs);
    platform::startupStep("ui-mode-orientation");
    // 4. The cloud app.
    co_await initializeCloudApp(messenger);
    platform::startupStep("cloud-app");
    // 5. The audio back end: where libmpv is (it is loaded once the first frame is shown).
    co_await initializeAudio(messenger);
    platform::startupStep("audio-path");
    // 6. The background-playback notification.
    initializeBackgroundAudio();
    platform::startupStep("background-audio");
    // 7. Every long-lived object.
    co_await registerDependencies(messenger, std::move(firstFrame));
}

QCoro::Task<> AppInitialization::initializeCloudApp(engine::BinaryMessenger& messenger) {
    // No cloud SDK has a native side here: the core plugin answers with the options it was given.
    engine::MethodChannel core(messenger, QStringLiteral("tavrel/cloud_core"));
    const QString initMethod = QString::fromLatin1("initializeCore");
    const engine::MethodResult init = co_await core.call(initMethod);
    if (init.kind() == engine::MethodResult::Kind::Error) {
        throw std::runtime_error("cloud core: " + init.errorInfo().message.toStdString());
    }
    // Built outside the co_await expressions: g++ 12 miscompiles string literals inside them.
    QVariantMap options;
    for (const char* key : {"apiKey", "appId", "messagingSenderId", "projectId", "authDomain", "storageBucket",
                            "measurementId"}) {
        options.insert(QString::fromLatin1(key), QString());
    }
    QVariantMap arguments;
    arguments.insert(QString::fromLatin1("appName"), QString::fromLatin1("[DEFAULT]"));
    arguments.insert(QString::fromLatin1("options"), options);
    const QString method = QString::fromLatin1("initializeApp");
    const engine::MethodResult app = co_await core.call(method, arguments);
    if (app.kind() == engine::MethodResult::Kind::Error) {
        throw std::runtime_error("cloud app: " + app.errorInfo().message.toStdString());
    }
}

QCoro::Task<> AppInitialization::initializeAudio(engine::BinaryMessenger& messenger) {
    // The audio-libraries plugin says where libmpv is; the variable it sets is tried first.
    if (!qEnvironmentVariableIsSet("LIBMPV_LIBRARY_PATH")) {
        engine::MethodChannel libs(messenger, QStringLiteral("tavrel/audio_libraries"));
        const QString whereMethod = QString::fromLatin1("libmpvPath");
        const engine::MethodResult where = co_await libs.call(whereMethod);
        const QString path = where.isSuccess() ? where.value().toMap().value(QStringLiteral("path")).toString() : QString();
        if (!path.isEmpty()) qputenv("LIBMPV_LIBRARY_PATH", QFile::encodeName(path));
    }
}

void AppInitialization::loadAudioBackEnd() {
    platform::audio::MpvLibrary::loadInBackground([](bool loaded, const QString& error) {
        // Recitation is one feature among many: the rest of the app runs without audio.
        if (!loaded) AppLog::error(QStringLiteral("AppInitialization"), QStringLiteral("audio back end unavailable"), error);
    });
}

void AppInitialization::initializeBackgroundAudio() {
    auto session = std::make_shared<platform::audio::MediaSession>();
    platform::audio::MediaSessionSettings settings;
    settings.channelName = QStringLiteral("Quran Audio");
    settings.channelId = QString::fromLatin1(tavrel::build::kAppId) + QStringLiteral(".quran_audio");
    session->initialize(settings);  // a no-op where no session bus answers
    Registry::instance().put<platform::audio::MediaSession>(session);
}

QCoro::Task<> AppInitialization::registerDependencies(engine::BinaryMessenger& messenger, FirstFrameStep firstFrame) {
    Registry& r = Registry::instance();

    // 1. StorageProvider: the main container.
    std::shared_ptr<StorageProviderImpl> mainStorage = co_await StorageProviderImpl::init(QString::fromLatin1(kMainStorageName));
    followUnsavedChanges(mainStorage);
    std::shared_ptr<StorageProvider> storage = mainStorage;
    r.put<StorageProvider>(storage);
    platform::startupStep("storage");
    // A missing or damaged Quran asset is a broken installation, found before anything is shown;
    // a copy or open that fails later is the provider's failed state (step 5), seen by its queries.
    requireReadableQuranAsset(assetPath(QString::fromLatin1(DatabaseProviderImpl::kAssetKey)));
    // The splash needs no more than the stored theme: it is on screen before the rest is made.
    if (firstFrame) co_await firstFrame();
    // 2. NeedsReviewStore: loaded at once, before any other service.
    r.put<NeedsReviewStore>(std::make_shared<NeedsReviewStore>(storage));
    // 3. HttpHelper: the one REST client.
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::fromBuild(), storage.get());
    // The session's tokens are kept protected; the client reads them from its first request on.
    auto sessionTokens = std::make_shared<SessionTokens>(storage, std::shared_ptr<SecretProtector>(SecretProtector::createDefault()));
    connectSessionTokensToRestClient(*http, sessionTokens);
    r.put<HttpHelper>(std::static_pointer_cast<HttpHelper>(http));
    // 4. ConnectivityService: starts listening at registration.
    // Sharing text (the About screen, the share cards) through the share plugin.
    r.put<ShareService>(std::make_shared<ChannelShareService>(messenger));
    // The verse video's composer channel (no native side on this host: every video fails there).
    r.put<AyahVideoComposer>(std::make_shared<AyahVideoComposer>(messenger));
    r.put<RootSharePort>(std::make_shared<ShareSheetRootPort>());
    // Saving certificate images to the Pictures folder through the gallery plugin.
    r.put<GalleryService>(std::make_shared<ChannelGalleryService>(messenger));
    r.put<ConnectivityService>(std::make_shared<ConnectivityService>(std::make_shared<ChannelConnectivitySource>(messenger)));
    // 5. DatabaseProvider: copied and opened in the background; its queries wait until ready.
    auto database = std::make_shared<DatabaseProviderImpl>();
    r.put<DatabaseProvider>(std::static_pointer_cast<DatabaseProvider>(database));
    platform::detach([](std::shared_ptr<DatabaseProviderImpl> db) -> QCoro::Task<> {
        try {
            co_await db->init();
        } catch (const std::exception& e) {
            AppLog::error(QStringLiteral("DatabaseProvider"), QStringLiteral("Quran database unavailable"), QString::fromUtf8(e.what()));
        }
    }(database));
    platform::startupStep("quran-database");
    // 6. OfflineDatabase: opened (and migrated, or recreated from the seed) before anything else.
    auto offline = std::make_shared<OfflineDatabase>();
    co_await offline->init();
    if (offline->readOnlyBecause()) noticeAfterStart(QString::fromUtf8(kOfflineReadOnlyText));
    r.put<OfflineDatabase>(offline);
    platform::startupStep("offline-database");
    // 7. OfflineDownloadService: its events go through analytics once that is registered.
    auto* downloads = r.put<OfflineDownloadService>(std::make_shared<OfflineDownloadService>(
        *offline, [](const QString& event, const QVariantMap& params) {
            if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->capture(event, params);
        }));
    // 8. PerAyahAudioDownloader
    r.put<PerAyahAudioDownloader>(std::make_shared<PerAyahAudioDownloader>(*offline, http->network()));
    // 9. BackgroundDownloadCoordinator over the background queue, registered once its start-up
    // recovery has run. Unfinished downloads of the last run go on from here.
    auto queue = std::make_shared<platform::downloads::DownloadQueue>(
        appSupportDirectory(), QDir(appSupportDirectory()).filePath(QStringLiteral("download_queue")), http->network());
    r.put<platform::downloads::DownloadQueue>(queue);
    auto coordinator = std::make_shared<BackgroundDownloadCoordinator>(*queue, http->settings(), http.get());
    co_await coordinator->init();
    r.put<BackgroundDownloadCoordinator>(coordinator);
    r.put<OfflineDataUpdateCoordinator>(std::shared_ptr<OfflineDataUpdateCoordinator>(coordinator, coordinator.get()));
    platform::startupStep("download-coordinator");
    // 10. WordOccurrencesService: counts read once, and again whenever the installed content changes.
    // Read in the background once the first screen is painted: no first screen shows them, and
    // the pages built before they arrive follow `countsVersion`.
    auto occurrences = std::make_shared<WordOccurrencesService>();
    // The database is not held here: it must close (and mark itself closed) at exit even while
    // this read is still pending.
    platform::detach([](std::shared_ptr<WordOccurrencesService> o, platform::sql::DatabaseWorker* db) -> QCoro::Task<> {
        co_await platform::afterFirstFrame();
        platform::startupStep("occurrence-counts");
        co_await o->load(*db);
    }(occurrences, &offline->database()));
    r.put<WordOccurrencesService>(occurrences);
    QObject::connect(downloads, &OfflineDownloadService::changed, downloads,
                     [o = occurrences.get(), db = offline.get()] { o->load(db->database()); });
    platform::startupStep("word-occurrences");
    // 11. EventsRepository
    auto* events = r.put<EventsRepository>(std::make_shared<EventsRepository>(http.get()));
    // 12. EventsService
    auto* eventsService = r.put<EventsService>(std::make_shared<EventsService>(events));
    // 13. AnalyticsService
    auto analytics = std::make_shared<AnalyticsService>(eventsService);
    co_await analytics->initialize();
    r.put<AnalyticsService>(analytics);
    platform::startupStep("analytics");
    // 14. the Google sign-in client
    auto google = std::make_shared<GoogleSignIn>(GoogleSignInConfig::fromBuild());
    r.put<GoogleSignIn>(google);
    // 15. AuthRepository
    auto authRepository = std::make_shared<AuthRepository>(std::static_pointer_cast<HttpHelper>(http), storage,
                                                           sessionTokens, google);
    r.put<AuthRepository>(authRepository);
    // 16. RootsRepository
    auto* rootsRepository = r.put<RootsRepository>(std::make_shared<RootsRepository>(http.get()));
    // 17. QuranRepository
    auto quranRepository = std::make_shared<QuranRepository>(database.get(), storage.get(), http.get());
    r.put<QuranRepository>(quranRepository);
    // 18. MushafRepository
    r.put<MushafRepository>(std::make_shared<MushafRepository>(database.get()));
    // 19. AgentsRepository: the assistant host, which the REST client trusts with the token.
    auto agentsRepository = std::make_shared<AgentsRepository>(http.get(), storage, http->settings(), http->network());
    r.put<AgentsRepository>(agentsRepository);
    // 20. MapRepository
    auto mapRepository = std::make_shared<MapRepository>(http.get());
    r.put<MapRepository>(mapRepository);
    // 21. SliderRepository
    // 22. SettingsRepository
    auto settingsRepository = std::make_shared<SettingsRepository>(storage, std::static_pointer_cast<HttpHelper>(http));
    r.put<SettingsRepository>(settingsRepository);
    // 23. NoteRepository
    auto noteRepository = std::make_shared<NoteRepository>(http.get());
    r.put<NoteRepository>(noteRepository);
    // 24. QuranAudioRepository: the "qf" source works only in a build with client credentials.
    auto* quranAudio = r.put<QuranAudioRepository>(
        std::make_shared<QuranAudioRepository>(http.get(), RecitationServiceSettings::fromBuild()));
    // 25. Mp3QuranAudioRepository
    auto* mp3Quran = r.put<Mp3QuranAudioRepository>(std::make_shared<Mp3QuranAudioRepository>(Mp3QuranAudioRepository::fileLoader()));
    // 26. LearningRepository
    auto learningRepository = std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(http));
    r.put<LearningRepository>(learningRepository);
    // 27. LearningPathRepository
    auto learningPathRepository = std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(http));
    r.put<LearningPathRepository>(learningPathRepository);
    // 28. RevisionRepository
    auto revisionRepository = std::make_shared<RevisionRepository>(std::static_pointer_cast<HttpHelper>(http));
    r.put<RevisionRepository>(revisionRepository);
    // 29. RootQuestionsRepository
    auto rootQuestionsRepository = std::make_shared<RootQuestionsRepository>(http.get());
    r.put<RootQuestionsRepository>(rootQuestionsRepository);
    // 30. GroupRepository
    auto groupRepository = std::make_shared<GroupRepository>(http.get());
    r.put<GroupRepository>(groupRepository);
    // 31. PrayerRepository: the public prayer-times host, never sent the token.
    auto prayerRepository = std::make_shared<PrayerRepository>(http.get(), storage, http->settings().prayerHost);
    r.put<PrayerRepository>(prayerRepository);
    // The device's position for the prayer tools, through the geolocation plugin.
    r.put<GeolocationSource>(std::make_shared<ChannelGeolocationSource>(messenger));
    // 32. NotificationPreferencesRepository
    auto notificationPreferencesRepository = std::make_shared<NotificationPreferencesRepository>(http.get());
    r.put<NotificationPreferencesRepository>(notificationPreferencesRepository);
    // 33. TopicRepository
    auto* topicRepository = r.put<TopicRepository>(std::make_shared<TopicRepository>(http.get()));
    // 34. ChallengesRepository
    auto challengesRepository = std::make_shared<ChallengesRepository>(std::static_pointer_cast<HttpHelper>(http));
    r.put<ChallengesRepository>(challengesRepository);
    // 35. TutorialCoach: no state of its own; the help entries and the reader get their tours.
    r.put<TutorialCoach>(std::make_shared<TutorialCoach>());
    TutorialCoach::install();
    // 36. SearchService
    r.put<SearchService>(std::make_shared<SearchService>(rootsRepository, quranRepository.get(), storage.get()));
    platform::startupStep("repositories");
    // 37. AuthService: starts the stored session's check at registration; right after it, the
    // REST client's session authority (refresh and end the session on a 401).
    auto* auth = r.put<AuthService>(std::make_shared<AuthService>(authRepository));
    connectSessionAuthorityToRestClient(*http);
    AuthState::bind(&auth->isLoggedIn);  // the sign-in walls follow the session from here on
    installAuthSheetOffer();             // leaving onboarding offers the sign-in sheet
    // 38. the challenges session watcher: the service (made with the games) sends what waits
    // after each sign-in and forgets the account's values at sign-out.
    watchSessionForChallenges(*auth);
    // What other long-lived services hold of the account goes with a sign-out.
    watchSessionForAccountCaches(*auth);
    // 39. QuranService
    auto* quranService = r.put<QuranService>(std::make_shared<QuranService>(quranRepository.get()));
    // 40. MushafColorConfigService  41. MushafFontService  42. MushafPageService
    auto* mushafColors = r.put<MushafColorConfigService>(std::make_shared<MushafColorConfigService>(storage.get()));
    mushafColors->onCapReached = [](const QString& message) { GetSnackbars::shortSnackbar(message); };
    wireMushafColoringSheets();
    auto* mushafFonts = r.put<MushafFontService>(std::make_shared<MushafFontService>());
    // The reader keeps the screen awake through it while it is open.
    r.put<platform::WakeLock>(std::make_shared<platform::WakeLock>());
    r.put<MushafPageService>(std::make_shared<MushafPageService>(r.find<MushafRepository>(), mushafColors, mushafFonts))
        ->onInit();
    platform::startupStep("mushaf");
    // 43. MushafAudioService: its player is made on the first play.
    r.put<MushafAudioService>(std::make_shared<MushafAudioService>(quranAudio, mp3Quran, quranService,
                                                                   r.find<MushafPageService>(), storage.get(),
                                                                   recitationPlayerFactory()));
    // 44. AgentsService
    r.put<AgentsService>(std::make_shared<AgentsService>(agentsRepository));
    // 45. MapService, over the registered repository.
    r.put<MapService>(std::make_shared<MapService>(r.findShared<MapRepository>()));
    // 46. TafsirBooksCatalogService: the Quran service lists and extends it from here on.
    auto* tafsirBooks = r.put<TafsirBooksCatalogService>(std::make_shared<TafsirBooksCatalogService>(http.get(), storage.get()));
    quranService->setTafsirCatalog(tafsirBooks->link());
    // 47. DefinitionSourcesCatalogService  48. TopicIndexCatalogService
    r.put<DefinitionSourcesCatalogService>(std::make_shared<DefinitionSourcesCatalogService>(http.get(), storage.get()));
    r.put<TopicIndexCatalogService>(std::make_shared<TopicIndexCatalogService>(http.get(), storage.get()));
    // 49. RootIndexService: follows the offline changes from its registration on.
    auto* rootIndex = r.put<RootIndexService>(std::make_shared<RootIndexService>(quranService, topicRepository));
    // 50. SliderService
    r.put<SliderService>(std::make_shared<SliderService>(std::make_shared<SliderRepository>(http.get())));
    // 51. ExtractService
    r.put<ExtractService>(std::make_shared<ExtractService>());
    // 52. SettingsService: starts at registration (theme mode, transparency, reading size).
    auto settingsService = std::make_shared<SettingsService>(settingsRepository);
    settingsService->packageVersion = [] { return std::optional<QString>(QString::fromLatin1(tavrel::build::kAppVersion)); };
    r.put<SettingsService>(settingsService);
    bindThemeMode(*settingsService);
    // 53. NoteService
    r.put<NoteService>(std::make_shared<NoteService>(noteRepository, quranService));
    // 54. QuranAudioService
    r.put<QuranAudioService>(std::make_shared<QuranAudioService>());
    // 55. LearningService: follows the signed-in flag from here on.
    auto* learning = r.put<LearningService>(std::make_shared<LearningService>(learningRepository));
    // 56. LearningPathService: the daily goal lives in the main container.
    r.put<LearningPathService>(std::make_shared<LearningPathService>(learningPathRepository, storage));
    // 57. RevisionOutboxService, over its own container, opened just before.
    std::shared_ptr<StorageProvider> outboxStorage =
        co_await StorageProviderImpl::init(QString::fromLatin1(kRevisionOutboxStorageName));
    r.put<RevisionOutboxService>(std::make_shared<RevisionOutboxService>(revisionRepository, outboxStorage));
    platform::startupStep("learning-revision");
    // 58. RevisionService: the due badge in the main container.
    r.put<RevisionService>(std::make_shared<RevisionService>(revisionRepository, storage));
    // 59. AchievementSourcesService
    auto* achievementSources = r.put<AchievementSourcesService>(std::make_shared<AchievementSourcesService>(rootIndex, auth, challengesRepository));
    // 60. AchievementsService
    auto* achievements = r.put<AchievementsService>(std::make_shared<AchievementsService>(storage, achievementSources, learning, auth));
    // 61. StarCelebrationService
    r.put<StarCelebrationService>(std::make_shared<StarCelebrationService>(learning, achievementSources, achievements, auth));
    platform::startupStep("achievements");
    // 62. RootQuestionsService
    r.put<RootQuestionsService>(std::make_shared<RootQuestionsService>(rootQuestionsRepository));
    // 63. GroupService: holds the user's groups, following the session from here on.
    auto* groupService = r.put<GroupService>(std::make_shared<GroupService>(groupRepository, learningRepository));
    groupService->followSession(r.findShared<AuthService>());
    // The current competition, following the session from here on.
    r.put<CompetitionService>(std::make_shared<CompetitionService>(r.findShared<RootIndexService>()))
        ->followSession(r.findShared<AuthService>());
    registerGroupPorts(r);
    registerRootIndexPorts();
    registerLearningPathPorts();
    registerRootsPorts();
    registerToolsPorts();
    // 64. PrayerService
    r.put<PrayerService>(std::make_shared<PrayerService>(prayerRepository));
    // The free tasbih's counts, in the main container.
    r.put<TasbihService>(std::make_shared<TasbihService>(storage));
    // 65. NotificationPreferencesService
    r.put<NotificationPreferencesService>(std::make_shared<NotificationPreferencesService>(notificationPreferencesRepository));
    // 66. DeepLinkService: awaited, so that the start-up link is already held for the shell.
    auto deepLinks = std::make_shared<DeepLinkService>(std::make_shared<ChannelDeepLinkSource>(messenger),
                                                       std::make_shared<ShellDeepLinkNavigator>());
    co_await deepLinks->init();
    r.put<DeepLinkService>(deepLinks);
    // The verse card's "open in reader" and "share".
    wireAyahCardRoutes(messenger);
    platform::startupStep("deep-links");
    // 67. PushNotificationsService  68. PrayerNotificationService: only records the choices.
    auto prayerNotifications = std::make_shared<PrayerNotificationService>(prayerRepository);
    co_await prayerNotifications->init();
    r.put<PrayerNotificationService>(prayerNotifications);
    // 69-74. the graph providers
    registerGraphProviders(r);
    // 75. OfflineDataSyncService: its first sync 5 s from here.
    auto sync = std::make_shared<OfflineDataSyncService>(std::make_shared<OfflineDownloadsReader>());
    r.put<OfflineDataSyncService>(sync);
    r.put<OfflineIndexRefresher>(std::shared_ptr<OfflineIndexRefresher>(sync, sync.get()));
    platform::startupStep("providers-sync");
    co_return;
}

}  // namespace app
