/*
 * Builds the plan builder page: a name field and a rail of stages in a scroll area, a save bar
 * laid over its foot and, in two-pane layouts, a topic picker beside it. The shared controller
 * holds the plan, and the rail rows and save bar come from RebuildBox builders that read it. An
 * edit from a card, a drag or a picker callback therefore goes to the controller first and comes
 * back as new widgets. Width changes pass through relayout, which needs the rail, scroll area and
 * save bar to exist already.
 */
#include "app/presentation/learning_path/learning_path_builder.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/widgets/builder_stage_views.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "platform/registry/registry.h"
#include "platform/views/reorderable.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

using plan_builder::BuilderStage;

namespace {

// The page.
constexpr double kLearningPathBuilderRailMaxWidth = 720;
constexpr int kRailTopGap = 8;
// Empty room under the last row, so that it can be scrolled clear of the save bar, which covers
// the foot of the scroll area.
constexpr int kRailBottomRoom = 132;
constexpr int kRailSidePad = 16;
constexpr int kPaneGap = 16;
constexpr int kPanePadV = 12;
// The rail rows.
constexpr double kGemSize = 24;
constexpr int kLearningPathBuilderRowGap = 13;
constexpr int kLearningPathBuilderRemainingGap = 4;
constexpr int kLearningPathBuilderHeroGap = 16;
constexpr int kLearningPathBuilderHintSize = 12;

const QString kAddSubtitle = QStringLiteral("السور · الأجزاء · التكرار · الجذور المميزة");

// Names a stage's row by source type and id, not by position, so the name stays with the stage
// when it is reordered. A refId of 7 ends the name in "-7".
QString stageKey(const BuilderStage& s) {
    return QStringLiteral("picked-") + BlockSourceTypes::toApi(s.selector.sourceType) + QStringLiteral("-") +
           QString::number(s.selector.refId);
}

}  // namespace

platform::Page LearningPathBuilderScreen::page() {
    return platform::Page{QString::fromLatin1(kRoute), [] { return new LearningPathBuilderScreen; },
                          learningPathBuilderControllerBinding(), std::nullopt};
}

// The controller is looked up in the registry and read straight away, so the route's binding has
// to have registered it before a screen is constructed.
LearningPathBuilderScreen::LearningPathBuilderScreen(QWidget* parent)
    : QWidget(parent), controller_(platform::Registry::instance().findShared<LearningPathBuilderController>()) {
    setObjectName(QStringLiteral("learningPathBuilder"));
    const bool review = controller_->purpose == LearningPathPurpose::review;
    RevisionTheme::apply(this, review);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SimpleAppBar(review ? QStringLiteral("خطة مراجعة جديدة") : QStringLiteral("رحلة جديدة")));
    body_ = new QWidget(this);
    row_ = cardRow(body_, {0, 0, 0, 0}, kPaneGap);
    col->addWidget(body_, 1);

    // The rail: the name hero stays while the stages below it are rebuilt.
    railArea_ = new QWidget(body_);
    // A plain child of railArea_, in no layout: relayout and placeSaveBar set its geometry by
    // hand, which is what lets the save bar overlap it.
    scroll_ = plainScrollArea(railArea_);
    scroll_->setObjectName(QStringLiteral("builderRail"));
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* items = cardColumn(column, {kRailSidePad, kRailTopGap, kRailSidePad, kRailBottomRoom}, 0);
    auto* hero = new BuilderNameHero(*controller_);
    nameField_ = hero->field();
    items->addWidget(hero);
    items->addSpacing(kLearningPathBuilderHeroGap);
    // Only the rows are inside the RebuildBox. If the hero were too, each stage edit would replace
    // the line edit and lose its cursor and focus.
    items->addWidget(new platform::RebuildBox([this] { return buildRailItems(); }));
    items->addStretch(1);
    // The save bar receives the same maximum width, so its button lines up with the rail column.
    scroll_->setWidget(new WidthLimiter(column, kLearningPathBuilderRailMaxWidth));
    saveBar_ = new platform::RebuildBox([this] { return buildSaveBar(); }, railArea_);
    saveBar_->setObjectName(QStringLiteral("saveBar"));
    onThemeChanged(this);
    // Forced, because the first resolved layout may have the same twoPane value as the default
    // one; without force the rail would then never be put into row_.
    relayout(true);
}

LearningPathBuilderScreen::~LearningPathBuilderScreen() = default;

void LearningPathBuilderScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).scaffoldBackground);
}

void LearningPathBuilderScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Applies the layout that fits the current width. Gutters and pane width are set on each call, but
// the row is refilled only when the pane appears or disappears, or on force, so a resize within
// one layout keeps the picker and whatever is open in it.
void LearningPathBuilderScreen::relayout(bool force) {
    const double w = body_->width() > 0 ? body_->width() : width();
    const LearningPathLayout next = LearningPathLayout::resolve(w);
    editControls_ = LearningPathLayout::showsEditControls(hoverPointerAvailable(), w);
    // Has to be worked out before layout_ is overwritten on the next line.
    const bool paneChanged = force || next.twoPane != layout_.twoPane;
    layout_ = next;
    row_->setContentsMargins(int(layout_.gutter), 0, int(layout_.gutter), layout_.twoPane ? kPanePadV : 0);
    if (paneChanged) {
        while (row_->count()) row_->takeAt(0);
        // The rail takes all the stretch; the pane beside it gets a fixed width further down.
        row_->addWidget(railArea_, 1);
        // pane_ is a QPointer, so it turns null with the delete. In a one-pane layout the later
        // width check then finds nothing, and deleting a null pointer does nothing.
        delete pane_.data();
        if (layout_.twoPane) {
            pane_ = new TopicPickerSheet(controller_, pickerCallbacks(), true);
            row_->addWidget(pane_);
        }
        // The add row's text and tap action follow the layout.
        controller_->stagesRevision.refresh();
    }
    if (pane_) pane_->setFixedWidth(int(layout_.paneWidth));
    scroll_->setGeometry(railArea_->rect());
    placeSaveBar();
}

// Fits the scroll area to the whole rail and lays the bar over its foot at the height it asks for:
// in a rail 800 high, a hint of 115 puts the bar at y = 685. No layout does this, so it must run
// again whenever the bar's content changes height. The raise keeps the bar above its overlapping
// sibling.
void LearningPathBuilderScreen::placeSaveBar() {
    if (!saveBar_ || !railArea_) return;
    const int h = saveBar_->sizeHint().height();
    scroll_->setGeometry(railArea_->rect());
    saveBar_->setGeometry(0, railArea_->height() - h, railArea_->width(), h);
    saveBar_->raise();
}

// The callbacks hold the controller weakly, so they neither keep it alive nor touch it once it is
// gone: questions then answer "not picked", no order or zero, and edits do nothing. They don't
// capture the screen.
TopicPickerCallbacks LearningPathBuilderScreen::pickerCallbacks() {
    std::weak_ptr<LearningPathBuilderController> weak = controller_;
    TopicPickerCallbacks c;
    c.isPicked = [weak](const RootTopicItemModel& t) {
        auto s = weak.lock();
        return s && s->isPicked(t);
    };
    c.onAdd = [weak](const RootTopicItemModel& t) {
        if (auto s = weak.lock()) s->addTopic(t);
    };
    c.onAddMany = [weak](const QList<RootTopicItemModel>& topics) {
        auto s = weak.lock();
        if (!s) return;
        // Counts only the stages actually appended.
        const int added = s->appendTopicStages(topics);
        // With nothing appended, the message says the stages are already there instead of counting
        // zero.
        GetSnackbars::shortSnackbar(added == 0 ? QStringLiteral("هذه المراحل موجودة في رحلتك أصلاً")
                                               : QStringLiteral("أُضيفت ") + arabicCount(added, nouns::stage()) + QStringLiteral(" إلى رحلتك"));
    };
    c.onAddType = [weak](const TypeSelection& selection) {
        auto s = weak.lock();
        if (!s) return;
        s->addTopicType(selection.name, selection.rootsCount, selection.typeId);
        GetSnackbars::shortSnackbar(QStringLiteral("أُضيفت «") + selection.name + QStringLiteral("» كمرحلة واحدة"));
    };
    c.isTypePicked = [weak](qint64 typeId) {
        auto s = weak.lock();
        return s && s->isTypePicked(typeId);
    };
    c.onRemove = [weak](const RootTopicItemModel& t) {
        if (auto s = weak.lock()) s->removeTopic(t);
    };
    c.orderOf = [weak](const RootTopicItemModel& t) -> std::optional<int> {
        auto s = weak.lock();
        return s ? s->pickOrderOf(t) : std::nullopt;
    };
    c.summary = [weak]() -> std::pair<int, qint64> {
        auto s = weak.lock();
        if (!s) return {0, 0};
        const QList<BuilderStage>& stages = s->stages.get();
        // A preview of an earlier set of stages would pair its count with the new number of stages.
        if (s->previewIsCurrent()) return {int(stages.size()), s->preview.get()->coveredRootsCount};
        // Without a current preview the stages' own counts are added up, so a root shared by two
        // stages counts twice: stages of 30 and 20 that share 5 give 50 here.
        qint64 roots = 0;
        for (const BuilderStage& st : stages) roots += st.rootsCount;
        return {int(stages.size()), roots};
    };
    return c;
}

// Opens the picker as a sheet. The factory captures the controller and the callbacks by value and
// not the screen, so it stays usable whenever it is run.
void LearningPathBuilderScreen::openPicker() {
    Haptics::selectionClick();
    std::shared_ptr<LearningPathBuilderController> catalog = controller_;
    const TopicPickerCallbacks callbacks = pickerCallbacks();
    presentTopicPicker([catalog, callbacks] { return new TopicPickerSheet(catalog, callbacks, false); });
}

// Builds all rows below the name hero afresh: stages, add row, the remaining row where it is
// offered, and a reorder hint. The card callbacks capture the index of this build, so they rely on
// the rows being rebuilt when the stages change.
QWidget* LearningPathBuilderScreen::buildRailItems() {
    LearningPathBuilderController& c = *controller_;
    c.stagesRevision.get();  // the layout's refresh comes through here
    const QList<BuilderStage> stages = c.stages.get();
    const bool offers = c.offersRemainder();
    const bool included = c.includesRemaining();
    const int n = int(stages.size());
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    std::weak_ptr<LearningPathBuilderController> weak = controller_;
    // The stages reorder by their handle at once, or by a long press anywhere on a row.
    auto* stageColumn = new platform::ReorderableColumn;
    stageColumn->setObjectName(QStringLiteral("builderStages"));
    stageColumn->setDecorator(liftedReorderProxy);
    QObject::connect(stageColumn, &platform::ReorderableColumn::dragStarted, stageColumn, [](int) { Haptics::mediumImpact(); });
    QObject::connect(stageColumn, &platform::ReorderableColumn::reordered, stageColumn, [weak](int from, int to) {
        Haptics::lightImpact();
        if (auto s = weak.lock()) s->reorderTopics(from, to);
    });
    for (int i = 0; i < n; ++i) {
        const BuilderStage& stage = stages[i];
        auto* card = new BuilderStageCard(stage, c.effectiveCountFor(stage), i, n, editControls_);
        card->onRemove = [weak, i] {
            if (auto s = weak.lock()) s->removeStageAt(i);
        };
        // Takes the same path as a drag. The card disables "up" on the first stage and "down" on
        // the last, so i + step stays within 0 to n - 1: with n = 3 and i = 2 only step -1 can
        // arrive, giving 1.
        card->onMove = [weak, i](int step) {
            if (auto s = weak.lock()) s->reorderTopics(i, i + step);
        };
        // The first stage has nothing above it to link to. Each stage links downwards, the last
        // one too, because the add row always follows.
        auto* row = new RailRow(new RailGem(RailGemStyle::current, kGemSize, RailGemChild::number(i + 1)), card,
                                i == 0 ? RailLink::none : RailLink::idle, RailLink::idle, kLearningPathBuilderRowGap);
        row->setObjectName(stageKey(stage));
        stageColumn->addItem(row);
        // A card has a handle only with edit controls on and two or more stages.
        if (card->handle()) stageColumn->setDragHandle(row, card->handle());
    }
    if (n > 0) col->addWidget(stageColumn);

    const bool twoPane = layout_.twoPane;
    QString addTitle = twoPane ? QStringLiteral("اختر مراحلك من الفهارس المجاورة")
                       : n > 0 ? QStringLiteral("أضف مرحلة — كمّل سكتك")
                               : QStringLiteral("أضف أول مرحلة — ابدأ سكتك");
    QPointer<LearningPathBuilderScreen> self(this);
    // Stays empty in two-pane layouts, where the picker already stands beside the rail.
    std::function<void()> onAdd;
    if (!twoPane)
        onAdd = [self] {
            if (self) self->openPicker();
        };
    auto* addCard = new RailAddCard(addTitle, kAddSubtitle, onAdd);
    addCard->setObjectName(QStringLiteral("builderAddCard"));
    // The link below this row and the one above the remaining row hang on the same included flag,
    // so the rail either joins them from both sides or ends here.
    auto* addRow = new RailRow(new RailGem(RailGemStyle::add, kGemSize, RailGemChild::plus()), addCard,
                               n > 0 ? RailLink::idle : RailLink::none, offers && included ? RailLink::idle : RailLink::none, kLearningPathBuilderRowGap);
    addRow->setObjectName(QStringLiteral("builderAddRow"));
    col->addWidget(addRow);

    if (offers) {
        auto* remaining = new BuilderRemainingCard(c, shownRemaining_);
        auto* remainingRow = new RailRow(new RailGem(included ? RailGemStyle::gold : RailGemStyle::todo, kGemSize, RailGemChild::star()),
                                         remaining, included ? RailLink::idle : RailLink::none, RailLink::none, kLearningPathBuilderRemainingGap);
        remainingRow->setObjectName(QStringLiteral("builderRemainingRow"));
        col->addWidget(remainingRow);
        // Stored after the card was given the old value, which it counts from: if 120 was shown
        // and 95 is due, the card runs from 120 to 95 and 95 is kept for the next build. An absent
        // count is stored as well, and the next number then appears without a run.
        shownRemaining_ = c.remainingCount();
    }
    if (n >= 2) {
        auto* hint = new QLabel(editControls_ ? QStringLiteral("اسحب المقبض أو اضغط مطولاً على بطاقة لإعادة الترتيب")
                                              : QStringLiteral("اضغط مطولاً على بطاقة واسحبها لإعادة الترتيب"));
        hint->setObjectName(QStringLiteral("reorderHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        QFont f = hint->font();
        f.setPixelSize(kLearningPathBuilderHintSize);
        hint->setFont(f);
        setTextTone(hint, TextTone::onSurfaceVariant);
        col->addSpacing(12);
        col->addWidget(hint);
    }
    return box;
}

QWidget* LearningPathBuilderScreen::buildSaveBar() {
    auto* bar = new BuilderSaveBar(*controller_, kLearningPathBuilderRailMaxWidth);
    // Waits for the next turn of the event loop, because the RebuildBox gets the new bar only
    // after this returns and its size hint would still be the old one. With this as the context,
    // the call is dropped if the screen goes first.
    QTimer::singleShot(0, this, [this] { placeSaveBar(); });
    return bar;
}

}  // namespace app
