#pragma once
// The reader's chrome over the page area: a top row (the menu or back button, the colouring
// legend, the search button), the player above the bottom row, and a bottom row (view options,
// the minimap strip with its scrub callout, the way back to the app). Floating: each control on
// its own glass, with a soft scrim behind the bottom row; flat: one full-width band behind each
// row. The rows slide out by 1.6 of their height over 250 ms when the chrome hides (at once with
// reduced motion) and take no pointer while hidden; the side groups of the bottom row fold away
// while the strip is dragged or scrubbed.

#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_minimap_bar.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_scrub_callout.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class TweenRunner;
}

namespace app {

class MushafController;
class MushafViewController;
class MushafMinimapController;
class MushafPageService;

// The band behind a row: flat (frosted or solid page colour with a rule on its inner edge) or,
// in the floating layout, the scrim of the bottom row. It never takes a pointer, except the
// floating scrim while shown, which keeps taps just off the controls from reaching the page.
class MushafChromeBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopRow = 48;
    static constexpr int kBottomRow = 56;
    static constexpr int kTopExtra = 10;
    static constexpr int kBottomExtra = 8;
    static constexpr double kBlurSigma = 18;

    MushafChromeBar(bool atTop, QWidget* parent = nullptr);

    bool atTop() const { return atTop_; }
    double shown() const { return shown_; }
    void setShown(double t);
    void setFlat(bool flat);
    bool flat() const { return flat_; }
    // The band's height for the row it carries (no system insets on a desktop window).
    int bandHeight() const;
    // Whether anything is drawn: flat bands and the floating bottom scrim.
    bool draws() const { return flat_ || !atTop_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void syncPointer();
    bool atTop_;
    bool flat_ = false;
    double shown_ = 1;
};

// A side group of the bottom row that folds to nothing (keeping its height) while hidden.
class MushafCollapsingSide : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSizeMs = 220;
    MushafCollapsingSide(QWidget* row, QWidget* parent = nullptr);
    void setFolded(bool folded);
    bool isFolded() const { return hidden_; }
    double openness() const { return open_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void placeRow();
    QWidget* row_;
    platform::TweenRunner* tween_;
    bool hidden_ = false;
    double open_ = 1;
};

class MushafChromeOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSlideMs = 250;
    static constexpr double kSlide = 1.6;
    static constexpr int kSide = 16;
    static constexpr int kTopGap = 2;
    static constexpr int kBottomInset = 16;
    static constexpr int kPlayerGap = 16;
    static constexpr int kFloatingGap = 8;
    static constexpr int kFlatGap = 4;
    static constexpr int kButtonBox = 44;
    static constexpr int kIcon = 22;
    static constexpr int kLegendRadius = 50;
    static constexpr int kStripRadius = 20;
    static constexpr QMargins kStripPadding{8, 4, 8, 4};

    // The bands and rows are made as children of area and placed over it by place().
    MushafChromeOverlay(QWidget* area, std::function<void()> searchAction, QObject* parent = nullptr);
    ~MushafChromeOverlay() override;

    // Lays the bands and rows along the area's edges for the current slide.
    void place();
    // What the shown chrome covers along the top (its top band) and the bottom (from a player of
    // that height above the bottom row, down), so that the pages keep their text out of it.
    MushafWindowPadding coveredEdges(int playerHeight) const;
    // The player pill, above the bottom row.
    void setPlayer(QWidget* player);
    // The chrome stays under this layer of the area.
    void setCeiling(QWidget* layer) {
        ceiling_ = layer;
        place();
    }

    MushafChromeBar* topBar() const { return topBand_; }
    MushafChromeBar* bottomBar() const { return bottomBand_; }
    QWidget* topRow() const { return topRow_; }
    QWidget* bottomRow() const { return bottomRow_; }
    IconButton* menuButton() const { return menu_; }
    IconButton* searchButton() const { return search_; }
    IconButton* viewOptionsButton() const { return options_; }
    // The back button of a reader opened for a target (the menu button then).
    IconButton* backButton() const { return menu_; }
    IconButton* leaveButton() const { return leave_; }
    MushafMinimapBar* minimap() const { return minimap_; }
    MushafScrubCallout* callout() const { return callout_; }
    MushafOccurrenceLegend* legend() const { return legend_; }
    MushafCollapsingSide* startSide() const { return startSide_; }
    MushafCollapsingSide* endSide() const { return endSide_; }
    QWidget* player() const { return player_; }
    // Where the reader is: the surah of the current page, and its juz and page (the strip's
    // tooltip and accessible text).
    QString surahText() const { return surahText_; }
    QString placeText() const { return placeText_; }
    // The slide's value: 1 while the chrome shows, 0 once it is hidden.
    double shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows();
    void follow(bool visible);
    // Repaints the rows' glass whole once a layer that lay over it has gone (a snack bar): the
    // parts it covered were blurred with it in them.
    void watchWindow();
    void applyShown(double t);
    void syncMenu();
    void menuTapped();
    QCoro::Task<> refreshLabels(int page);

    QWidget* area_;
    std::function<void()> searchAction_;
    MushafController* reader_ = nullptr;
    MushafViewController* view_ = nullptr;
    MushafMinimapController* minimapController_ = nullptr;
    MushafPageService* pages_ = nullptr;
    MushafChromeBar* topBand_ = nullptr;
    MushafChromeBar* bottomBand_ = nullptr;
    QPointer<QWidget> topRow_, bottomRow_;
    QPointer<IconButton> menu_, search_, options_, leave_;
    QPointer<MushafMinimapBar> minimap_;
    QPointer<QWidget> stripBox_;
    QPointer<MushafScrubCallout> callout_;
    QPointer<MushafOccurrenceLegend> legend_;
    QPointer<MushafCollapsingSide> startSide_, endSide_;
    QPointer<QWidget> player_;
    QPointer<QWidget> ceiling_;
    QPointer<QWidget> window_;
    QObject* rowsContext_ = nullptr;
    platform::TweenRunner* tween_ = nullptr;
    double shown_ = 1;
    bool flat_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int labelledPage_ = 0;
    QString surahText_, placeText_;
};

}  // namespace app
