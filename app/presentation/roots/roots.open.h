#pragma once
// Opening a root's own page: the roots controller searches the root first, then the route
// "/root-details" is pushed; when that page goes, the controller returns to the view it showed
// before. Screens over the shell show a root in the roots tab instead.

#include "app/data/models/offline/root_search_result.model.h"
#include "platform/navigation/nav.h"
#include "platform/registry/rx.h"
#include "app/data/models/offline/topic.model.h"

// The list a root was opened from (a topic's roots, a drill group of the root index, or none),
// for previous and next stepping on the root page. Copied by value: every kind shares its rows.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class RootListContext {
public:
    enum class Kind { none, topic, index };

    // A default list is the empty one.
    RootListContext() = default;

    // The one empty list; its key matches no "topic:" or "index:" key.
    static RootListContext none() { return RootListContext(); }

    Kind kind() const { return kind_; }
    bool isNotEmpty() const { return kind_ != Kind::none; }
    const QList<RootModel>& rows() const;
    QString key() const;
    WordCategory category() const { return category_; }
    const std::optional<RootTopicRoot>& topic() const { return topic_; }
    const QString& groupKey() const { return groupKey_; }
    const QString& title() const { return title_; }

    // Position of the first row whose trimmed root equals the trimmed text; -1 for a blank text
    // or no such row.
    int indexOf(const std::optional<QString>& text) const;
    // The row at i, or none when i is out of range.
    std::optional<RootModel> rowAt(int i) const;

    bool operator==(const RootListContext& other) const;

protected:
    Kind kind_ = Kind::none;
    std::shared_ptr<const QList<RootModel>> rows_;
    std::optional<RootTopicRoot> topic_;
    QString groupKey_;
    QString title_;
    WordCategory category_ = WordCategory::root;
};

// The roots of one topic, opened from the root page's topic column or sheet.
class TopicGroupList : public RootListContext {
public:
    TopicGroupList(RootTopicRoot topic, QList<RootModel> rows);
};

// The roots of one drill group of the root index.
class IndexGroupList : public RootListContext {
public:
    IndexGroupList(QString groupKey, QString title, QList<RootModel> rows, WordCategory category);
};

// Every other way of opening a root.
inline const RootListContext NoRootList = RootListContext::none();

}  // namespace app

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace app {

class RootsController;
class KeyboardCursorList;
class IconButton;
class RootGroupRow;

inline constexpr const char kRootDetailsRoute[] = "/root-details";

// The route table's entry for "/root-details".
platform::Page rootDetailsPage();

QCoro::Task<> openRootDetails(QString root, WordCategory category, std::optional<RootListContext> listContext = {});
QCoro::Task<> openRootDetailsById(qint64 id);
QCoro::Task<> closeAndShowRoot(QString root);
// What the root index asks of the roots tab it sits in: the list the shown root was opened from
// (none without a roots controller), a root shown in place with a list to step through, and the
// back step the index takes first (an empty function gives it back). Each does nothing without a
// roots controller.
RootListContext shownRootListContext();
QCoro::Task<> showRootInRootsTab(QString root, WordCategory category, RootListContext list);
void setRootsIndexBackStep(std::function<bool()> step);
// Builds the root index into the roots tab's slot the first time the index opens there; set by
// the root index when it is part of the app (registerRootIndexPorts), empty until then.
std::function<void(QWidget* slot)>& rootsTabIndexHost();

// The shared tail of the openings: completes once the pushed page is gone and the controller is
// back at its earlier view (at once when the page was already on top).
QCoro::Task<> pushDetails(std::shared_ptr<RootsController> controller);

// Gives the features the roots tab shows their way to a root's page (rootPageOpener); once for
// the run, at start-up.
void registerRootsPorts();

// The fan of a root's actions (add to a group, share, export, note, relation maps, report), as the
// root page shows it beside the name; the journeys' name card shows it too.
QWidget* makeRootActionsFan(const QWidget* context, const RootSearchResult& result, std::function<QString()> sourceTitle,
                            bool review = false);

// The page built for the route: a top bar with the back control and the root's name in wide
// windows, over the root details screen.
class RootDetailsPage : public QWidget {
    Q_OBJECT
public:
    explicit RootDetailsPage(QWidget* parent = nullptr);
    // The bar's title ("" when none is shown).
    QString title() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshTitle();
    QLabel* title_ = nullptr;
};

// Walking the list a root was opened from, as the root page and the group sheets show it: the
// numbered list with the current root highlighted and a keyboard cursor, and the loader of a
// topic's roots from the offline database. The list opens no root itself: the owner does.
struct TopicGroupRoots {
    QList<RootModel> roots;
    bool unavailable = false;
};

// The topic's roots from the built-in roots package; unavailable without the offline database.
// Before that database is opened it fails with "OfflineDatabase.init() must be called first".
QCoro::Task<TopicGroupRoots> loadTopicGroupRoots(RootTopicRoot topic);

class RootGroupList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QList<RootModel> rows;
        std::function<void(const RootModel&)> onOpen;
        std::optional<QString> subtitle;  // none: "جذور المجموعة (…)"
        std::optional<QString> currentRoot;
        std::function<void()> onLearn;
        std::function<void()> onClose;
        QString closeTooltip;
        QString closeIcon;  // an icon name; a cross when empty
        bool loading = false;
        bool unavailable = false;
        QString emptyText;
        QMargins listPadding;
        QMargins headerPadding;
        std::function<void(int)> onCursorChanged;  // the owner follows the cursor
        std::function<void()> onActivate;
        std::optional<int> itemExtent;
        QString focusName = QStringLiteral("root group list");
    };
    static constexpr const char* kUnavailableText = "عرض جذور المجموعة متاح مع قاعدة البيانات المحلية.";

    explicit RootGroupList(Options options, QWidget* parent = nullptr);
    ~RootGroupList() override;

    // New inputs: the cursor follows a changed current root (or a new row list) when it is in
    // the rows, and stays otherwise.
    void setOptions(Options options);
    const Options& options() const { return o_; }
    int highlightIndex() const;
    int cursor() const { return cursor_.peek(); }
    // The list as one keyboard control.
    QWidget* focusWidget() const;
    QScrollArea* scroller() const { return scroll_; }
    QList<RootGroupRow*> rows() const;
    QString headerSubtitle() const;
    QWidget* learnButton() const;
    QWidget* closeButton() const;
    // Which body shows: "loading", "unavailable", "empty" or "rows".
    QString bodyState() const;
    void open(int index);

private:
    void rebuildHeader();
    void rebuildBody();
    void markRows(int shownCursor);

    Options o_;
    platform::Rx<int> cursor_{-1};
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    IconButton* learn_ = nullptr;
    IconButton* close_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* noticePage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    KeyboardCursorList* keyboard_ = nullptr;
    QList<QPointer<RootGroupRow>> rows_;
};

}  // namespace app
