/*
 * Builds and paints the shared widgets of the group screens, taking colours from the theme at
 * paint time. In the root picker, the model filters the roots and answers per-row roles, the
 * delegate draws a row from those roles, and the list turns a click or key into a signal. The list
 * never marks a pick itself: followPicks reads the caller's picks in a tracking scope, then
 * rebuilds the chips, the marks and the count from them. Sections share one observable index of
 * the open section, and each redraws itself when that index, its value or its error changes.
 */
#include "app/presentation/groups/widgets/group_kit.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/rx.h"
#include "platform/views/svg_icon.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The pill
constexpr double kPillRadiusFactor = 0.5;
// Counts only towards the size hint. Painting centres the text across the whole pill.
constexpr int kPillSidePadding = 20;
// The chip
constexpr int kChipHeight = 32;
constexpr int kChipSide = 12;
constexpr int kChipGap = 6;
// Half of kChipHeight, so the chip's ends come out round.
constexpr double kChipRadius = 16;
constexpr double kChipTint = 0.10;
// The pick list
constexpr int kRowSide = 12;
constexpr int kMarkSize = 20;
// The removal sheet
constexpr double kRemovalRadius = 16;
constexpr int kRemovalPicture = 64;
constexpr int kRemovalButtonHeight = 48;
// The section
constexpr int kCaretSize = 16;
constexpr int kHeaderHeight = 40;
// Applied as a margin inside the summary's host, so the gap disappears when the host is hidden.
// kErrorGap works the same way inside the error label.
constexpr int kSummaryGap = 8;
constexpr int kErrorGap = 8;

}  // namespace

// The fallback covers the families only. Size, weight and the rest still come from the style.
QFont groupFont(const TextStyle& style, const ThemeData& t) {
    QFont f = style.font();
    if (style.families.isEmpty()) f.setFamilies(t.fontFamilies);
    return f;
}

// --- The removal sheet -------------------------------------------------------------------------

void showRemovalSheet(std::function<QWidget*()> build) {
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::bottom;
    o.isScrollControlled = true;
    o.surfaceBackground = true;
    o.shapeRadius = kRemovalRadius;
    showAppSheet(std::move(build), o);
}

QLabel* removalPicture() {
    auto* image = new QLabel;
    // The ratio is kept, so a picture that isn't square fills 64 pixels one way and less the
    // other, while the label stays 64 by 64.
    image->setPixmap(QPixmap(assetPath(QStringLiteral("assets/icons/delete_icon.png")))
                         .scaled(kRemovalPicture, kRemovalPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setFixedSize(kRemovalPicture, kRemovalPicture);
    return image;
}

// The layout comes back without a parent, and the buttons get theirs once the caller puts it into
// a widget's layout. b is taken by value so its callbacks can be moved out.
QHBoxLayout* removalButtons(QWidget* sheet, RemovalButtons b) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* remove = new PillButton(QStringLiteral("حذف"), PillButton::Look::filled,
                                  [](const ThemeData& t) { return t.appColors.danger; },
                                  [](const ThemeData&) { return QColor(Qt::white); }, kRemovalButtonHeight);
    remove->setObjectName(b.removeName);
    // onRemove is connected without a check, so it must hold a function. The click runs nothing
    // else: unlike the back button, this one doesn't close the sheet. With the sheet as context,
    // the connection ends when the sheet is destroyed.
    QObject::connect(remove, &QAbstractButton::clicked, sheet, std::move(b.onRemove));
    auto* back = new PillButton(QStringLiteral("تراجع"), PillButton::Look::outlined, std::move(b.backAccent), std::move(b.backInk),
                                kRemovalButtonHeight);
    back->setObjectName(b.backName);
    QObject::connect(back, &QAbstractButton::clicked, sheet, [sheet] { closeAppSheet(sheet); });
    // Equal stretch gives both buttons the same share of the row, whatever their text.
    buttons->addWidget(remove, 1);
    buttons->addWidget(back, 1);
    return buttons;
}

// --- PillButton ------------------------------------------------------------------------------

PillButton::PillButton(QString text, Look look, ColorOf accent, ColorOf ink, int height, QWidget* parent)
    : PaintedButton(text, parent), look_(look), accent_(std::move(accent)), ink_(std::move(ink)), height_(height) {
    // The pill takes focus by Tab or click, which paintEvent shows as a ring. The Fixed vertical
    // policy holds it at height_, while its width grows with the layout.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A text 60 pixels wide in a 48 high pill gives 60 + 2 * 20 = 100 by 48.
QSize PillButton::sizeHint() const {
    const QFontMetrics fm(groupFont(appTextTheme().labelLarge, AppTheme::instance().current()));
    return {fm.horizontalAdvance(text()) + 2 * kPillSidePadding, height_};
}

// Changes only what is painted: the button stays enabled, so a caller that must ignore clicks
// while busy has to ask isBusy. Setting the same value again returns early, so it doesn't start a
// second timer.
void PillButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    update();
    if (busy_) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("pillSpinner"));
        connect(timer, &QTimer::timeout, this, [this, timer] {
            // Clearing busy doesn't stop the timer directly. A tick that finds busy_ false deletes
            // it, with deleteLater because this code runs inside the timer's own signal.
            if (!busy_) {
                timer->deleteLater();
                return;
            }
            // 30 degrees every 50 ms makes a full turn in 12 ticks, about 600 ms. The modulo keeps
            // the angle between 0 and 330.
            spin_ = (spin_ + 30) % 360;
            update();
        });
        timer->start(50);
    }
}

// Paints in layers: body, hover or press veil, focus ring, then either the spinner or the text. A
// later layer covers an earlier one, so the order matters.
void PillButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is 1.2 wide and centred on the edge, so the one pixel inset keeps its outer half
    // from being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Taken from the inset box: a 48 high pill has a 46 high box and a radius of 23.
    const double radius = box.height() * kPillRadiusFactor;
    QColor accent = accent_ ? accent_(t) : t.colorScheme.primary;
    QColor ink = ink_ ? ink_(t) : t.colorScheme.onPrimary;
    // The disabled colours replace the caller's accent and ink, so this must come after both have
    // been looked up.
    if (!isEnabled()) {
        accent = withAlpha(t.colorScheme.onSurface, 0.12);
        ink = withAlpha(t.colorScheme.onSurface, 0.38);
    }
    if (look_ == Look::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
    } else {
        p.setPen(QPen(accent, 1.2));
        p.setBrush(t.colorScheme.surface);
    }
    p.drawRoundedRect(box, radius, radius);
    if (isEnabled() && (underMouse() || isDown())) {
        p.setPen(Qt::NoPen);
        // White lightens a filled pill. On an outlined one white could vanish into the surface, so
        // the accent tints it instead.
        p.setBrush(withAlpha(look_ == Look::filled ? QColor(Qt::white) : accent, isDown() ? 0.18 : 0.10));
        p.drawRoundedRect(box, radius, radius);
    }
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(t.colorScheme.primary, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    if (busy_) {
        const double s = 20;
        const QRectF arc(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counterclockwise. The minus sign makes the
        // spinner turn clockwise, so spin_ 30 starts at -480, and the 270 degree span leaves a
        // quarter open.
        p.drawArc(arc, -spin_ * 16, 270 * 16);
        return;
    }
    p.setPen(ink);
    p.setFont(groupFont(appTextTheme().labelLarge.withWeight(700), t));
    drawPageText(p, box, Qt::AlignCenter, text(), layoutDirection());
}

// --- RemovableChip ---------------------------------------------------------------------------

RemovableChip::RemovableChip(QString text, QWidget* parent) : PaintedButton(text, parent) {
    // The visible text is only the root, so the accessible name adds what a press does.
    setAccessibleName(QStringLiteral("إزالة ") + text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RemovableChip::sizeHint() const {
    const QFontMetrics fm(groupFont(appTextTheme().bodyMedium.withWeight(600), AppTheme::instance().current()));
    // With a text 50 pixels wide: 2 * 12 + 50 + 6 + 18 = 98 wide. paintEvent lays out the same
    // parts, so a changed size has to suit both.
    return {kChipSide * 2 + fm.horizontalAdvance(text()) + kChipGap + kCloseSize, kChipHeight};
}

void RemovableChip::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = t.colorScheme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one pixel border falls on whole pixels and looks sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(accent, underMouse() ? 0.7 : 0.35), 1));
    p.setBrush(withAlpha(accent, kChipTint));
    p.drawRoundedRect(box, kChipRadius, kChipRadius);
    // Right to left: the text at the start (right), the close mark at the end (left).
    const QRectF close(box.left() + kChipSide - 4, box.center().y() - kCloseSize / 2.0, kCloseSize, kCloseSize);
    // The mark is only drawn and has no hit area of its own: a click anywhere on the chip counts.
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("x")), accent, close);
    p.setPen(accent);
    p.setFont(groupFont(appTextTheme().bodyMedium.withWeight(600), t));
    // The text area starts 18 + 8 + 6 - 4 = 28 pixels from the box's left and ends 12 before its
    // right. For the 98 wide chip the box is 97, which leaves 57 for a text of 50.
    drawPageText(p, box.adjusted(close.right() - box.left() + kChipGap - 4, 0, -kChipSide, 0), Qt::AlignRight | Qt::AlignVCenter,
                 text(), layoutDirection());
}

// --- GroupChipFlow --------------------------------------------------------------------------------

GroupChipFlow::GroupChipFlow(int hSpacing, int vSpacing, QWidget* parent) : QWidget(parent), h_(hSpacing), v_(vSpacing) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Takes over the chip as a child. Reparenting hides a widget, hence the show, and placing at once
// gives the chip its spot without waiting for a resize.
void GroupChipFlow::add(QWidget* chip) {
    chip->setParent(this);
    chips_ << chip;
    chip->show();
    updateGeometry();
    place(width(), true);
}

void GroupChipFlow::clear() {
    // deleteLater keeps a chip alive until control is back in the event loop. That matters when
    // clear runs as a result of that chip's own click, as it can through followPicks.
    for (QWidget* w : chips_) w->deleteLater();
    chips_.clear();
    updateGeometry();
}

// Measures and places with the same loop, so the height reported to the layout matches the rows
// drawn. Example with width 200, gaps of 8 and chips 32 high, 90, 90 and 60 wide: the second ends
// at 188 and fits, the third would start at 196 and wraps to y 40, and the result is 72.
int GroupChipFlow::place(int width, bool apply) const {
    int x = 0, y = 0, line = 0;
    for (QWidget* w : chips_) {
        const QSize s = w->sizeHint();
        // A chip wider than the flow is cut down to the flow's width, and the lower bound of 1
        // keeps it from getting no width at all.
        const int cw = std::min(s.width(), std::max(width, 1));
        // The x > 0 test keeps a row's first chip from wrapping, which would leave an empty row
        // above it.
        if (x > 0 && x + cw > width) {
            x = 0;
            y += line + v_;
            line = 0;
        }
        if (apply) w->setGeometry(width - x - cw, y, cw, s.height());  // from the right edge
        x += cw + h_;
        line = std::max(line, s.height());
    }
    return chips_.isEmpty() ? 0 : y + line;
}

int GroupChipFlow::heightForWidth(int w) const { return place(w, false); }

// Before the first layout the width may be tiny and every chip would get its own row, so the
// height is worked out for at least 200.
QSize GroupChipFlow::sizeHint() const { return {200, heightForWidth(std::max(width(), 200))}; }

void GroupChipFlow::resizeEvent(QResizeEvent*) { place(width(), true); }

bool GroupChipFlow::event(QEvent* e) {
    // There is no QLayout here to react when a chip's size hint changes, so the chips are placed
    // again by hand.
    if (e->type() == QEvent::LayoutRequest) place(width(), true);
    return QWidget::event(e);
}

// --- RootPickModel ---------------------------------------------------------------------------

RootPickModel::RootPickModel(QObject* parent) : QAbstractListModel(parent) {}

void RootPickModel::setRoots(QStringList roots) {
    all_ = std::move(roots);
    refilter();
}

void RootPickModel::setQuery(const QString& query) {
    // Skipping an unchanged query avoids a model reset, which would make the view lose its current
    // row.
    if (query == query_) return;
    query_ = query;
    refilter();
}

// shown_ holds positions in all_, not copies of the text, so it has to be rebuilt whenever all_ or
// the query changes.
void RootPickModel::refilter() {
    beginResetModel();
    shown_.clear();
    shown_.reserve(all_.size());
    // Roots abc, xyz, bcd with the query bc give shown_ = {0, 2}, so rootAt(1) is bcd. Matching is
    // case sensitive, and an empty query shows every root.
    for (int i = 0; i < all_.size(); ++i)
        if (query_.isEmpty() || all_[i].contains(query_)) shown_ << i;  // a plain substring, as typed
    endResetModel();
}

void RootPickModel::setPicked(QSet<QString> picked) {
    picked_ = std::move(picked);
    // With no rows there is no valid range to report. Picks are kept by text, not by row, so they
    // survive filtering and a new root list.
    if (!shown_.isEmpty()) emit dataChanged(index(0), index(int(shown_.size()) - 1), {pickedRole});
}

void RootPickModel::setHeld(QSet<QString> held) {
    held_ = std::move(held);
    if (!shown_.isEmpty()) emit dataChanged(index(0), index(int(shown_.size()) - 1), {heldRole});
}

int RootPickModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

// Any row out of range gives an empty string, including the -1 of an invalid index, so data and
// flags need no check of their own.
QString RootPickModel::rootAt(int row) const { return row >= 0 && row < shown_.size() ? all_[shown_[row]] : QString(); }

QVariant RootPickModel::data(const QModelIndex& index, int role) const {
    const QString root = rootAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return root;
    case pickedRole: return picked_.contains(root);
    case heldRole: return held_.contains(root);
    default: return {};
    }
}

Qt::ItemFlags RootPickModel::flags(const QModelIndex& index) const {
    // A held root loses its enabled flag, and that flag is what both the click and the key handler
    // of the list test before they emit.
    if (held_.contains(rootAt(index.row()))) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// --- RootPickList ----------------------------------------------------------------------------

namespace {

// Draws the whole row itself without the base class: the mark on the left, the root on the right.
class RootPickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The fixed height is what lets the list claim uniform item sizes. The width is nominal.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, RootPickList::kRowHeight}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& t = AppTheme::of(option.widget);
        const bool picked = index.data(RootPickModel::pickedRole).toBool();
        const bool held = index.data(RootPickModel::heldRole).toBool();
        const QRectF r = option.rect;
        // The view hands the same painter to row after row, so the pen, font and hints set here
        // must be restored at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_MouseOver) {
            p->fillRect(r, withAlpha(t.colorScheme.primary, 0.06));
        }
        const QRectF mark(r.left() + kRowSide, r.center().y() - kMarkSize / 2.0, kMarkSize, kMarkSize);
        const QRectF text = r.adjusted(kRowSide + kMarkSize + 8, 0, -kRowSide, 0);
        const QColor muted = t.appColors.textMuted;
        // Held is tested before picked, so a root in both sets shows the held word and not the
        // check mark.
        if (held) {
            p->setPen(muted);
            p->setFont(groupFont(appTextTheme().labelSmall, t));
            p->drawText(QRectF(r.left() + kRowSide, r.top(), 60, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("موجود"));
        } else if (picked) {
            platform::SvgIcon::paint(*p, appIconPath(QStringLiteral("circle-check")), t.colorScheme.primary, mark);
        } else {
            p->setPen(QPen(muted, 1.6));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(mark.adjusted(2, 2, -2, -2));
        }
        p->setPen(held ? muted : picked ? t.colorScheme.primary : t.colorScheme.onSurface);
        p->setFont(groupFont(appTextTheme().bodyLarge.withWeight(picked ? 700 : 400), t));
        drawPageText(*p, text, Qt::AlignRight | Qt::AlignVCenter, index.data().toString(), option.direction);
        p->restore();
    }
};

}  // namespace

// The model is a child of the list and goes with it.
RootPickList::RootPickList(QWidget* parent) : QListView(parent), model_(new RootPickModel(this)) {
    setObjectName(QStringLiteral("rootPickList"));
    setModel(model_);
    setItemDelegate(new RootPickDelegate(this));
    // The view may then measure one row and use it for all, instead of asking for each root's
    // size.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // Picks live in the model's set, not in the view's selection. A click only emits
    // rootActivated, and the row changes once the owner passes new picks to setPicked.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("الجذور"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (!(model_->flags(i) & Qt::ItemIsEnabled)) return;
        emit rootActivated(model_->rootAt(i.row()));
    });
}

// No rows without a query is taken to mean that the roots haven't arrived yet.
QString RootPickList::emptyText() const {
    return model_->query().isEmpty() ? QStringLiteral("جاري التحميل...") : QStringLiteral("لا توجد نتائج");
}

void RootPickList::paintEvent(QPaintEvent* e) {
    QListView::paintEvent(e);
    if (model_->rowCount() > 0) return;
    const ThemeData& t = AppTheme::of(this);
    // A scroll area's paint event draws on its viewport, so the painter opens there and not on the
    // list. The base class has painted by then, so the message lies on top.
    QPainter p(viewport());
    p.setPen(t.appColors.textMuted);
    p.setFont(groupFont(appTextTheme().bodyMedium, t));
    drawPageText(p, viewport()->rect(), Qt::AlignCenter, emptyText(), layoutDirection());
}

void RootPickList::keyPressEvent(QKeyEvent* e) {
    // These keys are consumed even on a held row, where nothing is emitted. Without a current row
    // they go on to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && currentIndex().isValid()) {
        const QModelIndex i = currentIndex();
        if (model_->flags(i) & Qt::ItemIsEnabled) emit rootActivated(model_->rootAt(i.row()));
        return;
    }
    QListView::keyPressEvent(e);
}

// --- SheetSection ----------------------------------------------------------------------------

namespace {

// Stores no state: open and valued are asked at each paint, and either may be unset. It can't
// notice a change, so the owner must call update, as refresh does.
class SectionHeaderButton : public PaintedButton {
public:
    std::function<bool()> open, valued;
    explicit SectionHeaderButton(QString title, QWidget* parent = nullptr) : PaintedButton(title, parent) {
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, kHeaderHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool isOpen = open && open();
        const bool hasValue = valued && valued();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor caret = isOpen || hasValue ? t.colorScheme.primary : t.appColors.textMuted;
        // Centres the caret in a 16 pixel slot, 2 from the right edge. In a 200 wide header the
        // slot spans 182 to 198, and the title's area ends at 174.
        const double cx = width() - kCaretSize / 2.0 - 2, cy = height() / 2.0, h = kCaretSize / 2.6;
        QPainterPath tri;
        if (isOpen) {  // pointing down
            tri.moveTo(cx - h, cy - h / 2);
            tri.lineTo(cx + h, cy - h / 2);
            tri.lineTo(cx, cy + h * 0.8);
        } else {  // pointing left
            tri.moveTo(cx + h / 2, cy - h);
            tri.lineTo(cx + h / 2, cy + h);
            tri.lineTo(cx - h * 0.8, cy);
        }
        tri.closeSubpath();
        p.fillPath(tri, caret);
        const bool strong = isOpen || hasValue;
        p.setPen(strong ? t.appColors.textStrong : t.appColors.textMuted);
        p.setFont(groupFont(appTextTheme().titleSmall.withWeight(strong ? 700 : 400), t));
        drawPageText(p, QRectF(0, 0, width() - kCaretSize - 10, height()), Qt::AlignRight | Qt::AlignVCenter, text(), layoutDirection());
        if (hasFocus()) {
            p.setPen(QPen(withAlpha(t.colorScheme.primary, 0.5), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

}  // namespace

// expanded is shared by the sections and holds the index of the open one, or -1 for none, so
// opening one closes the others as long as their indexes differ. It isn't owned and must outlive
// the section. It may be null, and then the section never opens.
SheetSection::SheetSection(Spec spec, platform::Rx<int>* expanded, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), expanded_(expanded) {
    setObjectName(QStringLiteral("section%1").arg(spec_.index));
    auto* col = cardColumn(this, {}, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* header = new SectionHeaderButton(spec_.title);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->open = [this] { return isOpen(); };
    header->valued = [this] { return spec_.hasValue && spec_.hasValue(); };
    header_ = header;
    connect(header, &QAbstractButton::clicked, this, [this] { tapHeader(); });
    row->addWidget(header, 1);
    auto* clear = new QPushButton(QStringLiteral("مسح"));
    clear->setObjectName(QStringLiteral("sectionClear"));
    clear->setProperty("variant", "compactOutlined");
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QAbstractButton::clicked, this, [this] {
        if (spec_.onClear) spec_.onClear();
    });
    clear_ = clear;
    row->addWidget(clear);
    // Title and clear button sit in one host widget so that drawHeader can hide the row as a
    // whole.
    auto* headerHost = new QWidget;
    headerHost->setLayout(row);
    headerHost->setVisible(spec_.drawHeader);
    col->addWidget(headerHost);

    summaryHost_ = new QWidget;
    summaryHost_->setObjectName(QStringLiteral("sectionSummary"));
    summaryLayout_ = new QVBoxLayout(summaryHost_);
    summaryLayout_->setContentsMargins(0, kSummaryGap, 0, 0);
    col->addWidget(summaryHost_);
    if (spec_.editor) {
        // The section becomes the editor's parent. refresh only shows or hides it, so what was
        // entered stays while the section is closed.
        spec_.editor->setParent(this);
        col->addWidget(spec_.editor);
    }
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("sectionError"));
    error_->setContentsMargins(0, kErrorGap, 0, 0);
    error_->setStyleSheet(QString());
    col->addWidget(error_);
    // refresh uses the header, clear button, summary and error label, so tracking starts only
    // after all of them exist.
    platform::observe(this, [this] { refresh(); });
    onThemeChanged(this, [this] {
        QPalette pal = error_->palette();
        pal.setColor(QPalette::WindowText, AppTheme::of(this).appColors.danger);
        error_->setPalette(pal);
    });
    // Sets the colour for the theme in force now, while the callback above handles later changes.
    QPalette pal = error_->palette();
    pal.setColor(QPalette::WindowText, AppTheme::of(this).appColors.danger);
    error_->setPalette(pal);
    error_->setFont(appTextTheme().bodySmall.font());
}

// Uses peek where refresh uses get, since this is called from painting and clicks, outside the
// tracking scope.
bool SheetSection::isOpen() const { return expanded_ && expanded_->peek() == spec_.index; }

// The index is written before any callback, so callbacks see the new state. For section 2, a tap
// while 0 is open writes 2 and runs onHeaderTap, then onExpand. A second tap writes -1 and runs
// onExpand alone.
void SheetSection::tapHeader() {
    if (!expanded_) return;
    if (isOpen()) {
        *expanded_ = -1;
    } else {
        *expanded_ = spec_.index;
        if (spec_.onHeaderTap) spec_.onHeaderTap();
    }
    if (spec_.onExpand) spec_.onExpand();
}

void SheetSection::refresh() {
    // Read inside the tracking scope: the section follows the open index, its value and error.
    const bool open = expanded_ && expanded_->get() == spec_.index;
    const bool valued = spec_.hasValue && spec_.hasValue();
    clear_->setVisible(spec_.drawHeader && valued);
    // The header reads its state only while painting, so it needs an explicit repaint.
    header_->update();
    // The summary is built anew on each run, so the old one has to leave the layout first or they
    // would pile up.
    clearLayout(summaryLayout_, DroppedWidgets::leftShown);
    const bool showSummary = valued && !open && spec_.summary;
    if (showSummary) summaryLayout_->addWidget(spec_.summary(), 0, Qt::AlignLeading);
    summaryHost_->setVisible(showSummary);
    if (spec_.editor) spec_.editor->setVisible(open);
    // No value hides the label together with its gap. An empty string still counts as an error and
    // keeps the label visible.
    const std::optional<QString> message = spec_.error ? spec_.error() : std::nullopt;
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
}

// --- RootPickerParts ---------------------------------------------------------------------------

RootPickerParts RootPickerParts::addTo(QVBoxLayout* column, const Names& names, int frameStretch) {
    // The struct holds plain pointers, and the widgets belong to the widget tree around the
    // column. Copies are cheap but only usable while that tree lives. Neither this method nor
    // followPicks links the search field to the model's query or handles rootActivated, so the
    // owner does both.
    RootPickerParts parts;
    parts.chipName = names.chip;
    parts.search = new FormField({.hint = QStringLiteral("ابحث عن جذر..."), .icon = QStringLiteral("search")});
    parts.search->setObjectName(names.search);
    column->addWidget(parts.search);
    column->addSpacing(8);
    parts.chips = new GroupChipFlow(8, 8);
    parts.chips->setObjectName(names.chips);
    column->addWidget(parts.chips);
    // A widget and not layout spacing, because followPicks hides the gap along with the chips when
    // nothing is picked.
    parts.chipsGap = new QWidget;
    parts.chipsGap->setFixedHeight(8);
    column->addWidget(parts.chipsGap);

    QFrame* frame = parts.frame = new QFrame;
    frame->setObjectName(names.frame);
    // The one pixel margins keep the list from covering the frame's border.
    auto* fl = cardColumn(frame, QMargins(1, 1, 1, 1));
    parts.list = new RootPickList;
    fl->addWidget(parts.list);
    column->addWidget(frame, frameStretch);
    // Selecting by object name limits the rule to this frame. A bare QFrame rule would also reach
    // the list inside, which is a QFrame too.
    const auto border = [frame, selector = QStringLiteral("QFrame#") + names.frame] {
        frame->setStyleSheet(selector + QStringLiteral("{border:1px solid %1;border-radius:8px;background:transparent;}")
                                            .arg(cssColor(AppTheme::of(frame).colorScheme.outlineVariant)));
    };
    border();
    onThemeChanged(frame, border);
    column->addSpacing(8);
    parts.count = mutedLine(QString());
    parts.count->setObjectName(names.count);
    column->addWidget(parts.count);
    return parts;
}

void RootPickerParts::followPicks(std::function<QList<QString>()> picked, std::function<void(const QString&)> toggle) const {
    // The members are copied into the callback rather than reached through this, so the struct may
    // be gone while the tracking lives on with the flow.
    GroupChipFlow* flow = chips;
    platform::observe(flow, [flow, gap = chipsGap, list = list, count = count, name = chipName, picked = std::move(picked),
                             toggle = std::move(toggle)] {
        // Calling picked inside the tracking scope is what makes this run again when the picks
        // change. Each run rebuilds all the chips, in the order picked returns.
        const QList<QString> roots = picked();
        flow->clear();
        for (const QString& r : roots) {
            auto* chip = new RemovableChip(r);
            chip->setObjectName(name);
            // The root is captured by value, as the loop's list is gone by the time of a click.
            // toggle is expected to change what picked reads, and that change, not the click,
            // updates the chips.
            QObject::connect(chip, &QAbstractButton::clicked, flow, [toggle, r] { toggle(r); });
            flow->add(chip);
        }
        flow->setVisible(!roots.isEmpty());
        gap->setVisible(!roots.isEmpty());
        list->pickModel()->setPicked(QSet<QString>(roots.begin(), roots.end()));
        count->setText(QStringLiteral("تم اختيار ") + arabicCount(roots.size(), nouns::root(), ArabicCase::genitive));
    });
}

}  // namespace app
