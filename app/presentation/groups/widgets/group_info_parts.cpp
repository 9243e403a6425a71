/*
 * Builds and paints the upper parts of a group's information from the GroupInfoController
 * registered under a tag. The tagged parts keep the tag, not a pointer, and look the controller up
 * again in their observers and paint events, so each of those places handles its absence. An
 * observer copies the group's values into labels, while the ring and the bar hold no values and
 * ask GroupAchievement for the fraction when they paint. GroupHeader puts that achievement in a
 * card which its tile shows and hides. The source card is the exception: it takes the controller
 * directly and reads it once. Painted shapes are placed by hand from the right edge, so their
 * offsets have to change together with the margins and size hints that make room for them.
 */
#include "app/presentation/groups/widgets/group_info_parts.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The goal tile
const QColor kCoral(0xF2, 0x5D, 0x5A);
constexpr int kTileHeight = 40;
constexpr double kCardRadius = 4;
// Replaces the group's own colour on the ring once the goal is complete; the bar keeps the group's
// colour.
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kBarTrack(0xE0, 0xE0, 0xE0);
constexpr int kBesideGap = 12;
// The system card
constexpr double kSystemRadius = 12;
constexpr int kSystemPad = 16;
// Alpha values on the theme's primary colour: the fill fades from 15% at the top right to 5% at
// the bottom left, inside a 20% border.
constexpr double kSystemTop = 0.15, kSystemBottom = 0.05, kSystemBorder = 0.20;
constexpr int kPillRadius = 20;
constexpr int kShield = 20;
// The hint
constexpr int kHintIcon = 16;
// The source card
constexpr double kSourceRadius = 12;
constexpr int kSourceCircle = 32;
constexpr int kSourceIcon = 18;
constexpr double kSourceTint = 0.15;

// Returns the label it was given, so it can wrap a textLabel call in place. QLabel's default
// format guesses whether a text is markup, so any label showing a stored name or description has
// to pass through here.
QLabel* plain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);  // names and descriptions are never markup
    return label;
}

}  // namespace

// --- GroupAchievement ------------------------------------------------------------------------

namespace {

// The ring with the group's icon, and the bar: both paint what the achievement computes.
class AchievementRing : public QWidget {
public:
    explicit AchievementRing(GroupAchievement* owner) : QWidget(owner), owner_(owner) {
        // The margin is added on both sides: 90 + 2 * 6 = 102 px square.
        setFixedSize(GroupAchievement::kRing + 2 * GroupAchievement::kRingMargin,
                     GroupAchievement::kRing + 2 * GroupAchievement::kRingMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The owner's controller() is private, so the tag comes from the property set in its
        // constructor. Without a controller nothing is drawn, not even the track.
        GroupInfoController* c = platform::tryFind<GroupInfoController>(owner_->property("tag").toString());
        if (!c) return;
        const GroupModel& g = c->group();
        const QColor color = g.color;
        const double f = owner_->fraction();
        const bool complete = owner_->isComplete();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen straddles its path, so the path moves in by half of the widest stroke: 6 + 6 / 2 =
        // 9. The ellipse is then 102 - 18 = 84 px wide, and a complete ring's outer edge is 84 + 6
        // = 90, exactly kRing. Track and progress share this path, so the ring does not shift when
        // the stroke thickens.
        const double m = GroupAchievement::kRingMargin + GroupAchievement::kCompleteStroke / 2;
        const QRectF ring = QRectF(rect()).adjusted(m, m, -m, -m);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(color, GroupAchievement::kTrackAlpha), GroupAchievement::kTrackStroke));
        p.drawEllipse(ring);
        // At zero only the track shows; the round caps of the arc would otherwise have to be
        // considered at an empty span.
        if (f > 0) {
            p.setPen(QPen(complete ? kAmber : color, complete ? GroupAchievement::kCompleteStroke : GroupAchievement::kProgressStroke,
                          Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, with zero at three o'clock and
            // positive values anticlockwise. The arc therefore starts at the top and the minus
            // sign makes it run clockwise: a fraction of 0.25 gives a span of -1440, a quarter
            // turn.
            p.drawArc(ring, 90 * 16, -int(f * 360 * 16));
        }
        // The 75 px disc fits inside the ring: a complete stroke's inner edge is 84 - 6 = 78 px
        // across, which leaves 1.5 px all round. Enlarging kInner or the strokes uses up that gap.
        const double inner = GroupAchievement::kInner;
        const QRectF disc(width() / 2.0 - inner / 2, height() / 2.0 - inner / 2, inner, inner);
        QLinearGradient fill(disc.topLeft(), disc.bottomRight());
        fill.setColorAt(0, color);
        fill.setColorAt(1, withAlpha(color, GroupAchievement::kInnerEndAlpha));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(disc);
        const double s = GroupAchievement::kIcon;
        const QRectF icon(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
        // Two cases end in the white folder: the group has no icon, or the icon set returns no
        // drawing for the one it has.
        const std::optional<OutlineIcon> drawn = g.icon ? islamicIcon(*g.icon) : std::nullopt;
        if (drawn) drawn->paint(p, icon, color);
        else platform::SvgIcon::paint(p, appIconPath(QStringLiteral("folder")), Qt::white, icon);
    }

private:
    GroupAchievement* owner_;
};

class AchievementBar : public QWidget {
public:
    explicit AchievementBar(GroupAchievement* owner) : QWidget(owner), owner_(owner) {
        setFixedHeight(GroupAchievement::kBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Checked only before the fill, since the track needs no group: without a controller the
        // empty bar still shows.
        GroupInfoController* c = platform::tryFind<GroupInfoController>(owner_->property("tag").toString());
        const double f = owner_->fraction();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kBarTrack);
        // Half of 12 is 6, which is also half the bar's height, so the ends are full half circles.
        const double r = GroupAchievement::kBarRadius / 2;
        p.drawRoundedRect(QRectF(rect()), r, r);
        if (f > 0 && c) {
            // The left edge moves while the right one stays put: at a width of 200 and a fraction
            // of 0.25 the fill starts at x = 150 and is 50 wide. This is fixed to the right and
            // does not follow the layout direction.
            const QRectF done(width() - width() * f, 0, width() * f, height());  // fills from the start (right)
            p.setBrush(c->group().color);
            p.drawRoundedRect(done, r, r);
        }
    }

private:
    GroupAchievement* owner_;
};

}  // namespace

GroupAchievement::GroupAchievement(QString tag, QWidget* parent) : QWidget(parent), tag_(std::move(tag)) {
    setObjectName(QStringLiteral("groupAchievement"));
    // The ring and the bar find the controller through this property, so its name must match the
    // one they read. If it were missing they would look up an empty tag.
    setProperty("tag", tag_);
    auto* row = cardRow(this, QMargins(0, 4, 12, 4), kBesideGap);
    row->addWidget(new AchievementRing(this), 0, Qt::AlignVCenter);  // first: at the start (right)
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    name_ = plain(textLabel(QString(), appTextTheme().titleSmall.withWeight(700), TextTone::textStrong, Qt::AlignLeading));
    name_->setObjectName(QStringLiteral("achievementName"));
    description_ = plain(textLabel(QString(), appTextTheme().bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading));
    description_->setObjectName(QStringLiteral("achievementDescription"));
    // Room for three lines plus 2 px of slack: with a line spacing of 16 the limit is 50 px. A
    // longer description is cut off there, so it cannot push the bar down.
    description_->setMaximumHeight(QFontMetrics(appTextTheme().bodySmall.font()).lineSpacing() * 3 + 2);
    // This stretch and the one after the bar share the spare height, which centres the texts and
    // the bar beside the taller ring.
    col->addStretch(1);
    col->addWidget(name_);
    col->addWidget(description_);
    auto* barRow = new QHBoxLayout;
    barRow->setSpacing(8);
    bar_ = new AchievementBar(this);
    percent_ = textLabel(QString(), appTextTheme().labelMedium.withWeight(700), TextTone::textStrong);
    percent_->setObjectName(QStringLiteral("achievementPercent"));
    barRow->addWidget(bar_, 1);
    barRow->addWidget(percent_);
    col->addLayout(barRow);
    col->addStretch(1);
    row->addLayout(col, 1);
    // Returning early without a controller leaves the labels as they were. A null name or
    // description becomes an empty text.
    platform::observe(this, [this] {
        GroupInfoController* c = controller();
        if (!c) return;
        const GroupModel& g = c->group();
        name_->setText(g.name.value_or(QString()));
        description_->setText(g.description.value_or(QString()));
        percent_->setText(percentText());
        // The ring and the bar compute their values while painting, so new progress shows only
        // after a repaint is requested. Updating this widget also repaints the ring lying on it.
        update();
        bar_->update();
    });
    onThemeChanged(this);
}

// Looked up on every call and not cached, so the result can be null and callers test it first.
GroupInfoController* GroupAchievement::controller() const { return platform::tryFind<GroupInfoController>(tag_); }

double GroupAchievement::fraction() const {
    GroupInfoController* c = controller();
    if (!c) return 0;
    // A null count is taken as zero, and the test below then returns before the division. With 40
    // roots, a progress of 30 gives 0.75 and a progress of 50 is held at 1.
    const qint64 total = c->group().rootsCount.value_or(0);
    if (total < 1) return 0;
    return std::clamp(double(c->group().userProgressCount.value_or(0)) / double(total), 0.0, 1.0);
}

// Divides again instead of using fraction(), because that one is clamped: 50 of 40 reads 125%
// here. Rounding is to the nearest whole, so 399 of 400 already reads 100%; use isComplete() and
// not this text to test for completion.
QString GroupAchievement::percentText() const {
    GroupInfoController* c = controller();
    if (!c) return QStringLiteral("0%");
    const qint64 total = c->group().rootsCount.value_or(0);
    const double raw = total >= 1 ? double(c->group().userProgressCount.value_or(0)) / double(total) : 0;
    return QString::number(std::llround(raw * 100)) + QStringLiteral("%");
}

bool GroupAchievement::isComplete() const {
    GroupInfoController* c = controller();
    if (!c) return false;
    const qint64 total = c->group().rootsCount.value_or(0);
    // Needs at least one root and exact equality, so an empty group is not complete, and neither
    // is one whose progress differs from the count in either direction.
    return total >= 1 && c->group().userProgressCount.value_or(0) == total;
}

// Draws nothing itself; the labels, the ring and the bar cover all that is seen.
void GroupAchievement::paintEvent(QPaintEvent*) {}

// --- GroupHeader -----------------------------------------------------------------------------

namespace {

// The goal tile: its text at the start and a chevron at the end that turns while it is open.
KitButton* tileButton() {
    // The checked state is the only record of whether the tile is open: the chevron, isExpanded()
    // and the card's visibility all follow it. The style has to stay checkable, as a button that
    // is not never emits toggled.
    KitButton::Style style{
        .radius = GroupHeader::kRadius,
        .inset = 1,
        .look = [](const ThemeData& t, const KitButton::State& s) {
            // Size and weight come from the text theme, the families from the theme handed in,
            // which also supplies the colours.
            QFont f = appTextTheme().bodySmall.font();
            f.setFamilies(t.fontFamilies);
            return KitButton::Look{.border = s.focused ? withAlpha(t.colorScheme.primary, 0.5) : QColor(),
                                   .borderWidth = 1.5,
                                   .ink = t.colorScheme.onSurface,
                                   .iconInk = t.colorScheme.onSurfaceVariant,
                                   .font = f,
                                   .icon = s.checked ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down")};
        },
        .iconSize = 18,
        .iconTrails = true,
        .padding = QMargins(12, 0, 12, 0),
        .hint = QSize(),
        .fixedHeight = kTileHeight,
        .checkable = true,
        .textFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip};
    auto* button = new KitButton(std::move(style), QStringLiteral("هذه المجموعة مستخدمة كهدف"));
    button->setAccessibleName(button->text());
    return button;
}

}  // namespace

GroupHeader::GroupHeader(QString tag, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupHeader"));
    auto* col = cardColumn(this, {}, 0);
    auto* toggle = tileButton();
    toggle->setObjectName(QStringLiteral("goalTile"));
    toggle_ = toggle;
    col->addWidget(toggle);
    card_ = new RoleSurface({.radius = kCardRadius, .fill = &RoleSurface::surface});
    auto* cl = cardColumn(card_, QMargins(8, 8, 8, 8));
    achievement_ = new GroupAchievement(tag);
    cl->addWidget(achievement_);
    // The host carries the margins around the card. Hiding it instead of the card removes those
    // margins too, so the closed header shrinks to its tile.
    auto* cardHost = new QWidget;
    auto* hl = cardColumn(cardHost, QMargins(8, 0, 8, 8));
    hl->addWidget(card_);
    // Hidden explicitly because Qt would otherwise show it together with its parent. It also
    // matches the tile, which starts unchecked.
    cardHost->setVisible(false);  // collapsed at first
    col->addWidget(cardHost);
    // The host is the connection's context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(toggle, &QAbstractButton::toggled, cardHost, [cardHost](bool on) { cardHost->setVisible(on); });
    onThemeChanged(this);
}

bool GroupHeader::isExpanded() const { return toggle_->isChecked(); }

// The tint fills the whole widget behind its children, so it grows to surround the card when the
// tile opens.
void GroupHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kCoral, kTintAlpha));
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

// --- GroupSystemInfo -------------------------------------------------------------------------

namespace {

class SystemPill : public QWidget {
public:
    explicit SystemPill(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("systemPill"));
        setAccessibleName(QStringLiteral("مجموعة من النظام"));
        onThemeChanged(this);
    }
    QSize sizeHint() const override {
        QFont f = appTextTheme().labelMedium.font();
        f.setFamilies(AppTheme::instance().current().fontFamilies);
        // The extra width is the shield, a 6 px gap and 12 px of padding at each end, the same
        // numbers paintEvent uses. For a text 100 px wide the hint is 150: the shield takes 118 to
        // 138 and the text 12 to 112, exactly its own width. Changing one side alone clips or
        // loosens the text.
        return {QFontMetrics(f).horizontalAdvance(QStringLiteral("مجموعة من النظام")) + kShield + 6 + 24, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colorScheme.primary);
        // At the hinted height of 32 the radius of 20 is more than half, and Qt limits it to 16,
        // giving fully round ends.
        p.drawRoundedRect(QRectF(rect()), kPillRadius, kPillRadius);
        const QRectF shield(width() - 12 - kShield, height() / 2.0 - kShield / 2.0, kShield, kShield);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("shield-check")), t.colorScheme.onPrimary, shield);
        QFont f = appTextTheme().labelMedium.font();
        f.setFamilies(t.fontFamilies);
        p.setFont(f);
        p.setPen(t.colorScheme.onPrimary);
        drawPageText(p, QRectF(12, 0, shield.left() - 6 - 12, height()), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("مجموعة من النظام"), layoutDirection());
    }
};

}  // namespace

GroupSystemInfo::GroupSystemInfo(QString tag, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupSystemInfo"));
    auto* col = cardColumn(this, QMargins(kSystemPad, kSystemPad, kSystemPad, kSystemPad), 12);
    col->addWidget(new SystemPill, 0, Qt::AlignLeading);
    description_ = plain(textLabel(QString(), appTextTheme().bodyMedium.withHeight(1.5), TextTone::onSurfaceVariant, Qt::AlignLeading));
    description_->setObjectName(QStringLiteral("systemDescription"));
    col->addWidget(description_);
    platform::observe(this, [this, tag] {
        auto* c = platform::tryFind<GroupInfoController>(tag);
        const QString text = c ? c->group().description.value_or(QString()) : QString();
        description_->setText(text);
        // A hidden label leaves the layout, so a group without a description, or a missing
        // controller, keeps no blank line or spacing under the badge.
        description_->setVisible(!text.isEmpty());
    });
    onThemeChanged(this);
}

void GroupSystemInfo::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(QRectF(rect()).topRight(), QRectF(rect()).bottomLeft());
    g.setColorAt(0, withAlpha(t.colorScheme.primary, kSystemTop));
    g.setColorAt(1, withAlpha(t.colorScheme.primary, kSystemBottom));
    p.setBrush(g);
    p.setPen(QPen(withAlpha(t.colorScheme.primary, kSystemBorder), 1));
    // Moving in by half a pixel puts the 1 px border on whole pixels and keeps its outer half from
    // being cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSystemRadius, kSystemRadius);
}

// --- GroupHintText ---------------------------------------------------------------------------

GroupHintText::GroupHintText(QString tag, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupHintText"));
    auto* row = cardRow(this, {}, 4);
    auto* counted = textLabel(QString(), appTextTheme().bodySmall, TextTone::onSurfaceVariant, Qt::AlignLeading);
    counted->setObjectName(QStringLiteral("hintCount"));
    auto* first = textLabel(QStringLiteral("لحذف جذر أو أكثر استخدم "), appTextTheme().bodySmall, TextTone::onSurfaceVariant);
    auto* pencil = new AppIcon(QStringLiteral("pencil"), kHintIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    auto* second = textLabel(QStringLiteral("ولإضافة جذر استخدم "), appTextTheme().bodySmall, TextTone::onSurfaceVariant);
    auto* plus = new AppIcon(QStringLiteral("plus"), kHintIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    // The two texts and the two icons read as one sentence across the row, so a text breaking into
    // lines would pull them apart.
    for (QLabel* l : {first, second}) l->setWordWrap(false);
    row->addWidget(counted);
    row->addWidget(first);
    row->addWidget(pencil);
    row->addWidget(second);
    row->addWidget(plus);
    row->addStretch(1);
    // The row holds both the count and the hint, and exactly one of them shows: the count while
    // roots are being selected, the hint otherwise. Without a controller the hint shows.
    platform::observe(this, [tag, counted, first, pencil, second, plus] {
        auto* c = platform::tryFind<GroupInfoController>(tag);
        const bool selecting = c && c->isSelectionMode.get();
        const int n = c ? int(c->selectedIndices.get().size()) : 0;
        // arabicCount picks the wording for the number, and the genitive is asked for because the
        // counted noun follows a verbal noun here. It is refreshed even while hidden, so it is
        // right when it appears.
        counted->setText(QStringLiteral("تم تحديد ") + arabicCount(n, nouns::root(), ArabicCase::genitive));
        counted->setVisible(selecting);
        // The casts give the braced list a single element type; labels and icons together would
        // not let the compiler deduce one.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(pencil), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(plus)})
            w->setVisible(!selecting);
    });
}

// --- the source card -------------------------------------------------------------------------

namespace {

class SourceCard : public QWidget {
public:
    SourceCard(QString iconName, QString name, QWidget* parent = nullptr) : QWidget(parent), icon_(std::move(iconName)) {
        setObjectName(QStringLiteral("groupSourceCard"));
        // 16 + 32 + 12 = 60 px: the circle's inset, its diameter and a gap before the texts. The
        // circle is painted and not part of the layout, so this margin is all that reserves its
        // place.
        auto* row = cardRow(this, QMargins(16 + kSourceCircle + 12, 12, 16, 12));
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(textLabel(QStringLiteral("نوع المجموعة"), appTextTheme().labelSmall, TextTone::onSurfaceVariant, Qt::AlignLeading));
        auto* value = plain(textLabel(name, appTextTheme().bodyMedium.withWeight(600), TextTone::textStrong, Qt::AlignLeading, false));
        value->setObjectName(QStringLiteral("sourceName"));
        col->addWidget(value);
        row->addLayout(col, 1);
        setContentsMargins(0, 0, 0, 0);
        onThemeChanged(this);
    }
    const QString& iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.colorScheme.outlineVariant, 1));
        p.setBrush(t.colorScheme.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSourceRadius, kSourceRadius);
        // Uses the same 16 px inset as the row's margin. In a card 300 wide the circle spans x =
        // 252 to 284, and the 18 px icon is then centred in it with 7 px on each side.
        const QRectF circle(width() - 16 - kSourceCircle, height() / 2.0 - kSourceCircle / 2.0, kSourceCircle, kSourceCircle);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.appColors.primary, kSourceTint));
        p.drawEllipse(circle);
        const QRectF icon(circle.center().x() - kSourceIcon / 2.0, circle.center().y() - kSourceIcon / 2.0, kSourceIcon, kSourceIcon);
        platform::SvgIcon::paint(p, appIconPath(icon_), t.appColors.primary, icon);
    }

private:
    QString icon_;
};

}  // namespace

QWidget* groupSourceCard(GroupInfoController* controller) {
    // Null means there is nothing to show yet, so callers have to test the result before adding it
    // to a layout.
    if (!controller || !controller->groupSourceName.get()) return nullptr;
    const QString type = controller->group().type.value_or(QString());
    // Any other type, a null one included, gets the shapes icon.
    const QString icon = type == QLatin1String("surah") ? QStringLiteral("book-open")
                         : type == QLatin1String("juz") ? QStringLiteral("columns-2")
                                                        : QStringLiteral("shapes");
    // The card has no parent yet, so the caller takes it over. The name is read once with no
    // observer, so a later change needs a new card.
    auto* card = new SourceCard(icon, *controller->groupSourceName.get());
    // SourceCard is local to this file and callers hold a plain QWidget, so the property is how
    // they can read the chosen icon.
    card->setProperty("iconName", icon);
    return card;
}

}  // namespace app
