/*
 * Builds the glass index from which a surah or a juz is opened, once as a sheet that closes on a
 * pick and once as a docked panel that stays. Both forms hand the body a jump callback and title
 * buttons; the body stacks two tabs, and each tab fills a scrolling list with rows. A click runs
 * from the row through that callback to a select function or the reader controller, while docked
 * tabs also follow the reader's page to move the highlight. Surahs come from the page service's
 * cached list: the sheet waits for it before opening, the docked body loads it afterwards and
 * reloads its tab.
 */
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/scrolling.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// The surahs tab's filter field.
constexpr QMargins kFieldInsets{20, 10, 20, 6};
// The list's foot: clear of the bottom inset, with room to spare.
constexpr int kListFootExtra = 24;
// The title's icons.
constexpr int kTitleIconBox = 40;
constexpr int kTitleIcon = 20;
constexpr int kCloseIcon = 18;

using platform::detach;
// Only reads the cache and starts no load. A missing service and a list that has not arrived both
// give an empty list, so callers handle the two alike.
QList<QuranSurah> heldChapters() {
    auto* pages = platform::tryFind<MushafPageService>();
    return pages && pages->cachedChapters() ? *pages->cachedChapters() : QList<QuranSurah>{};
}

// The last surah whose first page is not after the page (0 when none).
int surahIndexAtPage(const QList<QuranSurah>& surahs, int page) {
    int index = 0;
    // Scans to the end, so of several surahs that start on one page the last wins: with first
    // pages 1, 2, 50, 50, page 49 gives index 1 and page 50 gives index 3. An empty list also
    // gives 0, so check for that before indexing.
    for (int i = 0; i < surahs.size(); ++i)
        if (surahs[i].page <= page) index = i;
    return index;
}

int footPad(const QWidget* w) { return int(mushafSheetBottomInset(w)) + kListFootExtra; }

// Shared by the sheet and the panel, which differ in the tap: the sheet closes itself before the
// drawer opens, the panel stays.
QWidget* menuButton(const GlassPalette& spec, std::function<void()> onTap) {
    auto* b = new MushafPlainIconButton(spec, QStringLiteral("menu"), kTitleIconBox, kTitleIcon,
                                        [](const GlassPalette& s) { return s.accent; },
                                        QString::fromUtf8("القائمة"), std::move(onTap));
    b->setObjectName(QStringLiteral("index.menu"));
    return b;
}

}  // namespace

// --- List ---------------------------------------------------------------------------------------

MushafIndexList::MushafIndexList(GlassPalette spec, int topPad, int bottomPad, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), topPad_(topPad), bottomPad_(bottomPad) {
    scroll_ = plainScrollArea(this);
    scroll_->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    // The pads are the column's margins and the gap is 0, so a row's top is topPad_ plus its index
    // times the row height. rowTop() and maxOffset() compute with exactly that; extra spacing here
    // would put both off.
    column_ = cardColumn(content_, {0, topPad_, 0, bottomPad_}, 0);
    // Must stay the last item: setRows() inserts the rows ahead of it, and it takes up the spare
    // height so a short list keeps to the top.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turns it on; the glass shows through
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll_);
}

// Takes ownership of the new rows and deletes the old ones at once, so row pointers read from
// rows() earlier are invalid after this call.
void MushafIndexList::setRows(QList<MushafIndexRow*> rows) {
    // Deleting a widget also removes it from its layout. That leaves the stretch alone in the
    // column, and the new rows can go in from index 0.
    qDeleteAll(rows_);
    rows_ = std::move(rows);
    for (int i = 0; i < rows_.size(); ++i) column_->insertWidget(i, rows_[i]);
    content_->adjustSize();
}

int MushafIndexList::offset() const { return scroll_->verticalScrollBar()->value(); }
int MushafIndexList::maxOffset() const {
    // Known before the first layout pass too: the rows have one height.
    const int content = topPad_ + int(rows_.size()) * MushafIndexRow::kHeight + bottomPad_;
    // A list shorter than the viewport gives 0, not a negative number. The clamps below need this,
    // since std::clamp requires an upper bound no smaller than the lower one.
    return std::max(0, content - viewportHeight());
}
int MushafIndexList::viewportHeight() const { return scroll_->viewport()->height(); }

void MushafIndexList::jumpTo(int offset) {
    // A tween still running from animateTo() would go on setting the bar after the jump.
    runner_.stop();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A scroll bar clips its value to its range, which may not cover the rows before layout has
    // run. Widening it to the computed maximum lets an early jump land; a larger existing range is
    // kept.
    bar->setRange(0, std::max(bar->maximum(), maxOffset()));
    bar->setValue(std::clamp(offset, 0, maxOffset()));
}

void MushafIndexList::animateTo(int offset, int durationMs) {
    const int to = std::clamp(offset, 0, maxOffset());
    // A duration of 0 or less lands at once, so a caller can turn motion off through the duration
    // alone.
    if (durationMs <= 0) return jumpTo(to);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Starts from where the bar stands, so a call made in mid-scroll carries on from there. The
    // lambda may hold the bar as a raw pointer: runner_ is a member and is destroyed before
    // QWidget deletes its children.
    runner_.run(platform::Tween{double(bar->value()), double(to), durationMs, platform::Curves::easeOutCubic},
                [bar](double v) { bar->setValue(int(std::lround(v))); });
}

// --- Surahs tab -------------------------------------------------------------------------------

MushafIndexSurahsTab::MushafIndexSurahsTab(GlassPalette spec, std::function<void(int)> onJump, bool docked,
                                           QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec), onJump_(std::move(onJump)), docked_(docked) {
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    MushafSearchField::Look look;
    look.clearTooltip = QString::fromUtf8("مسح");
    field_ = new MushafSearchField(
        spec, QString::fromUtf8("ابحث عن سورة"), [this](const QString& text) { setFilter(text); },
        [this] {
            // Filters explicitly after emptying the field, so the full list returns without
            // relying on setText() to report the change.
            field_->setText(QString());
            setFilter(QString());
        },
        false, look);
    field_->setObjectName(QStringLiteral("index.filter"));
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(kFieldInsets);
    fieldBox->addWidget(field_);
    column->addLayout(fieldBox);
    list_ = new MushafIndexList(spec, 0, footPad(this));
    column->addWidget(list_, 1);
    // Order matters: rebuild() needs list_, and followPage() needs the surahs and rows it is to
    // mark.
    all_ = heldChapters();
    rebuild();
    if (docked_) {
        if (auto* reader = platform::tryFind<MushafController>()) {
            platform::ever(reader->currentPage(), this, [this, reader] { followPage(reader->currentPage().peek()); });
            // Marks the page that is already open; the subscription above serves the changes that
            // follow.
            followPage(reader->currentPage().peek());
        }
    }
}

void MushafIndexSurahsTab::reload() {
    all_ = heldChapters();
    rebuild();
    if (!docked_) return;
    // While the list was empty, followPage() returned early and left current_ unset, so the rows
    // just rebuilt carry no mark until this call.
    if (auto* reader = platform::tryFind<MushafController>()) followPage(reader->currentPage().peek());
}

// Does not write to the field, whose text the caller has already changed. Spaces alone show the
// clear button but filter nothing, because rebuild() trims them.
void MushafIndexSurahsTab::setFilter(const QString& text) {
    filter_ = text;
    field_->setShowClear(!text.isEmpty());
    rebuild();
}

void MushafIndexSurahsTab::rebuild() {
    // The query and the names go through the same normalization, so spellings that it folds
    // together match. A match anywhere in the name counts.
    const QString query = normalizeArabicRoot(filter_.trimmed());
    shown_.clear();
    for (const QuranSurah& s : all_)
        if (query.isEmpty() || normalizeArabicRoot(s.name).contains(query)) shown_.append(s);
    QList<MushafIndexRow*> rows;
    // current_ is an index into all_, while rows follow shown_, and a filter shifts the positions:
    // the surah at index 17 may be row 0. Comparing ids avoids mixing the two; -1 means no mark.
    const int markedId = docked_ && current_ && *current_ < all_.size() ? all_[*current_].id : -1;
    for (int i = 0; i < shown_.size(); ++i) {
        auto* row = new MushafIndexRow(spec(), MushafIndexRowData::ofSurah(shown_[i]), i + 1 < shown_.size(), onJump_);
        row->setHighlighted(shown_[i].id == markedId);
        rows.append(row);
    }
    list_->setRows(std::move(rows));
    // The opening scroll happens once, on the first rebuild with surahs and no filter. An empty
    // list leaves it pending until reload() brings the surahs.
    if (query.isEmpty() && !all_.isEmpty() && !firstScrollDone_) scheduleFirstScroll();
}

void MushafIndexSurahsTab::scheduleFirstScroll() {
    firstScrollDone_ = true;
    // The open reader's page comes first, then the Quran service's last page, then page 1.
    int reference = 1;
    if (auto* reader = platform::tryFind<MushafController>()) reference = reader->currentPage().peek();
    else if (auto* quran = platform::tryFind<QuranService>()) reference = quran->getLastPage();
    // An index into all_ serves as a row number here only because the filter is empty, so shown_
    // holds the same surahs in the same order.
    const int row = surahIndexAtPage(all_, reference);
    list_->jumpTo(list_->rowTop(row));
    // Once laid out the viewport knows its height and the cap is exact.
    const QPointer<MushafIndexSurahsTab> self(this);
    // If a filter has been typed by then, the row number may point at another surah, so the second
    // jump is dropped.
    platform::afterNextFrame(this, [self, row] {
        if (self && self->filter_.trimmed().isEmpty()) self->list_->jumpTo(self->list_->rowTop(row));
    });
}

void MushafIndexSurahsTab::followPage(int page) {
    // surahIndexAtPage() gives 0 for an empty list too, and all_[0] would then be out of range.
    if (all_.isEmpty()) return;
    const int index = surahIndexAtPage(all_, page);
    current_ = index;
    const int id = all_[index].id;
    int row = -1;
    // rebuild() fills the rows and shown_ together, so index i means the same surah in both.
    for (int i = 0; i < list_->rows().size(); ++i) {
        const bool marked = shown_[i].id == id;
        list_->rows()[i]->setHighlighted(marked);
        if (marked) row = i;
    }
    // When the filter hides the marked surah there is no row to show, and the list stays where it
    // is.
    if (row >= 0) keepInView(row);
}

void MushafIndexSurahsTab::keepInView(int row) {
    // Pages of one surah share a row, so turning them does not pull the list back after the user
    // has scrolled it away.
    if (keptRow_ == row) return;
    const bool first = !keptRow_.has_value();
    keptRow_ = row;
    if (first) return;  // the first marking never scrolls
    const QPointer<MushafIndexSurahsTab> self(this);
    platform::afterNextFrame(this, [self, row] {
        // The frame may come after the tab is gone or while the juz tab is in front.
        if (!self || !self->isVisible()) return;
        MushafIndexList* list = self->list_;
        const int o = list->offset(), v = list->viewportHeight(), t = list->rowTop(row);
        if (t >= o && t + MushafIndexRow::kHeight <= o + v) return;
        // Centres the row. Were rows 60 high in a viewport of 600, a row at 3000 would scroll to
        // 3000 - 270 = 2730, with 270 free on either side; animateTo() clamps this near the ends.
        list->animateTo(t - (v - MushafIndexRow::kHeight) / 2, motionMs(kKeepInViewMs));
    });
}

// --- Juz tab ----------------------------------------------------------------------------------

MushafIndexJuzTab::MushafIndexJuzTab(GlassPalette spec, std::function<void(int)> onJump, bool docked, QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new MushafIndexList(spec, kTopPad, footPad(this));
    column->addWidget(list_);
    QList<MushafIndexRow*> rows;
    // These rows come from fixed facts, not from the service, so the tab is complete once built
    // and needs no reload.
    for (int juz = 1; juz <= quran::kJuzCount; ++juz)
        rows.append(new MushafIndexRow(spec, MushafIndexRowData::ofJuz(juz), juz < quran::kJuzCount, onJump));
    list_->setRows(std::move(rows));
    if (!docked) return;
    if (auto* reader = platform::tryFind<MushafController>()) {
        platform::ever(reader->currentPage(), this, [this, reader] { followPage(reader->currentPage().peek()); });
        followPage(reader->currentPage().peek());
    }
}

void MushafIndexJuzTab::followPage(int page) {
    const int juz = quran::juzOfPage(page);
    current_ = juz >= 1 ? std::optional<int>(juz) : std::nullopt;
    // Row 0 is juz 1, so juz 3 marks row 2. An empty optional equals no number, which clears every
    // row.
    for (int i = 0; i < list_->rows().size(); ++i) list_->rows()[i]->setHighlighted(current_ == i + 1);
}

// --- Body -------------------------------------------------------------------------------------

MushafIndexBody::MushafIndexBody(MushafIndexBodyOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setLayoutDirection(Qt::RightToLeft);
    const GlassPalette spec = mushafGlass(this);
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, {0, 0, 0, 0}, 0);
    if (options_.grabber) {
        column->addSpacing(kGrabberTop);
        grabber_ = new MushafGrabber(spec);
        column->addWidget(grabber_);
    }
    column->addSpacing(kTitleTop);
    // The title controls are passed as factories because the palette they need is only resolved
    // here. An unset factory leaves its side of the title empty.
    QWidget* leading = options_.leading ? options_.leading(spec) : nullptr;
    QWidget* trailing = options_.trailing ? options_.trailing(spec) : nullptr;
    title_ = new MushafSheetTitle(spec, QString::fromUtf8("الفهرس"), leading, trailing);
    column->addWidget(title_);
    column->addSpacing(kTabsTop);
    // The values 0 and 1 double as page indexes of the stack, so the surahs tab has to be added
    // before the juz tab.
    tabs_ = new MushafSegmented(spec, {{0, QString::fromUtf8("السور")}, {1, QString::fromUtf8("الأجزاء")}}, 0,
                                [this](const QVariant& v) { showTab(v.toInt()); });
    tabs_->setObjectName(QStringLiteral("index.tabs"));
    auto* tabsBox = new QHBoxLayout;
    tabsBox->setContentsMargins(kTabsInset, 0, kTabsInset, 0);
    tabsBox->addWidget(tabs_);
    column->addLayout(tabsBox);
    column->addSpacing(kPagesTop);
    pages_ = new QStackedWidget;
    surahs_ = new MushafIndexSurahsTab(spec, options_.onJump, options_.docked);
    juz_ = new MushafIndexJuzTab(spec, options_.onJump, options_.docked);
    pages_->addWidget(surahs_);
    pages_->addWidget(juz_);
    column->addWidget(pages_, 1);
    const MushafCorners corners = options_.docked ? MushafCorners{} : MushafCorners::top(MushafSheetShell::kSheetRadius);
    shell_ = MushafSheetShell::fill(this, spec, inner, corners, !options_.docked);
    // The panel is built without waiting for the surahs, so the load starts here. An undocked body
    // never loads them; present() has tried to before building it.
    if (options_.docked && heldChapters().isEmpty()) detach(loadChapters());
}

void MushafIndexBody::showTab(int index) {
    // Keeps the index on an existing tab: -1 becomes 0 and 5 becomes 1. Selecting the segment as
    // well keeps the control in step when code, not a tap, switches the tab.
    index = std::clamp(index, 0, 1);
    tabs_->setSelected(index);
    pages_->setCurrentIndex(index);
}

int MushafIndexBody::currentTab() const { return pages_->currentIndex(); }

QCoro::Task<> MushafIndexBody::loadChapters() {
    auto* pages = platform::tryFind<MushafPageService>();
    if (!pages) co_return;
    // alive_ dies with the body, so this weak pointer tells after the wait whether the body still
    // exists. It must be taken before the coroutine suspends.
    const std::weak_ptr<bool> alive = alive_;
    try {
        auto loading = pages->chapters();
        co_await std::move(loading);
    } catch (const std::exception&) {
        co_return;  // the surahs tab stays empty; the juz tab works without it
    }
    // Has to come before any member is touched, as the body may have been destroyed during the
    // wait.
    if (alive.expired()) co_return;
    surahs_->reload();
}

// --- Sheet ------------------------------------------------------------------------------------

MushafIndexSheet::MushafIndexSheet(std::function<void(int)> onSelect, AppSheetPresentation presentation, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
    setLayoutDirection(Qt::RightToLeft);
    const bool bottom = presentation == AppSheetPresentation::bottom;
    MushafIndexBodyOptions o;
    o.grabber = bottom;
    o.onJump = [this](int page) { jump(page); };
    // With a select callback the sheet is only a picker, so it gets no menu button.
    if (!onSelect_) {
        o.leading = [this](const GlassPalette& spec) {
            return menuButton(spec, [this] {
                closeAppSheet(this);
                openMushafDrawerFromSheet();
            });
        };
    }
    if (!bottom) {
        o.trailing = [this](const GlassPalette& spec) {
            auto* b = new MushafPlainIconButton(spec, QStringLiteral("x"), kTitleIconBox, kCloseIcon, {},
                                                QString::fromUtf8("إغلاق"), [this] { closeAppSheet(this); });
            b->setObjectName(QStringLiteral("index.close"));
            return b;
        };
    }
    body_ = new MushafIndexBody(std::move(o));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (!bottom) {
        l->addWidget(body_);
        return;
    }
    // A bottom sheet opens at part of the height and follows drags between its bounds.
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    auto* sheet = new platform::DraggableSheet(body_, kInitialExtent, kMinExtent, kMaxExtent);
    // The extents are fractions of this height, with 800 used when there is no overlay. At 800 the
    // sheet opens at 0.68 * 800 = 544 and drags stay between 360 and 736.
    sheet->setAvailableHeight(root ? root->height() : 800);
    sheet->setFixedHeight(sheet->sizeHint().height());
    connect(sheet, &platform::DraggableSheet::extentChanged, this,
            [sheet] { sheet->setFixedHeight(sheet->sizeHint().height()); });
    // The sheet's surface follows, anchored to the bottom edge.
    sheet->followExtent(root);
    l->addWidget(sheet);
}

// Works from a local copy of the callback and touches no member after closeAppSheet(), so it holds
// even if closing destroys the sheet. A select callback replaces the reader's move.
void MushafIndexSheet::jump(int page) {
    // Every jump closes the sheet before it acts.
    const auto onSelect = onSelect_;
    closeAppSheet(this);
    if (onSelect) return onSelect(page);
    if (auto* reader = platform::tryFind<MushafController>())
        detach(reader->jumpTo(PageTarget{page}, {.source = MushafNavSource::user}));
}

QCoro::Task<> MushafIndexSheet::present(std::function<void(int)> onSelect) {
    if (auto* pages = platform::tryFind<MushafPageService>()) {
        try {
            auto loading = pages->chapters();
            co_await std::move(loading);
        } catch (const std::exception&) {
            // Opens anyway: the juz tab needs no list.
        }
    }
    // One value goes to both the options and the sheet, so the surface and the layout inside it
    // agree.
    const AppSheetPresentation presentation = mushafSheetPresentation();
    AppSheetOptions options = AppSheetOptions::selfDrawn(presentation);
    std::function<QWidget*()> build = [onSelect, presentation] { return new MushafIndexSheet(onSelect, presentation); };
    auto shown = showAppSheet(std::move(build), options);
    co_await std::move(shown);
}

// --- Panel ------------------------------------------------------------------------------------

MushafIndexPanel::MushafIndexPanel(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("mushaf.indexPanel"));
    MushafIndexBodyOptions o;
    o.docked = true;
    // Looks the reader up on each click instead of keeping a pointer; without a reader the click
    // does nothing.
    o.onJump = [](int page) {
        if (auto* reader = platform::tryFind<MushafController>())
            detach(reader->jumpTo(PageTarget{page}, {.source = MushafNavSource::user}));
    };
    o.leading = [](const GlassPalette& spec) { return menuButton(spec, [] { openMushafDrawerFromSheet(); }); };
    o.trailing = [onClose](const GlassPalette& spec) {
        auto* b = new MushafPlainIconButton(spec, QStringLiteral("panel-right-close"), kTitleIconBox, kTitleIcon, {},
                                            QString::fromUtf8("إخفاء الفهرس"), [onClose] {
                                                // The button is there even without a callback, and
                                                // then does nothing.
                                                if (onClose) onClose();
                                            });
        b->setObjectName(QStringLiteral("index.hide"));
        return b;
    };
    body_ = new MushafIndexBody(std::move(o));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(body_);
}

}  // namespace app
