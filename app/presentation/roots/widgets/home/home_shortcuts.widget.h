#pragma once
// The lower half of the roots home: two shortcut sections side by side, the Quran (reading the
// mushaf, colouring its words, the daily companion) and learning (plan learning, revision, the
// learning cards). Each is a card with a coloured hero tile that carries a progress bar and
// leads into the section's main activity, over two shortcut tiles. Everything shown is read
// from services; a tap only starts a flow another feature owns.

#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

struct ThemeData;


struct HomeHeroData {
    QString title, line, callToAction;
    std::function<void()> action;
    double progress = 0;
};

// The hero's texts for a khatma bookmark page (none: not set) and for a learned count.
HomeHeroData quranHeroData(std::optional<int> bookmarkPage);
HomeHeroData learningHeroData(int learnedCount);

struct HomeShortcutItem {
    QString icon, title, subtitle;
    std::function<void()> action;
    // Read again whenever what it reads changes (the revision tile).
    std::function<QString()> liveSubtitle;
};

enum class HomeHeroMark { quranSilhouette, rootLetters };

// The hero: a gradient with its mark, the title, a bar that fills over 700 ms, the progress
// line and the call to action with its chevron. One button for assistive technology.
class HomeHeroTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 kBarMs = 700;
    // The gradient's first colour is read from the theme (the learning hero starts at primary).
    using ColourOf = std::function<QColor(const ThemeData&)>;
    HomeHeroTile(HomeHeroData data, ColourOf from, QRgb to, HomeHeroMark mark, QWidget* parent = nullptr);
    void setData(HomeHeroData data);
    const HomeHeroData& data() const { return data_; }
    double shownProgress() const { return bar_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    void animateBar();
    HomeHeroData data_;
    ColourOf from_;
    QRgb to_;
    HomeHeroMark mark_;
    double bar_ = 0;
    bool animated_ = false;
    platform::TweenRunner barRunner_{this};
};

// One shortcut: the icon in its chip, the title over the subtitle, a chevron.
class HomeShortcutTile : public QAbstractButton {
    Q_OBJECT
public:
    HomeShortcutTile(HomeShortcutItem item, std::function<QColor()> accent, QWidget* parent = nullptr);
    QString subtitle() const { return subtitle_; }
    // Reads the live subtitle again (its sources call this when they change).
    void refresh();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    HomeShortcutItem item_;
    std::function<QColor()> accent_;
    QString subtitle_;
};

// A section card: the hero over its tiles, k tiles per row with hairlines between.
class HomeSectionColumn : public QWidget {
    Q_OBJECT
public:
    HomeSectionColumn(HomeHeroTile* hero, QList<HomeShortcutTile*> tiles, int perRow, QWidget* parent = nullptr);
    HomeHeroTile* hero() const { return hero_; }
    QList<HomeShortcutTile*> tiles() const { return tiles_; }
    int perRow() const { return perRow_; }
    // The card's shape inside the column (the shadows are painted by the row around it).
    QRectF cardRect() const { return QRectF(rect()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HomeHeroTile* hero_;
    QList<HomeShortcutTile*> tiles_;
    QWidget* grid_;
    int perRow_;
};

class HomeShortcutColumns : public QWidget {
    Q_OBJECT
public:
    HomeShortcutColumns(int learnedCount, int perRow, double gap, QWidget* parent = nullptr);
    HomeSectionColumn* quran() const { return quran_; }
    HomeSectionColumn* learning() const { return learning_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HomeSectionColumn* quran_;
    HomeSectionColumn* learning_;
};

}  // namespace app
