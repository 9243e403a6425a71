/*
 * Small building blocks that take their colours and fonts from the theme. Colours travel as
 * functions from theme to colour, not as fixed values, so a label or box asks again when the theme
 * changes or when it paints. indexMessage() is put together from tintedLabel(), which in turn gets
 * its font from indexFont(). The functions returning a widget hand it over with the given parent,
 * which then owns it in the usual Qt way.
 */
#include "app/presentation/root_index/widgets/index.style.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The divider
constexpr double kDividerOpacity = 0.4;
// The message
constexpr int kMessageIcon = 40, kMessageSpacing = 10, kMessageMaxWidth = 360;
constexpr double kMessageTitle = 16, kMessageText = 13;
}  // namespace

// Pixel sizes in Qt are whole numbers, so a fractional size is rounded, halves upward: 14.5 gives
// 15 and 11.5 gives 12.
QFont indexFont(const QWidget* at, double px, int weight) {
    QFont f = AppTheme::of(at).font();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QLabel* tintedLabel(const QString& text, double px, int weight, ThemeColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The same closure tints once now and again on each theme change. It looks the theme up from
    // the label every time, so the label's place in the widget tree decides which theme applies.
    const auto apply = [label, px, weight, color] {
        label->setFont(indexFont(label, px, weight));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color(AppTheme::of(label)));
        label->setPalette(pal);
    };
    apply();
    onThemeChanged(label, apply);
    return label;
}

QWidget* indexDivider(QWidget* parent) {
    return new Hairline(Qt::Vertical, [](const ThemeData& t) { return withAlpha(t.colorScheme.outline, kDividerOpacity); }, 1, parent);
}

IndexBox::IndexBox(ThemeColor fill, double radius, QWidget* parent, ThemeColor border)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {
    onThemeChanged(this);
}

// An empty fill paints transparent and an empty border paints no line, so a box with neither is
// just a container. The half-pixel inset puts the 1-pixel border on whole pixels and inside the
// widget.
void IndexBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    p.setBrush(fill_ ? fill_(t) : QColor(Qt::transparent));
    p.setPen(border_ ? QPen(border_(t), 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

QWidget* indexMessage(const QString& icon, const QString& title, const QString& text, const QString& button,
                      std::function<void()> onButton, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* outer = new QVBoxLayout(box);
    // This stretch and the equal one after the inner column share the spare height, which keeps
    // the message centred vertically.
    outer->addStretch(1);
    auto* inner = new QWidget(box);
    inner->setMaximumWidth(kMessageMaxWidth);
    auto* col = new QVBoxLayout(inner);
    col->setSpacing(kMessageSpacing);
    if (!icon.isEmpty()) {
        auto* i = new AppIcon(icon, kMessageIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }, inner);
        col->addWidget(i, 0, Qt::AlignHCenter);
    }
    auto* t = tintedLabel(title, kMessageTitle, 700, [](const ThemeData& th) { return th.colorScheme.onSurface; }, inner);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    col->addWidget(t);
    if (!text.isEmpty()) {
        auto* l = tintedLabel(text, kMessageText, 400, [](const ThemeData& th) { return th.colorScheme.onSurfaceVariant; }, inner);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        col->addWidget(l);
    }
    if (!button.isEmpty()) {
        auto* b = new QPushButton(button, inner);
        b->setProperty("variant", "tonal");
        b->setCursor(Qt::PointingHandCursor);
        // A button can be shown without a callback, and calling an empty std::function would
        // throw, hence the check.
        QObject::connect(b, &QPushButton::clicked, b, [onButton] {
            if (onButton) onButton();
        });
        col->addWidget(b, 0, Qt::AlignHCenter);
    }
    outer->addWidget(inner, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return box;
}

QString quotedTitle(const QString& lead, const QString& title) {
    // Right-to-left marks: one opening the line, one around each guillemet, so that neither takes
    // the direction of a Latin or digit title.
    const QChar rlm(0x200F);
    return rlm + lead + QStringLiteral("«") + rlm + title + rlm + QStringLiteral("»") + rlm;
}

}  // namespace app
