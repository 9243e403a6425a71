/*
 * Draws a tappable card by hand with QPainter, the retry button being its one child widget. New
 * data enters through setData, which brings the accessible texts, the button, the progress tween
 * and the shimmer into line and then asks for a repaint. The tweens and the ticker only change a
 * few numbers or call update(), and paintEvent turns that state into either a skeleton or the
 * content. Start-side and end-side positions are worked out from isRightToLeft(), so both drawing
 * paths mirror by hand. Showing the card starts its animations; hiding it stops the shimmer.
 */
#include "app/presentation/tools/widgets/root_card.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/svg_icon.h"
#include "platform/accessibility/semantics.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Replaces the colour's own alpha rather than multiplying it, so a translucent colour passed in
// loses its former opacity.
QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The size is rounded to whole pixels, so 12.5 becomes 13, and held at 1 or more because Qt does
// not accept a pixel size of zero or less.
QFont fontOf(double size, int weight, double letterSpacing = 0) {
    QFont f = appTextTheme().bodyMedium.withSize(size).withWeight(weight).font();
    f.setPixelSize(std::max(1, int(std::lround(size))));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Lays one paragraph of runs out in the rectangle, at most maxLines lines, the last one cut with
// an ellipsis; right to left, aligned to the start. Returns the height used.
double paintRuns(QPainter& p, const QRectF& rect, const QList<HighlightRun>& runs, const QFont& font, const QFont& highlightFont,
                 const QColor& color, const QColor& highlight, double lineHeight, int maxLines) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const HighlightRun& r : runs) {
        if (r.highlighted) {
            QTextLayout::FormatRange f;
            // Taken before the run's text is appended, so the offset is where the run begins in
            // the joined string. Appending first would put the format on the text after it.
            f.start = int(text.size());
            f.length = int(r.text.size());
            f.format.setForeground(highlight);
            f.format.setFont(highlightFont);
            formats << f;
        }
        text += r.text;
    }
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignRight);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    bool cut = false;
    // One line more than allowed is created on purpose: that it is valid shows the text overflows.
    // With maxLines 2 and text for three lines, the third createLine() finds lines at 2 and sets
    // cut, while y stays at two line heights.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        if (lines == maxLines) {
            cut = true;
            line.setNumColumns(0);
            break;
        }
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
        ++lines;
    }
    layout.endLayout();
    p.save();
    p.setPen(color);
    if (!cut) {
        layout.draw(&p, rect.topLeft());
    } else {
        // Every line but the last as laid out; the last one elided by hand.
        for (int i = 0; i + 1 < layout.lineCount() && i < maxLines - 1; ++i) layout.lineAt(i).draw(&p, rect.topLeft());
        const QTextLine last = layout.lineAt(std::min(maxLines, layout.lineCount()) - 1);
        const QString rest = text.mid(last.textStart());
        const QString elided = QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, rect.width());
        p.setFont(font);
        QTextOption o(Qt::AlignRight | Qt::AlignVCenter);
        o.setTextDirection(Qt::RightToLeft);
        o.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(rect.left(), rect.top() + (maxLines - 1) * lineHeight, rect.width(), lineHeight), elided, o);
    }
    p.restore();
    return y;
}

// Draws a single unwrapped line, centred vertically in the rectangle and elided to its width. The
// painter's font and pen are restored, so callers can mix it freely with their own drawing.
void paintLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color, Qt::Alignment align) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    QTextOption o(align | Qt::AlignVCenter);
    o.setTextDirection(Qt::RightToLeft);
    o.setWrapMode(QTextOption::NoWrap);
    p.drawText(rect, QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()), o);
    p.restore();
}

QString iconPath(const QString& name) { return appIconPath(name); }

// From the icon cache: the progress fill and the shimmer repaint a card on every frame, and
// drawing the SVG itself would parse it again each time.
void paintIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& rect, qreal dpr) {
    const QPixmap icon = platform::SvgIcon::pixmap(iconPath(name), color, rect.size().toSize(), dpr);
    // A null pixmap leaves the icon's place empty and the rest of the card is still drawn.
    if (!icon.isNull()) p.drawPixmap(rect.topLeft(), icon);
}

}  // namespace

// Gives the three letters with plain spaces between them, five runs in all. Only a letter equal to
// the given one is highlighted: for "ع" that is the third run. With no letter, or one outside the
// three, every run stays plain.
QList<HighlightRun> formulaRuns(const std::optional<QString>& letter) {
    QList<HighlightRun> out;
    const QStringList letters{QStringLiteral("ف"), QStringLiteral("ع"), QStringLiteral("ل")};
    for (int i = 0; i < letters.size(); ++i) {
        if (i > 0) out << HighlightRun{QStringLiteral(" "), false};
        out << HighlightRun{letters[i], letter && *letter == letters[i]};
    }
    return out;
}

// Looks for the letter only from the last opening bracket on, so the same letter earlier in the
// subtitle stays plain. Without a letter or a bracket the whole subtitle is one plain run.
QList<HighlightRun> subtitleRuns(const QString& subtitle, const std::optional<QString>& letter) {
    const qsizetype open = subtitle.lastIndexOf(QLatin1Char('('));
    if (!letter || open < 0) return {HighlightRun{subtitle, false}};
    QList<HighlightRun> out;
    if (open > 0) out << HighlightRun{subtitle.left(open), false};
    const QString tail = subtitle.mid(open);
    // Walks whole graphemes, so a letter carrying a diacritic is compared together with its mark
    // and does not match the bare letter. The text is never split between a letter and its mark.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, tail);
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        const QString g = tail.mid(start, end - start);
        const bool hit = g == *letter;
        // Plain graphemes join the plain run before them, while each hit gets a run of its own.
        // For "abc (ع)" and the letter "ع" the result is "abc (", the highlighted "ع", then ")".
        if (!out.isEmpty() && out.last().highlighted == hit && !hit) out.last().text += g;
        else out << HighlightRun{g, hit};
        start = end;
    }
    return out;
}

// Sets the card up without starting an animation; that waits for showEvent, when there is
// something to see. An empty onTap is allowed, as click() checks it.
RootCard::RootCard(RootCardData data, bool compact, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), compact_(compact), onTap_(std::move(onTap)) {
    platform::routeKeyPresses(this);
    setObjectName(QStringLiteral("rootCard"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the hover tint in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(data_.title);
    retry_ = new QPushButton(QStringLiteral("إعادة المحاولة"), this);
    retry_->setObjectName(QStringLiteral("rootCard.retry"));
    retry_->setProperty("variant", "compactText");
    retry_->setCursor(Qt::PointingHandCursor);
    // Queued: the retry changes the card's data, and the button with it, outside its own click.
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (onRetry_) onRetry_();
    }, Qt::QueuedConnection);
    syncRetry();
    connect(&shimmer_, &platform::Ticker::tick, this, [this] { update(); });
    onThemeChanged(this, [this] { update(); });
}

// Equal data returns at once, so a caller may pass the same state again without disturbing a
// running animation.
void RootCard::setData(RootCardData data) {
    if (data == data_) return;
    // Compared before data_ is overwritten. The loading flag counts as well because
    // animateProgress does nothing while loading: data going from loading to loaded with the same
    // 0.4 must still move the bar to 0.4.
    const bool progressChanged = data.progress != data_.progress || data.loading != data_.loading;
    data_ = std::move(data);
    setAccessibleName(data_.title);
    syncRetry();
    if (progressChanged) animateProgress();
    syncShimmer();
    update();
}

// Empty without a failure. Both the painted title and the accessible description come from here,
// so they say the same.
QString RootCard::failureTitle() const {
    return data_.failure ? LoadErrorState::titleFor(failureCauseOf(*data_.failure)) : QString();
}

QString RootCard::failureText() const { return data_.failure ? data_.failure->userMessage() : QString(); }

// Runs at construction, on new data and on each resize, since the button is placed by hand from
// the card's current size. Loading outranks a failure: during a new attempt the button is hidden
// and the description goes back to the subtitle.
void RootCard::syncRetry() {
    const bool failed = data_.failure && !data_.loading;
    setAccessibleDescription(failed ? failureTitle() + QStringLiteral(". ") + failureText() : data_.subtitle);
    retry_->setVisible(failed);
    if (!failed) return;
    // In place of the progress row: at the bottom, from the start.
    const int inset = int(compact_ ? kInsetCompact : kInset);
    // The style has to be applied before the size hint is read, or the hint could be measured
    // without it.
    retry_->ensurePolished();
    const QSize hint = retry_->sizeHint();
    // Keeps the button within the insets: on a card 150 wide with an inset of 12, a hint of 140 is
    // cut to 126. The inner max keeps the width from going negative on a card narrower than its
    // two insets.
    const int w = std::min(hint.width(), std::max(0, width() - 2 * inset));
    const int x = isRightToLeft() ? width() - inset - w : inset;
    retry_->setGeometry(x, height() - inset - hint.height(), w, hint.height());
}

void RootCard::resizeEvent(QResizeEvent*) { syncRetry(); }

// Built from the animated value, not the target, so the figure counts up together with the bar;
// 0.456 reads 46%.
QString RootCard::percentText() const { return QString::number(std::lround(shownProgress_ * 100)) + QLatin1Char('%'); }

void RootCard::click() {
    if (onTap_) onTap_();
}

void RootCard::showEvent(QShowEvent*) {
    animateProgress();
    syncShimmer();
}

// Stops the ticks, and the repaints they ask for, while nothing can be seen. showEvent starts them
// again if the card is still loading.
void RootCard::hideEvent(QHideEvent*) { shimmer_.stop(); }

// Moves shownProgress_ towards the data's progress, limited to 0 to 1. While loading, or with no
// progress row, it leaves the shown value as it is.
void RootCard::animateProgress() {
    const double target = std::clamp(data_.progress, 0.0, 1.0);
    if (data_.loading || !data_.showProgress) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        // Stopped before the value is set, or a tween still under way would overwrite it on its
        // next step.
        progressRunner_.stop();
        shownProgress_ = target;
        update();
        return;
    }
    // Being at the target is not enough to return: a tween that is still running may be heading
    // for an older target, and has to be replaced.
    if (shownProgress_ == target && !progressRunner_.isRunning()) return;
    // Starts from the value on screen, so a change in mid-run does not jump: at 0.3 on the way to
    // 0.5, a new target of 0.8 runs on from 0.3.
    platform::Tween t{shownProgress_, target, kProgressMs, platform::Curves::easeOutCubic};
    progressRunner_.run(t, [this](double v) {
        shownProgress_ = v;
        update();
    });
}

// The one place that decides whether the shimmer runs: loading, visible and motion allowed, all
// three. Checking isActive() first leaves a sweep already under way alone.
void RootCard::syncShimmer() {
    const bool run = data_.loading && isVisible() && !AppTheme::instance().reduceMotion.peek();
    if (run && !shimmer_.isActive()) shimmer_.start();
    if (!run && shimmer_.isActive()) shimmer_.stop();
}

void RootCard::setPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    // Begins at the current pressT_, so a quick release turns back from wherever the shrink had
    // got to instead of jumping to full size first.
    platform::Tween t{pressT_, pressed ? 1.0 : 0.0, kPressMs, platform::Curves::easeOut};
    if (AppTheme::instance().reduceMotion.peek()) t.durationMs = 0;
    pressRunner_.run(t, [this](double v) {
        pressT_ = v;
        update();
    });
}

void RootCard::mousePressEvent(QMouseEvent* e) {
    // Other buttons go to QWidget, which ignores the event so that the parent can have it. The
    // left press is kept, and Qt then sends its release here even if the pointer has left the
    // card.
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setPressed(true);
}

void RootCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Letting go outside the card cancels the tap. The press effect is undone either way, and
    // click() comes last, so nothing of the card is used after the tap handler has run.
    const bool inside = rect().contains(e->position().toPoint());
    setPressed(false);
    if (inside) click();
}

void RootCard::keyPressEvent(QKeyEvent* e) {
    // Only the bare keys activate the card. With a modifier held they go on to QWidget like any
    // other key, so shortcuts remain available to the parents.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && e->modifiers() == Qt::NoModifier) {
        platform::runKeyPress(this, [this] { click(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void RootCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ThemeData& theme = AppTheme::of(this);
    // Goes from 1 at rest to kPressedScale when fully pressed; if that were 0.96, half way would
    // give 0.98. The two translations around the scaling keep the card's centre fixed, where
    // scaling alone would pull it towards the top left.
    const double scale = 1.0 - (1.0 - kPressedScale) * pressT_;
    const QRectF full = QRectF(rect());
    const QPointF c = full.center();
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);
    // Half a pixel in, so that a border one pixel wide, drawn centred on the path, falls on whole
    // pixels inside the widget.
    const QRectF card = full.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, theme.colorScheme.surface);
    // Focus takes precedence over hover, so the two tints never add up.
    if (hasFocus()) p.fillPath(shape, alpha(data_.accent, 0.06));
    else if (underMouse()) p.fillPath(shape, alpha(data_.accent, 0.03));
    p.save();
    // The clip trims the watermark, which reaches past the edges, to the rounded corners. It is
    // lifted before the border is drawn, since it would cut away the outer half of that stroke.
    p.setClipPath(shape);
    if (data_.loading) paintSkeleton(p, card);
    else paintContent(p, card);
    p.restore();
    p.setPen(QPen(hasFocus() ? alpha(data_.accent, 0.8) : alpha(data_.accent, kBorderAlpha), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void RootCard::paintContent(QPainter& p, const QRectF& card) {
    const ThemeData& theme = AppTheme::of(this);
    const bool rtl = isRightToLeft();
    const double inset = compact_ ? kInsetCompact : kInset;
    const QRectF box = card.adjusted(inset, inset, -inset, -inset);
    const QColor muted = theme.appColors.textMuted;

    // The watermark, at the bottom end corner, reaching past the edges.
    {
        const double size = data_.letter ? (compact_ ? kWatermarkLetterCompact : kWatermarkLetter) : kWatermarkIcon;
        // The square is placed by its right edge in both directions. Right to left, taking size
        // off again below puts its left edge at card.left() minus the overhang, the mirror of the
        // other case.
        const double right = rtl ? card.left() + size - kWatermarkEndOverhang : card.right() + kWatermarkEndOverhang;
        const QRectF mark(right - size, card.bottom() + kWatermarkBottomOverhang - size, size, size);
        const QColor ink = alpha(data_.accent, kWatermarkAlpha);
        if (data_.letter) {
            p.setFont(fontOf(size, 800));
            p.setPen(ink);
            drawPageText(p, mark, Qt::AlignCenter, *data_.letter, layoutDirection());
        } else {
            paintIcon(p, data_.icon, ink, mark, devicePixelRatioF());
        }
    }

    // The top row: the chip at the start, the count block at the end.
    const double chip = compact_ ? kChipCompact : kChip;
    const QRectF chipRect(rtl ? box.right() - chip : box.left(), box.top(), chip, chip);
    {
        QLinearGradient g(chipRect.topLeft(), chipRect.bottomRight());
        g.setColorAt(0, data_.accent);
        g.setColorAt(1, data_.deep);
        QPainterPath chipShape;
        const double r = compact_ ? kChipRadiusCompact : kChipRadius;
        chipShape.addRoundedRect(chipRect, r, r);
        // A soft shadow from three translucent shapes laid over each other, largest first, so it
        // grows denser towards the chip. Each is also moved down by 2: for i = 3 it reaches 3 out
        // at the sides, 1 above and 5 below.
        for (int i = 3; i >= 1; --i) {
            QPainterPath glow;
            glow.addRoundedRect(chipRect.adjusted(-i, -i + 2, i, i + 2), r + i, r + i);
            p.fillPath(glow, alpha(data_.accent, kChipShadowAlpha / 6));
        }
        p.fillPath(chipShape, g);
        if (data_.letter) {
            p.setFont(fontOf(compact_ ? kChipLetterCompact : kChipLetter, 800));
            p.setPen(Qt::white);
            drawPageText(p, chipRect, Qt::AlignCenter, *data_.letter, layoutDirection());
        } else {
            const QRectF icon(chipRect.center() - QPointF(kChipIcon / 2, kChipIcon / 2), QSizeF(kChipIcon, kChipIcon));
            paintIcon(p, data_.icon, Qt::white, icon, devicePixelRatioF());
        }
    }
    const bool failed = data_.failure.has_value();
    if (failed) {
        // The cause's mark where the count would stand.
        const QRectF mark(rtl ? box.left() : box.right() - kFailureIcon, box.top() + (chip - kFailureIcon) / 2, kFailureIcon, kFailureIcon);
        paintIcon(p, LoadErrorState::iconFor(failureCauseOf(*data_.failure)), muted, mark, devicePixelRatioF());
    } else if (!data_.countText.isEmpty()) {
        const double countSize = compact_ ? kCountSizeCompact : kCountSize;
        const double countH = countSize * kCountLineHeight;
        // Leaves the chip and a gap of 8 free, so a long count is elided before it can run into
        // the chip.
        const double width = box.width() - chip - 8;
        const QRectF countRect(rtl ? box.left() : box.right() - width, box.top(), width, countH);
        const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
        paintLine(p, countRect, data_.countText, fontOf(countSize, 800), theme.appColors.textStrong, end);
        // Moves the count's rectangle to 1 below itself, then changes its height from countH to
        // that of the unit's line.
        paintLine(p, countRect.translated(0, countH + 1).adjusted(0, 0, 0, kUnitSize * 1.4 - countH), data_.unit, fontOf(kUnitSize, 500),
                  muted, end);
    }

    // The title and the subtitle or formula.
    double y = chipRect.bottom() + (compact_ ? kTitleGapCompact : kTitleGap);
    const double titleSize = compact_ ? kTitleSizeCompact : appTextTheme().bodyMedium.size;
    const double titleH = titleSize * 1.4;
    paintLine(p, QRectF(box.left(), y, box.width(), titleH), data_.title, fontOf(titleSize, 800), theme.appColors.textStrong,
              rtl ? Qt::AlignRight : Qt::AlignLeft);
    y += titleH + kSubtitleGap;
    const double lineH = kSubtitleSize * kSubtitleLineHeight;
    if (failed) {
        // The cause and, where there is room, the failure's text, in place of the subtitle.
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        paintLine(p, QRectF(box.left(), y, box.width(), lineH), failureTitle(), fontOf(kSubtitleSize, 700), theme.appColors.textStrong,
                  start);
        // The compact card shows the cause alone. The retry button still carries the failure's
        // text in the card's accessible description through syncRetry.
        if (!compact_)
            paintRuns(p, QRectF(box.left(), y + lineH, box.width(), lineH), {HighlightRun{failureText(), false}},
                      fontOf(kSubtitleSize, 400), fontOf(kSubtitleSize, 400), muted, muted, lineH, 1);
        // Leaves before the progress row, because syncRetry puts the retry button at that spot.
        // Drawing the row as well would place it beneath the button.
        return;
    }
    if (compact_) {
        paintRuns(p, QRectF(box.left(), y, box.width(), lineH), formulaRuns(data_.letter), fontOf(kSubtitleSize, 600, kFormulaLetterSpacing),
                  fontOf(kSubtitleSize, 800, kFormulaLetterSpacing), muted, data_.accent, lineH, 1);
    } else {
        paintRuns(p, QRectF(box.left(), y, box.width(), lineH * 2), subtitleRuns(data_.subtitle, data_.letter), fontOf(kSubtitleSize, 400),
                  fontOf(kSubtitleSize, 800), muted, data_.accent, lineH, 2);
    }

    // The progress row at the bottom.
    if (!data_.showProgress) return;
    const QFont percentFont = fontOf(appTextTheme().labelSmall.size, 700);
    // Measured on the widest figure, so the track keeps its length while the text counts up from
    // one digit to three.
    const double percentW = QFontMetricsF(percentFont).horizontalAdvance(QStringLiteral("100%"));
    const double rowH = QFontMetricsF(percentFont).height();
    const QRectF row(box.left(), box.bottom() - rowH, box.width(), rowH);
    const double trackW = row.width() - percentW - kPercentGap;
    const QRectF track(rtl ? row.right() - trackW : row.left(), row.center().y() - kTrackHeight / 2, trackW, kTrackHeight);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    p.fillPath(trackShape, alpha(data_.accent, kTrackAlpha));
    const double fillW = track.width() * std::clamp(shownProgress_, 0.0, 1.0);
    // A sliver of half a pixel or less is not drawn: on a track 100 wide, progress of 0.004 gives
    // 0.4 and leaves it empty.
    if (fillW > 0.5) {
        const QRectF fill(rtl ? track.right() - fillW : track.left(), track.top(), fillW, track.height());
        // Spans the fill, not the track, so the deep colour is reached at the fill's leading end
        // at any progress. Right to left, the fill grows from the right and the gradient turns
        // with it.
        QLinearGradient g(rtl ? fill.topRight() : fill.topLeft(), rtl ? fill.topLeft() : fill.topRight());
        g.setColorAt(0, data_.accent);
        g.setColorAt(1, data_.deep);
        QPainterPath fillShape;
        fillShape.addRoundedRect(fill, kTrackHeight / 2, kTrackHeight / 2);
        p.fillPath(fillShape, g);
    }
    const QRectF percent(rtl ? row.left() : row.right() - percentW, row.top(), percentW, rowH);
    paintLine(p, percent, percentText(), percentFont, data_.accent, Qt::AlignCenter);
}

// Repeats the geometry of paintContent with the same insets, chip size and gaps, so little shifts
// when the content arrives. A change to the layout there needs its match here.
void RootCard::paintSkeleton(QPainter& p, const QRectF& card) {
    const bool rtl = isRightToLeft();
    const double inset = compact_ ? kInsetCompact : kInset;
    const QRectF box = card.adjusted(inset, inset, -inset, -inset);
    // The bones, where the content would stand.
    QPainterPath bones;
    // All bones go into one path that is filled once, so the sweep crosses them as a single band
    // rather than starting anew in each.
    auto bone = [&](QRectF r, double radius) { bones.addRoundedRect(r, radius, radius); };
    const double chip = compact_ ? kChipCompact : kChip;
    const QRectF chipRect(rtl ? box.right() - chip : box.left(), box.top(), chip, chip);
    bone(chipRect, compact_ ? kChipRadiusCompact : kChipRadius);
    // The data's texts and flags shape the skeleton even while loading: without a count text its
    // two bones are left out, and without showProgress the bottom row is.
    if (!data_.countText.isEmpty()) {
        bone(QRectF(rtl ? box.left() : box.right() - kCountBoneWidth, box.top() + 4, kCountBoneWidth, kCountBoneHeight), kCountBoneRadius);
        bone(QRectF(rtl ? box.left() : box.right() - kCountBoneWidth * 0.7, box.top() + 20, kCountBoneWidth * 0.7, 7), 3.5);
    }
    double y = chipRect.bottom() + (compact_ ? kTitleGapCompact : kTitleGap) + 3;
    const double titleW = box.width() * 0.6;
    bone(QRectF(rtl ? box.right() - titleW : box.left(), y, titleW, 11), 5.5);
    y += 11 + kSubtitleGap + 6;
    bone(QRectF(box.left(), y, box.width(), 8), 4);
    if (!compact_) bone(QRectF(rtl ? box.right() - box.width() * 0.75 : box.left(), y + 13, box.width() * 0.75, 8), 4);
    if (data_.showProgress) {
        const double rowY = box.bottom() - 8;
        const double barW = box.width() - kPercentBoneWidth - kPercentGap;
        bone(QRectF(rtl ? box.right() - barW : box.left(), rowY + 2, barW, kTrackHeight), kTrackHeight / 2);
        bone(QRectF(rtl ? box.left() : box.right() - kPercentBoneWidth, rowY, kPercentBoneWidth, kPercentBoneHeight), 4);
    }
    const QColor base = alpha(data_.accent, kSkeletonBaseAlpha);
    // With no ticker running there is no time to place the band by, so the bones get the flat base
    // tint.
    if (AppTheme::instance().reduceMotion.peek() || !shimmer_.isActive()) {
        p.fillPath(bones, base);
        return;
    }
    // A band sweeping across, from −0.5 to 1.5 of the width, once per period.
    const double t = double(shimmer_.elapsed() % kShimmerMs) / kShimmerMs;
    // Comes to (2t − 1) times the width, measured from the card's centre: for a card 200 wide,
    // −200 at t = 0, 0 at 0.5 and close to 200 at the end. The sign is turned for right to left,
    // so the band follows the reading direction.
    const double shift = (-0.5 + 2.0 * t - 0.5) * card.width();
    const double dir = rtl ? -1 : 1;
    const QPointF mid = card.center() + QPointF(dir * shift, 0);
    // The small vertical part tilts the band slightly. The gradient is as wide as the card, so it
    // starts a sweep beside the card on one side and ends it beside the other.
    const QPointF half(card.width() / 2 * dir, card.height() * 0.15);
    QLinearGradient g(mid - half, mid + half);
    g.setSpread(QGradient::PadSpread);
    const QColor high = alpha(data_.accent, kSkeletonHighlightAlpha);
    // The highlight lies between 0.1 and 0.4 and peaks at 0.3, with a longer rise than fall. Both
    // outer stops are the base colour, which the pad spread carries on over the bones outside the
    // band.
    g.setColorAt(0.1, base);
    g.setColorAt(0.3, high);
    g.setColorAt(0.4, base);
    p.fillPath(bones, g);
}

}  // namespace app
