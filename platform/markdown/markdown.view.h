#pragma once
// Read-only Markdown text (GitHub dialect) that never reaches outside: raw HTML is not parsed,
// every image or style sheet the text names resolves to nothing (no file, no network), and links
// are shown but never followed. The text stays selectable and the view is as tall as its text
// at the width it is given, so it sits in layouts like a label.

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

class MarkdownView : public QTextEdit {
    Q_OBJECT
public:
    explicit MarkdownView(QWidget* parent = nullptr);

    void setMarkdown(const QString& text);
    QString markdownSource() const { return source_; }
    SealedTextDocument* sealedDocument() const { return doc_; }
    // Extra line height as a factor of the font's (1.6 gives 160 %); applied on the next text.
    void setLineHeight(double factor);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyLineHeight();

    SealedTextDocument* doc_;
    QString source_;
    double lineHeight_ = 0;
};

}  // namespace platform
