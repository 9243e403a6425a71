#pragma once
// The reader's choice of reciter: the recitation service's reciters (followed word by word) and
// the built-in ones (followed verse by verse) in two sections, filtered by a search that ignores
// diacritics, alef forms, spaces around and case. A row makes its reciter the selected one and
// closes; its download button leads to that reciter's downloads.

#include "app/data/models/audio/reciter_ref.model.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QVBoxLayout;

namespace app {

class MushafAudioService;
class MushafSearchField;
class MushafSheetShell;

class MushafReciterSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kDownloadsRoute = "/download-manager/audio-reciter";

    struct Row {
        QString name;
        ReciterRef ref;
        bool operator==(const Row&) const = default;
    };

    explicit MushafReciterSheet(QWidget* parent = nullptr);
    ~MushafReciterSheet() override;

    // Opens the sheet over the reader; completes once it has closed.
    static QCoro::Task<> show();
    // Whether a name is found by the query.
    static bool matches(const QString& query, const QString& name);

    // What the two sections hold for the query now.
    QList<Row> wordRows() const;
    QList<Row> verseRows() const;

    MushafSearchField* searchField() const { return search_; }
    QString query() const { return query_; }
    void setQuery(const QString& query);
    // The row of a reciter and its download button, when listed.
    QAbstractButton* rowFor(const ReciterRef& ref) const;
    QAbstractButton* downloadButtonFor(const ReciterRef& ref) const;
    // The rows listed, in order.
    QList<QAbstractButton*> rows() const;
    bool showsNoMatches() const;
    QStringList sectionTitles() const;
    MushafSheetShell* shell() const { return shell_; }

private:
    void rebuild();
    void choose(const ReciterRef& ref);
    void openDownloads(const Row& row);

    MushafAudioService* audio_ = nullptr;
    QString query_;
    MushafSearchField* search_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    MushafSheetShell* shell_ = nullptr;
};

}  // namespace app
