/*
 * Builds the rows of the chat thread: the user's bubble, finished answers and failures, and the
 * answer still being received. The Markdown views made here get their text through
 * setChatMarkdown, which styles the view, parses the text and then restyles the document.
 * StreamingMessageView listens to the controller's steps and text: on each text change showText
 * asks nextCut how much is finished, settle freezes that part in a view of its own, and the rest
 * is rendered again with a cursor behind it. settled_ and fence_ carry the state from one change
 * to the next and have to move together.
 */
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/agent_avatar.widget.h"
#include "app/presentation/chat/widgets/run_timeline.widget.h"
#include "app/presentation/chat/widgets/typing_indicator.widget.h"
#include "platform/async/detach.h"
#include "platform/markdown/markdown.view.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace app {

namespace {
// The user bubble.
constexpr QMargins kBubblePadding{14, 10, 14, 10};
constexpr double kBubbleRadius = 18;
constexpr double kBubbleStartTopRadius = 4;
constexpr double kBodyLineHeight = 1.8;
// The assistant message.
constexpr int kItemGap = 8;
constexpr int kHeaderAvatar = 24;
constexpr int kCopyBox = 32;
constexpr int kCopyIcon = 16;
// The error card.
constexpr int kErrorRadius = 12;
constexpr QMargins kErrorPadding{12, 10, 12, 8};
constexpr int kErrorIcon = 18;
// 31 of 255, so about 12% of the error colour lies over whatever is behind the card.
constexpr int kErrorTintAlpha = 0x1F;
// The Markdown look.
constexpr double kAnswerLineHeight = 2.0;
// Alpha comes first in these values: 0x2E is about 18% opacity here, 0x14 about 8% in the dark
// one, so the surface below shows through.
const QColor kCodeBackgroundLight = QColor::fromRgba(0x2E53564B);
const QColor kCodeBackgroundDark = QColor::fromRgba(0x14FFFFFF);
constexpr int kQuoteIndent = 12;

// Added only to the text handed to the live view, so it gets into neither the settled pieces nor
// the controller's text.
const QString kCursor = QStringLiteral(" ▍");
// The live answer: the unfinished last part is rendered again at each delta; once longer than
// this it is settled at a line end (or, in one endless line, where it stands).
constexpr qsizetype kMaxLiveTailChars = 2048;
const QString kVerseFamily = QStringLiteral("Hafs");

// Works on the parsed document, so it has to run after setMarkdown, which replaces text and
// formats alike. The first pass takes images out; the second merges formats block by block, which
// leaves the properties it does not name as the parser set them.
void restyle(QTextDocument* doc, const ThemeData& t) {
    // Images resolve to nothing anyway; they are taken out so that no empty frame stays.
    QTextCursor cursor(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Positions are gathered first and the text is changed afterwards, because removing text
        // while walking the block's fragments would upset the iterator.
        QList<std::pair<int, int>> images;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append({it.fragment().position(), it.fragment().length()});
        // From last to first, so that the positions still to come stay right: with images at 5 and
        // 9, removing the one at 5 first would move the other to 8.
        for (auto i = images.rbegin(); i != images.rend(); ++i) {
            cursor.setPosition(i->first);
            cursor.setPosition(i->first + i->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    const QColor code = t.isDark() ? kCodeBackgroundDark : kCodeBackgroundLight;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        const int level = bf.headingLevel();
        // Levels 4 to 6 keep the look the parser gave them; level 0 is a block that is no heading.
        if (level >= 1 && level <= 3) {
            const TextStyle& s = level == 1 ? t.textTheme.titleLarge : level == 2 ? t.textTheme.titleMedium : t.textTheme.titleSmall;
            QTextCharFormat f;
            f.setFont(s.font(), QTextCharFormat::FontPropertiesSpecifiedOnly);
            f.setFontWeight(s.weight);
            f.setProperty(QTextFormat::FontPixelSize, int(s.size));
            c.mergeCharFormat(f);
        }
        // Any quote level above 0 takes this branch and the block indent is cleared, so a quote
        // within a quote is set in by the same 12 px as a single one.
        if (bf.property(QTextFormat::BlockQuoteLevel).toInt() > 0) {
            QTextBlockFormat q;
            q.setBackground(t.appColors.primarySurface);
            q.setRightMargin(0);
            q.setLeftMargin(0);
            q.setTextIndent(0);
            q.setProperty(QTextFormat::BlockIndent, 0);
            // The indent goes on the side where reading starts. The direction is read from the
            // document's default text option, which setChatMarkdown sets before it calls this.
            if (doc->defaultTextOption().textDirection() == Qt::RightToLeft) q.setRightMargin(kQuoteIndent);
            else q.setLeftMargin(kQuoteIndent);
            c.mergeBlockFormat(q);
        }
        // Inline code: the small body style in a monospace face on the code background.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Fixed pitch is the only test for code, whatever kind of block the fragment stands
            // in.
            if (!frag.charFormat().fontFixedPitch()) continue;
            QTextCursor fc(doc);
            fc.setPosition(frag.position());
            fc.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            // Monospace first; the UI faces after it carry the Arabic letters a code span may hold.
            QStringList families{QStringLiteral("monospace")};
            families << t.fontFamilies << kVerseFamily;
            f.setFontFamilies(families);
            f.setProperty(QTextFormat::FontPixelSize, int(t.textTheme.bodySmall.size));
            f.setBackground(code);
            fc.mergeCharFormat(f);
        }
    }
}

}  // namespace

// Adds the verse face at the end of the family list, so it is asked only for letters the earlier
// faces lack. A font with no list is given one starting with its own family, since setFamilies
// would otherwise leave the verse face alone in it. A second call changes nothing: {A} becomes {A,
// Hafs} and stays so.
QFont withVerseFallback(QFont font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (!families.contains(kVerseFamily)) families << kVerseFamily;
    font.setFamilies(families);
    return font;
}

void chatMarkdownStyle(platform::MarkdownView* view, const ThemeData& t) {
    view->setFont(withVerseFallback(t.textTheme.bodyMedium.font()));
    view->setLineHeight(kAnswerLineHeight);
    view->setImagesAsText(false);
}

// The order matters: font and direction first, then the parse, then restyle, which needs both the
// parsed blocks and the direction. Colours and sizes are read from the theme at the time of the
// call and written into the document's formats.
void setChatMarkdown(platform::MarkdownView* view, const QString& text) {
    chatMarkdownStyle(view, AppTheme::of(view));
    // Answers read right to left whatever the view's parent was when it was made.
    view->setLayoutDirection(Qt::RightToLeft);
    // Starts from the option already there, so that its other settings, such as wrapping, are
    // kept.
    view->document()->setDefaultTextOption([&] {
        QTextOption o = view->document()->defaultTextOption();
        o.setTextDirection(Qt::RightToLeft);
        // AlignAbsolute is needed because Qt mirrors a plain AlignRight in right-to-left text,
        // which would put the lines on the left.
        o.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        return o;
    }());
    view->setMarkdown(text);
    restyle(view->document(), AppTheme::of(view));
}

// The message must not be null. The label reads it through message_, as the parameter has already
// been moved from.
UserBubble::UserBubble(AgentChatMessagePtr message, QWidget* parent) : QWidget(parent), message_(std::move(message)) {
    setObjectName(QStringLiteral("userBubble"));
    const ThemeData& t = AppTheme::of(nullptr);
    // The question as the user typed it: never Markdown.
    label_ = new QLabel(message_->text, this);
    label_->setObjectName(QStringLiteral("userBubbleText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setFont(withVerseFallback(t.textTheme.bodyMedium.font()));
    setTextTone(label_, TextTone::onSurface);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    onThemeChanged(this);
}

// The one source of the bubble's geometry: heightForWidth, resizeEvent and paintEvent all go
// through it, so text and background cannot drift apart. For w = 400 the text may take 340 - 28 =
// 312 px; if the longest line measures 100, the text is 102 wide, the bubble 130, and x is 270 in
// a right-to-left thread.
QRect UserBubble::bubbleRect(int w) const {
    const int maxText = int(w * kMaxWidthFactor) - kBubblePadding.left() - kBubblePadding.right();
    const QFontMetrics fm(label_->font());
    int textW = 0;
    // Each typed line is measured by itself and the widest one counts, so a short question gets a
    // narrow bubble. The 2 px are spare room beyond the measured advance.
    for (const QString& line : message_->text.split(QLatin1Char('\n'))) textW = std::max(textW, fm.horizontalAdvance(line) + 2);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow: at w = 30 maxText is 25 - 28 = -3, and the bound becomes 1.
    textW = std::clamp(textW, 1, std::max(1, maxText));
    const int textH = label_->heightForWidth(textW);
    const int bw = textW + kBubblePadding.left() + kBubblePadding.right();
    const int bh = textH + kBubblePadding.top() + kBubblePadding.bottom();
    // The start side: the right in a right-to-left thread.
    const int x = layoutDirection() == Qt::RightToLeft ? w - bw : 0;
    return QRect(x, 0, bw, bh);
}

int UserBubble::heightForWidth(int w) const { return bubbleRect(w).height(); }

// 400 is a nominal width for layouts that ask before a real one is known; the height that fits
// comes from heightForWidth.
QSize UserBubble::sizeHint() const { return {400, heightForWidth(400)}; }

// No layout manages the label, so it is placed by hand inside the painted bubble at each resize.
void UserBubble::resizeEvent(QResizeEvent*) { label_->setGeometry(bubbleRect(width()).marginsRemoved(kBubblePadding)); }

void UserBubble::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // As a QRectF, right() and bottom() are the true edges; those of a QRect lie one pixel short.
    const QRectF r = bubbleRect(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Every corner round but the top one on the start side.
    QPainterPath path;
    const double R = kBubbleRadius, s = kBubbleStartTopRadius;
    // Right to left, the small radius of 4 falls on the top right corner and the top left one gets
    // 18; left to right it is the other way round.
    const double tl = rtl ? R : s, tr = rtl ? s : R;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // The rectangle's corner serves as the control point, so the curve leaves the top edge one
    // radius before the corner and meets the side one radius below it.
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - R);
    path.quadTo(r.right(), r.bottom(), r.right() - R, r.bottom());
    path.lineTo(r.left() + R, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - R);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    // A colour scheme without a container colour falls back to the plain primary.
    const QColor fill = t.colorScheme.primaryContainer.isValid() ? t.colorScheme.primaryContainer : t.colorScheme.primary;
    p.fillPath(path, fill);
}

// The row comes back without a parent, so the caller has to put it into a layout or take
// ownership. An empty onCopy means no copy button.
QWidget* assistantHeader(const std::optional<QString>& agentId, const QString& title, std::function<void()> onCopy) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("assistantHeader"));
    auto* h = cardRow(row, {0, 0, 0, 0}, kItemGap);
    h->addWidget(new AgentAvatar(agentId, kHeaderAvatar));
    QLabel* name = textLabel(title, t.textTheme.labelLarge, TextTone::onSurfaceVariant, {}, false);
    name->setObjectName(QStringLiteral("assistantTitle"));
    name->setTextFormat(Qt::PlainText);  // the service's title, never markup
    // The stretch gives the title all the spare width and so keeps the copy button at the far end.
    h->addWidget(name, 1);
    if (onCopy) {
        auto* copy = new IconButton(QStringLiteral("copy"), kCopyIcon, kCopyBox);
        copy->setObjectName(QStringLiteral("copyAnswer"));
        copy->setToolTip(QStringLiteral("نسخ الإجابة"));
        copy->setAccessibleName(QStringLiteral("نسخ الإجابة"));
        // The button is also the context of the connection, so the handler and what it captured go
        // away with it.
        QObject::connect(copy, &QAbstractButton::clicked, copy, [onCopy] { onCopy(); });
        h->addWidget(copy);
    }
    return row;
}

// Returned without a parent, like the header row. With an empty onRetry the card shows the message
// alone.
QWidget* errorCard(const QString& text, std::function<void()> onRetry) {
    const ThemeData& t = AppTheme::of(nullptr);
    // The fill is a function of the theme it is handed, not a colour fixed when the card is made.
    auto* card = new RoleSurface({.radius = kErrorRadius, .fill = [](const ThemeData& th) {
                                      QColor tint = th.colorScheme.error;
                                      tint.setAlpha(kErrorTintAlpha);
                                      return tint;
                                  }});
    card->setObjectName(QStringLiteral("errorCard"));
    auto* col = cardColumn(card, kErrorPadding, 4);
    auto* row = new QHBoxLayout;
    row->setSpacing(kItemGap);
    row->addWidget(new AppIcon(QStringLiteral("triangle-alert"), kErrorIcon, [](const ThemeData& th) { return th.colorScheme.error; }),
                   0, Qt::AlignTop);
    QLabel* message = textLabel(text, t.textTheme.bodySmall, TextTone::onSurface);
    message->setTextFormat(Qt::PlainText);
    message->setObjectName(QStringLiteral("errorText"));
    row->addWidget(message, 1);
    col->addLayout(row);
    if (onRetry) {
        auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setProperty("variant", "link");
        retry->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("refresh-cw")), t.colorScheme.primary, {16, 16}));
        retry->setCursor(Qt::PointingHandCursor);
        QObject::connect(retry, &QPushButton::clicked, retry, [onRetry] { onRetry(); });
        col->addWidget(retry, 0, Qt::AlignLeading);
    }
    return card;
}

AssistantMessageView::AssistantMessageView(ChatController* c, AgentChatMessagePtr message, bool isLatest, QWidget* parent)
    : QWidget(parent), message_(std::move(message)) {
    setObjectName(message_->isError ? QStringLiteral("assistantError") : QStringLiteral("assistantMessage"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, kItemGap);
    // The callbacks below can run after the controller is gone, so they hold a QPointer and check
    // it at each use.
    QPointer<ChatController> controller(c);
    AgentChatMessagePtr m = message_;
    // The title follows the agents when they arrive.
    col->addWidget(new platform::RebuildBox([controller, m]() -> QWidget* {
        if (!controller) return new QWidget;
        // The value is dropped on purpose: reading it with get() ties this box to the agents, so
        // that the header is built again when they change.
        controller->agents.get();
        std::function<void()> onCopy;
        if (!m->isError) onCopy = [controller, m] {
            if (controller) controller->copyMessage(m);
        };
        return assistantHeader(m->agentId, controller->agentTitle(m->agentId), onCopy);
    }));
    if (!m->steps.isEmpty()) col->addWidget(new RunTimeline(m->steps, false));
    if (m->isError) {
        std::function<void()> onRetry;
        // retryLast takes no message and acts on the last one, so only the newest failure offers
        // it; on an older card it would repeat a different question.
        if (isLatest) onRetry = [controller] {
            if (!controller) return;
            platform::detach(controller->retryLast());
        };
        col->addWidget(errorCard(m->text, onRetry));
    } else {
        auto* answer = new platform::MarkdownView;
        answer->setObjectName(QStringLiteral("answerMarkdown"));
        answer->setSelectable(true);
        setChatMarkdown(answer, m->text);
        col->addWidget(answer);
    }
}

// The controller must not be null and has to outlive the updates of this view: c_ is used
// unchecked here and in showText, unlike the pointer held by the header.
StreamingMessageView::StreamingMessageView(ChatController* c, QWidget* parent) : QWidget(parent), c_(c) {
    setObjectName(QStringLiteral("streamingMessage"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, kItemGap);
    QPointer<ChatController> controller(c);
    col->addWidget(new platform::RebuildBox([controller]() -> QWidget* {
        if (!controller) return new QWidget;
        // Read with get() as well, so the header follows a change of the selected agent. The empty
        // callback leaves out the copy button while the answer is unfinished.
        const QString id = controller->selectedAgentId.get();
        controller->agents.get();
        return assistantHeader(id, controller->agentTitle(id), {});
    }));
    // The timeline keeps its place (and whether it is open) for the whole run.
    timeline_ = new RunTimeline(c->runSteps.peek(), true);
    col->addWidget(timeline_);
    platform::ever(c->runSteps, timeline_, [this] { timeline_->setSteps(c_->runSteps.peek()); });
    typing_ = new TypingIndicator(6);
    col->addWidget(typing_, 0, Qt::AlignLeading);
    auto* settled = new QWidget;
    settled->setObjectName(QStringLiteral("streamingSettledColumn"));
    // Placed above the live view, so settled pieces and tail read as one text in order.
    settledColumn_ = cardColumn(settled, {0, 0, 0, 0}, 0);
    col->addWidget(settled);
    answer_ = new platform::MarkdownView;
    answer_->setObjectName(QStringLiteral("streamingMarkdown"));
    answer_->setSelectable(false);
    col->addWidget(answer_);
    // Shows what has already arrived, as the view may be made in the middle of a run. It uses the
    // typing indicator, the settled column and the answer view, so it has to come after all three
    // exist.
    showText();
    platform::ever(c->streamingText, this, [this] { showText(); });
}

namespace {

// A line that opens or closes fenced code ("```" or "~~~" after at most three spaces).
bool isFenceLine(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i] == u' ') ++i;
    // With four spaces the skip stops at three and the rest still starts with a space, so the line
    // is no fence; Markdown reads that as indented code.
    const QStringView rest = line.mid(i);
    return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

}  // namespace

// Tells how far the settled part may grow, or nothing if the tail should stay live. It prefers the
// last blank line outside code, then, past the length limit, the last line end, then a fixed
// length. With "Hi\n\nYo" and settled_ at 0, the blank line ends at 4, so "Hi" is settled and "Yo"
// stays. Each cut lies beyond settled_, which is what lets the loop in showText end.
std::optional<StreamingMessageView::Cut> StreamingMessageView::nextCut(const QString& text) const {
    bool fenced = fence_.has_value();
    std::optional<QString> fence = fence_;
    qsizetype lastBlank = -1;  // the end of the last blank line outside code
    qsizetype lastLineEnd = -1;
    std::optional<QString> fenceAtLineEnd = fence;
    for (qsizetype at = settled_; at < text.size();) {
        const qsizetype lf = text.indexOf(u'\n', at);
        // A line without its end is not judged, since the next delta may still turn it into a
        // fence or something else.
        if (lf < 0) break;
        const QStringView line = QStringView(text).mid(at, lf - at);
        // A fence line switches between code and text, and the opening line is kept whole,
        // language word included, so that it can be repeated later. A blank line counts only
        // outside code, and not directly at settled_, where the piece would hold nothing else.
        if (isFenceLine(line)) {
            fenced = !fenced;
            fence = fenced ? std::optional<QString>(line.trimmed().toString()) : std::nullopt;
        } else if (!fenced && line.trimmed().isEmpty() && at > settled_) {
            lastBlank = lf + 1;  // every block before it is finished
        }
        at = lf + 1;
        lastLineEnd = at;
        fenceAtLineEnd = fence;
    }
    // No fence is passed on, because blank lines inside code were not counted.
    if (lastBlank > settled_) return Cut{lastBlank, std::nullopt};
    // A tail of exactly 2048 characters stays live; one more and it is cut.
    if (text.size() - settled_ <= kMaxLiveTailChars) return std::nullopt;
    // Too long without a blank line: settle what ends a line, or, in one endless line, a piece of it.
    if (lastLineEnd > settled_) return Cut{lastLineEnd, fenceAtLineEnd};
    qsizetype end = settled_ + kMaxLiveTailChars;
    // Steps back by one if the cut would fall between the two halves of a surrogate pair, which
    // would break the character in both views.
    if (text[end - 1].isHighSurrogate()) --end;
    return Cut{end, fence};
}

// Makes a view for the text from settled_ to the cut. Each piece is parsed alone, so one that
// starts within code gets the opening fence again, and one that ends within code gets a closing
// fence; otherwise the code would be read as prose.
void StreamingMessageView::settle(const QString& text, const Cut& cut) {
    QString piece = text.mid(settled_, cut.end - settled_);
    if (fence_) piece.prepend(*fence_ + u'\n');
    if (cut.fence) {
        // Closed by as many fence characters as opened it.
        const QChar mark = cut.fence->front();
        qsizetype run = 0;
        while (run < cut.fence->size() && cut.fence->at(run) == mark) ++run;
        // The line break comes first because a cut within an endless line does not end with one,
        // and a closing fence needs a line to itself.
        piece += u'\n' + QString(mark).repeated(run);
    }
    auto* view = new platform::MarkdownView;
    view->setObjectName(QStringLiteral("streamingSettled"));
    view->setSelectable(false);
    setChatMarkdown(view, piece);
    settledColumn_->addWidget(view);
    // Updated last, as the lines above still need the old start and the old fence.
    settled_ = cut.end;
    fence_ = cut.fence;
}

// Runs at each change of the streamed text. Within one answer the text may only grow: a text
// shorter than settled_ is the sign of a new answer, so the controller's text has to drop below
// that length, for instance to empty, between two answers.
void StreamingMessageView::showText() {
    const QString& text = c_->streamingText.peek();
    // Typing indicator and answer take turns: one is visible while the text is empty, the other
    // once it is not.
    typing_->setVisible(text.isEmpty());
    answer_->setVisible(!text.isEmpty());
    if (text.size() < settled_) {
        // A new answer: what was settled belongs to the old one.
        while (QLayoutItem* item = settledColumn_->takeAt(0)) {
            // A layout item does not own its widget, so after takeAt both have to be deleted.
            delete item->widget();
            delete item;
        }
        settled_ = 0;
        fence_.reset();
    }
    // Finished blocks are rendered once; each delta renders only the unfinished tail, so its
    // cost does not grow with the answer.
    while (const std::optional<Cut> cut = nextCut(text)) settle(text, *cut);
    QString tail = text.mid(settled_);
    // The fence is opened again but not closed, as Markdown lets an open fence run to the end of
    // the text; the cursor then stands inside the code.
    if (fence_) tail.prepend(*fence_ + u'\n');
    if (!text.isEmpty()) setChatMarkdown(answer_, tail + kCursor);
}

}  // namespace app
