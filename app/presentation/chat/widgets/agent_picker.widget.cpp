/*
 * Draws a row of agent pills to choose from and shows one agent's details in a sheet. The strip is
 * built inside a RebuildBox from the controller's loading flag and agent list, while each pill
 * watches the selection and animates its own colours. A click only hands the agent's id to the
 * controller; the new look comes back through selectedAgentId. A long press, a right click or the
 * information button opens the details card, which builds its content only once it stands in its
 * sheet.
 */
#include "app/presentation/chat/widgets/agent_picker.widget.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/agent_avatar.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/views/svg_icon.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The strip.
constexpr int kTextPx = 16;
constexpr int kStripExtra = 28;
// The vertical padding comes off the strip's height to give the height of pills and skeletons: at
// text scale 1 the strip is 16 + 28 = 44 px and a pill 44 - 4 - 4 = 36 px.
constexpr QMargins kStripPadding{12, 4, 12, 4};
constexpr int kPillGap = 8;
constexpr int kSkeletons = 4;
// The pill.
constexpr int kPillPaddingH = 12;
constexpr int kPillIcon = 16;
constexpr int kPillIconGap = 6;
constexpr qint64 kPillMs = 200;
// The information button and card.
constexpr int kInfoBox = 32;
constexpr int kInfoIcon = 18;
constexpr QMargins kSheetPadding{20, 0, 20, 24};
constexpr QMargins kDialogPadding{24, 24, 24, 24};
constexpr int kCardAvatar = 48;
constexpr int kCardGap = 12;
constexpr double kDescriptionHeight = 1.8;
constexpr int kChipRadius = 999;

// Only measured, in the pills' font, to give the loading skeletons a believable width.
const QString kSkeletonText = QStringLiteral("وكيل التفسير");

// Blends channel by channel, alpha included: t = 0 gives a and t = 1 gives b. t is not clamped
// here; the pill passes look_, which moves between 0 and 1.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A label on a rounded background. The background is painted first and QLabel then draws its text
// over it, so the order in paintEvent matters.
class InputChip : public QLabel {
public:
    explicit InputChip(const QString& text) : QLabel(text) {
        setObjectName(QStringLiteral("acceptedInput"));
        // QLabel guesses the format by default, and an input description that looks like HTML
        // would be rendered as markup instead of shown as written.
        setTextFormat(Qt::PlainText);
        setFont(AppTheme::of(nullptr).textTheme.labelSmall.font());
        setContentsMargins(10, 3, 10, 3);
        setTextTone(this, TextTone::primary);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).appColors.primarySurface);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        // QLabel opens its own painter on this widget, and a paint device takes only one active
        // painter at a time, so this one has to end first.
        p.end();
        QLabel::paintEvent(e);
    }
};

}  // namespace

AgentPill::AgentPill(AgentCapability agent, ChatController* c, QWidget* parent)
    : QAbstractButton(parent), agent_(std::move(agent)), c_(c) {
    setObjectName(QStringLiteral("agentPill:") + agent_.agentId);
    setText(agent_.titleAr);
    // A pill without a title shows only its icon, so the id stands in as the name that assistive
    // technology reads.
    setAccessibleName(agent_.titleAr.isEmpty() ? agent_.agentId : agent_.titleAr);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTheme::of(nullptr).textTheme.labelLarge.font());
    longPress_.setSingleShot(true);
    longPress_.setInterval(int(kLongPressMs));
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // Marks the press as used up, so that the release that follows is not taken as a click.
        // The pressed state is dropped here because the card opens while the button is still held.
        longPressed_ = true;
        setDown(false);
        AgentPicker::showAgentInfo(this, agent_);
    });
    connect(this, &QAbstractButton::clicked, this, [this] { c_->selectAgent(agent_.agentId); });
    // A pill built for the agent already selected starts in its final look, without an animation.
    selected_ = c_->selectedAgentId.peek() == agent_.agentId;
    look_ = selected_ ? 1 : 0;
    // Each pill follows the selection by itself: a new selection repaints the pills, not the list.
    platform::ever(c_->selectedAgentId, this, [this] { follow(); });
    onThemeChanged(this);
}

void AgentPill::follow() {
    const bool now = c_->selectedAgentId.peek() == agent_.agentId;
    if (now == selected_) return;
    selected_ = now;
    tween_.run(platform::Tween{look_, now ? 1.0 : 0.0, kPillMs, platform::Curves::easeInOut}, [this](double v) {
        look_ = v;
        update();
    });
}

// Measures the title in bold even when the pill is not selected, because paintEvent turns it bold
// on selection; the width then stays put and the neighbours do not shift. A title 80 px wide in
// bold gives 2 * 12 + 16 + 80 + 6 = 126 px, and a pill without a title 40 px.
QSize AgentPill::sizeHint() const {
    QFont f = font();
    f.setWeight(QFont::Bold);
    const int text = agent_.titleAr.isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(agent_.titleAr) + kPillIconGap;
    return {2 * kPillPaddingH + kPillIcon + text, AgentPicker::stripHeight() - kStripPadding.top() - kStripPadding.bottom()};
}

void AgentPill::mousePressEvent(QMouseEvent* e) {
    // Returning before the base handler keeps a right click from starting the long-press timer.
    if (e->button() == Qt::RightButton) {
        AgentPicker::showAgentInfo(this, agent_);
        return;
    }
    // Cleared at the start of each press, so a long press whose release never reached the pill
    // cannot swallow the next click.
    longPressed_ = false;
    if (e->button() == Qt::LeftButton) longPress_.start();
    QAbstractButton::mousePressEvent(e);
}

// Stopping the timer first means that a short press never opens the card. After a long press the
// base handler is skipped, so opening the card does not select the agent as well.
void AgentPill::mouseReleaseEvent(QMouseEvent* e) {
    longPress_.stop();
    if (longPressed_) {
        longPressed_ = false;
        setDown(false);
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void AgentPill::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fill, border and ink share look_, so they change together and the text keeps its contrast
    // with the fill.
    const QColor fill = mix(t.appColors.primarySurface, t.colorScheme.primary, look_);
    const QColor border = mix(t.appColors.primaryBorder, t.colorScheme.primary, look_);
    const QColor ink = mix(t.colorScheme.onSurface, t.colorScheme.onPrimary, look_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? t.colorScheme.onSurface : border, hasFocus() ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon stands on the leading side. In a right-to-left pill 126 px wide it starts at 126 -
    // 12 - 16 = 98, which leaves the title 98 - 6 - 12 = 80 px from x = 12; left to right, the
    // title gets the same 80 px from x = 34.
    const double iconX = rtl ? width() - kPillPaddingH - kPillIcon : kPillPaddingH;
    platform::SvgIcon::paint(p, appIconPath(agentIconName(agent_.agentId)), ink,
                             QRectF(iconX, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon));
    if (agent_.titleAr.isEmpty()) return;
    QFont f = font();
    // The weight switches at once with selected_, while the colours ease over with look_.
    f.setWeight(selected_ ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(ink);
    const QRectF text = rtl ? QRectF(kPillPaddingH, 0, iconX - kPillIconGap - kPillPaddingH, height())
                            : QRectF(iconX + kPillIcon + kPillIconGap, 0, width() - iconX - kPillIcon - kPillIconGap - kPillPaddingH, height());
    drawPageText(p, text, Qt::AlignCenter, agent_.titleAr, layoutDirection());
}

int AgentPicker::stripHeight() {
    // The user's text scale applied to 16 px, plus 28.
    const double scale = QFontInfo(AppTheme::of(nullptr).textTheme.bodyLarge.font()).pixelSize() /
                         std::max(1.0, AppTheme::of(nullptr).textTheme.bodyLarge.size);
    // If the theme's body size is 16 and its font resolves to 24 px, the scale is 1.5 and the
    // strip is 24 + 28 = 52 px high.
    return int(std::round(kTextPx * scale)) + kStripExtra;
}

AgentPicker::AgentPicker(ChatController* c, bool showInfoButton, QWidget* parent)
    : QWidget(parent), c_(c), showInfoButton_(showInfoButton) {
    setObjectName(QStringLiteral("agentPicker"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new platform::RebuildBox([this] { return build(); }));
}

QWidget* AgentPicker::build() {
    const bool loading = c_->isLoadingAgents.get();
    const QList<AgentCapability>& agents = c_->agents.get();
    auto* strip = new QWidget;
    // An empty list counts as "no agents" only after loading has ended; until then the strip keeps
    // its full height and shows skeletons.
    if (!loading && agents.isEmpty()) {
        // No agents: the strip takes no room.
        strip->setObjectName(QStringLiteral("agentPickerEmpty"));
        strip->setFixedHeight(0);
        return strip;
    }
    strip->setFixedHeight(stripHeight());
    auto* row = cardRow(strip, kStripPadding, kPillGap);
    if (loading) {
        strip->setObjectName(QStringLiteral("agentPickerLoading"));
        const QFont f = AppTheme::of(nullptr).textTheme.labelLarge.font();
        const int w = QFontMetrics(f).horizontalAdvance(kSkeletonText) + 2 * kPillPaddingH + kPillIcon;
        const int h = stripHeight() - kStripPadding.top() - kStripPadding.bottom();
        for (int i = 0; i < kSkeletons; ++i)
            row->addWidget(new SkeletonPulse(new SkeletonBone(double(w), double(h), h / 2.0)));
        row->addStretch(1);
        return strip;
    }
    strip->setObjectName(QStringLiteral("agentPickerStrip"));
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("agentPills"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pills = new QWidget;
    pills->setAutoFillBackground(false);
    auto* h = cardRow(pills, {0, 0, 0, 0}, kPillGap);
    for (const AgentCapability& a : agents) h->addWidget(new AgentPill(a, c_));
    // Takes the spare width, so a few pills keep their own size instead of being stretched across
    // the strip.
    h->addStretch(1);
    scroll->setWidget(pills);
    row->addWidget(scroll, 1);
    if (showInfoButton_) {
        auto* info = new IconButton(QStringLiteral("info"), kInfoIcon, kInfoBox,
                                    [](const ThemeData& t) { return t.appColors.textMuted; });
        info->setObjectName(QStringLiteral("agentInfoButton"));
        info->setToolTip(QStringLiteral("عن الوكيل"));
        info->setAccessibleName(QStringLiteral("عن الوكيل"));
        // The handlers below may outlast the controller; QPointer turns null when it is deleted,
        // and they check for that.
        QPointer<ChatController> controller(c_);
        auto refresh = [info, controller] {
            if (controller) info->setEnabled(controller->agentById(controller->selectedAgentId.peek()).has_value());
        };
        // Sets the first state, and the watcher below repeats it at each later selection. The
        // button is disabled while the selected id matches no loaded agent.
        refresh();
        platform::ever(c_->selectedAgentId, info, refresh);
        connect(info, &QAbstractButton::clicked, info, [info, controller] {
            if (!controller) return;
            // Looked up at the click rather than captured at build time, so the card shows the
            // agent selected now.
            if (auto a = controller->agentById(controller->selectedAgentId.peek())) showAgentInfo(info, *a);
        });
        row->addWidget(info);
    }
    return strip;
}

// The context widget serves only to find the window class. The sheet builders capture the agent by
// value, so they do not depend on the caller's reference, and the detached call returns without
// waiting for the sheet to close.
void AgentPicker::showAgentInfo(QWidget* context, const AgentCapability& agent) {
    const WindowClass cls = WindowClasses::ofWindow(context);
    if (!WindowClasses::isWide(cls)) {
        AppSheetOptions o;
        o.presentation = AppSheetPresentation::bottom;
        o.surfaceBackground = true;
        platform::detach(showAppSheet([agent] {
            auto* frame = new QWidget;
            auto* col = new QVBoxLayout(frame);
            col->setContentsMargins(0, 8, 0, 0);
            col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
            col->addWidget(new AgentInfoCard(agent, kSheetPadding));
            return frame;
        }, o));
        return;
    }
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::dialog;
    o.surfaceBackground = true;
    platform::detach(showAppSheet([agent] { return new AgentInfoCard(agent, kDialogPadding); }, o));
}

AgentInfoCard::AgentInfoCard(AgentCapability agent, QMargins padding, QWidget* parent)
    : QWidget(parent), agent_(std::move(agent)), padding_(padding) {
    setObjectName(QStringLiteral("agentInfo"));
    // Set on the card itself, so its layout does not follow the direction of the window it is
    // shown in.
    setLayoutDirection(Qt::RightToLeft);
}

bool AgentInfoCard::event(QEvent* e) {
    // The card learns how it is presented once it stands in its sheet.
    if (!built_ && (e->type() == QEvent::Polish || e->type() == QEvent::Show)) build();
    return QWidget::event(e);
}

void AgentInfoCard::build() {
    // Set before any child is added, so an event raised during the build cannot start a second
    // one.
    built_ = true;
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, padding_, kCardGap);
    auto* head = new QHBoxLayout;
    head->setSpacing(kCardGap);
    head->addWidget(new AgentAvatar(agent_.agentId, kCardAvatar));
    QLabel* title = textLabel(agent_.titleAr, t.textTheme.titleLarge.withWeight(700), TextTone::onSurface);
    title->setObjectName(QStringLiteral("agentInfoTitle"));
    title->setTextFormat(Qt::PlainText);
    head->addWidget(title, 1);
    // The scope can be read only from inside the sheet, which is why the constructor does not
    // build the content. A bottom sheet has its grabber instead of this button.
    if (AppSheetScope::of(this) != AppSheetPresentation::bottom) {
        auto* close = new IconButton(QStringLiteral("x"), 20, 36);
        close->setObjectName(QStringLiteral("agentInfoClose"));
        close->setToolTip(QStringLiteral("إغلاق"));
        close->setAccessibleName(QStringLiteral("إغلاق"));
        connect(close, &QAbstractButton::clicked, this, [this] {
            // When no sheet takes the request, the navigator is asked to go back instead, if there
            // is one.
            if (!closeAppSheet(this))
                if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
        });
        head->addWidget(close, 0, Qt::AlignTop);
        close_ = close;
    }
    col->addLayout(head);
    QLabel* description = textLabel(agent_.description, t.textTheme.bodyMedium.withHeight(kDescriptionHeight), TextTone::onSurface);
    description->setObjectName(QStringLiteral("agentInfoDescription"));
    description->setTextFormat(Qt::PlainText);
    col->addWidget(description);
    // An agent that lists no inputs gets neither the caption nor the chips, so no empty section is
    // left.
    if (!agent_.acceptedInputs.isEmpty()) {
        QLabel* caption = textLabel(QStringLiteral("المدخلات المدعومة"), t.textTheme.labelMedium, TextTone::onSurfaceVariant);
        caption->setObjectName(QStringLiteral("acceptedInputsCaption"));
        col->addWidget(caption);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 6, 6);
        for (const QString& input : agent_.acceptedInputs) flow->addWidget(new InputChip(input));
        col->addWidget(chips);
    }
    // Spare height gathers below the content and keeps it at the top of the card.
    col->addStretch(1);
    Q_UNUSED(kChipRadius);
}

}  // namespace app
