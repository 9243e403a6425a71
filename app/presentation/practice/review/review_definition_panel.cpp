/*
 * Shows what the selected root means and takes the learner's decision on it. ReviewDefinitionPanel
 * follows the controller's selectedRoot and swaps its one content view on a change: a hint while
 * nothing is selected, otherwise a RootDefinition. That view starts with a ring, waits for
 * definitionsFor() and then shows the text, a line saying there is no meaning, or an error with a
 * retry. Its buttons change the marks through the controller, and the change in the marks comes
 * back as a refresh of the button that shows them.
 */
#include "app/presentation/practice/review/review_definition_panel.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/markdown/markdown.view.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {
// The panel
constexpr double kPanelRadius = 20;
constexpr double kPanelBorderAlpha = 0.25;
// Nothing selected
constexpr int kReviewDefinitionPanelEmptyPadding = 28;
constexpr int kReviewDefinitionPanelEmptyCircle = 72;
constexpr int kReviewDefinitionPanelEmptyIcon = 32;
// One root
constexpr int kReviewDefinitionPanelSide = 20;
constexpr int kReviewDefinitionPanelTop = 20;
constexpr int kReviewDefinitionPanelBottom = 16;
constexpr int kSourceGap = 6;
constexpr int kDividerHeight = 24;
constexpr double kDividerAlpha = 0.4;
constexpr int kRingSize = 24;
constexpr double kRingStroke = 2.4;
constexpr double kMeaningLineHeight = 1.7;
constexpr int kActionsGap = 14;
constexpr int kActionsSpacing = 10;
// The buttons
constexpr double kActionRadius = 12;
constexpr int kActionPadX = 8;
constexpr int kActionPadY = 12;
constexpr int kActionIcon = 17;
constexpr int kActionIconGap = 6;
constexpr double kIdleFill = 0.08;
constexpr double kIdleBorder = 0.4;
constexpr double kActiveLightness = 0.14;
constexpr int kActionMs = 200;

const char* kNoMeaning = "لا يتوفر معنى لهذا الجذر حالياً";

// Keeps hue, saturation and alpha and sets the lightness to 0.14, so the ink on a filled button is
// a dark tone of the button's own colour, however light that colour is.
QColor darkShade(const QColor& c) {
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, kActiveLightness, a);
}

QWidget* nothingSelected() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("review.panel.nothing"));
    auto* col = cardColumn(w,
                           {kReviewDefinitionPanelEmptyPadding, kReviewDefinitionPanelEmptyPadding,
                            kReviewDefinitionPanelEmptyPadding, kReviewDefinitionPanelEmptyPadding}, 12);
    col->addStretch(1);
    col->addWidget(new ReviewEmptyDisc(kReviewDefinitionPanelEmptyCircle, kReviewDefinitionPanelEmptyIcon), 0, Qt::AlignHCenter);
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    col->addWidget(textLabel(QStringLiteral("اختر جذراً لعرض معناه"), tt.titleMedium.withWeight(QFont::Bold),
                             TextTone::onSurface, Qt::AlignCenter));
    col->addWidget(textLabel(QStringLiteral("ثم حدّد إن كنت تعرفه أو تحتاج إلى مراجعته."), tt.bodyMedium,
                             TextTone::onSurfaceVariant, Qt::AlignCenter));
    col->addStretch(1);
    return w;
}

// One root: its name, the source of its definition, the definition, the decisions.
class RootDefinition : public QWidget {
public:
    // Serves one root for its whole life; another selection gets a new object. The parts are
    // stacked from top to bottom, and body_ is the one section whose content is replaced later.
    RootDefinition(ReviewController* controller, QString root) : controller_(controller), root_(std::move(root)) {
        setObjectName(QStringLiteral("review.panel.root"));
        auto* col = cardColumn(this,
                               {kReviewDefinitionPanelSide, kReviewDefinitionPanelTop,
                                kReviewDefinitionPanelSide, kReviewDefinitionPanelBottom}, 0);
        RootNameWidget::Options name;
        name.text = root_;
        name.spacedLetters = true;
        name.style = AppTheme::of(nullptr).textTheme.headlineMedium.withWeight(QFont::ExtraBold);
        name.color = [](const ThemeData& t) { return t.colorScheme.onSurface; };
        col->addWidget(new RootNameWidget(name));
        source_ = textLabel({}, AppTheme::of(nullptr).textTheme.bodySmall, TextTone::onSurfaceVariant, Qt::AlignCenter);
        source_->setObjectName(QStringLiteral("review.panel.source"));
        // Appears once a definition is there to name a source for; while loading, after an error
        // and without a meaning it stays hidden.
        source_->hide();
        col->addSpacing(kSourceGap);
        col->addWidget(source_);
        auto* divider = new QWidget;
        divider->setFixedHeight(kDividerHeight);
        auto* dl = new QVBoxLayout(divider);
        // Of the 24 pixels, 12 go above and 24 / 2 - 1 = 11 below, which leaves exactly 1 for the
        // line.
        dl->setContentsMargins(0, kDividerHeight / 2, 0, kDividerHeight / 2 - 1);
        // A 1-pixel line in the outline colour at 40 %.
        auto* line = new Hairline(Qt::Horizontal, [](const ThemeData& t) { return withAlpha(t.colorScheme.outline, kDividerAlpha); });
        dl->addWidget(line);
        col->addWidget(divider);
        body_ = new QVBoxLayout;
        // The stretch gives this section all spare height, which keeps the buttons at the bottom
        // whatever it shows.
        col->addLayout(body_, 1);
        showLoading();
        col->addSpacing(kActionsGap);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(kActionsSpacing);
        // This button does not stay filled: its state is a constant false, since a known root is
        // simply one without a mark.
        auto* known = new ReviewPanelAction(
            QStringLiteral("check"), QStringLiteral("أعرف"), argb(kReviewGreen), [] { return false; },
            [c = controller_, r = root_] { c->markKnown(r); });
        known->setObjectName(QStringLiteral("review.panel.known"));
        auto* again = new ReviewPanelAction(
            QStringLiteral("rotate-ccw"), QStringLiteral("أحتاج مراجعة"), argb(kReviewAmber),
            [c = controller_, r = root_] { return c->isNeedsReview(r); }, [c = controller_, r = root_] { c->markNeedsReview(r); });
        again->setObjectName(QStringLiteral("review.panel.again"));
        actions->addWidget(known, 1);
        actions->addWidget(again, 1);
        col->addLayout(actions);
        // The filled look follows the marks and not the click, so it is also right when the mark
        // is taken away by the other button or from another view.
        platform::ever(controller_->marks().roots, this, [again] { again->refresh(); });
        // Comes last: a cached root is answered without waiting, so present() can run before this
        // call returns and needs source_ and body_ in place.
        fetch();
    }

private:
    QCoro::Task<> fetch() {
        // The panel deletes this view when the selection changes, possibly during the wait, so no
        // member may be touched after it until this pointer is checked. The request itself goes
        // on, and a good answer still lands in the controller's cache.
        QPointer<RootDefinition> self(this);
        QCoro::Task<Result<QList<RootDefinitionModel>>> loading = controller_->definitionsFor(root_);
        const Result<QList<RootDefinitionModel>> definitions = co_await std::move(loading);
        if (!self) co_return;  // replaced by another selection meanwhile
        self->present(definitions);
    }
    void clearBody() {
        // Later: the retry that asks for this runs inside the error state it takes away.
        clearLayout(body_);
    }
    void showLoading() {
        clearBody();
        auto* ring = new BusyRing(kRingSize, kRingStroke, [](const ThemeData&) { return argb(kReviewGreen); });
        ring->setObjectName(QStringLiteral("review.panel.loading"));
        body_->addStretch(1);
        body_->addWidget(ring, 0, Qt::AlignCenter);
        body_->addStretch(1);
    }
    // Replaces the ring with one of three outcomes: the error, the missing meaning or the text.
    // The first two stand between stretches to sit in the middle, while the text takes the whole
    // section.
    void present(const Result<QList<RootDefinitionModel>>& definitions) {
        clearBody();
        if (!definitions) {
            // A failed fetch is not "no meaning": its cause and a retry.
            auto* error = LoadErrorState::compact(
                definitions.error(),
                [this] {
                    // The controller does not cache failures, so this second fetch() really asks
                    // again instead of getting the old error back.
                    showLoading();
                    fetch();
                },
                QStringLiteral("review.panel.error"));
            body_->addStretch(1);
            body_->addWidget(error);
            body_->addStretch(1);
            return;
        }
        // One definition at most is shown, even if the list holds several.
        const std::optional<RootDefinitionModel> d = firstRootDefinition(*definitions);
        const AppTextTheme& tt = AppTheme::of(this).textTheme;
        if (!d) {
            auto* none = textLabel(QString::fromUtf8(kNoMeaning), tt.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
            none->setObjectName(QStringLiteral("review.panel.none"));
            body_->addStretch(1);
            body_->addWidget(none);
            body_->addStretch(1);
            return;
        }
        source_->setText(DefinitionSourceDisplay::displayName(d->source));
        source_->show();
        auto* text = new platform::MarkdownView;
        text->setObjectName(QStringLiteral("review.panel.text"));
        text->setProperty("role", "markdown");
        text->setProperty("tone", "onSurfaceVariant");
        text->setFont(tt.bodyLarge.font());
        text->setLineHeight(kMeaningLineHeight);
        text->setMarkdown(d->def.trimmed());
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The text's own height is ignored in the layout: it gets what the section has to spare,
        // and a long definition scrolls instead of pushing the buttons down.
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        body_->addWidget(text, 1);
    }

    ReviewController* controller_;
    QString root_;
    QLabel* source_;
    QVBoxLayout* body_;
};

}  // namespace

ReviewEmptyDisc::ReviewEmptyDisc(int size, int icon) : icon_(icon) { setFixedSize(size, size); }

void ReviewEmptyDisc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(argb(kReviewGreen), 0.14));
    p.drawEllipse(rect());
    // The widget is a fixed square, so one offset centres the icon both ways: (72 - 32) / 2 = 20
    // in the panel, (88 - 40) / 2 = 24 on the empty page.
    const double o = (width() - icon_) / 2.0;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("layers")), argb(kReviewGreen), QRectF(o, o, icon_, icon_));
}

// --- the panel's buttons ---------------------------------------------------------------------

ReviewPanelAction::ReviewPanelAction(QString icon, QString label, QColor color, std::function<bool()> active,
                                     std::function<void()> onTap, QWidget* parent)
    : PaintedButton(label, parent), icon_(std::move(icon)), color_(color), active_(std::move(active)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Takes the current state at once, so a root that is already marked opens with a filled button
    // and no animation.
    shown_ = isActive() ? 1 : 0;
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize ReviewPanelAction::sizeHint() const {
    const QFontMetrics fm(AppTheme::of(this).textTheme.labelLarge.withWeight(QFont::Bold).font());
    // A label 50 wide gives 17 + 6 + 50 + 2 * 8 = 89. The height is the taller of icon and text
    // plus 24, so 41 when the icon decides.
    return {kActionIcon + kActionIconGap + fm.horizontalAdvance(text()) + 2 * kActionPadX,
            std::max(kActionIcon, fm.height()) + 2 * kActionPadY};
}

void ReviewPanelAction::refresh() {
    const double target = isActive() ? 1 : 0;
    // Equal values alone do not mean there is nothing to do. If the mark is set and removed again
    // before the first step, shown_ is still 0 and so is the target, but the tween is on its way
    // to 1 and must be turned round.
    if (target == shown_ && !tween_.isRunning()) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        shown_ = target;
        update();
        return;
    }
    tween_.run(platform::Tween{shown_, target, kActionMs, platform::Curves::easeOut}, [this](double v) {
        shown_ = v;
        update();
    });
}

void ReviewPanelAction::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three blends share shown_: the fill goes from 8 % to the full colour, the border fades out
    // as the fill takes over, and the ink darkens because the plain colour would vanish on its own
    // fill.
    const QColor fill = lerpColor(withAlpha(color_, kIdleFill), color_, shown_);
    const QColor border = lerpColor(withAlpha(color_, kIdleBorder), withAlpha(color_, 0), shown_);
    const QColor ink = lerpColor(color_, darkShade(color_), shown_);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kActionRadius, kActionRadius);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(ink, 0.7), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Drawn 2 pixels further in with a radius of 12 - 2 = 10, so the ring runs parallel to the
        // rounded edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kActionRadius - 2, kActionRadius - 2);
    }
    const QFont f = t.textTheme.labelLarge.withWeight(QFont::Bold).font();
    const QFontMetrics fm(f);
    // What the label may use: a button 150 wide leaves 150 - 16 - 17 - 6 = 111. In a very narrow
    // one this turns negative, hence the lower bound of 0 when the text is shortened.
    const int room = width() - 2 * kActionPadX - kActionIcon - kActionIconGap;
    const QString label = fm.elidedText(text(), Qt::ElideRight, std::max(0, room));
    const int total = kActionIcon + kActionIconGap + fm.horizontalAdvance(label);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and label are centred as one group. With width 150 and a label of 50 the group is 73
    // wide and starts at 38.5; right to left the label stands at 38.5 and the icon at 94.5, left
    // to right the icon stands at 38.5 and the label at 61.5.
    const double x0 = (width() - total) / 2.0;
    const double iconX = rtl ? x0 + total - kActionIcon : x0;
    const double textX = rtl ? x0 : x0 + kActionIcon + kActionIconGap;
    platform::SvgIcon::paint(p, appIconPath(icon_), ink, QRectF(iconX, (height() - kActionIcon) / 2.0, kActionIcon, kActionIcon));
    p.setFont(f);
    p.setPen(ink);
    drawPageText(p, QRectF(textX, 0, fm.horizontalAdvance(label) + 1, height()), Qt::AlignCenter, label, layoutDirection());
}

// --- the panel -------------------------------------------------------------------------------

ReviewDefinitionPanel::ReviewDefinitionPanel(QWidget* parent)
    : RoleSurface({kPanelRadius, RoleSurface::surface, [](const ThemeData&) { return withAlpha(argb(kReviewGreen), kPanelBorderAlpha); }},
                  parent),
      controller_(platform::find<ReviewController>()) {
    setObjectName(QStringLiteral("review.panel"));
    // The layout has to exist before the first rebuild(), which adds its view to it.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    platform::ever(controller_->selectedRoot, this, [this] { rebuild(); });
    // Builds the view for the selection as it stands, which may have been made before the panel
    // existed.
    rebuild();
}

void ReviewDefinitionPanel::rebuild() {
    // A different root builds a fresh view, and with it a fresh loading state.
    delete content_.data();
    // The old view is already deleted here, so the layout does not hold two at a time. On the
    // first run there is none, and deleting a null pointer does nothing.
    const std::optional<QString> root = controller_->selectedRoot.peek();
    QWidget* w = root ? static_cast<QWidget*>(new RootDefinition(controller_, *root)) : nothingSelected();
    // Set while a root is on show and null while the hint is, unlike content_, which holds either.
    rootView_ = root ? w : nullptr;
    content_ = w;
    layout()->addWidget(w);
}

}  // namespace app
