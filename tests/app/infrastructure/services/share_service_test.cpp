// Sharing a text: through the registered share service, or onto the clipboard without one.

#include "app/infrastructure/services/share.service.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Records the texts it is given and answers with the string set at construction, so a test can see
// that the caller hands the answer on unchanged.
class AnsweringShare final : public ShareService {
public:
    explicit AnsweringShare(QString answer) : answer_(std::move(answer)) {}
    QCoro::Task<QString> shareText(QString text) override {
        shared << text;
        co_return answer_;
    }
    QStringList shared;

private:
    QString answer_;
};

class ShareText : public ::testing::Test {
protected:
    // A known text on the clipboard lets a test tell an untouched clipboard from a written one.
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    // The registry is shared by the whole process, so a service left behind by a failed test would
    // reach the next one.
    void TearDown() override { platform::Registry::instance().remove<ShareService>({}, true); }
};

}  // namespace

TEST_F(ShareText, WithoutAShareServiceTheTextGoesToTheClipboard) {
    EXPECT_EQ(testing_support::runTask(shareTextOrCopy(QStringLiteral("الآية"))), QStringLiteral("clipboard"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("الآية"));
}

TEST_F(ShareText, TheRegisteredServiceSharesAndSaysHow) {
    // The second round answers with a null string: it too must be passed on, without falling back
    // to the clipboard.
    for (const QString answer : {QStringLiteral("sheet"), QString()}) {
        auto* share = platform::Registry::instance().put<ShareService>(std::make_shared<AnsweringShare>(answer));
        EXPECT_EQ(testing_support::runTask(shareTextOrCopy(QStringLiteral("الجذر"))), answer);
        // The registry hands back the interface, so the pointer is cast down to reach the recorded
        // texts.
        EXPECT_EQ(static_cast<AnsweringShare*>(share)->shared, QStringList{QStringLiteral("الجذر")});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        platform::Registry::instance().remove<ShareService>({}, true);
    }
}
