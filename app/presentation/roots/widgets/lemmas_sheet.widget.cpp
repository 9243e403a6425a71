/*
 * Builds a searchable picker of word forms grouped into nouns and verbs, and the bottom sheet that
 * shows it and hands the choice back. The body holds the query, the open state of both sections
 * and the selection; a change to any of them ends in rebuild(), which filters both maps again and
 * replaces the scrolled content. Chip taps come in through toggle(), which also reports the new
 * selection to the sheet's own copy. Closing the sheet passes that copy on as a QVariant, and the
 * awaiting coroutine turns it into an optional list.
 */
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "platform/navigation/nav.h"
#include "platform/views/css_color.h"
#include "platform/views/scrolling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The top block
constexpr int kTopPadding = 12;
constexpr int kSide = 16;
constexpr int kStatGap = 8;
constexpr int kFieldTop = 10;
// The sections
constexpr int kSectionGap = 10;
constexpr int kCardPadding = 10;
constexpr int kCardRadius = 12;
constexpr int kChipGap = 6;
// The empty state
constexpr int kEmptyIcon = 56;
constexpr double kEmptyIconOpacity = 0.25;
// The sheet
constexpr int kSheetRadius = 16;

// Query and candidate both have to pass through here before they are compared, otherwise case or
// the spelling differences the Arabic normalizer evens out would hide a match. Empty text returns
// before the normalizer is reached.
QString folded(const QString& text) {
    const QString lower = text.toLower();
    return lower.isEmpty() ? lower : normalizeArabicForSearch(lower);
}

// A card or chip surface painted from the theme at paint time.
class Surface : public QWidget {
public:
    // A card has an outline and a fixed corner radius. Pill and capsule have no outline and take
    // half their height as radius, so their ends stay round at any height; they differ just in the
    // strength of the primary tint.
    enum class Kind { card, pill, capsule };
    Surface(Kind kind, QWidget* parent = nullptr) : QWidget(parent), kind_(kind) { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-wide outline on whole pixels and keeps it inside the
        // widget; drawn on the bare rect, its outer half would be cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (kind_) {
        case Kind::card:
            p.setPen(QPen(details_style::withAlpha(t.colorScheme.outlineVariant, 0.8), 1));
            p.setBrush(t.colorScheme.surface);
            p.drawRoundedRect(r, kCardRadius, kCardRadius);
            break;
        case Kind::pill:
            p.setPen(Qt::NoPen);
            p.setBrush(details_style::withAlpha(t.colorScheme.primary, 0.10));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            break;
        case Kind::capsule:
            p.setPen(Qt::NoPen);
            p.setBrush(details_style::withAlpha(t.colorScheme.primary, 0.07));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            break;
        }
    }

private:
    Kind kind_;
};

// Runs its callback when the left button is released inside the widget, so a press that is dragged
// off before the release does nothing. An empty callback is tolerated.
class Clickable : public QWidget {
public:
    explicit Clickable(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// Adds up the list lengths, so a form that stands under two lemmas counts twice: lists of 3 and 2
// forms give 5, even if they share one.
qint64 formsIn(const LemmaConjugations& map) {
    qint64 n = 0;
    for (const auto& [lemma, forms] : map) n += forms.size();
    return n;
}
}  // namespace

LemmaConjugations filterLemmas(const LemmaConjugations& map, const QString& query) {
    // Tests the raw query. One that is not empty but folds to nothing still goes through the loop
    // and keeps all lemmas, because any string contains the empty string.
    if (query.isEmpty()) return map;
    const QString q = folded(query);
    LemmaConjugations out;
    for (const auto& [lemma, forms] : map) {
        // The lemma is tested first, and a hit skips the test of its forms. With query "ab", a
        // lemma "abc" keeps forms "abc" and "xyz", while a lemma "q" with the same forms keeps
        // just "abc".
        if (folded(lemma).contains(q)) {
            out.emplace_back(lemma, forms);
            continue;
        }
        QStringList kept;
        for (const QString& f : forms)
            if (folded(f).contains(q)) kept << f;
        if (!kept.isEmpty()) out.emplace_back(lemma, kept);
    }
    return out;
}

QString lemmaDisplayText(QString lemma) {
    // Works on its own copy of the text. The result is for the card's label; filterLemmas compares
    // the stored lemma, so these replacements have no effect on searching.
    lemma.remove(QChar(0x06E2));
    lemma.replace(QChar(0x06E6), QChar(0x064A));
    return lemma;
}

// For example 12 of 12 gives "12" and 3 of 12 gives "3 / 12". The total is the count stored in the
// Lemmas data, not a recount of the lists, so the short form appears when the stored count and the
// counted forms agree.
QString lemmaCountText(qint64 shown, qint64 total) {
    return shown == total ? QString::number(shown) : QStringLiteral("%1 / %2").arg(shown).arg(total);
}

// ---------------------------------------------------------------------------------------------

LemmasBody::LemmasBody(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("lemmasBody"));
    setLayoutDirection(Qt::RightToLeft);
    // Drops repeats but keeps the order of first appearance, so the number on the apply button
    // counts distinct forms.
    for (const QString& f : o_.initialConjugations)
        if (!selected_.contains(f)) selected_ << f;
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("lemmas.top"));
    // A header brings its own spacing above, so the top padding is dropped when there is one.
    // Adding it to this layout also makes it a child of the body, which then owns it.
    auto* topColumn = cardColumn(top, {kSide, o_.header ? 0 : kTopPadding, kSide, kTopPadding}, 0);
    if (o_.header) topColumn->addWidget(o_.header);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(kStatGap);
    // Takes the label pointer by reference because it creates the label and stores it in the
    // member passed in; rebuild() later writes the number through nounCount_ or verbCount_.
    const auto statChip = [&](const QString& label, QLabel*& count) {
        auto* chip = new Surface(Surface::Kind::capsule);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 6, 6, 6);
        auto* l = new QLabel(label);
        l->setFont(AppTheme::of(this).textTheme.labelLarge.withWeight(700).font());
        setTextTone(l, TextTone::primary);
        row->addWidget(l);
        row->addStretch(1);
        auto* pill = new Surface(Surface::Kind::pill);
        auto* pr = new QHBoxLayout(pill);
        pr->setContentsMargins(10, 2, 10, 2);
        count = new QLabel;
        count->setFont(AppTheme::of(this).textTheme.labelMedium.withWeight(800).font());
        setTextTone(count, TextTone::primary);
        pr->addWidget(count);
        row->addWidget(pill);
        // Equal stretch makes the two chips share the row's width evenly.
        stats->addWidget(chip, 1);
    };
    statChip(QString::fromUtf8("الأسماء"), nounCount_);
    statChip(QString::fromUtf8("الأفعال"), verbCount_);
    topColumn->addLayout(stats);
    topColumn->addSpacing(kFieldTop);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("lemmas.search"));
    field_->setPlaceholderText(QString::fromUtf8("ابحث في التصريفات..."));
    field_->setLayoutDirection(Qt::RightToLeft);
    field_->addAction(QIcon(appIconPath(QStringLiteral("search"))), QLineEdit::LeadingPosition);
    auto* clear = new QAction(QIcon(appIconPath(QStringLiteral("x"))), QString(), field_);
    clear->setObjectName(QStringLiteral("lemmas.clear"));
    field_->addAction(clear, QLineEdit::TrailingPosition);
    clear->setVisible(false);
    // Clearing the field emits textChanged, which hides this action and resets the query, so
    // nothing more is needed here.
    connect(clear, &QAction::triggered, this, [this] { field_->clear(); });
    clear_ = nullptr;
    connect(field_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        setQuery(text);
    });
    topColumn->addWidget(field_);
    column->addWidget(top);
    auto* divider = new QFrame;
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);

    // The empty view and the scroll area below both take the stretch of the column. rebuild()
    // shows one and hides the other, so they act as two faces of the same space.
    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("lemmas.empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new AppIcon(QStringLiteral("search-x"), kEmptyIcon, [](const ThemeData& t) {
        return details_style::withAlpha(t.colorScheme.onSurfaceVariant, kEmptyIconOpacity);
    }), 0, Qt::AlignHCenter);
    auto* none = new QLabel(QString::fromUtf8("لا يوجد نتائج"));
    none->setAlignment(Qt::AlignCenter);
    setTextTone(none, TextTone::onSurfaceVariant);
    emptyColumn->addWidget(none);
    emptyColumn->addStretch(1);
    column->addWidget(empty_, 1);

    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("lemmas.sections"));
    column->addWidget(scroll_, 1);

    // The button exists just when a callback was given; otherwise apply_ stays null, which
    // rebuild() checks before it sets the label.
    if (o_.onApply) {
        auto* apply = new QPushButton;
        apply->setObjectName(QStringLiteral("lemmas.apply"));
        connect(apply, &QPushButton::clicked, this, [this] { o_.onApply(selected_); });
        auto* applyRow = new QHBoxLayout;
        applyRow->setContentsMargins(kSide, 8, kSide, kSide);
        applyRow->addWidget(apply);
        column->addLayout(applyRow);
        apply_ = apply;
    }
    // Has to come last: rebuild() writes to the count labels, the empty view, the scroll area and
    // the apply button, so all of them must have been created by now.
    rebuild();
}

// The query is stored before the field is touched. Setting the field's text emits textChanged,
// which calls this method again with the same text, and that inner call stops at the first line.
// The order therefore gives one rebuild for one change, whether it came from typing or from a
// caller.
void LemmasBody::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    if (field_->text() != query) field_->setText(query);
    rebuild();
}

// Selection goes by the text of the form. A form under two lemmas is thus selected in both places,
// and a selected form stays selected while the search hides it. With [a, b] selected, toggling a
// leaves [b], and toggling it again gives [b, a], since a new pick goes to the end.
void LemmasBody::toggle(const QString& form) {
    if (selected_.contains(form)) selected_.removeAll(form);
    else selected_ << form;
    // The view is rebuilt before the callback runs, so a listener that looks at the chips finds
    // them in step with the selection it receives.
    rebuild();
    if (o_.onChanged) o_.onChanged(selected_);
}

void LemmasBody::setSectionOpen(bool nouns, bool open) {
    (nouns ? nounsOpen_ : verbsOpen_) = open;
    rebuild();
}

QString LemmasBody::nounCountText() const { return nounCount_->text(); }
QString LemmasBody::verbCountText() const { return verbCount_->text(); }
// Asks isHidden(), not isVisible(), because a widget inside a parent that is not on screen yet
// counts as invisible even when nothing has hidden it.
bool LemmasBody::showsNoResults() const { return !empty_->isHidden(); }

// Lists the chips of the last rebuild, nouns before verbs. A closed section contributes none
// because its chips are not built, and a chip deleted since then is skipped through its null
// QPointer.
QList<AppChip*> LemmasBody::chips() const {
    QList<AppChip*> out;
    for (const auto& c : chips_)
        if (c) out << c.data();
    return out;
}

// Returns a box without a parent; the caller takes charge of it by adding it to a layout. The map
// is expected to be filtered already and not empty, since rebuild() leaves out a section with no
// lemmas.
QWidget* LemmasBody::section(const QString& title, const LemmaConjugations& map, bool nouns) {
    auto* box = new QWidget;
    auto* column = cardColumn(box, {0, 0, 0, 0}, kSectionGap);
    const bool open = nouns ? nounsOpen_ : verbsOpen_;
    // The open state is captured as it was when the header was built. That stays correct because
    // setSectionOpen() rebuilds, and the new header captures the new state.
    auto* header = new Clickable([this, nouns, open] { setSectionOpen(nouns, !open); });
    header->setObjectName(nouns ? QStringLiteral("lemmas.nounsHeader") : QStringLiteral("lemmas.verbsHeader"));
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(0, 4, 0, 4);
    auto* t = new QLabel(title);
    t->setFont(AppTheme::of(this).textTheme.titleSmall.withWeight(800).font());
    setTextTone(t, TextTone::primary);
    hr->addWidget(t);
    auto* circle = new Surface(Surface::Kind::pill);
    auto* cr = new QHBoxLayout(circle);
    cr->setContentsMargins(8, 1, 8, 1);
    // Counts the filtered forms, and it is shown on a closed section too, so the user can see that
    // a search has hits inside it.
    auto* n = new QLabel(QString::number(formsIn(map)));
    n->setFont(AppTheme::of(this).textTheme.labelSmall.withWeight(800).font());
    setTextTone(n, TextTone::primary);
    cr->addWidget(n);
    hr->addWidget(circle);
    hr->addStretch(1);
    hr->addWidget(new AppIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 18,
                              [](const ThemeData& th) { return th.colorScheme.primary; }));
    column->addWidget(header);
    if (open) {
        for (const auto& [lemma, forms] : map) {
            auto* card = new Surface(Surface::Kind::card);
            card->setObjectName(QStringLiteral("lemmas.card"));
            auto* cc = cardColumn(card, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, 8);
            auto* titleRow = new QHBoxLayout;
            auto* pill = new Surface(Surface::Kind::pill);
            auto* pr = new QHBoxLayout(pill);
            pr->setContentsMargins(12, 3, 12, 3);
            auto* name = new QLabel(lemmaDisplayText(lemma));
            name->setObjectName(QStringLiteral("lemmas.lemma"));
            name->setFont(AppTheme::of(this).appTextStyles.quranText.withSize(17).withWeight(700).withHeight(1.3).font());
            setTextTone(name, TextTone::primary);
            pr->addWidget(name);
            titleRow->addWidget(pill);
            auto* count = new QLabel(QStringLiteral("(%1)").arg(forms.size()));
            setTextTone(count, TextTone::onSurfaceVariant);
            titleRow->addWidget(count);
            titleRow->addStretch(1);
            cc->addLayout(titleRow);
            auto* wrap = new QWidget;
            auto* flow = new FlowLayout(wrap, kChipGap, kChipGap);
            for (const QString& form : forms) {
                AppChip::Options co;
                co.label = form;
                co.selected = selected_.contains(form);
                co.quranFont = true;
                // Captures the form by value: the map it comes from is a local of rebuild() and is
                // gone long before a tap arrives.
                co.onTap = [this, form] { toggle(form); };
                auto* chip = new AppChip(std::move(co));
                // Dynamic properties let code that holds just the widget read which form the chip
                // stands for and whether it was selected when built.
                chip->setProperty("form", form);
                chip->setProperty("selected", selected_.contains(form));
                flow->addWidget(chip);
                chips_ << chip;
            }
            cc->addWidget(wrap);
            column->addWidget(card);
        }
    }
    return box;
}

// Recreates the whole content from the query, the open flags and the selection instead of patching
// single chips. Widgets from before the call must not be kept by callers, as the scroll area
// deletes its old content when it gets the new one.
void LemmasBody::rebuild() {
    // Emptied first because section() appends to this list while it builds; otherwise entries of
    // the previous content would pile up.
    chips_.clear();
    const LemmaConjugations nouns = filterLemmas(o_.lemmas.nounLemmasConjugations, query_);
    const LemmaConjugations verbs = filterLemmas(o_.lemmas.verbLemmasConjugations, query_);
    // The shown part follows the query while the total does not, so searching turns "40" into
    // something like "7 / 40".
    nounCount_->setText(lemmaCountText(formsIn(nouns), o_.lemmas.nounConjugationsCount));
    verbCount_->setText(lemmaCountText(formsIn(verbs), o_.lemmas.verbConjugationsCount));
    const bool none = nouns.empty() && verbs.empty();
    empty_->setVisible(none);
    scroll_->setVisible(!none);
    // Read before the swap, because setWidget() puts the scroll bar back to 0. On the first run
    // there is no content yet and the position is 0.
    const int keep = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = cardColumn(content, {kSide, kSectionGap, kSide, kSectionGap}, kSectionGap * 2);
    if (!nouns.empty()) column->addWidget(section(QString::fromUtf8("الأسماء"), nouns, true));
    if (!verbs.empty()) column->addWidget(section(QString::fromUtf8("الأفعال"), verbs, false));
    column->addStretch(1);
    scroll_->setWidget(content);
    // Repeated on purpose: QScrollArea::setWidget() turns autoFillBackground on for the widget it
    // is given, which would paint over the surface behind it.
    content->setAutoFillBackground(false);
    // Puts the reader back where they were, so that tapping a chip far down does not jump to the
    // top. The bar limits the value to its range, which covers content that became shorter.
    scroll_->verticalScrollBar()->setValue(keep);
    if (apply_)
        static_cast<QPushButton*>(apply_.data())->setText(QString::fromUtf8("تطبيق (") + QString::number(selected_.size()) + ")");
}

// ---------------------------------------------------------------------------------------------

LemmasBottomSheet::LemmasBottomSheet(Lemmas lemmas, QStringList initialConjugations, QWidget* parent)
    : QWidget(parent), selected_(initialConjugations) {
    setObjectName(QStringLiteral("lemmasSheet"));
    setLayoutDirection(Qt::RightToLeft);
    auto* header = new QWidget;
    auto* hc = new QVBoxLayout(header);
    hc->setContentsMargins(0, 8, 0, 10);
    hc->addWidget(new SheetGrabber);
    auto* titleRow = new QHBoxLayout;
    // Balances the close button at the other end of the row, which is given the same 40, so that
    // the centred title sits in the middle of the sheet.
    titleRow->addSpacing(40);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("lemmas.title"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextFormat(Qt::RichText);
    title->setFont(AppTheme::of(this).textTheme.titleMedium.font());
    setTextTone(title, TextTone::onSurface);
    // Escaped because the title is rich text and markup characters in the root would be read as
    // tags. It is taken here, before lemmas is moved into the body's options below.
    const QString root = lemmas.root.toHtmlEscaped();
    // The colour is written into the HTML itself, so a theme change cannot reach it through the
    // label's tone; the text has to be composed again, which is why this is also registered for
    // theme changes.
    const auto paintTitle = [title, root] {
        title->setText(QString::fromUtf8("تصريفات ") + QStringLiteral("<b style=\"color:%1\">%2</b>")
                                                           .arg(platform::cssColor(AppTheme::of(title).colorScheme.primary), root));
    };
    paintTitle();
    onThemeChanged(title, paintTitle);
    titleRow->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("x"), 20, 40);
    close->setObjectName(QStringLiteral("lemmas.close"));
    close->setToolTip(QString::fromUtf8("إغلاق"));
    // The explicit this-> is needed because the local variable close hides the method's name. The
    // call goes to the close() of this class, which hands over the selection, and not to
    // QWidget::close().
    connect(close, &QAbstractButton::clicked, this, [this] { this->close(); });
    titleRow->addWidget(close);
    close_ = close;
    hc->addLayout(titleRow);

    LemmasBody::Options o;
    o.lemmas = std::move(lemmas);
    // Moving is fine here because selected_ took its copy in the initializer list. Until the first
    // toggle, the sheet's selection is therefore the list as it was passed in.
    o.initialConjugations = std::move(initialConjugations);
    // Keeps the sheet's copy current, so close() can return it without asking the body. No onApply
    // is set, so the body builds no apply button in this sheet.
    o.onChanged = [this](QStringList s) { selected_ = std::move(s); };
    o.header = header;
    body_ = new LemmasBody(std::move(o));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without a navigator there is no overlay to measure, and a height of 700 stands in for it.
    QWidget* root_ = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
    auto* sheet = new platform::DraggableSheet(body_, kInitial, kMin, kMax);
    sheet->setAvailableHeight(root_ ? root_->height() : 700);
    sheet->setFixedHeight(sheet->sizeHint().height());
    // The sheet's surface follows, anchored to the bottom edge.
    sheet->followExtent(root_);
    column->addWidget(sheet);
}

// An empty selection still makes a valid QVariant, which lets the receiver tell "nothing selected"
// from "dismissed".
void LemmasBottomSheet::close() { closeAppSheet(this, QVariant(selected_)); }

QCoro::Task<std::optional<QStringList>> showLemmasBottomSheet(Lemmas lemmas, QStringList initialConjugations) {
    // The builder holds its own copies and passes copies on, so it does not depend on when it is
    // called or on the coroutine's parameters.
    std::function<QWidget*()> build = [lemmas, initialConjugations] {
        return new LemmasBottomSheet(lemmas, initialConjugations);
    };
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::bottom;
    o.isScrollControlled = true;
    o.surfaceBackground = true;
    o.shapeRadius = kSheetRadius;
    QCoro::Task<QVariant> shown = showAppSheet(build, o);
    const QVariant result = co_await std::move(shown);
    // An invalid result means that no selection was handed over. An emptied selection gets past
    // this test and comes back as an empty list, so callers must not treat the two alike.
    if (!result.isValid()) co_return std::nullopt;
    std::optional<QStringList> chosen = result.toStringList();
    co_return chosen;
}

}  // namespace app
