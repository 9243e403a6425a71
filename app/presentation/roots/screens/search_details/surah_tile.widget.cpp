#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/banded_fill.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {
// The tile
constexpr int kHeaderSide = 16;
constexpr int kChildrenInset = 4;
constexpr int kTileRadius = 12;
constexpr int kTileGap = 6;
constexpr double kTileTint = 0.22;
constexpr double kSkeletonTint = 0.04;
constexpr double kBoneOpacity = 0.12;
constexpr int kChevronSize = 18;
constexpr int kSurahTileMarkSize = 15;
const QString kSurahTileRepeatTip = QString::fromUtf8("في هذه السورة هناك تكرار للجذر في نفس الاية");
// The card estimate before a card is built: the card's frame plus lines of verse text.
constexpr int kCardChrome = 20;
constexpr double kLineHeight = 36;   // the Quran style: 18 with a line height of 2, until measured
constexpr double kCharWidth = 7.2;   // an average letter of that style, spaces included
constexpr int kTextSide = 2 * 12 + 2 * 4;
constexpr int kKeepScreens = 2;  // beyond the screenful built ahead

// The clickable header row: chevron, title and the repeat mark.
class TileHeader : public QWidget {
public:
    TileHeader(QString title, bool repeats, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("surahTile.header"));
        setFixedHeight(SurahTile::kHeaderHeight);
        setCursor(Qt::PointingHandCursor);
        auto* row = cardRow(this, {kHeaderSide, 0, kHeaderSide, 0}, 6);
        title_ = new QLabel(title);
        title_->setObjectName(QStringLiteral("surahTile.title"));
        title_->setFont(AppTheme::of(this).textTheme.titleSmall.withWeight(700).font());
        setTextTone(title_, TextTone::onSurface);
        row->addWidget(title_);
        if (repeats) {
            mark_ = new AppIcon(QStringLiteral("repeat-2"), kSurahTileMarkSize,
                                [](const ThemeData& t) { return details_style::accentInk(t); });
            mark_->setObjectName(QStringLiteral("surahTile.repeat"));
            mark_->setToolTip(kSurahTileRepeatTip);
            row->addWidget(mark_);
        }
        row->addStretch(1);
        chevron_ = new AppIcon(QStringLiteral("chevron-down"), kChevronSize,
                               [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
        row->addWidget(chevron_);
        // One button for the surah that opens and closes its verses; the repeat mark says itself.
        platform::Semantics sem = platform::Semantics::button(
            [this] {
                if (onTap_) onTap_();
            },
            [this] { return mark_ ? this->title() + QStringLiteral("، ") + kSurahTileRepeatTip : this->title(); });
        sem.expanded = [this] { return open_; };
        platform::declareSemantics(this, std::move(sem));
    }
    QString title() const { return title_->text(); }
    bool hasMark() const { return mark_ != nullptr; }
    void setOpen(bool open) {
        chevron_->setPath(appIconPath(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down")));
        if (open == open_) return;
        open_ = open;
        platform::announceStateChange(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    bool open_ = false;
    QLabel* title_;
    AppIcon* mark_ = nullptr;
    AppIcon* chevron_;
};

}  // namespace

LazyAyahColumn::LazyAyahColumn(QList<QuranAyah> ayahs, CardFactory factory, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("surahTile.verses"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    slots_.reserve(size_t(ayahs.size()));
    for (QuranAyah& a : ayahs) slots_.push_back(Slot{std::move(a), nullptr, 0, false});
}

int LazyAyahColumn::builtCount() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.card.isNull(); }));
}

AyahCard* LazyAyahColumn::card(int i) const { return i >= 0 && i < count() ? slots_[size_t(i)].card.data() : nullptr; }

namespace {
// What built cards have shown a line of verse to take, across all columns: later estimates use it.
double learnedLineHeight = kLineHeight;
quint64 learnedVersion = 0;
int estimatedLines(const QuranAyah& a, int width) {
    const double perLine = std::max(1.0, (width - kTextSide) / kCharWidth);
    return std::max(1, int(std::ceil((a.uthmani.isEmpty() ? a.text.size() : a.uthmani.size()) / perLine)));
}
void learn(const QuranAyah& a, int width, int measured) {
    const double perLine = double(measured - kCardChrome) / estimatedLines(a, width);
    if (perLine > 0) {
        learnedLineHeight = learnedLineHeight * 0.9 + perLine * 0.1;
        ++learnedVersion;
    }
}
}  // namespace

namespace {
// What a frame gives to making cards, across all columns: a frame that has many to make (every
// surah opened at once, a jump) makes what fits, each column at least one, and the rest in the
// frames after. On the process clock, so that tests on a virtual one make all they meet; spent
// in microseconds, since a card often takes less than one millisecond and would count as none.
constexpr qint64 kMakeBudgetUs = 6000;
// The frame that opens many tiles paints them all besides: it only lays out verses, for less.
constexpr qint64 kHeldBudgetUs = 3000;
qint64 budgetWindow = -1, budgetSpentUs = 0;
quint64 budgetWindows = 0;  // counts the windows, so that a column knows it made one in this one
quint64 heldWindow = 0;     // the window whose cards wait for the next
QPointer<const QObject> holder;  // what opened the tiles: the hold goes with it
void openWindow(qint64 now) {
    budgetWindow = now;
    budgetSpentUs = 0;
    ++budgetWindows;
}
// The window of the frame under way, a new one once a frame's time has passed.
void currentWindow() {
    const qint64 now = platform::Clock::current().elapsedMs();
    if (budgetWindow < 0 || now < budgetWindow || now - budgetWindow >= platform::Ticker::kFrameMs) openWindow(now);
}
bool held() { return holder && heldWindow == budgetWindows; }
bool budgetLeft() {
    currentWindow();
    return budgetSpentUs < (held() ? kHeldBudgetUs : kMakeBudgetUs);
}
void spend(qint64 sinceUs) { budgetSpentUs += platform::Clock::current().elapsedUs() - sinceUs; }
}  // namespace

void LazyAyahColumn::holdCardsThisFrame(const QObject* opener) {
    // The frame's window as it is: what it spent before the hold still counts against its budget.
    currentWindow();
    heldWindow = budgetWindows;
    holder = opener;
}

void LazyAyahColumn::draft(Slot& s) {
    s.draft = AyahCard::draft(factory_(s.ayah), width_, this);
    if (!s.draft->height) return;
    if (!s.measured) learn(s.ayah, width_, *s.draft->height);
    s.measured = true;
}

int LazyAyahColumn::estimate(const QuranAyah& a, int width) const {
    return estimate(a, width, width == seedWidth_ ? seedLine_ : learnedLineHeight);
}

int LazyAyahColumn::estimate(const QuranAyah& a, int width, double lineHeight) {
    return kCardChrome + int(estimatedLines(a, width) * lineHeight);
}

double LazyAyahColumn::lineHeight() { return learnedLineHeight; }

void LazyAyahColumn::forgetLearnedLineHeightForTests() {
    learnedLineHeight = kLineHeight;
    ++learnedVersion;  // estimates taken with the old height are taken again
}

int LazyAyahColumn::estimatedHeight(const QList<QuranAyah>& ayahs, int width, double lineHeight) {
    if (width <= 0) return 0;
    int h = 0;
    for (const QuranAyah& a : ayahs) h += estimate(a, width, lineHeight);
    return h + kSpacing * std::max(0, int(ayahs.size()) - 1);
}

void LazyAyahColumn::seedEstimates(int width, double lineHeight) {
    seedWidth_ = width;
    seedLine_ = lineHeight;
    heightsAt_.clear();
}

int LazyAyahColumn::heightForWidth(int w) const {
    if (w <= 0) return 0;
    const quint64 key = qHashMulti(0, cardsVersion_, learnedVersion);
    if (w != width_) {
        if (key != heightsKey_) {
            heightsAt_.clear();
            heightsKey_ = key;
        }
        if (const auto known = heightsAt_.constFind(w); known != heightsAt_.cend()) return *known;
    }
    int h = 0;
    for (const Slot& s : slots_) {
        if (w == width_) h += s.height;
        else h += s.card ? s.card->heightForWidth(w) : estimate(s.ayah, w);
    }
    h += kSpacing * std::max(0, count() - 1);
    if (w != width_) {
        if (heightsAt_.size() > 16) heightsAt_.clear();
        heightsAt_.insert(w, h);
    }
    return h;
}

void LazyAyahColumn::cardsChanged() { ++cardsVersion_; }

bool LazyAyahColumn::event(QEvent* e) {
    // A card that asks for another size may answer other heights.
    if (e->type() == QEvent::LayoutRequest) cardsChanged();
    return QWidget::event(e);
}

QSize LazyAyahColumn::sizeHint() const {
    const int w = width_ > 0 ? width_ : 400;
    return {w, heightForWidth(w)};
}

void LazyAyahColumn::remeasure(int width) {
    if (seedWidth_ >= 0 && width != seedWidth_) {  // the seed holds for the width it was taken at only
        seedWidth_ = -1;
        cardsChanged();
    }
    width_ = width;
    for (Slot& s : slots_) {
        s.draft.reset();  // laid out for the old width
        s.height = s.card ? s.card->heightForWidth(width) : estimate(s.ayah, width);
        s.measured = bool(s.card);  // a new width makes every other height a guess again
    }
}

void LazyAyahColumn::place() {
    int y = 0;
    for (Slot& s : slots_) {
        if (s.card) s.card->setGeometry(0, y, width_, s.height);
        y += s.height + kSpacing;
    }
}

void LazyAyahColumn::resizeEvent(QResizeEvent*) {
    if (width() != width_) {
        remeasure(width());
        place();
        updateGeometry();
    }
    scheduleRealize();
}

void LazyAyahColumn::showEvent(QShowEvent*) {
    watchScroller();
    scheduleRealize();
}

void LazyAyahColumn::scheduleRealize() {
    // Once the layout pass that moved or sized this column has placed its neighbours too: a
    // column laid out before the tiles above it would think itself on screen.
    if (realizeQueued_) return;
    realizeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        realizeQueued_ = false;
        realize();
    });
}

void LazyAyahColumn::watchScroller() {
    // The stream moves between the single column and the ayah pane: follow the scroller it is in.
    if (scroller_ && scroller_->viewport()->isAncestorOf(this)) return;
    if (scroller_) disconnect(scroller_->verticalScrollBar(), nullptr, this, nullptr);
    scroller_ = nullptr;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            scroller_ = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { realize(); });
            return;
        }
    }
}

void LazyAyahColumn::realize() { realize(false); }

void LazyAyahColumn::makeShown() {
    holder = nullptr;  // a host that measures now wants the cards now
    realize(true);
}

void LazyAyahColumn::realize(bool wholeView) {
    const bool aheadPass = std::exchange(aheadPass_, false);
    if (!isVisible() || width_ <= 0 || !factory_) return;
    // Cards another column just built may have moved this one: take the layout's word for where
    // it is now, not the place it had before they grew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!isVisible() || width_ <= 0) return;
    watchScroller();
    QRect shown, view, keep;
    if (scroller_) {
        QWidget* vp = scroller_->viewport();
        shown = view = QRect(mapFrom(vp, QPoint(0, 0)), vp->size());
        // A screenful ahead on either side, so that a fling never shows an empty slot; cards
        // further than three screens away are let go (their measured heights stay).
        view.adjust(0, -vp->height(), 0, vp->height());
        keep = view.adjusted(0, -kKeepScreens * vp->height(), 0, kKeepScreens * vp->height());
    } else {
        shown = view = keep = rect();
    }
    // What lies above what shows is made now; what shows, as far as the frame's budget goes (the
    // first card always); what lies below, a few cards a frame, on a timer of its own: the frame
    // that opens every surah at once makes only cards it paints.
    int ahead = aheadPass ? kAheadPerFrame : 0;
    budgetLeft();  // the frame's window, held or not, as of now
    bool more = false;
    bool grew = false;
    int y = 0;
    for (Slot& s : slots_) {
        const int top = y;
        y += s.height + kSpacing;
        const bool inView = top + s.height >= view.top() && top <= view.bottom();
        if (s.card || s.draft) {
            if (top + s.height < keep.top() || top > keep.bottom()) {
                s.draft.reset();
                if (s.card) {
                    s.card->hide();
                    s.card->deleteLater();
                    s.card = nullptr;
                    cardsChanged();
                }
            }
            if (s.card || !inView) continue;
        }
        if (!inView) continue;
        // Only cards below the view wait: one made above it later would move what the user sees.
        if (top > shown.bottom()) {
            if (ahead <= 0 || !budgetLeft()) {
                more = true;
                continue;
            }
            --ahead;
        } else if (top > shown.top() && !wholeView && !budgetLeft() && madeInWindow_ == budgetWindows) {
            more = true;
            continue;
        }
        const qint64 since = platform::Clock::current().elapsedUs();
        madeInWindow_ = budgetWindows;
        const int was = s.height;
        if (!s.draft) draft(s);
        if (s.draft->height) s.height = *s.draft->height;
        if (held() && !wholeView && s.draft->height) {
            // Its height holds from now on; its card comes in the next frame.
            more = true;
        } else {
            s.card = new AyahCard(std::move(*s.draft), this);
            s.draft.reset();
            cardsChanged();
            const int h = s.card->heightForWidth(width_);
            if (!s.measured) learn(s.ayah, width_, h);
            s.measured = true;
            s.height = h;
            s.card->setGeometry(0, top, width_, s.height);
            s.card->show();
        }
        if (s.height != was) grew = true;
        spend(since);
        y = top + s.height + kSpacing;
    }
    if (grew) {
        place();
        updateGeometry();
    }
    if (more && !aheadTimer_)
        aheadTimer_ = platform::Clock::current().singleShot(platform::Ticker::kFrameMs, this, [this] {
            aheadTimer_ = 0;
            aheadPass_ = true;
            realize();
        });
}

// ---------------------------------------------------------------------------------------------

SurahTile::SurahTile(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("surahTile"));
    setProperty("surah", o_.name);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    header_ = new TileHeader(title(), o_.repeats && !o_.skeleton, [this] {
        if (!o_.skeleton) setExpanded(!expanded_);
    }, this);
    // A placeholder shows its title as a bone, painted by the tile itself.
    if (o_.skeleton) {
        for (QWidget* w : header_->findChildren<QWidget*>()) w->hide();
        header_->setCursor(Qt::ArrowCursor);
    }
    setExpanded(o_.initiallyExpanded && !o_.skeleton);
    onThemeChanged(this);
}

QString SurahTile::title() const {
    const QString base = o_.skeleton ? o_.name : o_.name + QStringLiteral(" (") + QString::number(o_.ayahs.size()) + ")";
    return base;
}

bool SurahTile::showsRepeatMark() const { return static_cast<TileHeader*>(header_)->hasMark(); }

void SurahTile::setExpanded(bool expanded) {
    if (expanded == expanded_ && (column_ || !expanded || o_.versesWhenNear)) return;
    expanded_ = expanded;
    opened_ = opened_ || expanded;
    static_cast<TileHeader*>(header_)->setOpen(expanded);
    // The column is made on the first opening (or once near the view) and kept with its cards.
    if (expanded && !column_ && !o_.versesWhenNear) column_ = new LazyAyahColumn(o_.ayahs, o_.factory, this);
    if (column_) column_->setVisible(expanded);
    place();
    updateGeometry();
    if (o_.onExpansionChanged) o_.onExpansionChanged(expanded);
}

void SurahTile::makeVerses() {
    if (!waitsForVerses()) return;
    column_ = new LazyAyahColumn(o_.ayahs, o_.factory, this);
    // The estimates the tile took when it was laid out open: the column starts as high as it was.
    if (frozenWidth_ > 0) column_->seedEstimates(frozenWidth_, frozenLine_);
    column_->setVisible(true);
    place();
}

// Once opened, the header and the verses sit inside a small inset, folded again too.
int SurahTile::inset() const { return opened_ ? kChildrenInset : 0; }

int SurahTile::heightForWidth(int w) const {
    const int i = inset(), cw = std::max(0, w - 2 * i);
    int verses = 0;
    if (column_ && expanded_) {
        verses = column_->heightForWidth(cw);
    } else if (expanded_) {
        // As a column would answer: at its own width the estimates of when it was laid out open,
        // at others those of the line height learned since.
        if (cw == frozenWidth_) {
            verses = frozen_;
        } else {
            if (cw != estimateWidth_ || learnedVersion != estimateKey_) {
                estimateWidth_ = cw;
                estimateKey_ = learnedVersion;
                estimate_ = LazyAyahColumn::estimatedHeight(o_.ayahs, cw, LazyAyahColumn::lineHeight());
            }
            verses = estimate_;
        }
    }
    return kHeaderHeight + verses + kTileGap + i;
}

QSize SurahTile::sizeHint() const {
    const int w = width() > 0 ? width() : header_->sizeHint().width();
    return {w, heightForWidth(w)};
}

QSize SurahTile::minimumSizeHint() const { return {header_->minimumSizeHint().width() + 2 * inset(), kHeaderHeight}; }

void SurahTile::place() {
    const int i = inset(), w = std::max(0, width() - 2 * i);
    header_->setGeometry(i, 0, w, kHeaderHeight);
    if (column_ && expanded_) column_->setGeometry(i, kHeaderHeight, w, column_->heightForWidth(w));
}

void SurahTile::resizeEvent(QResizeEvent*) {
    const int cw = std::max(0, width() - 2 * inset());
    if (waitsForVerses() && cw > 0 && cw != frozenWidth_) {
        frozenWidth_ = cw;
        frozenLine_ = LazyAyahColumn::lineHeight();
        frozen_ = LazyAyahColumn::estimatedHeight(o_.ayahs, cw, frozenLine_);
    }
    place();
}

bool SurahTile::event(QEvent* e) {
    // The column asks for another height: so does the tile, at once (the stack above places all).
    if (e->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(e);
}

void SurahTile::paintEvent(QPaintEvent* e) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // An open tile is as tall as its verses: filled in pieces this thread blends by itself.
    const QRect tile = rect().adjusted(0, 0, 0, -kTileGap);
    if (!o_.skeleton) {
        p.setBrush(details_style::withAlpha(t.colorScheme.primaryContainer, kTileTint));
        drawBandedRoundedRect(p, tile, kTileRadius, e->rect());
        return;
    }
    p.setBrush(details_style::withAlpha(t.colorScheme.primaryContainer, kSkeletonTint));
    drawBandedRoundedRect(p, tile, kTileRadius, e->rect());
    // The bones where the title and the chevron would be (right to left: the title on the right).
    const QColor bone = details_style::withAlpha(t.colorScheme.onSurface, kBoneOpacity);
    p.setBrush(bone);
    const QFontMetrics fm(t.textTheme.titleSmall.withWeight(700).font());
    const double w = fm.horizontalAdvance(o_.name), h = fm.height() * 0.7;
    const double y = (kHeaderHeight - h) / 2;
    p.drawRoundedRect(QRectF(width() - kHeaderSide - w, y, w, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(kHeaderSide, (kHeaderHeight - kChevronSize) / 2.0, kChevronSize, kChevronSize), 4, 4);
}

// ---------------------------------------------------------------------------------------------

SurahTileStack::SurahTileStack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("surahTiles"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SurahTileStack::addTile(SurahTile* tile) {
    tile->setParent(this);
    tiles_ << tile;
    heights_.clear();
    minimumWidth_.reset();
    tile->show();
    updateGeometry();
}

int SurahTileStack::heightForWidth(int w) const {
    if (const auto known = heights_.constFind(w); known != heights_.cend()) return *known;
    int h = 0;
    for (const SurahTile* t : tiles_) h += t->heightForWidth(w);
    if (heights_.size() > 16) heights_.clear();
    heights_.insert(w, h);
    return h;
}

QSize SurahTileStack::sizeHint() const {
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize SurahTileStack::minimumSizeHint() const {
    if (!minimumWidth_) {
        int w = 0;
        for (const SurahTile* t : tiles_) w = std::max(w, t->minimumSizeHint().width());
        minimumWidth_ = w;
    }
    return {*minimumWidth_, 0};
}

void SurahTileStack::place() {
    int y = 0;
    for (SurahTile* t : tiles_) {
        const int h = t->heightForWidth(width());
        t->setGeometry(0, y, width(), h);
        y += h;
    }
}

void SurahTileStack::resizeEvent(QResizeEvent*) {
    place();
    makeNear();
}

void SurahTileStack::moveEvent(QMoveEvent*) { scheduleNear(); }

void SurahTileStack::showEvent(QShowEvent*) { scheduleNear(); }

bool SurahTileStack::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) {
        heights_.clear();
        minimumWidth_.reset();
        place();
        updateGeometry();
        // Now for what the stack's place already tells, and again once the page above has placed it.
        makeNear();
        scheduleNear();
    }
    return QWidget::event(e);
}

void SurahTileStack::scheduleNear() {
    lookAgain_ = true;
    if (nearQueued_) return;
    nearQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        nearQueued_ = false;
        makeNear(std::exchange(lookAgain_, false));
    });
}

bool SurahTileStack::eventFilter(QObject* watched, QEvent* e) {
    // A scroll moves the content too, and then its columns look by themselves.
    if (watched == scrolled_ && e->type() == QEvent::Move) scheduleNear();
    return QWidget::eventFilter(watched, e);
}

void SurahTileStack::makeNear() { makeNear(false); }

void SurahTileStack::makeNear(bool columnsToo) {
    if (!isVisible()) return;
    QAbstractScrollArea* area = nullptr;
    for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget()) area = qobject_cast<QAbstractScrollArea*>(p);
    if (area != scroller_) {
        // The stream moves between the single column and the ayah pane: follow the scroller it is in.
        if (scroller_) disconnect(scroller_->verticalScrollBar(), nullptr, this, nullptr);
        scroller_ = area;
        if (area)
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
                lookAgain_ = false;
                makeNear();
            });
    }
    // The content the scroller moves: the child of its view this stack lies in.
    QWidget* content = nullptr;
    if (area)
        for (QWidget* w = this; w && !content; w = w->parentWidget())
            if (w->parentWidget() == area->viewport()) content = w;
    if (content != scrolled_) {
        if (scrolled_) scrolled_->removeEventFilter(this);
        scrolled_ = content;
        if (content) content->installEventFilter(this);
    }
    // A screenful on either side, as far as a column makes its cards ahead.
    int top = 0, bottom = height();
    if (area) {
        QWidget* vp = area->viewport();
        top = mapFrom(vp, QPoint(0, 0)).y() - vp->height();
        bottom = top + 3 * vp->height();
    }
    for (SurahTile* t : tiles_) {
        if (!t->isExpanded() || t->y() + t->height() < top || t->y() > bottom) continue;
        if (t->waitsForVerses()) t->makeVerses();
        else if (columnsToo && t->column()) t->column()->realize();
    }
}

}  // namespace app
