/*
 * Shows the full meaning of a root in two places: an overlay that fades and slides in, and a pane
 * that follows the controller's current card. Both put an article inside a scroll view that hides
 * the native bar and draws a thin indicator instead, and both can show the meaning's source in a
 * badge. The controller holds the shared state; article, badge and pane listen to its reactive
 * values and rebuild their own parts. The overlay keeps one root for life, while the pane replaces
 * its contents as the card or its covering changes.
 */
#include "app/presentation/learning_journey/widgets/reading_views.h"

#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/learning_journey/widgets/journey_pill.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "app/presentation/learning_journey/widgets/root_name_card.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "platform/async/detach.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The indicator
constexpr int kIndicatorTop = 14;
constexpr int kIndicatorBottom = 20;
constexpr int kIndicatorEnd = 3;
constexpr int kIndicatorWidth = 4;
constexpr double kTrackAlpha = 0.18;
constexpr double kMinThumb = 0.1;
// The article
constexpr int kArticleRadius = 20;
constexpr int kArticlePadding = 18;
constexpr int kArticleSpacing = 14;
constexpr int kChipGap = 6;
constexpr int kSkeletonHeight = 120;
// The overlay
constexpr int kOverlayMaxWidth = 600;
constexpr QMargins kOverlayScrollInsets{16, 8, 16, 28};
constexpr int kTopRowPad = 12;
// The pane
constexpr int kPaneBand = 26;
constexpr QMargins kPaneScrollInsets{0, 0, 14, 28};  // start, top, end, bottom

// The meaning's source as a tinted pill; with a tap action it opens the picker.
JourneyPill* sourceBadge(LearningJourneyController* c, const RootSearchResult& root, std::function<void()> onTap) {
    // Named before the call: the tap action is moved into the pill, and arguments have no order.
    const QString icon = onTap ? QStringLiteral("chevron-down") : QString();
    auto* pill = new JourneyPill(QStringLiteral("✦ ") + c->meaningSourceLabelFor(root), icon, false, std::move(onTap));
    pill->setObjectName(QStringLiteral("readingSourceBadge"));
    pill->setFont(appTextTheme().labelMedium.withWeight(700).font());
    // The hint is read after the font is set, so that the minimum height belongs to the badge's
    // own font.
    pill->setMinimumHeight(pill->sizeHint().height());
    return pill;
}

// A badge that follows the controller's meanings: rebuilt in place when they change.
class SourceBadgeSlot : public QWidget {
public:
    SourceBadgeSlot(LearningJourneyController* c, RootSearchResult root, std::function<void()> onTap)
        : c_(c), root_(std::move(root)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("readingSourceSlot"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row_ = row;
        // The first rebuild adds the pill to row_, so the row has to be stored before this call.
        rebuild();
        platform::ever(c_->meaningSourceNames, this, [this] { rebuild(); });
        platform::ever(c_->meaningsByRoot, this, [this] { rebuild(); });
    }
    JourneyPill* pill() const { return pill_; }

private:
    // Deleting the old pill also takes it out of the row, and on the first run there is none to
    // delete. onTap_ is passed as a copy, because the next rebuild needs it again.
    void rebuild() {
        delete pill_;
        pill_ = sourceBadge(c_, root_, onTap_);
        row_->addWidget(pill_, 0, Qt::AlignLeading);
    }
    LearningJourneyController* c_;
    RootSearchResult root_;
    std::function<void()> onTap_;
    QHBoxLayout* row_;
    JourneyPill* pill_ = nullptr;
};

// The article's card: the surface, outlined.
void paintArticleCard(QWidget* card) {
    const ThemeData& t = AppTheme::of(card);
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(t.colorScheme.surface);
    // The rectangle is drawn in by half a pixel so that the one-pixel outline falls wholly inside
    // the widget and is not cut at its edges.
    p.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kArticleRadius, kArticleRadius);
}

// Takes the article's place while the learner is still to recall the meaning. It is given no root
// and no controller, so it cannot show any of the answer; it only shares the article's card look.
class CoveredMeaning : public QWidget {
public:
    CoveredMeaning() {
        setObjectName(QStringLiteral("coveredMeaning"));
        onThemeChanged(this);
        const ThemeData& t = AppTheme::of(this);
        auto* col = cardColumn(this, {20, 22, 20, 22}, 10);
        col->addWidget(new AppIcon(QStringLiteral("eye-off"), 28, [](const ThemeData& th) { return th.colorScheme.primary; }), 0,
                       Qt::AlignHCenter);
        auto* text = new InkText(QStringLiteral("تذكّر المعنى أولًا، ثم اكشفه على البطاقة ليظهر هنا كاملًا"), t.textTheme.bodyMedium,
                                 [](const ThemeData& th) { return th.appColors.textMuted; });
        text->setWrap(true);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        // The card may shrink but does not grow past its hint in height; the spare room goes to
        // the stretch below it in the pane.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintArticleCard(this); }
};

}  // namespace

// Maps a scroll range m, a viewport height v and a position p to fractions of the track. With m =
// 600, v = 200 and p = 150 the progress is 150 / 600 = 0.25 and the thumb 200 / 800 = 0.25. A very
// long text, such as m = 5000, would give about 0.04 and is raised to 0.1 so that the thumb stays
// visible. Without a range the thumb is 1, which the drawing code reads as nothing to scroll.
ReadingIndicator readingIndicatorFor(double m, double v, double p) {
    if (m <= 0) return {0.0, 1.0};
    return {std::clamp(p / m, 0.0, 1.0), std::clamp(v / (v + m), kMinThumb, 1.0)};
}

// --- ReadingScroll ----------------------------------------------------------------------------

class ReadingScroll::Indicator : public QWidget {
public:
    explicit Indicator(ReadingScroll* owner) : QWidget(owner), owner_(owner) {
        // The indicator lies on top of the scroll area and only displays; presses on it go through
        // to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ReadingIndicator i = owner_->indicator();
        if (i.thumb >= 1) return;
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = t.colorScheme.onSurfaceVariant;
        track.setAlphaF(kTrackAlpha);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), 99, 99);
        const double h = height();
        const double thumb = i.thumb * h;
        p.setBrush(t.colorScheme.primary);
        // Progress moves the thumb over the free part of the track, not over all of it. On a track
        // of 400 with a thumb of 100, half way means an offset of 150, and at full progress the
        // thumb ends exactly at the bottom.
        p.drawRoundedRect(QRectF(0, (h - thumb) * i.progress, width(), thumb), 99, 99);
    }

private:
    ReadingScroll* owner_;
};

ReadingScroll::ReadingScroll(QWidget* child, QMargins insets, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("readingScroll"));
    scroll_ = plainScrollArea(this);
    // The native bar is hidden but still does the work: its value and range are what the indicator
    // is computed from.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(holder);
    // Start and end follow the layout direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The insets are read as start, top, end, bottom, so left and right swap in a right-to-left
    // layout: {0, 0, 14, 28} then becomes 14 on the left and 0 on the right.
    col->setContentsMargins(rtl ? insets.right() : insets.left(), insets.top(), rtl ? insets.left() : insets.right(),
                            insets.bottom());
    col->addWidget(child);
    // The stretch takes up the spare height, so a short article keeps to the top and is not pulled
    // tall.
    col->addStretch(1);
    scroll_->setWidget(holder);
    bar_ = new Indicator(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncProgress(); });
    // The range can change in the middle of a layout pass. Waiting for the next turn of the event
    // loop lets the viewport and value settle first, and using this as the context drops the call
    // if the widget is gone by then.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { syncProgress(); });
    });
    holder->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { syncProgress(); });
}

// The holder's size and layout events arrive before the scroll range has caught up with them, so
// the sync is put off here too. The event is only observed and goes on to the base class.
bool ReadingScroll::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { syncProgress(); });
    return QWidget::eventFilter(watched, event);
}

// The scroll area gets its new size before the sync, which reads the viewport height.
void ReadingScroll::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    const QRectF track = trackRect();
    bar_->setGeometry(track.toRect());
    syncProgress();
}

// In a widget 300 by 400 the track is 4 wide, starts at y = 14 and is 400 - 14 - 20 = 366 tall. It
// stands at x = 293 from left to right and at x = 3 from right to left. A widget too low for both
// margins gets a height of zero, not a negative one.
QRectF ReadingScroll::trackRect() const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? kIndicatorEnd : width() - kIndicatorEnd - kIndicatorWidth;
    return {x, double(kIndicatorTop), double(kIndicatorWidth), std::max(0.0, double(height() - kIndicatorTop - kIndicatorBottom))};
}

// Gives the thumb in this widget's coordinates, by the same sums as the indicator's painting; the
// two have to change together. The rectangle is empty when there is nothing to scroll.
QRectF ReadingScroll::thumbRect() const {
    if (indicator_.thumb >= 1) return {};
    const QRectF track = trackRect();
    const double thumb = indicator_.thumb * track.height();
    return {track.left(), track.top() + (track.height() - thumb) * indicator_.progress, track.width(), thumb};
}

// Called from scrolling, resizing and layout changes alike, often several times for one change.
// Comparing with the last indicator keeps the repeats from causing repaints.
void ReadingScroll::syncProgress() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    const ReadingIndicator next = readingIndicatorFor(bar->maximum(), scroll_->viewport()->height(), bar->value());
    if (next == indicator_) return;
    indicator_ = next;
    bar_->update();
}

// --- ReadingArticle ---------------------------------------------------------------------------

ReadingArticle::ReadingArticle(LearningJourneyController* controller, RootSearchResult root, bool showRoot, bool showDetails,
                               bool flatChips, QWidget* parent)
    : QWidget(parent), c_(controller), root_(std::move(root)) {
    setObjectName(QStringLiteral("readingArticle"));
    onThemeChanged(this);
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this, {kArticlePadding, kArticlePadding, kArticlePadding, kArticlePadding}, kArticleSpacing);
    if (showRoot) {
        RootNameWidget::Options name;
        name.text = root_.root;
        name.style = t.textTheme.headlineLarge.withWeight(900);
        name.textAlign = Qt::AlignCenter;
        name.balanced = true;
        name.spacedLetters = true;
        name.showAddToGroup = true;
        auto* w = new RootNameWidget(name);
        w->setObjectName(QStringLiteral("readingRootName"));
        col->addWidget(w);
    }
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("readingChips"));
    auto* flow = new FlowLayout(chips, kChipGap, kChipGap, Qt::AlignHCenter);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& m : root_.semanticMeanings) flow->addWidget(new RootMeaningGlassChip(m, flatChips));
    // Decided once, as the notice appears twice: as a chip among the meanings and as a card under
    // the text.
    const bool divine = carriesDivineAttributesNotice(&root_);
    if (divine) flow->addWidget(new DivineAttributesNoticeChip(flatChips));
    col->addWidget(chips);
    meaningBox_ = new QWidget;
    meaningBox_->setObjectName(QStringLiteral("readingMeaning"));
    meaningColumn_ = new QVBoxLayout(meaningBox_);
    meaningColumn_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(meaningBox_);
    // Filled once by hand, then again on each change of the meanings, the missing ones or the
    // source names. Only this box is rebuilt; the name, the chips and the buttons stay as they
    // were made.
    rebuildMeaning();
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c_->meaningsByRoot, &c_->missingMeanings, &c_->meaningSourceNames})
        platform::ever(*rx, this, [this] { rebuildMeaning(); });
    if (divine) col->addWidget(new DivineAttributesNoticeCard);
    // The session is only peeked at, so the choice holds for the life of the article: one built
    // during a revision gets no details button, even after the revision ends.
    if (showDetails && !c_->revisionSession.peek()) {
        QPushButton* details = journeyButton(QStringLiteral("تفاصيل أكثر"), QStringLiteral("arrow-left"), "outlined", true);
        details->setObjectName(QStringLiteral("readingDetails"));
        // The lambda takes its own copy of the root and does not reach back into the article. A
        // root without a name opens the details with an empty string.
        const RootSearchResult r = root_;
        connect(details, &QPushButton::clicked, this, [r] {
            platform::detach(openRootDetails(r.root.value_or(QString()), r.category));
        });
        col->addWidget(details);
    }
}

// Shows one of three states, tested in this order: still loading, failed, or the text. The first
// two return early, so the text is asked for only when neither applies.
void ReadingArticle::rebuildMeaning() {
    // Later: a retry rebuilds this from inside the error state it takes away.
    clearLayout(meaningColumn_);
    if (c_->isMeaningPendingFor(root_)) {
        auto* skeleton = new MeaningSkeleton;
        skeleton->setFixedHeight(kSkeletonHeight);
        meaningColumn_->addWidget(skeleton);
        return;
    }
    if (const std::optional<Failure> failure = c_->meaningFailureFor(root_)) {
        // The retry can be pressed long after this call, so it holds a weak pointer to the
        // controller and its own copy of the root.
        QPointer<LearningJourneyController> c(c_);
        const RootSearchResult root = root_;
        meaningColumn_->addWidget(LoadErrorState::compact(
            *failure,
            [c, root] {
                if (c) c->retryMeaning(root);
            },
            QStringLiteral("readingMeaningError")));
        return;
    }
    auto* view = new MeaningMarkdownView(kReadingLineHeight);
    view->setObjectName(QStringLiteral("readingMeaningText"));
    view->setMeaning(c_->meaningTextFor(root_));
    meaningColumn_->addWidget(view);
}

void ReadingArticle::paintEvent(QPaintEvent*) { paintArticleCard(this); }

// --- ReadingOverlay ---------------------------------------------------------------------------

ReadingOverlay::ReadingOverlay(LearningJourneyController* controller, RootSearchResult root, QWidget* parent)
    : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("journeyReadingOverlay"));
    onThemeChanged(this);
    content_ = new QWidget(this);
    auto* col = cardColumn(content_, {0, 0, 0, 0}, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(kTopRowPad, kTopRowPad, kTopRowPad, 4);
    QPushButton* back = journeyButton(QStringLiteral("عودة للتعلّم"), QStringLiteral("arrow-right"), "", false,
                                      [](const ThemeData&) { return QColor(Qt::white); });
    back->setObjectName(QStringLiteral("readingBack"));
    QPointer<LearningJourneyController> weak = c_;
    connect(back, &QPushButton::clicked, this, [weak] {
        if (weak) weak->closeReadingMode();
    });
    back_ = back;
    top->addWidget(back);
    top->addStretch(1);
    // The empty tap action makes this a plain label: no chevron, and no source picker from the
    // overlay.
    auto* badge = new SourceBadgeSlot(c_, root, {});
    top->addWidget(badge, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    col->addLayout(top);
    auto* article = new ReadingArticle(c_, root, true, true, false);
    auto* capped = new QWidget;
    capped->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(capped);
    row->setContentsMargins(0, 0, 0, 0);
    // On wide screens the article stops growing and the row centres it. An overlay 1000 wide
    // leaves 968 between the side insets, so 184 stay free on each side of the 600.
    article->setMaximumWidth(kOverlayMaxWidth);
    row->addWidget(article);
    scroll_ = new ReadingScroll(capped, kOverlayScrollInsets);
    col->addWidget(scroll_, 1);
    // With reduced motion the overlay starts in its final state, and showEvent then finds nothing
    // left to animate. Otherwise it starts fully transparent and waits for the first show.
    apply(AppTheme::instance().reduceMotion.peek() ? 1.0 : 0.0);
}

// The entrance runs on the first show only; hiding the overlay and showing it again does not
// replay it.
void ReadingOverlay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (entered_) return;
    entered_ = true;
    if (t_ >= 1) return;
    tween_.run({0.0, 1.0, kEnterMs, platform::Curves::easeOutQuart}, [this](double v) { apply(v); });
}

// Puts the overlay at point t of its entrance, from 0 (transparent and shifted down by
// kEnterShift) to 1 (in place). At t = 0.25 the content is a quarter opaque and still three
// quarters of the shift too low. t_ is kept because painting needs it for the background.
void ReadingOverlay::apply(double t) {
    t_ = t;
    content_->setGeometry(0, int((1 - t) * kEnterShift), width(), height());
    if (t >= 1) {
        // Clearing the effect deletes it, so the finished overlay is painted directly and not
        // through an offscreen picture at each repaint.
        content_->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect());
        if (!effect) {
            // Made once and reused for the later steps of the tween; the content widget owns it
            // from setGraphicsEffect on.
            effect = new QGraphicsOpacityEffect(content_);
            content_->setGraphicsEffect(effect);
        }
        effect->setOpacity(t);
    }
    update();
}

void ReadingOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor bg = AppTheme::of(this).scaffoldBackground;
    // The background fades with the content. Its own alpha is multiplied, not replaced, so a
    // translucent theme colour ends at its proper value.
    bg.setAlphaF(bg.alphaF() * t_);
    p.fillRect(rect(), bg);
    // When the overlay has changed size, its content is fitted here at the next paint, with the
    // shift that belongs to the current t_.
    if (content_->geometry().size() != size()) content_->setGeometry(0, int((1 - t_) * kEnterShift), width(), height());
}

// Accepting the press stops it here; otherwise Qt would hand a press on an empty spot to the
// parent widget.
void ReadingOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }

// --- ReadingPane ------------------------------------------------------------------------------

ReadingPane::ReadingPane(LearningJourneyController* controller, QWidget* parent) : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("journeyMeaningPane"));
    column_ = cardColumn(this, {0, 0, 0, 0}, 8);
    rebuild();
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c_->singleIndex, &c_->loadedChunks, &c_->revealedIndices, &c_->revisionSession})
        platform::ever(*rx, this, [this] { rebuild(); });
}

// Works out what the current card may show and remakes the band and the body only if that differs
// from the last time. Values are peeked at, since the constructor has already subscribed to the
// ones that matter.
void ReadingPane::rebuild() {
    const int i = c_->singleIndex.peek();
    const auto& chunks = c_->loadedChunks.peek();
    // The index may be negative or beyond the loaded chunks, and a chunk may be empty; in each
    // case the pane is left blank.
    const bool shown = i >= 0 && i < chunks.size() && !chunks[i].isEmpty();
    // Something is covered only in a revision, and only until the card is revealed. Which side it
    // is depends on the card: a meaning-first card covers the root, any other covers the meaning,
    // so the two are never covered together.
    const bool hidden = shown && c_->revisionSession.peek() && !c_->revealedIndices.peek().contains(i);
    const bool meaningFirst = shown && c_->isMeaningFirstAt(i);
    const bool meaningCovered = hidden && !meaningFirst;
    const bool rootCovered = hidden && meaningFirst;
    // The body is made afresh for every new top card and for each change of what is covered.
    const int state = !shown ? -1 : (meaningCovered ? 1 : 0) + (rootCovered ? 2 : 0);
    const QString key = shown ? QStringLiteral("reading-pane-%1").arg(i) : QString();
    // Several values can fire for one step, and loading more chunks fires too. Returning here when
    // card and covering are the same keeps the present body and the reader's scroll position. The
    // test on body_ forces a rebuild if the widget has been deleted meanwhile.
    if (key == key_ && state == state_ && (body_ || !shown)) return;
    key_ = key;
    state_ = state;
    // Deleting the widgets takes them out of the column and clears the guarded pointers, so a
    // blank pane holds neither.
    delete band_.data();
    delete body_.data();
    if (!shown) return;
    const RootSearchResult root = chunks[i].first();
    if (meaningCovered) {
        auto* band = new QWidget;
        // An empty strip stands in for the badge, so the covered card still starts below a band
        // and the source is not shown before the meaning.
        band->setFixedHeight(kPaneBand);
        band_ = band;
        badge_ = nullptr;
    } else {
        std::function<void()> pick;
        // Only words of the root category with their root in view can change the source. In the
        // other cases pick stays empty, and the badge comes out without chevron or tap.
        if (root.category == WordCategory::root && !rootCovered) {
            QPointer<QWidget> self = this;
            QPointer<LearningJourneyController> weak = c_;
            pick = [self, weak, root] {
                // The picker needs both the pane as its parent and the controller, and either may
                // be gone when the tap arrives.
                if (self && weak) openMeaningSourcePicker(self, weak, root);
            };
        }
        auto* slot = new SourceBadgeSlot(c_, root, pick);
        band_ = slot;
        badge_ = slot;
    }
    column_->addWidget(band_);
    if (meaningCovered) {
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(0, 0, 14, 0);
        col->addWidget(new CoveredMeaning);
        col->addStretch(1);
        body_ = holder;
    } else {
        // The article leaves out the root's name while that is the thing to recall. The pane also
        // does without the details button and uses flat chips, unlike the overlay.
        body_ = new ReadingScroll(new ReadingArticle(c_, root, !rootCovered, false, true), kPaneScrollInsets);
    }
    body_->setObjectName(key_);
    column_->addWidget(body_, 1);
}

}  // namespace app
