#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "platform/async/frame.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {
// The header
constexpr int kCloseBox = 40;
constexpr int kTitleGap = 8;
// The text buttons
constexpr double kButtonRadius = 20;
constexpr double kHoverOpacity = 0.08;
}  // namespace

SurfaceTextButton::SurfaceTextButton(QString icon, QString label, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), label_(std::move(label)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label_);
    setText(label_);
    onThemeChanged(this);
}

QFont SurfaceTextButton::labelFont() const { return AppTheme::of(this).textTheme.labelLarge.font(); }

QSize SurfaceTextButton::sizeHint() const {
    const int icon = icon_.isEmpty() ? 0 : kIcon + kGap;
    return {QFontMetrics(labelFont()).horizontalAdvance(label_) + icon + 2 * kPadding, kHeight};
}

void SurfaceTextButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = t.colorScheme.primary;
    if (underMouse() || isDown() || hasFocus()) {
        QColor wash = ink;
        wash.setAlphaF(isDown() ? 2 * kHoverOpacity : kHoverOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(rect()), kButtonRadius, kButtonRadius);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = rtl ? width() - kPadding : kPadding;
    if (!icon_.isEmpty()) {
        const QRectF r(rtl ? x - kIcon : x, (height() - kIcon) / 2.0, kIcon, kIcon);
        platform::SvgIcon::paint(p, appIconPath(icon_), ink, r);
        x = rtl ? x - kIcon - kGap : x + kIcon + kGap;
    }
    p.setFont(labelFont());
    p.setPen(ink);
    const QRectF text = rtl ? QRectF(kPadding, 0, x - kPadding, height()) : QRectF(x, 0, width() - x - kPadding, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, label_);
}

// One line of the small title style in the primary colour, cut with an ellipsis.
class StudySurfaceFrame::Title : public QWidget {
public:
    explicit Title(QString text) : text_(std::move(text)) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleName(text_);
        onThemeChanged(this);
    }
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text_);
        update();
    }
    QString text() const { return text_; }
    QSize sizeHint() const override { return {0, QFontMetrics(font_()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont f = font_();
        p.setFont(f);
        p.setPen(AppTheme::of(this).colorScheme.primary);
        const QString shown = QFontMetrics(f).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
    }

private:
    QFont font_() const { return AppTheme::of(this).textTheme.titleSmall.font(); }
    QString text_;
};

StudySurfaceFrame::StudySurfaceFrame(Parts parts, QWidget* parent) : QWidget(parent), title_(parts.title) {
    setObjectName(QStringLiteral("study surface"));
    setLayoutDirection(Qt::RightToLeft);
    // The frame's own node: it holds the keys for the page until Tab moves into the surface.
    setFocusPolicy(Qt::ClickFocus);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("studySurface.header"));
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTitleGap);
    titleView_ = new Title(parts.title);
    row->addWidget(titleView_, 1);
    if (parts.trailing) row->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    close_ = new IconButton(QStringLiteral("x"), kCloseIcon, kCloseBox,
                            [](const ThemeData& t) { return t.appColors.textMuted.isValid() ? t.appColors.textMuted
                                                                                             : t.colorScheme.onSurfaceVariant; });
    close_->setObjectName(QStringLiteral("studySurface.close"));
    close_->setToolTip(QStringLiteral("إغلاق"));
    close_->setAccessibleName(QStringLiteral("إغلاق"));
    std::function<void()> onClose = std::move(parts.onClose);
    connect(close_, &QAbstractButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    column_->addWidget(header);

    setSegments(parts.segments);
    body_ = parts.body ? parts.body : new QWidget;
    column_->addWidget(body_, 1);
    if (parts.footer) column_->addWidget(parts.footer);
    bottom_ = new QWidget;
    bottom_->setFixedHeight(std::max(0, parts.bottomInset));
    column_->addWidget(bottom_);
    onThemeChanged(this);
}

void StudySurfaceFrame::setTitle(const QString& title) {
    title_ = title;
    titleView_->setText(title);
}

void StudySurfaceFrame::setSegments(QWidget* segments) {
    if (segmentsBox_) {
        segmentsBox_->hide();
        segmentsBox_->deleteLater();
    }
    if (!segments) return;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("studySurface.segments"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, kSegmentsGap);
    col->setSpacing(0);
    col->addWidget(segments);
    column_->insertWidget(1, box);
    segmentsBox_ = box;
}

void StudySurfaceFrame::setBody(QWidget* body) {
    const int at = body_ ? column_->indexOf(body_) : (segmentsBox_ ? 2 : 1);
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = body ? body : new QWidget;
    column_->insertWidget(at, body_, 1);
}

void StudySurfaceFrame::setBottomInset(int inset) { bottom_->setFixedHeight(std::max(0, inset)); }

void StudySurfaceFrame::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), details_style::paneSurface(AppTheme::of(this)));
}

void StudySurfaceFrame::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (focusRequested_) return;
    focusRequested_ = true;
    // After the first frame, and only while the frame is still on screen.
    QPointer<StudySurfaceFrame> self(this);
    platform::afterNextFrame(this, [self] {
        if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace app
