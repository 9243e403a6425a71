/*
 * Fills a layer over the window with a panel that holds an input and one scrolling body. Typed
 * text goes from the input to the controller and from there to refresh, which shows recent
 * searches, a message, word rows or root cards. Each of these builds a new body and hands it to
 * replaceBody, which resizes the panel and drops the old one. The choosable items are also kept in
 * two parallel lists, entryWidgets_ and entryChoices_, which the arrow keys and Enter work on. A
 * choice ends in the field's choose, which closes this view.
 */
#include "app/presentation/shared/search/search_suggestions.widget.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/ayah_spans.h"
#include "app/presentation/shared/search/root_search_card.widget.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QGlyphRun>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// The panel
constexpr int kPanelRadius = 28;
constexpr int kHeaderHeight = 56;
constexpr int kHeaderInset = 8;
constexpr int kBodyInset = 12;
constexpr int kMessageBoxHeight = 240;
// The rows
constexpr int kRowHeight = 60;
constexpr int kRowRadius = 12;
constexpr int kRowInset = 12;
constexpr int kRowGap = 12;
constexpr int kRowIconSize = 20;
constexpr int kSurahGlyphHeight = 26;
constexpr int kSurahGlyphWidth = 64;
constexpr int kCardsGap = 12;
// Cards below the panel made in each frame after the answer (an even number keeps rows whole).
constexpr int kCardsPerFrame = 4;

const char* kNoResults = "لا يوجد نتائج";
const char* kTypeMore = "اكتب حرفين أو أكثر لبدء البحث";

// An empty result makes twoLineRow leave out the second line. A word without a base still gets its
// label, with nothing after it.
QString wordSubtitle(const QuranWord& w) {
    const QString base = w.base.value_or(QString());
    switch (w.type) {
    case WordType::root: return QString::fromUtf8("جذرها: ") + base;
    case WordType::name: return QString::fromUtf8("اسم: ") + base;
    case WordType::harf: return QString::fromUtf8("حرف: ") + base;
    case WordType::end: return {};
    }
    return {};
}

// WordType::end falls to root by default, but showWords asks only for words that can be chosen,
// and that type is not among them.
WordCategory categoryOfWord(WordType type) {
    switch (type) {
    case WordType::name: return WordCategory::name;
    case WordType::harf: return WordCategory::harf;
    default: return WordCategory::root;
    }
}

// The panel's own surface: rounded while bounded, square when it fills the window.
class PanelFrame : public QWidget {
public:
    explicit PanelFrame(QWidget* parent) : QWidget(parent) { onThemeChanged(this); }
    // Set by placePanel, which knows whether the window is wide enough for a bounded panel.
    bool rounded = true;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(theme.appColors.surfaceSoft.isValid() ? theme.appColors.surfaceSoft : theme.colorScheme.surface);
        p.setPen(rounded ? QPen(theme.colorScheme.outlineVariant, 1) : Qt::NoPen);
        const double r = rounded ? kPanelRadius : 0;
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
};

// One row of a list: painted hover and keyboard marks; a click runs its action.
class SuggestionRow : public QWidget {
public:
    // An empty onTap makes a row that can be read but not chosen: no hand cursor, no hover mark
    // and no reaction to a click.
    SuggestionRow(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap)) {
        setLayoutDirection(Qt::RightToLeft);
        setFixedHeight(kRowHeight);
        setAttribute(Qt::WA_Hover);
        if (onTap_) setCursor(Qt::PointingHandCursor);
        onThemeChanged(this);
    }
    bool highlighted = false;

protected:
    void paintEvent(QPaintEvent*) override {
        // The keyboard mark is painted in any case, the hover mark only on a row with an action.
        // When both apply, the stronger keyboard tint is used.
        if (!highlighted && !(onTap_ && underMouse())) return;
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor c = theme.colorScheme.primary;
        c.setAlphaF(highlighted ? 0.12 : 0.06);
        p.setBrush(c);
        p.drawRoundedRect(rect(), kRowRadius, kRowRadius);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The surah's name as one glyph of the shipped surah-names font, then the verse number.
class SurahMark : public QWidget {
public:
    // The ligature is fixed when the mark is made, so a mark built before the surah list has
    // loaded keeps its text fallback until its row is built again.
    SurahMark(QString ligature, int surah, int ayah, QWidget* parent = nullptr)
        : QWidget(parent), ligature_(ligature.trimmed()), surah_(surah), ayah_(ayah) {
        setFixedSize(kSurahGlyphWidth + 36, kSurahGlyphHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(theme.colorScheme.primary);
        const QString number = AppUtils::toArabicNumbers(ayah_);
        QFont f = theme.textTheme.bodyMedium.font();
        p.setFont(f);
        const int numberW = QFontMetrics(f).horizontalAdvance(number) + 4;
        // Left to right on screen: the number at the left edge, the surah glyph after a space.
        drawPageText(p, QRect(0, 0, numberW, height()), Qt::AlignCenter, number, layoutDirection());
        const QRectF glyphBox(numberW + 4, 0, width() - numberW - 4, height());
        QRawFont font = MushafFontService::surahNamesFont();
        const QList<quint32> glyphs = ligature_.isEmpty() || !font.isValid() ? QList<quint32>()
                                                                              : font.glyphIndexesForString(ligature_);
        // Glyph index 0 is the font's "missing glyph". One such index is enough to fall back to
        // plain text, such as "surah007" for surah 7.
        if (glyphs.isEmpty() || glyphs.contains(0)) {
            drawPageText(p, glyphBox, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("surah%1").arg(surah_, 3, 10, QChar('0')), layoutDirection());
            return;
        }
        font.setPixelSize(glyphBox.height() * 1.1);
        const QGlyphRun run = rightToLeftGlyphRun(font, glyphs);
        const QRectF bounds = run.boundingRect();
        // Shrinks a name that is too wide and never enlarges one: a run 95 wide in a box of 76 is
        // scaled by 0.8. The inner maximum keeps an empty run from dividing by zero.
        const double scale = std::min(1.0, glyphBox.width() / std::max(1.0, bounds.width()));
        // Puts the scaled run's right edge on the box's right edge and centres it vertically. The
        // translation comes before the scaling so that it is counted in widget pixels, which is
        // why the bounds are multiplied by the scale here.
        p.translate(glyphBox.right() - bounds.right() * scale, glyphBox.center().y() - bounds.center().y() * scale);
        p.scale(scale, scale);
        p.drawGlyphRun(QPointF(0, 0), run);
    }

private:
    QString ligature_;
    int surah_, ayah_;
};

QString ligatureOf(int surah) {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) return {};
    const auto& list = quran->surahList();
    if (list.size() == 0) {
        quran->surahs();  // for the next rows; this one falls back to the number
        return {};
    }
    // Surahs are numbered from 1 and the list from 0. A number outside the list gives an empty
    // string, which SurahMark draws as text.
    return surah >= 1 && surah <= list.size() ? list.at(surah - 1).ligature : QString();
}

// A word of the mushaf carries its marks: its title is drawn in the Quran text face.
QWidget* twoLineRow(SuggestionRow* row, QWidget* leading, const QString& title, const QString& subtitle,
                    QWidget* trailing, bool quranTitle) {
    const ThemeData& theme = AppTheme::of(row);
    // The fonts have to be loaded before the title's label is made with the Quran style.
    if (quranTitle) ensureAyahFontsLoaded();
    const TextStyle titleStyle = quranTitle ? theme.appTextStyles.quranText.withSize(20).withWeight(700).withHeight(1.2)
                                            : theme.textTheme.bodyLarge;
    auto* line = cardRow(row, {kRowInset, 0, kRowInset, 0}, kRowGap);
    if (leading) line->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* t = textLabel(title, titleStyle, TextTone::onSurface, Qt::AlignLeading | Qt::AlignVCenter, false);
    // The labels let the mouse through so that a click on the text reaches the row. The trailing
    // widget is left as it is, because it may be a button with a click of its own.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addStretch(1);
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        QLabel* s = textLabel(subtitle, theme.textTheme.bodySmall, TextTone::onSurfaceVariant,
                              Qt::AlignLeading | Qt::AlignVCenter, false);
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(s);
    }
    texts->addStretch(1);
    line->addLayout(texts, 1);
    if (trailing) line->addWidget(trailing);
    return row;
}

}  // namespace

// The layer is the Qt parent and decides the area covered, while the field only supplies the bar's
// position, the options and the controller. The body shown first comes from the refresh call at
// the end, so the input, scroll area and panel must exist by then.
SearchSuggestionsView::SearchSuggestionsView(SearchField* field, QWidget* layer) : QWidget(layer), field_(field) {
    setObjectName(QStringLiteral("searchSuggestions"));
    setLayoutDirection(Qt::RightToLeft);
    auto* frame = new PanelFrame(this);
    panel_ = frame;
    panel_->setObjectName(QStringLiteral("searchSuggestions.panel"));
    auto* column = cardColumn(panel_, {1, 1, 1, kPanelRadius / 2}, 0);
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto* headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(kHeaderInset, 0, kHeaderInset, 0);
    // The arrow points right: toward the start of the right-to-left line.
    auto* back = new IconButton(QStringLiteral("arrow-right"), 22, 40);
    back->setObjectName(QStringLiteral("searchSuggestions.back"));
    back->setToolTip(QString::fromUtf8("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (field_) field_->closeView();
    });
    headRow->addWidget(back);
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("searchSuggestions.input"));
    input_->setProperty("role", QStringLiteral("bare"));
    input_->setLayoutDirection(Qt::RightToLeft);
    input_->setFont(AppTheme::of(this).textTheme.bodyLarge.font());
    input_->installEventFilter(this);
    headRow->addWidget(input_, 1);
    column->addWidget(header);
    auto* divider = new QFrame;
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    scroll_ = plainScrollArea();
    scroll_->setStyleSheet(QString());
    column->addWidget(scroll_, 1);

    SearchTextController* controller = field_ ? field_->controller() : nullptr;
    if (controller) {
        // Filled before the signals are connected, so the first text isn't sent back to the
        // controller.
        input_->setText(controller->text());
        // The controller is the connection's context object: once it is deleted the connection is
        // gone, and the raw pointer in the lambda is not used again.
        connect(input_, &QLineEdit::textChanged, controller, [controller](const QString& t) { controller->setText(t); });
        connect(controller, &SearchTextController::textChanged, this, [this](const QString& t) {
            // Text typed here comes back from the controller unchanged. Setting it again would
            // move the cursor to the end of the line in the middle of an edit.
            if (input_->text() != t) input_->setText(t);
            refresh(t);
        });
    }
    // The view is not in a layout of its parent, so it watches the layer's resizes to keep
    // covering it.
    if (layer) layer->installEventFilter(this);
    refresh(input_->text());
}

SearchSuggestionsView::~SearchSuggestionsView() = default;

void SearchSuggestionsView::placePanel() {
    if (!field_ || !parentWidget()) return;
    // This can send a resize event that calls placePanel again. The nested call sets the same
    // rectangle, which sends no further event, so it goes one level deep.
    setGeometry(parentWidget()->rect());
    QRect box = panelBounds();
    // The same limit as in SearchField::viewGeometry, which gives the whole window below it. The
    // two must change together.
    const bool bounded = size().width() >= 600;
    // Content taller than the panel can be gets the scroll bar beside it: its height is asked at
    // the narrower width it will have first, so that a full list is laid out at one width only.
    // A narrow window's panel fills it whatever its content.
    if (bounded) {
        // The height the panel needs around its body, 56 + 1 + 14 + 2 = 73. showCards subtracts
        // the same sum to find the room for cards, so keep them equal.
        const int chrome = kHeaderHeight + 1 + kPanelRadius / 2 + 2;
        const int inner = std::max(1, box.width() - 2);
        const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
        int bodyH = body_ ? body_->heightForWidth(std::max(1, inner - scrollBar)) : 0;
        if (body_ && chrome + bodyH <= box.height()) bodyH = body_->heightForWidth(inner);
        // heightForWidth is negative for a body whose height doesn't depend on its width; the size
        // hint is used then.
        if (body_ && bodyH < 0) bodyH = body_->sizeHint().height();
        const int content = chrome + bodyH;
        const int minH = std::min(int(height() * 0.7), 240);
        // In a window 800 high the panel may take 560. A body of 204 gives 277, a body of 100 is
        // raised to the minimum of 240, and a body of 900 is held at 560 and scrolls.
        box.setHeight(std::clamp(content, minH, std::max(minH, box.height())));
    }
    static_cast<PanelFrame*>(panel_)->rounded = bounded;
    panel_->setGeometry(box);
}

// The bar is measured in window coordinates and then moved into the layer's. For a layer that
// starts 50 below the window's top the offset is -50, so a bar at y 80 in the window is at y 30 in
// the layer.
QRect SearchSuggestionsView::panelBounds() const {
    if (!field_ || !parentWidget()) return {};
    const QRect bar(field_->mapTo(field_->window(), QPoint(0, 0)), field_->size());
    const QPoint offset = parentWidget()->mapFrom(field_->window(), QPoint(0, 0));
    return SearchField::viewGeometry(parentWidget()->size(), bar.translated(offset));
}

void SearchSuggestionsView::resizeEvent(QResizeEvent*) {
    if (!field_ || !parentWidget()) return;
    placePanel();
}

bool SearchSuggestionsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placePanel();
        // The event is only watched: returning false lets the layer handle its own resize. The key
        // branches below return true, so that the input doesn't act on those keys as well.
        return false;
    }
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            if (field_) field_->closeView();
            return true;
        case Qt::Key_Down:
            // Goes round at the end. With three entries the mark moves from -1 (none) to 0, 1, 2
            // and back to 0.
            setHighlighted(entryWidgets_.isEmpty() ? -1 : (highlighted_ + 1) % int(entryWidgets_.size()));
            return true;
        case Qt::Key_Up:
            // Goes round at the start. With three entries, both no mark and entry 0 lead to 2, and
            // 2 leads to 1.
            setHighlighted(entryWidgets_.isEmpty() ? -1
                                                   : (highlighted_ <= 0 ? int(entryWidgets_.size()) : highlighted_) - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter starts no search of its own: it chooses the marked entry, or the first one
            // when none is marked (as typing and pressing Enter means).
            if (highlighted_ < 0 && !entryChoices_.isEmpty()) setHighlighted(0);
            chooseHighlighted();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchSuggestionsView::mousePressEvent(QMouseEvent* e) {
    // Presses that the panel's children don't handle bubble up to here too, so the position
    // decides: only one outside the panel closes the view.
    if (!panel_->geometry().contains(e->pos()) && field_) field_->closeView();
}

// An index that matches no entry, such as -1, takes the mark off all of them. SuggestionRow has no
// Q_OBJECT, so it needs dynamic_cast where the card can use qobject_cast.
void SearchSuggestionsView::setHighlighted(int index) {
    highlighted_ = index;
    for (int i = 0; i < entryWidgets_.size(); ++i) {
        QWidget* w = entryWidgets_[i];
        const bool on = i == highlighted_;
        if (auto* card = qobject_cast<RootSearchCardWidget*>(w)) card->setHighlighted(on);
        else if (auto* row = dynamic_cast<SuggestionRow*>(w)) {
            row->highlighted = on;
            row->update();
        }
        if (on) scroll_->ensureWidgetVisible(w, 0, 8);
    }
}

void SearchSuggestionsView::chooseHighlighted() {
    if (highlighted_ < 0 || highlighted_ >= entryChoices_.size()) return;
    // Copied out of the list, so the function stays alive during its own call whatever happens to
    // the list meanwhile.
    const std::function<void()> choose = entryChoices_[highlighted_];
    choose();
}

// Both lists grow together here and are cleared together before each new body, so one index always
// names a widget and its action.
void SearchSuggestionsView::addEntry(QWidget* widget, std::function<void()> choose) {
    entryWidgets_.append(widget);
    entryChoices_.append(std::move(choose));
}

void SearchSuggestionsView::replaceBody(QWidget* body, Content content) {
    body->setLayoutDirection(Qt::RightToLeft);
    body->setAutoFillBackground(false);
    // Set before placePanel, which measures body_ to find the panel's height. The mark is reset as
    // well, since its index belonged to the previous entries.
    body_ = body;
    content_ = content;
    highlighted_ = -1;
    // The panel first takes the size of the new content, so that the content is laid out at the
    // width it will keep rather than at the old panel's.
    placePanel();
    scroll_->setWidget(body);  // deletes the old body
    body->setAutoFillBackground(false);  // the scroll area turned it on: the panel paints the surface
    placePanel();
    emit contentShown();
}

// The text is taken by value because the coroutine may outlive the caller's string. It can suspend
// twice, and after each wait it must find the view alive and its own serial still the latest
// before it touches the panel.
QCoro::Task<> SearchSuggestionsView::refresh(QString text) {
    // Raised on every call, even for text too short to search, so that an older answer is dropped.
    // If "ab" takes serial 5 and "abc" takes 6, the answer for "ab" finds 6 and stops.
    const int serial = ++serial_;
    QPointer<SearchSuggestionsView> self(this);
    if (!field_) co_return;
    if (text.trimmed().size() < kMinQueryLength) {
        showRecentOrHint();
        co_return;
    }
    // Both options are copied before the first wait, so nothing after it depends on the field.
    const SearchField::Suggestions source = field_->options_.suggestions;
    const bool main = field_->isMain();
    QList<QuranWord> words;
    if (source) {
        QCoro::Task<QList<QuranWord>> asking = source(text);
        words = co_await std::move(asking);
    }
    // self is tested first: if the view was deleted during the wait, serial_ can't be read any
    // more.
    if (!self || serial != serial_) co_return;
    if (words.isEmpty()) co_return showMessage(QString::fromUtf8(kNoResults));
    if (!main) co_return showWords(std::move(words));
    QList<RootSearchCard> cards;
    // Without the service the list stays empty and ends in the "no results" message, just as a
    // failed build does.
    if (auto* search = platform::tryFind<SearchService>()) {
        try {
            QCoro::Task<QList<RootSearchCard>> building = search->buildRootCards(words);
            cards = co_await std::move(building);
        } catch (...) {
            cards.clear();  // the field shows no failures: an unreadable answer has no results
        }
    }
    if (!self || serial != serial_) co_return;
    if (cards.isEmpty()) co_return showMessage(QString::fromUtf8(kNoResults));
    showCards(std::move(cards));
}

void SearchSuggestionsView::showMessage(const QString& text) {
    // Empties the entries, so that the arrow keys and Enter find nothing to act on while a message
    // is shown.
    entryWidgets_.clear();
    entryChoices_.clear();
    auto* box = new QWidget;
    box->setFixedHeight(kMessageBoxHeight);
    auto* column = new QVBoxLayout(box);
    column->addWidget(textLabel(text, AppTheme::of(this).textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter));
    replaceBody(box, text == QString::fromUtf8(kNoResults) ? Content::noResults : Content::hint);
}

void SearchSuggestionsView::showRecentOrHint() {
    auto* search = platform::tryFind<SearchService>();
    // A missing service counts as an empty history and leads to the typing hint.
    recents_ = search ? search->getRecentSearches() : QList<RecentSearch>();
    if (recents_.isEmpty()) return showMessage(QString::fromUtf8(kTypeMore));
    entryWidgets_.clear();
    entryChoices_.clear();
    const ThemeData& theme = AppTheme::of(this);
    auto* body = new QWidget;
    auto* column = cardColumn(body, {kBodyInset, kBodyInset, kBodyInset, kBodyInset}, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(textLabel(QString::fromUtf8("البحث السابق"), theme.textTheme.titleSmall, TextTone::onSurface,
                              Qt::AlignLeading | Qt::AlignVCenter, false));
    head->addStretch(1);
    auto* clearAll = new QPushButton(QString::fromUtf8("مسح الكل"));
    clearAll->setObjectName(QStringLiteral("searchSuggestions.clearAll"));
    clearAll->setProperty("variant", QStringLiteral("text"));
    clearAll->setCursor(Qt::PointingHandCursor);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        if (auto* s = platform::tryFind<SearchService>()) s->clearRecentSearches();
        showRecentOrHint();
    });
    head->addWidget(clearAll);
    column->addLayout(head);
    for (const RecentSearch& recent : recents_) {
        const RecentSearch r = recent;
        // The same action serves the mouse through the row and the keyboard through addEntry. It
        // holds its own copy of the search, since recents_ is replaced whenever this list is
        // rebuilt.
        auto choose = [this, r] {
            if (field_) field_->choose(r.query, r.category);
        };
        auto* row = new SuggestionRow(choose);
        row->setObjectName(QStringLiteral("recent:") + r.query);
        auto* remove = new IconButton(QStringLiteral("x"), 18, 36);
        remove->setObjectName(QStringLiteral("searchSuggestions.remove"));
        remove->setToolTip(QString::fromUtf8("حذف"));
        connect(remove, &QAbstractButton::clicked, this, [this, q = r.query] {
            if (auto* s = platform::tryFind<SearchService>()) s->removeRecentSearch(q);
            showRecentOrHint();
        });
        twoLineRow(row, new AppIcon(QStringLiteral("clock"), kRowIconSize,
                                    [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }),
                   r.query, categoryWord(r.category), remove, false);
        column->addWidget(row);
        addEntry(row, choose);
    }
    column->addStretch(1);
    replaceBody(body, Content::recent);
}

void SearchSuggestionsView::showWords(QList<QuranWord> words) {
    words_ = std::move(words);
    entryWidgets_.clear();
    entryChoices_.clear();
    auto* body = new QWidget;
    auto* column = cardColumn(body, {kBodyInset, kBodyInset, kBodyInset, kBodyInset}, 0);
    for (const QuranWord& word : words_) {
        // A word without a usable base is shown but can't be chosen and gets no entry. With such a
        // word between two others, Down goes from the first to the third, so entry numbers are not
        // row numbers.
        const bool choosable = word.base && !word.base->trimmed().isEmpty() && word.type != WordType::end;
        std::function<void()> choose;
        if (choosable) {
            const QString base = *word.base;
            const WordCategory category = categoryOfWord(word.type);
            choose = [this, base, category] {
                if (field_) field_->choose(base, category);
            };
        }
        auto* row = new SuggestionRow(choose);
        row->setObjectName(QStringLiteral("word:") + word.location);
        twoLineRow(row, nullptr, word.text, wordSubtitle(word), new SurahMark(ligatureOf(word.surah), word.surah, word.ayah),
                   true);
        column->addWidget(row);
        if (choosable) addEntry(row, choose);
    }
    column->addStretch(1);
    replaceBody(body, Content::words);
}

RootSearchCardWidget* SearchSuggestionsView::makeCard(const RootSearchCard& card, QHash<QString, RootSearchCardWidget*>* shown,
                                                      RootCardGrid* grid) {
    const QString root = card.root;
    const WordCategory category = card.category;
    auto choose = [this, root, category] {
        if (field_) field_->choose(root, category);
    };
    // The lookup text must have the same form as the card's key(), under which showCards stored
    // it. Taking the card out of the map means a repeated root gets a new widget instead of the
    // same one twice.
    RootSearchCardWidget* w = shown ? shown->take(root + QLatin1Char(':') + wordCategoryName(category)) : nullptr;
    if (w && w->card() == card) {
        // The reused card may still carry the old mark, while the new list starts with none. Its
        // old action stays right, because its root and category are unchanged.
        w->setHighlighted(false);
    } else {
        // A card taken from the map with different content is simply left in the old grid and goes
        // with it.
        w = new RootSearchCardWidget(card, choose, grid);
        w->setObjectName(QStringLiteral("card:") + w->key());
    }
    addEntry(w, choose);
    return w;
}

void SearchSuggestionsView::showCards(QList<RootSearchCard> cards) {
    cards_ = std::move(cards);
    entryWidgets_.clear();
    entryChoices_.clear();
    // A card the last keystroke showed with the same content is moved to the new grid as it is,
    // its verse already laid out; the others go with the old body.
    QHash<QString, RootSearchCardWidget*> shown;
    if (auto* grid = body_ ? body_->findChild<RootCardGrid*>() : nullptr)
        for (RootSearchCardWidget* w : grid->cards()) shown.insert(w->key(), w);
    // Eight cards are taller than the panel: their width is the panel's less the scroll bar.
    const QRect bounds = panelBounds();
    // Has to match the body width placePanel measures with: a panel 500 wide with a scroll bar of
    // 10 leaves 500 - 2 - 10 - 24 = 464.
    const int gridWidth = bounds.width() - 2 - scroll_->verticalScrollBar()->sizeHint().width() - 2 * kBodyInset;
    // Only the rows that fill the panel are made with the answer (whole rows: the count stops at
    // a row's end); the rest come in the frames after.
    const int cols = RootCardGrid::columnsFor(gridWidth);
    const int cell = std::max(1, RootCardGrid::cellWidth(gridWidth));
    const int inView = bounds.height() - (kHeaderHeight + 1 + kPanelRadius / 2 + 2) - kBodyInset;
    // The new body is made where it will live, and each card in its grid: moving a made tree
    // works its style out again for every widget in it.
    auto* body = new QWidget(scroll_->viewport());
    auto* column = cardColumn(body, {kBodyInset, kBodyInset, kBodyInset, kBodyInset}, kCardsGap);
    auto* grid = new RootCardGrid({}, body);
    grid->setHintWidth(gridWidth);
    column->addWidget(grid);
    column->addStretch(1);
    QList<RootSearchCardWidget*> widgets;
    int y = 0, rowH = 0, made = 0;
    // y grows only when a row is complete, so the loop ends at a row's end or with the last card.
    // With two columns, rows 200 high and room for 475, y goes 212, 424, 636 and six cards are
    // made. If there is no room at all, none is made here and the later frames make them.
    for (; made < cards_.size() && y < inView; ++made) {
        RootSearchCardWidget* w = makeCard(cards_[made], &shown, grid);
        widgets << w;
        rowH = std::max(rowH, w->heightForWidth(cell));
        if ((made + 1) % cols == 0) {
            y += rowH + kCardsGap;
            rowH = 0;
        }
    }
    // Must come before replaceBody, which deletes the old body together with the cards still in
    // it.
    grid->adopt(widgets);
    replaceBody(body, Content::cards);
    showLaterCards(grid, made);
}

// Adds the remaining cards in small groups, each call planning the next. With 20 cards and 6
// already made, the frames add 4, 4, 4 and 2. New entries go to the end of the lists in card
// order, so a mark set in the meantime stays on its card.
void SearchSuggestionsView::showLaterCards(RootCardGrid* grid, int from) {
    if (from >= cards_.size()) return;
    const QPointer<RootCardGrid> target(grid);
    platform::afterNextFrame(this, [this, target, from] {
        // A newer answer took the grid's place.
        if (!target || !body_ || target->parentWidget() != body_ || content_ != Content::cards) return;
        QList<RootSearchCardWidget*> more;
        int next = from;
        // No map of old cards is passed: the old body is gone by now, so these are all new
        // widgets.
        for (; next < cards_.size() && more.size() < kCardsPerFrame; ++next) more << makeCard(cards_[next], nullptr, target);
        target->append(more);
        // The body has grown, so the panel's height is worked out again before the next group is
        // planned.
        placePanel();
        showLaterCards(target, next);
    });
}

}  // namespace app
