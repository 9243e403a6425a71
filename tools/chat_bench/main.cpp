// chat_bench: two figures of the assistant chat, each against a plain Qt reference of the same run.
//  1. One answer_delta while a 20 KB Markdown answer streams: the live view renders the whole
//     answer so far (with its cursor) and repaints. Reference: a bare QTextDocument given the same
//     text as Markdown and laid out at the same width.
//     Then a 1 MB answer in 500 deltas (Markdown, and one long word): its last 50 deltas
//     against its first 50.
//  2. Loading 50 stored conversations of 200 messages each from the key-value store into records,
//     sorted. Reference: QJsonDocument parsing the same stored text.
//   chat_bench [--runs N]

#include "app/data/repositories/agents.repository.h"
#include "app/data/services/agents.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "platform/registry/registry.h"
#include "tests/support/memory_storage.h"
#include "tools/bench/bench.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextDocument>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString markdownAnswer(int bytes) {
    const QString para = QStringLiteral(
        "## معنى الجذر\n\n**الرحمة** من الجذر `ر ح م`، وهي رقة القلب والعطف. قال تعالى: ﴿الرَّحْمَٰنِ الرَّحِيمِ﴾.\n\n"
        "- ورد الجذر في مواضع كثيرة.\n- ومن مشتقاته: رحيم، رحمن، مرحمة.\n\n> وَرَحْمَتِي وَسِعَتْ كُلَّ شَيْءٍ\n\n");
    QString out;
    while (out.toUtf8().size() < bytes) out += para;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication qapp(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();

    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    auto repository = std::make_shared<app::AgentsRepository>(nullptr, storage, app::BuildSettingsObject::local(1));
    auto service = std::make_shared<app::AgentsService>(repository);

    // 1. Streaming.
    {
        auto controller = std::make_shared<app::ChatController>(service);
        app::StreamingMessageView view(controller.get());
        view.setLayoutDirection(Qt::RightToLeft);
        view.resize(720, 600);
        view.show();
        const QString answer = markdownAnswer(20 * 1024);
        constexpr int kDelta = 80;
        QTextDocument plain;
        plain.setTextWidth(720);
        std::vector<double> deltaMs, plainMs;
        for (int r = 0; r < runs; ++r) {
            controller->streamingText = QString();
            for (qsizetype at = 0; at < answer.size(); at += kDelta) {
                const QString next = answer.left(at + kDelta);
                deltaMs.push_back(bench::msOf([&] {
                    controller->streamingText = next;
                    view.layout()->activate();
                    view.repaint();
                }));
                plainMs.push_back(bench::msOf([&] {
                    plain.setMarkdown(next + QStringLiteral(" ▍"), QTextDocument::MarkdownNoHTML);
                    plain.documentLayout()->documentSize();
                }));
            }
        }
        bench::reportRatio("answer_delta (20 KB)", deltaMs, "bare markdown doc", plainMs);
    }

    // 1b. A long answer: the last deltas of a 1 MB answer against its first ones. A live view
    // whose delta cost grows with the answer reports a large ratio; one that renders only the
    // delta's tail reports about 1.
    for (const bool oneWord : {false, true}) {
        auto controller = std::make_shared<app::ChatController>(service);
        app::StreamingMessageView view(controller.get());
        view.setLayoutDirection(Qt::RightToLeft);
        view.resize(720, 600);
        view.show();
        const QString answer = oneWord ? QString(QStringLiteral("ب")).repeated(1 << 20) : markdownAnswer(1 << 20);
        constexpr int kDeltas = 500;
        const qsizetype delta = answer.size() / kDeltas;
        std::vector<double> earlyMs, lateMs;
        for (int i = 1; i <= kDeltas; ++i) {
            const QString next = answer.left(i * delta);
            const double ms = bench::msOf([&] {
                controller->streamingText = next;
                view.layout()->activate();
                view.repaint();
            });
            if (i <= 50) earlyMs.push_back(ms);
            if (i > kDeltas - 50) lateMs.push_back(ms);
        }
        bench::reportRatio(oneWord ? "last 50 of 500 deltas, 1 MB, one word" : "last 50 of 500 deltas, 1 MB Markdown", lateMs,
                           "first 50 deltas", earlyMs);
    }

    // 2. Loading the stored conversations.
    {
        QList<app::AgentConversationPtr> list;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 50; ++i) {
            auto c = std::make_shared<app::AgentConversation>();
            c->id = QString::number(i);
            c->title = QStringLiteral("محادثة عن الجذور ") + QString::number(i);
            c->agentId = QStringLiteral("orchestrator");
            c->createdAt = c->updatedAt = now.addSecs(-i * 60);
            for (int m = 0; m < 200; ++m) {
                auto step = std::make_shared<app::AgentRunStep>();
                step->label = QStringLiteral("تشغيل وكيل التفسير");
                step->latencyMs = 1200;
                c->messages << app::AgentChatMessage::make(m % 2 ? app::AgentChatRole::assistant : app::AgentChatRole::user,
                                                           QStringLiteral("نص الرسالة رقم %1 عن معنى الرحمة في القرآن").arg(m),
                                                           m % 2 ? std::optional<QString>("tafsir") : std::nullopt, {}, false,
                                                           m % 2 ? QList<app::AgentRunStepPtr>{step} : QList<app::AgentRunStepPtr>{});
            }
            list << c;
        }
        const QString text = app::writeStoredConversations(list);
        storage->setString(app::kAgentConversationsKey, text);
        std::vector<double> loadMs, parseMs;
        for (int r = 0; r < runs; ++r) {
            int count = 0;
            loadMs.push_back(bench::msOf([&] { count = int(service->loadConversations().size()); }));
            parseMs.push_back(bench::msOf([&] { count += QJsonDocument::fromJson(text.toUtf8()).array().size(); }));
            if (count != 100) std::printf("unexpected count %d\n", count);
        }
        std::printf("stored text: %.1f MB\n", text.toUtf8().size() / 1e6);
        bench::reportRatio("load 50x200 messages", loadMs, "QJsonDocument parse", parseMs);
    }
    return 0;
}
