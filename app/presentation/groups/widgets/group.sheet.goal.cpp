// Goal mode of the group sheet: where the goal's roots come from (source chips, or my groups),
// the goal's group section and the walk from a topic index to a topic.
#include "app/presentation/groups/widgets/group.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/shared_lookup.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The competition chip
const QColor kGroupGoalAmber(0xFF, 0xB3, 0x00);
// Used twice on the competition chip: as its text while unselected and as its fill once selected,
// when the text turns white.
const QColor kAmberInk(0xE6, 0x51, 0x00);
// Opacity laid over kGroupGoalAmber for the unselected fill; the border below uses the same amber
// at a stronger 0.70.
constexpr double kAmberFill = 0.14;
constexpr double kAmberBorder = 0.70;
// The lists
constexpr int kRowHeight = 48;
// Inset on both sides of a row: the mark starts this far from the left edge, and the text ends
// this far from the right.
constexpr int kGroupGoalRowSide = 14;
constexpr int kEmptyGap = 16;
constexpr int kSpinnerPad = 24;
constexpr int kSummaryPad = 12;
constexpr int kCheckSize = 20;
constexpr int kBackArrow = 18;
const QColor kGreen(0x3C, 0xB4, 0x4B);

// One row of a goal-mode list: a title, a muted second line and a chevron or a green check.
class FlowRow : public PaintedButton {
public:
    // Picks the mark at the left end of the row: chevron where a further list follows, check where
    // the row is itself a choice, none for a bare row.
    enum class End { chevron, check, none };
    // The title goes to the button base as its text, and paintEvent reads it back through text();
    // the subtitle and the end mark are kept here because the base has no place for them.
    FlowRow(QString title, QString subtitle, End end, QWidget* parent = nullptr)
        : PaintedButton(title, parent), subtitle_(std::move(subtitle)), end_(end) {
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // An empty subtitle makes a one-line row of 48 - 8 = 40 px; paintEvent tests the same
        // condition, so the two must change together.
        setFixedHeight(subtitle_.isEmpty() ? kRowHeight - 8 : kRowHeight);
    }

protected:
    // Paints in layers: hover or focus wash, end mark, then one or two lines of text elided to the
    // width left beside the mark.
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus gets the same wash as hover, so a row reached by Tab can be seen.
        if (underMouse() || hasFocus()) p.fillRect(rect(), withAlpha(t.appColors.primary, 0.08));
        // An 18 px square centred vertically: in a 48 px row its top is at 24 - 9 = 15.
        const QRectF mark(kGroupGoalRowSide, height() / 2.0 - 9, 18, 18);
        if (end_ == End::chevron) platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-left")), t.appColors.textMuted, mark);
        else if (end_ == End::check) platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), kGreen, mark);
        // Text starts at 14 + 26 = 40, clear of the mark, and stops 14 px before the right edge.
        // In a 300 px row that is 300 - 28 - 26 = 246 px wide, from 40 to 286.
        const QRectF text(kGroupGoalRowSide + 26, 0, width() - 2 * kGroupGoalRowSide - 26, height());
        QFont title = appTextTheme().bodyMedium.font();
        title.setFamilies(t.fontFamilies);
        p.setFont(title);
        p.setPen(t.colorScheme.onSurface);
        const QFontMetrics fm(title);
        if (subtitle_.isEmpty()) {
            drawPageText(p, text, Qt::AlignRight | Qt::AlignVCenter, fm.elidedText(this->text(), Qt::ElideRight, int(text.width())), layoutDirection());
            return;
        }
        // With a subtitle the two lines meet at mid-height: in a 48 px row the title sits at the
        // bottom of 4..24 and the subtitle at the top of 25..48.
        drawPageText(p, text.adjusted(0, 4, 0, -height() / 2.0), Qt::AlignRight | Qt::AlignBottom,
                     fm.elidedText(this->text(), Qt::ElideRight, int(text.width())), layoutDirection());
        QFont small = appTextTheme().bodySmall.font();
        small.setFamilies(t.fontFamilies);
        p.setFont(small);
        p.setPen(t.appColors.textMuted);
        drawPageText(p, text.adjusted(0, height() / 2.0 + 1, 0, 0), Qt::AlignRight | Qt::AlignTop,
                     QFontMetrics(small).elidedText(subtitle_, Qt::ElideRight, int(text.width())), layoutDirection());
    }

private:
    // Empty means a one-line row, for both the fixed height and the painting.
    QString subtitle_;
    End end_;
};

// A tinted box with rounded corners that grows with its rows up to maxHeight, then scrolls.
QWidget* tintedList(const QList<QWidget*>& rows, int maxHeight, const QString& name) {
    // The frame is created without a parent and returned, so the caller must put it in a layout;
    // the rows passed in end up inside it.
    auto* frame = new QFrame;
    frame->setObjectName(name);
    // The 6 px above and below are what the starting value of height accounts for.
    auto* l = cardColumn(frame, QMargins(0, 6, 0, 6));
    auto* inner = new QWidget;
    auto* il = cardColumn(inner, {}, 0);
    // Starts at the 6 + 6 px of vertical margin. Rows with hints of 48 and 40 px then give 12 + 88
    // = 100 px, which is used unless maxHeight is smaller.
    int height = 12;
    for (QWidget* r : rows) {
        il->addWidget(r);
        // Sums size hints, since the rows have not been laid out yet and their current heights
        // would not be meaningful.
        height += r->sizeHint().height();
    }
    auto* scroll = plainScrollArea();
    scroll->setWidget(inner);
    // Must come after setWidget, because QScrollArea turns autoFillBackground on for the widget it
    // is given, and that opaque fill would hide the frame's tint.
    inner->setAutoFillBackground(false);
    l->addWidget(scroll);
    // The height is fixed at build time, so a list with different rows has to be built anew rather
    // than have rows added to it.
    frame->setFixedHeight(std::min(height, maxHeight));
    // The selector carries the object name so the border and tint apply to this frame and not to
    // frames nested in it. Frame and name are captured by value because the lambda is also run
    // later, on theme changes.
    const auto look = [frame, name] {
        const ThemeData& t = AppTheme::of(frame);
        frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:0.5px solid %3;border-radius:%4px;}")
                                 .arg(name, cssColor(withAlpha(t.appColors.primary, 0.06)),
                                      cssColor(withAlpha(t.appColors.primary, 0.35)))
                                 .arg(int(GroupSheet::kListRadius)));
    };
    look();
    onThemeChanged(frame, look);
    return frame;
}

// Shows progress by way of a textless pill button in its busy state, centred in a padded box.
QWidget* spinner() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("flowSpinner"));
    auto* l = cardColumn(box, QMargins(kSpinnerPad, kSpinnerPad, kSpinnerPad, kSpinnerPad));
    auto* pill = new PillButton(QString(), PillButton::Look::outlined, {}, [](const ThemeData& t) { return t.appColors.primary; }, 36);
    pill->setBusy(true);
    pill->setEnabled(true);
    // The pill stays enabled but lets mouse events through, so it cannot be clicked although it is
    // a button.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->setFixedWidth(36);
    l->addWidget(pill, 0, Qt::AlignCenter);
    return box;
}

// Shared by the steps after the index list. The connection ends with the button, but c is captured
// as a raw pointer, so the controller must outlive the button.
QPushButton* backButton(GroupSheetController* c) {
    auto* back = new QPushButton(QStringLiteral("رجوع"));
    back->setObjectName(QStringLiteral("topicBack"));
    back->setProperty("variant", "compactText");
    back->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("arrow-right")), AppTheme::instance().current().appColors.primary,
                                          {kBackArrow, kBackArrow}));
    back->setCursor(Qt::PointingHandCursor);
    QObject::connect(back, &QAbstractButton::clicked, back, [c] { c->backInTopicSelection(); });
    return back;
}

}  // namespace

// Stacks the source section and, once a source other than myGroups is chosen, the group, name,
// description, icon and colour sections. The source test runs once per call, so the layout must be
// built again for those sections to appear or go; the two RebuildBox editors build their own
// content through their callbacks.
QWidget* GroupSheet::buildGoalLayout() {
    auto* host = new QWidget;
    auto* col = cardColumn(host, {}, kSectionGap);
    GroupSheetController* c = c_;

    // Browsing myGroups replaces the chips with the group list inside the same section.
    auto* sourceEditor = new platform::RebuildBox([this] {
        return c_->goalSource.get() == GoalSource::myGroups ? buildMyGroupsList() : buildSourceSelector();
    });
    sourceEditor->setObjectName(QStringLiteral("goalSourceEditor"));
    // myGroups counts as no value here: it means the user is still picking from the list, so there
    // is no source chip to summarise. Clearing drops the source together with the picked flag and
    // the fields, so nothing from the old goal carries over.
    col->addWidget(new SheetSection(
        {.index = GroupSheetController::goalSourceSection, .title = QStringLiteral("نوع الهدف"),
         .hasValue = [c] { return c->goalSource.get() && *c->goalSource.get() != GoalSource::myGroups; },
         .summary = [c] { return selectedChip(c->goalSourceDisplayName()); },
         .onClear = [c] {
             c->goalSource = std::nullopt;
             c->goalGroupPicked = false;
             c->resetFields();
             c->expandedSection = -1;
         },
         .editor = sourceEditor},
        &c_->expandedSection));

    const std::optional<GoalSource> source = c_->goalSource.peek();
    // With no source, or while picking from myGroups, the source section stands alone.
    if (source && *source != GoalSource::myGroups) {
        // Topic gets the step-by-step flow, createGroup the roots picker, and whatever remains,
        // surah and juz included, the wheel. An empty optional compares unequal to both tested
        // values, so it also ends at the wheel.
        auto* groupEditor = new platform::RebuildBox([this] {
            const std::optional<GoalSource> s = c_->goalSource.get();
            if (s == GoalSource::topic) return buildTopicSelectionFlow();
            if (s == GoalSource::createGroup) {
                auto* box = new QWidget;
                auto* l = cardColumn(box, QMargins(0, 16, 0, 0));
                l->addWidget(buildRootsPicker());
                return box;
            }
            return buildWheelPicker();
        });
        groupEditor->setObjectName(QStringLiteral("goalGroupEditor"));
        // Clearing removes the selection and the topic walk but leaves goalSource alone, so this
        // section stays and another group of the same kind can be chosen. It points at the same
        // expandedSection as the source section, so one index serves both.
        col->addWidget(new SheetSection(
            {.index = GroupSheetController::goalGroupSection, .title = QStringLiteral("المجموعة الهدف"),
             .hasValue = [c] { return c->hasSelection.get(); },
             .summary = [c] { return selectedChip(c->getSelectedGroupName(GroupSheet::surahs())); },
             .onClear = [c] {
                 c->hasSelection = false;
                 c->resetTopicSelection();
             },
             .onExpand = [c] { c->updateWheelIndex(); },
             .editor = groupEditor},
            &c_->expandedSection));
        col->addWidget(nameSection(GroupSheetController::goalNameSection, QStringLiteral("اسم الهدف"), false));
        col->addWidget(descriptionSection(GroupSheetController::goalDescriptionSection, QStringLiteral("وصف الهدف")));
        col->addWidget(iconSection(GroupSheetController::goalIconSection, QStringLiteral("شعار الهدف")));
        col->addWidget(colorSection(GroupSheetController::goalColorSection, QStringLiteral("لون الهدف")));
    }
    // Takes up the spare height so the sections stay packed at the top.
    col->addStretch(1);
    return host;
}

// Lays out the chips in order: the competition if there is one, the four fixed sources, then one
// chip per regular topic index.
QWidget* GroupSheet::buildSourceSelector() {
    c_->fetchTopicIndexes();  // loads only while the list is empty
    auto* flow = new GroupChipFlow(8, 8);
    flow->setObjectName(QStringLiteral("sourceChips"));
    GroupSheetController* c = c_;
    const std::optional<GoalSource> source = c_->goalSource.get();
    const std::optional<TopicIndexModel> chosenIndex = c_->selectedTopicIndex.get();
    if (const std::optional<TopicIndexModel> competition = c_->competitionTopicIndex()) {
        const bool selected = c_->isCompetitionGoalSource();
        // The tap sets the topic source first and then the index, in the same order as the index
        // chips below. The index is captured by value because the tap comes after this function
        // has returned.
        auto* chip = new AppChip({.label = QStringLiteral("المشاركة بالمسابقة"),
                                  .selected = selected,
                                  .onTap = [c, competition] {
                                      c->selectGoalSource(GoalSource::topic);
                                      c->selectTopicIndex(*competition);
                                  },
                                  .color = withAlpha(kGroupGoalAmber, kAmberFill),
                                  .selectedColor = kAmberInk,
                                  .textColor = kAmberInk,
                                  .selectedTextColor = QColor(Qt::white),
                                  .border = withAlpha(kGroupGoalAmber, kAmberBorder)});
        chip->setObjectName(QStringLiteral("competitionChip"));
        flow->add(chip);
    }
    // Captures by reference, which holds because it runs only within this call; the tap handler
    // inside it copies what it needs. With no source chosen, the comparison is false and the chip
    // is unselected.
    const auto plainChip = [&](const QString& label, GoalSource s, const QString& name) {
        auto* chip = new AppChip({.label = label, .selected = source == s, .onTap = [c, s] { c->selectGoalSource(s); }});
        chip->setObjectName(name);
        flow->add(chip);
    };
    plainChip(QStringLiteral("جذور سورة"), GoalSource::surah, QStringLiteral("surahChip"));
    plainChip(QStringLiteral("جذور جزء"), GoalSource::juz, QStringLiteral("juzChip"));
    plainChip(QStringLiteral("مجموعاتي"), GoalSource::myGroups, QStringLiteral("myGroupsChip"));
    plainChip(QStringLiteral("إنشاء مجموعة جديدة"), GoalSource::createGroup, QStringLiteral("createGroupChip"));
    for (const TopicIndexModel& index : c_->regularTopicIndexes()) {
        // The id alone is not enough: if an index is still remembered after the source moves to
        // surah, its chip must not light up beside the surah chip.
        const bool selected = source == GoalSource::topic && chosenIndex && chosenIndex->id == index.id;
        auto* chip = new AppChip({.label = index.name, .selected = selected, .onTap = [c, index] {
                                      c->selectGoalSource(GoalSource::topic);
                                      c->selectTopicIndex(index);
                                  }});
        chip->setObjectName(QStringLiteral("indexChip"));
        flow->add(chip);
    }
    return flow;
}

// Ends in one of three ways: the list of groups, a load error with a retry, or a hint that there
// are no groups. Rows win over an error, so groups already at hand stay selectable after a failed
// fetch.
QWidget* GroupSheet::buildMyGroupsList() {
    QList<QWidget*> rows;
    GroupSheetController* c = c_;
    for (const GroupModel& g : c_->userGroupsForGoal()) {
        // Goals are left out of the list; a group whose isGoal is unset counts as an ordinary
        // group and is shown.
        if (g.isGoal.value_or(false)) continue;
        auto* row = new FlowRow(g.name.value_or(QString()), g.description.value_or(QString()), FlowRow::End::none);
        row->setObjectName(QStringLiteral("myGroupRow"));
        // The handler holds its own copy of the group, so it does not depend on the list being
        // iterated here.
        connect(row, &QAbstractButton::clicked, row, [c, g] { c->selectMyGroupForGoal(g); });
        rows << row;
    }
    // The lookup may find no service; an empty list then falls through to the hint below instead
    // of the error.
    std::shared_ptr<GroupService> held = platform::tryFindShared<GroupService>();
    if (rows.isEmpty() && held && held->groupsFailure.get()) {
        // The groups could not be fetched: not "no groups".
        std::weak_ptr<GroupService> owner = held;
        // The retry holds a weak pointer, so an error widget left on screen does not keep the
        // service alive, and a tap after the service is gone does nothing.
        return LoadErrorState::compact(*held->groupsFailure.peek(), [owner] {
            if (auto live = owner.lock()) live->loadGroups();
        }, QStringLiteral("myGroupsFailed"));
    }
    if (rows.isEmpty()) {
        auto* box = new QWidget;
        auto* l = cardColumn(box, QMargins(0, kEmptyGap, 0, kEmptyGap));
        auto* text = textLabel(QStringLiteral("لا توجد مجموعات. أنشئ مجموعة من تبويب مجموعاتي أولاً."), appTextTheme().bodySmall,
                               TextTone::onSurfaceVariant, Qt::AlignLeading);
        text->setObjectName(QStringLiteral("myGroupsEmpty"));
        l->addWidget(text);
        return box;
    }
    return tintedList(rows, kMyGroupsMaxHeight, QStringLiteral("myGroupsList"));
}

// Draws one step of the walk per call: 0 lists the indexes, 1 the contents of the chosen index, 2
// the topics of one type, 3 the summary of the choice. The rows and the back button only call the
// controller; the step to draw is read from it.
QWidget* GroupSheet::buildTopicSelectionFlow() {
    GroupSheetController* c = c_;
    const int step = c_->topicStep.get();
    const bool loadingIndexes = c_->isLoadingIndexes.get();
    const bool loadingTopics = c_->isLoadingTopics.get();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("topicFlow"));
    auto* col = cardColumn(box, QMargins(0, 16, 0, 0), 8);
    // Tested before the step, so while the indexes load the spinner replaces whichever step is
    // current.
    if (loadingIndexes) {
        col->addWidget(spinner());
        return box;
    }
    // Adds the error to the column and returns the box, so a branch can finish with it directly.
    // Widgets added earlier, such as the back button, stay above the error.
    const auto failed = [&](const Failure& failure, std::function<void()> retry) {
        col->addWidget(LoadErrorState::compact(failure, std::move(retry), QStringLiteral("topicFlowFailed")));
        return box;
    };
    // Becomes null when the controller is destroyed, which turns a late retry into a no-op.
    QPointer<GroupSheetController> owner(c);
    // A failure matters only when there is nothing to list; indexes already loaded are shown even
    // if a later fetch failed.
    if (step == 0 && c_->topicIndexes.peek().isEmpty())
        if (const std::optional<Failure> failure = c_->indexesFailure.get())
            return failed(*failure, [owner] {
                if (owner) owner->fetchTopicIndexes();
            });
    if (step == 0) {
        col->addWidget(mutedLine(QStringLiteral("اختر الفهرس:")));
        QList<QWidget*> rows;
        for (const TopicIndexModel& index : c_->regularTopicIndexes()) {
            auto* row = new FlowRow(index.name, QString(), FlowRow::End::chevron);
            row->setObjectName(QStringLiteral("indexRow"));
            connect(row, &QAbstractButton::clicked, row, [c, index] { c->selectTopicIndex(index); });
            rows << row;
        }
        col->addWidget(tintedList(rows, kIndexListMaxHeight, QStringLiteral("indexList")));
        return box;
    }
    // Placed after step 0 so that loading topics does not hide the index list.
    if (loadingTopics) {
        col->addWidget(spinner());
        return box;
    }
    const std::optional<RootTopicsByIndexModel> content = c_->topicIndexContent.get();
    const std::optional<RootTopicTypeModel> type = c_->selectedTopicType.get();
    // Shared by steps 1 and 2, so a topic looks and acts the same whether it sits directly under
    // the index or inside a type.
    const auto itemRow = [c](const RootTopicItemModel& item) {
        auto* row = new FlowRow(item.topic, arabicCount(item.rootsCount, nouns::root()), FlowRow::End::chevron);
        row->setObjectName(QStringLiteral("topicRow"));
        connect(row, &QAbstractButton::clicked, row, [c, item] { c->selectTopicItem(item); });
        return row;
    };
    // Step 2 needs a type to list; without one the contents of the index are shown instead.
    if (step == 1 || (step == 2 && !type)) {
        // Brings the stored step in line with what is drawn.
        if (step == 2) c_->topicStep = 1;
        // Without content, an error is shown only if there is both a failure and an index, since
        // the retry selects that index again. If either is absent the box stays empty.
        if (!content) {
            const std::optional<Failure> failure = c_->topicsFailure.get();
            const std::optional<TopicIndexModel> index = c_->selectedTopicIndex.peek();
            if (!failure || !index) return box;
            col->addWidget(backButton(c), 0, Qt::AlignLeading);
            return failed(*failure, [owner, index] {
                if (owner) owner->selectTopicIndex(*index);
            });
        }
        col->addWidget(backButton(c), 0, Qt::AlignLeading);
        QList<QWidget*> rows;
        for (const RootTopicItemModel& item : content->topicItems) rows << itemRow(item);
        // The line separates loose topics from types, so it is added only when there are topics
        // above it. It travels in rows and is therefore counted in the list height too.
        if (!content->topicItems.isEmpty()) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            rows << divider;
        }
        for (const RootTopicTypeModel& t : content->types) {
            // Decides both the wording and the mark. A type with topics and a count of 5 reads as
            // five topics with a chevron; one without topics reads as five roots with a check, as
            // there is no further list to open.
            const bool hasTopics = !t.topics.isEmpty();
            auto* row = new FlowRow(t.typeName,
                                    arabicCount(t.count, hasTopics ? nouns::topic() : nouns::root()),
                                    hasTopics ? FlowRow::End::chevron : FlowRow::End::check);
            row->setObjectName(QStringLiteral("typeRow"));
            connect(row, &QAbstractButton::clicked, row, [c, t] { c->selectTopicType(t); });
            rows << row;
        }
        col->addWidget(tintedList(rows, kTypeListMaxHeight, QStringLiteral("typeList")));
        return box;
    }
    // The type is known to be set here, because step 2 without one was handled above.
    if (step == 2) {
        col->addWidget(backButton(c), 0, Qt::AlignLeading);
        QList<QWidget*> rows;
        for (const RootTopicItemModel& item : type->topics) rows << itemRow(item);
        col->addWidget(tintedList(rows, kTopicListMaxHeight, QStringLiteral("topicList")));
        return box;
    }
    if (step == 3) {
        col->addWidget(backButton(c), 0, Qt::AlignLeading);
        const std::optional<RootTopicItemModel> item = c_->selectedTopicItem.get();
        // Names the most specific choice there is: the topic, else the type picked as a whole,
        // else a general phrase saying that roots were chosen.
        const QString chosen = item ? item->topic : type ? type->typeName : QStringLiteral("تم اختيار الجذور");
        auto* summary = new QFrame;
        summary->setObjectName(QStringLiteral("topicSummary"));
        auto* sl = cardColumn(summary, QMargins(kSummaryPad, kSummaryPad, kSummaryPad, kSummaryPad), 8);
        auto* line = new QHBoxLayout;
        auto* label = textLabel(chosen, appTextTheme().bodyLarge.withWeight(600), TextTone::primary, Qt::AlignLeading | Qt::AlignVCenter);
        label->setObjectName(QStringLiteral("topicSummaryTitle"));
        // QLabel guesses the format by default, so a name that looks like markup would be rendered
        // as rich text.
        label->setTextFormat(Qt::PlainText);
        line->addWidget(label, 1);
        line->addWidget(new AppIcon(QStringLiteral("circle-check"), kCheckSize, [](const ThemeData&) { return kGreen; }));
        sl->addLayout(line);
        // The genitive is needed because the counted phrase completes the noun before it.
        auto* count = mutedLine(QStringLiteral("تم اختيار ") + arabicCount(c_->selectedRoots.get().size(), nouns::root(), ArabicCase::genitive));
        count->setObjectName(QStringLiteral("topicSummaryCount"));
        sl->addWidget(count);
        // Scoped by object name like the list frames, and run once now and again on theme changes
        // so the tint follows the theme.
        const auto look = [summary] {
            summary->setStyleSheet(QStringLiteral("QFrame#topicSummary{background:%1;border-radius:%2px;}")
                                       .arg(cssColor(withAlpha(AppTheme::of(summary).appColors.primary, 0.08)))
                                       .arg(int(kListRadius)));
        };
        look();
        onThemeChanged(summary, look);
        col->addWidget(summary);
        return box;
    }
    // A step outside 0 to 3 gives an empty box rather than a null widget.
    return box;
}

}  // namespace app
