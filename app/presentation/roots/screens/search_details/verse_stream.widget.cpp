/*
 * Builds the stream of a root's verses from the controller's state: a heading, chips for the
 * forms, a count line, and a body that is an error, a skeleton, an empty note, one surah's verses
 * or a tile for each surah. A changed input queues one rebuild for the next turn of the event
 * loop, which makes the whole content anew and swaps it in a single step; expanding all tiles
 * opens the existing ones instead. Tiles opened or folded by hand are remembered across rebuilds
 * in tileOpen_. The toolbar is a second view of the same controller: it shares the count text and
 * the button makers, but its focused surah is its own and is set separately.
 */
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/async/detach.h"
#include "platform/views/effects.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// The stream
constexpr int kHeadingTop = 8;
// Used both between the items of the heading row and between that row and the chips.
constexpr int kHeadingGap = 8;
constexpr int kChipSpacing = 8;
constexpr int kCountLineTop = 8;
constexpr int kBodyTop = 8;
constexpr int kSkeletonTiles = 6;
constexpr double kVerseStreamSkeletonTint = 0.04;
constexpr int kEmptyPadding = 24;
constexpr int kMenuGap = 4;
constexpr int kCardsGap = 4;
// The buttons
constexpr int kButtonIcon = 20, kButtonBox = 36;
// The pinned toolbar
constexpr int kToolbarGap = 8;

const QString kVerseStreamRepeatTip = QString::fromUtf8("في هذه السورة هناك تكرار للجذر في نفس الاية");

// One verse with two or more highlighted words is enough; an empty list gives false.
bool repeatsRoot(const QList<QuranAyah>& verses) {
    return std::any_of(verses.begin(), verses.end(), [](const QuranAyah& a) { return a.highlightedWords.size() > 1; });
}

// The result points into the map, so the caller has to hold the map for as long as it uses the
// verses.
const QList<QuranAyah>* versesOf(const SurahAyahGroups& map, const QString& surah) {
    for (const auto& [name, verses] : map)
        if (name == surah) return &verses;
    return nullptr;
}

// Re-runs fn (coalesced to one per turn) whenever one of the controller's stream inputs changes;
// onExpansion instead, when given, for an expand or collapse of all tiles.
void watchStreamInputs(RootsController* c, QObject* context, std::function<void()> fn, std::function<void()> onExpansion = {}) {
    platform::ever(c->root, context, fn);
    platform::ever(c->ayahsBySurah, context, fn);
    platform::ever(c->ayahsError, context, fn);
    platform::ever(c->filters, context, fn);
    // Without a handler of its own an expansion is treated like the other inputs.
    const std::function<void()> expansion = onExpansion ? std::move(onExpansion) : fn;
    // Two values stand for an expansion, so one action may call the handler twice; the callers'
    // queued flags fold that into one.
    platform::ever(c->allAyahsExpanded, context, expansion);
    platform::ever(c->ayahsExpandToken, context, expansion);
}
}  // namespace

// Without filter data the line gives only the number of surahs. With it, three entries holding 1,
// 2 and 1 highlighted words read as 4 repetitions in 3 verses. If two of them share a verseKey the
// verses drop to 2, while the repetitions stay 4.
QString ayahCountLine(const SurahAyahGroups& map, const FilterParams& filters) {
    QString line = QString::fromUtf8("ورد في ") + arabicSurahCount(int(map.size()));
    if (!filters.hasData()) return line;
    QSet<QString> keys;
    int repetitions = 0;
    for (const auto& [name, verses] : map)
        for (const QuranAyah& a : verses) {
            keys.insert(a.verseKey);
            repetitions += int(a.highlightedWords.size());
        }
    return line + QStringLiteral(" (") + arabicRepetitionCount(repetitions) + QString::fromUtf8(" في ") +
           arabicVerseCount(int(keys.size())) + ")";
}

// Icon and tooltip are fixed from the state at creation, so after an expansion the callers put a
// new button in place of the old one.
QWidget* makeUnfoldButton(RootsController* c, QWidget* parent) {
    const bool all = c->allAyahsExpanded.peek();
    auto* b = new IconButton(all ? QStringLiteral("chevrons-down-up") : QStringLiteral("chevrons-up-down"), kButtonIcon,
                             kButtonBox, [](const ThemeData& t) { return t.colorScheme.primary; }, parent);
    b->setObjectName(QStringLiteral("stream.unfold"));
    b->setToolTip(all ? QString::fromUtf8("طي كل السور") : QString::fromUtf8("توسيع كل السور"));
    QObject::connect(b, &QAbstractButton::clicked, b, [c] {
        // Read again at the click, so the action follows the state of that moment rather than the
        // icon.
        if (c->allAyahsExpanded.peek()) c->collapseAllAyahsTiles();
        else c->expandAllAyahsTiles();
    });
    return b;
}

// The filled look is decided once, here. It follows the filters because a change of them rebuilds
// the stream and the toolbar, each with a new button.
QWidget* makeFilterButton(RootsController* c, std::function<void()> onPress, QString tooltip, QWidget* parent) {
    const bool active = c->filters.peek() && c->filters.peek()->hasData();
    auto* b = new IconButton(QStringLiteral("funnel"), kButtonIcon, kButtonBox,
                             [](const ThemeData& t) { return t.colorScheme.primary; }, parent);
    b->setObjectName(QStringLiteral("stream.filter"));
    markCoachTarget(b, RootCoachKeys::filterKey);
    b->setProperty("active", active);
    // The filled form: a tonal circle behind the funnel while filters hold data.
    if (active) b->setFill([](const ThemeData& t) { return details_style::withAlpha(t.colorScheme.primary, 0.16); });
    if (!tooltip.isEmpty()) b->setToolTip(tooltip);
    QObject::connect(b, &QAbstractButton::clicked, b, [onPress] {
        if (onPress) onPress();
    });
    return b;
}

// ---------------------------------------------------------------------------------------------

VerseStream::VerseStream(RootsController* controller, Options options, QWidget* parent)
    : QWidget(parent), controller_(controller), o_(std::move(options)) {
    setObjectName(QStringLiteral("verseStream"));
    setLayoutDirection(Qt::RightToLeft);
    column_ = cardColumn(this, {0, 0, 0, 0}, 0);
    watchStreamInputs(controller_, this, [this] { scheduleRebuild(); }, [this] { scheduleExpansion(); });
    // Built directly, so the stream has content as soon as it exists; the rebuilt signal of this
    // first build goes out before a caller can connect to it.
    rebuild();
}

void VerseStream::setOptions(Options options) {
    // Only the flags are compared, as std::function has no equality. A new onShowAll works at once
    // because it is read from o_ at the click; onFilter and onFocusSurah are handed to widgets as
    // these are built, so new ones arrive with the next rebuild.
    const bool changed = options.twoPane != o_.twoPane || options.roomy != o_.roomy || options.standalone != o_.standalone;
    o_ = std::move(options);
    if (changed) scheduleRebuild();
}

void VerseStream::setFocusedSurah(std::optional<QString> surah) {
    if (surah == focused_) return;
    focused_ = std::move(surah);
    scheduleRebuild();
}

// The focused surah counts only while the current map holds it. focused_ itself is kept, so a
// filter that drops the surah shows the tiles, and lifting the filter narrows the stream again.
std::optional<QString> VerseStream::shownSurah() const {
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    if (!focused_ || !map || !versesOf(*map, *focused_)) return std::nullopt;
    return focused_;
}

void VerseStream::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    // Waiting a turn gathers several changes into one build. It also lets a click handler return
    // first, as the click may come from a chip or button that the rebuild replaces.
    QTimer::singleShot(0, this, [this] {
        // flush() may have done the work before the timer fires, in which case the flag is already
        // down.
        if (queued_) rebuild();
    });
}

// Does at once what is waiting for a later turn. A rebuild also clears expansionQueued_, since it
// reads the expanded state itself, so at most one of the two steps runs.
void VerseStream::flush() {
    if (queued_) rebuild();
    if (expansionQueued_) openAll();
    if (!content_) return;
    // Delivers the layout requests the build has posted, to every receiver, so that geometry is
    // settled before the lazy parts below make their widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (SurahTileStack* stack : content_->findChildren<SurahTileStack*>()) stack->makeNear();
    for (LazyAyahColumn* c : content_->findChildren<LazyAyahColumn*>()) c->makeShown();
}

// Sends an expand of all tiles to openAll() and everything else to a rebuild. If a rebuild is
// already queued nothing is added, because it will read the new state anyway.
void VerseStream::scheduleExpansion() {
    // Expanding all opens the tiles there are (a new stream of 84 tiles is most of that frame);
    // collapsing all makes them anew, folded, which lets their cards go.
    if (state_ != State::tiles || queued_ || !controller_->allAyahsExpanded.peek()) return scheduleRebuild();
    if (expansionQueued_) return;
    expansionQueued_ = true;
    // Not done inside the change itself: that may come from a click on the very unfold button
    // openAll() deletes.
    QTimer::singleShot(0, this, [this] {
        if (expansionQueued_) openAll();
    });
}

void VerseStream::openAll() {
    expansionQueued_ = false;
    // A queued rebuild makes its tiles from the controller's state, so opening the present ones
    // would be wasted.
    if (queued_ || state_ != State::tiles) return;
    // Every tile at once: the verses in view are laid out now and their cards come a frame later.
    LazyAyahColumn::holdCardsThisFrame(this);
    for (const auto& t : tiles_)
        if (t) t->setExpanded(true);
    // The count line's expand button turns into the collapse one.
    if (countRow_) {
        // This also points countLine_ at the new label, before the old row and its label are
        // deleted.
        QWidget* row = buildCountLine();
        // replaceWidget hands back the old layout item, which the caller owns, and leaves the old
        // widget alive; each needs its own delete.
        delete content_->layout()->replaceWidget(countRow_, row);
        delete countRow_.data();
        countRow_ = row;
    }
}

// For surah S, root R and token 3 the key is S-R-3. Another root or a new token gives other keys,
// so open states stored under the old ones no longer apply.
QString VerseStream::tileKey(const QString& surah) const {
    const auto& r = controller_->root.peek();
    return surah + "-" + (r ? r->root.value_or(QString()) : QString()) + "-" +
           QString::number(controller_->ayahsExpandToken.peek());
}

void VerseStream::rebuild() {
    // Both flags go down first, so a timer still waiting finds nothing to do.
    queued_ = false;
    expansionQueued_ = false;
    ++builds_;
    // The build steps below append to these lists, so they have to start empty.
    chips_.clear();
    tiles_.clear();
    narrowed_ = nullptr;
    QPointer<QWidget> old = content_;
    content_ = new QWidget(this);
    auto* box = cardColumn(content_, {0, 0, 0, 0}, 0);
    box->addSpacing(kHeadingTop);
    box->addWidget(buildHeading());
    // Null means there are no chips to show, and then their gap is left out too; the count line is
    // treated the same way.
    if (QWidget* chips = buildChips()) {
        box->addSpacing(kHeadingGap);
        box->addWidget(chips);
    }
    countRow_ = buildCountLine();
    if (countRow_) {
        box->addSpacing(kCountLineTop);
        box->addWidget(countRow_);
    }
    box->addSpacing(kBodyTop);
    buildBody(box);
    // Cards made after a scroll can leave the stream a pass taller than its rows for a frame: the
    // spare room goes below them rather than between the rows above, which would move them.
    box->addStretch(1);
    column_->addWidget(content_);
    // The old content goes and the new one shows in this same step: the layout would show it only
    // on a later queued call, and a layout pass before that met an empty stream, which dropped the
    // scroll range above and the reader's place with it.
    if (old) {
        // Hidden, the old content takes no more room in the layout at once, though its deletion
        // waits for the event loop.
        old->hide();
        old->deleteLater();
    }
    content_->show();
    // Sent last, so a listener finds the new widgets in place and shown.
    emit rebuilt();
}

QWidget* VerseStream::buildHeading() {
    const auto& result = controller_->root.peek();
    const bool isRoot = result && result->category == WordCategory::root;
    auto* row = new QWidget;
    auto* h = cardRow(row, {0, 0, 0, 0}, kHeadingGap);
    heading_ = new QLabel(isRoot ? QString::fromUtf8("التصريفات") : QString::fromUtf8("الآيات"));
    heading_->setObjectName(QStringLiteral("stream.heading"));
    heading_->setFont(AppTheme::of(this).textTheme.titleMedium.withWeight(800).font());
    setTextTone(heading_, TextTone::primary);
    h->addWidget(heading_);
    // Cleared on each build, since the button is made only for a result of the root category.
    showAll_ = nullptr;
    if (isRoot) {
        auto* all = new QPushButton(QString::fromUtf8("عرض الكل (") + QString::number(result->uniqueFormsCount.value_or(0)) + ")");
        all->setObjectName(QStringLiteral("stream.showAll"));
        all->setProperty("variant", QStringLiteral("text"));
        all->setCursor(Qt::PointingHandCursor);
        connect(all, &QPushButton::clicked, this, [this] {
            // Looked up in o_ at the click, so options set after this build are honoured.
            if (o_.onShowAll) o_.onShowAll();
        });
        h->addWidget(all);
        showAll_ = all;
    }
    h->addStretch(1);
    if (!o_.twoPane) {
        const AyahsBySurah map = controller_->ayahsBySurah.peek();
        // The menu needs both the roomy layout and at least one surah to list.
        if (o_.roomy && map && !map->empty()) {
            h->addWidget(new SurahFocusMenu(surahNavEntries(map), shownSurah(), o_.onFocusSurah));
            h->addSpacing(kMenuGap);
        }
        h->addWidget(makeFilterButton(controller_, o_.onFilter, QString()));
    }
    return row;
}

// Gives null unless the result is a root with forms. The caller then adds neither the chips nor
// their gap.
QWidget* VerseStream::buildChips() {
    const auto& result = controller_->root.peek();
    if (!result || result->category != WordCategory::root || result->formList.isEmpty()) return nullptr;
    const FilterParamsPtr filters = controller_->filters.peek();
    auto* wrap = new QWidget;
    wrap->setObjectName(QStringLiteral("stream.forms"));
    auto* flow = new FlowLayout(wrap, kChipSpacing, kChipSpacing);
    for (const MorphologicalForm& form : result->formList) {
        // A form counts as chosen whether the filters hold it among the nouns or among the verbs.
        const bool selected =
            filters && (filters->nounForms.contains(form.root) || filters->verbForms.contains(form.root));
        AppChip::Options o;
        o.label = form.root;
        o.count = QString::number(form.count);
        o.selected = selected;
        o.quranFont = true;
        // Copied for the handler: the form belongs to the controller's result, which may be
        // replaced while the chip still exists.
        const QString text = form.root;
        o.onTap = [this, text] { controller_->toggleMorphologicalForm(text); };
        auto* chip = new AppChip(std::move(o));
        chip->setProperty("selected", selected);
        flow->addWidget(chip);
        chips_ << chip;
    }
    return wrap;
}

QWidget* VerseStream::buildCountLine() {
    // Reset before the early return, so countLineText() is empty when there is no line.
    countLine_ = nullptr;
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    if (o_.twoPane || !map || map->empty()) return nullptr;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const FilterParamsPtr filters = controller_->filters.peek();
    countLine_ = new QLabel(ayahCountLine(*map, filters ? *filters : FilterParams{}));
    countLine_->setObjectName(QStringLiteral("stream.count"));
    countLine_->setFont(AppTheme::of(this).textTheme.bodyMedium.withWeight(700).font());
    setTextTone(countLine_, TextTone::onSurfaceVariant);
    h->addWidget(countLine_, 1);
    // Narrowed to one surah there are no tiles to fold or unfold.
    if (!shownSurah()) h->addWidget(makeUnfoldButton(controller_));
    return row;
}

// The card factories call this when a card is made, which can be long after the build, so it reads
// shareData_ and o_ as they are then.
AyahCardSettings VerseStream::cardSettings(const QuranAyah& ayah) const {
    AyahCardSettings s;
    s.ayah = ayah;
    s.showBorder = ayah.highlightedWords.size() > 1;  // the verse repeats the root
    s.rootShareData = shareData_;
    if (o_.twoPane && o_.onStudy) {
        // The handler keeps its own copies of callback and verse and so does not reach back into
        // the stream.
        const std::function<void(const QuranAyah&)> study = o_.onStudy;
        s.onStudy = [study, ayah] { study(ayah); };
    }
    return s;
}

// The cases are tried in order: error, loading, empty, one surah, tiles. Each sets state_, which
// scheduleExpansion() and openAll() rely on to know whether there are tiles.
void VerseStream::buildBody(QVBoxLayout* into) {
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    const std::optional<RootSearchResult>& shown = controller_->root.peek();
    // Set ahead of the branches, because cardSettings() passes it to each card.
    shareData_ = shown ? std::optional<RootShareData>(RootShareData::from(*shown, earliestRootWitness(map.get()))) : std::nullopt;
    message_ = nullptr;
    retry_ = nullptr;
    const QString error = controller_->ayahsError.peek();
    // An error shows only when there are no verses to show; with a map present the verses win, and
    // with neither map nor message the stream counts as loading.
    if (!map && !error.isEmpty()) {
        state_ = State::error;
        auto* box = new QWidget;
        auto* v = cardColumn(box, {kEmptyPadding, kEmptyPadding, kEmptyPadding, kEmptyPadding}, 12);
        v->addWidget(new AppIcon(QStringLiteral("circle-alert"), 32, [](const ThemeData& t) { return t.colorScheme.error; }),
                     0, Qt::AlignHCenter);
        message_ = new QLabel(error);
        message_->setObjectName(QStringLiteral("stream.message"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        setTextTone(message_, TextTone::onSurfaceVariant);
        v->addWidget(message_);
        auto* retry = new QPushButton(QString::fromUtf8("إعادة المحاولة"));
        retry->setObjectName(QStringLiteral("stream.retry"));
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, [this] {
            // The controller is passed as an argument, not captured: a coroutine copies its
            // parameters into its frame, while the captures would go with this temporary lambda at
            // the first suspension.
            platform::detach([](RootsController* c) -> QCoro::Task<> {
                QCoro::Task<> retrying = c->retryAyahsLoad();
                co_await std::move(retrying);
            }(controller_));
        });
        v->addWidget(retry, 0, Qt::AlignHCenter);
        retry_ = retry;
        into->addWidget(box);
        return;
    }
    if (!map) {
        state_ = State::loading;
        auto* bones = new QWidget;
        auto* v = cardColumn(bones, {0, 0, 0, 0}, 0);
        for (int i = 0; i < kSkeletonTiles; ++i) {
            SurahTile::Options o;
            o.name = QString::fromUtf8("سورة البقرة");
            o.skeleton = true;
            v->addWidget(new SurahTile(std::move(o)));
        }
        auto* shimmer = new platform::Shimmer(bones);
        shimmer->setObjectName(QStringLiteral("stream.skeleton"));
        const QColor tint = details_style::withAlpha(AppTheme::of(this).colorScheme.primaryContainer, kVerseStreamSkeletonTint);
        shimmer->setColors(tint, QColor(255, 255, 255, 0x60));
        into->addWidget(shimmer);
        return;
    }
    if (map->empty()) {
        state_ = State::empty;
        message_ = new QLabel(QString::fromUtf8("لا توجد نتائج مطابقة للبحث"));
        message_->setObjectName(QStringLiteral("stream.message"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setContentsMargins(kEmptyPadding, kEmptyPadding, kEmptyPadding, kEmptyPadding);
        setTextTone(message_, TextTone::onSurfaceVariant);
        into->addWidget(message_);
        return;
    }
    if (const std::optional<QString> surah = shownSurah()) {
        state_ = State::narrowed;
        // shownSurah() names a surah only when the map holds it, so the pointer is not null here.
        // The reference stays valid through the local map.
        const QList<QuranAyah>& verses = *versesOf(*map, *surah);
        auto* title = new QWidget;
        title->setObjectName(QStringLiteral("stream.narrowedTitle"));
        auto* h = new QHBoxLayout(title);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QString::fromUtf8("سورة ") + *surah + " (" + QString::number(verses.size()) + ")");
        label->setObjectName(QStringLiteral("stream.narrowedLabel"));
        label->setFont(AppTheme::of(this).textTheme.titleSmall.withWeight(800).font());
        setTextTone(label, TextTone::onSurface);
        h->addWidget(label);
        if (repeatsRoot(verses)) {
            auto* mark = new AppIcon(QStringLiteral("repeat-2"), 15, [](const ThemeData& t) { return details_style::accentInk(t); });
            mark->setToolTip(kVerseStreamRepeatTip);
            h->addWidget(mark);
        }
        h->addStretch(1);
        into->addWidget(title);
        // One surah is at most 286 verses: built lazily all the same.
        auto* cards = new LazyAyahColumn(verses, [this](const QuranAyah& a) { return cardSettings(a); });
        narrowed_ = cards;
        into->addSpacing(kCardsGap);
        into->addWidget(cards);
        return;
    }
    state_ = State::tiles;
    const bool all = controller_->allAyahsExpanded.peek();
    auto* stack = new SurahTileStack;
    for (const auto& [name, verses] : *map) {
        SurahTile::Options o;
        o.name = name;
        o.ayahs = verses;
        o.repeats = repeatsRoot(verses);
        // A choice stored under the present key wins over the state for all. A tile folded by hand
        // under token 3 stays folded through a change of filters; under token 4 its key is not
        // found and the tile follows the state for all.
        o.initiallyExpanded = tileOpen_.value(tileKey(name), all);
        o.versesWhenNear = true;  // the stack makes the verse lists of the open tiles near the view
        o.factory = [this](const QuranAyah& a) { return cardSettings(a); };
        // Under the key of the moment: an expand of all tiles since keeps the tiles it opened.
        o.onExpansionChanged = [this, name](bool open) { tileOpen_.insert(tileKey(name), open); };
        auto* tile = new SurahTile(std::move(o));
        // tiles_ is still empty only for the first tile, so just that one becomes the target.
        if (tiles_.isEmpty()) markCoachTarget(tile->header(), RootCoachKeys::ayahsKey);  // the root's tour points at it
        tiles_ << tile;
        stack->addTile(tile);
    }
    into->addWidget(stack);
}

QString VerseStream::headingText() const { return heading_ ? heading_->text() : QString(); }
QString VerseStream::countLineText() const { return countLine_ ? countLine_->text() : QString(); }
QString VerseStream::messageText() const { return message_ ? message_->text() : QString(); }

// The pointers are guarded and turn null when a chip is deleted; those are skipped, as tiles()
// does for tiles.
QList<AppChip*> VerseStream::formChips() const {
    QList<AppChip*> out;
    for (const auto& c : chips_)
        if (c) out << c.data();
    return out;
}

QList<SurahTile*> VerseStream::tiles() const {
    QList<SurahTile*> out;
    for (const auto& t : tiles_)
        if (t) out << t.data();
    return out;
}

QList<AyahCard*> VerseStream::narrowedCards() const {
    QList<AyahCard*> out;
    // With no narrowed column the loop does not start, and a verse whose card is not made yet is
    // passed over.
    for (int i = 0; narrowed_ && i < narrowed_->count(); ++i)
        if (AyahCard* c = narrowed_->card(i)) out << c;
    return out;
}

// ---------------------------------------------------------------------------------------------

AyahStreamToolbar::AyahStreamToolbar(RootsController* controller, bool withMenu, FocusSurah onFocusSurah,
                                     std::function<void()> onFilter, QWidget* parent)
    : QWidget(parent), controller_(controller), withMenu_(withMenu), onFocus_(std::move(onFocusSurah)),
      onFilter_(std::move(onFilter)) {
    setObjectName(QStringLiteral("stream.toolbar"));
    setFixedHeight(kHeight);
    // The row layout is made once; rebuild() empties and refills it.
    cardRow(this, {0, 0, 0, 0}, kToolbarGap);
    watchStreamInputs(
        controller_, this,
        [this] {
            if (queued_) return;
            queued_ = true;
            QTimer::singleShot(0, this, [this] { rebuild(); });
        },
        [this] {
            // A queued rebuild makes a fresh unfold button in any case, so a swap on top would be
            // wasted.
            if (queued_ || swapQueued_) return;
            swapQueued_ = true;
            // Left to the next turn because the change may come from a click on the button that is
            // about to be deleted.
            QTimer::singleShot(0, this, [this] { swapUnfold(); });
        });
    onThemeChanged(this);
    rebuild();
}

// Rebuilds at once instead of queuing, so the menu and unfold button match the new surah on
// return.
void AyahStreamToolbar::setFocusedSurah(std::optional<QString> surah) {
    if (surah == focused_) return;
    focused_ = std::move(surah);
    rebuild();
}

void AyahStreamToolbar::setWithMenu(bool withMenu) {
    if (withMenu == withMenu_) return;
    withMenu_ = withMenu;
    rebuild();
}

QString AyahStreamToolbar::countLineText() const { return count_ ? count_->text() : QString(); }

// Replaces the unfold button alone, which leaves the menu and the count label as they are. There
// is nothing to swap while one surah is shown, as unfold_ is null then.
void AyahStreamToolbar::swapUnfold() {
    swapQueued_ = false;
    if (queued_ || !unfold_) return;
    QWidget* button = makeUnfoldButton(controller_);
    delete layout()->replaceWidget(unfold_, button);
    delete unfold_.data();
    unfold_ = button;
}

void AyahStreamToolbar::rebuild() {
    queued_ = false;
    swapQueued_ = false;
    QLayout* row = layout();
    clearLayout(row, DroppedWidgets::leftShown);
    // The build below sets these again only for the parts it makes, so a part left out reads as
    // null.
    count_ = nullptr;
    menu_ = nullptr;
    unfold_ = nullptr;
    // Relies on the constructor's cardRow having installed a QHBoxLayout.
    auto* h = static_cast<QHBoxLayout*>(row);
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    const bool some = map && !map->empty();
    std::optional<QString> shown = focused_;
    // A surah the map lacks is dropped from this local copy only; focused_ keeps it for a later
    // map that has it again.
    if (shown && (!map || std::none_of(map->begin(), map->end(), [&](const auto& e) { return e.first == *shown; })))
        shown.reset();
    if (some) {
        const FilterParamsPtr filters = controller_->filters.peek();
        count_ = new QLabel(ayahCountLine(*map, filters ? *filters : FilterParams{}));
        count_->setObjectName(QStringLiteral("stream.count"));
        count_->setFont(AppTheme::of(this).textTheme.bodyMedium.withWeight(700).font());
        setTextTone(count_, TextTone::onSurfaceVariant);
        h->addWidget(count_);
    }
    if (withMenu_ && some) {
        auto* menu = new SurahFocusMenu(surahNavEntries(map), shown, onFocus_);
        h->addWidget(menu);
        menu_ = menu;
    }
    h->addStretch(1);
    if (some && !shown) {
        unfold_ = makeUnfoldButton(controller_);
        h->addWidget(unfold_);
    }
    // Added even when there are no verses, so filters that leave nothing can still be changed.
    h->addWidget(makeFilterButton(controller_, onFilter_, QString::fromUtf8("ترشيح الآيات")));
}

void AyahStreamToolbar::paintEvent(QPaintEvent*) {
    // The colour is looked up at each paint, so a new theme needs no more than a repaint here.
    QPainter(this).fillRect(rect(), details_style::paneSurface(AppTheme::of(this)));
}

}  // namespace app
