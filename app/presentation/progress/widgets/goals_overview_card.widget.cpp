/*
 * Shows the learner's current stage in the active learning plan, or an invitation to choose a plan
 * when no stage is open. Changes to the plan, its structure, its block roots or the learning
 * progress all lead to recompute(), which derives stage_, done_ and completed_ and picks the page
 * of the stack. GoalsStageView keeps no copy of these values and reads them back from the card, so
 * they must be set before the view is refreshed. The first show starts warmUp(), whose results
 * return through the same subscriptions.
 */
#include "app/presentation/progress/widgets/goals_overview_card.widget.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/progress/progress_links.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/infrastructure/widgets/wrapped_label.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The card.
constexpr int kInset = 13;
const QColor kLink = QColor::fromRgba(0xFF4363D8);
const QColor kCoral = QColor::fromRgba(0xFFF25D5A);
// The stage view.
constexpr int kHeaderHeight = 22;
constexpr int kStageGap = 4;
constexpr int kChipSize = 26;
constexpr int kChipGap = 9;
constexpr int kTitleHeight = 18;
constexpr int kBarGap = 4;
constexpr double kBarHeight = 4;
constexpr double kBarRadius = 4;
constexpr double kTrackOpacity = 0.12;
// The empty state.
constexpr int kEmptyIconGap = 8;
constexpr int kEmptyTextGap = 8;
constexpr int kEmptyButtonGap = 14;
constexpr int kEmptyIconSize = 20;
constexpr int kButtonIcon = 18;
constexpr int kButtonIconGap = 6;

// An invisible left-to-right mark, put before the count so that it starts left to right within
// right-to-left text.
const QString kLrm = QStringLiteral("\u200E");

}  // namespace

// The header row, the stage row with its bar, and the count; a tap anywhere opens the plans.
class GoalsStageView : public TapWidget {
public:
    explicit GoalsStageView(GoalsOverviewCard* card) : TapWidget(card), card_(card) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        fill_ = new AnimatedFill(
            [](QPainter& p, const QRectF& r, double t) {
                const double w = r.width() * t;
                if (w <= 0) return;
                p.setPen(Qt::NoPen);
                // The gradient is built over the whole bar and not just the filled part, so its
                // colours stay in place while the fill grows.
                p.setBrush(Jewel::blue().barGradient(r));
                // Drawn from the start edge: the fill widget is mirrored by the layout direction.
                const QRectF fill = p.layoutDirection() == Qt::RightToLeft ? QRectF(r.right() - w, r.top(), w, r.height())
                                                                           : QRectF(r.left(), r.top(), w, r.height());
                p.drawRoundedRect(fill, kBarRadius, kBarRadius);
            },
            this);
        // Its texts are painted: one button that opens the plans, named by the heading, the
        // stage and how many of its roots are learned.
        platform::declareSemantics(this, platform::Semantics::button([] { openNamedRoute(kLearningPathRoute); }, [this] {
            // Without a stage the name is the heading alone. The numbers are read from the card,
            // the same source the painted texts use.
            QString name = QStringLiteral("رحلتك في التعلّم");
            if (const auto& stage = card_->stage())
                name += QStringLiteral("، المرحلة %1: %2، %3 من %4")
                            .arg(stage->position)
                            .arg(stage->title)
                            .arg(card_->done())
                            .arg(stage->effectiveRootsCount);
            return name;
        }));
    }
    // Chip (26 + 8) and title with bar (18 + 4 + 4 + 8) both come to 34, so the view is 22 + 4 +
    // 34 = 60 high. The 8 leaves 4 above and 4 below the row.
    QSize sizeHint() const override { return {320, kHeaderHeight + kStageGap + std::max(kChipSize + 8, kTitleHeight + kBarGap + int(kBarHeight) + 8)}; }
    AnimatedFill* fill() const { return fill_; }
    // The bar's length depends on the count's text as well as on the widget's width, so
    // recompute() calls this too.
    void layoutFill() {
        const QRectF bar = barRect();
        fill_->setGeometry(bar.toAlignedRect());
    }
    // The room between the chip and the count, mirrored by hand. At a width of 320 with a count 30
    // wide, the bar is 320 - 41 - 9 - 30 = 240 long, starting at 41 from the left, or at 39 when
    // the layout runs right to left. Painting and the fill both use this rectangle, which keeps
    // track and fill aligned.
    QRectF barRect() const {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double countW = countWidth();
        const double x0 = kChipSize + 6 + kChipGap;
        const double w = width() - x0 - kChipGap - countW;
        const double y = kHeaderHeight + kStageGap + 4 + kTitleHeight + kBarGap;
        return QRectF(rtl ? countW + kChipGap : x0, y, w, kBarHeight);
    }

protected:
    double countWidth() const {
        // Must be the font that paintEvent() draws the count with, or the bar would run into the
        // text or stop short of it.
        QFontMetricsF fm(AppTheme::of(this).textTheme.labelLarge.withWeight(800).font());
        return fm.horizontalAdvance(card_->countText()) + 2;
    }
    void resizeEvent(QResizeEvent*) override { layoutFill(); }
    void paintEvent(QPaintEvent*) override {
        // Everything below reads the stage, which is absent while the empty page is shown.
        if (!card_->stage()) return;
        const ThemeData& theme = AppTheme::of(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The painter does not mirror coordinates, so each element picks its side from the layout
        // direction.
        const auto start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const auto end = rtl ? Qt::AlignLeft : Qt::AlignRight;
        const QColor primary = theme.colorScheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        if (keyFocused()) {
            // Reached by the keyboard: tinted as a pressed card is.
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(primary, 0.06));
            p.drawRoundedRect(QRectF(rect()), kBarRadius * 2, kBarRadius * 2);
        }
        // "رحلتك في التعلّم" and the link "كل المراحل" with a forward chevron.
        p.setFont(theme.textTheme.labelLarge.withWeight(800).font());
        p.setPen(theme.colorScheme.onSurface);
        drawCardText(p, QRectF(0, 0, w, kHeaderHeight), Qt::AlignVCenter | start, QStringLiteral("رحلتك في التعلّم"), layoutDirection());
        p.setFont(theme.textTheme.labelSmall.withWeight(700).font());
        const QString link = QStringLiteral("كل المراحل");
        // Measured with the font set just above. The link ends 2 before the chevron: from left to
        // right the chevron takes the last 12 and the link ends at w - 14; from right to left the
        // link starts at 14.
        const double linkW = QFontMetricsF(p.font()).horizontalAdvance(link);
        const double chevron = 12;
        p.setPen(kLink);
        drawCardText(p, QRectF(rtl ? chevron + 2 : w - chevron - 2 - linkW, 0, linkW, kHeaderHeight), Qt::AlignCenter, link, layoutDirection());
        platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), kLink,
                                 QRectF(rtl ? 0 : w - chevron, (kHeaderHeight - chevron) / 2.0, chevron, chevron));
        // The stage row.
        const double top = kHeaderHeight + kStageGap + 4;
        const Jewel blue = Jewel::blue();
        const QRectF chip(rtl ? w - kChipSize - 3 : 3, top, kChipSize, kChipSize);
        // Painted before the chip so that the shadow lies beneath it.
        paintSoftShadow(p, chip, 0.3 * kChipSize, withAlpha(blue.base, 0.35), 3, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(blue.gradient(chip));
        p.drawRoundedRect(chip, 0.3 * kChipSize, 0.3 * kChipSize);
        p.setPen(Qt::white);
        p.setFont(theme.textTheme.labelLarge.withWeight(800).font());
        drawCardText(p, chip, Qt::AlignCenter, QString::number(card_->stage()->position), layoutDirection());
        const QRectF bar = barRect();
        p.setFont(theme.textTheme.labelMedium.withWeight(700).font());
        p.setPen(theme.colorScheme.onSurface);
        // The title shares the bar's left edge and width, and is shortened with an ellipsis so
        // that it cannot reach the count.
        drawCardText(p, QRectF(bar.left(), top, bar.width(), kTitleHeight), Qt::AlignVCenter | start,
                   p.fontMetrics().elidedText(card_->stage()->title, Qt::ElideRight, int(bar.width())), layoutDirection());
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, kTrackOpacity));
        // Only the pale track is painted here. The fill is a child widget on the same rectangle,
        // and Qt paints children after their parent.
        p.drawRoundedRect(bar, kBarRadius, kBarRadius);
        p.setFont(theme.textTheme.labelLarge.withWeight(800).font());
        p.setPen(primary);
        // Spans the full width and relies on the alignment; barRect() has already kept this end
        // free for the count.
        drawCardText(p, QRectF(0, top, w, kChipSize), Qt::AlignVCenter | end, card_->countText(), layoutDirection());
    }
    void tapped() override { openNamedRoute(kLearningPathRoute); }

private:
    GoalsOverviewCard* card_;
    AnimatedFill* fill_;
};

GoalsOverviewCard::GoalsOverviewCard(QWidget* parent) : JewelCard(Jewel::blue(), nullptr, QMargins(kInset, kInset, kInset, kInset), parent) {
    stack_ = new QStackedWidget(this);
    layout()->addWidget(stack_);
    stageView_ = new GoalsStageView(this);
    stack_->addWidget(stageView_);

    emptyView_ = new QWidget(this);
    auto* column = cardColumn(emptyView_, {0, 4, 0, 4}, 0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(kEmptyIconGap);
    titleRow->addStretch();
    emptyTitle_ = new QLabel(emptyView_);
    emptyTitle_->setProperty("tone", "onSurface");
    QFont titleFont = emptyTitle_->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    emptyTitle_->setFont(titleFont);
    titleRow->addWidget(emptyTitle_);
    titleRow->addWidget(new platform::SvgIconView(appIconPath(QStringLiteral("target-arrow")), kCoral, kEmptyIconSize, emptyView_));
    titleRow->addStretch();
    column->addLayout(titleRow);
    column->addSpacing(kEmptyTextGap);
    emptyText_ = new WrappedLabel(emptyView_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setProperty("tone", "onSurfaceVariant");
    QFont small = emptyText_->font();
    small.setPixelSize(12);
    emptyText_->setFont(small);
    column->addWidget(emptyText_);
    column->addSpacing(kEmptyButtonGap);
    button_ = new QPushButton(emptyView_);
    button_->setProperty("shape", "soft");
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, [] { openPlanLearning(); });
    column->addWidget(button_, 0, Qt::AlignHCenter);
    stack_->addWidget(emptyView_);

    auto* paths = platform::tryFind<LearningPathService>();
    auto* learning = platform::tryFind<LearningService>();
    // Without the path service there is nothing to follow, and recompute() settles on the empty
    // page.
    if (paths) {
        const LearningPathState& learn = paths->state(LearningPathPurpose::learn);
        platform::ever(learn.activePlan, this, [this] { recompute(); });
        platform::ever(learn.activeStructure, this, [this] { recompute(); });
        platform::ever(learn.blockRoots, this, [this] { recompute(); });
    }
    if (learning) platform::ever(learning->progress, this, [this] { recompute(); });
    // Both pages and their labels must exist by now, as recompute() writes to whichever one it
    // shows.
    recompute();
    // The icon is a picture painted in a theme colour, so it does not follow a theme change unless
    // it is drawn again.
    onThemeChanged(this, [this] { applyButtonIcon(); });
    applyButtonIcon();
}

void GoalsOverviewCard::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange) applyButtonIcon();  // the gap faces the label
}

void GoalsOverviewCard::applyButtonIcon() {
    // The button's style draws its icon flush against the label: the picture carries the gap
    // on the side that faces the label.
    const QSize icon(kButtonIcon, kButtonIcon);
    const qreal dpr = devicePixelRatioF();
    // Allocated in device pixels: at a ratio of 2 the 24 by 18 picture takes 48 by 36. Setting the
    // ratio lets the painter below work in logical units.
    QPixmap spaced(QSize(kButtonIcon + kButtonIconGap, kButtonIcon) * dpr);
    spaced.setDevicePixelRatio(dpr);
    spaced.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the pixmap is handed to the button.
        QPainter p(&spaced);
        const QIcon route = platform::SvgIcon::icon(appIconPath(QStringLiteral("route")), AppTheme::of(this).colorScheme.onPrimary, icon);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // From right to left the label stands to the left of the icon, so the icon moves 6 to the
        // right and the gap comes first.
        p.drawPixmap(QPoint(rtl ? kButtonIconGap : 0, 0), route.pixmap(icon, dpr));
    }
    // The size includes the gap; with 18 by 18 the icon would be scaled down to fit.
    button_->setIconSize(QSize(kButtonIcon + kButtonIconGap, kButtonIcon));
    button_->setIcon(QIcon(spaced));
}

// The roots whose level counts as learned, each once however many entries it has. Progress that
// has not been loaded gives an empty set, the same as nothing learned.
QSet<QString> GoalsOverviewCard::learnedRoots() const {
    QSet<QString> learned;
    auto* learning = platform::tryFind<LearningService>();
    if (!learning || !learning->progress.peek()) return learned;
    for (const ProgressLevel& entry : *learning->progress.peek())
        if (entry.root && !entry.root->isEmpty() && isLearnedProgressLevel(entry.level)) learned.insert(*entry.root);
    return learned;
}

// The single place where the card's state changes. It starts from the services' current values
// each time, so it can be called at any moment and in any order of updates.
void GoalsOverviewCard::recompute() {
    auto* paths = platform::tryFind<LearningPathService>();
    const QSet<QString> learned = learnedRoots();
    const LearningPathState* learn = paths ? &paths->state(LearningPathPurpose::learn) : nullptr;
    // A stage needs the plan's structure. Until that is there the card shows the empty page, even
    // with a plan already active.
    stage_ = learn && learn->activeStructure.peek() ? paths->firstOpenBlock(learned) : std::nullopt;
    done_ = stage_ ? paths->learnedInBlock(*stage_, learned) : 0;
    // Also true while a stage is still open. The empty page's texts read it, and there a plan with
    // its structure but no open stage means that all stages are done.
    completed_ = learn && learn->activePlan.peek() && learn->activeStructure.peek();
    if (stage_) {
        setWatermark(QStringLiteral("route"));
        stack_->setCurrentWidget(stageView_);
        stageView_->fill()->setValue(fraction());
        // A count growing from 9/12 to 10/12 widens its text and shortens the bar, so the fill is
        // placed again without waiting for a resize.
        stageView_->layoutFill();
        stageView_->update();
    } else {
        setWatermark(QString());
        emptyTitle_->setText(emptyTitle());
        emptyText_->setText(emptyText());
        button_->setText(emptyButtonText());
        stack_->setCurrentWidget(emptyView_);
    }
    // A stacked widget asks for the room of its largest page, so its height is tied to the page on
    // show; otherwise the shorter page would leave a gap beneath it.
    stack_->setFixedHeight(stack_->currentWidget()->sizeHint().height());
    updateGeometry();
}

double GoalsOverviewCard::fraction() const {
    // A stage without roots gives 0 instead of a division by zero. With 3 of 12 learned the result
    // is 0.25.
    if (!stage_ || stage_->effectiveRootsCount < 1) return 0;
    return double(done_) / double(stage_->effectiveRootsCount);
}

QString GoalsOverviewCard::countText() const {
    if (!stage_) return {};
    return kLrm + QString::number(done_) + QStringLiteral("/") + QString::number(stage_->effectiveRootsCount);
}

QString GoalsOverviewCard::emptyTitle() const {
    return completed_ ? QStringLiteral("أتممت كل مراحل رحلتك") : QStringLiteral("ابدأ رحلتك في التعلّم");
}

QString GoalsOverviewCard::emptyText() const {
    return completed_ ? QStringLiteral("ما شاء الله. اختر خطة جديدة لتواصل رحلتك في التعلم.")
                      : QStringLiteral("اختر خطة تعلّم لتتابع مراحلها هنا خطوة بخطوة.");
}

QString GoalsOverviewCard::emptyButtonText() const {
    return completed_ ? QStringLiteral("اختر خطة") : QStringLiteral("ابدأ الآن");
}

// GoalsStageView is defined only in this file, so the accessors that need its full type live here.
AnimatedFill* GoalsOverviewCard::stageFill() const { return stageView_->fill(); }
QWidget* GoalsOverviewCard::stageView() const { return stageView_; }

void GoalsOverviewCard::showEvent(QShowEvent* e) {
    JewelCard::showEvent(e);
    if (warmed_) return;
    // Set before the work is queued, so a card warms up once, whatever comes of it.
    warmed_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { warmUp(); });
}

// Touches no member of the card after a wait, so the card may be destroyed meanwhile; the shared
// pointer keeps the service alive through both steps. A learner who is not logged in loads
// nothing.
QCoro::Task<> GoalsOverviewCard::warmUp() {
    auto* auth = platform::tryFind<AuthService>();
    auto& r = platform::Registry::instance();
    if (!auth || !auth->isLoggedIn.peek() || !r.isRegistered<LearningPathService>()) co_return;
    std::shared_ptr<LearningPathService> paths = r.findShared<LearningPathService>();
    // Plans that are already there, perhaps loaded by another screen, are not fetched again.
    if (!paths->state(LearningPathPurpose::learn).myPlans.peek()) {
        auto loading = paths->loadMyPlans();
        co_await std::move(loading);
    }
    // Runs once the plans have been dealt with. Nothing is returned to the card: a new structure
    // reaches it through the activeStructure subscription.
    auto ensuring = paths->ensureActiveStructure();
    co_await std::move(ensuring);
}

}  // namespace app
