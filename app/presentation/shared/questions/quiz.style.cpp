/*
 * Draws the quiz's shared look: the header band, its bar with a back link, the segmented track and
 * the gradient button. The painted controls read the theme at each paint, so a new theme needs
 * only a repaint, and mirror themselves by layoutDirection(). The track splits its state in three:
 * selected_ is the chosen segment, thumb_ the sliding position that follows it, and keyIndex_ the
 * one the keyboard is on. A tap, Space or Enter only reports through onChange_; the choice moves
 * when the owner calls setSelected(), which starts the slide.
 */
#include "app/presentation/shared/questions/quiz.style.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/accessibility/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {
// The header band
constexpr QRgb kHeroColors[] = {0xFF1E1851, 0xFF2D2480, 0xFF3D30A8};
constexpr double kHeroCircleOpacity = 0.05;
// The bar
constexpr double kBackOpacity = 0.85;
constexpr int kTitleSize = 16;
// Taken by the back link and by the empty widget at the other end, so the title between them stays
// in the middle of the bar.
constexpr int kEndBlank = 64;
constexpr int kBarHeight = 44;
constexpr int kChevronSize = 18;
constexpr int kBackTextSize = 14;
// The segmented control
constexpr int kTrackRadius = 12;
constexpr int kTrackInset = 3;
constexpr QRgb kTrackLight = 0xFFEDF0F5;
constexpr double kTrackDarkAlpha = 0.06;
constexpr int kThumbRadius = 10;
constexpr double kFocusRingWidth = 2;
constexpr double kThumbDarkAlpha = 0.14;
constexpr QRgb kAccentInkDark = 0xFFBDB6FF;
constexpr int kSlideMs = 240;
constexpr int kQuizSegmentLabelSize = 13;
constexpr int kTrackHeight = 44;
// The gradient button
constexpr int kButtonHeight = 56;
constexpr int kButtonRadius = 16;
constexpr QRgb kButtonEnd = 0xFF3D2E9E;
constexpr double kButtonShadowAlpha = 0.35;
constexpr int kButtonIconSize = 18;
constexpr int kButtonIconGap = 10;
constexpr int kButtonLabelSize = 17;

QFont fontOf(const ThemeData& t, int size, int weight) {
    return t.textTheme.bodyMedium.withSize(size).withWeight(weight).font();
}
}  // namespace

QColor quizAccentInk(const ThemeData& theme) { return argb(theme.isDark() ? kAccentInkDark : kQuizAccent); }

QWidget* makeQuizHero(QWidget* child, QWidget* parent) {
    QList<QColor> colors;
    for (QRgb c : kHeroColors) colors << argb(c);
    auto* hero = new FeatureHero(child, colors, kHeroCircleOpacity, parent);
    hero->setObjectName(QStringLiteral("quiz.hero"));
    return hero;
}

// --- the back link ---------------------------------------------------------------------------

QuizBackLink::QuizBackLink(ColorOf color, int weight, QWidget* parent)
    : PaintedButton(QStringLiteral("رجوع"), parent), color_(std::move(color)), weight_(weight) {
    // Tab reaches the link but a click does not give it focus, so the dotted ring is not left
    // behind by a mouse press.
    setFocusPolicy(Qt::TabFocus);
}

QSize QuizBackLink::sizeHint() const {
    const QFontMetrics fm(fontOf(AppTheme::of(this), kBackTextSize, weight_));
    return {kChevronSize + 4 + fm.horizontalAdvance(text()) + 4, kBarHeight};
}

void QuizBackLink::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor c = color_(t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The chevron points left whatever the reading direction, as the design draws it.
    const QRectF chevron(rtl ? width() - kChevronSize : 0, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-left")), c, chevron);
    p.setFont(fontOf(t, kBackTextSize, weight_));
    p.setPen(c);
    const QRectF text = rtl ? QRectF(0, 0, width() - kChevronSize - 4, height())
                            : QRectF(kChevronSize + 4, 0, width() - kChevronSize - 4, height());
    drawPageText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text(), layoutDirection());
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(c, 0.6), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5), 6, 6);
    }
}

// --- the bar ---------------------------------------------------------------------------------

QuizHeroAppBar::QuizHeroAppBar(QString title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
    setObjectName(QStringLiteral("quiz.heroBar"));
    setFixedHeight(kBarHeight);
    auto* row = cardRow(this, {0, 0, 0, 0}, 0);
    back_ = new QuizBackLink([](const ThemeData&) { return withAlpha(Qt::white, kBackOpacity); }, QFont::DemiBold, this);
    back_->setObjectName(QStringLiteral("quiz.back"));
    back_->setFixedWidth(kEndBlank);
    connect(back_, &QAbstractButton::clicked, this, [onBack] {
        if (onBack) onBack();
    });
    row->addWidget(back_);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("quiz.title"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontOf(AppTheme::of(nullptr), kTitleSize, QFont::Bold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setMinimumWidth(10);
    // With its width hint ignored, a long title cannot widen the bar; it takes the room left and
    // elide() cuts the text to it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setText(title_);
    label_ = label;
    row->addWidget(label, 1);
    auto* blank = new QWidget(this);
    blank->setFixedWidth(kEndBlank);
    row->addWidget(blank);
    onThemeChanged(this, [this] { elide(); });
}

void QuizHeroAppBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    elide();
}

void QuizHeroAppBar::elide() {
    label_->setFont(fontOf(AppTheme::of(this), kTitleSize, QFont::Bold));
    // Both 64 px ends are taken off: at a width of 360 the title has 232, and never less than 10.
    const int room = std::max(10, width() - 2 * kEndBlank);
    // Cut from title_, not from the label's present text, so a bar that grows wide again gets its
    // words back.
    label_->setText(label_->fontMetrics().elidedText(title_, Qt::ElideRight, room));
}

// --- the segmented control -------------------------------------------------------------------

QuizSegmentedTrack::QuizSegmentedTrack(QStringList labels, int selected, std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), onChange_(std::move(onChange)) {
    // An index outside the labels is pulled to the nearest end. With no labels it is 0: the inner
    // max keeps the upper bound from going below the lower one, which std::clamp does not allow.
    selected_ = std::clamp(selected, 0, std::max(0, int(labels_.size()) - 1));
    thumb_ = selected_;
    keyIndex_ = selected_;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kTrackHeight);
    onThemeChanged(this);
    // Its segments are read as tabs of their own and picked as a tap on them does.
    platform::Semantics s = platform::Semantics::segments(
        [this] { return spoken_.size() == labels_.size() ? spoken_ : labels_; }, [this] { return selected_; },
        [this](int i) { return segmentRect(i).toAlignedRect(); }, [this](int i) { pick(i); });
    // Reported apart from the selected segment, since the arrows move keyIndex_ without choosing.
    s.focusedPart = [this] { return keyIndex_; };
    platform::declareSemantics(this, std::move(s));
    platform::routeKeyPresses(this);
}

void QuizSegmentedTrack::setLabels(QStringList labels) {
    labels_ = std::move(labels);
    // Keeps the keyboard's place inside a shorter list: index 3 over two labels becomes 1.
    keyIndex_ = std::clamp(keyIndex_, 0, std::max(0, int(labels_.size()) - 1));
    update();
}

// Used only while there are as many as labels_; otherwise the visible labels are read out, so the
// two lists can be changed one after the other.
void QuizSegmentedTrack::setSpokenLabels(QStringList spoken) { spoken_ = std::move(spoken); }

// Only reports the index, also when it is the selected one already; selected_ and the thumb change
// once the owner answers with setSelected().
void QuizSegmentedTrack::pick(int index) {
    if (onChange_) onChange_(index);
}

void QuizSegmentedTrack::keyPressEvent(QKeyEvent* e) {
    const int last = int(labels_.size()) - 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int to = keyIndex_;
    switch (e->key()) {
    // Arrows follow the screen: in a right-to-left layout segment 0 is at the right, so Left goes
    // to the next index. They move only the keyboard's place; Space or Enter picks.
    case Qt::Key_Left: to = keyIndex_ + (rtl ? 1 : -1); break;
    case Qt::Key_Right: to = keyIndex_ + (rtl ? -1 : 1); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key repeats, and one press should pick once.
        if (e->isAutoRepeat()) return;
        keyFocus_ = true;
        update();
        if (last >= 0) platform::runKeyPress(this, [this] { pick(keyIndex_); });
        return;
    // Keys the track has no use for go to QWidget, which ignores them so that a parent can take
    // them.
    default: QWidget::keyPressEvent(e); return;
    }
    keyFocus_ = true;
    // Stops at the ends without wrapping, and the announcement below is made only on a real move.
    to = std::clamp(to, 0, std::max(0, last));
    if (to != keyIndex_) {
        keyIndex_ = to;
        platform::announcePartFocus(this);
    }
    update();
}

void QuizSegmentedTrack::focusInEvent(QFocusEvent* e) {
    // Reached by the keyboard, it starts on the selected segment.
    keyFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                e->reason() == Qt::ShortcutFocusReason;
    // After a click or when the window comes back, keyIndex_ stays as it was and no ring is drawn.
    if (keyFocus_) keyIndex_ = selected_;
    QWidget::focusInEvent(e);
    update();
    platform::announcePartFocus(this);
}

void QuizSegmentedTrack::focusOutEvent(QFocusEvent* e) {
    keyFocus_ = false;
    QWidget::focusOutEvent(e);
    update();
}

// Does not call onChange_, so an owner may call it from that callback without a loop.
void QuizSegmentedTrack::setSelected(int index) {
    index = std::clamp(index, 0, std::max(0, int(labels_.size()) - 1));
    if (index == selected_) return;
    selected_ = index;
    if (AppTheme::instance().reduceMotion.peek()) {
        thumb_ = index;
        update();
        return;
    }
    // Starts from where the thumb is now, so a new choice in mid-slide carries on without a jump.
    slide_.run(platform::Tween{thumb_, double(index), kSlideMs, platform::Curves::easeOutCubic}, [this](double v) {
        thumb_ = v;
        update();
    });
}

// Used for painting, hit tests and semantics alike, so they agree. With three labels in 240 px the
// inner width is 234 and each segment 78: segment 0 starts at 3 from left to right and at 237 - 78
// = 159 from right to left.
QRectF QuizSegmentedTrack::segmentRect(int index) const {
    const QRectF inner = QRectF(rect()).adjusted(kTrackInset, kTrackInset, -kTrackInset, -kTrackInset);
    const int n = std::max(1, int(labels_.size()));
    const double w = inner.width() / n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? inner.right() - (index + 1) * w : inner.left() + index * w;
    return {x, inner.top(), w, inner.height()};
}

QSize QuizSegmentedTrack::sizeHint() const { return {240, kTrackHeight}; }

void QuizSegmentedTrack::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? withAlpha(Qt::white, kTrackDarkAlpha) : argb(kTrackLight));
    p.drawRoundedRect(rect(), kTrackRadius, kTrackRadius);
    // The thumb, between whole segments while it slides.
    const QRectF a = segmentRect(int(std::floor(thumb_)));
    // At thumb_ 0.25 the two neighbours are segments 0 and 1 and the thumb stands a quarter of the
    // way between; at a whole number both are the same segment.
    const QRectF b = segmentRect(std::min(int(labels_.size()) - 1, int(std::ceil(thumb_))));
    const double f = thumb_ - std::floor(thumb_);
    const QRectF thumb(a.x() + (b.x() - a.x()) * f, a.y(), a.width(), a.height());
    if (!dark) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawRoundedRect(thumb.translated(0, 1.5), kThumbRadius, kThumbRadius);
    }
    p.setBrush(dark ? withAlpha(Qt::white, kThumbDarkAlpha) : QColor(Qt::white));
    p.drawRoundedRect(thumb, kThumbRadius, kThumbRadius);
    for (int i = 0; i < labels_.size(); ++i) {
        // The label's style follows the thumb: bold accent under it, muted elsewhere.
        const double near = std::clamp(1.0 - std::abs(thumb_ - i), 0.0, 1.0);
        // At thumb_ 0.25 near is 0.75 for label 0, 0.25 for label 1 and 0 from label 2 on, so
        // colours blend while the weight switches once past the middle.
        const QColor c = lerpColor(t.colorScheme.onSurfaceVariant, quizAccentInk(t), near);
        p.setPen(c);
        p.setFont(fontOf(t, kQuizSegmentLabelSize, near > 0.5 ? QFont::Bold : QFont::Medium));
        const QRectF r = segmentRect(i).adjusted(4, 0, -4, 0);
        drawPageText(p, r, Qt::AlignCenter, p.fontMetrics().elidedText(labels_[i], Qt::ElideRight, int(r.width())), layoutDirection());
    }
    // The ring marks keyIndex_, not the selection, and only once the keyboard is in use.
    if (hasFocus() && keyFocus_ && keyIndex_ < labels_.size()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(argb(kQuizAccent), kFocusRingWidth));
        p.drawRoundedRect(segmentRect(keyIndex_).adjusted(1, 1, -1, -1), kThumbRadius, kThumbRadius);
    }
}

void QuizSegmentedTrack::mousePressEvent(QMouseEvent* e) {
    keyFocus_ = false;
    QWidget::mousePressEvent(e);
}

void QuizSegmentedTrack::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The segment under the release counts, wherever on the track the press began. On an edge
    // shared by two the lower index wins, and the inset around them hits none.
    for (int i = 0; i < labels_.size(); ++i)
        if (segmentRect(i).contains(e->position())) {
            keyIndex_ = i;
            pick(i);
            return;
        }
}

// --- the gradient button ---------------------------------------------------------------------

QuizGradientButton::QuizGradientButton(QString label, QString icon, std::function<void()> onTap, QWidget* parent)
    : PaintedButton(label, parent), icon_(std::move(icon)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kButtonHeight + 6);  // room for the shadow below
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize QuizGradientButton::sizeHint() const { return {280, kButtonHeight + 6}; }

void QuizGradientButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), kButtonHeight);
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        // From i = 3 to 1 the layers get stronger, with alpha about 0.047, 0.07 and 0.14, and
        // wider; the lowest ends at 56 + 5 = 61, inside the 62 px widget.
        p.setBrush(withAlpha(argb(kQuizAccent), kButtonShadowAlpha / (i * 2.5)));
        p.drawRoundedRect(box.adjusted(i, i + 2, -i, i + 2), kButtonRadius, kButtonRadius);
    }
    QLinearGradient g(box.topRight(), box.bottomLeft());
    g.setColorAt(0, argb(kQuizAccent));
    g.setColorAt(1, argb(kButtonEnd));
    p.setBrush(g);
    p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
    if (isDown()) {
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), kButtonRadius - 2, kButtonRadius - 2);
    }
    const QFont f = fontOf(t, kButtonLabelSize, QFont::Bold);
    const QFontMetrics fm(f);
    const int textW = fm.horizontalAdvance(text());
    // Icon and label are centred as one group: 280 px with a 100 px label gives 100 + 28 = 128 and
    // x = 76. From right to left the label takes 76 to 176 and the icon starts at 186; the other
    // way the icon is at 76 and the label at 104.
    const int total = textW + (icon_.isEmpty() ? 0 : kButtonIconSize + kButtonIconGap);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - total) / 2.0;
    // Reading order: the icon first (at the start side), then the label.
    QRectF iconRect, textRect;
    if (rtl) {
        iconRect = QRectF(x + total - kButtonIconSize, (kButtonHeight - kButtonIconSize) / 2.0, kButtonIconSize, kButtonIconSize);
        textRect = QRectF(x, 0, textW, kButtonHeight);
    } else {
        iconRect = QRectF(x, (kButtonHeight - kButtonIconSize) / 2.0, kButtonIconSize, kButtonIconSize);
        textRect = QRectF(x + total - textW, 0, textW, kButtonHeight);
    }
    if (!icon_.isEmpty()) platform::SvgIcon::paint(p, appIconPath(icon_), Qt::white, iconRect);
    p.setFont(f);
    p.setPen(Qt::white);
    drawPageText(p, textRect, Qt::AlignCenter, text(), layoutDirection());
}

}  // namespace app
