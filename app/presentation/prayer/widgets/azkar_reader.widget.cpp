/*
 * Shows one category's adhkar as a scrolling list of cards and counts them, and paints the section
 * and theme chips. A tap or key on a card calls AzkarReader::count(), which raises the tally and
 * has the card sync() itself by asking the reader for its progress, so the tally is the one source
 * of the counts. Scrolling to the item asked for and giving the keyboard a first card wait until
 * after the first show, because they need laid-out rows. loadAzkarOrNull() turns a failed load
 * into null sections.
 */
#include "app/presentation/prayer/widgets/azkar_reader.widget.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/time/clock.h"
#include "platform/views/css_color.h"
#include "platform/views/curves.h"
#include "platform/views/scrolling.h"
#include "platform/views/ticker.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The card.
constexpr double kCardRadius = 16;
constexpr int kCardPadding = 16;
constexpr int kAzkarReaderRowGap = 10;
constexpr double kTintAlpha = 0.05;
constexpr double kCompleteBorderAlpha = 0.45;
constexpr double kShadowAlpha = 0.22;
constexpr int kLookMs = 450;
constexpr double kTextSize = 19;
constexpr int kLineHeightPercent = 190;
// The progress row.
constexpr int kProgressRowHeight = 30;
constexpr double kBarWidth = 80;
constexpr double kBarHeight = 5;
constexpr double kBarTrackAlpha = 0.12;
constexpr double kProgressTextSize = 13;
constexpr double kPillHeight = 26;
constexpr double kPillPadding = 12;
constexpr double kPillTextSize = 13;
// The chips.
constexpr double kChipTextSize = 14;
constexpr int kChipPadding = 16;
constexpr double kChipRestAlpha = 0.06;
constexpr double kChipHoverAlpha = 0.10;
constexpr double kChipFocusWidth = 1.5;
constexpr double kThemeChipHeight = 32;
constexpr double kThemeChipFillAlpha = 0.10;
constexpr double kThemeChipBorderAlpha = 0.30;
constexpr double kThemeChipTextSize = 13;

bool isActivationKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// QLabel has no line-height setting, so the spacing comes from a div around the passage; the label
// must therefore show rich text.
QString htmlText(const QString& text) {
    return QStringLiteral("<div style=\"line-height:%1%;\">").arg(kLineHeightPercent) + ui_fonts::quranicPassageHtml(text) +
           QStringLiteral("</div>");
}

// Under the text: the bar, "progress/count" and the counter pill.
class ProgressRow final : public QWidget {
public:
    ProgressRow(QColor themeColor, QWidget* parent) : QWidget(parent), themeColor_(themeColor) {
        setFixedHeight(kProgressRowHeight);
        // Taps on the bar or the pill must reach the card below, which does the counting.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }
    void set(int progress, int count, bool complete) {
        progress_ = progress, count_ = count, complete_ = complete;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor color = complete_ ? themeColor_ : prayerAccent(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double cy = height() / 2.0;
        // The bar and the figures at the start edge, the pill at the end edge.
        const double barX = rtl ? width() - kBarWidth : 0;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(t.colorScheme.onSurface, kBarTrackAlpha));
        p.drawRoundedRect(QRectF(barX, cy - kBarHeight / 2, kBarWidth, kBarHeight), kBarHeight / 2, kBarHeight / 2);
        // A count of 0 gives an empty bar instead of a division by zero, and progress beyond the
        // count stops at full. 7 of 10 gives 0.7, which fills 56 of the 80 px.
        const double fraction = count_ > 0 ? std::clamp(double(progress_) / count_, 0.0, 1.0) : 0.0;
        if (fraction > 0) {
            p.setBrush(color);
            const double w = kBarWidth * fraction;
            // The filled part grows from the start edge, so in right-to-left its left side moves
            // as progress rises.
            p.drawRoundedRect(QRectF(rtl ? width() - w : 0, cy - kBarHeight / 2, w, kBarHeight), kBarHeight / 2, kBarHeight / 2);
        }
        p.setFont(toolFont(this, kProgressTextSize, 600));
        p.setPen(t.appColors.textMuted);
        const QString figures = QString::number(progress_) + QStringLiteral("/") + QString::number(count_);
        const double fw = QFontMetricsF(p.font()).horizontalAdvance(figures) + 2;
        // In right-to-left the figures are placed back from the bar's inner edge: in a row of 300
        // px, figures 30 wide start at 300 - 80 - 10 - 30 = 180.
        const QRectF figuresRect(rtl ? width() - kBarWidth - 10 - fw : kBarWidth + 10, 0, fw, height());
        drawTabularText(p, figures, figuresRect, Qt::AlignLeft);
        // The pill.
        const QString pill = complete_ ? QStringLiteral("✓ تم") : QStringLiteral("+١");
        p.setFont(toolFont(this, kPillTextSize, 700));
        const double pw = QFontMetricsF(p.font()).horizontalAdvance(pill) + 2 * kPillPadding;
        const QRectF pillRect(rtl ? 0 : width() - pw, cy - kPillHeight / 2, pw, kPillHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(pillRect, kPillHeight / 2, kPillHeight / 2);
        p.setPen(Qt::white);
        drawPageText(p, pillRect, Qt::AlignCenter, pill, layoutDirection());
    }

private:
    QColor themeColor_;
    int progress_ = 0, count_ = 1;
    bool complete_ = false;
};

// One item: it counts on a pointer tap (never taking focus) and on the keyboard.
class AzkarCard final : public QWidget {
public:
    // With counted false the card is plain text: no progress row, no hand cursor, no focus, and
    // clicks and keys count nothing.
    AzkarCard(AzkarReader* reader, int index, const Dhikr& dhikr, QColor themeColor, bool counted, QWidget* parent)
        : QWidget(parent), reader_(reader), index_(index), themeColor_(themeColor), counted_(counted) {
        setObjectName(QStringLiteral("azkarCard%1").arg(index));
        text_ = new QLabel(htmlText(dhikr.text), this);
        text_->setTextFormat(Qt::RichText);
        text_->setWordWrap(true);
        text_->setFont(toolFont(this, kTextSize, 400));
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (counted_) {
            row_ = new ProgressRow(themeColor_, this);
            setCursor(Qt::PointingHandCursor);
        }
        setAccessibleName(dhikr.text.left(80));
        onThemeChanged(this, [this] {
            sync();
            restyle(false);  // a new theme shows at once
        });
    }
    // Takes the card's state from the reader again: focus policy, text colour, figures and frame.
    // Call it after a change to the tally, since the card gets no notice of one by itself.
    void sync() {
        const bool complete = counted_ && reader_->isComplete(index_);
        // Keyboard focus only: a click never moves it here, and a complete card takes none.
        setFocusPolicy(counted_ && !complete ? Qt::TabFocus : Qt::NoFocus);
        const QColor text = complete ? themeColor_ : AppTheme::of(this).colorScheme.onSurface;
        // The colour is written into the label's style sheet as a fixed value, so it has to be set
        // again whenever the theme or the completion changes.
        text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(platform::cssColor(text)));
        if (row_) row_->set(reader_->progressOf(index_), reader_->category()->items[index_].count, complete);
        restyle();
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // The list's rows do not ask a width for their height: the card sets its own, so that
        // the whole text shows.
        const int inner = width() - 2 * kCardPadding;
        // heightForWidth() can answer -1, which must not go into the sum below.
        const int text = std::max(0, text_->heightForWidth(inner));
        text_->setGeometry(kCardPadding, kCardPadding, inner, text);
        if (row_) row_->setGeometry(kCardPadding, kCardPadding + text + kAzkarReaderRowGap, inner, kProgressRowHeight);
        // Text 100 px high gives 32 + 100 = 132, and the progress row with its gap adds 40 for a
        // total of 172.
        const int total = 2 * kCardPadding + text + (row_ ? kAzkarReaderRowGap + kProgressRowHeight : 0);
        // Setting the height below causes another resize event. That one finds the same total and
        // stops here, which ends the recursion.
        if (total == height()) return;
        setFixedHeight(total);
        // The row around the card (its width limiter) takes the same height.
        if (QWidget* row = parentWidget()) row->setFixedHeight(total);
    }
    // What the card looks like in its present state; changes blend over 450 ms.
    struct Look {
        QColor fill, border;
        double borderWidth = 1, shadow = 0;
        bool operator==(const Look&) const = default;
    };
    // Works out the look from the present state without changing anything. Complete and
    // highlighted cards share the tint, while the shadow belongs to the highlight alone. An empty
    // highlight() equals no index.
    Look lookNow() const {
        const ThemeData& t = AppTheme::of(this);
        const bool complete = counted_ && reader_->isComplete(index_);
        const bool highlighted = reader_->highlight() == index_;
        const bool focused = counted_ && hasFocus();
        Look l{complete || highlighted ? withAlphaF(themeColor_, kTintAlpha) : t.colorScheme.surface, t.colorScheme.outline, 1,
               highlighted ? 1.0 : 0.0};
        // Highlight and focus win over completion, so a complete card that is highlighted shows
        // the full 2 px border and not the fainter one.
        if (highlighted || focused) l.border = themeColor_, l.borderWidth = 2;
        else if (complete) l.border = withAlphaF(themeColor_, kCompleteBorderAlpha);
        return l;
    }
    // The look on screen at this moment. At 1 it is to_ itself; halfway from a 1 px to a 2 px
    // border it is 1.5 px.
    Look blended() const {
        if (blend_ >= 1) return to_;
        return {lerpColor(from_.fill, to_.fill, blend_), lerpColor(from_.border, to_.border, blend_),
                from_.borderWidth + (to_.borderWidth - from_.borderWidth) * blend_, from_.shadow + (to_.shadow - from_.shadow) * blend_};
    }
    // Sends the card towards its present look. Call it after anything lookNow() reads has changed.
    void restyle(bool animate = true) {
        const Look target = lookNow();
        // With the same goal a running blend goes on undisturbed instead of starting over.
        if (target == to_ && started_) return update();
        if (!started_) animate = false;  // the first look shows at once
        // Starting from blended() keeps a change in the middle of a blend from jumping. It reads
        // from_ and to_, so it must come before to_ is overwritten.
        from_ = started_ ? blended() : target;
        to_ = target;
        started_ = true;
        if (!animate || AppTheme::instance().reduceMotion.peek()) {
            blend_ = 1;
            // A runner still going from an earlier change would keep writing blend_, so it is
            // stopped once the end look is set.
            runner_->stop();
            return update();
        }
        blend_ = 0;
        runner_->run(platform::Tween{0, 1, kLookMs, platform::Curves::easeOut}, [this](double v) {
            blend_ = v;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const Look look = blended();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 3 px inset leaves room around the card for the border's outer half and the shadow's
        // sideways spread.
        QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (look.shadow > 0) {
            // The shadow is three stacked shapes, the widest and faintest first: at full strength
            // their alphas are 0.055, about 0.073 and 0.11. Each lies 1 px lower than the card.
            for (int i = 3; i >= 1; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlphaF(themeColor_, kShadowAlpha * look.shadow / (i + 1)));
                p.drawRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), kCardRadius + i, kCardRadius + i);
            }
        }
        // The tint lies on the surface, so the page never shows through it.
        p.setPen(Qt::NoPen);
        p.setBrush(t.colorScheme.surface);
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(look.fill);
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
    }
    // Accepting the press makes this card the receiver of the release; an ignored press would pass
    // on to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // Counts on release, and only inside the card, so a press dragged off it counts nothing.
    // Passing false leaves the keyboard focus where it is.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && counted_ && rect().contains(e->position().toPoint()) && !reader_->isComplete(index_))
            reader_->count(index_, false);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (counted_ && isActivationKey(e)) {
            // A held key counts once. Its repeats are still accepted, so they do not travel on to
            // the parent widgets.
            if (!e->isAutoRepeat()) reader_->count(index_, true);
            return e->accept();
        }
        QWidget::keyPressEvent(e);
    }
    // lookNow() reads hasFocus(), so both focus events restyle the card to bring in or take away
    // the 2 px border.
    void focusInEvent(QFocusEvent* e) override {
        restyle();
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        restyle();
        QWidget::focusOutEvent(e);
    }

private:
    platform::TweenRunner* runner_ = new platform::TweenRunner(this);
    // The blend runs from from_ to to_, with blend_ as its share; 1 means that to_ is fully shown.
    // Until started_ is set neither holds a real look.
    Look from_, to_;
    double blend_ = 1;
    bool started_ = false;
    AzkarReader* reader_;
    int index_;
    QColor themeColor_;
    bool counted_;
    QLabel* text_ = nullptr;
    ProgressRow* row_ = nullptr;
};

}  // namespace

// Where an emoji family is known it becomes the only family, so the tool font's own families are
// not tried first; otherwise the tool font stays as it is.
QFont azkarEmojiFont(const QWidget* w, double size) {
    QFont f = toolFont(w, size, 400);
    if (const QString& family = emojiFontFamily(); !family.isEmpty()) f.setFamilies({family});
    return f;
}

// ---- AzkarReader ---------------------------------------------------------------------------------

AzkarReader::AzkarReader(AzkarCategoryPtr category, AzkarThemePtr theme, AzkarTally* tally, std::optional<int> item, double maxWidth,
                         QWidget* parent)
    : QWidget(parent), category_(std::move(category)), theme_(std::move(theme)), tally_(tally), item_(item), highlight_(item),
      list_(new platform::IndexedList(this)) {
    setObjectName(QStringLiteral("azkarReader"));
    auto* l = cardColumn(this, {});
    l->addWidget(list_);
    // A click on a card must not hand the focus to the list around it.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSpacing(kItemGap);
    list_->setEndSpacing(12, 24);
    list_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The theme decides this for the whole list: without a counter, count() refuses each call and
    // the cards are built as plain text.
    const bool counted = theme_->hasCounter();
    for (int i = 0; i < category_->items.size(); ++i) {
        // The card is made without a parent because the limiter takes it in. The card's
        // resizeEvent() later sets the height of that parent as well.
        auto* card = new AzkarCard(this, i, category_->items[i], theme_->color, counted, nullptr);
        cards_ << card;
        auto* limiter = new WidthLimiter(card, maxWidth);
        limiter->setContentsMargins(16, 0, 16, 0);
        list_->addItem(limiter);
        // sync() calls back into this reader while its constructor is still running. That works
        // because category_, theme_, tally_ and highlight_ are set in the initialiser list.
        card->sync();
    }
    if (item_) {
        highlightTimer_ = platform::Clock::current().singleShot(kHighlightMs, this, [this] {
            // Cleared first, so the destructor does not cancel a timer that has already fired; 0
            // stands for no timer. item_ is kept, and only the highlight ends.
            highlightTimer_ = 0;
            highlight_.reset();
            // All cards are asked, but those whose look stays the same leave restyle() early, so
            // only the highlighted one fades.
            for (QWidget* c : cards_) static_cast<AzkarCard*>(c)->restyle();
        });
    }
}

AzkarReader::~AzkarReader() {
    if (highlightTimer_) platform::Clock::current().cancel(highlightTimer_);
}

QWidget* AzkarReader::card(int index) const { return cards_.value(index); }

// Without a tally each item stands at 0. The category is part of the key, so a new reader on the
// same category and tally goes on from the earlier counts.
int AzkarReader::progressOf(int index) const { return tally_ ? tally_->countOf(category_.get(), index) : 0; }

// An index out of range is never complete. An item with a count of 3 is complete from 3 on, and
// one with a count of 0 from the start.
bool AzkarReader::isComplete(int index) const {
    if (index < 0 || index >= category_->items.size()) return false;
    return progressOf(index) >= category_->items[index].count;
}

// Looks forward only and does not wrap round: with items 1 and 2 complete, the next after 0 is 3,
// and items left open before index are not offered.
std::optional<int> AzkarReader::nextToCount(int index) const {
    for (int j = index + 1; j < category_->items.size(); ++j)
        if (!isComplete(j)) return j;
    return std::nullopt;
}

void AzkarReader::syncCard(int index) {
    // value() gives null for an index out of range. The cast holds because the constructor puts
    // nothing but AzkarCard objects into cards_.
    if (auto* c = static_cast<AzkarCard*>(cards_.value(index))) c->sync();
}

// The one place where the tally is raised. All refusals come first, so a tap on a complete card
// gives no haptic click and cannot push the progress past the count.
void AzkarReader::count(int index, bool advance) {
    if (!theme_->hasCounter() || !tally_ || index < 0 || index >= category_->items.size() || isComplete(index)) return;
    Haptics::selectionClick();
    tally_->of(category_)[index] += 1;
    // The card reads its progress from the tally, so the tally must be raised before this call.
    syncCard(index);
    // Focus moves only on the count that completes the item. At 1 of 3 a key press makes it 2 and
    // the focus stays; the next makes it 3 and moves on to the following open item.
    if (!advance || !isComplete(index)) return;
    if (const std::optional<int> next = nextToCount(index)) {
        cards_[*next]->setFocus(Qt::TabFocusReason);
        reveal(*next);
    }
}

// Brings a row into view with as little movement as needed: a row wholly in view stays put, one
// listed but partly outside is animated, and one missing from positions() is jumped to.
void AzkarReader::reveal(int index) {
    QWidget* row = list_->item(index);
    if (!row || !list_->isVisible()) return;
    const double viewport = list_->viewport()->height();
    const double target = row->y() - kRevealFraction * viewport;
    for (const platform::IndexedList::Position& pos : list_->positions()) {
        if (pos.index != index) continue;
        // The edges are compared as shares of the viewport, so 0 to 1 means wholly visible.
        if (pos.leading >= 0 && pos.trailing <= 1) return;
        // animateBy() takes a distance, so the present scroll value is taken off the target.
        list_->animateBy(target - list_->verticalScrollBar()->value(), kRevealMs, platform::Curves::easeInOut);
        return;
    }
    list_->verticalScrollBar()->setValue(int(std::lround(target)));
}

void AzkarReader::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placing happens once. Showing the reader again keeps the scroll position and the focus as
    // they were.
    if (placed_) return;
    placed_ = true;
    // After the first frame: the list has its sizes.
    QTimer::singleShot(0, this, [this] { placeInitially(); });
}

void AzkarReader::placeInitially() {
    if (item_) {
        if (QWidget* row = list_->item(*item_)) {
            // row->y() means nothing until the list's layout has run, so it is forced here. The
            // target is the one reveal() uses, set without animation.
            list_->widget()->layout()->activate();
            list_->verticalScrollBar()->setValue(int(std::lround(row->y() - kRevealFraction * list_->viewport()->height())));
        }
    }
    if (!theme_->hasCounter()) return;
    // The keyboard starts on the first item still to count, from the one asked for.
    const int from = item_.value_or(0);
    // The search does not go back before the item asked for. If all from there on are complete, no
    // card is given the focus.
    for (int j = from; j < category_->items.size(); ++j) {
        if (!isComplete(j)) {
            cards_[j]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// ---- Chips ---------------------------------------------------------------------------------------

namespace {

class SectionChipFace final : public QWidget {
public:
    SectionChipFace(const AdhkarSectionChip* chip, QWidget* parent) : QWidget(parent), chip_(chip) {
        // The face only paints; the pointer has to reach the tap target under it, whose hover and
        // focus the face reads back.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(toolFont(this, kChipTextSize, 700));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const PrayerTapTarget* target = chip_->target();
        const bool focused = target && target->focused();
        const bool hovered = target && target->hovered();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        const double radius = r.height() / 2;
        if (chip_->isSelected()) {
            // Two stacked shapes make the glow, the wider at alpha 0.06 and then the narrower at
            // 0.12, both 1 px lower than the chip.
            for (int i = 2; i >= 1; --i) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlphaF(prayerAccent(this), 0.12 / i));
                p.drawRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
            }
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, prayerAccent(this));
            g.setColorAt(1, prayerAccentDeep(this));
            p.setBrush(g);
        } else {
            p.setBrush(withAlphaF(t.colorScheme.onSurface, hovered || focused ? kChipHoverAlpha : kChipRestAlpha));
        }
        // The loop above leaves no pen set, so the pen is chosen here for both kinds of chip. A
        // selected chip takes the deep accent for its focus ring because its fill begins with the
        // plain one.
        p.setPen(focused ? QPen(chip_->isSelected() ? prayerAccentDeep(this) : prayerAccent(this), kChipFocusWidth) : Qt::NoPen);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(chip_->isSelected() ? QColor(Qt::white) : t.appColors.textMuted);
        drawPageText(p, r, Qt::AlignCenter, chip_->label(), layoutDirection());
    }

private:
    const AdhkarSectionChip* chip_;
};

}  // namespace

AdhkarSectionChip::AdhkarSectionChip(QString label, bool selected, std::function<void()> onTap, int height, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), selected_(selected) {
    setFixedHeight(height);
    // sizeHint() measures the label with this font and the face draws with its own. Both must keep
    // the same size and weight, or the chip's width no longer fits its text.
    setFont(toolFont(this, kChipTextSize, 700));
    PrayerTapTarget::Options o;
    o.onTap = std::move(onTap);
    o.selected = selected;
    target_ = new PrayerTapTarget(o, {}, this);
    target_->setAccessibleName(label_);
    auto* face = new SectionChipFace(this, target_);
    auto* fill = cardColumn(target_, {});
    fill->addWidget(face);
    auto* l = cardColumn(this, {});
    l->addWidget(target_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AdhkarSectionChip::sizeHint() const {
    // A label 50.3 px wide gives 51 + 32 + 4 = 87. The last 4 make up for the 2 px the face is
    // inset on each side.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(label_))) + 2 * kChipPadding + 4, height()};
}

AzkarThemeChip::AzkarThemeChip(AzkarThemePtr theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {
    setFixedHeight(int(kThemeChipHeight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(toolFont(this, kThemeChipTextSize, 700));
    setAccessibleName(theme_->title);
    onThemeChanged(this);
}

QSize AzkarThemeChip::sizeHint() const {
    const double text = QFontMetricsF(font()).horizontalAdvance(theme_->title);
    // Adds up what paintEvent() lays out: the text, an emoji box of 15, a gap of 8 and 12 at each
    // end, so text of 60 px gives 107. A change to one of them must be made in both methods.
    return {int(std::ceil(text + kThemeChipTextSize + 2 + 8 + 2 * 12)), int(kThemeChipHeight)};
}

void AzkarThemeChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlphaF(theme_->color, kThemeChipBorderAlpha), 1));
    p.setBrush(withAlphaF(theme_->color, kThemeChipFillAlpha));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double emoji = kThemeChipTextSize + 2;
    const QRectF emojiRect(rtl ? r.right() - 12 - emoji : r.left() + 12, r.top(), emoji, r.height());
    p.setFont(azkarEmojiFont(this, kThemeChipTextSize));
    p.setPen(theme_->color);
    drawPageText(p, emojiRect, Qt::AlignCenter, theme_->emoji, layoutDirection());
    p.setFont(font());
    // The text runs from the emoji's inner edge, 8 px away, to 12 px before the far end. It is not
    // elided, so the chip relies on getting the width sizeHint() asks for.
    const QRectF textRect = rtl ? QRectF(r.left() + 12, r.top(), emojiRect.left() - 8 - r.left() - 12, r.height())
                                : QRectF(emojiRect.right() + 8, r.top(), r.right() - 12 - emojiRect.right() - 8, r.height());
    drawPageText(p, textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), theme_->title, layoutDirection());
}

// where is taken by value because the coroutine may use it after a suspension, when a caller's
// string could be gone. Callers need no try block of their own: an exception is logged and comes
// back as null sections, which they have to test for.
QCoro::Task<AzkarSections> loadAzkarOrNull(QString where) {
    try {
        // Started inside the try block, so an exception from the call itself is caught as well as
        // one that comes out of the co_await.
        auto loading = AzkarData::load();
        co_return co_await std::move(loading);
    } catch (const std::exception& e) {
        AppLog::debug(where, QStringLiteral("azkar not loaded"), QString::fromUtf8(e.what()));
    } catch (...) {
        AppLog::debug(where, QStringLiteral("azkar not loaded"));
    }
    co_return AzkarSections();
}

}  // namespace app
