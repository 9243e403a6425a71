// The desk of wide windows: the index column (rings, legend, search, band index), the mosaics
// that answer hover and pin, the inspector column from 1280, and the keys.
#include "app/presentation/heatmap/full_heatmap.screen.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_rings.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The desk
constexpr int kIndexColumn = 340;
// Fixed widths for the two side columns; the band list between them takes whatever width is left.
constexpr int kInspectorColumn = 320;
constexpr int kDeskSide = 12;
constexpr int kColumnTop = 8;
// Revealing a band
constexpr qint64 kRevealMs = 240;
// The share of the viewport's height left free above a band that revealBand() scrolls to.
constexpr double kRevealFromTop = 0.02;
const QString kPinnedTitle = QStringLiteral("الجذر المثبَّت");
const QString kFullHeatmapWideLearnNew = QStringLiteral("تعلّم جذور جديدة");

}  // namespace

// Lays out the desk as one row in which only the band list stretches. The same flag goes to
// buildIndexColumn(), so each build makes one inspector: the column at the end with the flag, the
// pinned card inside the index column without it.
QWidget* FullHeatmap::buildWide(bool withInspector) {
    // Made in its place: with the app's style sheet, each widget put into another parent is
    // restyled down its tree, and the desk holds them all.
    auto* desk = new QWidget(host_);
    desk->setObjectName(QStringLiteral("heatmap.desk"));
    auto* row = cardRow(desk, {kDeskSide, 0, kDeskSide, 0}, 0);
    row->addWidget(buildIndexColumn(withInspector, desk));
    row->addWidget(buildBandList(true, desk), 1);
    if (withInspector) row->addWidget(buildInspectorColumn(desk));
    // A one-pixel widget that can hold the keyboard focus on behalf of the map; claimIdleFocus()
    // and releaseIdleFocus() work on it. The event filter lets this object see its key events
    // first.
    auto* focus = new QWidget(desk);
    focus->setObjectName(QStringLiteral("map shortcuts"));
    focus->setAccessibleName(QString::fromUtf8("خريطة الجذور"));
    focus->setFocusPolicy(Qt::ClickFocus);  // in no tab order
    focus->setFixedSize(1, 1);
    focus->installEventFilter(this);
    mapFocus_ = focus;
    // The desk's arrows are the map's: a click in a column must not give the keys to its scroll
    // area, which would scroll with them instead; Tab still reaches it.
    for (QAbstractScrollArea* area : desk->findChildren<QAbstractScrollArea*>())
        if (area->focusPolicy() != Qt::NoFocus) area->setFocusPolicy(Qt::TabFocus);
    // A key event that a focused child ignores travels up its parents, so watching the desk
    // catches those keys as well.
    desk->installEventFilter(this);
    return desk;
}

// Stacks the cards in one scroll area and puts the learn button below it, outside the scrolled
// content, so that the button stays in view however far the cards are scrolled.
QWidget* FullHeatmap::buildIndexColumn(bool withInspector, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("heatmap.indexColumn"));
    column->setFixedWidth(kIndexColumn);
    auto* outer = cardColumn(column, {0, 0, 0, 12}, 0);
    QScrollArea* area = clearScrollArea(column);
    indexArea_ = area;
    // The new column has shown no pin yet. Without this reset refreshCells() would take a pin kept
    // from before as already shown and would not scroll to its card.
    shownPin_.reset();
    QWidget* content = area->widget();
    auto* list = cardColumn(content, {4, kColumnTop, 4, 12}, 0);
    hero_ = new RingsHero(content);
    list->addWidget(hero_);
    legend_ = new LegendChips(true, [this](int level) { toggleLevelFilter(level); }, content);
    list->addWidget(legend_);
    search_ = new MapSearchField(content);
    searchWatched_ = search_.data();
    // The field has no label of its own, so its placeholder also serves as the name for screen
    // readers.
    search_->setAccessibleName(search_->placeholderText());
    search_->installEventFilter(this);
    // textChanged also fires for changes made in code, so the clear() in onMapKey() reaches
    // searchRoots() with an empty text. Return runs the search again for a text that has not
    // changed.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { controller_->searchRoots(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { controller_->searchRoots(search_->text()); });
    list->addWidget(search_);
    list->addSpacing(GlassPanel::kBottomMargin);
    bandIndex_ = new BandIndexPanel(content);
    // Both signals carry the band's position, which is also its index in panels_ and in the
    // controller's bands.
    connect(bandIndex_, &BandIndexPanel::revealRequested, this, [this](int band) { revealBand(band); });
    connect(bandIndex_, &BandIndexPanel::learnRequested, this, [this](int band) { controller_->learnBand(band); });
    list->addWidget(bandIndex_);
    // Without the inspector column the pinned root needs a place here. The card follows the pin
    // only, while inspector_ also follows the hover.
    if (!withInspector) {
        pinnedInspector_ = new RootsMapInspector(kPinnedTitle, content);
        pinnedInspector_->setObjectName(QStringLiteral("heatmap.pinnedInspector"));
        connect(pinnedInspector_, &RootsMapInspector::learnRequested, this, [this](const RootModel& r) { controller_->learnRoot(r); });
        connect(pinnedInspector_, &RootsMapInspector::openRequested, this, [this](const QString& r) { controller_->openRootPage(r); });
        list->addWidget(pinnedInspector_);
    }
    // Takes the spare height, so that the cards keep their own heights at the top.
    list->addStretch(1);
    outer->addWidget(area, 1);
    learnNew_ = new GlassButton(kFullHeatmapWideLearnNew, true, heatmapGlass, column);
    learnNew_->setObjectName(QStringLiteral("heatmap.desk.learnNew"));
    connect(learnNew_, &QAbstractButton::clicked, this, [this] { controller_->learnNewRoots(); });
    outer->addWidget(learnNew_);
    return column;
}

QWidget* FullHeatmap::buildInspectorColumn(QWidget* parent) {
    QScrollArea* area = clearScrollArea(parent);
    QWidget* content = area->widget();
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(4, kColumnTop, 4, 12);
    inspector_ = new RootsMapInspector(std::nullopt, content);
    connect(inspector_, &RootsMapInspector::learnRequested, this, [this](const RootModel& r) { controller_->learnRoot(r); });
    connect(inspector_, &RootsMapInspector::openRequested, this, [this](const QString& r) { controller_->openRootPage(r); });
    list->addWidget(inspector_);
    list->addStretch(1);
    area->setObjectName(QStringLiteral("heatmap.inspectorColumn"));
    area->setFixedWidth(kInspectorColumn);
    return area;
}

// Pushes the controller's hovered and pinned cells into whichever inspectors exist; either pointer
// may be null, depending on how the desk was built.
void FullHeatmap::refreshCells() {
    HeatmapController* c = controller_.get();
    // A cell that resolves to nothing puts the inspector back to its hint.
    auto show = [](RootsMapInspector* inspector, const std::optional<ResolvedCell>& cell) {
        if (!cell) return inspector->setRoot(std::nullopt, 0, std::nullopt);
        inspector->setRoot(cell->root, cell->level, cell->band->config);
    };
    // Hover goes before pin: with one root pinned and another under the pointer the column shows
    // the hovered one, and returns to the pinned one when the hover ends.
    if (inspector_) show(inspector_, c->resolve(c->hovered.peek() ? c->hovered.peek() : c->pinned.peek()));
    if (pinnedInspector_) {
        const std::optional<ResolvedCell> pinned = c->resolve(c->pinned.peek());
        pinnedInspector_->setVisible(pinned.has_value());
        show(pinnedInspector_, pinned);
        // The card sits under the band index, below the fold: a new pin scrolls it into view once
        // the column has laid it out.
        const std::optional<HeatmapCell> pin = pinned ? c->pinned.peek() : std::nullopt;
        // Only a pin that differs from the last one shown scrolls. Repeated refreshes with the
        // same pin, as on a hover change, leave the column where the reader put it.
        if (pin && pin != shownPin_ && indexArea_) {
            // The zero timer waits for the event loop. With the area as its context the call is
            // dropped if the area is destroyed first, and the visibility test covers a pin removed
            // in the meantime.
            QTimer::singleShot(0, indexArea_, [area = indexArea_, card = pinnedInspector_] {
                if (area && card && card->isVisible()) area->ensureWidgetVisible(card, 0, 12);
            });
        }
        // Stored even when empty, so that unpinning a root and pinning it again counts as a new
        // pin.
        shownPin_ = pin;
    }
}

// Does nothing for a position outside the bands, or while the list or that band's panel does not
// exist.
void FullHeatmap::revealBand(int band) {
    if (band < 0 || band >= kHeatmapBandCount || !list_ || !panels_[band]) return;
    QWidget* item = panels_[band]->parentWidget();  // its entry wrapper
    QScrollBar* bar = list_->verticalScrollBar();
    // The position is measured inside the scrolled content, so it does not depend on the current
    // scroll. With a viewport 900 high and a band at 1200 the target is 1200 - 18 = 1182; the
    // clamp stops the last bands at the end of the bar.
    const int target = std::clamp(item->mapTo(list_->widget(), QPoint(0, 0)).y() -
                                      int(kRevealFromTop * list_->viewport()->height()),
                                  bar->minimum(), bar->maximum());
    // Found by name under the list, so a second reveal uses the same runner instead of adding
    // another that moves the same bar.
    auto* runner = list_->findChild<platform::TweenRunner*>(QStringLiteral("heatmap.revealScroll"));
    if (!runner) {
        runner = new platform::TweenRunner(list_);
        runner->setObjectName(QStringLiteral("heatmap.revealScroll"));
    }
    // The steps run after this method has returned, so each one checks that the bar still exists.
    QPointer<QScrollBar> guard = bar;
    runner->run(platform::Tween{double(bar->value()), double(target), kRevealMs, platform::Curves::easeOutCubic},
                [guard](double v) {
                    if (guard) guard->setValue(int(std::lround(v)));
                });
}

// Selects the old text, so that typing replaces it.
void FullHeatmap::focusSearch() {
    if (!search_) return;
    search_->setFocus(Qt::ShortcutFocusReason);
    if (!search_->text().isEmpty()) search_->selectAll();
}

// The app:: prefix is needed: without it the name would find this method itself.
void FullHeatmap::claimIdleFocus() { app::claimIdleFocus(mapFocus_, this); }

void FullHeatmap::releaseIdleFocus() { app::releaseIdleFocus(mapFocus_); }

// Returns whether the key was used. The search shortcut and Escape come before the modifier test,
// which would otherwise decide over them too.
bool FullHeatmap::onMapKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    // Compared through physicalKeyOf() because event->key() follows the keyboard layout and need
    // not be F on an Arabic one. Combinations with Alt are left alone.
    if (command && !(mods & Qt::AltModifier) && physicalKeyOf(*event) == PhysicalKey::f) {
        focusSearch();
        return true;
    }
    // Each press undoes one thing: with a search text and a pin, the first press clears the text,
    // the second unpins, and a third is not used here.
    if (event->key() == Qt::Key_Escape) {
        if (search_ && !search_->text().isEmpty()) {
            search_->clear();
            return true;
        }
        if (controller_->pinned.peek()) {
            controller_->pin(std::nullopt);
            return true;
        }
        return false;
    }
    if (!acceptsBareShortcut(mods)) return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return controller_->activateCell();
    // The arrows pass on screen directions, column step first and row step second; nothing here
    // swaps them for a right-to-left layout.
    case Qt::Key_Right: controller_->stepCell(1, 0); return true;
    case Qt::Key_Left: controller_->stepCell(-1, 0); return true;
    case Qt::Key_Down: controller_->stepCell(0, 1); return true;
    case Qt::Key_Up: controller_->stepCell(0, -1); return true;
    default: return false;
    }
}

}  // namespace app
