/*
 * Shows the sheet in which a group or goal is made or edited: a title row, a scrolled column of
 * sections and a save button. The state lives in the controller; widgets write their edits to it
 * and redraw from it, without knowing one another. Inside builders and observers a value read with
 * get() is followed and one read with peek() is not, which decides how much is rebuilt by a
 * change. showGroupSheet prepares the controller for its mode before the view is built, registers
 * it for the sheet's lifetime and waits for the sheet to close.
 */
#include "app/presentation/groups/widgets/group.sheet.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/group.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/groups.style.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "app/presentation/groups/widgets/icon_selector.widget.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/controls.h"
#include "platform/widgets/rebuild_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The title row
constexpr int kTitleEndIcon = 20;
constexpr int kTitleEndBox = 36;
// The summaries
constexpr int kIconSummarySize = 24;
constexpr int kIconSummaryBox = 40;
constexpr int kColorSummaryRadius = 14;
// The save button
constexpr int kSaveHeight = 48;
constexpr int kSaveTopGap = 16;
constexpr int kBottomGap = 16;
constexpr double kPanelMaxWidth = 600;

// Written by showGroupSheet alone. It keeps a second sheet from opening over the first, as both
// would work on the one registered controller.
bool groupSheetOpen = false;

// The icon summary: the chosen icon in white on a circle of the accent colour.
class IconSummary : public QWidget {
public:
    // The name is fixed for the widget's life; another icon gets a new widget from the section's
    // summary function.
    explicit IconSummary(QString name, QWidget* parent = nullptr) : QWidget(parent), name_(std::move(name)) {
        setFixedSize(kIconSummaryBox, kIconSummaryBox);
        // Reads the member, since the parameter has been moved from by now.
        setAccessibleName(iconLabelOrName(name_));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.appColors.primary);
        p.drawEllipse(rect());
        const QRectF box(QPointF(), QSizeF(kIconSummarySize, kIconSummarySize));
        // Centres the icon by moving its box by the difference of the centres: (20, 20) - (12, 12)
        // puts it at (8, 8).
        const QRectF at(QRectF(rect()).center() - box.center(), box.size());
        // A name that the icon set does not resolve is drawn as a folder.
        if (const auto icon = islamicIcon(name_)) icon->paint(p, at, Qt::white);
        else platform::SvgIcon::paint(p, appIconPath(QStringLiteral("folder")), Qt::white, at);
    }

private:
    QString name_;
};

// The colour summary: a filled circle of the chosen colour (the accent when it is no colour).
class ColorDot : public QWidget {
public:
    explicit ColorDot(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text)) {
        setFixedSize(kColorSummaryRadius * 2, kColorSummaryRadius * 2);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Parsed at each paint and not once in the constructor, so that the fallback follows the
        // accent of the current theme.
        p.setBrush(AppUtils::tryParseHexColor(text_, AppTheme::of(this).appColors.primary));
        p.drawEllipse(rect());
    }

private:
    QString text_;
};

// One round swatch of the palette.
class Swatch : public PaintedButton {
public:
    // color is what gets painted; hex is the text written to the controller and compared with its
    // choice.
    Swatch(QColor color, QString hex, QString name, QWidget* parent = nullptr)
        : PaintedButton({}, parent), color_(color), hex_(std::move(hex)) {
        setFixedSize(GroupSheet::kSwatchSize, GroupSheet::kSwatchSize);
        setToolTip(name);
        setAccessibleName(name);
        setCheckable(true);
        // Makes the swatch reachable by Tab as well as by click; paintEvent marks the focus with a
        // dashed ring.
        setFocusPolicy(Qt::StrongFocus);
    }
    const QString& hex() const { return hex_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double border = isChecked() ? 3 : 1;
        p.setPen(QPen(isChecked() ? t.colorScheme.primary : withAlpha(color_, 0.5), border));
        p.setBrush(color_);
        // The pen is centred on the ellipse's edge, so the inset grows with it: a 3 px border is
        // drawn 2 px in, a 1 px border 1 px in, and neither is cut off at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(border / 2 + 0.5, border / 2 + 0.5, -border / 2 - 0.5, -border / 2 - 0.5));
        if (hasFocus()) {
            p.setPen(QPen(withAlpha(t.colorScheme.onSurface, 0.5), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor color_;
    QString hex_;
};

// A scroll area as tall as its content up to a share of the window, so that the sheet takes the
// height it needs and scrolls beyond it.
class FitScrollArea : public QScrollArea {
public:
    static constexpr double kWindowShare = 0.85;
    static constexpr int kChrome = 170;  // grabber, title, Save and paddings
    static constexpr int kMinHeight = 240;
    using QScrollArea::QScrollArea;
    // Measures at no less than 320 px: a viewport that has not been laid out yet can be much
    // narrower, and wrapped text would come out far too tall. Returns 0 while there is no widget.
    int contentHeight() const {
        if (!widget()) return 0;
        const int w = std::max(viewport()->width(), 320);
        return widget()->hasHeightForWidth() ? widget()->heightForWidth(w) : widget()->sizeHint().height();
    }
    // Sets the height that the content needs as the minimum, within limits. In a window of 1000 px
    // the cap is 850 - 170 = 680: content of 500 asks for 502, content of 900 gets 680 and
    // scrolls.
    void refit() {
        const QWidget* top = window();
        // In a low window the cap is raised to kMinHeight: at 400 px, 340 - 170 = 170 becomes 240.
        // std::clamp requires that its lower bound is not above its upper one.
        const int cap = std::max(kMinHeight, int((top ? top->height() : 900) * kWindowShare) - kChrome);
        setMinimumHeight(std::clamp(contentHeight() + 2, kMinHeight, cap));
        updateGeometry();
    }
};

}  // namespace

QLabel* mutedLine(const QString& text) {
    return textLabel(text, appTextTheme().bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading | Qt::AlignVCenter);
}

// Both summaries come without a parent; whoever puts them into a layout takes them over.
QWidget* groupIconSummary(const QString& iconName) { return new IconSummary(iconName); }
QWidget* groupColorSummary(const QString& colorText) { return new ColorDot(colorText); }

bool isGroupSheetOpen() { return groupSheetOpen; }

// Prefers the chapters that the mushaf service has cached and falls back to the Quran service; the
// list is empty when neither can give one. The wheel's rows and the name of the chosen surah both
// come from here, so that an index means the same surah in both.
QList<QuranSurah> GroupSheet::surahs() {
    if (auto* mushaf = platform::tryFind<MushafPageService>(); mushaf && mushaf->cachedChapters())
        return *mushaf->cachedChapters();
    if (auto* quran = platform::tryFind<QuranService>()) return quran->surahList().get();
    return {};
}

// The controller is not owned: showGroupSheet holds it while the sheet is shown. Title and body
// are separate rebuild boxes, so each is made again only for the values that its own builder
// reads.
GroupSheet::GroupSheet(GroupSheetController* controller, QWidget* parent) : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("groupSheet"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, QMargins(kSidePadding, 8, kSidePadding, kBottomGap), 0);
    grabber_ = new SheetGrabber(QMargins(0, 4, 0, 12));
    col->addWidget(grabber_, 0, Qt::AlignHCenter);
    title_ = new platform::RebuildBox([this] { return buildTitle(); });
    col->addWidget(title_);
    col->addSpacing(8);

    auto* scroll = new FitScrollArea;
    scroll->setObjectName(QStringLiteral("groupSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body_ = new platform::RebuildBox([this] { return buildBody(); });
    scroll->setWidget(body_);
    body_->setAutoFillBackground(false);  // setWidget turns it on: the sheet's surface shows through
    col->addWidget(scroll, 1);
    scroll_ = scroll;
    // Waits for one turn of the event loop, so that rebuilt content has been laid out before it is
    // measured. With scroll as the timer's context the call is dropped if the scroll area goes
    // first.
    const auto refit = [scroll] { QTimer::singleShot(0, scroll, [scroll] { scroll->refit(); }); };
    connect(body_, &platform::RebuildBox::rebuilt, scroll, refit);
    // Opening or closing a section changes the height of the content without a rebuild of the
    // body, so it needs a refit of its own.
    platform::ever(c_->expandedSection, scroll, refit);

    col->addSpacing(kSaveTopGap);
    save_ = new PillButton(QStringLiteral("حفظ"), PillButton::Look::filled, {}, {}, kSaveHeight);
    save_->setObjectName(QStringLiteral("groupSheetSave"));
    connect(save_, &QAbstractButton::clicked, this, [this] { c_->submit(); });
    col->addWidget(save_);
    // Runs again when one of the values read with get() changes, so the button needs no call from
    // the places that change them.
    platform::observe(save_, [this] {
        const bool loading = c_->isLoading.get();
        bool enabled = !loading;
        if (c_->isGoalCreateMode()) {
            const std::optional<GoalSource> source = c_->goalSource.get();
            // When a goal is being created, saving needs a source, and myGroups does not count as
            // one here. In the other modes only a running save disables the button.
            enabled = enabled && source && *source != GoalSource::myGroups;
        }
        save_->setBusy(loading);
        save_->setEnabled(enabled);
    });
    onThemeChanged(this);
}

bool GroupSheet::event(QEvent* e) {
    if (e->type() == QEvent::Show && !placed_) {
        // Only the first show counts: by then the sheet sits in its frame, so its presentation and
        // the window's height can be read. Hiding and showing it again changes nothing.
        placed_ = true;
        placeForPresentation();
        // The cast holds because the constructor puts a FitScrollArea, and nothing else, into
        // scroll_.
        static_cast<FitScrollArea*>(scroll_)->refit();
    }
    return QWidget::event(e);
}

// The constructor sets the margins for a bottom sheet; as a dialog the grabber is hidden and the
// top margin changes to kPanelTop.
void GroupSheet::placeForPresentation() {
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    grabber_->setVisible(bottom);
    if (!bottom) layout()->setContentsMargins(kSidePadding, kPanelTop, kSidePadding, kBottomGap);
}

void GroupSheet::paintEvent(QPaintEvent*) {
    if (AppSheetScope::of(this) == AppSheetPresentation::bottom) return;  // the sheet paints its surface
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), t.colorScheme.surface);  // the theme has no low surface container
}

// The order of the checks matters: a group of hand-picked roots comes before a picked group, and
// that before the choice between editing and new. The values are only peeked at; buildTitle does
// the following.
QString GroupSheet::titleText() const {
    const bool editing = c_->editingGroupId.peek().has_value();
    if (c_->customRootsOnly) return editing ? QStringLiteral("تعديل مجموعة") : QStringLiteral("مجموعة جديدة");
    if (c_->goalGroupPicked.peek()) return QStringLiteral("تحويل إلى هدف");
    return editing ? QStringLiteral("تعديل هدف") : QStringLiteral("هدف جديد");
}

// Looked up at each call, since a rebuild of the title replaces the button and a stored pointer
// would be left dangling.
QAbstractButton* GroupSheet::endButton() const {
    return title_ && title_->content() ? title_->content()->findChild<QAbstractButton*>(QStringLiteral("groupSheetEnd")) : nullptr;
}

QWidget* GroupSheet::buildTitle() {
    // Read for the sake of following them: titleText only peeks, so without these two lines the
    // title would not change with the mode.
    c_->editingGroupId.get();
    c_->goalGroupPicked.get();
    auto* row = new QWidget;
    auto* h = cardRow(row, {});
    auto* title = textLabel(titleText(), appTextTheme().titleLarge.withWeight(700), TextTone::textStrong,
                            Qt::AlignLeading | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("groupSheetTitle"));
    h->addWidget(title, 1);
    // Turning a picked group into a goal shows the closing button even while a group is being
    // edited, so deletion is not offered there.
    const bool deletes = c_->isEditing() && !c_->goalGroupPicked.get();
    IconButton* end = deletes ? new IconButton(QStringLiteral("trash-2"), kTitleEndIcon, kTitleEndBox,
                                               [](const ThemeData& t) { return t.appColors.danger; })
                              : new IconButton(QStringLiteral("x"), kTitleEndIcon, kTitleEndBox);
    end->setObjectName(QStringLiteral("groupSheetEnd"));
    end->setToolTip(deletes ? QStringLiteral("حذف") : QStringLiteral("إغلاق"));
    end->setAccessibleName(end->toolTip());
    end->setProperty("deletes", deletes);
    // deletes is captured by value: this button keeps the one role it was made for, and a change
    // of mode brings a new button.
    connect(end, &QAbstractButton::clicked, this, [this, deletes] {
        if (deletes) confirmDelete();
        else closeAppSheet(this);
    });
    h->addWidget(end);
    return row;
}

void GroupSheet::confirmDelete() {
    // Taken before the question is asked, so the answer applies to the group that was being edited
    // then, even if the controller has moved on.
    const std::optional<qint64> id = c_->editingGroupId.peek();
    if (!id) return;
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object at the end of this
    // statement, long before the answer.
    platform::detach([](QPointer<GroupSheet> self, std::shared_ptr<platform::Controller> alive, qint64 groupId) -> QCoro::Task<> {
        auto asking = askConfirmation(QStringLiteral("حذف"), QStringLiteral("هل أنت متأكد من حذف هذه المجموعة؟"),
                                      QStringLiteral("إلغاء"), QStringLiteral("حذف"), true);
        const std::optional<bool> answer = co_await std::move(asking);
        auto* c = static_cast<GroupSheetController*>(alive.get());
        // Over the wait the sheet may have gone or the controller may have been closed. A question
        // dismissed without an answer counts as no.
        if (!self || !c || c->isClosed() || !answer.value_or(false)) co_return;
        c->deleteGroup(groupId);  // the sheet closes once the deletion succeeds
    }(QPointer<GroupSheet>(this), c_->keepAlive(), *id));
}

QWidget* GroupSheet::buildBody() {
    // The layout follows the mode; everything else redraws inside its own section.
    c_->editingGroupId.get();
    // Together with the reads around it, this makes the box follow the mode. A change of any of
    // the four replaces all sections and their editors, so values that change while typing must
    // not be read here.
    c_->isEditMode.get();
    c_->goalGroupPicked.get();
    c_->goalSource.get();
    QWidget* content = c_->isGoalCreateMode() ? buildGoalLayout() : buildFixedSections();
    content->setObjectName(c_->isGoalCreateMode() ? QStringLiteral("goalLayout") : QStringLiteral("fixedLayout"));
    return content;
}

QWidget* GroupSheet::nameEditor(bool plain) {
    (void)plain;
    auto* field = new FormField({.hint = QStringLiteral("اكتب الهدف")});
    field->setObjectName(QStringLiteral("nameField"));
    // The text lives in the controller, so it survives when a rebuild of the body replaces the
    // field.
    field->bind(c_->name);
    return field;
}

QWidget* GroupSheet::descriptionEditor() {
    auto* field = new FormField({.hint = QStringLiteral("اكتب وصف الهدف")});
    field->setObjectName(QStringLiteral("descriptionField"));
    field->bind(c_->description);
    return field;
}

QWidget* GroupSheet::buildIconEditor() {
    auto* selector = new AllIconSelector(AllIconSelector::defaultQuickIcons(), c_);
    selector->setObjectName(QStringLiteral("iconSelector"));
    return selector;
}

// One round swatch for each colour of the palette; the choice itself is only in the controller's
// groupColor.
QWidget* GroupSheet::buildColorEditor() {
    auto* flow = new GroupChipFlow(kSwatchGap, kSwatchGap);
    flow->setObjectName(QStringLiteral("swatches"));
    QList<Swatch*> swatches;
    for (const GroupSwatch& s : groupPalette()) {
        const QString hex = QString::fromLatin1(s.hex);
        auto* sw = new Swatch(QColor(hex), hex, QString::fromUtf8(s.name));
        sw->setObjectName(QStringLiteral("swatch"));
        connect(sw, &QAbstractButton::clicked, flow, [this, hex] {
            // A click on the chosen swatch takes the choice back.
            if (c_->groupColor.peek() == hex) c_->groupColor = std::nullopt;
            else c_->groupColor = hex;
        });
        swatches << sw;
        flow->add(sw);
    }
    // No button group ties the swatches together: choosing one unchecks the others here, by way of
    // the controller's colour. The comparison is by text, so a colour from outside the palette
    // leaves all of them unchecked.
    platform::observe(flow, [this, swatches] {
        const std::optional<QString> chosen = c_->groupColor.get();
        for (Swatch* sw : swatches) sw->setChecked(chosen && *chosen == sw->hex());
    });
    return flow;
}

// The wheel serves three kinds of source, surah, juz and topic. Its index counts rows of the
// current kind, so the rows must be in place before an index is applied.
QWidget* GroupSheet::buildWheelPicker() {
    auto* wheel = new platform::WheelPicker({});
    wheel->setObjectName(QStringLiteral("groupWheel"));
    wheel->setItemHeight(kWheelRow);
    wheel->setVisibleCount(kWheelHeight / kWheelRow);
    wheel->setDiameterRatio(kWheelDiameterRatio, kWheelPerspective);
    wheel->setFixedHeight(kWheelHeight);
    wheel->setFocusPolicy(Qt::StrongFocus);
    wheel->setAccessibleName(QStringLiteral("اختيار المصدر"));
    // The wheel is given its colours instead of reading them from the theme, so they are set once
    // here and again at each change of theme.
    const auto colour = [wheel] {
        const ThemeData& t = AppTheme::of(wheel);
        wheel->setColors(withAlpha(t.colorScheme.onSurface, 0.7), t.appColors.primary, withAlpha(t.appColors.primary, 0.12));
    };
    colour();
    onThemeChanged(wheel, colour);
    // The rows follow the kind; the position follows updateWheelIndex.
    platform::observe(wheel, [this, wheel] {
        QStringList rows;
        switch (c_->groupType.get()) {
        case GroupType::surah:
            for (const QuranSurah& s : surahs()) rows << s.name;
            break;
        case GroupType::juz:
            for (int j = 1; j <= quran::kJuzCount; ++j) rows << QStringLiteral("الجزء ") + QString::number(j);
            break;
        case GroupType::topic:
            for (const TopicModel& t : c_->topics.get()) rows << t.topic;
            break;
        // Hand-picked roots have no wheel; their editor is the roots picker.
        case GroupType::specificRoots: break;
        }
        wheel->setItems(rows);
        // Read only to be followed: it has the position applied again. wheelIndex itself is just
        // peeked at, since the wheel writes it while turning and following it would refill the
        // rows at each step.
        c_->wheelRevision.get();
        // Keeps the index within the rows: with 30 of them the last is 29. With none, max(0, -1)
        // gives 0, so the clamp's bounds stay in order.
        wheel->setSelectedIndex(std::clamp(c_->wheelIndex.peek(), 0, std::max(0, int(rows.size()) - 1)));
    });
    connect(wheel, &platform::WheelPicker::selectedIndexChanged, wheel, [this, wheel](int i) {
        // An index in an empty wheel names nothing and must not count as a choice.
        if (wheel->count() == 0) return;
        c_->wheelIndex = i;  // the selection tick has no device here
        c_->markAsSelected();
    });
    // The surah list arrives with the mushaf's first load.
    if (surahs().isEmpty()) {
        // When the service is not registered the wheel simply stays without surah rows.
        if (auto* mushaf = platform::tryFind<MushafPageService>()) {
            QPointer<platform::WheelPicker> guard(wheel);
            platform::detach([](MushafPageService* m, QPointer<platform::WheelPicker> w, GroupSheetController* c) -> QCoro::Task<> {
                try {
                    auto loading = m->chapters();
                    co_await std::move(loading);
                } catch (...) {
                    // A failed load is not reported here; the wheel keeps the rows it has.
                    co_return;
                }
                // The wheel is tested first: c is a plain pointer and is touched only while the
                // wheel still lives. The kind may have changed during the wait, and then the new
                // position is not this load's business.
                if (w && c->groupType.peek() == GroupType::surah) c->updateWheelIndex();
            }(mushaf, guard, c_));
        }
    }
    auto* box = new QWidget;
    auto* l = cardColumn(box, {});
    l->addWidget(wheel);
    return box;
}

// Search field, chips of the chosen roots and the list of candidates. The choice and the query
// live in the controller, so a click on a row and one on a chip both end in toggleRootSelection.
QWidget* GroupSheet::buildRootsPicker() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("rootsPicker"));
    auto* col = cardColumn(box, {}, 0);
    const RootPickerParts parts = RootPickerParts::addTo(
        col, {.search = QStringLiteral("rootsSearch"), .chips = QStringLiteral("selectedRootChips"), .chip = QStringLiteral("rootChip"),
              .frame = QStringLiteral("rootsFrame"), .count = QStringLiteral("rootsCount")});
    parts.search->bind(c_->rootsSearchQuery);
    auto* clear = new IconButton(QStringLiteral("x"), 18, 32);
    clear->setObjectName(QStringLiteral("rootsSearchClear"));
    clear->setToolTip(QStringLiteral("مسح البحث"));
    connect(clear, &QAbstractButton::clicked, box, [this] { c_->clearRootsSearch(); });
    parts.search->setTrailing(clear);
    // A fixed height makes the list scroll within its own frame; the sheet does not grow with the
    // number of roots.
    parts.frame->setFixedHeight(kPickerListHeight);
    parts.frame->setFrameShape(QFrame::StyledPanel);
    RootPickList* list = parts.list;

    // Candidates: every root of the root index, in its order; loaded here when not yet.
    const QList<RootModel>* indexRoots = rootIndexRoots();
    const auto fill = [list] { list->pickModel()->setRoots(rootIndexRootTexts()); };
    fill();
    // Starts a load only for a list that exists but is still empty; for a null one nothing is
    // loaded.
    if (indexRoots && indexRoots->isEmpty()) {
        QPointer<RootPickList> guard(list);
        platform::detach([](QPointer<RootPickList> l, std::function<void()> refill) -> QCoro::Task<> {
            auto loading = loadRootIndexRoots();
            co_await std::move(loading);
            // refill holds a plain pointer to the list, so it may run only while the guarded one
            // is still set.
            if (l) refill();
        }(guard, fill));
    }
    connect(list, &RootPickList::rootActivated, box, [this](const QString& root) { c_->toggleRootSelection(root); });
    // The query filters the rows in the model while the chosen roots stay untouched, so a root
    // that the search hides remains chosen. The clearing button is there only while there is text
    // to clear.
    platform::observe(list, [this, list, clear] {
        const QString q = c_->rootsSearchQuery.get();
        list->pickModel()->setQuery(q);
        clear->setVisible(!q.isEmpty());
        list->viewport()->update();
    });
    parts.followPicks([this] { return c_->selectedRoots.get(); }, [this](const QString& r) { c_->toggleRootSelection(r); });
    return box;
}

// Builds the sections of every mode except creating a goal from a source. customRootsOnly switches
// the wording from goal to group and the source editor to the roots picker.
QWidget* GroupSheet::buildFixedSections() {
    auto* host = new QWidget;
    auto* col = cardColumn(host, {}, kSectionGap);
    const bool plain = c_->customRootsOnly;
    const bool edit = c_->isEditMode.peek();
    // The sections' functions capture this pointer and not the sheet.
    GroupSheetController* c = c_;

    col->addWidget(nameSection(0, plain ? QStringLiteral("اسم المجموعة") : QStringLiteral("اسم الهدف"), plain));
    col->addWidget(descriptionSection(1, plain ? QStringLiteral("وصف المجموعة") : QStringLiteral("وصف الهدف")));
    // The source is settled once the group exists: when editing, its section is left out and the
    // later ones move up by one.
    if (!edit) {
        // The source editor follows the kind: the picker for hand-picked roots, else the wheel.
        auto* editor = new platform::RebuildBox([this, plain] {
            const GroupType type = c_->groupType.get();
            if (plain) return buildRootsPicker();
            auto* box = new QWidget;
            auto* l = cardColumn(box, QMargins(0, 16, 0, 0));
            l->addWidget(type == GroupType::specificRoots ? buildRootsPicker() : buildWheelPicker());
            return box;
        });
        editor->setObjectName(QStringLiteral("rootsEditor"));
        // A plain group has a value when roots are chosen. A goal goes by hasSelection instead,
        // because the wheel rests on some row from the start and its index alone cannot tell a
        // choice from the starting position. Opening the section or tapping its header brings the
        // wheel back to the controller's position.
        col->addWidget(new SheetSection(
            {.index = 2, .title = plain ? QStringLiteral("الجذور") : QStringLiteral("مجموعة الهدف"),
             .hasValue = [c, plain] { return plain ? !c->selectedRoots.get().isEmpty() : c->hasSelection.get(); },
             .summary = [c, plain] {
                 return selectedChip(plain ? QStringLiteral("جذور محددة: ") + arabicCount(c->selectedRoots.get().size(), nouns::root())
                                   : c->getSelectedGroupName(GroupSheet::surahs()));
             },
             .onClear = [c, plain] {
                 if (plain) {
                     c->selectedRoots.clear();
                 } else {
                     // Clearing does not touch the wheel's index; what ends the choice is the
                     // flag.
                     c->hasSelection = false;
                     c->resetTopicSelection();
                 }
             },
             .onHeaderTap = [c] { c->updateWheelIndex(); },
             .onExpand = [c] { c->updateWheelIndex(); },
             .editor = editor,
             .drawHeader = !c_->goalGroupPicked.peek()},
            &c_->expandedSection));
    }
    // The section numbers shift with the mode: icon and colour are 3 and 4 after a source section,
    // 2 and 3 when editing. The numbers given to clearSection do not shift, so the icon is cleared
    // as 3 and the colour as 4 in both modes.
    const int iconIndex = edit ? 2 : 3, colorIndex = edit ? 3 : 4;
    col->addWidget(iconSection(iconIndex, plain ? QStringLiteral("شعار المجموعة") : QStringLiteral("شعار الهدف")));
    col->addWidget(colorSection(colorIndex, plain ? QStringLiteral("لون المجموعة") : QStringLiteral("لون الهدف")));
    // Spare height goes below the last section instead of stretching them.
    col->addStretch(1);
    return host;
}

QWidget* GroupSheet::selectedChip(QString text) { return new AppChip({.label = std::move(text), .selected = true}); }

// Value, summary and error are handed over as functions that read with get(), so typing redraws
// parts of this section only. Were the name read in buildBody, each letter would replace the field
// that is being typed in.
QWidget* GroupSheet::nameSection(int index, const QString& title, bool plain) {
    GroupSheetController* c = c_;
    return new SheetSection({.index = index, .title = title,
                             .hasValue = [c] { return !c->name.get().isEmpty(); },
                             .summary = [c] { return selectedChip(c->name.get()); },
                             .onClear = [c] { c->clearSection(0); },
                             .error = [c] { return c->nameError.get(); },
                             .editor = nameEditor(plain)},
                            &c_->expandedSection);
}

// Has no error function, unlike the name, icon and colour sections, so no message can appear under
// it.
QWidget* GroupSheet::descriptionSection(int index, const QString& title) {
    GroupSheetController* c = c_;
    return new SheetSection({.index = index, .title = title,
                             .hasValue = [c] { return !c->description.get().isEmpty(); },
                             .summary = [c] { return selectedChip(c->description.get()); },
                             .onClear = [c] { c->clearSection(1); },
                             .editor = descriptionEditor()},
                            &c_->expandedSection);
}

QWidget* GroupSheet::iconSection(int index, const QString& title) {
    GroupSheetController* c = c_;
    return new SheetSection({.index = index, .title = title,
                             .hasValue = [c] { return c->groupIcon.get().has_value(); },
                             .summary = [c] { return groupIconSummary(c->groupIcon.get().value_or(QString())); },
                             .onClear = [c] { c->clearSection(3); },
                             .error = [c] { return c->iconError.get(); },
                             .editor = buildIconEditor()},
                            &c_->expandedSection);
}

QWidget* GroupSheet::colorSection(int index, const QString& title) {
    GroupSheetController* c = c_;
    return new SheetSection({.index = index, .title = title,
                             .hasValue = [c] { return c->groupColor.get().has_value(); },
                             .summary = [c] { return groupColorSummary(c->groupColor.get().value_or(QString())); },
                             .onClear = [c] { c->clearSection(4); },
                             .error = [c] { return c->colorError.get(); },
                             .editor = buildColorEditor()},
                            &c_->expandedSection);
}

// Takes direct children of the current content only, so a section nested deeper is not listed. The
// result holds for the present body: a rebuild replaces these widgets.
QList<QWidget*> GroupSheet::sections() const {
    QList<QWidget*> out;
    if (!body_ || !body_->content()) return out;
    for (SheetSection* s : body_->content()->findChildren<SheetSection*>(Qt::FindDirectChildrenOnly)) out << s;
    return out;
}

// Goes by the section's own index and not by its place in the list; null when the mode has no such
// section, such as 4 when editing. The cast holds because sections() collects nothing but
// SheetSection.
QWidget* GroupSheet::section(int index) const {
    for (QWidget* w : sections())
        if (static_cast<SheetSection*>(w)->index() == index) return w;
    return nullptr;
}

// Null while the body shows no wheel, as with hand-picked roots. Like the two lookups below it
// searches afresh, since a rebuild replaces the widget.
platform::WheelPicker* GroupSheet::wheel() const {
    return body_ && body_->content() ? body_->content()->findChild<platform::WheelPicker*>() : nullptr;
}

RootPickList* GroupSheet::rootsList() const {
    return body_ && body_->content() ? body_->content()->findChild<RootPickList*>() : nullptr;
}

FormField* GroupSheet::rootsSearch() const {
    return body_ && body_->content() ? body_->content()->findChild<FormField*>(QStringLiteral("rootsSearch")) : nullptr;
}

// --- showGroupSheet --------------------------------------------------------------------------

QCoro::Task<bool> showGroupSheet(GroupSheetOptions options) {
    // A call while a sheet is open gives false at once, the same answer as a sheet closed without
    // saving.
    if (groupSheetOpen) co_return false;
    auto& r = platform::Registry::instance();
    std::shared_ptr<GroupSheetController> controller;
    // A controller that is already registered is used again, with whatever it still holds; the
    // branches below therefore set it up anew for this call.
    if (r.isRegistered<GroupSheetController>()) {
        controller = r.findShared<GroupSheetController>();
    } else {
        auto made = std::make_shared<GroupSheetController>(platform::tryFindShared<GroupService>(),
                                                           r.isRegistered<RootIndexService>() ? r.findShared<RootIndexService>()
                                                                                              : nullptr);
        r.put<GroupSheetController>(made);
        controller = made;
    }
    // A competition goal takes precedence over initial data, and only without either does the
    // sheet start empty. All this comes before the view exists, because its title and sections
    // read the mode when they are first built.
    if (options.competitionGoalTopic) {
        controller->prepCompetitionGoal(options.competitionGoalTopic->first, options.competitionGoalTopic->second);
    } else if (!options.initialData) {
        // Must come before the assignments below, or it would wipe the mode and the initial roots
        // again.
        controller->resetFields();
        controller->isGoal = options.isGoal;
        controller->customRootsOnly = options.customRootsOnly;
        if (options.customRootsOnly) {
            controller->groupType = GroupType::specificRoots;
            // A group of hand-picked roots has no wheel to turn, so the selection counts as made
            // from the start.
            controller->hasSelection = true;
        }
        // Initial roots replace the selection and count as a choice; an empty list is treated like
        // none.
        if (options.initialRoots && !options.initialRoots->isEmpty()) {
            controller->selectedRoots.assignAll(*options.initialRoots);
            controller->hasSelection = true;
        }
    } else {
        controller->prepForEdit(*options.initialData);
        // A controller used again may still carry the flag from a sheet for hand-picked roots,
        // which would switch wording and editor.
        controller->customRootsOnly = false;
    }
    // The icon row finds the sheet's choice here while the sheet is open.
    r.put<GroupIconChoice>(std::shared_ptr<GroupIconChoice>(controller, static_cast<GroupIconChoice*>(controller.get())));
    groupSheetOpen = true;
    // Its destructor runs however the coroutine ends, by an exception too, so the flag and both
    // registrations do not outlast the sheet. controller is declared earlier and thus released
    // later, so the object still lives while it is taken out of the registry.
    struct Closing {
        ~Closing() {
            groupSheetOpen = false;
            auto& reg = platform::Registry::instance();
            reg.remove<GroupIconChoice>({}, true);
            reg.remove<GroupSheetController>({}, true);
        }
    } closing;
    QPointer<QWidget> shown;
    // Gives the controller a way to close the sheet with a result without knowing the view. shown
    // is null before the view is built and again after it is destroyed, and then the call does
    // nothing.
    controller->closeSheet = [&shown](bool result) {
        if (shown) closeAppSheet(shown, result);
    };
    AppSheetOptions sheet;
    sheet.enableDrag = false;
    sheet.isScrollControlled = true;
    sheet.dialogMaxWidth = kPanelMaxWidth;
    sheet.surfaceBackground = true;
    sheet.shapeRadius = 16;
    GroupSheetController* raw = controller.get();
    // The presenter calls this to make the view. It refers to shown, a local of this coroutine,
    // which stays in place as long as the coroutine waits.
    std::function<QWidget*()> build = [raw, &shown] {
        auto* view = new GroupSheet(raw);
        shown = view;
        return view;
    };
    auto showing = showAppSheet(build, sheet);
    const QVariant result = co_await std::move(showing);
    // The function refers to shown, which ends with this coroutine, so it must not stay in a
    // controller that others may still hold.
    controller->closeSheet = nullptr;
    // A sheet closed without a result, as by its closing button, counts as false.
    co_return result.isValid() && result.toBool();
}

}  // namespace app
