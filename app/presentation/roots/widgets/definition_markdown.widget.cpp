/*
 * Renders a root's definition in a Markdown view while keeping its quotations out of the parser's
 * reach. cutDefinitionSpans swaps quotations for placeholder characters, withHardBreaks prepares
 * the line ends, and renderDefinition parses the result, puts the spans back and then sets sizes
 * and colours. The order matters, because the restoring step marks quotation characters with a
 * format property that the colouring step and quotationRuns read.
 */
#include "app/presentation/roots/widgets/definition_markdown.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/shared/roots/details.style.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <array>
#include <cmath>

namespace app {

namespace {
// The text
constexpr double kBaseOpacity = 0.8;
// Pixels added to the base size by heading level: at base 18, level 1 gives 26, level 4 gives 20,
// and levels 5 and 6 stay at 18.
constexpr std::array<double, 6> kHeadingExtra{8, 6, 4, 2, 0, 0};
constexpr int kStrongWeight = 700;

constexpr char16_t kParenOpen = u'(';
constexpr char16_t kParenClose = u')';
constexpr char16_t kQuranOpen = u'\uFD3F';   // ﴿
constexpr char16_t kQuranClose = u'\uFD3E';  // ﴾

// Marks the characters that came from a quotation span.
constexpr int kQuotationProperty = QTextFormat::UserProperty + 41;

bool inPlaceholders(QChar c) {
    return c.unicode() >= DefinitionSpans::kFirstPlaceholder && c.unicode() <= DefinitionSpans::kLastPlaceholder;
}

// A line holding only spaces or tabs counts as blank too, so "a\n \nb" crosses a paragraph while
// "a\nb" does not.
bool crossesParagraph(QStringView span) {
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    return blank.match(span).hasMatch();
}

bool isBlank(QStringView line) { return line.trimmed().isEmpty(); }
}  // namespace

DefinitionSpans cutDefinitionSpans(const QString& text) {
    DefinitionSpans out;
    out.markdown.reserve(text.size());
    // The range has 6400 characters. Once that many spans are cut, the rest of the text passes
    // through unchanged.
    const int room = DefinitionSpans::kLastPlaceholder - DefinitionSpans::kFirstPlaceholder + 1;
    auto token = [&](QString span) {
        // The placeholder's number is the list size before the span is added, so it equals the
        // span's index; adding the span first would shift every number by one.
        out.markdown += QChar(char16_t(DefinitionSpans::kFirstPlaceholder + out.spans.size()));
        out.spans << std::move(span);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool roomLeft = out.spans.size() < room;
        // A character of this range in the text itself would later be taken for an index, so it is
        // stored as a span of its own.
        if (roomLeft && inPlaceholders(c)) {
            token(QString(c));
            out.quoted << false;
            continue;
        }
        if (roomLeft && (c == kParenOpen || c == kQuranOpen)) {
            const qsizetype end = text.indexOf(QChar(c == kParenOpen ? kParenClose : kQuranClose), i + 1);
            // With no closing mark, or with a blank line in between, the opening mark is copied as
            // ordinary text and the scan goes on right after it, so a later mark can still start a
            // span.
            if (end >= 0) {
                const QStringView span = QStringView(text).mid(i, end - i + 1);
                if (!crossesParagraph(span)) {
                    token(span.toString());
                    out.quoted << true;
                    i = end;
                    continue;
                }
            }
        }
        out.markdown += c;
    }
    return out;
}

namespace {
// Two spaces at a line's end are Markdown's hard break: "a\nb" becomes "a  \nb", while "a\n\nb"
// stays a paragraph break. Line feeds inside cut spans are no longer in this text.
QString withHardBreaks(const QString& markdown) {
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 == lines.size()) break;
        if (!isBlank(lines[i]) && !isBlank(lines[i + 1]) && !lines[i].endsWith(QLatin1String("  ")))
            out += QLatin1String("  ");
        out += QLatin1Char('\n');
    }
    return out;
}
}  // namespace

QString definitionMarkdownSource(const QString& text) { return withHardBreaks(cutDefinitionSpans(text).markdown); }

DefinitionMarkdownView::DefinitionMarkdownView(QWidget* parent) : platform::MarkdownView(parent) {
    setObjectName(QStringLiteral("definitionMarkdown"));
    setLineHeight(kLineHeight);
    // Copy and select-all from the platform's menu; links are never followed.
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Colours are written into the document's formats, so a new theme needs a full rendering.
    onThemeChanged(this, [this] { renderDefinition(); });
}

void DefinitionMarkdownView::setDefinition(const QString& text, double fontSize) {
    // An empty text at size 18 equals the initial fields, so the null-source test still lets such
    // a call render.
    if (text == text_ && fontSize == size_ && !markdownSource().isNull()) return;
    text_ = text;
    size_ = fontSize;
    renderDefinition();
}

void DefinitionMarkdownView::renderDefinition() {
    const ThemeData& theme = AppTheme::of(this);
    const TextStyle base = theme.appTextStyles.bookText.withSize(size_);
    setFont(base.font());
    // A pitch of size × factor: a proportion of the book face's own tall height doubles it.
    setFixedLineHeight(kLineHeight * base.size);
    // The spans are cut from the processed text; text_ keeps what the caller passed, and
    // definition() returns that.
    const DefinitionSpans cut = cutDefinitionSpans(AppUtils::processText(text_));
    setMarkdown(withHardBreaks(cut.markdown));
    QTextDocument* doc = document();
    doc->setDefaultFont(base.font());

    // Each placeholder becomes its span, typed as it stands, in the format of where it sits.
    const QString plain = doc->toPlainText();
    QTextCursor cursor(doc);
    // Runs backwards because a span may be longer than its placeholder: filling position 10 first
    // leaves a placeholder at position 3 where it was.
    for (qsizetype p = plain.size() - 1; p >= 0; --p) {
        const QChar c = plain[p];
        if (!inPlaceholders(c)) continue;
        const qsizetype index = c.unicode() - DefinitionSpans::kFirstPlaceholder;
        if (index >= cut.spans.size()) continue;
        cursor.setPosition(int(p + 1));
        // charFormat() describes the character before the cursor, hence the position p + 1 to read
        // the placeholder's own format.
        QTextCharFormat format = cursor.charFormat();
        format.setProperty(kQuotationProperty, cut.quoted.value(index));
        cursor.setPosition(int(p));
        cursor.setPosition(int(p + 1), QTextCursor::KeepAnchor);
        QString span = cut.spans[index];
        // A plain line feed would start a new block on insertion; the line separator keeps the
        // span within its paragraph.
        span.replace(QLatin1Char('\n'), QChar::LineSeparator);
        cursor.insertText(span, format);
    }

    // Colours and sizes by kind: headings, strong text, quotations, the rest.
    QColor ink = theme.colorScheme.onSurface;
    ink.setAlphaF(kBaseOpacity);
    const QColor accent = details_style::accentInk(theme);
    const QColor quotation = theme.appColors.primary;
    struct Change {
        int from, to;
        QTextCharFormat format;
    };
    // Changes are gathered first, since merging formats during the walk could split or join the
    // fragments being iterated.
    QList<Change> changes;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat current = fragment.charFormat();
            QTextCharFormat f;
            double size = base.size;
            QColor color = ink;
            if (level >= 1 && level <= 6) {
                size += kHeadingExtra[size_t(level - 1)];
                f.setFontWeight(kStrongWeight);
                color = accent;
            } else if (current.fontWeight() >= QFont::DemiBold) {
                f.setFontWeight(kStrongWeight);
                color = accent;
            }
            // A quotation takes the base size and its own colour over the enclosing style.
            if (current.boolProperty(kQuotationProperty)) {
                // Only size and colour are reset: a quotation in a level 1 heading returns from 26
                // to 18 but keeps weight 700.
                size = base.size;
                color = quotation;
            }
            // Headings from the Markdown import carry a relative size step; zeroing it leaves the
            // pixel size alone in charge.
            f.setProperty(QTextFormat::FontSizeAdjustment, 0);
            f.setProperty(QTextFormat::FontPixelSize, int(std::lround(size)));
            f.setForeground(color);
            changes.push_back({fragment.position(), fragment.position() + fragment.length(), f});
        }
    }
    // Merging overrides only the properties set above, so italics and the quotation mark survive,
    // and positions stay valid as no text changes.
    for (const Change& change : changes) {
        cursor.setPosition(change.from);
        cursor.setPosition(change.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(change.format);
    }
    updateGeometry();
}

QStringList DefinitionMarkdownView::quotationRuns() const {
    QStringList out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().boolProperty(kQuotationProperty)) {
                QString t = fragment.text();
                t.replace(QChar::LineSeparator, QLatin1Char('\n'));
                out << t;
            }
        }
    }
    return out;
}

}  // namespace app
