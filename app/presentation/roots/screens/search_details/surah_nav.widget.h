#pragma once
// The two controls that narrow a root's verse list to one surah: the surah index column beside
// the verses on wide layouts (a row per surah with a bar against the largest count) and the
// surah focus menu, a pill with a pop-up menu where the column has no room. Neither filters
// anything: the owner narrows the list and hands the focused surah back in.

#include "app/data/services/search.service.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QMenu;
namespace platform {
class TweenRunner;
}

namespace app {

struct SurahNavEntry {
    int ayahs = 0;
    QString name;
    bool repeats = false;
    bool operator==(const SurahNavEntry&) const = default;
};

// One entry per surah of the grouped verses, in their order; none while they are not loaded.
QList<SurahNavEntry> surahNavEntries(const std::shared_ptr<const SurahAyahGroups>& groups);

using FocusSurah = std::function<void(std::optional<QString>)>;

class SurahIndexColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 42;
    struct Options {
        QList<SurahNavEntry> entries;
        std::optional<QString> focusedSurah;
        FocusSurah onFocusSurah;
        bool loading = false;
        double headerHeight = 48;
        double bottomInset = 0;
    };
    explicit SurahIndexColumn(Options options, QWidget* parent = nullptr);
    // New inputs; a new focused surah scrolls its row into view.
    void update(Options options);

    int rowCount() const;
    // Row 0 is "كل السور"; -1 when nothing is selected.
    int selectedRow() const;
    QWidget* row(int i) const;
    // The name row i paints now, shortened to the room it has ("" past the rows).
    QString shownName(int i) const;
    QScrollArea* scroller() const { return scroll_; }
    bool showsSkeleton() const { return skeleton_ != nullptr; }
    static double barFraction(const QList<SurahNavEntry>& entries, int entry);

private:
    void rebuild();
    void revealFocus();
    Options o_;
    QScrollArea* scroll_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QList<QWidget*> rows_;
    platform::TweenRunner* reveal_;
};

class SurahFocusMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kItemHeight = 48;
    SurahFocusMenu(QList<SurahNavEntry> entries, std::optional<QString> focusedSurah, FocusSurah onFocusSurah,
                   QWidget* parent = nullptr);
    QString valueText() const;
    // The menu as it opens: "" for all surahs, then one value per entry.
    QMenu* buildMenu();
    void choose(const QString& value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QList<SurahNavEntry> entries_;
    std::optional<QString> focused_;
    FocusSurah onFocus_;
};

}  // namespace app
