#pragma once
// One surah of a root's verse list as an expandable tile, and the column of its verse cards that
// builds a card only when the tile is open and the card comes near the screen: a root with more
// than a thousand verses opens and scrolls without building them all.

#include "app/data/models/quran/quran_ayah.model.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace app {

class AyahCard;

class LazyAyahColumn : public QWidget {
    Q_OBJECT
public:
    using CardFactory = std::function<AyahCard*(const QuranAyah&, QWidget* parent)>;
    static constexpr int kSpacing = 4;
    LazyAyahColumn(QList<QuranAyah> ayahs, CardFactory factory, QWidget* parent = nullptr);

    int count() const { return int(slots_.size()); }
    int builtCount() const;
    AyahCard* card(int i) const;
    // Builds the cards in view as far as the frame's time allows and the rest of them, with
    // those within a screenful of it, a few a frame after (called on scrolls and layouts).
    void realize();
    // Builds every card in view now (hosts that measure or draw right after).
    void makeShown();
    static constexpr int kAheadPerFrame = 3;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    // The height a new column of these verses takes at a width, before any card is made, with
    // the line height learned so far (lineHeight()) or one taken earlier.
    static int estimatedHeight(const QList<QuranAyah>& ayahs, int width, double lineHeight);
    static double lineHeight();
    // Back to the line height a fresh start estimates with (tests: each starts as the app does).
    static void forgetLearnedLineHeightForTests();
    // Estimates at this width with a line height taken earlier (a tile laid out before its column).
    void seedEstimates(int width, double lineHeight);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Slot {
        QuranAyah ayah;
        QPointer<AyahCard> card;
        int height = 0;
        bool measured = false;
    };
    int estimate(const QuranAyah& a, int width) const;
    static int estimate(const QuranAyah& a, int width, double lineHeight);
    void remeasure(int width);
    void place();
    void realize(bool wholeView);
    void watchScroller();
    void scheduleRealize();

    std::vector<Slot> slots_;
    CardFactory factory_;
    QPointer<QAbstractScrollArea> scroller_;
    int width_ = 0;
    int seedWidth_ = -1;
    double seedLine_ = 0;
    bool realizeQueued_ = false;
    quint64 aheadTimer_ = 0;  // the next frame's cards made ahead
    bool aheadPass_ = false;
    quint64 madeInWindow_ = 0;  // the frame's budget window this column last made a card in
    // Heights for other widths than the column's: the layouts above ask the same few widths
    // hundreds of times while all tiles open. Kept until a card is made, let go or changes, or
    // the learned line height moves.
    mutable QHash<int, int> heightsAt_;
    mutable quint64 heightsKey_ = 0;
    quint64 cardsVersion_ = 0;
    void cardsChanged();
};

// The tiles place their header and cards themselves, and the stack places the tiles: opening
// every surah at once then lays out no nested layouts, only the heights of the tiles.
class SurahTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 48;
    struct Options {
        QString name;
        QList<QuranAyah> ayahs;
        bool repeats = false;
        bool initiallyExpanded = false;
        bool skeleton = false;  // a loading placeholder: a title and no verses
        // The verse column waits until the stack finds the open tile near the view; until then
        // the tile is its header and the verses' estimated height.
        bool versesWhenNear = false;
        LazyAyahColumn::CardFactory factory;
        std::function<void(bool)> onExpansionChanged;
    };
    explicit SurahTile(Options options, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QString title() const;
    // None while the tile was never opened, or is open but waits to come near the view.
    LazyAyahColumn* column() const { return column_; }
    int verseCount() const { return int(o_.ayahs.size()); }
    // Makes the verse column of an open tile that waited for it.
    void makeVerses();
    bool waitsForVerses() const { return expanded_ && !column_; }
    QWidget* header() const { return header_; }
    bool showsRepeatMark() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The header and the column inside the tile's insets (kept once the tile was first opened).
    void place();
    int inset() const;
    Options o_;
    QWidget* header_;
    LazyAyahColumn* column_ = nullptr;
    bool expanded_ = false;
    bool opened_ = false;
    mutable int estimateWidth_ = -1;
    mutable quint64 estimateKey_ = 0;
    mutable int estimate_ = 0;
    // The verses' estimate taken when the open tile was laid out at its width, kept as a column's.
    int frozenWidth_ = -1;
    double frozenLine_ = 0;
    int frozen_ = 0;
};

// The surah tiles one under the other, each as high as its width asks.
class SurahTileStack : public QWidget {
    Q_OBJECT
public:
    explicit SurahTileStack(QWidget* parent = nullptr);
    void addTile(SurahTile* tile);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Gives the open tiles within a screenful of the view their verse columns (on layouts and
    // scrolls; hosts that measure right after call it).
    void makeNear();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void place();
    // Once the page has placed the stack: the columns near the view, moved without a scroll,
    // look again at what they show (a column that took a passing place for its own lets go of
    // the cards it holds).
    void scheduleNear();
    void makeNear(bool columnsToo);
    QList<SurahTile*> tiles_;
    QPointer<QAbstractScrollArea> scroller_;
    QPointer<QWidget> scrolled_;  // the scroller's content, whose moves are scrolls without a signal
    bool nearQueued_ = false;
    bool lookAgain_ = false;  // the queued look includes the columns there are
    // The layouts above ask the same few widths many times; any change of a tile forgets them.
    mutable QHash<int, int> heights_;
    mutable std::optional<int> minimumWidth_;
};

}  // namespace app
