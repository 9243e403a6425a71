/*
 * Builds the page shown when a session is over. The constructor picks one of three endings from
 * the controller's sessions, and that choice holds for the life of the view. The ordinary ending
 * runs on timers: a centred headline moves up, then a box of cards fades in, and that box is
 * thrown away and rebuilt whenever the controller's data or the column count changes. The revision
 * and plan endings are built once as a narrow centred column. In the revision ending, coroutines
 * change the busy and nothing-due flags, and one refresh method copies those flags into the
 * widgets. Work that waits on a service checks that the view still exists before touching it
 * again.
 */
#include "app/presentation/learning_journey/widgets/learning_journey_completion.view.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/revision.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/learning_journey/widgets/journey_screen_parts.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/shared/journey/revision_round.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The ordinary ending
constexpr double kThreeColumnsFrom = 1100;
constexpr double kTwoColumnsFrom = 720;
// The caps on content width in the ordinary ending: this one for a single column, the next for two
// or three. Space beyond the cap becomes equal side margins in placeOrdinary().
constexpr int kOneColumnMax = 600;
constexpr int kColumnsMax = 1080;
constexpr int kPadding = 16;
constexpr int kOptionsGap = 24;
constexpr int kCellGap = 12;
constexpr int kCompactBottom = 100;
// The cards
constexpr int kLearningJourneyCompletionViewCardRadius = 18;
constexpr int kLearningJourneyCompletionViewCardPadding = 16;
constexpr int kBarHeight = 8;
// The revision and plan endings
constexpr int kEndingPadH = 20;
constexpr int kEndingPadTop = 16;
constexpr int kEndingCompactMax = 600;
constexpr int kEndingWideMax = 480;
constexpr int kFilledHeight = 50;
constexpr int kOutlinedHeight = 46;
constexpr int kBadge = 72;
// These colours carry their alpha in the top byte (FF, opaque), so they are read with
// QColor::fromRgba.
constexpr QRgb kGoldLight = 0xFFFFD36B;
constexpr QRgb kGoldDeep = 0xFFF0A020;

// A card that is one tap target.
class OptionCard : public QAbstractButton {
public:
    explicit OptionCard(std::function<void()> onTap) {
        setCursor(Qt::PointingHandCursor);
        // Hover tracking makes Qt repaint the card when the pointer enters or leaves; without it
        // the underMouse() fill in paintEvent could stay stale.
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [onTap] {
            if (onTap) onTap();
        });
        onThemeChanged(this);
    }
    // Both hints follow the layout the builder installs on the card, so the card grows with its
    // texts. The fixed sizes count only while there is no layout.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 80); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(0, 0); }

protected:
    // QAbstractButton draws nothing itself, so the whole card face is painted here and the child
    // texts lie on top of it.
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.colorScheme.outlineVariant, 1));
        QColor fill = t.colorScheme.surface;
        // The hover shade moves away from the surface colour in both themes: 15% lighter in dark,
        // about 3% darker in light.
        if (underMouse()) fill = t.isDark() ? fill.lighter(115) : fill.darker(103);
        p.setBrush(fill);
        // The half-pixel inset keeps the 1-pixel outline wholly inside the widget; on the bare
        // rect half of the stroke would be cut off at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLearningJourneyCompletionViewCardRadius, kLearningJourneyCompletionViewCardRadius);
    }
};

// Makes a wrapping text whose colour is a function of the theme, not a fixed value. The caller
// gives only the horizontal alignment, since vertical centring is added here.
InkText* ink(const QString& text, const TextStyle& style, InkText::ColorOf color, Qt::Alignment align = Qt::AlignLeading) {
    auto* t = new InkText(text, style, std::move(color));
    t->setWrap(true);
    t->setAlignment(align | Qt::AlignVCenter);
    // Mouse events pass through the text to the widget below. Without this a press on a card's
    // title would not reach the OptionCard around it.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    return t;
}

InkText::ColorOf onSurface() {
    return [](const ThemeData& t) { return t.colorScheme.onSurface; };
}
InkText::ColorOf muted() {
    return [](const ThemeData& t) { return t.appColors.textMuted; };
}
InkText::ColorOf primary() {
    return [](const ThemeData& t) { return t.colorScheme.primary; };
}

// A thin bar filled to a ratio.
class RatioBar : public QWidget {
public:
    // The ratio must already lie in 0 to 1, because painting uses it as it is; suggestionCard()
    // clamps it before the call.
    explicit RatioBar(double ratio) : ratio_(ratio) {
        setFixedHeight(kBarHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = t.colorScheme.onSurfaceVariant;
        track.setAlphaF(0.18);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // The filled part starts at the reading edge. For a bar 200 wide and a ratio of 0.25 it is
        // 50 wide, drawn from x 0 in left-to-right and from x 150 in right-to-left.
        const double w = width() * ratio_;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.setBrush(t.colorScheme.primary);
        p.drawRoundedRect(QRectF(rtl ? width() - w : 0, 0, w, height()), 4, 4);
    }

private:
    double ratio_;
};

// The gold star badge of a finished day.
class StarBadge : public QWidget {
public:
    // The extra 24 leaves 12 on each side for the glow: its widest circle has radius 36 + 12 = 48,
    // exactly half of the 96-wide widget.
    StarBadge() { setFixedSize(kBadge + 24, kBadge + 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // Draws four circles of radius 48, 45, 42 and 39, each at 5% opacity. They overlap, so the
        // glow is strongest next to the badge and fades outwards.
        for (int i = 12; i > 0; i -= 3) {
            QColor glow = QColor::fromRgba(kGoldDeep);
            glow.setAlphaF(0.05);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QPointF(), kBadge / 2.0 + i, kBadge / 2.0 + i);
        }
        // The badge is a rounded square turned by 45 degrees. The gradient is set in the turned
        // coordinates, so its corner-to-corner run appears on screen as light at the top and deep
        // at the bottom.
        p.rotate(45);
        QLinearGradient g(-kBadge / 2.0, -kBadge / 2.0, kBadge / 2.0, kBadge / 2.0);
        g.setColorAt(0, QColor::fromRgba(kGoldLight));
        g.setColorAt(1, QColor::fromRgba(kGoldDeep));
        p.setBrush(g);
        // Dividing by the square root of 2 makes the diagonal equal to kBadge: a side of about
        // 50.9 gives a diamond 72 wide and 72 high.
        const double side = kBadge / std::sqrt(2.0);
        p.drawRoundedRect(QRectF(-side / 2, -side / 2, side, side), 12, 12);
        // Turned back before the icon is drawn, or the star would be tilted along with the
        // diamond.
        p.rotate(-45);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("star-filled")), Qt::white, QRectF(-16, -16, 32, 32));
    }
};

QWidget* circledIcon(const QString& icon) {
    class Circle : public QWidget {
    public:
        explicit Circle(QString icon) : icon_(std::move(icon)) {
            setFixedSize(64, 64);
            onThemeChanged(this);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const ThemeData& t = AppTheme::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QColor tint = t.colorScheme.primary;
            tint.setAlphaF(0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawEllipse(QRectF(rect()));
            // The 28-wide icon sits in the middle of the 64-wide circle: (64 - 28) / 2 = 18 on
            // each side.
            platform::SvgIcon::paint(p, appIconPath(icon_), t.colorScheme.primary, QRectF(18, 18, 28, 28));
        }

    private:
        QString icon_;
    };
    return new Circle(icon);
}

// Lets the button fill the width while its height stays at its hint, at least the given value.
// Returns the same button so that the call can wrap its creation.
QPushButton* sized(QPushButton* b, int height) {
    b->setMinimumHeight(height);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

}  // namespace

// The widest limit is tested first, because a width of 1100 would also pass the test for two
// columns.
int completionColumns(double w) { return w >= kThreeColumnsFrom ? 3 : w >= kTwoColumnsFrom ? 2 : 1; }

double completionBottomPadding(const QWidget* context, double width) {
    // The compact case returns before the shell insets are read. Otherwise exactly one of two
    // things is added to the padding: navTop() when there is a top inset, or the bottom safe area
    // when there is none.
    if (WindowClasses::fromConstraints(width) == WindowClass::compact) return kCompactBottom;
    const ShellInsetsData insets = ShellInsets::of(context);
    const double navTop = insets.top <= 0 ? 0 : insets.navTop();
    return kPadding + navTop + (insets.top <= 0 ? GetSizes::bottomPadding() : 0);
}

LearningJourneyCompletionView::LearningJourneyCompletionView(std::shared_ptr<LearningJourneyController> controller,
                                                             QWidget* parent)
    : QWidget(parent), c_(std::move(controller)) {
    setObjectName(QStringLiteral("journeyCompletion"));
    createdAt_ = platform::Clock::current().elapsedMs();
    // Revision is tested before plan, so it wins if both sessions are set. With neither set the
    // ending is the ordinary one.
    ending_ = c_->revisionSession.peek() ? Ending::revision : c_->planSession.peek() ? Ending::plan : Ending::ordinary;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    scroll_ = plainScrollArea();
    col->addWidget(scroll_);
    // Both builders put their page into scroll_, so the scroll area has to exist before either is
    // called.
    if (ending_ == Ending::ordinary) buildOrdinary();
    else buildEnding();
}

LearningJourneyCompletionView::~LearningJourneyCompletionView() = default;

// Counts from the width of the whole view, the same width placeOrdinary() uses for the margins, so
// the column count and the width cap change together.
int LearningJourneyCompletionView::columns() const { return completionColumns(width()); }

// --- The ordinary ending ----------------------------------------------------------------------

void LearningJourneyCompletionView::buildOrdinary() {
    // Lays out the headline and starts the timed sequence. With the header's values the headline
    // rests until 1600 ms and moves until 2250, the options appear at 2300 and are fully visible
    // at 2850, so the move ends before the cards come in.
    page_ = new QWidget;
    page_->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(page_);
    col->setSpacing(0);
    const ThemeData& t = AppTheme::of(this);
    auto* headline = ink(QStringLiteral("أحسنت، أنهيت المجموعة!\nواصل التعلّم"), t.textTheme.headlineSmall.withWeight(800),
                         onSurface(), Qt::AlignHCenter);
    headline->setObjectName(QStringLiteral("journeyCompletionHeadline"));
    headline_ = headline;
    col->addWidget(headline);
    // The stretch keeps the content at the top of the page; rebuildOptions() later inserts its box
    // at index 1, between the headline and this stretch.
    col->addStretch(1);
    scroll_->setWidget(page_);
    // Until settled the headline stands alone in the middle and nothing scrolls.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->verticalScrollBar()->setEnabled(false);
    QPointer<LearningJourneyController> weak = c_.get();
    platform::Clock::current().singleShot(kSettleMs, this, [this] {
        settled_ = true;
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->verticalScrollBar()->setEnabled(true);
        // With reduced motion the tween gets a duration of 0. The two waits remain, so the order
        // of the steps is the same.
        const bool reduced = AppTheme::instance().reduceMotion.peek();
        moveTween_.run({0.0, 1.0, reduced ? 0 : kMoveMs, platform::Curves::easeInOutCubic}, [this](double v) {
            move_ = v;
            placeOrdinary();
        });
        platform::Clock::current().singleShot(kOptionsMs, this, [this] {
            // From here on data changes and resizes may rebuild the options. Earlier ones can be
            // ignored, because this first build reads the current values anyway.
            optionsShown_ = true;
            rebuildOptions();
            const bool reduced2 = AppTheme::instance().reduceMotion.peek();
            fadeTween_.run({0.0, 1.0, reduced2 ? 0 : kFadeMs, platform::Curves::easeOut}, [this](double v) {
                fade_ = v;
                if (!options_) return;
                // The effect is looked up on each tick and not kept, since a rebuild during the
                // fade replaces the box. The replacement carries no effect and is drawn at full
                // opacity, so there may be nothing to update.
                auto* effect = qobject_cast<QGraphicsOpacityEffect*>(options_->graphicsEffect());
                // The effect is removed once the fade is over, so the cards are then painted
                // directly and no longer through an offscreen buffer. Qt deletes the removed
                // effect.
                if (v >= 1) options_->setGraphicsEffect(nullptr);
                else if (effect) effect->setOpacity(v);
            });
        });
    });
    // A change in any of these values rebuilds the whole box. The learning progress is among them
    // because each suggestion card shows its learned count and percentage.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c_->suggestions, &c_->isLoadingSuggestions, &c_->suggestionsFailure, &c_->topicGroupCompose,
             &c_->learningService->progress})
        platform::ever(*rx, this, [this] {
            if (optionsShown_) rebuildOptions();
        });
    // Places the headline at once with move_ at 0, that is, in the middle.
    placeOrdinary();
}

void LearningJourneyCompletionView::resizeEvent(QResizeEvent*) {
    // The other endings leave resizing to their layouts. Here the cards are rebuilt only when the
    // column count changes; any other resize just moves the margins.
    if (ending_ != Ending::ordinary) return;
    if (optionsShown_ && columns() != builtColumns_) rebuildOptions();
    placeOrdinary();
}

void LearningJourneyCompletionView::placeOrdinary() {
    if (!page_) return;
    const double w = width();
    const int cap = columns() == 1 ? kOneColumnMax : kColumnsMax;
    // Centres the capped content but never goes below the padding. With three columns in 1300 the
    // side is (1300 - 1080) / 2 = 110; at 360 the term is negative and the side is 16.
    const int side = int(std::max<double>(kPadding, (w - cap) / 2));
    const int bottom = int(completionBottomPadding(this, w));
    // The headline wraps, so its height depends on the width left between the side margins and
    // must be worked out after them.
    const int headlineH = headline_->heightForWidth(int(w) - side * 2);
    const double centred = std::max<double>(kPadding, (scroll_->viewport()->height() - headlineH) / 2.0);
    // Slides from the centred position to the top padding as move_ goes from 0 to 1. In a viewport
    // 800 high with a headline of 80 the top is 360 at the start, 188 halfway and 16 at the end.
    const int top = int(centred + (kPadding - centred) * move_);
    page_->layout()->setContentsMargins(side, top, side, bottom);
}

void LearningJourneyCompletionView::rebuildOptions() {
    auto* col = static_cast<QVBoxLayout*>(page_->layout());
    // Must be read before the delete below, which clears the QPointer and would make every build
    // look like the first.
    const bool first = !options_;
    // Deleting the old box at once also takes it out of the page's layout, so index 1 is free for
    // the new one.
    delete options_.data();
    builtColumns_ = columns();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("journeyCompletionOptions"));
    auto* v = cardColumn(box, {0, kOptionsGap, 0, 0}, kCellGap);
    // Counts as loading only while there is nothing to show; during a reload the suggestions
    // already present stay on screen.
    const bool loading = c_->isLoadingSuggestions.peek() && c_->suggestions.peek().isEmpty();
    if (builtColumns_ == 1) {
        v->addWidget(restartCard());
        v->addWidget(suggestionsBlock());
    } else {
        // With several columns every card is a cell of one grid. While loading the grid holds only
        // the restart card, and the block below it shows the spinner.
        QList<QWidget*> cells{restartCard()};
        if (!loading) {
            if (c_->topicGroupCompose.peek()) cells << composeCard();
            for (int i = 0; i < c_->suggestions.peek().size(); ++i) cells << suggestionCard(i);
        }
        QWidget* gridBox = journeyCardRows(cells, builtColumns_);
        gridBox->setObjectName(QStringLiteral("journeyCompletionGrid"));
        v->addWidget(gridBox);
        // Below a grid the block is needed only for its spinner or for one of its empty states.
        // With suggestions or a composed group present it would show the same cards twice.
        if (loading || (c_->suggestions.peek().isEmpty() && !c_->topicGroupCompose.peek())) v->addWidget(suggestionsBlock());
    }
    options_ = box;
    // Only the first box fades in, starting from the current fade_ value. Later rebuilds appear at
    // once, so a data change does not make the cards blink.
    if (first && fade_ < 1) {
        auto* effect = new QGraphicsOpacityEffect(box);
        effect->setOpacity(fade_);
        box->setGraphicsEffect(effect);
    }
    col->insertWidget(1, box);
}

QWidget* LearningJourneyCompletionView::restartCard() {
    // The card holds only a weak pointer, so it does not keep the controller alive and a late tap
    // does nothing.
    QPointer<LearningJourneyController> weak = c_.get();
    auto* card = new OptionCard([weak] {
        if (weak) weak->restartSameGroup();
    });
    card->setObjectName(QStringLiteral("journeyRestart"));
    const ThemeData& t = AppTheme::of(this);
    auto* row = cardRow(card,
                        {kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding,
                         kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding}, 12);
    auto* icon = new AppIcon(QStringLiteral("refresh-cw"), 24, [](const ThemeData& th) { return th.colorScheme.primary; });
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ink(QStringLiteral("إعادة نفس المجموعة"), t.textTheme.titleSmall.withWeight(800), onSurface()));
    texts->addWidget(ink(QStringLiteral("ابدأ هذه المجموعة من جديد"), t.textTheme.bodySmall, muted()));
    row->addLayout(texts, 1);
    return card;
}

QWidget* LearningJourneyCompletionView::composeCard() {
    // Callers must check that topicGroupCompose is set, since it is dereferenced here. The copy
    // fixes the options this card was built with, whatever the controller holds later.
    const TopicGroupComposeOptions options = *c_->topicGroupCompose.peek();
    auto* card = new OptionCard([options] {
        // The lambda captures nothing and takes the options by value, so the coroutine frame owns
        // its copy. Captures would live in the lambda object, which is gone as soon as the click
        // handler returns, while the coroutine may still be waiting.
        auto run = [](TopicGroupComposeOptions options) -> QCoro::Task<> {
            auto* learning = platform::tryFind<LearningService>();
            if (!learning) co_return;
            QCoro::Task<Result<QStringList>> fetch = learning->fetchTopicGroupSuggestion(options.tokens());
            const Result<QStringList> roots = co_await std::move(fetch);
            // A failure shows its own message and an empty result a different one; in both cases
            // the current journey stays open. It is replaced only when there are roots.
            if (!roots) {
                GetSnackbars::shortSnackbar(roots.error().userMessage());
                co_return;
            }
            if (roots->isEmpty()) {
                GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور لهذا التكوين"));
                co_return;
            }
            QCoro::Task<> replacing = replaceLearningJourneyForComposedTopicGroup(*roots, options);
            co_await std::move(replacing);
        };
        run(options);
    });
    card->setObjectName(QStringLiteral("journeyContinueCompose"));
    const ThemeData& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding);
    col->addWidget(ink(QStringLiteral("متابعة بنفس المجموعة"), t.textTheme.titleSmall.withWeight(800), onSurface()));
    col->addWidget(ink(options.continueLearningPhrase(), t.textTheme.bodySmall, muted()));
    return card;
}

QWidget* LearningJourneyCompletionView::suggestionCard(int index) {
    // The index must be valid for the current suggestions. The group is copied because the tap
    // handler below needs it after the list may have changed.
    const ProgressSuggestedGroup group = c_->suggestions.peek()[index];
    const auto [learned, total] = suggestionProgressCounts(group, c_->learningService->progress.peek());
    // A group with no roots counts as complete, which also avoids dividing by zero. The clamp
    // holds the bar and the percentage within 0 to 100 if more are learned than the total: 7 of 12
    // gives 0.583 and shows 58%.
    const double ratio = total >= 1 ? std::clamp(double(learned) / total, 0.0, 1.0) : 1.0;
    const int percent = int(std::lround(ratio * 100));
    auto* card = new OptionCard([group] { replaceLearningJourneyForSuggestion(group); });
    card->setObjectName(QStringLiteral("journeySuggestion"));
    const ThemeData& t = AppTheme::of(this);
    auto* col = cardColumn(card,
                           {kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding,
                            kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding}, 8);
    col->addWidget(ink(group.name, t.textTheme.titleSmall.withWeight(800), onSurface()));
    auto* row = new QHBoxLayout;
    row->addWidget(ink(arabicLearnedOfRoots(learned, total),
                           t.textTheme.bodySmall, muted()), 1);
    auto* pct = ink(QStringLiteral("%1%").arg(percent), t.textTheme.labelMedium.withWeight(800), primary(), Qt::AlignTrailing);
    pct->setObjectName(QStringLiteral("journeySuggestionPercent"));
    row->addWidget(pct);
    col->addLayout(row);
    auto* bar = new RatioBar(ratio);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(bar);
    return card;
}

QWidget* LearningJourneyCompletionView::suggestionsBlock() {
    // The order of the cases decides what is seen: spinner, cards, guest prompt, load failure,
    // then the plain empty line. A guest therefore gets the sign-in prompt even when a failure is
    // stored.
    const bool loading = c_->isLoadingSuggestions.peek() && c_->suggestions.peek().isEmpty();
    const ThemeData& t = AppTheme::of(this);
    if (loading) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("journeySuggestionsLoading"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 32, 0, 32);
        col->addWidget(new BusyRing, 0, Qt::AlignCenter);
        return box;
    }
    if (!c_->suggestions.peek().isEmpty() || c_->topicGroupCompose.peek()) {
        auto* box = new QWidget;
        auto* col = cardColumn(box, {0, 0, 0, 0}, kCellGap);
        if (c_->topicGroupCompose.peek()) col->addWidget(composeCard());
        for (int i = 0; i < c_->suggestions.peek().size(); ++i) col->addWidget(suggestionCard(i));
        return box;
    }
    if (c_->isGuest()) return guestPrompt();
    if (const std::optional<Failure>& failure = c_->suggestionsFailure.peek()) {
        // Not fetched is not "no suggestions".
        QPointer<LearningJourneyController> weak = c_.get();
        return LoadErrorState::compact(*failure, [weak] {
            if (weak) weak->retrySuggestions();
        }, QStringLiteral("journeySuggestionsFailed"));
    }
    QLabel* none = textLabel(QStringLiteral("لا توجد مجموعات مقترحة حالياً"), t.textTheme.bodyMedium, TextTone::onSurfaceVariant,
                             Qt::AlignCenter);
    none->setObjectName(QStringLiteral("journeyNoSuggestions"));
    return none;
}

QWidget* LearningJourneyCompletionView::guestPrompt() {
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("journeyGuestPrompt"));
    auto* col = cardColumn(box,
                           {kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding,
                            kLearningJourneyCompletionViewCardPadding, kLearningJourneyCompletionViewCardPadding}, 10);
    col->addWidget(circledIcon(QStringLiteral("lock-open")), 0, Qt::AlignHCenter);
    col->addWidget(ink(QStringLiteral("سجّل الدخول لحفظ تقدمك"), t.textTheme.titleMedium.withWeight(800), onSurface(),
                       Qt::AlignHCenter));
    col->addWidget(ink(QStringLiteral("احفظ تقدمك واحصل على مجموعات مقترحة تناسب رحلتك."), t.textTheme.bodyMedium, muted(),
                       Qt::AlignHCenter));
    QPushButton* signIn = sized(journeyButton(QStringLiteral("تسجيل الدخول"), QStringLiteral("log-in"), ""), 46);
    signIn->setObjectName(QStringLiteral("journeyGuestSignIn"));
    QPointer<LearningJourneyController> weak = c_.get();
    connect(signIn, &QPushButton::clicked, this, [weak] {
        if (weak) weak->goToSignInAndFlush(true);
    });
    col->addWidget(signIn);
    return box;
}

// --- The revision and plan endings ------------------------------------------------------------

void LearningJourneyCompletionView::buildEnding() {
    const ThemeData& t = AppTheme::of(this);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    // This margin is set once, as resizeEvent() does nothing for this ending. A width of zero is
    // replaced by 480 for the calculation.
    const int bottom = int(completionBottomPadding(this, width() > 0 ? width() : 480));
    outer->setContentsMargins(kEndingPadH, kEndingPadTop, kEndingPadH, bottom);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("journeyEndingFrame"));
    // The box layout centres the capped frame in a wider page, and the stretches at the top and
    // bottom of the column centre its content vertically.
    frame->setMaximumWidth(kEndingWideMax);
    outer->addWidget(frame);
    auto* col = new QVBoxLayout(frame);
    col->setSpacing(14);
    col->addStretch(1);
    if (ending_ == Ending::revision) {
        col->addWidget(circledIcon(QStringLiteral("history")), 0, Qt::AlignHCenter);
        col->addWidget(ink(QStringLiteral("انتهت جولة المراجعة"), t.textTheme.headlineSmall.withWeight(800), onSurface(),
                           Qt::AlignHCenter));
        // Starts empty; refreshRevision() at the end of this branch fills in the text. It has to
        // run after line_, again_ and stop_ are all set, because it uses the three together.
        auto* line = ink(QString(), t.textTheme.bodyLarge, muted(), Qt::AlignHCenter);
        line->setObjectName(QStringLiteral("journeyRevisionLine"));
        line_ = line;
        col->addWidget(line);
        // The small spinner in place of its label while the next round is asked for.
        auto* again = new BusyButton(QString());
        sized(journeyButton(QString(), QStringLiteral("play"), "", false, {}, 18, again), kFilledHeight);
        again->setObjectName(QStringLiteral("journeyAnotherRound"));
        // The flag is read at the moment of the press. The first press asks for due roots; after
        // an answer with none, the same button asks for roots ahead of time.
        connect(again, &QPushButton::clicked, this, [this] { anotherRound(nothingDue_); });
        again_ = again;
        col->addWidget(again);
        QPushButton* stop = sized(journeyButton(QStringLiteral("يكفي اليوم"), QString(), "outlined"), kOutlinedHeight);
        stop->setObjectName(QStringLiteral("journeyEnough"));
        connect(stop, &QPushButton::clicked, this, [this] { enough(); });
        stop_ = stop;
        col->addWidget(stop);
        refreshRevision();
    } else {
        col->addWidget(new StarBadge, 0, Qt::AlignHCenter);
        col->addWidget(ink(QStringLiteral("أنجزت مهمة اليوم"), t.textTheme.headlineSmall.withWeight(800), onSurface(),
                           Qt::AlignHCenter));
        // Read once, so the line and the button below name the same number.
        const int n = planCount();
        auto* line = ink(QStringLiteral("تعلمت ") + arabicCount(n, nouns::root(), ArabicCase::accusative) +
                             QStringLiteral(" من رحلتك — زادت قلادتك لمعاناً"),
                         t.textTheme.bodyLarge, muted(),
                         Qt::AlignHCenter);
        line->setObjectName(QStringLiteral("journeyPlanLine"));
        col->addWidget(line);
        QPushButton* next = sized(journeyButton(QStringLiteral("جولة جديدة — ") + arabicCount(n, nouns::otherRoot()), QStringLiteral("play"), ""),
                                  kFilledHeight);
        next->setObjectName(QStringLiteral("journeyPlanNext"));
        connect(next, &QPushButton::clicked, this, [] {
            // The round is looked up on each press; when none is set the press does nothing.
            if (const auto& round = nextPlanSessionRound()) platform::detach(round());
        });
        col->addWidget(next);
        QPushButton* stop = sized(journeyButton(QStringLiteral("يكفي اليوم — أكملت مهمتي"), QString(), "outlined"), kOutlinedHeight);
        stop->setObjectName(QStringLiteral("journeyEnough"));
        connect(stop, &QPushButton::clicked, this, [this] {
            if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
        });
        col->addWidget(stop);
    }
    col->addStretch(1);
    scroll_->setWidget(page);
}

int LearningJourneyCompletionView::planCount() const {
    // The fallback to the number of loaded chunks also applies when the path service is not
    // registered.
    if (auto* paths = platform::tryFind<LearningPathService>())
        if (const std::optional<int> goal = paths->dailyGoal()) return *goal;
    return int(c_->loadedChunks.peek().size());
}

QString LearningJourneyCompletionView::revisionLine() const {
    if (nothingDue_) return revisionNothingDueLine(daysToNextDue_);
    QString line = QStringLiteral("راجعت ") + arabicRootCount(c_->revisionRoundCount());
    // The second half is added only if something was forgotten: 5 reviewed with 2 forgotten names
    // both counts, 5 with 0 names just the first.
    if (c_->roundForgottenCount > 0) line += QStringLiteral("، ونسيت ") + arabicRootCount(c_->roundForgottenCount);
    return line;
}

void LearningJourneyCompletionView::refreshRevision() {
    // Only the revision ending sets line_, so in the others this returns before the casts. The
    // casts rely on buildEnding() having stored exactly these widget types.
    if (!line_) return;
    static_cast<InkText*>(line_)->setText(revisionLine());
    auto* again = static_cast<BusyButton*>(again_);
    again->setLabel(nothingDue_ ? QStringLiteral("راجع مبكرًا") : QStringLiteral("جولة أخرى"));
    again->setBusy(busy_);
    again->setEnabled(!busy_);
    stop_->setEnabled(!busy_);
}

QCoro::Task<> LearningJourneyCompletionView::anotherRound(bool ahead) {
    // One request at a time: a second call while one is running ends here. Every path below on
    // which the view still exists clears the flag and refreshes the buttons, or they would stay
    // disabled.
    if (busy_) co_return;
    busy_ = true;
    refreshRevision();
    // The view can be destroyed during any wait below. The guard detects that, and the copied
    // controller pointer keeps the controller alive for the rest of the coroutine.
    QPointer<LearningJourneyCompletionView> self = this;
    std::shared_ptr<LearningJourneyController> controller = c_;
    auto* paths = platform::tryFind<LearningPathService>();
    const int take = paths ? paths->effectiveDailyGoal() : LearningPathService::kDefaultDailyGoal;
    // The finished round's events reach the service before the next roots are chosen.
    if (auto* outbox = platform::tryFind<RevisionOutboxService>()) {
        QCoro::Task<> flush = outbox->flush();
        co_await std::move(flush);
    }
    auto* service = platform::tryFind<RevisionService>();
    std::optional<RevisionBatch> batch;
    if (service) {
        QCoro::Task<Result<RevisionBatch>> fetch = service->fetchNextRoots(ahead, take);
        Result<RevisionBatch> result = co_await std::move(fetch);
        // A failed fetch shows its message and leaves the batch empty, as does a missing service
        // but without a message. Both then end in the branch that only frees the buttons.
        if (!result) GetSnackbars::shortSnackbar(result.error().userMessage());
        else batch = *result;
    }
    // Between the first wait and this check only locals are used; members may be touched again
    // only after it.
    if (!self) co_return;
    if (!batch) {
        busy_ = false;
        refreshRevision();
        co_return;
    }
    // An empty batch is not applied. The line switches to the nothing-due text with the days until
    // the next root, and the button's label and next request switch to an early round.
    if (batch->rootsCount == 0) {
        nothingDue_ = true;
        daysToNextDue_ = batch->nextDueInDays;
        busy_ = false;
        refreshRevision();
        co_return;
    }
    QCoro::Task<> apply = controller->applyRevisionBatch(*batch);
    co_await std::move(apply);
    // Applying the batch is another wait, so the view has to be checked again before its flags are
    // written.
    if (!self) co_return;
    busy_ = false;
    refreshRevision();
}

QCoro::Task<> LearningJourneyCompletionView::enough() {
    QPointer<LearningJourneyCompletionView> self = this;
    // The round is flushed before the route closes, since closing may destroy this view. No busy
    // test is needed for the button, as refreshRevision() disables it while another round is being
    // fetched.
    QCoro::Task<> flush = c_->flushRevisionRound();
    co_await std::move(flush);
    if (!self) co_return;
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(self);
}

}  // namespace app
