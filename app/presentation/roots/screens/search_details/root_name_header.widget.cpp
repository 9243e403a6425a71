/*
 * Paints a name in large, letter-spaced text with a glow behind it, in a widget whose height
 * follows its width. nameFont() feeds both heightForWidth() and paintEvent(), so measured and
 * painted text use the same font. A change of text or theme asks the layout to measure again.
 */
#include "app/presentation/roots/screens/search_details/root_name_header.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/roots/details.style.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace app {

namespace {
constexpr double kLetterSpacing = 3;
constexpr double kGlowOpacity = 0.28;
constexpr int kGlowBlur = 22;
constexpr int kVertical = 8;
}  // namespace

RootNameHeader::RootNameHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootDetails.header"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    glow_ = new QGraphicsDropShadowEffect(this);
    glow_->setBlurRadius(kGlowBlur);
    glow_->setOffset(0, 0);
    setGraphicsEffect(glow_);
    const auto retint = [this] {
        QColor c = AppTheme::of(this).colorScheme.primary;
        c.setAlphaF(kGlowOpacity);
        glow_->setColor(c);
        updateGeometry();
    };
    // The first run gives the glow its colour before any theme change; later changes run the same
    // lambda, which also asks for a new height because the theme's font may differ.
    retint();
    onThemeChanged(this, retint);
}

void RootNameHeader::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QFont RootNameHeader::nameFont() const {
    QFont f = AppTheme::of(this).textTheme.displayLarge.font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    return f;
}

int RootNameHeader::heightForWidth(int w) const {
    const QFontMetrics fm(nameFont());
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, w), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text_);
    return std::max(fm.height(), r.height()) + 2 * kVertical;
}

QSize RootNameHeader::sizeHint() const { return {320, heightForWidth(320)}; }

void RootNameHeader::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(nameFont());
    const QRect box = rect().adjusted(0, kVertical, 0, -kVertical);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    p.setPen(t.colorScheme.primary);
    drawPageText(p, box, flags, text_, layoutDirection());
}

}  // namespace app
