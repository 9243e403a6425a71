#pragma once
// The reader's verse search, over the page area: a scrim in the page's paper colour (blurring
// the page while open, opaque with transparency off) under a panel that slides down with the
// pull progress. The panel holds the query with its match options, the entry to the advanced
// search, and the results: up to three surahs, then the verses grouped by surah (groups open
// when there are at most three, each group's verses built when it first opens). A tap on a
// result closes the search and moves the reader there, flashing a verse.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "platform/views/ticker.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVBoxLayout;

namespace app {

class MushafSearchController;
class MushafPlainIconButton;

// One surah of the results, or the header and verses of one group.
class MushafSearchSurahRow : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kTile = 32;
    static constexpr double kTileRadius = 10;
    static constexpr double kRadius = 14;
    MushafSearchSurahRow(GlassPalette spec, QuranSurah surah, std::function<void()> onTap, QWidget* parent = nullptr);
    const QuranSurah& surah() const { return surah_; }
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QuranSurah surah_;
};

class MushafSearchGroup : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    MushafSearchGroup(GlassPalette spec, QString name, QList<QuranAyah> verses, bool open,
                      std::function<void(const QuranAyah&)> onOpen, std::function<void(bool)> onToggled,
                      QWidget* parent = nullptr);
    QString name() const { return name_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QAbstractButton* header() const { return header_; }
    // The verse cards, once the group was opened.
    QList<QWidget*> cards() const;
    int verseCount() const { return int(verses_.size()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void buildCards();
    QString name_;
    QList<QuranAyah> verses_;
    std::function<void(const QuranAyah&)> onOpen_;
    std::function<void(bool)> onToggled_;
    bool open_ = false;
    bool built_ = false;
    QAbstractButton* header_;
    QWidget* body_;
    QVBoxLayout* bodyColumn_;
};

// Everything under the scrim: title, query and options, the advanced entry and the results.
class MushafSearchPanel : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    MushafSearchPanel(GlassPalette spec, MushafSearchController* search, QWidget* parent = nullptr);

    MushafSearchField* queryField() const { return query_; }
    MushafSegmented* modes() const { return modes_; }
    MushafChoicePill* consecutive() const { return consecutive_; }
    QAbstractButton* closeButton() const { return close_; }
    QAbstractButton* advancedEntry() const { return advanced_; }
    // The results as they stand (after any rebuild that is due).
    QList<MushafSearchSurahRow*> surahRows();
    QList<MushafSearchGroup*> groups();
    // The empty state's lines, or none while there are results.
    QStringList emptyLines();
    // The group open states remembered for this list, by their key.
    const QHash<QString, bool>& groupStates() const { return groupStates_; }
    // Applies a due rebuild of the results now.
    void flush();
    void setResultsShown(bool shown);

private:
    void scheduleRebuild();
    void rebuildResults();
    void openAyah(const QuranAyah& verse);
    void openSurah(const QuranSurah& surah);

    MushafSearchController* search_;
    MushafSearchField* query_ = nullptr;
    MushafSegmented* modes_ = nullptr;
    MushafChoicePill* consecutive_ = nullptr;
    QAbstractButton* close_ = nullptr;
    QAbstractButton* advanced_ = nullptr;
    QScrollArea* results_ = nullptr;
    QWidget* resultsBody_ = nullptr;
    QHash<QString, bool> groupStates_;
    bool rebuildDue_ = false;
    bool resultsShown_ = true;
};

class MushafSearchOverlay : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kHiddenBelow = 0.001;
    static constexpr double kScrimAlpha = 0.94;
    static constexpr double kBlurSigma = 12;
    static constexpr double kSlide = 80;
    static constexpr int kSettleMs = 220;

    // Made as a child of the page area, which it covers.
    MushafSearchOverlay(QWidget* area, MushafSearchController* search);
    MushafSearchPanel* panel() const { return panel_; }
    // The progress drawn now (follows the controller's, animated after a jump).
    double shownProgress() const { return shown_; }
    QColor scrimColor() const;
    // Resolves the look again for this place and hands it to every element.
    void refreshSpec();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void captureBackdrop();
    void follow(double progress);
    void setShown(double value);
    void place();
    void focusChanged(bool open);

    QWidget* area_;
    MushafSearchController* search_;
    MushafSearchPanel* panel_;
    QGraphicsOpacityEffect* fade_;
    platform::TweenRunner runner_;
    double shown_ = 0;
    QImage backdrop_;
};

}  // namespace app
