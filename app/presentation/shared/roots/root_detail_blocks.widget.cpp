/*
 * Builds the text blocks of a root's details and a translucent card that wraps any one child
 * widget. The text blocks set up a text view once in their constructors and leave the drawing to
 * it. The card paints itself: its margin is left free around the painted box, and the shadow falls
 * into that space.
 */
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "platform/markdown/markdown.view.h"
#include "platform/views/blur.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kShadowBlur = 20;
constexpr int kShadowDrop = 6;
}  // namespace

RootDetailSectionHeader::RootDetailSectionHeader(QString title, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    title_ = new InkText(std::move(title), appTextTheme().bodyLarge, [](const ThemeData& t) { return t.appColors.primary; });
    title_->setWrap(true);
    title_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    title_->setObjectName(QStringLiteral("sectionTitle"));
    col->addWidget(title_);
}

QString RootDetailInfoBlock::shownMarkdown(const std::optional<QString>& text) {
    // Missing, empty and whitespace-only text all end as the same placeholder, so the block never
    // shows blank.
    const QString t = text.value_or(QString()).trimmed();
    return t.isEmpty() ? QStringLiteral("لا يوجد") : t;
}

RootDetailInfoBlock::RootDetailInfoBlock(std::optional<QString> text, double fontSize, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    view_ = new platform::MarkdownView;
    view_->setObjectName(QStringLiteral("rootInfoMarkdown"));
    setTextTone(view_, TextTone::outlineVariant);
    view_->setFont(appTextTheme().bodyMedium.withSize(fontSize).font());
    // 1.6 times the font size: the document's own factor would multiply the font's natural
    // spacing, which is tall for the Arabic face, and leave the lines far apart.
    view_->setFixedLineHeight(1.6 * fontSize);
    view_->setMarkdown(shownMarkdown(text));
    col->addWidget(view_);
}

FloatingCard::FloatingCard(QWidget* child, QMargins padding, std::optional<QColor> borderColor, QMargins margin,
                           QWidget* parent)
    : QWidget(parent), margin_(margin), border_(borderColor) {
    auto* col = new QVBoxLayout(this);
    // The margin lies outside the painted box and the padding inside it: with 10 and 16 the box is
    // inset by 10 and the child by 26. The layout makes the card the child's parent, so the card
    // owns it.
    col->setContentsMargins(margin + padding);
    col->addWidget(child);
    onThemeChanged(this);
}

void FloatingCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(margin_));
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(dark ? 0.30f : 0.07f);
    const int pad = kShadowBlur;
    const QImage s = platform::shadowImage(box.size(), 20, shadow, kShadowBlur / 2.0, pad);
    // The image has 20 pixels of room around the box, so it is drawn 20 to the left and, with the
    // drop of 6, 14 above. It reaches up to 26 below the box; what goes beyond the margin is
    // clipped by the widget.
    p.drawImage(box.topLeft() + QPointF(-pad, -pad + kShadowDrop), s);
    QColor fill = t.colorScheme.surface;
    fill.setAlphaF(dark ? 0.72f : 0.94f);
    QColor edge = border_ ? *border_ : QColor(255, 255, 255);
    // A border colour from the caller keeps its own alpha; the theme-dependent alpha applies to
    // the white default alone.
    if (!border_) edge.setAlphaF(dark ? 0.07f : 0.70f);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

}  // namespace app
