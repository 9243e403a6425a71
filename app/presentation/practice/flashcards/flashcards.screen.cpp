#include "app/presentation/practice/flashcards/flashcards.screen.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/practice/flashcards/flashcards.controller.h"
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"
#include "app/presentation/practice/flashcards/widgets/flashcard.view.h"
#include "app/presentation/practice/flashcards/widgets/reveal_section.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/registry/registry.h"
#include "platform/views/effects.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace app {

namespace {

// The viewport fraction.
constexpr double kMaxFraction = 0.92;
constexpr double kNarrowCard = 600;
constexpr double kWideCard = 960;
constexpr double kCardMargins = 12;
// The pager.
constexpr int kPageMargin = 6;
constexpr int kPageMarginBottom = 10;
constexpr double kScaleByDistance = 0.06;
constexpr double kFadeByDistance = 0.25;
// How soon a card away from the middle is pictured again after something inside it changed.
constexpr qint64 kPictureRefreshMs = 120;
// How long a card's look moves on after a change (its longest fade, and some).
constexpr qint64 kLookSettleMs = 400;
// The bars.
constexpr double kBarsMinWidth = 600;
constexpr int kProgressHeight = 7;
constexpr int kBottomSide = 20;
constexpr int kBottomTop = 4;
constexpr int kBottomWithInset = 4;
constexpr int kBottomWithout = 12;
constexpr int kNextHeight = 46;
// The summary.
constexpr int kSummaryMaxWidth = 440;
constexpr int kMedal = 96;
constexpr double kMedalTurn = 15;

// A page of the pager: its card live while it is in the middle; away from the middle, a picture
// of the card, scaled about the centre and faded, while the card itself stays hidden. A graphics
// effect would render the whole card on every frame of a turn, and draws the page's uncovered
// parts and the card's own nested effects (the verse's fade) as black and stale stripes.
// The picture is taken ahead, while the deck rests (when the page is made, and after the live
// card's look has changed), so that a turn only draws pictures; a card that comes to the middle
// shows its picture, the same pixels, until it goes live two frames after the turn, or at once
// when it is touched or its look changes.
class CardPage : public QWidget {
public:
    explicit CardPage(FlashcardView* card) : card_(card) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMarginBottom);
        // The card keeps its place and size while hidden, so that its picture stays true.
        QSizePolicy policy = card->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        card->setSizePolicy(policy);
        l->addWidget(card);
        // A card laid out anew (another size, another reading direction) is pictured again.
        card->installEventFilter(this);
        // A live card pictures itself again once its look has settled; one shown as its picture
        // goes live at once, so that the change is seen.
        connect(card, &FlashcardView::lookChanged, this, [this] {
            goLive();
            if (pending_) platform::Clock::current().cancel(pending_);
            pending_ = 0;
            refreshAfter(kLookSettleMs);
        });
    }
    ~CardPage() override {
        for (quint64 pending : {pending_, livePending_})
            if (pending) platform::Clock::current().cancel(pending);
    }
    void setDistance(double scale, double opacity) {
        if (scale == scale_ && opacity == opacity_) return;
        scale_ = scale;
        opacity_ = opacity;
        if (atRest()) {
            farPicture_ = QPixmap();
            if (!live_ && !livePending_)
                livePending_ = platform::Clock::current().singleShot(2 * platform::Ticker::kFrameMs, this, [this] {
                    livePending_ = 0;
                    goLive();
                });
        } else {
            if (livePending_) platform::Clock::current().cancel(livePending_);
            livePending_ = 0;
            // What the card shows may have changed since its picture.
            if (!pictureTrue()) takePicture();
            live_ = false;
            card_->hide();
        }
        update();
    }
    bool atRest() const { return scale_ >= 1 && opacity_ >= 1; }
    // Made ahead and still hidden: the card is built at the size it will have, a step a call.
    bool prepareStep() {
        if (layout()) layout()->activate();
        return card_->prepareStep();
    }
    // The picture taken a band a call (the first paint of a card's text is most of its cost), so
    // that no frame takes it whole; true once it is whole and true. A card that changed between
    // bands starts again.
    bool pictureStep() {
        if (pictureTrue()) return true;
        const std::optional<qint64> changed = card_->changedAtMs();
        if (band_ == 0 || bandSize_ != card_->size() || bandChangedAt_ != changed) {
            picturing_ = true;
            if (layout()) layout()->activate();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (RevealCover* cover : card_->findChildren<RevealCover*>()) cover->settleBlur();
            const qreal ratio = card_->devicePixelRatioF();
            banded_ = QPixmap(card_->size() * ratio);
            banded_.setDevicePixelRatio(ratio);
            banded_.fill(Qt::transparent);
            bandSize_ = card_->size();
            bandChangedAt_ = changed;
            band_ = 0;
        }
        const int h = bandSize_.height();
        const int top = h * band_ / kPictureBands, bottom = h * (band_ + 1) / kPictureBands;
        const QRect band(0, top, bandSize_.width(), bottom - top);
        picturing_ = true;
        card_->render(&banded_, band.topLeft(), QRegion(band),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
        picturing_ = false;
        if (++band_ < kPictureBands) return false;
        band_ = 0;
        setPicture(std::exchange(banded_, QPixmap()));
        return true;
    }
    // After a turn: a picture taken while the card's look was still moving is taken again.
    void refreshIfStale() {
        if (!atRest() && !pictureTrue()) refreshSoon();
    }
    // Something inside the card changed: picture it again soon.
    void refreshSoon() { refreshAfter(kPictureRefreshMs); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A resize while the picture is being taken is already in it.
        if (o == card_ && !picturing_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutDirectionChange)) {
            stale_ = true;
            // A page made ahead is pictured once it is shown.
            if (!isHidden()) refreshSoon();
        }
        return QWidget::eventFilter(o, e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Pressed while its picture stands in: the card goes live for the next press.
        goLive();
        QWidget::mousePressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (live_ || picture_.isNull()) return;
        QPainter p(this);
        // A neighbour at its resting distance is drawn from one picture made at that look: a plain
        // copy, where a scaled and faded one costs a transformed blend of the whole card each frame.
        const bool far = scale_ == 1 - kScaleByDistance && opacity_ == 1 - kFadeByDistance;
        if (!far) return drawPicture(p);
        if (farPicture_.isNull() || farPicture_.deviceIndependentSize() != QSizeF(size())) {
            farPicture_ = QPixmap(size() * picture_.devicePixelRatio());
            farPicture_.setDevicePixelRatio(picture_.devicePixelRatio());
            farPicture_.fill(Qt::transparent);
            QPainter f(&farPicture_);
            drawPicture(f);
        }
        p.drawPixmap(0, 0, farPicture_);
    }

private:
    // Whether the picture shows the card as it is: taken after its last change had settled, at
    // its present size.
    bool pictureTrue() const {
        const std::optional<qint64> changed = card_->changedAtMs();
        return !picture_.isNull() && !stale_ && (!changed || pictureAtMs_ >= *changed + kLookSettleMs);
    }
    void goLive() {
        if (!atRest() || live_) return;
        if (livePending_) platform::Clock::current().cancel(livePending_);
        livePending_ = 0;
        live_ = true;
        card_->show();
        update();
    }
    void refreshAfter(qint64 ms) {
        if (pending_) return;
        pending_ = platform::Clock::current().singleShot(ms, this, [this] {
            pending_ = 0;
            takePicture();
            update();
        });
    }
    void drawPicture(QPainter& p) const {
        p.setOpacity(opacity_);
        // Smooth: the filtered path is also the one that Qt spreads over threads.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        p.scale(scale_, scale_);
        p.translate(-centre);
        p.drawPixmap(card_->geometry().topLeft(), picture_);
    }
    void takePicture() {
        picturing_ = true;
        // A page the pager has just built is not laid out yet.
        if (layout()) layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Covers laid out just now blur their answers before the picture, not in a second one.
        for (RevealCover* cover : card_->findChildren<RevealCover*>()) cover->settleBlur();
        band_ = 0;
        banded_ = QPixmap();
        QPixmap shot = card_->grab();
        picturing_ = false;
        setPicture(std::move(shot));
    }
    void setPicture(QPixmap picture) {
        picture_ = std::move(picture);
        farPicture_ = QPixmap();
        pictureAtMs_ = platform::Clock::current().elapsedMs();
        stale_ = false;
        // A true picture makes the one waiting to be taken needless.
        if (pending_ && pictureTrue()) {
            platform::Clock::current().cancel(pending_);
            pending_ = 0;
        }
    }

    static constexpr int kPictureBands = 3;
    FlashcardView* card_;
    QPixmap picture_;
    // The picture being taken a band at a time: the next band, and the card as it was at the first.
    QPixmap banded_;
    int band_ = 0;
    QSize bandSize_;
    std::optional<qint64> bandChangedAt_;
    QPixmap farPicture_;
    qint64 pictureAtMs_ = 0;
    quint64 pending_ = 0;
    quint64 livePending_ = 0;
    bool live_ = true;
    bool stale_ = false;
    bool picturing_ = false;
    double scale_ = 1, opacity_ = 1;
};

class ProgressLineImpl : public QWidget {
public:
    ProgressLineImpl() {
        setFixedHeight(kProgressHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChanged(this);
    }
    void setValue(double v) {
        value_ = std::clamp(v, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(FcPalette::kAccent, t.isDark() ? 0.2 : 0.15));
        const double r = height() / 2.0;
        p.drawRoundedRect(rect(), r, r);
        p.setBrush(FcPalette::kAccent);
        const double w = width() * value_;
        // Fills from the start side.
        const double x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
        if (w > 0) p.drawRoundedRect(QRectF(x, 0, w, height()), r, r);
    }

private:
    double value_ = 0;
};

class Medal : public QWidget {
public:
    Medal() { setFixedSize(kMedal + 16, kMedal + 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(8, 8, kMedal, kMedal);
        for (int i = 6; i > 0; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(FcPalette::kDeepPurple, 0.04));
            p.drawEllipse(disc.adjusted(-i, -i + 3, i, i + 3));
        }
        QLinearGradient g(disc.topRight(), disc.bottomLeft());
        g.setColorAt(0, FcPalette::kDarkPurple);
        g.setColorAt(0.5, FcPalette::kDeepPurple);
        g.setColorAt(1, FcPalette::kViolet);
        p.setBrush(g);
        p.drawEllipse(disc);
        p.translate(disc.center());
        p.rotate(kMedalTurn);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("medal")), Qt::white, QRectF(-24, -24, 48, 48));
    }
};

class SummaryTile : public RoleSurface {
public:
    SummaryTile(const QString& icon, QColor color, const QString& label, QLabel*& number) : RoleSurface(fcSoftCardLook(16)) {
        const ThemeData& t = AppTheme::of(nullptr);
        auto* col = cardColumn(this, {8, 14, 8, 14}, 6);
        col->addWidget(new platform::SvgIconView(appIconPath(icon), color, 22), 0, Qt::AlignCenter);
        number = textLabel(QString(), t.textTheme.headlineSmall.withWeight(800), TextTone::onSurface, Qt::AlignCenter);
        col->addWidget(number);
        col->addWidget(textLabel(label, t.textTheme.bodySmall, TextTone::onSurfaceVariant, Qt::AlignCenter));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
};

}  // namespace

double flashcardsViewportFraction(double width) {
    if (width <= 0) return kMaxFraction;
    const double card = width < WindowClasses::kExpandedFrom ? kNarrowCard : kWideCard;
    return std::min(kMaxFraction, (card + kCardMargins) / width);
}

platform::Page flashcardsSessionPage(FlashcardConfig config) {
    return platform::Page{QStringLiteral("/flashcards-session"), [] { return new FlashcardsScreen; },
                          platform::makeBinding([config] {
                              platform::Registry::instance().lazyPut<FlashcardsController>(
                                  [config] { return std::make_shared<FlashcardsController>(config); });
                          }),
                          std::nullopt};
}

// --- FlashcardsDeck ---------------------------------------------------------------------------

FlashcardsDeck::FlashcardsDeck(std::shared_ptr<FlashcardsController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("flashcardsDeck"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);

    topBar_ = new QWidget;
    auto* top = cardRow(topBar_, {12, 8, 12, 8}, 12);
    auto* close = new IconButton(QStringLiteral("x"), 22, 40);
    close->setObjectName(QStringLiteral("flashcardsClose"));
    close->setToolTip(QStringLiteral("إنهاء"));
    close->setAccessibleName(QStringLiteral("إنهاء"));
    connect(close, &QAbstractButton::clicked, this, [] { platform::nav().maybePop(); });
    top->addWidget(close);
    progress_ = new ProgressLineImpl;
    top->addWidget(progress_, 1);
    counter_ = textLabel(QString(), appTextTheme().titleMedium.withWeight(800), TextTone::onSurface, {}, false);
    counter_->setObjectName(QStringLiteral("flashcardsCounter"));
    top->addWidget(counter_);
    col->addWidget(new WidthLimiter(topBar_, kBarsMinWidth));

    pager_ = new platform::PageView;
    pager_->setObjectName(QStringLiteral("flashcardsPager"));
    pager_->setAnimationMs(kTurnMs);
    // Two cards on each side are made while the deck rests: a turn brings the one beyond the
    // neighbour into view.
    pager_->setPrebuild(2, [](QWidget* page) {
        auto* card = dynamic_cast<CardPage*>(page);
        return !card || card->prepareStep();
    });
    pager_->setFocusPolicy(Qt::NoFocus);
    col->addWidget(pager_, 1);

    bottomBar_ = new QWidget;
    auto* bottom = new QHBoxLayout(bottomBar_);
    const int below = GetSizes::bottomPadding() > 0 ? kBottomWithInset : kBottomWithout;
    bottom->setContentsMargins(kBottomSide, kBottomTop, kBottomSide, below);
    nextButton_ = new QPushButton;
    nextButton_->setObjectName(QStringLiteral("flashcardsNext"));
    nextButton_->setMinimumHeight(kNextHeight);
    nextButton_->setCursor(Qt::PointingHandCursor);
    // The deep purple ink would vanish on the dark theme's tint: the light accent there.
    auto styleNext = [this] {
        nextButton_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:14px;font-weight:700;}"
                                                  "QPushButton:hover{background:%3;}")
                                       .arg(cssColor(withAlpha(FcPalette::kAccent, 0.16)), cssColor(nextInk()),
                                            cssColor(withAlpha(FcPalette::kAccent, 0.24))));
    };
    styleNext();
    onThemeChanged(nextButton_, [this, styleNext] {
        styleNext();
        refreshBars();
    });
    connect(nextButton_, &QPushButton::clicked, this, [this] { next(); });
    bottom->addWidget(nextButton_);
    col->addWidget(new WidthLimiter(bottomBar_, kBarsMinWidth));

    connect(pager_, &platform::PageView::pageChanged, this, [this](int page) {
        if (controller_) controller_->markSeen(page);
    });
    connect(pager_, &platform::PageView::scrollUpdated, this, [this] { applyDistances(); });
    connect(pager_, &platform::PageView::pageBuilt, this, [this](int page) { pictureAhead(page); });
    connect(pager_, &platform::PageView::scrollEnded, this, [this] {
        applyDistances();
        // Pictures taken during the turn are true unless a card was still fading when it left.
        for (int i = std::max(0, pager_->currentPage() - 2); i <= pager_->currentPage() + 2; ++i)
            if (auto* card = dynamic_cast<CardPage*>(pager_->page(i))) card->refreshIfStale();
    });
    if (controller_) {
        connect(&controller_->index, &platform::RxBase::changed, this, [this] { refreshBars(); });
        connect(&controller_->cards, &platform::RxBase::changed, this, [this] {
            refreshBars();
            // A card that has loaded looks different.
            refreshPictures();
        });
    }
    refreshBars();
}

FlashcardsDeck::~FlashcardsDeck() {
    // The card views unregister from keys_ as they go: before keys_ itself goes.
    delete pager_;
    pager_ = nullptr;
}

FlashcardView* FlashcardsDeck::cardView(int index) const {
    QWidget* page = pager_->page(index);
    return page ? page->findChild<FlashcardView*>() : nullptr;
}

QString FlashcardsDeck::counterText() const { return counter_->text(); }

double FlashcardsDeck::progress() const {
    const int total = controller_ ? controller_->total() : 0;
    return total > 0 ? double(controller_->index.peek() + 1) / total : 0;
}

QColor FlashcardsDeck::nextInk() const { return AppTheme::of(this).isDark() ? FcPalette::kAccent : FcPalette::kDeepPurple; }

QString FlashcardsDeck::nextLabel() const { return nextButton_->text(); }

void FlashcardsDeck::refreshBars() {
    const int total = controller_ ? controller_->total() : 0;
    const int index = controller_ ? controller_->index.peek() : 0;
    counter_->setText(AppUtils::toArabicNumbers(index + 1) + QStringLiteral(" / ") + AppUtils::toArabicNumbers(total));
    static_cast<ProgressLineImpl*>(progress_)->setValue(progress());
    const bool last = index >= total - 1;
    nextButton_->setText(last ? QStringLiteral("إنهاء الجلسة") : QStringLiteral("التالي"));
    nextButton_->setIcon(platform::SvgIcon::icon(appIconPath(last ? QStringLiteral("flag") : QStringLiteral("arrow-left")),
                                                 nextInk()));
}

void FlashcardsDeck::syncPager() {
    const double fraction = flashcardsViewportFraction(width());
    if (pagerFraction_ == fraction && pager_->count() > 0) return;
    const bool first = pager_->count() == 0;
    pagerFraction_ = fraction;
    pager_->setViewportFraction(fraction);
    const int index = controller_ ? controller_->index.peek() : 0;
    if (first && controller_) {
        FlashcardsController* c = controller_.get();
        pager_->setItemBuilder(
            c->total(),
            [this, c](int i) -> QWidget* {
                return new CardPage(new FlashcardView(i, c, c->config, [this] { next(); }, &keys_));
            },
            index);
    } else {
        // A new viewport keeps the card in view.
        pager_->jumpToPage(index);
    }
    // The bars are as wide as a card, and never narrower than 600 unless the window is.
    const double bars = std::max(kBarsMinWidth, width() * fraction);
    for (QWidget* bar : {topBar_, bottomBar_})
        if (auto* limiter = qobject_cast<WidthLimiter*>(bar->parentWidget())) limiter->setMaxWidth(bars);
    applyDistances();
}

void FlashcardsDeck::applyDistances() {
    const double position = pager_->position();
    for (int i = std::max(0, pager_->currentPage() - 2); i <= pager_->currentPage() + 2; ++i) {
        QWidget* page = pager_->page(i);
        // A page made ahead is pictured once it is shown.
        if (!page || page->isHidden()) continue;
        auto* card = dynamic_cast<CardPage*>(page);
        if (!card) continue;
        const double d = pager_->width() > 0 ? std::clamp(std::abs(position - i), 0.0, 1.0) : 0;
        card->setDistance(1 - kScaleByDistance * d, 1 - kFadeByDistance * d);
    }
}

// A page made ahead is pictured a band a frame while the deck still rests, then takes its
// distance with that picture (a turn that comes first pictures it then).
void FlashcardsDeck::pictureAhead(int page) {
    platform::Clock::current().singleShot(platform::Ticker::kFrameMs, this, [this, page] {
        if (pager_->scrolling()) return;
        auto* card = dynamic_cast<CardPage*>(pager_->page(page));
        if (card && !card->isHidden() && !card->pictureStep()) return pictureAhead(page);
        applyDistances();
    });
}

void FlashcardsDeck::refreshPictures() {
    for (int i = std::max(0, pager_->currentPage() - 2); i <= pager_->currentPage() + 2; ++i)
        if (QWidget* page = pager_->page(i))
            if (auto* card = dynamic_cast<CardPage*>(page)) card->refreshSoon();
}

void FlashcardsDeck::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    syncPager();
}

void FlashcardsDeck::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    syncPager();
    setFocus(Qt::OtherFocusReason);
}

void FlashcardsDeck::next() {
    if (!controller_) return;
    const int index = controller_->index.peek();
    if (index < controller_->total() - 1) {
        pager_->animateToPage(index + 1);
        return;
    }
    controller_->finish();
}

void FlashcardsDeck::previous() {
    if (!controller_) return;
    const int index = controller_->index.peek();
    if (index > 0) pager_->animateToPage(index - 1);
}

void FlashcardsDeck::advance() {
    if (!controller_) return;
    if (!keys_.revealNext(controller_->index.peek())) next();
}

void FlashcardsDeck::rate(bool remembered) {
    if (controller_) keys_.rate(controller_->index.peek(), remembered);
}

void FlashcardsDeck::keyPressEvent(QKeyEvent* e) {
    if (const int step = platform::pageStepForKey(e->key(), layoutDirection())) {
        step > 0 ? next() : previous();
        return e->accept();
    }
    switch (e->key()) {
    case Qt::Key_1: rate(true); break;  // the keypad's 1 too (same key, keypad modifier)
    case Qt::Key_2: rate(false); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: advance(); break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

// --- FlashcardsSummaryView --------------------------------------------------------------------

FlashcardsSummaryView::FlashcardsSummaryView(std::shared_ptr<FlashcardsController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("flashcardsSummary"));
    const ThemeData& t = AppTheme::of(nullptr);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* pageCol = new QVBoxLayout(page);
    pageCol->setContentsMargins(20, 24, 20, 24);
    auto* inner = new QWidget;
    auto* col = cardColumn(inner, {0, 0, 0, 0}, 12);
    col->addWidget(new Medal, 0, Qt::AlignHCenter);
    col->addWidget(textLabel(QStringLiteral("أحسنت!"), t.textTheme.headlineSmall.withWeight(800), TextTone::onSurface, Qt::AlignCenter));
    col->addWidget(textLabel(QStringLiteral("أنهيت جلسة مراجعة البطاقات"), t.textTheme.bodyMedium, TextTone::onSurfaceVariant,
                             Qt::AlignCenter));
    col->addSpacing(8);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    QLabel *seen = nullptr, *known = nullptr, *review = nullptr;
    tiles->addWidget(new SummaryTile(QStringLiteral("gallery-horizontal-end"), FcPalette::kAccent, QStringLiteral("راجعت"), seen));
    tiles->addWidget(new SummaryTile(QStringLiteral("check"), FcPalette::kRemembered, QStringLiteral("أتذكّرها"), known));
    tiles->addWidget(new SummaryTile(QStringLiteral("rotate-ccw"), FcPalette::kDeepPurple, QStringLiteral("أراجعها"), review));
    numbers_ = {seen, known, review};
    if (controller_) {
        seen->setText(AppUtils::toArabicNumbers(controller_->seenCount()));
        known->setText(AppUtils::toArabicNumbers(controller_->knownRoots.peek().size()));
        review->setText(AppUtils::toArabicNumbers(controller_->reviewRoots.peek().size()));
    }
    col->addLayout(tiles);
    col->addSpacing(8);
    auto* done = new FcGradientButton(QStringLiteral("تم"), QStringLiteral("check"), [] { platform::nav().maybePop(); });
    done->setObjectName(QStringLiteral("flashcardsDone"));
    col->addWidget(done);
    auto* again = new QPushButton(QStringLiteral("جلسة جديدة"));
    again->setObjectName(QStringLiteral("flashcardsRestart"));
    again->setProperty("variant", "text");
    again->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("refresh-cw")), FcPalette::kDeepPurple));
    std::weak_ptr<FlashcardsController> weak = controller_;
    connect(again, &QPushButton::clicked, this, [weak] {
        // After the click: the restart replaces this view.
        QTimer::singleShot(0, [weak] {
            if (auto c = weak.lock()) c->restart();
        });
    });
    col->addWidget(again, 0, Qt::AlignHCenter);
    pageCol->addStretch(1);
    pageCol->addWidget(new WidthLimiter(inner, kSummaryMaxWidth));
    pageCol->addStretch(1);
    scroll->setWidget(page);

    confetti_ = new platform::ConfettiBurst(this);
    confetti_->setColors({FcPalette::kAccent, FcPalette::kRemembered, QColor(0x43, 0x63, 0xD8)});
    // One explosive burst: blast force 5 to 20 per frame, gravity 0.22 and drag 0.05 per frame.
    platform::ConfettiBurst::Blast blast;
    blast.spreadDegrees = 360;
    blast.minSpeed = 5 * 60;
    blast.maxSpeed = 20 * 60;
    blast.gravity = 0.22 * 60 * 60;
    blast.drag = -std::log(1 - 0.05) * 60;
    blast.minSize = QSizeF(20, 10);
    blast.maxSize = QSizeF(30, 15);
    confetti_->setBlast(blast);
}

QStringList FlashcardsSummaryView::tileNumbers() const {
    QStringList out;
    for (QLabel* l : numbers_) out << l->text();
    return out;
}

void FlashcardsSummaryView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (fired_) return;
    fired_ = true;
    confetti_->fire(QPointF(width() / 2.0, 0), kConfettiCount, kConfettiMs);
}

void FlashcardsSummaryView::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

// --- FlashcardsScreen -------------------------------------------------------------------------

FlashcardsScreen::FlashcardsScreen(std::shared_ptr<FlashcardsController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("flashcardsScreen"));
    if (!controller_ && platform::Registry::instance().isRegistered<FlashcardsController>())
        controller_ = platform::Registry::instance().findShared<FlashcardsController>();
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    if (controller_) {
        for (platform::RxBase* rx : std::initializer_list<platform::RxBase*>{&controller_->loading, &controller_->error,
                                                                             &controller_->cards, &controller_->finished,
                                                                             &controller_->loadFailure})
            connect(rx, &platform::RxBase::changed, this, [this] { scheduleRebuild(); });
    }
    rebuild();
}

void FlashcardsScreen::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        rebuild();
    });
}

void FlashcardsScreen::rebuild() {
    View next = View::empty;
    QString message = QStringLiteral("لا توجد بطاقات.");
    if (controller_) {
        if (controller_->finished.peek()) next = View::summary;
        else if (controller_->loading.peek()) next = View::loading;
        else if (!controller_->error.peek() && !controller_->cards.peek().isEmpty()) next = View::deck;
        else if (controller_->error.peek()) message = *controller_->error.peek();
    }
    if (next == view_ && (next != View::empty || message == emptyMessage_)) return;
    view_ = next;
    emptyMessage_ = next == View::empty ? message : QString();
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    switch (next) {
    case View::summary: content_ = summary_ = new FlashcardsSummaryView(controller_); break;
    case View::deck: content_ = deck_ = new FlashcardsDeck(controller_); break;
    case View::loading: {
        content_ = new QWidget;
        auto* l = new QVBoxLayout(content_);
        l->addWidget(new BusyRing(36, 3.5, [](const ThemeData&) { return FcPalette::kAccent; }), 0, Qt::AlignCenter);
        break;
    }
    default:
        content_ = controller_ && controller_->loadFailure.peek() ? buildFailed(*controller_->loadFailure.peek()) : buildEmpty(message);
        break;
    }
    body_->addWidget(content_);
    content_->show();
    if (next == View::deck && deck_) deck_->setFocus(Qt::OtherFocusReason);
}

QWidget* FlashcardsScreen::buildFailed(const Failure& failure) {
    std::weak_ptr<FlashcardsController> weak = controller_;
    LoadErrorState::Options o;
    o.retry = [weak] {
        if (auto c = weak.lock()) c->retry();
    };
    o.offline = LoadErrorState::deviceText();
    auto* error = new LoadErrorState(failure, std::move(o));
    error->setObjectName(QStringLiteral("flashcardsFailed"));
    return error;
}

QWidget* FlashcardsScreen::buildEmpty(const QString& message) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setSpacing(12);
    col->addStretch(1);
    auto* disc = new QWidget;
    disc->setFixedSize(80, 80);
    disc->setStyleSheet(QStringLiteral("background:%1;border-radius:40px;").arg(cssColor(withAlpha(FcPalette::kAccent, 0.14))));
    auto* dl = new QVBoxLayout(disc);
    dl->addWidget(new platform::SvgIconView(appIconPath(QStringLiteral("gallery-horizontal-end")), FcPalette::kAccent, 36), 0,
                  Qt::AlignCenter);
    col->addWidget(disc, 0, Qt::AlignHCenter);
    col->addWidget(textLabel(QStringLiteral("لا توجد بطاقات"), t.textTheme.titleLarge.withWeight(800), TextTone::onSurface, Qt::AlignCenter));
    auto* text = textLabel(message, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    text->setObjectName(QStringLiteral("flashcardsEmptyMessage"));
    col->addWidget(new WidthLimiter(text, 440));
    auto* back = new QPushButton(QStringLiteral("رجوع"));
    back->setObjectName(QStringLiteral("flashcardsBack"));
    back->setProperty("variant", "outlined");
    back->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("arrow-right")), t.colorScheme.primary));
    connect(back, &QPushButton::clicked, this, [] { platform::nav().maybePop(); });
    col->addWidget(back, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}

void FlashcardsScreen::keyPressEvent(QKeyEvent* e) {
    if (deck_ && view_ == View::deck) {
        QCoreApplication::sendEvent(deck_, e);
        if (e->isAccepted()) return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
