/*
 * Builds and paints a sheet that collects a name and two yes/no consents, then hands them to a
 * callback as one value. The constructor lays out the widgets and wires their signals. Editing the
 * name runs refresh(), which sets the button's enabled state and the field's error. The button and
 * the field's own submit signal both lead to submit(), which calls the callback when the trimmed
 * name is not empty. The small helper widgets paint the header tile and the consent box, and pass
 * clicks on a consent row to its switch.
 */
#include "app/presentation/competition/widgets/license_profile.sheet.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "platform/views/controls.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace app {

namespace {
// The sheet
constexpr int kSide = 20, kTop = 12, kBottom = 20;
constexpr double kTopRadius = 24;
constexpr int kGrabberW = 36, kGrabberH = 4;
constexpr double kGrabberAlpha = 0.6;
constexpr int kAfterGrabber = 20;
// The header
constexpr int kHeaderTile = 48;
constexpr double kHeaderTileRadius = 14;
constexpr int kHeaderIcon = 26;
constexpr int kHeaderGap = 14;
constexpr int kLicenseProfileAfterHeader = 24;
// The name field
constexpr int kLabelGap = 8;
constexpr int kHelpGap = 6;
constexpr int kLicenseProfileAfterName = 20;
// The consents
constexpr double kConsentFillAlpha = 0.5;
constexpr double kConsentRadius = 14;
constexpr double kConsentBorderAlpha = 0.4;
constexpr int kConsentPadH = 6, kConsentPadV = 2;
constexpr int kDividerIndent = 12;
constexpr int kRowPadH = 12, kRowPadV = 4;
constexpr int kAfterConsents = 24;
// The button
constexpr int kSubmitHeight = 52;

QColor orange() { return QColor::fromRgba(kCompetitionOrange); }

// Listens for no theme change, because its gradient and white icon use fixed colours.
class HeaderTile : public QWidget {
public:
    HeaderTile() { setFixedSize(kHeaderTile, kHeaderTile); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from the top left to the bottom right corner. These are painter
        // coordinates, so the sheet's right-to-left layout does not mirror them.
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor::fromRgba(kCompetitionAmber));
        g.setColorAt(1, orange());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), kHeaderTileRadius, kHeaderTileRadius);
        // Centres the icon: (48 - 26) / 2 leaves 11 pixels on each side.
        const double o = (kHeaderTile - kHeaderIcon) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("badge")), Qt::white, QRectF(o, o, kHeaderIcon, kHeaderIcon));
    }
};

// The box around the two consents and the divider between them.
class ConsentBox : public QWidget {
public:
    ConsentBox() { onThemeChanged(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.appColors.surfaceSoft;
        // Scales the theme colour's own alpha instead of replacing it, so a colour that is already
        // translucent stays proportionally so: 0.8 becomes 0.4.
        fill.setAlphaF(fill.alphaF() * kConsentFillAlpha);
        QColor border = t.colorScheme.outlineVariant;
        border.setAlphaF(border.alphaF() * kConsentBorderAlpha);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The 1 pixel pen is centred on the outline, so the half pixel inset keeps the whole
        // border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kConsentRadius, kConsentRadius);
        // The divider sits at half the box's height, which is the seam between the rows when both
        // are equally tall.
        const double y = height() / 2.0;
        p.setPen(QPen(border, 1));
        p.drawLine(QPointF(kDividerIndent, y), QPointF(width() - kDividerIndent, y));
    }
};

// A consent row: a tap anywhere flips the switch.
class ConsentRow : public QWidget {
public:
    explicit ConsentRow(platform::ToggleSwitch* toggle) : toggle_(toggle) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that took the press, even if the pointer has left it.
        // The bounds check lets the user cancel by dragging off the row.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle_->toggle();
    }

private:
    platform::ToggleSwitch* toggle_;
};

}  // namespace

// The member pointers have no initial values, so the order matters here: refresh() uses both name_
// and submit_ and may run only once both exist.
LicenseProfileSheet::LicenseProfileSheet(std::optional<LicenseProfileInput> prefill,
                                         std::function<void(LicenseProfileInput)> onSubmit, QWidget* parent)
    : QWidget(parent), onSubmit_(std::move(onSubmit)) {
    setObjectName(QStringLiteral("license.sheet"));
    // Mirrors the horizontal layouts: the first item added, such as the header tile, ends up on
    // the right.
    setLayoutDirection(Qt::RightToLeft);
    // A repaint is enough for the sheet's own background, since paintEvent() reads the theme
    // afresh each time.
    onThemeChanged(this, [this] { update(); });
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    auto* col = cardColumn(this, QMargins(kSide, kTop, kSide, kBottom), 0);
    // An empty widget that only reserves the space; paintEvent() draws the visible bar at the same
    // place.
    auto* grabber = new QWidget;
    grabber->setFixedSize(kGrabberW, kGrabberH);
    grabber->setObjectName(QStringLiteral("license.grabber"));
    col->addWidget(grabber, 0, Qt::AlignHCenter);
    col->addSpacing(kAfterGrabber);
    // The header.
    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderGap);
    header->addWidget(new HeaderTile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(QStringLiteral("بيانات الشهادة"), tt.titleMedium.withWeight(QFont::ExtraBold), TextTone::onSurface));
    titles->addWidget(textLabel(QStringLiteral("نحتاج بعض المعلومات لإصدار شهادتك."), tt.bodySmall, TextTone::onSurfaceVariant));
    header->addLayout(titles, 1);
    col->addLayout(header);
    col->addSpacing(kLicenseProfileAfterHeader);
    // The name.
    col->addWidget(textLabel(QStringLiteral("الاسم على الشهادة"), tt.labelLarge.withWeight(QFont::Bold), TextTone::onSurface));
    col->addSpacing(kLabelGap);
    FormField::Options o;
    o.hint = QStringLiteral("اكتب اسمك كما تريده أن يظهر");
    o.icon = QStringLiteral("user-round");
    o.look = FormField::Look::filled;
    name_ = new FormField(o);
    name_->setObjectName(QStringLiteral("license.name"));
    // Names from anywhere are plain text: nothing in them is read as markup.
    name_->edit()->setMaxLength(120);
    // Filled in before textChanged is connected; otherwise this would run refresh() while submit_
    // is still unset.
    if (prefill) name_->edit()->setText(prefill->name);
    connect(name_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    // This route works while the button is disabled, so submitting from the field with an empty
    // name is what brings up the error.
    connect(name_, &FormField::submitted, this, [this] { submit(); });
    col->addWidget(name_);
    col->addSpacing(kHelpGap);
    col->addWidget(textLabel(QStringLiteral("سيظهر هذا الاسم على وجه الشهادة."), tt.bodySmall, TextTone::onSurfaceVariant));
    col->addSpacing(kLicenseProfileAfterName);
    // The consents.
    share_ = new platform::ToggleSwitch;
    share_->setObjectName(QStringLiteral("license.shareName"));
    contact_ = new platform::ToggleSwitch;
    contact_->setObjectName(QStringLiteral("license.allowContact"));
    for (platform::ToggleSwitch* s : {share_, contact_}) {
        // Comes before the setChecked() calls below, because Qt buttons ignore setChecked() until
        // they are checkable.
        s->setCheckable(true);
        platform::ToggleSwitch::Colors c;
        c.activeTrack = orange();
        s->setColors(c);
    }
    // Without a prefill both consents start switched off, so agreeing takes an action by the user.
    share_->setChecked(prefill && prefill->shareName);
    contact_->setChecked(prefill && prefill->allowContact);
    // The visible title is a separate label, so the switch needs its own name for screen readers.
    share_->setAccessibleName(QStringLiteral("مشاركة اسمي في الإنجازات"));
    contact_->setAccessibleName(QStringLiteral("السماح بالتواصل معي"));
    auto* box = new ConsentBox;
    // The spacing of 1 leaves room between the rows for the divider that the box paints.
    auto* bc = cardColumn(box, QMargins(kConsentPadH, kConsentPadV, kConsentPadH, kConsentPadV), 1);
    bc->addWidget(consentRow(share_, QStringLiteral("مشاركة اسمي في الإنجازات"),
                             QStringLiteral("أوافق أن تنشر «Tavrel» اسمي عند إبراز بعض الإنجازات إذا وقع الاختيار عليّ عشوائياً.")));
    bc->addWidget(consentRow(contact_, QStringLiteral("السماح بالتواصل معي"),
                             QStringLiteral("أوافق أن تتواصل معي «Tavrel» إذا وقع الاختيار عليّ عشوائياً.")));
    col->addWidget(box);
    col->addSpacing(kAfterConsents);
    submit_ = new CompetitionButton(QStringLiteral("badge"), QStringLiteral("إصدار الشهادة"), true);
    submit_->setObjectName(QStringLiteral("license.submit"));
    submit_->setMinimumHeightHint(kSubmitHeight);
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    col->addWidget(submit_);
    // Sets the initial state: the button is enabled only if the prefill brought a usable name, and
    // no error shows because submitted_ is still false.
    refresh();
}

// The same switch is given to the row, which toggles it on a click, and to the row's layout, which
// places it after the texts. The vertical padding is 4 + 6 = 10 pixels above and below.
QWidget* LicenseProfileSheet::consentRow(platform::ToggleSwitch* toggle, const QString& title, const QString& explanation) {
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    auto* row = new ConsentRow(toggle);
    auto* l = cardRow(row, QMargins(kRowPadH, kRowPadV + 6, kRowPadH, kRowPadV + 6), 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* t = textLabel(title, tt.bodyMedium.withWeight(QFont::Bold), TextTone::onSurface);
    t->setTextFormat(Qt::PlainText);
    texts->addWidget(t);
    texts->addWidget(textLabel(explanation, tt.bodySmall.withHeight(1.5), TextTone::onSurfaceVariant));
    l->addLayout(texts, 1);
    l->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Used for both the validity check and the submitted value, so the two cannot differ. Only the
// ends are stripped; "  A B " gives "A B".
QString LicenseProfileSheet::trimmedName() const { return name_->text().trimmed(); }

void LicenseProfileSheet::refresh() {
    submit_->setEnabled(isValid());
    // The error waits for the first submit attempt, then follows the text: it clears once a name
    // is typed and returns if the field is emptied. A name of spaces alone counts as empty.
    name_->setError(submitted_ && !isValid() ? std::optional<QString>(QStringLiteral("يرجى إدخال الاسم")) : std::nullopt);
}

void LicenseProfileSheet::submit() {
    // Set before refresh(), which shows the error only when this flag is true. It is never reset,
    // so later edits keep being checked visibly.
    submitted_ = true;
    refresh();
    if (!isValid()) return;
    // The callback may be empty, and calling an empty std::function would throw. The sheet does
    // not close itself here.
    if (onSubmit_) onSubmit_(LicenseProfileInput{trimmedName(), share_->isChecked(), contact_->isChecked()});
}

void LicenseProfileSheet::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Traces the outline clockwise from the bottom left, rounding only the top corners. Qt
    // measures angles counter-clockwise, so the -90 sweeps turn clockwise: 180 to 90 on the left,
    // 90 to 0 on the right. Each arc's box is twice the radius, 48 pixels; on a sheet 400 wide the
    // top edge runs from x = 24 to 376.
    QPainterPath shape;
    const QRectF r = QRectF(rect());
    shape.moveTo(r.left(), r.bottom());
    shape.lineTo(r.left(), r.top() + kTopRadius);
    shape.arcTo(QRectF(r.left(), r.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
    shape.lineTo(r.right() - kTopRadius, r.top());
    shape.arcTo(QRectF(r.right() - 2 * kTopRadius, r.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
    shape.lineTo(r.right(), r.bottom());
    shape.closeSubpath();
    p.fillPath(shape, t.colorScheme.surface);
    QColor grab = t.colorScheme.outlineVariant;
    grab.setAlphaF(grab.alphaF() * kGrabberAlpha);
    p.setPen(Qt::NoPen);
    p.setBrush(grab);
    // Must match the space reserved in the constructor: same size, same kTop, centred. At a width
    // of 400 the bar starts at x = 182.
    p.drawRoundedRect(QRectF((width() - kGrabberW) / 2.0, kTop, kGrabberW, kGrabberH), 2, 2);
}

}  // namespace app
