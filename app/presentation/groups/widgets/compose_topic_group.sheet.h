#pragma once
// The composer of a learning group: the learner picks difficulty (easy, hard) and frequency in
// the Quran (frequent, rare), the service suggests roots for those choices, and a journey starts
// on them carrying the choices, so that it can continue with the same ones.

#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;

namespace app {

// The value's name is its wire token; the declaration order is the order of the tokens.
enum class TopicGroupDifficulty { easy, hard };
enum class TopicGroupFrequency { most, least };
QString topicGroupToken(TopicGroupDifficulty value);
QString topicGroupToken(TopicGroupFrequency value);

struct TopicGroupComposeResult {
    QStringList roots;  // in the service's order
    TopicGroupComposeOptions options;
    bool operator==(const TopicGroupComposeResult&) const = default;
};

// "ستضمّ مجموعتك جذورًا " + the difficulty part + "، " + the frequency part; an empty axis
// reads as both of its values.
QString topicGroupRecipe(const QSet<TopicGroupDifficulty>& difficulties, const QSet<TopicGroupFrequency>& frequencies);

class ComposeOptionTile;
class CrossFadeLabel;
class PillButton;

class ComposeTopicGroupSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDialogWidth = 440;
    explicit ComposeTopicGroupSheet(QWidget* parent = nullptr);
    ~ComposeTopicGroupSheet() override;

    const QSet<TopicGroupDifficulty>& difficulties() const { return difficulties_; }
    const QSet<TopicGroupFrequency>& frequencies() const { return frequencies_; }
    bool isBusy() const { return busy_; }
    QString recipe() const;
    // The tiles in order: easy, hard, most, least; then the button.
    QList<QAbstractButton*> tiles() const;
    PillButton* submitButton() const { return submit_; }
    // The tokens of the request the button sends (every value of an empty axis).
    QStringList submitTokens() const;

    void toggle(TopicGroupDifficulty value);
    void toggle(TopicGroupFrequency value);
    QCoro::Task<> submit();
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    void refresh();

    QSet<TopicGroupDifficulty> difficulties_;
    QSet<TopicGroupFrequency> frequencies_;
    bool busy_ = false;
    bool built_ = false;
    QList<ComposeOptionTile*> tiles_;
    PillButton* submit_ = nullptr;
    CrossFadeLabel* recipe_ = nullptr;
    QWidget* content_ = nullptr;  // inside the scroll area
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The sheet through the app's sheet presenter; the composition, or none when dismissed.
QCoro::Task<std::optional<TopicGroupComposeResult>> showComposeTopicGroupSheet();
// The sheet, then a composed journey on its roots.
QCoro::Task<> openComposedTopicGroupLearning();

}  // namespace app

Q_DECLARE_METATYPE(app::TopicGroupComposeResult)
