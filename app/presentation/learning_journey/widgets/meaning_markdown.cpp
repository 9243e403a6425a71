/*
 * Turns a root's meaning text into a themed widget. The style functions build on one another: the
 * base picks ink and line height, the card style fixes the height, and the lemma style recolours
 * that result. The view keeps the raw text and, on a new text or a theme change, pushes font,
 * palette, marks and line height into the platform view before the Markdown itself. Callers enter
 * through journeyMarkdownBody, which swaps in a plain label for blank text.
 */
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"

#include "app/infrastructure/widgets/layout_verbs.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>

namespace app {

namespace {
constexpr int kLemmaWeight = 700;
const char kNoMeaning[] = "لا يوجد شرح متاح لهذا الجذر حالياً.";
}  // namespace

// A theme may leave onSurfaceVariant unset; the ink then falls back to onSurface. A colour is set
// either way, and render() relies on that when it dereferences style.color.
TextStyle meaningStyle(const ThemeData& theme, double height) {
    const QColor ink = theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant
                                                                    : theme.colorScheme.onSurface;
    return theme.textTheme.bodyMedium.withColor(ink).withHeight(height);
}

TextStyle journeyCoreMarkdownStyle(const ThemeData& theme) { return meaningStyle(theme, kMeaningLineHeight); }

TextStyle differenceLemmaStyle(const ThemeData& theme) {
    return journeyCoreMarkdownStyle(theme).withColor(theme.colorScheme.primary).withWeight(kLemmaWeight);
}

MeaningMarkdownView::MeaningMarkdownView(double lineHeight, bool lemmaMarks, QWidget* parent)
    : platform::MarkdownView(parent), lineHeight_(lineHeight), lemmaMarks_(lemmaMarks) {
    setObjectName(QStringLiteral("meaningMarkdown"));
    setSelectable(false);
    setSoftBreaksAsLineBreaks(true);
    setImagesAsText(true);
    onThemeChanged(this, [this] { render(); });
}

void MeaningMarkdownView::setMeaning(const QString& text) {
    // text_ starts out empty, so a first call with an empty text would look unchanged. The null
    // check on the source lets that call through, and only later repeats are skipped.
    if (text == text_ && !markdownSource().isNull()) return;
    text_ = text;
    render();
}

void MeaningMarkdownView::render() {
    const ThemeData& theme = AppTheme::of(this);
    const TextStyle style = meaningStyle(theme, lineHeight_);
    setFont(style.font());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, *style.color);
    setPalette(pal);
    if (lemmaMarks_) {
        // The marks carry a resolved colour, not a reference to the theme, so they have to be set
        // again on every render.
        const TextStyle lemma = differenceLemmaStyle(theme);
        QTextCharFormat format;
        format.setFontWeight(lemma.weight);
        format.setForeground(*lemma.color);
        setInlineMarks({{QChar(kLemmaOpen), QChar(kLemmaClose), format}});
    }
    // The line height is a multiple of the font size, as the style means it (the document's own
    // factor would multiply the font's natural spacing, which is tall for Arabic faces).
    setFixedLineHeight(lineHeight_ * style.size);
    setMarkdown(text_);
}

// Walks the text line by line and cuts at the first block end that reaches the budget. With
// "aaaa\n\nbbbb\n\ncccc" and a budget of 5, the end of the first block (4) is too early and the
// end of the second (10) is taken, giving "aaaa\n\nbbbb".
QString meaningMarkdownPrefix(const QString& text, qsizetype budget) {
    if (text.size() <= budget) return text;
    // A reference definition further down can make links of the lines above.
    static const QRegularExpression reference(QStringLiteral("^ {0,3}\\[[^\\]]+\\]:"), QRegularExpression::MultilineOption);
    if (reference.match(text).hasMatch()) return text;
    bool fenced = false;
    qsizetype lineStart = 0;
    bool previousBlank = false;
    while (lineStart < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), lineStart);
        if (end < 0) end = text.size();
        const QStringView line = QStringView(text).mid(lineStart, end - lineStart);
        const QStringView lead = line.trimmed();
        const bool blank = lead.isEmpty();
        // A block ends at a blank line outside a fence; cut before the next block begins.
        if (!fenced && previousBlank && !blank) {
            qsizetype cut = lineStart;
            while (cut > 0 && text[cut - 1].isSpace()) --cut;
            if (cut >= budget) return text.left(cut);
        }
        // The fence flips after the cut test, so a cut may fall right before an opening fence.
        // Blank lines inside a fence do not count as block ends.
        if (lead.startsWith(u"```") || lead.startsWith(u"~~~")) fenced = !fenced;
        previousBlank = blank && !fenced;
        lineStart = end + 1;
    }
    return text;
}

// Neither the label nor the view is given a parent here; the caller has to place the result.
QWidget* journeyMarkdownBody(const QString& text, bool lemmaMarks) {
    if (text.trimmed().isEmpty()) {
        QLabel* label = textLabel(QString::fromUtf8(kNoMeaning), journeyCoreMarkdownStyle(AppTheme::of(nullptr)),
                                  TextTone::onSurfaceVariant, Qt::AlignLeading | Qt::AlignTop);
        label->setObjectName(QStringLiteral("meaningFallback"));
        return label;
    }
    auto* view = new MeaningMarkdownView(kMeaningLineHeight, lemmaMarks);
    view->setMeaning(text);
    return view;
}

}  // namespace app
