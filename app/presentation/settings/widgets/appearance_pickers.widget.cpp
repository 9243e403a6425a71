/*
 * Builds the pickers for theme mode, launcher icon and widget tint, and the bottom sheet that
 * offers the theme modes. The settings service is their shared state: a tap hands the choice to
 * it, and the check marks, swatches and preview read the setting back inside effects instead of
 * being changed by the tap itself. The theme and icon pickers are columns of PickerRow that call
 * onPicked_ once the choice is handed over, which is how the theme sheet gets closed. The tint
 * picker stacks a painted preview over a row of swatches; the two hold no link to each other and
 * meet in the saved tint.
 */
#include "app/presentation/settings/widgets/appearance_pickers.widget.h"

#include "app/data/services/settings.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// A picker row.
constexpr int kAppearancePickersRowHeight = 56;
constexpr int kAppearancePickersRowPadding = 16;
constexpr int kAppearancePickersRowIcon = 24;
constexpr int kCheckIcon = 22;
constexpr int kPreviewTile = 44;
constexpr double kPreviewRadius = 10;
// The tint swatches.
constexpr int kSwatch = 44;
constexpr double kSwatchBorderSelected = 3;
constexpr double kSwatchBorder = 1;
constexpr int kSwatchGap = 14;
// The widget preview.
constexpr double kPreviewMaxWidth = 440;
constexpr double kFramePadding = 14;
constexpr double kFrameRadius = 20;
// The card's measures, and the highlight, numeral, day and date measures below, are for a card 339
// wide. The painter multiplies them by scale(), while the frame's padding and radius stay fixed at
// any width.
constexpr double kCardWidth = 339, kCardHeight = 158, kAppearancePickersCardRadius = 24;
constexpr double kGlassOpacity = 0.18;
constexpr double kHighlightSize = 190, kHighlightX = -35, kHighlightY = -95;
constexpr double kNumeralSize = 84, kNumeralBoxHeight = 104, kNumeralTop = 14, kNumeralRight = 36;
constexpr double kDayBoxLeft = 26, kDayHeight = 84;
constexpr double kDateSize = 13, kDateBottom = 16, kDateSpacing = 0.4;

// Null when no service is registered. Callers look it up at each use and test it: without it
// nothing is saved, no row shows a check and no swatch is selected.
SettingsService* appearancePickersSettings() { return platform::tryFind<SettingsService>(); }

// A tappable row: a leading picture, a title with an optional subtitle, a trailing check.
class PickerRow : public QWidget {
public:
    // The row knows nothing of settings: checked tells whether to show the mark and tap carries
    // out the choice. The leading widget joins the row's layout and so becomes its child.
    PickerRow(QWidget* leading, const QString& title, const QString& subtitle, std::function<bool()> checked,
              std::function<void()> tap)
        : checked_(std::move(checked)), tap_(std::move(tap)) {
        setObjectName(QStringLiteral("pickerRow"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(kAppearancePickersRowHeight);
        auto* row = cardRow(this, {kAppearancePickersRowPadding, 6, kAppearancePickersRowPadding, 6}, 16);
        row->addWidget(leading);
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        auto* label = textLabel(title, appTextTheme().bodyLarge, TextTone::onSurface);
        label->setObjectName(QStringLiteral("pickerTitle"));
        text->addWidget(label);
        if (!subtitle.isEmpty()) text->addWidget(textLabel(subtitle, appTextTheme().bodySmall, TextTone::onSurfaceVariant));
        row->addLayout(text, 1);
        check_ = new AppIcon(QStringLiteral("check"), kCheckIcon, [](const ThemeData& th) { return th.colorScheme.primary; });
        check_->setObjectName(QStringLiteral("pickerCheck"));
        row->addWidget(check_);
        // A tap does not touch the mark; it follows the setting that checked_ reads within this
        // effect, so picking one row also clears the other. The callback uses check_, so the
        // effect has to come after the mark is created.
        new platform::Effect(this, [this] { check_->setVisible(checked_()); });
    }
    // Asks isHidden() rather than isVisible(), which would be false for a checked row as long as
    // the window or sheet around it is not shown.
    bool isChecked() const { return !check_->isHidden(); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press that is dragged off the row and released outside does not count as a tap. The
        // tap comes last because it may close the sheet that holds this row.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && tap_) tap_();
    }
    void paintEvent(QPaintEvent*) override {
        // The wash is painted by the row itself, so it lies beneath the child labels and icons.
        // The enter and leave handlers request the repaint that adds or removes it.
        if (!underMouse()) return;
        QPainter p(this);
        QColor hover = AppTheme::of(this).colorScheme.onSurface;
        hover.setAlphaF(0.05);
        p.fillRect(rect(), hover);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<bool()> checked_;
    std::function<void()> tap_;
    QWidget* check_;
};

// The part of the picture's file name that differs between variants. The default icon and bawaba
// share one picture, so both give the same stem.
QString iconStem(LauncherIconVariant v) {
    switch (v.value()) {
        case LauncherIconVariant::defaultIcon:
        case LauncherIconVariant::bawaba: return QStringLiteral("bawaba");
        case LauncherIconVariant::shamsa: return QStringLiteral("shamsa");
        case LauncherIconVariant::crystal: return QStringLiteral("crystal");
        case LauncherIconVariant::tile: return QStringLiteral("tile");
        case LauncherIconVariant::classic: return QStringLiteral("classic");
        case LauncherIconVariant::tavrelMark: return QStringLiteral("tavrel");
    }
    return {};
}

// Title and subtitle of a row; an empty subtitle makes PickerRow leave out the second line. The
// default and bawaba have the same title, and the subtitle alone tells them apart.
std::pair<QString, QString> iconTitles(LauncherIconVariant v) {
    switch (v.value()) {
        case LauncherIconVariant::defaultIcon: return {QStringLiteral("البوّابة"), QStringLiteral("الافتراضية")};
        case LauncherIconVariant::bawaba: return {QStringLiteral("البوّابة"), {}};
        case LauncherIconVariant::shamsa: return {QStringLiteral("الشمسة"), {}};
        case LauncherIconVariant::crystal: return {QStringLiteral("البلّورة"), {}};
        case LauncherIconVariant::tile: return {QStringLiteral("البسيطة"), {}};
        case LauncherIconVariant::classic: return {QStringLiteral("القرآن الكريم"), QStringLiteral("الأيقونة السابقة")};
        case LauncherIconVariant::tavrelMark: return {QStringLiteral("شعار Tavrel"), {}};
    }
    return {};
}

// The icon's preview picture, or the app's mark on a tile where the picture is not shipped.
class IconPreview : public QWidget {
public:
    explicit IconPreview(LauncherIconVariant v) : variant_(v) {
        setFixedSize(kPreviewTile, kPreviewTile);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kPreviewRadius, kPreviewRadius);
        p.setClipPath(clip);
        const QString file = assetPath(launcherIconPreviewAsset(variant_, t.isDark()));
        const QImage image(file);
        if (!image.isNull()) {
            // Scales to device pixels so that the picture stays sharp: at a ratio of 2 the 44 tile
            // takes an 88 pixel image. The image is expanded to cover the tile, and drawing takes
            // a tile-sized piece from its top left, so a picture that is not square loses its
            // right or bottom part.
            const QImage cover = image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QRectF(rect()), cover, QRectF(QPointF(0, 0), QSizeF(size() * devicePixelRatioF())));
            return;
        }
        // Reached when the picture could not be loaded. The fill falls back to primary if the
        // theme sets no container colour, and the 28 mark is centred on the 44 tile with 8 free on
        // each side.
        p.fillRect(rect(), t.colorScheme.primaryContainer.isValid() ? t.colorScheme.primaryContainer : t.colorScheme.primary);
        const QPixmap mark = platform::SvgIcon::pixmap(assetPath(QStringLiteral("assets/icons/tavrel") + t.darkExt() + ".svg"),
                                                       QColor(), QSize(28, 28));
        p.drawPixmap(QPoint((width() - 28) / 2, (height() - 28) / 2), mark);
    }

private:
    LauncherIconVariant variant_;
};

// One tint: a filled circle with its label beneath. A tap only saves the tint; selected_ changes
// when the effect sees the saved value.
class TintSwatch : public QWidget {
public:
    TintSwatch(WidgetTint tint) : tint_(tint) {
        setObjectName(QStringLiteral("tintSwatch"));
        setCursor(Qt::PointingHandCursor);
        // Leaves room around the circle for the label, giving 68 by 72. The circle spans 12 to 56
        // across and 2 to 46 down, and the label takes 50 to 70.
        setFixedSize(kSwatch + 24, kSwatch + 28);
        setToolTip(tint.label());
        new platform::Effect(this, [this] {
            auto* s = appearancePickersSettings();
            selected_ = s && s->widgetTint.get().value() == tint_.value();
            // The ring, the check and the label's weight are painted from selected_, so a new
            // value needs a repaint to show.
            update();
        });
        onThemeChanged(this);
    }
    bool isSelected() const { return selected_; }
    WidgetTint tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle((width() - kSwatch) / 2.0, 2, kSwatch, kSwatch);
        p.setBrush(tint_.swatch());
        const double border = selected_ ? kSwatchBorderSelected : kSwatchBorder;
        p.setPen(QPen(selected_ ? t.colorScheme.primary : t.colorScheme.outline, border));
        // A pen is centred on its outline, so the ellipse is drawn in by half the border. A
        // selected ring of 3 moves in by 1.5, and the swatch keeps its outer size of 44 in both
        // states.
        p.drawEllipse(circle.adjusted(border / 2, border / 2, -border / 2, -border / 2));
        if (selected_) {
            // Light tints take dark ink and the others white, the same choice the preview makes
            // for its text.
            const QColor ink = tint_.isLight() ? QColor(WidgetTint::kDarkInk) : QColor(Qt::white);
            const QPixmap check = platform::SvgIcon::pixmap(appIconPath(QStringLiteral("check")), ink, QSize(20, 20));
            p.drawPixmap(QPointF(circle.center().x() - 10, circle.center().y() - 10), check);
        }
        p.setPen(t.colorScheme.onSurface);
        p.setFont(appTextTheme().labelMedium.withWeight(selected_ ? 700 : 400).font());
        drawPageText(p, QRectF(0, circle.bottom() + 4, width(), 20), Qt::AlignHCenter | Qt::AlignTop, tint_.label(), layoutDirection());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()))
            if (auto* s = appearancePickersSettings()) s->saveWidgetTint(tint_);
    }

private:
    WidgetTint tint_;
    bool selected_ = false;
};

// A column with no margins or spacing, so that picker rows touch. The tint picker sets its own
// spacing afterwards.
QVBoxLayout* column(QWidget* w) {
    auto* l = cardColumn(w, {0, 0, 0, 0}, 0);
    return l;
}

}  // namespace

QString themeModeLabel(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::system: return QStringLiteral("تلقائي (حسب النظام)");
        case ThemeMode::light: return QStringLiteral("فاتح");
        case ThemeMode::dark: return QStringLiteral("داكن");
    }
    return {};
}

// For example, shamsa in dark gives "assets/images/launcher_icon_shamsa_dark.png", and the default
// icon in light gives "assets/images/launcher_icon_bawaba.png". The result is a relative asset
// name that still has to go through assetPath().
QString launcherIconPreviewAsset(LauncherIconVariant variant, bool dark) {
    return QStringLiteral("assets/images/launcher_icon_") + iconStem(variant) + (dark ? QStringLiteral("_dark") : QString()) +
           QStringLiteral(".png");
}

ThemeModeOptions::ThemeModeOptions(std::function<void()> onPicked, QWidget* parent)
    : QWidget(parent), onPicked_(std::move(onPicked)) {
    setObjectName(QStringLiteral("themeModeOptions"));
    auto* col = column(this);
    const QList<std::pair<ThemeMode, QString>> rows{{ThemeMode::system, QStringLiteral("sun-moon")},
                                                    {ThemeMode::light, QStringLiteral("sunrise")},
                                                    {ThemeMode::dark, QStringLiteral("moon")}};
    for (const auto& [mode, icon] : rows) {
        auto* leading = new AppIcon(icon, kAppearancePickersRowIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
        // A plain copy for the lambdas below, since C++17 does not let a lambda capture a
        // structured binding. It is captured by value because the rows outlive this loop.
        const ThemeMode m = mode;
        col->addWidget(new PickerRow(
            leading, themeModeLabel(m), {},
            [m] {
                auto* s = appearancePickersSettings();
                return s && s->themeMode.get() == m;
            },
            [this, m] { pick(m); }));
    }
}

// Saves even if the mode is already the current one, and reports the pick even without a service,
// so the sheet closes in either case. onPicked_ stays last, since it may close the sheet around
// this widget.
void ThemeModeOptions::pick(ThemeMode mode) {
    if (auto* s = appearancePickersSettings()) s->saveThemeMode(mode);
    if (onPicked_) onPicked_();
}

// Reads the setting itself, not the rows. Without a service it answers system, although no row
// shows a check then.
ThemeMode ThemeModeOptions::checkedMode() const {
    auto* s = appearancePickersSettings();
    return s ? s->themeMode.peek() : ThemeMode::system;
}

// Leaves out bawaba, which has the same picture and title as the default icon and would look like
// a second row for it.
QList<LauncherIconVariant> LauncherIconOptions::rows() {
    QList<LauncherIconVariant> out;
    for (const LauncherIconVariant& v : LauncherIconVariant::values())
        if (v.value() != LauncherIconVariant::bawaba) out.append(v);
    return out;
}

LauncherIconOptions::LauncherIconOptions(std::function<void()> onPicked, QWidget* parent)
    : QWidget(parent), onPicked_(std::move(onPicked)) {
    setObjectName(QStringLiteral("launcherIconOptions"));
    auto* col = column(this);
    for (const LauncherIconVariant& v : rows()) {
        const auto [title, subtitle] = iconTitles(v);
        col->addWidget(new PickerRow(
            new IconPreview(v), title, subtitle,
            [v] {
                auto* s = appearancePickersSettings();
                // The stored variant passes through asOffered() before the comparison, because it
                // may be one that has no row. checkedVariant() does the same, and the two have to
                // agree.
                return s && s->launcherIconVariant.get().asOffered().value() == v.value();
            },
            [this, v] {
                platform::detach(pick(v));
            }));
    }
}

LauncherIconVariant LauncherIconOptions::checkedVariant() const {
    auto* s = appearancePickersSettings();
    return s ? s->launcherIconVariant.peek().asOffered() : LauncherIconVariant();
}

// Saves only a variant that differs from the checked one, but reports the pick either way, so
// tapping the checked row still finishes the choice.
QCoro::Task<> LauncherIconOptions::pick(LauncherIconVariant variant) {
    // The widget may be destroyed while the save is awaited. After the co_await, members may be
    // reached only through this pointer, once it has been tested.
    QPointer<LauncherIconOptions> self(this);
    auto* s = appearancePickersSettings();
    if (s && checkedVariant().value() != variant.value()) {
        auto save = s->saveLauncherIconVariant(variant);
        co_await std::move(save);
    }
    if (self && self->onPicked_) self->onPicked_();
}

WidgetTintPreview::WidgetTintPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("widgetTintPreview"));
    setMaximumWidth(int(kPreviewMaxWidth));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The default tint's colour serves until the first setTint(), and for good when there is no
    // settings service.
    shown_ = tint_.color();
    onThemeChanged(this);
}

// The fill colour comes from shown_, but its opacity and the choice of ink come from tint_, so
// both have to be set together.
void WidgetTintPreview::setTint(WidgetTint tint) {
    tint_ = tint;
    shown_ = tint.color();
    update();
}

void WidgetTintPreview::setDate(QDate date) {
    date_ = date;
    update();
}

// An unset or invalid date stands for today, worked out anew at each paint. This also keeps the
// weekday within 1 to 7, which the painter relies on to index its day names.
QDate WidgetTintPreview::date() const { return date_.isValid() ? date_ : QDate::currentDate(); }

// Ratio of the painted card to its 339 design width, after the fixed padding is taken off. A width
// of 367 gives 1; a width of 28 or less gives zero or a negative number.
double WidgetTintPreview::scale() const { return (width() - 2 * kFramePadding) / kCardWidth; }

int WidgetTintPreview::heightForWidth(int width) const {
    const double s = (width - 2 * kFramePadding) / kCardWidth;
    return int(std::ceil(kCardHeight * s + 2 * kFramePadding));
}

QSize WidgetTintPreview::sizeHint() const { return {int(kPreviewMaxWidth), heightForWidth(int(kPreviewMaxWidth))}; }

QRectF WidgetTintPreview::cardRect() const {
    const double s = scale();
    return QRectF(kFramePadding, kFramePadding, kCardWidth * s, kCardHeight * s);
}

void WidgetTintPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    // No room is left for the card, and the sizes below would be zero or negative.
    if (s <= 0) return;
    // The frame.
    const QRectF frame(0, 0, width(), kCardHeight * s + 2 * kFramePadding);
    QLinearGradient sky(frame.topLeft(), frame.bottomRight());
    sky.setColorAt(0, QColor(0xFFDCE6EF));
    sky.setColorAt(0.5, QColor(0xFF9FBBD6));
    sky.setColorAt(1, QColor(0xFF4A63B0));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
    // The card.
    const QRectF card = cardRect();
    QPainterPath clip;
    clip.addRoundedRect(card, kAppearancePickersCardRadius * s, kAppearancePickersCardRadius * s);
    p.save();
    // Keeps the fill, the glass picture and the highlight inside the rounded corners. It holds
    // until the restore below.
    p.setClipPath(clip);
    QColor fill = shown_;
    // A tint that is not fully opaque lets the frame's sky gradient show through the card.
    fill.setAlphaF(tint_.opacity());
    p.fillRect(card, fill);
    const QImage glass(assetPath(QStringLiteral("assets/images/widget_glass_wall_preview.png")));
    if (!glass.isNull()) {
        p.setOpacity(kGlassOpacity);
        p.drawImage(card, glass);
        // Without this reset the highlight and all the text would be drawn at the glass picture's
        // 0.18 as well.
        p.setOpacity(1);
    }
    // With offsets of -35 and -95 and a size of 190, the centre falls 60 from the card's left and
    // exactly on its top edge. The clip removes the upper half, so the light seems to come in from
    // above. The pen is still off from the frame, so the ellipse has no outline.
    const QRectF glow(card.left() + kHighlightX * s, card.top() + kHighlightY * s, kHighlightSize * s, kHighlightSize * s);
    QRadialGradient highlight(glow.center(), glow.width() / 2);
    highlight.setColorAt(0, QColor(255, 255, 255, int(255 * 0.12)));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(highlight);
    p.drawEllipse(glow);
    const QColor ink = tint_.isLight() ? QColor(WidgetTint::kDarkInk) : QColor(Qt::white);
    const QDate day = date();
    // The day of the month, etched: a soft shadow under a face that fades downwards.
    QFont numeral = AppTheme::of(this).font();
    numeral.setFamilies({QStringLiteral("Montserrat")});
    // At least 1, because QFont does not accept a pixel size of zero, which a very narrow preview
    // would otherwise give.
    numeral.setPixelSize(std::max(1, int(kNumeralSize * s)));
    numeral.setWeight(QFont::Medium);
    numeral.setLetterSpacing(QFont::AbsoluteSpacing, -0.03 * kNumeralSize * s);
    // At scale 1 the card spans 14 to 353 across, so this box runs from 213 to 317 and from 28
    // down to 132.
    const QRectF numeralBox(card.right() - kNumeralRight * s - kNumeralBoxHeight * s, card.top() + kNumeralTop * s,
                            kNumeralBoxHeight * s, kNumeralBoxHeight * s);
    p.setFont(numeral);
    QColor shadow(0xFF0E1730);
    shadow.setAlphaF(tint_.isLight() ? 0.15 : 0.30);
    p.setPen(shadow);
    // The shadow is the same text in the same box, moved down by 0.03 of the numeral's size, about
    // 2.5 at scale 1. It has to be drawn before the face, which covers most of it.
    drawPageText(p, numeralBox.translated(0, 0.03 * kNumeralSize * s), Qt::AlignCenter, QString::number(day.day()), layoutDirection());
    QLinearGradient face(numeralBox.topLeft(), numeralBox.bottomLeft());
    QColor faded = ink;
    faded.setAlphaF(0.6);
    face.setColorAt(0, ink);
    face.setColorAt(1, faded);
    // The pen carries the gradient, so the digits themselves go from full ink at the top of the
    // box to 0.6 at the bottom.
    p.setPen(QPen(QBrush(face), 1));
    drawPageText(p, numeralBox, Qt::AlignCenter, QString::number(day.day()), layoutDirection());
    // The weekday: the calligraphy picture when shipped, else its Arabic name.
    static const char* const kDays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    // Its width is 104 * 1.4, or 145.6. At scale 1 it ends at 185.6, clear of the numeral's box
    // that starts at 213.
    const QRectF dayBox(card.left() + kDayBoxLeft * s, card.top() + kNumeralTop * s, kNumeralBoxHeight * 1.4 * s,
                        kNumeralBoxHeight * s);
    // Qt numbers the weekdays from Monday as 1 to Sunday as 7, so the array starts with Monday and
    // the index is one less.
    const QString dayFile = assetPath(QStringLiteral("assets/calligraphy/days/") + QLatin1String(kDays[day.dayOfWeek() - 1]) + ".svg");
    QColor dayInk = ink;
    dayInk.setAlphaF(0.95);
    if (QFileInfo::exists(dayFile)) {
        const QPixmap pic = platform::SvgIcon::pixmap(dayFile, dayInk, QSize(int(dayBox.width()), int(kDayHeight * s)));
        // The pixmap's height is in device pixels; dividing by its ratio gives the logical height
        // needed to centre it in the box.
        p.drawPixmap(QPointF(dayBox.left(), dayBox.center().y() - pic.height() / pic.devicePixelRatioF() / 2), pic);
    } else {
        QFont name = AppTheme::of(this).font();
        name.setPixelSize(std::max(1, int(30 * s)));
        name.setWeight(QFont::Bold);
        p.setFont(name);
        p.setPen(dayInk);
        drawPageText(p, dayBox, Qt::AlignCenter, QLocale(QLocale::Arabic).dayName(day.dayOfWeek()), layoutDirection());
    }
    // The date line, left to right.
    QFont line = AppTheme::of(this).font();
    line.setFamilies({QStringLiteral("Montserrat")});
    line.setPixelSize(std::max(1, int(kDateSize * s)));
    line.setWeight(QFont::Medium);
    line.setLetterSpacing(QFont::AbsoluteSpacing, kDateSpacing * s);
    p.setFont(line);
    QColor lineInk = ink;
    lineInk.setAlphaF(0.85);
    p.setPen(lineInk);
    // The month is padded to two digits and the day is not: 5 March 2025 reads "5 / 03 / 2025".
    const QString dateText = QStringLiteral("%1 / %2 / %3").arg(day.day()).arg(day.month(), 2, 10, QLatin1Char('0')).arg(day.year());
    p.setLayoutDirection(Qt::LeftToRight);
    // The line's lower edge is 16 above the card's bottom. At scale 1 it takes 143 to 156, below
    // the numeral's box that ends at 132.
    drawPageText(p, QRectF(card.left(), card.bottom() - kDateBottom * s - kDateSize * s, card.width(), kDateSize * s),
                 Qt::AlignHCenter | Qt::AlignVCenter, dateText, layoutDirection());
    // Drops the clip before the rim is drawn, so that the clip does not trim the stroke along the
    // rounded corners.
    p.restore();
    // The glass rim.
    QLinearGradient rim(card.topLeft(), card.bottomRight());
    // White at about 35 percent in the top left corner, nearly gone past the middle and back to 15
    // percent at the bottom right, like light catching the edge.
    rim.setColorAt(0, QColor(255, 255, 255, 0x59));
    rim.setColorAt(0.4, QColor(255, 255, 255, 0x0D));
    rim.setColorAt(0.7, QColor(255, 255, 255, 0x05));
    rim.setColorAt(1.0, QColor(255, 255, 255, 0x26));
    p.setPen(QPen(QBrush(rim), 1));
    p.setBrush(Qt::NoBrush);
    // Half a unit inwards keeps the whole stroke of width 1 on the card.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kAppearancePickersCardRadius * s, kAppearancePickersCardRadius * s);
}

WidgetTintPicker::WidgetTintPicker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("widgetTintPicker"));
    auto* col = column(this);
    col->setSpacing(20);
    preview_ = new WidgetTintPreview;
    col->addWidget(preview_, 0, Qt::AlignHCenter);
    auto* swatches = new QWidget;
    auto* grid = new QHBoxLayout(swatches);
    // Adds to the room within each swatch: 12 beside one circle, 7 here and 12 beside the next put
    // 31 between neighbouring circles. The stretches at both ends keep the group centred.
    grid->setSpacing(kSwatchGap / 2);
    grid->addStretch(1);
    for (const WidgetTint& tint : WidgetTint::values()) grid->addWidget(new TintSwatch(tint));
    grid->addStretch(1);
    col->addWidget(swatches);
    // The only path from a tapped swatch to the preview: the swatch saves the tint, and this
    // effect passes the saved value on.
    new platform::Effect(this, [this] {
        if (auto* s = appearancePickersSettings()) preview_->setTint(s->widgetTint.get());
    });
}

// Returns without waiting for the sheet to close. The outcome reaches the app through the settings
// service, so nothing is handed back to the caller.
void showThemeModeSheet() {
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::bottom;
    o.surfaceBackground = true;
    platform::detach(showAppSheet(
        []() -> QWidget* {
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("themeModeSheet"));
            auto* l = new QVBoxLayout(box);
            l->setContentsMargins(0, 12, 0, 16);
            l->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
            l->addSpacing(8);
            // A pick closes the sheet that holds the options.
            QPointer<QWidget> guard(box);
            // The options are a child of the box and call back into it, so they hold a guarded
            // pointer, not a plain one: if the box is already gone, the callback does nothing.
            l->addWidget(new ThemeModeOptions([guard] {
                if (guard) closeAppSheet(guard);
            }));
            return box;
        },
        o));
}

}  // namespace app
