// The live answer renders each delta without rendering the whole answer again: what is
// rendered at a delta stays as small as the unfinished tail, however long the answer grows,
// and the pieces together still read as the answer's Markdown.

#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "platform/markdown/markdown.view.h"
#include "tests/app/presentation/chat/chat_fixture.h"

#include <QLayout>
#include <QVBoxLayout>

using namespace chat_testing;

namespace {

// The view's rendered text: the settled pieces, then the tail.
QString renderedText(app::StreamingMessageView& view) {
    QString out;
    for (int i = 0; i < view.settledColumn()->count(); ++i)
        if (auto* md = qobject_cast<platform::MarkdownView*>(view.settledColumn()->itemAt(i)->widget()))
            out += md->toPlainText() + u'\n';
    return out + view.answer()->toPlainText();
}

int settledCount(app::StreamingMessageView& view) { return view.settledColumn()->count(); }

}  // namespace

TEST_F(ChatTest, EachDeltaRendersOnlyTheUnfinishedTail) {
    auto controller = std::make_shared<app::ChatController>(agents);
    app::StreamingMessageView view(controller.get());
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(720, 600);
    view.show();
    const QString paragraph = QStringLiteral("**الرحمة** من الجذر `ر ح م`، وهي رقة القلب والعطف.\n\n");
    const QString code = QStringLiteral("```\nسطر من الشفرة\n") + QStringLiteral("سطر آخر من الشفرة\n").repeated(400) +
                         QStringLiteral("```\n\n");
    const QString longWord = QString(QStringLiteral("ب")).repeated(20000);
    const struct {
        const char* name;
        QString answer;
        int delta;
    } cases[] = {
        {"paragraphs", paragraph.repeated(2000), 4096},
        {"a long fenced block", paragraph + code + paragraph, 97},
        {"one long word", longWord, 4096},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        controller->streamingText = QString();
        qsizetype largestTail = 0;
        for (qsizetype at = 0; at < tc.answer.size(); at += tc.delta) {
            controller->streamingText = tc.answer.left(at + tc.delta);
            largestTail = std::max(largestTail, view.answer()->markdownSource().size());
        }
        // Bounded by the tail's limit and one delta, not by the answer.
        EXPECT_LT(largestTail, 2048 + tc.delta + 64);
        EXPECT_GT(settledCount(view), 1);
        const QString shown = renderedText(view);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("▍")));
        // Nothing is lost or shown as raw markup.
        EXPECT_FALSE(shown.contains(QStringLiteral("```")));
        EXPECT_FALSE(shown.contains(QStringLiteral("**")));
        QString plain = tc.answer;
        plain.remove(QStringLiteral("**")).remove(u'`');
        const QString letters = QString(plain).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_EQ(QString(shown).remove(u'▍').remove(QRegularExpression(QStringLiteral("\\s"))), letters);
    }
    // A new answer starts from nothing.
    controller->streamingText = QStringLiteral("جديد");
    EXPECT_EQ(settledCount(view), 0);
    EXPECT_EQ(view.answer()->toPlainText(), QStringLiteral("جديد ▍"));
}
