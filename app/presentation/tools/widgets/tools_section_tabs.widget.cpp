/*
 * Draws the section tabs as a row of equal segments and reports which one was chosen. A click or
 * key on a segment calls the strip's callback and changes no selection; the owner answers with
 * setSection, which hands the new state to every segment. Each segment then moves one selection
 * value between 0 and 1, and painting derives the pill, disc and icon strength from it. Arrow keys
 * reach the focused segment first, which passes them to the strip because only the strip knows the
 * neighbours.
 */
#include "app/presentation/tools/widgets/tools_section_tabs.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

// The selected label is heavier and so usually wider; measuring and drawing must use the same
// font.
QFont labelFont(const ThemeData& theme, bool selected) {
    QFont f = theme.font();
    f.setPixelSize(int(appTextTheme().labelMedium.size));
    f.setWeight(selected ? QFont::ExtraBold : QFont::DemiBold);
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The strip

ToolsSectionTabs::ToolsSectionTabs(ToolsSection section, std::function<void(ToolsSection)> onSelect, QWidget* parent)
    : QWidget(parent), section_(section), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("tools.sectionTabs"));
    // The strip itself never takes the focus; its segments do, in their order.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);
    platform::Semantics strip;
    strip.role = QAccessible::PageTabList;
    strip.merged = false;
    platform::declareSemantics(this, std::move(strip));
    auto* row = cardRow(this, {0, 0, 0, 0}, 0);
    QWidget* previous = nullptr;
    // Segments are created in the board's order, so an index in the list is also a place on the
    // board.
    for (ToolsSection s : kBoardOrder) {
        auto* segment = new ToolsSectionSegment(s, this);
        segment->setSelected(s == section_);
        connect(segment, &QAbstractButton::clicked, this, [this, s] {
            if (onSelect_) onSelect_(s);
        });
        // Equal stretch, together with the segments' ignored size hints, gives each a quarter of
        // the width whatever its title's length.
        row->addWidget(segment, 1);
        if (previous) setTabOrder(previous, segment);
        previous = segment;
        segments_.append(segment);
    }
    onThemeChanged(this);
}

void ToolsSectionTabs::setSection(ToolsSection section) {
    section_ = section;
    for (ToolsSectionSegment* s : segments_) s->setSelected(s->section() == section);
}

// Decided on the strip's width and not per segment, so all four show labels or none does.
bool ToolsSectionTabs::showsLabels() const { return width() / 4.0 >= kLabelQuarterFrom; }

int ToolsSectionTabs::focusedIndex() const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i]->hasFocus()) return i;
    return -1;
}

void ToolsSectionTabs::focusSegment(int index) {
    if (index >= 0 && index < segments_.size()) segments_[index]->setFocus(Qt::OtherFocusReason);
}

// Returns whether the key was used. Left and Right follow what is seen: in a right-to-left layout
// the next segment stands to the left, so Left gives +1 there and -1 otherwise. Only the focus
// moves; the section stays until the segment is pressed.
bool ToolsSectionTabs::onKey(const QKeyEvent& e) {
    if (e.type() != QEvent::KeyPress) return false;
    if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return false;
    int step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    if (e.key() == Qt::Key_Left) step = -step;
    else if (e.key() != Qt::Key_Right) return false;
    const int at = focusedIndex();
    if (at < 0) return false;
    const int next = at + step;
    if (next >= 0 && next < segments_.size()) focusSegment(next);
    // At either end the key is still consumed, so the focus stays put and the button's own arrow
    // handling does not run.
    return true;
}

QSize ToolsSectionTabs::sizeHint() const { return {4 * (kLabelQuarterFrom + 40), kHeight}; }
// Room for four bare discs with their padding, the narrowest form the strip takes.
QSize ToolsSectionTabs::minimumSizeHint() const { return {4 * (ToolsSectionSegment::kDisc + 2 * ToolsSectionSegment::kPadDiscs), kHeight}; }

void ToolsSectionTabs::resizeEvent(QResizeEvent*) {
    const bool labels = showsLabels();
    for (ToolsSectionSegment* s : segments_) s->setShowsLabel(labels);
}

// ---------------------------------------------------------------------------------------------
// A segment

ToolsSectionSegment::ToolsSectionSegment(ToolsSection section, ToolsSectionTabs* strip)
    : PaintedButton(toolsSectionStyle(section).title, strip), section_(section), strip_(strip) {
    const ToolsSectionStyle& style = toolsSectionStyle(section);
    setObjectName(QStringLiteral("tools.tab.") + toolsSectionSlug(section));
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    // Qt must not uncheck siblings by itself, as the strip sets each segment's state.
    setAutoExclusive(false);
    setToolTip(style.subtitle);
    setMinimumWidth(kDisc + 2 * kPadDiscs);
    // Ignored horizontally, so a long title cannot claim more than its share.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(ToolsSectionTabs::kHeight);
    // The selection is the strip's to give: a click reports, the strip selects.
    connect(this, &QAbstractButton::toggled, this, [this](bool) { setChecked(selected_); });
    platform::declareSemantics(this, platform::Semantics::choice(QAccessible::PageTab, [this] { return selected_; },
                                                                 [this] { click(); }));
}

void ToolsSectionSegment::setSelected(bool selected) {
    // Nothing to do when the state is the same and its animation is running or has already
    // arrived.
    if (selected == selected_ && (tween_.isRunning() || selection_ == (selected ? 1.0 : 0.0))) return;
    const bool changed = selected != selected_;
    // Must be stored before setChecked: the toggled handler puts the button back to this value,
    // and with the old one it would undo the change.
    selected_ = selected;
    setChecked(selected);
    if (changed) platform::announceStateChange(this);
    const double target = selected ? 1 : 0;
    // With reduced motion, or while not visible, the value jumps to its end. Stopping the tween
    // first keeps a running one from overwriting it.
    if (AppTheme::instance().reduceMotion.peek() || !isVisible()) {
        tween_.stop();
        selection_ = target;
        update();
        return;
    }
    // Starts from the value drawn now, so a selection reversed halfway, say at 0.4, runs back from
    // 0.4 without a jump.
    tween_.run(platform::Tween{selection_, target, kAnimateMs, platform::Curves::easeOut}, [this](double v) {
        selection_ = v;
        update();
    });
}

void ToolsSectionSegment::setShowsLabel(bool shows) {
    if (shows == label_) return;
    label_ = shows;
    update();
}

void ToolsSectionSegment::keyPressEvent(QKeyEvent* e) {
    if (strip_ && strip_->onKey(*e)) return e->accept();
    // Enter on the number pad carries the keypad modifier, so that one is allowed; any other
    // modifier leaves the key to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        click();
        return e->accept();
    }
    QAbstractButton::keyPressEvent(e);
}

void ToolsSectionSegment::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    update();
}

void ToolsSectionSegment::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    update();
}

void ToolsSectionSegment::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const ToolsSectionStyle& style = toolsSectionStyle(section_);
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());  // painters start left to right
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The strongest wash wins instead of adding up: hovering a selected segment does not go below
    // its selected fill. Of pressed, focused and hovered only the first that holds counts.
    double fill = kSelectedFill * selection_;
    if (isDown()) fill = std::max(fill, kSplash);
    else if (hasFocus()) fill = std::max(fill, kFocus);
    else if (underMouse()) fill = std::max(fill, kHover);
    if (fill > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(style.accent, fill));
        p.drawRoundedRect(pill, kRadius, kRadius);
    }
    const int pad = label_ ? kPadLabels : kPadDiscs;
    const QFont font = labelFont(theme, selected_);
    const QFontMetricsF fm(font);
    const double room = width() - 2.0 * pad;
    double textWidth = 0;
    QString title;
    if (label_) {
        // Clamped at zero, since a narrow segment can leave less room than the disc and gap need.
        const double maxText = std::max(0.0, room - kDisc - kLabelGap);
        title = fm.elidedText(style.title, Qt::ElideRight, maxText);
        textWidth = fm.horizontalAdvance(title);
    }
    const double contentWidth = kDisc + (label_ ? kLabelGap + textWidth : 0);
    // Right to left: the disc stands at the start (the right) of the centred content.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = (width() - contentWidth) / 2;
    // For instance, with a width of 120, content of 80 and a disc of 24, left is 20; the disc
    // starts at 20, or at 20 + 80 - 24 = 76 right to left.
    const double discX = rtl ? left + contentWidth - kDisc : left;
    const QRectF disc(discX, (height() - kDisc) / 2.0, kDisc, kDisc);
    // Runs from the idle strength at selection 0 to full strength at 1; the icon below does the
    // same with its own idle value.
    const double discAlpha = kDiscIdle + (1 - kDiscIdle) * selection_;
    QLinearGradient g(disc.topLeft(), disc.bottomRight());
    g.setColorAt(0, fadedBy(style.accent, discAlpha));
    g.setColorAt(1, fadedBy(style.accentDeep, discAlpha));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(disc);
    const QColor white = fadedBy(QColor(Qt::white), kIconIdle + (1 - kIconIdle) * selection_);
    const QRectF icon(disc.center().x() - kDiscIcon / 2.0, disc.center().y() - kDiscIcon / 2.0, kDiscIcon, kDiscIcon);
    // The device pixel ratio goes along so the icon is rendered for the screen's real resolution.
    p.drawPixmap(icon.toRect(), style.icon(white, kDiscIcon, devicePixelRatioF()));
    if (!label_) return;
    p.setFont(font);
    const ColorScheme& s = theme.colorScheme;
    // The text colour and weight switch at once with the state, while the fills follow the
    // animation. A scheme without a valid variant colour uses the plain surface ink.
    p.setPen(selected_ ? s.onSurface : (s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface));
    const QRectF text = rtl ? QRectF(left, 0, textWidth, height()) : QRectF(discX + kDisc + kLabelGap, 0, textWidth, height());
    drawPageText(p, text, Qt::AlignCenter, title, layoutDirection());
}

}  // namespace app
