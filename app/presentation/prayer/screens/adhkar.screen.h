#pragma once
// The adhkar screens: AdhkarScreen (section tabs and theme cards, or the master-detail browser
// from 720 wide), AzkarThemeScreen (a theme's categories), AzkarCategoryScreen (one category in
// the reader), openAdhkar that opens them at a theme, category and item, and the rule by which
// an "adhkar" link finds what to open.

#include "app/data/models/azkar.model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QStackedLayout;

namespace app {

class AdhkarBrowser;
class AdhkarSectionChip;
class AzkarReader;

class AdhkarScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBrowserFrom = 720;

    explicit AdhkarScreen(AzkarThemePtr theme = nullptr, AzkarCategoryPtr category = nullptr, std::optional<int> item = std::nullopt,
                          QWidget* parent = nullptr);
    ~AdhkarScreen() override;

    bool isLoaded() const { return bool(sections_); }
    bool isBrowser() const { return browser_ != nullptr; }
    int section() const { return section_; }
    AdhkarBrowser* browser() const { return browser_; }
    AzkarTally& tally() { return *tally_; }
    QList<AdhkarSectionChip*> tabs() const { return tabs_; }
    // The theme cards of the narrow layout, in order.
    QList<QWidget*> themeCards() const { return cards_; }
    const AzkarThemePtr& currentTheme() const { return theme_; }
    const AzkarCategoryPtr& currentCategory() const { return category_; }

    void selectSection(int index);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<> load();
    void rebuild();
    QWidget* buildNarrow();
    QWidget* buildBrowser();

    AzkarThemePtr openedTheme_;
    AzkarCategoryPtr openedCategory_;
    std::optional<int> openedItem_;
    AzkarSections sections_;
    int section_ = 0;
    std::unique_ptr<AzkarTally> tally_;
    AzkarThemePtr theme_;
    AzkarCategoryPtr category_;
    QWidget* content_ = nullptr;
    AdhkarBrowser* browser_ = nullptr;
    QList<AdhkarSectionChip*> tabs_;
    QList<QWidget*> cards_;
    int mode_ = -1;  // 0 narrow, 1 browser
};

class AzkarThemeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AzkarThemeScreen(AzkarThemePtr theme, QWidget* parent = nullptr);
    const AzkarThemePtr& theme() const { return theme_; }
    QList<QWidget*> rows() const { return rows_; }

private:
    AzkarThemePtr theme_;
    QList<QWidget*> rows_;
};

class AzkarCategoryScreen : public QWidget {
    Q_OBJECT
public:
    AzkarCategoryScreen(AzkarCategoryPtr category, AzkarThemePtr theme, std::optional<int> item = std::nullopt, QWidget* parent = nullptr);
    AzkarReader* reader() const { return reader_; }
    AzkarTally& tally() { return tally_; }
    const AzkarCategoryPtr& category() const { return category_; }

private:
    AzkarCategoryPtr category_;
    AzkarThemePtr theme_;
    AzkarTally tally_;
    AzkarReader* reader_ = nullptr;
};

// Opens the adhkar at a theme, a category (only with a theme) and an item (only with both): one
// AdhkarScreen on a root 720 wide or more, else up to three pages on top of each other.
void openAdhkar(AzkarThemePtr theme = nullptr, AzkarCategoryPtr category = nullptr, std::optional<int> item = std::nullopt);

// What an "adhkar" link opens: the first theme with that id over all sections, in it the first
// category with that title, and item n − 1 only when 1 ≤ n ≤ the category's number of items.
struct AdhkarTarget {
    AzkarThemePtr theme;
    AzkarCategoryPtr category;
    std::optional<int> item;
};
AdhkarTarget resolveAdhkarLink(const AzkarSections& sections, const std::optional<QString>& themeId,
                               const std::optional<QString>& categoryTitle, std::optional<int> item);
// Loads the azkar, resolves the link and opens the screens.
QCoro::Task<> openAdhkarLink(std::optional<QString> themeId, std::optional<QString> categoryTitle, std::optional<int> item);

}  // namespace app
