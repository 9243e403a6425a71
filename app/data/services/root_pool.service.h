#pragma once
// The offline catalogue of Quranic roots that games and practice draw from: each root's
// canonical spelling, occurrence count, three- and four-letter lists (most frequent first),
// meanings, clue words, the one surah a root may be confined to, server ids, and the Arabic roots
// that do not occur in the Quran. Each element loads once on demand (one shared load per element) and
// every later lookup is a map access by root key.

#include "app/infrastructure/utils/single_flight.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class RootPoolService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNonQuranicAsset = "assets/data/non_quranic_roots.json";

    // nonQuranicPath: where the non-Quranic list is read (the shipped asset when empty).
    explicit RootPoolService(QString nonQuranicPath = {}, QObject* parent = nullptr);

    // The offline database is registered.
    static bool isAvailable();
    static RootPoolService& to();
    // normalizeArabicRoot, then every whitespace run removed.
    static QString rootKey(const QString& text);

    QCoro::Task<bool> ensureLoaded();
    QCoro::Task<QMap<QString, QString>> ensureMeaningsLoaded();
    QCoro::Task<QMap<QString, QString>> ensureClueWordsLoaded();
    QCoro::Task<QMap<QString, qint64>> ensureSingleSuraLoaded();
    QCoro::Task<QStringList> ensureNonQuranicLoaded();
    // The root's server id, cached per text as asked (an absent id too).
    QCoro::Task<std::optional<qint64>> serverIdFor(QString root);

    bool isLoaded() const { return keys_.has_value(); }
    const std::optional<QSet<QString>>& keys() const { return keys_; }
    const QStringList& trilateralRoots() const { return trilateral_; }
    const QStringList& trilateralRootsByFrequency() const { return trilateral_; }
    const QStringList& quadrilateralRoots() const { return quadrilateral_; }
    std::optional<QString> meaningFor(const QString& root) const;
    std::optional<qint64> occurrencesFor(const QString& root) const;
    QString canonicalRoot(const QString& root) const;
    QStringList rootsWithMeaning() const;
    QMap<qint64, QStringList> rootsBySingleSura() const;
    QStringList trilateralOccurringMoreThan(qint64 n) const;
    QStringList trilateralOccurringExactly() const;

private:
    QCoro::Task<bool> load();
    QCoro::Task<QMap<QString, QString>> loadTextMap(bool meanings);
    QCoro::Task<QMap<QString, qint64>> loadSingleSura();
    QCoro::Task<QStringList> loadNonQuranic();

    QString nonQuranicPath_;
    std::optional<QSet<QString>> keys_;
    QHash<QString, QString> canonical_;
    QHash<QString, qint64> counts_;
    QStringList trilateral_;
    QStringList quadrilateral_;
    QMap<QString, QString> meanings_;
    QMap<QString, QString> clueWords_;
    QMap<QString, qint64> singleSura_;
    QStringList nonQuranic_;
    QHash<QString, std::optional<qint64>> serverIds_;
    SingleFlight<bool> poolFlight_;
    SingleFlight<QMap<QString, QString>> meaningsFlight_;
    SingleFlight<QMap<QString, QString>> clueFlight_;
    SingleFlight<QMap<QString, qint64>> suraFlight_;
    SingleFlight<QStringList> nonQuranicFlight_;
    bool meaningsLoaded_ = false;
    bool clueWordsLoaded_ = false;
    bool singleSuraLoaded_ = false;
};

}  // namespace app
