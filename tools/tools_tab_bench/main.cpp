// Times the tools tab: its first show (the page made, laid out and painted once, gateway and
// board), a switch between built sections on the board (the stack shows another child and the
// window paints one frame into its backing store; all switches, then the switches into each
// section), and the games hub's star field painted from its seed at 1920 x 1080, each against a
// plain reference of the same run (a page of four labels; a filled rectangle; the window's frame
// painted again without a switch).
//
//   tools_tab_bench [--runs N] [--render-again]
//
// --render-again renders the whole window once more after each switch's frame, as this bench
// once measured it (a second paint that no frame on screen makes).

#include "app/data/services/auth.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "app/presentation/games/games.tab.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class BenchAuth final : public app::AuthService {
public:
    BenchAuth() : app::AuthService(nullptr) {}
    void onInit() override {}
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// One frame of the window: what the change posted, then the paint of the backing store.
void frame(QWidget* window) {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 15;
    bool renderAgain = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--render-again")) renderAgain = true;
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;
    auto& r = platform::Registry::instance();
    auto auth = std::make_shared<BenchAuth>();
    r.put<app::AuthService>(std::static_pointer_cast<app::AuthService>(auth));
    auto tools = std::make_shared<app::ToolsController>(nullptr, std::static_pointer_cast<app::AuthService>(auth));
    r.put(tools);
    QImage target(1280, 860, QImage::Format_ARGB32_Premultiplied);

    // The reference page: four labels, made, shown and painted.
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QWidget page;
        auto* v = new QVBoxLayout(&page);
        for (int k = 0; k < 4; ++k) v->addWidget(new QLabel(app::toolsSectionStyle(app::kBoardOrder[size_t(k)]).title));
        page.resize(1280, 860);
        page.show();
        settle();
        QPainter p(&target);
        page.render(&p);
        p.end();
        plain.push_back(msSince(t));
    }
    // The first show: the gateway (signed out), then the board (signed in, its first section built).
    for (bool signedIn : {false, true}) {
        auth->isLoggedIn = signedIn;
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            tools->currentSection = app::ToolsSection::progress;
            QElapsedTimer t;
            t.start();
            auto* screen = new app::ToolsScreen;
            screen->resize(1280, 860);
            screen->show();
            settle();
            QPainter p(&target);
            screen->render(&p);
            p.end();
            ms.push_back(msSince(t));
            delete screen;
            settle();
        }
        bench::reportRatio(signedIn ? "first show, board at 1280 (progress built)" : "first show, gateway at 1280", ms, "four labels", plain);
    }
    // Switching between built sections on the board.
    {
        auth->isLoggedIn = true;
        auto* screen = new app::ToolsScreen;
        screen->resize(1280, 860);
        screen->show();
        settle();
        for (app::ToolsSection s : app::kBoardOrder) {
            tools->openSection(s);
            settle();
        }
        std::vector<double> ms, reference;
        std::array<std::vector<double>, app::kBoardOrder.size()> into;
        for (int i = 0; i < runs * 4; ++i) {
            const app::ToolsSection next = app::boardStep(tools->currentSection.peek(), 1);
            QElapsedTimer t;
            t.start();
            tools->openSection(next);
            frame(screen);
            if (renderAgain) {
                QPainter p(&target);
                screen->render(&p);
            }
            ms.push_back(msSince(t));
            into[size_t(app::boardIndexOf(next))].push_back(ms.back());
            settle();  // the turn ends, as between two frames
        }
        // The reference: the same window painted again without a switch.
        for (int i = 0; i < runs * 4; ++i) {
            QElapsedTimer t;
            t.start();
            screen->update();
            frame(screen);
            if (renderAgain) {
                QPainter p(&target);
                screen->render(&p);
            }
            reference.push_back(msSince(t));
            settle();
        }
        bench::reportRatio("section switch on the board (built sections)", ms, "repaint only", reference);
        for (app::ToolsSection s : app::kBoardOrder) {
            static const char* const names[] = {"progress", "learning", "challenges", "muslim tools"};
            const QByteArray name = QByteArray("section switch to ") + names[app::boardIndexOf(s)];
            bench::reportRatio(name.constData(), into[size_t(app::boardIndexOf(s))], "repaint only", reference);
        }
        delete screen;
        settle();
    }
    // The star field from its seed at 1920 x 1080, against a filled rectangle of that size.
    {
        QImage sky(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> ms, reference;
        for (int i = 0; i < runs * 4; ++i) {
            QElapsedTimer t;
            t.start();
            QPainter p(&sky);
            app::StarfieldPainter::paint(p, QSizeF(1920, 1080));
            p.end();
            ms.push_back(msSince(t));
            QElapsedTimer u;
            u.start();
            QPainter q(&sky);
            q.fillRect(sky.rect(), Qt::black);
            q.end();
            reference.push_back(msSince(u));
        }
        std::printf("stars at 1920 x 1080: %d\n", app::StarfieldPainter::starsFor(QSizeF(1920, 1080)));
        bench::reportRatio("star field paint at 1920 x 1080", ms, "filled rectangle", reference);
    }
    platform::Registry::instance().reset();
    return 0;
}
