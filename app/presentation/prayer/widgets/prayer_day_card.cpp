#include "app/presentation/prayer/widgets/prayer_day_card.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/digits.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/views/svg_icon.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace app {

namespace {

// The card
constexpr double kPrayerDayCardCardRadius = 24;
// The outline is stroked centred on the card's path, so paintEvent insets that path by half of
// this, 0.75 px, to keep the whole line inside the widget.
constexpr double kCardBorderWidth = 1.5;
constexpr double kCardBorderAlpha = 0.35;
constexpr double kPadding = 16;
constexpr double kSkyHeight = 150;
// In dark mode the sky's pastel stops are laid this thinly over the surface colour; light mode
// uses the first two stops opaque.
constexpr double kDarkFirstAlpha = 0.16, kDarkSecondAlpha = 0.10;
constexpr double kGlowRadius = 44;
constexpr double kGlowInset = 46;  // from the start edge and the top, to the glow's centre
constexpr double kGlowAlpha = 0.55;
constexpr double kWatermarkSize = 132;
// How far the watermark runs past the card's start and bottom edges. The rounded clip in
// paintEvent cuts that part off.
constexpr double kWatermarkOverhang = 28;
constexpr double kWatermarkAlpha = 0.07;
// The date line
constexpr double kDateLineHeight = 24;
constexpr double kHijriSize = 15;
constexpr double kGregorianSize = 12.5;
constexpr double kDotSize = 4;
constexpr double kDateGap = 8;
// The day art
constexpr double kArtGap = 8;
constexpr double kArtSize = 76;
constexpr double kArtPlaceholderRadius = 16;
// The time row
constexpr double kTimesGap = 12;
constexpr double kTimesHeight = 64;
constexpr double kColumnGap = 4;
constexpr double kColumnRadius = 14;
constexpr double kColumnTintAlpha = 0.12;
// Half sizes are rounded by fontOf: 12.5 becomes a 13 px font.
constexpr double kNameSize = 12.5;
constexpr double kTimeSize = 16;
// The strip
constexpr double kStripGap = 12;
constexpr double kStripHeight = 104;
constexpr double kStripRadius = 18;
constexpr double kBarInset = 16;
constexpr double kPrayerDayCardBarHeight = 4;
constexpr double kPrayerDayCardBarTrackAlpha = 0.16;
const QColor kBarFill(0xFFC9B8FF);
// Least share of the bar that is filled, so that a strip is never shown with an empty bar. On a
// 496 px track it leaves about 10 px.
constexpr double kBarMin = 0.02;
constexpr double kStripWatermarkSize = 74;
constexpr double kStripWatermarkAlpha = 0.09;
constexpr double kHeadingSize = 13.5;
constexpr double kHeadingAlpha = 0.78;
constexpr double kIconBoxSize = 30;
constexpr double kIconBoxRadius = 9;
constexpr double kIconBoxAlpha = 0.14;
constexpr double kIconSize = 17;
constexpr double kLeftLabelSize = 13;
constexpr double kLeftLabelAlpha = 0.72;
constexpr double kCountdownSize = 26;
// Skeleton bones
constexpr double kBoneRadius = 6;
constexpr double kBoneAlpha = 0.10;

// The sum of every row and gap from top to bottom: 16 + 24 + 8 + 76 + 12 + 64 + 12 + 104 + 16 =
// 332. stripRect() and the running y in paintEvent step through the same constants, so a row added
// here has to be added there too.
constexpr double kCardHeight = kPadding + kDateLineHeight + kArtGap + kArtSize + kTimesGap + kTimesHeight + kStripGap +
                               kStripHeight + kPadding;
constexpr int kMinWidth = 300;

// Replaces the colour's alpha rather than scaling it; a colour that is already translucent loses
// its former value.
QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Starts from the widget's own font, so family and other traits are inherited. Pixel sizes are
// whole numbers in QFont, hence the rounding, with halves going up for these sizes: 13.5 gives 14.
QFont fontOf(const QWidget* w, double size, int weight) {
    QFont f = w->font();
    f.setPixelSize(int(std::round(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Leaves the painter without a pen and with the bone brush set; callers set their own before
// drawing anything else.
void drawBone(QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(ink, kBoneAlpha));
    p.drawRoundedRect(r, kBoneRadius, kBoneRadius);
}

// The hour and minutes of a time, without "ص" or "م".
QString columnTime(const std::optional<QString>& time) {
    if (!time) return QString();
    const QString t = formatTime12(time);
    // Cuts at the first blank, so "4:05 م" would leave "4:05". Text without a blank is kept whole.
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? t : t.left(blank);
}

}  // namespace

// ---- skies and weekdays -------------------------------------------------------------------------

PrayerSky PrayerSky::of(const std::optional<QString>& key) {
    // A missing key becomes an empty string, matches none of the names and ends at the last
    // return, as does any key not listed. That fallback and Isha have no glow colour, which makes
    // paintSky skip the glow.
    const QString k = key.value_or(QString());
    if (k == QLatin1String("Sunrise")) return {QColor(0xFFFFE1D0), QColor(0xFFFFEFE0), QColor(0xFFFFA870)};
    if (k == QLatin1String("Dhuhr")) return {QColor(0xFFD8EDFD), QColor(0xFFEAF6FF), QColor(0xFFFFD97A)};
    if (k == QLatin1String("Asr")) return {QColor(0xFFD9EDF8), QColor(0xFFFDEED8), QColor(0xFFFFC46B)};
    if (k == QLatin1String("Maghrib")) return {QColor(0xFFFFE9D8), QColor(0xFFF6E3F2), QColor(0xFFFFB074)};
    if (k == QLatin1String("Isha")) return {QColor(0xFFE6E0F6), QColor(0xFFDDD8F0), std::nullopt};
    return {QColor(0xFFDFDCF2), QColor(0xFFE9E7F7), std::nullopt};
}

// Three stops for the gradient in paintSky. The last is the second colour at zero alpha, not plain
// transparent, so the sky fades out without drifting towards another hue.
QList<QColor> PrayerSky::stops(bool dark) const {
    if (!dark) return {first, second, alpha(second, 0)};
    return {alpha(first, kDarkFirstAlpha), alpha(second, kDarkSecondAlpha), alpha(second, 0)};
}

// Days count as in QDate::dayOfWeek(), 1 for Monday to 7 for Sunday: 5 gives "fri". The clamp
// keeps the array index in range; 0, which QDate returns for an invalid date, gives "mon".
QString weekdayArtPath(int day) {
    static const char* const files[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return QStringLiteral("assets/days/") + QLatin1String(files[std::clamp(day, 1, 7) - 1]) + QStringLiteral(".svg");
}

// Same numbering and clamp as weekdayArtPath, so the two tables must keep the same order.
QString weekdayName(int day) {
    static const char* const names[] = {"الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت", "الأحد"};
    return QString::fromUtf8(names[std::clamp(day, 1, 7) - 1]);
}

// Share of the interval between the previous and the next entry that has passed, from 0 to 1. With
// entries at 12:00 and 15:30 the span is 12600 s; with 3150 s remaining the result is 1 - 0.25 =
// 0.75. A missing key, an unusable time or a span that isn't positive gives 0.
double prayerIntervalProgress(const PrayerController& c, const PrayerTimesModel& times, const std::optional<QString>& nextKey,
                              std::chrono::milliseconds remaining) {
    if (!nextKey) return 0;
    const QDateTime now = c.now();
    const QDate day = now.date();
    QDateTime next = c.timeOn(times.timing(*nextKey), day);
    if (!next.isValid()) return 0;
    // The key carries no date, so a time already reached today means tomorrow's: at 22:00 a next
    // entry at 04:30 moves ahead by one day.
    if (next <= now) next = next.addSecs(86'400);
    QDateTime previous;
    // Each entry already reached overwrites the one before, so the last match wins. This finds the
    // latest one only while kPrayers is in order of time of day.
    for (const Prayer& p : kPrayers) {
        const QDateTime t = c.timeOn(times.timing(p.keyText()), day);
        if (t.isValid() && t <= now) previous = t;
    }
    // Before the day's first entry nothing has been reached yet, so the interval began the evening
    // before. Today's Isha moved back a day stands in for yesterday's, whose own time isn't in
    // this model.
    if (!previous.isValid()) {
        const QDateTime isha = c.timeOn(times.timing(QStringLiteral("Isha")), day);
        if (!isha.isValid()) return 0;
        previous = isha.addSecs(-86'400);
    }
    const qint64 span = previous.secsTo(next);
    if (span <= 0) return 0;
    // The elapsed part is derived from the caller's remaining time, so the bar agrees with the
    // countdown drawn beside it. The clamp covers a remaining time that is longer than the span or
    // negative.
    const double left = double(std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    return std::clamp(1.0 - left / double(span), 0.0, 1.0);
}

// ---- the card -----------------------------------------------------------------------------------

PrayerDayCard::PrayerDayCard(PrayerController* controller, bool skeleton, QWidget* parent)
    : QWidget(parent), controller_(controller), skeleton_(skeleton), placeholder_(placeholder(QDate::currentDate())) {
    setObjectName(skeleton ? QStringLiteral("prayer.skeletonCard") : QStringLiteral("prayer.dayCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!skeleton_) {
        // The tick's value is ignored here: the repaint reads it again through shownRemaining().
        // Limiting the update to the strip spares the rest of the card on each tick.
        remaining_ = new PrayerRemaining(this, [this](std::chrono::milliseconds) { update(stripRect()); });
        // qOverload<>() selects the update() without arguments, which repaints the whole card; the
        // next key alters the sky and the columns as well as the strip.
        connect(&controller_->nextPrayer, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
        connect(&controller_->today, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
        connect(&controller_->location, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
    } else {
        // No callback and a fixed zero. In skeleton mode the getters return before they reach
        // controller_, and no controller signal is connected.
        remaining_ = new PrayerRemaining(this, {}, std::chrono::milliseconds(0));
    }
    onThemeChanged(this);
    const QString name = skeleton_ ? QStringLiteral("جارٍ تحميل أوقات الصلاة") : QStringLiteral("أوقات الصلاة");
    setAccessibleName(name);
}

// Gives the skeleton a model that isn't null, since the date line and the times row return early
// without one. Its texts are not painted; bones are drawn in their place.
PrayerTimesModel PrayerDayCard::placeholder(QDate today) {
    PrayerTimesModel m;
    for (const Prayer& p : kPrayers) m.timings.append({p.keyText(), QStringLiteral("00:00")});
    m.hijri = QStringLiteral("١٦ صفر ١٤٤٨هـ");
    m.gregorian = QStringLiteral("30/7/2026");
    m.date = QDateTime(today, QTime(0, 0));
    return m;
}

// Both hints share the height derived from the constants, and the vertical policy is Fixed, so
// only the width follows the layout.
QSize PrayerDayCard::sizeHint() const { return {560, int(std::ceil(kCardHeight))}; }
QSize PrayerDayCard::minimumSizeHint() const { return {kMinWidth, int(std::ceil(kCardHeight))}; }

// Null while the controller has no times for today. The pointer refers to the controller's current
// value: use it at once and don't keep it across a change of today.
const PrayerTimesModel* PrayerDayCard::times() const {
    if (skeleton_) return &placeholder_;
    const auto& today = controller_->today.peek();
    return today ? &*today : nullptr;
}

std::optional<QString> PrayerDayCard::shownNextKey() const {
    // A fixed key gives the skeleton a sky, a tinted column and a strip, so its layout matches the
    // loaded card.
    if (skeleton_) return QStringLiteral("Dhuhr");
    return controller_->nextPrayer.peek();
}

std::chrono::milliseconds PrayerDayCard::shownRemaining() const { return remaining_->value(); }

double PrayerDayCard::shownProgress() const {
    const PrayerTimesModel* t = times();
    // The skeleton's zero is raised to kBarMin in paintStrip, so its bar still shows a short fill.
    if (!t || skeleton_) return 0;
    return prayerIntervalProgress(*controller_, *t, shownNextKey(), shownRemaining());
}

// Joins a label, the entry's name and its time, with the label chosen by the entry's isPrayer
// flag. Empty when there are no times, no next key or a key that prayerByKey doesn't know.
QString PrayerDayCard::headingText() const {
    const PrayerTimesModel* t = times();
    const Prayer* entry = shownNextKey() ? prayerByKey(*shownNextKey()) : nullptr;
    if (!t || !entry) return QString();
    return (entry->isPrayer ? QStringLiteral("الصلاة القادمة") : QStringLiteral("الوقت القادم")) + QStringLiteral(" · ") +
           entry->name() + u' ' + formatTime12(t->timing(entry->keyText()));
}

// Serves both as the place to paint the strip and as the area to update on a tick, so the two
// can't drift apart. The top comes to 212 px, which with the strip's 104 leaves the 16 px padding
// below.
QRect PrayerDayCard::stripRect() const {
    const double top = kPadding + kDateLineHeight + kArtGap + kArtSize + kTimesGap + kTimesHeight + kStripGap;
    return QRectF(kPadding, top, width() - 2 * kPadding, kStripHeight).toAlignedRect();
}

void PrayerDayCard::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(rect()).adjusted(kCardBorderWidth / 2, kCardBorderWidth / 2, -kCardBorderWidth / 2, -kCardBorderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(card, kPrayerDayCardCardRadius, kPrayerDayCardCardRadius);
    p.fillPath(shape, theme.colorScheme.surface);
    p.save();
    // The sky is a plain rectangle and the watermark overhangs the card; this clip gives both the
    // rounded corners.
    p.setClipPath(shape);
    paintSky(p, card, dark);
    double y = kPadding;
    paintDateLine(p, QRectF(kPadding, y, width() - 2 * kPadding, kDateLineHeight));
    y += kDateLineHeight + kArtGap;
    paintDayArt(p, QRectF((width() - kArtSize) / 2, y, kArtSize, kArtSize));
    y += kArtSize + kTimesGap;
    paintTimes(p, QRectF(kPadding, y, width() - 2 * kPadding, kTimesHeight));
    // paintStrip dereferences the next key without a check, so this condition must stay. Without a
    // strip its space is left free and the card keeps its height.
    if (shownNextKey() && times()) paintStrip(p, stripRect());
    // The clip has to go before the border is drawn, or it would cut away the outer half of the
    // stroke.
    p.restore();
    p.setPen(QPen(alpha(prayerAccent(this), kCardBorderAlpha), kCardBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void PrayerDayCard::paintSky(QPainter& p, const QRectF& card, bool dark) {
    const PrayerSky sky = PrayerSky::of(shownNextKey());
    const QList<QColor> stops = sky.stops(dark);
    // The gradient ends exactly where the filled rectangle does, at its transparent stop, so no
    // edge shows against the surface.
    QLinearGradient g(card.topLeft(), QPointF(card.left(), card.top() + kSkyHeight));
    g.setColorAt(0, stops[0]);
    g.setColorAt(0.55, stops[1]);
    g.setColorAt(1, stops[2]);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), kSkyHeight), g);
    const bool rtl = isRightToLeft();
    if (sky.glow) {
        // The start side is the right one in a right-to-left layout. The inset of 46 exceeds the
        // radius of 44, so the glow keeps 2 px from both edges.
        const QPointF centre(rtl ? card.right() - kGlowInset : card.left() + kGlowInset, card.top() + kGlowInset);
        QRadialGradient glow(centre, kGlowRadius);
        // In dark mode the centre is weaker: 0.55 * 0.6 = 0.33. The outer stop keeps the hue and
        // only loses its alpha.
        glow.setColorAt(0, alpha(*sky.glow, dark ? kGlowAlpha * 0.6 : kGlowAlpha));
        glow.setColorAt(1, alpha(*sky.glow, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, kGlowRadius, kGlowRadius);
    }
    if (shownNextKey() && !skeleton_) {
        const double x = rtl ? card.right() - kWatermarkSize + kWatermarkOverhang : card.left() - kWatermarkOverhang;
        const QRectF r(x, card.bottom() - kWatermarkSize + kWatermarkOverhang, kWatermarkSize, kWatermarkSize);
        paintPrayerIcon(p, *shownNextKey(), alpha(prayerAccent(this), kWatermarkAlpha), r);
    }
}

void PrayerDayCard::paintDateLine(QPainter& p, const QRectF& row) {
    const PrayerTimesModel* t = times();
    if (!t) return;
    const ThemeData& theme = AppTheme::of(this);
    if (skeleton_) {
        drawBone(p, QRectF(row.center().x() - 90, row.top() + 4, 180, row.height() - 8), theme.colorScheme.onSurface);
        return;
    }
    const QFont hijriFont = fontOf(this, kHijriSize, 700);
    const QFont gregorianFont = fontOf(this, kGregorianSize, 400);
    const QString gregorian = t->gregorian;
    const double gregorianWidth = QFontMetricsF(gregorianFont).horizontalAdvance(gregorian);
    // The Gregorian date keeps its full width and the Hijri date is shortened to what is left; the
    // lower bound stops a narrow row from giving a negative width.
    const double maxHijri = std::max(0.0, row.width() - gregorianWidth - 2 * kDateGap - kDotSize);
    const QString hijri = QFontMetricsF(hijriFont).elidedText(toArabicDigits(t->hijri), Qt::ElideRight, maxHijri);
    const double hijriWidth = QFontMetricsF(hijriFont).horizontalAdvance(hijri);
    // Measured after the shortening, so the group is centred by what is really drawn. Widths of
    // 110 and 70 give 110 + 16 + 4 + 70 = 200, starting 100 px from the centre.
    const double total = hijriWidth + kDateGap * 2 + kDotSize + gregorianWidth;
    const bool rtl = isRightToLeft();
    // In reading order: the Hijri date, the dot, the Gregorian date.
    double start = row.center().x() + (rtl ? total / 2 : -total / 2);
    // Hands out the next piece of the row and moves the cursor past it, leftwards in a
    // right-to-left layout. The order of the calls is therefore the reading order, and a call
    // whose result is dropped just leaves a gap.
    auto take = [&](double w) {
        const QRectF r(rtl ? start - w : start, row.top(), w, row.height());
        start += rtl ? -w : w;
        return r;
    };
    p.setFont(hijriFont);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, take(hijriWidth), Qt::AlignCenter | Qt::TextSingleLine, hijri, layoutDirection());
    take(kDateGap);
    const QRectF dot = take(kDotSize);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.appColors.textMuted);
    p.drawEllipse(QPointF(dot.center().x(), row.center().y()), kDotSize / 2, kDotSize / 2);
    take(kDateGap);
    p.setFont(gregorianFont);
    p.setPen(theme.appColors.textMuted);
    drawPageText(p, take(gregorianWidth), Qt::AlignCenter | Qt::TextSingleLine, gregorian, layoutDirection());
}

void PrayerDayCard::paintDayArt(QPainter& p, const QRectF& box) {
    const PrayerTimesModel* t = times();
    const ThemeData& theme = AppTheme::of(this);
    const QString art = t && t->date.isValid() ? assetPath(weekdayArtPath(t->date.date().dayOfWeek())) : QString();
    // The plain rounded box stands in for the drawing in the skeleton, before times arrive, for an
    // invalid date and when the asset file doesn't exist.
    if (skeleton_ || art.isEmpty() || !QFile::exists(art)) {
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(theme.colorScheme.onSurface, kBoneAlpha));
        p.drawRoundedRect(box, kArtPlaceholderRadius, kArtPlaceholderRadius);
        return;
    }
    paintTintedDrawing(p, art, theme.colorScheme.onSurface, box);
}

void PrayerDayCard::paintTimes(QPainter& p, const QRectF& row) {
    const PrayerTimesModel* t = times();
    if (!t) return;
    const ThemeData& theme = AppTheme::of(this);
    const bool rtl = isRightToLeft();
    // The gaps lie only between columns, one fewer than the columns. Six entries in a 528 px row
    // would get (528 - 20) / 6, about 84.7 px each.
    const double columnWidth = (row.width() - kColumnGap * (kPrayers.size() - 1)) / kPrayers.size();
    const std::optional<QString> next = shownNextKey();
    const QColor accent = prayerAccent(this);
    const QColor timeAccent = theme.isDark() ? prayerAccent(this) : prayerAccentDeep(this);
    for (size_t i = 0; i < kPrayers.size(); ++i) {
        const Prayer& entry = kPrayers[i];
        const double offset = i * (columnWidth + kColumnGap);
        // The first entry sits at the right in a right-to-left layout and later ones follow to the
        // left.
        const QRectF column(rtl ? row.right() - offset - columnWidth : row.left() + offset, row.top(), columnWidth, row.height());
        const bool isNext = next && *next == QLatin1String(entry.key);
        if (isNext) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(accent, kColumnTintAlpha));
            p.drawRoundedRect(column, kColumnRadius, kColumnRadius);
        }
        // Name and time each take half of the column less 8 px at its outer edge: 24 px each in a
        // 64 px row, meeting at the middle.
        const QRectF nameRect(column.left() + 2, column.top() + 8, column.width() - 4, column.height() / 2 - 8);
        const QRectF timeRect(column.left() + 2, column.center().y(), column.width() - 4, column.height() / 2 - 8);
        if (skeleton_) {
            drawBone(p, nameRect.adjusted(column.width() * 0.18, 5, -column.width() * 0.18, -3), theme.colorScheme.onSurface);
            drawBone(p, timeRect.adjusted(column.width() * 0.12, 3, -column.width() * 0.12, -3), theme.colorScheme.onSurface);
            // Skips the texts only; the tint behind the next column has already been drawn for the
            // skeleton too.
            continue;
        }
        const QFont nameFont = fontOf(this, kNameSize, isNext ? 700 : 500);
        p.setFont(nameFont);
        p.setPen(isNext ? accent : theme.appColors.textMuted);
        drawPageText(p, nameRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(nameFont).elidedText(entry.name(), Qt::ElideRight, nameRect.width()), layoutDirection());
        p.setFont(fontOf(this, kTimeSize, isNext ? 700 : 600));
        p.setPen(isNext ? timeAccent : theme.colorScheme.onSurface);
        drawTabularText(p, columnTime(t->timing(entry.keyText())), timeRect, Qt::AlignHCenter);
    }
}

void PrayerDayCard::paintStrip(QPainter& p, const QRectF& strip) {
    // Counts every painting of the strip, those caused by a repaint of the whole card included.
    ++stripRepaints_;
    const bool rtl = isRightToLeft();
    // Paired with a restore on both ways out, the early one of the skeleton and the one at the
    // end. Another return needs its own.
    p.save();
    paintNightBand(p, strip, kStripRadius);
    const Prayer* entry = prayerByKey(*shownNextKey());
    // A key that prayerByKey doesn't know is still passed on to the icon as it stands, while
    // headingText() then leaves the heading empty.
    const QString key = entry ? entry->keyText() : *shownNextKey();
    // The interval bar along the top edge, filled from the start side.
    const QRectF track(strip.left() + kBarInset, strip.top() + kBarInset / 2, strip.width() - 2 * kBarInset, kPrayerDayCardBarHeight);
    const double fraction = std::clamp(shownProgress(), kBarMin, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::white, kPrayerDayCardBarTrackAlpha));
    p.drawRoundedRect(track, kPrayerDayCardBarHeight / 2, kPrayerDayCardBarHeight / 2);
    const double fill = track.width() * fraction;
    p.setBrush(kBarFill);
    p.drawRoundedRect(QRectF(rtl ? track.right() - fill : track.left(), track.top(), fill, kPrayerDayCardBarHeight), kPrayerDayCardBarHeight / 2, kPrayerDayCardBarHeight / 2);
    // The faint icon, cut by the bottom corner at the start side.
    const double wx = rtl ? strip.right() - kStripWatermarkSize + kStripWatermarkSize * 0.22 : strip.left() - kStripWatermarkSize * 0.22;
    paintPrayerIcon(p, key, alpha(Qt::white, kStripWatermarkAlpha),
                    QRectF(wx, strip.bottom() - kStripWatermarkSize * 0.78, kStripWatermarkSize, kStripWatermarkSize));
    // The heading row: the text, and at the end a small box with the icon.
    const double inner = kBarInset;
    // The end side, opposite to the start of the heading: left in a right-to-left layout.
    const QRectF iconBox(rtl ? strip.left() + inner : strip.right() - inner - kIconBoxSize, strip.top() + 18, kIconBoxSize, kIconBoxSize);
    p.setBrush(alpha(Qt::white, kIconBoxAlpha));
    p.drawRoundedRect(iconBox, kIconBoxRadius, kIconBoxRadius);
    paintPrayerIcon(p, key, Qt::white, QRectF(iconBox.center().x() - kIconSize / 2, iconBox.center().y() - kIconSize / 2, kIconSize, kIconSize));
    const QFont headingFont = fontOf(this, kHeadingSize, 600);
    // The heading gets what the icon box leaves after an 8 px gap: in a 528 px strip 528 - 32 - 30
    // - 8 = 458 px.
    const QRectF headingRect(rtl ? iconBox.right() + 8 : strip.left() + inner, iconBox.top(),
                             strip.width() - 2 * inner - kIconBoxSize - 8, kIconBoxSize);
    if (skeleton_) {
        // Bones where the heading and the countdown will be.
        const double w = headingRect.width() * 0.6;
        drawBone(p, QRectF(rtl ? headingRect.right() - w : headingRect.left(), headingRect.top() + 8, w, headingRect.height() - 16), Qt::white);
        const double cw = strip.width() * 0.42;
        drawBone(p, QRectF(rtl ? strip.right() - inner - cw : strip.left() + inner, iconBox.bottom() + 14, cw, strip.bottom() - iconBox.bottom() - 28),
                 Qt::white);
        p.restore();
        return;
    }
    p.setFont(headingFont);
    p.setPen(alpha(Qt::white, kHeadingAlpha));
    drawPageText(p, headingRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                 QFontMetricsF(headingFont).elidedText(headingText(), Qt::ElideRight, headingRect.width()), layoutDirection());
    // "باقي" and the countdown on one baseline.
    const QFont leftFont = fontOf(this, kLeftLabelSize, 600);
    const QFont countdownFont = fontOf(this, kCountdownSize, 800);
    const QString left = QStringLiteral("باقي");
    const double leftWidth = QFontMetricsF(leftFont).horizontalAdvance(left);
    const double rowTop = iconBox.bottom() + 6;
    const double rowHeight = strip.bottom() - rowTop - 10;
    // Sets the baseline from the larger font so that the countdown looks centred in the row. The
    // row starts 54 px below the strip's top and is 40 high; an ascent of 24 puts the baseline at
    // 54 + 20 + 12 - 2 = 84.
    const double baseline = rowTop + rowHeight / 2 + QFontMetricsF(countdownFont).ascent() / 2 - 2;
    const double leftX = rtl ? strip.right() - inner - leftWidth : strip.left() + inner;
    p.setFont(leftFont);
    p.setPen(alpha(Qt::white, kLeftLabelAlpha));
    // This drawText overload takes the left end of the baseline, not a corner of a box, which is
    // what lets the small label share the countdown's line.
    p.drawText(QPointF(leftX, baseline), left);
    p.setFont(countdownFont);
    p.setPen(Qt::white);
    const QFontMetricsF cm(countdownFont);
    // A box of one line's height around the shared baseline. As height() is ascent plus descent,
    // its top is the baseline less the ascent: with 24 and 6, 9 + 15 = 24 px above. Sideways it
    // fills the space past the label and a 10 px gap, aligned towards the label.
    const QRectF countdownRect(rtl ? strip.left() + inner : leftX + leftWidth + 10,
                               baseline - (cm.ascent() - cm.descent()) / 2 - cm.height() / 2,
                               strip.width() - 2 * inner - leftWidth - 10, cm.height());
    drawTabularText(p, formatCountdown(shownRemaining()), countdownRect, rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.restore();
}

}  // namespace app
