#pragma once
// The lists of roots behind every browsing screen: all roots in alphabetical order, the groups
// of any topic index, the catalogue of topic indexes, the alphabetical index of the 28 letters,
// and the surah, juz and topic groupings. The offline database is read first and the service
// second; what is built stays in memory behind one generation counter (any clear bumps it, so a
// load that began before a clear never stores its result), and the word-colouring group store
// of the Quran service is fed with every list built.
//
// Public loads return Result through safeCall; the immediate helpers are pure.

#include "app/data/models/competition.model.h"
#include "app/data/models/competition_exam.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/lifecycle.h"

#include <QList>
#include <memory>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>
#include <vector>

namespace app {

class QuranService;
class TopicRepository;

struct SurahGroup {
    int surahNumber = 0;
    QString name;
    QList<RootModel> roots;             // highest count first
    QList<RootModel> distinctiveRoots;  // highest count first; empty when none
    bool operator==(const SurahGroup&) const = default;
};

struct JuzGroup {
    int juzNumber = 0;
    QList<RootModel> roots;
    QList<RootModel> distinctiveRoots;
    bool operator==(const JuzGroup&) const = default;
};

// First letter to its roots, the 28 letters first in alphabet order, then any other first
// character in the order met.
using RootLetterGroups = std::vector<std::pair<QString, QList<RootModel>>>;

class RootIndexService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    RootIndexService(QuranService* quran, TopicRepository* repository, QObject* parent = nullptr);
    ~RootIndexService() override;

    // The letters of the alphabetical index, in order.
    static const QStringList& alphabet();

    // Every root of the dictionary, sorted by root text: the shipped seed, else the alphabetical
    // index's groups.
    QCoro::Task<Result<QList<RootModel>>> fetchRoots();
    // The catalogue's last known list at once (refreshed behind the caller), else the service,
    // else the installed index summaries.
    QCoro::Task<Result<QList<TopicIndexModel>>> fetchTopicIndexes();
    // The installed index, else the service.
    QCoro::Task<Result<RootTopicsByIndexModel>> fetchRootTopicsByIndex(qint64 indexId);
    // The index's groups, else the index built from the offline roots.
    QCoro::Task<Result<RootTopicsByIndexModel>> fetchAlphabetIndexData(TopicIndexModel index);
    QCoro::Task<Result<RootTopicsByIndexModel>> buildAlphabetIndexFromOfflineRoots(qint64 indexId, QString indexName);
    // Refreshes the letter and frequency groups of the colouring store.
    QCoro::Task<Result<void>> primeIndexCachesFromRoots(QList<RootModel> roots);

    QCoro::Task<Result<QList<SurahGroup>>> fetchSurahGroups();
    QCoro::Task<Result<QList<JuzGroup>>> fetchJuzGroups();
    QCoro::Task<Result<QList<TopicModel>>> fetchTopics();
    // The current learning competition, passed on from the repository: its errors are thrown.
    QCoro::Task<CompetitionModel> fetchCompetitions();
    // The exam and certificate calls of the competition, passed on the same way: they throw, and
    // their callers run them inside safeCall.
    QCoro::Task<CompetitionExamStart> startCompetitionExam(qint64 topicId);
    QCoro::Task<CompetitionExamAnswer> submitCompetitionAnswer(qint64 attemptId, qint64 questionId, QString choiceId,
                                                               qint64 topicId);
    QCoro::Task<CompetitionCertificate> requestCertificate(qint64 attemptId, QString name, bool publishAchievements,
                                                           bool receiveNews);
    QCoro::Task<QByteArray> downloadCertificatePng(QString certificateId);
    // Folded surah name to surah number, from the Quran text; kept once not empty.
    QCoro::Task<QMap<QString, int>> surahNumbersByFoldedName();

    static std::optional<TopicIndexModel> findAlphabetTopicIndex(const QList<TopicIndexModel>& indexes);
    static std::optional<TopicIndexModel> findSurahTopicIndex(const QList<TopicIndexModel>& indexes);
    static std::optional<TopicIndexModel> findJuzTopicIndex(const QList<TopicIndexModel>& indexes);
    static RootLetterGroups buildGroupsFromRoots(const QList<RootModel>& roots);
    static QString foldSurahName(const QString& text);
    // The first run of digits (Arabic-Indic digits read as ASCII), or none.
    static std::optional<int> extractIntToken(const QString& text);
    static std::optional<int> quranOrderOfTopic(const QString& title, const QMap<QString, int>& foldedNames);
    // The non-empty root texts, in order.
    static QStringList rootTexts(const QList<RootModel>& roots);

    void clearRootsCache();
    void clearSurahGroupsCache();
    void clearJuzGroupsCache();
    void clearRootTopicsByIndexCache(qint64 indexId);

    // Subscribes to the offline download service's changes when it is registered.
    void onInit() override;

    quint64 generation() const { return generation_; }

private:
    QCoro::Task<QList<RootModel>> rootsUnguarded();
    QCoro::Task<QList<TopicIndexModel>> topicIndexesUnguarded();
    QCoro::Task<RootTopicsByIndexModel> rootTopicsByIndexUnguarded(qint64 indexId);
    QCoro::Task<RootTopicsByIndexModel> alphabetIndexUnguarded(TopicIndexModel index);
    QCoro::Task<RootTopicsByIndexModel> offlineAlphabetIndexUnguarded(qint64 indexId, QString indexName);
    QCoro::Task<> primeUnguarded(QList<RootModel> roots);
    using IndexFinder = std::optional<TopicIndexModel> (*)(const QList<TopicIndexModel>&);
    // The groups of the catalogue index that find recognises, or none when it recognises none.
    QCoro::Task<std::optional<RootTopicsByIndexModel>> recognisedIndex(IndexFinder find);
    QCoro::Task<QList<SurahGroup>> surahGroupsUnguarded();
    QCoro::Task<QList<JuzGroup>> juzGroupsUnguarded();
    QCoro::Task<QList<TopicModel>> topicsUnguarded();
    QCoro::Task<bool> installedIndexesCoverCatalog();
    QCoro::Task<std::optional<QList<TopicModel>>> topicsFromInstalledIndexes();
    void onOfflineChanged();
    // A load that comes back after its service closed must not touch it (nor the stores the
    // service points into): it throws instead.
    static void throwIfClosed(bool alive);

    QuranService* quran_;
    TopicRepository* repository_;
    std::optional<QList<TopicModel>> topics_;
    std::optional<QList<RootModel>> roots_;
    std::optional<QList<SurahGroup>> surahGroups_;
    std::optional<QList<JuzGroup>> juzGroups_;
    QMap<qint64, RootTopicsByIndexModel> indexes_;
    quint64 generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<QMap<QString, int>> foldedSurahNames_;
};

}  // namespace app
