#pragma once
// The sheets that list a group of roots over the root page: the list the root was opened from,
// and the roots of one of its topics (loaded from the offline database, with a learn action).
// Picking a row closes the sheet and hands the row back to the root page (RootListSheetsPort).

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/presentation/roots/roots.open.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class GroupListSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitial = 0.45, kMin = 0.3, kMax = 0.9;
    static constexpr int kPanelWidth = 360;
    static constexpr int kItemExtent = 44;
    struct Options {
        QString title;
        QList<RootModel> rows;
        std::function<void(const RootModel&)> onOpen;
        std::optional<QString> currentRoot;
        bool loading = false;
        bool unavailable = false;
        std::function<void()> onLearn;
    };
    explicit GroupListSheet(Options options, QWidget* parent = nullptr);
    void setOptions(Options options);
    RootGroupList* list() const { return list_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build();
    RootGroupList::Options listOptions() const;
    Options o_;
    bool built_ = false;
    bool bottom_ = true;
    RootGroupList* list_ = nullptr;
};

// The rows of a list in a sheet; a pick closes it and hands the row to open.
void showRootListSheet(QString title, QList<RootModel> rows, std::optional<QString> currentRoot,
                       std::function<void(const RootModel&)> open);

// The roots of a topic in a sheet, loaded when it opens; returns at once. A pick closes it and
// hands the row and the topic's roots to open.
void showTopicRootsSheet(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                         std::function<void(const RootModel&, const QList<RootModel>&)> open);

// The learning journey over the roots of a list, titled with its name; none when the journey
// cannot be opened in this build.
std::function<void()> learnRootsAction(QString title, QList<RootModel> roots);

// The sheet's content for one topic: the group list, filled once its load answers.
class TopicRootsSheet : public GroupListSheet {
    Q_OBJECT
public:
    // currentRoot: the root to highlight once loaded; open: what a pick does with the row and the
    // topic's roots.
    TopicRootsSheet(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                    std::function<void(const RootModel&, const QList<RootModel>&)> open, QWidget* parent = nullptr);
    const RootTopicRoot& topic() const { return topic_; }
    bool loaded() const { return loaded_; }
    // Closes the sheet and hands the row and this topic's roots on.
    void openRoot(const RootModel& row);

private:
    QCoro::Task<> load();
    RootTopicRoot topic_;
    std::function<std::optional<QString>()> currentRoot_;
    std::function<void(const RootModel&, const QList<RootModel>&)> open_;
    QList<RootModel> roots_;
    bool loaded_ = false;
};

}  // namespace app
