/*
 * Draws the roots of one group and lets the user learn, select, remove and add them. The header,
 * the add body and the list exchange no data directly: they find the same GroupInfoController by
 * tag, change it, and are refreshed through its observable values. Reads with get inside a build
 * or observe callback make it run again on change, while handlers and painting use peek. Removal
 * goes from the pencil through taps on rows to the trash button and a confirmation sheet; adding
 * goes from the plus button through a picker that collects roots until they are confirmed.
 */
#include "app/presentation/groups/widgets/group_roots.h"
#include "platform/accessibility/semantics.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/roots/roots.open.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"
#include "platform/widgets/rebuild_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace app {

namespace {

// The header
constexpr int kHeaderIcon = 20;
constexpr int kHeaderBox = 36;
constexpr int kLearnGap = 4;
// The add-roots sheet
constexpr double kSheetInitial = 0.70, kSheetMin = 0.50, kSheetMax = 0.90;
constexpr double kSheetRadius = 16;
constexpr int kBodyPad = 24;
constexpr int kAddHeight = 48;
// The confirmation
constexpr int kChipsMaxHeight = 100;
// Marks what is about to be removed: the ticked rows in the list and the chips in the confirmation
// sheet.
const QColor kGroupRootsCoral(0xF2, 0x5D, 0x5A);
const QColor kLevelGreen(0x4C, 0xAF, 0x50);
// The rows' cells
constexpr int kNarrowGap = 12;
constexpr int kNarrowCount = 40;
constexpr int kWideNumber = 40;
constexpr int kWideGap = 16;
constexpr int kWideCount = 56;
constexpr int kCheckbox = 18;

// Gives null when no controller is registered under the tag, so callers check the result before
// using it.
GroupInfoController* controllerOf(const QString& tag) { return platform::tryFind<GroupInfoController>(tag); }

}  // namespace

// --- GroupRootsHeader ------------------------------------------------------------------------

GroupRootsHeader::GroupRootsHeader(QString tag, QWidget* parent) : QWidget(parent), tag_(std::move(tag)) {
    setObjectName(QStringLiteral("groupRootsHeader"));
    auto* l = cardColumn(this, {});
    // The row is rebuilt as a whole when a value read in build changes, so build reads its state
    // afresh and keeps no pointers to earlier buttons.
    l->addWidget(new platform::RebuildBox([this] { return build(); }));
}

GroupInfoController* GroupRootsHeader::controller() const { return controllerOf(tag_); }

QWidget* GroupRootsHeader::build() {
    auto* row = new QWidget;
    auto* h = cardRow(row, {}, 0);
    GroupInfoController* c = controller();
    // Without a controller the header is an empty row, so the box still gets a widget to show.
    if (!c) return row;
    const int count = c->rootsCount();
    const bool selecting = c->isSelectionMode.get();
    auto* title = textLabel(QStringLiteral("جذور المجموعة (") + QString::number(count) + QStringLiteral(")"),
                            appTextTheme().titleSmall.withWeight(700), TextTone::textStrong, Qt::AlignLeading | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("rootsHeaderTitle"));
    h->addWidget(title);
    h->addStretch(1);
    if (!selecting && count > 0) {
        auto* learn = new QPushButton(QStringLiteral("تعلم"));
        learn->setObjectName(QStringLiteral("learnGroup"));
        learn->setProperty("variant", "compactText");
        learn->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("graduation-cap")),
                                               AppTheme::instance().current().appColors.primary, {18, 18}));
        learn->setCursor(Qt::PointingHandCursor);
        // The connection is tied to row, so it ends with that row when a rebuild replaces it. Name
        // and roots are read at the click, and a missing or empty name falls back to a general
        // title.
        connect(learn, &QAbstractButton::clicked, row, [c] {
            const QString name = c->group().name.value_or(QString());
            openLearningJourneyWithRootsAsync(name.isEmpty() ? QStringLiteral("المجموعة") : name, c->roots.peek());
        });
        h->addWidget(learn);
        h->addSpacing(kLearnGap);
    }
    if (c->isUserGroup() && c->canEditRoots()) {
        if (selecting) {
            // Fixed for this one build. The get makes a change of selection rebuild the row, which
            // is how the trash button moves between muted and disabled and the danger colour and
            // enabled.
            const bool any = !c->selectedIndices.get().isEmpty();
            auto* trash = new IconButton(QStringLiteral("trash-2"), kHeaderIcon, kHeaderBox, [any](const ThemeData& t) {
                return any ? t.appColors.danger : t.appColors.textMuted;
            });
            trash->setObjectName(QStringLiteral("removeRoots"));
            trash->setToolTip(QStringLiteral("حذف الجذور المحددة"));
            trash->setEnabled(any);
            connect(trash, &QAbstractButton::clicked, this, [this] { showDeleteConfirmationSheet(); });
            h->addWidget(trash);
            auto* close = new IconButton(QStringLiteral("x"), kHeaderIcon, kHeaderBox);
            close->setObjectName(QStringLiteral("exitSelection"));
            close->setToolTip(QStringLiteral("إنهاء التحديد"));
            connect(close, &QAbstractButton::clicked, row, [c] { c->exitSelectionMode(); });
            h->addWidget(close);
        } else {
            auto* pencil = new IconButton(QStringLiteral("pencil"), kHeaderIcon, kHeaderBox);
            pencil->setObjectName(QStringLiteral("selectRoots"));
            pencil->setToolTip(QStringLiteral("تحديد جذور للحذف"));
            connect(pencil, &QAbstractButton::clicked, row, [c] { c->toggleSelectionMode(); });
            h->addWidget(pencil);
            auto* plus = new IconButton(QStringLiteral("plus"), kHeaderIcon, kHeaderBox);
            plus->setObjectName(QStringLiteral("addRoots"));
            plus->setToolTip(QStringLiteral("إضافة جذور"));
            connect(plus, &QAbstractButton::clicked, this, [this] { showAddRootsSheet(); });
            h->addWidget(plus);
        }
    }
    return row;
}

void GroupRootsHeader::showAddRootsSheet() {
    GroupInfoController* c = controller();
    if (!c) return;
    // Picks left from an earlier visit are dropped before the body is made, so the sheet opens
    // with no chips and a disabled add button.
    c->clearRootsToAdd();
    const bool wide = WindowClasses::isWide(WindowClasses::ofWindow(this));
    AppSheetOptions o;
    o.presentation = wide ? AppSheetPresentation::endPanel : AppSheetPresentation::bottom;
    o.isScrollControlled = true;
    o.surfaceBackground = true;
    o.shapeRadius = kSheetRadius;
    // The builder holds a copy of the tag and not the header, so the sheet's content finds the
    // controller by itself.
    const QString tag = tag_;
    std::function<QWidget*()> build = [tag, wide] {
        if (wide) return static_cast<QWidget*>(new AddRootsBody(tag, true));
        // The draggable body needs an owner to sit in, so the narrow form wraps AddRootsBody in a
        // plain widget, while the wide panel takes it directly.
        auto* owner = new QWidget;
        owner->setObjectName(QStringLiteral("addRootsSheet"));
        addDraggableSheetBody(owner, new AddRootsBody(tag, false), kSheetInitial, kSheetMin, kSheetMax);
        return owner;
    };
    showAppSheet(build, o);
}

void GroupRootsHeader::showDeleteConfirmationSheet() {
    GroupInfoController* c = controller();
    // With nothing ticked there is no question to ask. This runs on a click and not in a build, so
    // peek is enough.
    if (!c || c->selectedIndices.peek().isEmpty()) return;
    // The names are copied as the sheet opens, so its count and chips stay fixed while it is up.
    // The removal is not given this list: it calls the controller, which works from its own state.
    const QStringList taken = c->selectedRoots();
    const QString tag = tag_;
    showRemovalSheet([tag, taken] {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("removeRootsSheet"));
        auto* col = cardColumn(sheet, QMargins(kBodyPad, 8, kBodyPad, 16), 0);
        col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        col->addSpacing(24);
        col->addWidget(removalPicture(), 0, Qt::AlignHCenter);
        col->addSpacing(16);
        col->addWidget(textLabel(QStringLiteral("تأكيد الحذف"), appTextTheme().titleMedium.withWeight(700), TextTone::textStrong,
                                 Qt::AlignCenter));
        col->addSpacing(8);
        // In Arabic the counted noun after the word for deletion stands in the genitive, hence the
        // case passed to arabicCount.
        auto* question = textLabel(QStringLiteral("هل أنت متأكد من حذف ") + arabicCount(taken.size(), nouns::root(), ArabicCase::genitive) + QStringLiteral("؟"),
                                   appTextTheme().bodyMedium, TextTone::onSurface, Qt::AlignCenter);
        question->setObjectName(QStringLiteral("removeQuestion"));
        col->addWidget(question);
        col->addSpacing(8);
        auto* flow = new GroupChipFlow(8, 4);
        flow->setObjectName(QStringLiteral("removeChips"));
        for (const QString& r : taken) {
            auto* chip = new QLabel(r);
            chip->setObjectName(QStringLiteral("removeChip"));
            // Without this, QLabel would guess from the text whether to treat a root as rich text.
            chip->setTextFormat(Qt::PlainText);
            chip->setContentsMargins(10, 2, 10, 2);
            // The first colour is used twice, for the ink and the border; the second is the same
            // coral at an alpha of 0.05.
            chip->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %1;border-radius:12px;}")
                                    .arg(cssColor(kGroupRootsCoral), cssColor(withAlpha(kGroupRootsCoral, 0.05))));
            flow->add(chip);
        }
        auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded});
        scroll->setWidget(flow);
        // A long selection scrolls within 100 pixels instead of pushing the buttons down.
        scroll->setMaximumHeight(kChipsMaxHeight);
        // Must come after setWidget, because QScrollArea turns this property on for the widget it
        // takes, and the flow would then paint its own background over the sheet.
        flow->setAutoFillBackground(false);
        col->addWidget(scroll);
        col->addSpacing(24);
        auto danger = [](const ThemeData& t) { return t.appColors.danger; };
        col->addLayout(removalButtons(sheet, {.removeName = QStringLiteral("confirmRemove"),
                                              .backName = QStringLiteral("cancelRemove"),
                                              .backAccent = danger,
                                              .backInk = danger,
                                              .onRemove = [sheet, tag] {
                                                  closeAppSheet(sheet);
                                                  if (GroupInfoController* ctl = controllerOf(tag)) ctl->deleteSelectedRoots();
                                              }}));
        return sheet;
    });
}

// --- AddRootsBody ----------------------------------------------------------------------------

AddRootsBody::AddRootsBody(QString tag, bool endPanel, QWidget* parent) : QWidget(parent), tag_(std::move(tag)) {
    setObjectName(QStringLiteral("addRootsBody"));
    // The top padding is 24 in the end panel but 8 in the bottom sheet, where the grabber and its
    // spacing come before the title.
    auto* col = cardColumn(this, QMargins(kBodyPad, endPanel ? kBodyPad : 8, kBodyPad, kBodyPad), 0);
    GroupInfoController* c = controllerOf(tag_);
    auto* title = textLabel(QStringLiteral("إضافة جذور"), appTextTheme().titleMedium.withWeight(700), TextTone::textStrong,
                            Qt::AlignLeading | Qt::AlignVCenter);
    if (endPanel) {
        auto* row = new QHBoxLayout;
        row->addWidget(title, 1);
        auto* close = new IconButton(QStringLiteral("x"), 20, 36);
        close->setObjectName(QStringLiteral("addRootsClose"));
        close->setToolTip(QStringLiteral("إغلاق"));
        connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
        row->addWidget(close);
        col->addLayout(row);
    } else {
        col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        col->addSpacing(16);
        col->addWidget(title);
    }
    col->addSpacing(16);
    const RootPickerParts parts = RootPickerParts::addTo(
        col, {.search = QStringLiteral("addRootsSearch"), .chips = QStringLiteral("pickedChips"), .chip = QStringLiteral("pickedChip"),
              .frame = QStringLiteral("addRootsFrame"), .count = QStringLiteral("pickedCount")},
        1);
    // The field is bound to the controller's query, and the observer on results_ below passes that
    // query on to the list.
    if (c) parts.search->bind(c->searchQuery);
    results_ = parts.list;
    col->addSpacing(16);
    auto* add = new PillButton(QStringLiteral("إضافة"), PillButton::Look::filled, {},
                               [](const ThemeData&) { return QColor(Qt::white); }, kAddHeight);
    add->setObjectName(QStringLiteral("addRootsConfirm"));
    add_ = add;
    col->addWidget(add);
    // Without a controller the sheet keeps its look, but the list gets no candidates and the add
    // button is not connected.
    if (!c) return;

    // Candidates: the dictionary in the root index's order; a held root is marked when shown.
    results_->pickModel()->setRoots(rootIndexRootTexts());
    // Taken once as the body is made and not refreshed later. The set also makes the check for a
    // held root quick while rows are shown.
    results_->pickModel()->setHeld(QSet<QString>(c->roots.peek().begin(), c->roots.peek().end()));
    // Activating a root picks it, and doing so again takes it out. The picks live in the
    // controller; the chips and the add button follow them from there.
    connect(results_, &RootPickList::rootActivated, this, [this](const QString& root) {
        if (GroupInfoController* ctl = controllerOf(tag_)) ctl->toggleRootToAdd(root);
    });
    connect(add, &QAbstractButton::clicked, this, [this] {
        // Copied first, because closing may destroy this body and tag_ with it. The picks are in
        // the controller, so they are still there after the close.
        const QString tag = tag_;
        closeAppSheet(this);
        if (GroupInfoController* ctl = controllerOf(tag)) ctl->addSelectedRoots();
    });
    RootPickList* results = results_;
    // The get subscribes this callback to the query, so each edit reaches the model and the
    // visible rows are repainted.
    platform::observe(results_, [c, results] {
        results->pickModel()->setQuery(c->searchQuery.get());
        results->viewport()->update();
    });
    // The chips show the same picks that the list toggles. The second callback uses the same
    // toggle as a row, so list and chips cannot disagree about what is picked.
    parts.followPicks([c] { return c->rootsToAdd.get(); },
                      [this](const QString& r) {
                          if (GroupInfoController* ctl = controllerOf(tag_)) ctl->toggleRootToAdd(r);
                      });
    // An empty pick list disables the button, so addSelectedRoots is not reached from here without
    // a pick.
    platform::observe(add, [c, add] { add->setEnabled(!c->rootsToAdd.get().isEmpty()); });
}

// --- GroupRootsList --------------------------------------------------------------------------

namespace {

// A thin layer over the controller's rootsModel. It holds no rows of its own, so its answers
// change the moment that list does, and the view has to be told through reset.
class RootsModel : public QAbstractListModel {
public:
    explicit RootsModel(QString tag, QObject* parent) : QAbstractListModel(parent), tag_(std::move(tag)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        GroupInfoController* c = controllerOf(tag_);
        // A valid parent asks for the children of a row, and a flat list has none.
        return parent.isValid() || !c ? 0 : int(c->rootsModel.peek().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        GroupInfoController* c = controllerOf(tag_);
        // The list may have become shorter after the view made this index and before the reset
        // reaches it, so the row is checked against the live size.
        if (!c || index.row() >= c->rootsModel.peek().size()) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c->rootsModel.peek()[index.row()].root.value_or(QString());
        return {};
    }
    // The data has already changed in the controller, so an empty begin and end pair is enough.
    // The view forgets its layout and current row and asks for everything again.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    QString tag_;
};

// Paints a whole row by hand from the controller's state at that moment. A change of ticks or
// progress therefore needs just a repaint, while a change of row height needs a new layout.
class RootsDelegate : public QStyledItemDelegate {
public:
    RootsDelegate(GroupRootsList* list, QString tag) : QStyledItemDelegate(list), list_(list), tag_(std::move(tag)) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        GroupInfoController* c = controllerOf(tag_);
        // Both conditions must hold, as in paint and activate, so rows change height exactly when
        // they show checkboxes and a tap toggles them.
        const bool compact = c && c->isSelectionMode.peek() && c->canEditRoots();
        const int pad = compact ? GroupRootsList::kRowPadSelect : GroupRootsList::kRowPad;
        // The gap under a row counts as part of its height. The width of 100 is nominal, since
        // paint places the cells from the rectangle it is given.
        return {100, GroupRootsList::kRowContent + 2 * pad + GroupRootsList::kRowGap};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        GroupInfoController* c = controllerOf(tag_);
        if (!c) return;
        const int row = index.row();
        const QList<RootModel>& rows = c->rootsModel.peek();
        if (row < 0 || row >= rows.size()) return;
        const RootModel& r = rows[row];
        const ThemeData& t = AppTheme::of(list_);
        const QMargins in = list_->insets();
        // The gap at the bottom is left unpainted, which separates one card from the next.
        const QRectF box = QRectF(option.rect).adjusted(in.left(), 0, -in.right(), -GroupRootsList::kRowGap);
        const bool selecting = c->isSelectionMode.peek() && c->canEditRoots();
        // The selection holds row numbers, so a tick belongs to a position in the list and not to
        // a root's text.
        const bool ticked = c->selectedIndices.peek().contains(row);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A tick outranks the stripes. Otherwise index 0 gets the tint, index 1 the surface
        // colour, index 2 the tint again, and so on.
        const QColor fill = ticked ? withAlpha(kGroupRootsCoral, GroupRootsList::kTickedTint)
                            : row % 2 == 1 ? t.colorScheme.surface
                                           : withAlpha(t.appColors.primary, GroupRootsList::kEvenTint);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(box, GroupRootsList::kRowRadius, GroupRootsList::kRowRadius);
        // Shows which row the keyboard will act on. The ring is inset by 1 pixel so that its 1.5
        // pixel pen stays within the card.
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(withAlpha(t.colorScheme.primary, 0.5), 1.5));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box.adjusted(1, 1, -1, -1), GroupRootsList::kRowRadius, GroupRootsList::kRowRadius);
        }
        // Right to left: cells run from the right edge.
        double right = box.right() - GroupRootsList::kRowSide;
        const double cy = box.center().y();
        if (selecting) {
            const QRectF cb(right - kCheckbox, cy - kCheckbox / 2.0, kCheckbox, kCheckbox);
            p->setPen(QPen(t.appColors.primary, 1.6));
            p->setBrush(ticked ? t.appColors.primary : Qt::transparent);
            p->drawRoundedRect(cb, 4, 4);
            if (ticked) platform::SvgIcon::paint(*p, appIconPath(QStringLiteral("check")), Qt::white, cb.adjusted(2, 2, -2, -2));
            // The cursor moves 26 pixels left, the box of 18 plus a gap of 8, so the later cells
            // start further in while selecting. They move it in the same way, so their order in
            // the code is their order from the right.
            right -= kCheckbox + 8;
        }
        // The count is placed against this edge and not against the cursor, so it keeps its column
        // whatever the other cells use.
        const double left = box.left() + GroupRootsList::kRowSide;
        const QFont small = groupFont(appTextTheme().bodySmall, t);
        const QFont body = groupFont(appTextTheme().bodyLarge, t);
        const QString number = QString::number(row + 1);
        const QString root = r.root.value_or(QString());
        const QString form = r.form.value_or(QString());
        const QString count = QString::number(r.count);
        // A root without a level gives an opacity of 0: its square cannot be seen, but its space
        // is still kept, so the cells after it do not shift.
        const double opacity = GroupRootsList::squareOpacity(c->getProgressForRoot(root));
        // Draws the level square with its right edge at x. It ends by restoring the text colour,
        // because text drawn with the NoPen used for the fill would not appear.
        const auto square = [&](double x) {
            const QRectF sq(x - GroupRootsList::kSquare, cy - GroupRootsList::kSquare / 2.0, GroupRootsList::kSquare,
                            GroupRootsList::kSquare);
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(kLevelGreen, opacity));
            p->drawRoundedRect(sq, GroupRootsList::kSquareRadius, GroupRootsList::kSquareRadius);
            p->setPen(t.colorScheme.onSurface);
        };
        p->setPen(t.colorScheme.onSurface);
        if (list_->isAligned()) {
            // A fixed column of 40 keeps the cells in line from row to row, however many digits
            // the number has.
            QRectF cell(right - kWideNumber, box.top(), kWideNumber, box.height());
            p->setFont(small);
            p->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, number);
            right -= kWideNumber;
            square(right);
            right -= GroupRootsList::kSquare + kWideGap;
            // What is left after the count column of 56 and one gap of 12 is shared 3 to 5. With
            // 468 pixels remaining, free is 400: the root gets 150, the gap 12, the form 250 and
            // the count 56. The lower bound of 0 stops a very narrow row from giving negative
            // widths.
            const double free = std::max(0.0, right - left - kWideCount - 12);
            p->setFont(body);
            cell = QRectF(right - free * 3 / 8, box.top(), free * 3 / 8, box.height());
            // Text too long for its cell ends in an ellipsis instead of running into the next
            // cell.
            drawPageText(*p, cell, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(body).elidedText(root, Qt::ElideRight, int(cell.width())), option.direction);
            right -= cell.width() + 12;
            p->setFont(small);
            cell = QRectF(right - free * 5 / 8, box.top(), free * 5 / 8, box.height());
            drawPageText(*p, cell, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(small).elidedText(form, Qt::ElideRight, int(cell.width())), option.direction);
            drawPageText(*p, QRectF(left, box.top(), kWideCount, box.height()), Qt::AlignCenter, count, option.direction);
        } else {
            p->setFont(small);
            // Here the number takes its measured width plus 2 pixels, so row 10 pushes its cells a
            // little further left than row 9.
            const double nw = QFontMetrics(small).horizontalAdvance(number) + 2;
            p->drawText(QRectF(right - nw, box.top(), nw, box.height()), Qt::AlignRight | Qt::AlignVCenter, number);
            right -= nw + kNarrowGap;
            square(right);
            right -= GroupRootsList::kSquare + kNarrowGap;
            // Root and form share the rest equally with no gap between them: 240 pixels remaining
            // leave 200 beside the count column of 40, so 100 each.
            const double free = std::max(0.0, right - left - kNarrowCount);
            QRectF cell(right - free / 2, box.top(), free / 2, box.height());
            drawPageText(*p, cell, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(small).elidedText(root, Qt::ElideRight, int(cell.width())), option.direction);
            right -= cell.width();
            cell = QRectF(right - free / 2, box.top(), free / 2, box.height());
            drawPageText(*p, cell, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(small).elidedText(form, Qt::ElideRight, int(cell.width())), option.direction);
            drawPageText(*p, QRectF(left, box.top(), kNarrowCount, box.height()), Qt::AlignCenter, count, option.direction);
        }
        p->restore();
    }

private:
    // The list is also the delegate's parent, so it outlives it. It supplies the theme, the insets
    // and the choice of layout.
    GroupRootsList* list_;
    QString tag_;
};

}  // namespace

GroupRootsList::GroupRootsList(QString tag, QMargins insets, bool aligned, QWidget* parent)
    : QListView(parent), tag_(std::move(tag)), insets_(insets), aligned_(aligned) {
    setObjectName(QStringLiteral("groupRootsList"));
    platform::routeKeyPresses(this);
    auto* model = new RootsModel(tag_, this);
    setModel(model);
    setItemDelegate(new RootsDelegate(this, tag_));
    setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use its height for the rest, which holds because sizeHint
    // does not look at the index.
    setUniformItemSizes(true);
    // Ticks are the controller's selectedIndices, so Qt's own selection stays off. The current row
    // still moves with the arrow keys, and keyPressEvent acts on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("جذور المجموعة"));
    // Top and bottom insets become margins around the viewport. The side insets are left out here
    // because the delegate takes them off as it paints.
    setViewportMargins(0, insets_.top(), 0, insets_.bottom());
    GroupInfoController* c = controller();
    if (!c) return;
    // The rows follow the roots; their looks follow the selection and the learner's progress.
    connect(&c->rootsModel, &platform::RxBase::changed, this, [model] { model->reset(); });
    // Row padding differs between the two modes, so a repaint would leave the old heights; the
    // reset makes the view measure again.
    connect(&c->isSelectionMode, &platform::RxBase::changed, this, [this, model] {
        model->reset();
        viewport()->update();
    });
    // Ticks alter colours but not heights, so a repaint is enough, and the current row is kept.
    connect(&c->selectedIndices, &platform::RxBase::changed, this, [this] { viewport()->update(); });
    platform::observe(this, [this, c] {
        // The returned level is not used. A controller that is already closed is not asked.
        if (!c->isClosed()) c->getProgressForRoot(QString());  // tracks the progress list
        viewport()->update();
    });
}

GroupInfoController* GroupRootsList::controller() const { return controllerOf(tag_); }

void GroupRootsList::setInsets(QMargins insets) {
    insets_ = insets;
    setViewportMargins(0, insets_.top(), 0, insets_.bottom());
    viewport()->update();
}

void GroupRootsList::setAligned(bool aligned) {
    // The layout changes where cells sit within a row but not its height, so a new value needs
    // just a repaint and an unchanged one needs nothing.
    if (aligned_ == aligned) return;
    aligned_ = aligned;
    viewport()->update();
}

double GroupRootsList::squareOpacity(std::optional<double> level) {
    if (!level) return 0;
    // The opacity grows in proportion to the level and stops at 1, full green; a negative level
    // ends at 0, the same as no level.
    return std::clamp(*level * kLevelOpacityPerStep, 0.0, 1.0);
}

int GroupRootsList::rowAt(const QPoint& viewportPos) const {
    const QModelIndex i = indexAt(viewportPos);
    // A point off the rows gives -1, which activate rejects. The gap under a card belongs to its
    // row, so a tap there counts for the card above.
    return i.isValid() ? i.row() : -1;
}

void GroupRootsList::activate(int row) {
    GroupInfoController* c = controller();
    // Mouse and keyboard both end here, so this check covers -1 from rowAt as well as a row that
    // has gone since the press.
    if (!c || row < 0 || row >= c->rootsModel.peek().size()) return;
    if (c->isSelectionMode.peek() && c->canEditRoots()) {
        c->toggleSelection(row);
        return;
    }
    const QString root = c->rootsModel.peek()[row].root.value_or(QString());
    // A row without root text has no details to open, so the tap does nothing.
    if (root.isEmpty()) return;
    openRootDetails(root, WordCategory::root);
}

void GroupRootsList::mouseReleaseEvent(QMouseEvent* e) {
    // The base class finishes its own handling of the release first, since activate may change the
    // selection or open another view.
    QListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) activate(rowAt(e->position().toPoint()));
}

void GroupRootsList::keyPressEvent(QKeyEvent* e) {
    // These keys activate a row only when there is a current one; otherwise they go to the base
    // class like other keys.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && currentIndex().isValid()) {
        // Kept as a plain number because a model reset would invalidate the index, while activate
        // checks the number against the list again.
        const int row = currentIndex().row();
        platform::runKeyPress(this, [this, row] { activate(row); });
        return;
    }
    QListView::keyPressEvent(e);
}

}  // namespace app
