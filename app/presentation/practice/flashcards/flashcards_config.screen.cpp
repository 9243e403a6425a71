/*
 * Builds the set-up form of a flashcards session and turns its choices into a FlashcardConfig. The
 * callbacks of the controls write the choice members and then call refresh, which pushes those
 * members back into the controls, the pool row and the start button, so the members hold the truth
 * and the widgets follow. A custom source goes through an asynchronous picker, whose result is
 * stored only if something was picked and the screen still exists. Starting copies the
 * configuration and swaps the page from the event loop. refresh uses the widgets unchecked, so
 * they must all be created before its first call.
 */
#include "app/presentation/practice/flashcards/flashcards_config.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/practice/flashcards/flashcards.screen.h"
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"
#include "app/presentation/shared/root_pool_picker.h"
#include "platform/navigation/nav.h"
#include "platform/views/controls.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The header.
constexpr int kHeadlineSize = 28;
constexpr int kHeroTile = 40;
constexpr int kHeroTileIcon = 22;
// The body.
constexpr int kBodyMaxWidth = 600;
constexpr int kBodyMargin = 16;
constexpr int kSectionGap = 12;
constexpr int kPoolRowGap = 10;
// Applied as a minimum, so larger text can still make the row taller.
constexpr int kPoolRowHeight = 48;
constexpr int kPoolRowRadius = 12;
// The rules card.
constexpr int kRuleTile = 32;
// The pinned button.
constexpr int kButtonMargin = 16;

// A function-local static: one override shared by every instance of the screen, created on first
// use. An empty function means that the real picker is used.
FlashcardsConfigScreen::Picker& pickerOverride() {
    static FlashcardsConfigScreen::Picker picker;
    return picker;
}

// Hands its tap action to the base and paints its own frame, which also shows the keyboard focus.
class PoolRow : public ActionTapWidget {
public:
    explicit PoolRow(std::function<void()> onTap) : ActionTapWidget(std::move(onTap)) {
        setMinimumHeight(kPoolRowHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The theme is read at each paint, so the fill follows a switch between light and dark.
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus shows as a stronger outline: opacity 0.9 and width 1.6 instead of 0.35 and 1.
        p.setPen(QPen(withAlpha(FcPalette::kAccent, hasFocus() ? 0.9 : 0.35), hasFocus() ? 1.6 : 1));
        p.setBrush(withAlpha(FcPalette::kAccent, t.isDark() ? 0.10 : 0.06));
        // The half-pixel inset puts a 1-wide outline on whole pixels inside the widget; on the
        // bare rectangle half of it would be clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPoolRowRadius, kPoolRowRadius);
    }
};

// The fill is passed as a function of the theme, but this one ignores its argument, so the tint is
// the same in light and dark.
class RuleTile : public RoleSurface {
public:
    explicit RuleTile(const QString& icon) : RoleSurface({10, [](const ThemeData&) { return withAlpha(FcPalette::kAccent, 0.14); }}) {
        setFixedSize(kRuleTile, kRuleTile);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new platform::SvgIconView(appIconPath(icon), FcPalette::kViolet, 18), 0, Qt::AlignCenter);
    }
};

// Returned without a parent; the layout it is added to takes ownership. The text column has the
// stretch and gets the width left by the fixed tile, which stays at the top when the text runs
// over several lines.
QWidget* ruleRow(const QString& icon, const QString& title, const QString& text) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    auto* l = cardRow(row, {0, 0, 0, 0}, 12);
    l->addWidget(new RuleTile(icon), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(textLabel(title, t.textTheme.bodyMedium.withWeight(700), TextTone::onSurface));
    col->addWidget(textLabel(text, t.textTheme.bodySmall, TextTone::onSurfaceVariant));
    l->addLayout(col, 1);
    return row;
}

}  // namespace

// Translates the shared picker's result: a topic carries its roots and no group id, while any
// other kind is treated as a group and carries its id and no roots. The label is copied for both.
QCoro::Task<std::optional<FlashcardPoolPick>> showFlashcardsPoolPicker() {
    auto picking = showRootPoolPicker(FcPalette::kAccent, /*includeGroups=*/true);
    const std::optional<RootPoolPick> pick = co_await std::move(picking);
    if (!pick) co_return std::nullopt;
    FlashcardPoolPick out;
    out.label = pick->label;
    if (pick->kind == RootPoolKind::topic) {
        out.source = FlashcardSource::topic;
        out.roots = pick->roots;
    } else {
        out.source = FlashcardSource::group;
        out.groupId = pick->id;
    }
    co_return out;
}

// The override stays until it is set again. Passing an empty function brings the real picker back,
// because pickPool tests it before use.
void FlashcardsConfigScreen::setPickerForTesting(Picker picker) { pickerOverride() = std::move(picker); }

FlashcardsConfigScreen::FlashcardsConfigScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("flashcardsConfigScreen"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);

    // The header band.
    auto* head = new QWidget;
    auto* headCol = cardColumn(head, {0, 0, 0, 0}, 10);
    headCol->addWidget(new FcHeroAppBar(QStringLiteral("تهيئة البطاقات"), [] { platform::nav().maybePop(); }));
    auto* headline = new QLabel(QStringLiteral("بطاقات المراجعة"));
    QFont hf = AppTheme::of(nullptr).font();
    hf.setPixelSize(kHeadlineSize);
    hf.setWeight(QFont::ExtraBold);
    headline->setFont(hf);
    headline->setStyleSheet(QStringLiteral("color:#ffffff;"));
    headCol->addWidget(headline);
    auto* lineRow = new QHBoxLayout;
    lineRow->setSpacing(10);
    auto* tile = new QWidget;
    tile->setFixedSize(kHeroTile, kHeroTile);
    tile->setStyleSheet(QStringLiteral("background:rgba(255,255,255,36);border-radius:12px;"));
    auto* tileL = new QVBoxLayout(tile);
    tileL->setContentsMargins(0, 0, 0, 0);
    tileL->addWidget(new platform::SvgIconView(appIconPath(QStringLiteral("gallery-horizontal-end")), Qt::white, kHeroTileIcon), 0,
                     Qt::AlignCenter);
    lineRow->addWidget(tile);
    auto* line = new QLabel(QStringLiteral("اكشف التصريفات والآية والمعنى تدريجياً واختبر نفسك"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color:rgba(255,255,255,210);"));
    lineRow->addWidget(line, 1);
    headCol->addLayout(lineRow);
    col->addWidget(FcHero(head));

    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    scroll->setWidget(buildBody());
    // Only the scroll area stretches, so the header and the pinned button keep their height and
    // the button stays in view while the body scrolls.
    col->addWidget(scroll, 1);

    start_ = new FcGradientButton(QStringLiteral("ابدأ المذاكرة"), QStringLiteral("play"));
    start_->setObjectName(QStringLiteral("flashcardsStart"));
    auto* pinned = new QWidget;
    auto* pinnedL = new QVBoxLayout(pinned);
    pinnedL->setContentsMargins(kButtonMargin, 8, kButtonMargin, kButtonMargin);
    // The same width limit as the body, so the button doesn't grow wider than the cards above it.
    pinnedL->addWidget(new WidthLimiter(start_, kBodyMaxWidth));
    col->addWidget(pinned);
    // Has to come last: it writes to the start button as well as to the controls made by
    // buildBody.
    refresh();
}

// Tells a pickPool that is still waiting that the members are gone. The flag is shared with that
// coroutine, so it outlives the screen.
FlashcardsConfigScreen::~FlashcardsConfigScreen() { *alive_ = false; }

// Creates the controls with the current member values. Enum choices travel as ints, since the
// segments hand a QVariant back to their callbacks.
QWidget* FlashcardsConfigScreen::buildBody() {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
    auto* inner = new QWidget;
    auto* l = cardColumn(inner, {0, 0, 0, 0}, kSectionGap);

    auto* sourceBox = new QWidget;
    auto* sourceCol = cardColumn(sourceBox, {0, 0, 0, 0}, kPoolRowGap);
    // Three segments cover four sources: a topic has none of its own and is shown under the group
    // segment.
    sourceControl_ = new FcSegmented({{int(FlashcardSource::suggested), QStringLiteral("مقترحة")},
                                      {int(FlashcardSource::learned), QStringLiteral("متعلّمة")},
                                      {int(FlashcardSource::group), QStringLiteral("مخصّصة")}},
                                     int(source_), [this](QVariant v) { chooseSource(FlashcardSource(v.toInt())); });
    sourceControl_->setObjectName(QStringLiteral("flashcardsSource"));
    sourceCol->addWidget(sourceControl_);
    sourceCol->addWidget(buildPoolRow());
    l->addWidget(new FcSectionCard(QStringLiteral("layers"), QStringLiteral("مصدر البطاقات"), sourceBox));

    // The values go into the configuration unchanged, with -1 standing for all cards.
    limitControl_ = new FcSegmented({{10, QStringLiteral("١٠")}, {20, QStringLiteral("٢٠")}, {30, QStringLiteral("٣٠")},
                                     {-1, QStringLiteral("الكل")}},
                                    limit_, [this](QVariant v) {
                                        limit_ = v.toInt();
                                        refresh();
                                    });
    limitControl_->setObjectName(QStringLiteral("flashcardsLimit"));
    l->addWidget(new FcSectionCard(QStringLiteral("hash"), QStringLiteral("عدد البطاقات"), limitControl_));

    frontControl_ = new FcSegmented({{int(FlashcardFront::root), QStringLiteral("الجذر ← الباقي")},
                                     {int(FlashcardFront::meaning), QStringLiteral("المعنى ← الجذر")}},
                                    int(front_), [this](QVariant v) {
                                        front_ = FlashcardFront(v.toInt());
                                        refresh();
                                    });
    frontControl_->setObjectName(QStringLiteral("flashcardsFront"));
    l->addWidget(new FcSectionCard(QStringLiteral("gallery-horizontal-end"), QStringLiteral("وجه البطاقة"), frontControl_));

    auto* shuffleRow = new QWidget;
    auto* sr = new QHBoxLayout(shuffleRow);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->addWidget(textLabel(QStringLiteral("خلط ترتيب البطاقات في كل جلسة"), t.textTheme.bodyMedium, TextTone::onSurfaceVariant), 1);
    shuffleSwitch_ = new platform::ToggleSwitch;
    shuffleSwitch_->setObjectName(QStringLiteral("flashcardsShuffle"));
    // Must precede setChecked, which a button that isn't checkable ignores.
    shuffleSwitch_->setCheckable(true);
    // Set before the signal is connected: a toggle here would otherwise call refresh while the
    // start button is still null.
    shuffleSwitch_->setChecked(shuffle_);
    shuffleSwitch_->setColors({FcPalette::kViolet, QColor(0, 0, 0, 0x30), QColor(Qt::white)});
    shuffleSwitch_->setAccessibleName(QStringLiteral("ترتيب عشوائي"));
    connect(shuffleSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        shuffle_ = on;
        refresh();
    });
    sr->addWidget(shuffleSwitch_);
    l->addWidget(new FcSectionCard(QStringLiteral("refresh-cw"), QStringLiteral("ترتيب عشوائي"), shuffleRow));

    // The rules card.
    auto* rules = new QWidget;
    auto* rl = cardColumn(rules, {0, 0, 0, 0}, 12);
    rl->addWidget(ruleRow(QStringLiteral("eye"), QStringLiteral("اكشف تدريجياً"),
                          QStringLiteral("اضغط كل قسم لكشف إجابته بعد أن تتذكّرها")));
    rl->addWidget(new Hairline(Qt::Horizontal, Hairline::hairline));
    rl->addWidget(ruleRow(QStringLiteral("circle-check"), QStringLiteral("تقييم ذاتي"),
                          QStringLiteral("مراجعة حرّة لا تُحتسب ضمن تقدّمك أو اختباراتك")));
    auto* rulesCard = new FcSectionCard(QString(), QString(), rules);
    l->addWidget(rulesCard);
    // Takes the spare height, so the cards stay together at the top of a tall window.
    l->addStretch(1);
    column->addWidget(new WidthLimiter(inner, kBodyMaxWidth));
    return body;
}

// The label and the count start empty; refresh fills them and decides whether the row is shown.
QWidget* FlashcardsConfigScreen::buildPoolRow() {
    const ThemeData& t = AppTheme::of(nullptr);
    // Tapping the row opens the picker again, so a pick can be changed without going through the
    // source control.
    auto* row = new PoolRow([this] { pickPool(); });
    row->setObjectName(QStringLiteral("flashcardsPoolRow"));
    auto* l = cardRow(row, {12, 8, 12, 8}, 10);
    poolIconView_ = new platform::SvgIconView(appIconPath(QStringLiteral("folder")), FcPalette::kAccent, 20);
    l->addWidget(poolIconView_);
    poolText_ = textLabel(QString(), t.textTheme.bodyMedium.withWeight(700), TextTone::onSurface, {}, false);
    l->addWidget(poolText_, 1);
    poolCount_ = textLabel(QString(), t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false);
    l->addWidget(poolCount_);
    l->addWidget(new AppIcon(QStringLiteral("chevron-down"), 18));
    poolRow_ = row;
    return row;
}

// Joins the label and the count with a dot when there is a count, as for a labelled topic; a group
// gives its label alone. Before the row is built the result is empty.
QString FlashcardsConfigScreen::poolRowText() const {
    QString s = poolText_ ? poolText_->text() : QString();
    if (poolCount_ && !poolCount_->text().isEmpty()) s += QStringLiteral(" · ") + poolCount_->text();
    return s;
}

// Suggested and learned roots need no further choice, a topic needs at least one root and a group
// needs its id.
bool FlashcardsConfigScreen::isReady() const {
    switch (source_) {
    case FlashcardSource::suggested:
    case FlashcardSource::learned: return true;
    case FlashcardSource::topic: return !topicRoots_.isEmpty();
    case FlashcardSource::group: return groupId_.has_value();
    }
    // Reached only if source_ holds a value outside the enum. The switch has no default, so
    // compilers can warn when a new source is left out.
    return false;
}

// Passes on only what belongs to the current source, because the members keep an earlier pick.
// After picking group 7 and then going back to suggested, groupId_ is still 7 but the
// configuration carries no group.
FlashcardConfig FlashcardsConfigScreen::buildConfig() const {
    FlashcardConfig c;
    c.source = source_;
    c.groupId = source_ == FlashcardSource::group ? groupId_ : std::nullopt;
    c.topicRoots = source_ == FlashcardSource::topic ? topicRoots_ : QStringList();
    c.limit = limit_;
    c.front = front_;
    c.shuffle = shuffle_;
    return c;
}

void FlashcardsConfigScreen::chooseSource(FlashcardSource source) {
    // "مخصّصة" always opens the picker and changes nothing by itself.
    if (source == FlashcardSource::group || source == FlashcardSource::topic) {
        pickPool();
        return;
    }
    // The earlier pick stays in its members; refresh only hides the row.
    source_ = source;
    refresh();
}

QCoro::Task<> FlashcardsConfigScreen::pickPool() {
    // Copied into the coroutine frame, because after the wait the screen may be destroyed and
    // alive_ can no longer be read through it.
    std::shared_ptr<bool> alive = alive_;
    // The picker is copied too: if it is a coroutine lambda, its captures live in this object and
    // must last until it finishes, even if the override is replaced meanwhile.
    Picker picker = pickerOverride() ? pickerOverride() : Picker(showFlashcardsPoolPicker);
    auto picking = picker();
    const std::optional<FlashcardPoolPick> pick = co_await std::move(picking);
    // A pick that arrives after the screen was closed is dropped; a dismissal changes nothing.
    if (!*alive || !pick) co_return;
    // All four are overwritten together, so nothing of a previous pick survives: a topic clears
    // the old group id, and a group clears the old roots.
    source_ = pick->source;
    groupId_ = pick->groupId;
    poolLabel_ = pick->label;
    topicRoots_ = pick->roots;
    refresh();
}

// The one place where the choices reach the widgets, so code that changes a choice member must
// call it afterwards.
void FlashcardsConfigScreen::refresh() {
    const bool custom = source_ == FlashcardSource::group || source_ == FlashcardSource::topic;
    sourceControl_->setSelected(int(custom ? FlashcardSource::group : source_));
    limitControl_->setSelected(limit_);
    frontControl_->setSelected(int(front_));
    poolRow_->setVisible(custom);
    const bool topic = source_ == FlashcardSource::topic;
    poolIcon_ = topic ? QStringLiteral("bookmark") : QStringLiteral("folder");
    // The cast holds because buildPoolRow stores an SvgIconView in this member.
    static_cast<platform::SvgIconView*>(poolIconView_)->setPath(appIconPath(poolIcon_));
    const bool hasLabel = poolLabel_.has_value() && !poolLabel_->isEmpty();
    poolText_->setText(hasLabel ? *poolLabel_ : QStringLiteral("اختر مجموعة أو موضوعاً"));
    setTextTone(poolText_, hasLabel ? TextTone::onSurface : TextTone::onSurfaceVariant);
    // Only a labelled topic has a count, since a group's roots aren't known here. The empty text
    // then hides the count label below.
    poolCount_->setText(topic && hasLabel ? arabicCount(topicRoots_.size(), nouns::root()) : QString());
    poolCount_->setVisible(!poolCount_->text().isEmpty());
    // The action is replaced on each refresh and is empty while the choice is incomplete.
    if (isReady()) start_->setAction([this] { start(); });
    else start_->setAction({});
}

// started_ is never reset, so a second click before the queued replacement runs doesn't open a
// second session.
void FlashcardsConfigScreen::start() {
    if (!isReady() || started_) return;
    started_ = true;
    // A copy that the queued call captures by value, since that call must not touch this screen.
    const FlashcardConfig config = buildConfig();
    // After the click has been handled: the replacement removes this screen.
    QTimer::singleShot(0, platform::Nav::tryInstance(), [config] {
        // Looked up again when the call runs; without a navigator nothing happens.
        if (auto* nav = platform::Nav::tryInstance()) nav->replacePage(flashcardsSessionPage(config));
    });
}

}  // namespace app
