/*
 * Paints the rows, headings and placeholders of the download lists by hand, with a real child
 * button just for cancel and delete. A row gets its data through a setter, which compares it with
 * the old data and asks for a new layout when the height or the controls may differ, and for a
 * plain repaint otherwise. Heights come from the same text measuring that painting uses, so the
 * two must change together. Geometry is worked out from the start edge and flipped by mirrored for
 * right-to-left. Removal of a finished or failed download passes through confirmDownloadRemoval,
 * and the row's callbacks do the work.
 */
#include "app/presentation/download_manager/widgets/download_rows.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/download_manager/widgets/download.style.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The card
constexpr int kDownloadRowsPadH = 16, kDownloadRowsPadV = 14;
constexpr double kDownloadRowsRadius = 16;
constexpr double kDownloadRowsOutlineOpacity = 0.7;
constexpr double kShadowOpacity = 0.06;
constexpr int kShadowDrop = 2;
constexpr int kTrailingGap = 12;
// The lines
constexpr int kSubtitleGap = 4;
constexpr int kSubtitleLines = 2;
constexpr int kProgressGap = 10;
constexpr int kBarHeight = 4;
constexpr int kPercentGap = 10;
constexpr qint64 kIndeterminatePeriodMs = 1400;
constexpr double kIndeterminateShare = 0.3;
// The trailing controls
constexpr int kButtonBox = 40, kButtonIcon = 20;
constexpr int kGlyph = 22, kGlyphGap = 4;
constexpr int kDisc = 34, kDiscIcon = 18;
// The focus ring
constexpr double kDownloadRowsFocusWidth = 2;
// The heading
constexpr int kHeadingBarWidth = 3, kHeadingBarHeight = 14, kHeadingBarGap = 8;
constexpr int kHeadingTop = 20, kHeadingBottom = 8;
// The reciter row
constexpr double kHighlightTint = 0.06, kHighlightOutline = 0.55, kHighlightWidth = 1.4;
// The placeholders
constexpr int kSkeletonGap = 8;
constexpr double kSkeletonLow = 0.45, kSkeletonHigh = 0.85;
constexpr int kSkeletonMs = 950;

QFont downloadRowsTitleFont() { return appTextTheme().bodyLarge.withWeight(600).font(); }
QFont downloadRowsSubtitleFont() { return appTextTheme().bodyMedium.font(); }
QFont smallFont() { return appTextTheme().bodySmall.font(); }
QFont percentFont() { return appTextTheme().labelMedium.withWeight(600).font(); }

// Height of a text wrapped at width, at most maxLines lines (0: no limit).
int wrappedHeight(const QString& text, const QFont& font, int width, int maxLines = 0) {
    // Zero tells the callers that there is no line at all, so they leave out the gap above it as
    // well.
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    // The wrap mode must stay the same as in drawWrapped; otherwise the text could break into more
    // lines when drawn than were counted here.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double h = 0;
    int lines = 0;
    while (maxLines == 0 || lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A width of at least 1 keeps the line breaking going in a row that is squeezed to
        // nothing.
        line.setLineWidth(std::max(1, width));
        h += line.height();
        ++lines;
    }
    layout.endLayout();
    // Rounded up, so a fraction of the last line's height isn't cut off.
    return int(std::ceil(h));
}

// Draws the text wrapped into rect, the last allowed line cut with an ellipsis when text remains.
void drawWrapped(QPainter& p, const QString& text, const QFont& font, const QRect& rect, int maxLines, bool rtl) {
    if (text.isEmpty()) return;
    p.setFont(font);
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rtl ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (int i = 0; maxLines == 0 || i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, y));
        // True on the last allowed line when text is left after it. With two lines allowed and 90
        // characters, a second line covering 40 to 75 ends before 90 and is cut; one that reaches
        // 90 is drawn as it is.
        if (maxLines && i == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            layout.endLayout();
            // The lines above the cut one are drawn as laid out; the cut one ends with an ellipsis.
            p.save();
            // The layout already holds the cut line too, so the clip ends at that line's top, y.
            // With a single allowed line y is 0 and nothing of the layout shows. The intersection
            // keeps any clip the painter already had.
            p.setClipRect(QRectF(rect.left(), rect.top(), rect.width(), y), Qt::IntersectClip);
            layout.draw(&p, rect.topLeft());
            p.restore();
            // All the remaining text is taken, not just this line's part, so that the elision has
            // something to cut. simplified turns line breaks into spaces, which makes it a single
            // line.
            QString rest = fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, rect.width());
            // A right-to-left line stays right to left even when it opens with Latin.
            if (rtl) rest.prepend(QChar(0x200F));
            drawPageText(p, QRectF(rect.left(), rect.top() + y, rect.width(), line.height()),
                         (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, rest, rtl ? Qt::RightToLeft : Qt::LeftToRight);
            return;
        }
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&p, rect.topLeft());
}

QRect mirrored(const QWidget* w, QRect r) {
    // In a row 360 wide, a box at 16 with width 282 moves to 360 - 16 - 282 = 62. Flipping twice
    // gives the first box back, so a rectangle must go through here once.
    if (w->isRightToLeft()) r.moveLeft(w->width() - r.left() - r.width());
    return r;
}

void paintCard(QPainter& p, const QRectF& box, const QColor& fill, const QColor& outline, double outlineWidth,
               const ThemeData& t) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(download_look::withOpacity(t.colorScheme.shadow.isValid() ? t.colorScheme.shadow : QColor(Qt::black), kShadowOpacity));
    // The shadow is the same shape moved down by 2 px and drawn first; the card then covers all
    // but its lower edge. Callers shorten the box by kShadowDrop, or the widget's edge would cut
    // the shadow off.
    p.drawRoundedRect(box.translated(0, kShadowDrop), kDownloadRowsRadius, kDownloadRowsRadius);
    p.setBrush(fill);
    p.setPen(QPen(outline, outlineWidth));
    p.drawRoundedRect(box, kDownloadRowsRadius, kDownloadRowsRadius);
}

void paintFocus(QPainter& p, const QRectF& box, const ThemeData& t) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t.colorScheme.primary, kDownloadRowsFocusWidth));
    // Moved in by 1, half the pen's width, so the whole ring lies inside the card's edge.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kDownloadRowsRadius, kDownloadRowsRadius);
}

QString quoted(const QString& title) { return QStringLiteral("\"") + title + QStringLiteral("\""); }

}  // namespace

// ---- package and surah rows --------------------------------------------------------------------

struct DownloadListRow::Layout {
    QRect text;  // start-based: x counted from the row's start edge
    int titleHeight = 0;
    // Zero when there is no second line; paintEvent tests this before drawing one.
    int subtitleHeight = 0;
    // Set for a busy row and 0 otherwise.
    int progressTop = 0;
    int height = 0;
};

DownloadListRow::DownloadListRow(DownloadListItem row, Action onTap, Action onRemove, QWidget* parent)
    : DownloadTapTarget(parent), onTap_(std::move(onTap)), onRemove_(std::move(onRemove)) {
    setObjectName(QStringLiteral("downloadListRow"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The title wraps without a line limit, so the height depends on the width, and the layout has
    // to ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    // A tick just repaints; paintEvent works out the segment's place from the elapsed time, so
    // late or lost ticks don't slow the movement.
    connect(&ticker_, &platform::Ticker::tick, this, [this] { update(); });
    onThemeChanged(this);
    setItem(row);
}

void DownloadListRow::setItem(const DownloadListItem& row) {
    // Compared before row_ is overwritten. Progress is left out on purpose of this test: it
    // arrives often and changes neither the height nor the button, so it needs a repaint but no
    // layout.
    const bool shapeChanged = row.title != row_.title || row.subtitle != row_.subtitle || row.errorLabel != row_.errorLabel ||
                              row.failed != row_.failed || row.isBusy() != row_.isBusy() || row.installed != row_.installed;
    row_ = row;
    setFocusPolicy(row_.isBusy() ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(row_.title);
    if (shapeChanged) {
        syncControls();
        updateGeometry();
    }
    syncTicker();
    update();
}

QString DownloadListRow::percentText() const {
    // No progress gives an empty text, and paintEvent then keeps no room for a percentage. A
    // progress of 0.426 gives 43%.
    if (!row_.progress) return {};
    return QString::number(std::lround(*row_.progress * 100.0)) + QLatin1Char('%');
}

int DownloadListRow::trailingWidth() const {
    // Busy comes before installed and failed, in the same order as in syncControls and paintEvent,
    // so the room kept fits what is shown: 40 for the cancel button, 22 + 4 + 40 = 66 for glyph
    // and trash, 34 for the disc.
    if (row_.isBusy()) return kButtonBox;
    if (row_.installed || row_.failed) return kGlyph + kGlyphGap + kButtonBox;
    return kDisc;
}

void DownloadListRow::syncControls() {
    QString icon, tip;
    if (row_.isBusy()) {
        icon = QStringLiteral("x");
        tip = QStringLiteral("إلغاء التنزيل");
    } else if (row_.installed) {
        icon = QStringLiteral("trash-2");
        tip = QStringLiteral("حذف من الجهاز");
    } else if (row_.failed) {
        icon = QStringLiteral("trash-2");
        tip = QStringLiteral("حذف ما تم تنزيله");
    }
    if (icon.isEmpty()) {
        // Deleted later because this may run from the button's own click: the remove callback can
        // lead back to setItem before the click has ended.
        if (action_) action_->deleteLater();
        action_ = nullptr;
        return;
    }
    if (!action_) {
        action_ = new IconButton(icon, kButtonIcon, kButtonBox, {}, this);
        action_->setObjectName(QStringLiteral("downloadListRow.action"));
        // Connected once, when the button is made. The button is reused as the row changes state,
        // and runRemove looks at row_ at the time of the click to tell a cancel from a delete.
        connect(action_, &QAbstractButton::clicked, this, [this] { runRemove(); });
        action_->show();
    }
    action_->setIconName(icon);
    action_->setToolTip(tip);
    action_->setAccessibleName(tip);
    // A new button has no place yet, and the row's size may not change, so it is placed here by
    // hand.
    resizeEvent(nullptr);
}

void DownloadListRow::runRemove() {
    // Cancelling a running download goes straight to the callback; a question is asked just for
    // files already on the device.
    if (row_.isBusy()) {
        if (onRemove_) onRemove_(row_);
        return;
    }
    QPointer<DownloadListRow> self(this);
    // The row and the callback are passed as parameters, so the coroutine's frame holds its own
    // copies. The item removed is therefore the one the question named, even if setItem has
    // changed the row meanwhile.
    platform::detach([](QPointer<DownloadListRow> me, DownloadListItem row, Action remove) -> QCoro::Task<> {
        QCoro::Task<bool> asking = confirmDownloadRemoval(row);
        const bool yes = co_await std::move(asking);
        // The copies would allow the call without the widget, but a row destroyed during the
        // question drops the removal.
        if (yes && me && remove) remove(row);
    }(self, row_, onRemove_));
}

void DownloadListRow::activate() {
    // A busy row takes no taps: its download is under way.
    if (row_.isBusy()) return;
    if (onTap_) onTap_(row_);
}

DownloadListRow::Layout DownloadListRow::layoutFor(int width) const {
    Layout l;
    // At 360 px a row with the disc leaves 360 - 32 - 34 - 12 = 282 px for text, an installed one
    // 250 and a busy one 276. The floor of 40 keeps the wrapping usable in very narrow rows.
    const int textWidth = std::max(40, width - 2 * kDownloadRowsPadH - trailingWidth() - kTrailingGap);
    l.titleHeight = wrappedHeight(row_.title, downloadRowsTitleFont(), textWidth);
    // A failed row shows its error instead of the subtitle, and no second line when it has no
    // error label. paintEvent makes the same choice; the two must agree, since the height reserved
    // is that of this text.
    const QString second = row_.failed ? row_.errorLabel.value_or(QString()) : row_.subtitle.value_or(QString());
    l.subtitleHeight = wrappedHeight(second, downloadRowsSubtitleFont(), textWidth, kSubtitleLines);
    int y = kDownloadRowsPadV + l.titleHeight;
    if (l.subtitleHeight) y += kSubtitleGap + l.subtitleHeight;
    l.text = QRect(kDownloadRowsPadH, kDownloadRowsPadV, textWidth, y - kDownloadRowsPadV);
    if (row_.isBusy()) {
        y += kProgressGap;
        l.progressTop = y;
        // The progress line is as high as the percentage text even while none is shown, so the row
        // doesn't change height when the first percentage comes.
        y += std::max(kBarHeight, QFontMetrics(percentFont()).height());
    }
    // A title of 24 and a second line of 20 give 14 + 24 + 4 + 20 + 14 = 76. A title alone gives
    // 52 and is raised to 40 + 28 - 8 = 60, the height minimumSizeHint reports.
    l.height = std::max(y + kDownloadRowsPadV, kButtonBox + 2 * kDownloadRowsPadV - 8);
    return l;
}

int DownloadListRow::heightForWidth(int width) const { return layoutFor(width).height; }
QSize DownloadListRow::sizeHint() const { return {360, heightForWidth(360)}; }
// The least a row can be; its height at a given width comes from heightForWidth.
QSize DownloadListRow::minimumSizeHint() const { return {160, kButtonBox + 2 * kDownloadRowsPadV - 8}; }

void DownloadListRow::resizeEvent(QResizeEvent*) {
    if (!action_) return;
    // The button's box reaches 8 px into the card's end padding: at 360 px it covers 312 to 352,
    // before mirroring.
    const QRect r(width() - kDownloadRowsPadH - kButtonBox + 8, (height() - kButtonBox) / 2, kButtonBox, kButtonBox);
    action_->setGeometry(mirrored(this, r));
}

void DownloadListRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool rtl = isRightToLeft();
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kShadowDrop);
    paintCard(p, box, t.colorScheme.surface, download_look::withOpacity(t.colorScheme.outlineVariant, kDownloadRowsOutlineOpacity), 1, t);
    if (hasFocus()) paintFocus(p, box, t);

    // Laid out again from the current width by the function that gave the height, so nothing is
    // cached that could go stale.
    const Layout l = layoutFor(width());
    const QRect text = mirrored(this, l.text);
    p.setPen(t.colorScheme.onSurface);
    drawWrapped(p, row_.title, downloadRowsTitleFont(), QRect(text.left(), text.top(), text.width(), l.titleHeight), 0, rtl);
    const QString second = row_.failed ? row_.errorLabel.value_or(QString()) : row_.subtitle.value_or(QString());
    if (l.subtitleHeight) {
        p.setPen(row_.failed ? t.colorScheme.error : download_look::secondaryText(t));
        drawWrapped(p, second, downloadRowsSubtitleFont(), QRect(text.left(), text.top() + l.titleHeight + kSubtitleGap, text.width(), l.subtitleHeight),
                    kSubtitleLines, rtl);
    }
    if (row_.isBusy()) {
        const QString pct = percentText();
        const QFont pf = percentFont();
        // Room is kept for "100%" whatever the value, so the bar doesn't change length as the
        // digits grow from 9% to 10%.
        const int pctWidth = pct.isEmpty() ? 0 : QFontMetrics(pf).horizontalAdvance(QStringLiteral("100%")) + kPercentGap;
        const int lineH = std::max(kBarHeight, QFontMetrics(pf).height());
        // Starts from l.text, not from text, which is already mirrored; mirroring that again would
        // undo it.
        const QRect bar = mirrored(this, QRect(l.text.left(), l.progressTop + (lineH - kBarHeight) / 2, l.text.width() - pctWidth, kBarHeight));
        p.setPen(Qt::NoPen);
        p.setBrush(download_look::withOpacity(t.colorScheme.primary, 0.18));
        p.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
        p.setBrush(t.colorScheme.primary);
        if (row_.progress) {
            // Clamped, so a progress outside 0 to 1 can't draw past the track. A 200 px bar at
            // 0.25 fills 50 px.
            const int filled = int(std::round(bar.width() * std::clamp(*row_.progress, 0.0, 1.0)));
            QRect f = bar;
            f.setWidth(filled);
            // From right to left the fill grows from the right edge, so it is pushed against the
            // track's end.
            if (rtl) f.moveRight(bar.right());
            if (filled > 0) p.drawRoundedRect(f, kBarHeight / 2.0, kBarHeight / 2.0);
            p.setPen(download_look::secondaryText(t));
            p.setFont(pf);
            const QRect pr = mirrored(this, QRect(l.text.left() + l.text.width() - pctWidth + kPercentGap, l.progressTop, pctWidth - kPercentGap, lineH));
            drawPageText(p, pr, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), pct, layoutDirection());
        } else {
            // A segment that runs along the bar, from the start edge to the end.
            const double phase = AppTheme::instance().reduceMotion.peek()
                                     ? 0.35
                                     : double(ticker_.elapsed() % kIndeterminatePeriodMs) / kIndeterminatePeriodMs;
            // In a 200 px bar the segment is 60 px: phase 0 puts it at -60, just outside the
            // start, 0.5 at 70 and 1 at 200, just past the end, so the loop restarts unseen. With
            // reduced motion the phase stays at 0.35, which puts it at 31.
            const double segment = bar.width() * kIndeterminateShare;
            const double from = -segment + (bar.width() + segment) * phase;
            QRectF seg(from, bar.top(), segment, bar.height());
            // Cut to the bar while still counted from its start edge, then moved into place below.
            // From right to left the distance is taken from bar.right() + 1, because QRect's right
            // is the last pixel inside and not the edge.
            seg = seg.intersected(QRectF(0, bar.top(), bar.width(), bar.height()));
            if (rtl) seg.moveLeft(bar.right() + 1 - seg.left() - seg.width());
            else seg.translate(bar.left(), 0);
            p.save();
            p.setClipRect(bar);
            p.drawRoundedRect(seg, kBarHeight / 2.0, kBarHeight / 2.0);
            p.restore();
        }
    }

    // The status glyph beside the trash, or the download disc.
    if (row_.isBusy()) return;
    if (row_.installed || row_.failed) {
        // Counted back from the button: at 360 px the glyph covers 286 to 308 and the button
        // starts 4 px later, at 312.
        const QRect g = mirrored(this, QRect(width() - kDownloadRowsPadH - kButtonBox + 8 - kGlyphGap - kGlyph, (height() - kGlyph) / 2, kGlyph, kGlyph));
        if (row_.installed) {
            // A filled check in a circle.
            p.setPen(Qt::NoPen);
            p.setBrush(download_look::installedGreen());
            p.drawEllipse(QRectF(g).adjusted(1, 1, -1, -1));
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), Qt::white, QRectF(g).adjusted(5, 5, -5, -5));
        } else {
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("refresh-cw")), t.colorScheme.error, QRectF(g).adjusted(1, 1, -1, -1));
        }
        return;
    }
    const QRect disc = mirrored(this, QRect(width() - kDownloadRowsPadH - kDisc, (height() - kDisc) / 2, kDisc, kDisc));
    p.setPen(Qt::NoPen);
    p.setBrush(download_look::mutedFill(t));
    p.drawEllipse(disc);
    const QRectF icon(disc.center().x() - kDiscIcon / 2.0 + 0.5, disc.center().y() - kDiscIcon / 2.0 + 0.5, kDiscIcon, kDiscIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("download")), t.colorScheme.primary, icon);
}

void DownloadListRow::keyPressEvent(QKeyEvent* e) {
    // Delete does what the button does, in the states that have one. In a row still to be
    // downloaded the key goes on to the base class.
    if (e->key() == Qt::Key_Delete && (row_.installed || row_.failed || row_.isBusy())) {
        runRemove();
        return;
    }
    DownloadTapTarget::keyPressEvent(e);
}

void DownloadListRow::syncTicker() {
    // The ticker runs just while it has a segment to move and someone can see it: no known
    // progress, a visible row, and motion allowed. The show and hide handlers call this again, so
    // rows out of sight cause no repaints.
    const bool run = row_.indeterminate && !row_.progress && isVisible() && !AppTheme::instance().reduceMotion.peek();
    if (run && !ticker_.isActive()) ticker_.start();
    else if (!run && ticker_.isActive()) ticker_.stop();
}
void DownloadListRow::showEvent(QShowEvent*) { syncTicker(); }
void DownloadListRow::hideEvent(QHideEvent*) { syncTicker(); }

// The row is taken by value because the coroutine waits for the dialog; a reference might not live
// until it resumes.
QCoro::Task<bool> confirmDownloadRemoval(DownloadListItem row) {
    // An unknown size, or one below a byte, is left out of the question together with its
    // brackets.
    const QString size = row.sizeBytes && *row.sizeBytes >= 1 ? QStringLiteral(" (") + formatDownloadBytesAr(row.sizeBytes) + QStringLiteral(")")
                                                              : QString();
    QString title, text;
    // A failed download has just partial files to lose, so its wording speaks of freeing space,
    // while the other warns that the item will stop working offline.
    if (row.failed) {
        title = QStringLiteral("حذف الملفات الجزئية");
        text = QStringLiteral("سيُحذف ما تم تنزيله من ") + quoted(row.title) + size +
               QStringLiteral(" لتحرير المساحة. يمكنك بدء التنزيل من جديد في أي وقت.");
    } else {
        title = QStringLiteral("حذف من الجهاز");
        text = QStringLiteral("سيُحذف ") + quoted(row.title) + size +
               QStringLiteral(" من هذا الجهاز ولن يعمل دون اتصال. يمكنك تنزيله مرة أخرى في أي وقت.");
    }
    QCoro::Task<std::optional<bool>> asking =
        askConfirmation(title, text, QStringLiteral("إلغاء"), QStringLiteral("حذف"), /*dangerous=*/true);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without an answer counts as a no, so nothing is deleted.
    co_return answer.value_or(false);
}

// ---- category heading --------------------------------------------------------------------------

DownloadCategoryHeader::DownloadCategoryHeader(QString title, bool first, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), first_(first) {
    setObjectName(QStringLiteral("downloadCategoryHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

void DownloadCategoryHeader::setHeading(const QString& title, bool first) {
    // An unchanged heading costs neither a layout nor a repaint, so a refill of the list may call
    // this freely.
    if (title == title_ && first == first_) return;
    title_ = title;
    first_ = first;
    updateGeometry();
    update();
}

QSize DownloadCategoryHeader::sizeHint() const {
    const int text = QFontMetrics(appTextTheme().bodySmall.withWeight(700).font()).height();
    // The first heading has no space above it. With a text height of 16, it is 16 + 8 = 24 high
    // and a later one 20 + 16 + 8 = 44. paintEvent must skip the same top space.
    return {200, (first_ ? 0 : kHeadingTop) + std::max(text, kHeadingBarHeight) + kHeadingBottom};
}

void DownloadCategoryHeader::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    const QFont font = appTextTheme().bodySmall.withWeight(700).font();
    const int lineH = std::max(QFontMetrics(font).height(), kHeadingBarHeight);
    const int top = first_ ? 0 : kHeadingTop;
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.outlineVariant);
    p.drawRoundedRect(mirrored(this, QRect(0, top + (lineH - kHeadingBarHeight) / 2, kHeadingBarWidth, kHeadingBarHeight)), 1.5, 1.5);
    p.setPen(download_look::secondaryText(t));
    p.setFont(font);
    // The text starts 3 + 8 = 11 px in, after the marker bar, and is elided to the width left.
    const QRect text = mirrored(this, QRect(kHeadingBarWidth + kHeadingBarGap, top, width() - kHeadingBarWidth - kHeadingBarGap, lineH));
    drawPageText(p, text, Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft),
                 QFontMetrics(font).elidedText(title_, Qt::ElideRight, text.width()), layoutDirection());
}

// ---- reciter row -------------------------------------------------------------------------------

DownloadReciterRow::DownloadReciterRow(DownloadAudioReciter reciter, Action onTap, bool highlighted, QWidget* parent)
    : DownloadTapTarget(parent), reciter_(std::move(reciter)), onTap_(std::move(onTap)), highlighted_(highlighted) {
    setObjectName(QStringLiteral("downloadReciterRow"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(reciter_.name);
    onThemeChanged(this);
}

void DownloadReciterRow::setReciter(const DownloadAudioReciter& reciter, bool highlighted) {
    // The highlight is no part of this test, since it changes colours and outline but not the
    // height.
    const bool shape = reciter.name != reciter_.name || reciter.subtitle != reciter_.subtitle;
    reciter_ = reciter;
    highlighted_ = highlighted;
    setAccessibleName(reciter_.name);
    if (shape) updateGeometry();
    update();
}

int DownloadReciterRow::heightForWidth(int width) const {
    // The same sum as in paintEvent, and the two must stay equal: at 340 px it leaves 340 - 32 -
    // 34 - 12 = 262 px for text.
    const int textWidth = std::max(40, width - 2 * kDownloadRowsPadH - kDisc - kTrailingGap);
    int h = kDownloadRowsPadV + wrappedHeight(reciter_.name, downloadRowsTitleFont(), textWidth);
    if (reciter_.subtitle && !reciter_.subtitle->isEmpty()) h += kSubtitleGap + wrappedHeight(*reciter_.subtitle, smallFont(), textWidth, 1);
    // A name alone of 24 gives 52 and is raised to 34 + 28 - 4 = 58, which leaves room around the
    // disc.
    return std::max(h + kDownloadRowsPadV, kDisc + 2 * kDownloadRowsPadV - 4);
}
QSize DownloadReciterRow::sizeHint() const { return {340, heightForWidth(340)}; }
QSize DownloadReciterRow::minimumSizeHint() const { return {160, kDisc + 2 * kDownloadRowsPadV - 4}; }

void DownloadReciterRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool rtl = isRightToLeft();
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kShadowDrop);
    const QColor accent = downloadSectionAccent(DownloadSection::quranAudio, t.isDark());
    if (highlighted_) {
        const QColor tint = download_look::withOpacity(accent, kHighlightTint);
        QColor fill = t.colorScheme.surface;
        // The tint is mixed into the surface by hand to give an opaque fill; a translucent one
        // would let the shadow drawn beneath show through. With an opaque accent the share is
        // 0.06: a surface channel of 1.0 and an accent channel of 0.2 give 0.94 + 0.012 = 0.952.
        fill = QColor::fromRgbF(fill.redF() * (1 - tint.alphaF()) + tint.redF() * tint.alphaF(),
                                fill.greenF() * (1 - tint.alphaF()) + tint.greenF() * tint.alphaF(),
                                fill.blueF() * (1 - tint.alphaF()) + tint.blueF() * tint.alphaF());
        paintCard(p, box, fill, download_look::withOpacity(accent, kHighlightOutline), kHighlightWidth, t);
    } else {
        paintCard(p, box, t.colorScheme.surface, download_look::withOpacity(t.colorScheme.outlineVariant, kDownloadRowsOutlineOpacity), 1, t);
    }
    if (hasFocus()) paintFocus(p, box, t);
    const int textWidth = std::max(40, width() - 2 * kDownloadRowsPadH - kDisc - kTrailingGap);
    const int nameH = wrappedHeight(reciter_.name, downloadRowsTitleFont(), textWidth);
    const bool hasSub = reciter_.subtitle && !reciter_.subtitle->isEmpty();
    const int subH = hasSub ? wrappedHeight(*reciter_.subtitle, smallFont(), textWidth, 1) : 0;
    const int block = nameH + (hasSub ? kSubtitleGap + subH : 0);
    // The lines are centred in the card without its shadow strip, but never start above the
    // padding. In a row 58 high, a name of 24 starts at (58 - 2 - 24) / 2 = 16.
    const int top = std::max(kDownloadRowsPadV, (height() - kShadowDrop - block) / 2);
    p.setPen(t.colorScheme.onSurface);
    drawWrapped(p, reciter_.name, downloadRowsTitleFont(), mirrored(this, QRect(kDownloadRowsPadH, top, textWidth, nameH)), 0, rtl);
    if (hasSub) {
        p.setPen(download_look::secondaryText(t));
        drawWrapped(p, *reciter_.subtitle, smallFont(), mirrored(this, QRect(kDownloadRowsPadH, top + nameH + kSubtitleGap, textWidth, subH)), 1, rtl);
    }
    const QRect disc = mirrored(this, QRect(width() - kDownloadRowsPadH - kDisc, (height() - kShadowDrop - kDisc) / 2, kDisc, kDisc));
    p.setPen(Qt::NoPen);
    p.setBrush(download_look::mutedFill(t));
    p.drawEllipse(disc);
    // Forward: the chevron points left in a right-to-left layout.
    const QRectF icon(disc.center().x() - kDiscIcon / 2.0 + 0.5, disc.center().y() - kDiscIcon / 2.0 + 0.5, kDiscIcon, kDiscIcon);
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")),
                             download_look::secondaryText(t), icon);
}

void DownloadReciterRow::activate() {
    if (onTap_) onTap_(reciter_);
}

// ---- placeholders ------------------------------------------------------------------------------

DownloadListSkeleton::DownloadListSkeleton(int rows, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("downloadListSkeleton"));
    auto* column = new QWidget;
    auto* l = cardColumn(column, {0, 0, 0, 0}, kSkeletonGap);
    for (int i = 0; i < rows; ++i) l->addWidget(skeletonRowCard());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // One pulse wraps the whole column, so the cards fade in step instead of each on its own
    // clock.
    outer->addWidget(new SkeletonPulse(column, kSkeletonLow, kSkeletonHigh, kSkeletonMs));
    // The stretch takes the spare height, which keeps the cards at the top at their own size.
    outer->addStretch(1);
}

}  // namespace app
