// tours_bench: the time from a tour's help entry to its first highlight painted, on the tools
// screen (its board at 1280 wide over the shipped seed, offline) and on the reader (the shipped
// mushaf at 1280 wide). Each figure comes with a plain Qt reference measured in the same run over
// the same screen, and their ratio:
//   - tools: "المساعدة" chosen in the tools screen's menu until the overlay has painted its first
//     step, against showing and painting a plain translucent widget over the same window;
//   - reader: the replay that the view options' "الدليل الإرشادي" runs (after its fixed 350 ms
//     pause, which is left out) until the first step has painted, against the same plain widget.
// The two alternate, so that a busy machine weighs on both alike.
//   tours_bench [--runs N]

#include "app/composition/routes/routes.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/fake_audio_player.h"
#include "tests/support/learning_session.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

// Both scenes resize their window to this, and the closing line prints it, so the two figures
// compare like with like.
constexpr QSize kWindow(1280, 800);
// Upper limit in milliseconds for a single wait. A tour that never paints thus ends in a reported
// failure after 20 s and does not hang the run.
constexpr int kWaitMs = 20000;

// Pumps events until done() holds. The condition is tested before the first pass, so one that
// already holds returns true without running any events. The limit is checked only between passes,
// so a long handler can overrun it. Returns false once the limit has passed.
bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        // Without WaitForMoreEvents the call returns as soon as nothing is pending, so the loop
        // spins and does not sleep. This costs CPU but keeps a sleep's delay out of the measured
        // times.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the application come to rest between measurements. One pass is not enough because handled
// events can post further ones, such as a layout request that leads to a repaint; eight passes
// give such chains room to run out.
void settle() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
        // main never enters exec(), and processEvents() alone leaves objects given to
        // deleteLater() alive at this level, so their deletion is delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Notes the first paint of a widget of that object name; the loop that waits for it returns only
// once that paint (and the window's flush around it) is done.
class PaintWatch : public QObject {
public:
    // The filter sits on the application and not on the widget, because the widget to be watched
    // does not exist yet when the watch begins.
    explicit PaintWatch(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter runs before the widget gets the event, so the flag is set just ahead of the
        // actual painting. Returning false afterwards lets the paint go on to the widget. The
        // match is by object name alone, so a widget must have its name set before its first
        // paint.
        if (e->type() == QEvent::Paint && o->objectName() == name_) painted = true;
        return false;
    }

private:
    QString name_;
};

// The reference: a plain translucent shade over the window.
class PlainShade : public QWidget {
public:
    explicit PlainShade(QWidget* host) : QWidget(host) {
        // Must stay equal to the name plainShadeOver() waits for, or the reference would run into
        // the time limit.
        setObjectName(QStringLiteral("plainShade"));
        // Keeps Qt from filling the widget's background first, so that the window shows through
        // the shade.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // An alpha of 204 out of 255 is 80 percent black.
        p.fillRect(rect(), QColor(0, 0, 0, 204));
    }
};

// Milliseconds from calling start until a widget named `name` has painted.
double timeToPaint(const QString& name, const std::function<void()>& start) {
    // The watch has to be in place before start() runs, since start() may itself cause the paint.
    PaintWatch watch(name);
    QElapsedTimer t;
    t.start();
    start();
    // A negative result marks a widget that never painted; main tests the tour's time for it.
    if (!waitUntil([&] { return watch.painted; })) return -1;
    // Nanoseconds to milliseconds with the fraction kept: 2,500,000 ns gives 2.5.
    return double(t.nsecsElapsed()) / 1e6;
}

// Times the making, placing, showing and painting of the shade through the same timeToPaint() as
// the tour, so that both figures carry the same cost of watching and waiting.
double plainShadeOver(QWidget* host) {
    // Declared outside the lambda so that the shade can be deleted once the clock has been read.
    PlainShade* shade = nullptr;
    const double ms = timeToPaint(QStringLiteral("plainShade"), [&] {
        shade = new PlainShade(host);
        shade->setGeometry(host->rect());
        shade->show();
        shade->raise();
    });
    // Removal is not part of the figure. The settle() after it repaints the uncovered window, so
    // that this work does not fall into the next measurement.
    delete shade;
    settle();
    return ms;
}

// Takes down the current overlay, if there is one, and runs the events this leaves behind, so that
// the next measurement starts from a window without a tour.
void endTour() {
    if (auto* o = app::currentCoachOverlay()) o->stop();
    settle();
}

// The widget both overlays are laid over: the navigator's overlay context, or the root itself when
// that is null.
QWidget* overlayHost(platform::NavRoot& root) {
    QWidget* host = root.nav().overlayContext();
    return host ? host : &root;
}

// The tools tab on "/main" with its board up, over the shipped seed offline.
struct ToolsScene {
    // Declared first and so destroyed last: the topic repository and several services keep working
    // on raw pointers taken from it.
    bench::OfflineRoots setup;
    std::shared_ptr<testing_support::TestAuth> auth = std::make_shared<testing_support::TestAuth>();
    std::unique_ptr<app::TopicRepository> topics;
    std::unique_ptr<platform::NavRoot> root;
    app::ToolsScreen* screen = nullptr;

    ~ToolsScene() {
        // The window goes first, then the registered services, and only after this body the
        // members those services point into. Another order would leave screens or services with
        // dangling pointers while they are torn down.
        root.reset();
        settle();
        platform::Registry::instance().reset();
        settle();
    }
    bool open() {
        if (!setup.open()) return false;
        auto& r = platform::Registry::instance();
        r.put<app::StorageProvider>(setup.storage);
        r.put<app::AuthService>(std::static_pointer_cast<app::AuthService>(auth));
        auth->signIn();
        // The empty deleter makes this a shared pointer that does not own: setup keeps the HTTP
        // helper, and the repositories that share it must be gone before setup is.
        std::shared_ptr<app::HttpHelper> rest(setup.http.get(), [](app::HttpHelper*) {});
        auto learning = std::make_shared<app::LearningService>(std::make_shared<app::LearningRepository>(rest));
        r.put<app::LearningService>(learning);
        r.put<app::LearningPathService>(
            std::make_shared<app::LearningPathService>(std::make_shared<app::LearningPathRepository>(rest), setup.storage));
        r.put<app::SearchService>(std::make_shared<app::SearchService>(setup.roots.get(), setup.quran.get(), setup.storage.get()));
        auto quranService = std::make_shared<app::QuranService>(setup.quran.get());
        r.put<app::QuranService>(quranService);
        topics = std::make_unique<app::TopicRepository>(setup.http.get());
        auto indexService = std::make_shared<app::RootIndexService>(quranService.get(), topics.get());
        r.put<app::RootIndexService>(indexService);
        r.put<app::RootIndexController>(std::make_shared<app::RootIndexController>(indexService, quranService, learning, nullptr, auth));
        r.put<app::ToolsController>(std::make_shared<app::ToolsController>(nullptr, auth));
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->resize(kWindow);
        // The route itself is a blank widget; the real tools screen is laid on that page's surface
        // below.
        root->start({{QStringLiteral("/main"), [] { return new QWidget; }, nullptr, std::nullopt}}, QStringLiteral("/main"));
        root->show();
        settle();
        screen = new app::ToolsScreen(root->nav().surfaceOf(root->nav().current().id));
        screen->setGeometry(QRect(QPoint(0, 0), kWindow));
        screen->show();
        // The condition never holds, so this is a fixed pause of 1.5 s with events running, and
        // its false result means nothing.
        waitUntil([] { return false; }, 1500);  // the dashboard's loads come in (or fail: offline)
        settle();
        // The figure is meant for the board, so another layout ends the run here and is not
        // measured under the wrong name.
        if (!screen->isBoardMode()) {
            std::fprintf(stderr, "the tools board is not up\n");
            return false;
        }
        return true;
    }
    // "المساعدة" of the bar's menu, as the menu runs it when chosen.
    QAction* helpEntry(QMenu*& menu) {
        menu = screen->appBar()->buildMoreMenu();
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8("المساعدة")) return a;
        return nullptr;
    }
};

// The reader on "/mushaf" at 1280 wide over the shipped mushaf, every step already seen so that
// its own start shows nothing.
struct ReaderScene {
    // Declared first so that the directory is removed last, after the database and the storage
    // whose files lie in it.
    QTemporaryDir folder;
    std::shared_ptr<app::StorageProvider> storage;
    std::unique_ptr<app::DatabaseProviderImpl> database;
    std::unique_ptr<app::MushafRepository> repository;
    std::unique_ptr<app::QuranRepository> quranRepository;
    std::unique_ptr<app::HttpHelperImpl> http;
    std::unique_ptr<app::QuranAudioRepository> quranAudio;
    std::unique_ptr<app::Mp3QuranAudioRepository> mp3Quran;
    std::unique_ptr<platform::NavRoot> root;

    ~ReaderScene() {
        // Same order as in the tools scene: the window, then the services, then the repositories
        // and storage they hold raw pointers to.
        root.reset();
        settle();
        platform::Registry::instance().reset();
        settle();
    }
    bool open(std::shared_ptr<app::StorageProvider> store) {
        storage = std::move(store);
        // Writes keys such as "mushaf_tut_index". This has to come before the reader is pushed,
        // since its own start would otherwise open a tour ahead of the measured one.
        for (const char* id : {"index", "legend", "word", "player", "minimap"})
            storage->setString(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id), QStringLiteral("true"));
        database = std::make_unique<app::DatabaseProviderImpl>(folder.filePath("quran"),
                                                                app::assetPath(app::DatabaseProviderImpl::kAssetKey));
        // Blocks until the coroutine is done; whether it worked is learned from failure(), not
        // from the call.
        QCoro::waitFor(database->init());
        if (database->failure()) {
            std::fprintf(stderr, "no Quran database: %s\n", qPrintable(*database->failure()));
            return false;
        }
        auto& r = platform::Registry::instance();
        r.put<app::StorageProvider>(storage);
        repository = std::make_unique<app::MushafRepository>(database.get());
        auto* colors = r.put(std::make_shared<app::MushafColorConfigService>(storage.get(), [] { return false; }));
        // A font service already in the registry is kept, and one is made only when there is none.
        auto* fonts = r.tryFind<app::MushafFontService>();
        if (!fonts) fonts = r.put(std::make_shared<app::MushafFontService>(std::make_unique<app::AssetFontSource>(app::dataDir())));
        auto* pages = r.put(std::make_shared<app::MushafPageService>(repository.get(), colors, fonts));
        quranRepository = std::make_unique<app::QuranRepository>(database.get(), storage.get());
        auto* quran = r.put(std::make_shared<app::QuranService>(quranRepository.get()));
        http = std::make_unique<app::HttpHelperImpl>(app::BuildSettingsObject::local(9), storage.get());
        quranAudio = std::make_unique<app::QuranAudioRepository>(http.get(), app::RecitationServiceSettings{});
        // Every fetch ends at once with no bytes, so this repository never reaches the network.
        mp3Quran = std::make_unique<app::Mp3QuranAudioRepository>([](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
        r.put(std::make_shared<app::MushafAudioService>(quranAudio.get(), mp3Quran.get(), quran, pages, storage.get(), [] {
            return std::unique_ptr<platform::audio::AudioPlayer>(std::make_unique<testing_support::FakeAudioPlayer>());
        }));
        const QList<platform::Page>& table = app::appRoutes();
        // The reader's page is copied from the application's own route table, so it is built here
        // as it is there.
        const auto mushaf = std::find_if(table.begin(), table.end(),
                                         [](const platform::Page& p) { return p.name == QLatin1String(app::Routes::kMushaf); });
        if (mushaf == table.end()) return false;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->resize(kWindow);
        // Starts on a blank home page, with the reader's route in the table only so that it can be
        // pushed by name next.
        root->start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt}, *mushaf}, QStringLiteral("/home"));
        root->show();
        settle();
        // The push is not awaited; the loop below watches for the reader instead.
        auto pushing = root->nav().push(QString::fromLatin1(app::Routes::kMushaf),
                                        QVariant::fromValue(app::MushafScreenArgs{.target = app::PageTarget{3}, .keepsPlace = true}));
        Q_UNUSED(pushing);
        auto* reader = [&]() -> app::MushafScreen* {
            app::MushafScreen* s = nullptr;
            // The screen is looked up anew on each pass, as it may appear only while events run.
            // The order of the && matters: each pointer is tested before it is used.
            waitUntil([&] { return (s = root->findChild<app::MushafScreen*>()) && s->pageMode() && s->pageMode()->pager(); });
            return s;
        }();
        if (!reader) return false;
        waitUntil([] { return false; }, 1500);  // the page drawn and the reader's own start gone by
        settle();
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is made, which picks its platform then. A value given by
    // the user wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Unbuffered, so that the output keeps its order relative to the messages on stderr.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    // Stays 25 when "--runs" comes last with no value. A value that is no number reads as 0 and is
    // raised to 1, so there is at least one counted run.
    int runs = 25;
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == "--runs" && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::TutorialCoach::install();

    std::vector<double> tools, toolsRef, reader, readerRef;
    {
        // The enclosing braces end this scene before the reader's opens, since both fill the same
        // registry and each destructor resets it.
        ToolsScene scene;
        if (!scene.open()) return 1;
        QWidget* host = overlayHost(*scene.root);
        // One pass more than asked for: 25 runs take 26 passes, the first of which is not counted.
        for (int i = 0; i < runs + 1; ++i) {
            QMenu* menu = nullptr;
            // The menu is built before the clock starts, so the figure covers only what choosing
            // the entry sets off.
            QAction* help = scene.helpEntry(menu);
            if (!help) {
                std::fprintf(stderr, "no help entry in the tools menu\n");
                return 1;
            }
            const double tour = timeToPaint(QStringLiteral("coachMarkOverlay"), [help] { help->trigger(); });
            delete menu;
            // Both must hold: a paint was seen in time, and the overlay is still up afterwards.
            if (tour < 0 || !app::currentCoachOverlay()) {
                std::fprintf(stderr, "the tools tour did not show\n");
                return 1;
            }
            // The tour has to be gone before the reference runs, or the shade would be painted
            // over the overlay as well.
            endTour();
            const double plain = plainShadeOver(host);
            if (i == 0) continue;  // the first of each warms caches
            tools.push_back(tour);
            toolsRef.push_back(plain);
        }
    }
    {
        ReaderScene scene;
        // The storage file is opened inside the scene's temporary folder, so the "already seen"
        // marks written by open() vanish with it.
        if (!scene.open(app::StorageProviderImpl::open(QStringLiteral("tours_bench"), scene.folder.filePath("storage")))) return 1;
        QWidget* host = overlayHost(*scene.root);
        for (int i = 0; i < runs + 1; ++i) {
            const double tour = timeToPaint(QStringLiteral("coachMarkOverlay"), [host] { app::MushafTutorial::replay(host); });
            if (tour < 0 || !app::currentCoachOverlay()) {
                std::fprintf(stderr, "the reader's tour did not show\n");
                return 1;
            }
            endTour();
            const double plain = plainShadeOver(host);
            // The warm-up pass again: both sides are run, neither is counted.
            if (i == 0) continue;
            reader.push_back(tour);
            readerRef.push_back(plain);
        }
    }
    // Reached only when both scenes have finished; a failure in either one returns 1 before any
    // figure is printed.
    std::printf("help entry to the first highlight painted, %d runs, %dx%d\n", runs, kWindow.width(), kWindow.height());
    bench::reportRatio("tools screen", tools, "plain shade", toolsRef);
    bench::reportRatio("reader", reader, "plain shade", readerRef);
    return 0;
}
