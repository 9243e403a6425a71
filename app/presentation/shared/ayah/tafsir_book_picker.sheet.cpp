/*
 * Turns a flat list of tafsir entries into a bottom sheet from which one book is picked. The
 * entries are reduced to one per book id, grouped by type and category, and narrowed by the type
 * filter; the first group left becomes a scrolling list of tiles, or a short text is shown when
 * none is left. Taps travel back through the callbacks in the picker arguments, and these close
 * the sheet through a shared weak pointer. Starring goes through the favourites service instead
 * and rebuilds the list in place, so the tiles are short-lived and must not be held across a
 * toggle.
 */
#include "app/presentation/shared/ayah/tafsir_book_picker.sheet.h"

#include "app/data/models/tafsir/tafsir_books_catalog.model.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/scrolling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace app {


namespace {

// Doubles as the group key for entries with a blank type, so a type filter with this exact text
// selects them.
const char* const kUnknownType = "__unknown_type__";
const char* const kNoCategory = "بدون تصنيف";
const char* const kNoBooks = "لا توجد كتب تفسير متاحة حالياً.";
const char* const kNoSciencesBooks = "لا توجد كتب علوم القرآن متاحة حالياً.";
const char* const kFavorites = "المفضلة";
const char* const kOfflineSubtitle = "غير متاح دون اتصال — نزّله لقراءته دون إنترنت";
const char* const kManageDownloads = "إدارة التنزيلات";
constexpr int kSectionGap = 14;
constexpr int kTileGap = 8;
constexpr int kSidePadding = 16;

// The entry's own id wins over the id of its nested book; with neither, the result is empty and
// distinctTafsirBooks drops the entry.
std::optional<qint64> bookIdOf(const TafsirModel& e) {
    if (e.bookId) return e.bookId;
    if (e.book) return e.book->id;
    return std::nullopt;
}

// Trimming makes " tafsir " and "tafsir" one type; a missing book, a missing type and a type of
// spaces alone all fall under the unknown key.
QString typeKeyOf(const TafsirModel& e) {
    const QString t = e.book ? e.book->type.value_or(QString()).trimmed() : QString();
    return t.isEmpty() ? QString::fromLatin1(kUnknownType) : t;
}

// An entry without a book, without a category or with a category lacking an id gives an empty key,
// so within one type all of these share a single group.
std::optional<qint64> categoryKeyOf(const TafsirModel& e) {
    return e.book && e.book->category ? e.book->category->id : std::nullopt;
}

QStringList readFavorites() {
    try {
        return SourceFavoritesService::app().getFavorites(SourceFavoriteKind::tafsir);
    } catch (const std::exception&) {
        return {};  // an unreadable stored list counts as none
    }
}

// Two lines of wrapped text at most, the second ending with an ellipsis when cut.
QList<QTextLine> layoutLines(QTextLayout& layout, double width, int maxLines) {
    // The returned lines refer to the layout passed in, so it must outlive them. Each line is
    // placed below the one before, starting at y = 0, and text beyond maxLines is simply not laid
    // out; paintEvent finds that out by comparing lengths.
    QList<QTextLine> lines;
    layout.beginLayout();
    double y = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines << line;
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// The slug is the book's name. It is the identity used for favourites, for the selected book and
// for the value given to onPick, so it must not be swapped for the display title.
QString tafsirEntrySlug(const TafsirModel& e) { return e.book ? e.book->name.value_or(QString()) : QString(); }

// The Arabic name comes first and the slug is the fallback. Tiles show this text, and the entries
// of a category are sorted by it.
QString tafsirEntryTitle(const TafsirModel& e) {
    if (!e.book) return {};
    if (e.book->arabicName) return *e.book->arabicName;
    return e.book->name.value_or(QString());
}

// For entries with ids 5, none, 5, 7 the first and the last are kept: the second has no id to
// compare and the third repeats 5.
QList<TafsirModel> distinctTafsirBooks(const QList<TafsirModel>& entries) {
    QList<TafsirModel> out;
    QSet<qint64> seen;
    for (const TafsirModel& e : entries) {
        const auto id = bookIdOf(e);
        if (!id || seen.contains(*id)) continue;
        seen.insert(*id);
        out << e;
    }
    return out;
}

// Builders are searched one by one instead of through a map, so types and categories stay in
// first-seen order. The stable sorts at the end then leave equal labels, orders and titles in that
// order.
QList<TafsirBookTypeGroup> groupTafsirBooksByType(const QList<TafsirModel>& entries) {
    // The key lives beside the group because the public struct has only a label, and two
    // categories with different ids may carry the same label without being merged.
    struct CategoryBuilder {
        std::optional<qint64> key;
        TafsirBookCategoryGroup group;
    };
    struct TypeBuilder {
        QString key, label;
        QList<CategoryBuilder> categories;
    };
    QList<TypeBuilder> types;
    for (const TafsirModel& e : entries) {
        if (tafsirEntrySlug(e).isEmpty()) continue;
        const QString key = typeKeyOf(e);
        auto type = std::find_if(types.begin(), types.end(), [&](const TypeBuilder& t) { return t.key == key; });
        if (type == types.end()) {
            // The label function receives an empty optional for a blank type rather than the
            // internal key, which is not meant for display.
            const QString trimmed = e.book ? e.book->type.value_or(QString()).trimmed() : QString();
            types.append(TypeBuilder{key, tafsirBookTypeDisplayLabel(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)), {}});
            // Appending can move the list's storage, so the iterator is taken anew here; the one
            // from the search must not be used after it.
            type = types.end() - 1;
        }
        const auto categoryKey = categoryKeyOf(e);
        auto category = std::find_if(type->categories.begin(), type->categories.end(),
                                     [&](const CategoryBuilder& c) { return c.key == categoryKey; });
        if (category == type->categories.end()) {
            // The first entry filed names the group and gives its order.
            const auto& c = e.book ? e.book->category : std::nullopt;
            TafsirBookCategoryGroup g;
            g.label = c && c->name ? *c->name : QString::fromUtf8(kNoCategory);
            // A category without an order gets 1000000000 and so lands behind the ordinary ones:
            // orders 3, none, 1 come out as 1, 3, none.
            g.sortOrder = c && c->sortOrder ? *c->sortOrder : kTafsirCategoryNoOrder;
            type->categories.append(CategoryBuilder{categoryKey, g});
            category = type->categories.end() - 1;
        }
        category->group.entries << e;
    }
    QList<TafsirBookTypeGroup> out;
    for (TypeBuilder& t : types) {
        TafsirBookTypeGroup group{t.key, t.label, {}};
        for (CategoryBuilder& c : t.categories) {
            // QString's less-than compares character codes, not the rules of a language, so the
            // titles follow code order.
            std::stable_sort(c.group.entries.begin(), c.group.entries.end(), [](const TafsirModel& a, const TafsirModel& b) {
                return tafsirEntryTitle(a) < tafsirEntryTitle(b);
            });
            group.categories << c.group;
        }
        std::stable_sort(group.categories.begin(), group.categories.end(),
                         [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
        out << group;
    }
    // This order also decides what the sheet shows without a type filter, since it takes the first
    // group.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
    return out;
}

// --- Tile -------------------------------------------------------------------------------------

TafsirBookTile::TafsirBookTile(GlassPalette spec, QString title, bool selected, bool favorite,
                               std::function<void()> onFavorite, bool enabled, std::optional<QString> subtitle,
                               std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), {}, parent), title_(std::move(title)), selected_(selected), favorite_(favorite),
      enabled_(enabled), subtitle_(std::move(subtitle)), onFavorite_(std::move(onFavorite)), onTap_(std::move(onTap)) {
    // Both tap callbacks stay in this class, because the mouse handler below has to choose between
    // the star and the rest of the row.
    setObjectName(QStringLiteral("tafsirBookTile"));
    setAccessibleName(title_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The title may take one line or two depending on the width, so the layout has to ask
    // heightForWidth instead of relying on a fixed hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (!enabled_) setCursor(Qt::ArrowCursor);
}

// Gives only the left edge and width for text; callers work out the vertical place, hence the
// height of 0. At width 300, left to right, a plain tile reserves 20 + 8 = 28 at the end and the
// text runs from 14 to 262; a selected, enabled one reserves 24 more and stops at 238. The floor
// of 10 keeps the width positive on very narrow tiles.
QRectF TafsirBookTile::textRect(double w) const {
    const double end = kStar + kGap + (selected_ && enabled_ ? kCheck + kGap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = rtl ? kPadding.left() + end : kPadding.left();
    const double right = rtl ? w - kPadding.right() : w - kPadding.right() - end;
    return {left, double(kPadding.top()), std::max(10.0, right - left), 0};
}

int TafsirBookTile::heightForWidth(int w) const {
    QTextLayout layout(title_, glass_paint::fontOf(spec().rowTitleStyle()));
    double h = 0;
    for (const QTextLine& l : layoutLines(layout, textRect(w).width(), 2)) h += l.height();
    if (subtitle_) h += 2 + glass_paint::lineHeight(spec().subtitleStyle());
    return int(std::ceil(std::max<double>(h, kStar))) + kPadding.top() + kPadding.bottom();
}

QSize TafsirBookTile::sizeHint() const { return {300, heightForWidth(300)}; }

// The star sits at the trailing edge, so it changes sides with the layout direction. Painting and
// hit testing both use this rectangle and therefore stay in step.
QRectF TafsirBookTile::starRect() const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x = rtl ? kPadding.left() : width() - kPadding.right() - kStar;
    return {x, (height() - kStar) / 2.0, double(kStar), double(kStar)};
}

// Disabled is tested first, so a chosen book that cannot be opened looks dimmed rather than
// accented.
QColor TafsirBookTile::titleColor() const {
    if (!enabled_) return withAlpha(spec().mutedText, kDimTitleAlpha);
    return selected_ ? spec().accent : spec().text;
}

void TafsirBookTile::tapStar() {
    if (enabled_ && onFavorite_) onFavorite_();
}

// One handler serves two targets. A release outside the tile does nothing, and a disabled tile
// ignores the star as well as the row.
void TafsirBookTile::mouseReleaseEvent(QMouseEvent* e) {
    MushafGlassButton::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !enabled_ || !rect().contains(e->position().toPoint())) return;
    // The margin of 6 on each side turns the 20 by 20 star into a 32 by 32 target. The return
    // keeps a star tap from also picking the book.
    if (starRect().adjusted(-6, -6, 6, 6).contains(e->position())) {
        tapStar();
        return;
    }
    if (onTap_) onTap_();
}

void TafsirBookTile::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 0.7 is half of the thickest border, 1.4, so that the stroke centred on this
    // path stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    const QPainterPath shape = glass_paint::roundedPath(r, kRadius);
    if (enabled_ && selected_) {
        p.fillPath(shape, withAlpha(s.accent, kSelectedFill));
        p.strokePath(shape, QPen(withAlpha(s.accent, kSelectedBorderAlpha), kSelectedBorder));
    } else {
        p.fillPath(shape, s.controlFill);
        // The dimming multiplies the palette's own alpha instead of replacing it: a border at 0.5
        // becomes 0.2.
        const QColor border = enabled_ ? s.controlBorder : withAlpha(s.controlBorder, s.controlBorder.alphaF() * kDimBorderAlpha);
        // A chosen but disabled book keeps the thicker border as its mark, since it gets neither
        // the accent fill nor the check.
        p.strokePath(shape, QPen(border, !enabled_ && selected_ ? kSelectedBorder : 1.0));
    }
    if (enabled_) paintWash(p, shape, s.accent);

    const QRectF text = textRect(width());
    const TextStyle titleStyle = s.rowTitleStyle().withColor(titleColor());
    QTextLayout layout(title_, glass_paint::fontOf(titleStyle));
    QTextOption option(Qt::AlignLeading);
    // The direction comes from the widget and not from the title's first letters, so a Latin title
    // lines up with the Arabic rows around it.
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QList<QTextLine> lines = layoutLines(layout, text.width(), 2);
    double linesH = 0;
    for (const QTextLine& l : lines) linesH += l.height();
    const double subH = subtitle_ ? 2 + glass_paint::lineHeight(s.subtitleStyle()) : 0;
    // Title and subtitle are centred as one block, so a short title is not stuck to the top when
    // the star sets the row's height.
    const double top = (height() - linesH - subH) / 2.0;
    p.setPen(titleColor());
    // The title is cut when the last line ends before the text does: a second line starting at 25
    // with 25 characters ends at 50, which is short of a 60 character title.
    const bool cut = !lines.isEmpty() && lines.last().textStart() + lines.last().textLength() < title_.size();
    for (int i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && cut) {
            // Takes everything from the start of the last line, not just the words that fitted, so
            // the overflow is part of what is handed over for drawing.
            const QString rest = title_.mid(lines[i].textStart());
            glass_paint::drawLine(p, QRectF(text.left(), top + lines[i].y(), text.width(), lines[i].height()), rest, titleStyle,
                     Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
        } else {
            // The line already carries its own y from layoutLines, so only the block's top is
            // passed; adding the y here would count it twice.
            lines[i].draw(&p, QPointF(text.left(), top));
        }
    }
    if (subtitle_)
        glass_paint::drawLine(p, QRectF(text.left(), top + linesH + 2, text.width(), subH - 2), *subtitle_, s.subtitleStyle(),
                 Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());

    const QRectF star = starRect();
    if (favorite_) glass_paint::drawIcon(p, QStringLiteral("star-filled"), kStarOn, star);
    else glass_paint::drawIcon(p, QStringLiteral("star"), withAlpha(s.mutedText, kStarOffAlpha), star);
    // Must test the same condition as textRect, which reserves this space. At width 300, left to
    // right, the text ends at 238, the check covers 246 to 262 and the star begins at 270.
    if (selected_ && enabled_) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double x = rtl ? star.right() + kGap : star.left() - kGap - kCheck;
        glass_paint::drawIcon(p, QStringLiteral("check"), s.accent, QRectF(x, (height() - kCheck) / 2.0, kCheck, kCheck));
    }
}

// --- Type tab ---------------------------------------------------------------------------------

TafsirBookTypeTab::TafsirBookTypeTab(GlassPalette spec, TafsirBookTypeGroup group, TafsirBookPickerArgs args,
                                     QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), group_(std::move(group)), args_(std::move(args)) {
    setObjectName(QStringLiteral("tafsirBookTypeTab"));
    // The favourites and the column must both be in place before the first rebuild, which reads
    // the one and fills the other.
    favorites_ = readFavorites();
    column_ = cardColumn(this, {kSidePadding, 4, kSidePadding, 0}, kTileGap);
    rebuild();
}

QList<TafsirBookTile*> TafsirBookTypeTab::tiles() const {
    QList<TafsirBookTile*> out;
    for (const auto& t : tiles_)
        if (t) out << t.data();
    return out;
}

// A closed store or a failed write leaves both the list and the stars as they were. After a
// success everything is rebuilt, because the book also enters or leaves the favourites section.
void TafsirBookTypeTab::toggleFavorite(const QString& slug) {
    SourceFavoritesService service = SourceFavoritesService::app();
    if (!service.isOpen()) return;
    try {
        favorites_ = service.toggleFavorite(SourceFavoriteKind::tafsir, slug);
    } catch (const std::exception&) {
        return;
    }
    rebuild();
}

TafsirBookTile* TafsirBookTypeTab::tileFor(const TafsirModel& entry) {
    const QString slug = tafsirEntrySlug(entry);
    // Without an availability callback each book counts as available.
    const bool available = args_.isAvailable ? args_.isAvailable(bookIdOf(entry)) : true;
    // An available book with no text is disabled too, but without the offline subtitle, since
    // downloading is not what it lacks.
    const bool enabled = available && !entry.data.value_or(QString()).isEmpty();
    // The star callback may be called after the tab is gone, so it holds a guarded pointer and not
    // a bare one.
    QPointer<TafsirBookTypeTab> self(this);
    // Copied into the tap callback so that a pick does not have to reach through the tab, which
    // goes away when the sheet closes.
    auto onPick = args_.onPick;
    auto* tile = new TafsirBookTile(
        spec(), tafsirEntryTitle(entry), slug == args_.selectedSlug, favorites_.contains(slug),
        [self, slug] {
            if (self) self->toggleFavorite(slug);
        },
        enabled, available ? std::nullopt : std::optional<QString>(QString::fromUtf8(kOfflineSubtitle)),
        available ? std::function<void()>([onPick, slug] {
            if (onPick) onPick(slug);
        })
                  : std::function<void()>());
    tile->setProperty("slug", slug);
    tiles_ << tile;
    return tile;
}

void TafsirBookTypeTab::rebuild() {
    // A star tap reaches this point from inside the mouse handler of a tile that is being dropped,
    // so that tile has to survive until its handler returns. Keep this in mind before changing how
    // the old widgets are removed.
    clearLayout(column_, DroppedWidgets::leftShown);
    tiles_.clear();
    if (!args_.offlineNotice.isEmpty()) {
        auto open = args_.openDownloads;
        auto* manage = new BookTextButton(spec(), QStringLiteral("download"), QString::fromUtf8(kManageDownloads), [open] {
            if (open) open();
        });
        manage->setObjectName(QStringLiteral("manageDownloads"));
        column_->addWidget(new WipBadgeWidget(args_.offlineNotice, {manage}));
        // The column already leaves 8 between rows; the extra 14 - 8 = 6 brings the gap between
        // sections to 14.
        column_->addSpacing(kSectionGap - kTileGap);
    }
    // Favourites first, by category; they are listed under their category too.
    favoritesShown_ = false;
    for (const TafsirBookCategoryGroup& c : group_.categories) {
        QList<TafsirModel> favs;
        for (const TafsirModel& e : c.entries)
            if (favorites_.contains(tafsirEntrySlug(e))) favs << e;
        if (favs.isEmpty()) continue;
        // The heading is added at the first category that has a favourite, so it appears once at
        // most and not at all when nothing is starred.
        if (!favoritesShown_) {
            auto* header = new MushafSectionTitle(spec(), QStringLiteral("star-filled"), QString::fromUtf8(kFavorites));
            header->setObjectName(QStringLiteral("favoritesHeader"));
            column_->addWidget(header);
            favoritesShown_ = true;
        }
        column_->addWidget(new MushafMiniLabel(spec(), c.label, {}, Qt::AlignLeading | Qt::AlignVCenter));
        for (const TafsirModel& e : favs) column_->addWidget(tileFor(e));
    }
    if (favoritesShown_) column_->addSpacing(kSectionGap - kTileGap);
    for (const TafsirBookCategoryGroup& c : group_.categories) {
        column_->addWidget(new MushafSectionTitle(spec(), QStringLiteral("folder"), c.label));
        // A starred book gets a second tile here, so five books with two starred make seven tiles,
        // and tiles() returns both copies.
        for (const TafsirModel& e : c.entries) column_->addWidget(tileFor(e));
        column_->addSpacing(kSectionGap - kTileGap);
    }
    column_->addSpacing(int(mushafSheetBottomInset(this)) + TafsirBookCategorySheet::kListBottomExtra);
    // The stretch takes up spare height, which keeps a short list at the top instead of spreading
    // its rows.
    column_->addStretch(1);
}

// --- Sheet ------------------------------------------------------------------------------------

TafsirBookCategorySheet::TafsirBookCategorySheet(TafsirBookPickerArgs args, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tafsirBookPicker"));
    const GlassPalette spec = mushafGlass(this);
    auto* content = new QWidget;
    auto* col = cardColumn(content, {0, 10, 0, 0}, 10);
    col->addWidget(new MushafGrabber(spec), 0, Qt::AlignHCenter);

    // The header: a book icon on an accent-tinted square, the title, the close button.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    header->setSpacing(10);
    auto* tile = new GlassIconButton(spec, QStringLiteral("book"), {}, QString(), 17,
                                     [](const GlassPalette& s) { return s.accent; });
    // This button is only decoration: it has no action, takes no focus and lets mouse events pass
    // through.
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(tile);
    auto* title = new MushafMiniLabel(spec, args.title, {}, Qt::AlignLeading | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("pickerTitle"));
    header->addWidget(title, 1);
    auto* close = new GlassIconButton(spec, QStringLiteral("x"), [this] { closeAppSheet(this); }, QStringLiteral("إغلاق"));
    close->setObjectName(QStringLiteral("pickerClose"));
    header->addWidget(close);
    col->addLayout(header);

    QList<TafsirBookTypeGroup> groups = groupTafsirBooksByType(args.entries);
    // Group keys are trimmed, so the filter must be trimmed as well or it would match none of
    // them. A blank filter keeps all groups.
    const QString filter = args.typeFilter.trimmed();
    if (!filter.isEmpty())
        groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const auto& g) { return g.key != filter; }),
                     groups.end());
    QWidget* list = nullptr;
    if (groups.isEmpty()) {
        // The i3rab side's picker filters the Quranic sciences books, not the tafsir books.
        const bool sciences = !filter.isEmpty() && filter != QLatin1String("tafsir");
        auto* empty = new MushafMutedText(spec, QString::fromUtf8(sciences ? kNoSciencesBooks : kNoBooks));
        empty->setObjectName(QStringLiteral("pickerEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        list = empty;
    } else {
        // Only one type is shown. The arguments are moved away here, so nothing further down may
        // read them; the entries, title and filter have been used by now.
        tab_ = new TafsirBookTypeTab(spec, groups.first(), std::move(args));
        list = tab_;
    }
    auto* scroll = plainScrollArea();
    list->setAutoFillBackground(false);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    auto* shell = new MushafSheetShell(spec, content, MushafCorners::top(MushafSheetShell::kSheetRadius), true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a navigator or an overlay widget, as when the sheet stands alone, a height of 800 is
    // assumed, giving 800 * 0.78 = 624 available.
    QWidget* root = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
    const int available = int((root ? root->height() : 800) * kHeightFactor);
    auto* sheet = new platform::DraggableSheet(shell, kInitialExtent, 0.3, 1.0);
    sheet->setAvailableHeight(available);
    // The available height is set first, so that the size hint read here can take it into account.
    sheet->setFixedHeight(sheet->sizeHint().height());
    // The height is fixed, so a drag would not resize the widget by itself; each change of extent
    // sets it again and tells the window to update its geometry.
    connect(sheet, &platform::DraggableSheet::extentChanged, this, [sheet] {
        sheet->setFixedHeight(sheet->sizeHint().height());
        if (QWidget* w = sheet->window()) w->updateGeometry();
    });
    outer->addWidget(sheet);
}

void showTafsirBookPicker(QList<TafsirModel> entries, BookAvailability isAvailable, QString offlineNotice,
                          std::function<void()> openDownloads, std::function<void(const QString&)> onPick,
                          QString typeFilter, QString selectedSlug, QString title) {
    // The callbacks are made before the sheet exists, so they share this box and the build step
    // fills it in. The pointer inside owns nothing and turns null when the sheet is deleted.
    auto holder = std::make_shared<QPointer<QWidget>>();
    TafsirBookPickerArgs args;
    args.entries = distinctTafsirBooks(entries);
    args.isAvailable = std::move(isAvailable);
    args.offlineNotice = std::move(offlineNotice);
    args.openDownloads = [holder, openDownloads] {
        if (*holder) closeAppSheet(*holder);
        if (openDownloads) openDownloads();
    };
    args.onPick = [holder, onPick](const QString& slug) {
        if (onPick) onPick(slug);
        // The pointer is checked after onPick has run, because that callback may already have
        // caused the sheet to go.
        if (*holder) closeAppSheet(*holder);
    };
    args.typeFilter = std::move(typeFilter);
    args.selectedSlug = std::move(selectedSlug);
    args.title = std::move(title);
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom);
    // Captures by value, since the sheet is shown by a detached task and this function's locals
    // may be gone while it is still running.
    auto build = [holder, args] {
        auto* sheet = new TafsirBookCategorySheet(args);
        *holder = sheet;
        return sheet;
    };
    // Returns at once: the sheet runs on its own.
    platform::detach(showAppSheet(build, options));
}

}  // namespace app
