/*
 * Builds the cards of the desk's side columns: the inspector of one root, the search field, the
 * index of bands and the small pills. Data comes in through set(), setRoot() and setBands(), and
 * clicks on the cards leave as signals, so the widgets themselves neither learn nor scroll
 * anything. Colours are looked up in the current LiquidTheme when painting or in applyTheme(). The
 * paint handlers written here draw nothing while a backdrop capture is running, which keeps these
 * widgets out of the captured picture.
 */
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/css_color.h"
#include "platform/views/svg_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {

// Pill
constexpr double kPillOpacity = 0.16;
constexpr int kPillPadX = 10, kPillHeight = 24;
constexpr double kPillTextSize = 11.5;
// Inspector
const QMargins kInspectorPadding(16, 14, 16, 14);
const QString kHint = QStringLiteral("مرّر فوق أي نقطة أو اضغطها لتقرأ جذرها");
constexpr double kInspectorTitleSize = 11.5;
constexpr double kRootSize = 30;
constexpr double kCountSize = 12.5;
// Search field
const QString kSearchHint = QStringLiteral("ابحث عن جذر");
constexpr int kSearchHeight = 42;
constexpr double kSearchTextSize = 14;
constexpr int kSearchIcon = 18;
// Band index
const QMargins kIndexPadding(12, 8, 12, 8);
constexpr int kRowHeight = 50;
constexpr int kSwatch = 9;
constexpr int kRowGap = 10;
constexpr double kRowTitleSize = 13;
constexpr double kRowSubSize = 11;

QString levelText(int level) { return heatmapLevelName(level); }

// One band of the index: swatch, title and totals; the button learns it, the rest reveals it.
class BandIndexRow : public QWidget {
public:
    // Only the learn button is a child widget; the swatch and both texts are painted, and the
    // layout merely keeps the button at the end side.
    BandIndexRow(int band, BandIndexPanel* panel) : band_(band) {
        setObjectName(QStringLiteral("heatmap.index.%1").arg(band));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addSpacing(kSwatch + kRowGap);  // the swatch's room, at the start side in either direction
        row->addStretch(1);
        learn_ = new GlassButton(QStringLiteral("تعلّم"), false, heatmapGlass);
        learn_->setObjectName(QStringLiteral("heatmap.index.learn"));
        row->addWidget(learn_, 0, Qt::AlignVCenter);
        // The row emits the panel's signal, so the screen connects to the panel once instead of to
        // every row.
        connect(learn_, &QAbstractButton::clicked, panel, [panel, band] { emit panel->learnRequested(band); });
        panel_ = panel;
        onThemeChanged(this);
    }
    void set(const HeatmapBand& b) {
        color_ = b.config.color;
        title_ = b.config.title;
        // The number of roots may be the server's, while the percentage is taken over the local
        // roots, so the two need not share a base.
        sub_ = arabicCount(b.rootsCount, nouns::root()) + QStringLiteral(" · تعلّمت ") + QString::number(b.learnedPercent()) +
               QStringLiteral("%");
        update();
    }
    QString sub() const { return sub_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The widget that took the press also gets the release, even outside its bounds. The
        // rect() test therefore lets a reader cancel by dragging off the row.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit panel_->revealRequested(band_);
        QWidget::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (platform::BackdropGroup::capturing()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A painter starts in the application's direction: the totals line ("239 جذر · تعلّمت
        // 33%") would run left to right from its leading number.
        p.setLayoutDirection(layoutDirection());
        const LiquidTheme& t = LiquidTheme::of(this);
        const bool rtl = isRightToLeft();
        const QColor c = QColor::fromRgba(color_);
        // The swatch sits at the start edge: x is 0 in left to right and width - 9 in right to
        // left.
        const double sx = rtl ? width() - kSwatch : 0;
        // On a dark theme a faint halo, two pixels larger on each side, goes under the swatch, so
        // it has to be painted first.
        if (t.isDark) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(c, 0.3));
            p.drawRoundedRect(QRectF(sx - 2, 13, kSwatch + 4, kSwatch + 4), 4, 4);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(sx, 15, kSwatch, kSwatch), 2.5, 2.5);
        // Between the swatch and the learn button, whichever side each is on.
        const QRect button = learn_->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. In right to left, with a row 300
        // wide and a button 60 wide at x 0, the text runs from 59 + 1 + 10 = 70 to 300 - 9 - 10 =
        // 281.
        const int from = rtl ? button.right() + 1 + kRowGap : kSwatch + kRowGap;
        const int to = rtl ? width() - kSwatch - kRowGap : button.left() - kRowGap;
        // Keeps the width from going negative when the button leaves no room for text.
        const QRect textBox(from, 0, std::max(0, to - from), height());
        const Qt::Alignment align = Qt::AlignLeft;  // the start side: the painter mirrors it in right to left
        // One font for both painting and measuring, so that the title is shortened to what really
        // fits.
        const QFont tf = heatmapFont(this, kRowTitleSize, 800);
        p.setFont(tf);
        p.setPen(t.ink);
        drawPageText(p, QRect(textBox.x(), 5, textBox.width(), 22), align | Qt::AlignVCenter,
                     QFontMetrics(tf).elidedText(title_, Qt::ElideRight, textBox.width()), layoutDirection());
        p.setFont(heatmapFont(this, kRowSubSize, 500));
        p.setPen(t.inkMuted);
        drawPageText(p, QRect(textBox.x(), 26, textBox.width(), 18), align | Qt::AlignVCenter, sub_, layoutDirection());
    }

private:
    int band_;
    BandIndexPanel* panel_ = nullptr;
    GlassButton* learn_;
    QRgb color_ = 0;
    QString title_, sub_;
};

}  // namespace

// ---- pill

HeatmapPill::HeatmapPill(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kPillHeight);
    onThemeChanged(this);
}

void HeatmapPill::set(QString text, QColor color) {
    text_ = std::move(text);
    color_ = color;
    // The width depends on the text; a repaint alone would leave the pill at its old size in the
    // layout.
    updateGeometry();
    update();
}

// Must measure with the font paintEvent() uses. A text 41.3 wide is rounded up to 42 and gets 10
// on each side, so the pill is 62 wide.
QSize HeatmapPill::sizeHint() const {
    const QFontMetricsF fm(heatmapFont(this, kPillTextSize, 800));
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 2 * kPillPadX, kPillHeight};
}

void HeatmapPill::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Fill and text share one colour, the fill at low opacity, so one argument to set() colours
    // the whole pill.
    p.setBrush(withAlpha(color_, kPillOpacity));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setFont(heatmapFont(this, kPillTextSize, 800));
    p.setPen(color_);
    drawPageText(p, rect(), Qt::AlignCenter, text_, layoutDirection());
}

// ---- inspector

RootsMapInspector::RootsMapInspector(std::optional<QString> title, QWidget* parent)
    : GlassPanel(nullptr, kInspectorPadding, heatmapGlass, parent) {
    setObjectName(QStringLiteral("heatmap.inspector"));
    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, 0}, 8);
    // A card made without a title leaves title_ unset, which is why applyTheme() tests it.
    if (title) {
        title_ = new QLabel(*title);
        title_->setObjectName(QStringLiteral("heatmap.inspector.title"));
        column->addWidget(title_);
    }
    hint_ = new QLabel(kHint);
    hint_->setObjectName(QStringLiteral("heatmap.inspector.hint"));
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    // The hint and the details are both built once and stay in the column; setRoot() shows one and
    // hides the other.
    details_ = new QWidget;
    auto* d = cardColumn(details_, {0, 0, 0, 0}, 8);
    rootLabel_ = new QLabel;
    rootLabel_->setObjectName(QStringLiteral("heatmap.inspector.root"));
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("heatmap.inspector.count"));
    d->addWidget(rootLabel_);
    d->addWidget(count_);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    levelPill_ = new HeatmapPill;
    bandPill_ = new HeatmapPill;
    pills->addWidget(levelPill_);
    pills->addWidget(bandPill_);
    pills->addStretch(1);
    d->addLayout(pills);
    action_ = new GlassButton(QString(), true, heatmapGlass);
    action_->setObjectName(QStringLiteral("heatmap.inspector.action"));
    d->addSpacing(4);
    d->addWidget(action_);
    column->addWidget(details_);
    setChild(content);
    connect(action_, &QAbstractButton::clicked, this, [this] {
        // One button serves two actions. The threshold must match the one that picks its label in
        // setRoot(), or the text would promise a different action from the one sent.
        if (!root_) return;
        if (level_ >= kLevelReading) emit openRequested(root_->root.value_or(QString()));
        else emit learnRequested(*root_);
    });
    onThemeChanged(this, [this] { applyTheme(); });
    // Starts the card in its empty state and applies the first colours. It comes last because it
    // touches the labels, pills and button made above.
    setRoot(std::nullopt, 0, std::nullopt);
}

void RootsMapInspector::applyTheme() {
    const LiquidTheme& t = LiquidTheme::of(this);
    if (title_) styleHeatmapLabel(title_, t.inkMuted, heatmapFont(this, kInspectorTitleSize, 800));
    styleHeatmapLabel(hint_, t.inkMuted, heatmapFont(this, kCountSize, 500));
    styleHeatmapLabel(rootLabel_, t.ink, heatmapFont(this, kRootSize, 800));
    styleHeatmapLabel(count_, t.inkMuted, heatmapFont(this, kCountSize, 500));
    // The level's colour belongs to the theme, so this pill is set again on a theme change. The
    // band pill keeps the colour from its band's config and needs no such step. Level 0 takes the
    // muted ink instead of a level colour.
    levelPill_->set(levelText(level_), level_ > 0 ? t.levelColor(level_) : t.inkMuted);
}

// Shows a root, or the hint when there is none. The level is forced to 0 without a root, so a
// leftover level cannot colour the pill.
void RootsMapInspector::setRoot(const std::optional<RootModel>& root, int level, const std::optional<HeatmapSectionConfig>& band) {
    root_ = root;
    level_ = root ? level : 0;
    band_ = band;
    hint_->setVisible(!root);
    details_->setVisible(root.has_value());
    if (root) {
        rootLabel_->setText(root->root.value_or(QString()));
        count_->setText(QStringLiteral("يتكرر بالقرآن ") + arabicCount(root->count, nouns::repetition(), ArabicCase::accusative));
        // The band is optional even with a root; its pill is then hidden instead of keeping the
        // text of the previous root.
        if (band) bandPill_->set(band->title, QColor::fromRgba(band->color));
        bandPill_->setVisible(band.has_value());
        action_->setText(level_ >= kLevelReading ? QStringLiteral("صفحة الجذر") : QStringLiteral("تعلّم الجذر"));
        action_->updateGeometry();
    }
    // Runs for the empty state too, since the level pill's text and colour follow level_.
    applyTheme();
}

// The labels keep their last text when the root is cleared, so both getters ask root_ first and
// return an empty string without one.
QString RootsMapInspector::rootText() const { return root_ ? rootLabel_->text() : QString(); }
QString RootsMapInspector::actionText() const { return root_ ? action_->text() : QString(); }

// ---- search field

MapSearchField::MapSearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("heatmap.search"));
    setPlaceholderText(kSearchHint);
    setFixedHeight(kSearchHeight);
    setClearButtonEnabled(false);
    // The focus shows in the border that paintEvent() draws, so the native macOS ring is turned
    // off.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    onThemeChanged(this, [this] { applyTheme(); });
    // The theme callback serves later changes; this call gives the field its first look.
    applyTheme();
}

void MapSearchField::applyTheme() {
    const LiquidTheme& t = LiquidTheme::of(this);
    // The start padding below comes to 16 + 18 + 8 = 42 pixels: edge, icon and gap. paintEvent()
    // places the icon with the same 16 and 18, so change them together.
    setFont(heatmapFont(this, kSearchTextSize, 600));
    // The pill itself is painted; the field only draws its text. The sheet's left padding is the
    // start side (mirrored in right to left), where the icon sits.
    setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0 16px 0 %1px;color:%2;"
                                 "selection-background-color:%3;}")
                      .arg(16 + kSearchIcon + 8)
                      .arg(platform::cssColor(t.ink), platform::cssColor(withAlpha(t.levelReading, 0.35))));
    // The style sheet sets the colour of typed text only; the placeholder takes its own from the
    // palette.
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, t.inkMuted);
    setPalette(pal);
}

void MapSearchField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // The border changes colour and width with the focus, so the whole field is repainted, not
    // just the cursor's area.
    update();
}

void MapSearchField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    update();
}

void MapSearchField::paintEvent(QPaintEvent* e) {
    if (platform::BackdropGroup::capturing()) return;
    {
        // This painter lives in its own block because the base class opens another on the same
        // widget, and a widget can have only one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LiquidTheme& t = LiquidTheme::of(this);
        // The half-pixel inset puts the centre of the one-pixel border on pixel centres, so the
        // line stays sharp and is not cut at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(t.glassTop);
        p.setPen(QPen(hasFocus() ? t.levelReading : t.glassBorder, hasFocus() ? 1.5 : 1));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The icon takes the start side: x is 16 in left to right, and in a field 300 wide it is
        // 300 - 16 - 18 = 266 in right to left.
        const double ix = isRightToLeft() ? width() - 16 - kSearchIcon : 16;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("search")), t.inkMuted,
                                 QRectF(ix, (height() - kSearchIcon) / 2.0, kSearchIcon, kSearchIcon));
    }
    // The base class comes last, so that text, selection and cursor lie over the painted pill.
    QLineEdit::paintEvent(e);
}

// ---- band index

BandIndexPanel::BandIndexPanel(QWidget* parent) : GlassPanel(nullptr, kIndexPadding, heatmapGlass, parent) {
    setObjectName(QStringLiteral("heatmap.bandIndex"));
    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, 0}, 2);
    // Rows are made once, in band order; a row's index is the band number its signals carry.
    for (int b = 0; b < kHeatmapBandCount; ++b) {
        rows_[b] = new BandIndexRow(b, this);
        column->addWidget(rows_[b]);
    }
    setChild(content);
}

// Refreshes the existing rows in place. Rows beyond a shorter list keep what they had, and extra
// bands are ignored. The cast holds because the constructor fills rows_ with BandIndexRow objects
// only.
void BandIndexPanel::setBands(const QList<HeatmapBand>& bands) {
    for (int b = 0; b < kHeatmapBandCount && b < bands.size(); ++b) static_cast<BandIndexRow*>(rows_[b])->set(bands[b]);
}

}  // namespace app
