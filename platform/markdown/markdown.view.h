#pragma once
// Read-only Markdown text (GitHub dialect) that never reaches outside: raw HTML is not parsed,
// every image or style sheet the text names resolves to nothing (no file, no network), and links
// are shown but never followed. The text stays selectable and the view is as tall as its text
// at the width it is given, so it sits in layouts like a label. Optionally a single line feed
// breaks the line (as people type meanings), and inline marks of the app's own draw the text
// between two delimiters in a format of their own, without reading it as Markdown.
// A text is parsed and formatted before anything lays it out, and laid out once at the width
// the view is given; heights are kept per width until the text changes, so layouts that ask
// again and again cost nothing.

#include <QList>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>

namespace platform {

// A document whose resources are always empty: loadResource answers nothing for every URL.
class SealedTextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit SealedTextDocument(QObject* parent = nullptr) : QTextDocument(parent) {}
    // How many resources were asked for (and refused); for tests and diagnostics.
    int refusedResources() const { return refused_; }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int refused_ = 0;
};

// Text between `open` and `close` (at least one character, no `close` inside, not across a
// blank line) becomes one run in `format`, delimiters dropped; the run is taken literally.
struct MarkdownInlineMark {
    QChar open;
    QChar close;
    QTextCharFormat format;
};

// Each single line feed inside a paragraph made a hard line break (two trailing spaces).
QString markdownWithHardBreaks(const QString& markdown);
// Every "![" that would open an image escaped (fenced code left alone).
QString markdownWithoutImages(const QString& markdown);

class MarkdownView : public QTextEdit {
    Q_OBJECT
public:
    explicit MarkdownView(QWidget* parent = nullptr);

    void setMarkdown(const QString& text);
    // Both apply on the next setMarkdown.
    void setSoftBreaksAsLineBreaks(bool on) { softBreaks_ = on; }
    void setInlineMarks(QList<MarkdownInlineMark> marks) { marks_ = std::move(marks); }
    // Image syntax ("![…](…)") shown as the text it is, instead of an empty image.
    void setImagesAsText(bool on) { imagesAsText_ = on; }
    // Off: no selection and no caret, and the pointer goes through to what lies below.
    void setSelectable(bool on);
    // The texts drawn by inline mark i, in order (for tests and diagnostics).
    QStringList markedRuns(int mark = 0) const;
    QString markdownSource() const { return source_; }
    SealedTextDocument* sealedDocument() const { return doc_; }
    // Extra line height as a factor of the font's (1.6 gives 160 %); applied at once and to later texts.
    void setLineHeight(double factor);
    // Every line this many pixels high (0: the font's own spacing); wins over the factor.
    void setFixedLineHeight(double pixels);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    static constexpr int kReadingWidth = 320;
    // The width the view has, or will most likely be given (for hints before any layout).
    int expectedWidth() const;
    // The document back at the view's own width when a measure left it at another.
    void syncWidth() const;
    void settleScroll() const;
    void applyLineHeight(QTextDocument* doc) const;
    QString withMarkers(const QString& text) const;
    void applyMarks(QTextDocument* doc) const;
    void adopt(SealedTextDocument* doc);
    void forgetHeights() const { heights_.clear(); }

    SealedTextDocument* doc_ = nullptr;
    QString source_;
    double lineHeight_ = 0;
    double fixedLineHeight_ = 0;
    bool softBreaks_ = false;
    bool imagesAsText_ = false;
    QList<MarkdownInlineMark> marks_;
    // Height by width, for the text as it stands.
    mutable QList<std::pair<int, int>> heights_;
};

}  // namespace platform
