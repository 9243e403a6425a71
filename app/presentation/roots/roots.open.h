#pragma once
// Opening a root's own page: the roots controller searches the root first, then the route
// "/root-details" is pushed; when that page goes, the controller returns to the view it showed
// before. Screens over the shell show a root in the roots tab instead.

#include "app/data/models/offline/root_search_result.model.h"
#include "platform/navigation/nav.h"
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

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace app {

class RootsController;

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

}  // namespace app
