/*
 * Runs the share search screen: typed text is debounced, searched as verses or as roots depending
 * on the tab, and turned into one outcome that rebuildList() shows as a lazy list of cards. With
 * fewer than two characters the idle page stands instead, with suggested verses or suggested root
 * tiles. The loads are coroutines, so after a wait they check that the screen still lives, and
 * run() also checks that no newer request has begun. Picks end in the share callbacks of sources_,
 * roots after a further load. opening_ admits one root pick at a time and tells which card shows
 * the busy ring.
 */
#include "app/presentation/share_picker/share_picker.screen.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/prayer/prayer.open.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"
#include "app/presentation/shared/ayah_share/share_segmented.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/views/lazy_list.h"
#include "platform/views/svg_icon.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace app {

namespace {

// Page
constexpr quint32 kAccent = 0xFF4363D8;
constexpr int kPagePadding = 16, kFieldHeight = 48, kFieldRadius = 14, kProgressHeight = 3;
// Cards
constexpr int kSharePickerCardRadius = 16, kCardPadding = 14, kCardGap = 10;
constexpr double kAyahSize = 17, kSampleSize = 15;
// A row not yet made is taken for this tall (no verse card is lower), so that the first rows
// made fill the view.
constexpr int kLeastAyahCardHeight = 64;
// Caps the sample verse on a root card; the verse cards set no such limit.
constexpr int kSampleWords = 12;
// Tiles
constexpr double kTileRatio = 1.45;
// Each pair is accent, then deep: the accent colours the outline, the faint letter, the icon and
// the ring, the deep shade the letters and the count. rootTile() takes the index modulo 8, so a
// change in the number of pairs must be made there too.
constexpr quint32 kTileColours[8][2] = {{0xFF4363D8, 0xFF2C43A8}, {0xFF00A8D8, 0xFF076A88}, {0xFF3CB44B, 0xFF1F7A2C},
                                        {0xFFE0A100, 0xFF8F6700}, {0xFFE8721C, 0xFF93400F}, {0xFFC4256D, 0xFF85164B},
                                        {0xFF7A5AF8, 0xFF4A2FA8}, {0xFFF25D5A, 0xFFB8302E}};
// Shown both when a tile's search gives no card and when the root itself fails to load. It is a
// UTF-8 char array, hence the fromUtf8 where it is used.
const char* const kRootFailed = "تعذّر تحميل الجذر، حاول مجددًا";

// A rounded, outlined surface that runs its action on a click or on Space / Enter.
class CardShell : public QWidget {
public:
    // An invalid outline colour, the default, stands for the theme's outlineVariant, looked up at
    // paint time.
    CardShell(std::function<void()> action, QColor outline = {}, QWidget* parent = nullptr)
        : QWidget(parent), action_(std::move(action)), outline_(outline) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        platform::routeKeyPresses(this);
        // A repaint is enough here because paintEvent reads the theme afresh and keeps no colours
        // from it.
        onThemeChanged(this, [this] { update(); });
    }
    // Painted over the fill and under the outline, clipped to the rounded shape. The painter is
    // saved and restored around it, so its clip, font and pen do not reach the outline.
    std::function<void(QPainter&, const QRect&)> backdrop;
    double aspect = 0;  // width to height, when the card keeps one
    // With aspect at 0 the layout answers instead, so a card with wrapped text can grow taller as
    // it gets narrower.
    bool hasHeightForWidth() const override { return aspect > 0 || QWidget::hasHeightForWidth(); }
    int heightForWidth(int w) const override { return aspect > 0 ? int(w / aspect) : QWidget::heightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the centre of a 1 px pen on pixel centres; on the bare rect
        // half of the line would fall outside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSharePickerCardRadius, kSharePickerCardRadius);
        p.fillPath(shape, pressed_ ? t.colorScheme.primaryContainer : t.colorScheme.surface);
        if (backdrop) {
            p.save();
            p.setClipPath(shape);
            backdrop(p, rect());
            p.restore();
        }
        // Keyboard focus shows as a 2 px outline in the same colour.
        p.setPen(QPen(outline_.isValid() ? outline_ : t.colorScheme.outlineVariant, hasFocus() ? 2 : 1));
        p.drawPath(shape);
    }
    // The base handler is not called: it would ignore the event and pass it to the parent, and the
    // card would then not get the release.
    void mousePressEvent(QMouseEvent*) override {
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed_ = false;
        update();
        // A release outside the card cancels the click. The action comes last because it may
        // rebuild the list this card stands in, so nothing of the card may be used after it.
        if (rect().contains(e->position().toPoint()) && action_) action_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Auto-repeat is left out so that a held key runs the action once.
        if (!e->isAutoRepeat() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            platform::runKeyPress(this, [this] {
                if (action_) action_();
            });
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> action_;
    QColor outline_;
    bool pressed_ = false;
};

// The label has no parent until a layout takes it. Wrapping is on by default; callers that need a
// single line turn it off.
QLabel* label(const QString& text, const TextStyle& style, TextTone tone) {
    auto* l = new QLabel(text);
    l->setFont(style.font());
    setTextTone(l, tone);
    l->setWordWrap(true);
    return l;
}

QWidget* shareIcon(QColor colour, int size = 20) {
    auto* icon = new QLabel;
    icon->setPixmap(platform::SvgIcon::pixmap(appIconPath(QStringLiteral("share-2")), colour, QSize(size, size), 2.0));
    icon->setFixedSize(size, size);
    icon->setScaledContents(true);
    return icon;
}

}  // namespace

// The order matters: a root's index gives its place in the grid and its colour pair. The text
// itself is the key of summaries_ and the query a tile searches for.
const QStringList& SharePickerScreen::suggestedRoots() {
    static const QStringList roots = {QStringLiteral("رحم"), QStringLiteral("علم"), QStringLiteral("صبر"), QStringLiteral("برك"),
                                      QStringLiteral("أمن"), QStringLiteral("نور"), QStringLiteral("حمد"), QStringLiteral("سلم")};
    return roots;
}

// Searched by loadIdleAyahs(), which keeps the first hit of each, so the idle page has at most as
// many verses as there are phrases here.
const QStringList& SharePickerScreen::suggestedPhrases() {
    static const QStringList phrases = {QStringLiteral("رب زدني علما"), QStringLiteral("إن مع العسر يسرا"),
                                        QStringLiteral("ألا بذكر الله تطمئن القلوب"), QStringLiteral("فاذكروني أذكركم")};
    return phrases;
}

platform::Page SharePickerScreen::page() {
    return {QString::fromLatin1(kRouteName), [] { return new SharePickerScreen; }, nullptr, std::nullopt};
}

// tab_ reads the member sources_, since the parameter has been moved from, and so relies on
// sources_ being declared before it. The surah names sit behind a shared pointer so that a load
// that outlives the screen can still store them. An unset optional means not loaded yet; an empty
// map means loaded with no names.
SharePickerScreen::SharePickerScreen(SharePickerSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), tab_(sources_.initialTab),
      surahNames_(std::make_shared<std::optional<QMap<int, QString>>>()) {
    // Only the two share callbacks are filled in here. The other sources are called without a null
    // check, so they must be set before the screen uses them.
    if (!sources_.shareAyah)
        sources_.shareAyah = [](const QuranAyah& a, const std::optional<RootShareData>& r, AyahShareTab t) {
            platform::detach(showAyahShareSheet(a, r, t));
        };
    if (!sources_.shareRoot) sources_.shareRoot = [](const RootShareData& d) { platform::detach(showRootShareSheet(d)); };
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* v = cardColumn(this, {0, 0, 0, 0}, 0);
    v->addWidget(makePrayerSubHeader(QStringLiteral("مشاركة"), QColor::fromRgba(kAccent)));
    auto* body = cardColumn(nullptr, {kPagePadding, 8, kPagePadding, 0}, 12);
    tabBar_ = ShareSegmented<SharePickerTab>({SharePickerTab::ayah, SharePickerTab::root}, sharePickerTabLabel, tab_,
                                             [this](SharePickerTab t) { setTab(t); });
    body->addWidget(tabBar_);

    // The field: icon, text, clear button; the outline takes the primary colour while focused.
    fieldBox_ = new QFrame;
    fieldBox_->setObjectName(QStringLiteral("picker.field"));
    fieldBox_->setFixedHeight(kFieldHeight);
    auto* fl = new QHBoxLayout(fieldBox_);
    fl->setContentsMargins(12, 0, 8, 0);
    fl->addWidget(new AppIcon(QStringLiteral("search"), 20, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
    edit_ = new QLineEdit;
    edit_->setFrame(false);
    edit_->setPlaceholderText(sharePickerTabHint(tab_));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    fl->addWidget(edit_, 1);
    auto* clearButton = new IconButton(QStringLiteral("x"), 18, 32);
    clearButton->setToolTip(QStringLiteral("مسح"));
    clearButton->setAccessibleName(QStringLiteral("مسح"));
    connect(clearButton, &QAbstractButton::clicked, this, [this] { clear(); });
    clearButton->hide();
    clearButton_ = clearButton;
    fl->addWidget(clearButton);
    body->addWidget(fieldBox_);
    // The selector names the frame so that the border stays off its children, and the dot in the
    // object name is escaped because a style sheet would read it as a class. The first arg() call
    // fills %1 to %3 and the second %4: a focused field gets 2px in the primary colour.
    const auto restyleField = [this] {
        const ThemeData& t = AppTheme::of(this);
        fieldBox_->setStyleSheet(QStringLiteral("QFrame#picker\\.field{background:%1;border:%2px solid %3;border-radius:%4px;}")
                                     .arg(t.colorScheme.surface.name(), edit_->hasFocus() ? "2" : "1",
                                          (edit_->hasFocus() ? t.colorScheme.primary : t.colorScheme.outlineVariant).name())
                                     .arg(kFieldRadius));
    };
    restyleField();
    onThemeChanged(this, restyleField);
    // The style sheet holds the focus state as fixed text, so it has to be written again whenever
    // focus moves.
    focusWatch_.watch(this, [restyleField](QWidget*, QWidget*) { restyleField(); });
    // In a right-to-left layout a plain AlignRight is mirrored to the left; AlignAbsolute keeps
    // the text on the right.
    edit_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // textEdited reports the user's edits and not edit_->clear(), so clear() does not set off a
    // debounced search beside its own immediate one.
    connect(edit_, &QLineEdit::textEdited, this, [this] { onTyped(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { submit(); });

    auto* bar = new QProgressBar;
    // Equal bounds of 0 make the bar a busy indicator with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(kProgressHeight);
    progress_ = bar;
    // The holder keeps the bar's height while the bar is hidden, so the list does not jump when
    // loading starts or ends.
    auto* slot = new QWidget;
    slot->setFixedHeight(kProgressHeight);
    auto* sl = new QVBoxLayout(slot);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(bar);
    body->addWidget(slot);

    scroll_ = new platform::LazyList;
    scroll_->setMargins(QMargins(0, 4, 0, kPagePadding));
    scroll_->setSpacing(kCardGap);
    scroll_->setEstimate(kLeastAyahCardHeight);
    // rows_ holds functions that make cards, so a card is built when the list asks for its row.
    // The bounds check answers a row that rows_ does not have with null.
    scroll_->setMake([this](int row) { return row < int(rows_.size()) ? rows_[size_t(row)]() : nullptr; });
    connect(scroll_->verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { edit_->clearFocus(); });
    body->addWidget(scroll_, 1);
    v->addLayout(body, 1);

    // Used as a signal rather than a clock: its timeout wakes the callers waiting in
    // resolveSurahNames().
    namesGate_ = new QTimer(this);
    namesGate_->setSingleShot(true);
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    connect(debounce_, &QTimer::timeout, this, [this] { platform::detach(run()); });

    // These come after the list and timers are made, because a QCoro task runs at once up to its
    // first real wait and may already reach rebuildList(). Starting the verse load before the
    // first rebuildList() also means that idleLoading_ is set when the progress line is first
    // decided.
    sharePickerTrack(QStringLiteral("share_picker_opened"));
    platform::detach(loadIdleAyahs());
    for (const QString& r : suggestedRoots()) platform::detach(loadRootSummary(r));
    rebuildList();
    // Focus is asked for from the event loop, once the constructor has returned and the caller can
    // place the screen. The guard covers a field deleted before then.
    QTimer::singleShot(0, edit_, [e = QPointer<QLineEdit>(edit_)] { if (e) e->setFocus(); });
}

SharePickerScreen::~SharePickerScreen() { debounce_->stop(); }

// rootTile() fixes a tile's height from the viewport width when the tile is made, so a new width
// needs new tiles. The other pages have no height worked out that way and are left alone.
void SharePickerScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The suggested-root tiles keep their shape at the new width.
    if (tab_ == SharePickerTab::root && std::holds_alternative<SharePickerIdle>(outcome_)) rebuildList();
}

// The load of the suggested verses counts only where its result would appear, on the idle verse
// tab. Root summaries do not show the line, as their tiles are usable without them.
bool SharePickerScreen::progressShown() const {
    return loading_ || (idleLoading_ && tab_ == SharePickerTab::ayah && std::holds_alternative<SharePickerIdle>(outcome_));
}

// Stopping first drops a pending search, so an immediate run is not followed by a second one for
// the same text. Otherwise the wait starts over with each edit: with a wait of 300 ms, edits at 0
// and 200 ms give one run at 500 ms.
void SharePickerScreen::schedule(bool immediate) {
    debounce_->stop();
    if (immediate) {
        platform::detach(run());
    } else {
        debounce_->start(sources_.debounceMs);
    }
}

void SharePickerScreen::onTyped() {
    clearButton_->setVisible(!edit_->text().isEmpty());
    schedule(false);
}

void SharePickerScreen::submit() { schedule(true); }

// The button is hidden by hand because clear() does not reach onTyped(). The immediate run finds
// an empty text, returns to the idle page and makes a search still on its way stale.
void SharePickerScreen::clear() {
    edit_->clear();
    clearButton_->hide();
    schedule(true);
}

// Runs on what the field holds now, which may differ from the query that failed.
void SharePickerScreen::retry() { schedule(true); }

// The typed text is kept and searched at once in the new tab. The indexes 0 and 1 follow the order
// in which the constructor gave the tabs to the segmented bar.
void SharePickerScreen::setTab(SharePickerTab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    tabBar_->setSelected(tab == SharePickerTab::ayah ? 0 : 1);
    edit_->setPlaceholderText(sharePickerTabHint(tab_));
    schedule(true);
}

// Each run takes the next number and applies its answer only if that number is still the latest.
// If run 2 is waiting when run 3 starts, 2 finds 2 != 3 and leaves everything to 3, whichever
// answer comes first. The number is taken before the length check, so shortening the text also
// discards a late answer.
QCoro::Task<> SharePickerScreen::run() {
    const QString q = edit_->text().trimmed();
    const SharePickerTab tab = tab_;
    const int request = ++requests_;
    // The length is that of the trimmed text, so one letter among spaces counts as 1 and gives the
    // idle page.
    if (q.size() < 2) {
        query_ = q;
        loading_ = false;
        outcome_ = SharePickerIdle{};
        rebuildList();
        co_return;
    }
    query_ = q;
    loading_ = true;
    // Found verses, roots or a failure read the same whatever is typed: while the next answer is
    // on its way only the progress line changes, and the list is not made again for nothing.
    if (std::holds_alternative<SharePickerAyahs>(outcome_) || std::holds_alternative<SharePickerRoots>(outcome_) ||
        std::holds_alternative<SharePickerError>(outcome_))
        progress_->setVisible(progressShown());
    else
        rebuildList();
    // Taken before the wait; afterwards it is the only way to tell whether the members may still
    // be read.
    QPointer<SharePickerScreen> self(this);
    auto fetching = fetch(tab, q);
    SharePickerOutcome fetched = co_await std::move(fetching);
    if (!self || request != requests_) co_return;  // closed, or a newer run began
    // Reached by the latest run alone, so an older answer cannot hide the progress line of a newer
    // search.
    loading_ = false;
    outcome_ = std::move(fetched);
    rebuildList();
}

// Turns a search into one outcome: a failed result becomes an error with a user message, an empty
// list the empty answer, the rest cards. The query is taken by value because the coroutine may
// outlive the caller's string.
QCoro::Task<SharePickerOutcome> SharePickerScreen::fetch(SharePickerTab tab, QString q) {
    QPointer<SharePickerScreen> self(this);
    if (tab == SharePickerTab::ayah) {
        auto searching = sources_.searchAyahs(q);
        const Result<QList<QuranAyah>> found = co_await std::move(searching);
        // Closed meanwhile: nothing of the screen is touched (its caller drops the outcome).
        if (!self) co_return SharePickerIdle{};
        if (!found) co_return SharePickerError{FailureMessage::userMessage(found.error())};
        if (found->isEmpty()) co_return SharePickerEmpty{};
        // Names are looked up only once there are verses to show; this may wait for the load that
        // loadIdleAyahs() began.
        auto naming = resolveSurahNames();
        const QMap<int, QString> names = co_await std::move(naming);
        // At most kMaxAyahs verses are kept, and the count row shows the length of this list. A
        // verse whose surah is not in the map stays as the search gave it.
        QList<QuranAyah> shown;
        for (const QuranAyah& a : found->mid(0, kMaxAyahs))
            shown << (names.contains(a.surah) ? a.copyWith(std::nullopt, names.value(a.surah)) : a);
        co_return SharePickerAyahs{shown};
    }
    // No check for a closed screen is needed on this path: after the wait it reads only its own
    // locals.
    auto searching = sources_.searchRoots(q);
    const Result<QList<RootSearchCard>> found = co_await std::move(searching);
    if (!found) co_return SharePickerError{FailureMessage::userMessage(found.error())};
    if (found->isEmpty()) co_return SharePickerEmpty{};
    co_return SharePickerRoots{*found};
}

// Has three ways through: names already stored are copied out, the first caller loads them, and
// callers during the load wait for namesGate_. The local copy of the shared pointer keeps the
// store alive through the waits.
QCoro::Task<QMap<int, QString>> SharePickerScreen::resolveSurahNames() {
    // One load, shared: the first call starts it, later calls wait on its end.
    auto state = surahNames_;
    if (*state) {
        QMap<int, QString> copy = **state;  // named: g++ 12 would move a co_returned lvalue out
        co_return copy;
    }
    if (!surahNamesStarted_) {
        // Set before the wait, so a second caller that arrives during the load takes the waiting
        // path and does not load again.
        surahNamesStarted_ = true;
        QPointer<SharePickerScreen> self(this);
        QMap<int, QString> names;
        // A throwing load leaves the map empty, and the empty map is stored like any other.
        // Waiters are released, verses go without added names and later calls do not try again.
        try {
            auto loading = sources_.surahNames();
            names = co_await std::move(loading);
        } catch (...) {
        }
        *state = names;
        // The names are stored before this, since the woken callers read them. A start of 0 fires
        // from the event loop, not inside this call.
        if (self && namesGate_) namesGate_->start(0);
        QMap<int, QString> copy = names;
        co_return copy;
    }
    QPointer<SharePickerScreen> self(this);
    // The store is tested again after each wake because the timeout itself carries no names.
    while (!*state && self) {
        auto waiting = qCoro(namesGate_, &QTimer::timeout);
        co_await std::move(waiting);
    }
    // The fallback to an empty map covers the loop ending because the screen closed.
    QMap<int, QString> copy = state->value_or(QMap<int, QString>{});
    co_return copy;
}

// Searches the phrases one after another, so the cards keep the order of suggestedPhrases(). A
// phrase that fails or finds nothing is skipped, without a message.
QCoro::Task<> SharePickerScreen::loadIdleAyahs() {
    idleLoading_ = true;
    QPointer<SharePickerScreen> self(this);
    auto naming = resolveSurahNames();
    const QMap<int, QString> names = co_await std::move(naming);
    if (!self) co_return;
    // Collected in a local list so that the idle page gets its verses together and not one by one.
    QList<QuranAyah> found;
    for (const QString& phrase : suggestedPhrases()) {
        auto searching = sources_.searchAyahs(phrase);
        const Result<QList<QuranAyah>> r = co_await std::move(searching);
        if (!self) co_return;
        if (!r || r->isEmpty()) continue;
        const QuranAyah& a = r->first();
        found << (names.contains(a.surah) ? a.copyWith(std::nullopt, names.value(a.surah)) : a);
    }
    // The results and both flags are set before the rebuild, which reads all three: idleLoading_
    // for the progress line, the other two for the rows.
    idleAyahs_ = found;
    idleLoading_ = false;
    idleLoaded_ = true;
    rebuildList();
}

// One call per suggested root, each on its own, so tiles gain their meaning and count as the
// answers arrive. Without a summary the tile still works, because pickSuggestedRoot() does not use
// summaries_.
QCoro::Task<> SharePickerScreen::loadRootSummary(QString root) {
    QPointer<SharePickerScreen> self(this);
    try {
        auto loading = sources_.loadRootSummary(root);
        const std::optional<SharePickerRootSummary> s = co_await std::move(loading);
        if (!self || !s) co_return;
        summaries_.insert(root, *s);
        rebuildList();
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("SharePicker"), QStringLiteral("Could not summarise the root ") + root, QString::fromUtf8(e.what()));
    }
}

void SharePickerScreen::pickAyah(const QuranAyah& ayah) {
    sharePickerTrack(QStringLiteral("share_picker_pick"), QVariantMap{{QStringLiteral("type"), QStringLiteral("ayah")}});
    sources_.shareAyah(ayah, std::nullopt, AyahShareTab::ayah);
}

// While opening_ is set, further picks of cards or tiles are ignored. The card is taken by value
// because the rebuild below replaces the widget whose action holds the original.
QCoro::Task<> SharePickerScreen::pickRoot(RootSearchCard card) {
    if (opening_) co_return;
    // Must be put together exactly as the key in rootCard(), or the ring will not show. The prefix
    // keeps it apart from a tile's key, which is the bare root, and the category separates cards
    // that share the same text.
    opening_ = QStringLiteral("card:") + card.root + QLatin1Char(':') + wordCategoryName(card.category);
    rebuildList();
    QPointer<SharePickerScreen> self(this);
    auto opening = openRoot(card);
    co_await std::move(opening);
    if (!self) co_return;
    // openRoot() also returns normally after a failed result, so the next pick is let through in
    // that case too.
    opening_.reset();
    rebuildList();
}

// A tile has only the root's text, while loading needs a search card, so the card is searched for
// first.
QCoro::Task<> SharePickerScreen::pickSuggestedRoot(QString root) {
    if (opening_) co_return;
    opening_ = root;
    rebuildList();
    QPointer<SharePickerScreen> self(this);
    auto searching = sources_.searchRoots(root);
    const Result<QList<RootSearchCard>> found = co_await std::move(searching);
    if (!self) co_return;
    // The first card with exactly this root wins, whatever its category; failing that, the first
    // card found. A failed search or an empty list leaves it unset.
    std::optional<RootSearchCard> chosen;
    if (found) {
        for (const RootSearchCard& c : *found)
            if (c.root == root) { chosen = c; break; }
        if (!chosen && !found->isEmpty()) chosen = found->first();
    }
    if (!chosen) {
        opening_.reset();
        rebuildList();
        GetSnackbars::shortSnackbar(QString::fromUtf8(kRootFailed));
        co_return;
    }
    // opening_ still holds the root here, so the tile keeps its ring through both the search and
    // the load.
    auto opening = openRoot(*chosen);
    co_await std::move(opening);
    if (!self) co_return;
    opening_.reset();
    rebuildList();
}

// The common end of both root picks. It reports a failed load itself, so callers show no second
// message, and it leaves opening_ to them.
QCoro::Task<> SharePickerScreen::openRoot(RootSearchCard card) {
    QPointer<SharePickerScreen> self(this);
    auto loading = sources_.loadRoot(card);
    const Result<RootSearchResult> loaded = co_await std::move(loading);
    if (!self) co_return;
    if (!loaded) {
        GetSnackbars::shortSnackbar(QString::fromUtf8(kRootFailed));
        co_return;
    }
    // Tracked after the load, so a root that could not be opened is not counted as a pick.
    sharePickerTrack(QStringLiteral("share_picker_pick"), QVariantMap{{QStringLiteral("type"), QStringLiteral("root")}});
    sources_.shareRoot(RootShareData::from(*loaded, card.ayah));
}

// Turns outcome_ and tab_ into row makers and hands them to the lazy list. The makers run later,
// so they hold copies of their verse, card or message and not references into outcome_, which may
// be replaced by then. They read the theme when they run.
void SharePickerScreen::rebuildList() {
    progress_->setVisible(progressShown());
    std::vector<std::function<QWidget*()>> rows;
    // A function and not a stored pointer: reset() below puts a new content widget in place, and a
    // row must be made inside that one.
    const auto content = [this] { return scroll_->content(); };
    const auto section = [&](const QString& text) {
        rows.push_back([this, text] {
            const ThemeData& t = AppTheme::of(this);
            auto* l = label(text, t.textTheme.titleSmall.withWeight(700), TextTone::onSurface);
            l->setObjectName(QStringLiteral("picker.section"));
            return l;
        });
    };
    // A block of centred lines with room above it (the error and the empty answer).
    const auto block = [content](std::function<void(QVBoxLayout*)> fill) {
        return [content, fill = std::move(fill)] {
            auto* w = new QWidget(content());
            auto* v = cardColumn(w, {0, 32, 0, 0}, kCardGap);
            fill(v);
            return w;
        };
    };
    if (std::holds_alternative<SharePickerIdle>(outcome_)) {
        if (tab_ == SharePickerTab::ayah) {
            // Until the verses are in, or if none were found, the idle verse tab has no rows and
            // not even the heading.
            if (idleLoaded_ && !idleAyahs_.isEmpty()) {
                section(QStringLiteral("آيات للمشاركة"));
                for (const QuranAyah& a : idleAyahs_) rows.push_back([this, a, content] { return ayahCard(a, content()); });
            }
        } else {
            section(QStringLiteral("جذور للمشاركة"));
            // The whole grid is one row of the list, so its tiles are made together.
            rows.push_back([this] {
                auto* grid = new QWidget;
                auto* g = new QGridLayout(grid);
                g->setContentsMargins(0, 0, 0, 0);
                g->setSpacing(kCardGap);
                // Fills two columns row by row: index 5 goes to row 2, column 1.
                for (int i = 0; i < suggestedRoots().size(); ++i) g->addWidget(rootTile(suggestedRoots()[i], i), i / 2, i % 2);
                return grid;
            });
        }
    } else if (const auto* ayahs = std::get_if<SharePickerAyahs>(&outcome_)) {
        rows.push_back([this, n = int(ayahs->ayahs.size())] {
            const ThemeData& t = AppTheme::of(this);
            auto* count = label(arabicVerseCount(n), t.textTheme.bodySmall, TextTone::onSurfaceVariant);
            count->setObjectName(QStringLiteral("picker.count"));
            return count;
        });
        for (const QuranAyah& a : ayahs->ayahs) rows.push_back([this, a, content] { return ayahCard(a, content()); });
    } else if (const auto* roots = std::get_if<SharePickerRoots>(&outcome_)) {
        for (const RootSearchCard& c : roots->cards) rows.push_back([this, c, content] { return rootCard(c, content()); });
    } else if (const auto* error = std::get_if<SharePickerError>(&outcome_)) {
        rows.push_back(block([this, message = error->message](QVBoxLayout* v) {
            const ThemeData& t = AppTheme::of(this);
            auto* m = label(message, t.textTheme.bodyMedium, TextTone::onSurfaceVariant);
            m->setAlignment(Qt::AlignCenter);
            m->setObjectName(QStringLiteral("picker.error"));
            v->addWidget(m);
            auto* again = new QPushButton(QStringLiteral("حاول مجددًا"));
            again->setObjectName(QStringLiteral("picker.retry"));
            again->setProperty("variant", "outlined");
            connect(again, &QPushButton::clicked, this, [this] { retry(); });
            v->addWidget(again, 0, Qt::AlignHCenter);
        }));
    } else {
        rows.push_back(block([this, query = query_, tab = tab_](QVBoxLayout* v) {
            const ThemeData& t = AppTheme::of(this);
            auto* m = label(QStringLiteral("لا نتائج لـ «") + query + QStringLiteral("»"), t.textTheme.bodyLarge, TextTone::onSurface);
            m->setAlignment(Qt::AlignCenter);
            m->setObjectName(QStringLiteral("picker.empty"));
            auto* hint = label(sharePickerTabEmptyHint(tab), t.textTheme.bodySmall, TextTone::onSurfaceVariant);
            hint->setAlignment(Qt::AlignCenter);
            v->addWidget(m);
            v->addWidget(hint);
        }));
    }
    // Replaced before the reset, because the list's make function reads rows_. The keys are plain
    // positions, 0 to size - 1.
    rows_ = std::move(rows);
    QList<int> keys;
    for (int i = 0; i < int(rows_.size()); ++i) keys << i;
    // A new content widget where the list stood, with the rows near the view; the old one goes
    // with its cards.
    scroll_->reset(std::move(keys));
    // Fetched again after each reset, as the earlier content widget goes with its cards.
    list_ = scroll_->content();
    list_->setObjectName(QStringLiteral("picker.list"));
}

QWidget* SharePickerScreen::ayahCard(const QuranAyah& ayah, QWidget* list) {
    auto* card = new CardShell([this, ayah] { pickAyah(ayah); }, {}, list);
    card->setObjectName(QStringLiteral("picker.ayah.") + ayah.verseKey);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding - 4);
    auto* text = new AyahTextView;
    // Lets presses on the verse text through to the card, which would otherwise not see the click.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    AyahSpansOptions o;
    o.context = this;
    o.highlightColor = AppTheme::of(this).colorScheme.primary;
    text->setSpans(buildAyahSpans(ayah, kAyahSize, o), Qt::AlignRight | Qt::AlignAbsolute);
    v->addWidget(text);
    auto* row = new QHBoxLayout;
    const QString name = ayah.surahName.value_or(QString()).trimmed();
    // A missing or blank surah name leaves the verse number alone, as in "الآية 5", with no empty
    // name before it.
    const QString ref = name.isEmpty() ? QStringLiteral("الآية ") + QString::number(ayah.ayah)
                                       : QStringLiteral("سورة ") + name + QStringLiteral(" · الآية ") + QString::number(ayah.ayah);
    row->addWidget(label(ref, AppTheme::of(this).textTheme.bodySmall, TextTone::onSurfaceVariant), 1);
    row->addWidget(shareIcon(AppTheme::of(this).colorScheme.primary));
    v->addLayout(row);
    return card;
}

QWidget* SharePickerScreen::rootCard(const RootSearchCard& c, QWidget* list) {
    const QString key = QStringLiteral("card:") + c.root + QLatin1Char(':') + wordCategoryName(c.category);
    auto* card = new CardShell([this, c] { platform::detach(pickRoot(c)); }, {}, list);
    card->setObjectName(QStringLiteral("picker.root.") + c.root);
    const ThemeData& t = AppTheme::of(this);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    auto* title = new QHBoxLayout;
    // Letters are split only for real roots; a name or a particle is shown as written, with a
    // small tag for its kind beside it.
    auto* name = label(c.category == WordCategory::root ? AppUtils::splitRootLetters(c.root) : c.root,
                       t.textTheme.titleLarge.withWeight(700), TextTone::primary);
    name->setWordWrap(false);
    title->addWidget(name);
    if (c.category != WordCategory::root)
        title->addWidget(label(c.category == WordCategory::name ? QStringLiteral("اسم") : QStringLiteral("حرف"), t.textTheme.bodySmall,
                               TextTone::onSurfaceVariant));
    title->addStretch(1);
    if (opening_ == key) title->addWidget(new BusyRing(18, 2));
    else title->addWidget(shareIcon(t.colorScheme.primary));
    v->addLayout(title);
    // Blank forms are dropped first, so there are no doubled separators, and with none left the
    // line is omitted.
    QStringList forms;
    for (const QString& f : c.forms)
        if (!f.trimmed().isEmpty()) forms << f.trimmed();
    if (!forms.isEmpty()) {
        auto* l = label(forms.join(QStringLiteral(" · ")), t.textTheme.bodyMedium, TextTone::onSurfaceVariant);
        l->setWordWrap(false);
        v->addWidget(l);
    }
    if (c.ayah) {
        auto* text = new AyahTextView;
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        AyahSpansOptions o;
        o.context = this;
        o.highlightColor = t.colorScheme.primary;
        o.maxWords = kSampleWords;
        text->setSpans(buildAyahSpans(*c.ayah, kSampleSize, o), Qt::AlignRight | Qt::AlignAbsolute);
        v->addWidget(text);
    }
    return card;
}

// Made without a parent; the grid layout takes it over. Its accent and deep shades come from the
// table and stay the same in every theme.
QWidget* SharePickerScreen::rootTile(const QString& root, int index) {
    const QColor accent = QColor::fromRgba(kTileColours[index % 8][0]);
    const QColor deep = QColor::fromRgba(kTileColours[index % 8][1]);
    QColor outline = accent;
    outline.setAlphaF(0.28f);
    auto* tile = new CardShell([this, root] { platform::detach(pickSuggestedRoot(root)); }, outline);
    tile->setObjectName(QStringLiteral("picker.tile.") + root);
    tile->backdrop = [root, accent](QPainter& p, const QRect& r) {
        // The root's first letter, large and faint, cut by the bottom corner at the end side.
        QFont f;
        f.setFamilies({QStringLiteral("Cairo")});
        f.setWeight(QFont::Black);
        // The letter is taller than the tile on purpose: on a tile 124 high it is 136 px.
        f.setPixelSize(int(r.height() * 1.1));
        QColor c = accent;
        c.setAlphaF(0.09f);
        p.setFont(f);
        p.setPen(c);
        // On a 180 by 124 tile the box starts at -30, 24 and is 90 by 124, so it passes the left
        // and bottom edges, and CardShell's clip cuts the overhang.
        p.drawText(QRect(r.left() - r.width() / 6, r.top() + r.height() / 5, r.width() / 2, r.height()), Qt::AlignLeft | Qt::AlignTop,
                   root.left(1));
    };
    const ThemeData& t = AppTheme::of(this);
    auto* v = cardColumn(tile, {kCardPadding, kCardPadding - 2, kCardPadding, kCardPadding - 4}, 2);
    auto* letters = new QLabel(AppUtils::splitRootLetters(root));
    QFont lf;
    lf.setFamilies({QStringLiteral("Cairo")});
    lf.setWeight(QFont::Black);
    lf.setPixelSize(26);
    letters->setFont(lf);
    QPalette pal = letters->palette();
    pal.setColor(QPalette::WindowText, deep);
    letters->setPalette(pal);
    v->addWidget(letters);
    // May be absent while the summary loads or after it failed. The meaning and the count are
    // tested separately, so either can show without the other.
    const auto summary = summaries_.constFind(root);
    if (summary != summaries_.constEnd() && summary->semantic && !summary->semantic->trimmed().isEmpty()) {
        auto* m = label(summary->semantic->trimmed(), t.textTheme.bodySmall, TextTone::onSurfaceVariant);
        m->setWordWrap(false);
        m->setObjectName(QStringLiteral("tile.meaning"));
        v->addWidget(m);
    }
    // Takes up the spare height, which keeps the count and icon at the bottom whether or not there
    // is a meaning.
    v->addStretch(1);
    auto* row = new QHBoxLayout;
    if (summary != summaries_.constEnd() && summary->occurrences) {
        auto* count = new QLabel(arabicPlaceCount(int(*summary->occurrences)));
        count->setObjectName(QStringLiteral("tile.count"));
        QFont cf = t.textTheme.bodySmall.withWeight(700).font();
        count->setFont(cf);
        QPalette cp = count->palette();
        cp.setColor(QPalette::WindowText, deep);
        count->setPalette(cp);
        row->addWidget(count);
    }
    row->addStretch(1);
    // Compared with the bare root, the form pickSuggestedRoot() stores.
    if (opening_ == root) row->addWidget(new BusyRing(16, 2, [accent](const ThemeData&) { return accent; }));
    else row->addWidget(shareIcon(accent, 18));
    v->addLayout(row);
    // Width to height 1.45, from the width the grid's two columns will have.
    const int width = std::max(120, (scroll_->viewport()->width() - kCardGap) / 2);
    // A viewport 370 wide gives (370 - 10) / 2 = 180 and a height of int(180 / 1.45) = 124. The
    // floor of 120 gives 82 and keeps a usable height when the viewport is still very narrow.
    tile->setFixedHeight(int(width / kTileRatio));
    return tile;
}

}  // namespace app
