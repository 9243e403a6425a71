/*
 * Lets the user pick a group's icon, either in a row placed inside another sheet or in a
 * searchable sheet of its own. Both widgets wait until they are placed before building, because
 * the enclosing sheet's presentation decides their shape. In the selector a pick goes to
 * GroupIconChoice, and the selector rebuilds itself when the chosen name it watches there changes.
 * Its last row button opens the search sheet, and a coroutine waits for the answer and passes it
 * to the same setter. In the search sheet, typed text runs through setQuery() and filterIcons()
 * into the grid, and a chosen tile closes the sheet with its name.
 */
#include "app/presentation/groups/widgets/icon_selector.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"
#include "platform/views/scrolling.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace app {

namespace {

const QString kTitle = QStringLiteral("اختيار شعار الهدف");
const QString kHint = QStringLiteral("ابحث عن شعار الهدف (مثال: قرآن, صلاة)");
const QString kMore = QStringLiteral("المزيد");
const QString kMoreIcon = QStringLiteral("layout-grid");

}  // namespace

// --- the sheet ---------------------------------------------------------------------------------

IconGridBottomSheet::IconGridBottomSheet(std::optional<QString> initialIcon, QWidget* parent)
    : QWidget(parent), selectedIcon_(std::move(initialIcon)) {
    setObjectName(QStringLiteral("iconGridSheet"));
    // Child widgets inherit this direction, so the grid fills its rows from the right and swaps
    // its left and right steps.
    setLayoutDirection(Qt::RightToLeft);
    // Without a parent there is no enclosing sheet to ask yet, so event() builds later.
    if (parent) build();
}

QStringList IconGridBottomSheet::filterIcons(const QString& query) {
    const QString q = query.trimmed();
    if (q.isEmpty()) return islamicIconNames();
    QStringList kept;
    // Walking the set, not the label table, keeps the results in set order. An icon with no label
    // entry yields an empty string and drops out of any search that is not blank.
    for (const IslamicIcon& icon : islamicIconSet())
        if (iconLabelsAr().value(icon.name).contains(q, Qt::CaseSensitive)) kept << icon.name;
    return kept;
}

bool IconGridBottomSheet::event(QEvent* e) {
    // Built once it is inside its sheet: only then are the presentation and the height known.
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish)) build();
    return QWidget::event(e);
}

void IconGridBottomSheet::build() {
    if (built_) return;
    // Set before any widget is made, so a call that arrives during construction returns at once.
    built_ = true;
    // Outside any sheet this counts as a dialog: no grabber and no draggable body.
    bottom_ = AppSheetScope::maybeOf(this).value_or(AppSheetPresentation::dialog) == AppSheetPresentation::bottom;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("iconGridSheet.content"));
    content->installEventFilter(this);
    auto* column = cardColumn(content, QMargins(kSide, kTop, kSide, 0), kGap);
    if (bottom_) column->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = textLabel(kTitle, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface, {}, false);
    title->setObjectName(QStringLiteral("iconGridSheet.title"));
    header->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("x"), 22, 40);
    close->setObjectName(QStringLiteral("iconGridSheet.close"));
    close->setToolTip(QStringLiteral("إغلاق"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    // Closes without a name, so the caller waiting in open() gets none.
    connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
    close_ = close;
    header->addWidget(close);
    column->addLayout(header);

    field_ = new FormField(FormField::Options{kHint, QStringLiteral("search"), FormField::Look::filled});
    field_->setObjectName(QStringLiteral("iconGridSheet.search"));
    field_->edit()->installEventFilter(this);
    connect(field_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });
    // Enter in the search field does not choose anything; it moves the focus to the first match,
    // if there is one. grid_ is made further down, before the user can submit.
    connect(field_, &FormField::submitted, this, [this] {
        if (!grid_->tiles().isEmpty()) grid_->tiles().first()->setFocus(Qt::TabFocusReason);
    });
    column->addWidget(field_);

    IconPickerGrid::Options o;
    o.selectedIcon = selectedIcon_;
    o.gridLayout = IconGridLayout::fixedColumns(kColumns, kTileSpacing);
    o.onSelected = [this](const QString& name) { choose(name); };
    grid_ = new IconPickerGrid(o);
    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("iconGridSheet.scroll"));
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* holderColumn = cardColumn(holder, QMargins(0, 0, 0, kSide));
    holderColumn->addWidget(grid_);
    // Takes up the spare height when few icons match.
    holderColumn->addStretch(1);
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false);  // setWidget turns it on: the sheet's surface shows through
    // Event filters installed later run first, so this one sees the wheel before the scroll area's
    // own filter does.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);

    if (bottom_) {
        // sheet_ stays null in the other presentations, which also turns off the wheel handling in
        // eventFilter().
        sheet_ = addDraggableSheetBody(this, content, kInitialExtent, kMinExtent, kMaxExtent);
    } else {
        auto* l = cardColumn(this, {});
        l->addWidget(content);
    }
    // Typing can start at once; the field takes the focus once the sheet is on screen.
    QMetaObject::invokeMethod(field_->edit(), [edit = field_->edit()] { edit->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Serves both typing and calls from code. If the field shows other text, setText() emits
// textChanged, which calls this method again and does the filtering; the outer call then finds the
// query and the icons already matching and returns.
void IconGridBottomSheet::setQuery(const QString& text) {
    if (field_ && field_->edit()->text() != text) field_->edit()->setText(text);  // comes back here
    if (query_ == text && grid_ && grid_->shownIcons() == filterIcons(text)) return;
    query_ = text;
    if (grid_) grid_->setIcons(filterIcons(query_));
}

// Reached from the grid's onSelected. The name handed to closeAppSheet() becomes the result of
// open().
void IconGridBottomSheet::choose(const QString& name) {
    selectedIcon_ = name;
    if (grid_) grid_->setSelectedIcon(name);
    closeAppSheet(this, name);
}

bool IconGridBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("iconGridSheet.content")) {
        auto* content = static_cast<QWidget*>(watched);
        // Widens the side margins so that the content stays centred within kMaxContentWidth. At
        // 800 px the margin is 16 + (800 - 640) / 2 = 96, leaving 608 px for the tiles, the same
        // as at 640 px.
        const int side = kSide + std::max(0, (content->width() - kMaxContentWidth) / 2);
        // Margins are set only when they differ, so a resize that keeps them does not start
        // another layout pass.
        if (QLayout* l = content->layout(); l && l->contentsMargins().left() != side) l->setContentsMargins(side, kTop, side, 0);
    }
    if (field_ && watched == field_->edit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Down leaves the search field for the first tile, where the grid's own arrow keys take
        // over. With no matches the key goes on to the field.
        if (key->key() == Qt::Key_Down && !grid_->tiles().isEmpty()) {
            grid_->tiles().first()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // Scrolling down first grows the sheet to its largest size, then moves the grid.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Wheel && sheet_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Some devices report only pixel deltas, so these stand in when the angle is zero.
        // Negative values scroll down.
        const int dy = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->pixelDelta().y();
        // Once the sheet is at its largest, within a small tolerance, the event passes on and the
        // grid scrolls. The test for an extent above zero protects the division below.
        if (dy < 0 && sheet_->extent() < kMaxExtent - 1e-6 && sheet_->extent() > 0) {
            // The extent is a fraction of the available height, so dividing recovers that height:
            // 560 px at 0.70 means 800 px. One notch of 120 then adds 120 / 800 = 0.15 and gives
            // 0.85; the next would reach 1.00 and is held at 0.95.
            const double available = sheet_->height() / sheet_->extent();
            const double step = kWheelStepPx * (-dy / 120.0) / std::max(1.0, available);
            sheet_->setExtent(std::min(kMaxExtent, sheet_->extent() + step));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> IconGridBottomSheet::open(std::optional<QString> initialIcon) {
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::bottom;
    o.isScrollControlled = true;
    o.surfaceBackground = true;
    o.shapeRadius = kTopRadius;
    // The widget is made without a parent, so its content is built only once it has been placed in
    // the sheet.
    std::function<QWidget*()> build = [initialIcon] { return new IconGridBottomSheet(initialIcon); };
    QCoro::Task<std::optional<QString>> asking = askInSheet<QString>(build, o);
    co_return co_await std::move(asking);
}

// --- the row's buttons -------------------------------------------------------------------------

IconRowButton::IconRowButton(Kind kind, QString name, bool selected, QWidget* parent)
    : PaintedButton({}, parent), kind_(kind), name_(std::move(name)), selected_(kind == Kind::selectedMore || selected) {
    // Both forms of the last button share one object name, so a lookup by name finds it whether or
    // not it shows a chosen icon.
    setObjectName(kind == Kind::quick ? QStringLiteral("iconRow.") + name_ : QStringLiteral("iconRow.more"));
    setFocusPolicy(Qt::StrongFocus);
    // The plain "more" button stands for no icon, so it has no checked state to report.
    setCheckable(kind != Kind::more);
    setChecked(selected_);
    setText(label());
    setAccessibleName(label());
    setToolTip(label());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString IconRowButton::label() const { return kind_ == Kind::more ? kMore : iconLabelOrName(name_); }

QSize IconRowButton::sizeHint() const { return {64, kHeight}; }

// The tint and ink follow selected_, which is fixed at construction, not isChecked(). A new choice
// appears because the selector replaces its buttons.
void IconRowButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor ink = selected_ ? t.colorScheme.primary : t.appColors.textMuted;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = Qt::transparent;
    if (selected_)
        fill = withAlpha(t.colorScheme.primary, kTintAlpha);
    else if (underMouse() || isDown())
        fill = withAlpha(t.colorScheme.onSurface, 0.05);
    p.setPen(hasFocus() ? QPen(withAlpha(t.colorScheme.primary, 0.7), 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, kRadius, kRadius);

    // The selected-more label is in the small body style at its own size.
    const TextStyle style = kind_ == Kind::selectedMore ? t.textTheme.bodySmall : t.textTheme.bodySmall.withSize(kLabelSize);
    QFont font = style.font();
    if (selected_) font.setWeight(QFont::DemiBold);
    const QFontMetricsF fm(font);
    const double block = kIconSize + kGap + fm.height();
    // At the fixed height of 64 with a 14 px label line the block is 22 + 4 + 14 = 40, so the icon
    // starts at 12.
    const double top = (height() - block) / 2;
    const QRectF iconRect((width() - kIconSize) / 2, top, kIconSize, kIconSize);
    if (kind_ == Kind::more) {
        p.drawPixmap(iconRect.topLeft(), platform::SvgIcon::pixmap(appIconPath(kMoreIcon), ink, QSize(int(kIconSize), int(kIconSize)), devicePixelRatioF()));
    } else if (auto icon = islamicIcon(name_)) {
        p.drawPixmap(iconRect.topLeft(), icon->pixmap(kIconSize, ink, devicePixelRatioF()));
    }
    p.setFont(font);
    p.setPen(ink);
    const QRectF textRect(2, top + kIconSize + kGap, width() - 4, fm.height());
    drawPageText(p, textRect, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(label(), Qt::ElideRight, textRect.width()), layoutDirection());
}

// --- the selector ------------------------------------------------------------------------------

AllIconSelector::AllIconSelector(QStringList quickIcons, GroupIconChoice* choice, QWidget* parent)
    : QWidget(parent), quickIcons_(std::move(quickIcons)), choice_(choice) {
    setObjectName(QStringLiteral("allIconSelector"));
    // rebuild() adds each new body to this layout, so it must exist before the call below.
    cardColumn(this, {});
    if (parent) rebuild();
}

QStringList AllIconSelector::defaultQuickIcons() {
    return {QStringLiteral("pray"), QStringLiteral("quran"), QStringLiteral("note"), QStringLiteral("target")};
}

bool AllIconSelector::event(QEvent* e) {
    // The presentation of the enclosing sheet decides the shape, so build once placed.
    const bool placed = e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish;
    // Moving the selector to a sheet with another presentation swaps the row for the inline grid,
    // or the reverse.
    if (placed && (!body_ || AppSheetScope::of(this) != builtFor_)) rebuild();
    return QWidget::event(e);
}

// Replaces the whole body instead of updating it, so the marks, the last button and the shape all
// come from the current choice and presentation.
void AllIconSelector::rebuild() {
    if (!choice_) choice_ = platform::tryFind<GroupIconChoice>();
    // Subscribes once. Without the flag each rebuild would add another subscription, and one
    // change would then rebuild several times.
    if (choice_ && !watching_) {
        watching_ = true;
        platform::ever(choice_->chosenGroupIcon(), this, [this] { rebuild(); });
    }
    const std::optional<QString> chosen = choice_ ? choice_->chosenGroupIcon().peek() : std::nullopt;
    // The old row may be the one whose button is being clicked: let it go after the click.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    // These pointers belong to the old body and must not outlive it. A null grid_ is also how
    // showsInlineGrid() recognises the row.
    buttons_.clear();
    grid_ = nullptr;
    body_ = new QWidget(this);
    auto* l = cardColumn(body_, {});

    builtFor_ = AppSheetScope::of(this);
    if (builtFor_ == AppSheetPresentation::bottom) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kRowSpacing);
        for (const QString& name : std::as_const(quickIcons_)) {
            auto* b = new IconRowButton(IconRowButton::Kind::quick, name, chosen && *chosen == name);
            connect(b, &QAbstractButton::clicked, this, [this, name] { pick(name); });
            buttons_ << b;
            row->addWidget(b, 1);
        }
        // With the default quick icons, choosing "quran" marks its own button and leaves the last
        // one as plain "more". A name outside the four turns the last button into that icon,
        // marked. An empty name counts as no choice.
        const bool chosenElsewhere = chosen && !chosen->isEmpty() && !quickIcons_.contains(*chosen);
        auto* more = chosenElsewhere ? new IconRowButton(IconRowButton::Kind::selectedMore, *chosen, true)
                                     : new IconRowButton(IconRowButton::Kind::more, QString(), false);
        // The sheet opens with a mark only for an icon the row itself has no quick button for.
        const std::optional<QString> initial = chosenElsewhere ? chosen : std::nullopt;
        connect(more, &QAbstractButton::clicked, this, [this, initial] { openSheet(initial); });
        buttons_ << more;
        row->addWidget(more, 1);
        l->addLayout(row);
    } else {
        IconPickerGrid::Options o;
        o.selectedIcon = chosen;
        o.gridLayout = IconGridLayout::maxWidth(kInlineTileWidth);
        o.onSelected = [this](const QString& name) { pick(name); };
        grid_ = new IconPickerGrid(o);
        l->addWidget(grid_);
    }
    layout()->addWidget(body_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    body_->show();
    updateGeometry();
}

// Marks nothing here: the new mark arrives when the watched name changes and rebuild() runs. With
// no choice object a tap does nothing.
void AllIconSelector::pick(const QString& name) {
    if (choice_) choice_->setGroupIcon(name);
}

namespace {
// A free function with parameters taken by value, so the waiting coroutine keeps its own copies
// and does not depend on the selector staying alive.
QCoro::Task<> chooseFromSheet(QPointer<AllIconSelector> selector, GroupIconChoice* choice, std::optional<QString> initial) {
    QCoro::Task<std::optional<QString>> opened = IconGridBottomSheet::open(initial);
    const std::optional<QString> name = co_await std::move(opened);
    // The selector may be destroyed while the sheet is open, which clears the QPointer, and
    // closing without a choice gives no name. Either way the current icon stays.
    if (!selector || !name || !choice) co_return;
    choice->setGroupIcon(*name);
}
}  // namespace

void AllIconSelector::openSheet(std::optional<QString> initial) {
    if (!choice_) choice_ = platform::tryFind<GroupIconChoice>();
    // The task is not awaited, so the click handler returns while the sheet is still open.
    chooseFromSheet(QPointer<AllIconSelector>(this), choice_, std::move(initial));
}

}  // namespace app
