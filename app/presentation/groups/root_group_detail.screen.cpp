/*
 * Shows the roots of one group as cards and stores a learning level for the whole group, either as
 * a page with floating buttons or as a pane with a bar on top. The constructor starts load(),
 * which looks up each root, draws one verse for it and then has rebuild() replace the whole body.
 * The buttons run save(), and while it waits refreshActions() locks or hides them without building
 * anything anew. Both coroutines hold a weak pointer to alive_ and test it after their waits,
 * because the view may be gone by then. The screen at the end wraps the page form and closes its
 * route once a level is stored.
 */
#include "app/presentation/groups/root_group_detail.screen.h"

#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QStyle>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The page form
constexpr int kPageMaxWidth = 600;
// The bottom 100 lets the last card scroll clear of the pill, which floats 20 above the lower
// edge.
constexpr int kPageSide = 16, kPageTop = 12, kPageBottom = 100;
constexpr int kPillBottom = 20;
constexpr int kPillRadius = 32;
constexpr QMargins kPillPadding{12, 8, 12, 8};
constexpr int kPillGap = 32;
// The pane form
constexpr int kHeaderMaxWidth = 240;
constexpr int kBarIcon = 18;
constexpr int kBarBusy = 18;
constexpr double kBarBusyStroke = 2;
constexpr int kPaneMaxWidth = 1000;
constexpr int kPaneSide = 16, kRootGroupDetailPaneTop = 12, kRootGroupDetailPaneBottom = 28;
// Compared with the pane's width after that is capped at kPaneMaxWidth, so this has to stay at or
// below 1000 or two columns would never appear.
constexpr int kTwoUpFrom = 880;
constexpr int kTwoUpGap = 12;
constexpr QMargins kBarPadding{16, 10, 16, 10};
// The action button
constexpr int kRootGroupDetailActionIcon = 18;
constexpr int kActionIconGap = 6;
constexpr int kActionRadius = 14;
// The cards
constexpr int kAfterDomain = 12;
constexpr int kRootGroupDetailCardGap = 12;
// The domain card takes this color when the caller gives no accent.
const QColor kDefaultDomainAccent(0xFF, 0x8D, 0x28);

const QString kLoadFailed = QStringLiteral("تعذر تحميل بيانات الجذور");
const QString kLearned = QStringLiteral("تعلمت");
const QString kNeedsReview = QStringLiteral("تحتاج مراجعة");
const QString kNext = QStringLiteral("التالي");

// One source shared by every view, empty until setRandomSource() fills it. Being local to the
// function, it is built on first use.
RootGroupDetailView::RandomSource& randomSource() {
    static RootGroupDetailView::RandomSource source;
    return source;
}

// Gives an index from 0 to bound - 1, so bound must be at least 1; load() calls it only for a list
// with verses. A set source is clamped to that range: with bound 5, an answer of 9 becomes 4.
int pickBelow(QRandomGenerator& generator, int bound) {
    if (randomSource()) return std::clamp(randomSource()(bound), 0, bound - 1);
    return int(generator.bounded(bound));
}

// The trimmed root is the key under which load() stores a verse and rootCard() finds it again, so
// both must go through here. A record without a root gives an empty key.
QString keyOf(const RootSearchResult& record) { return record.root.value_or(QString()).trimmed(); }

// A flat button with an icon beside its bold label: the page's two floating actions.
QPushButton* actionButton(const QString& label, const QString& icon, bool iconAfter) {
    auto* b = new QPushButton;
    // The name follows from the label: kLearned gives the learned button, and a different label
    // gives the review button.
    b->setObjectName(label == kLearned ? QStringLiteral("groupLearned") : QStringLiteral("groupNeedsReview"));
    b->setAccessibleName(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("variant", "compactText");
    b->setFlat(true);
    auto* row = cardRow(b, QMargins(10, 0, 10, 0), kActionIconGap);
    auto* glyph = new QLabel;
    // The labels lie on top of the button, so they let the mouse through and the button itself
    // receives press and hover.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = textLabel(label, appTextTheme().labelLarge.withWeight(700), TextTone::onSurface, Qt::AlignCenter, false);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (iconAfter) {
        row->addWidget(text);
        row->addWidget(glyph);
    } else {
        row->addWidget(glyph);
        row->addWidget(text);
    }
    const OutlineIcon outline(icon);
    // The ink is painted into the pixmap, so a change of theme has to draw it again.
    onThemeChanged(b, [glyph, outline, b] {
        glyph->setPixmap(outline.pixmap(kRootGroupDetailActionIcon, AppTheme::of(b).colorScheme.onSurfaceVariant, b->devicePixelRatioF()));
    });
    glyph->setPixmap(outline.pixmap(kRootGroupDetailActionIcon, AppTheme::of(b).colorScheme.onSurfaceVariant, b->devicePixelRatioF()));
    // The button has no text of its own, so its least width comes from the row of labels, plus 28
    // (twice the radius of 14).
    b->setMinimumWidth(row->sizeHint().width() + 2 * kActionRadius);
    return b;
}

// A pane bar button: filled, tonal or text, with an 18 icon before (or after) the label.
QPushButton* barButton(const QString& label, const QString& icon, const char* variant, bool iconAfter = false) {
    auto* b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("variant", variant);
    // Qt puts a button's icon at the leading side. In this right-to-left view that would be the
    // right, so the direction is turned to bring the icon to the left, after the label.
    if (iconAfter) b->setLayoutDirection(Qt::LeftToRight);
    const OutlineIcon outline(icon);
    // Reads the variant from the property on each run instead of capturing it, so a theme change
    // after setVariant() still picks the ink of the current variant.
    auto tint = [b, outline] {
        const ThemeData& t = AppTheme::of(b);
        const QString v = b->property("variant").toString();
        const QColor ink = v == QLatin1String("compactFilled") ? t.colorScheme.onPrimary : t.colorScheme.primary;
        b->setIcon(outline.icon(kBarIcon, ink));
        b->setIconSize(QSize(kBarIcon, kBarIcon));
    };
    tint();
    onThemeChanged(b, tint);
    return b;
}

// Serves the next button alone, since it sets the chevron icon whatever the button showed before.
// A null button or an unchanged variant returns early, which spares the restyling on each
// refreshActions().
void setVariant(QPushButton* b, const char* variant) {
    if (!b || b->property("variant").toString() == QLatin1String(variant)) return;
    b->setProperty("variant", variant);
    const ThemeData& t = AppTheme::of(b);
    const QColor ink = QLatin1String(variant) == QLatin1String("compactFilled") ? t.colorScheme.onPrimary : t.colorScheme.primary;
    b->setIcon(OutlineIcon(QStringLiteral("chevron-left")).icon(kBarIcon, ink));
    // Style rules that depend on a property are not evaluated again when it changes; taking the
    // style off and putting it back makes the new variant visible.
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->update();
}

}  // namespace

// A titled entry shows the screen's title when there is one, else its own. An untitled entry is
// numbered from 1, so index 0 reads "زوج 1".
QString rootGroupTitle(const RootGroupBrowseEntry& entry, int index, const QString& screenTitle) {
    if (entry.title && !entry.title->isEmpty()) return screenTitle.isEmpty() ? *entry.title : screenTitle;
    return QStringLiteral("زوج ") + QString::number(index + 1);
}

// Applies to all views from their next draw on; an empty function brings back the generator.
void RootGroupDetailView::setRandomSource(RandomSource source) { randomSource() = std::move(source); }

// The layout must exist before rebuild() adds a body to it. load() comes last because it runs at
// once up to its first wait and calls rebuild() itself.
RootGroupDetailView::RootGroupDetailView(Args args, QWidget* parent) : QWidget(parent), a_(std::move(args)) {
    setObjectName(a_.pane ? QStringLiteral("rootGroupDetailPane") : QStringLiteral("rootGroupDetailPage"));
    setLayoutDirection(Qt::RightToLeft);
    root_ = cardColumn(this, {0, 0, 0, 0}, 0);
    rebuild();
    platform::detach(load());
}

// Expires the weak pointers held by load() and save(), so that a coroutine resuming later leaves
// the members alone.
RootGroupDetailView::~RootGroupDetailView() { alive_.reset(); }

// A pane not laid out yet counts as the widest.
bool RootGroupDetailView::wantsTwoUp() const {
    const int w = width() > 0 ? std::min(width(), kPaneMaxWidth) : kPaneMaxWidth;
    return w >= kTwoUpFrom;
}

bool RootGroupDetailView::hasDomain() const { return a_.entry.title && !a_.entry.title->isEmpty(); }

// The domain card counts as a position of its own: three loaded roots with a title make four
// cards, the title at 0 and the roots at 1 to 3.
int RootGroupDetailView::cardCount() const { return int(results_.size()) + (hasDomain() ? 1 : 0); }

// Lookups run one after another, so the cards keep the order of the entry's roots. A root that
// fails is left out, and the error shows only when none could be loaded. loading_ stays true until
// the verses are in too, so the cards appear once and complete.
QCoro::Task<> RootGroupDetailView::load() {
    std::weak_ptr<bool> alive = alive_;
    loading_ = true;
    error_.reset();
    results_.clear();
    ayahs_.clear();
    rebuild();
    std::shared_ptr<SearchService> search =
        platform::tryFindShared<SearchService>();
    const QStringList roots = a_.entry.roots;
    QList<RootSearchResult> found;
    for (const QString& root : roots) {
        // Without a search service the loop ends with nothing found, which leads to the error
        // below.
        if (alive.expired() || !search) break;
        auto lookup = search->search(root);
        Result<RootSearchResult> result = co_await std::move(lookup);
        if (alive.expired()) co_return;
        if (result) found << *result;
    }
    if (alive.expired()) co_return;
    results_ = found;
    if (results_.isEmpty()) {
        loading_ = false;
        error_ = kLoadFailed;
        rebuild();
        co_return;
    }
    // One generator for the pass: each opening shows other verses.
    QRandomGenerator generator = QRandomGenerator::securelySeeded();
    // The loop walks a copy, so it does not depend on results_ staying unchanged across the waits.
    const QList<RootSearchResult> records = results_;
    for (const RootSearchResult& record : records) {
        if (alive.expired()) co_return;
        const QString key = keyOf(record);
        // A record without a root still gets its card, only without a verse.
        if (key.isEmpty()) continue;
        auto fetching = search->getAyahsForRoot(key, FeatureContainsModel::fromScreen(QStringList{}, QString(), QStringList{}),
                                                std::make_shared<FilterParams>());
        Result<QList<QuranAyah>> ayahs = co_await std::move(fetching);
        if (alive.expired()) co_return;
        // A failed fetch stores nothing and an empty one stores an empty value; rootCard() reads
        // both as "no verse".
        if (!ayahs) continue;
        if (ayahs->isEmpty()) ayahs_.insert(key, std::nullopt);
        else ayahs_.insert(key, ayahs->at(pickBelow(generator, int(ayahs->size()))));
    }
    loading_ = false;
    rebuild();
}

// The entry for callers outside the buttons, refused while loading, while saving or after an
// error. The buttons call save() directly: they are built only after a successful load, and
// refreshActions() locks them during a save.
QCoro::Task<> RootGroupDetailView::mark(double level) {
    if (loading_ || saving_ || error_) co_return;
    auto saving = save(level);
    co_await std::move(saving);
}

QCoro::Task<> RootGroupDetailView::save(double level) {
    std::weak_ptr<bool> alive = alive_;
    // Every root of the group, whether its card loaded or not: the level belongs to the group.
    QStringList roots;
    for (const QString& r : a_.entry.roots)
        if (!r.trimmed().isEmpty()) roots << r.trimmed();
    // A copy, because the call may close the screen and destroy this view together with a_, while
    // the function is still running.
    const std::function<void()> onDone = a_.onDone;
    // With no usable root there is nothing to store, so the group counts as done at once.
    if (roots.isEmpty()) {
        if (onDone) onDone();
        co_return;
    }
    std::shared_ptr<LearningService> learning =
        platform::tryFindShared<LearningService>();
    if (!learning) co_return;
    // Set before the request is sent, so the buttons are locked by the time the coroutine first
    // waits.
    saving_ = true;
    refreshActions();
    Result<void> result;
    // A group with a reference is saved in one request by that reference; otherwise the level goes
    // to the trimmed roots as a list.
    if (a_.entry.groupRef) {
        auto request = learning->saveGroupLearningLevel(*a_.entry.groupRef, level);
        result = co_await std::move(request);
    } else {
        auto request = learning->saveLearningLevelsBulk(roots, level);
        result = co_await std::move(request);
    }
    // Released on success and failure alike, so a failed save can be tried again.
    if (!alive.expired()) {
        saving_ = false;
        refreshActions();
    }
    // Reported before the next test of alive, so the learner hears of a failure even after leaving
    // the view.
    if (!result) {
        GetSnackbars::shortSnackbar(Message::fromFailure(result.error()).toString());
        co_return;
    }
    if (alive.expired()) co_return;
    // Set before refreshActions(), which makes the next button stand out once a level is present.
    // onDone comes last, as no member may be touched after it.
    savedLevel_ = level;
    refreshActions();
    if (onDone) onDone();
}

// Rebuilds only when the action appears or disappears, since the bar has a next button only with
// an action. Replacing one action by another needs no new button: the click reads a_.onNext at
// that moment. While loading or after an error there is no bar to change.
void RootGroupDetailView::setOnNext(std::function<void()> onNext) {
    const bool had = bool(a_.onNext);
    a_.onNext = std::move(onNext);
    if (had != bool(a_.onNext) && a_.pane && !loading_ && !error_) rebuild();
}

void RootGroupDetailView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rebuilds only when the width crosses the limit: from 870 to 890 the pane turns to two
    // columns, from 890 to 950 it stays. rebuild() calls this method again, but buildPane() has
    // updated twoUp_ by then, so the second pass does not rebuild.
    if (a_.pane && !loading_ && !error_ && wantsTwoUp() != twoUp_) rebuild();
    if (pill_) {
        const QSize s = pill_->sizeHint();
        // The pill is in no layout and is placed by hand, centered above the lower edge. In a view
        // of 400 by 800 a pill of 200 by 50 lands at x 100, y 730.
        pill_->setGeometry((width() - s.width()) / 2, height() - kPillBottom - s.height(), s.width(), s.height());
        // rebuild() adds the body after the pill was created, which would put the cards over it.
        pill_->raise();
    }
    if (pageBusy_) {
        const QSize s = pageBusy_->sizeHint();
        pageBusy_->setGeometry((width() - s.width()) / 2, height() - kPillBottom - s.height() - 8, s.width(), s.height());
        pageBusy_->raise();
    }
}

// Replaces everything below the layout with the form for the current state: ring, error text, or
// cards with their actions. Old widgets are hidden at once but deleted later, because the call can
// come from within an event they are still handling.
void RootGroupDetailView::rebuild() {
    for (QWidget* old : {body_.data(), pill_.data(), pageBusy_.data()}) {
        if (!old) continue;
        root_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // Cleared first, as the loading and error forms have no buttons and refreshActions() must not
    // reach those of the old body.
    learned_ = review_ = next_ = nullptr;
    paneBusy_ = nullptr;
    cards_.clear();
    QWidget* body = nullptr;
    if (loading_) {
        body = new QWidget;
        auto* box = new QVBoxLayout(body);
        box->addStretch(1);
        auto* ring = new ProgressRing(36, 3);
        ring->setObjectName(QStringLiteral("groupLoading"));
        box->addWidget(ring, 0, Qt::AlignCenter);
        box->addStretch(1);
    } else if (error_) {
        body = new QWidget;
        auto* box = new QVBoxLayout(body);
        auto* label = textLabel(*error_, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
        label->setObjectName(QStringLiteral("groupError"));
        box->addWidget(label, 1);
    } else {
        body = a_.pane ? buildPane() : buildPage();
    }
    body_ = body;
    root_->addWidget(body, 1);
    refreshActions();
    // The view's own size has not changed, so Qt would send no resize event; this one places the
    // new pill and ring right away.
    QResizeEvent ev(size(), size());
    resizeEvent(&ev);
}

// Lays the cards out by twoUp_, which buildPage() or buildPane() must have set beforehand.
QWidget* RootGroupDetailView::cardsColumn(int paneWidth) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("groupCards"));
    const int count = cardCount();
    if (twoUp_) {
        auto* grid = new QGridLayout(column);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(kTwoUpGap);
        grid->setVerticalSpacing(kTwoUpGap);
        int row = 0, position = 0;
        if (hasDomain()) {
            // The domain card spans both columns, and the roots start in the row below it.
            grid->addWidget(cardAt(0), row++, 0, 1, 2);
            position = 1;
        }
        // Here k counts the roots alone, two to a row. Below a domain card (row is 1) the first
        // three land at (1,0), (1,1) and (2,0).
        for (int k = 0; position < count; ++position, ++k) grid->addWidget(cardAt(position), row + k / 2, k % 2, Qt::AlignTop);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // The row after the last one takes the spare height, which keeps the cards together at the
        // top.
        grid->setRowStretch(grid->rowCount(), 1);
        Q_UNUSED(paneWidth);
    } else {
        auto* col = cardColumn(column, {}, kRootGroupDetailCardGap);
        for (int p = 0; p < count; ++p) col->addWidget(cardAt(p));
        col->addStretch(1);
    }
    return column;
}

// Builds a new card on each call and appends it to cards_, so every position is to be asked for
// once per rebuild and in order. With a domain card at 0, position 1 shows results_ at 0.
QWidget* RootGroupDetailView::cardAt(int position) {
    QWidget* card = hasDomain() ? (position == 0 ? domainCard() : rootCard(results_.at(position - 1))) : rootCard(results_.at(position));
    cards_ << card;
    return card;
}

QWidget* RootGroupDetailView::domainCard() {
    auto* holder = new QWidget;
    auto* col = cardColumn(holder, {}, 0);
    auto* card = makeDifferenceDomainCard(a_.entry.title.value_or(QString()), a_.accent.value_or(kDefaultDomainAccent),
                                          a_.differenceType);
    card->setObjectName(QStringLiteral("groupDomainCard"));
    col->addWidget(card);
    // Comes on top of the gap between cards, so 24 in all separate the domain card from the first
    // root.
    col->addSpacing(kAfterDomain);
    return holder;
}

QWidget* RootGroupDetailView::rootCard(const RootSearchResult& record) {
    const QString key = keyOf(record);
    // Stays empty unless the entry has difference items under this very root, so a card can tell
    // "none given" from an empty list.
    std::optional<QList<DifferenceItem>> items;
    if (a_.entry.differenceItems && a_.entry.differenceItems->contains(key)) items = a_.entry.differenceItems->value(key);
    auto* card = makeJourneyRootCard(record, ayahs_.value(key, std::nullopt), true, std::move(items));
    card->setObjectName(QStringLiteral("groupRootCard"));
    return card;
}

QWidget* RootGroupDetailView::buildPage() {
    // The page keeps to one column at any width.
    twoUp_ = false;
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("groupPageScroll"));
    auto* content = new QWidget;
    auto* outer = cardColumn(content, QMargins(kPageSide, kPageTop, kPageSide, kPageBottom));
    outer->addLayout(cappedColumn(cardsColumn(kPageMaxWidth), kPageMaxWidth));
    scroll->setWidget(content);
    scroll_ = scroll;

    auto* actions = new QWidget;
    auto* row = cardRow(actions, {}, kPillGap);
    learned_ = actionButton(kLearned, QStringLiteral("check"), false);
    review_ = actionButton(kNeedsReview, QStringLiteral("refresh-cw"), true);
    row->addWidget(learned_);
    row->addWidget(review_);
    QObject::connect(learned_, &QPushButton::clicked, this, [this] {
        // The learned button stores level 3 and the review button level 2, here as in the pane
        // bar.
        platform::detach(save(3));
    });
    QObject::connect(review_, &QPushButton::clicked, this, [this] {
        platform::detach(save(2));
    });
    GlassPill::Style style;
    style.radius = kPillRadius;
    style.padding = kPillPadding;
    // A child of the view and not of the scrolled content, so it stays in place while the cards
    // move.
    auto* pill = new GlassPill(actions, style, this);
    pill->setObjectName(QStringLiteral("groupActionsPill"));
    pill->show();
    pill_ = pill;
    // Takes the pill's place during a save; refreshActions() shows one and hides the other.
    auto* busy = new ProgressRing(28, 3, {}, this);
    busy->setObjectName(QStringLiteral("groupSaving"));
    busy->hide();
    pageBusy_ = busy;
    return scroll;
}

QWidget* RootGroupDetailView::paneActionBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("groupPaneBar"));
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(kBarPadding);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto* header = textLabel(rootGroupTitle(a_.entry, a_.index, a_.screenTitle), appTextTheme().titleSmall.withWeight(700),
                             TextTone::onSurface, Qt::AlignVCenter | Qt::AlignLeading, false);
    header->setObjectName(QStringLiteral("groupHeader"));
    // Keeps characters such as < in a title from being read as markup.
    header->setTextFormat(Qt::PlainText);
    header->setMaximumWidth(kHeaderMaxWidth);
    const QString full = header->text();
    // The label holds the text cut to 240 wide, and the tooltip keeps it whole.
    header->setText(QFontMetrics(header->font()).elidedText(full, Qt::ElideRight, kHeaderMaxWidth));
    header->setToolTip(full);
    auto* buttons = new QWidget;
    auto* row = cardRow(buttons, {}, 8);
    learned_ = barButton(kLearned, QStringLiteral("check"), "compactFilled");
    learned_->setObjectName(QStringLiteral("groupLearned"));
    review_ = barButton(kNeedsReview, QStringLiteral("refresh-cw"), "compactTonal");
    review_->setObjectName(QStringLiteral("groupNeedsReview"));
    row->addWidget(learned_);
    row->addWidget(review_);
    // Visible only while saving; refreshActions(), which rebuild() calls once the body is in
    // place, sets this.
    auto* ring = new ProgressRing(kBarBusy, kBarBusyStroke);
    ring->setObjectName(QStringLiteral("groupSaving"));
    row->addWidget(ring);
    paneBusy_ = ring;
    if (a_.onNext) {
        next_ = barButton(kNext, QStringLiteral("chevron-left"), "compactText", true);
        next_->setObjectName(QStringLiteral("groupNext"));
        row->addWidget(next_);
        QObject::connect(next_, &QPushButton::clicked, this, [this] {
            // Copied: the action selects another group, which replaces this pane.
            const std::function<void()> onNext = a_.onNext;
            if (onNext) onNext();
        });
    }
    QObject::connect(learned_, &QPushButton::clicked, this, [this] {
        platform::detach(save(3));
    });
    QObject::connect(review_, &QPushButton::clicked, this, [this] {
        platform::detach(save(2));
    });
    // One line when both fit, else the buttons under the header.
    const int need = header->sizeHint().width() + 12 + buttons->sizeHint().width() + kBarPadding.left() + kBarPadding.right();
    // A header of 240 and buttons of 150 need 240 + 12 + 150 + 32 = 434, so a view of 400 takes
    // two lines. A view without a width yet takes one.
    if (width() <= 0 || need <= width()) {
        grid->addWidget(header, 0, 0);
        // The empty middle column takes the spare width and pushes header and buttons to opposite
        // ends.
        grid->setColumnStretch(1, 1);
        grid->addWidget(buttons, 0, 2);
    } else {
        grid->addWidget(header, 0, 0);
        grid->addWidget(buttons, 1, 0, Qt::AlignLeading);
    }
    return bar;
}

QWidget* RootGroupDetailView::buildPane() {
    // Must come before cardsColumn(), which reads it; resizeEvent() later compares the width
    // against it.
    twoUp_ = wantsTwoUp();
    auto* pane = new QWidget;
    auto* col = cardColumn(pane, {}, 0);
    // Added outside the scroll area, so the actions remain in view while the cards scroll.
    col->addWidget(paneActionBar());
    auto* divider = new QFrame;
    divider->setProperty("role", "divider");
    col->addWidget(divider);
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("groupPaneScroll"));
    auto* content = new QWidget;
    auto* outer = cardColumn(content, QMargins(kPaneSide, kRootGroupDetailPaneTop, kPaneSide, kRootGroupDetailPaneBottom));
    outer->addLayout(cappedColumn(cardsColumn(kPaneMaxWidth), kPaneMaxWidth));
    scroll->setWidget(content);
    scroll_ = scroll;
    col->addWidget(scroll, 1);
    return pane;
}

// Has to run after each change of saving_ or savedLevel_ and after a rebuild. The pane keeps its
// buttons in place but disabled, while the page swaps its pill for the ring. The null tests cover
// the forms without actions.
void RootGroupDetailView::refreshActions() {
    if (a_.pane) {
        if (learned_) learned_->setEnabled(!saving_);
        if (review_) review_->setEnabled(!saving_);
        if (paneBusy_) paneBusy_->setVisible(saving_);
        // Moving on is the suggested step once the group is marked.
        if (next_) setVariant(next_, savedLevel_ ? "compactTonal" : "compactText");
    } else {
        if (pill_) pill_->setVisible(!saving_);
        if (pageBusy_) pageBusy_->setVisible(saving_);
    }
}

// --- RootGroupDetailScreen ---------------------------------------------------------------------

RootGroupDetailScreen::RootGroupDetailScreen(RootGroupBrowseEntry entry, int index, std::optional<QColor> accent,
                                             QString screenTitle, std::optional<DifferenceType> differenceType,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rootGroupDetailScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, {}, 0);
    // The title is formed before entry and screenTitle are moved into the arguments below, which
    // would leave them without their text.
    auto* bar = new SimpleAppBar(rootGroupTitle(entry, index, screenTitle));
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    col->addWidget(bar);
    RootGroupDetailView::Args args;
    args.entry = std::move(entry);
    args.index = index;
    args.accent = accent;
    args.screenTitle = std::move(screenTitle);
    args.differenceType = differenceType;
    args.pane = false;
    // The view copies onDone and may call it late, so the screen is held by a pointer that turns
    // null when it is destroyed.
    QPointer<RootGroupDetailScreen> self(this);
    args.onDone = [self] {
        if (auto* nav = platform::Nav::tryInstance(); nav && self) nav->closeRouteOf(self);
    };
    view_ = new RootGroupDetailView(std::move(args));
    col->addWidget(view_, 1);
}

}  // namespace app
