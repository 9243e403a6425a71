#include "app/presentation/progress/statistics.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/progress/widgets/level_donut_card.widget.h"
#include "app/presentation/progress/widgets/numbers_card.widget.h"
#include "platform/navigation/nav.h"
#include "platform/async/detach.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace app {

namespace {

// The page.
const QColor kLightTop = QColor::fromRgba(0xFFEEF2FF);
const QColor kLightBottom = QColor::fromRgba(0xFFF8F9FC);
const QColor kDarkTop = QColor::fromRgba(0xFF161B30);
const QColor kDarkBottom = QColor::fromRgba(0xFF0F1015);
// The list.
constexpr int kPadLeft = 16;
constexpr int kPadTop = 12;
constexpr int kPadRight = 16;
constexpr int kPadBottom = 24;
// The block.
constexpr int kRowMaxWidth = 1000;
constexpr int kStatisticsColumnMaxWidth = 600;
constexpr int kGap = 14;
constexpr int kNarrowColumns = 2;

}  // namespace

StatisticsScreen::StatisticsScreen(QWidget* parent) : QWidget(parent) {
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    bar_ = new SimpleAppBar(QStringLiteral("إحصائياتي"), {}, this);
    column->addWidget(bar_);
    scroll_ = plainScrollArea(this);
    content_ = new QWidget;
    scroll_->setWidget(content_);
    // The page's gradient shows through the list (setWidget turns the fill on).
    content_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(kPadLeft, kPadTop, kPadRight, kPadBottom);
    block_ = new QWidget(content_);
    outer->addWidget(block_, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    donut_ = new LevelDonutCard(block_);
    numbers_ = new NumbersCard(std::nullopt, block_);
    arrange();
    onThemeChanged(this);
}

void StatisticsScreen::arrange() {
    // The list's own width: a scroll bar that comes and goes does not flip the layout.
    const int available = width();
    const bool side = available >= kSideBySideFrom;
    if (arranged_ && side == sideBySide_) {
        block_->setFixedWidth(std::min(available - kPadLeft - kPadRight, side ? kRowMaxWidth : kStatisticsColumnMaxWidth));
        return;
    }
    arranged_ = true;
    sideBySide_ = side;
    delete block_->layout();
    QBoxLayout* layout = side ? static_cast<QBoxLayout*>(new QHBoxLayout(block_)) : new QVBoxLayout(block_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    // Side by side the two halves stay halves, a numbers card without groups leaving its half
    // empty; stacked, such a card takes no room.
    QSizePolicy policy = numbers_->sizePolicy();
    policy.setRetainSizeWhenHidden(side);
    numbers_->setSizePolicy(policy);
    if (side) {
        layout->addWidget(donut_, 1, Qt::AlignTop);
        layout->addWidget(numbers_, 1, Qt::AlignTop);
        numbers_->setFixedColumns(std::nullopt);
    } else {
        layout->addWidget(donut_);
        layout->addWidget(numbers_);
        numbers_->setFixedColumns(kNarrowColumns);
    }
    block_->setFixedWidth(std::max(0, std::min(available - kPadLeft - kPadRight, side ? kRowMaxWidth : kStatisticsColumnMaxWidth)));
}

void StatisticsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    arrange();
}

void StatisticsScreen::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::of(this).isDark();
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, dark ? kDarkTop : kLightTop);
    g.setColorAt(1, dark ? kDarkBottom : kLightBottom);
    p.fillRect(rect(), g);
}

platform::Page statisticsPage() {
    return platform::Page{QString::fromLatin1(kStatisticsRoute), [] { return static_cast<QWidget*>(new StatisticsScreen); }, nullptr,
                          std::nullopt};
}

void openStatisticsScreen() {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // The route table holds it; a navigator without it (a test's) gets the same page.
    if (nav->hasRoute(QString::fromLatin1(kStatisticsRoute))) platform::detach(nav->push(QString::fromLatin1(kStatisticsRoute)));
    else nav->pushPage(statisticsPage());
}

}  // namespace app
