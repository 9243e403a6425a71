#pragma once
// The carousel of one set of slider cards: one card per view, wrapping round and advancing by
// itself every few seconds when there are several, with hover arrows and a dot indicator. Each
// carousel pages on its own; two drawers showing sets never move each other.

#include "app/data/models/slider.model.h"
#include "platform/views/spring_motion.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace app {

class IconButton;
class SliderController;
struct ThemeData;

class SliderWidget : public QWidget {
    Q_OBJECT
public:
    // The carousel
    static constexpr double kAspectRatio = 1.8;
    static constexpr qint64 kAutoAdvanceMs = 5000;
    static constexpr qint64 kAdvanceMs = 800;
    // A card
    static constexpr int kCardMargin = 16;
    static constexpr double kCardRadius = 8;
    static constexpr double kCardShadowBlur = 16;
    static constexpr int kCardInset = 12;
    static constexpr int kTitleGap = 8;
    static constexpr int kDescriptionLines = 3;
    static constexpr double kDescriptionMinPt = 12;
    // The arrows
    static constexpr qint64 kArrowFadeMs = 150;
    static constexpr int kArrowEdge = 20;
    static constexpr int kChevronSize = 20;
    static constexpr double kArrowFillOpacity = 0.9;
    // The dots
    static constexpr int kDotsInset = 8;
    static constexpr int kDotSize = 4, kDotGap = 8, kActiveDotFactor = 3;
    static constexpr double kDotRadius = 16;
    static constexpr qint64 kDotMs = 300;
    // Swiping
    static constexpr double kSwipeSlop = 6, kSwipeShare = 0.2;
    static constexpr qint64 kSnapMs = 300;

    using ColorOf = std::function<QColor(const ThemeData&)>;
    // The active dot's colour is read from the theme at paint time.
    SliderWidget(QString slug, ColorOf activeDotColor, QWidget* parent = nullptr);

    QString slug() const { return slug_; }
    const QList<SliderCard>& cards() const { return cards_; }
    int currentPage() const { return page_; }
    bool arrowsShown() const { return hovered_; }
    QAbstractButton* previousButton() const;
    QAbstractButton* nextButton() const;

    void next();
    void previous();
    // Taps a card as the pointer would (what a tap on the shown card does).
    void tapCard(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void settleSwipe();
    void reload();
    void goTo(int page);
    void scheduleAdvance();
    void setHovered(bool hovered);
    void placeArrows();
    QRect carouselRect() const;
    void paintCard(QPainter& p, const SliderCard& card, const QRectF& slot);

    QString slug_;
    ColorOf activeDot_;
    QPointer<SliderController> controller_;
    QList<SliderCard> cards_;
    int page_ = 0;
    platform::SpringMotion offset_{0, this};  // the page shown, fractional while moving
    platform::SpringMotion dots_{0, this};
    platform::SpringMotion arrowsOpacity_{0, this};
    bool hovered_ = false;
    bool pressed_ = false, dragging_ = false;
    double pressX_ = 0, pressOffset_ = 0;
    quint64 advanceTimer_ = 0;
    IconButton* prev_;
    IconButton* next_;
};

}  // namespace app
