// The side pane of two-pane layouts: its two tabs, the selected stage's detail with the grid of
// its roots, and the plans tab.
#include "app/presentation/learning_path/learning_path.screen.h"

#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/presentation/learning_path/widgets/plan_views.h"
#include "app/presentation/shared/roots/root_page_port.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The pane.
constexpr int kPaneMarginStart = 4;
constexpr int kPaneMarginTop = 10;
constexpr int kPaneMarginEnd = 18;
constexpr int kPaneMarginBottom = 18;
constexpr double kPaneRadius = 22;
constexpr double kPaneOutlineAlpha = 0.08;
// Added to each outer margin for the content, while paintEvent insets the card by the margins
// alone. The content therefore starts 14 inside the card: at the end edge 18 + 14 = 32 from the
// widget's edge. Both places use the same constants, so a changed margin moves the card and its
// content together.
constexpr int kPanePad = 14;
// The tabs.
constexpr int kTabHeight = 34;
constexpr int kTabGap = 8;
constexpr int kTabPadH = 18;
constexpr double kTabFont = 13;
constexpr qint64 kTabMs = 180;
// The detail.
constexpr double kDetailTitle = 20;
constexpr double kDetailCount = 13;
constexpr int kDetailButton = 44;
constexpr double kSectionSize = 12;
constexpr int kDetailGap = 12;
// The root tiles.
constexpr double kChipRadius = 12;
constexpr int kChipGap = 8;
constexpr double kChipFont = 15;
constexpr double kChipLearnedFill = 0.1;
constexpr double kChipLearnedOutline = 0.55;
constexpr double kChipPlainFill = 0.04;
constexpr double kChipPlainOutline = 0.1;
// The width of the check mark. A learned tile sets aside this plus a gap of 5, so 16 in all, next
// to its text.
constexpr double kCheck = 11;

QColor learningPathPaneRgb(QRgb c) { return QColor::fromRgba(c); }

// Tiles at most 104 wide and 40 high, 8 apart both ways, in list order.
class ChipGrid : public QWidget {
public:
    // Reparenting makes the grid the owner, so the tiles go when the grid goes and chips_ can hold
    // plain pointers. The height depends on how many columns fit, which the size policy tells the
    // surrounding layout.
    explicit ChipGrid(QList<StageRootChip*> chips) : chips_(std::move(chips)) {
        for (StageRootChip* c : chips_) c->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The fewest columns that keep a tile within kMaxWidth. n tiles and n - 1 gaps fill the width,
    // so n must be at least (width + gap) / (max + gap). For a width of 300 that is 308 / 112 =
    // 2.75, hence 3 columns. The floor of 1 keeps the divisions in heightForWidth and resizeEvent
    // away from zero.
    static int columns(int width) {
        return std::max(1, int(std::ceil(double(width + kChipGap) / double(StageRootChip::kMaxWidth + kChipGap))));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (chips_.isEmpty()) return 0;
        // Division rounded up, so a part-filled last row counts as a row: 7 tiles in 3 columns
        // give (7 + 2) / 3 = 3 rows, which is 3 * 40 + 2 * 8 = 136 high.
        const int rows = (int(chips_.size()) + columns(width) - 1) / columns(width);
        return rows * StageRootChip::kHeight + (rows - 1) * kChipGap;
    }
    QSize sizeHint() const override { return {300, heightForWidth(std::max(1, width()))}; }

protected:
    // Places the tiles by hand, as the grid has no layout. It must use the same columns() as
    // heightForWidth, or the last row would fall outside the height that was asked for.
    void resizeEvent(QResizeEvent*) override {
        const int cols = columns(width());
        // What is left after the gaps, shared evenly and kept fractional so that rounding does not
        // add up across a row: 300 wide in 3 columns gives 284 / 3 = 94.67.
        const double cell = (width() - kChipGap * (cols - 1)) / double(cols);
        const bool rtl = isRightToLeft();
        for (int i = 0; i < chips_.size(); ++i) {
            const int col = i % cols, row = i / cols;
            const double x = col * (cell + kChipGap);
            // Right to left, the first column is mirrored to the right edge: with cells of 94.67
            // in a width of 300, column 0 starts at 205, column 1 at 103 and column 2 at 0. The
            // width below is rounded down to 94, so a tile does not grow into the gap beside it.
            const int left = int(std::round(rtl ? width() - x - cell : x));
            chips_[i]->setGeometry(left, row * (StageRootChip::kHeight + kChipGap), int(std::floor(cell)), StageRootChip::kHeight);
        }
    }

private:
    // Reading order: index i sits in row i / cols and column i % cols.
    QList<StageRootChip*> chips_;
};

}  // namespace

// --- PaneTab -------------------------------------------------------------------------------

PaneTab::PaneTab(QString label, bool selected, QWidget* parent)
    : PaintedButton(label, parent), selected_(selected), t_(selected ? 1 : 0) {
    // t_ starts at its end value, 0 or 1, so a new tab appears in its final colours with no
    // animation.
    setCheckable(true);
    setChecked(selected);
    setFixedHeight(kTabHeight);
    // The tab reports its own state; a click only asks for the change.
    connect(this, &QAbstractButton::clicked, this, [this] { setChecked(selected_); });
}

// The one way the tab's selection changes after construction. An unchanged value returns early and
// so does not start the animation again.
void PaneTab::setSelectedTab(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setChecked(selected);
    // The tween starts from the current t_, not from 0 or 1, so a change made halfway through an
    // animation goes on from the colours on screen.
    runner_.run(platform::Tween{t_, selected ? 1.0 : 0.0, kTabMs, platform::Curves::easeOut}, [this](double v) {
        t_ = v;
        update();
    });
}

QSize PaneTab::sizeHint() const {
    // Measured with the font that paintEvent uses and rounded up, so the label fits between the
    // two paddings. A change of font or weight has to be made in both places.
    return {int(std::ceil(QFontMetricsF(pathFont(this, kTabFont, 700)).horizontalAdvance(text()))) + 2 * kTabPadH, kTabHeight};
}

void PaneTab::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the 1 px outline falls on whole pixels and stays inside the
    // widget. Half the height as radius gives a full pill.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    p.fillPath(shape, lerpColor(t.colorScheme.surface, accent.accentDeep, t_));
    // The outline gains strength as it changes colour: alpha 0.12 when unselected, 0.56 halfway
    // and 1 when selected.
    p.strokePath(shape, QPen(withAlpha(lerpColor(t.colorScheme.onSurface, accent.accentDeep, t_), 0.12 + 0.88 * t_), 1));
    p.setPen(lerpColor(t.colorScheme.onSurfaceVariant, Qt::white, t_));
    p.setFont(pathFont(this, kTabFont, 700));
    drawPageText(p, rect(), Qt::TextDontClip | Qt::AlignCenter, text(), layoutDirection());
}

// --- PlanSidePane --------------------------------------------------------------------------

PlanSidePane::PlanSidePane(LearningPathController* controller, QString key, bool showPlans, bool editControls,
                           std::function<void(bool)> setShowPlans, QWidget* parent)
    : QWidget(parent) {
    // Builds the content of one tab. A click on a tab just calls setShowPlans, and nothing here
    // swaps the content in place, so the new value takes effect through a pane built with the
    // other showPlans. setShowPlans is called without a check and must not be empty.
    setObjectName(QStringLiteral("planSidePane"));
    const bool review = controller && controller->purpose == LearningPathPurpose::review;
    // A small margin, wider at the end and bottom edges (the end is the left edge in Arabic).
    auto* col = cardColumn(this,
                           {kPaneMarginEnd + kPanePad, kPaneMarginTop + kPanePad, kPaneMarginStart + kPanePad,
                            kPaneMarginBottom + kPanePad},
                           kDetailGap);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(kTabGap);
    stageTab_ = new PaneTab(QStringLiteral("المرحلة"), !showPlans);
    stageTab_->setObjectName(QStringLiteral("paneStageTab"));
    plansTab_ = new PaneTab(review ? QStringLiteral("خطط مراجعتك") : QStringLiteral("رحلاتك"), showPlans);
    plansTab_->setObjectName(QStringLiteral("panePlansTab"));
    connect(stageTab_, &QAbstractButton::clicked, this, [setShowPlans] { setShowPlans(false); });
    connect(plansTab_, &QAbstractButton::clicked, this, [setShowPlans] { setShowPlans(true); });
    tabs->addWidget(stageTab_);
    tabs->addWidget(plansTab_);
    tabs->addStretch(1);
    col->addLayout(tabs);
    if (showPlans) {
        // The panel's close action leads back to the stage tab, so starting a session or switching
        // plan there leaves the plans tab. The last two arguments leave out the grabber and let
        // the panel take the full height of the pane.
        plans_ = new PlansPanel(controller, editControls, [setShowPlans] { setShowPlans(false); }, false, true);
        col->addWidget(plans_, 1);
    } else {
        detail_ = new StageDetail(controller, key);
        col->addWidget(detail_, 1);
    }
    onThemeChanged(this);
}

void PlanSidePane::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The end edge is the left one in a right-to-left layout.
    const bool rtl = isRightToLeft();
    // The same margins as in the constructor, without kPanePad. Right to left, the card keeps 18
    // free on the left and 4 on the right; left to right, the two are exchanged.
    const QRectF box = QRectF(rect()).adjusted(rtl ? kPaneMarginEnd : kPaneMarginStart, kPaneMarginTop,
                                               rtl ? -kPaneMarginStart : -kPaneMarginEnd, -kPaneMarginBottom);
    PathCardLook look;
    look.radius = kPaneRadius;
    look.fill = t.colorScheme.surface;
    look.outline = withAlpha(t.colorScheme.onSurface, kPaneOutlineAlpha);
    look.shadow = withAlpha(Qt::black, t.isDark() ? 0.14 : 0.05);
    paintPathCard(p, box, look, false, t.colorScheme.primary);
}

// --- StageRootChip -------------------------------------------------------------------------

StageRootChip::StageRootChip(QString root, bool learned, QWidget* parent)
    : PaintedButton(root, parent), root_(std::move(root)), learned_(learned) {
    setObjectName(QStringLiteral("stageRootChip"));
    // Captures a copy of root_ rather than the constructor's parameter, which the initialiser list
    // has already moved from.
    connect(this, &QAbstractButton::clicked, this, [root = root_] { openRootPage(root, WordCategory::root); });
}

// The largest size of a tile. Inside a ChipGrid the real width comes from resizeEvent and is often
// smaller, which is why paintEvent shortens the text.
QSize StageRootChip::sizeHint() const { return {kMaxWidth, kHeight}; }

// Centres the text and, on a learned tile, the check mark as one group, so the group's width is
// worked out before anything is placed.
void StageRootChip::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
    const QColor teal = learningPathPaneRgb(kPathTeal);
    QColor ink = t.colorScheme.onSurface;
    if (learned_) {
        p.fillPath(shape, withAlpha(teal, kChipLearnedFill));
        p.strokePath(shape, QPen(withAlpha(teal, kChipLearnedOutline), 1));
        ink = t.isDark() ? teal : learningPathPaneRgb(kPathTealDeep);
    } else {
        p.fillPath(shape, withAlpha(t.colorScheme.onSurface, kChipPlainFill));
        p.strokePath(shape, QPen(withAlpha(t.colorScheme.onSurface, kChipPlainOutline), 1));
    }
    if (underMouse() || hasFocus()) p.fillPath(shape, withAlpha(t.colorScheme.primary, 0.06));
    const QFont f = pathFont(this, kChipFont, 700);
    const QFontMetricsF m(f);
    const double checkW = learned_ ? kCheck + 5 : 0;
    // Leaves 6 free at each side plus the room for the check: a learned tile 94 wide has 94 - 12 -
    // 16 = 66 for its text. The widths below are taken from the shortened text, so the group stays
    // centred.
    const QString shown = m.elidedText(root_, Qt::ElideRight, width() - 12 - checkW);
    const double textW = m.horizontalAdvance(shown);
    const double total = textW + checkW;
    const double left = (width() - total) / 2;
    // In reading order the check mark comes first: on the right in a right-to-left layout.
    const bool rtl = isRightToLeft();
    // Example for a learned tile 94 wide with text 30 wide: the group is 46 and starts at 24.
    // Right to left, the text is at 24 and the check at 24 + 30 + 5 = 59; left to right, the check
    // is at 24 and the text at 40.
    const double textX = rtl ? left : left + checkW;
    p.setFont(f);
    p.setPen(ink);
    drawPageText(p, QRectF(textX, 0, textW + 1, height()), Qt::TextDontClip | Qt::AlignCenter, shown, layoutDirection());
    if (learned_) {
        const double cx = rtl ? left + textW + 5 : left;
        const double cy = height() / 2.0;
        QPen pen(ink, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath check;
        // Three points scaled by kCheck: the short stroke goes down to 40 % of the width, the long
        // one up to the full width, as far above the middle as the corner is below it.
        check.moveTo(cx + 1, cy);
        check.lineTo(cx + kCheck * 0.4, cy + kCheck * 0.35);
        check.lineTo(cx + kCheck, cy - kCheck * 0.35);
        p.drawPath(check);
    }
}

// --- StageDetail ---------------------------------------------------------------------------

StageDetail::StageDetail(LearningPathController* controller, QString key, QWidget* parent)
    : QWidget(parent), controller_(controller), key_(std::move(key)) {
    // The layout and scroll_ must exist before observe() is set up, since rebuild() puts its
    // content into scroll_.
    setObjectName(QStringLiteral("stage-detail-") + key_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    scroll_ = plainScrollArea();
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    col->addWidget(scroll_);
    platform::observe(this, [this] { rebuild(); });
}

namespace {

// A snapshot that gives a block and the remaining roots the same shape, so rebuild() draws both
// with one code path. The defaults stand for what the remaining roots do not have: they are not
// marked done and have no block.
struct Subject {
    QString title;
    qint64 total = 0;
    int learned = 0;
    bool done = false;
    bool current = false;
    bool topicType = false;
    // Three states: no value means the roots are not there yet and shows a ring, an empty list
    // shows a message, and a filled list shows the tiles.
    std::optional<QStringList> roots;
    std::optional<PlanBlock> block;  // none for the remaining roots
};

// Resolves the key against the controller's present structure. No value comes back without a
// controller, key or structure, or when the key matches nothing, for instance after a change of
// plan; rebuild() then shows the empty detail.
std::optional<Subject> subjectOf(LearningPathController* c, const QString& key) {
    if (!c || key.isEmpty()) return std::nullopt;
    const std::optional<PlanResolvedStructure> s = c->structure();
    if (!s) return std::nullopt;
    Subject out;
    // The key of the remaining roots is no block's entry, so it is dealt with before the search
    // through the blocks.
    if (key == PlanBody::kRemainingKey) {
        if (!s->remaining) return std::nullopt;
        out.title = QStringLiteral("الجذور المتبقية");
        out.total = s->remaining->effectiveRootsCount;
        out.learned = c->learnedInRemaining();
        out.current = c->isRemainingCurrent();
        out.roots = c->service().state(c->purpose).remainingRoots.get();
        return out;
    }
    for (const PlanBlock& b : s->blocks) {
        if (b.key() != key) continue;
        out.title = b.title;
        out.total = b.effectiveRootsCount;
        out.learned = c->learnedInBlock(b);
        out.done = c->isBlockDone(b);
        const std::optional<PlanBlock> current = c->currentBlock();
        // Compared by key, since currentBlock() returns its own copy of a block.
        out.current = current && current->key() == b.key();
        out.topicType = b.sourceType == BlockSourceType::topicType;
        // A block without an id cannot be looked up. It gets an empty list instead of no value, so
        // the detail says that there are no roots rather than showing a ring that nothing would
        // replace.
        out.roots = b.id ? c->service().rootsOfBlock(*b.id, c->purpose) : std::optional<QStringList>(QStringList());
        out.block = b;
        return out;
    }
    return std::nullopt;
}

}  // namespace

// True before the first content as well as for the content that rebuild() names emptyDetail.
bool StageDetail::isEmptyDetail() const { return !scroll_->widget() || scroll_->widget()->objectName() == QStringLiteral("emptyDetail"); }

// This and the accessors below read the built widgets by object name instead of keeping copies.
// The names must match those set in rebuild(), and a returned pointer lasts until the next
// rebuild, which deletes the old content.
QString StageDetail::titleText() const {
    auto* w = scroll_->widget() ? scroll_->widget()->findChild<PathText*>(QStringLiteral("detailTitle")) : nullptr;
    return w ? w->text() : QString();
}

QString StageDetail::countLine() const {
    auto* w = scroll_->widget() ? scroll_->widget()->findChild<PathText*>(QStringLiteral("detailCount")) : nullptr;
    return w ? w->text() : QString();
}

PathButton* StageDetail::button() const {
    return scroll_->widget() ? scroll_->widget()->findChild<PathButton*>(QStringLiteral("detailStart")) : nullptr;
}

QString StageDetail::buttonText() const { return button() ? button()->text() : QString(); }

QList<StageRootChip*> StageDetail::chips() const {
    return scroll_->widget() ? scroll_->widget()->findChildren<StageRootChip*>() : QList<StageRootChip*>();
}

// The ring or the "no roots" message, which share one name. Null when tiles are shown or the
// detail is empty.
QWidget* StageDetail::rootsState() const {
    return scroll_->widget() ? scroll_->widget()->findChild<QWidget*>(QStringLiteral("detailRootsState")) : nullptr;
}

// Replaces the whole content each time. What it reads from the controller comes first, while reads
// are still tracked; the widgets are then built from that snapshot with tracking off.
void StageDetail::rebuild() {
    LearningPathController* c = controller_;
    const std::optional<Subject> subject = subjectOf(c, key_);
    const bool review = c && c->purpose == LearningPathPurpose::review;
    // Empty for a review, so its tiles are drawn plain. Read up here so that a newly learned root
    // leads to a rebuild.
    const QSet<QString> learnedSet = review || !c ? QSet<QString>() : c->learnedSet();
    platform::ReadTracker untracked;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    if (!subject) {
        content->setObjectName(QStringLiteral("emptyDetail"));
        // QScrollArea deletes its previous widget when it is given a new one, so nothing else has
        // to free the old content.
        scroll_->setWidget(content);
        return;
    }
    const RailAccent accent = railAccentOf(this);
    auto* col = cardColumn(content, {2, 4, 8, 12}, kDetailGap);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    if (subject->topicType)
        top->addWidget(new AppIcon(QStringLiteral("layers"), 18, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
    auto* title = new PathText(subject->title, kDetailTitle, 800, {}, 2);
    title->setObjectName(QStringLiteral("detailTitle"));
    top->addWidget(title, 1);
    if (subject->done)
        top->addWidget(new StateChip(QStringLiteral("مكتملة"), learningPathPaneRgb(kPathTealDeep), withAlpha(learningPathPaneRgb(kPathTeal), 0.14)));
    else if (subject->current)
        top->addWidget(new StateChip(QStringLiteral("أنت هنا"), accent.accentDeep, withAlpha(accent.accent, 0.14)));
    col->addLayout(top);
    // A review passes 0 for the learned count, as it also leaves out the progress bar below.
    auto* count = new PathText(StageCard::countLine(review, false, review ? 0 : subject->learned, subject->total), kDetailCount, 500,
                               [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
    count->setObjectName(QStringLiteral("detailCount"));
    col->addWidget(count);
    if (!review) {
        // Done fills the bar whatever the counts say, and a total of 0 avoids a division by zero.
        // The clamp covers a learned count above the total: 3 of 12 gives 0.25, 12 of 10 gives 1.
        const double fraction = subject->done ? 1.0
                                : subject->total == 0
                                    ? 0.0
                                    : std::clamp(double(subject->learned) / double(subject->total), 0.0, 1.0);
        auto* bar = new ThinBar(fraction, subject->done ? QList<QColor>{learningPathPaneRgb(kPathTeal), learningPathPaneRgb(kPathTealDeep)}
                                                        : QList<QColor>{accent.accent, accent.accentBright});
        bar->setObjectName(QStringLiteral("detailBar"));
        col->addWidget(bar);
    }
    // The first match wins: a review has one label whatever its progress, and a done stage offers
    // a repeat even though its learned count is not 0.
    const QString label = review           ? QStringLiteral("راجع الآن")
                          : subject->done  ? QStringLiteral("أعد المرحلة")
                          : subject->learned != 0 ? QStringLiteral("تابع التعلّم")
                                                  : QStringLiteral("ابدأ المرحلة");
    PathButton::Look look;
    look.fill = [](const QWidget* w) { return railAccentOf(w).accentDeep; };
    look.ink = [](const QWidget*) { return QColor(Qt::white); };
    look.height = kDetailButton;
    look.radius = 14;
    auto* button = new PathButton(label, look);
    button->setObjectName(QStringLiteral("detailStart"));
    // Copied out because subject ends with this function while the button lives on. No block means
    // that a click starts the remaining roots.
    const std::optional<PlanBlock> block = subject->block;
    connect(button, &QAbstractButton::clicked, button, [controller = controller_, block] {
        Haptics::mediumImpact();
        if (!controller) return;
        if (block)
            controller->startBlock(*block);
        else
            controller->startRemaining();
    });
    col->addWidget(button);
    auto* section = new PathText(QStringLiteral("جذور المرحلة"), kSectionSize, 700,
                                 [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
    col->addSpacing(4);
    col->addWidget(section);
    if (!subject->roots) {
        auto* ring = new ProgressRing(22, 2.2);
        ring->setObjectName(QStringLiteral("detailRootsState"));
        col->addWidget(ring, 0, Qt::AlignHCenter);
    } else if (subject->roots->isEmpty()) {
        auto* none = new PathText(QStringLiteral("لا توجد جذور في هذه المرحلة"), 13, 500,
                                  [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
        none->setObjectName(QStringLiteral("detailRootsState"));
        none->setAlignment(Qt::AlignCenter);
        col->addWidget(none);
    } else {
        QList<StageRootChip*> chips;
        chips.reserve(subject->roots->size());
        for (const QString& r : *subject->roots) chips.append(new StageRootChip(r, learnedSet.contains(r)));
        col->addWidget(new ChipGrid(chips));
    }
    col->addStretch(1);
    // A rebuild of the same subject keeps the reader's place.
    const int scroll = scroll_->verticalScrollBar()->value();
    // Deletes the old content, which is why the scroll position is read before it.
    scroll_->setWidget(content);
    // Queued so that the position is set after the new content has had a chance to be laid out; a
    // scroll bar cuts a value to its present range. The QPointer covers a scroll area deleted
    // before the call runs.
    QMetaObject::invokeMethod(scroll_, [area = QPointer<QScrollArea>(scroll_), scroll] {
        if (area) area->verticalScrollBar()->setValue(scroll);
    }, Qt::QueuedConnection);
}

}  // namespace app
