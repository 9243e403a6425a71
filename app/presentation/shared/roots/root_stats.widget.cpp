/*
 * Turns a root's optional counts into an ordered list of labels and values, and shows that list
 * either as hand-painted tiles or as cards from the shared controls. Both rows read the list once,
 * during construction, so a new search result needs a new row. A tile fades through its painter's
 * opacity, a card through a graphics effect. The tile's size hint and its painting work from the
 * same fonts and line heights, so they have to change together.
 */
#include "app/presentation/shared/roots/root_stats.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/banded_fill.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

constexpr double kTileRadius = 14;

}  // namespace

QList<RootHeaderStat> rootHeaderStats(const std::optional<RootSearchResult>& result) {
    QList<RootHeaderStat> out;
    if (!result) return out;
    // An unknown count is left out while a known zero stays: 0 occurrences give an undimmed entry,
    // 0 noun lemmas a dimmed one.
    auto add = [&out](const char* label, const std::optional<qint64>& v, bool dimAtZero) {
        if (v) out.append({QString::fromUtf8(label), *v, dimAtZero && *v == 0});
    };
    add("تكرار", result->occurrencesCount, false);
    add("الآيات", result->uniqueAyahsCount, false);
    add("تصريف", result->uniqueFormsCount, false);
    add("اسم", result->nounLemmasCount, true);
    add("أفعال", result->verbLemmasCount, true);
    return out;
}

RootStatTile::RootStatTile(qint64 value, QString label, bool dimmed, QWidget* parent)
    : QWidget(parent), value_(value), label_(std::move(label)), dimmed_(dimmed) {
    setObjectName(QStringLiteral("rootStatTile"));
    setAccessibleName(QString::number(value_) + QStringLiteral(" ") + label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this);
}

QSize RootStatTile::sizeHint() const {
    const AppTextTheme& tt = appTextTheme();
    const QFontMetricsF v(tt.titleLarge.withWeight(800).font());
    const QFontMetricsF l(tt.bodySmall.withSize(11).font());
    const int w = int(std::max(v.horizontalAdvance(QString::number(value_)), l.horizontalAdvance(label_))) + 16;
    // The value's line, a gap of 1 and the label's line, cut to a whole number, then 20 of
    // padding. With a title size of 22 and a label height of 14 that is 25.3 + 1 + 14 = 40.3, so
    // 40 + 20 = 60.
    const int h = int(tt.titleLarge.size * 1.15 + 1 + l.height()) + 20;
    return {w, h};
}

void RootStatTile::paintEvent(QPaintEvent* event) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& cs = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before the first fill, so that background, border and both texts fade together.
    p.setOpacity(drawnOpacity());
    QColor border = cs.primary;
    border.setAlphaF(0.10f);
    p.setBrush(cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary);
    drawBandedRoundedRect(p, rect(), kTileRadius, event->rect(), QPen(border, 1));

    const TextStyle valueStyle = t.textTheme.titleLarge.withWeight(800);
    const TextStyle labelStyle = t.textTheme.bodySmall.withSize(11);
    const QFont vf = valueStyle.font();
    const QFont lf = labelStyle.font();
    const double vh = valueStyle.size * 1.15;
    const double lh = QFontMetricsF(lf).height();
    // Centres value, gap and label as one block: at a height of 60 with 40.3 of content it starts
    // at 9.85.
    const double top = (height() - vh - 1 - lh) / 2;
    p.setFont(vf);
    p.setPen(cs.primary);
    drawPageText(p, QRectF(0, top, width(), vh), Qt::AlignCenter | Qt::TextSingleLine, QString::number(value_), layoutDirection());
    p.setFont(lf);
    p.setPen(cs.onSurfaceVariant);
    drawPageText(p, QRectF(0, top + vh + 1, width(), lh), Qt::AlignCenter | Qt::TextSingleLine, label_, layoutDirection());
}

RootStatsTilesRow::RootStatsTilesRow(const std::optional<RootSearchResult>& result, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootStatsTilesRow"));
    const QList<RootHeaderStat> stats = rootHeaderStats(result);
    auto* row = cardRow(this, {0, 0, 0, 0}, 7);
    for (const RootHeaderStat& s : stats) {
        auto* tile = new RootStatTile(s.value, s.label, s.dimmed);
        tiles_.append(tile);
        row->addWidget(tile, 1);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tiles the row must not take up space in its parent's layout, so its size is pinned
    // to nothing and the expanding policy set above is replaced.
    if (stats.isEmpty()) {
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

RootDetailStatsRow::RootDetailStatsRow(const std::optional<RootSearchResult>& result, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootDetailStatsRow"));
    auto* row = cardRow(this, {0, 0, 0, 0}, 8);
    for (const RootHeaderStat& s : rootHeaderStats(result)) {
        auto* card = new StatsDataCard(QString::number(s.value), s.label);
        if (s.dimmed) {
            auto* fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(0.6);
            card->setGraphicsEffect(fade);
        }
        row->addWidget(card, 1);
        ++count_;
    }
}

}  // namespace app
