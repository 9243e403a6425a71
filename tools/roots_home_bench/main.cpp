// roots_home_bench: times the roots home of a signed-in learner with 1,642 progress entries (as
// many as the shipped seed has roots), over the shipped databases with the machine offline:
// from making the roots tab to the first paint of the whole home (tree, board and shortcuts),
// and the frames of the board carousel's slide on a narrow window. Each figure is set against a
// bare window of the same size measured in the same run.
//   roots_home_bench [--rounds N] [--width W] [--slides N]

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/screens/roots.screen.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/roots/widgets/home/home_shortcuts.widget.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>
#include <set>
#include <vector>

namespace {

// A signed-in learner without a service behind the session.
class BenchAuth final : public app::AuthService {
public:
    BenchAuth() : AuthService(nullptr) {}
    void onInit() override {}
};

// Notes when every watched kind of widget has painted once since it was armed.
class FirstPaints : public QObject {
public:
    QElapsedTimer clock;
    std::set<QString> waiting;
    QObject* target = nullptr;
    double last = 0;
    void arm(std::set<QString> kinds, QObject* only = nullptr) {
        waiting = std::move(kinds);
        target = only;
        last = 0;
        clock.start();
    }
    bool done() const { return waiting.empty(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !waiting.empty()) {
            const QString kind = target ? (o == target ? QStringLiteral("target") : QString()) : QString::fromLatin1(o->metaObject()->className());
            if (waiting.erase(kind)) last = double(clock.nsecsElapsed()) / 1e6;
        }
        return false;
    }
};

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xEA, 0xF3, 0xFF));
    }
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QList<app::ProgressLevel> progressOf(int n) {
    const QString letters = QString::fromUtf8("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");
    QList<app::ProgressLevel> out;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < n; ++i) {
        app::ProgressLevel p;
        p.root = QString(letters[i % 28]) + letters[(i / 28) % 28] + letters[(i / 784 + i) % 28];
        const double levels[] = {1, 2, 3, 4, 0.5};
        p.level = levels[i % 5];
        p.updatedAt = now.addSecs(-3600LL * (i % 200));
        out << p;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 10, width = 390, slides = 12, entries = 1642;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--rounds") rounds = args[++i].toInt();
        else if (args[i] == "--width") width = args[++i].toInt();
        else if (args[i] == "--slides") slides = args[++i].toInt();
        else if (args[i] == "--entries") entries = args[++i].toInt();
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().transitionMs = 0;
    app::AppTheme::instance().install();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    auto& registry = platform::Registry::instance();
    registry.put<app::RootsController>(setup.controller);
    setup.controller->homeReadyFallback = true;  // as after the grace period
    registry.put<app::StorageProvider>(setup.storage);
    auto* auth = registry.put<app::AuthService>(std::make_shared<BenchAuth>());
    app::User user;
    user.id = 7;
    auth->user = user;
    auth->isLoggedIn = true;
    auth->authStateChecked = true;  // nothing left to restore
    // Nothing listens there: the learning service answers from what it holds.
    auto learningHttp = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(9), setup.storage.get());
    auto* learning = registry.put(std::make_shared<app::LearningService>(
        std::make_shared<app::LearningRepository>(std::static_pointer_cast<app::HttpHelper>(learningHttp))));
    learning->history = QList<app::ProgressHistoryItem>{};
    learning->progress = progressOf(entries);
    setup.storage->setInt(QStringLiteral("membership_stars_7"), 23);

    FirstPaints paints;
    qapp.installEventFilter(&paints);
    const std::set<QString> kinds{"app::RootsTree", "app::VelvetMembershipCard", "app::ProgressCard", "app::HomeShortcutColumns"};

    // From making the roots tab to the whole home painted, and a bare window made and painted.
    std::vector<double> open, bare;
    for (int r = 0; r < rounds + 1; ++r) {
        {
            auto* w = new BareWindow;
            paints.arm({"target"}, w);
            w->resize(width, 900);
            w->show();
            for (int i = 0; i < 200 && !paints.done(); ++i) QCoreApplication::processEvents();
            if (r > 0) bare.push_back(paints.last);
            delete w;
        }
        // Narrow, the progress card waits on the carousel's second page.
        std::set<QString> wanted = kinds;
        if (width < 720) wanted.erase("app::ProgressCard");
        paints.arm(wanted);
        auto* screen = new app::RootsScreen;
        screen->resize(width, 900);
        screen->show();
        for (int i = 0; i < 400 && !paints.done(); ++i) QCoreApplication::processEvents();
        if (!paints.done()) {
            std::fprintf(stderr, "round %d: the home did not paint", r);
            for (const QString& k : paints.waiting) std::fprintf(stderr, " %s", qPrintable(k));
            std::fprintf(stderr, "\n");
        }
        else if (r > 0) open.push_back(paints.last);  // the first round warms the caches
        delete screen;
        settle();
    }

    // The carousel's slide, one frame per 16 ms of a virtual clock: each frame the window region
    // of the board repainted, against the same region of a bare window.
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    std::vector<double> frames, bareFrames;
    auto* screen = new app::RootsScreen;
    screen->resize(std::min(width, 700), 900);
    screen->show();
    settle();
    app::HomeBoardCarousel* carousel = screen->home()->carousel();
    if (!carousel) {
        std::fprintf(stderr, "no carousel at width %d\n", std::min(width, 700));
        return 1;
    }
    auto* view = static_cast<platform::PageView*>(carousel->pages());
    const QRect region(carousel->mapTo(screen->window(), QPoint(0, 0)), carousel->size());
    auto* ref = new BareWindow;
    ref->resize(screen->size());
    ref->show();
    settle();
    for (int s = 0; s < slides; ++s) {
        view->animateToPage(view->currentPage() + 1);
        for (int f = 0; f < 60 && (view->scrolling() || f == 0); ++f) {
            clock.advance(platform::Ticker::kFrameMs);
            // A frame as the app draws one: what the tick marked dirty, and the board's region.
            frames.push_back(bench::msOf([&] {
                screen->window()->update(region);
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(screen->window(), QEvent::UpdateRequest);
            }));
            bareFrames.push_back(bench::msOf([&] {
                ref->update(region);
                QCoreApplication::sendPostedEvents(ref, QEvent::UpdateRequest);
            }));
        }
        clock.advance(200);
        settle();
    }
    delete ref;
    delete screen;

    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    std::printf("roots home, %d progress entries, width %d, %d rounds; carousel %d slides (%zu frames)\n", entries, width, rounds,
                slides, frames.size());
    std::printf("%-34s median %8.2f ms   worst %8.2f ms\n", "open to the whole home painted", bench::median(open), worst(open));
    std::printf("%-34s median %8.2f ms   worst %8.2f ms\n", "bare window to its first paint", bench::median(bare), worst(bare));
    std::printf("%-34s median %8.2f ms   worst %8.2f ms\n", "carousel slide frame", bench::median(frames), worst(frames));
    std::printf("%-34s median %8.2f ms   worst %8.2f ms\n", "bare window, same region", bench::median(bareFrames), worst(bareFrames));
    bench::reportRatio("open", open, "bare window", bare);
    bench::reportRatio("slide frame", frames, "bare frame", bareFrames);
    return 0;
}
