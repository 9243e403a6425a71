/*
 * Lays a row of glass pills over the top of the parent widget and paints a fading band behind
 * them. The constructor wraps the given controls in pills, and place() then sizes the bar to the
 * parent's width and coveredHeight() and has layoutRow() position the children by hand. An event
 * filter on the parent repeats this on each resize. Colours and fade settings live in options_ and
 * are read when painting, so the setters change options_ and ask for a repaint instead of
 * rebuilding the bar.
 */
#include "app/infrastructure/widgets/floating_app_bar.widget.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/icon_button.widget.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace app {

double paneHeaderHeightFor(const QWidget*) { return 56; }

FloatingAppBar::FloatingAppBar(FloatingAppBarOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("floatingAppBar"));
    setLayoutDirection(Qt::RightToLeft);
    row_ = new QWidget(this);
    row_->setObjectName(QStringLiteral("floatingAppBar.row"));
    // Read at paint time: the look can change in place.
    const auto glyphColor = [this](const ThemeData& t) {
        return options_.menuGlyphColor ? *options_.menuGlyphColor : IconButton::variantInk(t);
    };

    // Leading: none with the rail and no control; else the control, or the menu button.
    if (options_.leading) {
        leadingPill_ = options_.wideLeading ? static_cast<QWidget*>(stadiumPill(options_.leading))
                                            : static_cast<QWidget*>(circlePill(options_.leading));
    } else if (!options_.hasRail) {
        auto* menu = new IconButton(QStringLiteral("menu"), 22, 36, glyphColor);
        menu->setObjectName(QStringLiteral("floatingAppBar.menu"));
        connect(menu, &QAbstractButton::clicked, this, [this] {
            // The drawer host is looked up at each click; without one the click does nothing.
            if (auto* host = FluidDrawerHost::maybeOf(this)) host->open();
        });
        menuButton_ = menu;
        leadingPill_ = circlePill(menu);
    }
    if (options_.secondLeading) secondPill_ = circlePill(options_.secondLeading);
    if (options_.trailing) {
        trailingPill_ = circlePill(options_.trailing);
    } else if (options_.moreMenu) {
        auto* more = new IconButton(QStringLiteral("ellipsis-vertical"), 22, 36, glyphColor);
        more->setObjectName(QStringLiteral("floatingAppBar.more"));
        connect(more, &QAbstractButton::clicked, this, [this, more] {
            QMenu* menu = buildMoreMenu();
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        moreButton_ = more;
        trailingPill_ = circlePill(more);
    }
    if (options_.searchField) searchPill_ = stadiumPill(options_.searchField, options_.searchFillOpacity);
    if (options_.title) {
        title_ = options_.title;
        // The title goes into the row as it is, without a pill around it.
        title_->setParent(row_);
    }
    for (QWidget* w : {leadingPill_.data(), secondPill_.data(), trailingPill_.data()})
        if (w) w->setParent(row_);
    // A search pill in the second row lies outside row_'s rectangle and would be clipped there, so
    // the bar itself becomes its parent.
    if (searchPill_) searchPill_->setParent(searchInSecondRow() ? this : row_);
    if (parent) parent->installEventFilter(this);
    onThemeChanged(this);
    // Placed last, because the covered height and the row layout depend on the pills made above.
    place();
}

GlassPill* FloatingAppBar::circlePill(QWidget* child) {
    GlassPill::Style s;
    s.circle = true;
    s.padding = {};
    s.blurSigma = kPillBlur;
    s.shadowBlur = kPillShadowBlur;
    s.borderColor = options_.borderColor;
    auto* pill = new GlassPill(child, s);
    return pill;
}

GlassPill* FloatingAppBar::stadiumPill(QWidget* child, std::optional<double> fillOpacity) {
    GlassPill::Style s;
    s.radius = kStadiumRadius;
    s.padding = {4, 0, 4, 0};
    s.blurSigma = kPillBlur;
    s.shadowBlur = kPillShadowBlur;
    s.borderColor = options_.borderColor;
    s.fillOpacity = fillOpacity;
    return new GlassPill(child, s);
}

// The row, the covered height and the fade all start from this value: 56 with the rail, 48
// without.
double FloatingAppBar::barHeight() const { return options_.hasRail ? paneHeaderHeightFor(this) : kBarHeight; }

// The search field moves below only when a title already takes the middle of the row and there is
// no rail.
bool FloatingAppBar::searchInSecondRow() const { return !options_.hasRail && options_.title && options_.searchField; }

int FloatingAppBar::coveredHeight() const {
    const double top = WindowInsets::viewPadding().peek().top();
    double h = top + kTopGap + barHeight();
    // Ends at the bottom edge of the second pill as layoutRow() places it. With no top inset and a
    // pill 48 high this is 2 + 48 + 8 + 48 = 106; a pill 80 high, centred on the same row, gives 2
    // + 48 + 8 + 64 = 122.
    if (searchInSecondRow()) h = top + kTopGap + kBarHeight + kSecondRowGap + (kBarHeight + secondRowHeight()) / 2;
    // The extra fade may reach below the controls, so the larger height counts. With a second row
    // ending at 106, an extra fade of 30 ends at 80 and changes nothing.
    if (options_.showFade && !options_.hasRail) h = std::max(h, top + kTopGap + barHeight() + options_.extraFadeHeight);
    return int(std::ceil(h));
}

int FloatingAppBar::secondRowHeight() const {
    const int h = int(kBarHeight);
    if (!options_.fitBottomView || !searchPill_) return h;
    return std::max(h, searchPill_->sizeHint().height());
}

// Makes a new menu for each opening, which deletes itself on closing. Entries and icon colours are
// read here, so changed entries or a changed theme show the next time it opens.
QMenu* FloatingAppBar::buildMoreMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("floatingAppBar.moreMenu"));
    menu->setProperty("role", "appBarMenu");
    const ThemeData& theme = AppTheme::of(this);
    for (const auto& entry : options_.menuEntries) {
        if (!entry) {
            menu->addSeparator();
            continue;
        }
        const QIcon icon = platform::SvgIcon::icon(appIconPath(entry->iconName), theme.appColors.textStrong, {20, 20});
        QAction* action = menu->addAction(icon, entry->label);
        // The action is copied into the connection, so replacing the entries while the menu is
        // open leaves this one callable.
        connect(action, &QAction::triggered, this, [fn = entry->action] {
            if (fn) fn();
        });
    }
    return menu;
}

void FloatingAppBar::place() {
    QWidget* host = parentWidget();
    if (!host) return;
    setGeometry(0, 0, host->width(), coveredHeight());
    layoutRow();  // a hidden bar gets its resize event only when shown
    // Keeps the bar above siblings that were added to the parent later.
    raise();
}

void FloatingAppBar::setFadeColor(std::optional<QColor> color) {
    // An unchanged colour causes no repaint, which matters when this is called at every scroll
    // step.
    if (color == options_.fadeColor) return;
    options_.fadeColor = color;
    update();
}

void FloatingAppBar::setSearchFillOpacity(std::optional<double> opacity) {
    options_.searchFillOpacity = opacity;
    if (auto* pill = qobject_cast<GlassPill*>(searchPill_.data())) pill->setFillOpacity(opacity);
}

void FloatingAppBar::setLook(const Look& look) {
    options_.borderColor = look.borderColor;
    options_.menuGlyphColor = look.menuGlyphColor;
    options_.showFade = look.showFade;
    options_.extraFadeHeight = look.extraFadeHeight;
    for (QWidget* w : {leadingPill_.data(), secondPill_.data(), trailingPill_.data(), searchPill_.data()})
        if (auto* pill = qobject_cast<GlassPill*>(w)) pill->setBorderColor(look.borderColor);
    // The glyph colour is read from options_ at paint time, so a repaint is enough for the
    // buttons.
    for (QWidget* w : {menuButton_.data(), moreButton_.data()})
        if (w) w->update();
    // showFade and extraFadeHeight feed coveredHeight(), so the geometry is set again. The repaint
    // is asked for separately, since the size may stay the same while the fade changes.
    place();
    update();
}

void FloatingAppBar::layoutRow() {
    const QMarginsF pad = WindowInsets::viewPadding().peek();
    const int top = int(pad.top()) + kTopGap;
    const int h = int(barHeight());
    const int left = kSideInset + int(pad.left()), right = kSideInset + int(pad.right());
    int rowWidth = width() - left - right;
    if (options_.hasRail) rowWidth = std::min(rowWidth, int(options_.rowWidthLimit));
    // Centres a capped row between the side insets: a bar 1000 wide without side padding leaves
    // 968, the rail's default limit cuts it to 712, and the row starts at 16 + 128 = 144.
    const int rowX = left + (width() - left - right - rowWidth) / 2;
    row_->setGeometry(rowX, top, rowWidth, h);
    const auto pillSize = [h](QWidget* pill) {
        const QSize hint = pill->sizeHint();
        // A control taller than the row is held to the row's height; its width is left as hinted.
        return QSize(std::max(hint.width(), 0), std::min(hint.height(), h));
    };
    // Laid out from the start side (the right) towards the end.
    int start = rowWidth;
    // Places a widget with its right edge at start, then moves start left past it and the gap, so
    // the order of the calls below is the order on screen from the right.
    const auto putStart = [&](QWidget* w, int gapAfter) {
        const QSize s = pillSize(w);
        w->setGeometry(start - s.width(), (h - s.height()) / 2, s.width(), s.height());
        start -= s.width() + gapAfter;
    };
    int end = 0;
    if (trailingPill_) {
        const QSize s = pillSize(trailingPill_);
        trailingPill_->setGeometry(0, (h - s.height()) / 2, s.width(), s.height());
        end = s.width();
    }
    if (leadingPill_) putStart(leadingPill_, secondPill_ ? kPillGap : (options_.hasRail ? kPillSpacing : 0));
    if (secondPill_) putStart(secondPill_, options_.hasRail ? kPillSpacing : 0);
    if (options_.hasRail) {
        if (title_) putStart(title_, kPillSpacing);
        if (searchPill_) {
            // Search gets what remains between the start controls and the trailing pill. With
            // start at 552 and end at 36 the room is 552 - 36 - 24 = 492, so the pill runs from 60
            // to 552. Too little room gives a width of 0, not a negative one.
            const int room = start - end - 2 * kPillSpacing;
            const int w = std::clamp(room, 0, int(kSearchMaxWidthRail));
            searchPill_->setGeometry(start - w, 0, w, h);
        }
        return;
    }
    // Without the rail: the title, or the search pill, in the middle.
    QWidget* middle = title_ ? title_.data() : searchPill_.data();
    // The middle widget is centred on the whole row, not on the gap between the pills. The parent
    // check leaves out a search pill that belongs to the second row.
    if (middle && middle->parentWidget() == row_) {
        const int w = title_ ? std::min(pillSize(middle).width(), rowWidth)
                             : std::min(int(kSearchMaxWidth), rowWidth - 2 * kSearchInset);
        middle->setGeometry((rowWidth - w) / 2, 0, w, h);
    }
    if (searchInSecondRow() && searchPill_) {
        const int w = std::min(int(kSearchMaxWidth), width() - 2 * kSearchInset);
        const int h2 = secondRowHeight();
        // A pill taller than the bar grows equally up and down around the second row's centre,
        // matching the sum in coveredHeight().
        searchPill_->setGeometry((width() - w) / 2, top + int(kBarHeight) + kSecondRowGap + (int(kBarHeight) - h2) / 2, w, h2);
    }
}

void FloatingAppBar::resizeEvent(QResizeEvent*) { layoutRow(); }

bool FloatingAppBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void FloatingAppBar::paintEvent(QPaintEvent*) {
    if (!options_.showFade) return;
    const ThemeData& theme = AppTheme::of(this);
    const QColor color = options_.fadeColorOf ? options_.fadeColorOf(theme)
                         : options_.fadeColor ? *options_.fadeColor
                                              : theme.colorScheme.surface;
    const double fadeHeight = WindowInsets::viewPadding().peek().top() + kTopGap + barHeight() +
                              (options_.hasRail ? 0 : options_.extraFadeHeight);
    // The colour is full at the top, has 80% of its own alpha at 80% of the height and is clear at
    // the bottom: for a height of 50 the steep part runs from 40 to 50.
    QLinearGradient g(0, 0, 0, fadeHeight);
    QColor mid = color, clear = color;
    mid.setAlphaF(color.alphaF() * kFadeMidOpacity);
    clear.setAlphaF(0);
    g.setColorAt(0, color);
    g.setColorAt(kFadeMidStop, mid);
    g.setColorAt(1, clear);
    QPainter(this).fillRect(QRectF(0, 0, width(), fadeHeight), g);
}

}  // namespace app
