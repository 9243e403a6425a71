/*
 * Lists the stored conversations and lets the user open, start or delete one, with the same list
 * serving the side pane and the bottom sheet. The tiles are built inside a RebuildBox that reads
 * the conversations and a tick counter, so a change in either builds them anew, while the
 * highlight of the active one is followed by each tile alone. The pane pushes a new time into the
 * list once a minute; the sheet takes the current time at each build. Taps in the sheet close it
 * before calling the controller, so handlers first copy what they still need.
 */
#include "app/presentation/chat/widgets/conversations_sheet.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/agent_avatar.widget.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"
#include "platform/widgets/rebuild_box.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The list.
constexpr QMargins kHeaderPadding{16, 12, 8, 8};
constexpr int kEmptyIcon = 40;
constexpr int kEmptyGap = 8;
constexpr QMargins kEmptyPadding{16, 24, 16, 24};
// The tile.
constexpr int kTileHeight = 64;
constexpr QMargins kTilePadding{12, 8, 8, 8};
constexpr int kTileAvatar = 36;
constexpr int kTileGap = 12;
constexpr int kTileRadius = 12;
constexpr int kTrashBox = 36;
constexpr int kTrashIcon = 18;
// The sheet.
constexpr int kSheetMaxWidth = 600;
constexpr double kSheetMaxHeight = 0.75;
constexpr double kSheetRadius = 24;

const QString kEmptyText = QStringLiteral("لا توجد محادثات محفوظة بعد");

// Goes through the platform clock, the same one that runs the pane's timer, so labels and ticks
// share one notion of time.
QDateTime currentTime() { return platform::Clock::current().now().toLocalTime(); }

// A button with widgets laid over it: avatar, title and subtitle let the mouse through so that a
// press anywhere on them reaches the tile, while the trash button keeps its own clicks. The title
// label holds a cut text; the full one stays in conversation_.
class ConversationTile : public PaintedButton {
public:
    ConversationTile(ChatController* c, AgentConversationPtr conversation, const QString& timeLabel, bool inSheet)
        : c_(c), conversation_(std::move(conversation)), inSheet_(inSheet) {
        setObjectName(QStringLiteral("conversationTile"));
        // The full title, since the visible label may be cut.
        setAccessibleName(conversation_->title);
        setFixedHeight(kTileHeight);
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = cardRow(this, kTilePadding, kTileGap);
        auto* avatar = new AgentAvatar(conversation_->agentId, kTileAvatar);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        title_ = textLabel(conversation_->title, t.textTheme.bodyMedium, TextTone::onSurface, {}, false);
        title_->setObjectName(QStringLiteral("conversationTitle"));
        title_->setTextFormat(Qt::PlainText);
        title_->setFont(withVerseFallback(title_->font()));
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Together with the Ignored policy this keeps a long title from widening the tile: the
        // label takes the width that is left, and elide() cuts the text to fit it.
        title_->setMinimumWidth(1);
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        col->addWidget(title_);
        // The time label is fixed for the life of the tile; a later time shows only when the list
        // builds new tiles.
        QLabel* subtitle = textLabel(timeLabel + QStringLiteral(" · ") + c->agentTitle(conversation_->agentId),
                                     t.textTheme.labelSmall, TextTone::onSurfaceVariant, {}, false);
        subtitle->setObjectName(QStringLiteral("conversationSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(subtitle);
        row->addLayout(col, 1);
        auto* trash = new IconButton(QStringLiteral("trash-2"), kTrashIcon, kTrashBox,
                                     [](const ThemeData& th) { return th.appColors.textMuted; });
        trash->setObjectName(QStringLiteral("deleteConversation"));
        trash->setToolTip(QStringLiteral("حذف المحادثة"));
        trash->setAccessibleName(QStringLiteral("حذف المحادثة"));
        QPointer<ChatController> controller(c);
        AgentConversationPtr conv = conversation_;
        connect(trash, &QAbstractButton::clicked, this, [controller, conv] {
            if (controller) confirmDeleteConversation(controller, conv);
        });
        row->addWidget(trash);
        connect(this, &QAbstractButton::clicked, this, [this, controller, conv] {
            // Closing the sheet may take this tile with it: keep what the tap needs first.
            const QPointer<ChatController> c = controller;
            const AgentConversationPtr opened = conv;
            if (inSheet_) closeAppSheet(this);
            // Only the two locals are used after the close: the captures live in the connection,
            // which goes away with the tile.
            if (c) c->openConversation(opened);
        });
        // Sets the starting state, so the tile is right before the first change arrives.
        follow();
        // Each tile follows the active conversation by itself.
        platform::ever(c->activeConversation, this, [this] { follow(); });
    }
    bool isActive() const { return active_; }

protected:
    // The layout has already given the title its new width by the time this runs, so the text can
    // be cut to it here.
    void resizeEvent(QResizeEvent* e) override {
        QAbstractButton::resizeEvent(e);
        elide();
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(t.colorScheme.primary, 2) : Qt::NoPen);
        QColor fill = Qt::transparent;
        // The active fill wins over the hover fill, which is the text colour at 18 of 255, about 7
        // percent.
        if (active_) fill = t.appColors.primarySurface;
        else if (underMouse()) fill = QColor(t.colorScheme.onSurface.red(), t.colorScheme.onSurface.green(),
                                             t.colorScheme.onSurface.blue(), 0x12);
        p.setBrush(fill);
        // The focus pen is 2 wide and reaches 1 pixel beyond the rectangle, so the inset of 1 at
        // top and bottom keeps it inside the tile.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), kTileRadius, kTileRadius);
    }

private:
    void follow() {
        const auto& active = c_->activeConversation.peek();
        // Compared by id, so a different object for the same conversation still counts; with no
        // active conversation the tile is inactive.
        active_ = active && active->id == conversation_->id;
        QFont f = title_->font();
        f.setWeight(active_ ? QFont::Bold : QFont::Medium);
        title_->setFont(f);
        // Bold runs wider than medium, so a title that fitted before may need cutting again.
        elide();
        update();
    }
    void elide() {
        // Cuts from the full title, not from the label's present text, so a wider tile brings back
        // what was hidden. The lower bound covers a label that has no width yet.
        const int w = std::max(1, title_->width());
        title_->setText(QFontMetrics(title_->font()).elidedText(conversation_->title, Qt::ElideRight, w));
    }
    ChatController* c_;
    AgentConversationPtr conversation_;
    bool inSheet_;
    bool active_ = false;
    QLabel* title_;
};

}  // namespace

// Whole units are counted and the remainder dropped: 59 min 59 s gives 59 minutes, 90 minutes give
// 1 hour, 47 hours give 1 day, and from 30 days on the date is shown. A time later than now gives
// a negative count and falls under the first case, the label for "now".
QString conversationTimeLabel(const QDateTime& time, const QDateTime& now) {
    const qint64 ms = time.msecsTo(now);
    const qint64 minutes = ms / 60000;
    // The nouns keep one form for every count ("قبل ٥ دقيقة"), as the list is written.
    if (minutes < 1) return QStringLiteral("الآن");
    if (minutes < 60) return QStringLiteral("قبل ") + AppUtils::toArabicNumbers(minutes) + QStringLiteral(" دقيقة");
    const qint64 hours = ms / 3600000;
    if (hours < 24) return QStringLiteral("قبل ") + AppUtils::toArabicNumbers(hours) + QStringLiteral(" ساعة");
    const qint64 days = ms / 86400000;
    if (days < 30) return QStringLiteral("قبل ") + AppUtils::toArabicNumbers(days) + QStringLiteral(" يوم");
    // Converted to local time first, so that the day is the user's own even if the time is held in
    // another zone.
    const QDate d = time.toLocalTime().date();
    return AppUtils::toArabicNumbers(d.year()) + QLatin1Char('/') + AppUtils::toArabicNumbers(d.month()) + QLatin1Char('/') +
           AppUtils::toArabicNumbers(d.day());
}

void confirmDeleteConversation(ChatController* controller, AgentConversationPtr conversation) {
    // A lambda without captures, with all it needs passed as parameters: a coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda as soon as the
    // first await suspends and this statement ends.
    platform::detach([](QPointer<ChatController> c, std::shared_ptr<platform::Controller> alive, AgentConversationPtr conv) -> QCoro::Task<> {
        // The handle is never read; it is held in the frame so that it lasts as long as the
        // question and the deletion do.
        Q_UNUSED(alive);
        auto asking = askConfirmation(QStringLiteral("حذف المحادثة"),
                                      QStringLiteral("هل تريد حذف محادثة «") + conv->title + QStringLiteral("»؟"),
                                      QStringLiteral("إلغاء"), QStringLiteral("حذف"), true);
        const std::optional<bool> answer = co_await std::move(asking);
        // The controller may have gone or been closed while the question stood open, and a
        // question dismissed without an answer counts as a no.
        if (!c || c->isClosed() || !answer.value_or(false)) co_return;
        QCoro::Task<> deleting = c->deleteConversation(conv);
        co_await std::move(deleting);
    }(QPointer<ChatController>(controller), controller->keepAlive(), std::move(conversation)));
}

ConversationsList::ConversationsList(ChatController* c, bool inSheet, std::optional<QDateTime> now, QWidget* parent)
    : QWidget(parent), c_(c), inSheet_(inSheet), now_(std::move(now)) {
    setObjectName(inSheet ? QStringLiteral("conversationsSheetList") : QStringLiteral("conversationsPaneList"));
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderPadding);
    QLabel* title = textLabel(QStringLiteral("المحادثات"), t.textTheme.titleMedium.withWeight(700), TextTone::onSurface, {}, false);
    title->setObjectName(QStringLiteral("conversationsTitle"));
    header->addWidget(title, 1);
    auto* add = new QPushButton(QStringLiteral("محادثة جديدة"));
    add->setObjectName(QStringLiteral("newConversationButton"));
    add->setProperty("variant", "link");
    add->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("plus")), t.colorScheme.primary, {18, 18}));
    add->setCursor(Qt::PointingHandCursor);
    QPointer<ChatController> controller(c);
    connect(add, &QPushButton::clicked, this, [this, controller] {
        const QPointer<ChatController> c = controller;
        // Same order as a tile's tap: the controller is copied to a local first, because closing
        // the sheet may take this list and the handler's captures with it.
        if (inSheet_) closeAppSheet(this);
        if (c) c->newConversation();
    });
    header->addWidget(add);
    col->addLayout(header);
    area_ = new QVBoxLayout;
    area_->setContentsMargins(0, 0, 0, 0);
    // In the sheet the area is as tall as its content; in the pane it takes all the height below
    // the header.
    col->addLayout(area_, inSheet ? 0 : 1);
    // What buildList reads with get() decides when it runs again: the conversations and ticks_.
    area_->addWidget(new platform::RebuildBox([this] { return buildList(); }), 1);
}

void ConversationsList::setNow(QDateTime now) {
    // Must come before the tick, since the rebuild that the tick sets off reads now_.
    now_ = std::move(now);
    // The pane's minute tick: the same list, later labels.
    ticks_ = ticks_.peek() + 1;
}

QWidget* ConversationsList::buildList() {
    const ThemeData& t = AppTheme::of(nullptr);
    // The value is not used; the read alone ties this build to setNow().
    ticks_.get();
    QList<AgentConversationPtr> shown;
    // Conversations without content get no tile, so a store holding only such ones shows the empty
    // block.
    for (const auto& conv : c_->conversations.get())
        if (!conv->isEmpty()) shown << conv;
    if (shown.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("conversationsEmpty"));
        auto* col = cardColumn(empty, kEmptyPadding, kEmptyGap);
        col->addWidget(new AppIcon(QStringLiteral("messages-square"), kEmptyIcon,
                                   [](const ThemeData& th) { return th.colorScheme.outlineVariant; }),
                       0, Qt::AlignHCenter);
        col->addWidget(textLabel(kEmptyText, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter));
        if (!inSheet_) col->addStretch(1);  // in the pane the block stands at the top
        return empty;
    }
    // Taken once for the whole build, so all labels are measured against the same moment.
    const QDateTime now = now_.value_or(currentTime());
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("conversationTiles"));
    auto* col = cardColumn(tiles, {4, 0, 4, 8}, 2);
    for (const auto& conv : shown) col->addWidget(new ConversationTile(c_, conv, conversationTimeLabel(conv->updatedAt, now), inSheet_));
    if (inSheet_) return tiles;  // as tall as its tiles
    // Spare height goes below the tiles, so a short list stays at the top.
    col->addStretch(1);
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("conversationsScroll"));
    tiles->setAutoFillBackground(false);
    scroll->setWidget(tiles);
    return scroll;
}

ConversationsPane::ConversationsPane(ChatController* c, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("conversationsPane"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // With a time given, the labels hold still between ticks. A conversation updated 20 s after
    // the last tick lies ahead of that time and reads as "now" if the list is rebuilt before the
    // next one.
    list_ = new ConversationsList(c, false, currentTime());
    l->addWidget(list_);
    tick();
}

ConversationsPane::~ConversationsPane() {
    // The callback uses list_, so a pending tick must not outlive the pane; 0 means that none is
    // pending.
    if (timer_) platform::Clock::current().cancel(timer_);
}

// A single shot that arms itself again after each run, so at most one tick is pending at a time.
void ConversationsPane::tick() {
    // Once a minute while the pane stands, so that "الآن" becomes "قبل ١ دقيقة" by itself.
    timer_ = platform::Clock::current().singleShot(kRefreshMs, this, [this] {
        // The shot has fired, so its id is dropped before anything else and the destructor won't
        // cancel a spent timer.
        timer_ = 0;
        list_->setNow(currentTime());
        tick();
    });
}

namespace {
// The sheet's surface with its top corners rounded, drawn at paint time from the theme.
class SheetSurface : public QWidget {
public:
    SheetSurface() {
        AppSheetScope::set(this, AppSheetPresentation::bottom);
        // The corners outside the rounded path stay unpainted and have to let the page show
        // through.
        setAttribute(Qt::WA_TranslucentBackground);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // Runs from the bottom left up and around: each top corner is a curve pulled towards the
        // true corner, starting 24 below it and ending 24 beside it. The bottom corners stay
        // square.
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + kSheetRadius);
        path.quadTo(r.left(), r.top(), r.left() + kSheetRadius, r.top());
        path.lineTo(r.right() - kSheetRadius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + kSheetRadius);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, AppTheme::of(this).colorScheme.surface);
    }
};
}  // namespace

void showConversationsSheet(QWidget* context, ChatController* controller) {
    Q_UNUSED(context);
    // Without a navigator there is nothing to show the sheet on, so the call does nothing.
    if (!platform::Nav::tryInstance()) return;
    AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::bottom);
    o.route.maxWidth = kSheetMaxWidth;
    o.route.maxHeightFraction = kSheetMaxHeight;
    QPointer<ChatController> c(controller);
    // The builder holds a guarded pointer, so if the controller is gone when it runs, the sheet
    // comes up with its grabber and no list.
    platform::detach(showAppSheet(
        [c]() -> QWidget* {
            auto* frame = new SheetSurface;
            frame->setObjectName(QStringLiteral("conversationsSheet"));
            frame->setLayoutDirection(Qt::RightToLeft);
            auto* col = new QVBoxLayout(frame);
            col->setContentsMargins(0, 8, 0, 8);
            col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
            // No time is passed, so each build of this list reads the clock itself.
            if (c) col->addWidget(new ConversationsList(c, true));
            return frame;
        },
        o));
}

}  // namespace app
