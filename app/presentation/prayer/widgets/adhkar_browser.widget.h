#pragma once
// The adhkar on wide windows: a master pane with the section chips and the current section's
// themes with their categories, and the chosen category in an azkar reader beside it. It reports
// a change of section and a choice of category back to its owner, which keeps them.

#include "app/data/models/azkar.model.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class AdhkarSectionChip;
class AzkarReader;

// A theme's heading: its emoji in a tinted square, the title in bold and the number of its
// categories with " موضوع" under it.
class AzkarThemeHeading : public QWidget {
    Q_OBJECT
public:
    AzkarThemeHeading(AzkarThemePtr theme, double emojiBox, double titleSize, bool countInThemeColor, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AzkarThemePtr theme_;
    double box_, titleSize_;
    bool countInThemeColor_;
};

// A category as a row: the badge with its position, the title, the number of items and, on
// the theme's page, a chevron. Tapped or activated from the keyboard it runs onTap.
class AzkarCategoryRow : public ToolTapButton {
    Q_OBJECT
public:
    struct Look {
        bool current = false;   // the browser's current row: tinted, bordered, bold
        bool chevron = false;   // the theme page's rows
        bool countWord = false; // the count followed by " ذكر", on the theme page
    };
    AzkarCategoryRow(int position, AzkarCategoryPtr category, QColor color, Look look, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    const AzkarCategoryPtr& category() const { return category_; }
    bool isCurrent() const { return look_.current; }
    // The number of items as the row writes it: "7", or "7 ذكر" with the count word.
    QString countText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int position_;
    AzkarCategoryPtr category_;
    QColor color_;
    Look look_;
};

class AdhkarBrowser : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMasterWide = 340;
    static constexpr double kMasterNarrow = 300;
    static constexpr double kMasterWideFrom = 1000;
    static constexpr double kDetailMaxWidth = 760;
    static constexpr double kRevealAt = 0.30;

    struct Inputs {
        AzkarTally* tally = nullptr;
        int sectionIndex = 0;
        AzkarThemePtr theme;
        AzkarCategoryPtr category;
        std::optional<int> item;
        std::function<void(int)> onSection;
        std::function<void(AzkarThemePtr, AzkarCategoryPtr)> onSelect;
    };

    explicit AdhkarBrowser(Inputs inputs, QWidget* parent = nullptr);
    static double masterWidthFor(double width) { return width >= kMasterWideFrom ? kMasterWide : kMasterNarrow; }

    bool isLoaded() const { return bool(sections_); }
    int section() const { return section_; }
    const AzkarThemePtr& theme() const { return theme_; }
    const AzkarCategoryPtr& category() const { return category_; }
    std::optional<int> item() const { return item_; }
    AzkarReader* reader() const { return reader_; }
    QList<AdhkarSectionChip*> chips() const { return chips_; }
    // The category rows of the master list, in order.
    QList<QWidget*> rows() const { return rows_; }
    QWidget* master() const { return master_; }

    void selectSection(int index);
    void selectCategory(const AzkarThemePtr& theme, const AzkarCategoryPtr& category);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<> load();
    void open(AzkarSections sections);
    void buildPanes();
    void fillMaster();
    void fillDetail();
    void revealCurrentRow();

    Inputs inputs_;
    AzkarSections sections_;
    int section_ = 0;
    AzkarThemePtr theme_;
    AzkarCategoryPtr category_;
    std::optional<int> item_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* master_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QScrollArea* masterList_ = nullptr;
    QWidget* detail_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QWidget* detailContent_ = nullptr;
    AzkarReader* reader_ = nullptr;
    QList<AdhkarSectionChip*> chips_;
    QList<QWidget*> rows_;
    QPointer<QWidget> currentRow_;
};

}  // namespace app
