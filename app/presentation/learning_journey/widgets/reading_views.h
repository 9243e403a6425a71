#pragma once
// Reading mode: the whole meaning of a root in a scrolling article with a slim indicator. In
// narrow windows an overlay covers the journey until the learner goes back; in wide ones a pane
// beside the deck follows the card on top, and stands in for a revision card's meaning with a
// reminder until the card is turned face up.

#include "app/data/models/offline/root_search_result.model.h"
#include "platform/views/ticker.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class LearningJourneyController;

struct ReadingIndicator {
    double progress = 0;  // 0 at the top, 1 at the end
    double thumb = 1;     // the visible share, at least 0.1; 1 when everything fits
    bool operator==(const ReadingIndicator&) const = default;
};
ReadingIndicator readingIndicatorFor(double maxScroll, double viewport, double offset);

class ReadingScroll : public QWidget {
    Q_OBJECT
public:
    ReadingScroll(QWidget* child, QMargins insets, QWidget* parent = nullptr);
    ReadingIndicator indicator() const { return indicator_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // Where the indicator's thumb is drawn, in this widget's coordinates (empty when none).
    QRectF thumbRect() const;
    QRectF trackRect() const;
    void syncProgress();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Indicator;
    QScrollArea* scroll_;
    Indicator* bar_;
    ReadingIndicator indicator_;
};

class ReadingArticle : public QWidget {
    Q_OBJECT
public:
    ReadingArticle(LearningJourneyController* controller, RootSearchResult root, bool showRoot, bool showDetails,
                   bool flatChips, QWidget* parent = nullptr);
    QWidget* meaningBox() const { return meaningBox_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildMeaning();
    LearningJourneyController* c_;
    RootSearchResult root_;
    QWidget* meaningBox_ = nullptr;
    QVBoxLayout* meaningColumn_ = nullptr;
};

class ReadingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEnterMs = 220;
    static constexpr double kEnterShift = 24;
    ReadingOverlay(LearningJourneyController* controller, RootSearchResult root, QWidget* parent = nullptr);
    double enterValue() const { return t_; }
    QWidget* backButton() const { return back_; }
    ReadingScroll* scroll() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void apply(double t);
    LearningJourneyController* c_;
    QWidget* content_;
    QWidget* back_;
    ReadingScroll* scroll_;
    platform::TweenRunner tween_{this};
    double t_ = 0;
    bool entered_ = false;
};

class ReadingPane : public QWidget {
    Q_OBJECT
public:
    explicit ReadingPane(LearningJourneyController* controller, QWidget* parent = nullptr);
    // The identity of the body ("reading-pane-" and the top card's index), empty when none.
    QString bodyKey() const { return key_; }
    QWidget* body() const { return body_; }
    QWidget* badge() const { return badge_; }

private:
    void rebuild();
    LearningJourneyController* c_;
    QVBoxLayout* column_;
    QPointer<QWidget> band_;
    QPointer<QWidget> badge_;
    QPointer<QWidget> body_;
    QString key_;
    int state_ = -1;
};

}  // namespace app
