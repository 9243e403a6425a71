#include "app/presentation/root_index/root_index.screen.h"

#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/registry/registry.h"
#include "platform/widgets/rebuild_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

RootIndexPage::RootIndexPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:/root-index-page"));
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(this);
    layout->addWidget(title);
    layout->addStretch(1);
    if (auto* c = platform::Registry::instance().tryFind<RootIndexController>()) {
        platform::ever(c->selection, title, [title, c] { title->setText(c->selection.peek().displayTitle()); });
        title->setText(c->selection.peek().displayTitle());
    }
}

}  // namespace app
