/*
 * Turns a surah or a juz into a row record and paints that record as a button that jumps to its
 * page. Two builders fill the same record, and what they leave empty decides how the row looks.
 * Painting measures the trailing text first, gives the title the width that is left and places
 * every part through one helper that mirrors right to left. A surah's name is drawn with glyphs of
 * the names font when it has them all, otherwise as plain text.
 */
#include "app/presentation/mushaf/sheets/mushaf_index_rows.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace app {


namespace {

const AppTextTheme& textTheme() { return AppTheme::instance().target().textTheme; }

}  // namespace

MushafIndexRowData MushafIndexRowData::ofSurah(const QuranSurah& surah) {
    MushafIndexRowData d;
    d.leading = Leading::medallion;
    d.number = surah.id;
    d.title = QString::fromUtf8("سورة ") + surah.name;
    // Trimmed so that a blank ligature counts as empty and the name falls back to the title text.
    d.ligature = surah.ligature.trimmed();
    d.trailingTop = QString::fromUtf8("ص ") + QString::number(surah.page);
    d.trailingBottom = arabicCount(surah.versesCount, nouns::verse());
    d.page = surah.page;
    return d;
}

// Leaves ligature and trailingBottom empty, so the title is drawn as text and the page label sits
// alone, centred in the row.
MushafIndexRowData MushafIndexRowData::ofJuz(int juz) {
    MushafIndexRowData d;
    d.leading = Leading::chip;
    d.number = juz;
    d.title = QString::fromUtf8("الجزء ") + mushafJuzOrdinal(juz);
    d.page = quran::firstPageOfJuz(juz);
    d.trailingTop = QString::fromUtf8("ص ") + QString::number(d.page);
    return d;
}

MushafIndexRow::MushafIndexRow(GlassPalette spec, MushafIndexRowData data, bool divider,
                               std::function<void(int)> onJump, QWidget* parent)
    : MushafGlassButton(std::move(spec), {}, parent), data_(std::move(data)), divider_(divider) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(data_.title);
    // Without a callback nothing is connected and clicks have no effect.
    if (onJump) connect(this, &QAbstractButton::clicked, this, [this, onJump] { onJump(data_.page); });
}

void MushafIndexRow::setDivider(bool divider) {
    if (divider == divider_) return;
    divider_ = divider;
    update();
}

void MushafIndexRow::setHighlighted(bool on) {
    // The tabs call this on every row at each page change; the early return limits repaints to
    // rows whose mark really changes.
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

// Repeats the tests of paintNameGlyphs() without painting, so a change to one has to be made in
// the other.
bool MushafIndexRow::drawsNameGlyphs() const {
    if (data_.ligature.isEmpty()) return false;
    const QRawFont font = MushafFontService::surahNamesFont();
    if (!font.isValid()) return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(data_.ligature);
    // Glyph index 0 is the font's missing glyph; a single one rejects the whole name instead of
    // leaving a gap in it.
    return !glyphs.isEmpty() && !glyphs.contains(0);
}

void MushafIndexRow::paintLeading(QPainter& p, const QRectF& box) const {
    const GlassPalette& s = spec();
    const QString number = QString::number(data_.number);
    if (data_.leading == MushafIndexRowData::Leading::medallion) {
        glass_paint::drawIcon(p, QStringLiteral("aya"), withAlpha(s.accent, kMedallionAlpha), box);
        glass_paint::drawLine(p, box, number, textTheme().labelSmall.withWeight(800).withColor(s.text), Qt::AlignCenter,
                 Qt::LeftToRight);
        return;
    }
    p.fillPath(glass_paint::roundedPath(box, kChipRadius), s.chipFill(kChipAlpha));
    glass_paint::drawLine(p, box, number, textTheme().labelMedium.withWeight(800).withColor(s.accent), Qt::AlignCenter,
             Qt::LeftToRight);
}

bool MushafIndexRow::paintNameGlyphs(QPainter& p, const QRectF& box) const {
    QRawFont font = MushafFontService::surahNamesFont();
    if (!font.isValid() || data_.ligature.isEmpty()) return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(data_.ligature);
    if (glyphs.isEmpty() || glyphs.contains(0)) return false;
    // The size must be set before the run is built, because the advances summed in total depend on
    // it.
    font.setPixelSize(kNameSize);
    double total = 0;
    const QGlyphRun run = rightToLeftGlyphRun(font, glyphs, &total);
    const double lineBox = kNameSize * kNameHeight;
    // Centres the line in the box; lineBox cancels out. With a centre of 30, ascent 20 and descent
    // 8, the baseline is 30 + (20 - 8) / 2 = 36.
    const double baseline = box.center().y() - lineBox / 2 + (lineBox + font.ascent() - font.descent()) / 2;
    const double left = isRightToLeft() ? box.right() - total : box.left();
    p.save();
    // A name wider than its box is cut off here instead of running into the trailing text.
    p.setClipRect(box);
    p.setPen(spec().text);
    p.drawGlyphRun(QPointF(left, baseline), run);
    p.restore();
    return true;
}

void MushafIndexRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF r = rect();
    if (highlighted_) p.fillRect(r, s.chipFill(kHighlightAlpha));
    QPainterPath whole;
    whole.addRect(r);
    paintWash(p, whole, s.text);
    const bool toLeft = isRightToLeft();
    // Measured from the start edge (the right in right to left).
    auto fromStart = [&](double start, double w, double top, double h) {
        // In a row 320 wide, start 20 and width 40 give x = 20 from left to right and x = 260 from
        // right to left.
        return toLeft ? QRectF(width() - start - w, top, w, h) : QRectF(start, top, w, h);
    };
    // The bottom pixel is kept for the divider, so content sits at the same height with or without
    // one.
    const double body = kHeight - 1;
    paintLeading(p, fromStart(kInsetH, kLeading, (body - kLeading) / 2, kLeading));

    const TextStyle top = s.miniLabelStyle();
    const TextStyle bottom = s.subtitleStyle();
    double trailingW = glass_paint::lineWidth(data_.trailingTop, top);
    if (!data_.trailingBottom.isEmpty()) trailingW = std::max(trailingW, glass_paint::lineWidth(data_.trailingBottom, bottom));
    // Rounds up and adds a spare pixel so the text is not squeezed: 41.2 becomes 43.
    trailingW = std::ceil(trailingW) + 1;
    const double trailingStart = width() - kInsetH - trailingW;
    const Qt::Alignment endAlign = Qt::AlignTrailing | Qt::AlignVCenter;
    if (data_.trailingBottom.isEmpty()) {
        glass_paint::drawLine(p, fromStart(trailingStart, trailingW, 0, body), data_.trailingTop, top, endAlign);
    } else {
        const double h1 = glass_paint::lineHeight(top), h2 = glass_paint::lineHeight(bottom);
        const double y = (body - h1 - h2) / 2;
        glass_paint::drawLine(p, fromStart(trailingStart, trailingW, y, h1), data_.trailingTop, top, endAlign);
        glass_paint::drawLine(p, fromStart(trailingStart, trailingW, y + h1, h2), data_.trailingBottom, bottom, endAlign);
    }

    const double titleStart = kInsetH + kLeading + kLeadingGap;
    // In a very narrow row the trailing text keeps its width and the title shrinks to 0 at the
    // least.
    const double titleW = std::max(0.0, trailingStart - kTrailingGap - titleStart);
    const QRectF titleBox = fromStart(titleStart, titleW, 0, body);
    if (!paintNameGlyphs(p, titleBox))
        glass_paint::drawLine(p, titleBox, data_.title, s.rowTitleStyle(), Qt::AlignLeading | Qt::AlignVCenter);

    if (divider_) {
        const double w = std::max(0.0, double(width() - kDividerStart - kDividerEnd));
        p.fillRect(fromStart(kDividerStart, w, body, 1), s.hairline);
    }
}

}  // namespace app
