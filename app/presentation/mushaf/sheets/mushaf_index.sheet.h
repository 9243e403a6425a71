#pragma once
// The reader's index of the 114 surahs and the 30 juz, with one glass body in two forms: the
// index sheet (a bottom sheet, dialog or end panel by the window's width) that moves the reader
// or, given a select callback, only picks a page; and the panel docked beside the pages in wide
// windows, which stays open, moves the reader in place and marks the surah and juz of the page
// being read, scrolling the surah list only when the marked row leaves the view.

#include "app/data/models/quran/quran_surah.model.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_index_rows.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class MushafSheetShell;
class MushafSheetTitle;

// Rows in one scrolling column on a glass backing; the tabs of the index use one each.
class MushafIndexList : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    MushafIndexList(GlassPalette spec, int topPad, int bottomPad, QWidget* parent = nullptr);
    void setRows(QList<MushafIndexRow*> rows);
    const QList<MushafIndexRow*>& rows() const { return rows_; }
    QScrollArea* scrollArea() const { return scroll_; }
    int offset() const;
    int maxOffset() const;
    int viewportHeight() const;
    void jumpTo(int offset);
    void animateTo(int offset, int durationMs);
    // The content offset of a row's top.
    int rowTop(int index) const { return topPad_ + index * MushafIndexRow::kHeight; }

private:
    int topPad_, bottomPad_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    QList<MushafIndexRow*> rows_;
    platform::TweenRunner runner_;
};

class MushafIndexSurahsTab : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kKeepInViewMs = 250;

    MushafIndexSurahsTab(GlassPalette spec, std::function<void(int)> onJump, bool docked, QWidget* parent = nullptr);
    MushafSearchField* searchField() const { return field_; }
    MushafIndexList* list() const { return list_; }
    // The surahs shown now (all, or those the filter keeps).
    const QList<QuranSurah>& shown() const { return shown_; }
    QString filter() const { return filter_; }
    void setFilter(const QString& text);
    // Rebuilds the rows from the page service's surah list (after it arrived).
    void reload();
    // The index in the full list of the surah marked as the reader's (docked), or none.
    std::optional<int> currentSurah() const { return current_; }

private:
    void rebuild();
    void followPage(int page);
    void keepInView(int row);
    void scheduleFirstScroll();

    std::function<void(int)> onJump_;
    bool docked_;
    MushafSearchField* field_;
    MushafIndexList* list_;
    QList<QuranSurah> all_;
    QList<QuranSurah> shown_;
    QString filter_;
    bool firstScrollDone_ = false;
    std::optional<int> current_;
    std::optional<int> keptRow_;
};

class MushafIndexJuzTab : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kTopPad = 10;
    MushafIndexJuzTab(GlassPalette spec, std::function<void(int)> onJump, bool docked, QWidget* parent = nullptr);
    MushafIndexList* list() const { return list_; }
    // The juz marked as the reader's (docked), or none.
    std::optional<int> currentJuz() const { return current_; }

private:
    void followPage(int page);
    MushafIndexList* list_;
    std::optional<int> current_;
};

struct MushafIndexBodyOptions {
    bool grabber = false;
    bool docked = false;
    std::function<void(int page)> onJump;
    std::function<QWidget*(const GlassPalette&)> leading;
    std::function<QWidget*(const GlassPalette&)> trailing;
};

// The title "الفهرس" with its controls, the two tabs and their pages, inside a glass shell.
class MushafIndexBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrabberTop = 10;
    static constexpr int kTitleTop = 14;
    static constexpr int kTabsTop = 16;
    static constexpr int kTabsInset = 20;
    static constexpr int kPagesTop = 6;

    explicit MushafIndexBody(MushafIndexBodyOptions options, QWidget* parent = nullptr);
    MushafSheetShell* shell() const { return shell_; }
    MushafSheetTitle* title() const { return title_; }
    MushafSegmented* tabs() const { return tabs_; }
    MushafIndexSurahsTab* surahs() const { return surahs_; }
    MushafIndexJuzTab* juz() const { return juz_; }
    bool hasGrabber() const { return grabber_ != nullptr; }
    void showTab(int index);
    int currentTab() const;

private:
    QCoro::Task<> loadChapters();

    MushafIndexBodyOptions options_;
    MushafSheetShell* shell_ = nullptr;
    MushafSheetTitle* title_ = nullptr;
    QWidget* grabber_ = nullptr;
    MushafSegmented* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    MushafIndexSurahsTab* surahs_ = nullptr;
    MushafIndexJuzTab* juz_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class MushafIndexSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialExtent = 0.68;
    static constexpr double kMinExtent = 0.45;
    static constexpr double kMaxExtent = 0.92;

    MushafIndexSheet(std::function<void(int)> onSelect, AppSheetPresentation presentation, QWidget* parent = nullptr);
    MushafIndexBody* body() const { return body_; }
    // Loads the surah list (a failure still opens the sheet), then presents the index; completes
    // when it closes.
    static QCoro::Task<> present(std::function<void(int)> onSelect = {});

private:
    void jump(int page);
    std::function<void(int)> onSelect_;
    MushafIndexBody* body_ = nullptr;
};

// The docked form: moves the reader in place and stays; its close callback hides it.
class MushafIndexPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    explicit MushafIndexPanel(std::function<void()> onClose, QWidget* parent = nullptr);
    MushafIndexBody* body() const { return body_; }
    QSize sizeHint() const override { return {kWidth, 600}; }

private:
    MushafIndexBody* body_ = nullptr;
};

}  // namespace app
