#pragma once
// The screen of "/advanced-search": behind the sign-in wall, the query (a main root and further
// roots with or without) and the verses found, grouped by surah; one pane on narrow windows, a
// query pane beside a results pane from 840 wide. Leaving after a search asks for a review.

#include "app/data/services/search.service.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace app {

class AdvancedSearchController;
class RootItem;
class SearchField;

// The main field, the root input rows and the add action; rows are kept per input.
class AdvancedSearchInputs : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSearchInputs(AdvancedSearchController* controller, QWidget* parent = nullptr);
    SearchField* mainField() const { return main_; }
    QList<QWidget*> rows() const;
    QPushButton* addButton() const { return add_; }

private:
    void syncRows();
    AdvancedSearchController* c_;
    SearchField* main_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    QHash<const RootItem*, QPointer<QWidget>> rows_;
    QPushButton* add_ = nullptr;
};

// The results: a progress ring, the failure in red, the placeholder, or the verses grouped by
// surah (expandable sections, or a surah list beside one surah's verses from 640 wide).
class AdvancedSearchResults : public QWidget {
    Q_OBJECT
public:
    AdvancedSearchResults(AdvancedSearchController* controller, bool pane, QWidget* parent = nullptr);
    enum class Shown { loading, error, placeholder, sections, surahList };
    Shown shown() const { return shown_; }
    QString selectedSurah() const { return selected_; }
    void selectSurah(const QString& name);
    void setPane(bool pane);
    void rebuild();
    void scheduleRebuild();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* grouped(const SurahAyahGroups& groups, int maxContent);
    QWidget* surahAyahs(const QString& name, const QList<QuranAyah>& ayahs);
    AdvancedSearchController* c_;
    bool pane_;
    Shown shown_ = Shown::placeholder;
    QString selected_;
    QWidget* body_ = nullptr;
    QHash<QString, bool> expanded_;
    QHash<QString, int> scrollOf_;
    QPointer<QScrollArea> surahScroll_;
    bool wideList_ = false;
    bool queued_ = false;
};

class AdvancedSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedSearchScreen(QWidget* parent = nullptr);
    ~AdvancedSearchScreen() override;

    AdvancedSearchController* controller() const { return c_; }
    bool isTwoPane() const { return twoPane_; }
    double queryPaneWidth() const;
    AdvancedSearchInputs* inputs() const { return inputs_; }
    AdvancedSearchResults* results() const { return results_; }
    QWidget* chips() const { return chips_; }
    QPushButton* searchButton() const { return search_; }
    bool showsChips() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void rebuildChips();
    void refreshMode();
    AdvancedSearchController* c_ = nullptr;
    bool hasSearched_ = false;
    bool twoPane_ = false;
    bool built_ = false;
    QWidget* wall_ = nullptr;
    QWidget* area_ = nullptr;
    AdvancedSearchInputs* inputs_ = nullptr;
    AdvancedSearchResults* results_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    QWidget* countRow_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* search_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QWidget* queryPane_ = nullptr;
    QWidget* divider_ = nullptr;
    QScrollArea* queryScroll_ = nullptr;
};

}  // namespace app
