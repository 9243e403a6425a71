/*
 * Builds a right-to-left column from caller-supplied widgets and lets the segments and the body be
 * swapped while the rest stays. The column order is header, optional segments, body, optional
 * footer, then an empty strip of fixed height; the setters rely on the header being at index 0.
 * Widgets put in the column become the frame's children, and a replaced one is hidden at once and
 * deleted later. The first show schedules a single focus request for the frame itself.
 */
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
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
// The surfaces' text button
constexpr int kSurfaceButtonHeight = 40;
constexpr int kSurfaceButtonIcon = 18;
constexpr int kSurfaceButtonGap = 8;
constexpr int kSurfaceButtonPadding = 12;
}  // namespace

// The button is returned without a parent, so the caller has to place it in a layout or give it
// one. The icon is moved into the button, but the label is not, because the accessible name still
// reads it afterwards.
KitButton* surfaceTextButton(QString icon, QString label) {
    KitButton::Style style{.radius = kButtonRadius,
                           .look = [](const ThemeData& t, const KitButton::State& s) {
                               // The ink comes from the theme passed in on each call. The wash is
                               // primary at 0.08 when hovered or focused and 2 * 0.08 = 0.16 when
                               // pressed, so a press shows over a hover.
                               KitButton::Look look{.ink = t.colorScheme.primary, .font = t.textTheme.labelLarge.font()};
                               if (s.hovered || s.pressed || s.focused)
                                   look.wash = withAlpha(t.colorScheme.primary, s.pressed ? 2 * kHoverOpacity : kHoverOpacity);
                               return look;
                           },
                           .font = AppTheme::of(nullptr).textTheme.labelLarge.font(),
                           .iconSize = kSurfaceButtonIcon,
                           .iconGap = kSurfaceButtonGap,
                           .iconLeads = true,
                           .padding = QMargins(kSurfaceButtonPadding, 0, kSurfaceButtonPadding, 0),
                           .height = kSurfaceButtonHeight,
                           .fixedHeight = kSurfaceButtonHeight,
                           .focus = Qt::StrongFocus,
                           .textFlags = Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine};
    auto* button = new KitButton(std::move(style), label, std::move(icon));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAccessibleName(label);
    return button;
}

// One line of the small title style in the primary colour, cut with an ellipsis.
class StudySurfaceFrame::Title : public QWidget {
public:
    explicit Title(QString text) : text_(std::move(text)) {
        // Ignored width together with the zero-width hint keeps a long title from widening the
        // pane; the title takes what the row's stretch leaves it.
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
        // Shortened on each paint for the current width, so text_ and the accessible name keep the
        // full title.
        const QString shown = QFontMetrics(f).elidedText(text_, Qt::ElideRight, width());
        drawPageText(p, rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown, layoutDirection());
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
    column_ = cardColumn(this, {0, 0, 0, 0}, 0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("studySurface.header"));
    header->setFixedHeight(kHeaderHeight);
    auto* row = cardRow(header, {0, 0, 0, 0}, kTitleGap);
    titleView_ = new Title(parts.title);
    row->addWidget(titleView_, 1);
    if (parts.trailing) row->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    close_ = new IconButton(QStringLiteral("x"), kCloseIcon, kCloseBox,
                            [](const ThemeData& t) { return t.appColors.textMuted.isValid() ? t.appColors.textMuted
                                                                                             : t.colorScheme.onSurfaceVariant; });
    close_->setObjectName(QStringLiteral("studySurface.close"));
    close_->setToolTip(QStringLiteral("إغلاق"));
    close_->setAccessibleName(QStringLiteral("إغلاق"));
    // Held by the click handler for the frame's lifetime. With no callback given, the button stays
    // visible and a click does nothing.
    std::function<void()> onClose = std::move(parts.onClose);
    connect(close_, &QAbstractButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    column_->addWidget(header);

    setSegments(parts.segments);
    // An empty widget stands in for a missing body, so the stretch below still has something to
    // fill and keeps the header at the top and the footer at the bottom.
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

// The given widget goes into a box that carries the gap below it, so no gap is left when there are
// no segments. Deleting the old box deletes the segments inside it too, so a caller must not reuse
// them after a replacement.
void StudySurfaceFrame::setSegments(QWidget* segments) {
    if (segmentsBox_) {
        segmentsBox_->hide();
        segmentsBox_->deleteLater();
    }
    if (!segments) return;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("studySurface.segments"));
    auto* col = cardColumn(box, {0, 0, 0, kSegmentsGap}, 0);
    col->addWidget(segments);
    column_->insertWidget(1, box);
    segmentsBox_ = box;
}

void StudySurfaceFrame::setBody(QWidget* body) {
    // The index is taken while the old body is still in the column, so the new one lands in the
    // same place. If the body was destroyed elsewhere, body_ is null and the index is counted
    // instead: 2 after header and segments, 1 after the header alone.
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
    // Set before the request is queued, so hiding and showing the frame again does not pull the
    // focus back from a control the user has moved to.
    focusRequested_ = true;
    // After the first frame, and only while the frame is still on screen.
    QPointer<StudySurfaceFrame> self(this);
    platform::afterNextFrame(this, [self] {
        if (self && self->isVisible()) self->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace app
