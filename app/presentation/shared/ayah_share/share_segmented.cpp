/*
 * Draws a row of equal segments with one picked, and lets the mouse or keyboard change the pick.
 * Clicks and arrow keys both end in pick, which stores the index, repaints and tells the owner,
 * while setSelected changes the index silently. Painting and hit testing share segmentRect, so
 * what is drawn is what reacts.
 */
#include "app/presentation/shared/ayah_share/share_segmented.h"

#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {
constexpr double kRadius = 12, kPillInset = 4, kPillRadius = 9, kLabelSize = 14;
}

ShareSegmentedBar::ShareSegmentedBar(QStringList labels, int selected, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), onChanged_(std::move(onChanged)) {
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(labels_.join(QStringLiteral(" / ")));
    platform::routeKeyPresses(this);
    onThemeChanged(this, [this] { update(); });
}

// Moves the pill without calling onChanged_, so an owner can push its own state in without getting
// it back as a user's choice.
void ShareSegmentedBar::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    update();
}

QRect ShareSegmentedBar::segmentRect(int index) const {
    // With a width of 240 and three labels each segment is 80 wide: index 0 starts at x 0, or at
    // 160 when right to left. An empty label list counts as one segment, which keeps the division
    // valid.
    const int n = std::max<qsizetype>(1, labels_.size());
    const double w = double(width()) / n;
    // Right to left: the first segment on the right.
    const int visual = layoutDirection() == Qt::RightToLeft ? n - 1 - index : index;
    return QRectF(visual * w, 0, w, height()).toRect();
}

void ShareSegmentedBar::pick(int index) {
    // The current index stops here too, so tapping the picked segment gives no haptic and no
    // callback.
    if (index < 0 || index >= labels_.size() || index == selected_) return;
    Haptics::selectionClick();
    // Stored before the callback, so an owner that reads selected() inside it gets the new index.
    selected_ = index;
    update();
    if (onChanged_) onChanged_(index);
}

void ShareSegmentedBar::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < labels_.size(); ++i)
        if (segmentRect(i).contains(e->position().toPoint())) return pick(i);
}

void ShareSegmentedBar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // Left is forward in a right-to-left row, Right in a left-to-right one. At either end the
        // clamp returns the current index, which pick ignores.
        const bool forward = (e->key() == Qt::Key_Left) == (layoutDirection() == Qt::RightToLeft);
        return pick(std::clamp(selected_ + (forward ? 1 : -1), 0, int(labels_.size()) - 1));
    }
    // The arrows pick; Enter or Space press the picked segment, as a tap on it does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && !e->isAutoRepeat())
        return platform::runKeyPress(this, [this] { pick(selected_); });
    QWidget::keyPressEvent(e);
}

void ShareSegmentedBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    QColor tint = t.colorScheme.primaryContainer;
    p.fillPath(bar, tint);
    for (int i = 0; i < labels_.size(); ++i) {
        const QRectF r = segmentRect(i);
        QFont f = t.textTheme.bodyMedium.font();
        f.setPixelSize(int(kLabelSize));
        if (i == selected_) {
            QPainterPath pill;
            pill.addRoundedRect(r.adjusted(kPillInset, kPillInset, -kPillInset, -kPillInset), kPillRadius, kPillRadius);
            p.fillPath(pill, t.colorScheme.surface);
            f.setWeight(QFont::DemiBold);
            p.setPen(t.colorScheme.primary);
        } else {
            f.setWeight(QFont::Medium);
            p.setPen(t.appColors.textMuted);
        }
        p.setFont(f);
        drawPageText(p, r, Qt::AlignCenter, labels_[i], layoutDirection());
    }
    if (hasFocus()) {
        p.setPen(QPen(t.colorScheme.primary, 1.5));
        p.drawPath(bar);
    }
}

}  // namespace app
