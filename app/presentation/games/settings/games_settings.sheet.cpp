/*
 * Builds the games settings sheet and runs what its rows do. openGamesSettings shows a
 * GamesSettingsSheet, which stacks the name field, the sound rows and the vibration row in one
 * scrolling column. The sound and vibration rows hold no state of their own: a click goes to the
 * registered service, and a sync lambda paints the service's observable state back. The name field
 * follows a GamePlayerProfile and compares the typed text with committed_ to tell an unsaved draft
 * from a settled name. A server name change runs as a coroutine that asks first, and it checks
 * after each wait that the field still exists.
 */
#include "app/presentation/games/settings/games_settings.sheet.h"

#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"
#include "app/infrastructure/text/month_names.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/games_dark.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/controls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The panel
const QColor kPanelFill(0x1B, 0x18, 0x33);
const QColor kPanelBorder(255, 255, 255, 31);
constexpr int kPanelRadius = 28;
constexpr int kPanelPadding = 20;
constexpr int kPanelTopInset = 12;
// Counts towards kPanelPadding: the constructor gives the outer layout 4 and the content 20 - 4 =
// 16, so the rows still sit 20 from the panel's edge while the scroll bar runs nearer to it.
constexpr int kBarInset = 4;
constexpr int kMaxWidth = 600;
constexpr int kTitleSize = 19;
// The name field
const QColor kGamesSettingsGold(0xE8, 0xB2, 0x3F);
const QColor kText(Qt::white);
const QColor kDim(255, 255, 255, 150);
const QColor kFaint(255, 255, 255, 90);
const QColor kFieldFill(255, 255, 255, 15);
const QColor kError(0xF8, 0x71, 0x71);
const QColor kSuccess(0x4A, 0xDE, 0x80);
constexpr int kLabelSize = 15;
constexpr int kFieldSize = 16;
constexpr int kHintSize = 12;
constexpr int kHeaderIcon = 20;
// The rows
constexpr int kRowTitleSize = 15;
constexpr int kRowSubtitleSize = 12;
constexpr int kRowIcon = 22;
constexpr int kChipHeight = 38;
// The confirmation
const QColor kBarrier(0, 0, 0, 158);

// Used as the placeholder of the field, not as its text, so an untouched empty field still counts
// as blank and cannot be saved.
const QString kGamesSettingsDefaultName = QStringLiteral("لاعب Tavrel");

// Plain text only: names and the server's words never become markup.
QLabel* label(const QString& s, int size, QColor color, QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(s);
    l->setFont(cairoFont(size, weight));
    // Wrapping makes a label's height depend on its width, which is why the sheet works out its
    // height through heightForWidth.
    l->setWordWrap(true);
    setTextColour(l, color);
    return l;
}

platform::SvgIconView* icon(const QString& name, QColor color, int size, QWidget* parent = nullptr) {
    return new platform::SvgIconView(appIconPath(name), color, size, parent);
}

// Writes a colour for a Qt style sheet, keeping alpha on QColor's 0 to 255 scale: kDim becomes
// rgba(255,255,255,150).
QString css(QColor c) { return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()); }

QPushButton* textButton(const QString& text, const QString& iconName, QWidget* parent = nullptr) {
    auto* b = new QPushButton(text, parent);
    b->setFont(cairoFont(14, QFont::Bold));
    b->setCursor(Qt::PointingHandCursor);
    if (!iconName.isEmpty()) b->setIcon(platform::SvgIcon::icon(appIconPath(iconName), kGamesSettingsGold, {18, 18}));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 4px; }").arg(css(kGamesSettingsGold)));
    return b;
}

// One character between U+0600 and U+06FF is enough, so "خطأ 500" passes and "Error 500" does not.
// Empty text gives false. playerNameRefusalText uses this to decide whether a server message can
// be shown as it is.
bool readsAsArabic(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    return false;
}

// Resolves to true when the player presses the confirming button. Without a Nav there is nowhere
// to ask, and the answer is no, so a name is not changed unasked.
QCoro::Task<bool> confirmNameChange(QString name) {
    if (!platform::Nav::tryInstance()) co_return false;
    auto builder = [name]() -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("nameChangeDialog"));
        box->setLayoutDirection(Qt::RightToLeft);
        box->setMaximumWidth(420);
        // The object name in the selector keeps the fill and border on the box; a bare QWidget
        // rule would also reach the labels and buttons inside it.
        box->setStyleSheet(QStringLiteral("QWidget#nameChangeDialog { background: #201D3A; border-radius: 22px; border: 1px solid rgba(255,255,255,31); }"));
        GamesDark::apply(box);
        auto* v = cardColumn(box, {22, 22, 22, 16}, 12);
        auto* badge = icon(QStringLiteral("badge"), kGamesSettingsGold, 34);
        v->addWidget(badge, 0, Qt::AlignHCenter);
        QLabel* title = label(QStringLiteral("تغيير اسم اللاعب؟"), 18, kText, QFont::Black);
        title->setAlignment(Qt::AlignCenter);
        v->addWidget(title);
        QLabel* framed = label(name, 17, kGamesSettingsGold, QFont::Bold);
        framed->setObjectName(QStringLiteral("newName"));
        framed->setAlignment(Qt::AlignCenter);
        framed->setStyleSheet(QStringLiteral("QLabel#newName { border: 1px solid rgba(232,178,63,120); border-radius: 12px; background: rgba(232,178,63,26); padding: 10px; }"));
        v->addWidget(framed);
        QLabel* text = label(QStringLiteral("بعد الحفظ لن يمكنك تغييره مرة أخرى قبل سنة كاملة"), 13, kDim);
        text->setAlignment(Qt::AlignCenter);
        v->addWidget(text);
        auto* row = new QHBoxLayout;
        auto* back = new QPushButton(QStringLiteral("تراجع"));
        auto* ok = new QPushButton(QStringLiteral("تأكيد التغيير"));
        for (QPushButton* b : {back, ok}) {
            b->setFont(cairoFont(14, QFont::Bold));
            b->setCursor(Qt::PointingHandCursor);
        }
        back->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,178); border: 1px solid rgba(255,255,255,60); border-radius: 14px; padding: 10px; background: transparent; }"));
        ok->setStyleSheet(QStringLiteral("QPushButton { color: #1A1730; border-radius: 14px; padding: 10px; background: #E8B23F; }"));
        // Both buttons close the route that holds the box and pass their answer along as its
        // result, false here and true below.
        QObject::connect(back, &QPushButton::clicked, box, [box] { platform::Nav::instance().closeRouteOf(box, false); });
        QObject::connect(ok, &QPushButton::clicked, box, [box] { platform::Nav::instance().closeRouteOf(box, true); });
        row->addWidget(back, 1);
        row->addSpacing(10);
        row->addWidget(ok, 1);
        v->addLayout(row);
        return box;
    };
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog);
    options.barrierColor = kBarrier;
    auto asking = showAppSheet(builder, options);
    const QVariant answer = co_await std::move(asking);
    // An empty QVariant converts to false, so a dialog that ends without an answer counts as a
    // refusal.
    co_return answer.toBool();
}

// A switch row: icon, title and subtitle, and the switch at the end.
class SwitchRow : public QWidget {
public:
    SwitchRow(QString title, QString subtitle, QWidget* parent = nullptr) : QWidget(parent) {
        auto* h = cardRow(this, {0, 8, 0, 8}, 12);
        // The first icon just fills the place; serviceToggleTile sets the right path as soon as
        // the row is built.
        icon_ = icon(QStringLiteral("volume-2"), kGamesSettingsGold, kRowIcon);
        h->addWidget(icon_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label(title, kRowTitleSize, kText, QFont::Bold));
        texts->addWidget(label(subtitle, kRowSubtitleSize, kDim));
        h->addLayout(texts, 1);
        switch_ = new platform::ToggleSwitch;
        switch_->setCheckable(true);
        platform::ToggleSwitch::Colors colors;
        colors.activeTrack = kGamesSettingsGold;
        colors.inactiveTrack = QColor(255, 255, 255, 40);
        switch_->setColors(colors);
        h->addWidget(switch_, 0, Qt::AlignVCenter);
    }
    // Public because serviceToggleTile drives both from its sync lambda. They belong to the row as
    // child widgets.
    platform::SvgIconView* icon_;
    platform::ToggleSwitch* switch_;
};

// One chip of the sound theme row.
KitButton* themeChip(QString text) {
    KitButton::Style style = KitButton::pill(
        [](const ThemeData&, const KitButton::State& s) {
            // One factor fades fill, border and ink together. A disabled, unchecked chip ends with
            // ink at 0.45 * 0.8 = 0.36 opacity; a disabled, checked one with 0.45, so the chosen
            // theme can still be told apart while the sound is off.
            const double dim = s.enabled ? 1.0 : 0.45;
            QColor fill = s.checked ? QColor(kGamesSettingsGold.red(), kGamesSettingsGold.green(), kGamesSettingsGold.blue(), 60)
                                    : QColor(255, 255, 255, 14);
            QColor border = s.checked ? kGamesSettingsGold : QColor(255, 255, 255, 40);
            fill.setAlphaF(fill.alphaF() * dim);
            border.setAlphaF(border.alphaF() * dim);
            QColor ink = s.checked ? kGamesSettingsGold : kText;
            ink.setAlphaF(dim * (s.checked ? 1.0 : 0.8));
            return KitButton::Look{.fill = fill, .border = border, .borderWidth = 1.2, .ink = ink};
        },
        kChipHeight);
    style.font = cairoFont(14, QFont::Bold);
    style.hint = QSize(90, kChipHeight);
    style.checkable = true;
    auto* chip = new KitButton(std::move(style), std::move(text));
    chip->setMinimumHeight(kChipHeight);
    return chip;
}

// Painted rather than filled from the palette, which a style sheet around the sheet overrides.
QWidget* divider() {
    return new Hairline(Qt::Horizontal, [](const ThemeData&) { return QColor(255, 255, 255, 26); });
}

// A switch row that follows the service's `enabled`, its icon showing the state; a click hands
// the new state to onClick. None while the service is not registered.
template <typename Service>
QWidget* serviceToggleTile(const QString& name, const QString& title, const QString& subtitle, const QString& onIcon,
                           const QString& offIcon, void (*onClick)(Service*, bool)) {
    auto& r = platform::Registry::instance();
    if (!r.isRegistered<Service>()) return nullptr;
    // The lambdas below keep this bare pointer, so the service has to outlive the row.
    Service* service = r.find<Service>();
    auto* row = new SwitchRow(title, subtitle);
    row->setObjectName(name);
    // Runs one way, from service to row. setChecked emits toggled but not clicked, so a sync does
    // not come back through onClick.
    auto sync = [row, service, onIcon, offIcon] {
        const bool on = service->enabled.peek();
        row->switch_->setChecked(on);
        row->icon_->setPath(appIconPath(on ? onIcon : offIcon));
    };
    // Sets the first state by hand, so the row is right before the service reports a change.
    sync();
    platform::ever(service->enabled, row, sync);
    // A checkable button flips before it emits clicked, so `on` is the state the player has just
    // asked for.
    QObject::connect(row->switch_, &QAbstractButton::clicked, row, [service, onClick](bool on) { onClick(service, on); });
    return row;
}

QWidget* soundToggleTile() {
    return serviceToggleTile<GameSoundService>(
        QStringLiteral("soundToggle"), QStringLiteral("المؤثرات الصوتية"),
        QStringLiteral("نقرات قصيرة للمؤقت والإجابات والتلميحات ونهاية الجولة — بلا موسيقى"), QStringLiteral("volume-2"),
        QStringLiteral("volume-x"), [](GameSoundService* sound, bool on) {
            // The tap goes through playGameHaptic and does not depend on the sound switch, so
            // turning the sound off is felt as well.
            playGameHaptic(GameHaptic::tap);
            sound->setEnabled(on);
        });
}

QWidget* soundThemeRow() {
    auto& r = platform::Registry::instance();
    if (!r.isRegistered<GameSoundService>()) return nullptr;
    GameSoundService* sound = r.find<GameSoundService>();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("soundThemeRow"));
    auto* v = cardColumn(box, {0, 4, 0, 8}, 8);
    QLabel* title = label(QStringLiteral("نمط الأصوات"), 14, kText, QFont::Bold);
    v->addWidget(title);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    QList<KitButton*> all;
    for (GameSoundTheme theme : {GameSoundTheme::classic, GameSoundTheme::soft, GameSoundTheme::playful}) {
        auto* chip = themeChip(gameSoundThemeLabel(theme));
        // The chip carries its theme's name as a property; sync finds the chosen chip by comparing
        // that string with the name of the service's theme.
        chip->setProperty("theme", gameSoundThemeName(theme));
        QObject::connect(chip, &QAbstractButton::clicked, chip, [sound, theme, chip] {
            // The theme is set before the sample is played, so the player hears the theme just
            // picked.
            sound->setTheme(theme);
            sound->play(GameSound::correct);
            playGameHaptic(GameHaptic::tap);
            // A click flips a checkable button, and no button group holds these chips, so pressing
            // the chosen chip again would clear it. The theme does not change in that case, so
            // this line, not the theme's sync, keeps the chip lit.
            chip->setChecked(true);
        });
        chips->addWidget(chip, 1);
        all << chip;
    }
    v->addLayout(chips);
    // Depends on two observables, the switch and the theme, and is registered for both below. With
    // the sound off the chips are disabled and the title fades, but the check mark still follows
    // the theme.
    auto sync = [sound, all, title] {
        const bool on = sound->enabled.peek();
        setTextColour(title, on ? kText : kFaint);
        for (KitButton* c : all) {
            c->setEnabled(on);
            c->setChecked(c->property("theme").toString() == gameSoundThemeName(sound->theme.peek()));
        }
    };
    sync();
    platform::ever(sound->enabled, box, sync);
    platform::ever(sound->theme, box, sync);
    return box;
}

QWidget* hapticsToggleTile() {
    return serviceToggleTile<GameHapticsService>(
        QStringLiteral("hapticsToggle"), QStringLiteral("الاهتزاز"), QStringLiteral("رجّة قصيرة لكل حدث — الإجابة والخطأ وتبديل الأدوار"),
        QStringLiteral("vibrate"), QStringLiteral("smartphone"), [](GameHapticsService* haptics, bool on) {
            // Enabling comes first, so the service is already on when it is asked for the sample.
            // Switching off plays nothing.
            haptics->setEnabled(on);
            if (on) haptics->play(GameHaptic::correct);
        });
}

}  // namespace

QString unlockDateAr(const QDateTime& date) {
    // The day is taken after the move to local time: 22:30 UTC on the 4th reads as the 5th for a
    // player at UTC+3.
    const QDate d = date.toLocalTime().date();
    return QString::number(d.day()) + QLatin1Char(' ') + gregorianMonthName(d.month()) + QLatin1Char(' ') + QString::number(d.year());
}

// Picks the hint by mode first. The error matters in pending mode alone and the record in locked
// mode alone, so a leftover error does not show once the name is editable.
QString playerNameHint(std::optional<ChallengesError> error, PlayerNameMode mode, const std::optional<GamePlayerName>& record) {
    switch (mode) {
    case PlayerNameMode::local: return QStringLiteral("يُحفظ على هذا الجهاز — سجّل الدخول ليظهر في لوحة الصدارة");
    case PlayerNameMode::pending:
        // Pending without an error means the name is still being fetched; with one, the error
        // decides the text.
        if (!error) return QStringLiteral("جارٍ التحقق من اسم اللاعب…");
        switch (*error) {
        case ChallengesError::offline: return QStringLiteral("تعذّر الاتصال بالخادم — لا يمكن تعديل الاسم الآن");
        case ChallengesError::unauthorized: return QStringLiteral("انتهت الجلسة — سجّل الدخول من جديد لتعديل الاسم");
        case ChallengesError::server: return QStringLiteral("تعذّر جلب اسم اللاعب من الخادم");
        case ChallengesError::signedOut: return QStringLiteral("سجّل الدخول ليظهر اسمك في لوحة الصدارة");
        }
        break;
    case PlayerNameMode::editable:
        return QStringLiteral("هذا هو الاسم الذي يظهر في لوحة الصدارة — ويمكن تغييره مرة واحدة كل سنة، فاختر بعناية");
    case PlayerNameMode::locked:
        // Locked without a known date still has to say something, so this text names no day. Past
        // this line nextChangeAt is set and can be dereferenced.
        if (!record || !record->nextChangeAt) return QStringLiteral("لا يمكن تغيير اسم اللاعب حاليًا — يُسمح بتغييره مرة واحدة كل سنة");
        if (record->nameChangedAt)
            return QStringLiteral("سبق أن غيّرت الاسم — يمكنك تغييره من جديد في ") + unlockDateAr(*record->nextChangeAt);
        return QStringLiteral("يُسمح بتغيير الاسم مرة واحدة كل سنة — التغيير القادم متاح في ") + unlockDateAr(*record->nextChangeAt);
    }
    return {};
}

// Prefers the server's own words when they hold Arabic, trimmed; otherwise the reason picks a
// fixed text. "Name taken" with the reason rejected therefore becomes the general "try again"
// line, and so does a message made of spaces.
QString playerNameRefusalText(const PlayerNameRefused& refusal) {
    if (refusal.message) {
        const QString trimmed = refusal.message->trimmed();
        if (!trimmed.isEmpty() && readsAsArabic(trimmed)) return trimmed;
    }
    switch (refusal.reason) {
    case PlayerNameRefusal::offline: return QStringLiteral("تعذّر الاتصال بالخادم — لم يتغيّر الاسم");
    case PlayerNameRefusal::unauthorized: return QStringLiteral("انتهت الجلسة — سجّل الدخول وأعد المحاولة");
    case PlayerNameRefusal::signedOut: return QStringLiteral("سجّل الدخول لتغيير اسم اللاعب");
    case PlayerNameRefusal::blank: return QStringLiteral("اكتب اسمًا أولًا");
    case PlayerNameRefusal::rejected:
    case PlayerNameRefusal::server: return QStringLiteral("تعذّر تغيير الاسم — حاول مرة أخرى");
    // An empty text makes rebuild hide the notice altogether.
    case PlayerNameRefusal::busy: return {};
    }
    return {};
}

QCoro::Task<> openGamesSettings() {
    // Without a Nav the call ends at once and shows nothing.
    if (!platform::Nav::tryInstance()) co_return;
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    auto showing = showAppSheet([] { return new GamesSettingsSheet; }, options);
    co_await std::move(showing);
}

// ---- the sheet

GamesSettingsSheet::GamesSettingsSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gamesSettingsSheet"));
    setLayoutDirection(Qt::RightToLeft);
    // paintEvent draws the panel itself; the translucent background lets what lies behind show
    // around its rounded top corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    // The scroll bar keeps clear of the panel's rounded top corners.
    outer->setContentsMargins(kBarInset, kPanelTopInset, kBarInset, 0);
    auto* scroll = plainScrollArea();
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The games' dark theme: its scroll bar and fields, whatever the app's theme.
    GamesDark::apply(this);
    auto* content = new QWidget;
    // Kept for heightForWidth, which measures this widget's layout directly.
    content_ = content;
    content->setAutoFillBackground(false);
    auto* v = cardColumn(content, {kPanelPadding - kBarInset, 0, kPanelPadding - kBarInset, kPanelPadding}, 10);
    auto* handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(255,255,255,60); border-radius: 2px;"));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel* title = label(QStringLiteral("إعدادات الألعاب"), kTitleSize, kText, QFont::Black);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(new PlayerNameField);
    v->addWidget(divider());
    // The tile functions return null while their service is not registered, so each result is
    // tested before it goes into the layout.
    if (QWidget* tile = soundToggleTile()) v->addWidget(tile);
    if (QWidget* row = soundThemeRow()) v->addWidget(row);
    v->addWidget(divider());
    if (QWidget* tile = hapticsToggleTile()) v->addWidget(tile);
    v->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    outer->addWidget(scroll);
}

int GamesSettingsSheet::heightForWidth(int w) const {
    // The scroll area alone would ask for a few rows; the content's own height is the need.
    const QMargins m = layout()->contentsMargins();
    const QLayout* l = content_->layout();
    // For w = 600 the content gets 600 - 4 - 4 = 592. If it needs 700 at that width, the sheet
    // asks for 700 + 12 + 0 = 712.
    const int inner = w - m.left() - m.right();
    // totalHeightForWidth counts the wrapped lines of the labels at this width; the plain hint
    // serves a layout whose height does not depend on width.
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(inner) : l->totalSizeHint().height();
    return h + m.top() + m.bottom();
}

QSize GamesSettingsSheet::sizeHint() const {
    const QSize base = QWidget::sizeHint();
    // The height is measured at a width held between 1 and kMaxWidth: a base width of 720 is
    // measured at 600, the widest the sheet can be, and a base width of 0 at 1.
    return {base.width(), heightForWidth(std::min(kMaxWidth, std::max(base.width(), 1)))};
}

void GamesSettingsSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom edge is pushed one radius below the widget. At a height of 500 the shape ends at
    // 528, its lower curves start at 500 and are clipped, so the panel meets the bottom edge
    // square. The half pixels centre the 1 px border on the pixel grid.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, kPanelRadius);
    p.setPen(QPen(kPanelBorder, 1));
    p.setBrush(kPanelFill);
    p.drawRoundedRect(r, kPanelRadius, kPanelRadius);
}

// ---- the name field

PlayerNameField::PlayerNameField(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("playerNameField"));
    profile_ = GamePlayerProfile::to();
    // Without a profile the field stays an empty strip of no height. Its child pointers stay null
    // and no signal is connected, so the other methods can rely on profile_ being set; a caller
    // using edit() or hint() has to expect null here.
    if (!profile_) {
        setFixedHeight(0);
        return;
    }
    auto* v = cardColumn(this, {0, 6, 0, 6}, 8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    headerIcon_ = icon(QStringLiteral("badge"), kGamesSettingsGold, kHeaderIcon);
    header->addWidget(headerIcon_);
    header->addWidget(label(QStringLiteral("اسم اللاعب"), kLabelSize, kText, QFont::Bold), 1);
    loading_ = new ProgressRing(16, 2, [](const ThemeData&) { return kGamesSettingsGold; });
    header->addWidget(loading_);
    v->addLayout(header);

    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("playerNameEdit"));
    edit_->setMaxLength(kMaxLength);
    edit_->setPlaceholderText(kGamesSettingsDefaultName);
    edit_->setFont(cairoFont(kFieldSize, QFont::Bold));
    edit_->setMinimumHeight(48);
    v->addWidget(edit_);

    // Starts empty, like the notice below; the first rebuild fills both.
    hint_ = label(QString(), kHintSize, kDim);
    hint_->setObjectName(QStringLiteral("playerNameHint"));
    v->addWidget(hint_);
    notice_ = label(QString(), 13, kError, QFont::Bold);
    notice_->setObjectName(QStringLiteral("playerNameNotice"));
    v->addWidget(notice_);

    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("حفظ الاسم"));
    saveButton->setObjectName(QStringLiteral("saveName"));
    saveButton->setFont(cairoFont(14, QFont::Bold));
    saveButton->setCursor(Qt::PointingHandCursor);
    saveButton->setMinimumHeight(40);
    // A click keeps the focus in the field: the button hides while saving, and focus passed on
    // to the field would select the typed name.
    saveButton->setFocusPolicy(Qt::NoFocus);
    saveButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1A1730; background: #E8B23F; border-radius: 14px; padding: 8px 18px; }"
        "QPushButton:disabled { color: rgba(255,255,255,90); background: rgba(255,255,255,20); }"));
    save_ = saveButton;
    saving_ = new ProgressRing(18, 2, [](const ThemeData&) { return kGamesSettingsGold; });
    retry_ = textButton(QStringLiteral("إعادة المحاولة"), QStringLiteral("refresh-cw"));
    retry_->setObjectName(QStringLiteral("retryName"));
    // These three share one row. Their conditions in rebuild exclude each other, so at most one is
    // visible, and none is in local or locked mode.
    buttons->addWidget(save_);
    buttons->addWidget(saving_);
    buttons->addWidget(retry_);
    buttons->addStretch(1);
    v->addLayout(buttons);

    // The name is settled and put in before textChanged is connected, so filling the field does
    // not count as typing.
    committed_ = computeCommitted();
    syncing_ = true;
    edit_->setText(committed_);
    syncing_ = false;

    connect(edit_, &QLineEdit::textChanged, this, &PlayerNameField::onTextChanged);
    connect(edit_, &QLineEdit::returnPressed, this, &PlayerNameField::submit);
    // No check for blank or unchanged text here, because updateSaveButton keeps the button
    // disabled in those cases. The Enter key has no such gate and goes through submit.
    connect(save_, &QAbstractButton::clicked, this, [this] { saveServerName(edit_->text().trimmed()); });
    connect(retry_, &QAbstractButton::clicked, this, [this] { profile_->refreshServerName(); });

    // The values read and dropped here are what the observer follows; rebuild itself takes most of
    // them through peek. A new profile value used by rebuild needs a read here too.
    platform::observe(this, [this] {
        (void)profile_->mode();
        (void)profile_->serverName.get();
        (void)profile_->saving.get();
        (void)profile_->nameLoading.get();
        (void)profile_->nameError.get();
        rebuild();
        // Waits for the next turn of the event loop, so the text is replaced outside the
        // observer's run, and the name is computed then, from the state at that moment. Having
        // `this` as context drops the call if the field is destroyed first.
        QTimer::singleShot(0, this, [this] { syncField(computeCommitted()); });
    });
    // Asks for the server name one turn after construction, when the field has normally been put
    // into its parent. A field with no parent that is not visible asks for nothing.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() || parentWidget()) profile_->refreshServerName();
    });
}

// The settled name for the current mode: the local one on this device, otherwise the server
// record's, or empty while there is no record.
QString PlayerNameField::computeCommitted() const {
    if (profile_->mode() == PlayerNameMode::local) return profile_->localName.peek().trimmed();
    const std::optional<GamePlayerName>& record = profile_->serverName.peek();
    return record ? record->name.trimmed() : QString();
}

void PlayerNameField::syncField(const QString& committed) {
    // Spaces at the ends do not count as a change; rewriting the field for them would move the
    // cursor.
    if (committed.trimmed() == committed_.trimmed()) return;
    // Text the player typed and has not saved stays.
    if (edit_->text().trimmed() != committed_.trimmed()) return;
    // Reached when the field still shows the old settled name. With "Falcon" settled and shown, a
    // server name "Eagle" replaces it; had the player typed "Falcon2", both the draft and
    // committed_ would have stayed.
    committed_ = committed;
    syncing_ = true;
    edit_->setText(committed);
    syncing_ = false;
    updateSaveButton();
}

// Derives every visible part of the field from the profile, refusal_ and saved_, so callers change
// those first and then call this. It can run repeatedly and does not touch the typed text.
void PlayerNameField::rebuild() {
    const PlayerNameMode mode = profile_->mode();
    const bool saving = profile_->saving.peek();
    // Typing is allowed in local and editable mode, and is blocked while a save is running so the
    // text cannot drift from the name being sent.
    const bool accepts = (mode == PlayerNameMode::local || mode == PlayerNameMode::editable) && !saving;
    // The member is declared as a plain QWidget; the cast holds because the constructor fills it
    // from icon().
    static_cast<platform::SvgIconView*>(headerIcon_)
        ->setPath(appIconPath(mode == PlayerNameMode::locked ? QStringLiteral("clock-alert") : QStringLiteral("badge")));
    loading_->setVisible(profile_->nameLoading.peek());
    edit_->setReadOnly(!accepts);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 14px; padding: 8px 14px; }")
                             .arg(css(accepts ? kText : kFaint), css(kFieldFill),
                                  css(accepts ? QColor(kGamesSettingsGold.red(), kGamesSettingsGold.green(), kGamesSettingsGold.blue(), 110) : QColor(255, 255, 255, 30))));
    hint_->setText(playerNameHint(profile_->nameError.peek(), mode, profile_->serverName.peek()));
    // A refusal wins over the success line, and with neither the notice gives up its space.
    if (refusal_) {
        notice_->setText(playerNameRefusalText(*refusal_));
        setTextColour(notice_, kError);
        notice_->setVisible(!notice_->text().isEmpty());
    } else if (saved_) {
        notice_->setText(QStringLiteral("تم حفظ الاسم الجديد"));
        setTextColour(notice_, kSuccess);
        notice_->setVisible(true);
    } else {
        notice_->clear();
        notice_->setVisible(false);
    }
    save_->setVisible(mode == PlayerNameMode::editable && !saving);
    saving_->setVisible(mode == PlayerNameMode::editable && saving);
    // Offered once loading has failed and stopped, so it does not sit beside the spinning ring.
    retry_->setVisible(mode == PlayerNameMode::pending && profile_->nameError.peek() && !profile_->nameLoading.peek());
    updateSaveButton();
}

void PlayerNameField::updateSaveButton() {
    const QString text = edit_->text().trimmed();
    // With "Falcon" settled, " Falcon " and blank text leave the button disabled, while "Falcon2"
    // enables it.
    save_->setEnabled(!profile_->saving.peek() && !text.isEmpty() && text != committed_.trimmed());
}

void PlayerNameField::onTextChanged(const QString& text) {
    // setText emits textChanged as typing does; the flag marks the changes the field makes itself.
    if (syncing_) return;
    if (profile_->mode() == PlayerNameMode::local) {
        // Local names are stored at each keystroke, with no save button. committed_ takes the raw
        // text, so the later syncField finds the same trimmed name and leaves the field and its
        // cursor alone.
        committed_ = text;
        profile_->setLocalName(text);
    } else if (refusal_ || saved_) {
        // In the other modes the first edit after a result clears its notice, since it spoke of
        // the earlier text.
        refusal_.reset();
        saved_ = false;
        rebuild();
    }
    updateSaveButton();
}

void PlayerNameField::submit() {
    // Enter also arrives in modes that have nothing to save on the server, so the mode is checked
    // here, along with the tests that gate the save button.
    if (profile_->mode() != PlayerNameMode::editable) return;
    const QString text = edit_->text().trimmed();
    if (!text.isEmpty() && text != committed_.trimmed()) saveServerName(text);
}

// The name is taken by value: it lives in the coroutine's frame, so the name confirmed is the name
// sent, even if the field is edited meanwhile.
QCoro::Task<> PlayerNameField::saveServerName(QString name) {
    if (profile_->saving.peek()) co_return;
    // alive_ dies with the field. The weak pointer sits in the coroutine's frame, so it can be
    // asked after a wait without touching `this`, which may be gone by then.
    std::weak_ptr<int> alive = alive_;
    refusal_.reset();
    saved_ = false;
    rebuild();
    // A caller's confirm takes the place of the dialog when it is set.
    auto asking = confirm ? confirm(name) : confirmNameChange(name);
    const bool confirmed = co_await std::move(asking);
    // Declining changes nothing and leaves the draft in the field.
    if (!confirmed || alive.expired()) co_return;
    GamePlayerProfile* profile = profile_;
    auto change = profile->changeServerName(name);
    const PlayerNameChangeResult result = co_await std::move(change);
    if (alive.expired()) co_return;
    if (const auto* changed = std::get_if<PlayerNameChanged>(&result)) {
        // Takes the name from the result rather than the typed one, so the field shows what was
        // accepted. With committed_ equal to the text, the draft counts as settled.
        committed_ = changed->name.name.trimmed();
        syncing_ = true;
        edit_->setText(committed_);
        syncing_ = false;
        playGameHaptic(GameHaptic::correct);
        saved_ = true;
    } else {
        const auto& refused = std::get<PlayerNameRefused>(result);
        // A busy refusal is dropped without a notice or a buzz, and refusal_ stays empty.
        if (refused.reason == PlayerNameRefusal::busy) co_return;
        playGameHaptic(GameHaptic::wrong);
        refusal_ = refused;
    }
    rebuild();
}

}  // namespace app
