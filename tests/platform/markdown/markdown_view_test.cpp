// The Markdown view keeps to itself: raw HTML stays text, images and other resources resolve to
// nothing (no file read, no request), links are not followed, and the text sizes itself.
#include "platform/markdown/markdown.view.h"
#include "tests/support/fake_service.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::MarkdownView;
using testing_support::FakeService;

namespace {

// Counts the pieces of text that carry an image format, whether or not an image could be loaded
// for them.
int imageFragments(const QTextDocument* doc) {
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) n += it.fragment().charFormat().isImageFormat();
    return n;
}

}  // namespace

TEST(MarkdownViewTest, RawHtmlAndImagesReachNeitherFilesNorTheNetwork) {
    // No handler is registered; the service is there to record any request that arrives.
    FakeService service;
    const QString remote = service.url("/pic.png").toString();
    MarkdownView view;
    view.resize(320, 10);
    view.setMarkdown(QStringLiteral("<img src=\"file:///etc/hostname\">\n\n![a](") + remote +
                     QStringLiteral(")\n\n![b](file:///etc/hostname)\n\n**كتب**"));
    view.show();
    QApplication::processEvents();
    // Time for layout and for a request, if one were made, to reach the service before the list is
    // checked.
    QTest::qWait(200);
    QApplication::processEvents();
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("<img src=")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("كتب")));
    EXPECT_EQ(imageFragments(view.document()), 2);  // the Markdown images, drawn as nothing
    // The document did ask for the images and was turned down, so the empty request list is the
    // result of a refusal and not of an image nobody needed.
    EXPECT_GT(view.sealedDocument()->refusedResources(), 0);
    // Asking the document directly for a file that exists on many Linux systems gives an invalid
    // value too.
    EXPECT_FALSE(view.sealedDocument()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
    EXPECT_TRUE(service.requests().isEmpty());
    (void)view.grab();
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST(MarkdownViewTest, ReadOnlySelectableAndLinksNotFollowed) {
    MarkdownView view;
    view.setMarkdown(QStringLiteral("[موقع](https://example.org) نص"));
    EXPECT_TRUE(view.isReadOnly());
    const auto flags = view.textInteractionFlags();
    // Selection stays possible by mouse and keyboard while both ways of reaching a link are off,
    // so each flag is tested by itself.
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
    EXPECT_TRUE(flags & Qt::TextSelectableByKeyboard);
    EXPECT_FALSE(flags & Qt::LinksAccessibleByMouse);
    EXPECT_FALSE(flags & Qt::LinksAccessibleByKeyboard);
    EXPECT_FALSE(flags & Qt::TextEditable);
}

TEST(MarkdownViewTest, HeightFollowsTheWidth) {
    MarkdownView view;
    view.setMarkdown(QString(QStringLiteral("كلمة ")).repeated(80));
    // The same 80 words need more lines at 120 pixels than at 600. The view has not been shown, so
    // the height must come from the width passed in.
    const int narrow = view.heightForWidth(120);
    const int wide = view.heightForWidth(600);
    EXPECT_GT(narrow, wide);
    EXPECT_GT(wide, 0);
    // A larger line height at the same width must raise the result, so a height worked out earlier
    // may not be reused.
    view.setLineHeight(1.6);
    EXPECT_GT(view.heightForWidth(600), wide);
}

TEST(MarkdownViewTest, AHintBeforeAnyLayoutTakesTheWidthTheParentLeaves) {
    // Laid out once, at the width it is then given, instead of first at a guess.
    QWidget parent;
    parent.resize(500, 400);
    auto* column = new QVBoxLayout(&parent);
    // The margins leave 500 - 18 - 22 = 460 pixels, the width expected in all three checks below.
    column->setContentsMargins(18, 0, 22, 0);
    auto* view = new MarkdownView;
    view->setMarkdown(QString(QStringLiteral("كلمة ")).repeated(200));
    column->addWidget(view);
    // Asked before the parent is shown, when the view has no width of its own and must work it out
    // from the parent and its margins.
    EXPECT_EQ(view->sizeHint().width(), 460);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(view->width(), 460);
    // The document's own width agrees with the hint, so the text stands laid out at the width the
    // view was given.
    EXPECT_EQ(view->sealedDocument()->textWidth(), 460);
    // With no sized ancestor: a reading width.
    MarkdownView alone;
    alone.setMarkdown(QStringLiteral("نص"));
    EXPECT_EQ(alone.sizeHint().width(), 320);
}
