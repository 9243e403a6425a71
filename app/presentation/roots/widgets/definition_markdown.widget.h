#pragma once
// A root's definition text as the meaning tab and the compare surface show it: footnotes moved
// to a numbered list at the end, every parenthesised phrase and Quran quotation kept exactly as
// typed (no Markdown inside) in the quotation colour, the rest as safe Markdown in the definition
// style with strong text and headings in the page's accent ink, and a single line feed shown as
// a line break. The text can be selected and copied; nothing it names is loaded or followed.

#include "platform/markdown/markdown.view.h"

#include <QString>
#include <QStringList>

namespace app {

// A definition text cut for the Markdown parser: every quotation span is replaced by one
// placeholder character (U+E000 + its index) so that the parser never looks inside it.
struct DefinitionSpans {
    QString markdown;
    QStringList spans;
    QList<bool> quoted;  // false for a placeholder character that was already in the text
    static constexpr char16_t kFirstPlaceholder = 0xE000;
    static constexpr char16_t kLastPlaceholder = 0xF8FF;
};

// The spans "(…)" (to the next ")") and "﴿…﴾" (to the next "﴾"); a span never crosses a blank
// line, since Markdown reads each paragraph on its own. Characters of the placeholder range
// already in the text are kept through the same mechanism, uncoloured.
DefinitionSpans cutDefinitionSpans(const QString& text);
// What the parser reads: the cut text with each single line feed inside a paragraph made a hard
// line break.
QString definitionMarkdownSource(const QString& text);

class DefinitionMarkdownView : public platform::MarkdownView {
    Q_OBJECT
public:
    static constexpr double kLineHeight = 1.6;
    explicit DefinitionMarkdownView(QWidget* parent = nullptr);

    void setDefinition(const QString& text, double fontSize);
    QString definition() const { return text_; }
    double fontSize() const { return size_; }
    // The text runs that came from quotation spans, in order (for tests and diagnostics).
    QStringList quotationRuns() const;

private:
    void renderDefinition();
    QString text_;
    double size_ = 18;
};

}  // namespace app
