/*
 * Builds the suggestion cards for roots, cuts each card's verse to a few lines and places the
 * cards in one or two columns. Heights are asked from the top down: the grid asks each card for
 * its height at the cell width, the card asks its column layout, and the layout asks the verse
 * preview, which fits the text to that width. A fitted verse goes into a cache shared by all
 * previews, so the height request, the resize and the paint that follow reuse one document. That
 * document must not be changed once it is cached, because several previews may be drawing it.
 */
#include "app/presentation/shared/search/root_search_card.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/ayah_spans.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The card
constexpr int kCardRadius = 12;
constexpr int kCardPadding = 12;
constexpr int kCardGap = 8;
constexpr int kFormsGap = 8;
// The verse
constexpr double kAyahFontSize = 16;
constexpr int kAyahMaxLines = 2;
constexpr int kAyahMaxWidth = 460;
// The grid
constexpr int kGridGap = 12;
}  // namespace

QString categoryWord(WordCategory category) {
    switch (category) {
    case WordCategory::root: return QString::fromUtf8("جذر");
    case WordCategory::name: return QString::fromUtf8("اسم");
    case WordCategory::harf: return QString::fromUtf8("حرف");
    }
    // Reached only by a value outside the three cases; the caller then gets an empty word.
    return {};
}

// --- the verse preview

namespace {

struct PreviewFit {
    int words = 0;
    int height = 0;
    std::shared_ptr<QTextDocument> document;
};

// The fitted previews, the oldest dropped first past a bound: typing on mostly brings back
// verses an earlier keystroke laid out, and shaping them is most of a card's cost.
class PreviewCache {
public:
    static constexpr int kMaxEntries = 512;
    // The pointer leads into the hash and holds only until the next insert or clear, so the caller
    // copies the fields out at once.
    const PreviewFit* find(const QString& key) const {
        const auto it = fits_.constFind(key);
        return it == fits_.constEnd() ? nullptr : &*it;
    }
    void insert(const QString& key, PreviewFit fit) {
        // A key is queued only the first time, so the queue and the hash hold the same keys. A
        // look-up does not renew an entry's place: the 513th key drops the first one, however
        // often that was used. A dropped document lives on while a preview still holds it.
        if (!fits_.contains(key)) order_.append(key);
        fits_.insert(key, std::move(fit));
        while (order_.size() > kMaxEntries) fits_.remove(order_.takeFirst());
    }
    int size() const { return int(fits_.size()); }
    void clear() {
        fits_.clear();
        order_.clear();
    }

private:
    QHash<QString, PreviewFit> fits_;
    QList<QString> order_;
};

PreviewCache& previewCache() {
    static PreviewCache cache;
    return cache;
}

}  // namespace

int ayahPreviewCacheSize() { return previewCache().size(); }
void clearAyahPreviewCache() { previewCache().clear(); }

AyahPreview::AyahPreview(QuranAyah ayah, double fontSize, int maxLines, int maxWidth, QWidget* parent)
    : QWidget(parent), ayah_(std::move(ayah)), fontSize_(fontSize), maxLines_(maxLines), maxWidth_(maxWidth) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the card's layout would not ask for a height that depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(maxWidth_);
    // Lets clicks on the verse reach the card below, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this, [this] {
        // Both resets are needed: the width of -1 defeats the early return in layoutFor, and the
        // emptied key base makes the next key carry the new colours and fonts.
        laidOutWidth_ = -1;
        keyBase_.clear();
        update();
    });
}

AyahPreview::~AyahPreview() = default;

QString AyahPreview::cacheKey(int width) const {
    // The costly part of the key is built once and kept until the theme changes. Whatever affects
    // the layout or the look has to be in it, else two different previews would share a document.
    // The maximum width can stay out, since it only limits the width that is appended.
    if (keyBase_.isEmpty()) {
        const ThemeData& theme = AppTheme::of(this);
        const ColorScheme& scheme = theme.colorScheme;
        const AppTextStyles& styles = theme.appTextStyles;
        QStringList parts{ayah_.verseKey, QString::number(qHash(ayah_.uthmani)), QString::number(ayah_.surah),
                          QString::number(ayah_.ayah), QString::number(fontSize_), QString::number(maxLines_)};
        for (const int w : ayah_.highlightedWords) parts << QString::number(w);
        for (const QColor& c : {scheme.primary, scheme.onSurface, scheme.onSurfaceVariant, theme.appColors.textMuted})
            parts << QString::number(c.rgba(), 16);
        for (const TextStyle* style : {&styles.quranText, &styles.ornament, &styles.ayahNumber})
            parts << style->font().key();
        keyBase_ = parts.join(QLatin1Char('|'));
    }
    return keyBase_ + QLatin1Char('@') + QString::number(width);
}

// From the whole verse laid out: the most words after which the cut's end (an ellipsis, the
// verse's number and its closing bracket) still finds room on the last allowed line. Each word
// is followed by a space, and the opening bracket brings the first one. The fit checks the
// estimate and steps down from it while the cut still takes more lines.
int AyahPreview::cutEstimate(const QTextLayout& layout, const QString& text, const QFont& font, int words) const {
    // The leading sign counts as a word when the verse is split at spaces, but not in the
    // estimate. It also brings a space of its own, so the index into the spaces moves by one:
    // after word 3 comes space 3 without the sign and space 4 with it.
    const bool sign = ayah_.uthmani.startsWith(QStringLiteral("\u06DE "));
    const int shown = words - (sign ? 1 : 0);
    QList<int> spaces;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(' ')) spaces << i;
    const int skip = sign ? 1 : 0;
    // The text lacks the expected spaces, as with 10 words, no sign and fewer than 11 spaces. The
    // caller then steps down from one word less than the whole verse.
    if (shown < 1 || spaces.size() < shown + skip + 1) return words - 1;
    // After the k-th word and its space.
    const auto after = [&](int k) { return spaces[k + skip] + 1; };
    const QTextLine lastLine = layout.lineAt(layout.lineCount() - 1);
    // Exists only because the caller has checked that the block has more lines than allowed.
    const QTextLine line = layout.lineAt(maxLines_ - 1);
    // These are variables because cursorToX takes a pointer and may move the position to the
    // nearest valid one.
    int endFrom = after(shown);
    int blockEnd = int(text.size());
    // Width of what follows the last word, measured on the last line. If that part began on an
    // earlier line it counts as 0, which can make the estimate too high but not the result, since
    // the caller lays the cut out and checks it.
    const double end = endFrom >= lastLine.textStart() ? std::abs(lastLine.cursorToX(&blockEnd) - lastLine.cursorToX(&endFrom)) : 0;
    const double tail = QFontMetricsF(font).horizontalAdvance(QStringLiteral("\u2026 ")) + end;
    const bool rtl = layout.textOption().textDirection() == Qt::RightToLeft;
    for (int k = shown - 1; k > 0; --k) {
        int at = after(k);
        // This cut ends before the last allowed line begins, so that whole line is free for the
        // tail. Positions past the line's end are skipped just below.
        if (at < line.textStart()) return k;
        if (at > line.textStart() + line.textLength()) continue;
        const double x = line.cursorToX(&at);
        // Free space lies to the left of the cursor in right-to-left text. On a line from 0 to 460
        // with the cursor at 120, that leaves 120, against 340 in left-to-right text.
        const double room = rtl ? x - line.x() : line.x() + line.width() - x;
        // One pixel of tolerance: a tail of 90 is accepted with 89.5 of room, and the real layout
        // decides.
        if (room + 1 >= tail) return k;
    }
    return 0;
}

void AyahPreview::layoutFor(int width) const {
    // Keeps the width at 1 or more, so a widget without a size can still be asked. The maximum
    // width must itself be at least 1 for the clamp to be valid.
    width = std::clamp(width, 1, maxWidth_);
    if (width == laidOutWidth_ && document_) return;
    const QString key = cacheKey(width);
    if (const PreviewFit* known = previewCache().find(key)) {
        laidOutWidth_ = width;
        shownWords_ = known->words;
        height_ = known->height;
        document_ = known->document;
        return;
    }
    auto document = std::make_shared<QTextDocument>();
    // Set before the first fill, which lays the verse out: else that layout is at no width.
    document->setTextWidth(width);
    const ThemeData& theme = AppTheme::of(this);
    AyahSpansOptions options;
    options.context = this;
    options.boldHighlight = true;
    options.highlightColor = theme.colorScheme.primary;
    const int words = int(ayah_.uthmani.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    // Refills the same document with the verse cut to the given number of words, or whole without
    // one, and returns its line count. Each call replaces the previous layout.
    auto lines = [&](std::optional<int> maxWords) {
        options.maxWords = maxWords;
        fillAyahDocument(*document, buildAyahSpans(ayah_, fontSize_, options), Qt::AlignRight | Qt::AlignAbsolute, false, true);
        document->setTextWidth(width);
        // The document lays out lazily: before its size is asked, its blocks have no lines.
        document->size();
        int n = 0;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) n += b.layout() ? b.layout()->lineCount() : 0;
        return n;
    };
    int shown = words;
    if (lines(std::nullopt) > maxLines_) {
        int lo = std::max(0, words - 1);
        // The estimate reads the whole verse's layout, which is still in the document here, so it
        // must run before the next call of lines. If no single block exceeds the limit, the search
        // starts at one word less than the verse has.
        if (const QTextBlock block = document->begin();
            block.isValid() && block.layout() && block.layout()->lineCount() > maxLines_) {
            // The verse's own face: the character after the opening bracket.
            QTextCursor at(document.get());
            // A cursor reports the format of the character before it, so position 3 gives the
            // third character. The minimum keeps it inside a shorter document.
            at.setPosition(std::min(3, document->characterCount() - 1));
            lo = std::min(lo, cutEstimate(*block.layout(), block.text(), at.charFormat().font(), words));
        }
        while (lo > 0 && lines(lo) > maxLines_) --lo;
        // The loop ends at 0 without laying that cut out. With two words, the cut at 1 may still
        // be too tall; the document would then keep it while the count said 0.
        if (lo == 0) lines(0);
        shown = lo;
    }
    // The document now holds exactly the cut that will be shown, so its height can be taken from
    // it.
    laidOutWidth_ = width;
    shownWords_ = shown;
    height_ = int(std::ceil(document->size().height()));
    document_ = document;
    previewCache().insert(key, {shownWords_, height_, document_});
}

// A width fitted before, here or in another card, is a look-up.
int AyahPreview::heightForWidth(int width) const {
    layoutFor(width);
    return height_;
}

// The hint lays nothing out: the grid gives the preview its width and asks its height for it.
QSize AyahPreview::sizeHint() const {
    // Before the first fit the height is -1 and the allowed lines are assumed full: a line height
    // of 32 and 2 lines give 64.
    if (height_ >= 0) return {maxWidth_, height_};
    const double pitch = AppTheme::of(this).appTextStyles.quranText.withSize(fontSize_).lineHeightPx();
    return {maxWidth_, int(std::ceil(pitch * maxLines_))};
}
QSize AyahPreview::minimumSizeHint() const { return {60, 0}; }

void AyahPreview::resizeEvent(QResizeEvent*) { layoutFor(width()); }

void AyahPreview::paintEvent(QPaintEvent*) {
    // A theme change discards the fit without a resize, so painting has to restore it first.
    layoutFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawing lays nothing out again: the shared document is only read.
    document_->drawContents(&p, rect());
}

// --- one card

RootSearchCardWidget::RootSearchCardWidget(RootSearchCard card, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), card_(std::move(card)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("rootSearchCard"));
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const ThemeData& theme = AppTheme::of(this);

    auto* column = cardColumn(this, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, kCardGap);
    auto* head = new QHBoxLayout;
    head->setSpacing(kCardGap);
    RootNameWidget::Options name;
    name.text = card_.root;
    name.style = theme.textTheme.titleMedium.withWeight(700);
    name.textAlign = Qt::AlignRight | Qt::AlignVCenter;
    // Only roots have their letters spaced; names and particles are shown joined.
    name.spacedLetters = card_.category == WordCategory::root;
    // Parts with widgets of their own are made in the card: moved there, each would have its
    // style worked out again.
    auto* nameWidget = new RootNameWidget(name, this);
    nameWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(nameWidget, 0, Qt::AlignBaseline);
    auto* kind = new QLabel(categoryWord(card_.category));
    kind->setFont(theme.textTheme.bodySmall.font());
    setTextTone(kind, TextTone::onSurfaceVariant);
    head->addWidget(kind, 0, Qt::AlignBottom);
    head->addStretch(1);
    column->addLayout(head);

    // Without forms no widget is added, so the column has no extra gap.
    if (!card_.forms.isEmpty()) {
        auto* forms = new QWidget(this);
        forms->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* flow = new FlowLayout(forms, kFormsGap, kFormsGap);
        for (const QString& form : card_.forms) {
            AppChip::Options chip;
            chip.label = form;
            chip.textColor = theme.colorScheme.primary;
            chip.border = withAlpha(theme.colorScheme.primary, 0.5);
            chip.color = withAlpha(theme.colorScheme.primary, 0.08);
            flow->addWidget(new AppChip(chip));
        }
        column->addWidget(forms);
    }
    if (card_.ayah) column->addWidget(new AyahPreview(*card_.ayah, kAyahFontSize, kAyahMaxLines, kAyahMaxWidth), 0,
                                      Qt::AlignLeading);
    onThemeChanged(this);
}

QString RootSearchCardWidget::key() const { return card_.root + QLatin1Char(':') + wordCategoryName(card_.category); }

void RootSearchCardWidget::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

int RootSearchCardWidget::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : 0;
}

void RootSearchCardWidget::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 pixel border on whole pixels: at a width of 100 the line
    // runs from 0.5 to 99.5 and stays inside the card.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = theme.colorScheme.surface;
    // The highlight wins over hovering: 12 % of the primary colour against 5 %.
    if (highlighted_ || underMouse()) fill = lerpColor(fill, theme.colorScheme.primary, highlighted_ ? 0.12 : 0.05);
    p.setBrush(fill);
    p.setPen(QPen(highlighted_ ? theme.colorScheme.primary : theme.colorScheme.outlineVariant, 1));
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

void RootSearchCardWidget::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the card cancels the tap. The callback is tested because calling an empty
    // one would throw.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
}

// --- the grid

RootCardGrid::RootCardGrid(QList<RootSearchCardWidget*> cards, QWidget* parent) : QWidget(parent), cards_(std::move(cards)) {
    setLayoutDirection(Qt::RightToLeft);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (RootSearchCardWidget* c : cards_)
        if (c->parentWidget() != this) c->setParent(this);
}

void RootCardGrid::adopt(const QList<RootSearchCardWidget*>& cards) {
    for (RootSearchCardWidget* c : cards) {
        if (c->parentWidget() != this) c->setParent(this);
        cards_ << c;
    }
    updateGeometry();
}

int RootCardGrid::cellWidth(int width) {
    const int cols = columnsFor(width);
    // At 600 this gives (600 - 12) / 2 = 294, at 599 the full 599. An odd width leaves one pixel
    // over: at 601 the cells are still 294.
    return (width - kGridGap * (cols - 1)) / cols;
}

void RootCardGrid::append(const QList<RootSearchCardWidget*>& more) {
    for (RootSearchCardWidget* c : more) {
        if (c->parentWidget() != this) c->setParent(this);
        cards_ << c;
        // A child added to a parent that is already visible stays hidden until it is shown.
        c->show();
    }
    updateGeometry();
    // The grid's size may stay the same, and then no resize event would place the new cards.
    arrange(width(), true);
}

int RootCardGrid::rows() const {
    const int cols = columns();
    // Rounds up: 5 cards in 2 columns make (5 + 1) / 2 = 3 rows, and no cards make 0.
    return (int(cards_.size()) + cols - 1) / cols;
}

// Measures and places with the same arithmetic, so the height reported and the height used agree
// at a given width. The cards move only when apply is set.
int RootCardGrid::arrange(int width, bool apply) const {
    const int cols = columnsFor(width);
    const int cell = cellWidth(width);
    int y = 0;
    for (int start = 0; start < cards_.size(); start += cols) {
        // The row's height has to be known before any of its cards is placed, since all take the
        // tallest one's: 80 and 110 give 110, and the next row starts at 122.
        int rowH = 0;
        for (int i = start; i < std::min<int>(start + cols, int(cards_.size())); ++i)
            rowH = std::max(rowH, cards_[i]->heightForWidth(cell));
        if (apply) {
            for (int i = start; i < std::min<int>(start + cols, int(cards_.size())); ++i) {
                const int column = i - start;
                // Right to left: the first card of a row at the right.
                const int x = width - (column + 1) * cell - column * kGridGap;
                cards_[i]->setGeometry(x, y, cell, rowH);
            }
        }
        y += rowH + kGridGap;
    }
    // Takes off the gap after the last row. Without cards that would be -12, hence the lower bound
    // of 0.
    return std::max(0, y - kGridGap);
}

int RootCardGrid::heightForWidth(int width) const { return arrange(width, false); }
// At the width the owner expects to give, so that the hint lays the verses out at that width
// only (a layout asks a height for its hint's width).
QSize RootCardGrid::sizeHint() const {
    const int w = hintWidth_ > 0 ? hintWidth_ : 400;
    return {w, heightForWidth(w)};
}
void RootCardGrid::resizeEvent(QResizeEvent*) { arrange(width(), true); }

}  // namespace app
