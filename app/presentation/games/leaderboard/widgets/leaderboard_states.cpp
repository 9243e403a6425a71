/*
 * Builds what a leaderboard shows when it has no rows, and the small notes that sit inside its
 * list. A ChallengesError is turned into words by leaderboardFailureTexts, and the state builders
 * pass those words with an icon, a colour and an optional button to LeaderboardMessage, which lays
 * them out. Signed-out and unauthorized errors leave that path and become the sign-in invitation
 * instead. Caller callbacks are handed to the buttons, and the error notes and the footer choose
 * their content once, in the constructor, so a changed state needs a new widget. The skeleton
 * repaints on a ticker that runs between its show and hide events.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"

#include "app/presentation/shared/games/games_dark.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/navigation/nav.h"
#include "platform/async/detach.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The message
constexpr int kMessageMaxWidth = 544;
constexpr int kCircle = 84;
constexpr int kLeaderboardStatesIcon = 38;
constexpr double kCircleFill = 0.10;
constexpr double kCircleBorder = 0.35;
constexpr int kLeaderboardStatesTitleSize = 20;
constexpr int kTextSize = 14;
// The inline error
constexpr int kInlineRadius = 14;
constexpr double kInlineFill = 0.10;
constexpr double kInlineBorder = 0.35;
constexpr int kInlineButtonSize = 13;
constexpr int kInlineButtonPad = 10;
// The skeleton
constexpr int kListMaxWidth = 720;
// Opacity of a bone at rest; the pulse adds up to kBoneSpan, so it moves between 0.04 and 0.09.
constexpr double kBoneBase = 0.04;
constexpr double kBoneSpan = 0.05;


// Makes a parentless label that the layout it is added to will adopt. The plain-text format keeps
// characters such as "<" in a text from being read as markup. Wrapping is on by default; a caller
// that needs one line turns it off.
QLabel* plain(const QString& text, double size, QColor color, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(leaderboardFont(size, weight));
    l->setWordWrap(true);
    setTextColour(l, color);
    return l;
}

// The disc with the icon.
class IconCircle : public QWidget {
public:
    IconCircle(const QString& iconName, QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {
        setFixedSize(kCircle, kCircle);
        auto* icon = new platform::SvgIconView(appIconPath(iconName), color, kLeaderboardStatesIcon, this);
        // Centres the icon in the disc: (84 - 38) / 2 leaves 23 pixels on each side.
        icon->setGeometry((kCircle - kLeaderboardStatesIcon) / 2, (kCircle - kLeaderboardStatesIcon) / 2, kLeaderboardStatesIcon, kLeaderboardStatesIcon);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring and the fill scale with the colour's own alpha, so a translucent colour gives a
        // fainter disc. At alpha 0.5 the ring gets 0.5 × 0.35 = 0.175.
        p.setPen(QPen(withAlpha(color_, color_.alphaF() * kCircleBorder), 1.5));
        p.setBrush(withAlpha(color_, color_.alphaF() * kCircleFill));
        // The one-pixel inset keeps the outer half of the 1.5-pixel pen, 0.75, inside the widget,
        // where it would otherwise be clipped.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor color_;
};

// The small gold text button of the inline error.
KitButton* goldTextButton(const QString& label, std::function<void()> tap) {
    KitButton::Style style = KitButton::ghost([](const ThemeData&) { return leaderboard_colors::gold; }, 8, 0.10, 0.18);
    style.font = leaderboardFont(kInlineButtonSize, QFont::Bold);
    style.padding = QMargins(kInlineButtonPad, 4, kInlineButtonPad, 4);
    auto* button = new KitButton(std::move(style), label);
    button->setAccessibleName(label);
    return button->onTap(std::move(tap));
}

// A gold arcade button, or the quiet outlined one.
QWidget* leaderboardButton(const QString& label, bool quiet, std::function<void()> tap) {
    return new GameButton(label, std::move(tap), kLeaderboardGold, quiet);
}

}  // namespace

// Short words for each failure. The title also stands alone in the inline error, and the
// explanation alone in the list footer, so each must make sense without the other.
LeaderboardFailureTexts leaderboardFailureTexts(ChallengesError error) {
    switch (error) {
    case ChallengesError::signedOut:
        return {QStringLiteral("انضم إلى الترتيب العالمي"), QStringLiteral("سجّل الدخول لترفع نتائجك إلى اللوحة العالمية.")};
    case ChallengesError::offline:
        return {QStringLiteral("تعذّر الاتصال"), QStringLiteral("تحقّق من اتصالك بالإنترنت ثم أعد المحاولة.\n"
                                                                  "الألعاب تعمل بلا اتصال، واللوحة وحدها تحتاجه.")};
    case ChallengesError::unauthorized:
        return {QStringLiteral("انتهت جلستك"), QStringLiteral("سجّل الدخول من جديد لعرض ترتيبك.")};
    case ChallengesError::server:
        return {QStringLiteral("الخادم لم يستجب"), QStringLiteral("حدث خلل مؤقت في الخادم. أعد المحاولة بعد قليل.")};
    }
    // A value outside the cases above gives an empty title and explanation.
    return {};
}

// Stacks the disc, title, text and button in a column that equal stretches keep in the vertical
// middle. The scroll area takes over when the widget is too short for them. The layout adopts the
// button, so the caller must not delete it.
LeaderboardMessage::LeaderboardMessage(const QString& iconName, QColor color, const QString& title, const QString& text,
                                       QWidget* button, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("leaderboardMessage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    GamesDark::applyToScrollBars(scroll);
    auto* page = new QWidget;
    auto* centre = new QVBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    auto* column = new QWidget;
    column->setMaximumWidth(kMessageMaxWidth);
    auto* v = cardColumn(column, {0, 0, 0, 0}, 12);
    v->addWidget(new IconCircle(iconName, color), 0, Qt::AlignHCenter);
    v->addSpacing(6);
    QLabel* t = plain(title, kLeaderboardStatesTitleSize, Qt::white, QFont::Black);
    t->setObjectName(QStringLiteral("messageTitle"));
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    QLabel* body = plain(text, kTextSize, QColor(255, 255, 255, 180));
    body->setObjectName(QStringLiteral("messageText"));
    body->setAlignment(Qt::AlignCenter);
    v->addWidget(body);
    // Without a button the extra gap is left out too, so the text stays the last item.
    if (button) {
        v->addSpacing(8);
        v->addWidget(button, 0, Qt::AlignHCenter);
    }
    centre->addWidget(column, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    scroll->setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turns it on
    outer->addWidget(scroll);
}

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to this translation unit. It is built at run time, so the
// static initialisers of other translation units must not read it.
const QString kLeaderboardSignInText = QStringLiteral("نتائجك محفوظة على جهازك بالفعل.\n"
                                                      "سجّل الدخول لترفعها إلى اللوحة وتنافس لاعبي Tavrel حول العالم.");

QWidget* leaderboardSignInInvite(const QString& text) {
    auto* button = leaderboardButton(QStringLiteral("تسجيل الدخول"), false, [] {
        // Without a Nav instance the tap does nothing. The push is handed to detach because this
        // callback is a plain function and cannot await it.
        if (platform::Nav* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
    });
    button->setObjectName(QStringLiteral("signInButton"));
    auto* m = new LeaderboardMessage(QStringLiteral("trophy"), leaderboard_colors::gold, QStringLiteral("انضم إلى الترتيب العالمي"), text, button);
    // Replaces the general name set by the LeaderboardMessage constructor, so each state can be
    // found by its own name. The empty and error states do the same.
    m->setObjectName(QStringLiteral("leaderboardSignIn"));
    return m;
}

QWidget* leaderboardEmptyState(const QString& title, const QString& text, std::function<void()> refresh) {
    QWidget* button = nullptr;
    // An empty std::function tests false, which leaves button null and the message without a
    // button.
    if (refresh) {
        button = leaderboardButton(QStringLiteral("تحديث"), true, refresh);
        button->setObjectName(QStringLiteral("refreshButton"));
    }
    auto* m = new LeaderboardMessage(QStringLiteral("chart-no-axes-column"), leaderboard_colors::dimWhite, title, text, button);
    m->setObjectName(QStringLiteral("leaderboardEmpty"));
    return m;
}

QWidget* leaderboardErrorState(ChallengesError error, std::function<void()> retry) {
    // Both sign-in cases return before retry is touched: the way forward is the sign-in page, not
    // a repeat of the request.
    if (error == ChallengesError::signedOut)
        return leaderboardSignInInvite(kLeaderboardSignInText);
    if (error == ChallengesError::unauthorized)
        return leaderboardSignInInvite(QStringLiteral("انتهت صلاحية جلستك.\nسجّل الدخول من جديد لعرض ترتيبك."));
    const LeaderboardFailureTexts texts = leaderboardFailureTexts(error);
    auto* button = leaderboardButton(QStringLiteral("إعادة المحاولة"), false, std::move(retry));
    button->setObjectName(QStringLiteral("retryButton"));
    // Only offline gets the wifi icon; whatever else reaches this line gets the cloud.
    const QString iconName = error == ChallengesError::offline ? QStringLiteral("wifi-off") : QStringLiteral("cloud-off");
    auto* m = new LeaderboardMessage(iconName, leaderboard_colors::errorRed, texts.title, texts.explanation, button);
    m->setObjectName(QStringLiteral("leaderboardError"));
    // Keeps the icon's name readable on the widget, since the disc passes it on without storing
    // it.
    m->setProperty("icon", iconName);
    return m;
}

// A one-line form of the error: only the title from leaderboardFailureTexts is shown, and the
// explanation is dropped for space.
LeaderboardInlineError::LeaderboardInlineError(ChallengesError error, std::function<void()> retry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("leaderboardInlineError"));
    auto* h = cardRow(this, {14, 8, 10, 8}, 10);
    h->addWidget(new platform::SvgIconView(appIconPath(QStringLiteral("circle-alert")), leaderboard_colors::errorRed, 20));
    QLabel* title = plain(leaderboardFailureTexts(error).title, 14, Qt::white, QFont::Bold);
    title->setObjectName(QStringLiteral("inlineTitle"));
    // Undoes the wrapping set by plain(), so the strip stays one line high. The stretch of 1 below
    // gives the title the spare width and pushes the button to the end.
    title->setWordWrap(false);
    h->addWidget(title, 1);
    auto* button = goldTextButton(QStringLiteral("إعادة"), std::move(retry));
    button->setObjectName(QStringLiteral("inlineRetry"));
    h->addWidget(button);
}

void LeaderboardInlineError::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(leaderboard_colors::errorRed, kInlineBorder), 1));
    p.setBrush(withAlpha(leaderboard_colors::errorRed, kInlineFill));
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kInlineRadius, kInlineRadius);
}

// Shows one of four faces, tested in order: loading, error, more, end. With hasMore true and an
// error set, the retry button wins over the "more" button. The "state" property records the branch
// taken.
LeaderboardListFooter::LeaderboardListFooter(bool hasMore, bool loadingMore, std::optional<ChallengesError> moreError,
                                             std::function<void()> loadMore, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("leaderboardFooter"));
    auto* v = cardColumn(this, {0, 12, 0, 20}, 8);
    if (loadingMore) {
        auto* spinner = new platform::SvgIconView(appIconPath(QStringLiteral("refresh-cw")), leaderboard_colors::gold, 22);
        spinner->setObjectName(QStringLiteral("footerSpinner"));
        v->addWidget(spinner, 0, Qt::AlignHCenter);
        setProperty("state", QStringLiteral("loading"));
    } else if (moreError) {
        QLabel* text = plain(leaderboardFailureTexts(*moreError).explanation, 12, QColor(255, 255, 255, 140));
        text->setAlignment(Qt::AlignCenter);
        v->addWidget(text);
        // Retrying is the same action as loading more, so loadMore serves both buttons. The
        // branches exclude each other, so it is moved from at most once.
        auto* button = leaderboardButton(QStringLiteral("إعادة المحاولة"), true, std::move(loadMore));
        button->setObjectName(QStringLiteral("footerRetry"));
        v->addWidget(button, 0, Qt::AlignHCenter);
        setProperty("state", QStringLiteral("error"));
    } else if (hasMore) {
        auto* button = leaderboardButton(QStringLiteral("عرض المزيد"), true, std::move(loadMore));
        button->setObjectName(QStringLiteral("footerMore"));
        v->addWidget(button, 0, Qt::AlignHCenter);
        setProperty("state", QStringLiteral("more"));
    } else {
        QLabel* end = plain(QStringLiteral("— نهاية اللوحة —"), 12, QColor(255, 255, 255, 110));
        end->setObjectName(QStringLiteral("footerEnd"));
        end->setAlignment(Qt::AlignCenter);
        v->addWidget(end);
        setProperty("state", QStringLiteral("end"));
    }
}

LeaderboardSkeleton::LeaderboardSkeleton(int rows, QWidget* parent) : QWidget(parent), rows_(rows) {
    setObjectName(QStringLiteral("leaderboardSkeleton"));
    // A tick only asks for a repaint. The brightness comes from the elapsed time when painting, so
    // late or merged ticks do not slow the pulse.
    connect(&ticker_, &platform::Ticker::tick, this, [this] { update(); });
}

double LeaderboardSkeleton::pulse() const {
    const qint64 t = ticker_.isActive() ? ticker_.elapsed() % (2 * kPulseMs) : 0;
    const double x = double(t) / kPulseMs;
    // Eased both ways, as a pulse that breathes.
    const double linear = x <= 1 ? x : 2 - x;
    return 0.5 - 0.5 * std::cos(linear * M_PI);
}

void LeaderboardSkeleton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 16 pixels at each side until the cap is reached: a width of 400 gives bars of 368
    // from x = 16, a width of 1000 gives 720 from x = 140.
    const int w = std::min(width() - 32, kListMaxWidth);
    const double x0 = (width() - w) / 2.0;
    // The alpha runs from 10 (255 × 0.04) to 23 (255 × 0.09), rounded.
    const QColor fill(255, 255, 255, int(std::round(255 * (kBoneBase + kBoneSpan * pulse()))));
    p.setPen(QPen(QColor(255, 255, 255, 20), 1));
    p.setBrush(fill);
    for (int i = 0; i < rows_; ++i) {
        // Bars start 66 pixels apart, at 12, 78, 144 and so on.
        const QRectF r(x0, 12 + i * (kBarHeight + kGap), w, kBarHeight);
        // Stops at the first bar that starts below the widget; one that is partly visible is still
        // drawn.
        if (r.top() > height()) break;
        p.drawRoundedRect(r, kRadius, kRadius);
    }
}

// Starting here and not in the constructor means a skeleton that was never shown asks for no
// repaints.
void LeaderboardSkeleton::showEvent(QShowEvent*) { ticker_.start(); }

void LeaderboardSkeleton::hideEvent(QHideEvent*) { ticker_.stop(); }

}  // namespace app
