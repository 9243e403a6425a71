/*
 * Builds the advanced search from three parts that share one controller: the query inputs, the
 * results and the screen that arranges them. The inputs write roots and modes into the controller,
 * a search fills its result values, and the results view rebuilds itself from those. The screen
 * moves the same lasting widgets between a one-pane and a two-pane arrangement as its width
 * changes. In one pane it also swaps the inputs for a row of chips once there are results. Rows,
 * chips and result bodies are derived from the controller's values, so a change belongs there
 * first.
 */
#include "app/presentation/advanced_search/advanced_search.screen.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/app_review_prompt.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/advanced_search/advanced_search.layout.h"
#include "app/presentation/advanced_search/controllers/advanced_search.controller.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// The frame
constexpr int kTitleBarHeight = 56;
constexpr int kSideInset = 16;
constexpr int kGap = 8;
// The inputs
constexpr int kModeWidth = 100;
constexpr int kModeHeight = 42;
constexpr double kWithoutTint = 0.16;
constexpr double kWithTint = 0.16;
// The search button
constexpr int kSearchButtonHeight = 56;
constexpr int kSearchButtonMax = 480;
// One pane
constexpr int kOnePaneMax = 720;
// 720 less the side inset of 16 that centred() puts on both sides, so the cards and their gutters
// together span the same 720 as the inputs above them.
constexpr int kOnePaneContentMax = 688;
// The results pane
constexpr int kDefaultTextMax = 560;
constexpr int kPaneContentMax = 720;
constexpr double kSectionTint = 0.16;
constexpr int kSectionRadius = 12;
constexpr int kRowHeight = 48;
constexpr int kPillRadius = 10;
// Leaving
constexpr int kReviewDelayMs = 250;

const char* kDefaultText =
    "يمكنك البحث عن الآيات التي تتضمن أي جذر تختاره، كما يمكنك الجمع بين أكثر من جذر باستخدام خيارات (مع) أو (بدون)، وذلك للحصول على نتائج دقيقة تلبي احتياجك.";

// A theme without a valid success colour falls back to an opaque green, so chips, tints and
// headings that use it still have a colour to paint with.
QColor successOf(const ThemeData& t) { return t.appColors.success.isValid() ? t.appColors.success : QColor(0xFF3CB44B); }

// A chip of the query: the colour at 20 % behind the label, a border, an optional cross.
class ChipWidget : public QWidget {
public:
    // An empty onDelete leaves out the cross and widens the margin on that side from 4 to 12,
    // matching the other side. The body tests onDelete_ and label_, since the parameters have
    // already been moved from. The colour is a function of the theme, not a value, so it can be
    // asked again at each paint.
    ChipWidget(QString label, std::function<QColor(const ThemeData&)> color, std::function<void()> onDelete, bool main,
               std::function<void()> onTap)
        : label_(std::move(label)), color_(std::move(color)), onDelete_(std::move(onDelete)), main_(main), onTap_(std::move(onTap)) {
        setObjectName(main ? QStringLiteral("chip.main") : QStringLiteral("chip"));
        setLayoutDirection(Qt::RightToLeft);
        setCursor(Qt::PointingHandCursor);
        auto* row = cardRow(this, {12, 4, onDelete_ ? 4 : 12, 4}, 6);
        if (main_) {
            auto* back = new AppIcon(QStringLiteral("arrow-right"), 16, color_);
            // Mouse events pass through the icon and the label to the chip, so a release over them
            // counts as a tap on the chip itself.
            back->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(back);
        }
        auto* text = textLabel(label_, AppTheme::of(nullptr).textTheme.bodyMedium, TextTone::onSurface, {}, false);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        if (onDelete_) {
            auto* cross = new IconButton(QStringLiteral("x"), 14, 24);
            cross->setObjectName(QStringLiteral("chip.delete"));
            // The cross is a button and takes its own clicks, so deleting does not also run
            // onTap_.
            QObject::connect(cross, &QAbstractButton::clicked, this, [this] { onDelete_(); });
            row->addWidget(cross);
        }
        onThemeChanged(this);
    }
    QString label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor c = color_(AppTheme::of(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1));
        p.setBrush(withAlpha(c, 0.2));
        // The inset of half a pixel puts the centre of the 1 px pen inside the widget; without it
        // half of the border would be clipped at the edges.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height as radius gives fully round ends whatever the height of the text.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release has to land inside the chip, so a press that is dragged off it is cancelled.
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->pos())) onTap_();
    }

private:
    QString label_;
    std::function<QColor(const ThemeData&)> color_;
    std::function<void()> onDelete_;
    bool main_;
    std::function<void()> onTap_;
};

// A painted box behind its children: a tint of a theme colour with rounded corners.
class TintBox : public QWidget {
public:
    // Also serves as a thin divider: with radius 0 and a fixed width of 1 it paints a plain line.
    // The colour function may return an invalid colour, which leaves the box unpainted but still
    // able to take taps.
    explicit TintBox(std::function<QColor(const ThemeData&)> color, int radius = kSectionRadius)
        : color_(std::move(color)), radius_(radius) {
        onThemeChanged(this);
        platform::routeKeyPresses(this);
    }
    // Set after construction by the code that makes the box; while it is empty, clicks and the
    // activation keys do nothing here.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor c = color_(AppTheme::of(this));
        // Section headers and the surahs that are not selected rely on this to stay transparent
        // over what lies behind them.
        if (!c.isValid() || c.alpha() == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(rect(), radius_, radius_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onTap && e->button() == Qt::LeftButton && rect().contains(e->pos())) onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool activate = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
        // Auto-repeat is ignored so that holding Enter or Space activates the box once and not
        // over and over.
        if (onTap && activate && !e->isAutoRepeat()) {
            platform::runKeyPress(this, [this] { onTap(); });
            return;
        }
        // Other keys, and activation keys on a box without onTap, go to the base class, which
        // leaves them unaccepted so that a parent can handle them.
        QWidget::keyPressEvent(e);
    }

private:
    std::function<QColor(const ThemeData&)> color_;
    int radius_;
};

// Ties the life of a root item to a widget: made as a child of the widget, it is destroyed with it
// and drops its hold on the item only then.
struct ItemHolder : QObject {
    using QObject::QObject;
    RootItemPtr item;
};

// A label in a fixed colour (the success green is the same in both themes).
QLabel* colouredText(const QString& text, const TextStyle& style, QColor color) {
    auto* l = new QLabel(text);
    l->setFont(style.font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

QScrollArea* plainScroll() {
    auto* s = plainScrollArea();
    return s;
}

// The content of a scrolling list, centred and capped in width (the gutters follow the width).
QWidget* centred(QWidget* content, int maxWidth) {
    auto* holder = new QWidget;
    auto* col = new QVBoxLayout(holder);
    // These insets lie outside the width cap, so content capped at 688 takes up to 720 with its
    // gutters.
    col->setContentsMargins(kSideInset, kGap, kSideInset, kGap);
    col->addLayout(cappedColumn(content, maxWidth));
    return holder;
}

AyahCard* resultCard(const QuranAyah& ayah) {
    AyahCardSettings s;
    s.ayah = ayah;
    s.highlightColor = AppTheme::of(nullptr).colorScheme.secondary;
    s.showBorder = false;
    return new AyahCard(s);
}

QWidget* centredMessage(const QString& text, QColor color, int maxWidth) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    // Equal stretches above and below keep the message in the vertical middle of whatever height
    // the results get.
    col->addStretch(1);
    auto* label = new QLabel(text);
    // A general name that rebuild() replaces with a more specific one for the error and the
    // placeholder. It finds the label by type, so this box should keep a single QLabel.
    label->setObjectName(QStringLiteral("results.message"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setFont(AppTheme::of(nullptr).textTheme.bodyLarge.font());
    col->addLayout(cappedColumn(label, maxWidth));
    col->addStretch(1);
    return box;
}

QWidget* spinner() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("results.loading"));
    auto* col = new QVBoxLayout(box);
    col->addStretch(1);
    col->addWidget(new BusyRing, 0, Qt::AlignCenter);
    col->addStretch(1);
    return box;
}
}  // namespace

// --- Inputs ----------------------------------------------------------------------------------

AdvancedSearchInputs::AdvancedSearchInputs(AdvancedSearchController* controller, QWidget* parent)
    : QWidget(parent), c_(controller) {
    // Lays out the main field, the column of extra root rows and the button that adds one. The
    // text itself lives in the controller, so moving or hiding this widget does not lose the
    // query.
    setObjectName(QStringLiteral("advancedSearch.inputs"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, {0, 0, 0, 0}, kGap);
    SearchField::Options o;
    o.controller = &c_->mainSearchController;
    o.color = [](const ThemeData& t) { return successOf(t); };
    // The category is ignored here: a chosen suggestion puts just its root into the field.
    o.onSelected = [this](QString root, WordCategory) { c_->mainSearchController.setText(root); };
    // Asking for suggestions doubles as the notice that the text has changed, so the state of the
    // search button is brought up to date before the lookup starts.
    o.suggestions = [this](QString text) {
        c_->updateShowButton();
        return c_->autoComplete(std::move(text));
    };
    // Clearing the main field resets the whole query, extra rows included. The loop removes the
    // last row until none is left, so it depends on removeRootAt() shrinking the list every time.
    // The search button is updated last, when the text and the rows are already gone.
    o.onClear = [this] {
        while (!c_->rootItems.peek().isEmpty()) c_->removeRootAt(int(c_->rootItems.peek().size()) - 1);
        c_->clearResults();
        c_->isLoading = false;
        c_->mainSearchController.setText(QString());
        c_->updateShowButton();
    };
    main_ = new SearchField(o);
    main_->setObjectName(QStringLiteral("advancedSearch.main"));
    // The field is the context object, so the connection ends with the field even though the
    // controller may live longer.
    connect(&c_->mainSearchController, &SearchTextController::textChanged, main_,
            [this](const QString& t) { main_->setShowClear(!t.isEmpty()); });
    col->addWidget(main_);
    // This column holds nothing but rows, which lets syncRows() use an item's index in the list as
    // its position in the layout.
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(kGap);
    col->addLayout(rowsColumn_);
    add_ = new QPushButton(QStringLiteral("إضافة جذر آخر"));
    // The icon is drawn in one fixed colour, so it has to be made again when the theme changes;
    // the call after this one makes the first.
    onThemeChanged(add_, [this] {
        add_->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("plus")), AppTheme::of(add_).colorScheme.primary, {16, 16}));
    });
    add_->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("plus")), AppTheme::of(this).colorScheme.primary, {16, 16}));
    add_->setObjectName(QStringLiteral("advancedSearch.addRoot"));
    add_->setProperty("variant", "text");
    connect(add_, &QPushButton::clicked, this, [this] { c_->addRoot(); });
    col->addWidget(add_, 0, Qt::AlignLeading);
    // Later changes of the list arrive here; the direct syncRows() at the end covers items that
    // the controller already holds when the inputs are made.
    platform::ever(c_->rootItems, this, [this] { syncRows(); });
    platform::ever(c_->canAddRoot, this, [this] { add_->setEnabled(c_->canAddRoot.peek()); });
    add_->setEnabled(c_->canAddRoot.peek());
    syncRows();
}

// Gives the rows in layout order, passing over layout entries that hold no widget.
QList<QWidget*> AdvancedSearchInputs::rows() const {
    QList<QWidget*> out;
    for (int i = 0; i < rowsColumn_->count(); ++i)
        if (QWidget* w = rowsColumn_->itemAt(i)->widget()) out << w;
    return out;
}

// Brings the rows in line with the controller's items while keeping the widget of an item that is
// still there. Typing refreshes rootItems and so ends up here too; making the rows anew would take
// the focus and cursor from the field in use. With items A, B, C and B removed, the rows of A and
// C are reused, and C moves to index 1.
void AdvancedSearchInputs::syncRows() {
    const QList<RootItemPtr>& items = c_->rootItems.peek();
    QSet<const RootItem*> live;
    for (const RootItemPtr& item : items) live.insert(item.get());
    // erase() returns the next entry, so the iterator is advanced by hand only when the entry
    // stays.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!live.contains(it.key())) {
            if (it.value()) {
                // The click that removes a row comes from a button inside it, so the row is
                // deleted once control is back in the event loop. Hiding it makes it disappear at
                // once.
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        const RootItemPtr item = items.at(i);
        // An item without a row gives a null pointer, which is what sends it into the building
        // branch.
        QPointer<QWidget> row = rows_.value(item.get());
        if (!row) {
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("advancedSearch.row"));
            auto* line = cardRow(box, {0, 0, 0, 0}, kGap);
            auto* mode = new QComboBox;
            mode->setObjectName(QStringLiteral("advancedSearch.mode"));
            mode->addItems({kWithMode, kWithoutMode});
            mode->setFixedSize(kModeWidth, kModeHeight);
            // Holds its own share of the item, so the mode can still be read when the theme
            // changes later.
            auto tint = [mode, item] {
                const ThemeData& t = AppTheme::of(mode);
                const QColor c = item->mode.peek() == kWithMode ? withAlpha(successOf(t), kWithTint)
                                                                 : withAlpha(t.appColors.danger.isValid() ? t.appColors.danger : QColor(Qt::red), kWithoutTint);
                QPalette pal = mode->palette();
                // Both roles are set because a style may paint a combo box from either the button
                // or the base colour.
                pal.setColor(QPalette::Button, c);
                pal.setColor(QPalette::Base, c);
                mode->setPalette(pal);
                mode->setAutoFillBackground(true);
            };
            // Done before the signal is connected, so showing the stored mode does not count as a
            // change by the user. The indices follow addItems() above: 0 is with, 1 is without,
            // and a mode other than kWithMode shows as 1.
            mode->setCurrentIndex(item->mode.peek() == kWithMode ? 0 : 1);
            tint();
            onThemeChanged(mode, tint);
            connect(mode, &QComboBox::currentIndexChanged, this, [this, item, tint](int i) {
                item->mode = i == 0 ? kWithMode : kWithoutMode;
                tint();
                // The mode changed inside an item while the list still holds the same items, so
                // its listeners have to be told explicitly.
                c_->rootItems.refresh();
            });
            line->addWidget(mode);
            SearchField::Options o;
            // The field borrows the item's text controller and does not own it; the holder added
            // to the row further down keeps it alive.
            o.controller = item->textController.get();
            o.onSelected = [item](QString root, WordCategory) { item->textController->setText(root); };
            o.suggestions = [this](QString text) {
                c_->rootItems.refresh();
                c_->updateShowButton();
                return c_->autoComplete(std::move(text));
            };
            // Empties the text but keeps the row and its mode. Taking the whole row away is the
            // job of the separate button at its end.
            o.onClear = [this, item] {
                item->textController->setText(QString());
                c_->rootItems.refresh();
                c_->updateShowButton();
            };
            auto* field = new SearchField(o);
            // The signal connected next reports later edits only, so an item that already has text
            // needs its clear button set here.
            field->setShowClear(!item->text().isEmpty());
            connect(item->textController.get(), &SearchTextController::textChanged, field,
                    [field](const QString& t) { field->setShowClear(!t.isEmpty()); });
            line->addWidget(field, 1);
            auto* remove = new IconButton(QStringLiteral("x"), 20, 40);
            remove->setObjectName(QStringLiteral("advancedSearch.remove"));
            // The position is looked up at the click, because removing an earlier row shifts the
            // ones behind it. The raw pointer is only compared, not followed. The handler returns
            // straight after the removal, since the list it was walking has just changed.
            connect(remove, &QAbstractButton::clicked, this, [this, raw = item.get()] {
                const QList<RootItemPtr>& now = c_->rootItems.peek();
                for (int k = 0; k < now.size(); ++k)
                    if (now.at(k).get() == raw) return c_->removeRootAt(k);
            });
            line->addWidget(remove);
            // The row keeps its input alive for as long as its field borrows the text.
            (new ItemHolder(box))->item = item;
            row = box;
            rows_.insert(item.get(), row);
        }
        // A widget that is already in this layout is moved, not added twice, so running through
        // the items in order also sorts the reused rows.
        rowsColumn_->insertWidget(i, row);
        row->show();
    }
}

// --- Results ---------------------------------------------------------------------------------

AdvancedSearchResults::AdvancedSearchResults(AdvancedSearchController* controller, bool pane, QWidget* parent)
    : QWidget(parent), c_(controller), pane_(pane) {
    setObjectName(QStringLiteral("advancedSearch.results"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // A search can change several of these values in one go, so each of them asks for a rebuild
    // and scheduleRebuild() merges the requests into one.
    for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&c_->isLoading, &c_->errorMessage, &c_->groupedResults})
        platform::ever(*rx, this, [this] { scheduleRebuild(); });
    // Shows the controller's present state at once, which matters when results already exist
    // before this view is made.
    rebuild();
}

void AdvancedSearchResults::setPane(bool pane) {
    // The screen calls this on each relayout; without the check an unchanged mode would still
    // rebuild the whole body.
    if (pane_ == pane) return;
    pane_ = pane;
    rebuild();
}

void AdvancedSearchResults::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    // Zero delay runs this after the current event, when the related values have settled. The flag
    // is tested again because a direct rebuild() in the meantime clears it and has already done
    // the work.
    QTimer::singleShot(0, this, [this] {
        if (queued_) rebuild();
    });
}

void AdvancedSearchResults::resizeEvent(QResizeEvent*) {
    // Only crossing the threshold of 640 matters here: going from 700 to 900 keeps the body, going
    // from 700 to 600 asks for a new one. The work is put off so that children are not replaced in
    // the middle of a resize.
    const bool wide = pane_ && width() >= AdvancedSearchLayout::kSurahListFrom;
    if (wide != wideList_) scheduleRebuild();
}

void AdvancedSearchResults::selectSurah(const QString& name) {
    if (name == selected_) return;
    if (surahScroll_) scrollOf_.insert(selected_, surahScroll_->verticalScrollBar()->value());
    selected_ = name;
    rebuild();
}

// Replaces the whole body with one that fits the controller's state, tested in this order:
// loading, error, nothing to show, then results. Loading comes first, so old results or an old
// error do not show while a search runs.
void AdvancedSearchResults::rebuild() {
    queued_ = false;
    const ThemeData& t = AppTheme::of(this);
    if (surahScroll_) scrollOf_.insert(selected_, surahScroll_->verticalScrollBar()->value());
    if (body_) {
        // A rebuild can start from a tap on a row or header inside this body, so deleting it at
        // once would destroy the widget whose handler is still running. It is hidden now and
        // deleted from the event loop.
        body_->hide();
        body_->deleteLater();
    }
    body_ = nullptr;
    const std::optional<SurahAyahGroups>& groups = c_->groupedResults.peek();
    wideList_ = pane_ && width() >= AdvancedSearchLayout::kSurahListFrom;
    if (c_->isLoading.peek()) {
        shown_ = Shown::loading;
        body_ = spinner();
    } else if (c_->errorMessage.peek()) {
        shown_ = Shown::error;
        body_ = centredMessage(c_->errorMessage.peek()->toString(), t.colorScheme.error.isValid() ? t.colorScheme.error : QColor(Qt::red),
                               kDefaultTextMax);
        body_->findChild<QLabel*>()->setObjectName(QStringLiteral("results.error"));
    } else if (!groups || groups->empty()) {
        // Two cases end here: no grouped results at all, as after clearing, and a result with no
        // groups in it.
        shown_ = Shown::placeholder;
        body_ = centredMessage(QString::fromUtf8(kDefaultText), t.appColors.textMuted, kDefaultTextMax);
        body_->findChild<QLabel*>()->setObjectName(QStringLiteral("results.placeholder"));
    } else if (!pane_) {
        shown_ = Shown::sections;
        body_ = grouped(*groups, kOnePaneContentMax);
    } else {
        bool found = false;
        for (const auto& [name, _] : *groups) found = found || name == selected_;
        // The selected surah is kept if the new results still contain it, otherwise the first one
        // is taken. front() is valid because the empty case was handled above.
        if (!found) selected_ = groups->front().first;
        auto* box = new QWidget;
        auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(kSideInset, kGap, kSideInset, kGap);
        header->addWidget(textLabel(QStringLiteral("نتائج البحث"), t.textTheme.titleMedium, TextTone::onSurface));
        header->addStretch(1);
        auto* count = textLabel(arabicVerseCount(int(c_->resultAyahs.peek().size())) + QStringLiteral(" في ") +
                                    arabicSurahCount(int(groups->size())),
                                t.textTheme.bodyMedium, TextTone::onSurfaceVariant, {}, false);
        count->setObjectName(QStringLiteral("results.count"));
        header->addWidget(count);
        col->addLayout(header);
        auto* rule = new QFrame;
        rule->setProperty("role", "divider");
        col->addWidget(rule);
        if (wideList_) {
            shown_ = Shown::surahList;
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            auto* listScroll = plainScroll();
            listScroll->setObjectName(QStringLiteral("results.surahList"));
            // The list has a fixed width and the verses take the rest: a pane of 700 gives it 200,
            // one of 1200 gives it 280.
            listScroll->setFixedWidth(int(AdvancedSearchLayout::surahListWidth(width())));
            auto* list = new QWidget;
            auto* lcol = cardColumn(list, {kGap, kGap, kGap, kGap}, 2);
            // Points into the grouped results, which stay in place while this function runs, so
            // the verses need no copy to be found.
            const QList<QuranAyah>* selectedAyahs = nullptr;
            for (const auto& [name, ayahs] : *groups) {
                const bool sel = name == selected_;
                if (sel) selectedAyahs = &ayahs;
                auto* item = new TintBox([sel](const ThemeData& t) { return sel ? withAlpha(successOf(t), 0.14) : QColor(); });
                item->setObjectName(QStringLiteral("surah:") + name);
                item->setProperty("selected", sel);
                item->setCursor(Qt::PointingHandCursor);
                // Lets a row take focus by Tab as well as by click; key presses reach the row's
                // activation code only while it has the focus.
                item->setFocusPolicy(Qt::StrongFocus);
                item->setFixedHeight(kRowHeight);
                auto* line = new QHBoxLayout(item);
                line->setContentsMargins(12, 0, 12, 0);
                QLabel* title = sel ? colouredText(name, t.textTheme.bodyLarge.withWeight(700), successOf(t))
                                    : textLabel(name, t.textTheme.bodyLarge, TextTone::onSurface, {}, false);
                title->setAttribute(Qt::WA_TransparentForMouseEvents);
                line->addWidget(title, 1);
                auto* pill = new TintBox([](const ThemeData& t) { return withAlpha(t.colorScheme.primary, 0.12); }, kPillRadius);
                auto* pl = new QHBoxLayout(pill);
                pl->setContentsMargins(8, 2, 8, 2);
                QLabel* n = textLabel(QString::number(ayahs.size()), t.textTheme.labelMedium, TextTone::primary, {}, false);
                n->setAttribute(Qt::WA_TransparentForMouseEvents);
                pl->addWidget(n);
                // The pill is itself a TintBox with a mouse handler, so it is made transparent to
                // the mouse to let a click on the count select the row.
                pill->setAttribute(Qt::WA_TransparentForMouseEvents);
                pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                line->addWidget(pill, 0, Qt::AlignVCenter);
                // The tap handler keeps a copy of the name, since the results that own the
                // original may have been replaced by the time it runs.
                const QString chosen = name;
                item->onTap = [this, chosen] { selectSurah(chosen); };
                // A row of the surah list, picked as its tap does; its count says how many verses.
                platform::Semantics itemSemantics = platform::Semantics::choice(
                    QAccessible::ListItem, [sel] { return sel; }, item->onTap, [chosen] { return chosen; });
                // The count is captured by value for the same reason: the description can be asked
                // for after the results have changed.
                itemSemantics.description = [count = ayahs.size()] { return arabicCount(count, nouns::verse()); };
                platform::declareSemantics(item, std::move(itemSemantics));
                lcol->addWidget(item);
            }
            lcol->addStretch(1);
            listScroll->setWidget(list);
            row->addWidget(listScroll);
            auto* vrule = new TintBox([](const ThemeData& t) { return t.colorScheme.outlineVariant; }, 0);
            vrule->setFixedWidth(1);
            row->addWidget(vrule);
            // The selection was matched to a group above, so the pointer is set by now; the empty
            // list is just a fallback.
            row->addWidget(surahAyahs(selected_, selectedAyahs ? *selectedAyahs : QList<QuranAyah>()), 1);
            col->addLayout(row, 1);
        } else {
            shown_ = Shown::sections;
            col->addWidget(grouped(*groups, kPaneContentMax), 1);
        }
        body_ = box;
    }
    layout()->addWidget(body_);
}

// Lists the surahs as sections that open and close. Used in one pane and in a results pane too
// narrow for the surah list; the two differ in the width cap they pass.
QWidget* AdvancedSearchResults::grouped(const SurahAyahGroups& groups, int maxContent) {
    const ThemeData& t = AppTheme::of(this);
    auto* scroll = plainScroll();
    scroll->setObjectName(QStringLiteral("results.sections"));
    auto* list = new QWidget;
    auto* col = cardColumn(list, {0, 0, 0, 0}, kGap);
    for (const auto& [name, ayahs] : groups) {
        auto* section = new TintBox([](const ThemeData& t) { return withAlpha(t.colorScheme.outline, kSectionTint); });
        section->setObjectName(QStringLiteral("section:") + name);
        auto* scol = cardColumn(section, {12, 0, 12, 0}, kGap);
        auto* head = new TintBox([](const ThemeData&) { return QColor(); });
        head->setObjectName(QStringLiteral("section.header"));
        head->setCursor(Qt::PointingHandCursor);
        head->setFixedHeight(kRowHeight);
        auto* hl = new QHBoxLayout(head);
        hl->setContentsMargins(0, 0, 0, 0);
        // Sections start closed. The state is stored by surah name outside the body, so it lasts
        // through rebuilds, and a surah that turns up in a later search is open if it was left
        // open.
        const bool open = expanded_.value(name, false);
        QLabel* sectionTitle = textLabel(name + QStringLiteral(" (") + QString::number(ayahs.size()) + QStringLiteral(")"),
                                  t.textTheme.titleSmall, TextTone::onSurface, {}, false);
        sectionTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(sectionTitle, 1);
        auto* chevron = new AppIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 20);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(chevron);
        const QString key = name;
        // Flips the stored state first and then rebuilds, because the new body reads its chevron
        // and its cards from that state.
        head->onTap = [this, key] {
            expanded_.insert(key, !expanded_.value(key, false));
            rebuild();
        };
        scol->addWidget(head);
        // Cards are made only for an open section.
        if (open)
            for (const QuranAyah& a : ayahs) scol->addWidget(resultCard(a));
        // The section has no vertical margins, so the last card needs this space above the rounded
        // bottom edge.
        if (open) scol->addSpacing(kGap);
        col->addWidget(section);
    }
    col->addStretch(1);
    scroll->setWidget(centred(list, maxContent));
    return scroll;
}

QWidget* AdvancedSearchResults::surahAyahs(const QString& name, const QList<QuranAyah>& ayahs) {
    const ThemeData& t = AppTheme::of(this);
    auto* scroll = plainScroll();
    scroll->setObjectName(QStringLiteral("advanced-search-surah-") + name);
    auto* list = new QWidget;
    auto* col = cardColumn(list, {0, 0, 0, 0}, kGap);
    QLabel* heading = colouredText(name + QStringLiteral(" · ") + arabicVerseCount(int(ayahs.size())),
                                   t.textTheme.titleMedium.withWeight(700), successOf(t));
    heading->setObjectName(QStringLiteral("results.surahHeading"));
    col->addWidget(heading);
    for (const QuranAyah& a : ayahs) col->addWidget(resultCard(a));
    col->addStretch(1);
    scroll->setWidget(centred(list, kPaneContentMax));
    surahScroll_ = scroll;
    const int remembered = scrollOf_.value(name, 0);
    // The scroll bar has no range until the content has been laid out, and a value set before that
    // would be cut to 0. The scroll area is the context, so nothing runs if it is deleted first.
    QTimer::singleShot(0, scroll, [scroll, remembered] { scroll->verticalScrollBar()->setValue(remembered); });
    return scroll;
}

// --- Screen ----------------------------------------------------------------------------------

AdvancedSearchScreen::AdvancedSearchScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("advancedSearchScreen"));
    setLayoutDirection(Qt::RightToLeft);
    // The controller comes from the registry and is not made here, so it has to be registered
    // before the screen is built.
    c_ = platform::Registry::instance().find<AdvancedSearchController>();
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* bar = new QWidget;
    bar->setFixedHeight(kTitleBarHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kGap, 0, kSideInset, 0);
    auto* back = new IconButton(QStringLiteral("arrow-right"), 22, 40);
    back->setObjectName(QStringLiteral("advancedSearch.back"));
    back->setToolTip(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Does nothing when there is no navigator.
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    barRow->addWidget(back);
    barRow->addWidget(textLabel(QStringLiteral("البحث المتقدم"), t.textTheme.titleLarge, TextTone::onSurface), 1);
    col->addWidget(bar);

    // Container for whichever arrangement is current. The parts made below are kept for the life
    // of the screen, and relayout() only moves them in and out of it.
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("advancedSearch.area"));
    inputs_ = new AdvancedSearchInputs(c_);
    results_ = new AdvancedSearchResults(c_, false);
    chipsBox_ = new QWidget;
    chipsBox_->setObjectName(QStringLiteral("advancedSearch.chips"));
    new FlowLayout(chipsBox_, kGap, kGap);
    countRow_ = new QWidget;
    auto* countLine = new QHBoxLayout(countRow_);
    countLine->setContentsMargins(0, 0, 0, 0);
    countLine->addWidget(textLabel(QStringLiteral("نتائج البحث"), t.textTheme.titleSmall, TextTone::onSurface));
    countLine->addStretch(1);
    count_ = textLabel(QString(), t.textTheme.bodyMedium, TextTone::onSurfaceVariant, {}, false);
    count_->setObjectName(QStringLiteral("advancedSearch.count"));
    countLine->addWidget(count_);
    search_ = new QPushButton(QStringLiteral("بحث"));
    search_->setObjectName(QStringLiteral("advancedSearch.search"));
    search_->setProperty("variant", "success");
    search_->setFixedHeight(kSearchButtonHeight);
    connect(search_, &QPushButton::clicked, this, [this] { c_->performSearch(); });
    searchBox_ = new QWidget;
    auto* searchLine = new QVBoxLayout(searchBox_);
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchLine->addLayout(cappedColumn(search_, kSearchButtonMax));

    wall_ = new AuthWall(QStringLiteral("يجب تسجيل الدخول للوصول إلى البحث المتقدم"), area_);
    col->addWidget(wall_, 1);

    // These values decide between inputs and chips, the chip labels and the count, so a change in
    // one of them runs the same refreshMode(). The main text is not among them and is connected
    // separately below.
    for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&c_->hasResults, &c_->groupedResults, &c_->rootItems,
                                                                         &c_->resultAyahs, &c_->isLoading})
        platform::ever(*rx, this, [this] { refreshMode(); });
    connect(&c_->mainSearchController, &SearchTextController::textChanged, this, [this] { refreshMode(); });
    platform::ever(c_->showSearchButton, this, [this] { search_->setEnabled(c_->showSearchButton.peek()); });
    // The screen keeps its own copy so that its destructor does not have to read the controller.
    platform::ever(c_->hasSearched, this, [this] { hasSearched_ = c_->hasSearched.peek(); });
    search_->setEnabled(c_->showSearchButton.peek());
    // Makes a first arrangement from the width at construction; resizeEvent() replaces it if the
    // real width asks for the other one.
    relayout();
}

AdvancedSearchScreen::~AdvancedSearchScreen() {
    // Leaving after a search: a moment later the store may ask for a review.
    if (!hasSearched_) return;
    // The screen is gone when the timer fires, so there is no context object and the lambda
    // captures nothing. The service is looked up at that moment and may be absent.
    platform::Clock::current().singleShot(kReviewDelayMs, nullptr, [] {
        if (auto* review = platform::tryFind<AppReviewPromptService>()) review->maybeRequestReviewSoon();
    });
}

double AdvancedSearchScreen::queryPaneWidth() const { return queryPane_ ? queryPane_->width() : 0; }

// Asks for visibility relative to the area, so the answer does not depend on whether the window
// itself is on screen.
bool AdvancedSearchScreen::showsChips() const { return chipsBox_ && chipsBox_->isVisibleTo(area_); }

void AdvancedSearchScreen::resizeEvent(QResizeEvent*) {
    // The body takes the whole width of the screen.
    const AdvancedSearchLayout layout = AdvancedSearchLayout::of(width());
    // A full relayout is needed only when the number of panes changes. Within two panes just the
    // query pane is resized: at 1000 it is 360 wide, at 1300 it is 420.
    if (layout.isTwoPane() != twoPane_ || !built_) return relayout();
    if (queryPane_ && layout.queryPaneWidth) queryPane_->setFixedWidth(int(*layout.queryPaneWidth));
}

void AdvancedSearchScreen::relayout() {
    const AdvancedSearchLayout layout = AdvancedSearchLayout::of(width());
    twoPane_ = layout.isTwoPane();
    built_ = true;
    // Take the lasting elements out before the old arrangement goes.
    for (QWidget* element : {static_cast<QWidget*>(inputs_), static_cast<QWidget*>(results_), chipsBox_, countRow_, searchBox_})
        element->setParent(nullptr);
    // A widget can have only one layout, so the old one must go before a new one is set. Deleting
    // a layout leaves its widgets alive, which is why the wrappers are removed separately below.
    delete area_->layout();
    // By now the lasting parts have no parent, so the direct children left are wrappers of the old
    // arrangement, such as the query pane and its rule.
    for (QWidget* w : area_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    // The old pane is waiting to be deleted, and other methods test this pointer, so it must not
    // keep pointing there in the one-pane case.
    queryPane_ = nullptr;
    if (twoPane_) {
        auto* row = cardRow(area_, {0, 0, 0, 0}, 0);
        queryPane_ = new QWidget;
        queryPane_->setObjectName(QStringLiteral("advancedSearch.queryPane"));
        queryPane_->setFixedWidth(int(*layout.queryPaneWidth));
        auto* qcol = new QVBoxLayout(queryPane_);
        qcol->setContentsMargins(kSideInset, kGap, kSideInset, kGap + int(GetSizes::bottomPadding()));
        // Only the inputs scroll. The search button is added below the scroll area and so stays in
        // view however many rows there are.
        queryScroll_ = plainScroll();
        auto* scrolled = new QWidget;
        auto* scol = new QVBoxLayout(scrolled);
        scol->setContentsMargins(0, 0, 0, 0);
        scol->addWidget(inputs_);
        scol->addStretch(1);
        queryScroll_->setWidget(scrolled);
        qcol->addWidget(queryScroll_, 1);
        qcol->addWidget(searchBox_);
        row->addWidget(queryPane_);
        auto* rule = new TintBox([](const ThemeData& t) { return t.colorScheme.outlineVariant; }, 0);
        rule->setFixedWidth(1);
        row->addWidget(rule);
        row->addWidget(results_, 1);
        results_->setPane(true);
        // Kept for the one-pane layout; the query pane never shows chips.
        chipsBox_->setParent(this);
        countRow_->setParent(this);
        chipsBox_->hide();
        countRow_->hide();
    } else {
        auto* col = cardColumn(area_, {kSideInset, kGap, kSideInset, int(GetSizes::bottomPadding())}, kGap);
        auto* top = new QWidget;
        auto* tcol = new QVBoxLayout(top);
        tcol->setContentsMargins(0, 0, 0, 0);
        tcol->addWidget(chipsBox_);
        tcol->addWidget(inputs_);
        col->addLayout(cappedColumn(top, kOnePaneMax));
        col->addLayout(cappedColumn(countRow_, kOnePaneMax));
        results_->setPane(false);
        col->addWidget(results_, 1);
        col->addWidget(searchBox_);
    }
    // Qt hides a widget when its parent changes, so the parts have to be shown again.
    // refreshMode() then hides those that the current mode does not want.
    inputs_->show();
    results_->show();
    searchBox_->show();
    refreshMode();
}

void AdvancedSearchScreen::refreshMode() {
    const std::optional<SurahAyahGroups>& groups = c_->groupedResults.peek();
    // Chips replace the inputs only in one pane, and only while hasResults is set and there is at
    // least one group. Clearing hasResults is thus enough to bring the inputs back, with the
    // groups still there.
    const bool chipMode = !twoPane_ && groups && !groups->empty() && c_->hasResults.peek();
    if (!twoPane_) {
        if (chipMode) rebuildChips();
        chipsBox_->setVisible(chipMode);
        inputs_->setVisible(!chipMode);
        searchBox_->setVisible(!chipMode);
        // Follows the verses found and not the chip mode, so the count can stay visible while the
        // query is being edited.
        countRow_->setVisible(!c_->resultAyahs.peek().isEmpty());
        count_->setText(QString::number(c_->resultAyahs.peek().size()));
    } else {
        // With two panes there is room for the inputs beside the results, so they stay visible
        // whatever the state of the search.
        inputs_->setVisible(true);
        searchBox_->setVisible(true);
    }
}

void AdvancedSearchScreen::rebuildChips() {
    QLayout* flow = chipsBox_->layout();
    clearLayout(flow);
    int shown = 0;
    const QString main = c_->mainSearchController.text();
    if (!main.isEmpty()) {
        // The main chip has no delete action and so no cross; a tap on it returns to the inputs.
        flow->addWidget(new ChipWidget(main, successOf, {}, true, [this] { c_->switchToInputMode(); }));
        ++shown;
    }
    const QList<RootItemPtr>& items = c_->rootItems.peek();
    for (int i = 0; i < items.size(); ++i) {
        const RootItemPtr& it = items.at(i);
        // Rows left blank get no chip.
        if (it->text().isEmpty()) continue;
        const bool with = it->mode.peek() == kWithMode;
        // The two lambdas have different types, so both are wrapped in the same std::function type
        // to let the conditional operator choose between them.
        auto color = with ? std::function<QColor(const ThemeData&)>([](const ThemeData& t) { return t.colorScheme.primary; })
                          : std::function<QColor(const ThemeData&)>([](const ThemeData& t) {
                                return t.appColors.danger.isValid() ? t.appColors.danger : QColor(Qt::red);
                            });
        // Identifies the item by address, since its index may have changed by the time the chip is
        // deleted.
        const RootItem* raw = it.get();
        flow->addWidget(new ChipWidget(it->mode.peek() + QStringLiteral(": ") + it->text(), color,
                                       [this, raw] {
                                           // Deleting a chip runs the search again with the rest.
                                           const QList<RootItemPtr>& now = c_->rootItems.peek();
                                           for (int k = 0; k < now.size(); ++k)
                                               if (now.at(k).get() == raw) {
                                                   // The loop ends right after this, because the list
                                                   // it refers to has changed.
                                                   c_->removeRootAt(k);
                                                   break;
                                               }
                                           c_->updateShowButton();
                                           bool any = !c_->mainSearchController.text().isEmpty();
                                           for (const RootItemPtr& r : c_->rootItems.peek()) any = any || !r->text().isEmpty();
                                           // With some text left in the main field or a row, the
                                           // search runs again; with none, the results are
                                           // dropped, which ends the chip mode.
                                           if (any) c_->performSearch();
                                           else c_->groupedResults = std::nullopt;
                                       },
                                       false, {}));
        ++shown;
    }
    if (shown == 0) {
        // Happens when results exist but the query texts are all empty. This code runs inside
        // refreshMode(), so the switch waits for the event loop and does not change the watched
        // values in the middle of it.
        QTimer::singleShot(0, this, [this] { c_->switchToInputMode(); });
    }
}

}  // namespace app
