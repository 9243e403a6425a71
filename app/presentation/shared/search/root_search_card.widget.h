#pragma once
// The root cards of the main search's suggestions: one card per root (its name, category word,
// most frequent forms and the verse of the matched word) and the grid that lays them out two to
// a row from 600 wide, one below.

#include "app/data/models/roots/root_search_card.model.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QTextDocument;
class QTextLayout;
class QFont;

namespace app {

// A verse cut to a number of lines with an ellipsis, the matched word in bold.
class AyahPreview : public QWidget {
    Q_OBJECT
public:
    AyahPreview(QuranAyah ayah, double fontSize, int maxLines, int maxWidth, QWidget* parent = nullptr);
    ~AyahPreview() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The number of words shown at the current width (all when the verse fits).
    int shownWords() const { return shownWords_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutFor(int width) const;
    QString cacheKey(int width) const;
    int cutEstimate(const QTextLayout& layout, const QString& text, const QFont& font, int words) const;
    QuranAyah ayah_;
    double fontSize_;
    int maxLines_, maxWidth_;
    mutable int laidOutWidth_ = -1;
    mutable int shownWords_ = 0;
    mutable int height_ = -1;
    // The verse, its highlight and the theme's faces and colours: the width completes the key.
    mutable QString keyBase_;
    // Shared with every preview of the same verse at the same width and look: laid out once.
    mutable std::shared_ptr<QTextDocument> document_;
};

// Previews already fitted, across cards and keystrokes (for tests: how many are held, and
// dropping them).
int ayahPreviewCacheSize();
void clearAyahPreviewCache();

class RootSearchCardWidget : public QWidget {
    Q_OBJECT
public:
    RootSearchCardWidget(RootSearchCard card, std::function<void()> onTap, QWidget* parent = nullptr);
    const RootSearchCard& card() const { return card_; }
    // "root:<category>" for tests and keyboard focus.
    QString key() const;
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    RootSearchCard card_;
    std::function<void()> onTap_;
    bool highlighted_ = false;
};

// Two cards a row from 600 wide (an odd last card leaves its neighbour cell empty), else one.
class RootCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnsFrom = 600;
    explicit RootCardGrid(QList<RootSearchCardWidget*> cards, QWidget* parent = nullptr);
    static int columnsFor(int width) { return width >= kTwoColumnsFrom ? 2 : 1; }
    // The width of one card in a grid this wide.
    static int cellWidth(int width);
    // Cards that come after the first ones, at the end.
    void append(const QList<RootSearchCardWidget*>& more);
    // Cards added before the grid has its width: laid out when it gets it. A card made with the
    // grid as its parent is not moved, and its style is not worked out again.
    void adopt(const QList<RootSearchCardWidget*>& cards);
    int columns() const { return columnsFor(width()); }
    int rows() const;
    const QList<RootSearchCardWidget*>& cards() const { return cards_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The width its owner means to give it, for the hint (400 when none).
    void setHintWidth(int width) { hintWidth_ = width; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int arrange(int width, bool apply) const;
    QList<RootSearchCardWidget*> cards_;
    int hintWidth_ = 0;
};

// The category word shown beside an entry: "جذر", "اسم" or "حرف".
QString categoryWord(WordCategory category);

}  // namespace app
