/*
 * Provides the builder page's widgets: the name field, the stage cards, the card for the remaining
 * roots, the create button and the save bar. They take their values from the controller or their
 * arguments when constructed, so a changed plan is shown by building new ones. Edits go back
 * through callbacks set by the owner or straight to the controller, which has to outlive the
 * widgets that point to it. The cards, button and bar paint their own backgrounds, looking up
 * theme colours at each paint.
 */
#include "app/presentation/learning_path/widgets/builder_stage_views.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/css_color.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace app {

using plan_builder::BuilderStage;

namespace {

// The remaining count when the service could not give the total.
const QString kUnknownCount = QStringLiteral("—");
const QString kUnknownCountTip = QStringLiteral("تعذّر معرفة عدد الجذور المتبقية الآن");

// The name hero.
constexpr int kHeroRadius = 18;
constexpr int kHeroPadH = 16;
constexpr int kHeroPadV = 12;
constexpr int kHeroLabelSize = 12;
constexpr int kHeroFieldSize = 17;
// Added both above and below the font's height: a font 26 high gives a field at least 42 high.
constexpr int kHeroFieldRoom = 8;
// The stage card.
constexpr int kCardRadius = 16;
constexpr int kCardPadH = 14;
constexpr int kCardPadV = 10;
constexpr int kCardTitleSize = 14;
constexpr int kCardLineSize = 12;
constexpr int kCardIconSize = 16;
constexpr int kControlBox = 32;
constexpr int kControlIcon = 18;
constexpr double kFadedHandleAlpha = 0.35;
// The remaining card.
constexpr int kRemainingRadius = 16;
constexpr int kRemainingNumberSize = 20;
constexpr int kRemainingAnimMs = 500;
// The gold for numbers on a light scheme; on a dark one kPathGold is used instead.
constexpr QRgb kGoldInk = 0xFF9A7000;
// The save bar and the create button.
constexpr int kBarPadTop = 26;
constexpr int kBarPadBottom = 14;
constexpr int kBarPadH = 16;
constexpr int kBarLineSize = 13;
constexpr int kCreateHeight = 48;
constexpr int kCreateRadius = 15;
constexpr int kCreateTextSize = 15;
constexpr int kSpinnerSize = 18;
constexpr double kCreateShadowAlpha = 0.30;

// A card of the builder: the path's card look, tinted when it stands for a choice.
void paintCard(QWidget* w, double radius, std::optional<QColor> tint = {}) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(w);
    PathCardLook look;
    look.radius = radius;
    // With a tint, the fill is the surface colour moved a tenth of the way towards it, so text
    // tones chosen for the surface still suit it; the outline carries most of the colour.
    look.fill = tint ? lerpColor(t.colorScheme.surface, *tint, 0.10) : t.colorScheme.surface;
    look.outline = tint ? withAlpha(*tint, 0.6) : withAlpha(t.colorScheme.onSurface, 0.08);
    look.outlineWidth = tint ? 1.4 : 1;
    // Drawn half a pixel in on each side, because a widget's painting is clipped to its rectangle
    // and an outline centred on the very edge would lose its outer half.
    paintPathCard(p, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), look, false, {});
}

// The label starts without a parent; adding it to a widget's layout gives it one, and with it an
// owner.
QLabel* label(const QString& text, QFont font, TextTone tone) {
    auto* l = new QLabel(text);
    l->setFont(font);
    setTextTone(l, tone);
    return l;
}

}  // namespace

// --- Name hero -----------------------------------------------------------------------------

BuilderNameHero::BuilderNameHero(LearningPathBuilderController& controller, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("builderNameHero"));
    const bool review = controller.purpose == LearningPathPurpose::review;
    auto* col = cardColumn(this, {kHeroPadH, kHeroPadV, kHeroPadH, kHeroPadV}, 4);
    col->addWidget(label(review ? QStringLiteral("اسم الخطة") : QStringLiteral("اسم الرحلة"),
                         pathFont(this, kHeroLabelSize, QFont::DemiBold), TextTone::onSurfaceVariant));
    // Filled once from the controller. After that the text runs one way, from the field to the
    // controller, and as the handler is connected below, this first fill is not written back.
    field_ = new QLineEdit(controller.nameText.peek());
    field_->setObjectName(QStringLiteral("planNameField"));
    field_->setPlaceholderText(review ? QStringLiteral("خطة مراجعتي") : QStringLiteral("رحلتي المخصصة"));
    field_->setFrame(false);
    field_->setProperty("role", "bare");
    field_->setFont(pathFont(this, kHeroFieldSize, QFont::Bold));
    // A line edit clips its text to its own height: room for the marks above the letters (the
    // hamza over an alif reaches above the font's ascent).
    field_->setMinimumHeight(QFontMetrics(field_->font()).height() + 2 * kHeroFieldRoom);
    // The handler keeps a plain pointer, so the controller has to live as long as the field can
    // change.
    LearningPathBuilderController* c = &controller;
    connect(field_, &QLineEdit::textChanged, this, [c](const QString& text) { c->nameText = text; });
    // The keyboard's done action: leave the field.
    connect(field_, &QLineEdit::returnPressed, field_, [this] { field_->clearFocus(); });
    col->addWidget(field_);
    onThemeChanged(this);
}

void BuilderNameHero::paintEvent(QPaintEvent*) { paintCard(this, kHeroRadius); }

// --- Stage card ----------------------------------------------------------------------------

BuilderStageCard::BuilderStageCard(BuilderStage stage, std::optional<qint64> effective, int index, int count,
                                   bool editControls, QWidget* parent)
    : QWidget(parent) {
    // The effective count is what the stage adds once duplicates are left out, when it is known. A
    // stage of 40 roots with an effective count of 28 reads as 28 new roots, duplicates removed
    // from 40. With no effective count, or one that is also 40, the line just says 40 roots.
    const qint64 shown = effective.value_or(stage.rootsCount);
    const bool deduplicated = effective && *effective != stage.rootsCount;
    // The adjective comes in several forms because an Arabic adjective changes with the counted
    // number, as in the singular, dual and plural. Being static, the noun is built once and shared
    // by all cards.
    static const ArabicNoun kNewRoots = nouns::root().described({"جديد", "جديدًا", "جديدان", "جديدين", "جديدة"});
    countLine_ = deduplicated ? arabicCount(shown, kNewRoots) + QStringLiteral(" · حُذف المكرر من ") + QString::number(stage.rootsCount)
                              : arabicCount(shown, nouns::root());
    auto* row = cardRow(this, {kCardPadH, kCardPadV, kCardPadH / 2, kCardPadV}, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    if (stage.isTopicType()) first->addWidget(new AppIcon(QStringLiteral("layers"), kCardIconSize, [](const ThemeData& t) { return t.colorScheme.primary; }));
    auto* title = label(stage.title, pathFont(this, kCardTitleSize, QFont::Bold), TextTone::textStrong);
    title->setObjectName(QStringLiteral("stageTitle"));
    title->setMinimumWidth(40);
    // Ignoring the title's own width keeps a long name from pushing the card wider than the rail;
    // the layout gives it what the controls leave, but no less than 40.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The cut is made at 420 pixels, not at the card's real width, and the tooltip keeps the full
    // title.
    title->setText(QFontMetrics(title->font()).elidedText(stage.title, Qt::ElideRight, 420));
    title->setToolTip(stage.title);
    first->addWidget(title, 1);
    texts->addLayout(first);
    auto* line = label(countLine_, pathFont(this, kCardLineSize, QFont::Normal), TextTone::onSurfaceVariant);
    line->setObjectName(QStringLiteral("stageCount"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // With a single stage there is nothing to reorder, so handle and menu are left out even when
    // edit controls are on. handle_ and menu_ then stay unset, and the rail has to check handle()
    // before registering it.
    if (editControls && count >= 2) {
        auto* handle = new IconButton(QStringLiteral("grip-vertical"), kControlIcon, kControlBox);
        handle->setObjectName(QStringLiteral("stageHandle"));
        handle->setCursor(Qt::OpenHandCursor);
        handle->setToolTip(QStringLiteral("اسحب لإعادة الترتيب"));
        handle_ = handle;
        row->addWidget(handle);
        auto* more = new IconButton(QStringLiteral("ellipsis-vertical"), kControlIcon, kControlBox);
        more->setObjectName(QStringLiteral("stageMenu"));
        more->setToolTip(QStringLiteral("نقل المرحلة"));
        // Owned by its button, so the menu goes when the card does.
        menu_ = new QMenu(more);
        up_ = menu_->addAction(QStringLiteral("نقل لأعلى"));
        up_->setObjectName(QStringLiteral("moveUp"));
        // The rail adds the step to the index as it stands, so the two ends are closed here: index
        // 0 cannot move up and index count - 1 cannot move down.
        up_->setEnabled(index > 0);
        down_ = menu_->addAction(QStringLiteral("نقل لأسفل"));
        down_->setObjectName(QStringLiteral("moveDown"));
        down_->setEnabled(index < count - 1);
        // onMove is set by the owner after construction, so it is looked at when the action fires,
        // not when it is connected.
        connect(up_, &QAction::triggered, this, [this] {
            if (onMove) onMove(-1);
        });
        connect(down_, &QAction::triggered, this, [this] {
            if (onMove) onMove(+1);
        });
        // popup returns at once, whereas exec would keep this handler running while the menu is
        // open and the rail may be rebuilt beneath it. The menu's corner is placed at the button's
        // lower edge.
        connect(more, &QAbstractButton::clicked, this, [this, more] {
            menu_->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        row->addWidget(more);
    } else {
        // A plain icon that takes no clicks of its own: it marks the row as movable where no real
        // handle exists.
        row->addWidget(new AppIcon(QStringLiteral("grip-vertical"), kControlIcon, [](const ThemeData& t) {
            return withAlpha(t.colorScheme.onSurfaceVariant, kFadedHandleAlpha);
        }));
    }
    auto* remove = new IconButton(QStringLiteral("x"), kControlIcon, kControlBox);
    remove->setObjectName(QStringLiteral("stageRemove"));
    remove->setToolTip(QStringLiteral("إزالة"));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (onRemove) onRemove();
    });
    remove_ = remove;
    row->addWidget(remove);
    onThemeChanged(this);
}

void BuilderStageCard::paintEvent(QPaintEvent*) { paintCard(this, kCardRadius); }

// --- Remaining card ------------------------------------------------------------------------

BuilderRemainingCard::BuilderRemainingCard(LearningPathBuilderController& controller, std::optional<qint64> shownBefore,
                                           QWidget* parent)
    : TapWidget(parent), controller_(controller), included_(controller.includesRemaining()), target_(controller.remainingCount()),
      tween_(new platform::TweenRunner(this)) {
    // Whether the roots are included and how many remain are fixed for the life of the card. The
    // number shown by the card before it comes in as an argument, since that card is gone by the
    // time this one could ask.
    setObjectName(QStringLiteral("builderRemainingCard"));
    auto* row = cardRow(this, {kCardPadH, kCardPadV, kCardPadH, kCardPadV}, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("الجذور المتبقية"), pathFont(this, kCardTitleSize, QFont::Bold), TextTone::textStrong));
    auto* sub = label(included_ ? QStringLiteral("كل جذرٍ لم تشمله مراحلك — يلحق بك تلقائياً")
                                : QStringLiteral("لن تلحق برحلتك — تنتهي عند آخر مرحلة"),
                      pathFont(this, kCardLineSize, QFont::Normal), TextTone::onSurfaceVariant);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // Tabular figures: the count keeps its width while it runs to its new value. Gold while the
    // remaining roots are included, grey when not.
    number_ = new PathText({}, kRemainingNumberSize, QFont::Bold, [this](const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        if (!included_) return t.colorScheme.onSurfaceVariant;
        return argb(t.colorScheme.isDark() ? kPathGold : kGoldInk);
    });
    number_->setObjectName(QStringLiteral("remainingNumber"));
    number_->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // for its tooltip
    number_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    number_->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(number_);
    row->addWidget(label(QStringLiteral("جذر"), pathFont(this, kCardLineSize, QFont::DemiBold), TextTone::onSurfaceVariant));
    LearningPathBuilderController* c = &controller;
    // The switch passes on the state it was set to, while a tap on the card inverts included_;
    // both end in setIncludeRemaining. The lambda captures the controller and not the card, which
    // the change may replace.
    switch_ = new RailRemainderSwitch(included_, [c](bool on) {
        Haptics::selectionClick();
        c->setIncludeRemaining(on);
    }, QStringLiteral("الجذور المتبقية"));
    row->addWidget(switch_);
    setAccessibleName(QStringLiteral("الجذور المتبقية"));
    // Used for the final value and for each step of the run alike, so the label shows whole
    // numbers only: a step at 107.4 reads 107.
    auto show = [this](double v) {
        shown_ = v;
        number_->setText(QString::number(qint64(std::llround(v))));
    };
    if (!target_) {
        // Still on its way, or not to be had without the service: the card never waits for ever.
        const bool unknown = controller.totalUnavailable.get();
        // A dash with a tooltip says the total cannot be had; an ellipsis says it has not arrived
        // yet.
        number_->setText(unknown ? kUnknownCount : QStringLiteral("…"));
        number_->setToolTip(unknown ? kUnknownCountTip : QString());
    } else if (!shownBefore || *shownBefore == *target_ || AppTheme::instance().reduceMotion.peek()) {
        // No run when there is no earlier number, when it has not changed, or when motion is
        // reduced.
        show(double(*target_));
    } else {
        // The old number is set before the run starts, so the card is not blank until the first
        // step.
        show(double(*shownBefore));
        // From 120 to 95, the number counts down within half a second and slows towards the end.
        tween_->run(platform::Tween{double(*shownBefore), double(*target_), kRemainingAnimMs, platform::Curves::easeOutCubic}, show);
    }
}

QString BuilderRemainingCard::numberText() const { return number_->text(); }

// The gold tint marks the remaining roots as part of the plan; without them the card looks like
// the plain ones.
void BuilderRemainingCard::paintEvent(QPaintEvent*) {
    if (included_) paintCard(this, kRemainingRadius, argb(kPathGold));
    else paintCard(this, kRemainingRadius);
}

// Asks for the opposite of the state this card was built with.
void BuilderRemainingCard::tapped() {
    Haptics::selectionClick();
    controller_.setIncludeRemaining(!included_);
}

// --- Create button -------------------------------------------------------------------------

CreateJourneyButton::CreateJourneyButton(bool enabled, bool busy, QString label, std::function<void()> onTap, QWidget* parent)
    : ActionTapWidget(enabled ? std::move(onTap) : std::function<void()>(), parent), label_(std::move(label)), busy_(busy) {
    // When not enabled, the base class was given an empty function in place of onTap, so a tap has
    // nothing to run even apart from the disabled state set next.
    setObjectName(QStringLiteral("createJourneyButton"));
    setEnabled(enabled);
    setFixedHeight(kCreateHeight);
    // Its label is painted: a button of that name, unavailable while it cannot create.
    platform::declareSemantics(this, platform::Semantics::button(
                                         [this] {
                                             // onTap_ is empty in a button built as unavailable,
                                             // and calling an empty std::function would throw.
                                             if (onTap_) onTap_();
                                         },
                                         [this] { return label_; }));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!enabled) {
        // Takes back the pointer cursor and keyboard focus, so an unavailable button does not look
        // or act as if it could be pressed.
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
    }
    if (busy_) {
        // Only created and sized here; its place depends on the label's width and the text
        // direction, so paintEvent moves it.
        spinner_ = new BusyRing(kSpinnerSize, 2.2, [](const ThemeData&) { return QColor(Qt::white); }, this);
        spinner_->resize(kSpinnerSize, kSpinnerSize);
    }
    onThemeChanged(this);
}

QSize CreateJourneyButton::sizeHint() const { return {320, kCreateHeight}; }

void CreateJourneyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    // The face leaves 3 pixels free below for the shadow, which is the same shape 2 lower. At a
    // height of 48 the face ends at 45 and the shadow at 47, still inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath path;
    path.addRoundedRect(r, kCreateRadius, kCreateRadius);
    const bool on = isEnabled();
    if (on) {
        QPainterPath shadow;
        shadow.addRoundedRect(r.translated(0, 2), kCreateRadius, kCreateRadius);
        p.fillPath(shadow, withAlpha(argb(kPathTeal), kCreateShadowAlpha));
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, argb(kPathTeal));
        g.setColorAt(1, argb(kPathTealDeep));
        p.fillPath(path, g);
        if (hasFocus()) {
            p.setPen(QPen(withAlpha(Qt::white, 0.8), 2));
            p.drawPath(path);
        }
    } else {
        p.fillPath(path, withAlpha(t.colorScheme.onSurface, 0.10));
    }
    const QFont f = pathFont(this, kCreateTextSize, QFont::Bold);
    p.setFont(f);
    const int textW = QFontMetrics(f).horizontalAdvance(label_);
    // Spinner and label are centred as one group. In a button 320 wide with a label of 120, the
    // gap is 28 and the start (320 - 120 - 28) / 2 = 86. Left to right, the spinner stands at 86
    // and the label at 114; right to left, the label stands at 86 and the spinner at 216.
    const int gap = spinner_ ? kSpinnerSize + 10 : 0;
    const int start = (width() - textW - gap) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // One pixel above the widget's middle, because the face is centred at 23 and not at 24: (48 -
    // 18) / 2 - 1 = 14, and half the spinner more is 23.
    if (spinner_) spinner_->move(rtl ? start + textW + 10 : start, (height() - kSpinnerSize) / 2 - 1);
    p.setPen(on || busy_ ? QColor(Qt::white) : withAlpha(t.colorScheme.onSurface, 0.38));
    // Replaces the white just chosen when the button is busy and disabled, as the save bar builds
    // it while saving. The label is then stronger than the 0.38 of a button that is merely
    // unavailable.
    if (busy_ && !on) p.setPen(withAlpha(t.colorScheme.onSurface, 0.55));
    // The rectangle is exactly as wide as the measured text, so clipping is off for strokes that
    // reach past their advance. Its height is 2 short, which centres the label on the face like
    // the spinner.
    drawPageText(p, QRect(rtl ? start : start + gap, 0, textW, height() - 2), Qt::TextDontClip | Qt::AlignCenter, label_, layoutDirection());
}

// --- Save bar ------------------------------------------------------------------------------

BuilderSaveBar::BuilderSaveBar(LearningPathBuilderController& controller, double columnWidth, QWidget* parent)
    : QWidget(parent), columnWidth_(columnWidth) {
    // A bar shows one moment of the controller: error, preview, stages and saving are read here
    // once, and a change in them needs a new bar.
    setObjectName(QStringLiteral("builderSaveBar"));
    const bool review = controller.purpose == LearningPathPurpose::review;
    auto* col = cardColumn(this, {kBarPadH, kBarPadTop, kBarPadH, kBarPadBottom}, 8);
    const std::optional<QString>& error = controller.previewError.get();
    const std::optional<PlanResolvedStructure>& preview = controller.preview.get();
    const bool included = controller.includesRemaining();
    // An error takes precedence over a preview. With neither, line_ stays null and the bar holds
    // just the button, so its height differs and the screen has to place it again.
    if (error) {
        line_ = new QLabel(*error);
        line_->setWordWrap(true);
        line_->setStyleSheet(QStringLiteral("color:%1;").arg(platform::cssColor(AppTheme::of(this).colorScheme.error)));
    } else if (preview) {
        const ThemeData& t = AppTheme::of(this);
        // The bold numbers carry their colours inside the HTML, since the tone set on the label
        // below applies to the text around them.
        const QString strong = platform::cssColor(t.colorScheme.onSurface);
        const QString gold = platform::cssColor(argb(t.colorScheme.isDark() ? kPathGold : kGoldInk));
        QString html = QStringLiteral("سكتك تغطي <b style='color:%1'>%2</b> %3")
                           .arg(strong)
                           .arg(preview->coveredRootsCount)
                           .arg(arabicWordAfterNumber(preview->coveredRootsCount, nouns::root()));
        // A review plan has no part for the remaining roots, so its line stops at the covered
        // count. For a learn plan the number is gold when the finale takes those roots in, and in
        // the strong text colour when they stay outside.
        if (!review) {
            html += QStringLiteral("&nbsp;&nbsp;·&nbsp;&nbsp;") + (included ? QStringLiteral("الخاتمة تُكمل ") : QStringLiteral("خارج سكتك ")) +
                    QStringLiteral("<b style='color:%1'>%2</b>").arg(included ? gold : strong).arg(preview->remainingRootsCount);
        }
        line_ = new QLabel(html);
        line_->setTextFormat(Qt::RichText);
        line_->setWordWrap(true);
        setTextTone(line_, TextTone::onSurfaceVariant);
    }
    if (line_) {
        line_->setObjectName(QStringLiteral("saveBarLine"));
        QFont f = pathFont(this, kBarLineSize, QFont::Normal);
        line_->setFont(f);
        col->addWidget(line_);
    }
    const bool hasStages = !controller.stages.get().isEmpty();
    const bool saving = controller.saving.get();
    // The review text comes first because a review plan may be created without stages; a learn
    // plan without any is told to add one.
    const QString text = review ? QStringLiteral("أنشئ خطة المراجعة وابدأ")
                         : hasStages ? QStringLiteral("أنشئ الرحلة وابدأ التعلم")
                                     : QStringLiteral("أضف مرحلة لتبدأ");
    LearningPathBuilderController* c = &controller;
    // Saving switches the button off for both purposes, so a second tap cannot start another save.
    // Otherwise a learn plan with no stages is disabled, while a review plan with none is enabled.
    button_ = new CreateJourneyButton(!saving && (hasStages || review), saving, text, [c] {
        Haptics::mediumImpact();
        c->save();
    });
    col->addWidget(button_);
    onThemeChanged(this);
}

// For a preview this returns the line's HTML, tags included, and not just the words seen on
// screen. It is empty when the bar has no line.
QString BuilderSaveBar::lineText() const { return line_ ? line_->text() : QString(); }

// The bar spans the whole rail area so that its fade covers everything beneath, and the margins
// alone bring its content into the column. A gutter of 140 gives side margins of 156.
void BuilderSaveBar::resizeEvent(QResizeEvent* event) {
    // The content stands in the rail's capped column.
    const int g = int(WidthLimiter::gutter(width(), columnWidth_));
    layout()->setContentsMargins(kBarPadH + g, kBarPadTop, kBarPadH + g, kBarPadBottom);
    QWidget::resizeEvent(event);
}

void BuilderSaveBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor page = AppTheme::of(this).scaffoldBackground;
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, withAlpha(page, 0));
    g.setColorAt(0.35, withAlpha(page, 0.92));
    g.setColorAt(1, page);
    p.fillRect(rect(), g);
}

}  // namespace app
