/*
 * Shows the welcome of an empty chat: a gradient circle, a heading, two lines of text and a card
 * for each suggested question. A click on a card sends its question through the controller. The
 * column sits in a scroll area and, when resized, fits each card to its own width; the card then
 * derives its height from the wrapped text.
 */
#include "app/presentation/chat/widgets/chat_empty_state.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/agent_avatar.widget.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The welcome.
constexpr int kCircle = 72;
constexpr int kSparkles = 34;
constexpr int kGap = 12;
constexpr int kPadding = 24;
// The cards.
constexpr int kCardWidth = 330;
constexpr int kCardRadius = 14;
constexpr QMargins kCardPadding{12, 10, 12, 10};
constexpr int kCardIcon = 20;
constexpr int kChatEmptyStateCardGap = 10;

class GradientCircle : public QWidget {
public:
    GradientCircle() {
        setFixedSize(kCircle, kCircle);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        // Runs from the top left corner, where the primary colour is a quarter brighter, to the
        // plain colour at the bottom right.
        g.setColorAt(0, t.colorScheme.primary.lighter(125));
        g.setColorAt(1, t.colorScheme.primary);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(rect());
        // Centres the icon: (72 - 34) / 2 leaves 19 px on each side.
        const double o = (kCircle - kSparkles) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("sparkles")), t.colorScheme.onPrimary,
                                 QRectF(o, o, kSparkles, kSparkles));
    }
};

// One rounded, bordered card: the icon and the question, the whole card one tap target.
class SuggestionCard : public PaintedButton {
public:
    explicit SuggestionCard(const ChatSuggestion& s) : PaintedButton(s.prompt) {
        setObjectName(QStringLiteral("suggestion:") + s.agentId);
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = cardRow(this, kCardPadding, kChatEmptyStateCardGap);
        QWidget* icon = agentIcon(s.agentId, [](const ThemeData& th) { return th.colorScheme.primary; }, kCardIcon);
        // Mouse events pass through the icon, and through the label below, to the card itself.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignTop);
        label_ = textLabel(s.prompt, t.textTheme.bodyMedium, TextTone::onSurface);
        label_->setTextFormat(Qt::PlainText);
        // The first suggestion puts its verse in ornate parentheses, which need the verse face.
        label_->setFont(withVerseFallback(label_->font()));
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label_, 1);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    // 330 wide, or the whole width of the wrap when that is narrower.
    void fitTo(int available) { setFixedWidth(std::min(kCardWidth, std::max(120, available))); }
    bool hasHeightForWidth() const override { return true; }
    // The layout works out the height from the wrapped question, so it must be in place before
    // anyone asks.
    int heightForWidth(int w) const override { return layout()->heightForWidth(w); }
    // Based on the current width, which is why fitTo has to be called before the hint means
    // anything.
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus shows as a thicker border in the primary colour.
        p.setPen(QPen(hasFocus() ? t.colorScheme.primary : t.colorScheme.outlineVariant, hasFocus() ? 2 : 1));
        p.setBrush(underMouse() || isDown() ? t.appColors.primarySurface : t.colorScheme.surface);
        // Drawn 1 px inside the edge, since half of the 2 px focus border falls outside the
        // outline and would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractButton::resizeEvent(e);
        // Fixing the height may cause a second resize, but at the same width the height comes out
        // the same, so it stops there.
        setFixedHeight(heightForWidth(width()));
    }

private:
    QLabel* label_;
};

// The column, and the cards fitted to the width it has.
class EmptyColumn : public QWidget {
public:
    // Plain pointers for the resize below; the list does not own the cards.
    QList<SuggestionCard*> cards;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // The padding on both sides is taken off first: a column of 400 leaves 352, so cards stay
        // at 330; one of 300 gives 252; one of 150 leaves 102, and the lower limit of 120 applies.
        for (auto* c : cards) c->fitTo(width() - 2 * kPadding);
    }
};

}  // namespace

// The list is built on the first call and shared from then on, so references to its entries stay
// valid. The id chooses a card's icon and object name; the prompt is both shown and sent.
const std::array<ChatSuggestion, 4>& chatSuggestions() {
    static const std::array<ChatSuggestion, 4> list = {{
        {QStringLiteral("tafsir"), QStringLiteral("ما تفسير قوله تعالى: ﴿إِنَّا أَعْطَيْنَاكَ الْكَوْثَرَ﴾؟")},
        {QStringLiteral("statistics"), QStringLiteral("كم مرة ورد جذر «رحم» في القرآن الكريم؟")},
        {QStringLiteral("explanations"), QStringLiteral("ما معنى جذر «سلم» وما أبرز مشتقاته؟")},
        {QStringLiteral("concept_maps"), QStringLiteral("ما الجذور المرتبطة بجذر «علم»؟")},
    }};
    return list;
}

// Builds the whole view once. The controller is used only on a click and is checked there, so
// cards clicked after it is gone do nothing.
ChatEmptyState::ChatEmptyState(ChatController* c, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatEmptyState"));
    const ThemeData& t = AppTheme::of(nullptr);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea();
    outer->addWidget(scroll);
    auto* column = new EmptyColumn;
    column->setAutoFillBackground(false);
    auto* col = cardColumn(column, {kPadding, kPadding, kPadding, kPadding}, kGap);
    // Together with the stretch at the end this centres the content when there is height to spare;
    // in a low window both shrink to nothing and the area scrolls.
    col->addStretch(1);
    col->addWidget(new GradientCircle, 0, Qt::AlignHCenter);
    QLabel* heading = textLabel(QStringLiteral("مرحباً بك في مساعد Tavrel"), t.textTheme.titleLarge.withWeight(700),
                                TextTone::onSurface, Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("emptyHeading"));
    col->addWidget(heading);
    QLabel* lines = textLabel(QStringLiteral("وكلاء متخصصون في التفسير والجذور والإحصاءات\nيتعاونون معاً للإجابة على أسئلتك"),
                              t.textTheme.bodySmall, TextTone::onSurfaceVariant, Qt::AlignCenter);
    col->addWidget(lines);
    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, kChatEmptyStateCardGap, kChatEmptyStateCardGap, Qt::AlignHCenter);
    QPointer<ChatController> controller(c);
    for (const ChatSuggestion& s : chatSuggestions()) {
        auto* card = new SuggestionCard(s);
        // Gives the card a width before the flow asks for its size; the column corrects it at its
        // first resize.
        card->fitTo(kCardWidth);
        const QString prompt = s.prompt;
        connect(card, &QAbstractButton::clicked, this, [controller, prompt] {
            if (!controller) return;
            // Only the question goes out: the suggestion's agent id is not passed on and no agent
            // is selected here.
            platform::detach(controller->sendMessage(prompt));
        });
        column->cards << card;
        flow->addWidget(card);
    }
    col->addSpacing(kGap);
    col->addWidget(wrap);
    col->addStretch(1);
    // Set last, as a scroll area expects its widget to have its layout already; from here on the
    // area owns the column.
    scroll->setWidget(column);
}

}  // namespace app
