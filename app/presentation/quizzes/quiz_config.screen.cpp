/*
 * Builds the quiz configuration screen: a header band, a scrolling column of setting cards and
 * rules, and a start button that stays below it. The segmented controls write the learner's
 * choices into optional members, where an empty value means random, unlimited or untimed.
 * settings() gathers those members, and start() hands them to the quiz route as its argument. The
 * topic takes a longer path, since its second segment opens a picker sheet and the control is
 * redrawn from the stored topic once the sheet closes.
 */
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/quizzes/quiz_config.screen.h"
#include "app/presentation/quizzes/quizzes.open.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/quizzes/controllers/quizzes.controller.h"
#include "app/presentation/shared/questions/quiz.style.h"
#include "app/presentation/quizzes/widgets/quiz_topic_picker.h"
#include "platform/navigation/nav.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The header band
constexpr int kHeadingSize = 28;
// Applies to the line under the heading; the heading itself is fully opaque.
constexpr double kLineOpacity = 0.65;
constexpr int kGlyphTile = 46;
constexpr int kGlyphTileRadius = 14;
constexpr int kGlyphSize = 24;
// The middle
constexpr int kMaxWidth = 600;
// Used on all four sides of the scrolling column, inside the width limit, so at the full 600 the
// cards are 600 - 2 * 16 = 568 wide.
constexpr int kMiddleMargin = 16;
constexpr int kCardGap = 14;
constexpr int kQuizConfigCardRadius = 18;
constexpr int kCardPadding = 16;
constexpr int kCardGlyph = 20;
// The glyph inside is this size less 8 on each side: 36 - 16 = 20.
constexpr int kRuleGlyphBox = 36;
// The button
constexpr int kButtonMargin = 16;

// Shared by the first build of the topic control and by refreshTopic(), so the segment returns to
// the same words when a topic is cleared.
const QString kChoose = QStringLiteral("اختر موضوعاً");

// A rounded card on the surface colour with a hairline border.
class Card : public RoleSurface {
public:
    // The fill and border are passed as functions of the theme, not as fixed colours, so the card
    // does not store a colour from the theme it was created under.
    explicit Card(QWidget* parent = nullptr)
        : RoleSurface({.radius = kQuizConfigCardRadius,
                       .fill = &RoleSurface::surface,
                       .border = [](const ThemeData& t) { return withAlpha(t.colorScheme.outlineVariant, 0.4); }},
                      parent) {}
};

// The translucent square with the sliders glyph at the end of the heading.
class GlyphTile : public QWidget {
public:
    explicit GlyphTile(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(kGlyphTile, kGlyphTile); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(255, 255, 255, 30));
        // The half-pixel inset centres the 1-wide pen inside the widget, from 0.5 to 45.5 on a 46
        // tile; on the bare rectangle half of the line would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGlyphTileRadius, kGlyphTileRadius);
        // Centres the glyph: (46 - 24) / 2 = 11 on both axes. Dividing by 2.0 keeps a half pixel
        // should the sizes ever differ by an odd number.
        const double o = (kGlyphTile - kGlyphSize) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("sliders-horizontal")), Qt::white,
                                 QRectF(o, o, kGlyphSize, kGlyphSize));
    }
};

// For text on the header band, which is white whatever the theme. The font is taken once, at
// creation, and long text wraps instead of widening the band.
QLabel* whiteLabel(const QString& text, int size, int weight, double opacity, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(AppTheme::of(nullptr).textTheme.bodyMedium.withSize(size).withWeight(weight).font());
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(withAlpha(Qt::white, opacity))));
    return l;
}

// The theme parameter is ignored on purpose of the signature: the accent is the same colour in
// every theme.
AppIcon* accentIcon(const QString& name, int size) {
    return new AppIcon(name, size, [](const ThemeData&) { return argb(kQuizAccent); });
}

// A settings card: its glyph and title, then the control.
QWidget* sectionCard(const QString& title, const QString& glyph, QWidget* control) {
    // Created without a parent; the layout the caller adds the card to gives it one, and with it
    // an owner.
    auto* card = new Card;
    auto* col = cardColumn(card, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), 12);
    auto* head = titledRow(accentIcon(glyph, kCardGlyph),
                           textLabel(title, AppTheme::of(nullptr).textTheme.titleSmall.withWeight(QFont::Bold),
                                     TextTone::onSurface),
                           8);
    col->addLayout(head);
    // The card's title names the control it holds.
    control->setAccessibleName(title);
    col->addWidget(control);
    return card;
}

// Returns a row without a parent, which the caller must add to a layout. The glyph's box comes
// first and the two lines of text take the remaining width.
QWidget* ruleRow(const QString& glyph, const QString& title, const QString& line) {
    auto* row = new QWidget;
    auto* h = cardRow(row, {0, 0, 0, 0}, 12);
    auto* box = new QWidget;
    box->setFixedSize(kRuleGlyphBox, kRuleGlyphBox);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(accentIcon(glyph, kRuleGlyphBox - 16));
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(withAlpha(argb(kQuizAccent), 0.1))));
    // Aligned to the top so that the box stays beside the title when the line below it wraps.
    h->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(title, AppTheme::of(nullptr).textTheme.bodyMedium.withWeight(QFont::Bold), TextTone::onSurface));
    texts->addWidget(textLabel(line, AppTheme::of(nullptr).textTheme.bodySmall, TextTone::onSurfaceVariant));
    h->addLayout(texts, 1);
    return row;
}

// A thin line in the outline-variant colour.
QWidget* divider() {
    return new Hairline(Qt::Horizontal, [](const ThemeData& t) { return withAlpha(t.colorScheme.outlineVariant, 0.5); });
}

}  // namespace

// The three bands are added from top to bottom, and only the middle one has a stretch factor, so
// it takes the spare height and scrolls when the window is short.
QuizConfigScreen::QuizConfigScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quiz.config"));
    // Child widgets inherit the direction, so the first item in a horizontal layout sits on the
    // right: the heading's texts on the right, the glyph tile on the left.
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);

    // 1. The header band.
    auto* heroContent = new QWidget;
    auto* heroCol = cardColumn(heroContent, {0, 0, 0, 0}, 10);
    heroCol->addWidget(new QuizHeroAppBar(QStringLiteral("تهيئة الاختبار"), [this] {
        // Closes the route that holds this screen; without a navigator the button does nothing.
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    }));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(whiteLabel(QStringLiteral("خصّص اختبارك"), kHeadingSize, QFont::ExtraBold, 1.0, heroContent));
    texts->addWidget(whiteLabel(QStringLiteral("اختر ما يناسبك ثم ابدأ الاختبار"), 14, QFont::Normal, kLineOpacity, heroContent));
    heading->addLayout(texts, 1);
    heading->addWidget(new GlyphTile, 0, Qt::AlignVCenter);
    heroCol->addLayout(heading);
    auto* hero = new WidthLimiter(heroContent, kMaxWidth);
    col->addWidget(makeQuizHero(hero, this));

    // 2. The settings cards and the rules.
    auto* middle = new QWidget;
    auto* mid = cardColumn(middle, {kMiddleMargin, kMiddleMargin, kMiddleMargin, kMiddleMargin}, kCardGap);
    // The values 0 and 1 are only segment positions. Segment 1 settles nothing by itself: it opens
    // the picker, and refreshTopic() later marks the segment that matches topicId_.
    topic_ = QuizSegmentedControl<int>::make({{0, QStringLiteral("عشوائي")}, {1, kChoose}}, 0, [this](int v) {
        if (v == 0) selectRandom();
        else pickTopic();
    });
    topic_->setObjectName(QStringLiteral("quiz.topic"));
    mid->addWidget(sectionCard(QStringLiteral("الموضوع"), QStringLiteral("shuffle"), topic_));
    using Limit = std::optional<int>;
    // The empty limit is a real option, not a missing one: the quiz then skips its limit check and
    // goes on until no question is left.
    const QuizSegmentedControl<Limit>::Options counts{{Limit(10), QStringLiteral("10")},
                                                      {Limit(20), QStringLiteral("20")},
                                                      {Limit(30), QStringLiteral("30")},
                                                      {Limit(), QStringLiteral("مفتوح")}};
    // The options are captured by value because the callback runs after the constructor's local
    // list is gone. questionLimit_ is still empty here, so the control starts on the open-ended
    // option.
    count_ = QuizSegmentedControl<Limit>::make(counts, questionLimit_, [this, counts](Limit v) {
        questionLimit_ = v;
        count_->setSelected(QuizSegmentedControl<Limit>::indexOf(counts, v));
    });
    count_->setObjectName(QStringLiteral("quiz.count"));
    // Spoken phrases go by position and must follow the order of the options above; they replace a
    // bare number with a counted noun.
    count_->setSpokenLabels({arabicCount(10, nouns::question()), arabicCount(20, nouns::question()),
                             arabicCount(30, nouns::question()), QStringLiteral("مفتوح")});
    mid->addWidget(sectionCard(QStringLiteral("عدد الأسئلة"), QStringLiteral("tag"), count_));
    using Time = std::optional<qint64>;
    // Values are in seconds while the labels are in minutes: 3 * 60 = 180, 5 * 60 = 300, 10 * 60 =
    // 600. The empty first option sets no time limit and is the initial choice.
    const QuizSegmentedControl<Time>::Options durations{{Time(), QStringLiteral("بدون")},
                                                        {Time(180), QStringLiteral("3 د")},
                                                        {Time(300), QStringLiteral("5 د")},
                                                        {Time(600), QStringLiteral("10 د")}};
    duration_ = QuizSegmentedControl<Time>::make(durations, timeLimitSeconds_, [this, durations](Time v) {
        timeLimitSeconds_ = v;
        duration_->setSelected(QuizSegmentedControl<Time>::indexOf(durations, v));
    });
    duration_->setObjectName(QStringLiteral("quiz.duration"));
    // Same order as the durations, with the abbreviated minutes given as full phrases.
    duration_->setSpokenLabels({QStringLiteral("بدون"), arabicCount(3, nouns::minute()), arabicCount(5, nouns::minute()),
                                arabicCount(10, nouns::minute())});
    mid->addWidget(sectionCard(QStringLiteral("مدة الجلسة"), QStringLiteral("timer"), duration_));

    auto* rules = new Card;
    auto* rulesCol = cardColumn(rules, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), 12);
    rulesCol->addWidget(ruleRow(QStringLiteral("circle-help"), QStringLiteral("أسئلة اختيار من متعدد"),
                                QStringLiteral("من الجذور التي تعلمتها سابقاً")));
    rulesCol->addWidget(divider());
    rulesCol->addWidget(ruleRow(QStringLiteral("percent"), QStringLiteral("نتيجة الجلسة"),
                                QStringLiteral("تظهر نسبة إجاباتك الصحيحة في نهاية الاختبار")));
    mid->addWidget(rules);
    // Takes up spare height, so in a tall window the cards stay together at the top instead of
    // spreading out.
    mid->addStretch(1);

    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("quiz.config.scroll"));
    scroll->setWidget(new WidthLimiter(middle, kMaxWidth));
    // Must come after setWidget(), which turns the automatic fill on; left on, it would cover the
    // background that paintEvent() draws.
    scroll->widget()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    // 3. The start button, fixed under the scrolling part.
    auto* start = new QuizGradientButton(QStringLiteral("ابدأ الاختبار"), QStringLiteral("play"), [this] { this->start(); });
    start->setObjectName(QStringLiteral("quiz.start"));
    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->setContentsMargins(kButtonMargin, 8, kButtonMargin, kButtonMargin);
    b->addWidget(start);
    col->addWidget(new WidthLimiter(bottom, kMaxWidth));
}

// The values are given by position, so their order must follow the members of QuizSettings.
QuizSettings QuizConfigScreen::settings() const {
    return QuizSettings{questionLimit_, timeLimitSeconds_, topicId_, topicName_};
}

// Redraws the control from the stored topic alone. With a topic chosen, segment 1 shows its name
// and is marked; with none, it shows the prompt and segment 0 is marked.
void QuizConfigScreen::refreshTopic() {
    topic_->setLabels({QStringLiteral("عشوائي"), topicName_.value_or(kChoose)});
    topic_->setSelected(topicId_ ? 1 : 0);
}

// The id and the name are cleared together; a name left behind would still label the second
// segment and travel with the settings.
void QuizConfigScreen::selectRandom() {
    topicId_.reset();
    topicName_.reset();
    refreshTopic();
}

QCoro::Task<> QuizConfigScreen::pickTopic() {
    // One sheet at a time: further calls return until the open one has closed.
    if (picking_) co_return;
    picking_ = true;
    QPointer<QuizConfigScreen> self(this);
    QCoro::Task<std::optional<QuizTopic>> picking = showQuizTopicPickerSheet();
    const std::optional<QuizTopic> topic = co_await std::move(picking);
    // The screen can be destroyed while the sheet is open, and then no member may be touched, not
    // even picking_.
    if (!self) co_return;
    picking_ = false;
    // A sheet closed without a choice keeps the earlier topic, and so does a choice that arrives
    // when the screen is no longer visible.
    if (topic && isVisible()) {
        topicId_ = topic->id;
        topicName_ = topic->name;
    }
    // Runs without a new choice too, to put the mark back on the segment that matches the stored
    // topic.
    refreshTopic();
}

void QuizConfigScreen::start() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // The quiz takes this screen's place: leaving it returns to whatever opened the configuration.
    nav->replace(QString::fromLatin1(kQuizzesRoute), QVariant::fromValue(settings()));
}

void QuizConfigScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    // Falls back to the surface colour when the theme sets no valid scaffold background, so the
    // whole widget is painted either way.
    QPainter(this).fillRect(rect(), t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface);
}

// The screen has no parent yet; whoever calls this takes ownership of it.
QWidget* makeQuizConfigScreen() { return new QuizConfigScreen; }

}  // namespace app
