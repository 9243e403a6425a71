#pragma once
// The screen of one flashcards session: a spinner while the deck is built, an empty state, the
// deck (a pager of cards between a top bar and a bottom bar, driven by the keyboard too), or the
// summary with its confetti. The configuration screen opens it in its own place.

#include "app/infrastructure/errors/failures.h"
#include "app/presentation/practice/flashcards/models/flashcard.model.h"
#include "app/presentation/practice/flashcards/models/flashcard_keys.h"
#include "platform/navigation/nav.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {
class ConfettiBurst;
class PageView;
}  // namespace platform

namespace app {

class FlashcardsController;
class FlashcardView;

// The pager's viewport fraction for the width available to the deck.
double flashcardsViewportFraction(double width);

// The session route: its binding registers a controller made from the configuration.
platform::Page flashcardsSessionPage(FlashcardConfig config);

class FlashcardsDeck : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 360;
    explicit FlashcardsDeck(std::shared_ptr<FlashcardsController> controller, QWidget* parent = nullptr);
    ~FlashcardsDeck() override;

    platform::PageView* pager() const { return pager_; }
    double pagerFraction() const { return pagerFraction_; }
    FlashcardKeys& keys() { return keys_; }
    FlashcardView* cardView(int index) const;
    QString counterText() const;
    double progress() const;
    QString nextLabel() const;
    QPushButton* nextButton() const { return nextButton_; }

    void next();
    void previous();
    void advance();
    void rate(bool remembered);
    // Pictures of the cards away from the middle are taken again, whole.
    void refreshPictures();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void syncPager();
    void refreshBars();
    QColor nextInk() const;
    void applyDistances();
    void pictureAhead(int page);

    std::shared_ptr<FlashcardsController> controller_;
    FlashcardKeys keys_;
    platform::PageView* pager_ = nullptr;
    double pagerFraction_ = 0;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* nextButton_ = nullptr;
};

class FlashcardsSummaryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConfettiMs = 2000;
    static constexpr int kConfettiCount = 100;
    explicit FlashcardsSummaryView(std::shared_ptr<FlashcardsController> controller, QWidget* parent = nullptr);
    // The three counts as shown: seen, remembered, to review.
    QStringList tileNumbers() const;
    platform::ConfettiBurst* confetti() const { return confetti_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::shared_ptr<FlashcardsController> controller_;
    QList<QLabel*> numbers_;
    platform::ConfettiBurst* confetti_ = nullptr;
    bool fired_ = false;
};

class FlashcardsScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { none, loading, deck, empty, summary };
    explicit FlashcardsScreen(std::shared_ptr<FlashcardsController> controller = nullptr, QWidget* parent = nullptr);

    FlashcardsController* controller() const { return controller_.get(); }
    View view() const { return view_; }
    FlashcardsDeck* deck() const { return deck_; }
    FlashcardsSummaryView* summary() const { return summary_; }
    QString emptyMessage() const { return emptyMessage_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget* buildEmpty(const QString& message);
    QWidget* buildFailed(const Failure& failure);

    std::shared_ptr<FlashcardsController> controller_;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    View view_ = View::none;
    QPointer<FlashcardsDeck> deck_;
    QPointer<FlashcardsSummaryView> summary_;
    QString emptyMessage_;
    bool queued_ = false;
};

}  // namespace app
