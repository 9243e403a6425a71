#include "platform/markdown/markdown.view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextFragment>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The top of the private-use area (the document keeps U+FDD0.. for its own frames): one opener
// per mark, one shared closer.
constexpr char16_t kMarkOpen = 0xF8E0;
constexpr int kMaxMarks = 16;
constexpr char16_t kMarkClose = 0xF8FF;
// Which mark a run of characters came from.
constexpr int kMarkProperty = QTextFormat::UserProperty + 77;

bool isMarker(QChar c) { return c.unicode() >= kMarkOpen && c.unicode() <= kMarkClose; }
bool isBlank(QStringView line) { return line.trimmed().isEmpty(); }

// Every ASCII punctuation character escaped, so a marked word is read as it stands.
QString literal(QStringView text) {
    static const QString punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        if (punctuation.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
}  // namespace

QString markdownWithHardBreaks(const QString& markdown) {
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QString out;
    out.reserve(markdown.size() + lines.size() * 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 == lines.size()) break;
        if (!isBlank(lines[i]) && !isBlank(lines[i + 1]) && !lines[i].endsWith(QLatin1String("  ")))
            out += QLatin1String("  ");
        out += QLatin1Char('\n');
    }
    return out;
}

QString markdownWithoutImages(const QString& markdown) {
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QString out;
    out.reserve(markdown.size() + 8);
    bool fenced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString lead = line.trimmed();
        if (lead.startsWith(QLatin1String("```")) || lead.startsWith(QLatin1String("~~~"))) fenced = !fenced;
        if (fenced) {
            out += line;
        } else {
            for (qsizetype c = 0; c < line.size(); ++c) {
                const bool escaped = c > 0 && line[c - 1] == QLatin1Char('\\');
                if (line[c] == QLatin1Char('!') && c + 1 < line.size() && line[c + 1] == QLatin1Char('[') && !escaped) {
                    out += QLatin1String("!\\[");
                    ++c;
                    continue;
                }
                out += line[c];
            }
        }
        if (i + 1 < lines.size()) out += QLatin1Char('\n');
    }
    return out;
}

QVariant SealedTextDocument::loadResource(int, const QUrl&) {
    ++refused_;
    return {};
}

MarkdownView::MarkdownView(QWidget* parent) : QTextEdit(parent) {
    adopt(new SealedTextDocument(this));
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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarkdownView::adopt(SealedTextDocument* doc) {
    doc_ = doc;
    doc_->setDocumentMargin(0);
    doc_->setDefaultFont(font());
    doc_->setUndoRedoEnabled(false);
    // Edits made through document() after the text was set (formats, spans) change the height too.
    connect(doc_, &QTextDocument::contentsChanged, this, [this] { forgetHeights(); });
    setDocument(doc_);
    forgetHeights();
}

void MarkdownView::setMarkdown(const QString& text) {
    source_ = text;
    QString parsed = marks_.isEmpty() ? text : withMarkers(text);
    if (imagesAsText_) parsed = markdownWithoutImages(parsed);
    if (softBreaks_) parsed = markdownWithHardBreaks(parsed);
    // Parsed and formatted while the document has no page size, so that no step lays the text
    // out (each would otherwise lay all of it out again); it is laid out once, at a real width.
    doc_->setPageSize(QSizeF(0, 0));
    {
        // One edit for the whole import: otherwise every inserted run places the importer's
        // cursor on its line (itemizing the block so far) and announces a change of its own.
        QTextCursor edit(doc_);
        edit.beginEditBlock();
        doc_->setMarkdown(parsed, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                  QTextDocument::MarkdownNoHTML));
        doc_->setDocumentMargin(0);
        if (!marks_.isEmpty()) applyMarks(doc_);
        applyLineHeight(doc_);
        edit.endEditBlock();
    }
    // Each block keeps the glyphs it was shaped into: painting then draws the layout as it stands
    // instead of shaping the whole text a second time.
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout()) layout->setCacheEnabled(true);
    forgetHeights();
    // A view that has a width lays out at it; a new one waits for the width its layout gives.
    if (testAttribute(Qt::WA_Resized)) doc_->setTextWidth(viewport()->width());
    settleScroll();
    updateGeometry();
}

void MarkdownView::setSelectable(bool on) {
    setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

QString MarkdownView::withMarkers(const QString& text) const {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isMarker(c)) continue;  // never let the text forge a marker
        int mark = -1;
        for (int m = 0; m < marks_.size() && m < kMaxMarks; ++m)
            if (marks_[m].open == c) mark = m;
        if (mark >= 0) {
            const qsizetype end = text.indexOf(marks_[mark].close, i + 1);
            const QStringView inner = end > i + 1 ? QStringView(text).mid(i + 1, end - i - 1) : QStringView();
            static const QRegularExpression blankLine(QStringLiteral("\\n[ \\t]*\\n"));
            if (!inner.isEmpty() && !blankLine.match(inner).hasMatch()) {
                QString run;
                for (QChar r : inner)
                    if (!isMarker(r)) run += r;
                out += QChar(char16_t(kMarkOpen + mark));
                out += literal(run);
                out += QChar(kMarkClose);
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void MarkdownView::applyMarks(QTextDocument* doc) const {
    // From the end, so that earlier positions stay where they are.
    const QString plain = doc->toPlainText();
    QTextCursor cursor(doc);
    qsizetype close = -1;
    for (qsizetype p = plain.size() - 1; p >= 0; --p) {
        const QChar c = plain[p];
        if (c == QChar(kMarkClose)) {
            close = p;
            continue;
        }
        if (c.unicode() < kMarkOpen || c.unicode() >= kMarkOpen + kMaxMarks) continue;
        const int mark = c.unicode() - kMarkOpen;
        if (close < 0 || mark >= marks_.size()) continue;
        cursor.setPosition(int(close));
        cursor.setPosition(int(close + 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QTextCharFormat format = marks_[mark].format;
        format.setProperty(kMarkProperty, mark + 1);
        cursor.setPosition(int(p + 1));
        cursor.setPosition(int(close), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
        cursor.setPosition(int(p));
        cursor.setPosition(int(p + 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        close = -1;
    }
}

QStringList MarkdownView::markedRuns(int mark) const {
    QStringList out;
    bool open = false;
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool in = f.isValid() && f.charFormat().intProperty(kMarkProperty) == mark + 1;
            if (in && open) out.last() += f.text();
            else if (in) out << f.text();
            open = in;
        }
        open = false;
    }
    return out;
}

void MarkdownView::setLineHeight(double factor) {
    if (factor == lineHeight_) return;
    lineHeight_ = factor;
    applyLineHeight(doc_);
    updateGeometry();
}

void MarkdownView::setFixedLineHeight(double pixels) {
    if (pixels == fixedLineHeight_) return;
    fixedLineHeight_ = pixels;
    applyLineHeight(doc_);
    updateGeometry();
}

void MarkdownView::applyLineHeight(QTextDocument* doc) const {
    if (lineHeight_ <= 0 && fixedLineHeight_ <= 0) return;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    if (fixedLineHeight_ > 0) format.setLineHeight(fixedLineHeight_, QTextBlockFormat::FixedHeight);
    else format.setLineHeight(lineHeight_ * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

QVariant MarkdownView::loadResource(int type, const QUrl& name) { return doc_->loadResource(type, name); }

int MarkdownView::heightForWidth(int width) const {
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    // Measured on the document itself (a clone would be a plain document that reads local
    // files), and left laid out at that width: a layout asks at the width it is about to give, so
    // the view usually paints the very layout it measured. syncWidth() puts it right otherwise.
    // The editor lays its document out again at its own width when its viewport first takes a
    // size (which a measure can set off); then the measure is taken again.
    int h = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (doc_->textWidth() != width) doc_->setTextWidth(width);
        h = int(std::ceil(doc_->size().height()));
        if (doc_->textWidth() == width) break;
    }
    // A few widths are enough: a layout asks at the width it gives, and at its hints.
    if (heights_.size() >= 6) heights_.removeFirst();
    heights_.append({width, h});
    settleScroll();
    return h;
}

void MarkdownView::syncWidth() const {
    const int w = viewport()->width();
    if (doc_->textWidth() != w || doc_->pageSize().isNull()) {
        doc_->setTextWidth(w);
        settleScroll();
    }
}

void MarkdownView::settleScroll() const {
    // The view is as large as its text and never scrolls. The editor sets its scroll ranges
    // whenever the text is laid out, also at a width the view does not have yet (a measure);
    // a stale range would shift the text, most of all in right-to-left text, whose offset is
    // counted from the range's end.
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

bool MarkdownView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu: syncWidth(); break;
    default: break;
    }
    return QTextEdit::viewportEvent(event);
}

int MarkdownView::expectedWidth() const {
    if (testAttribute(Qt::WA_Resized) && width() > 0) return width();
    // Before a layout has given a width: the width the nearest sized ancestor leaves inside the
    // margins of the layouts on the way down, which is usually the width the view then gets, so
    // the text is laid out once. Else a reading width, not the 100 pixels of a new widget (a long
    // text laid out that narrow costs many lines).
    int margins = 0;
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QMargins own = w->contentsMargins();
        margins += own.left() + own.right();
        if (const QLayout* l = w->layout()) margins += l->contentsMargins().left() + l->contentsMargins().right();
        if (w->testAttribute(Qt::WA_Resized) && w->width() > 0) return std::max(1, w->width() - margins);
        if (w->isWindow()) break;
    }
    return kReadingWidth;
}

QSize MarkdownView::sizeHint() const {
    const int w = expectedWidth();
    return {w, heightForWidth(w)};
}

QSize MarkdownView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MarkdownView::resizeEvent(QResizeEvent* event) {
    const bool widthChanged = event->oldSize().width() != event->size().width();
    // Laid out at this width already (measured for the layout that gave it): keep that layout
    // rather than let the editor lay the whole text out again.
    if (doc_->textWidth() == viewport()->width() && !doc_->pageSize().isNull()) QAbstractScrollArea::resizeEvent(event);
    else QTextEdit::resizeEvent(event);
    settleScroll();
    if (widthChanged) updateGeometry();
}

void MarkdownView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && doc_->defaultFont() != font()) {
        doc_->setDefaultFont(font());
        forgetHeights();
        updateGeometry();
    }
}

}  // namespace platform
