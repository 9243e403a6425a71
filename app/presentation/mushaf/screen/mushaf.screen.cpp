#include "app/presentation/mushaf/screen/mushaf.screen.h"

#include "app/infrastructure/navigation/routes.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts.host.h"
#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

MushafScreen::MushafScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.screen"));
    setLayoutDirection(Qt::RightToLeft);
    reader_ = platform::find<MushafController>();
    view_ = platform::find<MushafViewController>();
    selection_ = platform::find<MushafSelectionController>();

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("mushaf-page-area"));
    area_->installEventFilter(this);
    MushafShortcutsScaffold scaffold;
    scaffold.routeIsCurrent = [] {
        auto* nav = platform::Nav::tryInstance();
        return !nav || nav->current().name == QLatin1String(Routes::kMushaf);
    };
    shortcuts_ = new MushafShortcuts(area_, std::move(scaffold), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shortcuts_);

    chrome_ = new MushafChromeOverlay(area_, this);
    MushafPlayerPill::mountOver(chrome_);
    if (auto* search = platform::tryFind<MushafSearchController>()) new MushafSearchOverlay(area_, search);
    platform::observe(this, [this] { buildMode(view_->viewMode()); });
    platform::observe(this, [this] {
        const double scale = view_->continuousFontScale();
        if (continuous_) continuous_->setFontScale(scale);
    });
    platform::observe(this, [this] {
        view_->axis();
        view_->twoPageLandscape();
        layoutArea();
    });
    // Taps reach the pager and the lists under the page before this screen sees them.
    qApp->installEventFilter(this);
}

MushafScreen::~MushafScreen() { qApp->removeEventFilter(this); }

void MushafScreen::buildMode(MushafViewMode mode) {
    // Word by word has no view of its own yet: pages stand in for it.
    if (mode == MushafViewMode::wordByWord) mode = MushafViewMode::page;
    if (builtMode_ == mode && mode_) return;
    builtMode_ = mode;
    delete mode_.data();
    if (mode == MushafViewMode::continuous) {
        continuous_ = new ContinuousModeView(reader_, selection_->overlayInputs(), view_->continuousFontScale.peek(), area_);
        mode_ = continuous_;
    } else {
        PageModeView::Options options;
        options.search = platform::tryFind<MushafSearchController>();
        options.onLabelTap = [] {
            auto showing = MushafNavigationSheet::present();
            Q_UNUSED(showing);
        };
        pageMode_ = new PageModeView(reader_, selection_->overlayInputs(), options, area_);
        mode_ = pageMode_;
    }
    mode_->setObjectName(QStringLiteral("mushaf.mode"));
    layoutArea();
    mode_->show();
    if (chrome_) chrome_->place();
}

void MushafScreen::layoutArea() {
    if (!mode_) return;
    mode_->setGeometry(area_->rect());
    if (pageMode_ && !area_->size().isEmpty())
        pageMode_->setReadingLayout(
            resolveMushafReadingLayout(view_->axis.peek(), view_->twoPageLandscape.peek(), QSizeF(area_->size())));
    if (chrome_) chrome_->place();
}

bool MushafScreen::onPage(QObject* receiver) const {
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || !mode_ || qobject_cast<QAbstractButton*>(w)) return false;
    return w == mode_ || mode_->isAncestorOf(w);
}

bool MushafScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        layoutArea();
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && onPage(watched)) pressAt_ = mouse->globalPosition();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (pressAt_ && QLineF(*pressAt_, mouse->globalPosition()).length() > kTapSlop) pressAt_.reset();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressAt_ || mouse->button() != Qt::LeftButton) break;
            const bool tap = QLineF(*pressAt_, mouse->globalPosition()).length() <= kTapSlop;
            pressAt_.reset();
            if (tap && onPage(watched)) view_->toggleChrome();
            break;
        }
        default: break;
    }
    return false;
}

}  // namespace app
