/*
 * Builds a fixed-height bar from one grid row of three columns: the back button in the first, a
 * stretching middle, and the last kept for an optional action. The title spans all three. A back
 * click runs the callback given to the constructor, or GetNavigation::up() when that callback is
 * empty.
 */
#include "app/infrastructure/widgets/simple_app_bar.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QGridLayout>
#include <QLabel>

namespace app {

namespace {

constexpr int kHeight = 56;
constexpr int kSidePadding = 4;
constexpr int kBackIcon = 24;
constexpr int kBackBox = 48;

}  // namespace

SimpleAppBar::SimpleAppBar(QString title, std::function<void()> onBack, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("simpleAppBar"));
    const ThemeData& t = AppTheme::of(nullptr);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    back_ = new IconButton(QStringLiteral("chevron-right"), kBackIcon, kBackBox,
                           [](const ThemeData& th) { return th.colorScheme.onSurface; });
    back_->setObjectName(QStringLiteral("appBarBack"));
    back_->setToolTip(QStringLiteral("رجوع"));
    title_ = textLabel(title, t.textTheme.titleLarge.withSize(20).withWeight(600), TextTone::onSurface, Qt::AlignCenter, false);
    title_->setObjectName(QStringLiteral("appBarTitle"));
    // The title sits in the middle of the whole bar, whatever the button takes.
    grid->addWidget(title_, 0, 0, 1, 3, Qt::AlignCenter);
    // Added after the title, so it becomes the later sibling and stays on top where a long title
    // reaches its cell.
    grid->addWidget(back_, 0, 0, Qt::AlignVCenter | Qt::AlignLeading);
    grid->setColumnStretch(1, 1);
    connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) onBack();
        else GetNavigation::up();
    });
    setFixedHeight(kHeight);
}

void SimpleAppBar::setTrailing(QWidget* action) {
    // The cast relies on the grid the constructor installs, so the bar must keep that layout. A
    // second call adds to the same cell and leaves the first action there.
    static_cast<QGridLayout*>(layout())->addWidget(action, 0, 2, Qt::AlignVCenter | Qt::AlignTrailing);
}

QSize SimpleAppBar::sizeHint() const { return {360, kHeight}; }

}  // namespace app
