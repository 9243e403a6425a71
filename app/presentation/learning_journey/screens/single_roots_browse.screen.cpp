/*
 * Shows a list of roots either as a grid of meaning cards or as a carousel of fuller cards, with a
 * button in the bar to switch. The constructor builds the bar once; rebuild() replaces the body
 * below it when the mode, the column count or the wide form of the carousel changes. In the
 * carousel the pager reports the current page, and that report moves the index, the dots and the
 * arrows together. The level badges look up the learner's progress themselves, so a change of
 * progress reaches them without a rebuild.
 */
#include "app/presentation/learning_journey/screens/single_roots_browse.screen.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/roots/roots.open.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"
#include "platform/views/page_view.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The list
constexpr int kListMax = 600;
constexpr int kGap = 12;
constexpr int kPadH = 16;
constexpr int kPadTop = 12;
constexpr int kPadBottom = 24;
constexpr int kWideGutterFrom = 1200;
// The carousel
constexpr double kCardShare = 560;
// Below a full page, so that part of the neighbouring cards stays in view.
constexpr double kMaxFraction = 0.9;
constexpr int kSliderRoom = 16;
constexpr double kNeighbourShrink = 0.14;
constexpr int kArrowInset = 4;
constexpr double kArrowDisabledOpacity = 0.45;
constexpr int kArrowFadeMs = 150;
constexpr double kArrowRingAlpha = 0.18;
constexpr int kDotsMs = 300;
// The cards
constexpr int kCardRadius = 20;
constexpr int kCardPadding = 16;
constexpr int kChipGap = 8;
constexpr int kDetailsHeight = 40;
constexpr int kCardScrollInsetH = 3;
constexpr int kCardScrollInsetV = 10;
// The level badge
constexpr QRgb kLearned = 0xFF1DB88A;
constexpr QRgb kReview = 0xFFE07B00;
constexpr double kBadgeFill = 0.12;
constexpr double kBadgeBorder = 0.35;

// The order of the tests matters: 3 would also pass the test for 2, so it is asked first. A level
// of 2.5 gets the review colour, 3 the learned one, and exactly 0.5 shares the review colour.
// Everything else, such as 1 or no level at all, falls through to the outline colour.
QColor levelColor(std::optional<double> level, const ThemeData& t) {
    if (level && *level == 0.5) return QColor::fromRgba(kReview);
    if (level && *level >= 3) return QColor::fromRgba(kLearned);
    if (level && *level >= 2) return QColor::fromRgba(kReview);
    return t.colorScheme.outline;
}

RoleSurface* raisedCard() { return new RoleSurface({kCardRadius, RoleSurface::surface, RoleSurface::outlineVariant}); }

// The learner's level of a root as a pill; follows the progress list.
class LevelBadge : public QWidget {
public:
    explicit LevelBadge(std::optional<QString> root) : root_(std::move(root)) {
        setObjectName(QStringLiteral("browseLevelBadge"));
        onThemeChanged(this);
        // Without a registered service the badge follows nothing and level() stays empty, which
        // gives the last label of browseLevelLabel().
        if (auto* learning = platform::tryFind<LearningService>())
            platform::ever(learning->progress, this, [this] {
                // The labels differ in length, so the layout has to ask for the size again; a
                // repaint alone would draw the new text into the old width.
                updateGeometry();
                update();
            });
    }
    QString label() const { return browseLevelLabel(level()); }
    // Looked up anew on each call, so the badge holds no copy of the level that could go stale
    // between sizeHint() and paintEvent().
    std::optional<double> level() const {
        auto* learning = platform::tryFind<LearningService>();
        return learning ? browseRootLevel(root_, learning->progress.peek()) : std::nullopt;
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(appTextTheme().labelSmall.withWeight(700).font());
        // Leaves 10 at each side and 4 above and below the text. The style has to stay the one
        // paintEvent() draws with, or the text would no longer fit its pill.
        return {fm.horizontalAdvance(label()) + 20, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor c = levelColor(level(), t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = c, border = c;
        fill.setAlphaF(kBadgeFill);
        border.setAlphaF(kBadgeBorder);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half pixel puts the middle of the 1 wide border inside the widget, so that its outer
        // half is not cut off. A radius of half the height makes the ends full half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(t.textTheme.labelSmall.withWeight(700).font());
        p.setPen(c);
        drawPageText(p, rect(), Qt::AlignCenter, label(), layoutDirection());
    }

private:
    std::optional<QString> root_;
};

class CarouselArrow : public IconButton {
public:
    CarouselArrow(bool pointsLeft, QString tooltip)
        : IconButton(pointsLeft ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 22, 44) {
        setToolTip(tooltip);
        // Raised a little off the surface, so that it reads as a button over a neighbour's text.
        setFill([](const ThemeData& t) { return lerpColor(t.colorScheme.surface, t.colorScheme.onSurface, t.isDark() ? 0.12 : 0.03); });
        effect_ = new QGraphicsOpacityEffect(this);
        // The button takes ownership of the effect. effect_ stays valid only as long as no other
        // effect is set on this button, since Qt deletes the old one.
        setGraphicsEffect(effect_);
    }
    // Enabled or not: the whole button fades to 45 % (the icon button fades its chevron itself).
    void setActive(bool on, bool animate) {
        setEnabled(on);
        const double target = on ? 1.0 : kArrowDisabledOpacity;
        if (!animate || AppTheme::instance().reduceMotion.peek()) {
            // A fade still running has to stop first, or its next step would overwrite the opacity
            // set here.
            fade_.stop();
            effect_->setOpacity(target);
            return;
        }
        if (effect_->opacity() == target) return;
        // Starts from the opacity on screen rather than from a fixed end, so a change of state
        // halfway through a fade goes on without a jump.
        fade_.run({effect_->opacity(), target, kArrowFadeMs, platform::Curves::easeOut},
                  [this](double v) { effect_->setOpacity(v); });
    }
    double opacity() const { return effect_->opacity(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base paints the fill and the chevron first; the ring then lies over the edge of the
        // fill.
        IconButton::paintEvent(e);
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kArrowRingAlpha), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QGraphicsOpacityEffect* effect_;
    platform::TweenRunner fade_{this};
};

QWidget* chipsOf(const QStringList& meanings, Qt::Alignment align) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("browseChips"));
    auto* flow = new FlowLayout(box, kChipGap, kChipGap, align);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& m : meanings) flow->addWidget(new AppChip(AppChip::Options{m}));
    return box;
}

}  // namespace

// Both sides are trimmed before they are compared, so "abc " finds the record " abc". The first
// match decides, even if a later record of the same root has a higher level. A blank root, an
// absent list and a root without a record all give the same empty result.
std::optional<double> browseRootLevel(const std::optional<QString>& root, const std::optional<QList<ProgressLevel>>& progress) {
    const QString key = root.value_or(QString()).trimmed();
    if (key.isEmpty() || !progress) return std::nullopt;
    for (const ProgressLevel& p : *progress)
        if (p.root.value_or(QString()).trimmed() == key) return p.level;
    return std::nullopt;
}

// Uses the same limits in the same order as levelColor(); change both together, or the text and
// the colour of a badge will disagree. Levels 0.5 and 2 share a colour and are told apart only by
// this text.
QString browseLevelLabel(std::optional<double> level) {
    if (level && *level == 0.5) return QStringLiteral("معروفة مسبقاً");
    if (level && *level >= 3) return QStringLiteral("تعلمت");
    if (level && *level >= 2) return QStringLiteral("تحتاج مراجعة");
    return QStringLiteral("لم تُتعلم");
}

SingleRootsBrowseScreen::SingleRootsBrowseScreen(QString title, QList<RootSearchResult> roots, VersePicker verses, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), roots_(std::move(roots)), verses_(std::move(verses)) {
    setObjectName(QStringLiteral("singleRootsBrowse"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* back = new IconButton(QStringLiteral("arrow-right"), 22, 40);
    back->setObjectName(QStringLiteral("browseBack"));
    back->setToolTip(QStringLiteral("رجوع"));
    connect(back, &IconButton::clicked, this, [this] {
        // Closes the route that holds this screen; without a navigator the button does nothing.
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    bar->addWidget(back);
    QLabel* titleLabel = textLabel(shownTitle(), t.textTheme.titleMedium.withWeight(800), TextTone::onSurface, Qt::AlignCenter, false);
    titleLabel->setObjectName(QStringLiteral("browseTitle"));
    // Lets the layout squeeze the label below the width of its text, so a long title cannot set
    // the minimum width of the whole screen.
    titleLabel->setMinimumWidth(1);
    bar->addWidget(titleLabel, 1);
    if (!roots_.isEmpty()) {
        toggle_ = new IconButton(QStringLiteral("gallery-horizontal"), 22, 40);
        toggle_->setObjectName(QStringLiteral("browseToggle"));
        toggle_->setToolTip(QStringLiteral("عرض البطاقات"));
        connect(toggle_, &IconButton::clicked, this, [this] { toggleMode(); });
        bar->addWidget(toggle_);
    } else {
        // As wide as the toggle would be, which balances the back button and keeps the title in
        // the middle.
        bar->addSpacing(40);
    }
    col->addLayout(bar);
    bodyColumn_ = new QVBoxLayout;
    col->addLayout(bodyColumn_, 1);
    // Needs bodyColumn_ in place. The width is not final yet at this point; resizeEvent() builds
    // again if the real width asks for another form.
    rebuild();
}

QString SingleRootsBrowseScreen::shownTitle() const { return title_.isEmpty() ? QStringLiteral("الجذور") : title_; }

int SingleRootsBrowseScreen::listColumns() const {
    const double w = width();
    return w >= kThreeColumnsFrom ? 3 : w >= kWideFrom ? 2 : 1;
}

// The share of the pager's width given to one card. In the wide form a card aims at 560: a width
// of 1000 gives 0.56. The cap takes over below about 622, where 560 would be more than 90 % of the
// width.
double SingleRootsBrowseScreen::cardFraction() const {
    const double w = width();
    return w >= kWideFrom ? std::min(kMaxFraction, kCardShare / w) : kMaxFraction;
}

// Null in list mode and with fewer than two roots, because only buildCarousel() makes the dots,
// and only for two or more.
QWidget* SingleRootsBrowseScreen::dots() const { return indicator_; }

void SingleRootsBrowseScreen::toggleMode() {
    mode_ = mode_ == Mode::list ? Mode::carousel : Mode::list;
    // The carousel starts at the first card after each switch; the position is kept only across
    // rebuilds caused by a resize.
    index_ = 0;
    if (toggle_) {
        // Icon and tooltip name the mode that a click leads to, not the one now showing.
        toggle_->setIconName(mode_ == Mode::list ? QStringLiteral("gallery-horizontal") : QStringLiteral("list"));
        toggle_->setToolTip(mode_ == Mode::list ? QStringLiteral("عرض البطاقات") : QStringLiteral("عرض القائمة"));
    }
    rebuild();
    // The arrow keys are handled by the screen itself, so it takes the focus back from the button
    // or from whatever held it in the deleted body.
    setFocus();
}

void SingleRootsBrowseScreen::resizeEvent(QResizeEvent*) {
    const bool wide = width() >= kWideFrom;
    // A rebuild throws away the cards and their scroll positions, so it happens only when the
    // shape of the body changes. Otherwise the carousel just gets a new share: going from 1000 to
    // 1100 wide moves it from 0.56 to about 0.51.
    if ((mode_ == Mode::list && listColumns() != builtColumns_) || (mode_ == Mode::carousel && wide != builtWide_)) rebuild();
    else if (pager_) pager_->setViewportFraction(cardFraction());
    // The margins depend on the exact width, so they are set on every resize, even when the column
    // count stays; in carousel mode the call returns at once.
    placeList();
}

void SingleRootsBrowseScreen::placeList() {
    if (!listGrid_) return;
    // One column stays at most 600 wide in the middle; wide grids widen each side by half of the
    // width above 1200.
    const int w = width();
    const int columns = listColumns();
    int side = kPadH;
    // In a width of 700 this gives 50 + 16 = 66 at each side and cards 568 wide. In 400 the first
    // part is negative, and the maximum falls back to 16.
    if (columns == 1) side = std::max(kPadH, (w - kListMax) / 2 + kPadH);
    else if (w > kWideGutterFrom) side = kPadH + (w - kWideGutterFrom) / 2;
    listGrid_->setContentsMargins(side, kPadTop, side, kPadBottom + int(GetSizes::bottomPadding()));
}

void SingleRootsBrowseScreen::rebuild() {
    // Deletes at once, not later, so a handler of a widget inside the body must not call this: its
    // sender would vanish while still running. The toggle may, because it sits in the bar.
    delete body_;
    // These all pointed into the deleted body. The builders set only those of their own mode, and
    // other methods use null to tell that a part is not there.
    pager_ = nullptr;
    indicator_ = nullptr;
    prevArrow_ = nextArrow_ = nullptr;
    listGrid_ = nullptr;
    // Stored in both modes, as the measure resizeEvent() compares with to decide whether the body
    // still fits.
    builtColumns_ = listColumns();
    builtWide_ = width() >= kWideFrom;
    if (roots_.isEmpty()) {
        QLabel* none = textLabel(QStringLiteral("لا توجد جذور"), AppTheme::of(this).textTheme.bodyLarge, TextTone::onSurfaceVariant,
                                 Qt::AlignCenter);
        none->setObjectName(QStringLiteral("browseEmpty"));
        body_ = none;
    } else {
        body_ = mode_ == Mode::list ? buildList() : buildCarousel();
    }
    bodyColumn_->addWidget(body_);
}

QWidget* SingleRootsBrowseScreen::buildList() {
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("browseList"));
    inner->setAutoFillBackground(false);
    const int columns = listColumns();
    auto* grid = new QGridLayout(inner);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    // Fills row by row: with three columns, index 4 lands in row 1, column 1. The top alignment
    // lets a short card keep its own height beside a taller one.
    for (qsizetype i = 0; i < roots_.size(); ++i) grid->addWidget(meaningCard(roots_[i]), int(i / columns), int(i % columns), Qt::AlignTop);
    // The division rounds up to the first row after the cards: 7 roots in three columns use rows 0
    // to 2, and (7 + 2) / 3 = 3. That empty row takes the spare height, so the cards stay at the
    // top.
    grid->setRowStretch(int((roots_.size() + columns - 1) / columns), 1);
    // Has to be set before placeList(), which does nothing without a grid.
    listGrid_ = grid;
    placeList();
    auto* scroll = plainScrollArea();
    scroll->setWidget(inner);
    return scroll;
}

QWidget* SingleRootsBrowseScreen::meaningCard(const RootSearchResult& root) {
    const ThemeData& t = AppTheme::of(this);
    auto* card = raisedCard();
    card->setObjectName(QStringLiteral("browseMeaningCard"));
    auto* col = cardColumn(card, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 10);
    auto* head = new QHBoxLayout;
    RootNameWidget::Options name;
    name.text = root.root;
    name.style = t.textTheme.titleLarge.withWeight(800);
    name.textAlign = Qt::AlignLeading;
    name.spacedLetters = true;
    head->addWidget(new RootNameWidget(name), 1);
    auto* badge = new LevelBadge(root.root);
    head->addWidget(badge, 0, Qt::AlignVCenter);
    col->addLayout(head);
    // Left out when there are no meanings, since even an empty box would add the column's spacing.
    if (!root.semanticMeanings.isEmpty()) col->addWidget(chipsOf(root.semanticMeanings, Qt::AlignLeading));
    col->addWidget(new RootDetailSectionHeader(QStringLiteral("المعنى المحوري")));
    col->addWidget(new RootDetailInfoBlock(root.lisan, 14));
    return card;
}

QWidget* SingleRootsBrowseScreen::carouselCard(const RootSearchResult& root) {
    const ThemeData& t = AppTheme::of(this);
    auto* card = raisedCard();
    card->setObjectName(QStringLiteral("browseCarouselCard"));
    auto* outer = new QVBoxLayout(card);
    // The scroll bar stays inside the rounded outline.
    outer->setContentsMargins(kCardScrollInsetH, kCardScrollInsetV, kCardScrollInsetH, kCardScrollInsetV);
    auto* inner = new QWidget;
    auto* col = cardColumn(inner, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 12);
    RootNameWidget::Options name;
    name.text = root.root;
    name.style = t.textTheme.headlineMedium.withWeight(900);
    name.textAlign = Qt::AlignCenter;
    name.spacedLetters = true;
    name.showAddToGroup = true;
    name.balanced = true;
    col->addWidget(new RootNameWidget(name));
    col->addWidget(new LevelBadge(root.root), 0, Qt::AlignHCenter);
    if (!root.semanticMeanings.isEmpty()) col->addWidget(chipsOf(root.semanticMeanings, Qt::AlignHCenter));
    col->addWidget(new RootDetailStatsRow(root));
    QString explanation = root.lisan.value_or(QString());
    // The spotlight steps in when the main text is missing or blank, and the fixed sentence when
    // both are. Trimming serves the test only; the chosen text is passed on as it is.
    if (explanation.trimmed().isEmpty()) explanation = root.spotlight.value_or(QString());
    if (explanation.trimmed().isEmpty()) explanation = QStringLiteral("لا يوجد شرح متاح لهذا الجذر حالياً.");
    auto* text = new MeaningMarkdownView(kMeaningLineHeight);
    text->setObjectName(QStringLiteral("browseExplanation"));
    text->setMeaning(explanation);
    col->addWidget(text);
    // The picker is optional and may also find no verse; in both cases the card simply has no
    // verse block.
    if (verses_)
        if (const std::optional<QuranAyah> ayah = verses_(root)) {
            AyahCardSettings s;
            s.ayah = *ayah;
            s.sourceTag = QStringLiteral("single-roots-browse");
            s.fontSize = 16;
            s.textAlign = Qt::AlignLeading;
            col->addWidget(new AyahCard(s));
        }
    QPushButton* details = journeyButton(QStringLiteral("تفاصيل أكثر"), QString(), "outlined");
    details->setObjectName(QStringLiteral("browseDetails"));
    details->setMinimumHeight(kDetailsHeight);
    // The click comes long after this call has returned, so the handler keeps its own copy instead
    // of the reference.
    const RootSearchResult r = root;
    connect(details, &QPushButton::clicked, this, [r] {
        // A click handler cannot wait for the task, so it is started and left to run on its own.
        platform::detach(openRootDetails(r.root.value_or(QString()), r.category));
    });
    col->addWidget(details);
    // Takes the spare height when the content is shorter than the card, so the parts stay together
    // at the top.
    col->addStretch(1);
    auto* scroll = plainScrollArea();
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // the scroll area turns it on; the card's surface shows
    outer->addWidget(scroll);
    return card;
}

QWidget* SingleRootsBrowseScreen::buildCarousel() {
    const bool wide = width() >= kWideFrom;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("browseCarousel"));
    auto* col = cardColumn(box, {0, kSliderRoom, 0, int(GetSizes::bottomPadding())}, kSliderRoom);
    auto* stage = new QWidget;
    auto* stageLayout = new QGridLayout(stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    pager_ = new platform::PageView;
    pager_->setObjectName(QStringLiteral("browsePager"));
    pager_->setViewportFraction(cardFraction());
    pager_->setNeighbourShrink(kNeighbourShrink);
    // The builder may run after this method has ended, so it holds its own list; Qt shares the
    // data, which makes the copy cheap.
    const QList<RootSearchResult> roots = roots_;
    // Passing index_ brings back the same card when a resize has caused the rebuild.
    pager_->setItemBuilder(int(roots.size()), [this, roots](int i) { return carouselCard(roots[i]); }, index_);
    // Swipes, arrow buttons and keys all end here, so index_, the dots and the arrows change in
    // one place. A single root has no dots, hence the check; the clamp holds the dot between 0 and
    // the last root.
    connect(pager_, &platform::PageView::pageChanged, this, [this](int page) {
        index_ = page;
        if (indicator_) indicator_->setCurrent(std::clamp(page, 0, int(roots_.size()) - 1));
        refreshArrows(true);
    });
    stageLayout->addWidget(pager_, 0, 0);
    if (roots_.size() >= 2) {
        // Previous at the start side: in right-to-left its chevron points right.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto* prev = new CarouselArrow(!rtl, QStringLiteral("البطاقة السابقة"));
        prev->setObjectName(QStringLiteral("browsePrevious"));
        connect(prev, &IconButton::clicked, this, [this] { previous(); });
        auto* nextArrow = new CarouselArrow(rtl, QStringLiteral("البطاقة التالية"));
        nextArrow->setObjectName(QStringLiteral("browseNext"));
        connect(nextArrow, &IconButton::clicked, this, [this] { next(); });
        prevArrow_ = prev;
        nextArrow_ = nextArrow;
        auto* arrows = new QHBoxLayout;
        arrows->setContentsMargins(kArrowInset, 0, kArrowInset, 0);
        arrows->addWidget(prev, 0, Qt::AlignVCenter);
        arrows->addStretch(1);
        arrows->addWidget(nextArrow, 0, Qt::AlignVCenter);
        // The same cell as the pager, so the arrows lie over the cards and take no width from
        // them. They join the stage after the pager, which puts them above it.
        stageLayout->addLayout(arrows, 0, 0);
        // No fade while building: at the first card the previous arrow is dimmed from the start.
        refreshArrows(false);
    }
    col->addWidget(stage, 1);
    if (roots_.size() >= 2) {
        indicator_ = new platform::PageIndicator;
        indicator_->setObjectName(QStringLiteral("browseDots"));
        indicator_->setCount(int(roots_.size()));
        indicator_->setCurrent(std::clamp(index_, 0, int(roots_.size()) - 1));
        indicator_->setAnimation(AppTheme::instance().reduceMotion.peek() ? 0 : kDotsMs, platform::Curves::easeInOut);
        col->addWidget(indicator_, 0, Qt::AlignHCenter);
    }
    if (wide) return box;
    // The narrow form needs an outer widget that can fill the screen while the carousel inside
    // stops at 600; with a share of 0.9 a card is then at most 540 wide.
    auto* capped = new QWidget;
    auto* row = new QHBoxLayout(capped);
    row->setContentsMargins(0, 0, 0, 0);
    box->setMaximumWidth(kListMax);
    row->addWidget(box);
    return capped;
}

void SingleRootsBrowseScreen::refreshArrows(bool animate) {
    // The cast holds because buildCarousel() alone fills these two pointers, each with a
    // CarouselArrow. They are null in list mode and with fewer than two roots.
    if (prevArrow_) static_cast<CarouselArrow*>(prevArrow_)->setActive(canGoPrevious(), animate);
    if (nextArrow_) static_cast<CarouselArrow*>(nextArrow_)->setActive(canGoNext(), animate);
}

// CarouselArrow is known only inside this source, so callers elsewhere read the opacity through
// here. Null or another kind of widget counts as fully opaque.
double SingleRootsBrowseScreen::arrowOpacity(QWidget* arrow) {
    auto* a = dynamic_cast<CarouselArrow*>(arrow);
    return a ? a->opacity() : 1.0;
}

// Only asks the pager to move; index_ follows when the pager reports the new page. Until then a
// second call aims at the same page.
void SingleRootsBrowseScreen::next() {
    if (pager_ && canGoNext()) pager_->animateToPage(index_ + 1);
}

void SingleRootsBrowseScreen::previous() {
    if (pager_ && canGoPrevious()) pager_->animateToPage(index_ - 1);
}

void SingleRootsBrowseScreen::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    // Qt marks the arrow keys with the keypad modifier on macOS, so it is masked out before the
    // check for other modifiers. In list mode, and for other keys, the event goes on to the base
    // class.
    if (mode_ != Mode::carousel || (key != Qt::Key_Left && key != Qt::Key_Right) ||
        !acceptsBareShortcut(e->modifiers() & ~Qt::KeypadModifier))
        return QWidget::keyPressEvent(e);
    e->accept();
    // Accepted before this check, so a held key is used up here but moves only one card.
    if (e->isAutoRepeat()) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Forward follows the reading direction: in right-to-left the left arrow goes to the next
    // card.
    const bool forward = rtl ? key == Qt::Key_Left : key == Qt::Key_Right;
    forward ? next() : previous();
}

}  // namespace app
