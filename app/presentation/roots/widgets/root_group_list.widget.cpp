/*
 * Loads and shows the roots of a topic group, as a list with a keyboard cursor and as a compact
 * stepper between neighbours. RootGroupList takes its state from an Options value: setOptions
 * swaps it, then refreshes the header, picks the spinner, notice or rows page, and rebuilds the
 * row widgets if their data differ. Two marks are kept apart, the current root, found by its text,
 * and the keyboard cursor, drawn as an outline. Clicks go through open, which moves the cursor
 * before telling the owner. The stepper reports its steps and list requests through callbacks and
 * moves nothing itself.
 */
#include "app/presentation/roots/widgets/root_group_list.widget.h"

#include "app/data/services/offline_library.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/infrastructure/widgets/loading_arc.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

namespace {
// The header
constexpr int kHeaderGap = 8;
constexpr int kHeaderButton = 36, kListHeaderIcon = 20;
// The rows
constexpr int kRowGap = 8;
// Compact rows sit in a column without spacing, so this margin above and below makes the visible
// gap: 2 + 2 = 4 pixels between neighbours.
constexpr int kCompactMargin = 2;
constexpr int kListRowPadding = 10;
constexpr int kRowSide = 12;
constexpr int kNumberColumn = 28;
constexpr int kCountColumn = 40;
constexpr double kRowRadius = 10;
constexpr double kCurrentFill = 0.12;
constexpr double kOddFill = 0.05;
constexpr double kMarkerWidth = 2;
// The stepper
constexpr int kStepIcon = 16;
constexpr int kStepTextSize = 11;
constexpr int kStepMaxText = 96;

TextStyle rowStyle(const ThemeData& t) { return t.textTheme.bodyMedium; }

}  // namespace

// A missing library is reported by the flag, which keeps it apart from a topic that has no roots.
// Errors from the load are not caught here and reach whoever awaits the task.
QCoro::Task<TopicGroupRoots> loadTopicGroupRoots(RootTopicRoot topic) {
    if (!OfflineLibraryService::isRegistered()) co_return TopicGroupRoots{{}, true};
    // Raises before the database was opened.
    QCoro::Task<QList<RootModel>> loading = OfflineLibraryService::rootsForTopic(topic.rootTopicId);
    QList<RootModel> roots = co_await std::move(loading);
    co_return TopicGroupRoots{std::move(roots), false};
}

// --- rows -------------------------------------------------------------------------------------

RootGroupRow::RootGroupRow(int index, RootModel row, std::optional<int> itemExtent, QWidget* parent)
    : QAbstractButton(parent), index_(index), row_(std::move(row)), extent_(itemExtent) {
    setObjectName(QStringLiteral("rootGroupRow"));
    // Rows refuse focus so that a click does not pull it away from the list, which owns the
    // keyboard cursor.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(row_.root.value_or(QString()));
    setCheckable(false);
    // With a fixed extent the height is pinned. Without one the layout asks heightForWidth,
    // because wrapped text makes the row taller as it narrows.
    QSizePolicy policy(QSizePolicy::Preferred, extent_ ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(!extent_);
    setSizePolicy(policy);
    if (extent_) setFixedHeight(*extent_);
    onThemeChanged(this);
    // The reader's action goes through click(), so it takes the same path as the mouse. The state
    // is read from current_ on demand, which is why setCurrent must assign it before announcing
    // the change.
    platform::declareSemantics(this, platform::Semantics::choice(QAccessible::Button, [this] { return current_; },
                                                                 [this] { click(); }));
}

void RootGroupRow::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    platform::announceStateChange(this);
    update();
}

// Repaints without an announcement, since the outline is not part of the state declared to
// accessibility.
void RootGroupRow::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

// Measures root and form in bold, because the current root is painted bold and would otherwise
// need more room once selected. At a width of 280 the text column is (280 - 24 - 28 - 40) / 2 =
// 94. The floor of 20 keeps a very narrow width from giving a zero or negative column. The taller
// of the two texts plus 20 pixels of padding is the row's height.
int RootGroupRow::heightForWidth(int w) const {
    if (extent_) return *extent_;
    const QFontMetrics fm(rowStyle(AppTheme::of(this)).withWeight(700).font());
    const int column = std::max(20, (w - 2 * kRowSide - kNumberColumn - kCountColumn) / 2);
    const QString root = row_.root.value_or(QString()), form = row_.form.value_or(QString());
    const int h = std::max(fm.boundingRect(QRect(0, 0, column, 10000), Qt::TextWordWrap, root).height(),
                           fm.boundingRect(QRect(0, 0, column, 10000), Qt::TextWordWrap, form).height());
    return h + 2 * kListRowPadding;
}

QSize RootGroupRow::sizeHint() const {
    // Before the first layout the width can be zero, so 280 stands in to give a usable height.
    const int w = width() > 0 ? width() : 280;
    return {w, heightForWidth(w)};
}

void RootGroupRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = rect();
    if (extent_) box.adjust(0, kCompactMargin, 0, -kCompactMargin);
    // The current fill wins over the stripes. The index counts from zero, so the tinted stripes
    // are the rows numbered 1, 3, 5 on screen.
    if (current_) p.setBrush(withAlpha(s.primary, kCurrentFill));
    else if (index_ % 2 == 0) p.setBrush(withAlpha(s.onSurface, kOddFill));
    else p.setBrush(Qt::NoBrush);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, kRowRadius, kRowRadius);
    if (marked_) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(s.primary, kMarkerWidth));
        // The pen is 2 pixels wide and centred on its path, so insetting by 1 keeps the whole
        // stroke inside the box.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRowRadius, kRowRadius);
    }
    // Number, root, form and count from the reading start.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double inner = box.width() - 2 * kRowSide;
    const double column = (inner - kNumberColumn - kCountColumn) / 2;
    double x = 0;
    // Hands out cells one after another from the reading start, with x counting the width already
    // used, so the calls below must stay in visual order. In a box 280 wide the number cell spans
    // 12 to 40 left to right, and 240 to 268 right to left; the root cell, 94 wide, follows at 40
    // to 134 or 146 to 240.
    auto cell = [&](double width) {
        const QRectF r(rtl ? box.right() - kRowSide - x - width : box.left() + kRowSide + x, box.top(), width, box.height());
        x += width;
        return r;
    };
    const int flags = Qt::AlignVCenter | Qt::TextWordWrap;
    const QRectF number = cell(kNumberColumn), root = cell(column), form = cell(column), count = cell(kCountColumn);
    const TextStyle base = rowStyle(t);
    p.setFont(t.textTheme.labelSmall.font());
    p.setPen(t.appColors.textMuted);
    drawPageText(p, number, Qt::AlignVCenter | Qt::AlignLeading, QString::number(index_ + 1), layoutDirection());
    p.setFont((current_ ? base.withWeight(700) : base).font());
    p.setPen(current_ ? s.primary : s.onSurface);
    const QString rootText = row_.root.value_or(QString());
    // Taken while the root's font is set, bold for the current row. The form below is cut with
    // these same metrics although it is painted in the base weight.
    const QFontMetricsF fm(p.font());
    auto fitted = [&](const QString& text, const QRectF& r) {
        // Compact rows cut after two lines.
        if (!extent_) return text;
        // Two lines are treated as one run of twice the cell width, less an average character to
        // allow for space lost at the line break. For a 94-pixel cell that is 188 minus one
        // character.
        return fm.elidedText(text, Qt::ElideRight, r.width() * 2 - fm.averageCharWidth());
    };
    drawPageText(p, root, flags | Qt::AlignLeading, fitted(rootText, root), layoutDirection());
    p.setFont(base.font());
    p.setPen(s.onSurfaceVariant);
    drawPageText(p, form, flags | Qt::AlignLeading, fitted(row_.form.value_or(QString()), form), layoutDirection());
    p.setFont(t.textTheme.labelSmall.font());
    p.setPen(t.appColors.textMuted);
    drawPageText(p, count, Qt::AlignCenter, QString::number(row_.count), layoutDirection());
}

// --- the list ---------------------------------------------------------------------------------

RootGroupList::RootGroupList(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("rootGroupList"));
    const ThemeData& t = AppTheme::of(this);
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("rootGroupList.header"));
    auto* headerRow = cardRow(header, o_.headerPadding, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = textLabel(QString(), t.textTheme.titleSmall.withWeight(700), TextTone::onSurface);
    title_->setObjectName(QStringLiteral("rootGroupList.title"));
    subtitle_ = textLabel(QString(), t.textTheme.bodySmall, TextTone::onSurfaceVariant);
    subtitle_->setObjectName(QStringLiteral("rootGroupList.subtitle"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    headerRow->addLayout(texts, 1);
    learn_ = new IconButton(QStringLiteral("book-open"), kListHeaderIcon, kHeaderButton,
                            [](const ThemeData& th) { return details_style::accentInk(th); });
    learn_->setObjectName(QStringLiteral("rootGroupList.learn"));
    learn_->setToolTip(QStringLiteral("تعلم"));
    connect(learn_, &QAbstractButton::clicked, this, [this] { if (o_.onLearn) o_.onLearn(); });
    headerRow->addWidget(learn_, 0, Qt::AlignTop);
    close_ = new IconButton(QStringLiteral("x"), kListHeaderIcon, kHeaderButton,
                            [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; });
    close_->setObjectName(QStringLiteral("rootGroupList.close"));
    connect(close_, &QAbstractButton::clicked, this, [this] { if (o_.onClose) o_.onClose(); });
    headerRow->addWidget(close_, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addSpacing(kHeaderGap);

    auto* body = new QWidget;
    stack_ = new QStackedLayout(body);
    spinnerPage_ = new QWidget;
    auto* sc = new QVBoxLayout(spinnerPage_);
    sc->addWidget(new LoadingArc(QStringLiteral("rootGroupList.spinner")), 0, Qt::AlignHCenter | Qt::AlignTop);
    sc->addStretch(1);
    stack_->addWidget(spinnerPage_);
    noticePage_ = new QWidget;
    auto* nc = new QVBoxLayout(noticePage_);
    nc->setContentsMargins(16, 16, 16, 16);
    notice_ = textLabel(QString(), t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    notice_->setObjectName(QStringLiteral("rootGroupList.notice"));
    nc->addWidget(notice_);
    nc->addStretch(1);
    stack_->addWidget(noticePage_);

    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("rootGroupList.scroll"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // Fixed-height rows need zero spacing, so that row i starts at the top padding plus i times
    // the extent, the same figures given to the keyboard list below. Rows of free height take a
    // real gap instead.
    rowsColumn_ = cardColumn(content, o_.listPadding, o_.itemExtent ? 0 : kRowGap);
    scroll_->setWidget(content);
    KeyboardCursorList::Config kc;
    kc.cursor = &cursor_;
    kc.itemExtent = o_.itemExtent ? std::optional<double>(*o_.itemExtent) : std::nullopt;
    kc.leadingExtent = o_.listPadding.top();
    kc.onCursorChanged = [this](int i) { if (o_.onCursorChanged) o_.onCursorChanged(i); };
    // An owner that follows the cursor has already heard of the move, so activation calls its
    // onActivate and opens nothing here. Without such an owner, activation opens the row as a
    // click does.
    kc.onActivate = [this](int i) {
        if (o_.onCursorChanged) {
            if (o_.onActivate) o_.onActivate();
            return;
        }
        open(i);
    };
    kc.builder = [this](int shown) { markRows(shown); };
    kc.semanticsLabel = o_.focusName;
    keyboard_ = new KeyboardCursorList(scroll_, kc);
    keyboard_->setObjectName(o_.focusName);
    stack_->addWidget(keyboard_);
    column->addWidget(body, 1);

    // Starts the cursor on the current root, or at -1 when no row matches.
    cursor_.set(highlightIndex());
    rebuildHeader();
    rebuildBody();
}

RootGroupList::~RootGroupList() = default;

void RootGroupList::setOptions(Options options) {
    // Both comparisons must come before the move, which replaces the old options.
    const bool rowsChanged = options.rows != o_.rows;
    const bool currentChanged = options.currentRoot != o_.currentRoot;
    o_ = std::move(options);
    rebuildHeader();
    rebuildBody();
    if (rowsChanged || currentChanged) {
        const int h = highlightIndex();
        // When the current root is not among the rows, the cursor stays where the user left it.
        // Changes to other options, such as the title, do not move it either.
        if (h >= 0) cursor_.set(h);
    }
}

// Compares trimmed texts. A missing or blank current root gives -1 rather than matching a row with
// a blank root, and of duplicate roots the first one wins.
int RootGroupList::highlightIndex() const {
    const QString current = o_.currentRoot.value_or(QString()).trimmed();
    if (current.isEmpty()) return -1;
    for (int i = 0; i < o_.rows.size(); ++i)
        if (o_.rows[i].root.value_or(QString()).trimmed() == current) return i;
    return -1;
}

QWidget* RootGroupList::focusWidget() const { return keyboard_; }

QList<RootGroupRow*> RootGroupList::rows() const {
    QList<RootGroupRow*> out;
    // Rows whose widget has been destroyed are skipped, so the result can be shorter than the
    // options' list.
    for (const auto& r : rows_)
        if (r) out << r.data();
    return out;
}

QString RootGroupList::headerSubtitle() const { return subtitle_->text(); }
// Tests the button's own hidden flag, which rebuildHeader sets, so the answer holds even while the
// whole list is not on screen.
QWidget* RootGroupList::learnButton() const { return learn_->isHidden() ? nullptr : learn_; }
QWidget* RootGroupList::closeButton() const { return close_; }

// Derived from the page in the stack. Unavailable and empty share the notice page, so the option
// flag tells them apart.
QString RootGroupList::bodyState() const {
    QWidget* w = stack_->currentWidget();
    if (w == spinnerPage_) return QStringLiteral("loading");
    if (w == keyboard_) return QStringLiteral("rows");
    return o_.unavailable ? QStringLiteral("unavailable") : QStringLiteral("empty");
}

void RootGroupList::rebuildHeader() {
    title_->setText(o_.title);
    QFontMetrics fm(title_->font());
    // Limits the title to two lines plus 2 pixels of slack: a line spacing of 20 gives 42.
    title_->setMaximumHeight(fm.lineSpacing() * 2 + 2);
    subtitle_->setText(o_.subtitle.value_or(QStringLiteral("جذور المجموعة (…)")));
    learn_->setVisible(bool(o_.onLearn));
    close_->setIconName(o_.closeIcon.isEmpty() ? QStringLiteral("x") : o_.closeIcon);
    close_->setToolTip(o_.closeTooltip);
}

void RootGroupList::rebuildBody() {
    // Loading outranks unavailable, which outranks empty, so old rows still in the options do not
    // show through during a load.
    if (o_.loading) {
        stack_->setCurrentWidget(spinnerPage_);
    } else if (o_.unavailable || o_.rows.isEmpty()) {
        notice_->setText(o_.unavailable ? QString::fromUtf8(kUnavailableText) : o_.emptyText);
        stack_->setCurrentWidget(noticePage_);
    } else {
        stack_->setCurrentWidget(keyboard_);
    }
    // The rows are built again only when they changed.
    bool same = rows_.size() == o_.rows.size();
    for (int i = 0; same && i < rows_.size(); ++i) same = rows_[i] && rows_[i]->row() == o_.rows[i];
    if (!same) {
        clearLayout(rowsColumn_, DroppedWidgets::leftShown);
        rows_.clear();
        for (int i = 0; i < o_.rows.size(); ++i) {
            auto* row = new RootGroupRow(i, o_.rows[i], o_.itemExtent);
            connect(row, &QAbstractButton::clicked, this, [this, i] { open(i); });
            rows_ << row;
            // Rows of free height are wrapped with their index, as their positions cannot be
            // worked out from a fixed extent.
            rowsColumn_->addWidget(o_.itemExtent ? static_cast<QWidget*>(row) : new KeyboardCursorItem(i, row));
        }
        rowsColumn_->addStretch(1);
        keyboard_->setItemCount(int(o_.rows.size()));
    }
    // Runs even when the widgets were kept, since the current root may have changed alone. An
    // index of -1 clears the fill from all rows.
    const int h = highlightIndex();
    for (const auto& r : rows_)
        if (r) r->setCurrent(r->index() == h);
    // The outline is drawn while the keyboard list shows its highlight; otherwise -1 matches no
    // row and clears it.
    markRows(keyboard_->showsHighlight() ? cursor_.peek() : -1);
}

void RootGroupList::markRows(int shownCursor) {
    for (const auto& r : rows_)
        if (r) r->setMarked(r->index() == shownCursor);
}

// Shared by clicks and keyboard activation. An index outside the rows is ignored, which also
// covers a cursor of -1. When the owner follows the cursor, focus goes to the list so that the
// arrow keys carry on from the opened row.
void RootGroupList::open(int index) {
    if (index < 0 || index >= o_.rows.size()) return;
    cursor_.set(index);
    if (o_.onCursorChanged) keyboard_->setFocus(Qt::OtherFocusReason);
    if (o_.onOpen) o_.onOpen(o_.rows[index]);
}

// --- the stepper ------------------------------------------------------------------------------

namespace {

// A chevron with the neighbour's root beside it; only the chevron while there is none.
class StepButton : public QAbstractButton {
public:
    StepButton(std::optional<QString> neighbour, bool previous, QWidget* parent = nullptr)
        : QAbstractButton(parent), neighbour_(std::move(neighbour)), previous_(previous) {
        // Without a neighbour the button is disabled and emits no click, so the stepper never asks
        // for a step past either end.
        setEnabled(neighbour_.has_value());
        setCursor(neighbour_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        // The width depends on the text font, so a theme change needs a new layout and not just a
        // repaint.
        onThemeChanged(this, [this] { updateGeometry(); });
    }
    QString text() const { return neighbour_.value_or(QString()); }
    QSize sizeHint() const override {
        int w = kStepIcon + 16;
        // The chevron alone takes 16 + 16 = 32 pixels. A neighbour 50 pixels wide makes 32 + 4 +
        // 50 = 86, and a long one is capped at 96, making 132.
        if (neighbour_) w += 4 + std::min(kStepMaxText, QFontMetrics(font_()).horizontalAdvance(*neighbour_));
        return {w, RootGroupStepper::kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(t.colorScheme.primary, 0.08));
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 4, 0, -4), 8, 8);
        }
        // Previous reads its text, then a right-pointing chevron; next a left-pointing chevron,
        // then its text (in reading order).
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QString icon = previous_ ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left");
        const double y = (height() - kStepIcon) / 2.0;
        // In a right-to-left layout the previous button has its chevron at the left end, after its
        // text, and the next button has it at the right end. Left to right swaps the two.
        const bool iconAtRight = rtl ? !previous_ : previous_;
        const double iconX = iconAtRight ? width() - 4 - kStepIcon : 4;
        platform::SvgIcon::paint(p, appIconPath(icon), t.appColors.textMuted, QRectF(iconX, y, kStepIcon, kStepIcon));
        if (!neighbour_) return;
        p.setFont(font_());
        p.setPen(t.colorScheme.primary);
        // Leaves 4 pixels at the outer edge and 4 between text and chevron. At a width of 132 the
        // text gets 132 - 28 = 104, enough for the capped 96, and a squeezed button elides.
        const QRectF textRect = iconAtRight ? QRectF(4, 0, width() - kStepIcon - 12, height())
                                            : QRectF(kStepIcon + 8, 0, width() - kStepIcon - 12, height());
        const QString shown = QFontMetrics(font_()).elidedText(*neighbour_, Qt::ElideRight, int(textRect.width()));
        drawPageText(p, textRect, Qt::AlignVCenter | (iconAtRight ? Qt::AlignRight : Qt::AlignLeft), shown, layoutDirection());
    }
    // Painting reads underMouse for the hover tint, so entering and leaving must each ask for a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    static QFont font_() { return appTextTheme().labelSmall.withSize(kStepTextSize).withWeight(700).font(); }
    std::optional<QString> neighbour_;
    bool previous_;
};

}  // namespace

RootGroupStepper::RootGroupStepper(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("rootGroupStepper"));
    setFixedHeight(kHeight);
    const ThemeData& t = AppTheme::of(this);
    auto* row = cardRow(this, {0, 0, 0, 0}, 2);
    label_ = textLabel(labelText(), t.textTheme.labelMedium.withWeight(700), TextTone::onSurfaceVariant, {}, false);
    label_->setObjectName(QStringLiteral("rootGroupStepper.label"));
    label_->setMinimumWidth(0);
    // The label's own width is ignored, so in a narrow bar it gives way before the buttons do.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    // The neighbours are handed over at construction and StepButton has no setter for them, so a
    // new position needs new buttons.
    auto* previous = new StepButton(o_.previousRoot, true);
    previous->setObjectName(QStringLiteral("rootGroupStepper.previous"));
    previous->setToolTip(QStringLiteral("الجذر السابق (Alt+↑)"));
    connect(previous, &QAbstractButton::clicked, this, [this] { if (o_.onStep) o_.onStep(-1); });
    auto* next = new StepButton(o_.nextRoot, false);
    next->setObjectName(QStringLiteral("rootGroupStepper.next"));
    next->setToolTip(QStringLiteral("الجذر التالي (Alt+↓)"));
    connect(next, &QAbstractButton::clicked, this, [this] { if (o_.onStep) o_.onStep(1); });
    auto* list = new IconButton(QStringLiteral("menu"), 18, 32, [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; });
    list->setObjectName(QStringLiteral("rootGroupStepper.list"));
    list->setToolTip(QStringLiteral("جذور المجموعة"));
    connect(list, &QAbstractButton::clicked, this, [this] { if (o_.onOpenList) o_.onOpenList(); });
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(list);
    previous_ = previous;
    next_ = next;
    list_ = list;
}

QString RootGroupStepper::labelText() const {
    // With the label "X", position 3 and total 12 this reads "X · 3 / 12". The position is printed
    // as given, so the owner must count from one.
    return o_.label + QStringLiteral(" · ") + QString::number(o_.position) + QStringLiteral(" / ") + QString::number(o_.total);
}

}  // namespace app
