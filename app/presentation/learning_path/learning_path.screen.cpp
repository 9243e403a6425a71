// The path screen's frame, its body and the rail assembly; the cards, the side pane and the plan
// lists live in the part files beside this one.
#include "app/presentation/learning_path/learning_path.screen.h"

#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"
#include "platform/views/reorderable.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QHash>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The frame.
constexpr int kCreateIcon = 24;
constexpr int kCreateBox = 44;
// The entry animation.
constexpr double kEntrySlotEndCap = 0.85;
// Slot starts spread over this share of the run, behind kEntryLead; each slot then needs up to
// kEntrySpan to finish. slotValue does the sum.
constexpr double kEntrySpread = 0.5;
constexpr int kEntryCountCap = 16;
constexpr double kEntryLead = 0.08;
constexpr double kEntrySpan = 0.4;
constexpr double kEntryDrop = 12;
// The rail.
constexpr int kRailSide = 22;
constexpr int kRailTop = 8;
constexpr int kRailMaxWidth = 720;
constexpr int kRailBottom = 28;
constexpr int kHeroGap = 16;
constexpr int kCompletionGap = 14;
constexpr double kGemCurrent = 30;
constexpr double kGemOther = 24;
constexpr int kRowGap = 13;
constexpr int kRemainingGap = 4;
constexpr int kHintTop = 10;
constexpr double kHintSize = 12;
// The button.
constexpr int kSpinnerSize = 18;
constexpr double kSpinnerStroke = 2;
constexpr double kPressedDim = 0.88;
constexpr double kHoverLift = 0.08;
constexpr double kDisabledAlpha = 0.45;

const QString kStageKeyPrefix = QStringLiteral("stage-");

// Shows its child as rail item i of the entry animation: faded and lowered until its slot ends.
class EntrySlot : public QWidget {
public:
    EntrySlot(int index, QWidget* parent) : QWidget(parent), index_(index) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The slot passes on its child's height-for-width, so a card whose text wraps can grow
        // taller as the rail narrows.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QWidget* child() const { return child_; }
    // Takes the one child over, reparenting it only if it was made elsewhere, and places it at the
    // present drop. The size methods read child_ without a check, so this must run before the slot
    // is laid out.
    void setChild(QWidget* child) {
        child_ = child;
        if (child_->parentWidget() != this) child_->setParent(this);
        place();
    }
    int index() const { return index_; }
    // Sets how far the item has come in: v = 0.25 gives a quarter of full opacity and a drop of
    // 0.75 * 12 = 9 pixels. It may run before setChild, since place() tolerates a missing child.
    void setValue(double v) {
        v = std::clamp(v, 0.0, 1.0);
        if (v >= 1) {
            // At rest the effect is removed, not left at opacity 1, because a widget with an
            // effect is painted through an offscreen pixmap. Qt deletes the effect when it is
            // replaced by null.
            if (graphicsEffect()) setGraphicsEffect(nullptr);
        } else {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(effect);
            }
            effect->setOpacity(v);
        }
        drop_ = (1 - v) * kEntryDrop;
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The drop is left out on purpose: the slot keeps its final height throughout the
        // animation, so the rows below do not shift while this one slides.
        return child_->hasHeightForWidth() ? child_->heightForWidth(w) : child_->sizeHint().height();
    }
    QSize sizeHint() const override { return {child_->sizeHint().width(), heightForWidth(std::max(1, width()))}; }
    // Width 0 lets the rail become narrower than the child would like; the height is what the
    // child needs at the present width, so a layout does not squash it.
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(1, width()))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* e) override {
        // The slot has no layout of its own, so a child whose size hint changes posts its request
        // here. Passing it on makes the layout around the slot measure again.
        if (e->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(e);
    }

private:
    void place() {
        if (child_) child_->setGeometry(0, int(std::round(drop_)), width(), height());
    }
    QWidget* child_ = nullptr;
    int index_;
    double drop_ = 0;
};

// Gives the real rail item behind an animation slot, or the widget itself if it is not wrapped.
// Code looking for a RailRow among the column's items needs this step.
QWidget* unwrap(QWidget* w) {
    if (auto* slot = dynamic_cast<EntrySlot*>(w)) return slot->child();
    return w;
}

}  // namespace

// --- PathText ------------------------------------------------------------------------------

PathText::PathText(QString text, double size, int weight, PathColor color, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), size_(size), weight_(weight), color_(std::move(color)), maxLines_(maxLines) {
    // Clicks pass through the label to the widget beneath, so text on a card does not swallow the
    // card's tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One-line text has a fixed height; other values let the height follow the width. A maxLines
    // of 0 or less means no limit on the lines.
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
    setAccessibleName(text_);
    onThemeChanged(this);
}

QFont PathText::font() const { return pathFont(this, size_, weight_); }


void PathText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void PathText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize PathText::sizeHint() const {
    const QFontMetricsF m(font());
    // One line is measured with the tabular width because paintEvent draws it in equal figure
    // cells; the plain advance could come out narrower and cut the text. The 2 extra pixels are
    // slack for rounding.
    const int natural = int(std::ceil(maxLines_ == 1 ? tabularTextWidth(text_, font()) : m.horizontalAdvance(text_))) + 2;
    // Before it is laid out a wrapping text asks for its natural line, not a column of words.
    return {natural, maxLines_ == 1 ? int(std::ceil(laidLineHeight(font()))) : heightForWidth(width() > 40 ? width() : natural)};
}

QSize PathText::minimumSizeHint() const { return {10, int(std::ceil(laidLineHeight(font())))}; }

// Lays the text out at the given width and counts lines up to maxLines_. Three wrapped lines with
// a limit of 2 and a step of 20.4 give ceil(2 * 20.4) = 41 pixels; empty text still takes one
// line.
int PathText::heightForWidth(int width) const {
    // Counted as the painting wraps, in lines of the laid-out height.
    QTextLayout layout(text_, font());
    QTextOption option;
    // Wrap mode must match the one in paintEvent, or the height reserved here would not fit the
    // lines drawn there.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        ++lines;
    }
    layout.endLayout();
    lines = std::max(1, lines);
    if (maxLines_ > 0) lines = std::min(lines, maxLines_);
    return int(std::ceil(lines * lineStep()));
}

// The larger of the font's own spacing and the laid-out line height. heightForWidth and paintEvent
// both step by it, so the painted lines fill the height that was asked for.
double PathText::lineStep() const { return std::max(QFontMetricsF(font()).lineSpacing(), laidLineHeight(font())); }

void PathText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(color_ ? color_(this) : AppTheme::of(this).colorScheme.onSurface);
    const QFontMetricsF m(p.font());
    if (maxLines_ == 1) {
        // Leading means the right edge in a right-to-left layout; absolute so that it flips once.
        // The widget's direction, not the text's first character: "5 من 20" starts with a digit.
        QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignAbsolute);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        // Figures in equal cells, so counts and percentages keep their width as they change.
        drawTabularText(p, QRectF(rect()), text_, option);
        return;
    }
    // Several lines: wrap, and elide what the last allowed line cannot hold.
    QTextLayout layout(text_, p.font());
    // A text layout never mirrors its alignment itself: leading is made the right edge here.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment_));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    // Lines are placed first and drawn in the loop after endLayout. The exception is an elided
    // last line, which is drawn here at once.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        ++lines;
        // This is the last allowed line and text remains after it, so everything from its start on
        // is elided into one line. With a limit of 2, the first line comes from the layout and the
        // second from this branch.
        if (maxLines_ > 0 && lines == maxLines_ && line.textStart() + line.textLength() < text_.size()) {
            const QString rest = m.elidedText(text_.mid(line.textStart()), Qt::ElideRight, width());
            QTextOption last((QStyle::visualAlignment(layoutDirection(), alignment_) & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute |
                             Qt::AlignVCenter);
            last.setTextDirection(layoutDirection());
            last.setWrapMode(QTextOption::NoWrap);
            drawPageText(p, QRectF(0, y, width(), lineStep()), rest, last, layoutDirection());
            break;
        }
        line.setPosition(QPointF(0, y));
        y += lineStep();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        // The layout still holds the line that was replaced by elided text; drawing it as well
        // would put two texts on top of each other.
        if (maxLines_ > 0 && i == maxLines_ - 1 && layout.lineAt(i).textStart() + layout.lineAt(i).textLength() < text_.size())
            break;
        layout.lineAt(i).draw(&p, QPointF(0, 0));
    }
}

// --- PathButton ----------------------------------------------------------------------------

PathButton::PathButton(QString text, Look look, QWidget* parent) : PaintedButton(text, parent), look_(std::move(look)) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(look_.height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Puts a spinner in place of the label; paintEvent leaves the text out while busy_ is set. The
// enabled state is not touched. A repeated value returns early, so there is never a second
// spinner.
void PathButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy_) {
        auto* ring = new ProgressRing(kSpinnerSize, kSpinnerStroke, [this](const ThemeData&) { return look_.ink(this); }, this);
        ring->setObjectName(QStringLiteral("pathButtonSpinner"));
        ring->setGeometry((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2, kSpinnerSize, kSpinnerSize);
        ring->show();
    } else {
        // The spinner is found by the name given above, so no pointer to it is kept.
        delete findChild<ProgressRing*>(QStringLiteral("pathButtonSpinner"));
    }
    update();
}

// Asks for the full padding on both sides, while paintEvent only holds back half of it. A 100
// pixel text with padding 16 asks for 132, yet is elided only beyond 131 - 16 = 115, so the button
// can shrink a little before its label is cut.
QSize PathButton::sizeHint() const {
    const QFontMetricsF m(pathFont(this, look_.fontSize, 700));
    return {int(std::ceil(m.horizontalAdvance(text()))) + 2 * look_.padding, look_.height};
}

void PathButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel-wide edge of the outline falls inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A negative radius asks for a pill: a height of 44 leaves a box of 43 and a radius of 21.5.
    const double radius = look_.radius < 0 ? box.height() / 2 : look_.radius;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    const double alpha = isEnabled() ? 1.0 : kDisabledAlpha;
    if (look_.fill) {
        QColor fill = look_.fill(this);
        // QColor::darker takes a percentage, so 0.88 becomes int(113.6) = 113, which divides the
        // brightness by 1.13.
        if (isDown()) fill = fill.darker(int(100 / kPressedDim));
        fill.setAlphaF(float(fill.alphaF() * alpha));
        p.fillPath(shape, fill);
    }
    if (underMouse() && isEnabled()) p.fillPath(shape, withAlpha(look_.ink(this), kHoverLift));
    if (hasFocus()) p.strokePath(shape, QPen(withAlpha(look_.ink(this), 0.6), 2));
    if (look_.outline) p.strokePath(shape, QPen(withAlpha(look_.outline(this), alpha), 1.2));
    // The background, hover wash, focus ring and outline are already painted, so a busy button
    // keeps its shape and loses only its label.
    if (busy_) return;
    p.setFont(pathFont(this, look_.fontSize, 700));
    p.setPen(withAlpha(look_.ink(this), alpha));
    const QFontMetricsF m(p.font());
    drawPageText(p, box.adjusted(look_.padding / 2.0, 0, -look_.padding / 2.0, 0), Qt::TextDontClip | Qt::AlignCenter,
                 m.elidedText(text(), Qt::ElideRight, box.width() - look_.padding), layoutDirection());
}

// --- LearningPathScreen --------------------------------------------------------------------

LearningPathScreen::LearningPathScreen(LearningPathController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("learningPathScreen"));
    // The controller is read here without a check, so it must not be null when the screen is made.
    // Later methods do check it.
    const bool review = controller_->purpose == LearningPathPurpose::review;
    RevisionTheme::apply(this, review);
    column_ = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* bar = new SimpleAppBar(title());
    create_ = new IconButton(QStringLiteral("plus"), kCreateIcon, kCreateBox,
                             [](const ThemeData& t) { return t.colorScheme.onSurface; });
    create_->setObjectName(QStringLiteral("learningPathCreate"));
    create_->setToolTip(review ? QStringLiteral("أنشئ خطة مراجعة جديدة") : QStringLiteral("أنشئ رحلة جديدة"));
    create_->setAccessibleName(create_->toolTip());
    // The purpose is copied so that the click handler does not depend on the controller still
    // being there.
    const LearningPathPurpose purpose = controller_->purpose;
    connect(create_, &QAbstractButton::clicked, this, [purpose] { openPlanBuilder(purpose); });
    bar->setTrailing(create_);
    column_->addWidget(bar);
    // What refreshBody reads from the controller decides when it runs again, so a change of
    // loading state, error or plan can swap the body.
    platform::observe(this, [this] { refreshBody(); });
}

QString LearningPathScreen::title() const {
    return controller_ && controller_->purpose == LearningPathPurpose::review ? QStringLiteral("خطة مراجعتي")
                                                                               : QStringLiteral("رحلتي");
}

// Null unless the body now shown is a plan; callers must check.
PlanBody* LearningPathScreen::planBody() const { return qobject_cast<PlanBody*>(body_.data()); }

void LearningPathScreen::refreshBody() {
    if (!controller_) return;
    // Both parts are needed, because rebuildRail does nothing if either is missing.
    const bool hasPlan = controller_->plan().has_value() && controller_->structure().has_value();
    const std::optional<QString> error = controller_->errorMessage.get();
    BodyKind kind = BodyKind::picker;
    // A plan in hand outranks loading and errors, so a reload or a failed refresh leaves it on the
    // screen. The picker is what remains when there is no plan, no load running and no error.
    if (controller_->isLoading() && !hasPlan)
        kind = BodyKind::loading;
    else if (error && !hasPlan)
        kind = BodyKind::error;
    else if (hasPlan)
        kind = BodyKind::plan;
    // The plan body keeps its selection and animation; an error view shows the newest text.
    if (kind == kind_ && kind != BodyKind::error) return;
    // Built outside the tracking: each body follows what it reads on its own.
    // Each body is made inside the screen: a finished subtree put there later is restyled whole.
    QWidget* next = nullptr;
    {
        // Without this, values read by the new body's constructor would count as reads of
        // refreshBody and make it run for changes that concern only the body.
        platform::ReadTracker untracked;
        LearningPathController* c = controller_;
        switch (kind) {
        case BodyKind::loading: {
            auto* box = new QWidget(this);
            auto* l = new QVBoxLayout(box);
            l->addStretch(1);
            l->addWidget(new ProgressRing(36, 3), 0, Qt::AlignCenter);
            l->addStretch(1);
            next = box;
            break;
        }
        case BodyKind::error: {
            QPointer<LearningPathController> owner(c);
            LoadErrorState::Options o;
            o.retry = [owner] {
                if (owner) owner->load();
            };
            o.offline = LoadErrorState::deviceText();
            // Uses the recorded failure if there is one, otherwise wraps the message. The message
            // is present here, since this kind is chosen only when it is.
            const Failure failure = controller_->loadFailure.peek().value_or(UnknownFailure(*error));
            next = new LoadErrorState(failure, std::move(o), this);
            break;
        }
        case BodyKind::plan: next = new PlanBody(c, this); break;
        case BodyKind::picker: next = new PlanPicker(c, this); break;
        case BodyKind::none: break;
        }
    }
    kind_ = kind;
    // The old body may be the one whose button started this change, as with retry on the error
    // view, so it is deleted once control is back in the event loop.
    if (body_) body_->deleteLater();
    body_ = next;
    if (next) column_->addWidget(next, 1);
}

// --- PlanBody ------------------------------------------------------------------------------

PlanBody::PlanBody(LearningPathController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("planBody"));
    // The rail is first built for the width the body is going to have: its parent's.
    if (parent) resize(parent->size());
    rail_ = plainScrollArea(this, {.clearViewport = false});
    rail_->setObjectName(QStringLiteral("pathRail"));
    rail_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    railContent_ = new QWidget;
    railContent_->setObjectName(QStringLiteral("pathRailContent"));
    railContent_->setAutoFillBackground(false);
    rail_->viewport()->setAutoFillBackground(false);
    railColumn_ = new QVBoxLayout(railContent_);
    railColumn_->setSpacing(0);
    // The hero is built once and only refreshed by rebuildRail, whereas the contents of header_,
    // stages_ and footer_ are thrown away and made again each time.
    hero_ = new PlanHero(controller_, [this] { openPlans(); });
    railColumn_->addWidget(animated(hero_, 0));
    railColumn_->addSpacing(kHeroGap);
    header_ = new QWidget;
    new QVBoxLayout(header_);
    header_->layout()->setContentsMargins(0, 0, 0, 0);
    railColumn_->addWidget(header_);
    stages_ = new platform::ReorderableColumn;
    stages_->setObjectName(QStringLiteral("pathStages"));
    railColumn_->addWidget(stages_);
    footer_ = new QWidget;
    new QVBoxLayout(footer_);
    footer_->layout()->setContentsMargins(0, 0, 0, 0);
    footer_->layout()->setSpacing(0);
    railColumn_->addWidget(footer_);
    railColumn_->addStretch(1);
    rail_->setWidget(railContent_);
    new PullToRefresh(rail_, [c = controller_]() -> QCoro::Task<> {
        // The captured controller is used only before the await, so nothing here touches it after
        // a suspension.
        if (!c) co_return;
        QCoro::Task<> loading = c->load();
        co_await std::move(loading);
    });
    connect(stages_, &platform::ReorderableColumn::dragStarted, this, [] { Haptics::mediumImpact(); });
    connect(stages_, &platform::ReorderableColumn::reordered, this, [this](int from, int to) { onReorder(from, to); });
    connect(stages_, &platform::ReorderableColumn::longPressed, this, [this](int index) { onLongPress(index); });
    paneHolder_ = new QWidget(this);
    paneHolder_->setObjectName(QStringLiteral("pathPaneHolder"));
    new QVBoxLayout(paneHolder_);
    paneHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    // Layout and edit state must be set before the two observers below, because the rebuilds read
    // layout_ and relayout compares with both.
    layout_ = LearningPathLayout::resolve(width());
    edit_ = editControls();
    connect(&entryTicker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // Clamped so that a late tick lands exactly on 1, where applyEntry gives every slot its
        // resting state before the ticker stops.
        entry_ = std::min(1.0, double(ms) / kEntryMs);
        applyEntry();
        if (entry_ >= 1) entryTicker_.stop();
    });
    // The effects are kept so that relayout can run them by hand when the width, which the
    // controller knows nothing of, changes what they build.
    railEffect_ = platform::observe(this, [this] { rebuildRail(); });
    paneEffect_ = platform::observe(this, [this] { rebuildPane(); });
}

bool PlanBody::editControls() const { return LearningPathLayout::showsEditControls(hoverPointerAvailable(), width()); }

// Turns the progress of the whole run into that of one item. With 5 items, index 2 starts at 2 *
// 0.5 / 5 + 0.08 = 0.28 and ends at 0.68; at entry 0.48 it is halfway, which the curve eases to 1
// - 0.5^4 = 0.9375.
double PlanBody::slotValue(double entry, int index, int count) {
    const double n = std::clamp(count, 1, kEntryCountCap);
    const double start = std::min(kEntrySlotEndCap, std::max(0.0, index * kEntrySpread / n + kEntryLead));
    // Start is at most 0.85 and the end at most 1, so the division below is by no less than about
    // 0.15.
    const double end = std::min(1.0, start + kEntrySpan);
    const double t = std::clamp((entry - start) / (end - start), 0.0, 1.0);
    return platform::Curves::easeOutQuart.transform(t);
}

QWidget* PlanBody::animated(QWidget* item, int index) {
    // For an item that already exists: the parent offered is ignored, and setChild moves the item
    // into the slot.
    return animated(index, nullptr, [item](QWidget*) { return item; });
}

// Wraps an item in a slot and records it for applyEntry. The callback receives the slot so that it
// can build the item inside it. Once the run is over, new slots start at rest, so later rebuilds
// do not animate again.
QWidget* PlanBody::animated(int index, QWidget* parent, const std::function<QWidget*(QWidget*)>& make) {
    auto* slot = new EntrySlot(index, parent);
    entrySlots_.append(slot);
    slot->setValue(entry_ >= 1 ? 1 : slotValue(entry_, index, std::max(1, itemCount_)));
    slot->setChild(make(slot));
    return slot;
}

void PlanBody::applyEntry() {
    // A rail rebuild destroys old slots, which leaves null pointers in the list; they are dropped
    // before the cast below.
    entrySlots_.removeIf([](const QPointer<QWidget>& w) { return !w; });
    for (const QPointer<QWidget>& w : entrySlots_) {
        auto* slot = static_cast<EntrySlot*>(w.data());
        slot->setValue(entry_ >= 1 ? 1 : slotValue(entry_, slot->index(), std::max(1, itemCount_)));
    }
}

void PlanBody::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The entry plays once per body; hiding and showing it again does not restart it.
    if (entryStarted_) return;
    entryStarted_ = true;
    // After the first frame: reduced motion shows the end at once.
    QPointer<PlanBody> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        if (AppTheme::instance().reduceMotion.peek()) {
            self->entry_ = 1;
            self->applyEntry();
            return;
        }
        self->entryTicker_.start();
    }, Qt::QueuedConnection);
}

// Finds the key to show: the user's choice while it still exists, then the current block, then the
// remaining roots, then the first block, otherwise an empty string. A choice whose block has gone
// is passed over but not cleared, so it counts again if that block returns.
QString PlanBody::resolveSelection() const {
    if (!controller_) return {};
    const std::optional<PlanResolvedStructure> s = controller_->structure();
    if (!s) return {};
    const bool hasRemaining = s->remaining.has_value();
    if (selectedKey_) {
        if (*selectedKey_ == kRemainingKey && hasRemaining) return *selectedKey_;
        for (const PlanBlock& b : s->blocks)
            if (b.key() == *selectedKey_) return *selectedKey_;
    }
    if (const std::optional<PlanBlock> current = controller_->currentBlock()) return current->key();
    if (hasRemaining) return kRemainingKey;
    if (s->blocks.isEmpty()) return QString();
    return s->blocks.first().key();
}

void PlanBody::select(const QString& key) {
    Haptics::selectionClick();
    selectedKey_ = key;
    // Choosing a card also leaves the plans list, since the pane shows either the list or the
    // selection.
    showPlans_ = false;
    applySelection();
    rebuildPane();
}

void PlanBody::setShowPlans(bool on) {
    showPlans_ = on;
    applySelection();
    rebuildPane();
}

void PlanBody::openPlans() {
    // With two panes the plans open in the side pane; with one they open as a sheet over the
    // screen.
    if (layout_.twoPane) {
        Haptics::selectionClick();
        setShowPlans(true);
        return;
    }
    if (controller_) showPlansSheet(controller_);
}

// Collects the cards in rail order by going through slot and row. Items of another type are
// skipped.
QList<StageCard*> PlanBody::stageCards() const {
    QList<StageCard*> cards;
    for (int i = 0; i < stages_->count(); ++i)
        if (auto* row = qobject_cast<RailRow*>(unwrap(stages_->item(i))))
            if (auto* card = qobject_cast<StageCard*>(row->card())) cards.append(card);
    return cards;
}

RemainingRailCard* PlanBody::remainingCard() const { return remaining_; }
RemainingOffCard* PlanBody::remainingOffCard() const { return remainingOff_; }
CompletionCard* PlanBody::completionCard() const { return completion_; }
QLabel* PlanBody::reorderHint() const { return hint_; }

StageCard* PlanBody::stageCard(const QString& key) const {
    for (StageCard* c : stageCards())
        if (c->block().key() == key) return c;
    return nullptr;
}

// Moves the highlight on the existing cards without rebuilding the rail. With a single pane, or
// while the plans list is open, no card is highlighted.
void PlanBody::applySelection() {
    const QString key = layout_.twoPane && !showPlans_ ? resolveSelection() : QString();
    const bool shown = layout_.twoPane && !showPlans_;
    // The flag is tested as well as the key, so an empty key cannot match a card when nothing
    // should be selected.
    for (StageCard* c : stageCards()) c->setSelected(shown && c->block().key() == key);
    if (remaining_) remaining_->setSelected(shown && key == kRemainingKey);
}

// Qt holds back the resize event of a hidden widget until it is shown, so the resize in the
// constructor does not lead here before the rail and the pane exist.
void PlanBody::resizeEvent(QResizeEvent*) { relayout(); }

void PlanBody::relayout() {
    const LearningPathLayout next = LearningPathLayout::resolve(width());
    const bool paneChanged = next.twoPane != layout_.twoPane;
    const bool edit = editControls();
    const bool editChanged = edit != edit_;
    // Both fields are stored before any effect runs, because the rebuilds read layout_ and would
    // otherwise build for the old width.
    edit_ = edit;
    layout_ = next;
    const bool rtl = isRightToLeft();
    const int gutter = int(std::round(layout_.gutter));
    const int railW = int(std::round(layout_.railWidth));
    const int paneW = int(std::round(layout_.paneWidth));
    // The rail comes first in reading order: on the right in a right-to-left layout.
    const int railX = rtl ? width() - gutter - railW : gutter;
    // For a width of 1200, gutter 40, rail 500 and pane 620, right-to-left puts the rail at 1200 -
    // 40 - 500 = 660 and the pane at 40. Left-to-right puts them at 40 and 540.
    rail_->setGeometry(railX, 0, railW, height());
    paneHolder_->setVisible(layout_.twoPane);
    if (layout_.twoPane) paneHolder_->setGeometry(rtl ? railX - paneW : railX + railW, 0, paneW, height());
    const QMarginsF pad = WidthLimiter::scrollPadding(railW, QMarginsF(kRailSide, kRailTop, kRailSide, kRailBottom), kRailMaxWidth);
    railColumn_->setContentsMargins(int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom()));
    // The rail's taps read the layout when pressed: a change of panes only moves the selection.
    if (editChanged)
        railEffect_->run();
    else if (paneChanged)
        applySelection();
    if (paneChanged || editChanged) paneEffect_->run();
}

// Keeps the side pane in step with the selection, the plans switch and the edit state. It replaces
// the pane only if one of these has changed.
void PlanBody::rebuildPane() {
    if (!controller_) return;
    // The old pane may be the one whose tab or row was just pressed: it goes once that returns.
    const auto retire = [this] {
        if (!pane_) return;
        pane_->hide();
        // Taking the pane off its parent also takes it out of the holder's layout, so the new pane
        // does not share the space with the old one until deletion.
        pane_->setParent(nullptr);
        pane_->deleteLater();
        pane_ = nullptr;
    };
    if (!layout_.twoPane || !controller_->structure()) {
        retire();
        return;
    }
    const QString key = resolveSelection();
    const bool edit = editControls();
    // These three properties were stored when the pane was made. If all match, the pane stays,
    // along with whatever state it holds.
    if (pane_ && pane_->property("key").toString() == key && pane_->property("plans").toBool() == showPlans_ &&
        pane_->property("edit").toBool() == edit)
        return;
    // From here on only the pane is built, and what it reads should not make this effect run
    // again.
    platform::ReadTracker untracked;
    retire();
    QPointer<PlanBody> self(this);
    pane_ = new PlanSidePane(controller_, key, showPlans_, edit, [self](bool on) {
        if (self) self->setShowPlans(on);
    }, paneHolder_);
    pane_->setProperty("key", key);
    pane_->setProperty("plans", showPlans_);
    pane_->setProperty("edit", edit);
    paneHolder_->layout()->addWidget(pane_);
}

void PlanBody::onReorder(int from, int to) {
    Haptics::lightImpact();
    // The indices go to the controller as the column reported them; this method does not reorder
    // any cards itself.
    if (controller_) controller_->reorderBlocks(from, to);
}

// A long press on a platform plan offers an editable copy of the whole plan, so the index pressed
// is not needed. On a custom plan the same gesture serves dragging, and nothing happens here.
void PlanBody::onLongPress(int) {
    if (!controller_) return;
    const std::optional<LearningPlan> plan = controller_->plan();
    if (!plan || plan->isCustom()) return;
    Haptics::mediumImpact();
    controller_->offerEditableCopy();
}

// Builds the rail from the controller's state: completion card, stages, add row, remaining row and
// hint. The hero is kept; the rest is replaced, so pointers to earlier cards must not be held
// across a call.
void PlanBody::rebuildRail() {
    if (!controller_) return;
    LearningPathController* c = controller_;
    const std::optional<LearningPlan> plan = c->plan();
    const std::optional<PlanResolvedStructure> structure = c->structure();
    if (!plan || !structure) return;
    ++rebuilds_;
    const bool review = c->purpose == LearningPathPurpose::review;
    const bool custom = plan->isCustom();
    const bool twoPane = layout_.twoPane;
    const bool edit = editControls();
    const QList<PlanBlock>& blocks = structure->blocks;
    const int s = int(blocks.size());
    // Only a custom plan can be reordered, and a single stage has nowhere to go.
    const bool reorderable = custom && s >= 2;
    const bool hasRemaining = structure->remaining.has_value();
    // The count for the switched-off card, 0 when that card should not appear. It is non-zero only
    // if the remaining roots are left out and the controller allows them to be included.
    const qint64 offCount = !hasRemaining && c->canIncludeRemaining() ? structure->remainingRootsCount : 0;
    const bool remainingRow = hasRemaining || offCount > 0;
    // Stages plus the hero and the add row, plus one if either remaining row is shown: 5 stages
    // with a remaining row make 8. Slot indices follow the same order, with hero 0, stages 1 to s,
    // add row s + 1 and remaining row s + 2.
    itemCount_ = s + 2 + (remainingRow ? 1 : 0);
    const std::optional<PlanBlock> current = c->currentBlock();
    // Read with get() so that the rail is rebuilt when an update starts or ends, which is what
    // withdraws and restores the include and exclude actions below.
    const bool updatingRemaining = c->isUpdatingRemaining.get();
    const QString selected = twoPane && !showPlans_ ? resolveSelection() : QString();
    const bool showSelected = twoPane && !showPlans_;
    QPointer<PlanBody> self(this);

    hero_->refresh();
    // Everything below is made afresh.
    const int scroll = rail_->verticalScrollBar()->value();
    QLayoutItem* item;
    while ((item = header_->layout()->takeAt(0))) {
        // A spacing item has no widget, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    while ((item = footer_->layout()->takeAt(0))) {
        delete item->widget();
        delete item;
    }
    stages_->clear();

    if (c->isPlanComplete() && !review) {
        completion_ = new CompletionCard(c, [self] {
            if (self) self->openPlans();
        });
        header_->layout()->addWidget(completion_);
        static_cast<QVBoxLayout*>(header_->layout())->addSpacing(kCompletionGap);
    }

    bool seenCurrent = false;
    QList<QWidget*> rows;
    QList<std::pair<QWidget*, QWidget*>> handles;
    for (int i = 0; i < s; ++i) {
        const PlanBlock& b = blocks[i];
        const int learned = c->learnedInBlock(b);
        // A block without roots is not done: the first test stops 0 learned of 0 from counting as
        // complete.
        const bool done = b.effectiveRootsCount >= 1 && learned >= b.effectiveRootsCount;
        // The position is compared too, so another block with the same key is not marked current.
        const bool isCurrent = current && current->key() == b.key() && current->position == b.position;
        const RailLink above = i == 0 ? RailLink::none : (!seenCurrent ? RailLink::filled : RailLink::idle);
        const RailLink below = done && !isCurrent && !seenCurrent ? RailLink::filled : RailLink::idle;
        if (isCurrent) seenCurrent = true;
        // Done wins over current for the style, while the size depends on current alone, so a
        // finished current stage shows a check in the larger gem.
        const RailGemStyle style = done ? RailGemStyle::done : isCurrent ? RailGemStyle::current : RailGemStyle::todo;
        auto* gem = new RailGem(style, isCurrent ? kGemCurrent : kGemOther,
                                done ? RailGemChild::check() : RailGemChild::number(int(b.position)));
        StageCard::Input in;
        in.block = b;
        in.learned = learned;
        in.current = isCurrent;
        in.done = done;
        in.review = review;
        in.selected = showSelected && b.key() == selected;
        const QString key = b.key();
        // The handlers outlive this call and the local structure that b refers to, so they hold
        // copies of the block and its key.
        const PlanBlock block = b;
        in.onStart = [c = QPointer<LearningPathController>(c), block] {
            Haptics::selectionClick();
            if (c) c->startBlock(block);
        };
        in.onTap = [self, key, start = in.onStart] {
            if (!self) return;
            // With two panes a tap selects the stage for the side pane; with one it starts the
            // stage directly.
            if (self->layout_.twoPane)
                self->select(key);
            else
                start();
        };
        StageControls* controls = edit ? new StageControls(c, b, i, s, custom) : nullptr;
        in.controls = controls;
        auto* card = new StageCard(in);
        // Made inside the column: each later reparenting would restyle the whole row again.
        QWidget* slot = animated(i + 1, stages_, [&](QWidget* parent) {
            auto* row = new RailRow(gem, card, above, below, kRowGap, parent);
            row->setObjectName(kStageKeyPrefix + key);
            return row;
        });
        slot->setObjectName(kStageKeyPrefix + key);
        rows << slot;
        // Handles are gathered here and attached after addItems, once the slots are items of the
        // column.
        if (reorderable && controls && controls->handle()) handles.append(std::pair<QWidget*, QWidget*>(slot, controls->handle()));
    }
    stages_->addItems(rows);
    for (const auto& [slot, handle] : handles) stages_->setDragHandle(slot, handle);
    // If the plan cannot be reordered, dragging is turned off for the column and for each item.
    stages_->setLongPressDrag(reorderable);
    for (int i = 0; i < stages_->count(); ++i) stages_->setItemMovable(stages_->item(i), reorderable);

    // The add row.
    {
        auto* gem = new RailGem(RailGemStyle::add, kGemOther, RailGemChild::plus());
        // A platform plan offers its editable copy first; the picker then opens on the copy.
        auto onAdd = [c = QPointer<LearningPathController>(c)] {
            Haptics::selectionClick();
            if (c) c->openAddStagePicker();
        };
        auto* card = new RailAddCard(QStringLiteral("أضف مرحلة"), QStringLiteral("السور · الأجزاء · التكرار · الجذور المميزة"), onAdd);
        // The line ends at this row unless an included remaining row follows. The switched-off
        // card is drawn without a link, so it does not extend the line.
        auto* row = new RailRow(gem, card, s == 0 ? RailLink::none : RailLink::idle,
                                hasRemaining ? RailLink::idle : RailLink::none, kRowGap);
        row->setObjectName(QStringLiteral("pathAddRow"));
        addRow_ = row;
        footer_->layout()->addWidget(animated(row, s + 1));
    }
    // Both cards went with the old footer contents, and at most one of them is made again below.
    remaining_ = nullptr;
    remainingOff_ = nullptr;
    if (hasRemaining) {
        auto* gem = new RailGem(RailGemStyle::gold, kGemOther, RailGemChild::star());
        std::function<void()> onTap = [self, c = QPointer<LearningPathController>(c)] {
            if (!self) return;
            if (self->layout_.twoPane) {
                self->select(kRemainingKey);
                return;
            }
            Haptics::selectionClick();
            if (c) c->startRemaining();
        };
        std::function<void()> onExclude;
        // The action stays empty while an update is running, so this rebuild hands the card no
        // handler that could send a second change.
        if (!updatingRemaining)
            onExclude = [c = QPointer<LearningPathController>(c)] {
                Haptics::selectionClick();
                if (c) c->setIncludeRemaining(false);
            };
        remaining_ = new RemainingRailCard(c->learnedInRemaining(), structure->remaining->effectiveRootsCount, onTap,
                                           showSelected && selected == kRemainingKey, c->canExcludeRemaining(), onExclude);
        auto* row = new RailRow(gem, remaining_, RailLink::idle, RailLink::none, kRemainingGap);
        row->setObjectName(QStringLiteral("pathRemainingRow"));
        footer_->layout()->addWidget(animated(row, s + 2));
    } else if (offCount > 0) {
        auto* gem = new RailGem(RailGemStyle::todo, kGemOther, RailGemChild::star());
        std::function<void()> onInclude;
        if (!updatingRemaining)
            onInclude = [c = QPointer<LearningPathController>(c)] {
                Haptics::selectionClick();
                if (c) c->setIncludeRemaining(true);
            };
        remainingOff_ = new RemainingOffCard(offCount, onInclude);
        auto* row = new RailRow(gem, remainingOff_, RailLink::none, RailLink::none, kRemainingGap);
        row->setObjectName(QStringLiteral("pathRemainingOffRow"));
        footer_->layout()->addWidget(animated(row, s + 2));
    }
    // The old label was deleted with the footer, so the pointer is cleared even when no new hint
    // is made.
    hint_ = nullptr;
    if (reorderable) {
        // The handle is mentioned only when edit controls, and so handles, are on the cards.
        hint_ = new QLabel(edit ? QStringLiteral("اسحب المقبض أو اضغط مطولاً على بطاقة لإعادة الترتيب")
                                : QStringLiteral("اضغط مطولاً على بطاقة واسحبها لإعادة الترتيب"));
        hint_->setObjectName(QStringLiteral("pathReorderHint"));
        hint_->setAlignment(Qt::AlignCenter);
        hint_->setWordWrap(true);
        hint_->setFont(pathFont(this, kHintSize, 400));
        setTextTone(hint_, TextTone::outlineVariant);
        static_cast<QVBoxLayout*>(footer_->layout())->addSpacing(kHintTop);
        footer_->layout()->addWidget(hint_);
    }
    // itemCount_ may have changed, which shifts the start of every slot, including the hero's,
    // made in the constructor before any count was known.
    applyEntry();
    // Queued because the scroll bar only gets its new range once the rebuilt contents are laid
    // out; set now, the value could be clamped to the old or an empty range. A rail that has
    // become shorter ends at its new maximum.
    QMetaObject::invokeMethod(rail_, [rail = QPointer<QScrollArea>(rail_), scroll] {
        if (rail) rail->verticalScrollBar()->setValue(scroll);
    }, Qt::QueuedConnection);
}

}  // namespace app
