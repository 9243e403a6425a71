/*
 * Shows a word as a row of letter slots inside one clickable box, with a count above and a hint
 * below. The section keeps a single number, how many letters are revealed, and refresh() derives
 * the slot states, the count, the box's focus and click behaviour and the hint from it. A click or
 * key press on the box only calls the callback given at construction; nothing here raises the
 * number, so the owner must answer with setRevealedCount().
 */
#include "app/presentation/practice/flashcards/widgets/letter_reveal_section.h"

#include "app/presentation/practice/flashcards/widgets/reveal_section.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The title row.
constexpr int kDot = 6;
// The box.
constexpr int kBoxGap = 10;
constexpr int kBoxRadius = 16;
constexpr double kBoxTintDark = 0.07;
constexpr double kBoxTintLight = 0.05;
constexpr double kBoxBorder = 0.22;
constexpr int kBoxPadding = 14;
constexpr int kSlotGap = 10;
constexpr int kHintGap = 14;
// A slot.
constexpr int kSlotWidth = 54;
constexpr int kSlotHeight = 66;
constexpr int kSlotRadius = 14;
constexpr double kSlotFillDark = 0.22;
constexpr double kSlotFillLight = 0.12;
constexpr double kShownBorder = 1.6;
constexpr double kNextBorderAlpha = 0.55;
constexpr double kIdleBorder = 1.0;
constexpr qint64 kSlotContentMs = 300;
constexpr int kLetterSize = 28;
// The hint.
constexpr int kHintIcon = 16;

}  // namespace

// The base paints the dot and the check and calls paintUntilDone() between them; this class adds
// the count, drawn where the check will appear.
class LetterRevealSection::Head : public RevealSectionHead {
public:
    Head(const QString& title, QColor accent) : RevealSectionHead(accent, false) {
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kDot + 8, 0, 0, 0);
        row->addWidget(textLabel(title, t.textTheme.titleSmall.withWeight(700), TextTone::onSurface, {}, false), 1);
        // Keeps the title clear of the pill, which is painted rather than laid out and so takes no
        // space of its own.
        row->addSpacing(56);
        setMinimumHeight(24);
    }
    void set(int shown, int total) {
        shown_ = shown;
        total_ = total;
        // setDone() does nothing when the flag is unchanged, so going from 1 to 2 of 3 repaints
        // only through the update() below; 3 of 3 starts the check's fade.
        setDone(shown == total);
        update();
    }

protected:
    // The count pill, cross-fading with the check.
    void paintUntilDone(QPainter& p, bool rtl, double cy, double check) override {
        if (check >= 1) return;
        const ThemeData& t = AppTheme::of(this);
        // The base then paints the check at opacity check, so at 0.25 the pill stands at 0.75 and
        // the check at 0.25.
        p.setOpacity(1 - check);
        QFont f = t.font();
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        const QString text = AppUtils::toArabicNumbers(shown_) + QStringLiteral(" / ") + AppUtils::toArabicNumbers(total_);
        const double w = QFontMetricsF(f).horizontalAdvance(text) + 16;
        // The pill sits at the end side, opposite the dot: the left edge in right-to-left layout.
        // The 16 added to the text width leaves 8 on each side, and radius 11 on a height of 22
        // gives round ends.
        const QRectF pill(rtl ? 0 : width() - w, cy - 11, w, 22);
        p.setBrush(withAlpha(accent(), 0.12));
        p.drawRoundedRect(pill, 11, 11);
        p.setPen(accent());
        p.drawText(pill, Qt::AlignCenter, text);
    }

private:
    int shown_ = 0, total_ = 0;
};

// One letter's place. Until its state is shown it paints a question mark, so the letter itself
// never appears early.
class LetterRevealSection::Slot : public QWidget {
public:
    Slot(QString letter, QColor accent) : letter_(std::move(letter)), accent_(accent) {
        setFixedSize(kSlotWidth + 8, kSlotHeight + 8);  // room for the glow
        onThemeChanged(this);
    }
    enum class State { hidden, next, shown };
    void setState(State s) {
        // refresh() sets every slot again on each count or theme change; without this return,
        // letters already shown would replay their entrance.
        if (s == state_) return;
        const bool appearing = s == State::shown;
        state_ = s;
        if (appearing)
            runner_.run(platform::Tween{0.0, 1.0, kSlotContentMs, platform::Curves::easeOutBack}, [this](double v) {
                appear_ = v;
                update();
            });
        update();
    }
    State state() const { return state_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(4, 4, kSlotWidth, kSlotHeight);
        QFont f = t.font();
        f.setPixelSize(kLetterSize);
        if (state_ == State::shown) {
            // Three translucent outlines, 3, 2 and 1 pixels larger than the slot, overlap so that
            // the glow is strongest near the edge. They fit in the 4 pixel margin around r.
            for (int i = 3; i > 0; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(accent_, 0.06));
                p.drawRoundedRect(r.adjusted(-i, -i, i, i), kSlotRadius + i, kSlotRadius + i);
            }
            p.setBrush(withAlpha(accent_, t.isDark() ? kSlotFillDark : kSlotFillLight));
            p.setPen(QPen(accent_, kShownBorder));
            p.drawRoundedRect(r, kSlotRadius, kSlotRadius);
            f.setWeight(QFont::Black);
            p.setFont(f);
            p.setPen(accent_);
            // easeOutBack runs past 1 before it settles. Opacity is clamped, while the scale below
            // uses the raw value, so the letter briefly grows beyond full size.
            p.setOpacity(std::clamp(appear_, 0.0, 1.0));
            // Moving the origin to the slot's centre makes the letter scale about its middle,
            // which is why its rectangle starts at minus half the slot's size.
            p.translate(r.center());
            const double s = 0.6 + 0.4 * appear_;
            p.scale(s, s);
            drawPageText(p, QRectF(-kSlotWidth / 2.0, -kSlotHeight / 2.0, kSlotWidth, kSlotHeight), Qt::AlignCenter, letter_, layoutDirection());
            return;
        }
        p.setBrush(t.colorScheme.surface);
        if (state_ == State::next) p.setPen(QPen(withAlpha(accent_, kNextBorderAlpha), kShownBorder));
        else p.setPen(QPen(t.appColors.textMuted, kIdleBorder));
        p.drawRoundedRect(r, kSlotRadius, kSlotRadius);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(t.appColors.textMuted);
        drawPageText(p, r, Qt::AlignCenter, QStringLiteral("؟"), layoutDirection());
    }

private:
    QString letter_;
    QColor accent_;
    State state_ = State::hidden;
    double appear_ = 1;
    platform::TweenRunner runner_{this};
};

class LetterRevealSection::Box : public QWidget {
public:
    Box(QColor accent, std::function<void()> onReveal) : accent_(accent), onReveal_(std::move(onReveal)) {
        setAccessibleName(QStringLiteral("كشف الحرف التالي"));
        onThemeChanged(this);
    }
    void setInteractive(bool on) {
        interactive_ = on;
        setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Changing the focus policy does not take away focus already held, so the finished box
        // would keep its focus ring.
        if (!on && hasFocus()) clearFocus();
        update();
    }
    bool interactive() const { return interactive_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(withAlpha(accent_, t.isDark() ? kBoxTintDark : kBoxTintLight));
        p.setPen(QPen(withAlpha(accent_, hasFocus() ? 0.8 : kBoxBorder), hasFocus() ? 2 : 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kBoxRadius, kBoxRadius);
    }
    // Counts only when the button is released inside the box, so dragging off it cancels the
    // reveal.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (interactive_ && rect().contains(e->position().toPoint()) && onReveal_) onReveal_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (interactive_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
            if (onReveal_) onReveal_();
            return;
        }
        // Other keys, and the reveal keys once the box is no longer interactive, go on to the
        // parent widgets.
        QWidget::keyPressEvent(e);
    }

private:
    QColor accent_;
    std::function<void()> onReveal_;
    bool interactive_ = true;
};

// Stays outside the unnamed namespace because the header's "class HintIcon*" member declares the
// type in namespace app.
class HintIcon : public platform::SvgIconView {
public:
    HintIcon() : platform::SvgIconView(appIconPath(QStringLiteral("pointer")), QColor(), kHintIcon) {}
};

LetterRevealSection::LetterRevealSection(const QString& title, QStringList letters, int revealed,
                                         std::function<void()> onReveal, QColor accent, QWidget* parent)
    : QWidget(parent), letters_(std::move(letters)), revealed_(revealed), accent_(accent) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {0, 0, 0, 0}, kBoxGap);
    head_ = new Head(title, accent);
    col->addWidget(head_);
    box_ = new Box(accent, std::move(onReveal));
    box_->setObjectName(QStringLiteral("letterBox"));
    auto* boxCol = cardColumn(box_, {kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding}, kHintGap);
    // The slots follow the reading order: the first letter at the start (the right).
    auto* row = new QHBoxLayout;
    // Each slot widget is 8 wider than its drawn slot, so a spacing of 10 - 8 = 2 leaves the
    // visible gap at 10.
    row->setSpacing(kSlotGap - 8);
    row->addStretch(1);
    for (const QString& l : letters_) {
        auto* s = new Slot(l, accent);
        slots_ << s;
        row->addWidget(s);
    }
    row->addStretch(1);
    boxCol->addLayout(row);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    hintRow->addStretch(1);
    hintIcon_ = new HintIcon;
    hintRow->addWidget(hintIcon_);
    hint_ = textLabel(QString(), t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false);
    hintRow->addWidget(hint_);
    hintRow->addStretch(1);
    boxCol->addLayout(hintRow);
    col->addWidget(box_);
    refresh();
    onThemeChanged(this, [this] { refresh(); });
}

// The count is stored as given and limited here: with 3 letters, 5 reads as 3 and -1 as 0. An
// empty list gives 0, which done() takes as complete.
int LetterRevealSection::shown() const { return std::clamp(revealed_, 0, int(letters_.size())); }

void LetterRevealSection::setRevealedCount(int revealed) {
    revealed_ = revealed;
    refresh();
}

QString LetterRevealSection::hintText() const {
    // Tested first because an empty list is complete with 0 shown and would otherwise ask for a
    // first letter.
    if (done()) return QStringLiteral("اكتمل الجذر");
    return shown() == 0 ? QStringLiteral("اضغط لكشف الحرف الأول") : QStringLiteral("اضغط لكشف الحرف التالي");
}

QString LetterRevealSection::counterText() const {
    return AppUtils::toArabicNumbers(shown()) + QStringLiteral(" / ") + AppUtils::toArabicNumbers(letters_.size());
}

void LetterRevealSection::refresh() {
    const int n = shown();
    // With 3 letters and 1 revealed, slot 0 is shown, slot 1 is next and slot 2 hidden. When all
    // are revealed, no index equals n and no slot is marked next.
    for (int i = 0; i < slots_.size(); ++i)
        slots_[i]->setState(i < n ? Slot::State::shown : (i == n && !done()) ? Slot::State::next : Slot::State::hidden);
    head_->set(n, int(letters_.size()));
    box_->setInteractive(!done());
    hint_->setText(hintText());
    const ThemeData& t = AppTheme::of(this);
    if (done()) {
        hintIcon_->setPath(appIconPath(QStringLiteral("circle-check")));
        hintIcon_->setColor(accent_);
        QPalette pal = hint_->palette();
        pal.setColor(QPalette::WindowText, accent_);
        hint_->setPalette(pal);
        hint_->setStyleSheet(QStringLiteral("color:%1;").arg(accent_.name()));
    } else {
        hintIcon_->setPath(appIconPath(QStringLiteral("pointer")));
        hintIcon_->setColor(t.appColors.textMuted);
    }
}

}  // namespace app

namespace app {
// Defined here because turning a Box* into a QWidget* needs the full definition of Box, which the
// header only declares.
QWidget* LetterRevealSection::box() const { return box_; }
}  // namespace app
