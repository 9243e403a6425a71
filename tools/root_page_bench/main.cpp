// root_page_bench: times the root page over the shipped databases with the machine offline, for
// "قول" (84 surahs, 1,383 verses) in the two-pane layout: from the search's verses reaching the
// controller to the first painted surah tile of the stream; expanding all tiles (pressed a few idle
// frames after that paint: what the answer left for the page is no part of it), frame by frame
// until the page settles: the frame of the press (the whole window painted), every frame after it
// (a frame's events and the verse pane painted) until no card has been made for three frames, the
// slowest of them all in each round, and the time from the press until the view holds all its
// cards; and the frames of scrolling the expanded stream to its end a wheel step at a time.
//   root_page_bench [--rounds N] [--width W] [--step PX] [--no-glass] [--no-scroll]
// Prints median and 95th percentile of each, and the expanding and scrolling frames against a
// plain Qt reference of the same run, round by round: a list widget at the stream's size filled
// with the same surah names and verses, one line a row, when expanded, scrolled by the same step
// and painted the same way. --no-scroll leaves the scrolling out (to profile the rest).

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void report(const char* name, const std::vector<double>& v) {
    if (v.empty()) return;
    std::printf("%-40s median %8.2f ms   p95 %8.2f ms   (%zu samples)\n", name, bench::median(v), percentile(v, 0.95),
                v.size());
}

// Notes the first paint of any surah tile after it is armed.
class FirstTilePaint : public QObject {
public:
    QElapsedTimer clock;
    std::optional<double> at;
    bool armed = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (armed && !at && e->type() == QEvent::Paint && qobject_cast<app::SurahTile*>(o))
            at = double(clock.nsecsElapsed()) / 1e6;
        return false;
    }
};

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Frames of the event loop with nothing pressed: what is queued and what falls due runs.
void idleFrames(int n) {
    for (int i = 0; i < n; ++i) {
        QElapsedTimer frame;
        frame.start();
        while (frame.elapsed() < 16) QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
    }
}

// The plain reference: the same surahs and verses as rows of a list widget, filled when expanded.
class PlainStream {
public:
    PlainStream(const app::SurahAyahGroups& groups, QSize size) {
        for (const auto& [name, ayahs] : groups) {
            rows_ << name;
            for (const app::QuranAyah& a : ayahs) rows_ << a.uthmani;
        }
        list_.setUniformItemSizes(true);
        list_.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_.resize(size);
        list_.show();
        settle();
    }
    QListWidget& list() { return list_; }
    void setExpanded(bool on) {
        list_.clear();
        if (on) list_.addItems(rows_);
    }

private:
    QListWidget list_;
    QStringList rows_;
};

// Scrolls to the end a step a frame: a frame as the app draws it (the scrolled region and what
// must follow it) and, every tenth step, the whole window painted again as a worst case. Each
// frame ends as the event loop's turn does, with the widgets let go in it deleted: left for a
// loop this bench never runs, the cards scrolled past would pile up in the window (all of them
// by the end), and every glass capture would walk them all.
void scrollToEnd(QScrollBar* bar, QWidget* window, int step, std::vector<double>& frames, std::vector<double>& full) {
    for (int frame = 0; frame < 20000 && bar->value() < bar->maximum(); ++frame) {
        const bool whole = frame % 10 == 9;
        (whole ? full : frames).push_back(bench::msOf([&] {
            bar->setValue(bar->value() + step);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
            if (whole) window->repaint();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 10, width = 1440, step = 120;
    // Without the level capsule: its glass renders the window behind it once more each frame.
    const bool noGlass = args.contains(QStringLiteral("--no-glass"));
    const bool noScroll = args.contains(QStringLiteral("--no-scroll"));
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--rounds") rounds = args[++i].toInt();
        else if (args[i] == "--width") width = args[++i].toInt();
        else if (args[i] == "--step") step = args[++i].toInt();
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().transitionMs = 0;
    app::AppTheme::instance().install();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    auto& controller = setup.controller;
    auto& registry = platform::Registry::instance();
    registry.put<app::RootsController>(controller);

    app::SearchDetailsScreen screen(false, true);
    screen.resize(width, 900);
    screen.show();
    settle();
    FirstTilePaint first;
    qapp.installEventFilter(&first);
    QObject watch;
    platform::ever(controller->ayahsBySurah, &watch, [&] {
        if (!controller->ayahsBySurah.peek() || first.armed) return;
        first.armed = true;
        first.clock.start();
    });
    QCoro::waitFor(controller->search(QString::fromUtf8("كتب"), app::WordCategory::root));  // warm-up
    settle();

    const QString word = QString::fromUtf8("قول");
    std::vector<double> toPaint, expandFrame, scrollFrames, fullFrames, afterFrames, worstFrame, expandAll;
    size_t settledIn = 0;
    std::vector<double> plainExpand, plainFrames, plainFull;
    std::unique_ptr<PlainStream> plain;
    int cards = 0, verses = 0;
    for (int r = 0; r < rounds; ++r) {
        controller->collapseAllAyahsTiles();
        controller->clearSearch();
        settle();
        first.armed = false;
        first.at.reset();
        QCoro::waitFor(controller->search(word, app::WordCategory::root));
        for (int i = 0; i < 200 && !first.at; ++i) QCoreApplication::processEvents();
        if (first.at) toPaint.push_back(*first.at);

        QScrollArea* scroller = screen.currentLayout().isTwoPane() ? screen.ayahScroll() : screen.mainScroll();
        if (!screen.currentLayout().isTwoPane()) screen.changeTab(1);
        if (noGlass) screen.capsule()->hide();
        // The press comes a few frames after the tiles show, once the page has laid out and
        // painted what the search's answer left for them (the meaning pane, say): none of that
        // is counted in the frame of the press.
        idleFrames(4);
        QElapsedTimer pressed;
        pressed.start();
        expandFrame.push_back(bench::msOf([&] {
            controller->expandAllAyahsTiles();
            settle();
            screen.repaint();
        }));
        // The frames after it make the cards it left for them, those in view and those ahead of it:
        // each frame's work until no card has been made for three frames, and the time from the
        // press until the view holds all of its cards.
        QWidget* view = scroller->viewport();
        const auto cardsInView = [&] {
            int n = 0;
            for (app::SurahTile* t : screen.stream()->tiles())
                for (int i = 0; t->column() && i < t->column()->count(); ++i)
                    if (app::AyahCard* c = t->column()->card(i))
                        n += QRect(c->mapTo(view, QPoint(0, 0)), c->size()).intersects(view->rect());
            return n;
        };
        const auto built = [&] {
            int n = 0;
            for (app::SurahTile* t : screen.stream()->tiles())
                if (t->column()) n += t->column()->builtCount();
            return n;
        };
        double allAt = double(pressed.nsecsElapsed()) / 1e6;
        double worst = expandFrame.back();
        int f = 0;
        for (int last = cardsInView(), lastBuilt = built(), steady = 0; f < 120 && steady < 3; ++f) {
            QElapsedTimer frame;
            frame.start();
            while (frame.elapsed() < 16) QThread::usleep(500);
            afterFrames.push_back(bench::msOf([&] {
                QCoreApplication::processEvents();
                view->repaint();
            }));
            worst = std::max(worst, afterFrames.back());
            const int now = cardsInView(), nowBuilt = built();
            if (now > last) allAt = double(pressed.nsecsElapsed()) / 1e6;
            steady = now != last || nowBuilt != lastBuilt ? 0 : steady + 1;
            last = now;
            lastBuilt = nowBuilt;
        }
        settledIn = std::max(settledIn, size_t(f));
        worstFrame.push_back(worst);
        expandAll.push_back(allAt);
        if (!noScroll) scrollToEnd(scroller->verticalScrollBar(), screen.window(), step, scrollFrames, fullFrames);

        // The page finishes what it left for the frames after (the cards made ahead of the end)
        // before the reference is timed, so that none of it is counted there.
        for (int last = -1, i = 0; i < 200 && built() != last; ++i) {
            last = built();
            QElapsedTimer frame;
            frame.start();
            while (frame.elapsed() < 3 * 16) QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        }
        if (!plain && controller->ayahsBySurah.peek())
            plain = std::make_unique<PlainStream>(*controller->ayahsBySurah.peek(), scroller->size());
        if (plain) {
            plain->setExpanded(false);
            plain->list().scrollToTop();
            settle();
            plainExpand.push_back(bench::msOf([&] {
                plain->setExpanded(true);
                settle();
                plain->list().repaint();
            }));
            if (!noScroll) scrollToEnd(plain->list().verticalScrollBar(), &plain->list(), step, plainFrames, plainFull);
        }
        cards = 0;
        verses = 0;
        for (app::SurahTile* t : screen.stream()->tiles()) {
            if (t->column()) cards += t->column()->builtCount();
            verses += t->verseCount();
        }
    }
    std::printf("root \"قول\" at %d px: %d verses in %zu surahs, %d cards built by the end of the last round\n", width,
                verses, size_t(screen.stream()->tiles().size()), cards);
    report("search answer to first painted tile", toPaint);
    report("expand all, worst frame", worstFrame);
    report("expand all, first frame", expandFrame);
    report("frames after expand all", afterFrames);
    report("expand all to every card in view", expandAll);
    report("scroll frames to the end", scrollFrames);
    report("scroll frames, whole window repainted", fullFrames);
    bench::reportRatio("expand all, worst frame", worstFrame, "plain list expanded", plainExpand);
    bench::reportRatio("expand all, first frame", expandFrame, "plain list expanded", plainExpand);
    bench::reportRatio("frames after expand all", afterFrames, "plain list expanded", plainExpand);
    bench::reportRatio("expand all to every card in view", expandAll, "plain list expanded", plainExpand);
    bench::reportRatio("scroll frames to the end", scrollFrames, "plain list scrolled", plainFrames);
    bench::reportRatio("scroll frames, whole window", fullFrames, "plain list repainted", plainFull);
    std::printf("expand all settled within %zu frames after the first\n", settledIn);
    std::printf("scroll step %d px; frames per round %zu; RSS %ld KiB\n", step,
                (scrollFrames.size() + fullFrames.size()) / std::max(1, rounds),
                bench::rssKiB());

    qapp.removeEventFilter(&first);
    controller->onClose();
    registry.remove<app::RootsController>({}, true);
    registry.remove<app::ConnectivityService>({}, true);
    registry.remove<app::OfflineDatabase>({}, true);
    return toPaint.size() == size_t(rounds) ? 0 : 1;
}
