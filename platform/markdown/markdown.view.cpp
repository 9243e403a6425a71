#include "platform/markdown/markdown.view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <cmath>

namespace platform {

QVariant SealedTextDocument::loadResource(int, const QUrl&) {
    ++refused_;
    return {};
}

MarkdownView::MarkdownView(QWidget* parent) : QTextEdit(parent), doc_(new SealedTextDocument(this)) {
    setDocument(doc_);
    // The app's style sheet styles this role without the text field's frame.
    setProperty("role", QStringLiteral("markdown"));
    setReadOnly(true);
    // Selection only: without LinksAccessibleBy* a click on a link does nothing.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarkdownView::setMarkdown(const QString& text) {
    source_ = text;
    doc_->setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                            QTextDocument::MarkdownNoHTML));
    doc_->setDocumentMargin(0);
    applyLineHeight();
    updateGeometry();
}

void MarkdownView::setLineHeight(double factor) {
    lineHeight_ = factor;
    applyLineHeight();
    updateGeometry();
}

void MarkdownView::applyLineHeight() {
    if (lineHeight_ <= 0) return;
    QTextCursor cursor(doc_);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineHeight_ * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

QVariant MarkdownView::loadResource(int type, const QUrl& name) { return doc_->loadResource(type, name); }

int MarkdownView::heightForWidth(int width) const {
    // Measured on the document itself: a clone would be a plain document that reads local files.
    const qreal before = doc_->textWidth();
    doc_->setTextWidth(width);
    const int h = int(std::ceil(doc_->size().height()));
    doc_->setTextWidth(before);
    return h;
}

QSize MarkdownView::sizeHint() const {
    const int w = width() > 0 ? width() : 320;
    return {w, heightForWidth(w)};
}

QSize MarkdownView::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 320)}; }

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) updateGeometry();
}

void MarkdownView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        doc_->setDefaultFont(font());
        updateGeometry();
    }
}

}  // namespace platform
