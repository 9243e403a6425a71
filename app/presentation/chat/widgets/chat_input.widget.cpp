/*
 * Builds the composer and drives it: the bar paints the pill, and a frameless text field and a
 * round button sit inside it. The field edits the controller's own document, so sending passes no
 * text along: Enter and the button share one closure that starts sendMessage() detached. The
 * controller's isRunning flag decides whether a click sends or stops, and which look the button
 * fades to. The field's height follows its document, one to five lines, each time the document's
 * size changes.
 */
#include "app/presentation/chat/widgets/chat_input.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace app {

namespace {
// The pill.
constexpr int kRadius = 26;
constexpr QMargins kPillPadding{16, 6, 6, 6};
// The space outside the pill. The layout adds the pill's padding to it and paintEvent takes only
// these margins off, so both must keep using the same constants.
constexpr QMargins kBarMargins{12, 6, 12, 10};
constexpr int kChatInputGap = 8;
// The buttons.
constexpr int kIconSize = 20;
constexpr int kStopSquare = 14;
constexpr double kStopRadius = 3;
constexpr int kStopTintAlpha = 0x26;

const QString kHint = QStringLiteral("اسأل عن التفسير، الجذور، الإحصاءات…");
}  // namespace

SendOnEnter::SendOnEnter(QPlainTextEdit* field, std::function<void()> onSend)
    : QObject(field), field_(field), onSend_(std::move(onSend)) {
    // The field is also this object's parent, so the filter dies with the field and field_ stays
    // valid for as long as the filter exists.
    field->installEventFilter(this);
}

void SendOnEnter::insertLineBreak(QPlainTextEdit* field) {
    QTextCursor c = field->textCursor();
    // Without a usable cursor the break goes to the end of the document.
    if (c.isNull() || c.position() < 0 || c.anchor() < 0) {
        c = QTextCursor(field->document());
        c.movePosition(QTextCursor::End);
    }
    // The selection (if any) gives way to the line break, and the caret stands right after it.
    c.insertText(QStringLiteral("\n"));
    // textCursor() hands out a copy: the edit changes the document, but the visible caret moves
    // only when the cursor is set back.
    field->setTextCursor(c);
}

// Returning true consumes the event, false lets the field handle it as usual.
bool SendOnEnter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) return false;
    if (event->type() == QEvent::InputMethod) {
        // A composition is under way while the input method shows its pre-edit text.
        composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        // The event must still reach the field, or the composed text would not be inserted.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;  // releases go on as they are
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // During a composition Enter belongs to the input method, so neither a send nor a line break
    // happens here.
    if (composing_) return false;
    // Handled here because the field by itself would insert a line separator character for
    // Shift+Enter; insertLineBreak starts a new text block instead.
    if (key->modifiers() & Qt::ShiftModifier) {
        insertLineBreak(field_);
        return true;
    }
    // Holding Enter sends once: repeats are taken and do nothing.
    if (!key->isAutoRepeat() && onSend_) onSend_();
    // Taken even when nothing was sent, so a plain Enter leaves no line break in the text.
    return true;
}

SendStopButton::SendStopButton(QWidget* parent) : PaintedButton({}, parent) {
    setObjectName(QStringLiteral("send"));
    setFixedSize(kSize, kSize);
    setToolTip(QStringLiteral("إرسال"));
    setAccessibleName(QStringLiteral("إرسال"));
}

void SendStopButton::setRunning(bool running) {
    // A repeated state must not restart the swap.
    if (running == running_) return;
    running_ = running;
    setObjectName(running ? QStringLiteral("stop") : QStringLiteral("send"));
    setToolTip(running ? QStringLiteral("إيقاف") : QStringLiteral("إرسال"));
    setAccessibleName(toolTip());
    swap_.run(platform::Tween{0, 1, kSwapMs, platform::Curves::easeInOut},
              [this](double t) {
                  // The old look shrinks away in the first half, the new one grows in the second.
                  shown_ = t < 0.5 ? !running_ : running_;
                  // At t = 0.25 the old look stands at scale 0.5, at t = 0.5 the new look starts
                  // from 0, and at t = 0.75 it has grown to 0.5.
                  scale_ = t < 0.5 ? 1 - 2 * t : 2 * t - 1;
                  update();
              },
              [this] {
                  shown_ = running_;
                  scale_ = 1;
                  update();
              });
}

void SendStopButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin in the centre the scale shrinks towards the middle, and each shape can be
    // given as a rectangle symmetric around 0, the circle from -20 to 20.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale_, scale_);
    const QRectF circle(-kSize / 2.0, -kSize / 2.0, kSize, kSize);
    p.setPen(Qt::NoPen);
    if (shown_) {
        QColor tint = t.colorScheme.error;
        tint.setAlpha(kStopTintAlpha);
        p.setBrush(tint);
        p.drawEllipse(circle);
        p.setBrush(t.colorScheme.error);
        p.drawRoundedRect(QRectF(-kStopSquare / 2.0, -kStopSquare / 2.0, kStopSquare, kStopSquare), kStopRadius, kStopRadius);
    } else {
        p.setBrush(isDown() ? t.colorScheme.primary.darker(115) : t.colorScheme.primary);
        p.drawEllipse(circle);
        // The paper plane points the way the text runs.
        if (layoutDirection() == Qt::RightToLeft) p.scale(-1, 1);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("send")), t.colorScheme.onPrimary,
                                 QRectF(-kIconSize / 2.0, -kIconSize / 2.0, kIconSize, kIconSize));
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.colorScheme.primary, 2));
        p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
}

ChatInputBar::ChatInputBar(ChatController* c, QWidget* parent) : QWidget(parent), c_(c) {
    setObjectName(QStringLiteral("chatInputBar"));
    const ThemeData& t = AppTheme::of(nullptr);
    // The children must land inside the painted pill, so each side adds up: left 12 + 16 = 28, top
    // 6 + 6 = 12, right 12 + 6 = 18, bottom 10 + 6 = 16.
    auto* outer = cardRow(this,
                          {kBarMargins.left() + kPillPadding.left(),
                           kBarMargins.top() + kPillPadding.top(),
                           kBarMargins.right() + kPillPadding.right(),
                           kBarMargins.bottom() + kPillPadding.bottom()}, kChatInputGap);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("composer"));
    field_->setProperty("role", QStringLiteral("bare"));
    // Set before the margin and the documentSizeChanged connection below, since both apply to
    // whichever document the field holds at that moment.
    field_->setDocument(c->inputController());
    field_->setPlaceholderText(kHint);
    field_->setAccessibleName(kHint);
    field_->setFont(withVerseFallback(t.textTheme.bodyMedium.font()));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setTabChangesFocus(true);
    field_->document()->setDocumentMargin(2);
    QPointer<ChatController> controller(c);
    auto send = [controller] {
        if (!controller) return;
        platform::detach(controller->sendMessage());
    };
    new SendOnEnter(field_, send);
    outer->addWidget(field_, 1, Qt::AlignVCenter);
    button_ = new SendStopButton;
    outer->addWidget(button_, 0, Qt::AlignBottom);
    connect(button_, &QAbstractButton::clicked, this, [this, send] {
        // The flag is read at the click rather than from the button's look, which lags behind by
        // half the swap.
        if (c_->isRunning.peek()) c_->stopRun();
        else send();
    });
    // Covers a bar built while a run is already going on; with false it does nothing.
    button_->setRunning(c->isRunning.peek());
    // Only the running flag reaches the button: streamed text never rebuilds the composer.
    platform::ever(c->isRunning, button_, [this] { button_->setRunning(c_->isRunning.peek()); });
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
    onThemeChanged(this);
}

// Undoes the sum in fitHeight. With a line of 20 and a margin of 2, three lines give a height of
// 66, and (66 - 4) / 20 = 3.1 rounds to 3, so the two spare pixels drop out.
int ChatInputBar::visibleLines() const {
    const double line = QFontMetricsF(field_->font()).lineSpacing();
    return int(std::lround((field_->height() - 2 * field_->document()->documentMargin()) / line));
}

void ChatInputBar::fitHeight() {
    // The plain-text layout measures its document in lines, wrapped lines included.
    const int lines = std::clamp(int(std::ceil(field_->document()->documentLayout()->documentSize().height())),
                                 kMinLines, kMaxLines);
    const double line = QFontMetricsF(field_->font()).lineSpacing();
    // Seven lines are clamped to five: with a line of 20 and a margin of 2 that is 100 + 4 + 2 =
    // 106 pixels, and the rest scrolls.
    field_->setFixedHeight(int(std::ceil(lines * line + 2 * field_->document()->documentMargin() + 2)));
}

void ChatInputBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels.
    const QRectF pill = QRectF(rect()).marginsRemoved(QMarginsF(kBarMargins)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.colorScheme.outlineVariant, 1));
    p.setBrush(t.colorScheme.surface);
    // When the button sets the height, the pill is 40 + 6 + 6 = 52 high, 51 after the inset, so r
    // is 25.5 and the ends are half circles; a taller pill keeps 26.
    const double r = std::min<double>(kRadius, pill.height() / 2);
    p.drawRoundedRect(pill, r, r);
}

}  // namespace app
