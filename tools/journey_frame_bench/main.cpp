// journey_frame_bench: the single-root deck at 1280 wide with the meaning pane (a 600-wide deck
// column), timed against a plain reference in the same run:
//   - frame times while a card is dragged (median and 95th percentile), the deck of root name
//     cards against the same deck of plain labels;
//   - the time to build, lay out and first paint one card with a long Markdown meaning (the
//     stack card and the root name card's preview), against a plain label of the same text,
//     each after one untimed build of its kind;
//   - the time to repaint a root name card at rest (its glass chips, glowing name and preview),
//     as a hover or a meaning's source change asks, against a plain label.
//   journey_frame_bench [--frames N] [--builds N]

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/journey.layout.h"
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/learning_journey/widgets/root_name_card.h"
#include "app/presentation/shared/journey/swipe_deck.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QString longMeaning() {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("الكاف والتاء والباء أصلٌ صحيح يدلّ على **جمع شيء إلى شيء**، ومنه الكتاب والكتابة.\n"
                               "والكتيبة: الجماعة من الخيل، ⟦كَتَبَ⟧ — سمّيت بذلك لاجتماعها.\n\n");
    return text;
}

// Milliseconds per frame while the top card is dragged across the deck.
std::vector<double> dragFrames(app::SwipeDeck& deck, int frames) {
    std::vector<double> out;
    QElapsedTimer t;
    deck.beginDrag({300, 400}, 0);
    for (int i = 1; i <= frames; ++i) {
        deck.moveDrag({300.0 + (i % 100) * 1.5, 400.0 + (i % 7)}, i * 16);
        t.start();
        deck.repaint();
        out.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    deck.cancelDrag();
    return out;
}

// One build first, untimed: the process's first card of a kind lays out its fonts and styles
// for the first time, in the wait while the deck opens, not in a frame of the moving deck.
template <typename Build>
std::vector<double> buildTimes(int rounds, Build build) {
    const auto once = [&] {
        std::unique_ptr<QWidget> w(build());
        w->resize(560, 900);
        w->grab();
    };
    once();
    std::vector<double> out;
    for (int r = 0; r < rounds; ++r) out.push_back(bench::msOf(once));
    return out;
}

// Milliseconds per repaint of a shown widget, each in a turn of its own (as on screen).
std::vector<double> repaintTimes(QWidget* w, int rounds) {
    w->resize(560, 900);
    w->show();
    QApplication::processEvents();
    std::vector<double> out;
    for (int r = 0; r < rounds; ++r) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w->repaint();
        out.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return out;
}

void report(const char* name, const std::vector<double>& v, const std::vector<double>& ref) {
    const double m = bench::median(v), rm = bench::median(ref);
    std::printf("%-46s median %7.2f ms  p95 %7.2f ms   reference median %7.2f ms  p95 %7.2f ms   ratio %5.1f×\n", name, m,
                percentile(v, 0.95), rm, percentile(ref, 0.95), rm > 0 ? m / rm : 0);
    bench::reportRatio(name, v, "plain reference", ref);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    int frames = 240, builds = 20;
    const QStringList args = qapp.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--frames") frames = args[i + 1].toInt();
        if (args[i] == "--builds") builds = args[i + 1].toInt();
    }
    auto learning = std::make_shared<app::LearningService>(std::make_shared<app::LearningRepository>(nullptr));
    learning->progress = QList<app::ProgressLevel>{};
    auto c = std::make_shared<app::LearningJourneyController>(nullptr, learning, QVariantMap{{"type", "single"}});
    const QString meaning = longMeaning();
    QList<QList<app::RootSearchResult>> cards;
    for (int i = 0; i < 10; ++i) {
        app::RootSearchResult r;
        r.root = QStringLiteral("كتب");
        r.lisan = meaning;
        r.semanticMeanings = {QStringLiteral("جمع"), QStringLiteral("كتابة"), QStringLiteral("فرض")};
        r.occurrencesCount = 319;
        cards << QList<app::RootSearchResult>{r};
    }
    c->loadedChunks.assignAll(cards);
    c->meaningsByRoot.insert(QStringLiteral("كتب"), meaning);

    const app::JourneyPaneGeometry g = app::JourneyLayout::paneGeometry(1280);
    auto deckOf = [&](std::function<QWidget*(int)> build) {
        auto* deck = new app::SwipeDeck(10, std::move(build), {}, 0, true, nullptr, QMargins(16, 10, 16, 140));
        deck->setLayoutDirection(Qt::RightToLeft);
        deck->resize(int(g.deckWidth), 900);
        deck->show();
        QApplication::processEvents();
        return std::unique_ptr<app::SwipeDeck>(deck);
    };
    auto real = deckOf([&](int i) -> QWidget* {
        app::RootNameCard::Options o;
        o.root = cards[i].first();
        o.controller = c.get();
        o.meaningInPane = true;
        return new app::RootNameCard(o);
    });
    auto plain = deckOf([&](int) -> QWidget* { return new QLabel(QStringLiteral("كتب")); });
    dragFrames(*real, 20);  // warm-up: fonts, glyph caches, icon pixmaps
    dragFrames(*plain, 20);
    std::printf("deck at 1280 with the pane: column %.0f wide, pane %.0f wide\n", g.deckWidth, g.paneWidth);
    report("drag frame (root name cards)", dragFrames(*real, frames), dragFrames(*plain, frames));
    std::printf("  card pictures taken while dragging: %d\n", real->picturesTaken());

    auto label = [&] {
        auto* l = new QLabel(meaning);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    report("build one stack card, long Markdown meaning", buildTimes(builds, [&] {
               return new app::JourneyStackCard({cards[0].first(), std::nullopt, true, std::nullopt});
           }),
           buildTimes(builds, label));
    report("build one meaning view, long Markdown", buildTimes(builds, [&] {
               auto* v = new app::MeaningMarkdownView;
               v->setMeaning(meaning);
               return v;
           }),
           buildTimes(builds, label));
    report("build one root name card with its preview", buildTimes(builds, [&] {
               app::RootNameCard::Options o;
               o.root = cards[0].first();
               o.controller = c.get();
               return new app::RootNameCard(o);
           }),
           buildTimes(builds, label));
    {
        app::RootNameCard::Options o;
        o.root = cards[0].first();
        o.controller = c.get();
        app::RootNameCard card(o);
        std::unique_ptr<QWidget> plainLabel(label());
        report("repaint one root name card at rest", repaintTimes(&card, builds), repaintTimes(plainLabel.get(), builds));
    }
    return 0;
}
