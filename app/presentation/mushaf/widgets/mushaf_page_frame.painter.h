#pragma once
// The frame of a mushaf page: the surah header band with its name, the page header and footer
// labels, the page-number cartouche, the paper decoration and the placeholder bars.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/mushaf/widgets/mushaf_ornaments.painter.h"

#include <QBrush>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace platform {
template <typename T>
class Rx;
}

namespace app {

struct MushafSurahHeaderSpec {
    const QList<MushafSvgOp>* ops = nullptr;
    QSizeF viewBox;
    double nameLeft = 0, nameRight = 1, nameTop = 0, nameBottom = 1, nameLift = 0;
};

MushafSurahHeaderSpec mushafSurahHeaderSpecFor(MushafSurahHeaderStyle style);
QRectF mushafSurahNameBox(const MushafSurahHeaderSpec& spec, QSizeF size);
void paintMushafSurahBandArt(QPainter& painter, QSizeF size, const MushafPageTheme& theme,
                             const MushafSurahHeaderSpec& spec);
// The band and the name inside it: the ligature in the surah-names font, else "سورة " + name.
void paintMushafSurahHeader(QPainter& painter, QSizeF size, const QString& ligature, const QString& name,
                            const MushafPageTheme& theme);
// The basmala line, centred in its slot.
void paintMushafBasmallah(QPainter& painter, QSizeF slot, const MushafPageTheme& theme);

// The paper: a horizontal gradient darker at the spine (the right edge of odd pages).
QBrush mushafPageDecoration(int page, const MushafPageTheme& theme, double width);
// Fills `rect` (the page's width, from its left edge) with that paper, the same pixels as filling
// the whole page with the brush, also when the painter is clipped to a part of the page.
void fillMushafPageDecoration(QPainter& painter, const QRectF& rect, int page, const MushafPageTheme& theme,
                              double width);
struct MushafWindowPadding {
    double top = 0;
    double bottom = 0;
    bool operator==(const MushafWindowPadding&) const = default;
};
// The room the reader's chrome keeps along the top and bottom edges of the pages, as a system
// inset would: set by the reader screen while it is open, none elsewhere.
MushafWindowPadding mushafWindowPadding();
void setMushafWindowPadding(MushafWindowPadding padding);
// How much of that padding the chrome covers now: 1 while it shows, 0 once hidden, between while
// it slides. A width-fitted page's view follows it, so that its text has the whole height once
// the chrome is away.
platform::Rx<double>& mushafChromeShown();
// A fixed page keeps the padding outside its header and footer; a scrolling one (width-fitted)
// scrolls inside it (its view is inset by the padding).
QMarginsF mushafPageContentMargin(bool scrollable = false, double sideInset = 0,
                                  MushafWindowPadding padding = mushafWindowPadding());
void paintMushafPagePlaceholder(QPainter& painter, const QRectF& rect, const MushafPageTheme& theme);

// Header row: surah label at the start (right), "الجزء n" at the end (left).
// `reserve`: room kept after the label for the khatma button.
void paintMushafPageHeader(QPainter& painter, const QRectF& rect, const QString& surahLabel, int juz,
                           const MushafPageTheme& theme, double reserve = 0);
// Where the label's text ends (its left edge in right-to-left reading) inside the header.
double mushafPageHeaderLabelEnd(const QRectF& rect, const QString& surahLabel, int juz, double reserve);
enum class MushafPageNumberStyle { text, ornament };
// Footer: the page number at the start edge on odd pages, at the end edge on even ones.
void paintMushafPageFooter(QPainter& painter, const QRectF& rect, int page, const MushafPageTheme& theme,
                           MushafPageNumberStyle style = MushafPageNumberStyle::ornament);
// The 74 x 28 box of the footer's page number inside the footer rectangle.
QRectF mushafPageNumberBox(const QRectF& footer, int page);

}  // namespace app
