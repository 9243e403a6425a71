/*
 * Shows the bottom sheet that offers to copy a ready-made plan and reports whether the copy was
 * made. showCloneJourneySheet builds a CloneJourneySheetContent, hands it the caller's clone
 * action and suspends until the sheet closes. A tap on the gradient button runs clone(), which
 * locks both buttons, awaits the action, and then either answers true or unlocks the sheet for
 * another try. The answer travels through a callback that writes a shared flag and closes the
 * sheet; the waiting coroutine reads that flag afterwards. The small widgets ahead of the sheet
 * draw its preview and its button, using the gems and accent colours of the journey rail.
 */
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/tap.widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace app {

namespace {

// The sheet.
constexpr double kBarrierOpacity = 0.32;
// Also the distance by which the sheet's background is extended past its bottom edge in
// paintEvent.
constexpr int kTopRadius = 26;
constexpr int kPadSide = 20;
constexpr int kPadTop = 10;
// GetSizes::bottomPadding() is added to this in the constructor.
constexpr int kPadBottom = 18;
constexpr int kSectionGap = 14;
// The header.
constexpr double kHeaderGemSize = 34;
constexpr int kLockIconSize = 14;
constexpr int kTitleSize = 19;
constexpr int kBodySize = 14;
constexpr double kBodyLineHeight = 1.7;
// The preview.
constexpr int kPreviewRadius = 18;
constexpr double kPreviewFillAlpha = 0.035;
constexpr double kPreviewOutlineAlpha = 0.10;
constexpr int kPreviewPad = 12;
constexpr double kPreviewGemSize = 18;
constexpr int kPreviewTitleSize = 14;
constexpr int kPreviewSubtitleSize = 11;
constexpr double kPreviewSubtitleAlpha = 0.55;
constexpr double kConnectorWidth = 2.5;
constexpr int kConnectorHeight = 16;
constexpr int kConnectorStart = 8;
// The same value as the teal that RailGem paints its done style with, so the connector starts in
// the colour of the gem above it. Change the two together.
constexpr QRgb kTeal = 0xFF14B8A6;
// The buttons.
constexpr int kCloneHeight = 50;
constexpr int kButtonRadius = 15;
constexpr int kCloneIconSize = 18;
constexpr int kCloneTextSize = 15;
constexpr int kCloneJourneySpinnerSize = 20;
constexpr double kSpinnerStroke = 2.2;
constexpr double kCloneShadowAlpha = 0.28;
constexpr int kNotNowHeight = 46;

// A gem, its title in bold over a small faint subtitle, each one line with an ellipsis.
class PreviewRow : public QWidget {
public:
    PreviewRow(RailGemStyle style, QString title, QString subtitle, QWidget* parent = nullptr)
        : QWidget(parent), title_(std::move(title)), subtitle_(std::move(subtitle)) {
        // The gem's widget is larger than its diamond, because RailGem keeps room for halos: at
        // size 18 it is ceil(18 * 1.414 + 24) = 50 on a side. The 8s in this class trim part of
        // that room.
        gem_ = new RailGem(style, kPreviewGemSize, {}, this);
        onThemeChanged(this);
    }
    QString title() const { return title_; }
    // With the 50 high gem this gives max(42, 38) = 42. The 38 takes over only for a gem small
    // enough to leave less than that.
    QSize sizeHint() const override { return {300, std::max(gem_->height() - 8, 38)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Pushes the gem 8 past the leading edge so that its empty margin does not indent the row.
        // Left to right it spans -8 to 42, and right to left it spans width - 42 to width + 8.
        const int x = isRightToLeft() ? width() - gem_->width() + 8 : -8;
        gem_->move(x, (height() - gem_->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        // Where the gem's widget ends, 50 - 8 = 42 from the leading edge. It must keep the same 8
        // as resizeEvent, or the text drifts from the gem.
        const int textStart = gem_->width() - 8;
        const QRectF area = isRightToLeft() ? QRectF(0, 0, width() - textStart, height()) : QRectF(textStart, 0, width() - textStart, height());
        // Leading edge: the option's direction mirrors "left" in a right-to-left view.
        const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        const QFont title = bodyFont(t, kPreviewTitleSize, 700), subtitle = bodyFont(t, kPreviewSubtitleSize, 400);
        const double th = QFontMetricsF(title).height(), sh = QFontMetricsF(subtitle).height();
        // Centres the two lines as one block, using the plain font heights. The taller boxes made
        // by lineBox do not move the lines apart.
        const double top = (height() - th - sh) / 2;
        // The paragraph runs in the view's direction, so a Latin name inside Arabic stays in place.
        QTextOption option(align);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        // Each line is drawn in a box as tall as its Arabic face lays it out, centred where the
        // line sits: the text draws clipped to its box, and a shorter one cuts dots and tails.
        const auto lineBox = [&](double y, double h, const QFont& f) {
            // Grows the box evenly above and below. A line of height 17 at y 5 whose face lays out
            // 21 high gets a box from 3 to 24, so its centre stays at 13.5. Neighbouring boxes may
            // overlap, which is harmless since only text is drawn.
            const double laid = std::max(h, laidLineHeight(f));
            return QRectF(area.left(), y + (h - laid) / 2, area.width(), laid);
        };
        p.setFont(title);
        p.setPen(t.colorScheme.onSurface);
        // The text is shortened to the area's width before drawing, because NoWrap alone would let
        // a long plan name run on and be cut without an ellipsis.
        drawPageText(p, lineBox(top, th, title), QFontMetricsF(title).elidedText(title_, Qt::ElideRight, area.width()), option, layoutDirection());
        p.setFont(subtitle);
        p.setPen(withAlpha(t.colorScheme.onSurface, kPreviewSubtitleAlpha));
        drawPageText(p, lineBox(top + th, sh, subtitle), QFontMetricsF(subtitle).elidedText(subtitle_, Qt::ElideRight, area.width()),
                     option, layoutDirection());
    }

private:
    QString title_, subtitle_;
    RailGem* gem_;
};

// The short line from the original's gem to the copy's.
class PreviewConnector : public QWidget {
public:
    explicit PreviewConnector(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedHeight(kConnectorHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The distance from the leading edge to the bar's far side: 8 + 12.73 - 8 + 2.5 = 15.23.
        // Left to right the width is taken off again for x, and right to left x is measured back
        // from the right edge, so in both directions the bar begins 12.73 in from the leading
        // edge.
        const double centre = kConnectorStart + kPreviewGemSize * M_SQRT2 / 2 - 8 + kConnectorWidth;
        const double x = isRightToLeft() ? width() - centre : centre - kConnectorWidth;
        const QRectF bar(x, 0, kConnectorWidth, height());
        QPainterPath glow;
        // Widens the bar by 2 on each side only. Growing it vertically would be pointless, as the
        // widget clips at its own top and bottom.
        glow.addRoundedRect(bar.adjusted(-2, 0, 2, 0), 3, 3);
        p.fillPath(glow, withAlpha(QColor::fromRgba(kTeal), 0.18));
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor::fromRgba(kTeal));
        // Ends in the accent that the current gem is filled with, so the line passes from the done
        // gem's colour to that of the copy.
        g.setColorAt(1, railAccentOf(this).accent);
        QPainterPath shape;
        shape.addRoundedRect(bar, kConnectorWidth / 2, kConnectorWidth / 2);
        p.fillPath(shape, g);
    }
};

// A card with the done gem and the plan's own name on top, the connector, then the current gem and
// the name of the copy. The children are laid out by the column; this class paints only the box
// behind them.
class CopyPreview : public QWidget {
public:
    explicit CopyPreview(const LearningPlan& plan, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("clonePreview"));
        auto* col = cardColumn(this, {kPreviewPad, kPreviewPad, kPreviewPad, kPreviewPad}, 0);
        auto* original = new PreviewRow(RailGemStyle::done, plan.name, QStringLiteral("الأصل — من Tavrel"));
        original->setObjectName(QStringLiteral("clonePreviewOriginal"));
        // The name comes from cloneNameFor, which the header exports. An action that names its
        // copy with the same function keeps this preview true.
        auto* copy = new PreviewRow(RailGemStyle::current, cloneNameFor(plan), QStringLiteral("نسختك — رتّبها وأضف إليها كما تشاء"));
        copy->setObjectName(QStringLiteral("clonePreviewCopy"));
        col->addWidget(original);
        col->addWidget(new PreviewConnector);
        col->addWidget(copy);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half pixel inset puts the centre of the 1 wide outline inside the widget, so the
        // stroke is not cut in half at the edges.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPreviewRadius, kPreviewRadius);
        p.fillPath(box, withAlpha(t.colorScheme.onSurface, kPreviewFillAlpha));
        p.setPen(QPen(withAlpha(t.colorScheme.onSurface, kPreviewOutlineAlpha), 1));
        p.drawPath(box);
    }
};

// The gradient button that makes the copy; a spinner only while busy.
class CloneButton : public ActionTapWidget {
public:
    explicit CloneButton(std::function<void()> onTap, QWidget* parent = nullptr) : ActionTapWidget(std::move(onTap), parent) {
        setObjectName(QStringLiteral("cloneButton"));
        setFixedHeight(kCloneHeight);
        setAccessibleName(QStringLiteral("انسخها وعدّل"));
        icon_ = new AppIcon(QStringLiteral("copy"), kCloneIconSize, [](const ThemeData&) { return QColor(Qt::white); }, this);
        spinner_ = new BusyRing(kCloneJourneySpinnerSize, kSpinnerStroke, [](const ThemeData&) { return QColor(Qt::white); }, this);
        spinner_->setFixedSize(kCloneJourneySpinnerSize, kCloneJourneySpinnerSize);
        spinner_->hide();
        onThemeChanged(this);
    }
    // Swaps the icon for the spinner. The label is painted rather than being a child widget, so it
    // goes away only through the repaint requested at the end.
    void setBusy(bool busy) {
        busy_ = busy;
        icon_->setVisible(!busy);
        spinner_->setVisible(busy);
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        spinner_->move((width() - kCloneJourneySpinnerSize) / 2, (height() - kCloneJourneySpinnerSize) / 2);
        // The icon is a child widget and the label is painted, so this arithmetic has to match
        // paintEvent. With a width of 320 and a label 100 wide, the block is 18 + 8 + 100 = 126
        // and starts at 97. Left to right the icon sits at 97 and the text at 123; right to left
        // the text sits at 97 and the icon at 205.
        const double textWidth = QFontMetricsF(bodyFont(AppTheme::of(this), kCloneTextSize, 700)).horizontalAdvance(label());
        const double block = kCloneIconSize + 8 + textWidth;
        const double start = (width() - block) / 2;
        const int x = isRightToLeft() ? int(width() - start - kCloneIconSize) : int(start);
        icon_->move(x, (height() - kCloneIconSize) / 2);
    }
    void tapped() override {
        // A tap during the copy is swallowed here, since the button itself stays enabled while
        // busy.
        if (!busy_) ActionTapWidget::tapped();
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const RailAccent accent = railAccentOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 3 free below the shape for the shadow, which is the same shape moved down by 2.
        // At height 50 the shape ends at 47 and the shadow at 49.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
        QPainterPath shape;
        shape.addRoundedRect(r, kButtonRadius, kButtonRadius);
        p.fillPath(shape.translated(0, 2), withAlpha(accent.accent, kCloneShadowAlpha));
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, accent.accent);
        g.setColorAt(1, accent.accentDeep);
        p.fillPath(shape, g);
        if (hasFocus()) {
            p.setPen(QPen(withAlpha(Qt::white, 0.7), 2));
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), kButtonRadius - 3, kButtonRadius - 3);
        }
        // While busy only the gradient, the shadow and a possible focus ring are painted; the
        // spinner child shows on top of them.
        if (busy_) return;
        const QFont f = bodyFont(t, kCloneTextSize, 700);
        const double textWidth = QFontMetricsF(f).horizontalAdvance(label());
        const double block = kCloneIconSize + 8 + textWidth;
        const double start = (width() - block) / 2;
        const QRectF text = isRightToLeft() ? QRectF(start, r.top(), textWidth, r.height())
                                            : QRectF(start + kCloneIconSize + 8, r.top(), textWidth, r.height());
        p.setFont(f);
        p.setPen(Qt::white);
        drawPageText(p, text, Qt::TextDontClip | Qt::AlignCenter, label(), layoutDirection());
    }

private:
    static QString label() { return QStringLiteral("انسخها وعدّل"); }
    bool busy_ = false;
    AppIcon* icon_;
    BusyRing* spinner_;
};

}  // namespace

// Declared in the header and used by CopyPreview above, so the preview and outside callers build
// the name in one place.
QString cloneNameFor(const LearningPlan& plan) { return plan.name + QStringLiteral(" — نسختي"); }

// Builds the column from top to bottom: grabber, header, explanation, preview, copy button, then
// the way out. The parameters are moved into the members first, so the body has to read plan_ and
// not plan.
CloneJourneySheetContent::CloneJourneySheetContent(LearningPlan plan, CloneAction clone, std::function<void(bool)> onAnswer,
                                                   QWidget* parent)
    : QWidget(parent), plan_(std::move(plan)), clone_(std::move(clone)), onAnswer_(std::move(onAnswer)) {
    setObjectName(QStringLiteral("cloneJourneySheet"));
    const ThemeData& t = AppTheme::of(this);
    // The bottom padding is read once, while the sheet is being built.
    auto* col = cardColumn(this, {kPadSide, kPadTop, kPadSide, kPadBottom + int(GetSizes::bottomPadding())}, 0);
    col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
    col->addSpacing(kSectionGap);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* gem = new RailGem(RailGemStyle::done, kHeaderGemSize);
    auto* lock = new AppIcon(QStringLiteral("lock"), kLockIconSize, [](const ThemeData&) { return QColor(Qt::white); }, gem);
    // The lock is a child of the gem and is centred by hand. This works before any layout has run
    // because RailGem fixes its size in its constructor: at size 34 it is 73 wide, which puts the
    // lock at (73 - 14) / 2 = 29.
    lock->move((gem->width() - kLockIconSize) / 2, (gem->height() - kLockIconSize) / 2);
    header->addWidget(gem);
    header->addWidget(textLabel(QStringLiteral("هذه رحلة جاهزة من Tavrel"), t.textTheme.titleLarge.withSize(kTitleSize).withWeight(800),
                                TextTone::onSurface, Qt::AlignLeft | Qt::AlignVCenter, true),
                      1);
    col->addLayout(header);
    col->addSpacing(kSectionGap / 2);
    auto* body = textLabel(QStringLiteral("الرحلات الجاهزة موحّدة لكل المتعلمين فلا تُعدَّل مباشرة. خُذ نسخة خاصة بك بنفس المراحل — "
                                          "تقدّمك يبقى كما هو — ثم رتّبها وأضف إليها كما تشاء."),
                           t.textTheme.bodyMedium.withSize(kBodySize).withHeight(kBodyLineHeight), TextTone::onSurfaceVariant, {},
                           true);
    col->addWidget(body);
    col->addSpacing(kSectionGap);
    col->addWidget(new CopyPreview(plan_));
    col->addSpacing(kSectionGap);
    // The task that clone() returns is dropped. A QCoro task starts at once and runs on without
    // its handle, so clone() has to guard itself against the sheet's deletion. The button is a
    // child of the sheet, so the captured pointer stays valid for its taps.
    cloneButton_ = new CloneButton([this] { this->clone(); });
    col->addWidget(cloneButton_);
    col->addSpacing(10);
    notNow_ = new QPushButton(QStringLiteral("ليس الآن"));
    notNow_->setObjectName(QStringLiteral("cloneNotNow"));
    notNow_->setProperty("variant", "outlined");
    notNow_->setFixedHeight(kNotNowHeight);
    notNow_->setStyleSheet(QString());
    connect(notNow_, &QPushButton::clicked, this, [this] {
        // Answering false goes through the same callback as success. While a copy runs the button
        // is disabled as well, and this check covers a click sent from code.
        if (!busy_ && onAnswer_) onAnswer_(false);
    });
    col->addWidget(notNow_);
    onThemeChanged(this);
}

// Keeps the flag, the copy button and the way out in step; change the busy state only through
// here.
void CloneJourneySheetContent::setBusy(bool busy) {
    busy_ = busy;
    // The header knows the button only as a QWidget, because CloneButton is private to this source
    // file. The cast holds as long as the constructor puts nothing but a CloneButton in
    // cloneButton_.
    static_cast<CloneButton*>(cloneButton_)->setBusy(busy);
    notNow_->setEnabled(!busy);
}

// Runs the caller's action once at a time. busy_ is set before the first suspension, so a second
// call made while the action is pending returns at once and cannot start another copy. An empty
// action also ends here, with the sheet left as it was.
QCoro::Task<> CloneJourneySheetContent::clone() {
    if (busy_ || !clone_) co_return;
    // The sheet can be deleted while the action is awaited. After the await, members are reached
    // only through this pointer, never through this directly.
    QPointer<CloneJourneySheetContent> self(this);
    Haptics::mediumImpact();
    setBusy(true);
    // A copy that lives in the coroutine's own frame. If the action is a lambda coroutine, its
    // captures live in the function object, and clone_ would be destroyed together with the sheet
    // while the action still runs.
    CloneAction action = clone_;
    QCoro::Task<bool> cloning = action();
    const bool made = co_await std::move(cloning);
    // The sheet may be gone (dismissed meanwhile): the copy stays made, nothing more here.
    if (!self || !self->isVisible()) co_return;
    // On success the sheet stays busy, so the buttons cannot start a second copy between the
    // answer and the closing.
    if (made) {
        if (self->onAnswer_) self->onAnswer_(true);
        co_return;
    }
    // The action answered false: the sheet stays open and unlocks, so the learner can try again or
    // leave.
    self->setBusy(false);
}

// The explanation wraps, so the height depends on the width. The layout already knows its paddings
// and children and does the sum.
int CloneJourneySheetContent::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : 0; }

QSize CloneJourneySheetContent::sizeHint() const {
    // Never measures for less than 360: a width of 300 gives the height for 360, while 500 is used
    // as it is.
    const int w = std::max(360, width());
    return {w, heightForWidth(w)};
}

void CloneJourneySheetContent::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The shape is extended 26 below the widget, so its lower rounded corners fall outside and are
    // clipped. A sheet 400 high is filled with a shape 426 high, whose bottom curves start at 400;
    // only the top corners look round.
    body.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kTopRadius), kTopRadius, kTopRadius);
    p.fillPath(body, AppTheme::of(this).colorScheme.surface);
}

// The parameters are taken by value because the coroutine outlives the caller's expression;
// references could dangle after the first suspension.
QCoro::Task<bool> showCloneJourneySheet(CloneJourneySheetContent::CloneAction clone, bool review, LearningPlan plan) {
    // Shared between the sheet's callback, which writes it, and this coroutine, which reads it
    // after the sheet has closed. It starts as false, so closing without an answer counts as a no.
    auto answer = std::make_shared<bool>(false);
    auto builder = [answer, clone, review, plan]() -> QWidget* {
        // The callback needs the content widget, which does not exist until its constructor has
        // been given that callback. The shared holder is created empty and filled just after
        // construction; as a QPointer it turns null if the widget is deleted, and the close is
        // then skipped.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* content = new CloneJourneySheetContent(plan, clone, [self, answer](bool made) {
            *answer = made;
            if (*self) closeAppSheet(*self, made);
        });
        *self = content;
        // Applied to the content before it is returned, so the sheet receives it already themed
        // for the given review flag.
        RevisionTheme::apply(content, review);
        return content;
    };
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom, kBarrierOpacity);
    QCoro::Task<QVariant> shown = showAppSheet(builder, options);
    const QVariant result = co_await std::move(shown);
    // Needs both a valid result from the sheet and a recorded yes. A sheet dismissed during the
    // copy answers false even if the copy is finished later, because clone() then leaves without
    // calling back.
    co_return result.isValid() && *answer;
}

}  // namespace app
