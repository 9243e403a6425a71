/*
 * Builds the filter editor as a column of collapsible sections and replaces that column when the
 * working filters, the open section, the end-surah list or the login state changes. Chips,
 * toggles, wheels and the text field write to the controller's working copy; its notification
 * queues a rebuild, and the new column shows the result. Wheels and the context field are moved
 * from the old column into the new one, so that a turn or some typing in progress is not cut off.
 * The controller is looked up by tag and has to be registered before the body is constructed,
 * because its observables are subscribed to there. The sheet wraps this body in a rounded panel
 * with a grabber and closes itself on apply.
 */
#include "app/presentation/shared/filters/filters.sheet.h"

#include "app/data/models/roots/feature_contains.model.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/filters/filters.controller.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/registry/registry.h"
#include "platform/views/controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// The column
constexpr int kSectionGap = 16;
constexpr int kSmallGap = 8;
constexpr int kChipGap = 8;
constexpr int kFeatureChipGapAcross = 4;
// The headers
constexpr int kCaretSize = 20;
constexpr int kCaretBox = 32;
// The advanced classification
constexpr int kBoxRadius = 4;
constexpr int kBoxInset = 16;
constexpr int kLabelRadius = 8;
constexpr int kKindSegmentWidth = 110;
constexpr int kKindFontPx = 12;
// The range
constexpr int kRangeSegmentWidth = 100;
constexpr int kRangeFontPx = 13;
// The wheel area shows 150 / 40 = 3.75 rows at a time, so changing either number changes how many
// neighbours of the chosen row can be seen.
constexpr int kWheelAreaHeight = 150;
constexpr int kWheelItemHeight = 40;
constexpr int kWheelMinFontPx = 10;
constexpr int kWheelSideInset = 8;
constexpr int kWheelGap = 16;
// The sheet
constexpr int kSheetRadius = 16;
constexpr int kSheetSideInset = 24;
constexpr int kSheetBottomInset = 24;

// These three are the values partOfSpeech takes in this code. Empty means that no kind is set yet,
// which differs from kAll: empty offers the kind toggle, kAll offers the conjugation picker.
const QString kVerb = QStringLiteral("verb");
const QString kNoun = QStringLiteral("noun");
const QString kAll = QStringLiteral("all");

// A box with an outline border and a padlock before its message; a tap runs onTap when given.
class LockBox : public QFrame {
public:
    // An empty onTap makes the box a plain notice: no hand cursor, and releases are ignored.
    LockBox(const QString& message, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setLayoutDirection(Qt::RightToLeft);
        if (onTap_) setCursor(Qt::PointingHandCursor);
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = cardRow(this, {kBoxInset, kBoxInset, kBoxInset, kBoxInset}, kSmallGap);
        row->addWidget(new AppIcon(QStringLiteral("lock"), 20, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
        row->addWidget(textLabel(message, t.textTheme.bodyMedium, TextTone::onSurfaceVariant), 1);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::of(this).colorScheme.outline, 1));
        // A 1 px pen is centred on its path, so insetting by half a pixel keeps the whole line
        // inside the widget and on one row of pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The position is checked because Qt sends the release to the widget that was pressed even
        // when the pointer has left it; sliding off before letting go thus cancels the tap.
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->pos())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The "all / verbs / nouns" label on a primary box when a part of speech is set.
class KindLabel : public QLabel {
public:
    // Whether the label is boxed is fixed for its lifetime. A change of the part of speech arrives
    // as a new label from the next rebuild.
    KindLabel(const QString& text, bool boxed) : QLabel(text), boxed_(boxed) {
        setAlignment(Qt::AlignCenter);
        setContentsMargins(kSmallGap, kSmallGap, kSmallGap, kSmallGap);
        onThemeChanged(this, [this] { applyTone(); });
        applyTone();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (boxed_) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::of(this).colorScheme.primary);
            p.drawRoundedRect(rect(), kLabelRadius, kLabelRadius);
        }
        // The text is painted after the box; the other way round the box would cover it.
        QLabel::paintEvent(e);
    }

private:
    void applyTone() {
        const ThemeData& t = AppTheme::of(this);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, boxed_ ? t.colorScheme.onPrimary : t.colorScheme.onSurface);
        setPalette(pal);
    }
    bool boxed_;
};

// The returned widget has no parent, so the caller must put it into a layout, which then owns it
// together with its chips.
QWidget* chipFlow(const QList<AppChip::Options>& chips, int across, int down) {
    auto* box = new QWidget;
    box->setLayoutDirection(Qt::RightToLeft);
    auto* flow = new FlowLayout(box, across, down);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const AppChip::Options& c : chips) flow->addWidget(new AppChip(c));
    return box;
}

// These chips get no onTap: they show what a closed section holds, and changing it means opening
// the section.
QWidget* summaryChips(const QStringList& texts) {
    QList<AppChip::Options> chips;
    for (const QString& s : texts) {
        AppChip::Options c;
        c.label = s;
        c.selected = true;
        chips << c;
    }
    return chipFlow(chips, kChipGap, kChipGap);
}

QString kindText(const QString& pos) {
    if (pos == kAll) return QStringLiteral("كل التصريفات");
    if (pos == kVerb) return QStringLiteral("أفعال");
    return QStringLiteral("أسماء");
}

// Looks the position up because a list need not start at surah 1: in one that starts at surah 5,
// surah 7 sits at index 2, not 6. Returns -1 when the id is absent, and the caller has to turn
// that into a valid index.
int indexOfId(const QList<QuranSurah>& list, int id) {
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).id == id) return i;
    return -1;
}
}  // namespace

// Creates the fixed frame (scroll area and optional apply bar), subscribes to what the column
// depends on, then builds the first column. The frame stays for the life of the body; rebuild()
// swaps just the widget inside the scroll area.
FiltersBody::FiltersBody(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("filtersBody"));
    auto* outer = cardColumn(this, {0, 0, 0, 0}, 0);
    scroll_ = plainScrollArea();
    outer->addWidget(scroll_, 1);
    // The bar lies outside the scroll area, so it stays in view however long the column is.
    // Without onApply there is no bar and apply_ stays null, which is why its uses are guarded.
    if (o_.onApply) {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(o_.contentInsets.left(), kSectionGap, o_.contentInsets.right(), o_.contentInsets.bottom());
        apply_ = new QPushButton(QStringLiteral("تطبيق"));
        apply_->setObjectName(QStringLiteral("filters.apply"));
        row->addWidget(apply_);
        outer->addWidget(bar);
        connect(apply_, &QPushButton::clicked, this, [this] {
            if (o_.onApply) o_.onApply();
        });
    }
    if (FiltersController* c = controller()) {
        platform::ever(*c->working, this, [this] { scheduleRebuild(); });
        platform::ever(c->openSection, this, [this] { scheduleRebuild(); });
        platform::ever(c->endSurahs, this, [this] { scheduleRebuild(); });
        // Turning a wheel does not queue a rebuild; it just disables the apply button, so that the
        // range cannot be applied while it is still moving.
        platform::ever(c->isScrolling, this, [this, c] {
            if (apply_) apply_->setEnabled(!c->isScrolling.peek());
        });
        // A body for a name of God or a letter has no section 0 to start open.
        if (!isRoot() && c->openSection.peek() == 0) c->openSection = FiltersController::kNoSection;
    }
    // The context section shows a lock or a text field depending on the login state, so signing in
    // or out must redraw it.
    platform::ever(AuthState::isLoggedIn(), this, [this] { scheduleRebuild(); });
    // Built at once rather than queued, so that sizeHint() has a column to measure. A rebuild
    // already queued by the lines above lapses, since rebuild() resets queued_.
    rebuild();
}

FiltersBody::~FiltersBody() = default;

QSize FiltersBody::sizeHint() const {
    // As tall as the column (the sheet caps it): a scroll area alone would ask for little.
    const QSize column = content_ ? content_->sizeHint() : QSize(400, 300);
    // The parent of the button is the bar, whose hint includes its margins. A column of 600 with a
    // bar of 80 asks for 680.
    const int bar = apply_ && apply_->parentWidget() ? apply_->parentWidget()->sizeHint().height() : 0;
    return {column.width(), column.height() + bar};
}

// Looked up anew on each call and not cached, so callers, above all those resuming after a dialog,
// must check for null again. Without a tag the empty string is used.
FiltersController* FiltersBody::controller() const {
    return platform::tryFind<FiltersController>(o_.controllerTag.value_or(QString()));
}

bool FiltersBody::isRoot() const { return o_.result.category == WordCategory::root; }

// Merges changes into one rebuild: the first sets queued_, later ones return early until it has
// run. The delay also matters because changes often come from a widget inside the column, such as
// a tapped chip, whose handler should finish before its column is replaced.
void FiltersBody::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuild() in the meantime has cleared the flag, and then there is nothing left
        // to do. The timer has this body as its context object, so it does not fire once the body
        // is destroyed.
        if (queued_) rebuild();
    });
}

// Finds a header by the object name buildFilterHeader() gives it. Sections 0 and 2 exist for roots
// alone, so null is a normal answer for other categories.
QWidget* FiltersBody::sectionHeader(int n) const {
    return content_ ? content_->findChild<QWidget*>(QStringLiteral("filters.section.%1").arg(n)) : nullptr;
}

// Null when no wheel with this key is in the current column. The keys of the verse wheels end in
// the surah number, so they change with the chosen surah.
platform::WheelPicker* FiltersBody::wheel(const QString& key) const { return wheels_.value(key).data(); }

// Builds a complete new column, then swaps it in. The order matters: set aside the reusable
// widgets, build (which claims some of them), discard the unclaimed ones, and replace the old
// column last.
void FiltersBody::rebuild() {
    queued_ = false;
    FiltersController* c = controller();
    if (!c) return;
    const ThemeData& t = AppTheme::of(this);
    const int scrollY = scroll_->verticalScrollBar()->value();
    // Moving a widget to another parent makes it lose the focus, so the focused one is remembered
    // here. The raw pointer stays usable until the check at the end because the deletions on this
    // path are deferred with deleteLater().
    QWidget* focused = QApplication::focusWidget();
    const bool keepFocus = focused && content_ && content_->isAncestorOf(focused);
    // The wheels and the context field that stay are handed to the new column before the old
    // one goes, so that a wheel being turned or a field being typed in lives on.
    reusable_ = std::move(wheels_);
    // A moved-from container has no guaranteed content, so it is emptied explicitly before the
    // pickers insert their wheels.
    wheels_.clear();
    QPointer<QLineEdit> oldContext = context_;
    // Dropping the pointer while the section is closed is what makes buildContextSection() create
    // a fresh field on the next opening. While the section is open the pointer stays, and the same
    // field, with its cursor position, moves to the new column.
    if (c->openSection.peek() != 2) context_.clear();

    auto* content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(content,
                           {o_.contentInsets.left(), o_.contentInsets.top(), o_.contentInsets.right(), kSectionGap}, 0);

    // This refers into the working copy. The handlers created below run after later edits, so they
    // must fetch the params anew or hold copies, never keep this reference.
    const FilterParams& f = c->params();
    const int open = c->openSection.peek();

    if (o_.showHeader) {
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(textLabel(QStringLiteral("ترشيح وتصنيف"), t.textTheme.titleMedium.withWeight(700), TextTone::onSurface), 1);
        auto* reset = new IconButton(QStringLiteral("funnel-x"), 22, 40);
        reset->setObjectName(QStringLiteral("filters.reset"));
        reset->setToolTip(QStringLiteral("مسح الترشيح"));
        connect(reset, &QAbstractButton::clicked, this, [this] {
            if (FiltersController* c = controller()) c->resetFilters();
        });
        titleRow->addWidget(reset);
        col->addLayout(titleRow);
        col->addSpacing(kSmallGap);
        col->addWidget(textLabel(QStringLiteral("حدد تصريفات محددة تريدها و مجال الذي تريد البحث ضمنه ...."),
                                 t.textTheme.bodySmall, TextTone::onSurfaceVariant));
    }

    if (isRoot()) {
        col->addSpacing(kSectionGap);
        QStringList summary = f.nounForms;
        summary << f.verbForms;
        col->addWidget(buildFilterHeader(0, QStringLiteral("التصريفات"), !f.nounForms.isEmpty() || !f.verbForms.isEmpty(),
                                         [this] {
                                             // The part of speech goes too, because toggleForm()
                                             // derives it from the chosen forms and it would
                                             // otherwise outlive them.
                                             controller()->edit([](FilterParams& p) {
                                                 p.nounForms.clear();
                                                 p.verbForms.clear();
                                                 p.partOfSpeech.clear();
                                             });
                                         },
                                         summary));
        if (open == 0) col->addWidget(buildMorphologicalFormsSection());
    }

    col->addSpacing(kSectionGap);
    {
        // Having kAll set does not count as data by itself; with it, the section is marked as
        // filled once conjugations have been picked.
        const bool has = !f.featureCodes.isEmpty() || !f.conjugations.isEmpty() || f.partOfSpeech == kNoun ||
                         f.partOfSpeech == kVerb;
        // The filters hold codes, so they are turned into readable texts for the summary;
        // conjugations are stored as shown and are appended unchanged.
        QStringList summary = FeatureContainsModel::resolveFeatureValues(f.featureCodes);
        summary << f.conjugations;
        col->addWidget(buildFilterHeader(3, QStringLiteral("تصنيف متقدم للتصريفات"), has, [this] { clearAdvanced(); }, summary));
        col->addSpacing(kSmallGap);
        if (open == 3) col->addWidget(buildAdvanceFilter());
        col->addSpacing(kSmallGap);
    }

    // Clearing replaces the whole range with a default one, so the surah, part and verse numbers
    // are reset along with the type. The summary text is requested just when a type is set.
    col->addWidget(buildFilterHeader(1, QStringLiteral("مجال البحث"), f.range.type.has_value(),
                                     [this] { controller()->edit([](FilterParams& p) { p.range = FilterRange(); }); },
                                     f.range.type ? QStringList{c->selectedRange()} : QStringList()));
    if (open == 1) col->addWidget(buildRangeSection());

    if (isRoot()) {
        col->addSpacing(kSectionGap);
        auto* sparkle = open == 2 ? new AppIcon(QStringLiteral("sparkles"), 18, [](const ThemeData& t) { return t.colorScheme.primary; })
                                  : nullptr;
        col->addWidget(buildFilterHeader(2, QStringLiteral("السياق"), !f.contextText.isEmpty(),
                                         [this] { controller()->edit([](FilterParams& p) { p.contextText.clear(); }); },
                                         f.contextText.isEmpty() ? QStringList() : QStringList{f.contextText}, sparkle));
        if (open == 2) col->addWidget(buildContextSection());
    }
    // Takes up the spare height, so that a short column keeps its sections at the top instead of
    // spreading them out.
    col->addStretch(1);

    // Whatever was not taken over goes with the old column.
    for (auto& w : reusable_)
        if (w) {
            // A wheel dropped in mid-turn may never report its end. Without this call isScrolling
            // would stay true and the apply button would stay disabled.
            if (w->isScrolling()) c->setScrolling(false);
            w->deleteLater();
        }
    reusable_.clear();
    // When both pointers are equal, the field has either moved into the new column or goes with
    // the old one, so deleting it here is needed just when it was let go or replaced.
    if (oldContext && context_ != oldContext) oldContext->deleteLater();

    // QScrollArea::setWidget() deletes the widget it replaces immediately. Taking the old column
    // out first allows it to be deleted later, after any event still being handled by one of its
    // children.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    content_ = content;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // A scroll bar clamps values to its range, so the new column needs its size before the old
    // position is restored. If the position was 300 and the new column scrolls to 120 at most, the
    // view ends at 120.
    content->adjustSize();
    scroll_->verticalScrollBar()->setValue(scrollY);
    // Applies to a widget that moved over, such as the context field during typing. A focused chip
    // stays behind in the old column, and its focus is not passed to its successor.
    if (keepFocus && focused && content->isAncestorOf(focused)) focused->setFocus();
    if (apply_) apply_->setEnabled(!c->isScrolling.peek());
    // The size hint follows the column, so the surrounding layout must be told to ask for it
    // again.
    updateGeometry();
}

// Builds the header of section n and, while it is closed, the summary of its content. The clear
// handler is used just when hasData is set. The header takes over extra: it is laid out in an open
// section and deleted otherwise, so the caller must not keep it.
QWidget* FiltersBody::buildFilterHeader(int n, const QString& title, bool hasData, std::function<void()> clear,
                                        QStringList summary, QWidget* extra) {
    const ThemeData& t = AppTheme::of(this);
    FiltersController* c = controller();
    const bool open = c->openSection.peek() == n;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("filters.section.%1").arg(n));
    // Puts the state on the widget that sectionHeader(n) returns, where it can be read without the
    // controller.
    box->setProperty("hasData", hasData);
    box->setProperty("open", open);
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    auto* rowBox = new QWidget;
    rowBox->setObjectName(QStringLiteral("filters.header.%1").arg(n));
    rowBox->setCursor(Qt::PointingHandCursor);
    auto* row = cardRow(rowBox, {0, 0, 0, 0}, kSmallGap);
    // Reads the open section at the time of the click instead of capturing it. One number holds
    // the state, so opening section 3 closes section 1 without further work, and clicking the open
    // section sets kNoSection.
    auto toggle = [this, n] {
        FiltersController* c = controller();
        if (!c) return;
        c->openSection = c->openSection.peek() == n ? FiltersController::kNoSection : n;
    };
    const QString caret = open ? QStringLiteral("chevron-down") : QStringLiteral("chevron-left");
    auto* caretButton = new IconButton(caret, kCaretSize, kCaretBox, [open, hasData](const ThemeData& t) {
        return open || hasData ? t.colorScheme.primary : t.appColors.textMuted;
    });
    caretButton->setObjectName(QStringLiteral("filters.caret.%1").arg(n));
    connect(caretButton, &QAbstractButton::clicked, this, toggle);
    row->addWidget(caretButton);
    const bool strong = open || hasData;
    auto* label = textLabel(title, t.textTheme.titleSmall.withWeight(strong ? 700 : 400),
                            strong ? TextTone::textStrong : TextTone::onSurfaceVariant, {}, false);
    // Lets clicks on the title land on the row itself, where the event filter picks them up.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    if (extra && open) {
        row->addSpacing(0);
        row->addWidget(extra);
    } else if (extra) {
        // Nothing has taken this widget into a layout, so it would leak if it were simply ignored.
        extra->deleteLater();
    }
    if (hasData) {
        auto* clearButton = new QPushButton(QStringLiteral("مسح"));
        clearButton->setObjectName(QStringLiteral("filters.clear.%1").arg(n));
        clearButton->setProperty("variant", "compactOutlined");
        connect(clearButton, &QPushButton::clicked, this, [clear] { clear(); });
        row->addWidget(clearButton);
    }
    row->addStretch(1);
    // The whole row opens and closes the section too.
    struct RowTap : QObject {
        std::function<void()> fn;
        bool eventFilter(QObject*, QEvent* e) override {
            // The filter watches rowBox alone. The caret and clear buttons accept their own mouse
            // events, which therefore do not reach the row, so a click on the caret does not
            // toggle twice and a click on clear does not toggle at all.
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) fn();
            return false;
        }
    };
    auto* tap = new RowTap;
    // The row owns the filter, so both disappear together when the column is replaced.
    tap->setParent(rowBox);
    tap->fn = toggle;
    rowBox->installEventFilter(tap);
    col->addWidget(rowBox);
    // An open section shows its choices in its own controls, so the summary is for closed ones.
    if (hasData && !open && !summary.isEmpty()) {
        col->addSpacing(kSmallGap);
        col->addWidget(summaryChips(summary));
    }
    return box;
}

QWidget* FiltersBody::buildMorphologicalFormsSection() {
    const ThemeData& t = AppTheme::of(this);
    const FilterParams& f = controller()->params();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("filters.forms"));
    auto* col = cardColumn(box, {0, kSmallGap, 0, 0}, kSmallGap);
    // Captures by reference, which holds because the lambda is called just within this method. The
    // chip handlers inside outlive it and therefore capture copies.
    auto addGroup = [&](const QString& heading, const QStringList& lemmas, const QStringList& chosen, bool noun,
                        const QString& none) {
        col->addWidget(textLabel(heading, t.textTheme.titleSmall, TextTone::onSurface));
        if (lemmas.isEmpty()) {
            col->addWidget(textLabel(none, t.textTheme.bodySmall, TextTone::onSurfaceVariant));
            return;
        }
        QList<AppChip::Options> chips;
        for (const MorphologicalForm& form : o_.result.formList) {
            // The chips follow the order of formList, not of the lemma list. A form named in both
            // lemma lists appears in both groups, and the noun flag tells toggleForm() which
            // selection it belongs to.
            if (!lemmas.contains(form.root)) continue;
            AppChip::Options c;
            c.label = form.root;
            c.count = QString::number(form.count);
            c.selected = chosen.contains(form.root);
            const QString text = form.root;
            c.onTap = [this, text, noun] { toggleForm(text, noun); };
            chips << c;
        }
        QWidget* flow = chipFlow(chips, kChipGap, kChipGap);
        flow->setObjectName(noun ? QStringLiteral("filters.nounForms") : QStringLiteral("filters.verbForms"));
        col->addWidget(flow);
    };
    addGroup(QStringLiteral("الأسماء"), o_.result.nounLemmas, f.nounForms, true, QStringLiteral("ما من أسماء في هذا الجذر"));
    addGroup(QStringLiteral("الأفعال"), o_.result.verbLemmas, f.verbForms, false, QStringLiteral("ما من أفعال في هذا الجذر"));
    return box;
}

// Adds or removes a form and keeps the part of speech in step with the selection. The form is
// passed by value because the coroutine can be suspended in a dialog long after the caller's
// string is gone. Callers drop the returned task; a QCoro task starts immediately and carries on
// without them.
QCoro::Task<> FiltersBody::toggleForm(QString form, bool noun) {
    QPointer<FiltersBody> self(this);
    FiltersController* c = controller();
    if (!c) co_return;
    QString mode = c->params().partOfSpeech;
    // Choosing a form ends the "all" mode, so it is treated here as if no kind were set.
    if (mode == kAll) mode.clear();
    const QString other = noun ? kVerb : kNoun;
    bool clearFeatures = false;
    // Feature codes belong to one part of speech. Tapping a noun while verb features are set would
    // leave codes that no longer fit, so the user is asked before they are lost.
    if (mode == other && !c->params().featureCodes.isEmpty()) {
        QCoro::Task<std::optional<bool>> asking = askConfirmation(
            QStringLiteral("تنبيه"),
            QStringLiteral("ان تغييرك للتصريفات المحددة يجعلك تفقد الاعدادات المتقدمة التي وضعتها بسبب التعارض ..."),
            QStringLiteral("إلغاء"), QStringLiteral("تعديل"));
        const std::optional<bool> answer = co_await std::move(asking);
        // The body may have been destroyed while the dialog was open, so self is tested before any
        // member is used. Closing the dialog without an answer counts as a refusal.
        if (!self || !answer.value_or(false)) co_return;
        c = controller();
        if (!c) co_return;
        clearFeatures = true;
    }
    const QString own = noun ? kNoun : kVerb;
    c->edit([&](FilterParams& p) {
        QStringList& mine = noun ? p.nounForms : p.verbForms;
        const QStringList& theirs = noun ? p.verbForms : p.nounForms;
        // Conjugations and single forms exclude each other, so touching a form drops the
        // conjugations.
        p.conjugations.clear();
        if (mine.contains(form)) mine.removeAll(form);
        else mine.append(form);
        // An example from an empty selection: tapping a noun sets kNoun; adding a verb clears the
        // kind, as both are now present; removing the noun leaves verbs alone and sets kVerb;
        // removing the last verb clears it again. The tests use mode, the kind before the edit,
        // with the lists as they are after it.
        if (mode == own && mine.isEmpty()) p.partOfSpeech.clear();
        else if (mode == other && !mine.isEmpty()) p.partOfSpeech.clear();
        else if (mode.isEmpty() && !mine.isEmpty() && theirs.isEmpty()) p.partOfSpeech = own;
        else if (mode.isEmpty() && mine.isEmpty() && !theirs.isEmpty()) p.partOfSpeech = other;
    });
    // This second edit notifies again, but both notifications end in the same queued rebuild.
    if (clearFeatures) c->edit([](FilterParams& p) { p.featureCodes.clear(); });
}

// Shows one of three things: a lock while nouns and verbs are both chosen, the kind toggle while
// nothing is set, or a label for the kind followed by its options.
QWidget* FiltersBody::buildAdvanceFilter() {
    const ThemeData& t = AppTheme::of(this);
    const FilterParams& f = controller()->params();
    if (!f.nounForms.isEmpty() && !f.verbForms.isEmpty()) {
        auto* lock = new LockBox(QStringLiteral("لا يمكنك تحديد اسم و فعل في آن معاََ"), {});
        lock->setObjectName(QStringLiteral("filters.advanced.locked"));
        return lock;
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("filters.advanced"));
    auto* col = cardColumn(box, {kBoxInset, 0, kBoxInset, 0}, 0);
    if (!f.partOfSpeech.isEmpty() || !f.nounForms.isEmpty() || !f.verbForms.isEmpty()) {
        auto* label = new KindLabel(kindText(f.partOfSpeech), !f.partOfSpeech.isEmpty());
        label->setObjectName(QStringLiteral("filters.kindLabel"));
        col->addWidget(label);
    } else {
        auto* toggle = new SegmentedToggle({QStringLiteral("أفعال"), QStringLiteral("أسماء"), QStringLiteral("كل التصريفات")}, -1,
                                           kKindSegmentWidth, kKindFontPx, [this](int i) {
                                               // The toggle is offered just while neither a kind
                                               // nor a form is set. Picking a kind drops the
                                               // feature codes, since they depend on it; verbs and
                                               // nouns also exclude conjugations, and "all"
                                               // excludes single forms.
                                               controller()->edit([i](FilterParams& p) {
                                                   p.featureCodes.clear();
                                                   if (i == 0) {
                                                       p.partOfSpeech = kVerb;
                                                       p.conjugations.clear();
                                                   } else if (i == 1) {
                                                       p.partOfSpeech = kNoun;
                                                       p.conjugations.clear();
                                                   } else {
                                                       p.partOfSpeech = kAll;
                                                       p.nounForms.clear();
                                                       p.verbForms.clear();
                                                   }
                                               });
                                           });
        toggle->setObjectName(QStringLiteral("filters.kindToggle"));
        col->addWidget(toggle, 0, Qt::AlignHCenter);
    }
    col->addSpacing(kSmallGap);
    if (f.partOfSpeech == kAll) {
        auto* pick = new QPushButton(QStringLiteral("اختيار التصريفات"));
        pick->setObjectName(QStringLiteral("filters.pickConjugations"));
        pick->setProperty("variant", "outlined");
        // The icon is drawn in a fixed colour, so it has to be made anew when the theme changes.
        auto tint = [pick] {
            pick->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("text-search")), AppTheme::of(pick).colorScheme.primary,
                                                  {18, 18}));
        };
        tint();
        onThemeChanged(pick, tint);
        connect(pick, &QPushButton::clicked, this, [this] {
            // A host that has its own way of picking takes precedence; otherwise the picker
            // registered through conjugationPicker() is used.
            if (o_.onPickConjugations) o_.onPickConjugations();
            else pickConjugationsInSheet();
        });
        col->addWidget(pick);
        if (!f.conjugations.isEmpty()) {
            col->addSpacing(kSmallGap);
            QList<AppChip::Options> chips;
            for (const QString& s : f.conjugations) {
                AppChip::Options c;
                c.label = s;
                // These chips have no onTap. Conjugations are changed through the picker, which
                // replaces the whole list.
                chips << c;
            }
            col->addWidget(chipFlow(chips, kFeatureChipGapAcross, kChipGap));
        }
    } else if (f.partOfSpeech == kNoun || f.partOfSpeech == kVerb) {
        for (const FeaturePart& part : FeatureContainsModel::featureContains()) {
            if (part.partOfSpeech != f.partOfSpeech) continue;
            for (const FeatureGroup& group : part.groups) {
                col->addWidget(textLabel(group.title, t.textTheme.titleSmall, TextTone::onSurface));
                QList<AppChip::Options> chips;
                for (const FeatureItem& item : group.items) {
                    AppChip::Options c;
                    c.label = item.label;
                    c.selected = f.featureCodes.contains(item.code);
                    // The handler outlives this loop, so it holds its own copy of the code.
                    const QString code = item.code;
                    c.onTap = [this, code] {
                        controller()->edit([&code](FilterParams& p) {
                            if (p.featureCodes.contains(code)) p.featureCodes.removeAll(code);
                            else p.featureCodes.append(code);
                        });
                    };
                    chips << c;
                }
                QWidget* flow = chipFlow(chips, kFeatureChipGapAcross, kChipGap);
                flow->setObjectName(QStringLiteral("filters.features.") + group.key);
                flow->setContentsMargins(kSmallGap, kSmallGap, kSmallGap, kSmallGap);
                col->addWidget(flow);
            }
        }
    }
    return box;
}

// Clears the advanced section. The chosen forms determine the part of speech, so it cannot be
// cleared while they stay: with forms present the user is asked, and agreeing removes the forms as
// well. Without forms the clearing happens at once.
QCoro::Task<> FiltersBody::clearAdvanced() {
    QPointer<FiltersBody> self(this);
    FiltersController* c = controller();
    if (!c) co_return;
    if (c->params().nounForms.isEmpty() && c->params().verbForms.isEmpty()) {
        c->edit([](FilterParams& p) {
            p.featureCodes.clear();
            p.conjugations.clear();
            p.partOfSpeech.clear();
        });
        co_return;
    }
    QCoro::Task<std::optional<bool>> asking = askConfirmation(
        QStringLiteral("هناك تقاطع في البيانات"),
        QStringLiteral("إن قيامك بمسح البيانات المحددة سابقاََ في البحث المتقدم يقودك الى مسح التصريفات التي حددتها مسبقا"),
        QStringLiteral("تراجع"), QStringLiteral("مسح"));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || !answer.value_or(false)) co_return;
    if (FiltersController* now = controller())
        now->edit([](FilterParams& p) {
            p.featureCodes.clear();
            p.nounForms.clear();
            p.verbForms.clear();
            p.conjugations.clear();
            p.partOfSpeech.clear();
        });
}

QCoro::Task<> FiltersBody::pickConjugationsInSheet() {
    QPointer<FiltersBody> self(this);
    // A copy of the function, so that it stays alive during the wait even if the registered picker
    // is replaced meanwhile.
    const ConjugationPicker picker = conjugationPicker();
    FiltersController* c = controller();
    if (!picker || !c) co_return;
    QCoro::Task<std::optional<QStringList>> asking = picker(c->params().conjugations);
    const std::optional<QStringList> picked = co_await std::move(asking);
    // No value means that the picker was closed, and the filters stay as they are. An empty list
    // is an answer and is written like any other.
    if (!self || !picked) co_return;
    if (FiltersController* now = controller()) writeConjugations(*now->working, *picked);
}

// Returns the wheel for a key, reusing the one from the previous column when its items are
// unchanged. A reused wheel keeps its own position; start is applied to new wheels alone. The
// wheel is also stored in slot, if given, so that the controller can reach it.
platform::WheelPicker* FiltersBody::buildRangePicker(const QString& key, const QStringList& items,
                                                     std::function<void(int)> onSelect, int start, Qt::Alignment alignment,
                                                     QPointer<platform::WheelPicker>* slot) {
    FiltersController* c = controller();
    platform::WheelPicker* w = nullptr;
    // The same wheel over the same items stays (it may be turning right now).
    if (QPointer<platform::WheelPicker> kept = reusable_.take(key); kept && kept->property("items").toStringList() == items) {
        w = kept;
        // Removes all receivers of this signal, including those outside this class. Otherwise each
        // rebuild would add another handler through the connect below, and after three rebuilds
        // one turn would be reported several times. The scroll signals are connected just once, at
        // creation, and stay.
        disconnect(w, &platform::WheelPicker::selectedIndexChanged, nullptr, nullptr);
    } else {
        // The key matches but the items differ, for example after the list of end surahs has
        // changed. The old wheel cannot be used, and a turn in progress must be ended on its
        // behalf.
        if (kept) {
            if (kept->isScrolling()) c->setScrolling(false);
            kept->deleteLater();
        }
        w = new platform::WheelPicker(items);
        w->setObjectName(key);
        // Kept on the wheel so that the next rebuild can tell whether its items are still the
        // same.
        w->setProperty("items", items);
        w->setItemHeight(kWheelItemHeight);
        w->setFixedHeight(kWheelAreaHeight);
        w->setTextAlignment(alignment);
        w->setShrinkToFit(kWheelMinFontPx, kWheelSideInset);
        // The start may lie outside the list: with 30 items, -1 becomes 0 and 40 becomes 29. An
        // empty list is skipped because std::clamp is undefined when the upper bound is below the
        // lower one.
        if (!items.isEmpty()) w->setSelectedIndex(std::clamp(start, 0, int(items.size()) - 1));
        auto tint = [w] {
            const ThemeData& t = AppTheme::of(w);
            w->setColors(withAlpha(t.colorScheme.onSurface, 0.75), t.appColors.textStrong, withAlpha(t.colorScheme.primary, 0.08));
        };
        tint();
        onThemeChanged(w, tint);
        // The scroll reports reach the controller; the wheel's own signals still go on to others.
        connect(w, &platform::WheelPicker::scrollStarted, this, [this] {
            if (FiltersController* c = controller()) c->setScrolling(true);
        });
        connect(w, &platform::WheelPicker::scrollEnded, this, [this] {
            if (FiltersController* c = controller()) c->setScrolling(false);
        });
    }
    // Connected after the initial index has been set, so that placing a new wheel does not count
    // as a choice by the user and edit the filters during a rebuild.
    connect(w, &platform::WheelPicker::selectedIndexChanged, this, [onSelect](int i) { onSelect(i); });
    wheels_.insert(key, w);
    if (slot) *slot = w;
    return w;
}

QWidget* FiltersBody::buildRangeSection() {
    FiltersController* c = controller();
    const ThemeData& t = AppTheme::of(this);
    const FilterRange& r = c->params().range;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("filters.range"));
    auto* col = cardColumn(box, {0, kSmallGap, 0, 0}, 0);
    // The number is used directly as the segment index, and the handler casts it back, so the
    // values of FilterRangeType must run from 0 in the order of the three labels.
    const int selected = r.type ? int(*r.type) : -1;
    auto* toggle = new SegmentedToggle({QStringLiteral("سورة"), QStringLiteral("جزء"), QStringLiteral("مجال")}, selected,
                                       kRangeSegmentWidth, kRangeFontPx, [this](int i) {
                                           if (FiltersController* c = controller()) c->setRangeType(FilterRangeType(i));
                                       });
    toggle->setObjectName(QStringLiteral("filters.rangeToggle"));
    col->addWidget(toggle, 0, Qt::AlignHCenter);
    if (!r.type) return box;
    col->addSpacing(kSmallGap);
    // The surah wheels rely on this list being in surah order from 1: surah 2 is selected as index
    // 1.
    QStringList names;
    for (const QuranSurah& s : c->surahs) names << s.name;
    switch (*r.type) {
    case FilterRangeType::surah: {
        auto* w = buildRangePicker(QStringLiteral("surahScrollController"), names,
                                   [this](int i) {
                                       if (FiltersController* c = controller()) c->selectSurah(i);
                                   },
                                   r.surah - 1, Qt::AlignCenter, &c->surahStartScrollController);
        col->addWidget(w);
        break;
    }
    case FilterRangeType::part: {
        QStringList parts;
        // Item 0 stands for juz 1, hence the r.juz - 1 below: juz 30 is index 29.
        for (int i = 1; i <= 30; ++i) parts << QStringLiteral("الجزء ") + QString::number(i);
        auto* w = buildRangePicker(QStringLiteral("partScrollController"), parts,
                                   [this](int i) {
                                       if (FiltersController* c = controller()) c->selectJuz(i);
                                   },
                                   r.juz - 1, Qt::AlignCenter, nullptr);
        col->addWidget(w);
        break;
    }
    case FilterRangeType::ayah: {
        auto* headings = new QHBoxLayout;
        headings->addWidget(textLabel(QStringLiteral("من الآية"), t.textTheme.labelLarge, TextTone::onSurfaceVariant, Qt::AlignCenter), 1);
        headings->addWidget(textLabel(QStringLiteral("إلى الآية"), t.textTheme.labelLarge, TextTone::onSurfaceVariant, Qt::AlignCenter), 1);
        col->addLayout(headings);
        col->addSpacing(kSmallGap);
        QStringList endNames;
        for (const QuranSurah& s : c->endSurahs.peek()) endNames << s.name;
        // The four wheels share this handler, which ignores the index it is given. Each is handed
        // to the controller through its slot, so the selection can be evaluated as a whole.
        auto changed = [this](int) {
            if (FiltersController* c = controller()) c->onSelectionChanged();
        };
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        const Qt::Alignment lineEnd = Qt::AlignLeft | Qt::AlignAbsolute;  // the end of a right-to-left line
        row->addWidget(buildRangePicker(QStringLiteral("surahStartScrollController"), names, changed, r.surah - 1, lineEnd,
                                        &c->surahStartScrollController),
                       3);
        // The surah number is part of the key so that a new start surah gets a new wheel. With a
        // plain key, two surahs of equal verse count would have the same items, and the wheel
        // would stay at the old verse instead of moving to fromAyah.
        row->addWidget(buildRangePicker(QStringLiteral("ayahStartScrollController_%1").arg(r.surah), c->startAyahs, changed,
                                        r.fromAyah - 1, Qt::AlignCenter, &c->ayahStartScrollController),
                       2);
        row->addSpacing(kWheelGap);
        // The end list can begin after surah 1, so the index is searched for by id. If the surah
        // is not in the list, the wheel starts at the first entry.
        row->addWidget(buildRangePicker(QStringLiteral("surahEndScrollController"), endNames, changed,
                                        std::max(0, indexOfId(c->endSurahs.peek(), r.toSurah)), lineEnd,
                                        &c->surahEndScrollController),
                       3);
        // The verse is found by its text because the end verses need not start at 1: in a list of
        // 5, 6, 7, verse 6 has index 1. A verse that is not found falls back to the first entry.
        row->addWidget(buildRangePicker(QStringLiteral("ayahEndScrollController_%1").arg(r.toSurah), c->endAyahs, changed,
                                        std::max(0, int(c->endAyahs.indexOf(QString::number(r.toAyah)))), Qt::AlignCenter,
                                        &c->ayahEndScrollController),
                       2);
        col->addLayout(row);
        break;
    }
    }
    return box;
}

QWidget* FiltersBody::lockedBox(const QString& message, std::function<void()> onTap) {
    auto* box = new LockBox(message, std::move(onTap));
    box->setObjectName(QStringLiteral("filters.context.locked"));
    return box;
}

QWidget* FiltersBody::buildContextSection() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, kSmallGap, 0, 0);
    if (!AuthState::isLoggedIn().peek()) {
        // The host is closed before the dialog is requested, so the login prompt does not open on
        // top of the editor.
        col->addWidget(lockedBox(QStringLiteral("تسجيل الدخول مطلوب لاستخدام السياق"), [this] {
            if (o_.onClose) o_.onClose();
            showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول لاستخدام فلترة السياق"));
        }));
        return box;
    }
    if (!context_) {
        // Starts empty each time the section opens.
        context_ = new QLineEdit;
        context_->setObjectName(QStringLiteral("filters.context"));
        context_->setPlaceholderText(QStringLiteral("اكتب السياق"));
        // Connected when the field is created, so reusing it adds no second handler. The stored
        // text is not loaded into the field, so the first character typed into a new field
        // replaces the earlier context as a whole.
        connect(context_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (FiltersController* c = controller()) c->edit([&text](FilterParams& p) { p.contextText = text; });
        });
    }
    // Adding the field to this layout takes it out of the old column, which is what keeps it from
    // being deleted along with that column.
    col->addWidget(context_);
    return box;
}

// ---------------------------------------------------------------------------------------------

FiltersSheet::FiltersSheet(RootSearchResult result, QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("filtersSheet"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SheetGrabber(QMargins(0, 10, 0, 10)), 0, Qt::AlignHCenter);
    FiltersBody::Options o;
    o.result = std::move(result);
    o.showHeader = true;
    // Nothing has to be saved here: the edits are already in the working copy when the sheet
    // closes.
    o.onApply = [this] { closeAppSheet(this); };
    o.onClose = [this] { closeAppSheet(this); };
    // The bottom inset ends up below the apply button, not in the scrolling column. With a bottom
    // padding of 34 it comes to 34 + 24 = 58.
    o.contentInsets = QMargins(kSheetSideInset, 0, kSheetSideInset, int(GetSizes::bottomPadding()) + kSheetBottomInset);
    // No controllerTag is set, so the body looks for the controller under the empty tag. The host
    // must have registered it there before creating the sheet.
    body_ = new FiltersBody(o);
    col->addWidget(body_, 1);
    onThemeChanged(this);
}

void FiltersSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // The shape extends 16 px past the lower edge, so its bottom corners are cut off and just the
    // top ones look rounded. A sheet 600 high is filled with a shape of 616.
    path.addRoundedRect(r.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
    p.fillPath(path, AppTheme::of(this).colorScheme.surface);
}

}  // namespace app
