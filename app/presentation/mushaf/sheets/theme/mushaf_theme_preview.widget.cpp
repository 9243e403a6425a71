/*
 * Paints a small sample mushaf page in one theme preset and keeps its end-of-verse mark up to
 * date. The mark starts as a digit; a coroutine started by the constructor reads page 1's font and
 * data and stores the glyph if both are usable. A new preset and a finished load both pass through
 * relayMark, which copies text, colours and font into the mark painter, and then ask for a
 * repaint. Painting goes from top to bottom with one running y, and takes the mark's size and
 * baseline from its painter before placing it beside the verse.
 */
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_preview.widget.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/mushaf/widgets/mushaf_ornaments.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>

namespace app {

namespace {

// The card
constexpr double kCardRadius = 18;
constexpr double kCardBorderAlpha = 0.35;
constexpr double kPadH = 18;
constexpr double kPadTop = 14;
// The page header
constexpr double kHeaderHeight = 22;
constexpr double kHeaderGap = 10;
// The surah band
constexpr double kMushafThemePreviewBandHeight = 46;
constexpr double kBandGap = 14;
// The verse line
constexpr double kLineHeight = 40;
constexpr double kVerseSize = 17;
constexpr double kMarkGap = 6;
constexpr double kLineGap = 10;
// The seam
constexpr double kSeamHeight = 12;
constexpr double kSeamShare = 0.6;
constexpr double kDiamond = 5;
constexpr double kSeamWidth = 1;
constexpr double kSeamGap = 10;
// The page number
constexpr QSizeF kNumberBox{74, 28};
constexpr double kNumberSize = 13;

const char* const kSurahName = "الفاتحة";
const char* const kVerse = "الْحَمْدُ لِلَّهِ رَبِّ الْعَالَمِينَ";

// QFont takes whole pixels, so 18.6 becomes 19; the floor of 1 is there because setPixelSize does
// not accept zero or less.
QFont hafs(double pixelSize) {
    QFont f(QStringLiteral("Hafs"));
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return f;
}

QFont numberFont() {
    QFont f = QFont();
    f.setPixelSize(int(kNumberSize));
    f.setBold(true);
    return f;
}

// The glyph run of a text in a raw font, its first glyph at the right (right to left).
QGlyphRun glyphRunOf(const QRawFont& font, const QString& text, double* width) {
    // Looks the glyphs up straight from the characters, without shaping or font fallback, so the
    // text must already be in the font's own codes.
    return rightToLeftGlyphRun(font, font.glyphIndexesForString(text), width);
}

}  // namespace

// ----- the end mark --------------------------------------------------------------------------

QSizeF MushafAyahMarkPainter::textSize() const {
    // The same test stands in textSize, baseline and paint. They must switch to the digit
    // together, or the mark would be measured one way and drawn another.
    if (isGlyph && glyphFont.isValid()) {
        double w = 0;
        glyphRunOf(glyphFont, text, &w);
        return {w, glyphFont.ascent() + glyphFont.descent()};
    }
    const QFontMetricsF m(hafs(kFontSize));
    return {m.horizontalAdvance(text), m.height()};
}

// Distance from the top of the mark's box to its text baseline. The plate hangs from it too: for
// digits its centre lies at 22.1154 - 2.8933788, about 19.22 below the top.
double MushafAyahMarkPainter::baseline() const {
    if (isGlyph && glyphFont.isValid()) return glyphFont.ascent();
    return kDigitBaseline;
}

void MushafAyahMarkPainter::paint(QPainter& p, QSizeF) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF origin = plateOrigin();
    p.save();
    // The coin path has unit size. Translating before scaling keeps the origin in pixels, and the
    // inner restore drops the scale so that the text is not enlarged with the plate.
    p.translate(origin);
    p.scale(kPlateScale, kPlateScale);
    p.fillPath(buildMushafAyahCoinUnitPath(), plateColor);
    p.restore();
    p.setPen(markColor);
    if (isGlyph && glyphFont.isValid()) {
        p.drawGlyphRun(QPointF(0, glyphFont.ascent()), glyphRunOf(glyphFont, text, nullptr));
    } else {
        // The box has the text's own size and is centred on the plate's origin, so the digit stays
        // in the middle whatever its width.
        const QSizeF s = textSize();
        p.setFont(hafs(kFontSize));
        QTextOption o(Qt::AlignCenter);
        o.setTextDirection(Qt::RightToLeft);
        p.drawText(QRectF(origin.x() - s.width() / 2, origin.y() - s.height() / 2, s.width(), s.height()), text, o);
    }
    p.restore();
}

bool MushafAyahMarkPainter::shouldRepaint(const MushafAyahMarkPainter& old) const {
    return !(old.text == text && old.isGlyph == isGlyph && old.plateColor == plateColor && old.markColor == markColor);
}

// ----- the page ------------------------------------------------------------------------------

QString MushafThemePreviewPage::verseText() { return QString::fromUtf8(kVerse); }
QString MushafThemePreviewPage::digitText() { return AppUtils::toArabicNumbers(2); }

MushafThemePreviewPage::MushafThemePreviewPage(GlassPalette spec, MushafThemePreset preset, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), preset_(std::move(preset)) {
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    // The ligature is taken from chapters that are already cached. Nothing here loads them or sets
    // it later, so with an empty cache it stays empty for the life of the widget.
    if (auto* pages = platform::tryFind<MushafPageService>(); pages && pages->cachedChapters() &&
                                                              !pages->cachedChapters()->isEmpty())
        ligature_ = pages->cachedChapters()->first().ligature.trimmed();
    // Runs before the load starts, so that a first paint already has the digit and its colours.
    relayMark();
    platform::detach(loadGlyph());
}

MushafThemePreviewPage::~MushafThemePreviewPage() { *alive_ = false; }

void MushafThemePreviewPage::setPreset(const MushafThemePreset& preset) {
    if (preset == preset_) return;
    preset_ = preset;
    // The repaint is asked for here and not in relayMark, because a preset can change the rest of
    // the page while the mark stays as it was.
    relayMark();
    update();
}

void MushafThemePreviewPage::relayMark() {
    // The working copy's own colour: the preview's page theme carries no override.
    const QColor color = preset_.ayahMark();
    const QString text = loaded_ ? loaded_->glyph : digitText();
    // Set ahead of the early return because the fill is not in the key: two presets can share the
    // mark colour and still differ in the plate.
    mark_.plateColor = preset_.ayahMarkFill();
    if (layoutKey_ && layoutKey_->first == text && layoutKey_->second == color) return;
    layoutKey_ = std::pair{text, color};
    mark_.text = text;
    mark_.isGlyph = loaded_.has_value();
    mark_.markColor = color;
    mark_.glyphFont = loaded_ ? loaded_->font : QRawFont();
}

QCoro::Task<> MushafThemePreviewPage::loadGlyph() {
    // Expires when the widget's members are destroyed. It is tested after each await, before
    // anything of the widget is touched again.
    std::weak_ptr<bool> alive = alive_;
    auto* fonts = platform::tryFind<MushafFontService>();
    auto* pages = platform::tryFind<MushafPageService>();
    if (!fonts || !pages) {
        loadEnded_ = true;
        co_return;
    }
    try {
        auto ensuring = fonts->ensureLoaded(1);
        co_await std::move(ensuring);
        if (alive.expired()) co_return;
        if (!fonts->isReady(1)) {
            loadEnded_ = true;
            co_return;
        }
        auto reading = pages->getRawPage(1);
        const MushafPageData data = co_await std::move(reading);
        if (alive.expired()) co_return;
        QString glyph;
        // Finds the end marker of verse 1:2 on the page. The inner break leaves one line's words,
        // and the test after it leaves the lines.
        for (const auto& line : data.lines) {
            for (const auto& word : line.words)
                if (word.type == WordType::end && word.surah == 1 && word.ayah == 2) {
                    glyph = word.codeV4;
                    break;
                }
            if (!glyph.isEmpty()) break;
        }
        QRawFont font = fonts->rawFont(1);
        // Both parts are needed, since the glyph code has a meaning only in this page's font. If
        // either is lacking, loaded_ stays empty and the digit remains.
        if (!glyph.isEmpty() && font.isValid()) {
            // The raw font keeps the fractional 18.6, and the painter's ascent, descent and width
            // are all read at this size.
            font.setPixelSize(MushafAyahMarkPainter::kFontSize);
            loaded_ = Loaded{MushafFontService::familyFor(1), glyph, font};
            relayMark();
            update();
        }
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("MushafThemeEditorSheet"), QStringLiteral("theme preview could not load page 1"),
                      QString::fromUtf8(e.what()));
    }
    // Also reached after a caught exception, when the widget may be gone already, hence one more
    // test before the flag is written.
    if (!alive.expired()) loadEnded_ = true;
}

void MushafThemePreviewPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const MushafPageTheme theme{preset_, std::nullopt, std::nullopt};
    // Half a pixel inwards, so that the 1 pixel border, which is centred on the path, lies wholly
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = glass_paint::roundedPath(card, kCardRadius);
    p.fillPath(shape, mushafPageDecoration(1, theme, width()));
    p.setPen(QPen(withAlpha(preset_.rule(), kCardBorderAlpha), 1));
    p.drawPath(shape);
    // Clipping starts after the border is stroked; earlier, the same path would cut off the outer
    // half of the line.
    p.setClipPath(shape);

    const double w = width();
    // Top of the next block. With the constants above it runs 14 (header), 46 (band), 106 (verse),
    // 156 (seam), 178 (number), so the number box ends at 206 of the 248 high widget.
    double y = kPadTop;
    paintMushafPageHeader(p, QRectF(kPadH, y, w - 2 * kPadH, kHeaderHeight), QString::fromUtf8(kSurahName), 1, theme);
    y += kHeaderHeight + kHeaderGap;

    p.save();
    p.translate(kPadH, y);
    paintMushafSurahHeader(p, QSizeF(w - 2 * kPadH, kMushafThemePreviewBandHeight), ligature_, QString::fromUtf8(kSurahName), theme);
    p.restore();
    y += kMushafThemePreviewBandHeight + kBandGap;

    // The verse line: the text, then (to its left) the end mark, centred as one row.
    const QFont verseFont = hafs(kVerseSize);
    const QFontMetricsF vm(verseFont);
    const QSizeF markText = mark_.textSize();
    // At least the plate's full width, 2 * 10.5655 = 21.13, because a narrow digit or glyph still
    // sits on the whole plate.
    const double markW = std::max(markText.width(), 2 * MushafAyahMarkPainter::kPlateX);
    const double markH = std::max(markText.height(), mark_.baseline() + MushafAyahMarkPainter::kPlateX);
    // The mark's width is taken off before the verse is elided, so a narrow card shortens the
    // verse and not the mark. At 360 wide with a 21.13 mark, 296.87 is left.
    const double room = w - 2 * kPadH - markW - kMarkGap;
    const QString verse = vm.elidedText(verseText(), Qt::ElideRight, room);
    const double textW = std::min(vm.horizontalAdvance(verse), room);
    const double rowLeft = (w - (textW + kMarkGap + markW)) / 2;
    // Baseline of the verse when its font height is centred in the line; the mark is moved so that
    // its own baseline meets it.
    const double baseline = y + (kLineHeight - vm.height()) / 2 + vm.ascent();
    QTextOption o(Qt::AlignRight | Qt::AlignVCenter);
    o.setTextDirection(Qt::RightToLeft);
    o.setWrapMode(QTextOption::NoWrap);
    p.setFont(verseFont);
    p.setPen(preset_.foreground());
    drawPageText(p, QRectF(rowLeft + markW + kMarkGap, y, textW, kLineHeight), verse, o, layoutDirection());
    p.save();
    // The width that is centred in the mark's slot: a glyph is drawn from x = 0 and counts its own
    // width, while a digit is centred on the plate and counts the plate's.
    const double markContentW = mark_.isGlyph ? markText.width() : 2 * MushafAyahMarkPainter::kPlateX;
    p.translate(rowLeft + (markW - markContentW) / 2, baseline - mark_.baseline());
    mark_.paint(p, QSizeF(markW, markH));
    p.restore();
    y += kLineHeight + kLineGap;

    // The seam: a line, a small diamond and a line.
    const double seamW = (w - 2 * kPadH) * kSeamShare;
    const double cx = w / 2, cy = y + kSeamHeight / 2;
    p.setPen(QPen(preset_.rule(), kSeamWidth));
    // The lines stop 5 * 1.6 = 8 from the centre and the diamond reaches 5, which leaves a gap of
    // 3 on both sides.
    p.drawLine(QPointF(cx - seamW / 2, cy), QPointF(cx - kDiamond * 1.6, cy));
    p.drawLine(QPointF(cx + kDiamond * 1.6, cy), QPointF(cx + seamW / 2, cy));
    QPainterPath diamond;
    diamond.moveTo(cx, cy - kDiamond);
    diamond.lineTo(cx + kDiamond, cy);
    diamond.lineTo(cx, cy + kDiamond);
    diamond.lineTo(cx - kDiamond, cy);
    diamond.closeSubpath();
    p.fillPath(diamond, preset_.rule());
    y += kSeamHeight + kSeamGap;

    // The page number on its ornament.
    const QRectF box(cx - kNumberBox.width() / 2, y, kNumberBox.width(), kNumberBox.height());
    // The fit is worked out from a size alone, so it is relative to zero and has to be moved to
    // the box.
    const QRectF fit = mushafSvgFitRect(kMushafPageNumberViewBox, box.size()).translated(box.topLeft());
    paintMushafSvgOps(p, kMushafPageNumberOps(), kMushafPageNumberViewBox, fit, preset_.cartouche(),
                      preset_.surahBandFill(), preset_.cartouche());
    p.setFont(numberFont());
    p.setPen(preset_.surahBandText());
    drawPageText(p, box, Qt::AlignCenter, AppUtils::toArabicNumbers(1), layoutDirection());
}

}  // namespace app
