/*
 * Builds the hand-painted widgets of the guess-the-root pages: the controls that change match
 * settings, the displays of team and mode, and the frame of one set-up step. Input leaves through
 * callbacks passed to the constructors; a chip or stepper press only reports and does not change
 * what is shown, while the switch flips itself and then reports. Constructors lay out child labels
 * and buttons, and the paint handlers draw backgrounds and shapes behind them. Painted parts
 * mirror themselves from the layout direction. Size hints measure with the same fonts the painting
 * uses, so a font changed in one place must change in the other.
 */
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/look_fade.h"
#include "platform/views/controls.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The chips
constexpr int kChipMinWidth = 64;
constexpr int kChipHeight = 48;
// Room on each side of the label, so the width hint adds it twice.
constexpr int kChipPadX = 16;
constexpr int kChipText = 15;
constexpr qint64 kChipMs = 200;
// The stepper
constexpr int kStepperButton = 48;
constexpr int kStepperValue = 30;
// The choice cards
constexpr int kCardMinHeight = 78;
constexpr int kCardRadius = 18;
constexpr int kCardSymbol = 30;
// The name field
constexpr int kDot = 16;
constexpr int kFieldRadius = 16;
// The badge
constexpr int kBadgeCompact = 13;
constexpr int kBadgeLarge = 16;
// The how-to panel
constexpr int kHowToRadius = 20;
constexpr int kHowToNumber = 22;
// The step page
constexpr int kDotHeight = 7;
// Width of the current dot. The other dots are as wide as they are high, which makes them circles.
constexpr int kDotCurrent = 22;
// Also the width of the blank that stands opposite the back button, so that the dots stay centred.
constexpr int kBackSize = 40;

// Text drawn on one line, shrunk to fit the width.
void drawFitted(QPainter& p, const QRectF& box, const QString& text, QFont font, Qt::Alignment align) {
    // The font must be sized in pixels, as a font sized in points reports -1 here. Text 300 wide
    // in a box of 200 at 30 pixels becomes 20. The size rounds down so that the text does not end
    // up wider than the box, and stops at 8, below which long text may still overrun. The test for
    // a width above zero keeps empty text in a box of negative width from dividing by zero.
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide > box.width() && wide > 0) font.setPixelSize(std::max(8, int(std::floor(font.pixelSize() * box.width() / wide))));
    p.setFont(font);
    p.drawText(box, align | Qt::TextSingleLine, text);
}

}  // namespace

// The step dots: one per step, the current one long.
class GuessRootStepDots : public QWidget {
public:
    GuessRootStepDots(int step, int steps, ArcadePalette palette)
        : step_(step), steps_(steps), palette_(palette), looks_(new LookFader(this)), widths_(steps), colours_(steps) {
        // Sized for every dot being long, which leaves room for any step: three dots at rest need
        // 22 + 7 + 7 and two gaps of 6, 48 in all, and get 66.
        setFixedSize(steps * kDotCurrent, kDotHeight);
        // Set without animation, so a page that is not told where it came from opens with its dots
        // already at rest.
        showStep(step_, false);
    }
    // Coming from another step's page: the dots move from that step's look to this one's.
    void arriveFrom(int step) {
        // Jumps to the other step's look first, so that the animated call after it has a starting
        // point; in the reverse order the dots would end on the wrong step. A step of 0 matches no
        // dot, so all of them then start short and pale.
        showStep(step, false);
        showStep(step_, true);
    }
    // Steps count from 1 while the list counts from 0. A step outside the range gives 0 here, and
    // an invalid colour below, instead of reading past the list.
    double widthShown(int i) const { return i >= 1 && i <= steps_ ? widths_.at(i - 1).at() : 0.0; }
    QColor colourShown(int i) const { return i >= 1 && i <= steps_ ? colours_.at(i - 1).at() : QColor(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double total = 0;
        // Adds up the widths as they are at this moment of the animation, so the row stays centred
        // while dots grow and shrink. Two dots at rest take 22 + 6 + 7 = 35 of 44, so the first
        // starts at 4.5.
        for (int i = 1; i <= steps_; ++i) total += widthShown(i) + (i > 1 ? 6 : 0);
        double x = (width() - total) / 2;
        for (int k = 1; k <= steps_; ++k) {
            // k counts places from the left and i is the step drawn there. Right to left, the
            // leftmost of three places shows step 3, so step 1 stands at the right.
            const int i = rtl ? steps_ + 1 - k : k;
            const double w = widthShown(i);
            p.setPen(Qt::NoPen);
            p.setBrush(colourShown(i));
            p.drawRoundedRect(QRectF(x, 0, w, kDotHeight), kDotHeight / 2.0, kDotHeight / 2.0);
            x += w + 6;
        }
    }

private:
    void showStep(int step, bool animated) {
        for (int i = 1; i <= steps_; ++i) {
            looks_->retarget(widths_[i - 1], i == step ? kDotCurrent : kDotHeight, GuessRootStep::kDotsMs, animated);
            // Width marks only the current step, while the accent colour covers it and the steps
            // before it, so the row also reads as progress.
            looks_->retarget(colours_[i - 1], i <= step ? palette_.accent : withAlpha(Qt::white, 0.18), GuessRootStep::kDotsMs, animated);
        }
    }
    int step_, steps_;
    ArcadePalette palette_;
    LookFader* looks_;
    QList<LookFade> widths_;
    QList<ColourFade> colours_;
};

namespace {

// Chips in centred lines, 8 apart both ways, the first at the start side.
class ChipWrap : public QWidget {
public:
    explicit ChipWrap(QList<QWidget*> chips) : chips_(std::move(chips)) {
        // The chips become children of this widget, because they are placed by hand and no layout
        // adopts them.
        for (QWidget* c : chips_) c->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Tells the parent layout to ask for a height at the real width, since a narrower page needs
    // more lines.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return {320, heightForWidth(std::max(width(), 320))}; }
    // Lets the page become narrower than a line of chips; the chips then wrap instead of forcing
    // the page wide.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measuring and placing share this one pass so that the height promised to the layout matches
    // the lines really made. With apply false nothing moves and only the height is worked out. In
    // a width of 200, three chips of 64 by 48 give a line of 64 + 8 + 64 = 136, the third would
    // need 208 and wraps, and the height is 48 + 8 + 48 = 104.
    int place(int width, bool apply) const {
        constexpr int gap = 8;
        QList<QList<QWidget*>> lines;
        QList<int> widths;
        for (QWidget* c : chips_) {
            const int w = c->sizeHint().width();
            // A chip that does not fit opens a new line without a further check, so one wider than
            // the whole widget still gets a line of its own and no line is ever empty.
            if (!lines.isEmpty() && widths.last() + gap + w <= width) {
                lines.last() << c;
                widths.last() += gap + w;
            } else {
                lines.append({c});
                widths << w;
            }
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int y = 0;
        for (int i = 0; i < lines.size(); ++i) {
            int lineHeight = 0;
            // Left to right, x is the left edge of the centred line; right to left, it is the
            // right edge. A line of 136 in a width of 200 starts at 32 or at 168.
            int x = rtl ? (width + widths.at(i)) / 2 : (width - widths.at(i)) / 2;
            for (QWidget* c : lines.at(i)) {
                const QSize s = c->sizeHint();
                // Right to left, x marks the right edge of the next chip, so its width comes off
                // before it is placed and only the gap after.
                if (rtl) x -= s.width();
                if (apply) c->setGeometry(x, y, s.width(), s.height());
                x += rtl ? -gap : s.width() + gap;
                lineHeight = std::max(lineHeight, s.height());
            }
            y += lineHeight + gap;
        }
        // Each line added a gap below itself, so the last one is taken off again.
        return lines.isEmpty() ? 0 : y - gap;
    }
    QList<QWidget*> chips_;
};

// Makes a flat icon button without a parent; the caller has to put it in a layout, which gives it
// one. The icon is a child widget of half the size, set in by a quarter: a button of 48 has an
// icon of 24 at 12, 12.
QToolButton* roundButton(const QString& icon, const QString& tip, int size, QColor colour) {
    auto* b = new QToolButton;
    b->setToolTip(tip);
    // The button has no text, so the tip also serves as its name for screen readers.
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(size, size);
    auto* glyph = new AppIcon(icon, size / 2, [colour](const ThemeData&) { return colour; }, b);
    // The icon covers the middle of the button and would otherwise take the clicks meant for it.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->move(size / 4, size / 4);
    return b;
}

}  // namespace

// --- GuessRootChip ----------------------------------------------------------------------------

GuessRootChip::GuessRootChip(QString label, ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), palette_(palette), tween_(new platform::TweenRunner(this)) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // A click on a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

QSize GuessRootChip::sizeHint() const {
    // A label 50 wide gives 50 + 32 = 82, while one 20 wide would give 52 and is raised to the
    // minimum of 64.
    const int w = int(QFontMetricsF(guessRootFont(kChipText, QFont::Bold)).horizontalAdvance(text())) + 2 * kChipPadX;
    return {std::max(kChipMinWidth, w), kChipHeight};
}

void GuessRootChip::setSelected(bool selected) {
    // Setting the same state again must not restart the fade.
    if (selected == selected_) return;
    selected_ = selected;
    // Starts from the blend as it stands and not from 0 or 1, so a chip switched back halfway, say
    // at 0.6, fades from 0.6 without a jump.
    const double from = blend_;
    tween_->run({from, selected ? 1.0 : 0.0, kChipMs, platform::Curves::easeOut}, [this](double v) {
        blend_ = v;
        update();
    });
    // The selection is otherwise shown by colour alone, so screen readers get it as a description,
    // which is cleared when the chip is no longer selected.
    setAccessibleDescription(selected ? QStringLiteral("محدد") : QString());
}

void GuessRootChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the glow, which is drawn around the body and needs space outside
    // it.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double t = blend_;
    // The glow goes down before the body, so that the body covers its inner edge. It is skipped
    // while the chip is fully unselected.
    if (t > 0) {
        p.setPen(QPen(withAlpha(palette_.glow, 0.35 * t), 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-1, 0, 1, 2), r.height() / 2, r.height() / 2);
    }
    // At blend 0 both ends have the same faint white, so the chip looks flat; the gradient from
    // accent to shade appears as the blend rises to 1.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, lerpColor(withAlpha(Qt::white, 0.06), palette_.accent, t));
    g.setColorAt(1, lerpColor(withAlpha(Qt::white, 0.06), palette_.shade, t));
    p.setBrush(g);
    p.setPen(QPen(lerpColor(withAlpha(Qt::white, 0.18), withAlpha(palette_.accent, 0.9), t), 1.2));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(lerpColor(withAlpha(Qt::white, 0.7), Qt::white, t));
    p.setFont(guessRootFont(kChipText, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, text());
}

// --- GuessRootChips ---------------------------------------------------------------------------

GuessRootChips::GuessRootChips(QString title, QStringList labels, std::optional<int> selected, std::function<void(int)> onSelect,
                               ArcadePalette palette, QString caption, QWidget* parent)
    : QWidget(parent) {
    auto* column = cardColumn(this, {0, 6, 0, 6}, 8);
    QLabel* heading = guessRootLabel(title, 16, QFont::Bold, Qt::white);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QList<QWidget*> list;
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new GuessRootChip(labels.at(i), palette);
        // An empty selection equals no index, so no chip is then selected.
        chip->setSelected(selected == i);
        // Passes on only the index. The chips keep their look until setSelected is called on them,
        // so the receiver has to see to the new selection.
        connect(chip, &QAbstractButton::clicked, this, [onSelect, i] {
            if (onSelect) onSelect(i);
        });
        chips_ << chip;
        list << chip;
    }
    // Takes the same chips as chips_ holds and becomes their parent; chips_ is only a second way
    // to reach them.
    column->addWidget(new ChipWrap(list));
    caption_ = guessRootLabel(caption, 12.5, QFont::Normal, withAlpha(Qt::white, 0.6), true);
    caption_->setAlignment(Qt::AlignCenter);
    // A hidden label takes no room in the column, so chips without a caption leave no blank line.
    caption_->setVisible(!caption.isEmpty());
    column->addWidget(caption_);
}

QString GuessRootChips::caption() const { return caption_->text(); }

// --- GuessRootStepper -------------------------------------------------------------------------

GuessRootStepper::GuessRootStepper(int value, QString caption, ArcadePalette palette, std::function<void()> minus,
                                   std::function<void()> plus, QWidget* parent)
    : QWidget(parent) {
    auto* row = cardRow(this, {0, 4, 0, 4}, 18);
    // Both buttons are made the same way. An empty action is allowed and makes the press do
    // nothing.
    auto makeButton = [&](const QString& icon, const QString& tip, std::function<void()> action) {
        QToolButton* b = roundButton(icon, tip, kStepperButton, palette.accent);
        b->setObjectName(QStringLiteral("guessRootStepperButton"));
        connect(b, &QToolButton::clicked, this, [action] {
            if (action) action();
        });
        return b;
    };
    minus_ = makeButton(QStringLiteral("minus"), QStringLiteral("أقل"), std::move(minus));
    plus_ = makeButton(QStringLiteral("plus"), QStringLiteral("أكثر"), std::move(plus));
    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    // Written from the value given at construction. Neither button touches this label, so the
    // number follows a press only if the receiver of the action sees to it.
    value_ = guessRootLabel(QString::number(value), kStepperValue, QFont::Black, palette.accent);
    value_->setAlignment(Qt::AlignCenter);
    caption_ = guessRootLabel(caption, 12, QFont::Normal, withAlpha(Qt::white, 0.6));
    caption_->setAlignment(Qt::AlignCenter);
    middle->addWidget(value_);
    middle->addWidget(caption_);
    // Equal stretches at both ends keep the group centred at its natural width.
    row->addStretch(1);
    // In reading order: minus, the value, plus.
    row->addWidget(minus_);
    row->addLayout(middle);
    row->addWidget(plus_);
    row->addStretch(1);
}

QString GuessRootStepper::valueText() const { return value_->text(); }
QString GuessRootStepper::caption() const { return caption_->text(); }

// --- GuessRootSwitchRow -----------------------------------------------------------------------

GuessRootSwitchRow::GuessRootSwitchRow(bool on, ArcadePalette palette, std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(guessRootLabel(QStringLiteral("إظهار المعنى"), 15, QFont::Bold, Qt::white));
    texts->addWidget(guessRootLabel(QStringLiteral("يظهر معنى الجذر المختصر تحته أثناء اللعب"), 12, QFont::Normal, withAlpha(Qt::white, 0.6), true));
    row->addLayout(texts, 1);
    switch_ = new platform::ToggleSwitch;
    platform::ToggleSwitch::Colors colours;
    colours.activeTrack = palette.accent;
    colours.inactiveTrack = withAlpha(Qt::white, 0.2);
    switch_->setColors(colours);
    // Set before the signal is connected, so that showing the starting state does not report a
    // change.
    switch_->setChecked(on);
    switch_->setAccessibleName(QStringLiteral("إظهار المعنى"));
    connect(switch_, &QAbstractButton::toggled, this, [onChange](bool v) {
        if (onChange) onChange(v);
    });
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void GuessRootSwitchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset below puts the one-pixel outline on pixel centres, so it stays sharp
    // and inside the widget.
    p.setPen(QPen(withAlpha(Qt::white, 0.14), 1));
    p.setBrush(withAlpha(Qt::white, 0.06));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// --- GuessRootChoiceCard ----------------------------------------------------------------------

GuessRootChoiceCard::GuessRootChoiceCard(GuessRootMode mode, bool selected, ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), mode_(mode), selected_(selected), palette_(palette) {
    const GuessRootModeInfo info = GuessRootModeInfo::of(mode);
    // The word and the description are painted and not held in labels, so they have to be given to
    // screen readers separately.
    setAccessibleName(info.word);
    setAccessibleDescription(info.description);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(kCardMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GuessRootChoiceCard::sizeHint() const { return {320, kCardMinHeight}; }

void GuessRootChoiceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GuessRootModeInfo info = GuessRootModeInfo::of(mode_);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The wide glow is drawn before any brush is set, so it is an outline only; the card and its
    // thinner border are then drawn over it.
    if (selected_) {
        p.setPen(QPen(withAlpha(palette_.glow, 0.35), 5));
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
    }
    p.setBrush(selected_ ? withAlpha(palette_.accent, 0.14) : withAlpha(Qt::white, 0.06));
    p.setPen(QPen(selected_ ? palette_.accent : withAlpha(Qt::white, 0.16), selected_ ? 2 : 1));
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double symbolBox = 52;
    const QRectF symbol(rtl ? r.right() - 10 - symbolBox : r.left() + 10, r.top(), symbolBox, r.height());
    p.setPen(Qt::white);
    p.setFont(guessRootFont(kCardSymbol));
    p.drawText(symbol, Qt::AlignCenter, info.symbol);
    // A selected card keeps 40 free at the end side for the check mark, which ends 34 from the
    // edge (12 of margin and 22 of mark). In a card 316 wide inside its inset, the text gets 316 -
    // 52 - 20 - 40 = 204 when selected and 230 when not, so a long description may wrap
    // differently.
    const double endRoom = selected_ ? 40 : 14;
    const QRectF text = rtl ? QRectF(r.left() + endRoom, r.top() + 10, r.width() - symbolBox - 20 - endRoom, r.height() - 20)
                            : QRectF(symbol.right() + 6, r.top() + 10, r.width() - symbolBox - 20 - endRoom, r.height() - 20);
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    p.setPen(selected_ ? palette_.accent : QColor(Qt::white));
    p.setFont(guessRootFont(17, QFont::Black));
    const QFontMetricsF wm(p.font());
    // The word takes exactly one line of its font, and the description starts where it ends and
    // wraps in the height left over.
    p.drawText(QRectF(text.left(), text.top(), text.width(), wm.height()), start | Qt::AlignVCenter, info.word);
    p.setPen(withAlpha(Qt::white, 0.65));
    p.setFont(guessRootFont(12.5));
    p.drawText(QRectF(text.left(), text.top() + wm.height(), text.width(), text.height() - wm.height()), start | Qt::AlignTop | Qt::TextWordWrap,
               info.description);
    if (selected_) {
        // Has to stay within the end room kept free above, or it would run into the text.
        const QRectF check(rtl ? r.left() + 12 : r.right() - 34, r.center().y() - 11, 22, 22);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("circle-check")), palette_.accent, check);
    }
}

// --- TeamNameField ----------------------------------------------------------------------------

TeamNameField::TeamNameField(int team, QLineEdit* editor, QWidget* parent) : QWidget(parent), team_(team), editor_(editor) {
    // The editor comes from outside and must not be null. Adding it to the row makes it a child of
    // this field for the time being, until release hands it on. The team counts from 0.
    const TeamStyle style = TeamStyle::ofTeam(team);
    auto* row = cardRow(this, {14 + kDot + 10, 4, 14, 4}, 10);
    editor_->setMaxLength(kMaxLength);
    editor_->setFrame(false);
    // An empty field shows the team's default name faintly, without it becoming the text of the
    // editor.
    editor_->setPlaceholderText(defaultTeamName(GuessRootSettings::colorAt(team)));
    editor_->setFont(guessRootFont(15, QFont::Bold));
    editor_->setAccessibleName(QStringLiteral("اسم ") + defaultTeamName(GuessRootSettings::colorAt(team)));
    QPalette pal = editor_->palette();
    // The editor draws no background of its own, so the tinted card painted by this field shows
    // through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, withAlpha(Qt::white, 0.4));
    editor_->setPalette(pal);
    editor_->setAutoFillBackground(false);
    // An editor that went through release was hidden explicitly and would stay hidden in its new
    // parent without this.
    editor_->show();
    row->addWidget(editor_, 1);
    // Shown counting from 1, so team 0 carries the number 1.
    QLabel* number = guessRootLabel(QString::number(team + 1), 16, QFont::Black, style.light);
    row->addWidget(number);
    setMinimumHeight(52);
}

// Hands the editor to the keeper so that it outlives this field with its text. It must be called
// before the field is destroyed, because Qt deletes a widget's children along with it.
void TeamNameField::release(QWidget* keeper) {
    if (!editor_) return;
    layout()->removeWidget(editor_);
    editor_->hide();
    editor_->setParent(keeper);
}

void TeamNameField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TeamStyle style = TeamStyle::ofTeam(team_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(style.light, 0.4), 1));
    p.setBrush(withAlpha(style.light, 0.1));
    p.drawRoundedRect(r, kFieldRadius, kFieldRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The dot has its centre 14 + 8 = 22 from the start side. A pale disc of radius 12 is drawn
    // first and the solid one of radius 8 over it, which leaves a halo of 4.
    const QPointF c(rtl ? r.right() - 14 - kDot / 2.0 : r.left() + 14 + kDot / 2.0, r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(style.light, 0.3));
    p.drawEllipse(c, kDot / 2.0 + 4, kDot / 2.0 + 4);
    p.setBrush(style.light);
    p.drawEllipse(c, kDot / 2.0, kDot / 2.0);
}

// --- TeamNamePlate ----------------------------------------------------------------------------

TeamNamePlate::TeamNamePlate(QString name, TeamStyle style, double size, std::optional<int> score, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), style_(style), size_(size), score_(score) {
    setAccessibleName(name_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on the font size and on whether there is a score, so those members must
    // be set by now. It is fixed once here and does not follow later changes.
    setFixedHeight(sizeHint().height());
}

// Tests whether a score was given and not its value, so a score of 0 still gives a line.
QString TeamNamePlate::scoreLine() const { return score_ ? QStringLiteral("نقاطكم: ") + QString::number(*score_) : QString(); }

QSize TeamNamePlate::sizeHint() const {
    const int nameHeight = int(QFontMetricsF(guessRootFont(size_, QFont::Black)).height());
    // The 26 for the score is the gap of 2 and the height of 24 used when painting it; change them
    // together.
    return {240, nameHeight + (score_ ? 26 : 0) + 6};
}

// The small minimum width lets a long name be shrunk to fit when painted, instead of widening the
// page.
QSize TeamNamePlate::minimumSizeHint() const { return {60, sizeHint().height()}; }

void TeamNamePlate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = guessRootFont(size_, QFont::Black);
    const double nameHeight = QFontMetricsF(f).height();
    const QRectF box(4, 0, width() - 8, nameHeight);
    // A pale copy goes down first, 2 lower, and the name over it. Both use the same box size and
    // so shrink to the same font size, which keeps them aligned.
    p.setPen(withAlpha(style_.light, 0.35));
    drawFitted(p, box.translated(0, 2), name_, f, Qt::AlignCenter);
    p.setPen(style_.light);
    drawFitted(p, box, name_, f, Qt::AlignCenter);
    if (score_) {
        p.setPen(withAlpha(Qt::white, 0.75));
        p.setFont(guessRootFont(15, QFont::Bold));
        const QString prefix = QStringLiteral("نقاطكم:");
        const QString number = QString::number(*score_);
        const QFontMetricsF m(p.font());
        // The words and the number have different colours and are drawn apart, so each is measured
        // and the whole is centred. With widths of 60, 4 and 20 in a plate 240 wide, the line
        // starts at 78: left to right the words are at 78 and the number at 142, right to left the
        // number is at 78 and the words at 102.
        const double pw = m.horizontalAdvance(prefix), gap = m.horizontalAdvance(QLatin1Char(' ')), nw = m.horizontalAdvance(number);
        const double left = (width() - pw - gap - nw) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The words at the start side, the number after them in the team colour.
        const QRectF words(rtl ? left + nw + gap : left, nameHeight + 2, pw, 24);
        const QRectF digits(rtl ? left : left + pw + gap, nameHeight + 2, nw, 24);
        p.drawText(words, Qt::AlignCenter, prefix);
        p.setPen(style_.light);
        p.drawText(digits, Qt::AlignCenter, number);
    }
}

// --- ModeBadge --------------------------------------------------------------------------------

ModeBadge::ModeBadge(GuessRootMode mode, TeamStyle style, bool large, QWidget* parent)
    : QWidget(parent), mode_(mode), style_(style), large_(large) {
    setAccessibleName(text());
    // The badge keeps to the size of its text and does not stretch with the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Used for the accessible name, the measuring and the painting alike, so the three cannot drift
// apart.
QString ModeBadge::text() const {
    const GuessRootModeInfo info = GuessRootModeInfo::of(mode_);
    return info.symbol + QStringLiteral(" ") + info.word;
}

QSize ModeBadge::sizeHint() const {
    const QFontMetricsF m(guessRootFont(large_ ? kBadgeLarge : kBadgeCompact, QFont::Bold));
    const int padX = large_ ? 18 : 10;
    const int padY = large_ ? 8 : 3;
    return {int(m.horizontalAdvance(text())) + 2 * padX, int(m.height()) + 2 * padY};
}

void ModeBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(style_.light, 0.5), 1));
    p.setBrush(withAlpha(style_.light, 0.16));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(style_.light);
    p.setFont(guessRootFont(large_ ? kBadgeLarge : kBadgeCompact, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, text());
}

// --- GuessRootHowTo ---------------------------------------------------------------------------

GuessRootHowTo::GuessRootHowTo(ArcadePalette palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    auto* column = cardColumn(this, {16, 14, 16, 14}, 10);
    column->addWidget(guessRootLabel(QStringLiteral("كيف تُلعب"), 16, QFont::Black, palette.accent));
    const QStringList lines{QStringLiteral("لاعب من الفريق يرى الجذر ويوصله إلى فريقه: شرحًا أو تمثيلًا أو رسمًا."),
                            QStringLiteral("مرّر للأعلى إذا خمّنوه، وللأسفل لتجاوزه — أو استخدم الزرّين."),
                            QStringLiteral("كل جذر يُخمَّن يرفع نقاط الفريق، والتجاوز يخصم قليلًا.")};
    for (int i = 0; i < lines.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel* number = guessRootLabel(QString::number(i + 1), 12, QFont::Black, palette.accent);
        number->setAlignment(Qt::AlignCenter);
        // A square label, so that the ellipse painted around it is a circle.
        number->setFixedSize(kHowToNumber, kHowToNumber);
        // The paint handler finds the labels by this name; if it changes here alone, the circles
        // disappear.
        number->setObjectName(QStringLiteral("howToNumber"));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(guessRootLabel(lines.at(i), 14, QFont::Normal, withAlpha(Qt::white, 0.85), true), 1);
        column->addLayout(row);
    }
}

void GuessRootHowTo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(Qt::white, 0.14), 1));
    p.setBrush(withAlpha(Qt::white, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kHowToRadius, kHowToRadius);
    // The number circles.
    p.setBrush(withAlpha(palette_.accent, 0.16));
    p.setPen(QPen(withAlpha(palette_.accent, 0.6), 1));
    // The rows are plain layouts, so the labels are direct children and their geometry is already
    // in this widget's coordinates. Children are painted after their parent, which puts each
    // circle behind its digit.
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("howToNumber"))) p.drawEllipse(QRectF(l->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// --- GuessRootStep ----------------------------------------------------------------------------

GuessRootStep::GuessRootStep(QString title, QString subtitle, int step, int steps, ArcadePalette palette, std::function<void()> back,
                             QWidget* body, QString primaryLabel, std::function<void()> primary, QWidget* parent)
    : QWidget(parent), body_(body) {
    auto* column = cardColumn(this, {16, 8, 16, 12}, 6);
    auto* header = new QHBoxLayout;
    // Without a back action there is no button, and a blank of the same width takes its place so
    // that the dots do not shift between steps.
    if (back) {
        QToolButton* b = roundButton(QStringLiteral("arrow-right"), QStringLiteral("رجوع"), kBackSize, Qt::white);
        connect(b, &QToolButton::clicked, this, [back] { back(); });
        back_ = b;
        header->addWidget(b);
    } else {
        header->addSpacing(kBackSize);
    }
    header->addStretch(1);
    dots_ = new GuessRootStepDots(step, steps, palette);
    header->addWidget(dots_);
    header->addStretch(1);
    // Balances the button or blank at the start side; without it the dots would sit off centre.
    header->addSpacing(kBackSize);
    column->addLayout(header);
    QLabel* heading = guessRootLabel(title, 24, QFont::Black, Qt::white);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = guessRootLabel(subtitle, 13.5, QFont::Normal, withAlpha(Qt::white, 0.65), true);
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
    }
    auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
    // The dark stage behind can show only if the scroll area, its viewport and the body are all
    // transparent, so each one gets its own rule.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    // The name limits the style rule to the body itself; a rule without it would also reach the
    // widgets inside.
    body->setObjectName(QStringLiteral("guessRootStepBody"));
    body->setStyleSheet(QStringLiteral("QWidget#guessRootStepBody { background: transparent; }"));
    // The scroll area takes ownership of the body, which must not be null.
    scroll->setWidget(body);
    // The body takes all the spare height and scrolls within it, so the main button stays in view
    // below however long the body is.
    column->addWidget(scroll, 1);
    primary_ = new GameButton(primaryLabel, palette, false, std::move(primary));
    column->addWidget(primary_);
}

// Meant for a page that replaces another step's page: the constructor has already put the dots at
// rest on this step, and this replays the move from the given one.
void GuessRootStep::arriveFrom(int step) { dots_->arriveFrom(step); }
double GuessRootStep::dotWidthShown(int step) const { return dots_->widthShown(step); }
QColor GuessRootStep::dotColourShown(int step) const { return dots_->colourShown(step); }

}  // namespace app
