/*
 * Turns a verse into styled text pieces and lays such pieces out in a text document.
 * buildAyahSpans settles colours and sizes, then emits the opening bracket, the words, the number
 * and the closing bracket in reading order. fillAyahDocument takes that list, resolves one font
 * for each distinct style, sets a common line pitch and inserts the pieces. The same list can be
 * laid out once as text and once as a shadow pass with matching line breaks, because only the
 * colours differ.
 */
#include "app/presentation/shared/ayah_spans.h"

#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/infrastructure/utils/app_utils.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace app {

namespace {

// The opening bracket carries its own trailing space; the closing one has none, as its joiner is
// put before it when the verse ends.
const QString kOpenBracket = QStringLiteral("\uFD3F ");
const QString kCloseBracket = QStringLiteral("\uFD3E");
const QString kEllipsis = QStringLiteral("\u2026");
const QString kNoBreakSpace = QStringLiteral("\u00A0");
const QString kLeadingSign = QStringLiteral("۞");

}  // namespace

void ensureAyahFontsLoaded() { ui_fonts::install(); }

QList<AyahSpan> buildAyahSpans(const QuranAyah& ayah, double fontSize, const AyahSpansOptions& o) {
    const ThemeData& theme = AppTheme::of(o.context);
    const ColorScheme& scheme = theme.colorScheme;
    const AppTextStyles& styles = theme.appTextStyles;

    const QColor textColor =
        o.textColor.value_or(scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface);
    const QColor highlightColor = o.highlightColor.value_or(scheme.primary);
    const QColor ornamentColor = o.ornamentColor.value_or(theme.appColors.textMuted);
    // Falls back to the resolved ornament colour, so setting only ornamentColor recolours the
    // number too.
    const QColor numberColor = o.numberColor.value_or(ornamentColor);

    TextStyle verse = styles.quranText.withSize(fontSize);
    if (o.height) verse.height = *o.height;
    TextStyle ornament = styles.ornament.withColor(ornamentColor);
    if (o.ornamentFontSize) ornament.size = *o.ornamentFontSize;
    TextStyle number = styles.ayahNumber.withColor(numberColor);
    if (o.numberFontSize) number.size = *o.numberFontSize;

    QStringList words = ayah.uthmani.split(QLatin1Char(' '));
    // Splitting an empty string yields one empty word, which would otherwise become a blank span.
    if (ayah.uthmani.isEmpty()) words.clear();
    std::optional<QString> leadingSign;
    // Taking the sign out first keeps it out of the maxWords count and lets word numbers start at
    // 1 on the first real word.
    if (!words.isEmpty() && words.first() == kLeadingSign) leadingSign = words.takeFirst();

    bool cut = false;
    // With maxWords 3, a verse of five words is cut to three and gets an ellipsis, while one of
    // three stays whole. A negative limit shows no words.
    if (o.maxWords && *o.maxWords < words.size()) {
        words = words.mid(0, std::max(0, *o.maxWords));
        cut = true;
    }
    const QString endJoiner = o.keepEndTogether ? kNoBreakSpace : QStringLiteral(" ");
    // When cut, no word matches -1, so the joiner goes after the ellipsis instead of after the
    // last word.
    const qsizetype lastShown = cut ? -1 : words.size() - 1;

    QList<AyahSpan> spans;
    spans.append({kOpenBracket, ornament, {}, false});
    if (leadingSign) spans.append({*leadingSign + QLatin1Char(' '), verse.withColor(textColor), {}, false});
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString text = words[i] + (i == lastShown ? endJoiner : QStringLiteral(" "));
        // This int hides the number style above within the loop. highlightedWords is matched
        // against the corrected number, not the plain position.
        const int number = correctWordNumber(ayah.surah, ayah.ayah, int(i) + 1);
        if (ayah.highlightedWords.contains(number)) {
            TextStyle style = verse.withColor(highlightColor);
            if (o.boldHighlight) style.weight = 700;
            spans.append({text, style, o.highlightShadows, true});
        } else {
            spans.append({text, verse.withColor(textColor), {}, false});
        }
    }
    if (cut) spans.append({kEllipsis + endJoiner, verse.withColor(textColor), {}, false});
    const QString digits = AppUtils::toArabicNumbers(ayah.ayah);
    spans.append({(o.keepEndTogether ? QString() : QStringLiteral(" ")) + digits, number, {}, false});
    spans.append({endJoiner + kCloseBracket, ornament, {}, false});
    return spans;
}

void fillAyahDocument(QTextDocument& document, const QList<AyahSpan>& spans, Qt::Alignment alignment, bool shadowPass,
                      bool keepGlyphs) {
    ensureAyahFontsLoaded();
    document.clear();
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);

    // One edit block: the document lays the verse out once at its end, not once per element.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextBlockFormat block;
    block.setLayoutDirection(Qt::RightToLeft);
    block.setAlignment(alignment);
    // A verse's spans take a few styles: each style's font is resolved once.
    struct Resolved {
        const TextStyle* style;
        QFont font;
    };
    std::vector<Resolved> resolved;
    // The returned reference points into the vector and holds only until the next new style is
    // added, so callers use it at once or copy it. The stored style pointers rely on spans staying
    // unchanged during the call.
    const auto fontOf = [&resolved](const TextStyle& style) -> const QFont& {
        for (const Resolved& r : resolved)
            if (*r.style == style) return r.font;
        resolved.push_back({&style, style.font()});
        return resolved.back().font;
    };
    // A style's height factor is a pitch of size × factor pixels, as everywhere else; Qt's
    // proportion is of the font's own height, which for the verse face is already over two sizes.
    double pitch = 0, natural = 0;
    for (const AyahSpan& s : spans) {
        if (std::any_of(resolved.begin(), resolved.end(), [&s](const Resolved& r) { return *r.style == s.style; })) continue;
        natural = std::max(natural, QFontMetricsF(fontOf(s.style)).height());
        pitch = std::max(pitch, s.style.lineHeightPx());
    }
    // The largest pitch and the tallest font over all styles give one percentage for the block: a
    // pitch of 60 over a natural height of 75 gives 80.
    if (pitch > 0 && natural > 0) block.setLineHeight(100 * pitch / natural, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(block);

    for (const AyahSpan& s : spans) {
        QTextCharFormat format;
        QFont font = fontOf(s.style);
        font.setWordSpacing(s.style.wordSpacing);
        format.setFont(font);
        QColor color = s.style.color.value_or(Qt::black);
        // In the shadow pass unshadowed text is still inserted, but transparent, so it keeps its
        // place in the lines. Only the first shadow's colour is used here; its offset and blur are
        // not applied.
        if (shadowPass) color = s.shadows.isEmpty() ? QColor(Qt::transparent) : s.shadows.first().color;
        format.setForeground(color);
        cursor.insertText(s.text, format);
    }
    // Before the edit block ends, which lays the block out.
    if (keepGlyphs)
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            if (QTextLayout* layout = b.layout()) layout->setCacheEnabled(true);
    cursor.endEditBlock();
    // A block's layout drops its shaped glyphs once laid out unless told to keep them: every
    // paint of the verse would shape it again.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (QTextLayout* layout = b.layout()) layout->setCacheEnabled(true);
}

}  // namespace app
