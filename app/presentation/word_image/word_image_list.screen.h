#pragma once
// The word-and-image cards as photo tiles with a search by word or root (Arabic folded on both
// sides); a tile opens the deck over the cards shown, at that card. The list is the learning
// service's own: the screen keeps only the query.

#include "app/presentation/word_image/word_image.open.h"
#include "app/data/models/root_photo.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/navigation/nav.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace app {

class FormField;
class IconButton;
class LearningService;
class PullToRefresh;

// The tiles, painted: only the tiles in view are drawn (and their photos fetched). A list of
// full-width tiles on narrow windows, a grid of tiles at most 340 wide on wide ones.
class WordImageGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTileHeight = 160, kTileMaxWidth = 340, kSpacing = 16;
    static constexpr double kRadius = 12;
    static constexpr double kVeilStrong = 0.64, kVeilSoft = 0.16;
    static constexpr double kWordInset = 24;

    explicit WordImageGrid(std::function<void(int)> onOpen, QWidget* parent = nullptr);
    void setPhotos(QList<RootPhoto> photos);
    const QList<RootPhoto>& photos() const { return photos_; }
    void setWide(bool wide);
    // Content insets: sides, top, bottom; barTrim of the side inset is taken by the scroll bar on
    // its side.
    void setInsets(double side, double top, double bottom, double barTrim = 0);
    int columns() const;
    QRectF tileRect(int index) const;
    int tileAt(QPointF position) const;
    int focusedTile() const { return focused_; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    int columnsFor(int width) const;
    std::function<void(int)> onOpen_;
    QList<RootPhoto> photos_;
    bool wide_ = false;
    double side_ = 24, top_ = 8, bottom_ = 24, barTrim_ = 0;
    int focused_ = -1;
    int pressed_ = -1;
};

class LoadErrorState;

class WordImageListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 600;
    static constexpr double kBodyCap = 600, kWideCap = 1200;
    static constexpr double kFieldSide = 24, kFieldTop = 12, kFieldBottom = 4;

    explicit WordImageListScreen(QWidget* parent = nullptr);
    ~WordImageListScreen() override;

    // The held photos whose word or root holds the folded query, in held order; all of them for a
    // query that folds to nothing.
    static QList<RootPhoto> filter(const QList<RootPhoto>& photos, const QString& query);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    FormField* searchField() const { return field_; }
    WordImageGrid* grid() const { return grid_; }
    QLabel* message() const { return message_; }
    QScrollArea* scrollArea() const { return scroll_; }
    PullToRefresh* pull() const { return pull_; }
    bool showsSpinner() const;
    void openDeck(QList<RootPhoto> photos, int index);

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void refreshBody();
    void relayout();
    // Fetches the photos and keeps a failure to show in place of the empty text.
    QCoro::Task<> load();

    std::shared_ptr<LearningService> service_;
    std::optional<Failure> failure_;
    QPointer<LoadErrorState> error_;
    QString query_;
    QWidget* bar_ = nullptr;
    FormField* field_ = nullptr;
    IconButton* clear_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    WordImageGrid* grid_ = nullptr;
    PullToRefresh* pull_ = nullptr;
    QList<RootPhoto> shown_;
};

}  // namespace app
