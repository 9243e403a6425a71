#pragma once
// The pieces that give every prayer tool the same look and behaviour: 12-hour times and
// Arabic-Indic digits, the icon of each prayer, the two accent colours, and the small controls
// (the live countdown binder, the page sub-header, the plain card and the keyboard tap target),
// and the night band of the time left.
// The tools tab's prayer card and chip use them too.

#include "app/infrastructure/widgets/role_surface.widget.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QPainter;

namespace app {

// "13:05" → "1:05 م", "00:15" → "12:15 ص"; seconds are ignored. Null gives ""; a text that is
// not two whole numbers joined by ":" comes back unchanged ("--:--" stays).
QString formatTime12(const std::optional<QString>& time);
// Two-digit hours (whole hours of the duration), minutes and seconds: "03:07:09".
QString formatCountdown(std::chrono::milliseconds remaining);

// The outline icon of a prayer key (compared exactly): sun and moon for "Fajr", sunrise, sun,
// low sun for "Asr", sunset for "Maghrib", and the moon for "Isha" and anything else.
QString prayerIconPath(const QString& key);
QPixmap prayerIcon(const QString& key, const QColor& color, int size, qreal devicePixelRatio = 1.0);
void paintPrayerIcon(QPainter& painter, const QString& key, const QColor& color, const QRectF& rect);
// Draws an SVG drawing in one colour that replaces all of its own (its shape kept), such as the
// weekday pictures, whatever colours they were drawn in.
void paintTintedDrawing(QPainter& painter, const QString& path, const QColor& color, const QRectF& rect);
// Draws text with its digits in cells of one width (Qt 6.4 has no tabular figures), so that a
// countdown does not jitter as its digits change; on the given baseline, or centred in the rect.
void drawTabularText(QPainter& painter, const QString& text, const QRectF& rect, Qt::Alignment align,
                     std::optional<double> baseline = std::nullopt);

// The night band both prayer cards give the time left on: a rounded violet gradient from the top
// right to the bottom left. It leaves the painter clipped to the band, for what goes on it; the
// caller saves the painter before and restores it after.
void paintNightBand(QPainter& painter, const QRectF& band, double radius);

// The prayer tools' accents, read from the app's global theme at each call.
QColor prayerAccent();
QColor prayerAccentDeep();
// The same for the theme at a place (a local theme wins), or for a theme.
QColor prayerAccent(const QWidget* place);
QColor prayerAccentDeep(const QWidget* place);
QColor prayerAccent(const ThemeData& theme);

// Binds a view to the time left before the next prayer. With `frozen` it calls the builder once
// with that value and never again. Otherwise it follows the registered PrayerController's
// `remaining` while its place is shown and its tickers run (a hidden or muted page is not
// repainted every second); once shown again it catches up at once. It is a child of the place.
//
//     new PrayerRemaining(label, [label](auto left) { label->setText(formatCountdown(left)); });
class PrayerRemaining : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<void(std::chrono::milliseconds remaining)>;

    PrayerRemaining(QWidget* place, Builder builder, std::optional<std::chrono::milliseconds> frozen = std::nullopt);
    // The value last given to the builder.
    std::chrono::milliseconds value() const { return value_; }
    bool isFrozen() const { return frozen_.has_value(); }
    // Whether it follows the controller right now.
    bool following() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    QPointer<QWidget> place_;
    Builder builder_;
    std::optional<std::chrono::milliseconds> frozen_;
    std::chrono::milliseconds value_{0};
};

// The title bar of a prayer tool page: a square back button in the accent (closes the page), the
// bold title centred, and a slot as wide as the button for `trailing`.
class PrayerSubHeader : public QWidget {
    Q_OBJECT
public:
    PrayerSubHeader(QString title, QColor accent, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QWidget* backButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor accent_;
    QWidget* back_;
};

// A plain card: the scheme's surface, a thin outline border and rounded corners.
class PrayerCard : public RoleSurface {
    Q_OBJECT
public:
    explicit PrayerCard(QWidget* child, QMargins padding = QMargins(16, 16, 16, 16), QWidget* parent = nullptr);
};

// A tappable, focusable area that reports hover and focus to what it shows. Enabled only with an
// onTap. Space, Enter and Numpad Enter run onActivate (or onTap) once per press: held keys do not
// repeat. With handlesTap a click inside runs onTap; without it the children take their own clicks.
class PrayerTapTarget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onTap;
        std::function<void()> onActivate;
        bool handlesTap = true;
        bool autofocus = false;
        std::optional<bool> selected;
    };
    // Called with the current flags whenever one changes (both false while disabled).
    using Builder = std::function<void(bool hovered, bool focused)>;

    PrayerTapTarget(Options options, Builder builder, QWidget* parent = nullptr);
    bool isTargetEnabled() const { return bool(options_.onTap); }
    bool hovered() const { return isTargetEnabled() && hovered_; }
    bool focused() const { return isTargetEnabled() && focused_; }
    void setSelected(std::optional<bool> selected);
    // Runs the keyboard action (what an activation key does).
    void activate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static bool isActivationKey(int key);
    void report();

    Options options_;
    Builder builder_;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    bool autofocusDone_ = false;
};

}  // namespace app
