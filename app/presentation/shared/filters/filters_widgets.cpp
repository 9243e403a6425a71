/*
 * Draws a row of choices and asks yes/no questions in a dialog. In the toggle, painting, mouse
 * hits and semantics all take their geometry from segmentRect, whose width formula must stay equal
 * to the one in sizeHint. Clicks, Space or Enter and the semantics action all end in choose, which
 * stores the index before it calls back. askConfirmation builds its card in a closure; each button
 * closes the card's route with a bool, and the waiting coroutine returns it.
 */
#include "app/presentation/shared/filters/filters_widgets.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// The toggle
constexpr int kToggleHeight = 36;
// Half of kToggleHeight, which makes the ends round.
constexpr int kToggleRadius = 18;
// Added on both sides of a label: a 50 px text needs 74 px.
constexpr int kTogglePadding = 12;
// The dialog
constexpr int kDialogMinWidth = 280;
constexpr int kDialogMaxWidth = 480;
constexpr int kDialogInset = 24;
}  // namespace

SegmentedToggle::SegmentedToggle(QStringList labels, int selected, int minSegmentWidth, int fontPixels,
                                 std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selected_(selected),
      minWidth_(minSegmentWidth),
      fontPx_(fontPixels),
      onSelect_(std::move(onSelect)) {
    // segmentRect counts from the right edge whatever the direction is, so the direction is fixed
    // to match; the arrow keys and the text drawing read it.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Spare width is not shared out among the segments: a wider widget would show an empty strip
    // at its left.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onThemeChanged(this);
    // The lambdas read the members when asked, so later selections are seen without declaring
    // again.
    platform::declareSemantics(this, platform::Semantics::segments([this] { return labels_; }, [this] { return selected_; },
                                                                   [this](int i) { return segmentRect(i); },
                                                                   [this](int i) { choose(i); }));
}

QSize SegmentedToggle::sizeHint() const {
    QFont f = font();
    f.setPixelSize(fontPx_);
    const QFontMetrics fm(f);
    int w = 0;
    // With a minimum of 60, labels 20 and 50 px wide take max(60, 44) + max(60, 74) = 134.
    for (const QString& l : labels_) w += std::max(minWidth_, fm.horizontalAdvance(l) + 2 * kTogglePadding);
    return {w, kToggleHeight};
}

QRect SegmentedToggle::segmentRect(int i) const {
    QFont f = font();
    f.setPixelSize(fontPx_);
    const QFontMetrics fm(f);
    // The first segment stands at the start of the line: the right in right-to-left.
    int x = width();
    // Walks left from the right edge. In the 134 px example, segment 0 is at x = 74 with width 60,
    // and segment 1 at x = 0 with width 74.
    for (int k = 0; k <= i && k < labels_.size(); ++k) {
        const int w = std::max(minWidth_, fm.horizontalAdvance(labels_[k]) + 2 * kTogglePadding);
        x -= w;
        if (k == i) return {x, 0, w, height()};
    }
    // An index outside the labels gives a null rectangle, which contains no point.
    return {};
}

// An index out of range changes nothing. Choosing the selected segment again still calls back, and
// the callback comes last, so it already sees the new selected().
void SegmentedToggle::choose(int i) {
    if (i < 0 || i >= labels_.size()) return;
    selected_ = i;
    update();
    platform::announceStateChange(this);
    if (onSelect_) onSelect_(i);
}

void SegmentedToggle::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1 px outline falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kToggleRadius, kToggleRadius);
    // Keeps the square segment fills inside the rounded corners.
    p.setClipPath(outline);
    QFont f = font();
    f.setPixelSize(fontPx_);
    p.setFont(f);
    for (int i = 0; i < labels_.size(); ++i) {
        const QRect r = segmentRect(i);
        if (i == selected_) p.fillRect(r, withAlpha(t.colorScheme.primary, 0.16));
        // The keyboard mark is a second, fainter tint, laid over the first when the marked segment
        // is also the selected one.
        if (hasFocus() && i == focusIndex_) p.fillRect(r, withAlpha(t.colorScheme.primary, 0.08));
        // The line stands on the edge shared with the previous segment, to the right; segment 0
        // has no such neighbour.
        if (i > 0) {
            p.setPen(QPen(t.colorScheme.outline, 1));
            p.drawLine(QPointF(r.right() + 1, 0), QPointF(r.right() + 1, height()));
        }
        p.setPen(i == selected_ ? t.colorScheme.primary : t.colorScheme.onSurface);
        drawPageText(p, r, Qt::AlignCenter, labels_[i], layoutDirection());
    }
    // With the clip still on, the outer half of the outline's stroke would be cut away.
    p.setClipping(false);
    p.setPen(QPen(t.colorScheme.outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void SegmentedToggle::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    for (int i = 0; i < labels_.size(); ++i)
        if (segmentRect(i).contains(e->pos())) return choose(i);
}

// Arrows move only the keyboard mark and stop at the ends; Space or Enter selects. Right-to-left,
// Left adds one because higher indexes stand further left.
void SegmentedToggle::keyPressEvent(QKeyEvent* e) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Left: focusIndex_ = std::clamp(focusIndex_ + (rtl ? 1 : -1), 0, int(labels_.size()) - 1); break;
    case Qt::Key_Right: focusIndex_ = std::clamp(focusIndex_ + (rtl ? -1 : 1), 0, int(labels_.size()) - 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(focusIndex_); return;
    default: QWidget::keyPressEvent(e); return;
    }
    update();
}

QCoro::Task<std::optional<bool>> askConfirmation(QString title, QString text, QString noLabel, QString yesLabel,
                                                  bool dangerous) {
    // Without a navigator there is nowhere to ask, and the caller gets the same empty answer as
    // for a dismissed dialog.
    if (!platform::Nav::tryInstance()) co_return std::nullopt;
    const AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/confirm"));
    std::function<QWidget*()> build = [title, text, noLabel, yesLabel, dangerous]() -> QWidget* {
        const ThemeData& t = AppTheme::of(nullptr);
        auto* d = new QFrame;
        d->setObjectName(QStringLiteral("confirmDialog"));
        d->setProperty("role", "dialog");
        d->setLayoutDirection(Qt::RightToLeft);
        d->setMinimumWidth(kDialogMinWidth);
        d->setMaximumWidth(kDialogMaxWidth);
        auto* col = cardColumn(d, QMargins(kDialogInset, kDialogInset, kDialogInset, kDialogInset));
        col->addWidget(textLabel(title, t.textTheme.titleSmall, TextTone::onSurface));
        col->addSpacing(12);
        col->addWidget(textLabel(text, t.textTheme.bodyMedium, TextTone::onSurfaceVariant));
        col->addSpacing(20);
        auto* actions = new QHBoxLayout;
        auto* no = new QPushButton(noLabel);
        no->setObjectName(QStringLiteral("confirm.no"));
        no->setProperty("variant", "text");
        auto* yes = new QPushButton(yesLabel);
        yes->setObjectName(QStringLiteral("confirm.yes"));
        yes->setProperty("variant", "text");
        if (dangerous) yes->setProperty("tone", "danger");
        actions->addStretch(1);
        actions->addWidget(no);
        actions->addWidget(yes);
        col->addLayout(actions);
        // The bool handed to closeRouteOf becomes the answer; d as context ends the connection
        // together with the card.
        QObject::connect(no, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, false); });
        QObject::connect(yes, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, true); });
        yes->setDefault(true);
        return d;
    };
    QCoro::Task<std::optional<bool>> asking = askInSheet<bool>(build, o);
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer;
}

}  // namespace app
