// The three pages of the word-colouring sheet, each rebuilt from the configuration's maps.
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The page column.
constexpr int kRootsColoringTabsSideInset = 16;
constexpr int kTopInset = 4;
constexpr int kRootsColoringTabsSectionGap = 4;
constexpr int kRootsColoringTabsSectionTop = 14;
constexpr int kButtonTop = 6;
constexpr int kButtonGap = 10;
constexpr QMargins kRootsColoringTabsCardPadding{4, 2, 4, 2};

QString rootsColoringTabsText(const char* utf8) { return QString::fromUtf8(utf8); }

// These keys serve two purposes: they name the fixed rows and they separate custom buckets from
// common ones. They must match the keys in the configuration's maps character for character.
const QStringList& builtInKeys() {
    static const QStringList keys = {"1", "2", "3", "4", "5"};
    return keys;
}

// The index is zero-based and must lie in 0 to 4, as nothing checks it. It runs one behind the
// count, so index 2 is the title for key "3".
QString builtInTitle(int i) {
    static const char* const titles[5] = {"مرة واحدة", "مرتين", "ثلاث مرات", "أربع مرات", "خمس مرات"};
    return rootsColoringTabsText(titles[i]);
}

// The session binds its signed-in flag here.
bool signedIn() { return AuthState::isLoggedIn().peek(); }

// The column's own insets: cards keep room for their shadows inside the side inset.
QVBoxLayout* pageColumn(QWidget* content) {
    // Subtracting the shadow room puts the visible card edge, not its shadow, at the side inset.
    // With a shadow room of 6, for example, the margin is 10 and the card's edge lands at 16.
    auto* column = cardColumn(content,
                              {kRootsColoringTabsSideInset - MushafGlassCard::kShadowRoom.left(),
                               kTopInset,
                               kRootsColoringTabsSideInset - MushafGlassCard::kShadowRoom.right(),
                               int(mushafSheetBottomInset(content))}, 0);
    return column;
}

// The flag leaves out the gap above the first section, where the column's top inset already gives
// the space. The title sits in a box inset by the shadow room so that it lines up with the visible
// edge of the cards.
void addSection(QVBoxLayout* column, const GlassPalette& spec, const char* icon, const char* title, bool first) {
    if (!first) column->addSpacing(kRootsColoringTabsSectionTop);
    auto* t = new MushafSectionTitle(spec, QString::fromLatin1(icon), rootsColoringTabsText(title));
    auto* box = new QHBoxLayout;
    box->setContentsMargins(MushafGlassCard::kShadowRoom.left(), 0, MushafGlassCard::kShadowRoom.right(), 0);
    box->addWidget(t);
    column->addLayout(box);
    column->addSpacing(kRootsColoringTabsSectionGap);
}

// Equal stretch gives the buttons the same width, and a single button fills the row. The returned
// layout has no parent, so the caller has to add it to a column.
QLayout* insetButtons(const QList<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(MushafGlassCard::kShadowRoom.left(), kButtonTop, MushafGlassCard::kShadowRoom.right(), 0);
    row->setSpacing(kButtonGap);
    for (QWidget* b : buttons) row->addWidget(b, 1);
    return row;
}

// The texts and names of a page listing coloured keys.
struct ColoredList {
    // Icons and object names are read as Latin-1 and the other fields as UTF-8, so Arabic text
    // belongs only in the message, title and label. The struct holds bare pointers, which must
    // outlive the call that reads them.
    const char* emptyIcon;
    const char* emptyMessage;
    const char* sectionIcon;
    const char* sectionTitle;
    const char* addLabel;
    const char* addName;
};

// The titled card of the keys' rows with the add button under it; without a card (no keys yet),
// the empty view offering the same action.
QWidget* coloredListPage(const GlassPalette& spec, const ColoredList& list, QWidget* card, const std::function<void()>& add) {
    // The empty view is returned bare, without the page column, because setContent recognises it
    // by its type and places it without a scroll area.
    if (!card)
        return new EmptyTab(spec, QString::fromLatin1(list.emptyIcon), rootsColoringTabsText(list.emptyMessage),
                            rootsColoringTabsText(list.addLabel), add);
    auto* content = new QWidget;
    QVBoxLayout* column = pageColumn(content);
    addSection(column, spec, list.sectionIcon, list.sectionTitle, true);
    column->addWidget(card);
    auto* button = new GlassActionButton(spec, rootsColoringTabsText(list.addLabel), QStringLiteral("plus"), add);
    button->setObjectName(QString::fromLatin1(list.addName));
    // This adds to the top margin set by insetButtons, so the button stands 6 + 6 = 12 below the
    // card.
    column->addSpacing(kButtonTop);
    column->addLayout(insetButtons({button}));
    // The stretch takes up spare height, which keeps a short list at the top of the page.
    column->addStretch(1);
    return content;
}

}  // namespace

// --- Page -------------------------------------------------------------------------------------

ColoringTabPage::ColoringTabPage(GlassPalette spec, RootsColoringSheet* sheet, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), sheet_(sheet), config_(sheet->config()) {
    // Only the layout is made here. The content arrives with the first rebuild, so the accessors
    // below have to cope with a page that has neither a scroll area nor an empty view.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

// After each call exactly one of scroll_ and content_ is set: content_ for an empty view, scroll_
// for anything else. The accessors below rely on this to tell which kind of page is showing.
// Ownership of the new content passes to the page through its layout or scroll area.
void ColoringTabPage::setContent(QWidget* content) {
    // The offset has to be read before the old scroll area is dropped. Coming from the empty view
    // there is none, so it is 0.
    const int offset = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    if (scroll_) {
        layout_->removeWidget(scroll_);
        // Deferred deletion lets a handler of a row inside the old area return first, should the
        // rebuild have started from it. The old content goes too, as a scroll area owns its
        // widget.
        scroll_->deleteLater();
        scroll_ = nullptr;
    }
    if (auto* empty = qobject_cast<EmptyTab*>(content)) {
        // The empty view scrolls by itself.
        if (content_) content_->deleteLater();
        content_ = empty;
        layout_->addWidget(empty);
        return;
    }
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    // Ordinary content is reached through scroll_ only. Clearing this pointer makes emptyTab()
    // return null and stops the next call from deleting the old empty view again.
    content_ = nullptr;
    scroll_ = plainScrollArea();
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);
    layout_->addWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(offset);
}

QWidget* ColoringTabPage::cardOf(const GlassPalette& spec, const QList<QWidget*>& rows) {
    return new MushafGlassCard(spec, separatedColumn(rows), kRootsColoringTabsCardPadding);
}

QList<ColoringRow*> ColoringTabPage::rows() const {
    QList<ColoringRow*> out;
    // An empty view has no scroll area, so it reports no rows.
    QWidget* root = scroll_ ? scroll_->widget() : nullptr;
    if (!root) return out;
    // A row whose "leaving" property is true is passed over. A row without the property reads as
    // false and is counted.
    for (ColoringRow* r : root->findChildren<ColoringRow*>())
        if (!r->property("leaving").toBool()) out.append(r);
    return out;
}

// Titles are compared exactly; if two rows share one, the first in the order of rows() is
// returned.
ColoringRow* ColoringTabPage::rowTitled(const QString& title) const {
    for (ColoringRow* r : rows())
        if (r->title() == title) return r;
    return nullptr;
}

QList<GlassActionButton*> ColoringTabPage::actionButtons() const {
    // The empty view's button offers the same action as the add button of a filled page, so
    // callers need not tell the two apart.
    if (auto* empty = emptyTab()) return {empty->actionButton()};
    QWidget* root = scroll_ ? scroll_->widget() : nullptr;
    return root ? root->findChildren<GlassActionButton*>() : QList<GlassActionButton*>{};
}

// The cast of a null pointer is null, so this also covers a page that shows rows or has not been
// built yet.
EmptyTab* ColoringTabPage::emptyTab() const { return qobject_cast<EmptyTab*>(content_); }

// --- Occurrences ------------------------------------------------------------------------------

QString OccurrencesColoringTab::rangeLabel(const QString& key) {
    // The counted word agrees with the number it follows: the range's upper bound.
    const auto labelled = [](const QString& shown, const QString& last) {
        return shown + QLatin1Char(' ') + arabicWordAfterNumber(last.trimmed().toLongLong(), nouns::repetition());
    };
    if (key.contains(QLatin1Char('-'))) {
        // "12 - 15" splits into "12 " and " 15", which are trimmed and joined as "12-15", with 15
        // choosing the word. Parts after the second are ignored, and an upper part that is not a
        // number counts as 0.
        const QStringList parts = key.split(QLatin1Char('-'));
        return labelled(parts.value(0).trimmed() + QStringLiteral("-") + parts.value(1).trimmed(), parts.value(1));
    }
    return labelled(key, key);
}

// Reads the lower side just as the sheet's getRangeBounds does: "12 - 15" gives 12 and "7" gives
// 7. Here the value serves only to order the custom rows.
int OccurrencesColoringTab::rangeFrom(const QString& key) {
    const QString first = key.contains(QLatin1Char('-')) ? key.section(QLatin1Char('-'), 0, 0) : key;
    bool ok = false;
    const int n = first.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The five common rows are drawn even when the maps lack their keys. Custom rows follow in
// ascending order, and the add buttons come last, as long as there is room for another bucket.
void OccurrencesColoringTab::rebuild() {
    if (!config_) return;
    const GlassPalette& spec = this->spec();
    const auto& flags = config_->occurrenceEnabled();
    const auto& colors = config_->occurrenceColors();
    // The helper captures by reference because it is used only during this call, while the row's
    // callbacks copy the sheet pointer and key because they run later. A key without a flag shows
    // as off, and one without a colour as fully transparent. Rows that cannot be removed get an
    // empty function in place of the remove action.
    auto rowFor = [&](const QString& key, const QString& title, bool removable) {
        const bool* on = coloringValue(flags, key);
        const QColor* c = coloringValue(colors, key);
        RootsColoringSheet* sheet = sheet_;
        auto* row = new ColoringRow(spec, title, on && *on, c ? *c : QColor::fromRgba(0),
                                    [sheet, key] { sheet->toggleOccurrence(key); },
                                    [sheet, key] { sheet->showOccurrenceColorPicker(key); },
                                    removable ? std::function<void()>([sheet, key] { sheet->removeOccurrence(key); })
                                              : std::function<void()>());
        row->setObjectName(QStringLiteral("coloring.occurrence:") + key);
        return static_cast<QWidget*>(row);
    };
    auto* content = new QWidget;
    QVBoxLayout* column = pageColumn(content);
    addSection(column, spec, "repeat", "تكرارات شائعة", true);
    QList<QWidget*> common;
    for (int i = 0; i < 5; ++i) common.append(rowFor(builtInKeys()[i], builtInTitle(i), false));
    column->addWidget(cardOf(spec, common));

    // Every key outside the built-in five counts as custom, enabled or not, so a bucket that is
    // switched off stays listed.
    QStringList custom;
    for (const auto& [k, on] : flags)
        if (!builtInKeys().contains(k)) custom.append(k);
    // Buckets with the same lower bound, such as "7" and "7 - 9", keep their map order because the
    // sort is stable. Keys that do not read as a number sort as 0.
    std::stable_sort(custom.begin(), custom.end(),
                     [](const QString& a, const QString& b) { return rangeFrom(a) < rangeFrom(b); });
    if (!custom.isEmpty()) {
        addSection(column, spec, "list", "تكرارات مخصصة", false);
        QList<QWidget*> rows;
        for (const QString& k : custom) rows.append(rowFor(k, rangeLabel(k), true));
        column->addWidget(cardOf(spec, rows));
    }
    // The limit counts every entry in the map, built-in and disabled ones included. With the five
    // common keys and four custom ones there are 9 and the buttons show; a fifth custom one makes
    // 10 and they go.
    if (int(flags.size()) < kMaxBuckets) {
        RootsColoringSheet* sheet = sheet_;
        // Wraps one of the sheet's dialog openers in a sign-in check. The check runs on each press
        // rather than during the rebuild, so signing in while the page is showing takes effect
        // without redrawing it.
        auto guarded = [sheet](void (RootsColoringSheet::*open)()) {
            return [sheet, open] {
                if (!signedIn()) return showAuthRequiredDialog(rootsColoringTabsText("يجب تسجيل الدخول لإضافة تكرارات مخصصة"));
                (sheet->*open)();
            };
        };
        auto* one = new GlassActionButton(spec, rootsColoringTabsText("أضف تكرار"), QStringLiteral("plus"),
                                          guarded(&RootsColoringSheet::showAddSingleNumberDialog));
        auto* range = new GlassActionButton(spec, rootsColoringTabsText("أضف مجال"), QStringLiteral("move-horizontal"),
                                            guarded(&RootsColoringSheet::showAddRangeDialog));
        one->setObjectName(QStringLiteral("coloring.addNumber"));
        range->setObjectName(QStringLiteral("coloring.addRange"));
        column->addSpacing(kRootsColoringTabsSectionTop);
        column->addLayout(insetButtons({one, range}));
    }
    column->addStretch(1);
    setContent(content);
}

// --- Roots ------------------------------------------------------------------------------------

void RootsColoringTab::rebuild() {
    if (!config_) return;
    const GlassPalette& spec = this->spec();
    RootsColoringSheet* sheet = sheet_;
    QList<QWidget*> rows;
    for (const auto& [root, color] : config_->rootColors()) {
        // A root without a stored flag counts as enabled, the opposite of the occurrence page,
        // where a missing flag means off.
        const bool* on = coloringValue(config_->rootEnabled(), root);
        // The callbacks need copies, since the loop's names refer to map entries that may change
        // or vanish before the row is used.
        const QString r = root;
        const QColor c = color;
        auto* row = new ColoringRow(spec, r, on ? *on : true, c, [sheet, r] { sheet->toggleRoot(r); },
                                    [sheet, r, c] { sheet->showRootColorPicker(r, c); }, [sheet, r] { sheet->removeRoot(r); });
        row->setObjectName(QStringLiteral("coloring.root:") + r);
        rows.append(row);
    }
    const ColoredList list{"list", "اختر الجذور التي ترغب في تمييزها في القرآن، واختر لوناً لكل منها", "paintbrush",
                           "الجذور الملوَّنة", "أضف جذر", "coloring.addRoot"};
    // With no rows a null card is passed, which makes coloredListPage return the empty view; both
    // forms open the same root picker.
    setContent(coloredListPage(spec, list, rows.isEmpty() ? nullptr : cardOf(spec, rows), [sheet] { sheet->openRootPicker(); }));
}

// --- Groups -----------------------------------------------------------------------------------

void GroupsColoringTab::rebuild() {
    if (!config_) return;
    const GlassPalette& spec = this->spec();
    RootsColoringSheet* sheet = sheet_;
    QList<QWidget*> rows;
    for (const auto& [key, color] : config_->groupColors()) {
        const bool* on = coloringValue(config_->groupEnabled(), key);
        // The name is only for display, and the key stands in when none is stored. The callbacks
        // and the object name use the key, so groups with equal names stay distinct.
        const QString* name = coloringValue(config_->groupNames(), key);
        const QString k = key;
        // The row's colour is fixed at this rebuild, so the picker opens with the colour shown on
        // the row.
        const QColor c = color;
        auto* row = new ColoringRow(spec, name ? *name : k, on ? *on : true, c, [sheet, k] { sheet->toggleGroup(k); },
                                    [sheet, k, c] { sheet->showGroupColorPicker(k, c); }, [sheet, k] { sheet->removeGroup(k); });
        row->setObjectName(QStringLiteral("coloring.group:") + k);
        rows.append(row);
    }
    const ColoredList list{"grid-2x2-plus", "اختر مجموعات الجذور التي ترغب بتمييزها في القرآن، واختر لوناً لكل منها", "folder",
                           "المجموعات الملوَّنة", "أضف مجموعة", "coloring.addGroup"};
    setContent(coloredListPage(spec, list, rows.isEmpty() ? nullptr : cardOf(spec, rows), [sheet] { sheet->openGroupPicker(); }));
}

}  // namespace app
