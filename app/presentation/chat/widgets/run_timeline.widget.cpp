/*
 * Shows the steps of a run as a card that folds: a header line with a cross-fading label, and
 * below it one row per step. New data enters through setSteps(), which hides the card when there
 * are no steps, picks the header's label and replaces the rows if the card is open. A tap on the
 * header goes to toggle(), which flips expanded_, turns the chevron, builds the rows and animates
 * the maximum height of the body. Rows exist only from the moment of opening until the closing
 * animation has ended.
 */
#include "app/presentation/chat/widgets/run_timeline.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The card.
constexpr int kRunTimelineRadius = 14;
constexpr QMargins kRunTimelineCardPadding{12, 8, 12, 8};
constexpr int kRunTimelineGap = 8;
// The header.
constexpr int kHeaderHeight = 28;
constexpr int kMarkSize = 16;
constexpr int kChevronSize = 18;
constexpr qint64 kLabelFadeMs = 250;
constexpr qint64 kChevronTurnMs = 200;
// The body.
constexpr qint64 kBodyMs = 250;
constexpr int kRowGap = 6;
constexpr int kStatusSize = 16;
constexpr int kDetailLines = 2;

const QString kStepsTitle = QStringLiteral("خطوات التنفيذ (");
}  // namespace

// One tap target over the header's width: the mark, the cross-fading label and the chevron.
class TimelineHeader : public ActionTapWidget {
public:
    TimelineHeader(bool live, std::function<void()> onTap, QWidget* parent)
        : ActionTapWidget(std::move(onTap), parent), live_(live) {
        setObjectName(QStringLiteral("runTimelineHeader"));
        setFixedHeight(kHeaderHeight);
        if (live_) {
            // Only a live header has this child; a finished one paints an icon in the same place.
            spinner_ = new ProgressRing(kMarkSize, 2, [](const ThemeData& t) { return t.colorScheme.primary; }, this);
        }
        // Its label is painted: a button named by it that shows or hides the steps.
        platform::Semantics s = platform::Semantics::button([this] { tapped(); }, [this] { return label_; });
        // Name and state are read through closures when asked for, so setLabel and setExpanded
        // have to announce each change themselves.
        s.expanded = [this] { return expanded_; };
        platform::declareSemantics(this, std::move(s));
        onThemeChanged(this);
    }

    void setLabel(const QString& label) {
        // A step update often leaves the label as it was, and the fade must not restart for it.
        if (label == label_) return;
        old_ = label_;
        label_ = label;
        platform::announceNameChange(this);
        // The first label has nothing to fade from, so it appears at once with a duration of 0.
        fade_.run(platform::Tween{0, 1, old_.isEmpty() ? 0 : kLabelFadeMs, platform::Curves::easeInOut},
                  [this](double v) {
                      fadeAt_ = v;
                      update();
                  });
    }
    void setExpanded(bool on) {
        expanded_ = on;
        platform::announceStateChange(this);
        // Starts from the present angle, so a tap in the middle of a turn goes back from there
        // without a jump: closing at 0.4 runs from 0.4 to 0.
        const double from = turn_;
        chevron_.run(platform::Tween{from, on ? 1.0 : 0.0, kChevronTurnMs, platform::Curves::easeInOut},
                     [this](double v) {
                         turn_ = v;
                         update();
                     });
    }
    const QString& label() const { return label_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The spinner is in no layout and is placed by hand, on the side where the text starts.
        if (spinner_) spinner_->move(startX(kMarkSize), (height() - kMarkSize) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = t.colorScheme.primary;
        if (!live_)
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("sparkles")), ink,
                                     QRectF(startX(kMarkSize), (height() - kMarkSize) / 2.0, kMarkSize, kMarkSize));
        // The chevron at the end, half a turn when expanded.
        const QRectF chev(endX(kChevronSize), (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize);
        p.save();
        // Turns around the icon's own centre; a turn_ of 0.5 stands at 90 degrees.
        p.translate(chev.center());
        p.rotate(180 * turn_);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), ink,
                                 QRectF(-kChevronSize / 2.0, -kChevronSize / 2.0, kChevronSize, kChevronSize));
        p.restore();
        QFont f = t.textTheme.labelLarge.font();
        p.setFont(f);
        // The label gets what the mark, the chevron and two gaps leave. At a width of 300 that is
        // 300 - 24 - 18 - 8 = 250: from 24 to 274 left to right, with the chevron at 282, or from
        // 26 to 276 right to left, with the mark at 284.
        const int textStart = kMarkSize + kRunTimelineGap;
        const QRect text = QRect(0, 0, width() - textStart - kChevronSize - kRunTimelineGap, height())
                               .translated(layoutDirection() == Qt::RightToLeft ? kChevronSize + kRunTimelineGap : textStart, 0);
        // The side is already chosen by direction here; AlignAbsolute keeps Qt from mirroring it a
        // second time.
        const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignAbsolute |
                                    (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        auto draw = [&](const QString& s, double opacity) {
            if (s.isEmpty() || opacity <= 0) return;
            p.setOpacity(opacity);
            p.setPen(ink);
            drawPageText(p, text, int(align), p.fontMetrics().elidedText(s, Qt::ElideRight, text.width()), layoutDirection());
        };
        // Both labels share one rectangle: at a fade of 0.3 the old one is drawn at 0.7 and the
        // new one at 0.3, and at 1 the old one is skipped.
        draw(old_, 1 - fadeAt_);
        draw(label_, fadeAt_);
    }

private:
    // The start edge is the right one in a right-to-left layout, so the mark and the chevron trade
    // places with the direction.
    int startX(int w) const { return layoutDirection() == Qt::RightToLeft ? width() - w : 0; }
    int endX(int w) const { return layoutDirection() == Qt::RightToLeft ? 0 : width() - w; }
    bool live_;
    ProgressRing* spinner_ = nullptr;
    QString label_, old_;
    double fadeAt_ = 1;
    double turn_ = 0;
    bool expanded_ = false;
    platform::TweenRunner fade_{this};
    platform::TweenRunner chevron_{this};
};

namespace {

// A text of at most `lines` lines, the last one cut with an ellipsis.
class ClippedText : public QWidget {
public:
    ClippedText(QString text, TextStyle style, QColor color, int lines)
        : text_(std::move(text)), style_(std::move(style)), color_(color), lines_(lines) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measured by the same line breaking that paintEvent uses, so the height asked for matches
    // what is drawn. An empty width gives no lines and a height of 0.
    int heightForWidth(int w) const override { return int(std::ceil(layoutLines(w).size() * lineHeight())); }
    // The width of 200 is only a starting value; the layout asks heightForWidth for the real one.
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(style_.font());
        p.setPen(color_);
        const QStringList shown = layoutLines(width());
        const Qt::Alignment align = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        for (int i = 0; i < shown.size(); ++i)
            drawPageText(p, QRectF(0, i * lineHeight(), width(), lineHeight()), int(align | Qt::AlignVCenter), shown[i], layoutDirection());
    }

private:
    double lineHeight() const { return QFontMetricsF(style_.font()).height(); }
    // Breaks the text into at most lines_ pieces. With two lines allowed, the first holds what
    // wraps naturally and the second takes everything after it, cut to the width; a text that ends
    // sooner leaves through the invalid line.
    QStringList layoutLines(int w) const {
        QStringList out;
        if (w <= 0) return out;
        QTextLayout layout(text_, style_.font());
        QTextOption o;
        // A word longer than the width is broken instead of running out of the widget.
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        o.setTextDirection(layoutDirection());
        layout.setTextOption(o);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // Has to come before the line's length is read, because the width decides how much
            // text the line holds.
            line.setLineWidth(w);
            if (out.size() == lines_ - 1) {
                // The last line allowed takes the rest, cut.
                out << QFontMetrics(style_.font()).elidedText(text_.mid(line.textStart()).simplified(), Qt::ElideRight, w);
                break;
            }
            out << text_.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }
    QString text_;
    TextStyle style_;
    QColor color_;
    int lines_;
};

QWidget* statusMark(AgentRunStepStatus status) {
    switch (status) {
    case AgentRunStepStatus::running:
        return new ProgressRing(kStatusSize, 2, [](const ThemeData& t) { return t.colorScheme.primary; });
    case AgentRunStepStatus::done:
        return new AppIcon(QStringLiteral("check"), kStatusSize, [](const ThemeData& t) { return t.appColors.success; });
    // Errors leave the switch for the return below it, which also gives any other value a mark, so
    // the caller never gets a null widget.
    case AgentRunStepStatus::error: break;
    }
    return new AppIcon(QStringLiteral("circle-alert"), kStatusSize, [](const ThemeData& t) { return t.colorScheme.error; });
}

QWidget* stepRow(const AgentRunStep& s) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("runStepRow"));
    auto* h = cardRow(row, {0, 0, 0, 0}, kRunTimelineGap);
    QWidget* mark = statusMark(s.status);
    mark->setObjectName(QStringLiteral("stepStatus"));
    h->addWidget(mark, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* label = new QLabel(s.label);
    label->setObjectName(QStringLiteral("stepLabel"));
    // The label is shown as it stands, so markup characters in a step's text are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(t.textTheme.bodySmall.font());
    col->addWidget(label);
    // A missing or empty detail adds no widget, so the row doesn't keep a spacing for it.
    if (s.detail && !s.detail->isEmpty()) {
        auto* detail = new ClippedText(*s.detail, t.textTheme.labelSmall, t.appColors.textMuted, kDetailLines);
        detail->setObjectName(QStringLiteral("stepDetail"));
        col->addWidget(detail);
    }
    h->addLayout(col, 1);
    // Tests whether a latency is present, not its size: a measured 0 is still shown.
    if (s.latencyMs) {
        auto* latency = new QLabel(RunTimeline::formatLatency(*s.latencyMs));
        latency->setObjectName(QStringLiteral("stepLatency"));
        setTextTone(latency, TextTone::onSurfaceVariant);
        latency->setFont(t.textTheme.bodySmall.font());
        h->addWidget(latency, 0, Qt::AlignTop);
    }
    return row;
}

}  // namespace

RunTimeline::RunTimeline(QList<AgentRunStepPtr> steps, bool live, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), live_(live) {
    setObjectName(live ? QStringLiteral("liveRunTimeline") : QStringLiteral("runTimeline"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card's tinted, outlined background.
    auto* card = new RoleSurface({.radius = kRunTimelineRadius,
                                  .fill = [](const ThemeData& t) { return t.appColors.primarySurface; },
                                  .border = [](const ThemeData& t) { return t.appColors.primaryBorder; }});
    card->setObjectName(QStringLiteral("runTimelineCard"));
    outer->addWidget(card);
    auto* col = cardColumn(card, kRunTimelineCardPadding, 0);
    header_ = new TimelineHeader(live, [this] { toggle(); }, card);
    col->addWidget(header_);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("runTimelineBody"));
    // Starts folded: the body stays in the layout, but with no height.
    body_->setMaximumHeight(0);
    rows_ = cardColumn(body_, {0, kRunTimelineGap, 0, 0}, kRowGap);
    col->addWidget(body_);
    // Comes last because it sets the label on header_ and may touch rows_. The argument is a copy,
    // so storing it back into steps_ is harmless.
    setSteps(steps_);
}

void RunTimeline::setSteps(QList<AgentRunStepPtr> steps) {
    steps_ = std::move(steps);
    // With no steps the timeline takes no room at all (shown again only inside its view, never
    // as a window of its own).
    if (steps_.isEmpty()) hide();
    else if (parentWidget() && isHidden()) show();
    header_->setLabel(headerLabelFor(steps_, live_));
    // A folded card builds nothing here; toggle() makes the rows from the steps stored by then.
    if (expanded_) rebuildRows();
}

// A live run shows its latest running step, searched from the end: with A done and B and C running
// it is C, and once C is done it is B. If none is running the last step stands, and with no steps
// the label is empty. A finished run shows the title with the number of steps.
QString RunTimeline::headerLabelFor(const QList<AgentRunStepPtr>& steps, bool live) {
    if (!live) return kStepsTitle + AppUtils::toArabicNumbers(steps.size()) + QLatin1Char(')');
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if ((*it)->status == AgentRunStepStatus::running) return (*it)->label;
    return steps.isEmpty() ? QString() : steps.last()->label;
}

QString RunTimeline::headerLabel() const { return header_->label(); }

// Counts the rows that are built, so it is 0 once the card has finished folding, whatever the
// number of steps.
int RunTimeline::stepRowCount() const { return rows_->count(); }

void RunTimeline::rebuildRows() {
    // takeAt hands the item over to the caller, and deleting an item doesn't delete its widget, so
    // both are deleted.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A finished message builds its rows only while expanded.
    if (!expanded_) return;
    for (const auto& s : steps_) rows_->addWidget(stepRow(*s));
}

void RunTimeline::toggle() {
    expanded_ = !expanded_;
    header_->setExpanded(expanded_);
    // Before the animation, which measures the new rows for its target. On folding the rows stay,
    // so that they are seen while the body shrinks.
    if (expanded_) rebuildRows();
    animateBody(expanded_);
}

void RunTimeline::animateBody(bool expanding) {
    // The present height, so a tap in mid-animation turns back from where the body is.
    const double from = body_->height();
    // The size hint doesn't know the real width, so wrapped labels may need more; the end of the
    // animation lifts the limit.
    const double to = expanding ? rows_->sizeHint().height() : 0;
    bodyTween_.run(
        platform::Tween{from, to, kBodyMs, platform::Curves::easeInOut},
        [this](double v) {
            body_->setMaximumHeight(int(std::round(v)));
            updateGeometry();
        },
        [this] {
            // Reads expanded_ as it is at the end. An open body loses its limit, so steps that
            // arrive later can make it grow.
            body_->setMaximumHeight(expanded_ ? QWIDGETSIZE_MAX : 0);
            // With expanded_ false this only removes the rows.
            if (!expanded_) rebuildRows();
            updateGeometry();
        });
}

QString RunTimeline::formatLatency(qint64 ms) {
    if (ms < 1000) return AppUtils::toArabicNumbers(ms) + QStringLiteral(" م.ث");
    // Rounds to the nearest second, halves up: 1499 ms gives 1 and 1500 ms gives 2, while 999 ms
    // is still shown in milliseconds.
    const qint64 seconds = qint64(std::llround(double(ms) / 1000.0));
    return AppUtils::toArabicNumbers(seconds) + QStringLiteral(" ث");
}

}  // namespace app
