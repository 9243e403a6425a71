/*
 * Lays two checkable buttons over a rounded pill and paints, beneath them, a highlight that slides
 * to the selected one. A click or an arrow key only reports an index through onSelect_; the
 * selection itself changes when the owner answers with setSelected, which sets both checks and
 * starts the slide. The highlight's place is a single number, written by the tween and turned into
 * a rectangle at each paint. Buttons and highlight take their halves from the same inner margin,
 * so the two calculations have to change together.
 */
#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/roots/details.style.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {
// The pill
constexpr int kInner = 4;
constexpr double kDarkTint = 0.12, kLightTint = 0.07, kBorder = 0.10;
// The highlight
constexpr double kDarkHighlight = 0.14;
constexpr double kHighlightBorder = 0.08;
constexpr double kDarkShadow = 0.30, kLightShadow = 0.12;
constexpr int kShadowDown = 3;
constexpr int kSlideMs = 240;
// The tabs
constexpr double kTabsRowLabelSize = 12.5;
constexpr int kTabsRowSelectedWeight = 800, kWeight = 700;
constexpr int kBadgeGap = 5;
constexpr double kBadgeSize = 10;
constexpr double kBadgeOpacity = 0.70;

// Paints text and a focus ring but no background, so the highlight the row has painted beneath
// stays visible.
class TabButton : public QAbstractButton {
public:
    TabButton(QString label, QString focusName, QWidget* parent) : QAbstractButton(parent) {
        setText(std::move(label));
        setObjectName(focusName);
        // The label has been moved away by now, so the name is read back from text().
        setAccessibleName(text());
        setFocusPolicy(Qt::StrongFocus);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // A tab, selected while it is the open one; the verses tab says its count too.
        platform::declareSemantics(this, platform::Semantics::choice(
                                             QAccessible::PageTab, [this] { return isChecked(); }, [this] { click(); },
                                             [this] { return badge ? text() + QLatin1Char(' ') + QString::number(*badge) : text(); }));
        connect(this, &QAbstractButton::toggled, this, [this] { platform::announceStateChange(this); });
    }
    // Empty draws no count, while a value of 0 is drawn as 0.
    std::optional<int> badge;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const bool on = isChecked();
        const QColor ink = on ? details_style::accentInk(t)
                              : (t.appColors.textMuted.isValid() ? t.appColors.textMuted : t.colorScheme.onSurfaceVariant);
        QFont label = t.textTheme.labelLarge.withSize(kTabsRowLabelSize).withWeight(on ? kTabsRowSelectedWeight : kWeight).font();
        QFont small = t.textTheme.labelSmall.withSize(kBadgeSize).withWeight(kTabsRowSelectedWeight).font();
        const QString count = badge ? QString::number(*badge) : QString();
        const int labelW = QFontMetrics(label).horizontalAdvance(text());
        const int countW = badge ? kBadgeGap + QFontMetrics(small).horizontalAdvance(count) : 0;
        // This is the right edge of label and count centred as one block. With a width of 160, a
        // label of 80 and a count of 20 plus the gap of 5 it is 132: the label fills 52 to 132,
        // the count 27 to 47, and the gap lies between them.
        const int start = (width() + labelW + countW) / 2;  // right to left: the label first
        p.setFont(label);
        p.setPen(ink);
        drawPageText(p, QRect(start - labelW, 0, labelW, height()), Qt::AlignCenter, text(), layoutDirection());
        if (badge) {
            p.setFont(small);
            p.setPen(details_style::withAlpha(ink, kBadgeOpacity));
            drawPageText(p, QRect(start - labelW - countW, 0, countW - kBadgeGap, height()), Qt::AlignCenter, count, layoutDirection());
        }
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(details_style::withAlpha(t.colorScheme.primary, 0.5), 1.5));
            p.setBrush(Qt::NoBrush);
            // The inset of 1 keeps the 1.5 wide stroke, which reaches 0.75 to either side of its
            // path, inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
        }
    }
};
}  // namespace

TabsRow::TabsRow(int selected, std::optional<int> ayahCount, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), selected_(selected), onSelect_(std::move(onSelect)), slide_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("tabsRow"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    meaning_ = new TabButton(QString::fromUtf8("الشرح"), QString::fromUtf8("root details tab: الشرح"), this);
    auto* ayahs = new TabButton(QString::fromUtf8("الآيات والتصريفات"), QString::fromUtf8("root details tab: الآيات"), this);
    ayahs->badge = ayahCount;
    ayahs_ = ayahs;
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* b = tab(i);
        b->setChecked(i == selected_);
        // Key presses go to the focused button, so the row sees the arrows only through this
        // filter.
        b->installEventFilter(this);
        // Also when it is the selected one: the screen decides what a second tap means.
        connect(b, &QAbstractButton::clicked, this, [this, i, b] {
            // A checkable button has flipped its own check before clicked arrives. Setting it back
            // to selected_ keeps the look unchanged until the owner calls setSelected.
            b->setChecked(i == selected_);
            if (onSelect_) onSelect_(i);
        });
    }
    // The highlight starts in place, without a slide.
    highlight_ = selected_;
    onThemeChanged(this);
    platform::Semantics row;
    row.role = QAccessible::PageTabList;
    row.merged = false;
    platform::declareSemantics(this, std::move(row));
}

QSize TabsRow::sizeHint() const { return {320, kHeight}; }

// Does not call onSelect_, so the owner may call it from inside that callback without a loop. The
// buttons are not exclusive, hence both checks are set here.
void TabsRow::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    meaning_->setChecked(index == 0);
    ayahs_->setChecked(index == 1);
    moveHighlight();
}

void TabsRow::setAyahCount(std::optional<int> count) {
    auto* ayahs = static_cast<TabButton*>(ayahs_);
    // Compared before the assignment and announced after it, because the accessible name is put
    // together from the badge when asked for.
    const bool changed = ayahs->badge != count;
    ayahs->badge = count;
    ayahs_->update();
    if (changed) platform::announceNameChange(ayahs_);
}

void TabsRow::moveHighlight() {
    const double target = selected_;
    if (AppTheme::instance().reduceMotion.peek() || !isVisible()) {
        // A slide still under way would go on writing its own values over the target.
        slide_->stop();
        highlight_ = target;
        update();
        return;
    }
    // Starts from where the highlight is now, so a change of mind at 0.4 runs from 0.4 back to 0
    // without a jump.
    slide_->run(platform::Tween{highlight_, target, kSlideMs, platform::Curves::easeOutCubic}, [this](double v) {
        highlight_ = v;
        update();
    });
}

void TabsRow::stepTo(bool right) {
    // Each arrow picks the tab lying on its side: in right-to-left text the meaning tab is on the right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the right arrow gives true != true, so 0, and the left arrow gives 1; left to
    // right the two swap.
    const int target = right != rtl ? 1 : 0;
    if (target != selected_ && onSelect_) onSelect_(target);
    // The focus moves even when the target is already selected and nothing was reported.
    tab(target)->setFocus(Qt::TabFocusReason);
}

bool TabsRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == meaning_ || watched == ayahs_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left) {
            stepTo(key->key() == Qt::Key_Right);
            // Consumed here, since QAbstractButton would otherwise use the arrows for moving the
            // focus itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TabsRow::resizeEvent(QResizeEvent*) {
    // Whole pixels: a width of 321 gives halves of 156, at 4 and at 161, and the odd pixel stays
    // between the tabs.
    const int half = (width() - 2 * kInner) / 2;
    const int h = height() - 2 * kInner;
    // The start tab sits on the right in this layout.
    meaning_->setGeometry(width() - kInner - half, kInner, half, h);
    ayahs_->setGeometry(kInner, kInner, half, h);
}

void TabsRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 wide border falls on whole pixels.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(details_style::withAlpha(t.colorScheme.primary, kBorder), 1));
    p.setBrush(details_style::withAlpha(t.colorScheme.primary, dark ? kDarkTint : kLightTint));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const double half = (width() - 2 * kInner) / 2.0;
    // With a width of 320 the half is 156, so x is 160 at highlight 0, 82 midway and 4 at
    // highlight 1.
    const double x = width() - kInner - half - highlight_ * half;
    const QRectF hl(x, kInner, half, height() - 2 * kInner);
    const double r = hl.height() / 2;
    for (int i = 3; i >= 1; --i) {  // a soft shadow in a few rings
        QColor s(0, 0, 0);
        // The widest ring is the faintest: in the dark 0.05, 0.075 and 0.15 for i = 3, 2 and 1.
        // They overlap, so the shadow deepens towards the highlight.
        s.setAlphaF((dark ? kDarkShadow : kLightShadow) / (i * 2.0));
        p.setPen(Qt::NoPen);
        p.setBrush(s);
        p.drawRoundedRect(hl.translated(0, kShadowDown).adjusted(-i, -i + 1, i, i), r + i, r + i);
    }
    p.setPen(QPen(details_style::withAlpha(t.colorScheme.primary, kHighlightBorder), 1));
    p.setBrush(dark ? QColor::fromRgbF(1, 1, 1, kDarkHighlight) : QColor(Qt::white));
    p.drawRoundedRect(hl, r, r);
}

}  // namespace app
