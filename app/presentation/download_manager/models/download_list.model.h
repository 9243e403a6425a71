#pragma once
// The display records of every download list and the pure labels behind them: a row's status
// from its download task row, failure texts, sizes and counted phrases in Arabic, and the tally
// of what a list still has to download. Nothing here keeps state or waits.

#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/downloads/download_section.model.h"
#include "app/data/models/offline/offline_asset_kind.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The section's title and accent (the app's blue, green or red; the blue follows the theme).
QString downloadSectionTitleAr(DownloadSection section);
QColor downloadSectionAccent(DownloadSection section, bool dark);
// The accent in the current global theme.
QColor downloadSectionAccent(DownloadSection section);

struct DownloadListItem {
    QString assetKey;
    QString title;
    std::optional<QString> subtitle;
    bool installed = false;
    std::optional<double> progress;
    bool indeterminate = false;
    bool failed = false;
    std::optional<QString> errorLabel;
    std::optional<qint64> sizeBytes;
    std::optional<qint64> expectedBytes;

    bool isBusy() const { return progress.has_value() || indeterminate; }
};

struct DownloadRowStatus {
    bool installed = false;
    std::optional<double> progress;
    bool indeterminate = false;
    bool failed = false;
    std::optional<QString> errorLabel;
    bool queued = false;
};

template <typename Row>
struct DownloadCategoryGroup {
    QString title;
    QList<Row> items;
};

struct DownloadBookTypeTab {
    QString typeKey;
    QString label;
    QList<DownloadCategoryGroup<DownloadListItem>> groups;
};

inline constexpr const char* kUnknownBookTypeKey = "__unknown_type__";

struct DownloadAudioReciter {
    ReciterRef ref;
    QString name;
    std::optional<QString> subtitle;
    // The same reciter: equal source and id.
    bool sameReciter(const DownloadAudioReciter& other) const { return ref == other.ref; }
};

struct DownloadTally {
    qint64 bytes = 0;
    int count = 0;
    bool operator==(const DownloadTally&) const = default;
};

DownloadRowStatus downloadRowStatusFrom(std::optional<qint64> expectedBytes, bool installed,
                                        const std::optional<QVariantMap>& taskRow);
QString downloadErrorLabelAr(const std::optional<QString>& code, std::optional<DownloadTaskState> state);
QString formatDownloadBytesAr(std::optional<qint64> bytes);
// one, two, else n with the accusative singular above 10 and the plural otherwise.
QString arabicCountLabelAr(qint64 n, const QString& plural, const QString& accusativeSingular, const QString& one,
                           const QString& two);
// The surahs' counted phrase: "سورة واحدة", "سورتان", "3 سور", "11 سورة".
QString surahCountLabelAr(qint64 n);
DownloadTally pendingDownloadTallyOf(const QList<DownloadListItem>& rows);

}  // namespace app

Q_DECLARE_METATYPE(app::DownloadAudioReciter)
