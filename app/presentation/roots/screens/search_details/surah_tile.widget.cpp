#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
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
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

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
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kHeaderSide, 0, kHeaderSide, 0);
        row->setSpacing(6);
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

int LazyAyahColumn::estimate(const QuranAyah& a, int width) const {
    return kCardChrome + int(estimatedLines(a, width) * learnedLineHeight);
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
    width_ = width;
    for (Slot& s : slots_) {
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

void LazyAyahColumn::realize() {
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
    // What shows (and what lies above it) is made now; what lies below, a few cards a frame, on a
    // timer of its own: the frame that opens every surah at once makes only the cards it paints.
    int ahead = aheadPass ? kAheadPerFrame : 0;
    bool more = false;
    bool grew = false;
    int y = 0;
    for (Slot& s : slots_) {
        const int top = y;
        y += s.height + kSpacing;
        const bool inView = top + s.height >= view.top() && top <= view.bottom();
        if (s.card) {
            if (top + s.height < keep.top() || top > keep.bottom()) {
                s.card->hide();
                s.card->deleteLater();
                s.card = nullptr;
                cardsChanged();
            }
            continue;
        }
        if (!inView) continue;
        // Only cards below the view wait: one made above it later would move what the user sees.
        if (top > shown.bottom()) {
            if (ahead <= 0) {
                more = true;
                continue;
            }
            --ahead;
        }
        s.card = factory_(s.ayah, this);
        cardsChanged();
        const int h = s.card->heightForWidth(width_);
        if (!s.measured) learn(s.ayah, width_, h);
        if (h != s.height) {
            s.height = h;
            grew = true;
        }
        s.measured = true;
        s.card->setGeometry(0, top, width_, s.height);
        s.card->show();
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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new TileHeader(title(), o_.repeats && !o_.skeleton, [this] {
        if (!o_.skeleton) setExpanded(!expanded_);
    }, this);
    // A placeholder shows its title as a bone, painted by the tile itself.
    if (o_.skeleton) {
        for (QWidget* w : header_->findChildren<QWidget*>()) w->hide();
        header_->setCursor(Qt::ArrowCursor);
    }
    column->addWidget(header_);
    column->addSpacing(kTileGap);
    setExpanded(o_.initiallyExpanded && !o_.skeleton);
    onThemeChanged(this);
}

QString SurahTile::title() const {
    const QString base = o_.skeleton ? o_.name : o_.name + QStringLiteral(" (") + QString::number(o_.ayahs.size()) + ")";
    return base;
}

bool SurahTile::showsRepeatMark() const { return static_cast<TileHeader*>(header_)->hasMark(); }

void SurahTile::setExpanded(bool expanded) {
    if (expanded == expanded_ && (column_ || !expanded)) return;
    expanded_ = expanded;
    static_cast<TileHeader*>(header_)->setOpen(expanded);
    // The column is made on the first opening and kept with its cards afterwards.
    if (expanded && !column_) {
        column_ = new LazyAyahColumn(o_.ayahs, o_.factory, this);
        auto* box = static_cast<QVBoxLayout*>(layout());
        box->insertWidget(1, column_);
        box->setContentsMargins(kChildrenInset, 0, kChildrenInset, kChildrenInset);
    }
    if (column_) column_->setVisible(expanded);
    if (o_.onExpansionChanged) o_.onExpansionChanged(expanded);
}

void SurahTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF tile = QRectF(rect()).adjusted(0, 0, 0, -kTileGap);
    if (!o_.skeleton) {
        p.setBrush(details_style::withAlpha(t.colorScheme.primaryContainer, kTileTint));
        p.drawRoundedRect(tile, kTileRadius, kTileRadius);
        return;
    }
    p.setBrush(details_style::withAlpha(t.colorScheme.primaryContainer, kSkeletonTint));
    p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    // The bones where the title and the chevron would be (right to left: the title on the right).
    const QColor bone = details_style::withAlpha(t.colorScheme.onSurface, kBoneOpacity);
    p.setBrush(bone);
    const QFontMetrics fm(t.textTheme.titleSmall.withWeight(700).font());
    const double w = fm.horizontalAdvance(o_.name), h = fm.height() * 0.7;
    const double y = (kHeaderHeight - h) / 2;
    p.drawRoundedRect(QRectF(width() - kHeaderSide - w, y, w, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(kHeaderSide, (kHeaderHeight - kChevronSize) / 2.0, kChevronSize, kChevronSize), 4, 4);
}

}  // namespace app
