#pragma once
// Choosing one topic of one topic index to learn: a browser that walks from the indexes to the
// topics of the chosen one (one pane at a time, or side by side from 640 wide), each row with a
// ring of how many of its roots the learner has met, and the sheet that hosts it and closes with
// the pick.

#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QColor>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace app {

struct TopicLearningPickResult {
    QString topic;      // a sectioned topic: its type's name, " - " and its own name
    QStringList roots;  // trimmed, blanks dropped, duplicates kept; never empty
    bool operator==(const TopicLearningPickResult&) const = default;
};

enum class TopicIndexBrowserLayout { steps, columns };

// (learned, total) of distinct trimmed roots.
using TopicCounts = std::pair<int, int>;

// The roots of a topic as picked: its entries' trimmed root texts, blanks dropped.
QStringList topicRootsFromItem(const RootTopicItemModel& item);
// Distinct roots of a list against the learned set.
TopicCounts topicCountsOf(const QStringList& roots, const QSet<QString>& learned);

class TopicIndexBrowser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnsFrom = 640;
    static constexpr int kIndexColumnWidth = 280;

    TopicIndexBrowser(std::function<void(TopicLearningPickResult)> onPick, TopicIndexBrowserLayout layout,
                      std::function<void()> onClose = {}, QWidget* parent = nullptr);
    ~TopicIndexBrowser() override;

    int step() const { return step_; }
    std::optional<TopicIndexModel> selectedIndex() const { return selected_; }
    bool indexesLoaded() const { return indexesLoaded_; }
    bool topicsLoading() const { return topicsLoading_; }
    const std::optional<RootTopicsByIndexModel>& topics() const { return topics_; }
    const QSet<QString>& learnedRoots() const { return learned_; }
    bool isSideBySide() const { return sideBySide_; }
    // The counts of an index once known (none while pending or not asked yet).
    std::optional<TopicCounts> indexCounts(qint64 indexId) const;
    // How many times the counts of an index were asked for.
    int countRequests() const { return countRequests_; }

    void selectIndex(const TopicIndexModel& index, int position);
    void goBack();
    void pickTopic(const QString& title, const QStringList& roots);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QCoro::Task<> loadLearnedRoots();
    QCoro::Task<> loadIndexes();
    void retryIndexes();
    QWidget* loadError(const Failure& failure, std::function<void()> retry);
    QCoro::Task<> loadTopics(TopicIndexModel index, quint64 request);
    void requestIndexProgress(qint64 indexId);
    void rebuild();
    QWidget* buildSteps();
    QWidget* buildColumns();
    QWidget* indexList(bool selectable);
    QWidget* topicsList();
    QWidget* stepHeader();
    void queueAutoSelect();
    void refreshIndexRows();

    std::function<void(TopicLearningPickResult)> onPick_;
    TopicIndexBrowserLayout layout_;
    std::function<void()> onClose_;
    int step_ = 0;
    std::optional<TopicIndexModel> selected_;
    int selectedPosition_ = 0;
    QList<TopicIndexModel> indexes_;
    bool indexesLoaded_ = false;
    std::optional<Failure> indexesFailure_, topicsFailure_;
    std::optional<RootTopicsByIndexModel> topics_;
    bool topicsLoading_ = false;
    quint64 topicsRequest_ = 0;
    QSet<QString> learned_;
    QHash<qint64, std::optional<TopicCounts>> indexProgress_;  // present: asked; value: finished
    int countRequests_ = 0;
    bool autoSelectQueued_ = false;
    bool sideBySide_ = false;
    int lastStep_ = -1;
    std::optional<qint64> lastBodyIndex_;

    QVBoxLayout* root_ = nullptr;
    QPointer<QWidget> content_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The sheet's content: at most 78 % of the window high, a grabber, then the browser in steps.
class TopicIndexLearningPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightFactor = 0.78;
    explicit TopicIndexLearningPickerSheet(QWidget* parent = nullptr);
    TopicIndexBrowser* browser() const { return browser_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TopicIndexBrowser* browser_;
};

// Presents the sheet as a modal bottom sheet; the pick, or none when dismissed.
QCoro::Task<std::optional<TopicLearningPickResult>> showTopicIndexLearningPicker();

}  // namespace app

Q_DECLARE_METATYPE(app::TopicLearningPickResult)
