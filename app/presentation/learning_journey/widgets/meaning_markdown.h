#pragma once
// How a root's meaning reads wherever the journey shows it: Markdown in the muted body style with
// a generous line height, a single line feed as a line break, and, for difference examples, the
// example words between "⟦" and "⟧" in bold primary ink. Nothing the text names is loaded, no
// raw HTML is read and links are never followed (the platform view guarantees it).

#include "app/infrastructure/theme/app_theme.h"
#include "platform/markdown/markdown.view.h"

#include <QString>

class QWidget;

namespace app {

inline constexpr double kMeaningLineHeight = 1.7;
inline constexpr double kReadingLineHeight = 1.9;
inline constexpr char16_t kLemmaOpen = u'\u27E6';   // ⟦
inline constexpr char16_t kLemmaClose = u'\u27E7';  // ⟧

// The medium body style in the on-surface-variant colour with the given line height.
TextStyle meaningStyle(const ThemeData& theme, double height = kMeaningLineHeight);
// The meaning style of the journey's stack cards (line height 1.7).
TextStyle journeyCoreMarkdownStyle(const ThemeData& theme);
// The example words of a difference meaning: the card style, primary, weight 700.
TextStyle differenceLemmaStyle(const ThemeData& theme);

// A meaning text, as tall as its text at its width, never selectable (taps go to what lies
// below); colours follow the theme.
class MeaningMarkdownView : public platform::MarkdownView {
    Q_OBJECT
public:
    explicit MeaningMarkdownView(double lineHeight = kMeaningLineHeight, bool lemmaMarks = false,
                                 QWidget* parent = nullptr);
    void setMeaning(const QString& text);
    QString meaning() const { return text_; }
    bool lemmaMarks() const { return lemmaMarks_; }
    // The example words drawn as lemmas, in order.
    QStringList lemmaRuns() const { return markedRuns(0); }

private:
    void render();
    QString text_;
    double lineHeight_;
    bool lemmaMarks_;
};

// The first blocks of a Markdown text (paragraphs, lists, quotes), whole, whose length reaches
// `budget`; the whole text when it is shorter, holds a link reference definition, or when no
// block ends before the budget. Laid out, the prefix draws exactly the top of the whole text.
QString meaningMarkdownPrefix(const QString& text, qsizetype budget);

// The meaning of a card: the Markdown view, or the plain fallback line when the text is blank.
QWidget* journeyMarkdownBody(const QString& text, bool lemmaMarks = false);

}  // namespace app
