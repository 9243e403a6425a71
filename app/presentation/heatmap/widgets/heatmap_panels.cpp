#include "app/presentation/heatmap/widgets/heatmap_panels.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/heatmap/controllers/heatmap.controller.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// Legend chips
constexpr int kHeatmapPanelsSwatch = 9;
constexpr int kChipHeight = 34;
constexpr int kChipPadding = 12;
constexpr int kChipGap = 8;
constexpr double kSelectedDark = 0.32;
constexpr double kSelectedLight = 0.18;
constexpr double kFaded = 0.55;
constexpr double kChipTextSize = 12.5;
constexpr double kSwatchGlow = 6;
// Band panel
const QMargins kPanelPadding(14, 12, 14, 12);
constexpr int kBodyGap = 10;
constexpr double kTitleSize = 14;
constexpr double kStatsSize = 11.5;
constexpr int kChevron = 18;
constexpr int kHeaderGap = 10;

const char* levelLabel(int level) {
    switch (level) {
    case 1: return "قراءة";
    case 2: return "فهم";
    default: return "تمكّن";
    }
}

void paintSwatch(QPainter& p, const QRectF& r, const QColor& c, bool glow) {
    p.save();
    p.setPen(Qt::NoPen);
    if (glow) {
        for (int i = 3; i >= 1; --i) {
            p.setBrush(withAlpha(c, 0.12 * i));
            const double grow = kSwatchGlow * i / 3.0 / 2;
            p.drawRoundedRect(r.adjusted(-grow, -grow, grow, grow), 3 + grow, 3 + grow);
        }
    }
    p.setBrush(c);
    p.drawRoundedRect(r, 2.5, 2.5);
    p.restore();
}

}  // namespace

// ---- legend

LegendChip::LegendChip(int level, QWidget* parent) : QAbstractButton(parent), level_(level) {
    setObjectName(QStringLiteral("heatmap.legend.%1").arg(level));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kChipHeight);
    setText(QString::fromUtf8(levelLabel(level)));
    onThemeChanged(this);
}

void LegendChip::setState(int count, std::optional<int> filter) {
    count_ = count;
    selected_ = filter == level_;
    const double target = filter && !selected_ ? kFaded : 1.0;
    if (target != fadeTarget_) {
        fadeTarget_ = target;
        if (reducedMotion()) {
            tween_.stop();
            fade_ = target;
        } else {
            tween_.run(platform::Tween{fade_, target, kFadeMs, platform::Curves::easeOutCubic}, [this](double v) {
                fade_ = v;
                update();
            });
        }
    }
    update();
}

QSize LegendChip::sizeHint() const {
    const QFontMetricsF fm(heatmapFont(this, kChipTextSize, 700));
    const double w = kChipPadding * 2 + kHeatmapPanelsSwatch + 8 + fm.horizontalAdvance(text()) + 8 + fm.horizontalAdvance(QString::number(count_));
    return {int(std::ceil(w)), kChipHeight};
}

void LegendChip::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(fade_);
    const LiquidTheme& t = LiquidTheme::of(this);
    const QColor c = t.levelColor(level_);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    if (selected_) {
        p.setBrush(withAlpha(c, t.isDark ? kSelectedDark : kSelectedLight));
        p.setPen(QPen(c, 1));
    } else {
        p.setBrush(t.glassTop);
        p.setPen(QPen(t.glassBorder, 1));
    }
    p.drawRoundedRect(r, radius, radius);
    const bool rtl = isRightToLeft();
    const QFont f = heatmapFont(this, kChipTextSize, 700);
    const QFontMetricsF fm(f);
    const double labelW = fm.horizontalAdvance(text());
    const double countW = fm.horizontalAdvance(QString::number(count_));
    const double content = kHeatmapPanelsSwatch + 8 + labelW + 8 + countW;
    // The three parts sit together in the chip's middle, from the start side.
    double x = (width() - content) / 2;
    auto place = [&](double w) {
        const double at = rtl ? width() - x - w : x;
        x += w + 8;
        return at;
    };
    const double sx = place(kHeatmapPanelsSwatch);
    paintSwatch(p, QRectF(sx, (height() - kHeatmapPanelsSwatch) / 2.0, kHeatmapPanelsSwatch, kHeatmapPanelsSwatch), c, selected_ && t.isDark);
    p.setFont(f);
    p.setPen(t.ink);
    drawPageText(p, QRectF(place(labelW), 0, labelW + 1, height()), Qt::AlignCenter, text(), layoutDirection());
    p.setPen(selected_ ? c : t.inkMuted);
    drawPageText(p, QRectF(place(countW), 0, countW + 1, height()), Qt::AlignCenter, QString::number(count_), layoutDirection());
}

LegendChips::LegendChips(bool stacked, std::function<void(int)> onToggle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heatmap.legend"));
    QBoxLayout* box = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, stacked ? GlassPanel::kBottomMargin : GlassPanel::kBottomMargin);
    box->setSpacing(kChipGap);
    for (int level = 1; level <= 3; ++level) {
        auto* chip = new LegendChip(level);
        chips_[level - 1] = chip;
        box->addWidget(chip, 1);
        connect(chip, &QAbstractButton::clicked, this, [onToggle, level] {
            if (onToggle) onToggle(level);
        });
    }
}

void LegendChips::setState(const std::array<int, 3>& counts, std::optional<int> filter) {
    for (int i = 0; i < 3; ++i) chips_[i]->setState(counts[i], filter);
}

// ---- band header

BandHeader::BandHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heatmap.bandHeader"));
    setCursor(Qt::PointingHandCursor);
    auto* row = cardRow(this, {0, 0, 0, 0}, kHeaderGap);
    row->addSpacing(kHeatmapPanelsSwatch + kHeaderGap);  // room for the swatch, at the start side in either direction
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Made in place: a child put into its parent later is restyled with the app's style sheet.
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("heatmap.band.title"));
    title_->setTextFormat(Qt::RichText);
    stats_ = new QLabel(this);
    stats_->setObjectName(QStringLiteral("heatmap.band.stats"));
    texts->addWidget(title_);
    texts->addWidget(stats_);
    row->addLayout(texts, 1);
    learn_ = new GlassButton(QStringLiteral("تعلّم"), false, heatmapGlass, this);
    learn_->setObjectName(QStringLiteral("heatmap.band.learn"));
    row->addWidget(learn_, 0, Qt::AlignVCenter);
    chevron_ = new QWidget(this);
    chevron_->setFixedSize(kChevron, kChevron);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
}

void BandHeader::applyTheme() {
    const LiquidTheme& t = LiquidTheme::of(this);
    title_->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">&nbsp;&nbsp;(%4)</span>")
                        .arg(t.ink.name(), titleText_.toHtmlEscaped(), t.inkMuted.name(),
                             // Kept left to right inside the Arabic line: "+40", "11–40".
                             QStringLiteral("\u202A") + labelText_.toHtmlEscaped() + QStringLiteral("\u202C")));
    styleHeatmapLabel(title_, t.ink, heatmapFont(this, kTitleSize, 800));
    styleHeatmapLabel(stats_, t.inkMuted, heatmapFont(this, kStatsSize, 500));
    update();
}

void BandHeader::setBand(const HeatmapBand& band) {
    color_ = band.config.color;
    titleText_ = band.config.title;
    labelText_ = band.config.label;
    stats_->setText(arabicCount(band.rootsCount, nouns::root()) + QStringLiteral(" · ") + compactNumber(band.occurrences) +
                    QLatin1Char(' ') + arabicWordAfterNumber(band.occurrences, nouns::place()) + QStringLiteral(" · تعلّمت ") +
                    QString::number(band.learnedPercent()) + QStringLiteral("%"));
    applyTheme();
}

QString BandHeader::statsText() const { return stats_->text(); }

void BandHeader::setChevron(double turn) {
    turn_ = turn;
    update();
}

void BandHeader::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit toggled();
    QWidget::mouseReleaseEvent(e);
}

void BandHeader::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const LiquidTheme& t = LiquidTheme::of(this);
    const double sx = isRightToLeft() ? width() - kHeatmapPanelsSwatch : 0;
    const double sy = title_->geometry().center().y() - kHeatmapPanelsSwatch / 2.0;
    paintSwatch(p, QRectF(sx, sy, kHeatmapPanelsSwatch, kHeatmapPanelsSwatch), QColor::fromRgba(color_), t.isDark);
    // The chevron points down when closed and turns half a turn when open.
    const QRectF c = chevron_->geometry();
    p.translate(c.center());
    p.rotate(180 * turn_);
    p.setPen(QPen(t.inkMuted, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double s = kChevron / 4.0;
    p.drawPolyline(QPolygonF{QPointF(-s, -s / 2), QPointF(0, s / 2), QPointF(s, -s / 2)});
}

// ---- band panel

BandPanel::BandPanel(int band, HeatmapController* interaction, QWidget* parent)
    : GlassPanel(nullptr, kPanelPadding, heatmapGlass, parent), band_(band), interaction_(interaction) {
    setObjectName(QStringLiteral("heatmap.band.%1").arg(band));
    expanded_ = &ownExpanded_;
    auto* content = new QWidget(this);
    auto* column = cardColumn(content, {0, 0, 0, 0}, 0);
    header_ = new BandHeader(content);
    column->addWidget(header_);
    body_ = new QWidget(content);
    body_->setObjectName(QStringLiteral("heatmap.band.body"));
    body_->setFixedHeight(0);
    column->addWidget(body_);
    setChild(content);
    body_->installEventFilter(this);
    connect(header_, &BandHeader::toggled, this, [this] { toggle(); });
    connect(header_->learnButton(), &QAbstractButton::clicked, this, [this] { emit learnRequested(band_); });
}

void BandPanel::setState(const HeatmapBand& band, std::optional<int> filter, bool compact, bool* expanded) {
    data_ = band;
    filter_ = filter;
    compact_ = compact;
    if (expanded) expanded_ = expanded;
    header_->setBand(band);
    if (grid_) grid_->setBand(band, filter, compact);
    // A panel shows its first state at once; later changes animate.
    sync(synced_ && shownOpen_ != isOpen());
    synced_ = true;
}

MosaicGrid* BandPanel::mosaic() const { return grid_.data(); }

bool BandPanel::isOpen() const { return *expanded_ || filter_.has_value(); }

void BandPanel::toggle() {
    *expanded_ = !isOpen();
    sync(true);
}

void BandPanel::sync(bool animate) {
    const bool open = isOpen();
    if (open && !grid_) {
        grid_ = new MosaicGrid(band_, interaction_, [this](int index) { emit cellActivated(band_, index); }, body_);
        grid_->setBand(data_, filter_, compact_);
        grid_->show();
    }
    const bool changed = open != shownOpen_;
    shownOpen_ = open;
    const double target = open ? 1.0 : 0.0;
    if (!changed && !resize_.isRunning()) {
        setOpenness(target);
        return;
    }
    if (!animate || reducedMotion()) {
        resize_.stop();
        chevron_.stop();
        setOpenness(target);
        header_->setChevron(target);
        if (!open) delete grid_.data();
        return;
    }
    const double from = openness_;
    resize_.run(platform::Tween{from, target, kResizeMs, platform::Curves::easeOutCubic}, [this](double t) { setOpenness(t); },
                [this, open] {
                    if (!open && !isOpen()) delete grid_.data();
                });
    chevron_.run(platform::Tween{1 - target, target, kChevronMs, platform::Curves::easeOutCubic},
                 [this](double t) { header_->setChevron(t); });
}

void BandPanel::setOpenness(double t) {
    openness_ = t;
    layoutBody();
}

void BandPanel::layoutBody() {
    const int w = body_->width();
    int full = 0;
    if (grid_ && w > 0) {
        const int gh = grid_->heightForWidth(w);
        grid_->setGeometry(0, kBodyGap, w, gh);
        full = kBodyGap + gh;
    }
    const int h = int(std::lround(full * openness_));
    if (body_->height() != h || body_->minimumHeight() != h) body_->setFixedHeight(h);
}

bool BandPanel::eventFilter(QObject* watched, QEvent* e) {
    if (watched == body_ && e->type() == QEvent::Resize) layoutBody();
    return GlassPanel::eventFilter(watched, e);
}

}  // namespace app
