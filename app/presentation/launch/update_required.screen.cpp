/*
 * Lays out a logo, a title and a wrapped message in a width-capped column, centred in a scroll
 * area that fills the screen. The constructor builds the widgets once without fonts or logo image;
 * applyTheme then supplies both, at the end of construction and after a theme change. The
 * background is not a widget: paintEvent draws it as a gradient beneath the scroll area, which is
 * kept transparent for that purpose.
 */
#include "app/presentation/launch/update_required.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kMaxContentWidth = 600;
constexpr int kLogoHeight = 100;
constexpr int kSpacing = 16;
constexpr int kPadding = 24;
}  // namespace

UpdateRequiredScreen::UpdateRequiredScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("updateRequiredScreen");
    setLayoutDirection(Qt::RightToLeft);

    auto* scroll = plainScrollArea(this, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    // The gradient is painted on this widget, below its children, so the scroll area, its viewport
    // and the page must not fill their own background or they would hide it.
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    pageLayout->addStretch();

    auto* column = new QWidget;
    auto* layout = cardColumn(column, QMargins(), kSpacing);

    logo_ = new QSvgWidget;
    logo_->setObjectName("appLogo");
    title_ = new QLabel(QString::fromUtf8("تحديث جديد"));
    title_->setObjectName("updateTitle");
    title_->setAlignment(Qt::AlignCenter);
    setTextTone(title_, TextTone::onSurface);
    message_ = new QLabel(QString::fromUtf8("قمنا بإجراء تعديلات مهمة على التطبيق، قم بتحديثه لمتابعة الاستخدام."));
    message_->setObjectName("updateMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    setTextTone(message_, TextTone::onSurface);
    layout->addWidget(logo_, 0, Qt::AlignHCenter);
    layout->addWidget(title_);
    layout->addWidget(message_);

    // Centred, as wide as the window allows up to the cap.
    pageLayout->addLayout(cappedColumn(column, kMaxContentWidth));
    pageLayout->addStretch();
    scroll->setWidget(page);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

// Needs the three child widgets to exist, so the constructor calls it last. The logo file depends
// on the theme as well, hence the reload here.
void UpdateRequiredScreen::applyTheme() {
    const ThemeData& theme = AppTheme::of(this);
    const QString logo = assetPath(QStringLiteral("assets/images/logo_colored") + theme.darkExt() + QStringLiteral(".svg"));
    logo_->load(logo);
    const QSizeF natural = logo_->renderer()->defaultSize();
    // Keeps the logo's proportions at the fixed height: a 300 by 200 image gives 100 * 300 / 200 =
    // 150 wide. A default size without height, as when no image could be loaded, gives a 100 by
    // 100 square and avoids dividing by zero.
    const int width = natural.height() > 0 ? int(kLogoHeight * natural.width() / natural.height()) : kLogoHeight;
    logo_->setFixedSize(width, kLogoHeight);
    QFont titleFont = theme.textTheme.headlineSmall.font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    message_->setFont(theme.textTheme.bodyLarge.font());
    // The gradient colours are read in paintEvent, so a new theme needs a repaint too.
    update();
}

// Builds the gradient anew from the current height, so it spans the whole widget after a resize.
void UpdateRequiredScreen::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, theme.colorScheme.primaryContainer);
    g.setColorAt(1, theme.colorScheme.surface);
    p.fillRect(rect(), g);
}

}  // namespace app
