/*
 * Builds the pages of the adhkar section and decides which of them a call or a link opens. A link
 * is loaded and resolved to a theme, category and item; openAdhkar then pushes either one wide
 * browser page or a stack of narrow pages, home first. AdhkarScreen keeps the section, the
 * selection and the tally itself and replaces only its content when the width crosses 720, so the
 * browser reports each selection back through callbacks. The theme and category pages build their
 * content once, in the constructor, from the data they are given.
 */
#include "app/presentation/prayer/screens/adhkar.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/presentation/prayer/widgets/adhkar_browser.widget.h"
#include "app/presentation/prayer/widgets/azkar_reader.widget.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The section tabs.
constexpr int kTabsHeight = 50;
// Centred in the 50 high strip, a 38 high tab has 6 free above and below it.
constexpr int kTabHeight = 38;
constexpr int kTabGap = 8;
// The theme cards.
constexpr int kGridColumns = 2;
constexpr double kCardAspect = 1.05;
constexpr int kGridGap = 12;
constexpr double kCardRadius = 18;
constexpr double kCardTintAlpha = 0.08;
constexpr double kCardBorderAlpha = 0.35;
constexpr double kCardEmojiSize = 34;
constexpr double kCardTitleSize = 15;
constexpr double kCardCountSize = 12;
// Lists.
constexpr double kContentWidth = 600;
constexpr int kSideMargin = 16;
constexpr int kListGap = 8;

// The style rule reaches the area, its viewport and the scrolled widget, and no deeper, so the
// page behind shows through while this rule leaves the backgrounds of the widgets inside alone.
QScrollArea* plainScroll(Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff) {
    auto* area = plainScrollArea(nullptr, {.horizontal = horizontal, .clearViewport = false});
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return area;
}

// Stands in for the tabs and the grid while sections_ is null; load() rebuilds the narrow layout
// once the data is there.
QWidget* progressBody() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addWidget(new ProgressRing(32, 3), 0, Qt::AlignCenter);
    return box;
}

QString pageName(const char* kind) { return QStringLiteral("/adhkar/") + QLatin1String(kind); }

// A theme in the narrow grid: emoji, title (two lines at most) and its number of categories.
class ThemeCard final : public ToolTapButton {
public:
    // The base is constructed before theme_, so the tap callback copies the pointer before the
    // parameter is moved from. The page factory holds a copy of its own and does not need this
    // card when it runs.
    ThemeCard(AzkarThemePtr theme, QWidget* parent = nullptr)
        : ToolTapButton([theme] { pushToolPage(pageName("theme"), [theme] { return new AzkarThemeScreen(theme); }); }, parent),
          theme_(std::move(theme)) {
        setAccessibleName(theme_->title);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 keeps the focus border inside the widget: a pen 2 wide reaches 1 beyond
        // the line it is drawn on.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        // The surface goes down first, so that the translucent tint painted later mixes with it
        // and not with whatever lies behind the card.
        p.setBrush(t.colorScheme.surface);
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
        p.setPen(QPen(hasFocus() ? theme_->color : withAlphaF(theme_->color, kCardBorderAlpha), hasFocus() ? 2 : 1));
        // Under the mouse the tint rises from 0.08 to 0.144.
        p.setBrush(withAlphaF(theme_->color, underMouse() ? kCardTintAlpha * 1.8 : kCardTintAlpha));
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
        const double pad = 14;
        QRectF inner = r.adjusted(pad, pad, -pad, -pad);
        // Painted text is not mirrored by a layout, so the start edge is chosen by hand: right in
        // right to left, otherwise left.
        const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        p.setFont(azkarEmojiFont(this, kCardEmojiSize));
        p.setPen(t.colorScheme.onSurface);
        const double emojiHeight = kCardEmojiSize * 1.4;
        drawPageText(p, QRectF(inner.left(), inner.top(), inner.width(), emojiHeight), start | Qt::AlignVCenter, theme_->emoji, layoutDirection());
        const QFont countFont = toolFont(this, kCardCountSize, 600);
        const double countHeight = QFontMetricsF(countFont).height();
        p.setFont(countFont);
        p.setPen(theme_->color);
        drawPageText(p, QRectF(inner.left(), inner.bottom() - countHeight, inner.width(), countHeight), start | Qt::AlignVCenter,
                     readingOrder(this, arabicCount(theme_->categories.size(), nouns::group())), layoutDirection());
        // The title: two lines at most, cut with an ellipsis.
        const QFont titleFont = toolFont(this, kCardTitleSize, 700);
        p.setFont(titleFont);
        p.setPen(t.colorScheme.onSurface);
        const QFontMetricsF m(titleFont);
        // The title gets the space between emoji and count. The 10 taken off the height is the 6
        // above the title plus 4 kept free over the count line.
        const QRectF titleRect(inner.left(), inner.top() + emojiHeight + 6, inner.width(), inner.height() - emojiHeight - countHeight - 10);
        QString text = theme_->title;
        // Two lines are estimated as twice the width: with 164 to fill, a text longer than 328 is
        // cut to 320. The 8 held back allows for a first line that word wrap leaves partly empty.
        if (m.horizontalAdvance(text) > titleRect.width() * 2) text = m.elidedText(text, Qt::ElideRight, titleRect.width() * 2 - 8);
        drawPageText(p, titleRect, start | Qt::AlignTop | Qt::TextWordWrap, text, layoutDirection());
    }

private:
    AzkarThemePtr theme_;
};

// Two columns of cards, each 1.05 times as wide as high.
class ThemeGrid final : public QWidget {
public:
    // The grid becomes the parent of the cards and so owns them. They sit in no layout;
    // resizeEvent places them.
    explicit ThemeGrid(QList<QWidget*> cards, QWidget* parent = nullptr) : QWidget(parent), cards_(std::move(cards)) {
        for (QWidget* c : cards_) c->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // Rounds up, so 5 cards take 3 rows. At a width of 400 a cell is 194 wide and 184 high,
        // which makes 3 × 184 + 2 × 12 = 576. Without cards the height is 0, as max stops the gap
        // count from going negative.
        const int rows = int((cards_.size() + kGridColumns - 1) / kGridColumns);
        return rows * int(cellWidth(w) / kCardAspect) + std::max(0, rows - 1) * kGridGap;
    }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The layouts around do not ask for the height of a width: the grid fixes its own.
        const int h = heightForWidth(width());
        // Setting the height can cause another resize. It ends there, because the wanted height
        // depends on the width alone and then already matches.
        if (height() != h) setFixedHeight(h);
        const double cw = cellWidth(width());
        const int ch = int(cw / kCardAspect);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < cards_.size(); ++i) {
            const int col = i % kGridColumns, row = i / kGridColumns;
            const int x = int(col * (cw + kGridGap));
            // Mirrored by hand for right to left: at a width of 400 the first column starts at 400
            // − 0 − 194 = 206, the second at 0.
            cards_[i]->setGeometry(rtl ? width() - x - int(cw) : x, row * (ch + kGridGap), int(cw), ch);
        }
    }

private:
    static double cellWidth(int w) { return (w - (kGridColumns - 1) * kGridGap) / double(kGridColumns); }
    QList<QWidget*> cards_;
};

// A list column kept to 600 on wider windows, from the top.
QWidget* cappedList(QWidget* column) {
    auto* area = plainScroll();
    auto* holder = new QWidget;
    auto* row = cardRow(holder, {});
    // The column holds the only stretch above zero, so it takes the full width up to 600; beyond
    // that the empty stretches at its sides share the rest and centre it.
    column->setMaximumWidth(int(kContentWidth));
    row->addStretch(0);
    row->addWidget(column, 1, Qt::AlignTop);
    row->addStretch(0);
    area->setWidget(holder);
    return area;
}

}  // namespace

// ---- AdhkarScreen --------------------------------------------------------------------------------

AdhkarScreen::AdhkarScreen(AzkarThemePtr theme, AzkarCategoryPtr category, std::optional<int> item, QWidget* parent)
    : QWidget(parent), openedTheme_(theme), openedCategory_(category), openedItem_(item), tally_(std::make_unique<AzkarTally>()),
      theme_(std::move(theme)), category_(std::move(category)) {
    setObjectName(QStringLiteral("adhkarScreen"));
    setLayoutDirection(Qt::RightToLeft);
    cardColumn(this, {});
    // With cached data the first build already shows the tabs. Nothing is built here, since mode_
    // stays −1 until the first resize tells which layout fits. If no section holds the opened
    // theme, section_ stays 0.
    if (AzkarSections hit = AzkarData::cached()) {
        sections_ = hit;
        if (openedTheme_)
            for (int i = 0; i < sections_->size(); ++i)
                if ((*sections_)[i].themes.contains(openedTheme_)) section_ = i;
    } else {
        load();  // runs on; the screen checks it is still there when the load ends
    }
}

AdhkarScreen::~AdhkarScreen() = default;

QCoro::Task<> AdhkarScreen::load() {
    // The screen can be closed while the load is suspended, so after the co_await it is reached
    // only through this guarded pointer.
    QPointer<AdhkarScreen> self(this);
    auto loading = loadAzkarOrNull(QStringLiteral("AdhkarScreen"));
    const AzkarSections sections = co_await std::move(loading);
    if (!sections || !self) co_return;
    self->sections_ = sections;
    if (self->openedTheme_)
        for (int i = 0; i < sections->size(); ++i)
            if ((*sections)[i].themes.contains(self->openedTheme_)) self->section_ = i;
    // Only the narrow layout waits for sections_. The browser is given none by buildBrowser, and
    // at mode_ −1 the first resize will build with the data just stored.
    if (self->mode_ == 0) self->rebuild();
}

void AdhkarScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Content is rebuilt only when the width crosses the limit, 719 being narrow and 720 the
    // browser. Other resizes keep the widgets and with them their scroll positions.
    const int mode = width() >= kBrowserFrom ? 1 : 0;
    if (mode != mode_) {
        mode_ = mode;
        rebuild();
    }
}

void AdhkarScreen::rebuild() {
    // Before the first resize there is no layout to choose yet.
    if (mode_ < 0) return;
    QWidget* next = mode_ == 1 ? buildBrowser() : buildNarrow();
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        // Deleted later and not at once, because a tap on a section tab leads here through
        // selectSection while that tab, a child of the old content, is still handling it.
        content_->deleteLater();
    }
    content_ = next;
    layout()->addWidget(content_);
}

QWidget* AdhkarScreen::buildBrowser() {
    // These lists point into the content that rebuild is about to discard, so they are emptied
    // before anything new is made.
    tabs_.clear();
    cards_.clear();
    AdhkarBrowser::Inputs in;
    // The tally belongs to the screen, so the counts outlive a change of layout; the browser only
    // borrows the pointer.
    in.tally = tally_.get();
    in.sectionIndex = section_;
    in.theme = theme_;
    in.category = category_;
    // The item only while the category is still the one the screen was opened with.
    if (category_ && category_ == openedCategory_) in.item = openedItem_;
    QPointer<AdhkarScreen> self(this);
    // Only stores the index. The browser already shows the section, and the narrow layout picks
    // the value up if the window shrinks later.
    in.onSection = [self](int index) {
        if (self) self->section_ = index;
    };
    // Keeps the selection for the next time the browser is built; after going narrow and wide
    // again it reopens at this theme and category.
    in.onSelect = [self](AzkarThemePtr theme, AzkarCategoryPtr category) {
        if (!self) return;
        self->theme_ = std::move(theme);
        self->category_ = std::move(category);
    };
    browser_ = new AdhkarBrowser(std::move(in));
    return browser_;
}

QWidget* AdhkarScreen::buildNarrow() {
    browser_ = nullptr;
    tabs_.clear();
    cards_.clear();
    auto* page = new PrayerToolPage(QStringLiteral("الأذكار"), prayerAccent());
    if (!sections_) {
        page->setBody(progressBody());
        return page;
    }
    auto* body = new QWidget;
    auto* column = cardColumn(body, QMargins(0, 8, 0, 0), 8);
    auto* tabsArea = plainScroll(Qt::ScrollBarAlwaysOff);
    tabsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its natural width instead of being squeezed into the viewport, so tabs that
    // do not fit can be scrolled to.
    tabsArea->setWidgetResizable(false);
    tabsArea->setFixedHeight(kTabsHeight);
    auto* tabsBox = new QWidget;
    auto* tabsRow = cardRow(tabsBox, QMargins(kSideMargin, 0, kSideMargin, 0), kTabGap);
    for (int i = 0; i < sections_->size(); ++i) {
        auto* tab = new AdhkarSectionChip((*sections_)[i].title, i == section_, [this, i] { selectSection(i); }, kTabHeight);
        tabsRow->addWidget(tab, 0, Qt::AlignVCenter);
        tabs_ << tab;
    }
    // Must come after the tabs are added: the area does not resize this box, so its width is
    // settled here from the finished row.
    tabsBox->adjustSize();
    tabsBox->setFixedHeight(kTabsHeight);
    tabsArea->setWidget(tabsBox);
    column->addWidget(tabsArea);

    for (const AzkarThemePtr& t : (*sections_)[section_].themes) cards_ << new ThemeCard(t);
    auto* grid = new ThemeGrid(cards_);
    auto* gridColumn = new QWidget;
    auto* gc = cardColumn(gridColumn, QMargins(kSideMargin, 8, kSideMargin, 24));
    gc->addWidget(grid);
    gc->addStretch(1);
    column->addWidget(cappedList(gridColumn), 1);
    page->setBody(body);
    return page;
}

void AdhkarScreen::selectSection(int index) {
    // Calls before the data is loaded and indexes outside the sections are ignored, which keeps
    // section_ valid for the lookup in buildNarrow.
    if (!sections_ || index < 0 || index >= sections_->size()) return;
    section_ = index;
    // In browser mode the index is only stored and the browser on screen does not change.
    if (mode_ == 0) rebuild();
}

// ---- AzkarThemeScreen ----------------------------------------------------------------------------

AzkarThemeScreen::AzkarThemeScreen(AzkarThemePtr theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {
    setObjectName(QStringLiteral("azkarThemeScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* page = new PrayerToolPage(theme_->title, theme_->color);
    auto* l = cardColumn(this, {});
    l->addWidget(page);
    auto* column = new QWidget;
    auto* c = cardColumn(column, QMargins(kSideMargin, 16, kSideMargin, 24), kListGap);
    c->addWidget(new AzkarThemeHeading(theme_, 44, 17, false));
    c->addSpacing(8);
    const AzkarThemePtr t = theme_;
    // Rows are numbered from 1. Each callback copies the category and theme pointers and does not
    // refer to the screen; the category page it opens gets no item.
    for (int i = 0; i < theme_->categories.size(); ++i) {
        const AzkarCategoryPtr category = theme_->categories[i];
        AzkarCategoryRow::Look look;
        look.chevron = true;
        look.countWord = true;
        auto* row = new AzkarCategoryRow(i + 1, category, theme_->color, look, [category, t] {
            pushToolPage(pageName("category"), [category, t] { return new AzkarCategoryScreen(category, t); });
        });
        c->addWidget(row);
        rows_ << row;
    }
    c->addStretch(1);
    page->setBody(cappedList(column));
}

// ---- AzkarCategoryScreen -------------------------------------------------------------------------

AzkarCategoryScreen::AzkarCategoryScreen(AzkarCategoryPtr category, AzkarThemePtr theme, std::optional<int> item, QWidget* parent)
    : QWidget(parent), category_(std::move(category)), theme_(std::move(theme)) {
    setObjectName(QStringLiteral("azkarCategoryScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* page = new PrayerToolPage(category_->title, prayerAccent());
    auto* l = cardColumn(this, {});
    l->addWidget(page);
    auto* body = new QWidget;
    auto* column = cardColumn(body, QMargins(0, 12, 0, 0), 4);
    auto* chipRow = new QWidget;
    auto* cr = cardRow(chipRow, QMargins(kSideMargin, 0, kSideMargin, 0));
    cr->addWidget(new AzkarThemeChip(theme_));
    cr->addStretch(1);
    column->addWidget(new WidthLimiter(chipRow, kContentWidth));
    // The reader works on this page's own tally, so each opened category page starts with a fresh
    // one, whereas the browser layout uses the tally of AdhkarScreen.
    reader_ = new AzkarReader(category_, theme_, &tally_, item, kContentWidth);
    column->addWidget(reader_, 1);
    page->setBody(body);
}

// ---- Opening -------------------------------------------------------------------------------------

void openAdhkar(AzkarThemePtr theme, AzkarCategoryPtr category, std::optional<int> item) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // Without a root the width counts as 0, which selects the narrow stack.
    const double width = nav->root() ? nav->root()->width() : 0;
    // A category counts only with a theme, an item only with both.
    if (!theme) category.reset();
    // Runs after the category check, so that a missing theme clears the item too.
    if (!category) item.reset();
    if (width >= AdhkarScreen::kBrowserFrom) {
        pushToolPage(pageName("home"), [theme, category, item] { return new AdhkarScreen(theme, category, item); });
        return;
    }
    // Pushed from the bottom up, so going back leads from the category to the theme and then to
    // the home page.
    pushToolPage(pageName("home"), [] { return new AdhkarScreen(); });
    if (theme) pushToolPage(pageName("theme"), [theme] { return new AzkarThemeScreen(theme); });
    if (theme && category)
        pushToolPage(pageName("category"), [category, theme, item] { return new AzkarCategoryScreen(category, theme, item); });
}

AdhkarTarget resolveAdhkarLink(const AzkarSections& sections, const std::optional<QString>& themeId,
                               const std::optional<QString>& categoryTitle, std::optional<int> item) {
    AdhkarTarget out;
    if (!sections || !themeId) return out;
    for (const AzkarSection& section : *sections) {
        for (const AzkarThemePtr& t : section.themes)
            if (t->id == *themeId) {
                out.theme = t;
                break;
            }
        // The inner break leaves only the loop over themes; this one stops the search, so a later
        // section with the same id cannot replace the first match.
        if (out.theme) break;
    }
    if (!out.theme) return out;
    if (categoryTitle)
        for (const AzkarCategoryPtr& c : out.theme->categories)
            if (c->title == *categoryTitle) {
                out.category = c;
                break;
            }
    // Links count items from 1 and the screens from 0: with 5 items, 3 becomes 2, while 0 and 6
    // are dropped and the category opens without an item.
    if (out.category && item && *item >= 1 && *item <= out.category->items.size()) out.item = *item - 1;
    return out;
}

// The arguments are taken by value, because the coroutine suspends during the load and references
// could outlive what they refer to.
QCoro::Task<> openAdhkarLink(std::optional<QString> themeId, std::optional<QString> categoryTitle, std::optional<int> item) {
    auto loading = loadAzkarOrNull(QStringLiteral("AdhkarLink"));
    const AzkarSections sections = co_await std::move(loading);
    if (!sections) co_return;
    // An unknown theme id leaves the target empty, and openAdhkar then opens just the home page;
    // only a failed load opens nothing.
    const AdhkarTarget target = resolveAdhkarLink(sections, themeId, categoryTitle, item);
    openAdhkar(target.theme, target.category, target.item);
}

}  // namespace app
