/*
 * Shows a deck of word-and-photo cards that the reader swipes through, with a next and a back
 * button, a tally and matching arrow keys. SwipeDeck asks the screen's builder for cards and
 * reports moves through callbacks; these change index_, armed_ and recorded_, and refreshChrome
 * then carries that state to the buttons and the tally. The verses arrive later: loadAyahs fills
 * verses_ from inside a coroutine and has the top card built again. A move to the next card is
 * recorded at once and, for a signed-in reader, may save the root at level 1. Both coroutines can
 * outlive the screen, so they test a weak pointer to alive_ before touching members after a wait.
 */
#include "app/presentation/word_image/word_image_detail.screen.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/shared/journey/single_action_button.widget.h"
#include "app/presentation/shared/journey/journey_tutorial.h"
#include "app/presentation/shared/journey/swipe_deck.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/word_image/widgets/word_image_photo.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace app {

namespace {

// The page
const QColor kDarkBar(0x19, 0x17, 0x34);
const QColor kDarkPage(0x0C, 0x0B, 0x1A);
constexpr int kDeckSide = 20, kDeckVertical = 8;
// The tally stands under the action bar: kBarToTally is the space between the two, kTallyBottom
// the space below the tally.
constexpr int kBarToTally = 6, kTallyBottom = 10;
// The action bar
constexpr double kPillRadius = 32;
const QMargins kPillPadding{12, 8, 12, 8};
constexpr double kPillBlur = 5, kPillShadow = 20;
// The back-swipe hint
constexpr int kHintSide = 20, kHintGap = 8;
constexpr double kHintRadius = 14;
const QColor kHintDark(0x20, 0x1D, 0x3A);
constexpr int kHintIcon = 18;
// The plate
constexpr double kPlateRadius = 14, kPlateVeil = 88, kPlateInset = 16, kPlateGap = 10;
// The same colour is spelled out again as #2F4857 in the style sheet of the plate's word, so the
// two have to change together.
const QColor kPlateInk(0x2F, 0x48, 0x57);
// The body
constexpr double kBodyFadeFrom = 0.86;
constexpr int kButtonHeight = 40;
// The edge hints
constexpr double kEdgeReach = 14, kEdgeArrow = 11, kEdgeText = 9.5;

const QString kTitle = QStringLiteral("كلمة و صورة");

// The shared pointer keeps the service alive while onAction waits for a save; it is null when none
// is registered, which the caller checks.
std::shared_ptr<LearningService> learningService() {
    return platform::tryFindShared<LearningService>();
}

// With no AuthService registered the reader counts as signed out.
bool signedIn() {
    auto* auth = platform::tryFind<AuthService>();
    return auth && auth->isLoggedIn.peek();
}

// The photo with a white veil across its top and the word and root on it.
class Plate final : public QWidget {
public:
    Plate(RootPhoto photo, QWidget* parent) : QWidget(parent), photo_(std::move(photo)) {
        auto* row = cardRow(this, {int(kPlateInset), int(kPlateInset), int(kPlateInset), 0}, int(kPlateGap));
        // Absolute: a label of Arabic text mirrors a plain right alignment to the left.
        QLabel* word = textLabel(photo_.word, appTextTheme().titleLarge, TextTone::onSurface, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, false);
        word->setObjectName(QStringLiteral("wordImage.plate.word"));
        // Set on the label itself so that it wins over the light theme's sheet, which the card
        // puts on all its descendants.
        word->setStyleSheet(QStringLiteral("color: #2F4857;"));
        // The word gives up its own width hint and takes what the row has left, so a long word is
        // cut short rather than pushing the root out of the plate.
        word->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(word, 1);
        RootNameWidget::Options o;
        o.text = photo_.root;
        o.style = appTextTheme().titleMedium.withWeight(400);
        o.textAlign = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        o.spacedLetters = true;
        o.color = [](const ThemeData&) { return withAlpha(kPlateInk, 0.55); };
        auto* root = new RootNameWidget(o, this);
        root->setObjectName(QStringLiteral("wordImage.plate.root"));
        row->addWidget(root, 0);
        row->addStretch(0);
        // Holds the row at its natural height at the top, over the veil. Without it the row would
        // fill the plate and the vertically centred labels would drop to the middle of the photo.
        row->setAlignment(Qt::AlignTop);
    }

protected:
    // The order matters: the rounded clip comes first so that photo and veil both get the round
    // corners, and the veil goes over the photo. The veil falls from 80% white (alpha 204) at the
    // top to nothing at kPlateVeil, and the labels, being child widgets, are painted after it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kPlateRadius, kPlateRadius);
        p.setClipPath(shape);
        paintWordImagePhoto(p, QRectF(rect()), photo_.photo, true);
        QLinearGradient veil(0, 0, 0, kPlateVeil);
        veil.setColorAt(0, QColor(255, 255, 255, int(255 * 0.8)));
        veil.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(0, 0, width(), kPlateVeil), veil);
    }

private:
    RootPhoto photo_;
};

// The body's lower end fades into the card in the narrow layout.
class Fade final : public QWidget {
public:
    // The fade lies over the end of the scrolling body; letting the mouse through keeps that part
    // of the text usable.
    explicit Fade(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    // The gradient ends in the surface of the theme in force at this widget, which is the card's
    // light one, so the text seems to sink into the card.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor surface = AppTheme::of(this).colorScheme.surface;
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, withAlpha(surface, 0));
        g.setColorAt(1, surface);
        p.fillRect(rect(), g);
    }
};

// "التالي" along the card's right edge, reading from bottom to top.
class EdgeHints final : public QWidget {
public:
    explicit EdgeHints(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = withAlpha(WordImageDetailScreen::kNextColor, 0.5);
        QFont f = appTextTheme().labelSmall.withSize(kEdgeText).withWeight(800).font();
        // A pixel size is a whole number and replaces the 9.5 asked for above, so the run is
        // measured and drawn at 10 pixels.
        f.setPixelSize(10);
        const QString label = QStringLiteral("التالي");
        const double textW = QFontMetricsF(f).horizontalAdvance(label);
        const double total = kEdgeArrow + 4 + textW;
        // The strip reaches kEdgeReach either side of the card's edge; the run stands in its inner
        // half, in the card's margin, since the card is clipped wherever it fills the deck.
        const double line = QFontMetricsF(f).height();
        // After the turn, x runs up the screen and y to the right. The origin is put half the run
        // below the middle, so the run ends up centred: with a text 30 wide the total is 11 + 4 +
        // 30 = 45, the origin lies 22.5 below the middle, the text takes 0 to 30 and the arrow 34
        // to 45, above it.
        p.translate(kEdgeReach / 2, height() / 2.0 + total / 2);
        p.rotate(-90);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("arrow-right")), ink, QRectF(total - kEdgeArrow, -kEdgeArrow / 2, kEdgeArrow, kEdgeArrow));
        p.setFont(f);
        p.setPen(ink);
        drawPageText(p, QRectF(0, -line / 2, textW, line), Qt::AlignCenter, label, layoutDirection());
    }
};

// The bubble that points to the back button.
class BackHint final : public QWidget {
public:
    explicit BackHint(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("wordImage.backHint"));
    }
    // How far the hint is open, from 0 (hidden) to 1. The screen's tween writes it, and the
    // screen's relayout also reads it to decide how much height the hint takes from the deck.
    double t = 0;
    // The bubble's 50 pixels plus kHintGap below it.
    int fullHeight() const { return 58; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (t <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(t);
        const ThemeData& theme = AppTheme::of(this);
        const bool dark = theme.isDark();
        // The bubble rises into place as it fades in: at t = 0.5 it stands 0.5 × 0.4 × 58 = 11.6
        // pixels below its final position.
        const double slide = (1 - t) * 0.4 * fullHeight();
        const QRectF bubble = QRectF(kHintSide, slide, width() - 2 * kHintSide, fullHeight() - kHintGap);
        QPainterPath shape;
        shape.addRoundedRect(bubble, kHintRadius, kHintRadius);
        p.fillPath(shape.translated(0, 4), QColor(0, 0, 0, int(255 * 0.12 / 3)));
        p.fillPath(shape, dark ? kHintDark : theme.colorScheme.surface);
        p.setPen(QPen(withAlpha(WordImageDetailScreen::kBackColor, 0.35), 1));
        p.drawPath(shape);
        QFont f = appTextTheme().labelMedium.withWeight(600).font();
        f.setPixelSize(int(appTextTheme().labelMedium.size));
        const QString text = WordImageDetailScreen::kBackHint;
        // The 60 held back cover the icon (18), the gap (8) and 17 on either side. A text wider
        // than that wraps inside the capped width instead of running over the bubble's edge.
        const double textW = std::min(bubble.width() - 60, QFontMetricsF(f).horizontalAdvance(text));
        const double rowW = kHintIcon + 8 + textW;
        // Icon and text are centred as one row and laid out from its right end, icon first,
        // because the text reads right to left.
        const double right = bubble.center().x() + rowW / 2;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("undo-2")), WordImageDetailScreen::kBackColor,
                                 QRectF(right - kHintIcon, bubble.center().y() - kHintIcon / 2, kHintIcon, kHintIcon));
        p.setFont(f);
        p.setPen(dark ? Qt::white : theme.colorScheme.onSurface);
        QTextOption o(Qt::AlignCenter);
        o.setTextDirection(Qt::RightToLeft);
        o.setWrapMode(QTextOption::WordWrap);
        drawPageText(p, QRectF(right - kHintIcon - 8 - textW, bubble.top(), textW, bubble.height()), text, o, layoutDirection());
    }
};

}  // namespace

// --- the card ----------------------------------------------------------------------------------

WordImageDeckCard::WordImageDeckCard(RootPhoto photo, std::optional<QuranAyah> ayah, QWidget* parent)
    : QWidget(parent), photo_(std::move(photo)), ayah_(std::move(ayah)) {
    setObjectName(QStringLiteral("wordImageDeckCard"));
    setLayoutDirection(Qt::RightToLeft);
    AppTheme::setLocalTheme(this, AppTheme::light());
    // The painted parts read the local theme; the labels and buttons take their tones from a
    // style sheet, so the light theme's own sheet keeps their text readable on the light card.
    setStyleSheet(AppTheme::light().styleSheet());
    // The visible card is this child rather than the whole widget: relayout may make it narrower
    // than the widget, and paintEvent draws the surface and border around its geometry.
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("wordImage.frame"));
    plate_ = new Plate(photo_, frame_);
    plate_->setObjectName(QStringLiteral("wordImage.plate"));

    // The body: meaning, verse, and the way to the root's page.
    auto* scroll = plainScrollArea(frame_);
    scroll->setObjectName(QStringLiteral("wordImage.body"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // In the card from the start, so that what colours itself while being built (the verse's
    // spans) reads the card's light theme rather than the app's.
    scroll->setWidget(content);
    // The card paints its own light surface: the body is see-through, whatever the app's theme.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = cardColumn(content, {0, 0, 0, 0}, 0);
    const TextStyle labelStyle = appTextTheme().bodyMedium.withWeight(700);
    // With no description the heading is left out too, so the body starts with the verse.
    if (!photo_.description.isEmpty()) {
        QLabel* label = textLabel(QStringLiteral("المعنى"), labelStyle, TextTone::primary, Qt::AlignLeading);
        column->addWidget(label);
        column->addSpacing(6);
        QLabel* meaning = textLabel(photo_.description, appTextTheme().bodyMedium.withHeight(1.75), TextTone::onSurfaceVariant, Qt::AlignLeading);
        meaning->setObjectName(QStringLiteral("wordImage.meaning"));
        meaning->setTextFormat(Qt::PlainText);  // service texts never run as markup
        column->addWidget(meaning);
        column->addSpacing(14);
    }
    // Without a verse the heading and the ayah card are both left out.
    if (ayah_) {
        QLabel* label = textLabel(QStringLiteral("الشاهد القرآني"), labelStyle, TextTone::primary, Qt::AlignLeading);
        column->addWidget(label);
        column->addSpacing(6);
        AyahCardSettings s;
        s.ayah = *ayah_;
        s.sourceTag = QStringLiteral("word-image");
        s.fontSize = 16;
        s.textAlign = Qt::AlignLeading;
        s.backgroundColor = AppTheme::light().scaffoldBackground;
        auto* card = new AyahCard(s, content);
        card->setObjectName(QStringLiteral("wordImage.ayah"));
        column->addWidget(card);
    }
    // Takes up the spare height, so that a short body stays at the top.
    column->addStretch(1);
    body_ = scroll;
    auto* more = new QPushButton(QStringLiteral("تفاصيل أكثر"), frame_);
    more->setObjectName(QStringLiteral("wordImage.more"));
    more->setProperty("variant", "outlined");
    more->setFixedHeight(kButtonHeight);
    more->setCursor(Qt::PointingHandCursor);
    // The root is copied into the handler. A blank root leaves the button visible but without
    // effect.
    connect(more, &QPushButton::clicked, this, [root = photo_.root] {
        if (!root.trimmed().isEmpty()) openRootDetails(root.trimmed(), WordCategory::root);
    });
    more->setProperty("moreButton", true);
    auto* fade = new Fade(frame_);
    fade->setObjectName(QStringLiteral("wordImage.fade"));
    auto* hints = new EdgeHints(this);
    hints->setObjectName(QStringLiteral("wordImage.edgeHints"));
    // Stays hidden until setDragOffset finds the card armed.
    badge_ = new GestureHintBadge(WordImageDetailScreen::kNextColor, QStringLiteral("التالي"), QStringLiteral("arrow-right"), this);
    badge_->hide();
}

// Called for the top card with each offset the deck reports. The badge is raised above the frame
// and the edge hints whenever it shows, and the repaint lets paintEvent switch the border to its
// armed look.
void WordImageDeckCard::setDragOffset(QPointF offset) {
    offset_ = offset;
    badge_->setVisible(isArmed());
    if (badge_->isVisible()) badge_->raise();
    update();
}

// Armed means dragged to the right by at least kArmDistance and at least as far sideways as up or
// down. With d for that distance, an offset of (d, d) is armed, while (d, d + 1) is too steep and
// (-d, 0) goes the wrong way.
bool WordImageDeckCard::isArmed() const { return std::abs(offset_.x()) >= std::abs(offset_.y()) && offset_.x() >= kArmDistance; }

// Judged by the card's own width, not the window's, so the deck's margins and the screen's column
// cap count.
bool WordImageDeckCard::isSideBySide() const { return width() >= kSideBySideFrom; }

void WordImageDeckCard::resizeEvent(QResizeEvent*) { relayout(); }

// Places the children by hand, since the frame has no layout of its own. In the narrow form plate,
// body and button are stacked and the frame is capped at kMaxWidth and centred; in the wide form
// the plate stands beside a column of body and button. The edge hints and the badge follow the
// frame, so they come last.
void WordImageDeckCard::relayout() {
    const bool side = isSideBySide();
    const double w = side ? width() : std::min(kMaxWidth, double(width()));
    const QRectF frame((width() - w) / 2, 0, w, height());
    frame_->setGeometry(frame.toRect());
    const QRectF inner = QRectF(0, 0, w, height()).adjusted(16, 16, -16, -16);
    auto* more = frame_->findChild<QPushButton*>(QStringLiteral("wordImage.more"));
    auto* fade = frame_->findChild<QWidget*>(QStringLiteral("wordImage.fade"));
    auto* scroll = qobject_cast<QScrollArea*>(body_);
    if (!side) {
        plate_->setGeometry(QRectF(inner.left(), inner.top(), inner.width(), kPlateHeight).toRect());
        const double bodyTop = inner.top() + kPlateHeight + kPlateGap;
        const double bodyBottom = inner.bottom() - kButtonHeight - 10;
        // On a card too short for plate and button the body shrinks to nothing instead of getting
        // a negative height.
        body_->setGeometry(QRectF(inner.left(), bodyTop, inner.width(), std::max(0.0, bodyBottom - bodyTop)).toRect());
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The fade covers the last 14% of the body: a body 200 tall starts to fade at 172, over 28
        // pixels.
        const double fadeTop = bodyTop + (bodyBottom - bodyTop) * kBodyFadeFrom;
        fade->setGeometry(QRectF(inner.left(), fadeTop, inner.width(), bodyBottom - fadeTop).toRect());
        fade->show();
        more->setGeometry(QRectF(inner.left(), inner.bottom() - kButtonHeight, inner.width(), kButtonHeight).toRect());
    } else {
        // Five parts for the plate, a gap of 20, six parts for the body.
        const double unit = (inner.width() - 20) / 11;
        // An inner width of 680 gives units of (680 - 20) / 11 = 60, so the plate is 300 wide, the
        // body 360, and 20 remain between them. The plate's height follows at 300 / 1.4, about
        // 214, unless the card is lower than that.
        const double plateW = unit * 5, bodyW = unit * 6;
        const double plateH = std::min(inner.height(), plateW / 1.4);
        // The card sets a right-to-left direction on itself, so the plate goes to the right and
        // the body to the left.
        const double plateX = isRightToLeft() ? inner.right() - plateW : inner.left();
        plate_->setGeometry(QRectF(plateX, inner.top() + (inner.height() - plateH) / 2, plateW, plateH).toRect());
        const double bodyX = isRightToLeft() ? inner.left() : inner.right() - bodyW;
        body_->setGeometry(QRectF(bodyX, inner.top(), bodyW, inner.height() - kButtonHeight - 10).toRect());
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        fade->hide();
        more->setGeometry(QRectF(bodyX, inner.bottom() - kButtonHeight, bodyW, kButtonHeight).toRect());
    }
    if (auto* hints = findChild<QWidget*>(QStringLiteral("wordImage.edgeHints"))) {
        // The strip straddles the frame's right edge: for a frame from 0 to 360 it runs from 346
        // to 374. EdgeHints centres its text a quarter of the way in, at 353, so that offset and
        // this geometry belong together.
        hints->setGeometry(QRectF(frame.right() - kEdgeReach * 2, 0, kEdgeReach * 2, height()).toRect().translated(int(kEdgeReach), 0));
        hints->raise();
    }
    const QSize b = badge_->sizeHint();
    badge_->setGeometry(int(frame.center().x() - b.width() / 2.0), 12, b.width(), b.height());
}

void WordImageDeckCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::of(this);
    // Half of the 1.5 armed pen, so the stroke stays inside the frame at its thickest.
    const QRectF frame = QRectF(frame_->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(frame, kRadius, kRadius);
    p.fillPath(shape, theme.colorScheme.surface);
    const bool armed = isArmed();
    p.setPen(QPen(armed ? WordImageDetailScreen::kNextColor : theme.colorScheme.outline, armed ? 1.5 : 1));
    p.drawPath(shape);
}

// --- the screen --------------------------------------------------------------------------------

WordImageDetailScreen::WordImageDetailScreen(QList<RootPhoto> photos, int initialIndex, QWidget* parent)
    : QWidget(parent), photos_(std::move(photos)) {
    setObjectName(QStringLiteral("wordImageDeck"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // The empty case is split off because clamping to an upper bound of -1 would be invalid.
    index_ = photos_.isEmpty() ? 0 : std::clamp(initialIndex, 0, int(photos_.size()) - 1);
    bar_ = new SimpleAppBar(kTitle, {}, this);
    // An empty list leaves just the app bar. The deck, its controller and the buttons are not
    // created, which is why refreshChrome, relayout, goNext and goBack check before using them.
    if (photos_.isEmpty()) return;

    controller_ = new SwipeDeckController(this);
    SwipeDeck::Callbacks callbacks;
    callbacks.onAction = [this](int i, SwipeDeckAction a) { onAction(i, a); };
    callbacks.onCompleted = [this] { onCompleted(); };
    callbacks.onIndexChanged = [this](int i) {
        index_ = i;
        refreshChrome();
    };
    callbacks.onBackSwipeAttempt = [this] { onBackSwipeAttempt(); };
    callbacks.onDragOffset = [this](QPointF offset) {
        // The top card changes as the deck moves on, so it is looked up at each report rather than
        // remembered.
        if (auto* card = qobject_cast<WordImageDeckCard*>(deck_ ? deck_->topCard() : nullptr)) card->setDragOffset(offset);
    };
    callbacks.onArmedChanged = [this](std::optional<SwipeDeckAction> armed) {
        armed_ = armed;
        refreshChrome();
    };
    deck_ = new SwipeDeck(
        int(photos_.size()),
        [this](int i) -> QWidget* {
            // verses_ is read at the moment a card is built, so a card made before loadAyahs has
            // its answers comes without a verse.
            const RootPhoto& photo = photos_.at(i);
            std::optional<QuranAyah> ayah;
            if (auto it = verses_.constFind(int(photo.ayah)); it != verses_.cend()) ayah = *it;
            return new WordImageDeckCard(photo, ayah);
        },
        callbacks, index_, false, controller_, QMargins(kDeckSide, kDeckVertical, kDeckSide, kDeckVertical), this);
    deck_->setObjectName(QStringLiteral("wordImage.deck"));

    hint_ = new BackHint(this);
    auto* row = new QWidget;
    auto* h = cardRow(row, {0, 0, 0, 0}, 24);
    next_ = new SingleActionButton(QStringLiteral("arrow-right"), QStringLiteral("التالي"), kNextColor, [this] { goNext(); }, false,
                                   QStringLiteral("→"));
    next_->setObjectName(QStringLiteral("wordImage.next"));
    // Built without a tap handler; refreshChrome gives it one once there is a card to go back to.
    back_ = new SingleActionButton(QStringLiteral("undo-2"), QStringLiteral("تراجع"), kBackColor, {}, false, QStringLiteral("←"));
    back_->setObjectName(QStringLiteral("wordImage.back"));
    h->addWidget(next_);
    h->addWidget(back_);
    GlassPill::Style style;
    style.radius = kPillRadius;
    style.padding = kPillPadding;
    style.blurSigma = kPillBlur;
    style.shadowBlur = kPillShadow;
    actions_ = new GlassPill(row, style, this);
    actions_->setObjectName(QStringLiteral("wordImage.actions"));
    tally_ = textLabel(QString(), appTextTheme().labelSmall, TextTone::onSurface, Qt::AlignCenter, false);
    tally_->setParent(this);
    tally_->setObjectName(QStringLiteral("wordImage.tally"));

    // Right goes on and Left goes back, as the arrows on the two buttons say, even though the page
    // is laid out right to left.
    keys_.onRight = [this] { goNext(); };
    keys_.onLeft = [this] { goBack(); };
    keys_.backspaceAsLeft = true;

    // The tally's colour is worked out from the theme and stored in its palette, so a theme change
    // has to go through refreshChrome as well as a repaint.
    onThemeChanged(this, [this] {
        refreshChrome();
        update();
    });
    refreshChrome();
    // Last, because the coroutine starts running right here and goes on to its first wait before
    // the constructor returns; it relies on the deck being in place.
    loadAyahs();
}

// The coroutines hold weak pointers to alive_, which expire when the member goes. A pending hint
// timer is cancelled, as its callback works on this screen.
WordImageDetailScreen::~WordImageDetailScreen() {
    *alive_ = false;
    if (hintTimer_) platform::Clock::current().cancel(hintTimer_);
}

// Going back takes an entry out of recorded_, so this count can fall as well as rise.
int WordImageDetailScreen::readCount() const {
    return int(std::count_if(recorded_.cbegin(), recorded_.cend(), [](SwipeDeckAction a) { return a == SwipeDeckAction::next; }));
}

// index_ counts from 0 and the text from 1: index 2 in a deck of 10 with two cards read says card
// 3 of 10, read 2.
QString WordImageDetailScreen::tallyText() const {
    return QStringLiteral("البطاقة ") + QString::number(index_ + 1) + QStringLiteral(" من ") + QString::number(photos_.size()) +
           QStringLiteral(" · قرأت ") + QString::number(readCount());
}

void WordImageDetailScreen::goNext() {
    if (controller_) controller_->next();
}

// The check is needed for the keys: on the first card the back button has no handler, but Left
// still arrives here.
void WordImageDetailScreen::goBack() {
    if (controller_ && deck_ && deck_->canGoBack()) controller_->back();
}

// Brings the buttons and the tally in line with index_, armed_ and recorded_; whatever changes one
// of these calls it afterwards. It ends in a relayout because a new text can change the tally's
// size.
void WordImageDetailScreen::refreshChrome() {
    if (!deck_) return;
    next_->setArmed(armed_ == SwipeDeckAction::next);
    back_->setOnTap(index_ >= 1 ? std::function<void()>([this] { goBack(); }) : std::function<void()>());
    tally_->setText(tallyText());
    QColor ink = AppTheme::of(this).colorScheme.onSurface;
    ink.setAlphaF(0.7);
    QPalette pal = tally_->palette();
    pal.setColor(QPalette::WindowText, ink);
    tally_->setPalette(pal);
    relayout();
}

// Looks up the verse of every photo that has one and stores the results in verses_. The surah list
// is awaited first, since the verses take their surah names from it; then all ids are asked for
// together. Any failure of the list leaves the deck without verses, while a failed id costs just
// its own verse.
QCoro::Task<> WordImageDetailScreen::loadAyahs() {
    std::weak_ptr<bool> alive = alive_;
    QList<int> ids;
    for (const RootPhoto& p : photos_)
        if (p.ayah > 0 && !ids.contains(int(p.ayah))) ids << int(p.ayah);
    // Held as a shared pointer so that the service lasts through the waits below.
    auto quran = platform::tryFindShared<QuranService>();
    if (ids.isEmpty() || !quran) co_return;
    QList<QuranSurah> surahs;
    try {
        auto listing = quran->surahs();
        // The screen may close during this wait or the next one, so up to the alive check the code
        // works on locals alone.
        platform::RxList<QuranSurah>* list = co_await std::move(listing);
        if (list) surahs = list->peek();
        // Every id at once; the answers are gathered as they come.
        auto pending = std::make_shared<int>(int(ids.size()));
        // Shared between this coroutine and the fetches, so that the counter, the answers and the
        // timer last as long as the slowest of them.
        auto answers = std::make_shared<QHash<int, QList<QuranAyah>>>();
        auto done = std::make_shared<QTimer>();
        done->setSingleShot(true);
        for (int id : ids) {
            // Everything is passed as a parameter and nothing captured: parameters are copied into
            // the coroutine's own frame, while captures would die with this temporary lambda at
            // the first wait.
            [](std::shared_ptr<QuranService> q, int id, std::shared_ptr<int> n, std::shared_ptr<QHash<int, QList<QuranAyah>>> out,
               std::shared_ptr<QTimer> wake) -> QCoro::Task<> {
                try {
                    auto query = q->getAyahsById(id);
                    QList<QuranAyah> rows = co_await std::move(query);
                    out->insert(id, rows);
                } catch (...) {
                }
                // Reached after a failure too, because the catch swallows it; otherwise one failed
                // id would leave loadAyahs waiting for good. With three ids the counter goes 3, 2,
                // 1, 0, and the last to finish starts the timer.
                if (--*n == 0) wake->start(0);
            }(quran, id, pending, answers, done);
        }
        // Skipped when every fetch has already finished. Otherwise the timer has not been started
        // yet, and it fires from the event loop, so the wake-up cannot come before the wait.
        if (*pending > 0) co_await qCoro(done.get(), &QTimer::timeout);
        if (alive.expired()) co_return;
        for (auto it = answers->cbegin(); it != answers->cend(); ++it) {
            if (it->isEmpty()) continue;
            QuranAyah ayah = it->first();
            // Surah numbers start at 1 and the list at 0, so surah 2 takes its name from position
            // 1. A number outside the list leaves the ayah as it came.
            if (ayah.surah >= 1 && ayah.surah <= surahs.size()) ayah = ayah.copyWith(std::nullopt, surahs.at(ayah.surah - 1).name);
            verses_.insert(ayah.id, ayah);
        }
    } catch (...) {
        co_return;  // no verses: the deck works on without them
    }
    if (alive.expired() || !deck_) co_return;
    // The card on top was built while verses_ was still empty; built again, it finds its verse.
    deck_->rebuildTopCard();
    update();
}

// Keeps the tally's record and saves progress. The record and the tally change first, before any
// wait, so the screen answers the swipe at once whether or not a save follows.
QCoro::Task<> WordImageDetailScreen::onAction(int index, SwipeDeckAction action) {
    std::weak_ptr<bool> alive = alive_;
    if (action == SwipeDeckAction::back) {
        recorded_.remove(index);
        refreshChrome();
        co_return;
    }
    // Read before the insert below overwrites it; afterwards the comparison with the new action
    // would always match.
    const std::optional<SwipeDeckAction> before =
        recorded_.contains(index) ? std::optional<SwipeDeckAction>(recorded_.value(index)) : std::nullopt;
    recorded_.insert(index, action);
    refreshChrome();
    // A card already recorded as next is not handled twice, and an index outside the list has no
    // photo to take a root from.
    if (before == action || index < 0 || index >= photos_.size() || action != SwipeDeckAction::next) co_return;
    const QString root = photos_.at(index).root.trimmed();
    auto service = learningService();
    // A signed-out reader's cards still count in the tally; they are just not saved.
    if (root.isEmpty() || !signedIn() || !service) co_return;
    // Level 1 only for a root not already read, learned or familiar: no write lowers a level.
    if (saved_.contains(root)) co_return;
    // A held level of 0, or none at all, goes on to the write; 0.5, 1 or 2 ends here.
    if (std::optional<ProgressLevel> held = progressForRoot(root, service->progress.peek()); held && held->level) {
        const double level = *held->level;
        if (level == 0.5 || level >= 1) co_return;
    }
    // Marked before the request goes out, so that another card with the same root does not send a
    // second one while this is pending. A failure takes the mark off again, which lets a later
    // swipe retry.
    saved_.insert(root);
    auto saving = service->saveLearningLevelsBulk({root}, 1);
    Result<void> result = co_await std::move(saving);
    if (!result) {
        // The failure is said even when the deck has closed; only a live deck forgets the root.
        if (!alive.expired()) saved_.remove(root);
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
    }
}

void WordImageDetailScreen::onCompleted() {
    // Without a Nav the deck stays open and the message still shows.
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    GetSnackbars::successSnackbar(kDone);
}

// Opens the hint that points to the back button and closes it after kBackHintMs. A new attempt
// cancels the running countdown, so the hint stays for the full time after the latest one.
void WordImageDetailScreen::onBackSwipeAttempt() {
    auto& clock = platform::Clock::current();
    if (hintTimer_) clock.cancel(hintTimer_);
    auto show = [this](bool on) {
        hintShown_ = on;
        // One runner, made on first use and found again by its name, serves both opening and
        // closing.
        auto* runner = findChild<platform::TweenRunner*>(QStringLiteral("wordImage.hintRunner"));
        if (!runner) {
            runner = new platform::TweenRunner(this);
            runner->setObjectName(QStringLiteral("wordImage.hintRunner"));
        }
        auto* hint = static_cast<BackHint*>(hint_);
        // Starts from the present t rather than from 0 or 1, so a change of direction halfway does
        // not jump: a hint closing at 0.6 opens again from 0.6. With reduced motion the duration
        // is 0.
        platform::Tween t{hint->t, on ? 1.0 : 0.0, AppTheme::instance().reduceMotion.peek() ? 0 : kHintAnimationMs,
                          platform::Curves::easeOut};
        runner->run(t, [this, hint](double v) {
            hint->t = v;
            // The open part of the hint takes its height from the deck, so each step moves the
            // deck's lower edge as well.
            relayout();
            hint->update();
        });
    };
    show(true);
    hintTimer_ = clock.singleShot(kBackHintMs, this, [this, show] {
        // 0 stands for no pending timer, which the destructor and the next attempt check before
        // cancelling.
        hintTimer_ = 0;
        show(false);
    });
}

// Stacks from the bottom up: tally, action pill, hint, and the deck gets what is left below the
// app bar. With the column ending at 800, a tally 16 high and a pill 60 high, the tally starts at
// 774 and the pill at 708; the deck ends there, or at 650 with the hint fully open.
void WordImageDetailScreen::relayout() {
    const QMarginsF safe = WindowInsets::viewPadding().peek();
    const int barH = bar_->sizeHint().height();
    bar_->setGeometry(0, int(safe.top()), width(), barH);
    if (!deck_) return;
    const QRectF body = QRectF(rect()).adjusted(safe.left(), safe.top() + barH, -safe.right(), -safe.bottom());
    const double cap = body.width() >= kExpandedFrom ? kExpandedCap : kCompactCap;
    const double w = std::min(cap, body.width());
    const QRectF column(body.left() + (body.width() - w) / 2, body.top(), w, body.height());
    const int tallyH = tally_->sizeHint().height();
    const QSize pill = actions_->sizeHint();
    auto* hint = static_cast<BackHint*>(hint_);
    const int hintH = int(hint->fullHeight() * hint->t);
    double y = column.bottom() - kTallyBottom - tallyH;
    tally_->setGeometry(QRectF(column.left(), y, column.width(), tallyH).toRect());
    y -= kBarToTally + pill.height();
    actions_->setGeometry(QRectF(column.center().x() - pill.width() / 2.0, y, pill.width(), pill.height()).toRect());
    y -= hintH;
    // The widget keeps its full height while just hintH is reserved for it. At t = 0.5 that is 29
    // of 58 pixels, and the rest lies behind the pill, which was created later and so stands above
    // it.
    hint->setGeometry(QRectF(column.left(), y, column.width(), hint->fullHeight()).toRect());
    hint->setVisible(hintH > 0);
    deck_->setGeometry(QRectF(column.left(), column.top(), column.width(), std::max(0.0, y - column.top())).toRect());
}

void WordImageDetailScreen::resizeEvent(QResizeEvent*) { relayout(); }

void WordImageDetailScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeData& theme = AppTheme::of(this);
    if (!theme.isDark()) {
        p.fillRect(rect(), theme.scaffoldBackground);
        return;
    }
    p.fillRect(rect(), kDarkPage);
    const QRect bar = bar_->geometry();
    // Starts at the window's top edge, so the safe inset above the bar is coloured too. QRect's
    // bottom is the last row inside it, hence the + 1 here and below.
    p.fillRect(QRect(0, 0, width(), bar.bottom() + 1), kDarkBar);
    QLinearGradient g(0, bar.bottom(), 0, height());
    g.setColorAt(0, kDarkBar);
    g.setColorAt(1, kDarkPage);
    p.fillRect(QRect(0, bar.bottom() + 1, width(), height() - bar.bottom() - 1), g);
}

// Focus is taken one turn of the event loop later, once the showing is done, and not if the screen
// was hidden meanwhile. Without focus the arrow keys would not reach keyPressEvent.
void WordImageDetailScreen::showEvent(QShowEvent*) {
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) setFocus(Qt::OtherFocusReason);
    });
}

void WordImageDetailScreen::keyPressEvent(QKeyEvent* e) {
    if (keys_.handle(e)) return;
    QWidget::keyPressEvent(e);
}

bool WordImageDetailScreen::event(QEvent* e) {
    // Accepting the override tells Qt to deliver the key as an ordinary press, so that a shortcut
    // on the same key does not take it from the deck.
    if (e->type() == QEvent::ShortcutOverride && keys_.takes(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

platform::Page wordImageDetailPage(QList<RootPhoto> photos, int initialIndex) {
    platform::Page page;
    page.name = QStringLiteral("/word-image/deck");
    // The closure owns the photos, so the page can be opened after the caller's list is gone. The
    // index is passed on as it is, since the screen's constructor clamps it.
    page.screen = [photos = std::move(photos), initialIndex] { return new WordImageDetailScreen(photos, initialIndex); };
    return page;
}

}  // namespace app
