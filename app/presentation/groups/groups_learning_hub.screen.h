#pragma once
// "مجموعات التعلّم": the starting point for learning roots in groups. Continue the learning plan,
// compose a group of one's own, take one of the suggested groups (the six closest to completion)
// or pick a topic of a topic index, whose browser stands beside the cards from 900 wide.

#include "app/data/models/learning_progress.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/groups/widgets/topic_index_learning_picker.sheet.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>


namespace app {

class OutlineIcon;

// The suggestions the hub shows: sorted by ratio, closest to completion first, then cut to six.
QList<ProgressSuggestedGroup> shownHubSuggestions(const QList<ProgressSuggestedGroup>& suggestions,
                                                  const std::optional<QList<ProgressLevel>>& progress);

// A journey over the group's unlearned roots, in place of the hub.
QCoro::Task<> openLearningJourneyForSuggestion(ProgressSuggestedGroup group);

// The card that continues the learning plan: its open stage and the learner's progress in it.
class ContinuePathCard : public PaintedButton {
    Q_OBJECT
public:
    explicit ContinuePathCard(QWidget* parent = nullptr);
    QString subtitle() const { return subtitle_; }
    std::optional<QString> caption() const { return caption_; }
    double fraction() const { return fraction_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> warmPlan();
    void refresh();
    QSet<QString> learnedRoots() const;
    QString subtitle_;
    std::optional<QString> caption_;
    double fraction_ = 0;
    bool warmed_ = false;
};

class SuggestionCard : public PaintedButton {
    Q_OBJECT
public:
    SuggestionCard(ProgressSuggestedGroup group, QColor color, int position, int learned, int total, QWidget* parent = nullptr);
    const ProgressSuggestedGroup& group() const { return group_; }
    double fraction() const;
    bool nearComplete() const;
    QString countLine() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ProgressSuggestedGroup group_;
    QColor color_;
    int position_;
    int learned_, total_;
};

class ComposeGroupCard : public PaintedButton {
    Q_OBJECT
public:
    explicit ComposeGroupCard(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

class GroupsLearningHubScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kSideWidth = 400;
    static constexpr int kNarrowMaxWidth = 600;
    static constexpr int kShownSuggestions = 6;

    explicit GroupsLearningHubScreen(QWidget* parent = nullptr);
    ~GroupsLearningHubScreen() override;

    bool isWide() const { return wide_; }
    QList<SuggestionCard*> suggestionCards() const;
    TopicIndexBrowser* browser() const { return browser_; }
    ContinuePathCard* continueCard() const { return continue_; }
    ComposeGroupCard* composeCard() const { return compose_; }
    QAbstractButton* browseAllButton() const { return browseAll_; }
    QAbstractButton* allAction() const { return all_; }
    bool showsLoadingOnly() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildLayout();
    QWidget* hubCards();
    void refreshSuggestions();
    // Fetches the suggestions and keeps a failure to show in their place.
    QCoro::Task<> loadSuggestions();
    void refreshLoading();
    QCoro::Task<> openTopicIndexLearningPicker();
    QCoro::Task<> startPickedTopic(TopicLearningPickResult pick);

    bool wide_ = false;
    bool started_ = false;
    QVBoxLayout* body_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPointer<QWidget> main_;
    QPointer<QVBoxLayout> suggestionsBox_;
    QPointer<TopicIndexBrowser> browser_;
    QPointer<ContinuePathCard> continue_;
    QPointer<ComposeGroupCard> compose_;
    QPointer<QAbstractButton> browseAll_, all_;
    std::optional<Failure> suggestionsFailure_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
