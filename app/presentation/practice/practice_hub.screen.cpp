/*
 * Builds the practice hub page, its screen and the welcome dialog shown over it. The page's
 * binding registers the controller, the screen picks it up from the registry, and each card's tap
 * calls one of its methods. The screen makes its cards once and moves the same objects between one
 * and two columns as its width changes. The dialog keeps its choice in a flag that follows the
 * check box and hands it back by closing its own route, which completes the task the controller
 * awaits.
 */
#include "app/presentation/practice/practice_hub.screen.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/practice/practice_hub.controller.h"
#include "app/presentation/shared/practice/practice_cards.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/svg_icon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The hub.
constexpr int kSide = 16;
constexpr int kTop = 8;
constexpr int kBottom = 24;
// The caps on the card column's width: the first applies to the two-column layout, the second to
// the single column.
constexpr double kWideLimit = 960;
constexpr double kNarrowLimit = 600;
constexpr int kCardGap = 16;
constexpr int kHeaderGap = 20;
// The welcome dialog.
constexpr int kDialogRadius = 24;
constexpr int kDialogWidth = 420;
constexpr int kCapDisc = 64;
const QColor kWelcomeAccent{0x5B, 0x4F, 0xCF};

// An icon in the welcome accent on a pale disc or rounded tile of the same colour. The size is
// fixed, so layouts cannot stretch it.
class TintedIcon : public QWidget {
public:
    TintedIcon(const QString& icon, int size, bool round) : icon_(icon), round_(round) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kWelcomeAccent, 0.14));
        if (round_) p.drawEllipse(rect());
        else p.drawRoundedRect(rect(), 10, 10);
        // A quarter of the width is left free on every side, so the icon takes half: a 40 pixel
        // tile has an inset of 10 and a 20 pixel icon, the 64 pixel disc an inset of 16 and a 32
        // pixel icon.
        const double inset = width() * 0.25;
        platform::SvgIcon::paint(p, appIconPath(icon_), kWelcomeAccent, QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    QString icon_;
    bool round_;
};

QWidget* featureRow(const QString& icon, const QString& label, const QString& line) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    auto* l = cardRow(row, {0, 0, 0, 0}, 12);
    l->addWidget(new TintedIcon(icon, 40, false));
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(textLabel(label, t.textTheme.bodyMedium.withWeight(700), TextTone::onSurface));
    col->addWidget(textLabel(line, t.textTheme.bodySmall, TextTone::onSurfaceVariant));
    // The text column takes all the width the icon leaves, which lines up the texts of successive
    // rows.
    l->addLayout(col, 1);
    return row;
}

// Makes the whole line beside the check box a tap target, not just the small box.
class ToggleRow : public QWidget {
public:
    explicit ToggleRow(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the row, so dragging off before letting go cancels the
        // tap.
        if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

platform::Page practiceHubPage() {
    return platform::Page{QString::fromLatin1(kPracticeHubRoute), [] { return new PracticeHubScreen; },
                          platform::makeBinding([] {
                              // Only a factory is registered here; the controller is created when
                              // the screen's constructor looks it up.
                              platform::Registry::instance().lazyPut<PracticeHubController>(
                                  [] { return std::make_shared<PracticeHubController>(); });
                          }),
                          std::nullopt};
}

QCoro::Task<std::optional<bool>> showPracticeWelcomeDialog() {
    // With no navigator the answer is the same empty value as for a dismissed dialog, and the
    // controller then stores nothing.
    if (!platform::Nav::tryInstance()) co_return std::nullopt;
    // A tap outside dismisses it.
    const AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/practice-welcome"));
    // The bool is the value that accept() passes when it closes the dialog's route.
    QCoro::Task<std::optional<bool>> asking = askInSheet<bool>([] { return new PracticeWelcomeDialog; }, o);
    const std::optional<bool> result = co_await std::move(asking);
    co_return result;
}

// --- PracticeHubScreen ------------------------------------------------------------------------

PracticeHubScreen::PracticeHubScreen(std::shared_ptr<PracticeHubController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
    setObjectName(QStringLiteral("practiceHubScreen"));
    // A controller passed in wins over the registered one. If there is neither, the pointer stays
    // null and the screen still builds, with cards that do nothing when tapped.
    if (!controller_ && platform::Registry::instance().isRegistered<PracticeHubController>())
        controller_ = platform::Registry::instance().findShared<PracticeHubController>();
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("التدرّب")));
    scroll_ = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    // The page shows the screen's own background, painted in the theme's colour.
    scroll_->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll_, 1);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageCol = new QVBoxLayout(page);
    pageCol->setContentsMargins(kSide, kTop, kSide, kBottom);
    column_ = new QWidget;
    auto* c = cardColumn(column_, {0, 0, 0, 0}, 0);
    c->addWidget(textLabel(QStringLiteral("اختر طريقة التدرّب"), t.textTheme.headlineSmall.withWeight(800), TextTone::onSurface));
    c->addSpacing(4);
    c->addWidget(textLabel(QStringLiteral("اختبر معلوماتك أو راجع الجذور التي تعلمتها"), t.textTheme.bodyMedium,
                           TextTone::onSurfaceVariant));
    c->addSpacing(kHeaderGap);
    grid_ = new QGridLayout;
    grid_->setSpacing(kCardGap);
    c->addLayout(grid_);
    c->addSpacing(int(GetSizes::bottomPadding()));
    c->addStretch(1);
    // Matched to practiceModes() by position, so the order here must follow the order there. The
    // loop below indexes this list unchecked: a mode added there needs an entry here too. The null
    // checks cover a screen built without a controller.
    const QList<std::function<void()>> taps{
        [this] { if (controller_) controller_->openQuiz(); },
        [this] { if (controller_) controller_->openReview(); },
        [this] { if (controller_) controller_->openFlashcards(); },
        [this] { if (controller_) controller_->openTafakkur(); },
    };
    for (int i = 0; i < practiceModes().size(); ++i) {
        auto* card = new PracticeModeCard(practiceModes()[i], taps[i]);
        card->setObjectName(QStringLiteral("practiceMode%1").arg(i));
        cards_ << card;
    }
    // Wraps the column so that its width can be capped; place() chooses the cap.
    limiter_ = new WidthLimiter(column_, kNarrowLimit);
    pageCol->addWidget(limiter_);
    scroll_->setWidget(page);
    // Must come after the limiter, the grid and the cards exist, since it uses all three. This
    // first call is what puts the cards into the grid.
    place();
    onThemeChanged(this);
}

void PracticeHubScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    // The theme is read at each paint, so a repaint after a theme change uses the new colours. The
    // surface colour stands in when the theme has no valid scaffold background.
    QPainter(this).fillRect(rect(), t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface);
}

// The width the column really has after layout, which can be less than the cap.
double PracticeHubScreen::columnWidth() const { return column_->width(); }

void PracticeHubScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

// Chooses between one and two columns for the current width. It runs on every resize, so it
// touches the grid only when the choice changes.
void PracticeHubScreen::place() {
    // The available width: the scroll area's, less the outer margins.
    const double available = width() - 2 * kSide;
    // The threshold applies after the margins are taken off: a screen 932 wide leaves 932 - 32 =
    // 900 and gets two columns, while one of 931 leaves 899 and gets one.
    const bool two = available >= kTwoByTwoFrom;
    limiter_->setMaxWidth(two ? kWideLimit : kNarrowLimit);
    // placed_ lets the first call through on a narrow screen, where the choice equals the initial
    // value of twoByTwo_ and the cards would otherwise never enter the grid.
    if (placed_ && two == twoByTwo_) return;
    placed_ = true;
    twoByTwo_ = two;
    // Removing a card from the grid does not delete it, so the same widgets are placed again below
    // with their tap handlers intact.
    for (PracticeModeCard* card : cards_) grid_->removeWidget(card);
    for (int i = 0; i < cards_.size(); ++i) {
        // Fills row by row: card 2 goes to row 1, column 0, and card 3 to row 1, column 1.
        if (two) grid_->addWidget(cards_[i], i / 2, i % 2);
        else grid_->addWidget(cards_[i], i, 0);
    }
    grid_->setColumnStretch(0, 1);
    // The stretch must go back to 0 for a single column, or the emptied second column would keep
    // claiming half the width.
    grid_->setColumnStretch(1, two ? 1 : 0);
}

// --- PracticeWelcomeDialog --------------------------------------------------------------------

PracticeWelcomeDialog::PracticeWelcomeDialog(QWidget* parent) : RoleSurface({kDialogRadius, RoleSurface::surface}, parent) {
    setObjectName(QStringLiteral("practiceWelcome"));
    setFixedWidth(kDialogWidth);
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {24, 24, 24, 20}, 12);
    col->addWidget(new TintedIcon(QStringLiteral("graduation-cap"), kCapDisc, true), 0, Qt::AlignHCenter);
    col->addWidget(textLabel(QStringLiteral("مرحباً بك في التدرّب"), t.textTheme.titleLarge.withWeight(800), TextTone::onSurface,
                             Qt::AlignCenter));
    col->addWidget(textLabel(QStringLiteral("من هنا تختبر معلوماتك في الجذور التي تعلمتها، وتراجعها بطريقة تفاعلية تثبّت حفظك."),
                             t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter));
    col->addWidget(featureRow(QStringLiteral("circle-help"), QStringLiteral("اختبار"), QStringLiteral("أسئلة تقيس مدى استيعابك")));
    col->addWidget(featureRow(QStringLiteral("gallery-horizontal-end"), QStringLiteral("مراجعة"),
                              QStringLiteral("بطاقات تفاعلية لجذورك المتعلّمة")));
    // The handler reads check_, which is assigned a few lines below; that is soon enough, as it
    // runs only on a tap.
    toggleRow_ = new ToggleRow([this] { toggle(); });
    toggleRow_->setObjectName(QStringLiteral("practiceWelcomeToggle"));
    auto* tr = new QHBoxLayout(toggleRow_);
    tr->setContentsMargins(0, 4, 0, 4);
    check_ = new QCheckBox;
    check_->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked{background:%1;border:1px solid %1;border-radius:3px;}")
                              .arg(cssColor(kWelcomeAccent)));
    // The flag is written only here, so it stays in step with the box whether the box itself or
    // the row around it was clicked.
    connect(check_, &QCheckBox::toggled, this, [this](bool on) { dontShowAgain_ = on; });
    const QString dontShow = QStringLiteral("لا تُظهر هذه الرسالة مرة أخرى");
    // The box has no text of its own: it is named by the line beside it.
    check_->setAccessibleName(dontShow);
    tr->addWidget(check_);
    tr->addWidget(textLabel(dontShow, t.textTheme.bodySmall, TextTone::onSurface), 1);
    col->addWidget(toggleRow_);
    auto* ok = new QPushButton(QStringLiteral("حسناً، لنبدأ"));
    ok->setObjectName(QStringLiteral("practiceWelcomeOk"));
    ok->setMinimumHeight(46);
    ok->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:#ffffff;border:none;border-radius:12px;font-weight:700;}")
                          .arg(cssColor(kWelcomeAccent)));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    col->addWidget(ok);
}

// Changes the box and not the flag: setChecked() emits toggled, and the handler connected in the
// constructor then updates dontShowAgain_.
void PracticeWelcomeDialog::toggle() { check_->setChecked(!check_->isChecked()); }

// Closes the route that holds this dialog with the flag as its result. An unticked box still gives
// a value, false, unlike a dismissal, which gives none; the controller remembers neither. Without
// a navigator nothing happens.
void PracticeWelcomeDialog::accept() {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this, QVariant(dontShowAgain_));
}

}  // namespace app
