#pragma once
// Where a flashcards session is set up: the source of its roots (with the pool picker for a
// group or a topic), the number of cards, the face the cards open on and the shuffle. Its start
// button replaces it with the session. Every visit starts from the defaults; nothing is stored.

#include "app/presentation/practice/flashcards/models/flashcard.model.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class ToggleSwitch;
}

namespace app {

class FcGradientButton;
class FcSegmented;

struct FlashcardPoolPick {
    FlashcardSource source = FlashcardSource::topic;  // group or topic
    std::optional<qint64> groupId;
    QString label;
    QStringList roots;  // the topic's roots; empty for a group
    bool operator==(const FlashcardPoolPick&) const = default;
};

// The shared root pool picker in the flashcards accent, groups included; none when dismissed.
QCoro::Task<std::optional<FlashcardPoolPick>> showFlashcardsPoolPicker();

class FlashcardsConfigScreen : public QWidget {
    Q_OBJECT
public:
    using Picker = std::function<QCoro::Task<std::optional<FlashcardPoolPick>>()>;
    // Tests stand their own picker in for the sheet.
    static void setPickerForTesting(Picker picker);

    explicit FlashcardsConfigScreen(QWidget* parent = nullptr);
    ~FlashcardsConfigScreen() override;

    FlashcardSource source() const { return source_; }
    std::optional<qint64> groupId() const { return groupId_; }
    std::optional<QString> poolLabel() const { return poolLabel_; }
    const QStringList& topicRoots() const { return topicRoots_; }
    int limit() const { return limit_; }
    FlashcardFront front() const { return front_; }
    bool shuffle() const { return shuffle_; }
    bool isReady() const;
    // The session's settings as the start button would pass them.
    FlashcardConfig buildConfig() const;

    FcSegmented* sourceControl() const { return sourceControl_; }
    FcSegmented* limitControl() const { return limitControl_; }
    FcSegmented* frontControl() const { return frontControl_; }
    platform::ToggleSwitch* shuffleSwitch() const { return shuffleSwitch_; }
    FcGradientButton* startButton() const { return start_; }
    QWidget* poolRow() const { return poolRow_; }
    QString poolRowText() const;
    QString poolRowIcon() const { return poolIcon_; }

    void chooseSource(FlashcardSource source);
    QCoro::Task<> pickPool();
    void start();

private:
    void refresh();
    QWidget* buildBody();
    QWidget* buildPoolRow();

    FlashcardSource source_ = FlashcardSource::suggested;
    std::optional<qint64> groupId_;
    std::optional<QString> poolLabel_;
    QStringList topicRoots_;
    int limit_ = 20;
    FlashcardFront front_ = FlashcardFront::root;
    bool shuffle_ = true;
    bool started_ = false;

    FcSegmented* sourceControl_ = nullptr;
    FcSegmented* limitControl_ = nullptr;
    FcSegmented* frontControl_ = nullptr;
    platform::ToggleSwitch* shuffleSwitch_ = nullptr;
    FcGradientButton* start_ = nullptr;
    QWidget* poolRow_ = nullptr;
    QLabel* poolText_ = nullptr;
    QLabel* poolCount_ = nullptr;
    QWidget* poolIconView_ = nullptr;
    QString poolIcon_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
