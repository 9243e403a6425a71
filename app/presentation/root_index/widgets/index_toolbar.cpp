/*
 * Builds the rounded search box of the root index and the bar that sets it beside the deck card.
 * Typing, Enter and the clear button leave the box through two callbacks; indexSearchField ties
 * these to the controller and listens to the controller's search text, so a change on either side
 * reaches the other. The line edit has no frame or background of its own: the box paints them
 * around it, and so has to repaint when the edit gains or loses focus.
 */
#include "app/presentation/root_index/widgets/index_toolbar.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/widgets/index_deck.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace app {

namespace {
// The search field
constexpr double kRadius = 16;
constexpr double kOutlineOpacity = 0.35;
constexpr double kFocusWidth = 1.3, kFocusOpacity = 0.55;
constexpr int kMagnifier = 20, kClear = 18;
constexpr int kFieldHeight = 46;
// The toolbar
constexpr int kToolbarGap = 12;
}  // namespace

RootSearchField::RootSearchField(QString hint, std::function<void(const QString&)> onChanged, std::function<void()> onClear,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("root_search_field"));
    setFixedHeight(kFieldHeight);
    auto* row = cardRow(this, QMargins(12, 0, 8, 0));
    row->addWidget(new AppIcon(QStringLiteral("search"), kMagnifier, [](const ThemeData& t) { return t.colorScheme.primary; }, this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("index search"));
    field_->setPlaceholderText(hint);
    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("search_clear"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setIconSize(QSize(kClear, kClear));
    clear_->setToolTip(QStringLiteral("مسح"));
    // Gathers what depends on the theme, so one piece of code serves both the first set-up and
    // later theme changes. The palette starts as a copy of the edit's own, which leaves its other
    // roles as they were.
    const auto tint = [this] {
        clear_->setIcon(QIcon(appIconPath(QStringLiteral("x"))));
        const ThemeData& t = AppTheme::of(this);
        QFont f = t.font();
        f.setPixelSize(15);
        field_->setFont(f);
        QPalette pal = field_->palette();
        pal.setColor(QPalette::Text, t.colorScheme.onSurface);
        pal.setColor(QPalette::PlaceholderText, t.appColors.textMuted);
        field_->setPalette(pal);
    };
    tint();
    onThemeChanged(this, tint);
    // textChanged is sent only when the text changes, so an empty new field would show the button
    // without this line.
    clear_->setVisible(false);
    row->addWidget(clear_);
    // Fires for setText as well as for typing, so text set by the program also reaches onChanged.
    connect(field_, &QLineEdit::textChanged, this, [this, onChanged](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        update();
        if (onChanged) onChanged(text);
    });
    // Enter sends the unchanged text again, so a search can be repeated without editing it.
    connect(field_, &QLineEdit::returnPressed, this, [this, onChanged] {
        if (onChanged) onChanged(field_->text());
    });
    connect(clear_, &QToolButton::clicked, this, [this, onClear] {
        // If there was text, this sends an empty string through onChanged before onClear runs.
        field_->clear();
        if (onClear) onClear();
    });
}

// Asks for the button's own hidden flag rather than isVisible, which would be false as long as the
// window around it is not on screen.
bool RootSearchField::showsClear() const { return !clear_->isHidden(); }

bool RootSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void RootSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    // Pulled in by one pixel because a stroke is centred on its path: half of the 1.3 wide focus
    // ring lies outside r and would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(withAlpha(t.colorScheme.outline, kOutlineOpacity), 1));
    p.setBrush(t.appColors.surfaceSoft);
    p.drawRoundedRect(r, kRadius, kRadius);
    if (field_->hasFocus()) {
        p.setPen(QPen(withAlpha(t.colorScheme.primary, kFocusOpacity), kFocusWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, kRadius, kRadius);
    }
}

RootSearchField* indexSearchField(std::shared_ptr<RootIndexController> controller, QString hint, QWidget* parent) {
    // The callbacks hold a plain pointer and do not keep the controller alive, so it has to
    // outlive the field.
    RootIndexController* c = controller.get();
    auto* field = new RootSearchField(
        std::move(hint),
        [c](const QString& text) {
            c->searchField = text;
            c->setSearchQuery(text);
        },
        [c] { c->clearSearch(); }, parent);
    // The signals are connected by now, so a stored query passes through the change callback at
    // once and brings up the clear button.
    field->field()->setText(controller->searchField.peek());
    platform::ever(controller->searchField, field, [field, c] {
        // Stops the echo: typing writes searchField, which leads back here with equal text.
        // Calling setText then would throw the cursor to the end in the middle of an edit.
        if (field->field()->text() != c->searchField.peek()) field->field()->setText(c->searchField.peek());
    });
    return field;
}

IndexToolbar::IndexToolbar(std::shared_ptr<RootIndexController> controller, IndexLayout layout, RootSearchField* search,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("index_toolbar"));
    setFixedHeight(kHeight);
    auto* row = cardRow(this, QMargins(0, 4, 0, 4), 0);
    deckBox_ = new QWidget(this);
    deckBox_->setFixedWidth(int(layout.groupsWidth));
    auto* dl = cardRow(deckBox_, {});
    dl->addWidget(new IndexDeckCard(controller, true, deckBox_));
    row->addWidget(deckBox_);
    row->addSpacing(kToolbarGap);
    search->setMaximumWidth(kSearchMaxWidth);
    // The caller creates the field, but from here on the bar is its parent and deletes it.
    search->setParent(this);
    row->addWidget(search, 1);
    // Past 560 the rest of the bar stays empty at the end.
    row->addStretch(0);
}

}  // namespace app
