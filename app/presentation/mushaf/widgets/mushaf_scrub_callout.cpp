/*
 * Paints the pill that names the surah and page being scrubbed to, above the spot that stands for
 * that page across the width. A change of the minimap's mode runs follow(), which drives shown_
 * between 0 and 1, while a new preview page only asks for a repaint. Text and geometry are worked
 * out afresh in paintEvent from the current page, so shown_ is the state that carries over between
 * paints.
 */
#include "app/presentation/mushaf/widgets/mushaf_scrub_callout.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// The strip's inset and its bubble
constexpr double kStripInset = 8;
// Keeps the anchor half a bubble inside the inset at both ends of the strip.
constexpr double kBubbleHalf = 26;
constexpr double kFillAlpha = 0.9;
constexpr double kRimAlpha = 0.12;

QFont calloutFont(const QWidget* w, int weight) {
    QFont f = w->font();
    f.setPixelSize(qRound(MushafScrubCallout::kTextSize));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

MushafScrubCallout::MushafScrubCallout(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.scrub-callout"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setLayoutDirection(Qt::RightToLeft);
    minimap_ = platform::tryFind<MushafMinimapController>();
    pages_ = platform::tryFind<MushafPageService>();
    fade_ = new platform::TweenRunner(this);
    onThemeChanged(this);
    // With no minimap controller there is nothing to follow, and page() answers 1.
    if (!minimap_) return;
    platform::ever(minimap_->mode, this, [this] { follow(); });
    platform::ever(minimap_->previewPage, this, [this] { update(); });
    shown_ = minimap_->isScrubbing() ? 1 : 0;
}

int MushafScrubCallout::page() const { return minimap_ ? minimap_->previewPage.peek() : 1; }

void MushafScrubCallout::follow() {
    const double to = minimap_->isScrubbing() ? 1.0 : 0.0;
    // The running fade is stopped first, or its next tick would overwrite the value set here.
    if (AppTheme::instance().reduceMotion.peek()) {
        fade_->stop();
        shown_ = to;
        return update();
    }
    // Starts from the current shown_, so a scrub that ends at 0.4 fades from 0.4 and does not
    // jump.
    fade_->run({shown_, to, kFadeMs, platform::Curves::easeOut}, [this](double t) {
        shown_ = t;
        update();
    });
}

// Mirrored for right-to-left reading: at width 400 page 1 lands at 366 and the last page at 34.
// Below a width of 68 the span is 0 and every page lands at 34.
double MushafScrubCallout::anchorFor(int page, double width) {
    const double fraction = (quran::clampPage(page) - 1) / double(quran::kPageCount - 1);
    return kStripInset + kBubbleHalf + (1 - fraction) * std::max(0.0, width - 2 * kStripInset - 2 * kBubbleHalf);
}

// Keeps the pill inside the widget: anchor 366 with a 120 pill in 400 gives 306, held to 280. The
// inner max stops the upper bound from falling below 0, which std::clamp does not allow.
double MushafScrubCallout::pillLeft(double anchor, double pillWidth, double W) {
    return std::clamp(anchor - pillWidth / 2, 0.0, std::max(0.0, W - pillWidth));
}

QString MushafScrubCallout::text() const {
    QString name = QStringLiteral("صفحة");
    if (pages_ && pages_->cachedChapters() && !pages_->cachedChapters()->isEmpty()) {
        const auto& chapters = *pages_->cachedChapters();
        name = chapters.first().name;
        // Relies on chapters being in page order: the last one starting on or before the page
        // wins, also when several start on it.
        for (const auto& surah : chapters)
            if (surah.page <= page()) name = surah.name;
    }
    // The two spaces are also the separator that pillRect() and paintEvent() split on, so all
    // three must change together.
    return name + QStringLiteral("  ") + AppUtils::toArabicNumbers(page());
}

QRectF MushafScrubCallout::pillRect() const {
    const QString all = text();
    const int split = int(all.lastIndexOf(QStringLiteral("  ")));
    // The name's part keeps the two spaces, so the gap is counted in the pill's width.
    const double nameW = QFontMetricsF(calloutFont(this, 700)).horizontalAdvance(all.left(split + 2));
    const double numW = QFontMetricsF(calloutFont(this, 800)).horizontalAdvance(all.mid(split + 2));
    const double h = std::min<double>(height(), QFontMetricsF(calloutFont(this, 700)).height() * 1.2 + 2 * kPadY);
    const double w = std::min<double>(width(), nameW + numW + 2 * kPadX);
    return QRectF(pillLeft(anchorFor(page(), width()), w, width()), std::max(0.0, height() - h), w, h);
}

void MushafScrubCallout::paintEvent(QPaintEvent*) {
    if (shown_ <= 0) return;
    const ColorScheme& cs = AppTheme::of(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shown_);
    const QRectF pill = pillRect();
    const double scale = kHiddenScale + (1 - kHiddenScale) * shown_;
    // Scaling about the bottom centre keeps the pill's lower edge in place while it grows.
    const QPointF pivot(pill.center().x(), pill.bottom());
    p.translate(pivot);
    p.scale(scale, scale);
    p.translate(-pivot);
    QColor fill = cs.surface;
    fill.setAlphaF(AppTheme::instance().removeTransparency.peek() ? 1.0 : kFillAlpha);
    QColor rim = cs.onSurface;
    rim.setAlphaF(kRimAlpha);
    p.setPen(QPen(rim, 1));
    p.setBrush(fill);
    // Half a pixel in, the 1-wide rim stays within the pill's rectangle.
    p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QString all = text();
    const int split = int(all.lastIndexOf(QStringLiteral("  ")));
    const QString name = all.left(split + 2), number = all.mid(split + 2);
    const QRectF inner = pill.adjusted(kPadX, 0, -kPadX, 0);
    const QFont numberFont = calloutFont(this, 800);
    const double numW = QFontMetricsF(numberFont).horizontalAdvance(number);
    // Right to left: the surah's name first (at the right), the page after it.
    p.setFont(numberFont);
    p.setPen(cs.secondary);
    drawPageText(p, QRectF(inner.left(), inner.top(), numW, inner.height()), Qt::AlignCenter, number, layoutDirection());
    p.setFont(calloutFont(this, 700));
    p.setPen(cs.onSurface);
    // The two spaces are kept as a gap: a trailing space counts for nothing when text is aligned.
    const double gap = QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("  "));
    // The number keeps its full width; when the pill is capped by the widget, the name gives way
    // and is elided.
    const QRectF nameRect(inner.left() + numW + gap, inner.top(), std::max(0.0, inner.width() - numW - gap),
                          inner.height());
    drawPageText(p, nameRect, Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetricsF(p.font()).elidedText(name.trimmed(), Qt::ElideRight, nameRect.width()), layoutDirection());
}

}  // namespace app
