// The stack card's pure parts (tags, inflection, the difference meaning with its escapes and
// lemma marks) and its rendering: lemma words bold in the primary colour, HTML and images shown as
// text with nothing loaded, the inflection hidden on request, and the domain card's two labels.
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/learning_journey/widgets/root_name_card.h"
#include "tests/support/user_input.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The root itself is fixed, since the cases vary just the texts around it. What is left out stays
// empty, and an absent difference is nullopt, which is not the same as a blank one.
RootSearchResult rootWith(QString lisan, QStringList meanings = {}, QList<MorphologicalForm> forms = {},
                          std::optional<QString> difference = {}) {
    RootSearchResult r;
    r.root = QStringLiteral("كتب");
    r.lisan = std::move(lisan);
    r.semanticMeanings = std::move(meanings);
    r.formList = std::move(forms);
    r.semanticDifference = std::move(difference);
    return r;
}

DifferenceItem item(QString word, QString difference) {
    DifferenceItem i;
    i.word = std::move(word);
    i.difference = std::move(difference);
    return i;
}

}  // namespace

TEST(JourneyStackCardTest, TagsDropDuplicatesAndBlanksAndStopAtEight) {
    // Nine different meanings, one more than the limit, so the ninth is dropped.
    RootSearchResult r = rootWith({}, {"١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"});
    EXPECT_EQ(journeyTagLabels(r).size(), 8);
    // The third entry equals the first exactly and goes, and the entry of two spaces trims to
    // nothing and goes. The second differs from the first by its outer spaces, so it survives the
    // duplicate check and is trimmed afterwards, leaving three labels.
    r.semanticMeanings = {"كتابة", " كتابة ", "كتابة", "  ", "خط"};
    // Spaces make a different meaning before trimming: two chips of one text.
    EXPECT_EQ(journeyTagLabels(r), (QStringList{"كتابة", "كتابة", "خط"}));
}

TEST(JourneyStackCardTest, InflectionHeadingAndBody) {
    // Seven forms with counts 1 to 7, one more than the body lists.
    QList<MorphologicalForm> seven;
    for (int i = 1; i <= 7; ++i) seven.append({QStringLiteral("ف%1").arg(i), i});
    // With forms, the heading takes the first one and the body lists six with their counts.
    // Without forms, the body is the trimmed difference, and a blank difference gives the fallback
    // sentence. The last row has a form of two spaces: the heading leaves it out, but the body
    // keeps it, so two spaces and " (3)" make three spaces before the bracket.
    const struct {
        RootSearchResult root;
        const char* heading;
        const char* body;
    } cases[] = {
        {rootWith({}, {}, seven), "التصريف ف1", "ف1 (1)، ف2 (2)، ف3 (3)، ف4 (4)، ف5 (5)، ف6 (6)"},
        {rootWith({}, {}, {}, QStringLiteral("  فرق  ")), "التصريف", "فرق"},
        {rootWith({}, {}, {}, QStringLiteral("   ")), "التصريف", "لا توجد معلومات تصريف إضافية."},
        {rootWith({}, {}, {{QStringLiteral("  "), 3}}), "التصريف", "   (3)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(journeyInflectionHeading(c.root), QString::fromUtf8(c.heading));
        EXPECT_EQ(journeyInflectionBody(c.root), QString::fromUtf8(c.body));
    }
}

TEST(JourneyStackCardTest, DifferenceMeaningEscapesAndMarks) {
    // A word already in lemma marks isn't marked twice, and the dash appears only between a word
    // and a difference that are both there. In the second row a blank line parts the meaning from
    // the items, and the blank item still takes its own empty line, which makes three line breaks
    // in a row. In the fourth row the backslash is doubled once: escaping it after the other
    // characters would double the backslashes just added for them.
    const struct {
        const char* lisan;
        QList<DifferenceItem> items;
        const char* expected;
    } cases[] = {
        {"", {item("⟦نور⟧", "ضوء * ساطع")}, "⟦نور⟧ — ضوء \\* ساطع"},
        {"المعنى", {item("  ", " "), item("ضياء", "")}, "المعنى\n\n\n⟦ضياء⟧"},
        {"", {item("", "ضياء")}, "ضياء"},
        {"", {item("", "a\\b_[c]*")}, "a\\\\b\\_\\[c\\]\\*"},
        {"أصل", {}, "أصل"},
        {"", {item("ضياء", "")}, "⟦ضياء⟧"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(differenceCoreMeaningMarkdown(rootWith(QString::fromUtf8(c.lisan)), c.items), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(JourneyStackCardTest, LemmaWordsAreBoldInThePrimaryColour) {
    // The third value asks for the inflection to be hidden, which the last check relies on. One
    // lemma stands in the root's own meaning and one in the difference item, so both sources are
    // covered.
    JourneyStackCard card({rootWith(QStringLiteral("أصل ⟦مثل⟧"), {}), std::nullopt, true,
                           QList<DifferenceItem>{item("⟦نور⟧", "ضوء * ساطع")}});
    auto* view = qobject_cast<MeaningMarkdownView*>(card.meaningView());
    ASSERT_TRUE(view);
    // The runs come in reading order: the root's meaning first, then the items.
    EXPECT_EQ(view->lemmaRuns(), (QStringList{"مثل", "نور"}));
    const QString plain = view->toPlainText();
    // The star was escaped on its way into the markdown, so it comes back as a plain star and
    // starts no emphasis. The lemma brackets are gone from the shown text.
    EXPECT_TRUE(plain.contains(QStringLiteral("نور — ضوء * ساطع"))) << plain.toStdString();
    QTextCursor c(view->document());
    // A cursor reports the format of the character before it. One step past the start of the word
    // therefore reads its first letter; without the step it would read whatever precedes the word.
    c.setPosition(int(plain.indexOf(QStringLiteral("نور"))) + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), 700);
    // Compared with the theme that applies to this view, so the check holds in light and in dark.
    EXPECT_EQ(c.charFormat().foreground().color(), AppTheme::of(view).colorScheme.primary);
    // The inflection is hidden on request.
    EXPECT_FALSE(card.findChild<QLabel*>("stackCardInflectionHeading"));
}

TEST(JourneyStackCardTest, HtmlAndImagesInAMeaningStayTextAndLoadNothing) {
    // Three kinds of markup in one meaning: a bold tag, an image tag with a local file and a
    // markdown image with a web address.
    JourneyStackCard card({rootWith(QStringLiteral("<b>غامق</b> <img src=\"file:///etc/hostname\">\n![صورة](https://x.example/a.png)")),
                           std::nullopt, false, std::nullopt});
    auto* view = qobject_cast<MeaningMarkdownView*>(card.meaningView());
    ASSERT_TRUE(view);
    card.resize(500, 600);
    // Grabbing forces a real layout and paint. Without it a zero count of refused resources would
    // prove little, since nothing would have needed an image yet.
    card.grab();
    const QString plain = view->toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("<b>غامق</b>")));
    EXPECT_TRUE(plain.contains(QStringLiteral("![صورة](https://x.example/a.png)")));
    // Zero refusals is stronger than a refused load: the document never asked for a resource,
    // because the markup stayed text.
    EXPECT_EQ(view->sealedDocument()->refusedResources(), 0);
    EXPECT_TRUE(card.findChild<QLabel*>("stackCardInflectionHeading"));
}

TEST(JourneyStackCardTest, ABlankMeaningShowsTheFallbackLine) {
    // A meaning of spaces counts as missing, and the card then holds a plain label in place of the
    // markdown view. The cast below fails if the markdown view is used after all.
    JourneyStackCard card({rootWith(QStringLiteral("   ")), std::nullopt, true, std::nullopt});
    auto* label = qobject_cast<QLabel*>(card.meaningView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("لا يوجد شرح متاح لهذا الجذر حالياً."));
    EXPECT_EQ(card.findChild<QLabel*>("stackCardCount")->text(), QStringLiteral("0 تكرارًا"));
}

TEST(MeaningPrefixTest, WholeBlocksUpToTheBudget) {
    const QString three = QStringLiteral("أول فقرة\nبسطرين\n\nثانية\n\n- بند\n- بند");
    const QString fenced = QStringLiteral("مقدمة\n\n```\nسطر\n\nسطر\n```\n\nخاتمة");
    // The first block of the first text ends at 15 characters and the second at 22. A budget of 16
    // is therefore not met by the first block and takes the second too, while 23 is met by neither
    // and returns the whole text. In the fenced text "مقدمة" is exactly 5 long, so reaching the
    // budget is enough. With 8, the blank line inside the fence comes after the budget but doesn't
    // count as a break, so the text runs to the closing fence.
    const struct {
        QString text;
        qsizetype budget;
        QString prefix;
    } cases[] = {
        {three, 1000, three},                                              // short: all of it
        {three, 3, QStringLiteral("أول فقرة\nبسطرين")},                     // the first block, whole
        {three, 16, QStringLiteral("أول فقرة\nبسطرين\n\nثانية")},           // blocks until the budget is reached
        {three, 23, three},                                                // no block ends after the budget
        {fenced, 5, QStringLiteral("مقدمة")},                              // cut before a fence
        {fenced, 8, QStringLiteral("مقدمة\n\n```\nسطر\n\nسطر\n```")},      // never inside one
        {QStringLiteral("انظر [هنا][1]\n\nثانية\n\n[1]: https://x.example"), 5,
         QStringLiteral("انظر [هنا][1]\n\nثانية\n\n[1]: https://x.example")},  // a reference below: all
        {QString(QStringLiteral("كلمة ")).repeated(50), 10, QString(QStringLiteral("كلمة ")).repeated(50)},
    };
    for (const auto& c : cases) EXPECT_EQ(meaningMarkdownPrefix(c.text, c.budget), c.prefix) << c.budget;
}

TEST(MeaningPrefixTest, APreviewLaysOutTheStartOfALongMeaningAndStillKnowsItOverflows) {
    AppTheme::instance().install();
    QString longText;
    // Sixty paragraphs are far more than a height of 360 can show, so the preview must both cut
    // the text and report the overflow.
    for (int i = 0; i < 60; ++i) longText += QStringLiteral("فقرة **طويلة** من المعنى تمتد على سطر أو سطرين في البطاقة.\n\n");
    MeaningPreview::Options o;
    o.text = longText;
    o.sourceLabel = QStringLiteral("مقاييس اللغة");
    o.onOpen = [] {};
    MeaningPreview preview(o);
    preview.setLayoutDirection(Qt::RightToLeft);
    preview.resize(480, 360);
    preview.show();
    // Showing only queues the layout work. The events have to run before the overflow, the bar and
    // the chosen text can be read.
    QApplication::processEvents();
    EXPECT_TRUE(preview.isOverflowing());
    EXPECT_TRUE(preview.readOnBar()->isVisible());
    // The view holds less than half of the text, yet the preview still counts as overflowing: what
    // was cut off has to be included in that answer. The next check makes sure the cut is a true
    // prefix of the source.
    EXPECT_LT(preview.textView()->meaning().size(), longText.size() / 2);
    EXPECT_TRUE(longText.startsWith(preview.textView()->meaning()));
    // Measured before it took its width, the text still starts at the right edge.
    const QImage shot = preview.textView()->grab().toImage();
    // Looks for a pixel that isn't fully transparent in the top 30 rows of the rightmost quarter.
    // Text laid out from the wrong edge or for another width could leave that corner empty. Both
    // loops stop at the first hit.
    bool ink = false;
    for (int y = 0; y < 30 && !ink; ++y)
        for (int x = shot.width() * 3 / 4; x < shot.width() && !ink; ++x) ink = qAlpha(shot.pixel(x, y)) > 0;
    EXPECT_TRUE(ink);
    // A taller area takes more of the text; one that holds it all shows it all, without the bar.
    QString shortText;
    for (int i = 0; i < 12; ++i) shortText += QStringLiteral("فقرة **قصيرة** من المعنى.\n\n");
    o.text = shortText;
    MeaningPreview tall(o);
    // With 1400 of height for twelve short paragraphs no cut is needed, so the meaning must equal
    // the source down to its trailing blank lines.
    tall.resize(480, 1400);
    tall.show();
    QApplication::processEvents();
    EXPECT_FALSE(tall.isOverflowing());
    EXPECT_FALSE(tall.readOnBar()->isVisible());
    EXPECT_EQ(tall.textView()->meaning(), shortText);
}

// The preview that opens the reading view is one button for a screen reader, named by the
// meaning and its source and described by the meaning's plain text; Tab reaches it and Enter,
// the keypad's Enter or Space opens it; a pending preview takes no focus.
TEST(MeaningPrefixTest, APreviewThatOpensIsReadAsAButtonAndOpenedFromTheKeyboard) {
    AppTheme::instance().install();
    int opened = 0;
    MeaningPreview::Options o;
    o.text = QStringLiteral("فقرة **قصيرة** من المعنى.");
    o.sourceLabel = QStringLiteral("مقاييس اللغة");
    // Counts the openings, so that the loop below can tell one opening per key from none or two.
    o.onOpen = [&] { ++opened; };
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    // Gives the keyboard focus a known place to start from, ahead of the preview in the column.
    auto* before = new QPushButton(QStringLiteral("قبل"));
    col->addWidget(before);
    auto* preview = new MeaningPreview(o);
    col->addWidget(preview, 1);
    // Set between the two constructions: the same options first make a preview that opens, then
    // one that is still pending and must refuse the focus.
    o.pending = true;
    auto* pending = new MeaningPreview(o);
    col->addWidget(pending, 1);
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(480, 600);
    host.show();
    // Qt reports a focus widget only for the active window, so without this the focus checks below
    // would see null.
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
    EXPECT_EQ(pending->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(preview);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("المعنى، مقاييس اللغة"));
    // The bold marks are gone: a screen reader gets the plain text, not the markdown source.
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("فقرة قصيرة من المعنى."));
    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Each key starts again from the button, so the preview is reached by Tab every time. Up
        // to four steps are allowed, which leaves room for other stops on the way without looping
        // forever.
        before->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 4 && QApplication::focusWidget() != preview; ++i) testing_support::userKey(&host, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), preview) << key;
        testing_support::userKey(&host, key);
        EXPECT_EQ(opened, ++expected) << key;
    }
}

TEST(JourneyStackCardTest, TheDomainCardNamesLiteralAndFigurativeMeanings) {
    // No type and the plain difference type share the common label and have no info button. The
    // other four types name the figurative meaning and have one, so the label and the button
    // change together.
    const struct {
        std::optional<DifferenceType> type;
        const char* label;
        bool info;
    } cases[] = {
        {std::nullopt, "المعنى المشترك", false},         {DifferenceType::diff, "المعنى المشترك", false},
        {DifferenceType::takleb, "المعنى المجازي المشترك", true}, {DifferenceType::fasel, "المعنى المجازي المشترك", true},
        {DifferenceType::tanawuFa, "المعنى المجازي المشترك", true}, {DifferenceType::tanawuAin, "المعنى المجازي المشترك", true},
    };
    for (const auto& c : cases) {
        // The name and the colour are the same in each row, so a different label can only come
        // from the type.
        DifferenceDomainCard card(QStringLiteral("النور"), QColor(0xFF8D28), c.type);
        EXPECT_EQ(card.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(card.infoButton() != nullptr, c.info);
    }
}
