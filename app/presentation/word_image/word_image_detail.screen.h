#pragma once
// The word-and-image deck: one card at a time (the photo with the word and its root, the meaning,
// a verse in which the word occurs), swiped or stepped with the buttons and the arrow keys.
// "Next" marks a card read and, for a signed-in learner, records its root at level 1 (never over
// a level already higher or familiar); the deck never goes back by a swipe, a left swipe only
// points to the back button.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/root_photo.model.h"
#include "app/presentation/shared/journey/swipe_deck.h"
#include "platform/navigation/nav.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;

namespace app {

class GlassPill;
class SingleActionButton;
class SwipeDeckController;

// One card of the deck, drawn in the light theme whatever the app's theme.
class WordImageDeckCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidth = 520, kSideBySideFrom = 720;
    static constexpr double kRadius = 16, kArmDistance = 12;
    static constexpr double kPlateHeight = 200, kPlateGap = 14;

    WordImageDeckCard(RootPhoto photo, std::optional<QuranAyah> ayah, QWidget* parent = nullptr);
    void setDragOffset(QPointF offset);
    bool isArmed() const;
    bool isSideBySide() const;
    const RootPhoto& photo() const { return photo_; }
    bool hasVerse() const { return ayah_.has_value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    RootPhoto photo_;
    std::optional<QuranAyah> ayah_;
    QPointF offset_;
    QWidget* frame_ = nullptr;
    QWidget* plate_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* badge_ = nullptr;
};

class WordImageDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBackHintMs = 3000;
    static constexpr int kHintAnimationMs = 250;
    static constexpr double kCompactCap = 600, kExpandedCap = 1040, kExpandedFrom = 840;
    static inline const QColor kNextColor{0x3B, 0x82, 0xF6};
    static inline const QColor kBackColor{0x75, 0x75, 0x75};
    static inline const QString kDone = QStringLiteral("أحسنت! أنهيت بطاقات كلمة و صورة");
    static inline const QString kBackHint = QStringLiteral("للرجوع إلى البطاقة السابقة، اضغط زر «تراجع» بالأسفل");

    WordImageDetailScreen(QList<RootPhoto> photos, int initialIndex, QWidget* parent = nullptr);
    ~WordImageDetailScreen() override;

    int index() const { return index_; }
    int readCount() const;
    QString tallyText() const;
    bool isBackHintShown() const { return hintShown_; }
    SwipeDeck* deck() const { return deck_; }
    SingleActionButton* nextButton() const { return next_; }
    SingleActionButton* backButton() const { return back_; }
    const QHash<int, QuranAyah>& verses() const { return verses_; }

    void goNext();
    void goBack();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> loadAyahs();
    QCoro::Task<> onAction(int index, SwipeDeckAction action);
    void onCompleted();
    void onBackSwipeAttempt();
    void refreshChrome();
    void relayout();

    QList<RootPhoto> photos_;
    int index_ = 0;
    QHash<int, QuranAyah> verses_;
    QHash<int, SwipeDeckAction> recorded_;
    QSet<QString> saved_;
    std::optional<SwipeDeckAction> armed_;
    bool hintShown_ = false;
    double hintT_ = 0;
    quint64 hintTimer_ = 0;
    SwipeDeckController* controller_ = nullptr;
    SwipeDeck* deck_ = nullptr;
    QWidget* bar_ = nullptr;
    QWidget* hint_ = nullptr;
    GlassPill* actions_ = nullptr;
    SingleActionButton* next_ = nullptr;
    SingleActionButton* back_ = nullptr;
    QLabel* tally_ = nullptr;
    QPointer<WordImageDeckCard> topCard_;
    SwipeDeckKeys keys_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

platform::Page wordImageDetailPage(QList<RootPhoto> photos, int initialIndex);

}  // namespace app
