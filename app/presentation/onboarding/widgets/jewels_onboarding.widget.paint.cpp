// Layout and painting of the onboarding body.
#include "app/presentation/onboarding/widgets/jewels_onboarding.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/onboarding/widgets/onboarding_stage.painter.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/text_lines.h"
#include "app/presentation/onboarding/widgets/onboarding_controls.widget.h"
#include "app/presentation/onboarding/widgets/onboarding_scenes.painter.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace app {

namespace {

// Page texts and footer.
constexpr double kSideMargin = 30;
// The column takes the width less both side margins up to this cap: a 400 wide body gives 340, and
// from 420 on it stays 360.
constexpr double kMaxColumn = 360;
constexpr double kTitleSize = 28, kTitleLineHeight = 1.3;
constexpr int kTitleWeight = 800;
constexpr double kTitleGap = 6;
constexpr double kBodySize = 14, kBodyLineHeight = 1.7;
constexpr double kTextRise = 12, kTextDrop = 8;
constexpr double kDotsToButton = 18;
// Extra widget height below the button's box, because painting is clipped to the widget and the
// shadow falls under the box.
constexpr double kButtonHeight = 52, kButtonShadowRoom = 30;
constexpr double kDotWide = 26, kDotNarrow = 8, kDotDimmed = 0.25;
constexpr double kSkipTop = 8;
constexpr double kRevealFrom = 0.92;

// Wrapped, centred lines with a fixed line height; returns the height used.
double paintParagraph(QPainter& p, const QString& text, const QFont& font, double lineHeight, const QRectF& column,
                      bool paint) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // The direction is fixed, not guessed from the text, so punctuation and digits keep
    // right-to-left order whatever the string begins with.
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // The lines must be laid out before the draw, which takes its place from the column's top left
    // alone; the column's height limits nothing.
    const double y = layOutEvenLines(layout, column.width(), lineHeight);
    if (paint) layout.draw(&p, column.topLeft());
    return y;
}

QColor accentOfPage(int page, const ThemeData& theme) { return jewelColor(jewelOfPage(page), theme); }

}  // namespace

void JewelsOnboarding::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The geometry has to be renewed first, since layoutControls reads its foot and skip
    // positions.
    geometry_ = OnboardingGeometry::of(size());
    layoutControls();
}

// Runs on a resize and at the end of each syncControls, because the dots change width while the
// current one moves.
void JewelsOnboarding::layoutControls() {
    const double colW = std::min(kMaxColumn, width() - 2 * kSideMargin);
    const double left = (width() - colW) / 2;
    const double buttonTop = height() - geometry_.footBottom - kButtonHeight;
    button_->setGeometry(QRect(qRound(left), qRound(buttonTop), qRound(colW), qRound(kButtonHeight + kButtonShadowRoom)));
    int total = 0;
    for (auto* d : dots_) total += d->width();
    // At rest the dots' widgets are 32, 14 and 14 wide, 60 together: in a 400 wide body x starts
    // at 230 and the dots land at 198, 184 and 170.
    int x = qRound(width() / 2.0 + total / 2.0);  // right to left: page 1 at the right
    // Adding the touch margin puts the painted dot, not its larger widget, 18 above the button.
    const int dotsBottom = qRound(buttonTop - kDotsToButton + OnboardingDot::kHitV);
    for (auto* d : dots_) {
        x -= d->width();
        d->move(x, dotsBottom - d->height());
    }
    const QSize s = skip_->sizeHint();
    skip_->setGeometry(QRect(QPoint(qRound(geometry_.skipEnd), qRound(kSkipTop)), s));
}

// Carries the animated values over to the child controls: colour, dot widths, label, inertness and
// opacity. The layout comes last because setLook resizes the dots.
void JewelsOnboarding::syncControls(bool) {
    const ThemeData& theme = AppTheme::of(this);
    const double pos = dotPos_.value();
    // The accent blends between the pages' colours as the dot moves.
    const int lo = std::clamp(int(pos), 0, 2);
    // At position 0.25 the accent is a quarter of the way from page 0 to page 1; at 2 both ends
    // are page 2 and the fraction is 0.
    const int hi = std::min(lo + 1, 2);
    const QColor accent = lerpColor(accentOfPage(lo, theme), accentOfPage(hi, theme), pos - lo);
    for (int i = 0; i < int(dots_.size()); ++i) {
        // At position 0.25 dot 0 has nearness 0.75, so width 21.5 and alpha 0.8125, and dot 1 has
        // 0.25, so 12.5 and 0.4375.
        const double nearness = std::clamp(1 - std::abs(pos - i), 0.0, 1.0);
        QColor c = accent;
        c.setAlphaF(kDotDimmed + (1 - kDotDimmed) * nearness);
        dots_[i]->setLook(kDotNarrow + (kDotWide - kDotNarrow) * nearness, c, i == index_);
    }
    button_->setColour(accent);
    button_->setLabel(QString::fromUtf8(index_ == 2 ? "ابدأ الآن" : "متابعة"));
    const bool inert = !landed_;
    // With reduced motion the controls appear in one step once begun, without following the fade.
    const double opacity = reduceMotion_ ? (begun_ ? 1 : 0) : controls_.value();
    for (OnboardingPressable* w : std::initializer_list<OnboardingPressable*>{button_, skip_}) w->setInert(inert);
    for (auto* d : dots_) d->setInert(inert);
    button_->setOpacity(opacity);
    skip_->setOpacity(opacity);
    for (auto* d : dots_) d->setOpacity(opacity);
    layoutControls();
    update();
}

void JewelsOnboarding::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const OnboardingGeometry& g = geometry_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), theme.appColors.background);

    StageFrame frame;
    frame.slot = slot_.value();
    for (MarkPart j : {MarkPart::green, MarkPart::blue, MarkPart::red}) frame.jewelValues.insert(j, eased(j));
    paintOnboardingStage(p, g, theme, frame);

    // Fades a scene and scales it about its own centre, so it grows in place: x of 0.5 gives scale
    // 0.96. Scenes that set an opacity of their own multiply it with this one.
    const auto revealed = [&](int i, QPointF centre, const std::function<void()>& draw) {
        const double x = reveals_[i].value->value();
        if (x <= 0) return;
        p.save();
        p.setOpacity(x);
        const double s = kRevealFrom + (1 - kRevealFrom) * x;
        p.translate(centre);
        p.scale(s, s);
        p.translate(-centre);
        draw();
        p.restore();
    };
    const QColor green = accentOfPage(0, theme), blue = accentOfPage(1, theme);
    const QPointF mushafCentre(g.cx(), g.stageCy);
    revealed(0, mushafCentre, [&] { paintMushafScene(p, mushafCentre, theme, green, beat_.value(), facts_); });
    const QPointF orbitCentre(g.cx(), g.stageCy + 12);
    revealed(1, orbitCentre, [&] { paintOrbitScene(p, orbitCentre, theme, blue, spin_.value(), facts_); });
    const QPointF statsTop(g.cx(), g.stageCy + 12 + kOrbitBoxSide / 2);
    // The row is placed by its top but scaled about its middle, hence the half height added to the
    // pivot.
    revealed(2, statsTop + QPointF(0, kRootStatsHeight / 2),
             [&] { paintRootStats(p, statsTop, theme, blue, count_.value(), facts_); });
    const QPointF gatesCentre(g.cx(), g.stageCy);
    revealed(3, gatesCentre, [&] { paintGatewayScene(p, gatesCentre, theme, pop_.value()); });

    // Page texts, stacked at the same top centre.
    const double colW = std::min(kMaxColumn, width() - 2 * kSideMargin);
    const QFont title = onboardingFont(theme.textTheme.titleLarge, kTitleSize, kTitleWeight);
    const QFont body = onboardingFont(theme.textTheme.bodyMedium, kBodySize, 400);
    // The second bound protects texts_ and textComingIn_, which hold three entries however long
    // pages_ is.
    for (int i = 0; i < int(pages_.size()) && i < 3; ++i) {
        const double x = texts_[i]->value();
        if (x <= 0) continue;
        // An arriving text rises from 12 below its place and a leaving one drifts to 8 above it;
        // at x of 0.5 that is 6 below or 4 above.
        const double dy = textComingIn_[i] ? kTextRise * (1 - x) : -kTextDrop * (1 - x);
        QRectF column((width() - colW) / 2, g.textTop + dy, colW, height());
        p.save();
        p.setOpacity(x);
        p.setPen(accentOfPage(i, theme));
        // The body starts under the title's real height, so a title that wraps pushes it down.
        const double titleH = paintParagraph(p, pages_[i].title, title, kTitleSize * kTitleLineHeight, column, true);
        p.setPen(theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant : theme.colorScheme.onSurface);
        paintParagraph(p, pages_[i].body, body, kBodySize * kBodyLineHeight, column.adjusted(0, titleH + kTitleGap, 0, 0), true);
        p.restore();
    }
}

}  // namespace app
