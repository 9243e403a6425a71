#pragma once
// Find a verse or a root and open its share sheet: two tabs, one search field, and a list that
// shows suggested verses or a grid of suggested roots until two letters are typed. Every data
// source is a function given to the screen; the route "/share-picker" gives the defaults.

#include "app/presentation/share_picker/share_picker_state.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/navigation/nav.h"
#include "platform/views/focus_watch.h"

class QLineEdit;
class QTimer;

namespace platform {
class LazyList;
}

namespace app {

class ShareSegmentedBar;

struct SharePickerSources {
    std::function<QCoro::Task<Result<QList<QuranAyah>>>(QString)> searchAyahs = sharePickerSearchAyahs;
    std::function<QCoro::Task<Result<QList<RootSearchCard>>>(QString)> searchRoots = sharePickerSearchRoots;
    std::function<QCoro::Task<Result<RootSearchResult>>(RootSearchCard)> loadRoot = sharePickerLoadRoot;
    std::function<QCoro::Task<std::optional<SharePickerRootSummary>>(QString)> loadRootSummary = sharePickerLoadRootSummary;
    std::function<QCoro::Task<QMap<int, QString>>()> surahNames = sharePickerSurahNames;
    std::function<void(const QuranAyah&, const std::optional<RootShareData>&, AyahShareTab)> shareAyah;
    std::function<void(const RootShareData&)> shareRoot;
    int debounceMs = 350;
    SharePickerTab initialTab = SharePickerTab::ayah;
};

class SharePickerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRouteName = "/share-picker";
    static constexpr int kMaxAyahs = 60;
    static const QStringList& suggestedRoots();
    static const QStringList& suggestedPhrases();

    explicit SharePickerScreen(SharePickerSources sources = {}, QWidget* parent = nullptr);
    ~SharePickerScreen() override;
    static platform::Page page();

    SharePickerTab tab() const { return tab_; }
    const SharePickerOutcome& outcome() const { return outcome_; }
    bool loading() const { return loading_; }
    const QString& query() const { return query_; }
    int requestCounter() const { return requests_; }
    const QList<QuranAyah>& idleAyahs() const { return idleAyahs_; }
    bool idleLoading() const { return idleLoading_; }
    std::optional<QString> opening() const { return opening_; }
    const QMap<QString, SharePickerRootSummary>& summaries() const { return summaries_; }
    QLineEdit* field() const { return edit_; }
    ShareSegmentedBar* tabs() const { return tabBar_; }
    QWidget* list() const { return list_; }
    bool progressShown() const;

    void setTab(SharePickerTab tab);
    void submit();
    void clear();
    void retry();
    void pickAyah(const QuranAyah& ayah);
    QCoro::Task<> pickRoot(RootSearchCard card);
    QCoro::Task<> pickSuggestedRoot(QString root);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void onTyped();
    void schedule(bool immediate);
    QCoro::Task<> run();
    QCoro::Task<SharePickerOutcome> fetch(SharePickerTab tab, QString q);
    QCoro::Task<QMap<int, QString>> resolveSurahNames();
    QCoro::Task<> loadIdleAyahs();
    QCoro::Task<> loadRootSummary(QString root);
    QCoro::Task<> openRoot(RootSearchCard card);
    void rebuildList();
    // Each made in the list it goes in: a card moved there later has its style worked out again.
    QWidget* ayahCard(const QuranAyah& ayah, QWidget* list);
    QWidget* rootCard(const RootSearchCard& card, QWidget* list);
    QWidget* rootTile(const QString& root, int index);

    SharePickerSources sources_;
    SharePickerTab tab_;
    SharePickerOutcome outcome_ = SharePickerIdle{};
    QString query_;
    bool loading_ = false;
    int requests_ = 0;
    QTimer* debounce_ = nullptr;
    QTimer* namesGate_ = nullptr;  // fires once when the shared surah-name load ends
    std::shared_ptr<std::optional<QMap<int, QString>>> surahNames_;
    bool surahNamesStarted_ = false;
    std::optional<QString> opening_;
    QList<QuranAyah> idleAyahs_;
    bool idleLoaded_ = false;
    bool idleLoading_ = false;
    QMap<QString, SharePickerRootSummary> summaries_;

    ShareSegmentedBar* tabBar_ = nullptr;
    QWidget* fieldBox_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QWidget* clearButton_ = nullptr;
    QWidget* progress_ = nullptr;
    // The list makes a row when it comes near the view: an answer of 60 verses makes the cards
    // of a screenful, and the others as the list scrolls to them.
    platform::LazyList* scroll_ = nullptr;
    std::vector<std::function<QWidget*()>> rows_;
    QWidget* list_ = nullptr;
    platform::FocusWatch focusWatch_;
};

}  // namespace app
