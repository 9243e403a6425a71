/*
 * Shows the easy roots as pages of cards to tick off, and saves the ticked ones as learned. The
 * screen picks one content at a time (a spinner, a failure with a retry, a closing message or the
 * pager) from the controller's loading, loadFailed and roots. The pager measures its page area,
 * derives a geometry from it and builds pages of fixed size cards for exactly that size. Cards and
 * toolbars write only to the controller; its change signals then bring cards, toolbars, done bar
 * and counter up to date. A successful save removes the route and reports the count.
 */
#include "app/presentation/quick_learning/quick_learning.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/quick_learning/controllers/quick_learning.controller.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/page_view.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The app bar.
constexpr int kCounterEdge = 16;
// The hint strip and the done bar.
constexpr int kStripMaxWidth = 600;
constexpr int kHintRadius = 12;
constexpr int kHintIcon = 18;
// A page.
constexpr int kPageSide = 16;
// The toolbar height, the spaces above and below the grid, the gap and the page side repeat the
// values that FamiliarPageGeometry::of subtracts in its own file. Both sets have to change
// together: with a toolbar of 60 here, the rows worked out for 40 would stand 20 pixels too tall
// for the page.
constexpr int kToolbarHeight = 40;
constexpr int kQuickLearningAboveGrid = 10;
constexpr int kQuickLearningBelowGrid = 12;
constexpr int kGridGap = 16;
constexpr double kTurnButtonsFrom = 600;
// The turn button.
constexpr int kTurnButtonSize = 36;
constexpr double kDisabledIconOpacity = 0.35;
// A root card.
constexpr int kCardRadius = 12;
constexpr qint64 kCardFillMs = 200;
constexpr int kLearnedCheck = 16;
constexpr int kSelectedCheck = 20;
constexpr double kWatermarkOpacity = 0.08;
// The done bar.
constexpr int kDoneSide = 16;
constexpr int kDoneAbove = 8;
constexpr int kDoneRadius = 12;
constexpr int kDonePadding = 14;
constexpr int kDoneSpinner = 20;

QString arabic(qint64 n) { return AppUtils::toArabicNumbers(n); }

// One root, painted by hand. The card holds no selected or learned flag of its own: it asks the
// controller by key at each paint, and fill_ is only the animated position of the background
// between those states. It has to be told through refresh() when the controller's sets change.
class RootCard : public QWidget {
public:
    RootCard(std::shared_ptr<QuickLearningController> controller, RootSearchResult root)
        : controller_(std::move(controller)), root_(std::move(root)), key_(QuickLearningController::keyOf(root_)) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(key_);
        fill_ = target();
        onThemeChanged(this);
    }
    // Starts from the current fill_ and not from the previous state's number, so a card toggled
    // again halfway through, say at 0.4, turns back from 0.4 without a jump. When the fill is
    // already at its target a plain repaint is enough.
    void refresh() {
        const double to = target();
        if (to == fill_) return update();
        runner_.run(platform::Tween{fill_, to, kCardFillMs, platform::Curves::easeOut}, [this](double v) {
            fill_ = v;
            update();
        });
    }
    const QString& key() const { return key_; }

protected:
    // 0 plain, 1 selected, 2 learned: the fill blends between them.
    double target() const {
        // Learned is tested before selected because a key is in both sets for a moment while a
        // save is being published.
        if (controller_->isLearned(key_)) return 2;
        return controller_->isSelected(key_) ? 1 : 0;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the card cancels the tap, so a press can be taken back by dragging off
        // it.
        if (!rect().contains(e->position().toPoint())) return;
        controller_->toggleSelect(key_);  // a learned card ignores it
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const AppColors& c = t.appColors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool learned = controller_->isLearned(key_);
        const bool selected = !learned && controller_->isSelected(key_);
        const QColor plain = c.surfaceSoft, sel = c.successSurface, done = c.hairline;
        // Two blends joined at 1: a fill of 0.5 is halfway from plain to selected, and 1.25 is a
        // quarter of the way from selected to learned. A card that goes straight from 0 to 2
        // therefore passes through the selected colour.
        QColor fill = fill_ <= 1 ? lerpColor(plain, sel, fill_) : lerpColor(sel, done, fill_ - 1);
        if (learned && fill_ >= 2) fill = done;
        // The half pixel inset keeps the outline of a selected card from being cut in half at the
        // widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(selected ? QPen(c.success, 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The watermark: the occurrence count in the top left corner.
        QFont wf = t.font();
        // The number grows with the card, 147 high giving 49 pixels, but never falls below 18 on a
        // low one.
        wf.setPixelSize(std::max(18, height() / 3));
        wf.setWeight(QFont::Black);
        p.setFont(wf);
        p.setOpacity(kWatermarkOpacity);
        p.setPen(t.colorScheme.onSurface);
        const QString count = QString::number(root_.occurrencesCount.value_or(0));
        const QFontMetricsF wm(wf);
        drawPageText(p, QRectF(10, 4, width() / 2.0, wm.height()), Qt::AlignLeft | Qt::AlignTop, count, layoutDirection());
        QFont small = t.font();
        small.setPixelSize(11);
        p.setFont(small);
        drawPageText(p, QRectF(10, 4 + wm.height() - 4, width() / 2.0, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("تكرار"), layoutDirection());
        p.setOpacity(1);
        // The badge at the top start.
        const double startX = rtl ? width() - 10 : 10;
        if (learned) {
            QFont bf = t.font();
            bf.setPixelSize(11);
            bf.setWeight(QFont::DemiBold);
            p.setFont(bf);
            const QString text = QStringLiteral("مُتعلَّم");
            const double tw = QFontMetricsF(bf).horizontalAdvance(text);
            // Laid out from the start edge inwards. On a card 200 wide, right to left, startX is
            // 190, the icon covers 174 to 190 and the text ends near 170; left to right the icon
            // covers 10 to 26 and the text starts at 30.
            const QRectF icon(rtl ? startX - kLearnedCheck : startX, 10, kLearnedCheck, kLearnedCheck);
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("circle-check")), c.textMuted, icon);
            p.setPen(c.textMuted);
            drawPageText(p, QRectF(rtl ? icon.left() - 4 - tw : icon.right() + 4, 8, tw + 2, 20), Qt::AlignVCenter, text, layoutDirection());
        } else if (selected) {
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("circle-check")), c.success,
                                     QRectF(rtl ? startX - kSelectedCheck : startX, 10, kSelectedCheck, kSelectedCheck));
        }
        // The root's letters and the word, at the bottom start.
        QFont lf = t.font();
        lf.setPixelSize(12);
        p.setFont(lf);
        p.setPen(c.textMuted);
        const QString letters = AppUtils::splitRootLetters(root_.root);
        // The first form supplies the big word; without forms, or with a blank first one, the root
        // itself is shown so the card isn't left without a word.
        const QString word = root_.formList.isEmpty() || root_.formList.first().root.trimmed().isEmpty()
                                 ? root_.root.value_or(QString())
                                 : root_.formList.first().root;
        QFont big = t.font();
        // A quarter of the card's height within 18 to 30: a card 92 high gets 23, one 147 high is
        // held at 30.
        big.setPixelSize(std::clamp(height() / 4, 18, 30));
        big.setWeight(QFont::Bold);
        const QFontMetricsF bm(big);
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft);
        // Both lines are placed upwards from the bottom edge: the word ends 12 above it, and the
        // letters take 16 pixels that end 4 above the word. A larger word font thus pushes the
        // letters up instead of running into them.
        const QRectF wordRect(12, height() - 12 - bm.height(), width() - 24, bm.height());
        const QRectF lettersRect(12, wordRect.top() - 4 - 16, width() - 24, 16);
        drawPageText(p, lettersRect, side | Qt::AlignVCenter, letters, layoutDirection());
        p.setFont(big);
        p.setPen(learned ? c.textMuted : selected ? c.success : t.colorScheme.onSurface);
        drawPageText(p, wordRect, side | Qt::AlignVCenter, bm.elidedText(word, Qt::ElideRight, wordRect.width()), layoutDirection());
    }

private:
    std::shared_ptr<QuickLearningController> controller_;
    RootSearchResult root_;
    QString key_;
    double fill_ = 0;
    platform::TweenRunner runner_{this};
};

KitButton* turnButton(const QString& label, const QString& icon) {
    KitButton::Style style = KitButton::iconCircle([](const ThemeData& t) { return t.colorScheme.onSurface; }, kTurnButtonSize, 20, 0.06);
    // Wraps the look that iconCircle made, changing only the opacity of its ink, so a disabled
    // button at the first or last page is dimmed while its colours still come from the theme. The
    // capture copies the old look before the assignment replaces it; calling style.look from
    // inside the new one would not reach the original.
    style.look = [circle = style.look](const ThemeData& t, const KitButton::State& s) {
        KitButton::Look look = circle(t, s);
        look.inkOpacity = s.enabled ? 1 : kDisabledIconOpacity;
        return look;
    };
    // A click must not take the focus from the pager, or its arrow, Home and End keys would stop
    // working after the first turn.
    style.focus = Qt::NoFocus;
    auto* button = new KitButton(std::move(style), {}, icon);
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

// One page: its toolbar and its grid.
class FamiliarPage : public QWidget {
public:
    FamiliarPage(std::shared_ptr<QuickLearningController> c, FamiliarPager* pager, int page, FamiliarPageGeometry g, QSize size)
        : controller_(std::move(c)), page_(page), perPage_(g.perPage) {
        const ThemeData& t = AppTheme::of(nullptr);
        auto* col = cardColumn(this, {kPageSide, 0, kPageSide, kQuickLearningBelowGrid}, kQuickLearningAboveGrid);
        auto* bar = new QWidget;
        bar->setFixedHeight(kToolbarHeight);
        auto* row = cardRow(bar, {0, 0, 0, 0}, 6);
        const int count = controller_->pageCount(perPage_);
        label_ = textLabel(QStringLiteral("الصفحة ") + arabic(page + 1) + QStringLiteral(" من ") + arabic(count),
                           t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false);
        // Below this width the buttons are not created at all: prev_ and next_ stay null, and
        // hasTurnButtons() reads exactly that.
        if (size.width() >= kTurnButtonsFrom) {
            // Back points right, forward points left, as the pages turn in a right-to-left layout.
            prev_ = turnButton(QStringLiteral("الصفحة السابقة"), QStringLiteral("chevron-right"));
            prev_->setEnabled(page > 0);
            QObject::connect(prev_, &QAbstractButton::clicked, pager, [pager] { pager->previousPage(); });
            next_ = turnButton(QStringLiteral("الصفحة التالية"), QStringLiteral("chevron-left"));
            next_->setEnabled(page < count - 1);
            QObject::connect(next_, &QAbstractButton::clicked, pager, [pager] { pager->nextPage(); });
            row->addWidget(prev_);
            row->addWidget(label_);
            row->addWidget(next_);
        } else {
            row->addWidget(label_);
        }
        row->addStretch(1);
        select_ = new QPushButton;
        select_->setObjectName(QStringLiteral("quickSelectPage"));
        select_->setProperty("variant", "text");
        // Tab reaches it; a click leaves the focus on the pages and their keys.
        select_->setFocusPolicy(Qt::TabFocus);
        QObject::connect(select_, &QPushButton::clicked, this, [this] { controller_->toggleSelectPage(page_, perPage_); });
        row->addWidget(select_);
        complete_ = textLabel(QStringLiteral("صفحة مكتملة"), t.textTheme.bodySmall.withWeight(700), TextTone::onSurface, {}, false);
        row->addWidget(complete_);
        col->addWidget(bar);

        auto* grid = new QGridLayout;
        grid->setSpacing(kGridGap);
        // The same division as in FamiliarPageGeometry::of: 1000 wide with 4 columns gives (1000 -
        // 32 - 48) / 4 = 230. The card's size is then cut to whole pixels, never rounded up, so
        // that a row of cards plus its gaps can't become wider than the page; at 990 wide a cell
        // of 227.5 becomes 227.
        const double cellW = (size.width() - 2 * kPageSide - (g.columns - 1) * kGridGap) / double(std::max(1, g.columns));
        const int cellH = int(cellW / g.aspectRatio);
        const QList<RootSearchResult> roots = controller_->pageRoots(page, perPage_);
        for (int i = 0; i < roots.size(); ++i) {
            auto* card = new RootCard(controller_, roots[i]);
            card->setFixedSize(int(cellW), cellH);
            cards_ << card;
            // Fills row by row: with 4 columns, root 6 lands in row 1, column 2.
            grid->addWidget(card, i / g.columns, i % g.columns);
        }
        col->addLayout(grid);
        col->addStretch(1);
        // Both sets are watched because each changes what a page shows: the selection alters the
        // cards and the button's text, and a save moves cards to learned and can complete the
        // page. With this as the context object, the connections end when the page is destroyed.
        for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&controller_->selected, &controller_->learned})
            connect(rx, &platform::RxBase::changed, this, [this] { refresh(); });
        refresh();
    }
    // Brings the cards and the toolbar in line with the controller. The button and the completed
    // label exclude each other: as long as one root on the page can still be selected the button
    // shows, otherwise the label does. The button's text and icon follow pageAllSelected, the same
    // test toggleSelectPage uses, so they announce what the next click will do.
    void refresh() {
        const ThemeData& t = AppTheme::of(this);
        for (RootCard* c : cards_) c->refresh();
        const bool selectable = controller_->pageHasSelectable(page_, perPage_);
        select_->setVisible(selectable);
        complete_->setVisible(!selectable);
        QPalette pal = complete_->palette();
        pal.setColor(QPalette::WindowText, t.appColors.success);
        complete_->setPalette(pal);
        const bool all = controller_->pageAllSelected(page_, perPage_);
        select_->setText(all ? QStringLiteral("إلغاء تحديد الصفحة") : QStringLiteral("تحديد كل الصفحة"));
        select_->setIcon(platform::SvgIcon::icon(appIconPath(all ? QStringLiteral("square-check") : QStringLiteral("square")),
                                                 t.appColors.success));
        select_->setStyleSheet(QStringLiteral("color:%1;").arg(cssColor(t.appColors.success)));
    }
    QStringList texts() const {
        QStringList out{label_->text()};
        out << (select_->isVisible() || !complete_->isVisible() ? select_->text() : complete_->text());
        return out;
    }
    bool hasTurnButtons() const { return prev_ != nullptr; }

private:
    std::shared_ptr<QuickLearningController> controller_;
    int page_, perPage_;
    QLabel* label_ = nullptr;
    QPushButton* select_ = nullptr;
    QLabel* complete_ = nullptr;
    KitButton* prev_ = nullptr;
    KitButton* next_ = nullptr;
    QList<RootCard*> cards_;
};

class HintStrip : public RoleSurface {
public:
    HintStrip()
        : RoleSurface({kHintRadius, [](const ThemeData& t) { return t.appColors.successSurface; },
                       [](const ThemeData& t) { return t.appColors.successBorder; }}) {
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = cardRow(this, {12, 10, 12, 10}, 8);
        row->addWidget(new AppIcon(QStringLiteral("info"), kHintIcon, [](const ThemeData& t) { return t.appColors.success; }), 0,
                       Qt::AlignTop);
        row->addWidget(textLabel(QStringLiteral("اختر الكلمات التي تشعر أن معناها معروف تماماً لك، ثم «تم» لتُحتسب متعلَّمة ويُتجاوز تعلّمها."),
                                 t.textTheme.bodySmall, TextTone::onSurfaceVariant),
                       1);
    }
};

}  // namespace

// The page's binding registers a factory for the controller, and the screen, created here without
// one, looks it up in the registry in its constructor. The binding therefore has to run before the
// screen is built.
platform::Page quickLearningPage() {
    return platform::Page{QStringLiteral("/quick-learning"), [] { return new QuickLearningScreen; },
                          platform::makeBinding([] {
                              platform::Registry::instance().lazyPut<QuickLearningController>(
                                  [] { return std::make_shared<QuickLearningController>(); });
                          }),
                          std::nullopt};
}

// --- FamiliarPager ----------------------------------------------------------------------------

FamiliarPager::FamiliarPager(std::shared_ptr<QuickLearningController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("familiarPager"));
    // The pager itself takes the keyboard, while the page view and the turn buttons refuse focus,
    // so that keyPressEvent receives the keys whichever page is showing.
    setFocusPolicy(Qt::StrongFocus);
    auto* col = cardColumn(this, {0, 8, 0, 0}, 0);
    auto* strip = new QWidget;
    auto* stripL = new QVBoxLayout(strip);
    stripL->setContentsMargins(kPageSide, 0, kPageSide, 8);
    stripL->addWidget(new HintStrip);
    col->addWidget(new WidthLimiter(strip, kStripMaxWidth));
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("familiarPages"));
    auto* areaL = new QVBoxLayout(area_);
    areaL->setContentsMargins(0, 0, 0, 0);
    pages_ = new platform::PageView;
    pages_->setAnimationMs(kTurnMs);
    pages_->setFocusPolicy(Qt::NoFocus);
    areaL->addWidget(pages_);
    // The pages depend on the space left between the hint and the done bar, which only the layout
    // knows. Watching this area for resizes, instead of the pager, gives that size directly, and
    // the first resize is also what builds the first pages.
    area_->installEventFilter(this);
    col->addWidget(area_, 1);
    connect(pages_, &platform::PageView::pageChanged, this, [this](int p) { current_ = p; });

    auto* bar = new QWidget;
    auto* barL = new QVBoxLayout(bar);
    barL->setContentsMargins(kDoneSide, kDoneAbove, kDoneSide, kDoneSide);
    done_ = new QPushButton;
    done_->setObjectName(QStringLiteral("quickDone"));
    done_->setCursor(Qt::PointingHandCursor);
    done_->setMinimumHeight(kDonePadding * 2 + 20);
    connect(done_, &QPushButton::clicked, this, [this] { confirm(); });
    // The ring sits in a layout on the button itself, centred where the text would be;
    // refreshDoneBar blanks the text while the ring shows.
    auto* spinnerRow = new QHBoxLayout(done_);
    doneSpinner_ = new BusyRing(kDoneSpinner, 2, [](const ThemeData&) { return QColor(Qt::white); });
    spinnerRow->addWidget(doneSpinner_, 0, Qt::AlignCenter);
    doneSpinner_->hide();
    barL->addWidget(done_);
    doneText_ = textLabel(QStringLiteral("أحسنت! لم يبقَ من المفردات المألوفة شيء"), appTextTheme().bodyMedium.withWeight(700),
                          TextTone::onSurface, Qt::AlignCenter);
    barL->addWidget(doneText_);
    col->addWidget(new WidthLimiter(bar, kStripMaxWidth));
    // The bar reads all three: the count and the enabled state come from the selection, the
    // closing message from learned, the spinner from saving.
    for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&controller_->selected, &controller_->learned, &controller_->saving})
        connect(rx, &platform::RxBase::changed, this, [this] { refreshDoneBar(); });
    onThemeChanged(this, [this] { refreshDoneBar(); });
    refreshDoneBar();
}

bool FamiliarPager::eventFilter(QObject* o, QEvent* e) {
    // The event is only observed, then passed on, so the area still handles its own resize.
    if (o == area_ && e->type() == QEvent::Resize) syncPages();
    return QWidget::eventFilter(o, e);
}

void FamiliarPager::showEvent(QShowEvent* e) {
    // The keys work as soon as the pager appears, without a click first.
    QWidget::showEvent(e);
    setFocus(Qt::OtherFocusReason);
}

// Fits the pages to the area's current size. It does nothing for an empty area, which has no room
// to measure, and nothing when geometry and size are both unchanged, so repeated resize events
// don't rebuild pages needlessly. Otherwise it chooses the page to show and hands the page view a
// new builder.
void FamiliarPager::syncPages() {
    const QSize size = area_->size();
    if (size.width() <= 0 || size.height() <= 0) return;
    const FamiliarPageGeometry g = FamiliarPageGeometry::of(size.width(), size.height());
    // Equal geometry alone is no reason to stop: the cards have fixed pixel sizes worked out from
    // the area, so a page built for another size, or not built yet, has to be made again.
    const bool sizeChanged = !pages_->page(current_) || pages_->page(current_)->size() != size;
    if (g.perPage == perPage_ && g == geometry_ && !sizeChanged) return;
    // The first layout lands on the first page with an unlearned root; later ones keep the
    // first card of the page in view.
    const int target = perPage_ == 0 ? controller_->firstUnlearnedPage(g.perPage) : (perPage_ * current_) / std::max(1, g.perPage);
    // The target needed the old page size, so it is overwritten only now. With 16 a page, page 2
    // began at card 32; at 12 a page that becomes 32 / 12 = 2, whose cards 24 to 35 still include
    // it. A perPage_ of 0 means that no layout has happened yet.
    perPage_ = g.perPage;
    geometry_ = g;
    // Keeps the page within the new count. With no roots the count is 0 and the inner max turns -1
    // into 0, as clamp needs a low bound not above its high one.
    current_ = std::clamp(target, 0, std::max(0, controller_->pageCount(perPage_) - 1));
    pages_->setItemBuilder(
        controller_->pageCount(perPage_),
        [this, g, size](int i) -> QWidget* { return new FamiliarPage(controller_, this, i, g, size); }, current_);
}

QStringList FamiliarPager::toolbarTexts(int page) const {
    // The page may not exist at the moment; the cast of a null pointer is null too, and the answer
    // is then an empty list.
    auto* p = dynamic_cast<FamiliarPage*>(pages_->page(page));
    return p ? p->texts() : QStringList();
}

bool FamiliarPager::hasTurnButtons(int page) const {
    auto* p = dynamic_cast<FamiliarPage*>(pages_->page(page));
    return p && p->hasTurnButtons();
}

void FamiliarPager::turnTo(int page) {
    // All page turns by key or button end here, so previousPage and nextPage style steps past
    // either end are simply dropped.
    if (perPage_ < 1 || page < 0 || page >= controller_->pageCount(perPage_)) return;
    pages_->animateToPage(page);
}

void FamiliarPager::keyPressEvent(QKeyEvent* e) {
    // The direction of the layout decides which arrow means forward, so the step is worked out by
    // the helper; 0 means the key doesn't turn pages and falls through to the switch.
    if (const int step = platform::pageStepForKey(e->key(), layoutDirection())) {
        step > 0 ? nextPage() : previousPage();
        return e->accept();
    }
    switch (e->key()) {
    case Qt::Key_Home: turnTo(0); break;
    // Before the first layout perPage_ is 0 and so is the count, which makes this turnTo(-1), and
    // turnTo ignores it.
    case Qt::Key_End: turnTo(controller_->pageCount(perPage_) - 1); break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

void FamiliarPager::refreshDoneBar() {
    const ThemeData& t = AppTheme::of(this);
    // The selection spans all pages, so the number on the button can be larger than what the
    // visible page holds.
    const int n = int(controller_->selected.peek().size());
    const bool nothing = n == 0;
    doneText_->setVisible(nothing && controller_->allLearned());
    QPalette pal = doneText_->palette();
    pal.setColor(QPalette::WindowText, t.appColors.success);
    doneText_->setPalette(pal);
    done_->setVisible(!doneText_->isVisible());
    const bool saving = controller_->saving.peek();
    // Disabled during a save as well, which stops a second request from being started by a double
    // click.
    done_->setEnabled(!nothing && !saving);
    done_->setText(saving ? QString() : nothing ? QStringLiteral("تم") : QStringLiteral("تم (") + arabic(n) + QStringLiteral(")"));
    doneSpinner_->setVisible(saving);
    // The first arg call fills %1 and %2 together, including the second %2 in the disabled rule.
    // Each later call fills the lowest marker still left, so the calls have to stay in the order
    // radius, padding, disabled background.
    done_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;font-weight:700;"
                                        "padding:%4px 0;}QPushButton:disabled{background:%5;color:%2;}")
                             .arg(cssColor(t.colorScheme.secondary), cssColor(t.colorScheme.onSecondary))
                             .arg(kDoneRadius)
                             .arg(kDonePadding)
                             .arg(cssColor(t.appColors.textFaint)));
}

// Saves the selection and then leaves the page. The pager can be destroyed while the request runs,
// so after the wait it is reached only through the QPointer, and the controller through a local
// shared pointer that outlives the member. A negative result keeps the page open for another try,
// and 0 means there was nothing to do or a save was already running.
QCoro::Task<> FamiliarPager::confirm() {
    QPointer<FamiliarPager> self(this);
    auto controller = controller_;
    auto confirming = controller->confirmSelection();
    const int n = co_await std::move(confirming);
    if (n < 0) {
        // The failure's own text; the selection stays.
        GetSnackbars::shortSnackbar(controller->lastSaveError());
        co_return;
    }
    if (n == 0) co_return;
    if (auto* nav = platform::Nav::tryInstance(); nav && self) {
        // Removes this pager's own route by its id instead of popping the top one: something else
        // may have opened above it during the save, and a pop would close that.
        const platform::Route mine = nav->routeOf(self);
        if (mine.isValid()) nav->removeRoute(mine.id);
    }
    // Shown even when the pager is gone, because the roots were saved all the same.
    GetSnackbars::shortSnackbar(quickLearningSavedMessage(n));
}

// --- QuickLearningScreen ----------------------------------------------------------------------

QuickLearningScreen::QuickLearningScreen(std::shared_ptr<QuickLearningController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("quickLearningScreen"));
    setAutoFillBackground(true);
    // A controller passed in is used as it is; otherwise the registered one is shared. With
    // neither, the screen still works but stays on the spinner, since rebuild() reads a missing
    // controller as loading.
    if (!controller_ && platform::Registry::instance().isRegistered<QuickLearningController>())
        controller_ = platform::Registry::instance().findShared<QuickLearningController>();
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* bar = new QWidget;
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, kCounterEdge, 0);
    auto* back = new IconButton(QStringLiteral("arrow-right"), 22, 40);
    back->setObjectName(QStringLiteral("quickBack"));
    back->setToolTip(QStringLiteral("رجوع"));
    back->setAccessibleName(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [] { platform::nav().maybePop(); });
    row->addWidget(back);
    row->addWidget(textLabel(QStringLiteral("المفردات المألوفة"), appTextTheme().titleLarge.withWeight(700), TextTone::onSurface, {}, false));
    row->addStretch(1);
    counter_ = textLabel(QString(), appTextTheme().bodyMedium, TextTone::onSurfaceVariant, {}, false);
    counter_->setObjectName(QStringLiteral("quickCounter"));
    row->addWidget(counter_);
    col->addWidget(bar);
    body_ = new QVBoxLayout;
    col->addLayout(body_, 1);
    if (controller_) {
        for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&controller_->loading, &controller_->roots,
                                                                             &controller_->loadFailed, &controller_->learned})
            connect(rx, &platform::RxBase::changed, this, [this] { scheduleRebuild(); });
    }
    rebuild();
}

// isVisible also takes the parents into account, so the text is empty as long as the screen itself
// is not shown.
QString QuickLearningScreen::counterText() const { return counter_->isVisible() ? counter_->text() : QString(); }

void QuickLearningScreen::refreshCounter() {
    // Hidden while loading and for an empty list, where it could only say 0 of 0.
    const bool any = controller_ && !controller_->loading.peek() && !controller_->roots.peek().isEmpty();
    counter_->setVisible(any);
    if (any)
        counter_->setText(arabic(controller_->learnedCount()) + QStringLiteral(" من ") + arabic(controller_->roots.peek().size()));
}

// Gathers several changes into one rebuild. The end of a load writes roots, loadFailed and loading
// one after the other; the first change queues a zero timer, the rest return at queued_, and the
// rebuild runs from the event loop after all three are set. It also means that content is never
// replaced in the middle of the signal that caused it.
void QuickLearningScreen::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        rebuild();
    });
}

// Works out which content belongs on screen and swaps it only when the kind has changed. After a
// save the kind is still the pager, so just the counter is renewed and the pager keeps its page
// and its widgets; rebuilding it would send the learner to another page.
void QuickLearningScreen::rebuild() {
    refreshCounter();
    View next = View::loading;
    if (controller_ && !controller_->loading.peek()) {
        // Failure is tested before the roots, because a failed load leaves the list empty as well
        // and would otherwise be congratulated as all learned.
        if (controller_->loadFailed.peek()) next = View::failed;
        else if (!controller_->roots.peek().isEmpty()) next = View::pager;
        else next = View::allLearned;
    }
    if (next == view_) return;
    view_ = next;
    if (content_) {
        // deleteLater only acts once control is back in the event loop. Hiding the old content at
        // once keeps it from sharing the space with the new one until then.
        content_->hide();
        content_->deleteLater();
    }
    const ThemeData& t = AppTheme::of(nullptr);
    switch (next) {
    case View::pager: content_ = pager_ = new FamiliarPager(controller_); break;
    case View::failed: {
        // Loading ended without roots: say so, with a retry and a way back.
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        l->setSpacing(12);
        l->addStretch(1);
        l->addWidget(new AppIcon(QStringLiteral("cloud-off"), 34, [](const ThemeData& t) { return t.appColors.textMuted; }), 0,
                     Qt::AlignCenter);
        auto* text = textLabel(QStringLiteral("تعذّر تحميل المفردات"), t.textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter);
        text->setObjectName(QStringLiteral("quickFailed"));
        l->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"));
        retry->setObjectName(QStringLiteral("quickRetry"));
        // load() sets loading, whose change queues the rebuild that replaces this view with the
        // spinner. The button therefore outlives its own click handler.
        connect(retry, &QPushButton::clicked, this, [this] { controller_->load(); });
        auto* back = new QPushButton(QStringLiteral("رجوع"));
        back->setObjectName(QStringLiteral("quickFailedBack"));
        back->setProperty("variant", "outlined");
        connect(back, &QPushButton::clicked, this, [] { platform::nav().maybePop(); });
        buttons->addWidget(retry);
        buttons->addWidget(back);
        buttons->addStretch(1);
        l->addLayout(buttons);
        l->addStretch(1);
        break;
    }
    // Reached when loading succeeded with an empty list. If there are roots and all are learned,
    // the pager is shown instead and its done bar carries the message.
    case View::allLearned: {
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        auto* text = textLabel(QStringLiteral("أحسنت! لقد تعلمت جميع الجذور السهلة"), t.textTheme.bodyLarge, TextTone::onSurfaceVariant,
                               Qt::AlignCenter);
        text->setObjectName(QStringLiteral("quickAllLearned"));
        l->addWidget(text, 0, Qt::AlignCenter);
        break;
    }
    default: {
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        l->addWidget(new BusyRing, 0, Qt::AlignCenter);
        break;
    }
    }
    body_->addWidget(content_);
    content_->show();
    // The focus may still be on content that was just hidden, such as the retry button, so it is
    // moved to the new pager for its keys.
    if (pager_ && next == View::pager) pager_->setFocus(Qt::OtherFocusReason);
}

}  // namespace app
