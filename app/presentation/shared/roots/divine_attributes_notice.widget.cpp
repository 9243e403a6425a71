/*
 * Shows one fixed notice in two ways: a chip whose tap opens an information sheet, and a card that
 * folds open in place. Both read the same two constants and the same theme colour. The card keeps
 * a wanted state, expanded_, apart from the drawn one, openness_. A tap flips the first, and the
 * tween then moves the second through apply(), which sets the body's height limit and repaints the
 * header whose chevron reads openness().
 */
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

// A const at namespace scope would be private to this translation unit; the extern declarations in
// the header give both texts external linkage. They hold UTF-8, so each use converts them with
// fromUtf8.
const char kDivineAttributesNoticeTitle[] = "تنبيه";
const char kDivineAttributesNoticeText[] =
    "لبعض ألفاظ هذا الجذر دلالة خاصة عند ورودها متعلّقة بالله تعالى وأسمائه وصفاته، وتُفهم معانيها بما يليق "
    "بالله من كمال، وتنزّهه عن كل نقص ومماثلة للمخلوقين؛ فلا تقتصر دلالتها على معناها المعجمي. لذلك وجب "
    "التنبيه إليها، وتشجيع القارئ على استكمال فهمها والرجوع في تفصيل معانيها إلى أهل العلم وكتب التفسير "
    "والعقيدة المعتمدة.";

QColor divineNoticeAccent(const ThemeData& theme) { return theme.appColors.danger; }

QCoro::Task<> showDivineAttributesNotice() {
    // The body is escaped so that characters such as < or & would show as text and not act as
    // markup. Both strings live in the coroutine's frame and so last until the awaited sheet is
    // done, even when the caller drops the task, as the chip does.
    const QString body = QString::fromUtf8(kDivineAttributesNoticeText).toHtmlEscaped();
    const QString title = QString::fromUtf8(kDivineAttributesNoticeTitle);
    auto shown = showInfoSheet(body, title, 560);
    co_await std::move(shown);
}

static QWidget* noticeIcon(double alpha) {
    // The colour is a function of the theme, not a fixed value, so it can be worked out again for
    // another theme; alpha is captured by value because the function outlives this call.
    auto* icon = new AppIcon(QStringLiteral("circle-alert"), 14, [alpha](const ThemeData& t) {
        QColor c = divineNoticeAccent(t);
        c.setAlphaF(float(alpha));
        return c;
    });
    icon->setAccessibleName(QString());  // decoration only
    icon->setFixedSize(14, 14);
    return icon;
}

// The icon and the label take their colour from the same accent function. The tap callback is set,
// so the base class also gives the chip its keyboard focus and its button semantics.
DivineAttributesNoticeChip::DivineAttributesNoticeChip(bool inPane, QWidget* parent)
    : RootMeaningGlassChip(QString::fromUtf8(kDivineAttributesNoticeTitle), inPane, noticeIcon(1.0), divineNoticeAccent,
                           [] { showDivineAttributesNotice(); }, parent) {
    setObjectName(QStringLiteral("divineNoticeChip"));
}

namespace {

// The card's one tap target: icon, title and the chevron that turns while open.
class NoticeHeader : public QAbstractButton {
public:
    explicit NoticeHeader(const DivineAttributesNoticeCard* card) : card_(card) {
        setObjectName(QStringLiteral("divineNoticeHeader"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::fromUtf8(kDivineAttributesNoticeTitle));
        setCheckable(true);
        setFixedHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor accent = divineNoticeAccent(t);
        accent.setAlphaF(0.85f);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 12;
        // Icon and chevron swap ends in right-to-left layout. At width 300 the icon then spans 274
        // to 288, the text 36 to 268 and the chevron 12 to 30, which leaves 6 pixels on both sides
        // of the text.
        const QRectF iconRect(rtl ? width() - pad - 14 : pad, (height() - 14) / 2.0, 14, 14);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("circle-alert")), accent, iconRect);
        p.setFont(t.textTheme.bodySmall.withWeight(700).font());
        p.setPen(accent);
        const QRectF textRect = rtl ? QRectF(pad + 24, 0, width() - 2 * pad - 24 - 20, height())
                                    : QRectF(pad + 20, 0, width() - 2 * pad - 24 - 20, height());
        drawPageText(p, textRect, Qt::AlignVCenter | Qt::AlignLeading, QString::fromUtf8(kDivineAttributesNoticeTitle), layoutDirection());
        const QRectF chevron(rtl ? pad : width() - pad - 18, (height() - 18) / 2.0, 18, 18);
        p.save();
        // Moving the origin to the chevron's centre and back makes it turn in place: at openness
        // 0.5 it has turned 90 degrees, at 1 it points up.
        p.translate(chevron.center());
        p.rotate(180.0 * card_->openness());
        p.translate(-chevron.center());
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), t.colorScheme.onSurfaceVariant, chevron);
        p.restore();
    }

private:
    const DivineAttributesNoticeCard* card_;
};

}  // namespace

DivineAttributesNoticeCard::DivineAttributesNoticeCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("divineNoticeCard"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* header = new NoticeHeader(this);
    header_ = header;
    connect(header, &QAbstractButton::clicked, this, [this] { toggle(); });
    // Assistive activation goes through click(), so it takes the same path as a tap and reaches
    // toggle() once. The expanded state is read from the card on request, not copied.
    platform::Semantics headerSemantics = platform::Semantics::button([header] { header->click(); });
    headerSemantics.expanded = [this] { return expanded_; };
    platform::declareSemantics(header, std::move(headerSemantics));
    col->addWidget(header_);
    bodyBox_ = new QWidget;
    auto* inner = new QVBoxLayout(bodyBox_);
    inner->setContentsMargins(12, 0, 12, 12);
    body_ = new InkText(QString::fromUtf8(kDivineAttributesNoticeText), appTextTheme().bodySmall.withHeight(1.7),
                        [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    body_->setWrap(true);
    body_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    body_->setObjectName(QStringLiteral("divineNoticeText"));
    inner->addWidget(body_);
    col->addWidget(bodyBox_);
    // A height limit of 0 is what folds the body; it matches the initial openness_ of 0, so no
    // apply() call is needed here.
    bodyBox_->setMaximumHeight(0);
    onThemeChanged(this);
}

int DivineAttributesNoticeCard::bodyHeight() const { return bodyBox_->maximumHeight(); }

void DivineAttributesNoticeCard::apply(double value) {
    openness_ = value;
    // The height is measured at the card's own width, since the body box has no side margins
    // around it. With a full height of 100, a value of 0.25 gives a limit of 25. Fully open lifts
    // the limit altogether, so text that wraps onto more lines after a resize isn't cut off;
    // bodyHeight() then returns QWIDGETSIZE_MAX, not a measured height.
    const int full = bodyBox_->layout()->heightForWidth(std::max(1, width()));
    bodyBox_->setMaximumHeight(value >= 1 ? QWIDGETSIZE_MAX : int(std::round(full * value)));
    header_->update();
    updateGeometry();
}

void DivineAttributesNoticeCard::toggle() {
    expanded_ = !expanded_;
    // Clicking has already flipped the checkable header, but a direct call to toggle() has not;
    // setting the state explicitly keeps both cases in step. setChecked() doesn't emit clicked, so
    // this can't call toggle() again.
    static_cast<QAbstractButton*>(header_)->setChecked(expanded_);
    platform::announceStateChange(header_);
    const double target = expanded_ ? 1.0 : 0.0;
    if (AppTheme::instance().reduceMotion.peek()) {
        // A tween still running from before the setting changed would go on moving the card after
        // the jump, so it is stopped first.
        tween_.stop();
        apply(target);
        return;
    }
    // Starts from the openness drawn now, so a tap in the middle of opening, say at 0.6, folds
    // from 0.6 to 0 without a jump.
    tween_.run(platform::Tween{openness_, target, kAnimationMs, platform::Curves::easeOutCubic},
               [this](double v) { apply(v); }, [this, target] { apply(target); });
}

void DivineAttributesNoticeCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = t.colorScheme.onSurface;
    tint.setAlphaF(0.03f);
    QColor edge = t.colorScheme.outline;
    edge.setAlphaF(0.6f);
    p.setPen(QPen(edge, 0.6));
    p.setBrush(tint);
    // Half the pen's width of 0.6 is taken off each side, so the whole edge falls inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 12, 12);
}

}  // namespace app
