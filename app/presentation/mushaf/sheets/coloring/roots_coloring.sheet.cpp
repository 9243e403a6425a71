/*
 * Builds the frame of the word-colouring sheet and turns the actions of its rows, buttons and
 * dialogs into configuration calls. An edit usually sets the changed flag and starts a detached
 * call; no page is touched directly, because a new configuration version makes rebuildTabs redraw
 * all three. Waiting for a picker happens in coroutines that hold a weak token of the sheet and
 * stop once it has expired. Number entries pass through parsing, duplicate and overlap checks
 * before they are stored. On closing, the flag becomes the sheet's result, which decides whether
 * openRootsColoringSheet forces a reload.
 */
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/services/app_review_prompt.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_pickers.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/page_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The frame.
constexpr int kRootsColoringGrabberTop = 10;
constexpr int kRootsColoringTitleTop = 14;
constexpr int kRootsColoringSideInset = 16;
constexpr int kSegmentsTop = 14;
constexpr int kSegmentsInset = 20;
constexpr int kPagesTop = 10;
constexpr int kPageAnimationMs = 280;
constexpr int kCloseIcon = 16;
// The colour a bucket without one opens the colour picker with.
constexpr QRgb kNoColorRed = 0xFFF44336;

using platform::detach;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
void say(const char* utf8) { GetSnackbars::shortSnackbar(text(utf8)); }

// toInt also fails on overflow, so "abc", "0", "-3" and "99999999999" all give nullopt, while "12"
// gives 12.
std::optional<int> positiveInt(const QString& s) {
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

}  // namespace

// --- Sheet ------------------------------------------------------------------------------------

RootsColoringSheet::RootsColoringSheet(std::optional<int> initialTab, bool asBottomSheet, QWidget* parent)
    : QWidget(parent) {
    // Qt passes the direction on to child widgets, so the rows and layouts inside mirror as well.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("rootsColoringSheet"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Must come before the pages are created, since each page copies this pointer in its
    // constructor. It may be null, which is why the actions below test it first.
    config_ = platform::tryFind<MushafColorConfigService>();
    // A tab outside the three pages is pulled to the nearest one: 7 opens page 2, -1 opens page 0,
    // and no tab opens page 0.
    tabIndex_ = std::clamp(initialTab.value_or(0), 0, 2);
    // The group maps are read again each time the sheet opens.
    if (config_) detach(config_->reloadIndexGroupsFromStorage());

    const GlassPalette spec = mushafGlass(this);
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, {0, 0, 0, 0}, 0);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(kRootsColoringSideInset, 0, kRootsColoringSideInset, 0);
    head->setSpacing(0);
    if (asBottomSheet) {
        head->addSpacing(kRootsColoringGrabberTop);
        head->addWidget(new MushafGrabber(spec));
    }
    head->addSpacing(kRootsColoringTitleTop);
    close_ = new GlassIconButton(spec, QStringLiteral("x"), [this] { closeWithResult(); }, text("إغلاق"), kCloseIcon);
    close_->setObjectName(QStringLiteral("coloring.close"));
    head->addWidget(new MushafSheetTitle(spec, text("تلوين الكلمات"), nullptr, close_));
    column->addLayout(head);
    column->addSpacing(kSegmentsTop);
    segments_ = new MushafSegmented(spec, {{0, text("حسب التكرار")}, {1, text("حسب الجذر")}, {2, text("حسب المجموعات")}},
                                    tabIndex_, [this](const QVariant& v) { selectTab(v.toInt()); });
    segments_->setObjectName(QStringLiteral("coloring.segments"));
    auto* segBox = new QHBoxLayout;
    segBox->setContentsMargins(kSegmentsInset, 0, kSegmentsInset, 0);
    segBox->addWidget(segments_);
    column->addLayout(segBox);
    column->addSpacing(kPagesTop);
    pages_ = new platform::PageView;
    pages_->setObjectName(QStringLiteral("coloring.pages"));
    // The setting is read once here, so a change made while the sheet is open leaves its page
    // animation as it was.
    pages_->setAnimationMs(AppTheme::instance().reduceMotion.peek() ? 0 : kPageAnimationMs);
    // The second argument is the sheet the pages call back into, not their Qt parent, which is
    // left at its null default.
    occurrences_ = new OccurrencesColoringTab(spec, this);
    roots_ = new RootsColoringTab(spec, this);
    groups_ = new GroupsColoringTab(spec, this);
    occurrences_->setObjectName(QStringLiteral("coloring.occurrences"));
    roots_->setObjectName(QStringLiteral("coloring.roots"));
    groups_->setObjectName(QStringLiteral("coloring.groups"));
    // The order fixes the page indexes. It must match the segment values 0, 1 and 2 above, because
    // both sides exchange bare integers.
    pages_->addPage(occurrences_);
    pages_->addPage(roots_);
    pages_->addPage(groups_);
    pages_->jumpToPage(tabIndex_);
    // A swipe moves the selected segment too.
    connect(pages_, &platform::PageView::pageChanged, this, [this](int page) {
        // selectTab stores its target before it animates, so the report for that page ends here
        // and only a move to another page updates the segments.
        if (page == tabIndex_) return;
        tabIndex_ = page;
        segments_->setSelected(page);
    });
    column->addWidget(pages_, 1);
    shell_ = new MushafSheetShell(spec, inner, MushafSheetShell::sheetCorners(asBottomSheet), true, this);
    // The pages have only an empty layout until this first call. Without a configuration each
    // rebuild returns at once and they stay blank.
    rebuildTabs();
    // Every edit shows once the configuration has reloaded.
    if (config_) platform::ever(config_->configVersion, this, [this] { rebuildTabs(); });
}

RootsColoringSheet::~RootsColoringSheet() = default;

// All three pages are rebuilt whichever map changed, so a hidden page is already current when it
// is swiped in. The counter includes the constructor's own call.
void RootsColoringSheet::rebuildTabs() {
    ++rebuilds_;
    occurrences_->rebuild();
    roots_->rebuild();
    groups_->rebuild();
}

// The index is stored before the animation starts; otherwise the pageChanged handler would treat
// arrival at the target as a swipe.
void RootsColoringSheet::selectTab(int index) {
    index = std::clamp(index, 0, 2);
    tabIndex_ = index;
    segments_->setSelected(index);
    pages_->animateToPage(index);
}

void RootsColoringSheet::closeWithResult() { closeAppSheet(this, changed_); }

// The width plays no part: the height is a share of the overlay's height, so an overlay 800 high
// gives 680. Without a navigator or an overlay it falls back to 640.
int RootsColoringSheet::heightForWidth(int) const {
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    return root ? int(root->height() * kMaxHeightShare) : 640;
}

void RootsColoringSheet::resizeEvent(QResizeEvent*) { shell_->setGeometry(rect()); }

// Both arguments are taken by value because the coroutine outlives the call that started it. A
// cancelled picker leaves everything unchanged.
QCoro::Task<> RootsColoringSheet::runColorPicker(QColor current, std::function<void(QColor)> apply) {
    // alive_ is owned by the sheet alone, so this weak copy expires exactly when the sheet is
    // destroyed.
    const std::weak_ptr<bool> alive = alive_;
    auto picking = showGlobalColorPickerBottomSheet(current, text("اختر اللون"));
    const std::optional<QColor> picked = co_await std::move(picking);
    // apply captures a raw pointer to the sheet, so it must not run once the token has expired.
    if (!picked || alive.expired()) co_return;
    apply(*picked);
}

// --- Roots ------------------------------------------------------------------------------------

void RootsColoringSheet::openRootPicker() { detach(runRootPicker()); }

QCoro::Task<> RootsColoringSheet::runRootPicker() {
    const std::weak_ptr<bool> alive = alive_;
    auto picking = RootPickerSheet::show();
    const std::optional<QString> root = co_await std::move(picking);
    // The token is tested before any member is used, since the sheet may have been destroyed while
    // the picker was open.
    if (!root || alive.expired()) co_return;
    addPickedRoot(*root);
}

void RootsColoringSheet::addPickedRoot(const QString& root) {
    if (root.isEmpty() || !config_) return;
    const auto& palette = MushafColorConfigService::coloringPalette();
    // The number of coloured roots picks the next palette entry and wraps at the end: with 10
    // roots and a palette of 8, the index is 2. The palette must not be empty, or the remainder
    // would divide by zero.
    const QColor color = QColor::fromRgba(palette[config_->rootColors().size() % palette.size()]);
    markChanged();
    detach(config_->setRootColor(root, color));
}

void RootsColoringSheet::showRootColorPicker(const QString& root, const QColor& current) {
    // The root is copied into the callback because the row that asked may be replaced by a rebuild
    // while the picker is open.
    detach(runColorPicker(current, [this, root](QColor c) {
        if (!config_) return;
        markChanged();
        detach(config_->setRootColor(root, c));
    }));
}

// Roots have no ranges that could collide, so unlike toggleOccurrence this needs no overlap check.
void RootsColoringSheet::toggleRoot(const QString& root) {
    if (!config_) return;
    markChanged();
    detach(config_->toggleRootEnabled(root));
}

// The row is not taken away here; it goes when the next configuration version rebuilds the pages.
void RootsColoringSheet::removeRoot(const QString& root) {
    if (!config_) return;
    markChanged();
    detach(config_->removeRootColor(root));
}

// --- Groups -----------------------------------------------------------------------------------

void RootsColoringSheet::openGroupPicker() { detach(runGroupPicker()); }

QCoro::Task<> RootsColoringSheet::runGroupPicker() {
    const std::weak_ptr<bool> alive = alive_;
    auto picking = GroupPickerSheet::show();
    const std::optional<bool> added = co_await std::move(picking);
    // This has to precede markChanged, which writes to the sheet. A picker closed without a result
    // counts as nothing added.
    if (alive.expired()) co_return;
    // The picker stored the group itself.
    if (added.value_or(false)) markChanged();
}

void RootsColoringSheet::showGroupColorPicker(const QString& key, const QColor& current) {
    detach(runColorPicker(current, [this, key](QColor c) {
        if (!config_) return;
        markChanged();
        detach(config_->updateIndexGroupColor(key, c));
    }));
}

void RootsColoringSheet::toggleGroup(const QString& key) {
    if (!config_) return;
    markChanged();
    detach(config_->toggleIndexGroupEnabled(key));
}

void RootsColoringSheet::removeGroup(const QString& key) {
    if (!config_) return;
    markChanged();
    detach(config_->removeIndexGroupColor(key));
}

// --- Occurrences ------------------------------------------------------------------------------

std::pair<int, int> RootsColoringSheet::getRangeBounds(const QString& key) {
    // Trimming matters because range keys are written with spaces: "12 - 15" splits into "12 " and
    // " 15".
    auto read = [](const QString& s) {
        bool ok = false;
        const int n = s.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    const int hyphen = int(key.indexOf(QLatin1Char('-')));
    // The section call cuts the right side at a further hyphen, so "1-2-3" reads as 1 and 2. A
    // leading hyphen leaves an empty left side, so "-3" reads as 0 and 3.
    if (hyphen >= 0) return {read(key.left(hyphen)), read(key.mid(hyphen + 1).section(QLatin1Char('-'), 0, 0))};
    const int n = read(key);
    return {n, n};
}

QStringList RootsColoringSheet::findOverlappingEntries(const QString& key, std::optional<int> from,
                                                       std::optional<int> to, const QString& excluded) const {
    QStringList out;
    if (!config_) return out;
    int lo = 0, hi = 0;
    // The key supplies the bounds when either is missing, and a given bound then replaces its
    // side: key "3 - 8" with from 5 is checked as 5 to 8.
    if (!from || !to) std::tie(lo, hi) = getRangeBounds(key);
    if (from) lo = *from;
    if (to) hi = *to;
    for (const auto& [k, on] : config_->occurrenceEnabled()) {
        // Disabled entries do not conflict, so overlapping buckets may be listed together as long
        // as they are not both on.
        if (!on || k == excluded) continue;
        const auto [a, b] = getRangeBounds(k);
        // Both ends are inclusive: 12 to 15 meets 15 to 20 because they share 15, but not 16 to
        // 20.
        if (b >= lo && hi >= a) out.append(k);
    }
    return out;
}

void RootsColoringSheet::toggleOccurrence(const QString& key) {
    if (!config_) return;
    const bool* on = coloringValue(config_->occurrenceEnabled(), key);
    const bool current = on ? *on : false;
    // Only switching on is checked; switching off cannot create an overlap. With "3" enabled, "2 -
    // 4" is refused here.
    if (!current && !findOverlappingEntries(key, std::nullopt, std::nullopt, key).isEmpty()) {
        say("هذا التكرار يتداخل مع التكرارات المفعّلة الأخرى");
        return;
    }
    markChanged();
    detach(config_->toggleColorOccurences(key));
}

void RootsColoringSheet::removeOccurrence(const QString& key) {
    if (!config_) return;
    markChanged();
    detach(config_->removeCustomOccurrence(key));
}

void RootsColoringSheet::showOccurrenceColorPicker(const QString& key) {
    if (!config_) return;
    const QColor* stored = coloringValue(config_->occurrenceColors(), key);
    // The stored colour is copied out of the map now, so the picker does not depend on the entry
    // while it waits.
    detach(runColorPicker(stored ? *stored : QColor::fromRgba(kNoColorRed), [this, key](QColor c) {
        if (!config_) return;
        markChanged();
        detach(config_->updateOccurrenceColor(key, c));
    }));
}

bool RootsColoringSheet::submitSingleNumber(const QString& entered) {
    if (!config_) return false;
    const QString t = entered.trimmed();
    // Blank input is refused without a message, unlike the cases below.
    if (t.isEmpty()) return false;
    const std::optional<int> n = positiveInt(t);
    if (!n) {
        say("يرجى إدخال رقم صحيح");
        return false;
    }
    // The key is rebuilt from the parsed number, so "7" and "007" lead to the same entry and the
    // duplicate check catches both.
    const QString key = QString::number(*n);
    const bool* on = coloringValue(config_->occurrenceEnabled(), key);
    // An enabled number from 1 to 5 gets its own message; a disabled one falls through to the
    // general duplicate check below.
    if (*n >= 1 && *n <= 5 && on && *on) {
        say("هذا الرقم موجود بالفعل في القائمة الافتراضية");
        return false;
    }
    if (on) {
        say("هذا الرقم موجود بالفعل");
        return false;
    }
    // This catches a number that has no entry of its own but lies inside an enabled range, such as
    // 8 when "7 - 9" is on.
    if (!findOverlappingEntries(key, *n, *n, key).isEmpty()) {
        say("هذا الرقم يتداخل مع التكرارات المفعّلة الأخرى");
        return false;
    }
    markChanged();
    detach(config_->addCustomOccurrence(key, *n));
    return true;
}

bool RootsColoringSheet::submitRange(const QString& fromText, const QString& toText) {
    if (!config_) return false;
    const QString f = fromText.trimmed(), t = toText.trimmed();
    if (f.isEmpty() || t.isEmpty()) {
        say("يرجى ملء جميع الحقول");
        return false;
    }
    const std::optional<int> from = positiveInt(f), to = positiveInt(t);
    if (!from || !to) {
        say("يرجى إدخال أرقام صحيحة");
        return false;
    }
    // Equal bounds pass: 7 and 7 make the key "7 - 7", which is distinct from "7", so only the
    // overlap check relates the two.
    if (*to < *from) {
        say("الرقم \"من\" يجب أن يكون أقل من أو يساوي \"إلى\"");
        return false;
    }
    // The spacing is part of the key's identity, since lookups compare whole strings. Stored
    // ranges would no longer be recognised as duplicates if it changed.
    const QString key = QString::number(*from) + QStringLiteral(" - ") + QString::number(*to);
    // Walks only the part of the range within 1 to 5: 4 to 9 tests 4 and 5, while 12 to 15 tests
    // nothing. The general overlap check covers the same entries; this one comes first to give the
    // more specific message.
    for (int i = std::max(1, *from); i <= std::min(5, *to); ++i) {
        const bool* on = coloringValue(config_->occurrenceEnabled(), QString::number(i));
        if (on && *on) {
            say("هذا النطاق يتداخل مع التكرارات المفعّلة في القائمة الافتراضية");
            return false;
        }
    }
    if (coloringValue(config_->occurrenceEnabled(), key)) {
        say("هذا النطاق موجود بالفعل");
        return false;
    }
    if (!findOverlappingEntries(key, *from, *to, key).isEmpty()) {
        say("هذا النطاق يتداخل مع التكرارات المفعّلة الأخرى");
        return false;
    }
    markChanged();
    // A range passes its lower bound as the number, so "12 - 15" is added with 12.
    detach(config_->addCustomOccurrence(key, *from));
    return true;
}

void RootsColoringSheet::showAddSingleNumberDialog() {
    // The guarded pointer turns null if the sheet goes first; the confirm callback then returns
    // false without calling into it.
    QPointer<RootsColoringSheet> self(this);
    detach(NumberEntryDialog::show(text("إضافة رقم واحد"), {text("الرقم")}, text("إضافة"),
                                   [self](const QStringList& texts) { return self && self->submitSingleNumber(texts.value(0)); }));
}

void RootsColoringSheet::showAddRangeDialog() {
    QPointer<RootsColoringSheet> self(this);
    detach(NumberEntryDialog::show(text("إضافة مجال"), {text("من"), text("إلى")}, text("إضافة"),
                                   [self](const QStringList& texts) {
                                       // The texts follow the order of the labels above, lower
                                       // bound first; value() gives an empty string for a missing
                                       // one.
                                       return self && self->submitRange(texts.value(0), texts.value(1));
                                   }));
}

// --- Opening ----------------------------------------------------------------------------------

QCoro::Task<bool> RootsColoringSheet::show(std::optional<int> initialTab) {
    const AppSheetPresentation presentation = mushafSheetPresentation();
    AppSheetOptions options = AppSheetOptions::selfDrawn(presentation);
    options.dialogMaxWidth = kWidth;
    const bool bottom = presentation == AppSheetPresentation::bottom;
    std::function<QWidget*()> build = [initialTab, bottom] { return new RootsColoringSheet(initialTab, bottom); };
    auto shown = showAppSheet(std::move(build), options);
    const QVariant result = co_await std::move(shown);
    // A sheet dismissed without a result yields an invalid variant, which is read as no change.
    co_return result.isValid() && result.toBool();
}

QCoro::Task<> openRootsColoringSheet(std::optional<int> initialTab) {
    auto shown = RootsColoringSheet::show(initialTab);
    const bool changed = co_await std::move(shown);
    if (!changed) co_return;
    if (auto* config = platform::tryFind<MushafColorConfigService>()) {
        auto reload = config->bumpColorConfig();
        // The reload is awaited, so the review request comes only after it has finished. That
        // request is made even when no configuration service is registered.
        co_await std::move(reload);
    }
    AppReviewPromptService::instance().maybeRequestReviewSoon();
}

}  // namespace app
