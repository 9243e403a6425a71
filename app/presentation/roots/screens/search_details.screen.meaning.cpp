// The root page's meaning side: the meaning tab's body, made afresh for every root and every
// change between one column and two panes, the source the learner picked on this page, and in
// two panes the reference bar that stays pinned at the pane's top once the header scrolled away.
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/screens/search_details/capped_box.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace app {

namespace {
constexpr int kSearchDetailsMeaningMeaningBleed = 24;
constexpr int kSearchDetailsMeaningPinnedBarHeight = 60;

// The pinned bar hides what scrolls under it with the pane's own background.
class PinnedPaneBar : public QWidget {
public:
    explicit PinnedPaneBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("rootDetails.pinnedReferenceBar"));
        setFixedHeight(kSearchDetailsMeaningPinnedBarHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), details_style::paneSurface(AppTheme::of(this))); }
};
}  // namespace

QWidget* SearchDetailsScreen::meaningSlot() const { return meaningBody_; }

void SearchDetailsScreen::rebuildMeaning() {
    if (!meaningBox_) return;
    MeaningTabBody::Options o;
    o.twoPane = layout_.isTwoPane();
    o.picked = pickedSource_;
    o.onPick = [this](std::optional<QString> slug) { pickDefinition(std::move(slug)); };
    o.onOpenTopic = openTopicAction();
    o.bleed = o.twoPane ? 0 : kSearchDetailsMeaningMeaningBleed;
    auto* body = new MeaningTabBody(controller_->root.peek(), controller_.get(), std::move(o));
    MeaningTabBody* old = meaningBody_;
    meaningBody_ = body;
    meaningBox_->setChild(body);
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void SearchDetailsScreen::pickDefinition(std::optional<QString> slug) {
    recordOpenNow();
    pickedSource_ = std::move(slug);
    if (meaningBody_) meaningBody_->setPicked(pickedSource_);
    if (pinnedRow_) pinnedRow_->setPicked(pickedSource_);
    // The comparison leaves out the source the meaning pane shows.
    if (surface_ == RootDetailsSurface::compare) refreshSurface();
}

void SearchDetailsScreen::refreshPinnedBar() {
    const auto& r = controller_->root.peek();
    const bool show = layout_.isTwoPane() && r && r->category == WordCategory::root;
    pinnedSlot_->setVisible(show);
    if (!show) {
        if (pinnedBar_) pinnedBar_->hide();
        return;
    }
    if (!pinnedBar_) {
        pinnedBar_ = new PinnedPaneBar(mainScroll_->viewport());
        auto* row = new QHBoxLayout(pinnedBar_);
        row->setContentsMargins(0, 0, 0, 0);
        pinnedRow_ = new ReferenceRow(controller_.get(), pickedSource_,
                                      [this](std::optional<QString> slug) { pickDefinition(std::move(slug)); }, true,
                                      [this] { openStudySurface(RootDetailsSurface::compare); });
        row->addWidget(pinnedRow_, 0, Qt::AlignVCenter);
        mainScroll_->widget()->installEventFilter(this);
        mainScroll_->viewport()->installEventFilter(this);
    }
    pinnedRow_->setPicked(pickedSource_);
    pinnedBar_->show();
    placePinnedBar();
}

void SearchDetailsScreen::placePinnedBar() {
    if (!pinnedBar_ || pinnedBar_->isHidden() || !pinnedSlot_->isVisible() || !mainScroll_->widget()) return;
    const int slotY = pinnedSlot_->mapTo(mainScroll_->widget(), QPoint(0, 0)).y();
    const int y = std::max(0, slotY - mainScroll_->verticalScrollBar()->value());
    pinnedBar_->setGeometry(0, y, mainScroll_->viewport()->width(), kSearchDetailsMeaningPinnedBarHeight);
    pinnedBar_->raise();
}

}  // namespace app
