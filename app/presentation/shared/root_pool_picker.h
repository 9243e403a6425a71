/*
 * Declares a sheet widget that returns its answer through shared storage instead of a signal: the
 * opener and the sheet hold the same result optional, and showRootPoolPicker wraps this into one
 * awaitable call. The home list and the topics of the selected index are kept as separate state,
 * each with its own loading flag, message and failure, so one can fail or reload while the other
 * stays as it is. The read-only accessors expose that state as it stands.
 */
#pragma once
// The sheet in which a practice screen chooses where its roots come from: a topic of one of the
// topic indexes or, when allowed, one of the user's root groups. Narrow: a home list and an
// index's topics one after the other; from 640 wide: the indexes beside the chosen one's topics.

#include "app/data/models/group.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QColor>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace app {

enum class RootPoolKind { group, topic };

// The defaulted equality compares all four fields and the order of roots, so two picks with the
// same id but a different label or root order count as different.
struct RootPoolPick {
    RootPoolKind kind = RootPoolKind::topic;
    std::optional<qint64> id;
    QString label;
    QStringList roots;
    bool operator==(const RootPoolPick&) const = default;
};

// A missing title is not the same as an empty one; test the optional before drawing a heading.
struct PoolTopicGroup {
    std::optional<QString> title;
    QList<RootTopicItemModel> topics;
};

class RootPoolPickerSheet : public QWidget {
    Q_OBJECT
public:
    enum class View { home, topics };
    enum class Layout { narrowSheet, narrowDialog, wide };

    // The shared pointer lets the result outlive the widget: a caller that keeps its copy can
    // still read the optional after the sheet is destroyed.
    RootPoolPickerSheet(QColor accent, bool includeGroups, std::shared_ptr<std::optional<RootPoolPick>> result,
                        QWidget* parent = nullptr);
    ~RootPoolPickerSheet() override;

    Layout currentLayout() const { return layout_; }
    View view() const { return view_; }
    bool homeLoading() const { return homeLoading_; }
    std::optional<QString> homeMessage() const { return homeMessage_; }
    // Hands out the sheet's own list, not a copy. Copy it before a co_await, since the sheet may
    // be gone or its list changed on resumption.
    const QList<GroupModel>& groups() const { return groups_; }
    // The learner's groups could not be fetched (the indexes may still have come).
    bool groupsFailed() const { return groupsFailure_.has_value(); }
    const QList<TopicIndexModel>& indexes() const { return indexes_; }
    std::optional<TopicIndexModel> selectedIndex() const { return selected_; }
    bool groupsSelected() const { return groupsSelected_; }
    bool topicsLoading() const { return topicsLoading_; }
    std::optional<QString> topicsMessage() const { return topicsMessage_; }
    const QList<PoolTopicGroup>& topicGroups() const { return topicGroups_; }
    QList<PoolTopicGroup> filteredGroups() const;
    // Null until a field is assigned and again once that field is destroyed, so check it at each
    // use.
    QLineEdit* searchField() const { return search_; }
    void setQuery(const QString& query);
    QSize sizeHint() const override;

    QCoro::Task<> loadHome();
    // The index comes by value because a coroutine keeps its own copy of such a parameter; a
    // reference into indexes_ could dangle after the first suspension.
    QCoro::Task<> openIndex(TopicIndexModel index);
    void selectGroups();
    void backToHome();
    void pickTopic(const RootTopicItemModel& topic);
    void pickGroup(const GroupModel& group);

    static qint64 rootCountOf(const GroupModel& group);
    static QStringList rootsOf(const RootTopicItemModel& topic);
    static QList<PoolTopicGroup> topicGroupsOf(const RootTopicsByIndexModel& answer);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleRebuild();
    void rebuild();
    Layout chooseLayout() const;
    QWidget* buildSheet();
    QWidget* buildListDetail();
    QWidget* buildHome();
    QWidget* buildIndexColumn();
    QWidget* buildGroupsDetail();
    QWidget* buildGroupsFailure();
    QWidget* failedState(const std::optional<Failure>& failure, const QString& title, std::function<void()> retry);
    QWidget* buildTopics();
    QWidget* buildHeader();
    QWidget* buildSearchField();
    QWidget* section(const QString& key, const QString& title, const QString& badge, const QString& icon, QColor color,
                     QList<QWidget*> rows, bool initiallyOpen);
    void finish();

    QColor accent_;
    bool includeGroups_;
    std::shared_ptr<std::optional<RootPoolPick>> result_;
    Layout layout_ = Layout::narrowSheet;
    View view_ = View::home;
    // Starts true, so a new sheet reports loading even before loadHome() has run.
    bool homeLoading_ = true;
    std::optional<QString> homeMessage_;
    std::optional<Failure> homeFailure_;
    QList<GroupModel> groups_;
    std::optional<Failure> groupsFailure_;
    QList<TopicIndexModel> indexes_;
    bool groupsSelected_ = false;
    bool autoOpened_ = false;
    std::optional<TopicIndexModel> selected_;
    bool topicsLoading_ = false;
    std::optional<QString> topicsMessage_;
    std::optional<Failure> topicsFailure_;
    QList<PoolTopicGroup> topicGroups_;
    QString query_;
    QHash<QString, bool> expanded_;
    QPointer<QLineEdit> search_;
    // A plain pointer, unlike search_: it does not reset itself when the widget is deleted.
    QWidget* content_ = nullptr;
    bool queued_ = false;
    int indexSerial_ = 0;
    bool closed_ = false;
};

// Completes with the user's choice, or none when the sheet was closed without one.
QCoro::Task<std::optional<RootPoolPick>> showRootPoolPicker(QColor accent, bool includeGroups = false);

}  // namespace app
