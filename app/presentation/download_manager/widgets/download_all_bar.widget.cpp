/*
 * Paints a card-shaped button that offers to queue a whole list, and turns into a progress line
 * while that queueing runs. The state is one DownloadAllBarSpec: sectionDownloadAllBar builds it
 * from a tally, setSpec stores it and settles the ring, focus, name and size, and painting and
 * activate read it back. A tap opens a confirmation, and the spec's action runs after a yes. The
 * bar changes nothing in its spec by itself, so the owner must hand in a fresh one to show
 * progress or to end the busy state.
 */
#include "app/presentation/download_manager/widgets/download_all_bar.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/presentation/download_manager/widgets/download.style.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace app {

namespace {

// The card
constexpr double kFillOpacity = 0.10, kOutlineOpacity = 0.25;
constexpr double kRadius = 16;
constexpr int kPadH = 16, kPadV = 14;
// The slot at the start
constexpr int kSlot = 22, kSlotGap = 12;
constexpr double kRingStroke = 2.2;
// The lines
constexpr int kLineGap = 2;
// The focus ring
constexpr double kFocusWidth = 2;

// sizeHint and paintEvent both measure with these two fonts, so the drawn lines fit the height
// that was reserved for them.
QFont titleFont() { return appTextTheme().bodyLarge.withWeight(600).font(); }
QFont subtitleFont() { return appTextTheme().bodySmall.font(); }

}  // namespace

DownloadAllBar::DownloadAllBar(DownloadAllBarSpec spec, QWidget* parent) : DownloadTapTarget(parent) {
    setObjectName(QStringLiteral("downloadAllBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    ring_ = new ProgressRing(kSlot - 4, kRingStroke, {}, this);
    ring_->hide();
    onThemeChanged(this);
    setSpec(std::move(spec));
}

void DownloadAllBar::setSpec(DownloadAllBarSpec spec) {
    // Compared before the move, while the old spec is still there. These two values decide whether
    // the second line takes up height; other changes, such as a new done count, repaint without a
    // new layout.
    const bool shape = spec.busy != spec_.busy || spec.subtitle.isEmpty() != spec_.subtitle.isEmpty();
    spec_ = std::move(spec);
    ring_->setVisible(spec_.busy);
    setFocusPolicy(spec_.busy ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(headline());
    if (shape) updateGeometry();
    // The ring needs its place even when the size stays the same. The handler doesn't read its
    // event, so null will do.
    resizeEvent(nullptr);
    update();
}

QSize DownloadAllBar::sizeHint() const {
    int h = QFontMetrics(titleFont()).height();
    // With line heights of 24 and 16, an idle bar is 24 + 2 + 16 + 28 = 70 high and a busy one,
    // which drops the subtitle, 24 + 28 = 52.
    if (!spec_.busy && !spec_.subtitle.isEmpty()) h += kLineGap + QFontMetrics(subtitleFont()).height();
    return {360, std::max(h, kSlot) + 2 * kPadV};
}

void DownloadAllBar::resizeEvent(QResizeEvent*) {
    const int x = isRightToLeft() ? width() - kPadH - kSlot : kPadH;
    // The ring is 4 px smaller than its slot, so 2 px on each side centre it. In a 360 px bar x is
    // 18 from left to right, and 360 - 16 - 22 + 2 = 324 from right to left.
    ring_->setGeometry(x + 2, (height() - kSlot) / 2 + 2, kSlot - 4, kSlot - 4);
}

void DownloadAllBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor primary = t.colorScheme.primary;
    const bool rtl = isRightToLeft();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(download_look::withOpacity(primary, kOutlineOpacity), hasFocus() ? kFocusWidth : 1));
    p.setBrush(download_look::withOpacity(primary, kFillOpacity));
    p.drawRoundedRect(box, kRadius, kRadius);
    const int slotX = rtl ? width() - kPadH - kSlot : kPadH;
    if (!spec_.busy)
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("download")), primary, QRectF(slotX, (height() - kSlot) / 2.0, kSlot, kSlot));
    // At 360 px the text gets 360 - 32 - 22 - 12 = 294 px, starting at 50 from left to right and
    // at 16 from right to left, where the slot is on the other side.
    const int textW = width() - 2 * kPadH - kSlot - kSlotGap;
    const int textX = rtl ? kPadH : kPadH + kSlot + kSlotGap;
    const QFontMetrics tm(titleFont());
    const bool sub = !spec_.busy && !spec_.subtitle.isEmpty();
    const int block = tm.height() + (sub ? kLineGap + QFontMetrics(subtitleFont()).height() : 0);
    int y = (height() - block) / 2;
    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setPen(t.colorScheme.onSurface);
    p.setFont(titleFont());
    drawPageText(p, QRect(textX, y, textW, tm.height()), align, tm.elidedText(headline(), Qt::ElideRight, textW), layoutDirection());
    if (sub) {
        y += tm.height() + kLineGap;
        const QFontMetrics sm(subtitleFont());
        p.setPen(download_look::secondaryText(t));
        p.setFont(subtitleFont());
        drawPageText(p, QRect(textX, y, textW, sm.height()), align, sm.elidedText(spec_.subtitle, Qt::ElideRight, textW), layoutDirection());
    }
}

void DownloadAllBar::activate() {
    if (spec_.busy) return;
    QPointer<DownloadAllBar> self(this);
    // The lambda captures nothing and takes its state as parameters: a coroutine keeps those in
    // its frame, while captures would go with the temporary lambda at the end of this statement,
    // before the answer comes.
    platform::detach([](QPointer<DownloadAllBar> me, QString title, QString text) -> QCoro::Task<> {
        QCoro::Task<std::optional<bool>> asking = askConfirmation(title, text, QStringLiteral("إلغاء"), QStringLiteral("تنزيل"));
        const std::optional<bool> answer = co_await std::move(asking);
        // While the question was open the bar may have been destroyed, or a batch may have
        // started, so both are checked again. The action is the one in the spec at this moment,
        // not the one from the tap. No answer counts as a no.
        if (answer.value_or(false) && me && !me->spec_.busy && me->spec_.onConfirm) me->spec_.onConfirm();
    }(self, spec_.title, spec_.confirmText));
}

QString downloadBatchBusyText(int done, int total) {
    return QStringLiteral("جارٍ الإضافة إلى قائمة التنزيل… ") + QString::number(done) + QStringLiteral(" من ") + QString::number(total);
}

std::optional<DownloadAllBarSpec> sectionDownloadAllBar(const DownloadTally& tally, const std::function<QString(qint64)>& countLabel,
                                                        const QString& title, std::function<void()> action, bool batchRunning,
                                                        int batchDone, int batchTotal) {
    // A running batch keeps its bar even when the tally has dropped to zero, so the progress stays
    // in sight until the batch ends.
    if (tally.count == 0 && !batchRunning) return std::nullopt;
    // An unknown or zero size leaves out the separator too, and the subtitle is then the count
    // phrase alone.
    const QString size = tally.bytes >= 1 ? QStringLiteral(" · ") + formatDownloadBytesAr(tally.bytes) : QString();
    const QString phrase = countLabel(tally.count);
    DownloadAllBarSpec spec;
    spec.title = title;
    spec.subtitle = phrase + size;
    spec.confirmText = QStringLiteral("سيبدأ تنزيل ") + phrase + size +
                       QStringLiteral(" للاستخدام دون اتصال. يمكنك إلغاء أي عنصر على حدة من قائمته.");
    spec.onConfirm = std::move(action);
    spec.busy = batchRunning;
    spec.busyText = downloadBatchBusyText(batchDone, batchTotal);
    return spec;
}

}  // namespace app
