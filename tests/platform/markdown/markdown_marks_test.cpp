// The view's own extensions: a single line feed breaks the line, inline marks draw their text in
// their format and take it literally, unmatched delimiters stay text, and image syntax can be
// shown as the text it is, still loading nothing.
#include "platform/markdown/markdown.view.h"

#include <QTextBlock>
#include <QTextFragment>

#include <memory>

#include <gtest/gtest.h>

using platform::MarkdownView;

namespace {

// A view with one pair of mark brackets, U+27E6 and U+27E7, whose weight and colour the tests can
// recognise. It has no parent, so the caller owns it; the tests put it in a unique_ptr.
MarkdownView* lemmaView(QTextCharFormat* out = nullptr) {
    auto* view = new MarkdownView;
    view->resize(400, 10);
    QTextCharFormat f;
    f.setFontWeight(700);
    f.setForeground(QColor(0x12, 0x34, 0x56));
    view->setInlineMarks({{QChar(0x27E6), QChar(0x27E7), f}});
    if (out) *out = f;
    return view;
}

// Gives the format of the first character of the first occurrence of the text. A cursor reports
// the format of the character before it, hence the step of one. The text must be present: a miss
// gives -1, which becomes position 0 and an unrelated format.
QTextCharFormat formatAt(MarkdownView& view, const QString& text) {
    const int at = int(view.toPlainText().indexOf(text));
    QTextCursor c(view.document());
    c.setPosition(at + 1);
    return c.charFormat();
}

}  // namespace

TEST(MarkdownMarksTest, SoftBreaksBecomeLineBreaksOnlyWhenAsked) {
    MarkdownView plain;
    plain.setMarkdown(QStringLiteral("سطر أول\nسطر ثان"));
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("سطر أول سطر ثان"));
    MarkdownView broken;
    // Set before the text, as the other options are in these tests, so that it applies when the
    // text is parsed.
    broken.setSoftBreaksAsLineBreaks(true);
    broken.setMarkdown(QStringLiteral("سطر أول\nسطر ثان\n\nفقرة"));
    QString lines = broken.toPlainText();
    // A break inside a paragraph may come back as a line separator; turning it into a line feed
    // lets one split handle both breaks and paragraph ends.
    lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    EXPECT_EQ(lines.split(QLatin1Char('\n')), (QStringList{"سطر أول", "سطر ثان", "فقرة"}));
    // Two trailing spaces are Markdown's hard break. Only the feed between a and b gets them; the
    // blank line already ends the paragraph after b.
    EXPECT_EQ(platform::markdownWithHardBreaks(QStringLiteral("a\nb\n\nc")), QStringLiteral("a  \nb\n\nc"));
}

TEST(MarkdownMarksTest, MarkedRunsTakeTheFormatAndStayLiteral) {
    // Each case gives the source, the runs expected to be marked and the text shown, in which the
    // brackets of a real mark are gone.
    const struct {
        const char* source;
        QStringList runs;
        const char* plain;
    } cases[] = {
        {"قبل ⟦كَتَبَ⟧ بعد", {"كَتَبَ"}, "قبل كَتَبَ بعد"},
        {"⟦*نجم*⟧ — بيان", {"*نجم*"}, "*نجم* — بيان"},          // Markdown inside a mark is text
        {"⟦⟧ و ⟦ وحيد", {}, "⟦⟧ و ⟦ وحيد"},                      // no mark: literal brackets
        {"**قوي** ⟦أ⟧ و⟦ب⟧", {"أ", "ب"}, "قوي أ وب"},
        {"⟦سطر\n\nآخر⟧", {}, "⟦سطر\nآخر⟧"},                    // never across a blank line
    };
    for (const auto& c : cases) {
        std::unique_ptr<MarkdownView> view(lemmaView());
        view->setMarkdown(QString::fromUtf8(c.source));
        EXPECT_EQ(view->markedRuns(0), c.runs) << c.source;
        EXPECT_EQ(view->toPlainText(), QString::fromUtf8(c.plain)) << c.source;
        // The format is looked up at the first occurrence in the shown text, so a new case needs
        // runs that do not appear unmarked earlier in it.
        for (const QString& run : c.runs) {
            const QTextCharFormat f = formatAt(*view, run);
            EXPECT_EQ(f.fontWeight(), 700) << c.source;
            EXPECT_EQ(f.foreground().color(), QColor(0x12, 0x34, 0x56)) << c.source;
        }
    }
}

TEST(MarkdownMarksTest, ImagesCanBeShownAsTextAndNothingIsLoaded) {
    MarkdownView view;
    view.setImagesAsText(true);
    // Three kinds of source that must come out as written: an image in running text, raw HTML, and
    // image syntax inside a code fence.
    view.setMarkdown(QStringLiteral("انظر ![صورة](file:///etc/hostname) و<b>غامق</b>\n\n```\n![in](code)\n```"));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("![صورة](file:///etc/hostname)")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("<b>غامق</b>")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("![in](code)")));
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
    // Zero refusals means that the document did not even ask for a resource, unlike a view that
    // keeps its images and has their loading refused.
    EXPECT_EQ(view.sealedDocument()->refusedResources(), 0);
}

TEST(MarkdownMarksTest, TextCannotForgeAMarker) {
    std::unique_ptr<MarkdownView> view(lemmaView());
    // U+F8E0 and U+F8FF are private-use characters. Placed around a word in the source they mark
    // nothing and are dropped from the shown text; only the real brackets make a run.
    view->setMarkdown(QString(QChar(0xF8E0)) + QStringLiteral("زائف") + QChar(0xF8FF) + QStringLiteral(" ⟦حق⟧"));
    EXPECT_EQ(view->markedRuns(0), QStringList{QStringLiteral("حق")});
    EXPECT_EQ(view->toPlainText(), QStringLiteral("زائف حق"));
}

TEST(MarkdownMarksTest, AnUnselectableViewLetsThePointerThrough) {
    MarkdownView view;
    view.setSelectable(false);
    // Turning off text interaction alone would still leave the widget receiving the mouse; with
    // this attribute the events go to what lies beneath.
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view.textInteractionFlags(), Qt::NoTextInteraction);
}

TEST(MarkdownMarksTest, ATextIsTakenInOneEditWithItsMarksAndLineHeight) {
    // The document hears of the new text as a whole (its clearing, then the text), not once for
    // every run the parser hands over; marks and line height are on it when it does.
    std::unique_ptr<MarkdownView> view(lemmaView());
    view->setSoftBreaksAsLineBreaks(true);
    // Given before the text, since the height must already be on the blocks when the document
    // announces them.
    view->setFixedLineHeight(24);
    int changes = 0;
    bool formattedWhenAnnounced = true;
    QObject::connect(view->document(), &QTextDocument::contentsChange, [&](int, int, int added) {
        ++changes;
        // Clearing the document adds at most one position, so only the change that brings the real
        // text is checked for its line height.
        if (added > 1)
            formattedWhenAnnounced = formattedWhenAnnounced && view->document()->lastBlock().blockFormat().lineHeight() == 24;
    });
    QString text;
    // Each round has bold text, a mark and a soft break, which gives the parser many separate
    // runs; inserting them one by one would far exceed the two changes allowed.
    for (int i = 0; i < 12; ++i) text += QStringLiteral("فقرة **قوية** و⟦كَتَبَ⟧ هنا\nسطر ثان\n\n");
    view->setMarkdown(text);
    EXPECT_LE(changes, 2);
    EXPECT_TRUE(formattedWhenAnnounced);
    // One mark in each of the 12 paragraphs.
    EXPECT_EQ(view->markedRuns().size(), 12);
    EXPECT_GE(view->document()->blockCount(), 12);
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().lineHeight(), 24);
        // The type matters as much as the number: with a proportional type, 24 would mean 24
        // percent.
        EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    }
}
