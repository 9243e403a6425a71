/*
 * Shows short messages and a loading layer above the current screen, and steps back through the
 * routes. The functions that reach the navigator ask for it first and do nothing when there is
 * none. Each message bar is described in a platform::SnackBar and handed over to the navigator,
 * while the loading layer is a widget inserted directly and left for the caller to delete.
 */
#include "app/infrastructure/utils/snackbars.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/glass.h"
#include "platform/navigation/nav.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace app {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kSlideMs = 1000;
constexpr qint64 kSuccessMs = 3000;
constexpr int kCheckSize = 22;

// The check mark on its tinted disc with a ring.
class CheckDisc : public QWidget {
public:
    CheckDisc() {
        setFixedSize(kCheckSize + 10, kCheckSize + 10);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = AppTheme::of(this).colorScheme.secondary;
        p.setPen(QPen(withAlpha(c, 0.35), 1));
        p.setBrush(withAlpha(c, 0.16));
        // Half a pixel in on each side, the 1 px ring lies wholly inside the widget instead of
        // being cut at its edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The disc is 22 + 10 = 32 px across, so an inset of 5 centres the 22 px mark.
        platform::SvgIcon::paint(p, assetPath("assets/icons/circle-check.svg"), c,
                                 QRectF(5, 5, kCheckSize, kCheckSize));
    }
};

// A dimmed full-window layer with a spinning arc.
class LoadingOverlay : public QWidget {
public:
    // Without a colour: the theme's primary, read at paint time.
    explicit LoadingOverlay(std::optional<QColor> color) : color_(color) {
        // Mouse events the layer does not accept stop here instead of going on to its parent; the
        // empty mousePressEvent below takes the presses.
        setAttribute(Qt::WA_NoMousePropagation);
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // 8 degrees every 16 ms make 45 steps, so a full turn takes about 0.72 seconds.
            angle_ = (angle_ + 8) % 360;
            update();
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 0x61));
        const QRectF r(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        p.setPen(QPen(color_.value_or(AppTheme::of(this).colorScheme.primary), 4, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise when positive; the negated
        // start makes the three-quarter arc turn clockwise.
        p.drawArc(r, -angle_ * 16, 270 * 16);
    }
    void mousePressEvent(QMouseEvent*) override {}

private:
    std::optional<QColor> color_;
    QTimer timer_;
    int angle_ = 0;
};

}  // namespace

// The widget is returned without a parent, so whoever receives it must place or delete it.
QWidget* successSnackbarContent(const QString& message) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(new CheckDisc);
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    text->setFont(t.textTheme.bodyMedium.withWeight(600).font());
    setTextTone(text, TextTone::onSurface);
    l->addWidget(text, 1);
    auto* glass = new LiquidGlass(row);
    glass->setMaximumWidth(kMaxWidth);
    return glass;
}

void GetSnackbars::shortSnackbar(const QString& message, qint64 durationMs) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::SnackBar bar;
    bar.message = message;
    bar.durationMs = durationMs;
    bar.position = platform::SnackBar::Position::Bottom;
    bar.maxWidth = kMaxWidth;
    // With reduced motion the bar appears at once; otherwise its slide lasts a second.
    bar.animationMs = AppTheme::instance().reduceMotion.peek() ? 0 : kSlideMs;
    nav->showSnackBar(std::move(bar));
}

void GetSnackbars::successSnackbar(const QString& message) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::SnackBar bar;
    bar.message = message;
    bar.durationMs = kSuccessMs;
    bar.position = platform::SnackBar::Position::Top;
    bar.maxWidth = kMaxWidth;
    // The callback holds its own copy of the message, since it may run after the caller's string
    // is gone.
    bar.content = [message] { return successSnackbarContent(message); };
    nav->showSnackBar(std::move(bar));
}

// Returns null without a navigator. Otherwise the caller must delete the widget to end the
// overlay; loading() does so from a local guard, so the layer also goes when the operation throws.
QWidget* GetSnackbars::showLoadingOverlay(std::optional<QColor> color) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return nullptr;
    auto* overlay = new LoadingOverlay(color);
    nav->insertOverlay(overlay, /*fill=*/true);
    overlay->show();
    overlay->raise();
    return overlay;
}

void GetNavigation::up() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    if (nav->canPop()) nav->pop();
    else nav->replace(QStringLiteral("/main"));
}

}  // namespace app
