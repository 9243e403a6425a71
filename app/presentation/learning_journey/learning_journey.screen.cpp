/*
 * Frames a learning journey: a title bar, a body showing one of four views, and layers floating
 * over that body. The controller holds the session state, and watches set up in the constructor
 * turn its changes into a queued rebuild, a new bar or new layers. rebuild() replaces the content
 * only when a key made from the state differs; refreshLayers() then creates or drops the overlays
 * and placeLayers() positions them by hand. The measured height of the controls travels back
 * through the controller to the deck's insets. Keys are bound from the same state in handleKey().
 */
#include "app/presentation/learning_journey/learning_journey.screen.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/screens/single_roots_browse.screen.h"
#include "app/presentation/learning_journey/widgets/journey_progress.h"
#include "app/presentation/learning_journey/widgets/journey_screen_parts.h"
#include "app/presentation/shared/journey/journey_tutorial.h"
#include "app/presentation/learning_journey/widgets/learning_journey_completion.view.h"
#include "app/presentation/learning_journey/widgets/reading_views.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/effects.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The frame
constexpr int kBarHeight = 56;
constexpr int kBarPad = 8;
constexpr int kStatePadding = 16;
// Upper limit of the centred column. The completion view, layouts of several columns and the
// meaning pane set their own widths in deckColumn().
constexpr int kDeckMaxWidth = 600;
// The meaning pane
constexpr int kPaneStart = 8;
constexpr int kPaneTop = 4;
constexpr int kPaneEnd = 10;
constexpr int kPaneBottom = 16;
// The confetti
constexpr double kBlastMinForce = 5;
constexpr double kBlastMaxForce = 20;
constexpr double kBlastGravity = 0.22;
constexpr double kBlastDrag = 0.05;
constexpr QSizeF kBlastMinSize{20, 10};
constexpr QSizeF kBlastMaxSize{30, 15};

}  // namespace

// With no controller passed in, the registry has to hold one already, because the constructor uses
// it at once. The shared pointer then keeps the controller alive as long as the screen.
LearningJourneyScreen::LearningJourneyScreen(std::shared_ptr<LearningJourneyController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller ? std::move(controller)
                                              : platform::Registry::instance().findShared<LearningJourneyController>()) {
    setObjectName("learningJourneyScreen");
    setLayoutDirection(Qt::RightToLeft);
    // The journey is driven by keys, and keyPressEvent is reached only while the screen can hold
    // the focus.
    setFocusPolicy(Qt::StrongFocus);
    RevisionTheme::apply(this, controller_->revisionSession.peek());
    LearningJourneyController* c = controller_.get();

    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    bar_ = new QWidget;
    bar_->setObjectName("journeyAppBar");
    bar_->setFixedHeight(kBarHeight);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(kBarPad, kBarPad, kBarPad, kBarPad);
    close_ = new IconButton(QStringLiteral("x"), 22, 40);
    close_->setObjectName("journeyClose");
    close_->setToolTip(QStringLiteral("إغلاق"));
    connect(close_, &IconButton::clicked, this, [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    // The title stays in the middle of the bar: the close button keeps its room while hidden,
    // and the two sides are made as wide as each other (see balanceBar).
    QSizePolicy keep = close_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    close_->setSizePolicy(keep);
    barLead_ = new QWidget;
    barLead_->setObjectName("journeyBarLead");
    auto* leadRow = new QHBoxLayout(barLead_);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->addWidget(close_);
    leadRow->addStretch(1);
    bar->addWidget(barLead_);
    bar->addStretch(1);
    auto* titleSlot = new QWidget;
    titleSlot->setObjectName("journeyTitleSlot");
    auto* titleRow = new QHBoxLayout(titleSlot);
    titleRow->setContentsMargins(0, 0, 0, 0);
    // The title gets ten parts of the stretch against one for each spacer beside it, so a long
    // title can use most of the bar.
    bar->addWidget(titleSlot, 10);
    bar->addStretch(1);
    barAction_ = new QWidget;
    barAction_->setObjectName("journeyBarAction");
    auto* actionRow = new QHBoxLayout(barAction_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    barAction_->setMinimumWidth(40);
    bar->addWidget(barAction_);
    col->addWidget(bar_);
    body_ = new QWidget;
    body_->setObjectName("journeyBody");
    // The layers over the body are in no layout, so its resize events are what tells placeLayers()
    // to move them.
    body_->installEventFilter(this);
    col->addWidget(body_, 1);
    // A plain child of body_ with no layout around it: placeLayers() sets its geometry, which
    // allows a centred column, a full width one or one beside the pane.
    column_ = new QWidget(body_);
    column_->setObjectName("journeyDeckColumn");
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(kStatePadding, 0, kStatePadding, 0);
    confetti_ = new platform::ConfettiBurst(body_);
    confetti_->setObjectName("journeyConfetti");

    // A change in any of these can alter the view or the key in rebuild(). The rebuild is queued,
    // so a load that changes several of them in one go costs a single pass.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c->isLoading, &c->isLoadingRest, &c->errorMessage, &c->isEnded, &c->loadedChunks, &c->currentChunkIndex,
             &c->loadGeneration,
             &c->reviewMode})
        platform::ever(*rx, this, [this] { scheduleRebuild(); });
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c->title, &c->planSession, &c->revisionSession, &c->readingRoot})
        platform::ever(*rx, this, [this] { refreshChrome(); });
    // readingRoot is watched twice on purpose of its two effects: the bar hides the close button
    // and the layers gain or lose the overlay.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{&c->readingRoot, &c->showSingleTutorial})
        platform::ever(*rx, this, [this] { refreshLayers(); });
    platform::ever(c->confettiBursts, this, [this] { fireConfetti(); });
    platform::ever(c->bottomControlsHeight, this, [this] {
        // New insets go to the deck in place, so a change in the height of the controls does not
        // cost the learner a rebuilt deck.
        if (deck_) deck_->setInsets(journeyDeckInsets(controller_->bottomControlsHeight.peek()));
    });
    // Called directly and not queued, so the screen has its content before it is first shown.
    rebuild();
    refreshChrome();
}

LearningJourneyScreen::~LearningJourneyScreen() = default;

ReadingOverlay* LearningJourneyScreen::readingOverlay() const { return overlay_; }
ReadingPane* LearningJourneyScreen::meaningPane() const { return pane_; }
SingleTutorialOverlay* LearningJourneyScreen::tutorial() const { return tutorial_; }

JourneyLayout LearningJourneyScreen::layout() const { return JourneyLayout::resolve(controller_->type, width()); }

bool LearningJourneyScreen::sessionShowing() const { return view() == View::session; }

// The pane needs four things at once: a running session, a single journey, no review mode and a
// layout wide enough to offer it. Several methods ask this again on each call, as the answer
// shifts with width and state.
bool LearningJourneyScreen::usesMeaningPane() const {
    return sessionShowing() && controller_->type == LearningJourneyType::single && !controller_->reviewMode.peek() &&
           layout().meaningPane;
}

LearningJourneyScreen::View LearningJourneyScreen::view() const {
    const LearningJourneyController& c = *controller_;
    // The order of the tests matters. While only the rest is still loading, the first roots can
    // already be used, so the session shows and not the busy ring.
    if (c.isLoading.peek() && !c.isLoadingRest.peek()) return View::loading;
    // Tested before isEnded, so an error or a journey without chunks shows its message even if the
    // session is marked as ended.
    if (c.errorMessage.peek() || c.chunks.isEmpty()) return View::message;
    if (c.isEnded.peek()) return View::ended;
    return View::session;
}

// Gives the margin from the start edge and the width of the deck column, leaving it to
// placeLayers() to turn the start edge into left or right. A plain column on a screen 1000 wide
// comes out as {200, 600}.
std::pair<double, double> LearningJourneyScreen::deckColumn() const {
    const double w = width();
    if (usesMeaningPane()) {
        const JourneyPaneGeometry g = JourneyLayout::paneGeometry(w);
        return {g.margin, g.deckWidth};
    }
    if (view() == View::ended || (sessionShowing() && layout().columns > 1)) return {0, w};
    const double cw = std::min<double>(w, kDeckMaxWidth);
    return {(w - cw) / 2, cw};
}

void LearningJourneyScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus();
}

void LearningJourneyScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const JourneyLayout l = layout();
    // Compared with what rebuild() last used. Only a change in the column count or the pane needs
    // new widgets; any other width just moves the layers.
    if (l.columns != lastColumns_ || usesMeaningPane() != lastPane_) scheduleRebuild();
    refreshLayers();
}

bool LearningJourneyScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize) placeLayers();
    if (watched == measured_ && event->type() == QEvent::Resize) {
        // The room kept free under the cards follows the measured controls.
        const double h = measured_->height() + 16.0;
        // Stops a loop: the stored height changes the insets and margins, which may cause another
        // resize, and an unchanged height ends it here.
        if (h != controller_->bottomControlsHeight.peek()) {
            QPointer<LearningJourneyController> weak = controller_.get();
            // Deferred until the resize is over, because the write sets off watches that change
            // the deck while its parent is still being laid out.
            QTimer::singleShot(0, this, [weak, h] {
                if (weak) weak->bottomControlsHeight = h;
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LearningJourneyScreen::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so a change made during the rebuild can queue another one and
        // is not lost.
        rebuildPending_ = false;
        rebuild();
    });
}

// Refills the bar from the current state. The title chip and the action button are made anew each
// time; the bar itself, its slots and the close button stay.
void LearningJourneyScreen::refreshChrome() {
    LearningJourneyController* c = controller_.get();
    const bool overlayShown = c->readingRoot.peek() && !usesMeaningPane();
    close_->setVisible(!overlayShown);
    // The title chip: to the browse screen only in a running single journey outside revision.
    QWidget* slot = bar_->findChild<QWidget*>("journeyTitleSlot");
    // Deleting the chip also takes it out of the slot's layout, so the new one does not end up
    // beside the old.
    delete titleChip_;
    const bool browsable = c->type == LearningJourneyType::single && !c->revisionSession.peek() && !c->isEnded.peek();
    std::function<void()> tap;
    if (browsable && !c->title.peek().isEmpty()) tap = [this] { openSingleRootsBrowse(); };
    titleChip_ = journeyTitleChip(c->title.peek().isEmpty() ? QStringLiteral("رحلة التعلم") : c->title.peek(), tap,
                                  !c->title.peek().isEmpty());
    slot->layout()->addWidget(titleChip_);
    // The pocket map leads back to the plan of a plan or revision session.
    while (QLayoutItem* item = barAction_->layout()->takeAt(0)) {
        // takeAt hands over the layout item but leaves its widget a child of the bar, so both have
        // to be deleted.
        delete item->widget();
        delete item;
    }
    // A plan session wins if both flags are set.
    if (c->planSession.peek()) barAction_->layout()->addWidget(journeyPocketMapButton(false));
    else if (c->revisionSession.peek()) barAction_->layout()->addWidget(journeyPocketMapButton(true));
    balanceBar();
}

void LearningJourneyScreen::balanceBar() {
    // The widgets' own hints: a layout counts a button added to a shown bar as empty until the
    // button is shown, after this runs, which squeezed the pocket map into a circle.
    int action = 0;
    for (int i = 0; i < barAction_->layout()->count(); ++i)
        if (QWidget* w = barAction_->layout()->itemAt(i)->widget()) action = std::max(action, w->sizeHint().width());
    // Both sides get the widest need, with 40 as the floor: an action 96 wide beside a close
    // button of 40 makes both sides 96, which holds the title in the middle.
    const int side = std::max({close_->sizeHint().width(), action, 40});
    barLead_->setFixedWidth(side);
    barAction_->setFixedWidth(side);
}

QCoro::Task<> LearningJourneyScreen::openSingleRootsBrowse() {
    QList<RootSearchResult> roots;
    // Flattens the entries into one list, in order. It covers the roots loaded at this moment;
    // later arrivals do not reach the page once it is open.
    for (const QList<RootSearchResult>& entry : controller_->loadedChunks.peek()) roots << entry;
    auto* nav = platform::Nav::tryInstance();
    if (roots.isEmpty() || !nav) co_return;
    QPointer<LearningJourneyController> weak = controller_.get();
    const QString title = controller_->title.peek();
    // The page builder keeps its own copies and a guarded controller, so it does not depend on
    // this screen when it runs.
    platform::Page page{QStringLiteral("/learning-journey/roots"), [weak, title, roots] {
                            return new SingleRootsBrowseScreen(title, roots, [weak](const RootSearchResult& r) {
                                return weak ? weak->randomAyahFor(r) : std::nullopt;
                            });
                        }};
    QCoro::Task<QVariant> pushed = nav->pushPage(std::move(page));
    // Nothing after the wait touches the screen, so this stays valid if the screen goes away while
    // the page is open.
    co_await std::move(pushed);
}

void LearningJourneyScreen::rebuild() {
    LearningJourneyController* c = controller_.get();
    const View v = view();
    const JourneyLayout l = layout();
    const bool pane = usesMeaningPane();
    // A single deck keeps its identity while the roots behind its first card arrive and while a
    // revision round appends copies of skipped cards.
    QString key = QString::number(int(v));
    // Within a session, a journey of several roots per entry also counts the current chunk and the
    // number loaded, as in "/2/c0/n5", so moving on gives a new key. A single journey leaves both
    // out, since its deck follows them itself.
    if (v == View::session) {
        if (c->type == LearningJourneyType::single)
            key += QStringLiteral("/single_%1").arg(c->loadGeneration.peek());
        else
            key += QStringLiteral("/%1/c%2/n%3").arg(c->loadGeneration.peek()).arg(c->currentChunkIndex.peek())
                       .arg(c->loadedChunks.peek().size());
        key += QStringLiteral("/r%1/k%2/p%3").arg(c->reviewMode.peek()).arg(l.columns).arg(pane);
    }
    // Stored even when the early return below is taken, so resizeEvent compares against the latest
    // decision.
    lastColumns_ = l.columns;
    lastPane_ = pane;
    if (key == builtKey_ && content_) {
        // The deck in place learns of cards that arrived since it was built, and keeps its
        // position.
        if (deck_) deck_->setItemCount(int(c->loadedChunks.peek().size()));
        refreshLayers();
        return;
    }
    builtKey_ = key;
    // The deck lives inside content_ and goes with it, so deck_ must be cleared below before a
    // watch or callback tests it.
    delete content_;
    delete controls_.data();
    delete glows_.data();
    content_ = nullptr;
    deck_ = nullptr;
    const ThemeData& t = AppTheme::of(this);
    switch (v) {
    case View::loading: {
        auto* box = new QWidget;
        auto* center = new QVBoxLayout(box);
        center->addWidget(new BusyRing, 0, Qt::AlignCenter);
        content_ = box;
        break;
    }
    case View::message: {
        QLabel* label = textLabel(c->errorMessage.peek().value_or(QStringLiteral("لا توجد جذور متاحة حالياً")),
                                  t.textTheme.bodyLarge, TextTone::onSurface, Qt::AlignCenter);
        label->setObjectName("journeyMessage");
        content_ = label;
        break;
    }
    case View::ended: content_ = new LearningJourneyCompletionView(controller_); break;
    case View::session: content_ = c->type == LearningJourneyType::single ? buildSingle() : buildChunk(); break;
    }
    // The completion view runs edge to edge; the other views keep the side padding.
    columnLayout_->setContentsMargins(v == View::ended ? 0 : kStatePadding, 0, v == View::ended ? 0 : kStatePadding, 0);
    columnLayout_->addWidget(content_);
    if (v == View::session) {
        controls_ = buildBottomControls();
        // Parented to the column but not put in its layout, so the controls float over the cards.
        // A child added to a parent already on screen stays hidden until show() is called.
        controls_->setParent(column_);
        controls_->show();
        if (c->type == LearningJourneyType::single) {
            glows_ = new EdgeGlows(c, column_);
            glows_->show();
        }
    }
    refreshChrome();
    refreshLayers();
}

// Brings the floating layers in line with the state. Each is created only if wanted and absent,
// and deleted only if present and unwanted, so repeated calls do no harm and an open overlay keeps
// its place.
void LearningJourneyScreen::refreshLayers() {
    LearningJourneyController* c = controller_.get();
    const bool pane = usesMeaningPane();
    if (pane && !pane_) {
        pane_ = new ReadingPane(c, body_);
        pane_->setObjectName("journey-meaning-pane");
        pane_->show();
    } else if (!pane && pane_) {
        // The member is not reset by hand: it has to read as null once its target is deleted, as
        // placeLayers() tests it moments later.
        delete pane_.data();
    }
    // With the pane on screen the meaning shows there: reading mode closes after this frame.
    if (pane && c->readingRoot.peek()) {
        QPointer<LearningJourneyController> weak = c;
        // Closing changes readingRoot, whose watch calls this method again; queuing it lets the
        // current pass finish first.
        QTimer::singleShot(0, this, [weak] {
            if (weak) weak->closeReadingMode();
        });
    }
    const std::optional<RootSearchResult> reading = c->readingRoot.peek();
    const bool overlayShown = reading && !pane;
    if (overlayShown && !overlay_) {
        overlay_ = new ReadingOverlay(c, *reading, body_);
        overlay_->setObjectName("journey-reading-overlay");
        overlay_->show();
    } else if (!overlayShown && overlay_) {
        delete overlay_.data();
    }
    const bool tutorial = c->showSingleTutorial.peek();
    if (tutorial && !tutorial_) {
        QPointer<LearningJourneyController> weak = c;
        tutorial_ = new SingleTutorialOverlay([weak] {
            if (weak) weak->dismissSingleTutorial();
        }, {}, true, pane, body_);
        tutorial_->setObjectName("journey-tutorial");
        tutorial_->show();
    } else if (!tutorial && tutorial_) {
        delete tutorial_.data();
    }
    // Repeated from refreshChrome() because a resize can swap overlay for pane, and that path
    // reaches only this method.
    close_->setVisible(!overlayShown);
    placeLayers();
}

// Sets the geometry of the layers and stacks them. The last widget raised is on top, so among the
// children of the body the order is pane, reading overlay, tutorial, confetti.
void LearningJourneyScreen::placeLayers() {
    const QRect area = body_->rect();
    const auto [margin, deckWidth] = deckColumn();
    // The column starts at the start edge: the right one in right-to-left text.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Turns the margin from the start edge into a left edge. With a width of 1200, a margin of 50
    // and a deck of 500, x is 650 from right to left and 50 otherwise.
    const int x = rtl ? int(area.width() - margin - deckWidth) : int(margin);
    column_->setGeometry(x, 0, int(deckWidth), area.height());
    if (controls_) {
        const int h = controls_->sizeHint().height();
        // Anchored to the bottom of the column at the height the controls ask for, so this has to
        // follow the column's own setGeometry above.
        controls_->setGeometry(0, column_->height() - h, column_->width(), h);
        controls_->raise();
    }
    if (glows_) {
        glows_->setGeometry(column_->rect());
        glows_->raise();
    }
    if (pane_) {
        const JourneyPaneGeometry g = JourneyLayout::paneGeometry(area.width());
        // The pane begins where the deck ends. In the example of 1200, 50 and 500, a pane 600 wide
        // gets x = 1200 - 550 - 600 = 50 from right to left.
        const double start = g.margin + g.deckWidth;
        const QRect r(rtl ? int(area.width() - start - g.paneWidth) : int(start), 0, int(g.paneWidth), area.height());
        // The start and end paddings swap sides with the direction, so the smaller one always
        // faces the deck.
        pane_->setGeometry(r.adjusted(rtl ? kPaneEnd : kPaneStart, kPaneTop, rtl ? -kPaneStart : -kPaneEnd, -kPaneBottom));
        pane_->raise();
    }
    if (overlay_) {
        overlay_->setGeometry(area);
        overlay_->raise();
    }
    if (tutorial_) {
        // The space left beyond the deck column, 650 in the same example. The insets confine the
        // tutorial to the deck while its widget covers the whole body; the clamp keeps an inset
        // from going negative.
        const int end = int(std::max(0.0, area.width() - margin - deckWidth));
        tutorial_->setInsets(rtl ? QMargins(end, 0, int(margin), 0) : QMargins(int(margin), 0, end, 0));
        tutorial_->setGeometry(area);
        tutorial_->raise();
    }
    confetti_->setGeometry(area);
    confetti_->raise();
}

void LearningJourneyScreen::fireConfetti() {
    // Each burst request passes through here, and either the session's own switch or the reduced
    // motion setting is enough to hold it back.
    if (!controller_->showConfetti.peek() || AppTheme::instance().reduceMotion.peek()) return;
    platform::ConfettiBurst::Throw blast;
    blast.count = kConfettiParticles;
    blast.explosive = true;
    blast.minForce = kBlastMinForce;
    blast.maxForce = kBlastMaxForce;
    blast.gravity = kBlastGravity;
    blast.drag = kBlastDrag;
    blast.minSize = kBlastMinSize;
    blast.maxSize = kBlastMaxSize;
    // The burst starts at the middle of the top edge, so the geometry is brought up to date first;
    // a body 800 wide gives the point (400, 0).
    confetti_->setGeometry(body_->rect());
    confetti_->fire(QPointF(body_->width() / 2.0, 0), blast);
}

bool LearningJourneyScreen::event(QEvent* event) {
    // A key the journey takes now (Escape over the reading overlay, say) is the journey's, not the
    // window's shortcut: the press then comes here.
    if (event->type() == QEvent::ShortcutOverride && handleKey(static_cast<QKeyEvent*>(event), true)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Picks the bindings by state, the topmost layer first: tutorial, reading overlay, swipe deck,
// pager. A dry run only asks whether the key would be taken. Both uses share the same bindings, so
// what event() claims is what keyPressEvent() then handles.
bool LearningJourneyScreen::handleKey(QKeyEvent* event, bool dryRun) {
    LearningJourneyController* c = controller_.get();
    QPointer<LearningJourneyController> weak = c;
    SwipeDeckKeys keys;
    if (c->showSingleTutorial.peek()) {
        const auto dismiss = [weak] {
            if (weak) weak->dismissSingleTutorial();
        };
        // While the tutorial is up, each bound key only dismisses it, so no press moves the deck
        // underneath.
        keys.onRight = keys.onUp = keys.onDown = keys.onLeft = keys.onSpace = keys.onEnter = keys.onEscape = dismiss;
        keys.backspaceAsLeft = true;
        return dryRun ? keys.takes(event) : keys.handle(event);
    }
    // Outside a session the key is left alone, and keyPressEvent passes it on to QWidget.
    if (!sessionShowing()) return false;
    if (c->readingRoot.peek() && !usesMeaningPane()) {
        const auto close = [weak] {
            if (weak) weak->closeReadingMode();
        };
        keys.onLeft = keys.onEscape = close;
        keys.backspaceAsLeft = true;
        return dryRun ? keys.takes(event) : keys.handle(event);
    }
    if (c->type == LearningJourneyType::single && !c->reviewMode.peek()) {
        keys.onRight = [weak] { weak->deckController->next(); };
        keys.onUp = [weak] { weak->deckController->revision(); };
        keys.onDown = [weak] { weak->deckController->skip(); };
        keys.onLeft = [weak] {
            // On the first card there is nothing to go back to, so Left is bound but has no
            // effect.
            if (weak->singleIndex.peek() > 0) weak->deckController->back();
        };
        keys.backspaceAsLeft = true;
        auto topCard = [weak]() -> std::optional<int> {
            const int top = weak->singleIndex.peek();
            const auto& chunks = weak->loadedChunks.peek();
            // The same guard as in the card builder: an index is returned only when its entry has
            // a root, which the call to first() under Enter depends on.
            if (top >= 0 && top < chunks.size() && !chunks[top].isEmpty()) return top;
            return std::nullopt;
        };
        // Space turns a card face up only in a revision session; elsewhere it stays unbound.
        if (c->revisionSession.peek())
            keys.onSpace = [weak, topCard] {
                if (const auto top = topCard()) weak->revealCard(*top);
            };
        // With the pane on screen Enter stays unbound, since refreshLayers() would close reading
        // mode again at once.
        if (!usesMeaningPane())
            keys.onEnter = [weak, topCard] {
                if (const auto top = topCard()) weak->openReadingMode(weak->loadedChunks.peek()[*top].first());
            };
        return dryRun ? keys.takes(event) : keys.handle(event);
    }
    const auto [previous, next] = journeyPagerActions(c);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // An action may be an empty function, and calling one would throw, so each is wrapped in a
    // test.
    const auto run = [](std::function<void()> fn) { return [fn] { if (fn) fn(); }; };
    // The keys follow the places of the pager buttons: from right to left the next button is on
    // the right, so Right means next.
    keys.onRight = run(rtl ? next : previous);
    keys.onLeft = run(rtl ? previous : next);
    return dryRun ? keys.takes(event) : keys.handle(event);
}

void LearningJourneyScreen::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) return;
    // The base class ignores a key it does not use, which lets the press travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

}  // namespace app
