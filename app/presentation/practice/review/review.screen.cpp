/*
 * Builds the review page as a stack of four views and shows the one that the controller's
 * loadState calls for. body() shapes the list view by window class, from a single capped column to
 * a column with the definition panel beside it. The widgets do not talk to each other: the search
 * field and the chips write to the controller, and the chips are refreshed from its values. Escape
 * reaches the selection on two ways, an event filter on the grid and the panel and the route's pop
 * guard, and both end in clearSelection().
 */
#include "app/presentation/practice/review/review.screen.h"

#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review_definition_panel.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

namespace {
// The grid's widths by window class
constexpr int kCompactColumns = 3;
constexpr double kMaxTile = 160;
constexpr int kCompactLimit = 600;
// Caps the column and the panel together: at 1480 the panel takes 380 plus its 16 margin, which
// leaves 1084 for the column.
constexpr int kReviewWideLimit = 1480;
// The panel
constexpr int kPanelWidth = 380;
constexpr int kPanelTop = 12;
constexpr int kPanelBottom = 16;
constexpr int kPanelEnd = 16;
// The header
constexpr int kSearchSide = 16;
constexpr int kSearchTop = 12;
constexpr int kSearchBottom = 8;
constexpr int kSearchMaxWidth = 480;
constexpr int kSearchHeight = 46;
constexpr double kSearchRadius = 14;
constexpr double kFocusBorder = 1.4;
constexpr int kChipsSide = 16;
constexpr int kChipsBottom = 8;
constexpr int kChipsGap = 10;
// The chips
constexpr double kChipOnFill = 0.14;
constexpr double kChipBorder = 1.4;
constexpr int kChipMs = 160;
constexpr double kChipRadius = 20;
constexpr int kChipHeight = 36;
constexpr int kChipPadX = 14;
// The empty state
constexpr int kEmptyLimit = 600;
constexpr int kEmptyPadding = 32;
constexpr int kEmptyCircle = 88;
constexpr int kEmptyIcon = 40;

// An invalid colour means the theme sets none of its own, so the scheme's colour stands in;
// muted() falls back in the same way.
QColor raised(const ThemeData& t) {
    return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface;
}
QColor muted(const ThemeData& t) {
    return t.appColors.textMuted.isValid() ? t.appColors.textMuted : t.colorScheme.onSurfaceVariant;
}

// One filter chip: a pill that fills with green while on.
class FilterChip : public QAbstractButton {
public:
    // Label and state come as functions because both change during the chip's life; refresh()
    // reads them again. They are called from this constructor on, so what they use must already
    // exist.
    FilterChip(std::function<QString()> label, std::function<bool()> on, std::function<void()> onTap)
        : label_(std::move(label)), on_(std::move(on)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kChipHeight);
        // Starts at its final look, so the refresh() below finds nothing to animate and a chip
        // built as on does not fade in.
        shown_ = on_() ? 1 : 0;
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
        onThemeChanged(this, [this] { updateGeometry(); });
        refresh();
    }
    // Has to be called after a change to whatever the label or the state reads; the chip does not
    // watch those values itself. A new count can change the text width, hence the new geometry.
    void refresh() {
        setText(label_());
        setAccessibleName(text());
        updateGeometry();
        const double target = on_() ? 1 : 0;
        if (target != shown_) {
            if (AppTheme::instance().reduceMotion.peek()) shown_ = target;
            else
                tween_.run(platform::Tween{shown_, target, kChipMs, platform::Curves::easeOut}, [this](double v) {
                    shown_ = v;
                    update();
                });
        }
        update();
    }
    bool isOn() const { return on_(); }
    QSize sizeHint() const override {
        // Measured in bold even while the text is drawn in medium weight, so switching on does not
        // change the width. A text 60 wide gives a chip of 60 + 2 * 14 = 88.
        const QFontMetrics fm(AppTheme::of(this).textTheme.labelLarge.withWeight(QFont::Bold).font());
        return {fm.horizontalAdvance(text()) + 2 * kChipPadX, kChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor green = argb(kReviewGreen);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(green, shown_), kChipBorder));
        p.setBrush(lerpColor(raised(t), withAlpha(green, kChipOnFill), shown_));
        // The 1.4 pen reaches 0.7 beyond the outline on each side, so an inset of 1 keeps the
        // border inside the widget. It also leaves a height of 34, and the radius becomes min(20,
        // 17) = 17, a full half circle at both ends.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.drawRoundedRect(r, std::min(kChipRadius, r.height() / 2), std::min(kChipRadius, r.height() / 2));
        if (hasFocus()) {
            p.setPen(QPen(t.colorScheme.primary, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
        }
        // A font weight is not blended like the colours; it switches once the chip is more than
        // halfway on.
        QFont f = t.textTheme.labelLarge.withWeight(shown_ > 0.5 ? QFont::Bold : QFont::Medium).font();
        p.setFont(f);
        p.setPen(lerpColor(muted(t), green, shown_));
        drawPageText(p, rect(), Qt::AlignCenter, text(), layoutDirection());
    }

private:
    std::function<QString()> label_;
    std::function<bool()> on_;
    // How far the chip is on: 0 is off, 1 is on, and values between occur while the tween runs.
    double shown_ = 0;
    platform::TweenRunner tween_{this};
};

// The search field: a filled box with the search icon at the start and a green border while
// the text inside has the focus.
class SearchBox : public QWidget {
public:
    explicit SearchBox(ReviewController* controller) {
        setObjectName(QStringLiteral("review.search"));
        setFixedHeight(kSearchHeight);
        auto* row = cardRow(this, {12, 0, 12, 0}, 8);
        row->addWidget(new AppIcon(QStringLiteral("search"), 20, [](const ThemeData& t) { return muted(t); }));
        // Takes over the controller's query, so a field built anew shows the text typed before.
        // After that the text flows one way, from the field to the controller; a query set
        // elsewhere does not reach an existing field.
        edit_ = new QLineEdit(controller->query.peek(), this);
        edit_->setObjectName(QStringLiteral("review.search.field"));
        edit_->setProperty("role", "bare");
        edit_->setPlaceholderText(QStringLiteral("ابحث عن جذر"));
        edit_->setClearButtonEnabled(true);
        edit_->installEventFilter(this);
        row->addWidget(edit_, 1);
        connect(edit_, &QLineEdit::textChanged, this, [controller](const QString& text) { controller->search(text); });
        onThemeChanged(this);
    }
    QLineEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The focus sits in the inner field, so the box gets no focus events of its own and has to
        // be repainted from here for its border to follow. The result is false so that the field
        // still handles the event.
        if (watched == edit_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(edit_->hasFocus() ? QPen(argb(kReviewGreen), kFocusBorder) : QPen(Qt::NoPen));
        p.setBrush(raised(t));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSearchRadius, kSearchRadius);
    }

private:
    QLineEdit* edit_;
};

QWidget* header(ReviewController* controller, bool capSearch) {
    auto* w = new QWidget;
    auto* col = cardColumn(w, {0, 0, 0, 0}, 0);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kSearchSide, kSearchTop, kSearchSide, kSearchBottom);
    auto* search = new SearchBox(controller);
    if (capSearch) {
        search->setMaximumWidth(kSearchMaxWidth);
        // The box grows up to its 480 limit and the stretch after it takes what is left of the
        // row.
        searchRow->addWidget(search, 1);
        searchRow->addStretch(0);
    } else {
        searchRow->addWidget(search, 1);
    }
    col->addLayout(searchRow);
    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(kChipsSide, 0, kChipsSide, kChipsBottom);
    chips->setSpacing(kChipsGap);
    // Both chips count over all loaded roots and ignore the query, so typing does not change their
    // numbers.
    auto* all = new FilterChip([controller] { return QStringLiteral("الكل (%1)").arg(controller->totalCount()); },
                               [controller] { return controller->filter.peek() == ReviewFilter::all; },
                               [controller] { controller->setFilter(ReviewFilter::all); });
    all->setObjectName(QStringLiteral("review.chip.all"));
    auto* marked = new FilterChip(
        [controller] { return QStringLiteral("أحتاج مراجعة (%1)").arg(controller->needsReviewCount()); },
        [controller] { return controller->filter.peek() == ReviewFilter::needsReview; },
        [controller] { controller->setFilter(ReviewFilter::needsReview); });
    marked->setObjectName(QStringLiteral("review.chip.needsReview"));
    chips->addWidget(all);
    chips->addWidget(marked);
    chips->addStretch(1);
    col->addLayout(chips);
    // These are the values the two chips read: the roots for both counts, the filter for which
    // chip is on, the marks for the second count. A chip that reads anything else needs that
    // source added here.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller->roots, &controller->filter, &controller->marks().roots})
        platform::ever(*rx, w, [all, marked] {
            all->refresh();
            marked->refresh();
        });
    return w;
}

// Escape pressed inside the grid or the panel (their children's unhandled keys pass by too).
class EscapeClears : public QObject {
public:
    EscapeClears(ReviewController* controller, QObject* parent) : QObject(parent), controller_(controller) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key come
        // back as a normal KeyPress. The selection is cleared on that second event, so one press
        // acts once.
        const bool press = e->type() == QEvent::KeyPress, override = e->type() == QEvent::ShortcutOverride;
        if ((!press && !override) || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        // With nothing selected the key is let through, so Escape keeps its usual effect
        // elsewhere.
        if (!controller_->selectedRoot.peek()) return false;
        e->accept();  // the key is ours before any shortcut takes it
        if (press) controller_->clearSelection();
        return true;
    }

private:
    ReviewController* controller_;
};

// Compact windows get the column alone, capped at 600; the classes between get it at full width;
// wide ones get the row with the panel. The search box is capped on everything but compact
// windows.
QWidget* body(ReviewController* controller, WindowClass cls) {
    const bool wide = WindowClasses::isWide(cls);
    auto* column = new QWidget;
    auto* col = cardColumn(column, {0, 0, 0, 0}, 0);
    col->addWidget(header(controller, cls != WindowClass::compact));
    // Compact windows ask for 3 columns; the other classes pass 0 as the count, beside the tile
    // limit of 160.
    auto* grid = new ReviewGrid(controller, wide, cls == WindowClass::compact ? kCompactColumns : 0, kMaxTile);
    col->addWidget(grid, 1);
    if (cls == WindowClass::compact) return new WidthLimiter(column, kCompactLimit);
    if (!wide) return column;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("review.wide"));
    auto* h = cardRow(row, {0, 0, 0, 0}, 0);
    h->addWidget(column, 1);
    auto* panelBox = new QVBoxLayout;
    panelBox->setContentsMargins(kPanelEnd, kPanelTop, 0, kPanelBottom);  // the end edge is the left one
    auto* panel = new ReviewDefinitionPanel;
    panel->setFixedWidth(kPanelWidth);
    panelBox->addWidget(panel);
    h->addLayout(panelBox);
    // Escape inside the grid or the panel clears the selection (the query stays). The app's own
    // Escape comes as a back request, which the screen's pop guard turns into the same.
    auto* escape = new EscapeClears(controller, row);
    // The filter belongs to the row, as do the two widgets it watches, so all of them go together
    // when the row is deleted.
    grid->installEventFilter(escape);
    panel->installEventFilter(escape);
    // escapeClearsSelection() looks for this property on the way up from the focused widget. It
    // has to sit on the same widgets as the event filter and keep the same spelling, or the two
    // ways of handling Escape would cover different areas.
    grid->setProperty("review.escapeScope", true);
    panel->setProperty("review.escapeScope", true);
    return new WidthLimiter(row, kReviewWideLimit);
}

QWidget* emptyReview(QWidget* screen) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("review.empty"));
    auto* col = cardColumn(w, {kEmptyPadding, kEmptyPadding, kEmptyPadding, kEmptyPadding}, 14);
    col->addStretch(1);
    col->addWidget(new ReviewEmptyDisc(kEmptyCircle, kEmptyIcon), 0, Qt::AlignHCenter);
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    col->addWidget(textLabel(QStringLiteral("لم تتعلم أي جذور بعد"), tt.titleLarge.withWeight(QFont::ExtraBold),
                             TextTone::onSurface, Qt::AlignCenter));
    col->addWidget(textLabel(QStringLiteral("ابدأ بتعلّم الجذور لتتمكن من مراجعتها هنا لاحقاً."), tt.bodyMedium,
                             TextTone::onSurfaceVariant, Qt::AlignCenter));
    auto* back = new QPushButton(QStringLiteral("العودة"));
    back->setObjectName(QStringLiteral("review.empty.back"));
    back->setProperty("variant", "outlined");
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QPushButton::clicked, screen, [screen] {
        // The route is looked up through the screen passed in; without a navigator the button does
        // nothing.
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(screen);
    });
    col->addSpacing(8);
    col->addWidget(back);
    col->addStretch(1);
    return new WidthLimiter(w, kEmptyLimit);
}

}  // namespace

ReviewScreen::ReviewScreen(std::optional<QString> root, QWidget* parent)
    : QWidget(parent), controller_(platform::find<ReviewController>()) {
    setObjectName(QStringLiteral("review.screen"));
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
    if (root && !root->trimmed().isEmpty()) {
        // Done before the body is built, because the search field reads the query once, when it is
        // made. Both calls get the trimmed text, since loaded roots are trimmed too and a
        // selection with spaces around it would match none of them.
        controller_->search(root->trimmed());
        controller_->select(root->trimmed());
    }
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("مراجعة الجذور"), [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    }));
    auto* holder = new QWidget;
    stack_ = new QStackedLayout(holder);
    loading_ = new QWidget;
    auto* l = new QVBoxLayout(loading_);
    l->addWidget(new BusyRing(36, 3.5, [](const ThemeData&) { return argb(kReviewGreen); }), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    body_ = new WindowClassBuilder([this](QWidget*, WindowClass cls, QSize) { return body(controller_, cls); });
    body_->setObjectName(QStringLiteral("review.body"));
    stack_->addWidget(body_);
    empty_ = emptyReview(this);
    stack_->addWidget(empty_);
    // Stays an empty frame until a load fails; follow() then puts in an error view made for that
    // failure.
    failed_ = new QWidget;
    failed_->setObjectName(QStringLiteral("review.failed"));
    auto* failedBox = new QVBoxLayout(failed_);
    failedBox->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(failed_);
    col->addWidget(holder, 1);
    platform::ever(controller_->loadState, this, [this] { follow(); });
    // The controller may have reached a state before the subscription above existed, so the first
    // view is chosen by hand.
    follow();
}

ReviewScreen::~ReviewScreen() {
    // The guard is kept by the navigator under the route's id, so it has to be taken out when the
    // screen goes. An id of 0 means none was set, and guardNav_ turns null if the navigator went
    // first.
    if (guardNav_ && guardRoute_) guardNav_->clearPopGuard(guardRoute_);
}

bool ReviewScreen::escapeClearsSelection() {
    if (!controller_->selectedRoot.peek()) return false;
    // Climbs from the focused widget towards the screen. Focus in the definition text passes the
    // panel, which has the property, and the selection is cleared; focus in the search field meets
    // no such widget, so the result is false and the back request goes on.
    for (const QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (w->property("review.escapeScope").toBool()) {
            controller_->clearSelection();
            return true;
        }
    return false;
}

void ReviewScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A screen can be shown many times but sets its guard once. If the navigator or the route is
    // not there yet, guardRoute_ stays 0 and the next show tries again.
    if (guardRoute_) return;
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    const platform::Route route = nav->routeOf(this);
    if (!route.isValid()) return;
    guardRoute_ = route.id;
    guardNav_ = nav;
    QPointer<ReviewScreen> self(this);
    // The answer says whether the route may be popped: false when this request was used up by
    // clearing the selection, true otherwise and also when the screen is gone.
    nav->setPopGuard(route.id, [self] { return !self || !self->escapeClearsSelection(); });
}

void ReviewScreen::follow() {
    switch (controller_->loadState.peek()) {
    case ReviewLoadState::loading: stack_->setCurrentWidget(loading_); break;
    case ReviewLoadState::ready: stack_->setCurrentWidget(body_); break;
    case ReviewLoadState::empty: stack_->setCurrentWidget(empty_); break;
    case ReviewLoadState::failed: {
        // Deleted later, not now: a retry that fails at once leads back here while the old error
        // view's own retry is still running.
        if (failedError_) failedError_->deleteLater();
        // The error view keeps this function, so it holds a guarded pointer and does nothing once
        // the controller is gone.
        QPointer<ReviewController> c(controller_);
        LoadErrorState::Options o;
        o.retry = [c] {
            if (c) c->retry();
        };
        o.offline = LoadErrorState::deviceText();
        failedError_ = new LoadErrorState(controller_->loadFailure.peek().value_or(UnknownFailure(QString())), std::move(o));
        failed_->layout()->addWidget(failedError_);
        stack_->setCurrentWidget(failed_);
        break;
    }
    }
}

// Searched for on each call instead of stored, because body() makes a new grid whenever it is
// called.
ReviewGrid* ReviewScreen::grid() const { return body_->findChild<ReviewGrid*>(); }

QLineEdit* ReviewScreen::searchField() const { return body_->findChild<QLineEdit*>(QStringLiteral("review.search.field")); }

// Null unless the body was built for a wide window, as body() makes no panel for the others.
QWidget* ReviewScreen::panel() const { return body_->findChild<ReviewDefinitionPanel*>(); }

void ReviewScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter(this).fillRect(rect(), t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface);
}

}  // namespace app
