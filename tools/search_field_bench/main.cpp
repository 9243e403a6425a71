// search_field_bench: times the main search field over the shipped databases with the machine
// offline, per keystroke, from the key reaching the view's input to the suggestion view painted
// with its root cards, while texts of four letters are typed one letter at a time.
//   search_field_bench [--rounds N] [--width W]
// Prints median and 95th percentile for the keystrokes that make a text of 2, 3 and 4 letters,
// and each length against its reference of the same run: a plain line edit whose keystroke runs
// the same word search and card data and shows the same cards as plain labels (the root, its
// forms and the whole verse wrapped) in a grid, painted.

#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/search/root_search_card.widget.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "app/presentation/shared/search/search_suggestions.widget.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Four letters each: the keystrokes that make 2, 3 and 4 letters are timed.
constexpr const char* kTexts[] = {"يقول", "رحمن", "علما", "كتاب", "سماء", "ارضا", "صلاة", "نفسه"};

// Nearest-rank percentile: the result is a measured value, not an interpolation. With 40 samples
// and p = 0.95, ceil(38) - 1 gives index 37, the 38th smallest; with 8 samples, ceil(7.6) - 1
// gives 7, the largest. The vector is taken by value, so sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// Several passes, because handling one event can post another, such as a layout request followed
// by a paint. The fixed count keeps it from spinning on a source that never runs dry.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The character travels as the event's text with key code 0, so no key mapping is needed for
// Arabic letters. sendEvent delivers at once, so slots connected directly to the input's text
// change have finished when this returns.
void typeKey(QWidget* target, QChar ch) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &release);
}

// The reference: a line edit over a scroll area whose keystroke searches, builds the same card
// data and lays the cards out as plain labels, two to a row.
class PlainCards : public QWidget {
public:
    explicit PlainCards(std::shared_ptr<app::SearchService> search) : search_(std::move(search)) {
        setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(this);
        input_ = new QLineEdit;
        column->addWidget(input_);
        scroll_ = new QScrollArea;
        scroll_->setWidgetResizable(true);
        column->addWidget(scroll_, 1);
        // Also fires when the input is cleared between texts, which empties the grid before the
        // next clock starts.
        QObject::connect(input_, &QLineEdit::textChanged, this, [this](const QString& t) { showCards(t); });
    }
    QLineEdit* input() const { return input_; }
    int shownCards = 0;

private:
    // Builds a whole new body for each text. The search and the card data are run to their results
    // here, inside textChanged, so their cost falls within the keystroke that caused them.
    void showCards(const QString& t) {
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        shownCards = 0;
        // A text below the minimum length skips the search but still reaches setWidget, so the
        // cards of the former text go away.
        if (t.trimmed().size() >= app::SearchSuggestionsView::kMinQueryLength) {
            const app::Result<QList<app::QuranWord>> words = bench::run(search_->autoComplete(t));
            const QList<app::RootSearchCard> cards =
                words ? bench::run(search_->buildRootCards(*words)) : QList<app::RootSearchCard>();
            for (const app::RootSearchCard& c : cards) {
                auto* label = new QLabel(c.root + QLatin1Char('\n') + c.forms.join(QLatin1Char(' ')) + QLatin1Char('\n') +
                                         (c.ayah ? c.ayah->uthmani : QString()));
                label->setWordWrap(true);
                // Row and column come from the running count: the fourth card has shownCards = 3
                // and lands in row 1, column 1.
                grid->addWidget(label, shownCards / 2, shownCards % 2);
                ++shownCards;
            }
        }
        // The scroll area takes ownership of the body and deletes the one before it. The body is
        // handed over only once its layout is filled.
        scroll_->setWidget(body);
    }
    std::shared_ptr<app::SearchService> search_;
    QLineEdit* input_;
    QScrollArea* scroll_;
};

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, as the platform plugin is chosen there. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 5, width = 1200;
    // Stops one short of the end, so a flag given last without a value is ignored rather than read
    // past the list.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--rounds") rounds = args[++i].toInt();
        else if (args[i] == "--width") width = args[++i].toInt();
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().transitionMs = 0;
    app::AppTheme::instance().install();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    auto& registry = platform::Registry::instance();
    // The services get raw pointers to what setup owns, so setup must stay alive while they are in
    // use.
    auto search = std::make_shared<app::SearchService>(setup.roots.get(), setup.quran.get(), setup.storage.get());
    auto quran = std::make_shared<app::QuranService>(setup.quran.get());
    registry.put(search);
    registry.put(quran);
    bench::run(quran->surahs());

    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(width, 900);
    auto* column = new QVBoxLayout(&window);
    app::SearchTextController text;
    app::SearchField::Options o;
    o.controller = &text;
    o.isMain = true;
    // A failed search is turned into an empty list, since the return type has no place for an
    // error.
    o.suggestions = [search](QString q) -> QCoro::Task<QList<app::QuranWord>> {
        QCoro::Task<app::Result<QList<app::QuranWord>>> asking = search->autoComplete(q);
        const app::Result<QList<app::QuranWord>> words = co_await std::move(asking);
        co_return words ? *words : QList<app::QuranWord>();
    };
    o.onSelected = [](QString, app::WordCategory) {};
    auto* field = new app::SearchField(o);
    column->addWidget(field);
    column->addStretch(1);
    window.show();
    settle();

    std::map<int, std::vector<double>> perLength;
    int cards = 0;
    for (int r = 0; r < rounds + 1; ++r) {
        for (const char* t : kTexts) {
            const QString word = QString::fromUtf8(t);
            text.setText(QString());
            field->openView();
            settle();
            // Fetched anew for each text, because the view is closed after the last letter of the
            // one before.
            app::SearchSuggestionsView* view = field->view();
            if (!view) return 2;
            view->input()->setFocus();
            int shownCount = 0;
            // The slot holds a reference to shownCount, which lives for this text only; hence the
            // disconnect before the loop moves on.
            const QMetaObject::Connection counting =
                QObject::connect(view, &app::SearchSuggestionsView::contentShown, view, [&shownCount] { ++shownCount; });
            for (int i = 0; i < word.size(); ++i) {
                QElapsedTimer clock;
                clock.start();
                // Read before the key is sent, so that content shown during the key event itself
                // still counts as new.
                const int before = shownCount;
                typeKey(view->input(), word.at(i));
                const int len = i + 1;
                // Below the minimum length there is no content to wait for, so the loop is
                // skipped.
                bool shown = len < app::SearchSuggestionsView::kMinQueryLength;
                for (int spin = 0; !shown && spin < 200000; ++spin) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    // The raised count rules out cards left from the previous letter; the content
                    // check rules out any other state the view may announce on the way.
                    shown = shownCount > before && (view->content() == app::SearchSuggestionsView::Content::cards ||
                                                               view->content() == app::SearchSuggestionsView::Content::noResults);
                }
                // repaint paints before it returns, so the painting is inside the measured time;
                // update would only schedule it.
                view->repaint();
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                // The first round warms the caches and is not counted.
                if (r > 0 && len >= 2) perLength[len].push_back(ms);
                // Summed over all texts and rounds, the warm-up included: with 5 rounds, six
                // passes add to the total.
                if (len == 4) cards += int(view->cards().size());
            }
            QObject::disconnect(counting);
            field->closeView();
            settle();
        }
    }
    std::printf("search field keystroke to painted root cards, %d wide, %d rounds of %zu texts\n", width, rounds,
                std::size(kTexts));
    for (const auto& [len, v] : perLength)
        std::printf("%d letters: median %8.2f ms   p95 %8.2f ms   (%zu keystrokes)\n", len, bench::median(v), percentile(v, 0.95),
                    v.size());
    std::printf("cards shown for four letters: %d\n", cards);

    // The reference, typed the same way.
    std::map<int, std::vector<double>> plainPerLength;
    {
        // Scoped so that the reference window and its labels are gone before the later timings.
        QWidget plainWindow;
        plainWindow.setLayoutDirection(Qt::RightToLeft);
        plainWindow.resize(std::min(width, 720), 600);
        auto* plainColumn = new QVBoxLayout(&plainWindow);
        auto* plain = new PlainCards(search);
        plainColumn->addWidget(plain);
        plainWindow.show();
        settle();
        for (int r = 0; r < rounds + 1; ++r)
            for (const char* t : kTexts) {
                const QString word = QString::fromUtf8(t);
                plain->input()->clear();
                plain->input()->setFocus();
                settle();
                for (int i = 0; i < word.size(); ++i) {
                    QElapsedTimer clock;
                    clock.start();
                    typeKey(plain->input(), word.at(i));
                    // No signal to wait for here: the labels exist once typeKey returns, and this
                    // only lets their layout and pending events through.
                    settle();
                    plainWindow.repaint();
                    const double ms = double(clock.nsecsElapsed()) / 1e6;
                    if (r > 0 && i + 1 >= 2) plainPerLength[i + 1].push_back(ms);
                }
            }
    }
    for (const auto& [len, v] : perLength) {
        char name[40];
        std::snprintf(name, sizeof name, "keystroke to %d letters", len);
        bench::reportRatio(name, v, "plain label cards", plainPerLength[len]);
    }
    // Where a keystroke's time goes: the word search, the cards' data, the rest is the view.
    std::map<int, std::vector<double>> searchMs, cardsMs;
    // No warm-up round, as the typing above has already run these searches.
    for (int r = 0; r < rounds; ++r)
        for (const char* t : kTexts) {
            const QString word = QString::fromUtf8(t);
            for (int len = 2; len <= word.size(); ++len) {
                // Kept outside the first timed call so the second can use it without timing the
                // search again. It stays empty if the search fails.
                QList<app::QuranWord> found;
                searchMs[len].push_back(bench::msOf([&] {
                    const app::Result<QList<app::QuranWord>> words = bench::run(search->autoComplete(word.left(len)));
                    if (words) found = *words;
                }));
                cardsMs[len].push_back(bench::msOf([&] { bench::run(search->buildRootCards(found)); }));
            }
        }
    // The cards' widgets alone: made, laid out in the grid and painted.
    std::vector<double> gridMs;
    // Searched once, outside the clock, so each run below builds the same cards.
    const app::Result<QList<app::QuranWord>> sample = bench::run(search->autoComplete(QString::fromUtf8("قول")));
    const QList<app::RootSearchCard> sampleCards = sample ? bench::run(search->buildRootCards(*sample)) : QList<app::RootSearchCard>();
    for (int r = 0; r < rounds; ++r)
        gridMs.push_back(bench::msOf([&] {
            QList<app::RootSearchCardWidget*> widgets;
            for (const app::RootSearchCard& c : sampleCards) widgets << new app::RootSearchCardWidget(c, {});
            app::RootCardGrid grid(widgets);
            grid.setLayoutDirection(Qt::RightToLeft);
            // The grid is never shown, so it gets its size by hand: for a width of 1200, 1152
            // pixels and the height the cards need at that width.
            grid.resize(width - 48, grid.heightForWidth(width - 48));
            // Forces layout and painting into a pixmap without a window. The grid's destruction at
            // the end of the lambda is timed too.
            grid.grab();
        }));
    std::printf("%lld cards made, laid out and painted: median %8.2f ms\n", qint64(sampleCards.size()), bench::median(gridMs));
    for (const auto& [len, v] : searchMs)
        std::printf("%d letters: word search median %8.2f ms, card data median %8.2f ms\n", len, bench::median(v),
                    bench::median(cardsMs[len]));
    return 0;
}
