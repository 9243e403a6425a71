/*
 * Shows the crossword's clues as a column of rows or a strip of chips, and gives the player a
 * letter keyboard. Both clue views take their state through setInputs in the shared scroller,
 * which has the subclass sync its items and scrolls a newly active one to the middle in a queued
 * call. An item measures and paints itself from the entry last given to setEntry, so its size
 * methods and paintEvent have to agree on widths. Taps leave through callbacks: a solved item
 * opens its root, an unsolved row selects its entry, and keys report a letter or a clear.
 */
#include "app/presentation/games/crossword/widgets/crossword_clues.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/shared/ayah_spans.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"
#include "platform/accessibility/semantics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The clue list
constexpr int kListSide = 16;
constexpr int kListEnds = 8;
constexpr int kRowGap = 8;
constexpr int kRowPadX = 12;
constexpr int kRowPadY = 10;
constexpr int kRowRadius = 14;
constexpr int kRowBadge = 26;
constexpr int kRowBadgeRadius = 8;
constexpr double kRowBadgeText = 12.5;
constexpr int kRowClueSize = 18;
constexpr int kRowLines = 2;
// The clue strip
constexpr int kStripSide = 16;
constexpr int kChipGap = 8;
constexpr int kChipHeight = 40;
constexpr int kChipPadX = 10;
constexpr int kChipRadius = 12;
constexpr int kChipBadge = 20;
constexpr int kChipBadgeRadius = 6;
constexpr int kChipBadgeText = 11;
constexpr int kChipClueSize = 17;
constexpr int kTextSlack = 6;
// Both
constexpr int kIconSize = 16;
constexpr int kInnerGap = 8;
constexpr double kActiveBorder = 1.6;
constexpr int kLettersSize = 14;
// The keyboard
constexpr int kKeyRadius = 9;
constexpr int kKeyTextSize = 18;
constexpr int kClearIcon = 18;

QFont hafs(int size) {
    // Qt silently substitutes another family for an unknown name, so the fonts are loaded before
    // this one is asked for.
    ensureAyahFontsLoaded();
    QFont f(QStringLiteral("Hafs"));
    f.setPixelSize(size);
    return f;
}

// The clue in at most `lines` lines of the width, the last one cut with an ellipsis.
QStringList clueLines(const QString& text, const QFont& font, int width, int lines) {
    const QFontMetrics m(font);
    QStringList out;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Words are added while they fit, and the first word of a line is taken even if it is too
    // wide. For a row's two lines, A B C D with room for two words gives A B, then C D as the
    // joined rest; the loop stops there and the last line is elided if the rest is too long. Empty
    // text gives an empty list.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString next = line.isEmpty() ? words.at(i) : line + QLatin1Char(' ') + words.at(i);
        if (line.isEmpty() || m.horizontalAdvance(next) <= width) {
            line = next;
            continue;
        }
        out << line;
        line = words.at(i);
        if (out.size() == lines - 1) {
            line = words.mid(i).join(QLatin1Char(' '));
            break;
        }
    }
    if (!line.isEmpty()) out << line;
    if (!out.isEmpty()) out.last() = m.elidedText(out.last(), Qt::ElideLeft, width);
    return out;
}

// Scrolls a bar to a value over the list's time, or at once when motion is reduced.
void scrollTo(platform::TweenRunner* runner, QScrollBar* bar, int value, qint64 ms) {
    // An earlier scroll has to end before the bar's value is read as the new start, or both would
    // write to the bar.
    runner->stop();
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (AppTheme::instance().reduceMotion.peek() || bar->value() == value) {
        bar->setValue(value);
        return;
    }
    runner->run({double(bar->value()), double(value), ms, platform::Curves::easeOut}, [bar](double v) { bar->setValue(int(std::round(v))); });
}

// The clue word as it stands in the mushaf, less the pause signs written over its end (small high
// jeem, meem, qaf-lam-alef and the like): they belong to the verse, not to the word, and alone
// at the end of a clue they draw as a mark over a dotted circle.
QString clueText(QString word) {
    // The signs are removed wherever they stand in the text, not only at its end. Trimming comes
    // afterwards, since a sign set apart by a space would leave that space at the edge.
    word.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x06D6 && u <= 0x06DE) || u == 0x06E9;
    });
    return word.trimmed();
}

QScrollArea* prepared(QScrollArea* area) {
    // The keys belong to the game page's scope; a scroll area must not take the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                       "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    // The games' thin dark scroll bar, not the light system one.
    GamesDark::apply(area);
    return area;
}

}  // namespace

// ---- CrosswordClueItem

CrosswordClueItem::CrosswordClueItem(Shape shape, ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), shape_(shape), palette_(palette), looks_(new LookFader(this)) {
    setFocusPolicy(Qt::NoFocus);
    if (shape_ == Shape::row) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CrosswordClueItem::setEntry(const CrosswordEntry& entry, bool solved, bool active) {
    // Compared before entry_ and solved_ are overwritten. Solving counts because the root's
    // letters then take room; becoming active changes only the colours and the border, so it needs
    // no new layout.
    const bool resized = entry.clue != entry_.clue || solved != solved_;
    // The same entry moves to its new look; a fresh one (a new deal) stands at once.
    const bool sameEntry = hasEntry_ && entry.number == entry_.number && entry.direction == entry_.direction && entry.word == entry_.word;
    entry_ = entry;
    clue_ = clueText(entry.clue);
    solved_ = solved;
    active_ = active;
    hasEntry_ = true;
    retargetLook(sameEntry);
    setAccessibleName(spokenLabel());
    setAccessibleDescription(clue_);
    // A chip takes taps only once solved; a row always does.
    const bool takesTaps = shape_ == Shape::row || solved_;
    // Only the cursor tells the two apart: an unsolved chip stays enabled and still emits clicked,
    // and the strip's handler ignores it.
    setCursor(takesTaps ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setEnabled(true);
    if (resized) updateGeometry();
    update();
}

void CrosswordClueItem::retargetLook(bool animated) {
    QColor fill = withAlpha(Qt::white, 0.05), border = withAlpha(Qt::white, 0.12), ink = Qt::white;
    double width = 1;
    // Solved is tested first, so a solved entry that is also active looks solved, with the plain
    // border width of 1.
    if (solved_) {
        fill = withAlpha(kArcadeGreen, 0.12);
        border = withAlpha(kArcadeGreen, 0.55);
        ink = kArcadeGreen;
    } else if (active_) {
        fill = withAlpha(palette_.accent, 0.14);
        border = palette_.accent;
        width = kActiveBorder;
    }
    looks_->retarget(fill_, fill, kLookMs, animated);
    looks_->retarget(border_, border, kLookMs, animated);
    looks_->retarget(badge_, solved_ ? kArcadeGreen : palette_.accent, kLookMs, animated);
    looks_->retarget(ink_, ink, kLookMs, animated);
    looks_->retarget(borderWidth_, width, kLookMs, animated);
}

// These letters are the answer. spokenLabel, the size methods and paintEvent each ask for them
// only when solved_ is set, so an unsolved item gives nothing away on screen or to a screen
// reader.
QString CrosswordClueItem::rootLetters() const { return AppUtils::splitRootLetters(canonicalGameRoot(entry_.word)); }

QString CrosswordClueItem::spokenLabel() const {
    QString label = gameNumber(entry_.number) + QLatin1Char(' ') +
                    (entry_.direction == EntryDirection::across ? QStringLiteral("أفقي") : QStringLiteral("عمودي"));
    if (solved_) label += QStringLiteral("، ") + rootLetters();
    return label;
}

QSize CrosswordClueItem::sizeHint() const {
    if (shape_ == Shape::row) return {320, heightForWidth(320)};
    const int letters = solved_ ? QFontMetrics(cairoFont(kLettersSize, QFont::Bold)).horizontalAdvance(rootLetters()) + kInnerGap : 0;
    // A little room past the advance, which rounds down, keeps the word from being cut.
    const int clue = QFontMetrics(hafs(kChipClueSize)).horizontalAdvance(clue_) + kTextSlack;
    // An unsolved chip whose clue advances 60 is 20 + 20 + 8 + 66 = 114 wide; solving it with
    // letters 30 wide adds 38, which makes 152.
    return {2 * kChipPadX + kChipBadge + kInnerGap + clue + letters, kChipHeight};
}

int CrosswordClueItem::heightForWidth(int width) const {
    if (shape_ != Shape::row) return kChipHeight;
    const QFont font = hafs(kRowClueSize);
    const int letters = solved_ ? QFontMetrics(cairoFont(kLettersSize, QFont::Bold)).horizontalAdvance(rootLetters()) + kInnerGap : 0;
    // The widths taken off are the ones paintEvent uses up, so both wrap the clue alike: an
    // unsolved row of 320 leaves 320 - 24 - 26 - 16 - 16 = 238. If they differed, the painted
    // lines could outgrow the height returned here.
    const int textWidth = std::max(40, width - 2 * kRowPadX - kRowBadge - kIconSize - 2 * kInnerGap - letters);
    const int lines = int(clueLines(clue_, font, textWidth, kRowLines).size());
    return std::max(kRowBadge, lines * QFontMetrics(font).height()) + 2 * kRowPadY;
}

void CrosswordClueItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool row = shape_ == Shape::row;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = row ? kRowRadius : kChipRadius;
    p.setBrush(fill_.at());
    p.setPen(QPen(border_.at(), borderWidth_.at()));
    p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), radius, radius);
    if (isDown() && !solved_ && !active_) {
        // A held row lightens at once.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.04));
        p.drawRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), radius, radius);
    }

    // Right to left: the badge at the right, then the direction, the clue and the letters.
    const int pad = row ? kRowPadX : kChipPadX;
    const int badge = row ? kRowBadge : kChipBadge;
    double x = width() - pad;
    const QRectF badgeBox(x - badge, (height() - badge) / 2.0, badge, badge);
    const QColor badgeColour = badge_.at();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(badgeColour, 0.22));
    p.drawRoundedRect(badgeBox, row ? kRowBadgeRadius : kChipBadgeRadius, row ? kRowBadgeRadius : kChipBadgeRadius);
    p.setPen(badgeColour);
    p.setFont(cairoFont(row ? kRowBadgeText : kChipBadgeText, QFont::Bold));
    p.drawText(badgeBox, Qt::AlignCenter, gameNumber(entry_.number));
    x -= badge + kInnerGap;
    if (row) {
        const QString icon = appIconPath(entry_.direction == EntryDirection::across ? QStringLiteral("move-horizontal")
                                                                                    : QStringLiteral("move-vertical"));
        platform::SvgIcon::paint(p, icon, withAlpha(Qt::white, 0.4), QRectF(x - kIconSize, (height() - kIconSize) / 2.0, kIconSize, kIconSize));
        x -= kIconSize + kInnerGap;
    }
    const QFont lettersFont = cairoFont(kLettersSize, QFont::Bold);
    const int letters = solved_ ? QFontMetrics(lettersFont).horizontalAdvance(rootLetters()) : 0;
    const QFont clueFont = hafs(row ? kRowClueSize : kChipClueSize);
    const int textWidth = std::max(10, int(x - pad - (solved_ ? letters + kInnerGap : 0)));
    const QStringList lines = clueLines(clue_, clueFont, textWidth, row ? kRowLines : 1);
    const int lineHeight = QFontMetrics(clueFont).height();
    p.setFont(clueFont);
    p.setPen(ink_.at());
    double y = (height() - lineHeight * double(lines.size())) / 2;
    double textEnd = x;
    for (const QString& line : lines) {
        const QRectF lineBox(x - textWidth, y, textWidth, lineHeight);
        p.drawText(lineBox, Qt::AlignRight | Qt::AlignVCenter, line);
        textEnd = std::min(textEnd, x - QFontMetrics(clueFont).horizontalAdvance(line));
        y += lineHeight;
    }
    if (solved_) {
        p.setFont(lettersFont);
        p.setPen(kArcadeGreen);
        p.drawText(QRectF(textEnd - kInnerGap - letters, 0, letters, height()), Qt::AlignCenter, rootLetters());
    }
}

// ---- CrosswordClueList

namespace {

// One item per entry, a fresh set whenever the number of entries changes (a new deal); `place`
// wires and lays out each new item. Then every item shows its entry's state.
void syncClueItems(QList<CrosswordClueItem*>& items, CrosswordClueItem::Shape shape, ArcadePalette palette,
                   const CrosswordCluesInputs& inputs, const std::function<void(CrosswordClueItem*, int)>& place) {
    // Equal counts reuse the items, even for a new deal; setEntry then sees a different entry and
    // shows it without animation. On a rebuild the old widgets are deleted at once, which also
    // takes them out of their layout.
    if (items.size() != inputs.entries.size()) {
        qDeleteAll(items);
        items.clear();
        for (int i = 0; i < inputs.entries.size(); ++i) {
            auto* item = new CrosswordClueItem(shape, palette);
            place(item, i);
            items << item;
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        const CrosswordEntry& e = inputs.entries.at(i);
        // Solved state is looked up by word, so entries with the same word turn solved together.
        // An empty activeEntry equals no index, so no item is active then.
        items.at(i)->setEntry(e, inputs.solvedRoots.contains(e.word), inputs.activeEntry == i);
    }
}

}  // namespace

CrosswordClueScroller::CrosswordClueScroller(ArcadePalette palette, std::function<void(QString)> onOpenRoot, QWidget* parent)
    : QScrollArea(parent), palette_(palette), onOpenRoot_(std::move(onOpenRoot)) {
    prepared(this);
    scroll_ = new platform::TweenRunner(this);
}

void CrosswordClueScroller::setInputs(const CrosswordCluesInputs& inputs) {
    // Read before inputs_ is replaced. Only a new active entry scrolls here; a change in the
    // solved roots alone leaves the player's scroll position as it is.
    const bool moved = inputs.activeEntry != inputs_.activeEntry;
    inputs_ = inputs;
    syncItems();
    if (moved) scheduleReveal();
}

void CrosswordClueScroller::showEvent(QShowEvent* e) {
    QScrollArea::showEvent(e);
    // A reveal that ran while the widget was hidden did nothing, so showing it asks for another.
    scheduleReveal();
}

void CrosswordClueScroller::scheduleReveal() {
    // Several requests made before the queued call runs become one scroll. The active entry and
    // its item are looked up at that moment, since the items may have been rebuilt in between, and
    // the index is checked against the current list.
    if (revealPending_) return;
    revealPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        revealPending_ = false;
        const std::optional<int> active = inputs_.activeEntry;
        if (!isVisible() || !active || *active < 0 || *active >= items_.size()) return;
        revealActive(items_.at(*active));
    }, Qt::QueuedConnection);
}

CrosswordClueList::CrosswordClueList(ArcadePalette palette, std::function<void(int)> onSelectEntry, std::function<void(QString)> onOpenRoot,
                                     QWidget* parent)
    : CrosswordClueScroller(palette, std::move(onOpenRoot), parent), onSelectEntry_(std::move(onSelectEntry)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("crosswordClueColumn"));
    column_->setStyleSheet(QStringLiteral("QWidget#crosswordClueColumn { background: transparent; }"));
    auto* v = cardColumn(column_, {kListSide, kListEnds, kListSide, kListEnds}, kRowGap);
    // The stretch takes the spare height, which keeps a short list at the top; syncItems inserts
    // each row by index, ahead of it.
    v->addStretch(1);
    setWidget(column_);
}

void CrosswordClueList::syncItems() {
    auto* v = static_cast<QVBoxLayout*>(column_->layout());
    syncClueItems(items_, CrosswordClueItem::Shape::row, palette_, inputs_, [this, v](CrosswordClueItem* row, int i) {
        // isSolved is asked at the click, so one connection serves the row before and after it is
        // solved. The captured i stays right because rows keep their places until the whole set is
        // rebuilt.
        connect(row, &QAbstractButton::clicked, this, [this, row, i] {
            if (row->isSolved()) {
                if (onOpenRoot_) onOpenRoot_(row->entry().word);
            } else if (onSelectEntry_) {
                onSelectEntry_(i);
            }
        });
        v->insertWidget(i, row);
    });
}

void CrosswordClueList::revealActive(QWidget* row) {
    // Rows just inserted or resized have no valid y until the layout has run.
    column_->layout()->activate();
    // A row at y = 300 and 50 high in a viewport of 200 gives 300 + 25 - 100 = 225; scrollTo
    // clamps what falls past either end.
    const int middle = row->y() + row->height() / 2 - viewport()->height() / 2;
    scrollTo(scroll_, verticalScrollBar(), middle, kScrollMs);
}

// ---- CrosswordClueStrip

CrosswordClueStrip::CrosswordClueStrip(ArcadePalette palette, std::function<void(QString)> onOpenRoot, QWidget* parent)
    : CrosswordClueScroller(palette, std::move(onOpenRoot), parent) {
    // Undoes what prepared set in the base constructor: the row has to keep its own width to be
    // centred or scrolled, instead of being stretched to the viewport.
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kHeight);
    // A row narrower than the strip stands centred in it; a wider one scrolls.
    setAlignment(Qt::AlignCenter);
    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("crosswordClueRow"));
    row_->setStyleSheet(QStringLiteral("QWidget#crosswordClueRow { background: transparent; }"));
    row_->setLayoutDirection(Qt::RightToLeft);
    auto* h = cardRow(row_, {kStripSide, (kHeight - kChipHeight) / 2, kStripSide, (kHeight - kChipHeight) / 2}, kChipGap);
    // The row follows the sum of its chips' size hints, so it widens when a solved chip adds its
    // letters.
    h->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(row_);
}

void CrosswordClueStrip::syncItems() {
    auto* h = static_cast<QHBoxLayout*>(row_->layout());
    syncClueItems(items_, CrosswordClueItem::Shape::chip, palette_, inputs_, [this, h](CrosswordClueItem* chip, int) {
        connect(chip, &QAbstractButton::clicked, this, [this, chip] {
            // The strip chooses no entry: only a solved chip acts, opening its root.
            if (chip->isSolved() && onOpenRoot_) onOpenRoot_(chip->entry().word);
        });
        h->addWidget(chip);
    });
    // The row's width is brought up to date now, so that a reveal measures the chips where they
    // will stand.
    h->activate();
    row_->adjustSize();
}

void CrosswordClueStrip::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    syncItems();
    scheduleReveal();
}

void CrosswordClueStrip::revealActive(QWidget* chip) {
    // From where the chip stands in the viewport: right to left, the bar's value grows towards
    // the row's start, which stands on the right.
    const int off = chip->mapTo(viewport(), chip->rect().center()).x() - viewport()->width() / 2;
    QScrollBar* bar = horizontalScrollBar();
    // off is negative for a chip left of the middle. Right to left, a chip centred at 50 in a
    // viewport of 300 has off = -100, and the bar's value rises by 100.
    const int target = std::clamp(bar->value() + (layoutDirection() == Qt::RightToLeft ? -off : off), bar->minimum(), bar->maximum());
    scrollTo(scroll_, bar, target, kScrollMs);
}

// ---- CrosswordKeyboard

namespace {

// What both kinds of key share: no focus (the keyboard is one Tab stop), the pointing hand, and
// the rounded box in the key's fill and edge under its face.
class KeyboardKey : public QAbstractButton {
protected:
    KeyboardKey(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(name);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    virtual QColor fill(bool on) const = 0;
    virtual QColor edge(bool on) const = 0;
    virtual void paintFace(QPainter& p, bool on) = 0;
    // Draws the shared box and leaves the colours and the face to the subclass, telling it whether
    // the key is enabled. The face comes last so that it lies on top of the fill.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isEnabled();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(fill(on));
        p.setPen(QPen(edge(on), 1));
        p.drawRoundedRect(box, kKeyRadius, kKeyRadius);
        paintFace(p, on);
    }
};

class LetterKey : public KeyboardKey {
public:
    LetterKey(const QString& letter, ArcadePalette palette, QWidget* parent) : KeyboardKey(letter, parent), palette_(palette) {
        setText(letter);
    }

protected:
    // The opacities rank the states: 0.03 disabled, 0.07 at rest, 0.16 held.
    QColor fill(bool on) const override { return withAlpha(Qt::white, on ? (isDown() ? 0.16 : 0.07) : 0.03); }
    QColor edge(bool on) const override { return on ? withAlpha(palette_.accent, 0.45) : withAlpha(Qt::white, 0.08); }
    void paintFace(QPainter& p, bool on) override {
        p.setFont(cairoFont(kKeyTextSize, QFont::Bold));
        p.setPen(on ? QColor(Qt::white) : withAlpha(Qt::white, 0.3));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ArcadePalette palette_;
};

class ClearKey : public KeyboardKey {
public:
    explicit ClearKey(QWidget* parent) : KeyboardKey(QStringLiteral("مسح الحرف"), parent) {
        setToolTip(QStringLiteral("مسح الحرف"));
    }

protected:
    QColor fill(bool on) const override { return on ? withAlpha(kArcadeRed, isDown() ? 0.26 : 0.14) : withAlpha(Qt::white, 0.03); }
    QColor edge(bool on) const override { return on ? withAlpha(kArcadeRed, 0.5) : withAlpha(Qt::white, 0.08); }
    void paintFace(QPainter& p, bool on) override {
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("delete")), on ? kArcadeRed : withAlpha(Qt::white, 0.3),
                                 QRectF((width() - kClearIcon) / 2.0, (height() - kClearIcon) / 2.0, kClearIcon, kClearIcon));
    }
};

}  // namespace

CrosswordKeyboard::CrosswordKeyboard(ArcadePalette palette, std::function<void(QString)> onLetter, QWidget* parent)
    : QWidget(parent), palette_(palette), onLetter_(std::move(onLetter)) {
    for (const QString& letter : crosswordKeyboardLetters()) {
        auto* key = new LetterKey(letter, palette_, this);
        connect(key, &QAbstractButton::clicked, this, [this, letter] {
            if (onLetter_) onLetter_(letter);
        });
        keys_ << key;
    }
    clear_ = new ClearKey(this);
    // One Tab stop: the arrows walk the keys, Enter or Space press one.
    platform::declareSemantics(this, platform::Semantics::buttonRow(this, [] { return QString::fromUtf8("لوحة المفاتيح"); }));
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // onClear_ is read at the click, so setState can swap it without connecting again.
        if (onClear_) onClear_();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CrosswordKeyboard::setState(bool enabled, std::function<void()> onClear) {
    // A disabled keyboard drops the clear action too. Enabled without one, the letters work and
    // only the clear key is off, which is why its state is taken from onClear_ after this line.
    onClear_ = enabled ? std::move(onClear) : std::function<void()>{};
    for (QAbstractButton* key : keys_) key->setEnabled(enabled);
    clear_->setEnabled(bool(onClear_));
}

// The row's width less its gaps, shared evenly: eight keys with gaps of 6 in a width of 362 would
// each be (362 - 42) / 8 = 40 wide.
double CrosswordKeyboard::keyWidthFor(double width) { return (width - (kPerRow - 1) * kGap) / kPerRow; }

// The height holds four rows of keys. arrange wraps at kPerRow without a limit, so more keys than
// four rows can take would need a larger value here.
QSize CrosswordKeyboard::sizeHint() const { return {kMaxWidth, 2 * kSpace + 4 * kKeyHeight + 3 * kGap}; }
QSize CrosswordKeyboard::minimumSizeHint() const { return {8 * 24 + 7 * kGap, sizeHint().height()}; }

void CrosswordKeyboard::resizeEvent(QResizeEvent*) { arrange(); }

void CrosswordKeyboard::arrange() {
    const double keyWidth = keyWidthFor(width());
    QList<QAbstractButton*> all = keys_;
    all << clear_;
    for (int i = 0; i < all.size(); ++i) {
        const int row = i / kPerRow, place = i % kPerRow;
        // Reading order runs from the right edge.
        const double right = width() - place * (keyWidth + kGap);
        const QRectF box(right - keyWidth, kSpace + row * (kKeyHeight + kGap), keyWidth, kKeyHeight);
        // Both edges are rounded and the width is taken from them, so errors don't add up along
        // the row. With eight keys and gaps of 6 in a width of 365, a key is 40.375 wide: the
        // first runs from 325 to 365 and the second from 278 to 319, 40 and 41 wide with the gap
        // still 6.
        const int left = int(std::round(box.left()));
        all.at(i)->setGeometry(left, int(box.top()), int(std::round(box.right())) - left, kKeyHeight);
    }
}

}  // namespace app
