// About names the works and data this build ships, each with its licence and link, and claims
// no source or feature the build does not have.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/about/about.screen.h"
#include "app/presentation/about/about_credits.h"
#include "app/presentation/about/controllers/about.controller.h"
#include "platform/registry/registry.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>
#include <tavrel/build_settings.h>

#include <QAccessible>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <QUrl>

using namespace app;
using testing_support::saveShot;

namespace {

class AboutCreditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Theme changes apply at once: no blend is left running after the test.
        transitionMs = AppTheme::instance().transitionMs;
        mode = AppTheme::instance().mode.peek();
        AppTheme::instance().transitionMs = 0;
        platform::Registry::instance().put<AboutController>(
            std::make_shared<AboutController>([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("1.0.0"); }));
        AppUtils::setExternalLauncher([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        AppUtils::setExternalLauncher({});
        AppTheme::instance().mode = mode;
        AppTheme::instance().transitionMs = transitionMs;
    }
    static QString shownText(const QWidget* w) {
        QStringList out;
        for (const QLabel* l : w->findChildren<QLabel*>()) out << l->text();
        return out.join(QLatin1Char('\n'));
    }
    QList<QUrl> opened;
    int transitionMs = 0;
    ThemeMode mode = ThemeMode::system;
};

}  // namespace

TEST_F(AboutCreditsTest, ClaimsNoSourceOrFeatureTheBuildLacks) {
    AboutScreen about;
    const QString text = shownText(&about);
    for (const char* absent : {"لسان العرب", "القاموس المحيط", "المرادفات", "الأضداد", "الذكاء الاصطناعي", "معجم معاني كلمات القرآن"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    for (const char* shipped : {"المفردات", "مختار الصحاح", "مقاييس اللغة"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shipped))) << shipped;
}

// Each source its terms oblige us to credit is listed with its licence and link, and a tap on
// its row opens the link.
TEST_F(AboutCreditsTest, CreditsEachShippedSourceWithItsLicenceAndLink) {
    struct Required {
        const char* id;
        const char* licence;
        const char* link;
    };
    const Required required[] = {
        {"Tanzil", "CC BY 3.0", "https://tanzil.net"},
        {"Corpus", "GNU GPL", "https://corpus.quran.com"},
        {"TextFabric", "CC BY 4.0", "https://github.com/q-ran/quran"},
        {"Qul", "مجانية", "https://qul.tarteel.ai"},
        {"OpenITI", "CC BY-NC-SA 4.0", "https://doi.org/10.5281/zenodo.3082463"},
        {"Kfgqpc", "دون بيع أو تعديل", "https://qurancomplex.gov.sa"},
        {"Ofl", "SIL OFL 1.1", "https://openfontlicense.org"},
        {"Timings", "Apache-2.0", "https://www.apache.org/licenses/LICENSE-2.0"},
    };
    AboutScreen about;
    about.resize(420, 900);
    about.show();
    QCoreApplication::processEvents();
    auto* scroll = about.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    for (const Required& r : required) {
        const QString id = QString::fromLatin1(r.id);
        auto* row = about.findChild<QWidget*>(QStringLiteral("credit") + id);
        ASSERT_TRUE(row) << r.id;
        const QString text = shownText(row);
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.licence))) << r.id;
        EXPECT_TRUE(text.contains(QString::fromLatin1(r.link))) << r.id;
        opened.clear();
        scroll->ensureWidgetVisible(row, 0, 0);
        QCoreApplication::processEvents();
        testing_support::userClick(row, QPoint(row->width() / 2, 8));
        ASSERT_EQ(opened.size(), 1) << r.id;
        EXPECT_EQ(opened.first(), QUrl(QString::fromLatin1(r.link))) << r.id;
    }
    // The lexicons' credit carries the attribution line their licence asks for.
    EXPECT_TRUE(shownText(about.findChild<QWidget*>(QStringLiteral("creditOpenITI")))
                    .contains(QStringLiteral("النص من مدونة OpenITI (المكتبة الشاملة / الجامع الكبير)")));
}

// The Latin names in the credits read as names in the right-to-left lines: no Arabic letter is
// glued to one, and no letter stands alone among them (a lone "و" beside a Latin name is drawn
// as a Latin "g"); the "@" of a package name stays at its start, left of its first letter.
TEST_F(AboutCreditsTest, LatinNamesKeepTheirShapeInTheLines) {
    static const QRegularExpression glued(QStringLiteral(
        R"re([\x{0621}-\x{064A}][A-Za-z]|[A-Za-z][\x{0621}-\x{064A}]|(?<![\x{0600}-\x{06FF}])[\x{0621}-\x{064A}](?![\x{0600}-\x{06FF}]))re"));
    for (const AboutCredit& c : aboutCredits())
        for (const QString& text : {c.title, c.covers, c.licence}) {
            EXPECT_FALSE(glued.match(text).hasMatch()) << text.toStdString();
            for (qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0; at = text.indexOf(QLatin1Char('@'), at + 1)) {
                QTextLayout layout(text, QApplication::font());
                QTextOption option;
                option.setTextDirection(Qt::RightToLeft);
                layout.setTextOption(option);
                layout.beginLayout();
                QTextLine line = layout.createLine();
                line.setLineWidth(4000);
                layout.endLayout();
                // The sign's left edge is left of its name's first letter, and touches it.
                const double sign = line.cursorToX(int(at)), letter = line.cursorToX(int(at + 1));
                EXPECT_LT(sign, letter) << text.toStdString();
                EXPECT_LT(letter - sign, 30) << text.toStdString();
            }
        }
}

// The social buttons are read by their names in Arabic letters, and like the credit rows they
// are reached by Tab and opened by Enter, the keypad's Enter or Space.
TEST_F(AboutCreditsTest, TheSocialButtonsAreNamedInArabicAndOpenedFromTheKeyboard) {
    const struct {
        const char* id;
        const char* spoken;
        const char* link;
        Qt::Key key;
    } socials[] = {
        {"X", "إكس", tavrel::build::kXProfile, Qt::Key_Return},
        {"YouTube", "يوتيوب", tavrel::build::kYoutubeChannel, Qt::Key_Space},
        {"Telegram", "تيليغرام", tavrel::build::kTelegramChannel, Qt::Key_Enter},
    };
    AboutScreen about;
    about.resize(420, 900);
    about.show();
    QApplication::setActiveWindow(&about);
    QCoreApplication::processEvents();
    for (const auto& s : socials) {
        auto* button = about.findChild<QWidget*>(QStringLiteral("social%1Button").arg(QString::fromLatin1(s.id)));
        ASSERT_TRUE(button) << s.id;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(iface) << s.id;
        EXPECT_EQ(iface->role(), QAccessible::Button) << s.id;
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(s.spoken)) << s.id;
        // Its tile is its face, not a control of its own.
        EXPECT_FALSE(about.findChild<QWidget*>(QStringLiteral("social%1").arg(QString::fromLatin1(s.id)))->testAttribute(Qt::WA_SetCursor));
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        for (int i = 0; i < 80 && QApplication::focusWidget() != button; ++i) testing_support::userKey(&about, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button) << s.id;
        opened.clear();
        testing_support::userKey(&about, s.key);
        ASSERT_EQ(opened.size(), 1) << s.id;
        EXPECT_EQ(opened.first(), QUrl(QString::fromLatin1(s.link))) << s.id;
    }
}

TEST_F(AboutCreditsTest, ScreenshotsInBothThemes) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        AboutScreen about;
        about.resize(560, 2600);
        about.show();
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("about-credits-%1.png").arg(mode == ThemeMode::dark ? "dark" : "light");
        EXPECT_TRUE(saveShot(about.grab(), name));
    }
}
