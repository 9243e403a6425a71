#pragma once
// The two pickers the word-colouring sheet opens over itself. The root picker lists every root
// with its count and a plain substring filter, and returns the chosen root's text. The group
// picker walks a source (a topic index or the user's own groups) and then a group of it, stores
// the chosen group in the colour configuration itself with a palette colour, and returns true.

#include "app/data/models/group.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_widgets.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class MushafSheetShell;

// A long list of picker rows of one height, made only near the view as it scrolls, with a
// hairline between neighbours.
class PickerRowList : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kBuiltAround = 12;

    using Build = std::function<PickerRow*(int index)>;
    explicit PickerRowList(GlassPalette spec, QWidget* parent = nullptr);
    void setRows(int count, Build build);
    int count() const { return count_; }
    int rowHeight() const { return rowHeight_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The row widget at i, made (and scrolled to) when it is not.
    PickerRow* rowAt(int index);
    // The rows made now, by index.
    QList<int> builtRows() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void syncBuilt();
    QScrollArea* scroll_;
    QWidget* content_;
    int count_ = 0;
    int rowHeight_ = 0;
    Build build_;
    std::map<int, PickerRow*> built_;
};

class RootPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.75;
    static constexpr int kWidth = 440;

    explicit RootPickerSheet(bool asBottomSheet, QWidget* parent = nullptr);
    ~RootPickerSheet() override;

    bool loading() const { return loading_; }
    const QList<RootModel>& allRoots() const { return all_; }
    const QList<RootModel>& shownRoots() const { return shown_; }
    GlassSearchField* searchField() const { return search_; }
    PickerRowList* list() const { return list_; }
    // The roots whose lower-cased text holds the trimmed, lower-cased query (all when empty).
    static QList<RootModel> filterRoots(const QList<RootModel>& roots, const QString& query);
    void setQuery(const QString& text);
    void pick(const QString& root);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

    // Opens the picker over the app; the chosen root's text, or nothing when dismissed.
    static QCoro::Task<std::optional<QString>> show();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<> loadRoots();
    void retryRoots();
    void showBody();
    int maxHeight() const;

    bool loading_ = true;
    std::optional<Failure> failure_;  // the roots could not be read
    QList<RootModel> all_, shown_;
    QString query_;
    QWidget* header_ = nullptr;
    GlassSearchField* search_ = nullptr;
    QWidget* stateBox_ = nullptr;
    PickerRowList* list_ = nullptr;
    MushafSheetShell* shell_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GroupPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.80;
    static constexpr int kWidth = 460;

    enum class IndexGroupType { topicIndex, userGroup };
    struct UserGroup {
        qint64 id = 0;
        QString name;
        QStringList roots;
    };

    explicit GroupPickerSheet(bool asBottomSheet, QWidget* parent = nullptr);
    ~GroupPickerSheet() override;

    int step() const { return step_; }
    std::optional<IndexGroupType> groupType() const { return type_; }
    bool loading() const { return loading_; }
    bool topicIndexesLoaded() const { return indexesLoaded_; }
    const QList<TopicIndexModel>& topicIndexes() const { return indexes_; }
    const std::optional<RootTopicsByIndexModel>& topicIndexData() const { return indexData_; }
    const std::optional<QList<UserGroup>>& userGroups() const { return userGroups_; }
    QString titleText() const;

    void selectUserGroups();
    void selectTopicIndex(const TopicIndexModel& index);
    void goBack();
    void createUserGroup();
    // Stores the group with the next palette colour and closes with true.
    void addGroupAndPop(QString key, QString type, QString id, QString name, QStringList roots);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

    // Opens the picker over the app; true once a group was stored, else nothing.
    static QCoro::Task<std::optional<bool>> show();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<> loadTopicIndexes();
    QCoro::Task<> loadUserGroups();
    QCoro::Task<> loadTopicIndexData(TopicIndexModel index);
    QCoro::Task<> runCreateUserGroup();
    void rebuild();
    QWidget* buildIndexTypeList(const GlassPalette& spec);
    QWidget* buildGroupList(const GlassPalette& spec);
    int maxHeight() const;

    bool asBottomSheet_;
    int step_ = 0;
    std::optional<IndexGroupType> type_;
    bool loading_ = true;
    std::optional<TopicIndexModel> selectedIndex_;
    QList<TopicIndexModel> indexes_;
    bool indexesLoaded_ = false;
    std::optional<Failure> indexesFailure_;  // the topic indexes could not be fetched
    std::optional<Failure> stepFailure_;     // the chosen source's groups could not be fetched
    std::optional<RootTopicsByIndexModel> indexData_;
    std::optional<QList<UserGroup>> userGroups_;
    quint64 request_ = 0;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    MushafSheetShell* shell_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The user's own groups as the picker lists them: neither the system groups nor the computed
// progress group, with their non-empty root texts.
QList<GroupPickerSheet::UserGroup> pickerUserGroups(const QList<GroupModel>& groups);

}  // namespace app
