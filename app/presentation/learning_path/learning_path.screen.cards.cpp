// The rail's cards: a stage with its controls, the plan hero, the two remaining-roots cards, the
// completion card.
#include "app/presentation/learning_path/learning_path.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/plan_views.h"
#include "app/presentation/revision/revision.open.h"
#include "platform/accessibility/semantics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The stage card.
constexpr double kCardRadius = 18;
constexpr int kCardPadH = 14;
constexpr int kCardPadV = 12;
constexpr int kCardSpacing = 7;
// Share of teal mixed into the theme's surface for a finished stage, small enough that the card
// still follows the light or dark surface.
constexpr double kDoneFillAlpha = 0.07;
constexpr double kDoneOutlineAlpha = 0.45;
constexpr double kCurrentOutline = 1.6;
// paintPathCard spreads this over three halos, so each is drawn at 0.18 / 3 = 0.06.
constexpr double kCurrentShadowAlpha = 0.18;
constexpr double kPlainOutlineAlpha = 0.09;
constexpr double kChipTintAlpha = 0.14;
constexpr double kTitleSize = 15;
constexpr double kCountSize = 12.5;
constexpr int kLayersIcon = 16;
constexpr int kStartHeight = 40;
constexpr double kStartFont = 14;
// The stage controls.
constexpr int kHandleBox = 28;
constexpr int kHandleIcon = 18;
constexpr int kMenuIcon = 18;
constexpr int kMenuBox = 30;
constexpr int kMenuRowHeight = 38;
constexpr int kMenuRowIcon = 18;
constexpr int kMenuRowGap = 10;
// The hero.
constexpr int kHeroPad = 18;
constexpr double kHeroNameSize = 18;
constexpr double kHeroLineSize = 12.5;
constexpr double kHeroDueSize = 11.5;
constexpr double kSwitchPillSize = 11.5;
constexpr int kSwitchPillHeight = 22;
constexpr double kPercentSize = 30;
constexpr double kPercentCaption = 11;
// Fixed, so that the plan name beside it does not shift while the percentage grows from one digit
// to three.
constexpr int kPercentWidth = 96;
constexpr int kHeroBarHeight = 8;
constexpr int kHeroBarGap = 14;
// Used as it stands in light themes and doubled to 0.14 in dark ones by PlanHero::paintEvent.
constexpr double kHeroShadowAlpha = 0.07;
// The remaining cards.
constexpr double kGoldFillAlpha = 0.09;
constexpr double kGoldOutlineAlpha = 0.55;
// The completion card.
constexpr QRgb kCompletionFrom = 0xFF2E2452;
constexpr QRgb kCompletionTo = 0xFF453596;
constexpr double kCompletionRadius = 22;
constexpr int kCompletionPad = 18;
constexpr double kCompletionGem = 46;
constexpr QRgb kCompletionGemFrom = 0xFFE0A100;
constexpr QRgb kCompletionGemTo = 0xFF8F6700;
constexpr QRgb kBuildFill = 0xFFFFD54A;
constexpr QRgb kBuildInk = 0xFF2A2140;
constexpr int kCompletionButton = 42;

// fromRgba takes the alpha byte of the constant along, which is why the colour constants carry a
// leading FF to be opaque.
QColor rgb(QRgb c) { return QColor::fromRgba(c); }

// One row of a stage menu: an icon and a label, in a colour when given. The menu handles the
// pointer; the row only draws.
QWidget* menuRow(const QString& icon, const QString& label, std::optional<QColor> color, bool enabled, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setFixedHeight(kMenuRowHeight);
    auto* l = cardRow(row, {14, 0, 14, 0}, kMenuRowGap);
    // The row draws itself, so the menu's own greying of disabled items does not reach it; the
    // fade has to be applied to both icon and label here.
    const double alpha = enabled ? 1.0 : 0.38;
    // Takes the widget as an argument so that the colour is looked up from its theme when asked
    // for, not fixed when the row is built. Without a given colour the label falls back to
    // onSurface and the icon to the softer onSurfaceVariant.
    auto ink = [color, alpha](const QWidget* w) {
        return withAlpha(color.value_or(AppTheme::of(w).colorScheme.onSurface), alpha);
    };
    l->addWidget(new AppIcon(icon, kMenuRowIcon, [color, alpha](const ThemeData& t) {
        return withAlpha(color.value_or(t.colorScheme.onSurfaceVariant), alpha);
    }));
    auto* text = new PathText(label, 13.5, 500, ink);
    text->setObjectName(QStringLiteral("menuRowLabel"));
    l->addWidget(text, 1);
    return row;
}

}  // namespace

QFont pathFont(const QWidget* w, double size, int weight) { return bodyFont(AppTheme::of(w), size, weight); }

// Paints from back to front: halos, fill, outline, selection. The fill must follow the halos
// because they are full shapes that extend under the card, and the selection comes last so that it
// covers the normal outline.
void paintPathCard(QPainter& p, const QRectF& box, const PathCardLook& look, bool selected, const QColor& primary) {
    QPainterPath shape;
    shape.addRoundedRect(box, look.radius, look.radius);
    if (look.shadow.isValid()) {
        // The card grown by half of each stroke width: what the stroke and the card cover together.
        for (int i = 3; i >= 1; --i) {
            // The halos grow by 7.5, 5 and 2.5, the widest first, each with a third of the
            // shadow's alpha. All three overlap next to the card and just one reaches the outer
            // rim, which makes the shadow fade outwards; the shift by 3 makes it fall downwards.
            const double grow = i * 2.5;
            QPainterPath halo;
            halo.addRoundedRect(box.adjusted(-grow, -grow, grow, grow), look.radius + grow, look.radius + grow);
            p.fillPath(halo.translated(0, 3), withAlpha(look.shadow, look.shadow.alphaF() / 3));
        }
    }
    p.fillPath(shape, look.fill);
    if (look.outline.isValid()) p.strokePath(shape, QPen(look.outline, look.outlineWidth));
    // A pen is centred on its path, so a width of 2.2 reaches 1.1 beyond the box. The cards below
    // inset their box by 1.5 on the sides and top, which keeps this stroke inside the widget.
    if (selected) p.strokePath(shape, QPen(primary, 2.2));
}

// Takes a callback, not a number: the fraction is read at each paint, so an owner that animates
// its value needs to do no more than call update() on the bar.
PathProgressBar::PathProgressBar(std::function<double()> fraction, int height, QWidget* parent)
    : QWidget(parent), fraction_(std::move(fraction)) {
    setFixedHeight(height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this);
}

void PathProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath track;
    track.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(track, withAlpha(AppTheme::of(this).colorScheme.onSurface, 0.08));
    // An empty callback counts as 0, and values outside 0 to 1 are clamped. A bar 200 wide at 0.25
    // fills 50.
    const double w = r.width() * std::clamp(fraction_ ? fraction_() : 0.0, 0.0, 1.0);
    if (w <= 0) return;
    const bool rtl = isRightToLeft();
    // In a right-to-left layout the fill grows from the right edge: 200 wide with 50 filled starts
    // at x = 150. The gradient below is turned round in the same way, so teal stays at the start
    // and the accent at the growing end.
    const QRectF bar = rtl ? QRectF(r.right() - w, 0, w, r.height()) : QRectF(0, 0, w, r.height());
    QLinearGradient g(rtl ? bar.topRight() : bar.topLeft(), rtl ? bar.topLeft() : bar.topRight());
    g.setColorAt(0, rgb(kPathTeal));
    g.setColorAt(1, railAccentOf(this).accent);
    QPainterPath shape;
    shape.addRoundedRect(bar, r.height() / 2, r.height() / 2);
    // A small fraction gives a fill narrower than its height, whose corners no longer match the
    // rounded end of the track. Clipping to the track keeps it from sticking out there.
    p.setClipPath(track);
    p.fillPath(shape, g);
}

// --- StageCard -----------------------------------------------------------------------------

StageCard::StageCard(Input input, QWidget* parent) : LaidOutCardOf(280, parent), in_(std::move(input)) {
    setObjectName(QStringLiteral("stageCard"));
    setAccessibleName(in_.block.title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height of the card depends on its width through the texts inside, so the parent layout
    // has to ask for it per width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const RailAccent accent = railAccentOf(this);
    auto* col = cardColumn(this, {kCardPadH, kCardPadV, kCardPadH, kCardPadV}, kCardSpacing);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // The layers icon marks stages built from a topic; stages from other sources start directly
    // with their title.
    if (in_.block.sourceType == BlockSourceType::topicType)
        top->addWidget(new AppIcon(QStringLiteral("layers"), kLayersIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
    auto* title = new PathText(in_.block.title, kTitleSize, 700, {});
    title->setObjectName(QStringLiteral("stageTitle"));
    top->addWidget(title, 1);
    // The chip is empty for a stage that is neither done nor current, and then no widget is added,
    // so the title gets its space.
    if (!chipText().isEmpty()) {
        const bool done = in_.done;
        auto* chip = new StateChip(chipText(), done ? rgb(kPathTealDeep) : accent.accentDeep,
                                   withAlpha(done ? rgb(kPathTeal) : accent.accent, kChipTintAlpha));
        chip->setObjectName(QStringLiteral("stageChip"));
        top->addWidget(chip);
    }
    // Adding the controls to the card's layout makes them children of the card, which from then on
    // deletes them with itself.
    if (in_.controls) top->addWidget(in_.controls);
    col->addLayout(top);
    auto* count = new PathText(countLine(), kCountSize, 500, [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
    count->setObjectName(QStringLiteral("stageCount"));
    col->addWidget(count);
    QList<QColor> colors;
    // Done is tested before current, here as in chipText and paintEvent. A stage with both flags
    // must look finished in its bar, chip and outline alike.
    if (in_.done)
        colors = {rgb(kPathTeal), rgb(kPathTealDeep)};
    else if (in_.current)
        colors = {accent.accent, accent.accentBright};
    else
        colors = {accent.accentSoft, accent.accentSoft};
    auto* bar = new ThinBar(barFraction(), colors);
    bar->setObjectName(QStringLiteral("stageBar"));
    col->addWidget(bar);
    if (in_.current) {
        // Review is tested first, because a review plan has the same label whatever was learned.
        // For the rest, any learned root turns "start" into "continue".
        const QString label = in_.review ? QStringLiteral("راجع الآن")
                              : in_.learned != 0 ? QStringLiteral("تابع التعلّم")
                                                 : QStringLiteral("ابدأ المرحلة");
        PathButton::Look look;
        look.fill = [](const QWidget* w) { return railAccentOf(w).accentDeep; };
        look.ink = [](const QWidget*) { return QColor(Qt::white); };
        look.height = kStartHeight;
        look.fontSize = kStartFont;
        look.radius = 12;
        start_ = new PathButton(label, look);
        start_->setObjectName(QStringLiteral("stageStart"));
        // The start button has its own callback, apart from the card's tap, so starting a stage
        // and selecting it stay two different actions.
        connect(start_, &QAbstractButton::clicked, this, [this] {
            Haptics::mediumImpact();
            if (in_.onStart) in_.onStart();
        });
        col->addSpacing(3);
        col->addWidget(start_);
    }
    onThemeChanged(this);
}

// Gives the learned-of-total form with the remainder just for a learning stage under way: 3 of 10
// ends with 7 left. Review stages, finished stages and untouched ones show the plain total.
QString StageCard::countLine(bool review, bool done, int learned, qint64 total) {
    if (!review && !done && learned != 0)
        return arabicLearnedOfRoots(learned, int(total)) + QStringLiteral(" · بقي ") + QString::number(total - learned);
    return arabicCount(total, nouns::root());
}

QString StageCard::countLine() const { return countLine(in_.review, in_.done, in_.learned, in_.block.effectiveRootsCount); }

// The empty string is the signal for "no chip", which the constructor relies on.
QString StageCard::chipText() const {
    if (in_.done) return QStringLiteral("مكتملة");
    if (in_.current) return QStringLiteral("أنت هنا");
    return {};
}

// A done stage is full whatever its counts say. A stage without roots gives 0 and avoids dividing
// by zero, and 12 learned of 10 is held at 1.
double StageCard::barFraction() const {
    if (in_.done) return 1;
    const qint64 total = in_.block.effectiveRootsCount;
    return total == 0 ? 0 : std::clamp(double(in_.learned) / double(total), 0.0, 1.0);
}

// Selection changes nothing but the outline that paintEvent draws, so a repaint is enough and the
// layout stays as it is. An unchanged value returns early and costs no repaint.
void StageCard::setSelected(bool selected) {
    if (selected == in_.selected) return;
    in_.selected = selected;
    update();
}

void StageCard::tap() {
    if (in_.onTap) in_.onTap();
}

// Picks fill, outline and shadow from the stage's state, then leaves the drawing to paintPathCard.
// The shadow is set for the current stage alone; the others keep the invalid default colour, which
// paintPathCard reads as no shadow.
void StageCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PathCardLook look;
    look.radius = kCardRadius;
    look.fill = t.colorScheme.surface;
    if (in_.done) {
        look.fill = lerpColor(t.colorScheme.surface, rgb(kPathTeal), kDoneFillAlpha);
        look.outline = withAlpha(rgb(kPathTeal), kDoneOutlineAlpha);
    } else if (in_.current) {
        look.outline = accent.accent;
        look.outlineWidth = kCurrentOutline;
        look.shadow = withAlpha(accent.accent, kCurrentShadowAlpha);
    } else {
        look.outline = withAlpha(t.colorScheme.onSurface, kPlainOutlineAlpha);
    }
    paintPathCard(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), look, in_.selected, t.colorScheme.primary);
    // The focus ring lies 1 outside the card's edge, at an inset of 0.5 against 1.5. Its radius is
    // therefore 1 larger, which keeps both curves parallel. It is drawn separately from the
    // selection, so both can show at once.
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius + 1, kCardRadius + 1);
        p.strokePath(ring, QPen(withAlpha(t.colorScheme.primary, 0.5), 1.5));
    }
}

// --- StageControls -------------------------------------------------------------------------

StageControls::StageControls(LearningPathController* controller, PlanBlock block, int index, int count, bool custom,
                             QWidget* parent)
    : QWidget(parent), controller_(controller), block_(std::move(block)), index_(index), count_(count), custom_(custom) {
    setObjectName(QStringLiteral("stageControls"));
    auto* row = cardRow(this, {0, 0, 0, 0}, 2);
    // Reordering needs a custom plan and at least two stages. In other cases handle_ is not
    // assigned here, so code that uses it has to allow for a card without a handle.
    if (custom_ && count_ > 1) {
        handle_ = new QWidget;
        handle_->setObjectName(QStringLiteral("stageHandle"));
        handle_->setFixedSize(kHandleBox, kHandleBox);
        handle_->setCursor(Qt::OpenHandCursor);
        handle_->setToolTip(QStringLiteral("اسحب لإعادة الترتيب"));
        handle_->setAccessibleName(handle_->toolTip());
        auto* l = new QHBoxLayout(handle_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppIcon(QStringLiteral("grip-vertical"), kHandleIcon,
                                 [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }),
                     0, Qt::AlignCenter);
        row->addWidget(handle_);
    }
    auto* menu = new IconButton(QStringLiteral("ellipsis-vertical"), kMenuIcon, kMenuBox);
    menu->setObjectName(QStringLiteral("stageMenu"));
    menu->setToolTip(QStringLiteral("خيارات المرحلة"));
    menu->setAccessibleName(menu->toolTip());
    menuButton_ = menu;
    row->addWidget(menu);
    connect(menu, &QAbstractButton::clicked, this, [this] {
        // A new menu is built on each click, so its rows take their enabled state and error colour
        // from the moment of opening. It deletes itself on closing; otherwise the closed menus
        // would pile up as children of these controls.
        auto* m = new QMenu(this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->setLayoutDirection(Qt::RightToLeft);
        for (const auto& [action, enabled] : actions()) {
            auto* item = new QWidgetAction(m);
            const bool danger = action == Action::remove;
            const QString icon = action == Action::moveUp     ? QStringLiteral("arrow-up")
                                 : action == Action::moveDown ? QStringLiteral("arrow-down")
                                 : action == Action::remove   ? QStringLiteral("trash-2")
                                                              : QStringLiteral("copy");
            // The action takes ownership of the row widget. The enabled flag is passed to the row
            // for its colours and set on the action as well, which is what decides whether the
            // item can be triggered.
            item->setDefaultWidget(menuRow(icon, label(action), danger ? std::optional<QColor>(AppTheme::of(this).colorScheme.error)
                                                                       : std::nullopt,
                                           enabled, m));
            // The row already shows the label; the action carries the same text so that it is not
            // nameless to code that reads the action and not its widget.
            item->setText(label(action));
            item->setEnabled(enabled);
            // Copied because the handler runs after the loop is over, when the list returned by
            // actions() no longer exists.
            const Action chosen = action;
            connect(item, &QAction::triggered, this, [this, chosen] { run(chosen); });
            m->addAction(item);
        }
        // popup() returns at once instead of waiting for a choice, which is why the menu has to
        // live on the heap and not in this handler. The point is the lower left corner of the
        // button in screen coordinates.
        m->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
    });
}

QString StageControls::label(Action action) {
    switch (action) {
    case Action::moveUp: return QStringLiteral("نقل لأعلى");
    case Action::moveDown: return QStringLiteral("نقل لأسفل");
    case Action::remove: return QStringLiteral("حذف المرحلة");
    case Action::copy: return QStringLiteral("أنشئ نسخة قابلة للتعديل");
    }
    // Reached just by a value outside the four cases above.
    return {};
}

// A plan that is not custom offers nothing but the copy. In a custom plan the first of three
// stages can move down and be removed but not move up, while a single stage has all three actions
// disabled, so a plan cannot be emptied from this menu.
QList<std::pair<StageControls::Action, bool>> StageControls::actions() const {
    if (!custom_) return {{Action::copy, true}};
    return {{Action::moveUp, index_ > 0}, {Action::moveDown, index_ < count_ - 1}, {Action::remove, count_ > 1}};
}

// Carries out a menu choice through the controller. Moves go by the stage's index and a step of
// one, so index_ must match the stage's place in the plan; removal hands over the block itself.
void StageControls::run(Action action) {
    if (!controller_) return;
    switch (action) {
    case Action::moveUp: controller_->moveBlock(index_, -1); break;
    case Action::moveDown: controller_->moveBlock(index_, +1); break;
    case Action::remove: controller_->removeBlock(block_); break;
    case Action::copy: controller_->offerEditableCopy(); break;
    }
}

// --- PlanHero ------------------------------------------------------------------------------

namespace {

// The "⇄ تبديل" pill.
class SwitchPill : public QWidget {
public:
    SwitchPill() {
        setFixedHeight(kSwitchPillHeight);
        // Lets clicks pass to the tap area that holds the pill, so the pill needs no handler of
        // its own.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }
    QSize sizeHint() const override {
        // Rounds the text width up so that the last glyph is not cut, then adds 20 for 10 on each
        // side. The font must be the one set in paintEvent, or the measure no longer fits the
        // text.
        return {int(std::ceil(QFontMetricsF(pathFont(this, kSwitchPillSize, 700)).horizontalAdvance(text()))) + 20, kSwitchPillHeight};
    }
    static QString text() { return QStringLiteral("⇄ تبديل"); }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor primary = AppTheme::of(this).colorScheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half the height as radius makes a capsule: 11 for a height of 22.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        p.fillPath(shape, withAlpha(primary, 0.1));
        p.setPen(primary);
        p.setFont(pathFont(this, kSwitchPillSize, 700));
        drawPageText(p, rect(), Qt::TextDontClip | Qt::AlignCenter, text(), layoutDirection());
    }
};

// The percentage and its caption at the hero's end.
class HeroPercent : public QWidget {
public:
    // Holds no number of its own: each paint asks the hero for its text, so the hero has to
    // repaint this widget when its value changes. The hero owns it through its layout, which keeps
    // the pointer valid.
    explicit HeroPercent(const PlanHero* hero) : hero_(hero) {
        setObjectName(QStringLiteral("heroPercent"));
        setFixedWidth(kPercentWidth);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }
    QSize sizeHint() const override {
        // Adds the line heights of both fonts without a gap, the same measures paintEvent uses to
        // stack the two texts.
        return {kPercentWidth, int(QFontMetricsF(pathFont(this, kPercentSize, 800)).height() +
                                   QFontMetricsF(pathFont(this, kPercentCaption, 500)).height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont big = pathFont(this, kPercentSize, 800);
        const QFont small = pathFont(this, kPercentCaption, 500);
        const double bh = QFontMetricsF(big).height();
        // Centres the two lines as one block. With a height of 80 and lines of 40 and 14, the
        // percentage starts at 13 and the caption at 53.
        const double top = (height() - bh - QFontMetricsF(small).height()) / 2;
        p.setFont(big);
        p.setPen(rgb(kPathTealDeep));
        // Replaces the deep teal in dark themes, so this check has to stay after the first setPen.
        if (AppTheme::of(this).isDark()) p.setPen(rgb(kPathTeal));
        // Tabular: the percentage keeps its width while it counts up.
        drawTabularText(p, QRectF(0, top, width(), bh), hero_->percentText(), QTextOption(Qt::AlignCenter));
        p.setFont(small);
        p.setPen(AppTheme::of(this).colorScheme.onSurfaceVariant);
        drawPageText(p, QRectF(0, top + bh, width(), height() - top - bh), Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("اكتمال الرحلة"), layoutDirection());
    }

private:
    const PlanHero* hero_;
};

}  // namespace

// Builds the frame with empty texts; the name, the count line and the percentage get their values
// from refresh(). The tap area and its accessible button both call openPlans_, which may be empty.
PlanHero::PlanHero(LearningPathController* controller, std::function<void()> openPlans, QWidget* parent)
    : LaidOutCard(300, parent), controller_(controller), openPlans_(std::move(openPlans)) {
    setObjectName(QStringLiteral("planHero"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* col = cardColumn(this, {kHeroPad, kHeroPad, kHeroPad, kHeroPad}, kHeroBarGap);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // Forwards a tap on the hero's start side.
    auto* area = new ActionTapWidget([this] {
        if (openPlans_) openPlans_();
    });
    area->setObjectName(QStringLiteral("heroSwitchArea"));
    switchArea_ = area;
    auto* start = cardColumn(area, {0, 0, 0, 0}, 6);
    name_ = new PathText({}, kHeroNameSize, 800, {}, 2);
    name_->setObjectName(QStringLiteral("heroName"));
    start->addWidget(name_);
    auto* under = new QHBoxLayout;
    under->setSpacing(8);
    under->addWidget(new SwitchPill);
    line_ = new PathText({}, kHeroLineSize, 500, [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; });
    line_->setObjectName(QStringLiteral("heroLine"));
    under->addWidget(line_, 1);
    // Kept so that refresh() can put the due text of a review plan into the same row as the pill.
    under_ = under;
    start->addLayout(under);
    // The stretch gives this area all the width that the fixed percentage column leaves, so a tap
    // nearly anywhere beside the percentage opens the plans.
    top->addWidget(area, 1);
    // Its texts are painted: one button that opens the plans, named by the plan it switches from
    // and described by its count line.
    platform::Semantics areaSemantics = platform::Semantics::button(
        [this] {
            if (openPlans_) openPlans_();
        },
        [this] {
            // Read when asked for, not stored, so the spoken name follows refresh(). Before a plan
            // is known it falls back to the bare action.
            const QString plan = name_->text();
            return plan.isEmpty() ? QStringLiteral("تبديل الخطة") : plan + QStringLiteral("، تبديل الخطة");
        });
    areaSemantics.description = [this] { return line_->text(); };
    platform::declareSemantics(area, std::move(areaSemantics));
    top->addWidget(new HeroPercent(this));
    col->addLayout(top);
    // Bound to shown_, the animated value, and not to the target. The bar and the percentage
    // therefore move together during the count-up.
    col->addWidget(new PathProgressBar([this] { return shown_; }, kHeroBarHeight));
    onThemeChanged(this);
}

// Rounds to whole percents, so 0.456 reads 46% and 0.996 already reads 100%.
QString PlanHero::percentText() const { return QString::number(int(std::round(shown_ * 100))) + QStringLiteral("%"); }

QString PlanHero::progressLine() const { return line_ ? line_->text() : QString(); }

// Brings the hero in line with the controller and has to be called again after the plan or its
// progress changes. Texts switch at once, while the percentage and the bar run to the new value.
void PlanHero::refresh() {
    if (!controller_) return;
    const std::optional<LearningPlan> plan = controller_->plan();
    name_->setText(plan ? plan->name : QString());
    if (controller_->purpose == LearningPathPurpose::review) {
        const std::optional<QString> due = plan ? revisionPlanDueLine(plan->dueCount) : std::nullopt;
        // The due text is rebuilt on each refresh, since it exists just when there is something to
        // report. Deleting the widget also takes it out of the row, and deleting null on the first
        // call is harmless.
        delete due_;
        due_ = nullptr;
        // The emptied line is hidden as well, so that it does not share the row with the due text.
        // Its text also serves as the accessible description, which is empty for review plans.
        line_->setText({});
        line_->setVisible(false);
        if (due) {
            due_ = new PlanDueText(*due, kHeroDueSize);
            due_->setObjectName(QStringLiteral("heroDue"));
            under_->addWidget(due_, 1);
        }
    } else {
        line_->setText(arabicLearnedOfRoots(controller_->planLearnedCount(), controller_->planRootsTotal()));
    }
    const double target = controller_->coverageFraction();
    // Returns when the value is already shown or a count-up to it is running. Without this, each
    // refresh with unchanged progress would restart the animation and slow it down.
    if (target == target_ && (counter_.isRunning() || shown_ == target)) return;
    target_ = target;
    if (AppTheme::instance().reduceMotion.peek()) {
        // The running counter is stopped before the value is set, since its next step would
        // otherwise overwrite the final value.
        counter_.stop();
        shown_ = target;
        update();
        // The percentage and the bar are widgets of their own that read shown_ while painting, so
        // they are asked to repaint directly.
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        return;
    }
    // Starts from the value on screen, not from the old target. If 0.30 is showing on the way to
    // 0.50 and the target becomes 0.60, the count goes on from 0.30 without a jump.
    counter_.run(platform::Tween{shown_, target, kCountUpMs, platform::Curves::easeOutQuart}, [this](double v) {
        shown_ = v;
        for (QWidget* w : findChildren<QWidget*>()) w->update();
    });
}

void PlanHero::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PathCardLook look;
    look.radius = 22;
    look.fill = t.colorScheme.surface;
    look.outline = withAlpha(t.colorScheme.onSurface, kPlainOutlineAlpha);
    look.shadow = withAlpha(Qt::black, kHeroShadowAlpha * (t.isDark() ? 2 : 1));
    // The bottom inset is 4 instead of 1.5 to leave more room for the shadow, which paintPathCard
    // shifts down by 3.
    paintPathCard(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -4), look, false, t.colorScheme.primary);
}

// --- Remaining cards -----------------------------------------------------------------------

RemainingRailCard::RemainingRailCard(int learned, qint64 total, std::function<void()> onTap, bool selected, bool mayExclude,
                                     std::function<void()> onExclude, QWidget* parent)
    : LaidOutCard(280, parent), learned_(learned), total_(total), onTap_(std::move(onTap)), selected_(selected) {
    setObjectName(QStringLiteral("remainingCard"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* col = cardColumn(this, {kCardPadH, kCardPadV, kCardPadH, kCardPadV}, kCardSpacing);
    auto* top = new QHBoxLayout;
    top->addWidget(new PathText(QStringLiteral("الجذور المتبقية"), kTitleSize, 700, {}), 1);
    // The switch appears just when the remaining roots may be left out. It starts on, because this
    // card stands for roots that are part of the journey; RemainingOffCard is its counterpart with
    // the switch off.
    if (mayExclude) {
        std::function<void(bool)> change;
        // The switch reports its new state, but the callback takes none: on this card a change can
        // just mean excluding. Without a callback, change stays empty and the switch gets no
        // handler.
        if (onExclude) change = [onExclude](bool) { onExclude(); };
        auto* sw = new RailRemainderSwitch(true, change, QStringLiteral("الجذور المتبقية خاتمةً لرحلتك"));
        sw->setObjectName(QStringLiteral("remainingSwitch"));
        switch_ = sw;
        top->addWidget(sw);
    }
    col->addLayout(top);
    col->addWidget(new PathText(countLine(), kCountSize, 500, [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; }));
    // A total of 0 gives an empty bar instead of a division by zero, and the ratio is clamped to 0
    // to 1.
    col->addWidget(new ThinBar(total_ == 0 ? 0 : std::clamp(double(learned_) / double(total_), 0.0, 1.0),
                               {rgb(kPathGold), rgb(kPathGoldEnd)}));
    // Its texts are painted: a card picked as its tap does, named by its title and count; the
    // switch inside it stays a control of its own.
    platform::Semantics semantics = platform::Semantics::choice(
        QAccessible::Button, [this] { return selected_; }, [this] { tap(); },
        [this] { return QStringLiteral("الجذور المتبقية، ") + countLine(); });
    semantics.merged = false;
    platform::declareSemantics(this, std::move(semantics));
    onThemeChanged(this);
}

QString RemainingRailCard::countLine() const {
    return arabicLearnedOfRoots(learned_, int(total_)) + QStringLiteral(" · خاتمة رحلتك");
}

// Assistive technology reads the selection through the callback given to the semantics, so it has
// to be told when the value changes. The field is set first, so that a reader asking in response
// gets the new state.
void RemainingRailCard::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
    platform::announceStateChange(this);
}

// The one path for choosing the card, shared by the mouse handler and the accessible action.
void RemainingRailCard::tap() {
    if (onTap_) onTap_();
}

void RemainingRailCard::mouseReleaseEvent(QMouseEvent* e) {
    // Acts on release and checks the position, so a press that is dragged off the card before
    // letting go is cancelled. Other mouse buttons do nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}

void RemainingRailCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PathCardLook look;
    look.radius = kCardRadius;
    look.fill = lerpColor(t.colorScheme.surface, rgb(kPathGold), kGoldFillAlpha);
    look.outline = withAlpha(rgb(kPathGold), kGoldOutlineAlpha);
    // The selection stroke covers the gold outline, so the chosen card is marked in the primary
    // colour like a stage.
    paintPathCard(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), look, selected_, t.colorScheme.primary);
}

// The callback decides whether the card can be used: without onInclude it takes no focus, shows a
// normal cursor, and its switch gets no handler.
RemainingOffCard::RemainingOffCard(qint64 outside, std::function<void()> onInclude, QWidget* parent)
    : QWidget(parent), outside_(outside), onInclude_(std::move(onInclude)) {
    setObjectName(QStringLiteral("remainingOffCard"));
    setCursor(onInclude_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onInclude_ ? Qt::StrongFocus : Qt::NoFocus);
    setEnabled(true);
    // One element for assistive technology: the card speaks for its texts and switch.
    setAccessibleName(QStringLiteral("الجذور المتبقية، ") + countLine());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kCardPadH, kCardPadV, kCardPadH, kCardPadV);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new PathText(QStringLiteral("الجذور المتبقية"), 14, 700,
                                  [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; }));
    texts->addWidget(new PathText(countLine(), kCountSize, 500,
                                  [](const QWidget* w) { return withAlpha(AppTheme::of(w).colorScheme.onSurfaceVariant, 0.8); }));
    row->addLayout(texts, 1);
    std::function<void(bool)> change;
    // The switch goes through tap(), so switching it on and clicking the card lead to the same
    // callback.
    if (onInclude_) change = [this](bool) { tap(); };
    auto* sw = new RailRemainderSwitch(false, change);
    sw->setObjectName(QStringLiteral("remainingOffSwitch"));
    switch_ = sw;
    row->addWidget(sw);
    onThemeChanged(this);
}

QString RemainingOffCard::countLine() const { return arabicCount(outside_, nouns::root()) + QStringLiteral(" خارج رحلتك"); }

void RemainingOffCard::tap() {
    if (onInclude_) onInclude_();
}

// Prefers a width of 280, the same number the stage and remaining cards give their base, and takes
// just the height from the layout.
QSize RemainingOffCard::sizeHint() const { return {280, layout()->sizeHint().height()}; }

void RemainingOffCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        // The haptic comes with a mouse click that has an effect. It sits here and not in tap(),
        // so the keyboard and the switch do not trigger it through this card.
        if (onInclude_) Haptics::selectionClick();
        tap();
    }
}

void RemainingOffCard::keyPressEvent(QKeyEvent* e) {
    // Return, Enter and Space work like a click. Repeats of a held key are left out, so one long
    // press includes the roots once; these and all other keys go on to the base class.
    if (!e->isAutoRepeat() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void RemainingOffCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PathCardLook look;
    look.radius = kCardRadius;
    look.fill = t.colorScheme.surface;
    // Has neither gold nor shadow, which sets it apart from RemainingRailCard: these roots lie
    // outside the journey.
    look.outline = withAlpha(t.colorScheme.onSurface, kPlainOutlineAlpha);
    paintPathCard(p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), look, false, t.colorScheme.primary);
}

// --- CompletionCard ------------------------------------------------------------------------

CompletionCard::CompletionCard(LearningPathController* controller, std::function<void()> openPlans, QWidget* parent)
    : LaidOutCard(300, parent) {
    setObjectName(QStringLiteral("completionCard"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Makes a colour function for PathText with a fixed opacity of white. The card's background is
    // the same in light and dark themes, so its texts do not take theme colours.
    const auto white = [](double a) { return [a](const QWidget*) { return withAlpha(Qt::white, a); }; };
    auto* col = cardColumn(this, {kCompletionPad, kCompletionPad, kCompletionPad, kCompletionPad}, 12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new RotatedGem(kCompletionGem, rgb(kCompletionGemFrom), rgb(kCompletionGemTo), QStringLiteral("★")));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new PathText(QStringLiteral("قلادتك اكتملت"), 18, 800, white(1)));
    // Counts are read once, while the card is built. Later changes in the controller do not reach
    // these texts, so the card has to be made anew to show them. A null controller gives 0.
    const int total = controller ? controller->planRootsTotal() : 0;
    texts->addWidget(new PathText(QStringLiteral("أتممت كل مراحل هذه الرحلة — صار في رصيدك ") + arabicCount(total, nouns::root()),
                                  13, 500, white(0.85), 0));
    top->addLayout(texts, 1);
    col->addLayout(top);
    const int quran = controller ? controller->quranRemainingCount() : 0;
    // With no Quran roots remaining the whole framed line is left out.
    if (quran > 0) {
        auto* framed = new PathText(QStringLiteral("ما زال في القرآن ") + arabicCount(quran, nouns::root()) +
                                        QStringLiteral(" بانتظارك — قلادة جديدة تليق بما وصلت إليه"),
                                    12.5, 600, white(0.92), 0);
        framed->setObjectName(QStringLiteral("completionQuranLine"));
        framed->setContentsMargins(12, 8, 12, 8);
        auto* frame = new QWidget;
        // paintEvent finds the frame by this name and draws its background, so the two strings
        // have to stay the same. The widget itself paints nothing.
        frame->setObjectName(QStringLiteral("completionFrame"));
        auto* fl = new QVBoxLayout(frame);
        fl->setContentsMargins(12, 8, 12, 8);
        fl->addWidget(framed);
        frame->setProperty("framed", true);
        col->addWidget(frame);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    PathButton::Look filled;
    filled.fill = [](const QWidget*) { return rgb(kBuildFill); };
    filled.ink = [](const QWidget*) { return rgb(kBuildInk); };
    filled.height = kCompletionButton;
    filled.radius = 14;
    build_ = new PathButton(QStringLiteral("ابنِ رحلة أوسع"), filled);
    build_->setObjectName(QStringLiteral("completionBuild"));
    // Copied out so that the click handler does not hold the controller, which may be null.
    // Without one, the builder opens for a learning plan.
    const LearningPathPurpose purpose = controller ? controller->purpose : LearningPathPurpose::learn;
    connect(build_, &QAbstractButton::clicked, this, [purpose] {
        Haptics::mediumImpact();
        // The task is not awaited: a click handler has nothing to do after the builder closes.
        openPlanBuilder(purpose);
    });
    PathButton::Look outlined;
    outlined.ink = [](const QWidget*) { return QColor(Qt::white); };
    outlined.outline = [](const QWidget*) { return withAlpha(Qt::white, 0.7); };
    outlined.height = kCompletionButton;
    outlined.radius = 14;
    browse_ = new PathButton(QStringLiteral("استعرض الرحلات"), outlined);
    browse_->setObjectName(QStringLiteral("completionBrowse"));
    // Captures its own copy of the callback, so the card needs no field for it. An empty callback
    // makes the button do nothing.
    connect(browse_, &QAbstractButton::clicked, this, [openPlans] {
        if (openPlans) openPlans();
    });
    // Equal stretch makes both buttons the same width whatever their labels.
    buttons->addWidget(build_, 1);
    buttons->addWidget(browse_, 1);
    col->addLayout(buttons);
    auto* foot = new PathText(QStringLiteral("وجواهر قلادتك تحت — اضغط أي جوهرة لمراجعتها متى شئت"), 11.5, 500, white(0.7), 0);
    foot->setAlignment(Qt::AlignCenter);
    col->addWidget(foot);
}

void CompletionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, kCompletionRadius, kCompletionRadius);
    // Runs from the upper left to the lower right corner and, unlike the hero's bar, is not
    // mirrored in right-to-left layouts.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, rgb(kCompletionFrom));
    g.setColorAt(1, rgb(kCompletionTo));
    p.fillPath(shape, g);
    // A parent paints before its children, so the frame's background drawn here ends up behind its
    // text. The frame is a direct child through the layout, so its geometry is already in the
    // card's coordinates.
    for (QWidget* frame : findChildren<QWidget*>(QStringLiteral("completionFrame"))) {
        QPainterPath f;
        // The inset of 0.5 places the one-wide stroke, which is centred on its path, fully inside
        // the frame's bounds.
        f.addRoundedRect(QRectF(frame->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(f, withAlpha(Qt::white, 0.08));
        p.strokePath(f, QPen(withAlpha(Qt::white, 0.25), 1));
    }
}

}  // namespace app
