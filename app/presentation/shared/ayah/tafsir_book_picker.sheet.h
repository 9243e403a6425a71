#pragma once
// The sheet in which the user picks the book of one type read under a verse: the verse's books
// grouped by type and category, favourites first, books that cannot be read offline dimmed, the
// chosen one marked, and a star on every readable book. It stores nothing but the favourites.

#include "app/data/models/offline/offline_records.model.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace app {

struct TafsirBookCategoryGroup {
    QString label;
    qint64 sortOrder = 0;
    QList<TafsirModel> entries;  // by title
};

struct TafsirBookTypeGroup {
    QString key;  // the trimmed type, "__unknown_type__" when blank
    QString label;
    QList<TafsirBookCategoryGroup> categories;  // by sort order
};

inline constexpr qint64 kTafsirCategoryNoOrder = 1000000000;

// Groups by type, then category (entries with an empty slug are left out); types by label.
QList<TafsirBookTypeGroup> groupTafsirBooksByType(const QList<TafsirModel>& entries);
// The first entry of every book id, in first-seen order; entries without one are dropped.
QList<TafsirModel> distinctTafsirBooks(const QList<TafsirModel>& entries);
QString tafsirEntrySlug(const TafsirModel& entry);
QString tafsirEntryTitle(const TafsirModel& entry);

using BookAvailability = std::function<bool(std::optional<qint64>)>;

struct TafsirBookPickerArgs {
    QList<TafsirModel> entries;
    BookAvailability isAvailable;
    QString offlineNotice;
    std::function<void()> openDownloads;
    std::function<void(const QString&)> onPick;
    QString typeFilter;
    QString selectedSlug;
    QString title;
};

// Shows the picker as a bottom sheet and returns at once. A pick calls onPick, then closes the
// sheet; "إدارة التنزيلات" closes the sheet, then opens the downloads.
void showTafsirBookPicker(QList<TafsirModel> entries, BookAvailability isAvailable, QString offlineNotice,
                          std::function<void()> openDownloads, std::function<void(const QString&)> onPick,
                          QString typeFilter, QString selectedSlug, QString title);

// One book row: title (two lines at most), the offline subtitle, the star and, when chosen, a check.
class TafsirBookTile : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr double kRadius = 14;
    static constexpr QMargins kPadding{14, 10, 10, 10};
    static constexpr double kSelectedFill = 0.14;
    static constexpr double kSelectedBorderAlpha = 0.45;
    static constexpr double kSelectedBorder = 1.4;
    static constexpr double kDimBorderAlpha = 0.40;
    static constexpr double kDimTitleAlpha = 0.45;
    static constexpr double kStarOffAlpha = 0.60;
    static constexpr int kStar = 20;
    static constexpr int kCheck = 16;
    static constexpr int kGap = 8;
    static inline const QColor kStarOn{0xFF, 0xB3, 0x00};

    TafsirBookTile(GlassPalette spec, QString title, bool selected, bool favorite, std::function<void()> onFavorite,
                   bool enabled, std::optional<QString> subtitle, std::function<void()> onTap, QWidget* parent = nullptr);
    QString title() const { return title_; }
    bool isSelectedBook() const { return selected_; }
    bool isFavorite() const { return favorite_; }
    bool isTileEnabled() const { return enabled_; }
    std::optional<QString> subtitle() const { return subtitle_; }
    QRectF starRect() const;
    QColor titleColor() const;
    // Taps the star as a pointer would.
    void tapStar();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRectF textRect(double width) const;
    QString title_;
    bool selected_, favorite_, enabled_;
    std::optional<QString> subtitle_;
    std::function<void()> onFavorite_, onTap_;
};

// The picker's body for one type: notice, favourites, then every category.
class TafsirBookTypeTab : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    TafsirBookTypeTab(GlassPalette spec, TafsirBookTypeGroup group, TafsirBookPickerArgs args,
                      QWidget* parent = nullptr);
    QStringList favorites() const { return favorites_; }
    QList<TafsirBookTile*> tiles() const;
    bool showsFavoritesSection() const { return favoritesShown_; }
    void toggleFavorite(const QString& slug);

private:
    void rebuild();
    TafsirBookTile* tileFor(const TafsirModel& entry);
    TafsirBookTypeGroup group_;
    TafsirBookPickerArgs args_;
    QStringList favorites_;
    QVBoxLayout* column_;
    QList<QPointer<TafsirBookTile>> tiles_;
    bool favoritesShown_ = false;
};

// The picker sheet's content (grabber, header, the list); also shown alone in tests.
class TafsirBookCategorySheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightFactor = 0.78;
    static constexpr double kInitialExtent = 0.75;
    static constexpr int kHeaderTile = 34;
    static constexpr double kHeaderTileRadius = 11;
    static constexpr int kListBottomExtra = 20;
    explicit TafsirBookCategorySheet(TafsirBookPickerArgs args, QWidget* parent = nullptr);
    TafsirBookTypeTab* typeTab() const { return tab_; }
    bool showsEmptyText() const { return !tab_; }

private:
    TafsirBookTypeTab* tab_ = nullptr;
};

}  // namespace app
