#pragma once
// The verses of the shown root grouped by surah, as the root page's verses tab and its ayah
// region show them: the heading with the root's forms as chips, the count line, one expandable
// tile per surah (or the narrowed surah's verses), and the loading, empty and error states.
// It reads the roots controller's state and rebuilds itself when that changes.

#include "app/data/models/roots/filters.model.h"
#include "app/data/services/search.service.h"
#include "app/presentation/roots/screens/search_details/surah_nav.widget.h"

#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

class RootsController;
class SurahTile;
class AyahCard;
struct AyahCardSettings;
class AppChip;
class LazyAyahColumn;

// "ورد في 12 سورة", and with filters " (30 مرة في 25 آية)": verses counted once by key.
QString ayahCountLine(const SurahAyahGroups& map, const FilterParams& filters);

// The expand-all and filter buttons, shared by the count line and the pinned toolbar.
QWidget* makeUnfoldButton(RootsController* controller, QWidget* parent = nullptr);
QWidget* makeFilterButton(RootsController* controller, std::function<void()> onPress, QString tooltip,
                          QWidget* parent = nullptr);

class VerseStream : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, empty, error, narrowed, tiles };
    struct Options {
        bool twoPane = false;
        bool roomy = false;
        bool standalone = true;
        FocusSurah onFocusSurah;
        std::function<void()> onShowAll;
        std::function<void()> onFilter;
        // Two panes only: the study entry of a verse card.
        std::function<void(const QuranAyah&)> onStudy;
    };
    VerseStream(RootsController* controller, Options options, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return o_; }
    void setFocusedSurah(std::optional<QString> surah);
    // The narrowed surah when the map holds it, else none.
    std::optional<QString> shownSurah() const;

    State state() const { return state_; }
    QString headingText() const;
    QString countLineText() const;
    QList<AppChip*> formChips() const;
    QList<SurahTile*> tiles() const;
    QList<AyahCard*> narrowedCards() const;
    QString messageText() const;
    QWidget* retryButton() const { return retry_; }
    QWidget* showAllButton() const { return showAll_; }
    int buildCount() const { return builds_; }
    // Rebuilds now instead of on the next turn and makes every card in view (tests, and hosts that
    // measure right after).
    void flush();

signals:
    void rebuilt();

private:
    void scheduleRebuild();
    void rebuild();
    void scheduleExpansion();
    void openAll();
    QWidget* buildHeading();
    QWidget* buildChips();
    QWidget* buildCountLine();
    void buildBody(QVBoxLayout* into);
    AyahCardSettings cardSettings(const QuranAyah& ayah) const;
    QString tileKey(const QString& surah) const;

    RootsController* controller_;
    Options o_;
    std::optional<QString> focused_;
    QVBoxLayout* column_;
    QPointer<QWidget> content_;
    QHash<QString, bool> tileOpen_;  // by tile key, for tiles opened or closed by hand
    State state_ = State::loading;
    QPointer<QLabel> countLine_, heading_, message_;
    QPointer<QWidget> countRow_;
    QPointer<QWidget> retry_, showAll_;
    QList<QPointer<AppChip>> chips_;
    QList<QPointer<SurahTile>> tiles_;
    QPointer<LazyAyahColumn> narrowed_;
    bool queued_ = false;
    bool expansionQueued_ = false;
    int builds_ = 0;
    // What the cards' share offers besides the verse: the shown root, its earliest verse as witness.
    std::optional<RootShareData> shareData_;
};

// The pinned bar above the stream in two panes: the count line, the focus menu where there is no
// surah index column, the expand-all button and the filter button.
class AyahStreamToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    AyahStreamToolbar(RootsController* controller, bool withMenu, FocusSurah onFocusSurah,
                      std::function<void()> onFilter, QWidget* parent = nullptr);
    void setFocusedSurah(std::optional<QString> surah);
    void setWithMenu(bool withMenu);
    QString countLineText() const;
    bool hasMenu() const { return menu_ != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    // An expand or collapse of all tiles changes the unfold button only.
    void swapUnfold();
    RootsController* controller_;
    bool withMenu_;
    FocusSurah onFocus_;
    std::function<void()> onFilter_;
    std::optional<QString> focused_;
    QPointer<QLabel> count_;
    QPointer<QWidget> menu_;
    QPointer<QWidget> unfold_;
    bool queued_ = false;
    bool swapQueued_ = false;
};

}  // namespace app
