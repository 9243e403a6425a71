/*
 * Checks how a verse becomes a list of styled spans and how those spans fill a QTextDocument. The
 * earlier tests build a small verse, pass it to buildAyahSpans and read the result by index:
 * opening bracket, words, then number and closing bracket, with a sign or an ellipsis taking a
 * place of its own. The last two pass the spans on to fillAyahDocument and watch what Qt's layout
 * does with them. Helpers make verses of numbered filler words, so that counts and positions can
 * be worked out by hand.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/ayah_spans.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The highlighted numbers count words from 1, while span and list indexes count from 0.
app::QuranAyah verse(int surah, int ayah, const QString& uthmani, QList<int> highlighted = {}) {
    app::QuranAyah a;
    a.surah = surah;
    a.ayah = ayah;
    a.verseKey = QStringLiteral("%1:%2").arg(surah).arg(ayah);
    a.uthmani = uthmani;
    a.highlightedWords = std::move(highlighted);
    return a;
}

QString words(int n) {
    QStringList list;
    // Single spaces between the words make n words give n word spans, and the shared stem lets a
    // test count them in the finished text.
    for (int i = 1; i <= n; ++i) list << QStringLiteral("كلمة%1").arg(i);
    return list.join(' ');
}

// The word elements: everything between the opening bracket and the number, without the sign.
QList<app::AyahSpan> wordSpans(const QList<app::AyahSpan>& spans) {
    QList<app::AyahSpan> out;
    // Skips one element in front and two at the end: 14 words make 17 spans, of which 1 to 14 are
    // kept. Writing the bound as i + 2 keeps short lists from going below zero; they give an empty
    // result.
    for (qsizetype i = 1; i + 2 < spans.size(); ++i) out << spans[i];
    return out;
}

const QString kNbsp = QStringLiteral("\u00A0");

TEST(AyahSpans, ElementsInOrderWithThemeColours) {
    const auto& theme = app::AppTheme::instance().current();
    const auto spans = app::buildAyahSpans(verse(1, 2, "ٱلۡحَمۡدُ لِلَّهِ رَبِّ ٱلۡعَٰلَمِينَ", {2}), 20);
    // One opening bracket, four words, the number and the closing bracket. With the bracket at
    // index 0, word 2 is also span 2.
    ASSERT_EQ(spans.size(), 7);
    EXPECT_EQ(spans[0].text, QStringLiteral("\uFD3F "));
    EXPECT_EQ(spans[0].style.families, QStringList{"Kitab"});
    EXPECT_EQ(spans[0].style.color, theme.appColors.textMuted);
    EXPECT_EQ(spans[1].text, QStringLiteral("ٱلۡحَمۡدُ "));
    EXPECT_EQ(spans[1].style.color, theme.colorScheme.onSurfaceVariant);
    EXPECT_EQ(spans[1].style.size, 20);
    EXPECT_EQ(spans[1].style.families, QStringList{"DigitalKhatt"});
    EXPECT_TRUE(spans[2].highlighted);
    EXPECT_EQ(spans[2].style.color, theme.colorScheme.primary);
    // By default a highlight changes only the colour; the heavier weight needs boldHighlight.
    EXPECT_EQ(spans[2].style.weight, 400);
    EXPECT_EQ(spans[4].text, QStringLiteral("ٱلۡعَٰلَمِينَ "));
    EXPECT_EQ(spans[5].text, QStringLiteral(" ٢"));
    EXPECT_EQ(spans[5].style.families, QStringList{"Hafs"});
    EXPECT_EQ(spans[5].style.color, theme.appColors.textMuted);
    EXPECT_EQ(spans[6].text, QStringLiteral(" \uFD3E"));
}

TEST(AyahSpans, LeadingSignIsNotAWord) {
    const auto spans = app::buildAyahSpans(verse(2, 142, "۞ سَيَقُولُ ٱلسُّفَهَآءُ", {1}), 18);
    // The sign has a span of its own at index 1, which moves word 1 to span 2. The total is
    // bracket, sign, two words, number and bracket.
    ASSERT_EQ(spans.size(), 6);
    EXPECT_EQ(spans[1].text, QStringLiteral("۞ "));
    EXPECT_FALSE(spans[1].highlighted);
    EXPECT_EQ(spans[2].text, QStringLiteral("سَيَقُولُ "));
    EXPECT_TRUE(spans[2].highlighted);
    EXPECT_FALSE(spans[3].highlighted);
}

TEST(AyahSpans, CorrectedVersesHighlightByTheirWordNumbers) {
    struct Case {
        int surah, ayah;
        QList<int> highlighted;
        QList<int> positions;  // 0-based word positions in the Uthmani text
    };
    // In the corrected verses one word number can cover two words of the text, and later numbers
    // shift by one. In 2:181 number 3 marks positions 2 and 3, so number 4 lands on position 4
    // instead of 3. The last case, 2:255, is a plain verse where number 3 is simply position 2.
    const QList<Case> cases = {
        {2, 181, {3}, {2, 3}}, {2, 181, {4}, {4}}, {8, 6, {4}, {3, 4}}, {13, 37, {8}, {7, 8}}, {13, 37, {9}, {9}},
        {2, 255, {3}, {2}},
    };
    for (const Case& c : cases) {
        // Fourteen words reach past position 9, the highest one the cases expect.
        const auto spans = wordSpans(app::buildAyahSpans(verse(c.surah, c.ayah, words(14), c.highlighted), 18));
        QList<int> positions;
        for (int i = 0; i < spans.size(); ++i)
            if (spans[i].highlighted) positions << i;
        EXPECT_EQ(positions, c.positions) << c.surah << ":" << c.ayah;
    }
}

TEST(AyahSpans, MaxWordsCutsWithAnEllipsis) {
    app::AyahSpansOptions options;
    options.maxWords = 12;
    options.keepEndTogether = true;
    const auto spans = app::buildAyahSpans(verse(2, 255, words(30)), 18, options);
    // Bracket, twelve words, the ellipsis, then number and bracket: 16 spans.
    ASSERT_EQ(spans.size(), 1 + 12 + 1 + 2);
    for (int i = 1; i <= 12; ++i) EXPECT_TRUE(spans[i].text.endsWith(' ')) << i;
    // The ellipsis now stands last before the number, so it takes the no-break space, and the
    // twelve words keep their ordinary ones.
    EXPECT_EQ(spans[13].text, QStringLiteral("\u2026") + kNbsp);
    EXPECT_EQ(spans[14].text, QStringLiteral("٢٥٥"));

    // A limit equal to the word count cuts nothing, so no ellipsis is added.
    options.maxWords = 30;
    const auto whole = app::buildAyahSpans(verse(2, 255, words(30)), 18, options);
    ASSERT_EQ(whole.size(), 1 + 30 + 2);
    for (const auto& s : whole) EXPECT_FALSE(s.text.contains(QStringLiteral("\u2026")));
}

TEST(AyahSpans, KeepEndTogetherJoinsTheLastWordNumberAndBracket) {
    app::AyahSpansOptions options;
    options.keepEndTogether = true;
    options.boldHighlight = true;
    options.highlightColor = QColor(Qt::red);
    options.numberColor = QColor(Qt::blue);
    options.highlightShadows = {{QColor(Qt::black), {1, 1}, 2}};
    const auto spans = app::buildAyahSpans(verse(1, 1, "بِسۡمِ ٱللَّهِ", {2}), 18, options);
    ASSERT_EQ(spans.size(), 5);
    // No-break spaces follow the last word and precede the bracket, and the number has none of its
    // own, so no line can begin with the number or the bracket alone.
    EXPECT_EQ(spans[2].text, QStringLiteral("ٱللَّهِ") + kNbsp);
    EXPECT_EQ(spans[2].style.weight, 700);
    EXPECT_EQ(spans[2].style.color, QColor(Qt::red));
    EXPECT_EQ(spans[2].shadows.size(), 1);
    // Shadows go to the highlighted word only.
    EXPECT_TRUE(spans[1].shadows.isEmpty());
    EXPECT_EQ(spans[3].text, QStringLiteral("١"));
    EXPECT_EQ(spans[3].style.color, QColor(Qt::blue));
    EXPECT_EQ(spans[4].text, kNbsp + QStringLiteral("\uFD3E"));
}

}  // namespace

TEST(AyahSpans, AVerseFilledIntoALaidOutDocumentIsLaidOutOnce) {
    // A document that already has a width lays out again on every change it is told of.
    const QList<app::AyahSpan> spans = app::buildAyahSpans(verse(2, 255, words(40), {3}), 16);
    for (const Qt::Alignment alignment : {Qt::Alignment(Qt::AlignRight | Qt::AlignAbsolute), Qt::Alignment(Qt::AlignLeading)}) {
        QTextDocument document;
        document.setTextWidth(300);
        app::fillAyahDocument(document, spans, alignment);
        document.size();
        int changes = 0;
        // Connected after the first fill, so only the changes of the refill are counted.
        QObject::connect(&document, &QTextDocument::contentsChange, [&changes](int, int, int) { ++changes; });
        app::fillAyahDocument(document, spans, alignment);
        // The emptying and the whole verse at once: a few changes, not one per word.
        EXPECT_LE(changes, 3);
        // Still 40 and not 80: a refill replaces the old text.
        EXPECT_EQ(document.toPlainText().count(QStringLiteral("كلمة")), 40);
    }
}

TEST(AyahSpans, AVerseLaidOutKeepsItsShapedGlyphsForItsPaints) {
    // Without its glyphs kept, a block's layout shapes the verse again at every paint.
    const QList<app::AyahSpan> spans = app::buildAyahSpans(verse(2, 255, words(40), {3}), 16);
    QTextDocument document;
    // The second round fills the same document again and widens it from 280 to 300, so the glyph
    // cache must survive both a refill and a new width.
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        app::fillAyahDocument(document, spans, Qt::AlignLeading);
        document.setTextWidth(280 + 20 * fill);
        // Asking for the size forces the layout, without which the blocks would have no lines to
        // count.
        document.size();
        int blocks = 0;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next(), ++blocks) {
            ASSERT_NE(b.layout(), nullptr);
            EXPECT_TRUE(b.layout()->cacheEnabled());
            // Forty words cannot fit on one line at these widths, so more than one line shows that
            // the block really was laid out.
            EXPECT_GT(b.layout()->lineCount(), 1);
        }
        EXPECT_GE(blocks, 1);
    }
}
