// The flashcards deck: the median ms of one page turn, from the key to the next card laid out
// with the covers of its hidden parts blurred and the deck painted, at 1200 and 1920 wide;
// against a plain reference in the same run: the same pager turning plain label pages at the
// same viewport fraction, painted the same way.
//
//   flashcards_turn_bench [--turns 30] [--rest MS]
//
// The turn runs its 360 ms on a virtual clock stepped one 16 ms frame at a time, every frame
// painted as the window paints it (what changed, into its backing store), so that the figure is
// the work of the turn and not the wait of its animation; the longest single frame of each turn
// is reported too (its median over the turns). Between turns the reader looks at the card for
// --rest ms (1000 by default) on the same clock, frame by frame: what the deck does then is in
// the longest frame at rest of each pause.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/practice/flashcards/flashcards.controller.h"
#include "app/presentation/practice/flashcards/flashcards.screen.h"
#include "app/presentation/practice/flashcards/widgets/flashcard.view.h"
#include "app/presentation/practice/flashcards/widgets/reveal_section.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "platform/views/ticker.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace app;

constexpr int kCards = 40;

// A root as the offline reader gives it: meanings, a definition, forms and a first verse.
Flashcard card(int i) {
    const QString letters = QStringLiteral("كتبعلمرحقدسنظفهو");
    const QString root = QString(letters[i % letters.size()]) + letters[(i * 3 + 1) % letters.size()] + letters[(i * 5 + 2) % letters.size()];
    RootSearchResult d;
    d.id = i + 1;
    d.root = root;
    d.category = WordCategory::root;
    d.semanticMeanings = {QStringLiteral("الكتابة"), QStringLiteral("الجمع والضم"), QStringLiteral("الفرض والإيجاب"),
                          QStringLiteral("القضاء والحكم")};
    d.lisan = QStringLiteral("الكِتابُ معروف، والجمع كُتُبٌ وكُتْبٌ. كَتَبَ الشيءَ يَكْتُبه كَتْباً وكِتاباً وكِتابةً، وكَتَّبه: خَطَّه. "
                             "والكِتابُ أَيضاً: الفَرْضُ والحُكْمُ والقَدَرُ، ومنه قوله تعالى: كُتِبَ عليكم الصيام.");
    for (const char* form : {"كَتَبَ", "كِتَاب", "كُتُب", "مَكْتُوب", "كَاتِب", "يَكْتُبُونَ", "اكْتَتَبَهَا", "كِتَابَهُ"})
        d.formList << MorphologicalForm{QString::fromUtf8(form), 12 + i % 7};
    d.occurrencesCount = 319;
    d.uniqueAyahsCount = 255;
    d.uniqueFormsCount = 8;
    QuranAyah a;
    a.id = 2;
    a.surah = 2;
    a.ayah = 2;
    a.verseKey = QStringLiteral("2:2");
    a.uthmani = QStringLiteral("ذَٰلِكَ ٱلْكِتَٰبُ لَا رَيْبَ ۛ فِيهِ ۛ هُدًى لِّلْمُتَّقِينَ");
    a.text = a.uthmani;
    a.surahName = QStringLiteral("البقرة");
    Flashcard c;
    c.root = root;
    c.details = d;
    c.ayah = a;
    c.loaded = true;
    return c;
}

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

bool coversReady(const FlashcardView* view) {
    if (!view) return false;
    for (FlashcardPart part : {FlashcardPart::root, FlashcardPart::meaning, FlashcardPart::conjugations, FlashcardPart::ayah})
        if (const RevealSection* s = view->section(part); s && s->cover() && s->cover()->isVisible() && !s->cover()->isBlurReady())
            return false;
    return true;
}

// One 16 ms frame on the virtual clock, the window's changes painted; its ms.
double frame(platform::VirtualClock& clock, QWidget* window) {
    return bench::msOf([&] {
        clock.advance(platform::Ticker::kFrameMs);
        settle();
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    });
}

// A reader's pause of ms, a frame at a time; the longest frame.
double rest(platform::VirtualClock& clock, QWidget* window, int ms) {
    double longest = 0;
    for (int elapsed = 0; elapsed < ms; elapsed += platform::Ticker::kFrameMs) longest = std::max(longest, frame(clock, window));
    return longest;
}

// One turn: the key, then 16 ms frames on the virtual clock, each painted, until the pager has
// settled and `ready` holds; the ms of all that work.
// The longest frame of the turn (the key with the first frame counts as one) goes to *longest.
double turn(platform::VirtualClock& clock, QWidget* target, const std::function<bool()>& ready, double* longest) {
    *longest = 0;
    return bench::msOf([&] {
        double keyMs = bench::msOf([&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &key);
        });
        for (int elapsed = 0; elapsed <= app::FlashcardsDeck::kTurnMs + platform::Ticker::kFrameMs || !ready();
             elapsed += platform::Ticker::kFrameMs) {
            *longest = std::max(*longest, keyMs + frame(clock, target->window()));
            keyMs = 0;
            if (elapsed > 5000) break;
        }
    });
}

// The reference: the pager alone with plain pages, turned by the same key.
class PlainDeck : public QWidget {
public:
    explicit PlainDeck(double fraction) {
        pager_ = new platform::PageView(this);
        pager_->setAnimationMs(app::FlashcardsDeck::kTurnMs);
        pager_->setViewportFraction(fraction);
        pager_->setItemBuilder(kCards, [](int i) -> QWidget* {
            auto* l = new QLabel(QStringLiteral("بطاقة %1").arg(i + 1));
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            return l;
        });
    }
    platform::PageView* pager() const { return pager_; }

protected:
    void resizeEvent(QResizeEvent*) override { pager_->setGeometry(rect()); }
    void keyPressEvent(QKeyEvent* e) override {
        if (platform::pageStepForKey(e->key(), layoutDirection()) > 0) pager_->animateToPage(pager_->currentPage() + 1);
    }

private:
    platform::PageView* pager_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int turns = 30, restMs = 1000;
    const QStringList args = application.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--turns") turns = std::clamp(args[i + 1].toInt(), 1, kCards - 2);
        else if (args[i] == "--rest") restMs = std::max(0, args[i + 1].toInt());
    }
    AppTheme::loadFonts();
    AppTheme::instance().install();
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};

    std::printf("%d page turns per width, %d ms each on a virtual clock, every frame painted\n", turns,
                app::FlashcardsDeck::kTurnMs);
    for (const int width : {1200, 1920}) {
        FlashcardConfig config;
        config.source = FlashcardSource::topic;
        config.limit = -1;
        config.shuffle = false;
        auto controller = std::make_shared<FlashcardsController>(config);
        QList<Flashcard> cards;
        for (int i = 0; i < kCards; ++i) {
            cards << card(i);
            config.topicRoots << cards.last().root;
        }
        controller->cards.assignAll(cards);

        FlashcardsDeck deck(controller);
        deck.setLayoutDirection(Qt::RightToLeft);
        deck.resize(width, 900);
        deck.show();
        settle();
        clock.advance(100);
        settle();
        rest(clock, &deck, restMs);
        std::vector<double> deckMs, deckFrames, deckRest;
        for (int i = 0; i < turns; ++i) {
            const int next = controller->index.peek() + 1;
            double longest = 0;
            deckMs.push_back(turn(clock, &deck, [&] {
                return controller->index.peek() == next && coversReady(deck.cardView(next)) && coversReady(deck.cardView(next + 1));
            }, &longest));
            deckFrames.push_back(longest);
            if (restMs > 0) deckRest.push_back(rest(clock, &deck, restMs));
        }

        PlainDeck plain(deck.pagerFraction());
        plain.setLayoutDirection(Qt::RightToLeft);
        plain.resize(deck.pager()->size());
        plain.show();
        settle();
        std::vector<double> plainMs, plainFrames, plainRest;
        for (int i = 0; i < turns; ++i) {
            const int next = plain.pager()->currentPage() + 1;
            double longest = 0;
            plainMs.push_back(turn(clock, &plain, [&] { return plain.pager()->currentPage() == next; }, &longest));
            plainFrames.push_back(longest);
            if (restMs > 0) plainRest.push_back(rest(clock, &plain, restMs));
        }
        char name[40], ref[40];
        std::snprintf(name, sizeof name, "deck turn at %d", width);
        std::snprintf(ref, sizeof ref, "plain pager");
        bench::reportRatio(name, deckMs, ref, plainMs);
        std::snprintf(name, sizeof name, "longest frame at %d", width);
        bench::reportRatio(name, deckFrames, "plain pager", plainFrames);
        std::snprintf(name, sizeof name, "longest frame at rest at %d", width);
        bench::reportRatio(name, deckRest, "plain pager", plainRest);
    }
    return 0;
}
