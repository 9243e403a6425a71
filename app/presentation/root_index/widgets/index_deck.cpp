/*
 * Draws the card that names the current index, and the overlay where another one is picked. The
 * two meet only in the controller's deckOpen flag: a click or key on the card sets it, and the
 * overlay's sync() then builds its panel and animates it in. Tapping a tile clears the flag and,
 * after a short delay, runs that lens's onSelect, while the card relabels itself from the
 * controller's observables. One number, t_, running from 0 closed to 1 open, drives the scrim, the
 * backdrop, the fan of tiles and the scale of the grid panel.
 */
#include "app/presentation/root_index/widgets/index_deck.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/layout/keyboard_mode.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/blur.h"
#include "platform/accessibility/semantics.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The cards
constexpr double kDenseRadius = 16, kFullRadius = 24;
// Both values hold at a full press and are scaled by press_ on the way: halfway down the card is
// at 0.991 of its size and 1 pixel lower.
constexpr double kPressScale = 0.982, kPressDrop = 2;
constexpr qint64 kPressMs = 140;
constexpr double kDarkMixNear = 0.55, kDarkMixFar = 0.28;
constexpr double kWatermarkSize = 64, kWatermarkOpacity = 0.12;
constexpr int kFullPadding = 18;
// The overlay
constexpr double kScrimSingle = 0.34, kScrimWide = 0.3;
constexpr QRgb kNavy = 0xFF0B1B2B;
constexpr int kPanelInset = 16, kPanelMaxWidth = 640, kPanelRadius = 22;
constexpr int kTileHeight = 92, kTileGap = 10;
constexpr qint64 kSelectDelayMs = 100;
constexpr double kUnavailableOpacity = 0.45;
constexpr qint64 kOpenMs = 520, kCloseMs = 220;
constexpr double kBlurStrength = 16;
// Delays and span are shares of the whole run, not milliseconds. The delay reaches its cap at
// entry 10, so the latest entries move from 0.45 to 0.95 and everything has arrived before t
// reaches 1.
constexpr double kFanDelayStep = 0.045, kFanDelayMax = 0.45, kFanSpan = 0.5, kFanLift = 34;
constexpr double kPanelScaleFrom = 0.97;

// The share is the part of black, so 0.55 leaves 45 % of each channel; alpha is kept as it was.
QColor mixToBlack(QColor c, double share) {
    return QColor::fromRgbF(c.redF() * (1 - share), c.greenF() * (1 - share), c.blueF() * (1 - share), c.alphaF());
}

// Runs from the dark top left corner to the pure lens colour at the bottom right. It is tied to
// the given rectangle, so each shape needs a gradient made from its own bounds.
QLinearGradient lensGradient(QColor c, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, mixToBlack(c, kDarkMixNear));
    g.setColorAt(0.5, mixToBlack(c, kDarkMixFar));
    g.setColorAt(1, c);
    return g;
}

// One lens as a tile of the deck.
class LensTile : public QWidget {
public:
    LensTile(IndexLens lens, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), lens_(std::move(lens)), onTap_(std::move(onTap)) {
        setFixedHeight(kTileHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(lens_.name);
        if (lens_.needsSignIn) {
            auto* lock = new LensLockIcon(this);
            lock->move(10, 10);
        }
    }
    const IndexLens& lens() const { return lens_; }
    // The fan's fade of this entry (1 once it has arrived).
    void setFade(double f) {
        // The animation calls this on each frame for each tile, so an unchanged value stops here
        // without touching children or repainting.
        if (fade_ == f) return;
        fade_ = f;
        // The lock mark is a child of its own: it shows once the tile has mostly arrived.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setVisible(f > 0.6);
        update();
    }
    double fade() const { return fade_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(Qt::RightToLeft);
        // The fan's fade and the dimming multiply: an unavailable lens halfway through its fade
        // paints at 0.225, and rests at 0.45.
        p.setOpacity(fade_ * (lens_.available ? 1.0 : kUnavailableOpacity));
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(lens_.selected || hasFocus() ? QPen(Qt::white, 2.5) : QPen(Qt::NoPen));
        p.setBrush(lensGradient(lens_.color, r));
        p.drawRoundedRect(r, 18, 18);
        p.setPen(QColor(255, 255, 255, int(255 * kWatermarkOpacity)));
        p.setFont(indexFont(this, 42, 900));
        // AlignAbsolute keeps left as the physical left in a right-to-left layout, where Qt would
        // otherwise mirror it. The watermark therefore stays opposite the name, and it is painted
        // first so the text lies on top.
        drawPageText(p, r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, lensWatermark(lens_.name), layoutDirection());
        p.setPen(Qt::white);
        p.setFont(indexFont(this, 15, 800));
        drawPageText(p, r.adjusted(14, 12, -14, 0), Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute,
                     QFontMetricsF(p.font()).elidedText(lens_.name, Qt::ElideRight, r.width() - 28), layoutDirection());
        if (lens_.description) {
            p.setPen(QColor(255, 255, 255, 210));
            p.setFont(indexFont(this, 11.5, 500));
            drawPageText(p, r.adjusted(14, 40, -14, -8), Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute | Qt::TextWordWrap, *lens_.description, layoutDirection());
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            if (onTap_) onTap_();
            e->accept();
            return;
        }
        // Keys the tile has no use for go to the base class, which ignores them so that they can
        // travel on to the parents.
        QWidget::keyPressEvent(e);
    }
    // The white outline depends on hasFocus(), so gaining or losing focus needs a repaint.
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        update();
    }

private:
    IndexLens lens_;
    std::function<void()> onTap_;
    double fade_ = 1;
};

}  // namespace

// The same rootCount is worded as roots when the index holds only roots, and as entries otherwise;
// the group count follows in both cases.
QString indexSummaryLine(const IndexSummary& s) {
    QString entries;
    if (s.rootsOnly) {
        entries = arabicRootCount(s.rootCount);
    } else {
        static const ArabicNoun kEntries = ArabicNoun::masculine("مدخل", "مدخلًا", "مدخلان", "مدخلين", "مداخل");
        entries = arabicCount(s.rootCount, kEntries, ArabicCase::accusative);
    }
    return entries + QStringLiteral(" · ") + arabicGroupCount(s.groupCount);
}

IndexDeckCard::IndexDeckCard(std::shared_ptr<RootIndexController> controller, bool dense, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), dense_(dense) {
    platform::routeKeyPresses(this);
    setObjectName(dense ? QStringLiteral("deck_chip") : QStringLiteral("deck_card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(dense ? kDenseHeight : kFullHeight);
    setToolTip(QStringLiteral("بدّل الفهرس"));
    // The title and the painted colours are worked out from the controller on demand and nothing
    // is cached here. A change in any of these four must therefore refresh both the accessible
    // name and the picture.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->selection, &controller_->topicIndexes, &controller_->topicSections, &controller_->userGroups})
        platform::ever(*rx, this, [this] {
            setAccessibleName(QStringLiteral("بدّل الفهرس: ") + title());
            update();
        });
    setAccessibleName(QStringLiteral("بدّل الفهرس: ") + title());
    onThemeChanged(this);
}

QString IndexDeckCard::title() const {
    for (const IndexLens& l : buildIndexLenses(*controller_)) {
        if (l.selected) return l.name;
    }
    // Reached when no lens is selected, or when there are none at all, so the card still has a
    // name to show and to announce.
    return QStringLiteral("الفهرس");
}

QSize IndexDeckCard::sizeHint() const { return QSize(320, dense_ ? kDenseHeight : kFullHeight); }

void IndexDeckCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);  // counts read right to left with their words
    const QList<IndexLens> lenses = buildIndexLenses(*controller_);
    int at = 0;
    for (int i = 0; i < lenses.size(); ++i) {
        if (lenses[i].selected) at = i;
    }
    // With nothing selected the index stays at 0, which may be past the end of an empty list or
    // point at a lens that isn't current. Both cases fall back to the default colour.
    const QColor color = at < lenses.size() && lenses[at].selected ? lenses[at].color : QColor::fromRgba(kDefaultLensColor);
    // The full card gives up 10 pixels at the bottom, where the cards behind it show; the dense
    // one has none behind it and keeps an even margin.
    QRectF r = QRectF(rect()).adjusted(2, 2, -2, dense_ ? -2 : -10);
    if (press_ > 0) {
        const double scale = 1 - (1 - kPressScale) * press_;
        // Moving the origin to the centre before scaling and back afterwards makes the card shrink
        // about its middle instead of its corner. The drop is added to the first move only, so it
        // remains as an offset.
        p.translate(r.center() + QPointF(0, kPressDrop * press_));
        p.scale(scale, scale);
        p.translate(-r.center());
    }
    const double radius = dense_ ? kDenseRadius : kFullRadius;
    if (!dense_) {
        // Two cards of the next lenses peek from behind.
        for (int k = 2; k >= 1; --k) {
            if (lenses.size() <= k) continue;
            p.save();
            p.translate(r.center());
            p.rotate(k == 1 ? -1.4 : 2.3);
            p.translate(-r.center());
            const QRectF peek = r.translated(0, 4.0 * k).adjusted(6.0 * k, 0, -6.0 * k, 0);
            p.setPen(Qt::NoPen);
            p.setBrush(lensGradient(lenses[(at + k) % lenses.size()].color, peek));
            p.drawRoundedRect(peek, radius, radius);
            p.restore();
        }
    }
    // Focus alone isn't enough for the outline: it shows only in keyboard mode, so a mouse click
    // that focuses the card leaves it plain.
    p.setPen(hasFocus() && KeyboardMode::active() ? QPen(AppTheme::of(this).colorScheme.primary, 2.5) : QPen(Qt::NoPen));
    p.setBrush(lensGradient(color, r));
    p.drawRoundedRect(r, radius, radius);
    const std::optional<IndexSummary> summary = controller_->currentIndexSummary();
    const QString name = title();
    p.setPen(Qt::white);
    if (dense_) {
        p.setFont(indexFont(this, 14.5, 800));
        const QRectF text = r.adjusted(14, 0, -64, 0);
        drawPageText(p, text, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, QFontMetricsF(p.font()).elidedText(name, Qt::ElideRight, text.width()), layoutDirection());
        p.setFont(indexFont(this, 12, 700));
        QString tail = QStringLiteral("⌄");
        if (summary) tail = QStringLiteral("%1% ⌄").arg(qRound(summary->progress * 100));
        drawPageText(p, r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, tail, layoutDirection());
        return;
    }
    p.setPen(QColor(255, 255, 255, int(255 * kWatermarkOpacity)));
    p.setFont(indexFont(this, kWatermarkSize, 900));
    drawPageText(p, r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, lensWatermark(name), layoutDirection());
    p.setPen(Qt::white);
    const QRectF inner = r.adjusted(kFullPadding, kFullPadding, -kFullPadding, -kFullPadding);
    p.setFont(indexFont(this, 21, 900));
    drawPageText(p, inner, Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute, QFontMetricsF(p.font()).elidedText(name, Qt::ElideRight, inner.width() - 70), layoutDirection());
    p.setFont(indexFont(this, 12, 700));
    drawPageText(p, inner.adjusted(0, 34, 0, 0), Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute, arabicCount(lenses.size(), nouns::index()), layoutDirection());
    if (summary) {
        p.setFont(indexFont(this, 12.5, 600));
        drawPageText(p, inner.adjusted(0, 56, 0, 0), Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute, indexSummaryLine(*summary), layoutDirection());
        // The progress ring.
        const QRectF ring(inner.left(), inner.top(), 52, 52);
        p.setPen(QPen(QColor(255, 255, 255, 70), 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        // The floor of 0.015 leaves a small visible dot at zero progress, while the number in the
        // ring uses the unclamped value and still reads 0%.
        const double v = std::clamp(summary->progress, 0.015, 1.0);
        // Qt counts arcs in sixteenths of a degree: 90 * 16 is the top of the ring and a negative
        // span runs clockwise. A quarter done gives -1440, which ends at the right-hand side.
        p.drawArc(ring, 90 * 16, -int(360 * 16 * v));
        p.setFont(indexFont(this, 12, 800));
        drawPageText(p, ring, Qt::AlignCenter, QStringLiteral("%1%").arg(qRound(summary->progress * 100)), layoutDirection());
    }
    p.setFont(indexFont(this, 12.5, 700));
    drawPageText(p, inner, Qt::AlignBottom | Qt::AlignRight | Qt::AlignAbsolute, QStringLiteral("بدّل الفهرس ⌄"), layoutDirection());
}

// Starts from wherever press_ is now, so a release in the middle of a press turns back smoothly.
void IndexDeckCard::pressTo(bool pressed) {
    pressed_ = pressed;
    const double target = pressed ? 1 : 0;
    indexTween(pressRunner_, press_, target, kPressMs, platform::Curves::easeOut, [this] { update(); });
}

void IndexDeckCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressTo(true);
}

void IndexDeckCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressTo(false);
    // The card springs back on any left release, but only one inside it opens the deck, so
    // dragging off the card cancels the click.
    if (rect().contains(e->position().toPoint())) openFan();
}

void IndexDeckCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        platform::runKeyPress(this, [this] { openFan(); });
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void IndexDeckCard::openFan() {
    indexHaptic(HapticImpact::light);
    // Setting the flag is all the opening there is here; the overlay listens to it and does the
    // rest. Analytics is optional and skipped when no service is registered.
    controller_->deckOpen = true;
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>()) analytics->capture(QStringLiteral("index_deck_opened"));
}

// ---------------------------------------------------------------------------------------------

IndexDeckOverlay::IndexDeckOverlay(std::shared_ptr<RootIndexController> controller, bool standalone, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), standalone_(standalone) {
    setObjectName(QStringLiteral("deck_overlay"));
    platform::ever(controller_->deckOpen, this, [this] { sync(); });
    // The listener reports changes, so this call brings the overlay in line with a flag that is
    // already set when it is created.
    sync();
}

// A closed deck only stores the values, since the next opening rebuilds the panel from them. An
// open one is rebuilt at once, because the arrangement decides its columns, fill and effects.
void IndexDeckOverlay::setLayoutValues(IndexLayout layout, int panelTop) {
    const bool changed = !(layout == layout_) || panelTop != panelTop_;
    layout_ = layout;
    panelTop_ = panelTop;
    if (changed && open_) rebuild();
}

QList<QWidget*> IndexDeckOverlay::tiles() const {
    QList<QWidget*> out;
    if (!panel_) return out;
    // Tiles are found by object name through the nested scroll area. Callers cast the results
    // straight to LensTile, so no other kind of widget in the panel may carry this name.
    for (QWidget* w : panel_->findChildren<QWidget*>(QStringLiteral("lens_tile"))) out << w;
    return out;
}

// Gives each entry its own window within the shared run. Entry 4 has a delay of 0.18 and ends at
// 0.68, so at t = 0.43 it is halfway, before easing. Outside its window an entry is held at 0 or
// 1.
double IndexDeckOverlay::fanEntryProgress(int i, double t) {
    const double d = std::clamp(kFanDelayStep * i, 0.0, kFanDelayMax);
    const double e = std::clamp(kFanSpan + d, 0.0, 1.0);
    const double u = std::clamp((t - d) / (e - d), 0.0, 1.0);
    return platform::Curves::easeOutCubic.transform(u);
}

// Later entries start higher: 34 pixels for the first and 102 for the third. All lifts end at 0.
double IndexDeckOverlay::fanEntryLift(int i, double t) { return (1 - fanEntryProgress(i, t)) * kFanLift * (i + 1); }

double IndexDeckOverlay::scrimOpacity() const {
    return (layout_.arrangement == IndexArrangement::single ? kScrimSingle : kScrimWide) * std::clamp(t_, 0.0, 1.0);
}

void IndexDeckOverlay::sync() {
    const bool want = controller_->deckOpen.peek();
    // A repeated value changes nothing, so the saved focus and the running animation aren't
    // disturbed.
    if (want == open_) return;
    open_ = want;
    if (open_) {
        // Order matters in this branch. Focus is remembered before it moves to a tile, the
        // backdrop is taken before a hidden overlay is shown over the screen, and the tiles must
        // exist before one can be focused.
        restoreFocus_ = QApplication::focusWidget();
        captureBackdrop();
        rebuild();
        raise();
        show();
        animateTo(1);
        // Keyboard users land on the current lens (or the close button); a mouse keeps its focus.
        if (KeyboardMode::active()) {
            QWidget* target = nullptr;
            for (QWidget* t : tiles()) {
                if (static_cast<LensTile*>(t)->lens().selected) target = t;
            }
            if (!target && panel_) target = panel_->findChild<QWidget*>(QStringLiteral("close_deck"));
            if (target) target->setFocus(Qt::OtherFocusReason);
        }
    } else {
        animateTo(0);
        if (restoreFocus_) restoreFocus_->setFocus(Qt::OtherFocusReason);
        restoreFocus_.clear();
    }
}

void IndexDeckOverlay::animateTo(double target) {
    // Runs at the end of both directions but only tears down after closing. The panel has to
    // outlive the closing animation, which still fades its tiles.
    const auto finish = [this, target] {
        if (target > 0) return;
        hide();
        if (panel_) panel_->deleteLater();
        panel_ = nullptr;
        fanBases_.clear();
        backdrop_ = QImage();
    };
    if (!indexAnimates()) {
        // Without animation a run already under way is stopped first, or its next step would
        // overwrite the final value.
        anim_.stop();
        t_ = target;
        applyProgress();
        update();
        finish();
        return;
    }
    // Opening runs 520 ms from closed, closing 220 ms from open; a turn midway keeps the pace.
    const qint64 ms = target > t_ ? qint64(kOpenMs * (target - t_)) : qint64(kCloseMs * (t_ - target));
    anim_.run(platform::Tween{t_, target, std::max<qint64>(ms, 1), platform::Curves::linear},
              [this](double v) {
                  t_ = v;
                  applyProgress();
                  update();
              },
              finish);
}

void IndexDeckOverlay::applyProgress() {
    if (!panel_) return;
    const double t = std::clamp(t_, 0.0, 1.0);
    if (layout_.arrangement == IndexArrangement::single) {
        // The fan: each entry arrives in turn, dropping from above as it fades in.
        if (auto* header = panel_->findChild<QWidget*>(QStringLiteral("deck_header"))) {
            if (auto* fx = qobject_cast<QGraphicsOpacityEffect*>(header->graphicsEffect())) fx->setOpacity(t);
        }
        const QList<QWidget*> list = tiles();
        // Resting positions are recorded once, on the first pass with t above 0. Later passes
        // offset from these and not from pos(), which this loop changes itself; otherwise the
        // lifts would add up from frame to frame.
        if (fanBases_.isEmpty() && t > 0) {
            for (QWidget* w : list) fanBases_ << qMakePair(QPointer<QWidget>(w), w->pos());
        }
        for (int i = 0; i < list.size(); ++i) {
            auto* tile = static_cast<LensTile*>(list[i]);
            tile->setFade(fanEntryProgress(i, t));
            if (i < fanBases_.size() && fanBases_[i].first == tile)
                tile->move(fanBases_[i].second - QPoint(0, int(std::lround(fanEntryLift(i, t)))));
        }
        return;
    }
    // The grid panel fades in and grows from 97 % about its top centre.
    if (auto* fx = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect())) fx->setOpacity(t);
    // The handler never reads its event, so it doubles as the method that lays out the panel, here
    // with the scale for the current t_.
    resizeEvent(nullptr);
}

void IndexDeckOverlay::captureBackdrop() {
    backdrop_ = QImage();
    QWidget* host = parentWidget();
    // Only the fan gets a blurred picture, and only if transparency is allowed. In the other cases
    // the image stays null and paintEvent() draws the scrim alone.
    if (!host || layout_.arrangement != IndexArrangement::single || AppTheme::instance().removeTransparency.peek()) return;
    // One blurred picture of the screen below, small: the scrim fades it in over the sharp one.
    QImage shot = host->grab().toImage();
    if (shot.isNull()) return;
    backdrop_ = shot.scaled(shot.size() * platform::BackdropGroup::kDownscale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The blur strength shrinks by the same factor as the picture, so that it looks like the full
    // strength once stretched back over the overlay.
    platform::blurImage(backdrop_, kBlurStrength * platform::BackdropGroup::kDownscale);
}

void IndexDeckOverlay::closeDeck() { controller_->deckOpen = false; }

void IndexDeckOverlay::rebuild() {
    // deleteLater() keeps the old panel alive until control returns to the event loop, so a
    // handler of one of its children can finish.
    if (panel_) panel_->deleteLater();
    const bool single = layout_.arrangement == IndexArrangement::single;
    panel_ = new IndexBox(single ? ThemeColor() : ThemeColor([](const ThemeData& t) { return t.appColors.surfaceSoft; }),
                          kPanelRadius, this);
    panel_->setObjectName(QStringLiteral("deck_panel"));
    auto* col = cardColumn(panel_, QMargins(kPanelInset, kPanelInset, kPanelInset, kPanelInset));
    auto* header = new QWidget(panel_);
    header->setObjectName(QStringLiteral("deck_header"));
    // applyProgress() looks for the effect in exactly these places: on the header for the fan,
    // whose tiles fade by themselves, and on the whole panel for the grid.
    if (single) header->setGraphicsEffect(new QGraphicsOpacityEffect(header));
    else panel_->setGraphicsEffect(new QGraphicsOpacityEffect(panel_));
    fanBases_.clear();
    auto* hr = cardRow(header, {});
    hr->addWidget(tintedLabel(QStringLiteral("الفهارس"), 18, 800,
                              [single](const ThemeData& t) { return single ? QColor(Qt::white) : t.colorScheme.onSurface; }));
    hr->addStretch(1);
    auto* close = new IconButton(QStringLiteral("x"), 20, 36,
                                 [single](const ThemeData& t) { return single ? QColor(Qt::white) : t.colorScheme.onSurface; });
    close->setObjectName(QStringLiteral("close_deck"));
    close->setAccessibleName(QStringLiteral("إغلاق"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeDeck(); });
    hr->addWidget(close);
    col->addWidget(header);
    auto* area = plainScrollArea(panel_, {.horizontal = Qt::ScrollBarAsNeeded});
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* grid = new QWidget;
    grid->setAttribute(Qt::WA_TranslucentBackground);
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(kTileGap);
    const int columns = single ? 1 : layout_.arrangement == IndexArrangement::desk ? 3 : 2;
    const QList<IndexLens> lenses = buildIndexLenses(*controller_);
    for (int i = 0; i < lenses.size(); ++i) {
        const IndexLens lens = lenses[i];
        auto* tile = new LensTile(lens, [this, lens] {
            indexHaptic(HapticImpact::medium);
            closeDeck();
            // The callback is copied because the tile can be gone before the delay ends. For the
            // same reason the timer is tied to the controller and not to the tile or panel.
            const auto select = lens.onSelect;
            platform::Clock::current().singleShot(kSelectDelayMs, controller_.get(), [select] {
                if (select) select();
            });
        }, grid);
        tile->setObjectName(QStringLiteral("lens_tile"));
        // A new tile starts with a fade of 1, so it is set to the current progress before it is
        // shown and doesn't flash at full strength.
        if (single) tile->setFade(fanEntryProgress(i, t_));
        gl->addWidget(tile, i / columns, i % columns);
    }
    // The stretch goes to the empty row after the last one and takes up spare height, so tiles
    // stay packed at the top. Seven lenses in three columns fill rows 0 to 2, and (7 + 2) / 3
    // gives row 3.
    gl->setRowStretch(int(lenses.size() + columns - 1) / columns, 1);
    area->setWidget(grid);
    grid->setAutoFillBackground(false);  // the screen paints the background
    col->addWidget(area, 1);
    resizeEvent(nullptr);
    panel_->show();
    applyProgress();
}

void IndexDeckOverlay::resizeEvent(QResizeEvent*) {
    if (!panel_) return;
    const bool single = layout_.arrangement == IndexArrangement::single;
    if (single) {
        // The fan keeps the inset on both sides up to 600 pixels and is centred: a width of 390
        // gives 358, a width of 1000 gives 600.
        const int w = std::min(width() - 2 * kPanelInset, 600);
        panel_->setGeometry((width() - w) / 2, panelTop_, w, height() - panelTop_ - kPanelInset);
        return;
    }
    const int w = std::min(int(layout_.paneWidth) - 2 * kPanelInset, kPanelMaxWidth);
    // Rounds up to whole rows: seven lenses take (7 + 2) / 3 = 3 rows on a desk and (7 + 1) / 2 =
    // 4 otherwise. The column counts must match those in rebuild().
    const int rows = (int(buildIndexLenses(*controller_).size()) + (layout_.arrangement == IndexArrangement::desk ? 2 : 1)) /
                     (layout_.arrangement == IndexArrangement::desk ? 3 : 2);
    // Three rows ask for 32 + 44 + 3 * 102 = 382 pixels. If less height is left below panelTop_,
    // the panel is cut to that and the tiles scroll.
    const int natural = 2 * kPanelInset + 44 + rows * (kTileHeight + kTileGap);
    const int h = std::min(natural, height() - panelTop_ - kPanelInset);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double scale = indexAnimates() ? kPanelScaleFrom + (1 - kPanelScaleFrom) * std::clamp(t_, 0.0, 1.0) : 1.0;
    const int sw = int(std::lround(w * scale)), sh = int(std::lround(h * scale));
    const int x = rtl ? width() - kPanelInset - w : kPanelInset;
    // Half of the missing width is added on the left, so the panel grows about its centre line
    // while its top stays put. At 640 wide and t_ = 0 it is 621 wide and starts 9 pixels in.
    panel_->setGeometry(x + (w - sw) / 2, panelTop_, sw, sh);
}

void IndexDeckOverlay::paintEvent(QPaintEvent*) {
    // The open_ test lets the first frame through while t_ is still 0, and the t_ test keeps
    // painting during the close, when open_ is already false.
    if (!open_ && t_ <= 0) return;
    QPainter p(this);
    const double t = std::clamp(t_, 0.0, 1.0);
    if (!backdrop_.isNull()) {
        // The blurred picture fades in over the sharp screen beneath, then opacity returns to 1,
        // because the scrim carries its own alpha.
        p.setOpacity(t);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), backdrop_);
        p.setOpacity(1);
    }
    QColor scrim = AppTheme::of(this).isDark() ? QColor(Qt::black) : QColor::fromRgba(kNavy);
    scrim.setAlphaF(float(scrimOpacity()));
    p.fillRect(rect(), scrim);
}

void IndexDeckOverlay::mouseReleaseEvent(QMouseEvent* e) {
    // Between the fan's tiles a tap closes; the grid panel's own background keeps the deck.
    if (layout_.arrangement != IndexArrangement::single && panel_ && panel_->geometry().contains(e->position().toPoint())) return;
    closeDeck();
}

}  // namespace app
