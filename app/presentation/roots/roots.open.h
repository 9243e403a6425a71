#pragma once
// Opening a root's own page: the roots controller searches the root first, then the route
// "/root-details" is pushed; when that page goes, the controller returns to the view it showed
// before. Screens over the shell show a root in the roots tab instead.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/roots/controllers/root_list_context.h"
#include "platform/navigation/nav.h"

#include <QString>

#include <QCoro/QCoroTask>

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
// The shared tail of the openings: completes once the pushed page is gone and the controller is
// back at its earlier view (at once when the page was already on top).
QCoro::Task<> pushDetails(std::shared_ptr<RootsController> controller);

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
