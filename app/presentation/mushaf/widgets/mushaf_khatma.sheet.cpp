/*
 * Builds the sheet that shows reading progress and offers ways back into the mushaf. KhatmaaSheet
 * reads the bookmark and the last opened page from QuranService, and rebuild turns them into a
 * fresh column: title, journey bar, primary button and a card of rows. A change of either value,
 * or being shown in another presentation than it was built for, rebuilds the body. KhatmaProgress
 * supplies the figures that the bar paints. Actions that leave the sheet close it before they
 * navigate.
 */
#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/text_lines.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "app/presentation/shared/glass/content_height_scroll.widget.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The sheet's column
constexpr int kGrabberGap = 14;
constexpr int kJourneyGap = 12;
constexpr int kSubtitleGap = 7;
constexpr int kActionGap = 14;
constexpr int kCardGap = 10;
constexpr int kCloseIcon = 18;
// The journey's colours
constexpr double kTrackDark = 0.14, kTrackLight = 0.10;
constexpr double kLinesAlpha = 0.1;
// These are amounts of black for toBlack, not opacities like the line alpha above. The light theme
// has no top value because its gradient starts from the plain green.
constexpr double kTopDark = 0.10;
constexpr double kBottomDark = 0.32, kBottomLight = 0.18;
constexpr double kRibbon = 0.38;
// fontFor rounds to whole pixels, so this is drawn at 10.
constexpr double kEndSecondSize = 9.5;
// The hint
constexpr int kHintPad = 10;
constexpr int kHintIcon = 13;
constexpr int kHintIconDrop = 1;
constexpr int kHintGap = 6;
constexpr double kHintSize = 10;
constexpr double kHintLineHeight = 1.6;
const QString kHintText = QStringLiteral("احفظ موضعك من أيقونة المرجع أعلى صفحة المصحف — وستجده هنا في المرة القادمة.");

using platform::detach;

// Scales each channel by 1 - t and keeps the alpha: t = 0.38 leaves 62% of red, green and blue.
QColor toBlack(QColor c, double t) {
    return QColor::fromRgbF(float(c.redF() * (1 - t)), float(c.greenF() * (1 - t)), float(c.blueF() * (1 - t)), c.alphaF());
}
QColor green() { return QColor::fromRgba(MushafJourneyBar::kGreen); }
// Replaces the colour's alpha; it does not multiply the one already there.
QColor withAlphaF(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}
bool darkTheme(const QWidget* w) { return AppTheme::of(w).isDark(); }

// Takes only the families from the text style, and the rest from the widget's own font. Size and
// weight come from the arguments, so a caller wanting the style's size must pass it. Sizes round
// to whole pixels, 13.5 to 14, and never go below 1, since Qt rejects a pixel size of zero.
QFont fontFor(const QWidget* w, const TextStyle& base, double size, int weight) {
    QFont f = w->font();
    if (!base.families.isEmpty()) f.setFamilies(base.families);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The hint under the card's rows: a bookmark, then the text wrapped over as many lines as the
// width needs (a one-line label cut it short on a wide sheet).
class KhatmaHint : public QWidget, public MushafGlassElement {
public:
    explicit KhatmaHint(GlassPalette spec) : MushafGlassElement(std::move(spec)) {
        setObjectName(QStringLiteral("mushaf.khatma.hint"));
        // The text is painted by hand, so assistive tools can learn it only from this name.
        setAccessibleName(kHintText);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Together with hasHeightForWidth, this makes layouts ask for the height that fits the
        // width they give.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Wraps the text at the width left beside the icon and counts the lines. paintEvent lays out
    // through the same layOut, so the reserved height matches what is drawn. With a line height of
    // 16, three lines need 20 + 48 = 68.
    int heightForWidth(int w) const override {
        return 2 * kHintPad + int(std::ceil(lines(textWidth(w)).size() * lineHeight()));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    // One line at least; the layout asks heightForWidth for the real height.
    QSize minimumSizeHint() const override { return {kHintIcon + kHintGap, 2 * kHintPad + int(std::ceil(lineHeight()))}; }

protected:
    void specChanged() override {
        // A new palette can bring another text style and so another height, which a repaint alone
        // would not pass on to the layout.
        updateGeometry();
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double line = lineHeight();
        // The icon sits at the reading start. In a width of 300, right to left, it begins at 287
        // and the text fills 0 to 281, leaving the gap of 6 between them.
        const double iconX = rtl ? width() - kHintIcon : 0;
        // Centred on the first line of text, not on the whole block, then lowered by one pixel.
        glass_paint::drawIcon(p, QStringLiteral("bookmark"), spec().accent,
                              QRectF(iconX, kHintPad + (line - kHintIcon) / 2 + kHintIconDrop, kHintIcon, kHintIcon));
        const double textX = rtl ? 0 : kHintIcon + kHintGap;
        QTextLayout text(kHintText, glass_paint::fontOf(style()));
        layOut(text, textWidth(width()));
        p.setPen(spec().subtitleStyle().color.value_or(spec().mutedText));
        // Drawn at y = 0 because the line positions already include the top padding.
        text.draw(&p, QPointF(textX, 0));
    }

private:
    TextStyle style() const { return spec().subtitleStyle().withSize(kHintSize).withHeight(kHintLineHeight); }
    double lineHeight() const { return glass_paint::lineHeight(style()); }
    // Stays at 1 or more, so a very narrow widget still gives the layout a positive width.
    static double textWidth(int w) { return std::max(1, w - kHintIcon - kHintGap); }
    // Lines of the line height, the text centred in each, from the top padding down.
    void layOut(QTextLayout& layout, double width) const {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The side is already chosen from the direction here. AlignAbsolute stops Qt from
        // mirroring it a second time in right-to-left text.
        QTextOption option(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layOutEvenLines(layout, width, lineHeight(), kHintPad);
    }
    QStringList lines(double width) const {
        QTextLayout layout(kHintText, glass_paint::fontOf(style()));
        layOut(layout, width);
        QStringList out;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine l = layout.lineAt(i);
            out << kHintText.mid(l.textStart(), l.textLength()).trimmed();
        }
        return out;
    }
};

}  // namespace

// --- Progress -----------------------------------------------------------------------------------

double KhatmaProgress::progress() const {
    // The bookmarked page counts as read, so with 604 pages a bookmark at 302 gives 0.5. No
    // bookmark gives 0, and a page beyond the last is held at 1.
    return bookmark ? std::clamp(double(*bookmark) / quran::kPageCount, 0.0, 1.0) : 0.0;
}
// Rounds to the nearest whole number, so 100 can appear before the last page: 601 of 604 is
// 99.503%, which rounds up.
int KhatmaProgress::percent() const { return int(std::lround(progress() * 100)); }
int KhatmaProgress::pagesDone() const { return int(std::lround(quran::kPageCount * progress())); }

// Gives the noun alone, in the form that suits the number. Callers write the number themselves.
QString KhatmaProgress::pageWord(int left) {
    return arabicWordAfterNumber(left, nouns::page());
}

QString KhatmaProgress::juzNameFor(int page) {
    // The juz first-page table decides, as everywhere in the app.
    return mushafJuzOrdinal(quran::juzOfPage(page));
}

// --- Journey bar --------------------------------------------------------------------------------

MushafJourneyBar::MushafJourneyBar(KhatmaProgress progress, QWidget* parent)
    : QWidget(parent), progress_(progress), entranceTween_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("mushaf.khatma.journey"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this);
}

// Repaints with the new figures without replaying the entrance, because t_ keeps its value.
void MushafJourneyBar::setProgress(KhatmaProgress progress) {
    progress_ = progress;
    update();
}

void MushafJourneyBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The entrance plays once per bar, so hiding and showing the same bar does not repeat it. A
    // sheet rebuild makes a new bar, which plays it again.
    if (entered_) return;
    entered_ = true;
    // With reduced motion the bar goes directly to its final state, labels included.
    if (AppTheme::instance().reduceMotion.peek()) {
        t_ = 1;
        return update();
    }
    // t_ drives both the growth of the fill and, late in the run, the opacity of the labels.
    entranceTween_->run({0, 1, kEntranceMs, platform::Curves::easeOutCubic}, [this](double t) {
        t_ = t;
        update();
    });
}

// With no bookmark the end label always shows. Otherwise it needs at least kEndFrom pixels of
// unread width: at width 300 and progress 0.9, only 30 are left for it.
bool MushafJourneyBar::showsEnd() const {
    return !(progress_.hasBookmark() && width() * (1 - progress_.progress()) < kEndFrom);
}

// Empty without a bookmark or when the read part is narrower than kInnerFrom. While the end label
// is visible it carries the pages left, so this one gives just the percentage; once that label has
// no room, the remaining count or the completion phrase moves in here.
QString MushafJourneyBar::innerLabel() const {
    const double p = progress_.progress();
    if (!progress_.hasBookmark() || width() * p < kInnerFrom) return {};
    const QString percent = QString::number(progress_.percent()) + QStringLiteral("%");
    if (showsEnd()) return percent;
    const int left = progress_.pagesLeft();
    if (left > 0)
        return percent + QStringLiteral(" · متبقّي ") + QString::number(left) + QStringLiteral(" ") +
               KhatmaProgress::pageWord(left);
    return percent + QStringLiteral(" · تمّت الختمة");
}

// Returns either nothing or exactly two lines, a headline and a smaller one, which is what
// paintEvent tests for before drawing.
QStringList MushafJourneyBar::endLabel() const {
    if (!showsEnd()) return {};
    if (!progress_.hasBookmark()) return {QStringLiteral("604 صفحات تنتظرك"), QStringLiteral("من الفاتحة إلى النّاس")};
    const int left = progress_.pagesLeft();
    return {QString::number(left) + QStringLiteral(" ") + KhatmaProgress::pageWord(left) + QStringLiteral(" متبقية"),
            QStringLiteral("إلى تمام الختمة")};
}

void MushafJourneyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = darkTheme(this);
    const GlassPalette spec = mushafGlass(this);
    MushafJourneyPainter painter;
    // Only the fill is scaled by the entrance. The labels below use the full progress, so they
    // stand at their final places while the fill grows towards them.
    painter.fraction = progress_.progress() * t_;
    painter.base = withAlphaF(green(), dark ? kTrackDark : kTrackLight);
    painter.edges = withAlphaF(spec.text, kLinesAlpha);
    painter.readTop = dark ? toBlack(green(), kTopDark) : green();
    painter.readBottom = toBlack(green(), dark ? kBottomDark : kBottomLight);
    painter.ribbon = toBlack(green(), kRibbon);
    const QRectF box(rect());
    painter.paint(p, box);

    // Remaps the last part of the entrance to 0..1. If kLabelsFrom were 0.6, t_ = 0.8 would give
    // half opacity. Until that point the labels are not painted at all.
    const double labels = std::clamp((t_ - kLabelsFrom) / (1 - kLabelsFrom), 0.0, 1.0);
    if (labels <= 0) return;
    p.setOpacity(labels);
    const ThemeData& theme = AppTheme::of(this);
    const double W = width(), prog = progress_.progress();
    // The same vertical span as the painter's block, so the labels centre on the block and ignore
    // the ribbon's tail.
    const QRectF band(0, MushafJourneyPainter::kTop, W, height() - MushafJourneyPainter::kTop - MushafJourneyPainter::kBottom);
    if (const QString inner = innerLabel(); !inner.isEmpty()) {
        // The read part lies on the right, so its label box starts where the unread width ends.
        const QRectF r(W - W * prog, band.top(), W * prog, band.height());
        p.setFont(fontFor(this, theme.textTheme.titleSmall, theme.textTheme.titleSmall.size, 800));
        p.setPen(Qt::white);
        drawPageText(p, r, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(inner, Qt::ElideRight, r.width()), layoutDirection());
    }
    const QStringList end = endLabel();
    if (end.size() == 2) {
        // The end label has the unread part on the left to itself, or the whole bar when there is
        // no bookmark.
        const double w = progress_.hasBookmark() ? W * (1 - prog) : W;
        const QRectF r(0, band.top(), w, band.height());
        const QFont first = fontFor(this, theme.textTheme.labelMedium, theme.textTheme.labelMedium.size, 800);
        const QFont second = fontFor(this, theme.textTheme.labelSmall, kEndSecondSize, 400);
        const double h1 = QFontMetricsF(first).height(), h2 = QFontMetricsF(second).height();
        // Centres the two lines as one stack with a pixel between them: in a height of 40, lines
        // of 16 and 13 leave 10, so the stack starts 5 down.
        const double top = r.top() + (r.height() - h1 - 1 - h2) / 2;
        p.setFont(first);
        p.setPen(spec.text);
        drawPageText(p, QRectF(r.left(), top, r.width(), h1), Qt::AlignCenter,
                     QFontMetricsF(first).elidedText(end[0], Qt::ElideRight, r.width()), layoutDirection());
        p.setFont(second);
        p.setPen(spec.mutedText);
        drawPageText(p, QRectF(r.left(), top + h1 + 1, r.width(), h2), Qt::AlignCenter, end[1], layoutDirection());
    }
}

// --- Primary action -----------------------------------------------------------------------------

KhatmaPrimaryAction::KhatmaPrimaryAction(QString icon, QString title, QString subtitle, QWidget* parent)
    : PaintedButton({}, parent), icon_(std::move(icon)), title_(std::move(title)), subtitle_(std::move(subtitle)) {
    setObjectName(QStringLiteral("mushaf.khatma.primary"));
    // Title and subtitle are only painted, so both are joined here for assistive tools.
    setAccessibleName(title_ + QStringLiteral("، ") + subtitle_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The tile and the vertical padding set the height. The width is just a hint, since the horizontal
// policy expands.
QSize KhatmaPrimaryAction::sizeHint() const { return {300, kTile + kPadding.top() + kPadding.bottom()}; }

void KhatmaPrimaryAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = darkTheme(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF r(rect());
    // Runs diagonally from the top corner at the reading start to the opposite bottom corner, so
    // the shading follows the layout direction.
    QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
    g.setColorAt(0, dark ? toBlack(green(), kTopDark) : green());
    g.setColorAt(1, toBlack(green(), dark ? kBottomDark : kBottomLight));
    QPainterPath card;
    card.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(card, g);
    // A press takes precedence over hovering and gets the stronger veil.
    if (isDown() || underMouse()) p.fillPath(card, withAlphaF(Qt::white, isDown() ? 0.14 : 0.06));
    const QRectF inner = r.marginsRemoved(QMarginsF(kPadding));
    // Boxes are worked out as if left to right, then reflected within the button for right to
    // left. In a button 300 wide, a box at 12 with width 40 moves to 300 - 12 - 40 = 248. Each box
    // must pass through this exactly once.
    const auto mirror = [&](QRectF box) {
        return rtl ? QRectF(r.right() - (box.left() - r.left()) - box.width(), box.top(), box.width(), box.height()) : box;
    };
    const QRectF tile = mirror(QRectF(inner.left(), inner.center().y() - kTile / 2.0, kTile, kTile));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlphaF(Qt::white, 0.22));
    p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    glass_paint::drawIcon(p, icon_, Qt::white,
                          QRectF(tile.center().x() - kIcon / 2.0, tile.center().y() - kIcon / 2.0, kIcon, kIcon));
    const QRectF circle =
        mirror(QRectF(inner.right() - kChevronCircle, inner.center().y() - kChevronCircle / 2.0, kChevronCircle, kChevronCircle));
    p.setBrush(withAlphaF(Qt::white, 0.24));
    p.drawEllipse(circle);
    glass_paint::drawIcon(p, QStringLiteral("chevron-left"), Qt::white,
                          QRectF(circle.center().x() - kChevron / 2.0, circle.center().y() - kChevron / 2.0, kChevron, kChevron));
    const ThemeData& theme = AppTheme::of(this);
    const QFont titleFont = fontFor(this, theme.textTheme.titleSmall, 13.5, 800);
    const QFont subFont = fontFor(this, theme.textTheme.labelSmall, 10, 400);
    const double h1 = QFontMetricsF(titleFont).height(), h2 = QFontMetricsF(subFont).height();
    // What remains after the tile, the chevron circle and a gap beside each. The text therefore
    // touches neither, whichever side they are mirrored to.
    const double textW = inner.width() - kTile - kGap - kChevronCircle - kGap;
    const QRectF text = mirror(QRectF(inner.left() + kTile + kGap, inner.center().y() - (h1 + 1 + h2) / 2, textW, h1 + 1 + h2));
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    drawPageText(p, QRectF(text.left(), text.top(), text.width(), h1), align, title_, layoutDirection());
    p.setFont(subFont);
    p.setPen(withAlphaF(Qt::white, 0.9));
    drawPageText(p, QRectF(text.left(), text.top() + h1 + 1, text.width(), h2), align, subtitle_, layoutDirection());
}

// --- Sheet --------------------------------------------------------------------------------------

KhatmaaSheet::KhatmaaSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.khatma"));
    // Fixed here rather than taken from the application, and inherited by child widgets that set
    // no direction of their own.
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without the service the sheet still builds, as if there were no bookmark and page 1 had been
    // opened last, but nothing then triggers a refresh.
    if (auto* quran = platform::tryFind<QuranService>()) {
        platform::ever(quran->khatmaaBookmarkPage(), this, [this] { rebuild(); });
        platform::ever(quran->lastOpenedPage(), this, [this] { rebuild(); });
    }
    rebuild();
}

// Replaces the whole body instead of updating it, so labels, click targets and layout always come
// from one reading of the service. Deleting the old body also takes it out of the outer layout; on
// the first call there is none and the delete does nothing.
void KhatmaaSheet::rebuild() {
    delete body_;
    auto* quran = platform::tryFind<QuranService>();
    KhatmaProgress progress;
    int lastOpened = 1;
    if (quran) {
        progress.bookmark = quran->khatmaaBookmarkPage().peek();
        lastOpened = quran->lastOpenedPage().peek();
    }
    const GlassPalette s = mushafGlass(this);
    const auto presentation = AppSheetScope::maybeOf(this);
    // Remembers which presentation this body was made for, with -1 for none, so that showEvent can
    // tell whether it still fits.
    builtFor_ = presentation ? int(*presentation) : -1;
    // Outside a sheet scope the bottom form is used, with a grabber and no close button.
    const bool asBottom = !presentation || *presentation == AppSheetPresentation::bottom;

    auto* column = new QWidget;
    auto* l = cardColumn(column, {kSide, kTop, kSide, int(mushafSheetBottomInset(this)) + kBottomExtra}, 0);
    if (asBottom) {
        l->addWidget(new MushafGrabber(s));
        l->addSpacing(kGrabberGap);
        l->addWidget(new MushafSheetTitle(s, QStringLiteral("ختمتك")));
    } else {
        auto* close = new GlassIconButton(s, QStringLiteral("x"), {}, QStringLiteral("إغلاق"), kCloseIcon);
        connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
        l->addWidget(new MushafSheetTitle(s, QStringLiteral("ختمتك"), nullptr, close));
    }
    l->addSpacing(kJourneyGap);
    journey_ = new MushafJourneyBar(progress);
    l->addWidget(journey_);
    l->addSpacing(kSubtitleGap);
    const QString juz = progress.bookmark ? KhatmaProgress::juzNameFor(*progress.bookmark) : QString();
    subtitle_ = progress.bookmark ? QStringLiteral("علامتك عند صفحة ") + QString::number(*progress.bookmark) +
                                        QStringLiteral(" · الجزء ") + juz
                                  : QStringLiteral("لم تضع علامة ختمة بعد — ابدأ وسيحفظ المصحف مكانك");
    l->addWidget(new MushafMiniLabel(s, subtitle_, {}, Qt::AlignCenter));
    l->addSpacing(kActionGap);
    primary_ = progress.bookmark
                   ? new KhatmaPrimaryAction(QStringLiteral("bookmark-filled"), QStringLiteral("تابع من علامة الختمة"),
                                             QStringLiteral("صفحة ") + QString::number(*progress.bookmark) +
                                                 QStringLiteral(" · الجزء ") + juz)
                   : new KhatmaPrimaryAction(QStringLiteral("flag"), QStringLiteral("ابدأ ختمة جديدة"),
                                             QStringLiteral("من الصفحة الأولى — الفاتحة"));
    // Copied into the handler. This cannot go stale, because a bookmark change rebuilds the button
    // with a new target. Without a bookmark the reading starts at page 1.
    const int target = progress.bookmark.value_or(1);
    connect(primary_, &QAbstractButton::clicked, this, [this, target] { navigate(QStringLiteral("khatma"), target); });
    l->addWidget(primary_);
    l->addSpacing(kCardGap);

    auto* rows = new QWidget;
    auto* rl = cardColumn(rows, {0, 0, 0, 0}, 0);
    // Opens the last page through the same navigate as the main button. Nothing here writes the
    // bookmark, in keeping with the row's own text.
    rl->addWidget(new MushafNavRow(s, QStringLiteral("آخر صفحة فتحتها"),
                                   QStringLiteral("صفحة ") + QString::number(lastOpened) +
                                       QStringLiteral(" — دون تحريك العلامة"),
                                   QStringLiteral("book-open"), std::nullopt, true,
                                   [this, lastOpened] { navigate(QStringLiteral("khatma"), lastOpened); }));
    rl->addWidget(mushafHairline());
    rl->addWidget(new MushafNavRow(s, QStringLiteral("افتح سورة أو جزءًا"),
                                   QStringLiteral("من فهرس السور والأجزاء — دون تحريك العلامة"), QStringLiteral("compass"),
                                   std::nullopt, true, [this] {
                                       closeAppSheet(this);
                                       // The callback runs after this sheet has been closed, so it
                                       // captures nothing from it and looks up the navigator and
                                       // the reader only when a page is picked.
                                       openMushafIndexSheet([](int page) {
                                           auto* nav = platform::Nav::tryInstance();
                                           auto* reader = platform::tryFind<MushafController>();
                                           // If the reader is the current route it jumps in place,
                                           // which avoids stacking a second reader on top. In any
                                           // other case a new one is pushed at the chosen page.
                                           if (reader && nav && nav->current().name == QLatin1String(Routes::kMushaf))
                                               return detach(reader->jumpTo(PageTarget{page}, {.source = MushafNavSource::user}));
                                           shellPushMushaf(QStringLiteral("khatma_index"), MushafLaunch{.page = page});
                                       });
                                   }));
    rl->addWidget(mushafHairline());
    rl->addWidget(new KhatmaHint(s));
    l->addWidget(new MushafGlassCard(s, rows, QMargins(12, 2, 12, 2)));

    auto* scroll = new ContentHeightScroll(column, {.followsContent = false, .noMinimum = true});
    const QWidget* w = window();
    const int screenH = w ? w->height() : 800;
    // Caps the sheet at a share of the window's height, so longer content scrolls inside it. The
    // window is measured at each rebuild, not on resize.
    scroll->setMaximumHeight(int(kMaxHeightShare * screenH));
    body_ = new MushafSheetShell(s, scroll, MushafCorners::top(MushafSheetShell::kSheetRadius), true);
    layout()->addWidget(body_);
}

// The sheet created in show() has no parent while its constructor runs, so its first body may be
// built for no presentation. The comparison limits the second build to the case where the
// presentation really differs.
void KhatmaaSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placed in its sheet now: a dialog gets the close button instead of the grabber.
    const auto presentation = AppSheetScope::maybeOf(this);
    if (builtFor_ != (presentation ? int(*presentation) : -1)) rebuild();
}

// Searches at every depth, since the rows sit inside the card within the scroll area.
QList<QAbstractButton*> KhatmaaSheet::rows() const {
    QList<QAbstractButton*> out;
    for (auto* row : findChildren<MushafNavRow*>()) out.append(row);
    return out;
}

// After the close it uses only its arguments and no member, so it does not depend on what closing
// does to the sheet.
void KhatmaaSheet::navigate(const QString& source, int page) {
    // The sheet closes before the reader moves.
    closeAppSheet(this);
    shellPushMushaf(source, MushafLaunch{.page = page});
}

void KhatmaaSheet::show() {
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    // The options go in as a parameter, which is copied into the coroutine's frame. A capture
    // would live in the temporary lambda, which is gone once this statement ends while the
    // coroutine may still be suspended.
    detach([](AppSheetOptions o) -> QCoro::Task<> {
        auto showing = showAppSheet([] { return new KhatmaaSheet; }, o);
        co_await std::move(showing);
    }(options));
}

}  // namespace app
