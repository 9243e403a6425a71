/*
 * Shows the prayer home and keeps it in step with PrayerController. A change of today, loading or
 * error leads to syncDay(), which picks one page of the stacked day region. A resize leads to
 * relayout(), which moves the same two boxes between one and two grid columns. The pill, the retry
 * button, the pull gesture and the refresh key only start work on the controller or open the
 * options sheet. The sheet's coroutine may outlive the view, so it holds its own reference to the
 * controller and checks the view before touching it.
 */
#include "app/presentation/prayer/prayer.screen.h"

#include "app/presentation/prayer/widgets/prayer_quick_actions.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_day_card.h"
#include "app/presentation/prayer/widgets/prayer_options.sheet.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::detach;

// The page
constexpr double kOneColumnMaxWidth = 600;
// The limiter's cap with two columns; relayout() goes back to the 600 above for one.
constexpr double kTwoColumnMaxWidth = 1000;
constexpr double kTwoColumnWidth = 840;
constexpr double kWideLandscapeWidth = 720;
constexpr int kSidePadding = 16;
constexpr int kSectionGap = 16;
constexpr int kBottomMargin = 24;
constexpr int kTopGap = 8;  // below the section bar
// The header pill
constexpr int kPillHeight = 44;
constexpr double kPillRadius = 22;
constexpr int kPillPadding = 16;
constexpr int kPillIcon = 18;
constexpr int kPillSmallIcon = 16;
constexpr int kPillGap = 8;
constexpr double kPillNameSize = 15;
constexpr int kPillNameMax = 260;
constexpr double kPillDividerHeight = 18;
constexpr double kPillHoverAlpha = 0.06;
// The error view
constexpr int kErrorHeight = 220;

// Takes the bare icon name in Latin-1, without folder or extension.
QString iconPath(const char* name) { return assetPath(QStringLiteral("assets/icons/") + QLatin1String(name) + QStringLiteral(".svg")); }

// The centred place pill: pin, name, divider, gear and arrow. A tap opens the options sheet.
class HeaderPill final : public PrayerTapTarget {
public:
    // The size policy is fixed, so the pill's width comes from sync() alone. It is called once
    // here because the location signal reports later changes, not the value already there.
    HeaderPill(PrayerController* controller, std::function<void()> open, QWidget* parent)
        : PrayerTapTarget(Options{open, {}, true, false, {}}, {}, parent), controller_(controller) {
        setObjectName(QStringLiteral("prayer.header"));
        setFixedHeight(kPillHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&controller_->location, &platform::RxBase::changed, this, [this] { sync(); });
        onThemeChanged(this);
        sync();
    }
    QString name() const { return controller_->location.peek().name; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so that the one-pixel outline fills whole pixels instead of straddling
        // two.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = prayerAccent(this);
        p.setPen(QPen(focused() ? accent : theme.colorScheme.outlineVariant, focused() ? 2 : 1));
        QColor fill = theme.colorScheme.surface;
        p.setBrush(fill);
        p.drawRoundedRect(r, kPillRadius, kPillRadius);
        // A second, translucent pass over the surface fill. The outline pen is still set, so the
        // outline stays on top of the tint.
        if (hovered()) {
            QColor hover = theme.colorScheme.onSurface;
            hover.setAlphaF(kPillHoverAlpha);
            p.setBrush(hover);
            p.drawRoundedRect(r, kPillRadius, kPillRadius);
        }
        // In reading order from the start side.
        const bool rtl = isRightToLeft();
        // x is the edge where the next piece starts, and place() moves it past the piece and one
        // gap. Left to right the pin takes 16 to 34 and the name starts at 42; right to left in a
        // pill 300 wide the pin takes 266 to 284 and the name ends at 258.
        double x = rtl ? width() - kPillPadding : kPillPadding;
        auto place = [&](double w) {
            const QRectF box(rtl ? x - w : x, 0, w, height());
            x += rtl ? -(w + kPillGap) : (w + kPillGap);
            return box;
        };
        auto iconAt = [&](const QRectF& box, int size) {
            return QRectF(box.center().x() - size / 2.0, box.center().y() - size / 2.0, size, size);
        };
        // Each place() call moves x, so the order of the calls from here on is the reading order.
        // A piece added or removed here must also be counted in sync(), which computes the width.
        platform::SvgIcon::paint(p, iconPath("map-pin"), accent, iconAt(place(kPillIcon), kPillIcon));
        const QFont f = nameFont();
        p.setFont(f);
        p.setPen(theme.colorScheme.onSurface);
        const QString shown = elided();
        drawPageText(p, place(QFontMetricsF(f).horizontalAdvance(shown) + 1), Qt::AlignCenter | Qt::TextSingleLine, shown, layoutDirection());
        const QRectF divider = place(1);
        p.fillRect(QRectF(divider.left(), (height() - kPillDividerHeight) / 2, 1, kPillDividerHeight), theme.colorScheme.outlineVariant);
        platform::SvgIcon::paint(p, iconPath("settings"), theme.colorScheme.onSurfaceVariant, iconAt(place(kPillIcon), kPillIcon));
        platform::SvgIcon::paint(p, iconPath("chevron-down"), theme.colorScheme.onSurfaceVariant,
                                 iconAt(place(kPillSmallIcon), kPillSmallIcon));
    }

private:
    // Measuring and painting share this font; with two different ones the name would no longer fit
    // the width sync() reserves.
    QFont nameFont() const {
        QFont f = font();
        f.setPixelSize(int(kPillNameSize));
        f.setWeight(QFont::DemiBold);
        return f;
    }
    QString elided() const { return QFontMetricsF(nameFont()).elidedText(name(), Qt::ElideRight, kPillNameMax); }
    void sync() {
        const double nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(elided()) + 1;
        // Both paddings, two large icons, the small one, the divider and four gaps come to 117,
        // plus the name. A name 100 wide counts as 101 with its spare pixel, so the pill is 218
        // wide.
        setFixedWidth(int(std::ceil(2 * kPillPadding + 2 * kPillIcon + kPillSmallIcon + 1 + nameWidth + 4 * kPillGap)));
        setAccessibleName(name() + QStringLiteral(" — إعدادات الصلاة"));
        setToolTip(name());
        update();
    }
    PrayerController* controller_;
};

}  // namespace

// PrayerController must be registered before a view is made, since the constructor already reads
// from it and connects to it; makePrayerPage() checks this first.
PrayerView::PrayerView(double topInset, QWidget* parent)
    : QWidget(parent), controller_(platform::Registry::instance().find<PrayerController>()), topInset_(topInset) {
    setObjectName(QStringLiteral("prayerView"));
    setFocusPolicy(Qt::ClickFocus);
    auto* outer = cardColumn(this, {});
    area_ = plainScrollArea(this);
    area_->setObjectName(QStringLiteral("prayer.scroll"));
    outer->addWidget(area_);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* column = cardColumn(content_, QMargins(kSidePadding, int(topInset_) + kTopGap, kSidePadding, kBottomMargin), kSectionGap);

    headerBox_ = new QWidget(content_);
    auto* headerRow = cardRow(headerBox_, {});
    headerRow->addStretch(1);
    header_ = new HeaderPill(controller_, [this] { detach(_showOptionsSheet()); }, headerBox_);
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    column->addWidget(headerBox_);

    auto* body = new QWidget(content_);
    grid_ = new QGridLayout(body);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kSectionGap);
    grid_->setVerticalSpacing(kSectionGap);
    day_ = new QStackedWidget(body);
    day_->setObjectName(QStringLiteral("prayer.day"));
    card_ = new PrayerDayCard(controller_, false, day_);
    skeleton_ = new SkeletonPulse(new PrayerDayCard(controller_, true), 0.55, 1.0);
    skeleton_->setObjectName(QStringLiteral("prayer.skeleton"));
    error_ = buildError();
    day_->addWidget(card_);
    day_->addWidget(skeleton_);
    day_->addWidget(error_);
    // dayBox_ and quickBox_ are second names for the same widgets as day_ and quickActions_;
    // relayout() moves them through these.
    dayBox_ = day_;
    quickActions_ = new QWidget(body);
    quickActions_->setObjectName(QStringLiteral("prayer.quickActions"));
    quickBox_ = quickActions_;
    _buildQuickActions();
    auto* limiter = new WidthLimiter(body, kOneColumnMaxWidth, content_);
    limiter->setObjectName(QStringLiteral("prayer.limiter"));
    column->addWidget(limiter);
    column->addStretch(1);
    area_->setWidget(content_);

    pull_ = new PullToRefresh(area_, [this]() -> QCoro::Task<> { return controller_->load(); });
    // Touch drags scroll the list like a mouse drag pulls it.
    QScroller::grabGesture(area_->viewport(), QScroller::TouchGesture);

    // The three values that decide the day region. The view is the context object, so the
    // connections end with it.
    for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&controller_->today, &controller_->loading, &controller_->error})
        connect(rx, &platform::RxBase::changed, this, [this] { syncDay(); });
    // The signals tell of changes only, so the first page and the first grid are set by hand. Both
    // calls need the widgets built above, the error page with its label included.
    syncDay();
    relayout();
}

PrayerView::~PrayerView() = default;

// relayout() counts the items in this layout: with none, the region is hidden and the page stays
// in one column whatever its width.
void PrayerView::_buildQuickActions() {
    auto* l = cardColumn(quickActions_, {});
    l->addWidget(new PrayerQuickActions);
}

// 840 wide gives two columns at any height. 800 by 600 gives two as well, being wider than high,
// while 800 by 1000 gives one.
bool PrayerView::twoColumns(double width, double height) {
    return width >= kTwoColumnWidth || (width >= kWideLandscapeWidth && width > height);
}

// Read from the stack itself, so it can't disagree with what is on screen.
QString PrayerView::dayState() const {
    if (day_->currentWidget() == card_) return QStringLiteral("card");
    if (day_->currentWidget() == skeleton_) return QStringLiteral("skeleton");
    return QStringLiteral("error");
}

// Returned without a parent; the stack takes it over when the page is added. The message is empty
// until syncDay() fills it.
QWidget* PrayerView::buildError() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("prayer.error"));
    box->setMinimumHeight(kErrorHeight);
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    auto* message = textLabel(QString(), appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    message->setObjectName(QStringLiteral("prayer.errorText"));
    l->addWidget(message);
    auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"), box);
    retry->setObjectName(QStringLiteral("prayer.retry"));
    retry->setProperty("variant", "outlined");
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { detach(controller_->load()); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(retry);
    row->addStretch(1);
    l->addLayout(row);
    l->addStretch(1);
    return box;
}

// Times win over loading, so a reload with times at hand keeps the card up and the skeleton shows
// only when there are none. With neither times nor a running load the error page shows, with a
// general text when the controller gives no message.
void PrayerView::syncDay() {
    QWidget* show = error_;
    if (controller_->today.peek()) show = card_;
    else if (controller_->loading.peek()) show = skeleton_;
    // Done on each call and not only on a page switch, as a second failure may bring another
    // message while the error page is already up.
    if (show == error_) {
        auto* text = error_->findChild<QLabel*>(QStringLiteral("prayer.errorText"));
        text->setText(controller_->error.peek().value_or(QStringLiteral("حدث خطأ")));
    }
    if (day_->currentWidget() != show) {
        // A focused retry button that goes away hands focus back to the view.
        const bool hadFocus = day_->currentWidget() && day_->currentWidget()->isAncestorOf(focusWidget());
        day_->setCurrentWidget(show);
        // hadFocus was read before the switch, because hiding the old page takes the focus away
        // from its button.
        if (hadFocus) setFocus(Qt::OtherFocusReason);
    }
}

void PrayerView::relayout() {
    const bool two = twoColumns(width(), height());
    const bool hasActions = quickActions_->layout() && quickActions_->layout()->count() > 0;
    // Most resizes end here, since the grid changes only when the column count does. laidOut_ lets
    // the first call through: twoColumn_ starts as false, so a narrow view would otherwise count
    // as done already.
    if (laidOut_ && two == twoColumn_) return;
    laidOut_ = true;
    twoColumn_ = two;
    // This takes the boxes out of their old cells but neither deletes nor reparents them.
    grid_->removeWidget(dayBox_);
    grid_->removeWidget(quickBox_);
    if (two && hasActions) {
        grid_->addWidget(dayBox_, 0, 0, Qt::AlignTop);
        grid_->addWidget(quickBox_, 0, 1, Qt::AlignTop);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 1);
    } else {
        grid_->addWidget(dayBox_, 0, 0);
        grid_->addWidget(quickBox_, 1, 0);
        // Takes back the share given by a two-column pass, so the empty second column claims no
        // width.
        grid_->setColumnStretch(1, 0);
    }
    quickBox_->setVisible(hasActions);
    if (auto* limiter = content_->findChild<WidthLimiter*>(QStringLiteral("prayer.limiter")))
        limiter->setMaxWidth(two && hasActions ? kTwoColumnMaxWidth : kOneColumnMaxWidth);
    // Room for the shell's phone dock when the view sits in the shell.
    const auto insets = ShellInsets::maybeOf(this);
    // A dock position of zero counts as no dock and gives the plain margin.
    const double bottom = insets && insets->navTop() > 0 ? insets->navTop() : kBottomMargin;
    content_->layout()->setContentsMargins(kSidePadding, int(topInset_) + kTopGap, kSidePadding, int(bottom));
}

void PrayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The refresh key is accepted so that it goes no further; other keys take the usual way up to the
// parent.
void PrayerView::keyPressEvent(QKeyEvent* event) {
    if (isRefreshKey(*event)) {
        pull_->refreshNow();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> PrayerView::_showOptionsSheet() {
    // A second tap while the sheet is open does nothing. The flag is cleared after the preview has
    // stopped, not at the moment the sheet closes.
    if (sheetOpen_) co_return;
    sheetOpen_ = true;
    QPointer<PrayerView> self(this);
    // Held by the coroutine and by the sheet's builder, so the controller stays alive across both
    // waits even if the view or the registry lets go of it.
    const std::shared_ptr<PrayerController> controller = platform::Registry::instance().findShared<PrayerController>();
    AppSheetOptions options;
    options.presentation = AppSheetPresentation::autoPanel;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    QCoro::Task<QVariant> shown = showAppSheet([controller] { return buildPrayerOptionsSheet(controller.get()); }, options);
    const QVariant closed = co_await std::move(shown);
    QCoro::Task<> stop = controller->stopPreview();
    co_await std::move(stop);
    // The view may be gone after the waits, so its flag is written only through the guarded
    // pointer. Opening the picker uses no member and goes ahead either way.
    if (self) self->sheetOpen_ = false;
    // The map button closed the sheet to open the picker.
    if (closed.toString() == QLatin1String(kOpenLocationPicker)) openLocationPicker();
}

}  // namespace app
