/*
 * Lays out the profile form: a header with initials, name and email, two section cards with the
 * fields, and the save button, all in one scrolling column of limited width. The text fields are
 * bound to the controller's values, and the controller decides what counts as changed, invalid or
 * saving. Two observers carry that back to the widgets, one for messages under the fields and one
 * for the save button. The header reads its values once, while the form is built. On resize, the
 * two name fields switch between stacked and side by side.
 */
#include "app/presentation/profile/widgets/profile_form.widget.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_tile.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/profile/controllers/profile.controller.h"
#include "app/presentation/profile/widgets/country_code_picker.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The form.
constexpr int kMaxWidth = 560;
constexpr int kPagePadding = 16;
constexpr int kSectionGap = 16;
constexpr int kFieldGap = 12;
// The section card.
constexpr double kCardRadius = 20;
constexpr int kCardPadding = 16;
constexpr double kCardTint = 0.035;
constexpr int kHeadingTile = 32;
constexpr double kHeadingTileRadius = 10;
constexpr double kHeadingTileTint = 0.12;
constexpr int kHeadingIconSize = 18;
constexpr int kHeadingGap = 10;
// The phone input.
constexpr int kPhoneLabelGap = 8;
// The save button.
constexpr int kSaveHeight = 52;
constexpr int kShadowBlur = 18;
constexpr double kShadowOpacity = 0.35;
// The header.
constexpr int kHeaderPadding = 24;
constexpr double kHeaderRadius = 24;
constexpr double kHeaderTint = 0.10;
constexpr int kDisc = 100;
constexpr int kHeaderGap = 12;
constexpr int kHeaderSmallGap = 4;

// A tinted rounded box with a heading row (icon on a primary-tinted square, then the title).
class SectionCard : public QWidget {
public:
    SectionCard(const QString& title, const QString& icon) {
        const ThemeData& t = AppTheme::of(nullptr);
        column = cardColumn(this, {kCardPadding, kCardPadding, kCardPadding, kCardPadding}, kFieldGap);
        RoleSurface* tile = iconTile(
            icon, kHeadingTile, kHeadingIconSize,
            {.radius = kHeadingTileRadius,
             .fill = [](const ThemeData& t) { return withAlpha(t.colorScheme.primary, kHeadingTileTint); }},
            [](const ThemeData& t) { return t.colorScheme.primary; });
        // The heading is the column's first item, so whatever the form appends later lands below
        // it.
        column->addLayout(titledRow(tile, textLabel(title, t.textTheme.titleMedium.withWeight(700), TextTone::onSurface),
                                    kHeadingGap));
        onThemeChanged(this);
    }
    // Public so that the form can append its fields.
    QVBoxLayout* column;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(s.outline, 0.25), 1));
        p.setBrush(withAlpha(s.primary, kCardTint));
        // A pen 1 wide is centred on its path, so an inset of 0.5 keeps the whole outline inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
};

// Makes a filled field without a parent; the layout it is added to gives it one. The three flags
// are positional, so the email field's "true, true" means read-only and email.
FormField* _textField(const QString& hint, const QString& icon, const char* name, bool readOnly = false, bool email = false,
                      bool phone = false) {
    FormField::Options o;
    o.hint = hint;
    o.icon = icon;
    o.look = FormField::Look::filled;
    o.readOnly = readOnly;
    o.email = email;
    o.phone = phone;
    auto* f = new FormField(o);
    f->setObjectName(name);
    return f;
}

// Submitting one field moves the focus to another. The target is the connection's context, so the
// link ends with it. With the Tab reason a QLineEdit selects its text on focus, just as when the
// user tabs into it.
void _next(FormField* from, QWidget* to) {
    QObject::connect(from, &FormField::submitted, to, [to] { to->setFocus(Qt::TabFocusReason); });
}

}  // namespace

// Takes the first character of each name that is not empty: "sara" and "ali" give "SA", an empty
// first name with "ali" gives "A", and two empty names give "?".
QString ProfileHeaderWidget::initialsOf(const QString& first, const QString& last) {
    QString out;
    if (!first.isEmpty()) out += first.left(1);
    if (!last.isEmpty()) out += last.left(1);
    return out.isEmpty() ? QStringLiteral("?") : out.toUpper();
}

// Trimming removes the joining space when one name is empty, so "" and "ali" give "ali". Two blank
// names give the general word for a user instead of an empty label.
QString ProfileHeaderWidget::fullNameOf(const QString& first, const QString& last) {
    const QString joined = (first + QLatin1Char(' ') + last).trimmed();
    return joined.isEmpty() ? QStringLiteral("المستخدم") : joined;
}

// Fills its labels from the controller's values of the moment, so these must be loaded before the
// form is built if the header is to show them.
ProfileHeaderWidget::ProfileHeaderWidget(ProfileController* c, QWidget* parent) : QWidget(parent) {
    setObjectName("profileHeader");
    // Read once, when built: typing in the fields does not change the header.
    const QString first = c->firstNameController.peek();
    const QString last = c->lastNameController.peek();
    initials_ = initialsOf(first, last);
    fullName_ = fullNameOf(first, last);
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding}, 0);
    // The round initials badge. It is local to this constructor because nothing else uses it, and
    // it paints its text itself over the gradient.
    class Disc : public QWidget {
    public:
        explicit Disc(QString text) : text_(std::move(text)) {
            setObjectName("initialsDisc");
            setFixedSize(kDisc, kDisc);
            onThemeChanged(this);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const ThemeData& t = AppTheme::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, width(), height());
            g.setColorAt(0, t.colorScheme.primary);
            // The gradient runs from corner to corner and ends 55 percent of the way from primary
            // to secondary, so the disc stays close to the primary colour.
            g.setColorAt(1, lerpColor(t.colorScheme.primary, t.colorScheme.secondary, 0.55));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QRectF(rect()));
            p.setFont(t.textTheme.headlineLarge.withWeight(700).font());
            p.setPen(t.colorScheme.onPrimary);
            drawPageText(p, rect(), Qt::AlignCenter, text_, layoutDirection());
        }

    private:
        QString text_;
    };
    col->addWidget(new Disc(initials_), 0, Qt::AlignHCenter);
    col->addSpacing(kHeaderGap);
    QLabel* name = textLabel(fullName_, t.textTheme.titleLarge.withWeight(700), TextTone::onSurface, Qt::AlignCenter);
    name->setObjectName("profileFullName");
    col->addWidget(name);
    col->addSpacing(kHeaderSmallGap);
    QLabel* email = textLabel(c->emailController.peek(), t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    email->setObjectName("profileEmail");
    col->addWidget(email);
    onThemeChanged(this);
}

void ProfileHeaderWidget::paintEvent(QPaintEvent*) {
    const ColorScheme& s = AppTheme::of(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, withAlpha(s.primary, kHeaderTint));
    g.setColorAt(1, withAlpha(s.secondary, kHeaderTint));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()), kHeaderRadius, kHeaderRadius);
}

// Compares the classes as numbers, which relies on WindowClass being declared from narrow to wide.
// The form passes its own width and not the window's, so a narrow pane in a wide window still
// stacks the names.
bool ProfileForm::namesSideBySide(double width) {
    return int(WindowClasses::fromConstraints(width)) >= int(WindowClass::medium);
}

// Builds the whole tree once. Later changes come in through the field bindings, the two observers
// and resizeEvent, so there is no refresh method to call.
ProfileForm::ProfileForm(ProfileController* c, QWidget* parent) : QWidget(parent), controller_(c) {
    setObjectName("profileForm");
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* col = cardColumn(column, {0, 0, 0, 0}, kSectionGap);
    header_ = new ProfileHeaderWidget(c);
    col->addWidget(header_);

    // Personal information.
    auto* personal = new SectionCard(QStringLiteral("المعلومات الشخصية"), QStringLiteral("user"));
    firstName_ = _textField(QStringLiteral("الاسم الأول"), QStringLiteral("user"), "profileFirstName");
    firstName_->bind(c->firstNameController);
    lastName_ = _textField(QStringLiteral("اسم العائلة"), QStringLiteral("user"), "profileLastName");
    lastName_->bind(c->lastNameController);
    // Starts stacked; resizeEvent sets the direction that fits the real width.
    names_ = new QBoxLayout(QBoxLayout::TopToBottom);
    names_->setContentsMargins(0, 0, 0, 0);
    names_->setSpacing(kFieldGap);
    // Equal stretch gives both names half of the row when side by side. Top alignment keeps one
    // field in place when the other grows by an error message.
    names_->addWidget(firstName_, 1, Qt::AlignTop);
    names_->addWidget(lastName_, 1, Qt::AlignTop);
    personal->column->addLayout(names_);
    email_ = _textField(QStringLiteral("البريد الإلكتروني"), QStringLiteral("mail"), "profileEmailField", true, true);
    email_->bind(c->emailController);
    personal->column->addWidget(email_);
    col->addWidget(personal);

    // Contact.
    auto* contact = new SectionCard(QStringLiteral("معلومات الاتصال"), QStringLiteral("phone"));
    const ThemeData& t = AppTheme::of(nullptr);
    auto* phoneLabel = textLabel(QStringLiteral("رقم الهاتف"), t.textTheme.labelLarge.withWeight(600), TextTone::onSurfaceVariant);
    contact->column->addWidget(phoneLabel);
    // The column already puts 12 between its items, so 8 - 12 = -4 is added to bring the label
    // within 8 of the phone row.
    contact->column->addSpacing(kPhoneLabelGap - kFieldGap);
    auto* phoneRow = cardRow(nullptr, {0, 0, 0, 0}, kFieldGap);
    phone_ = _textField(QStringLiteral("934567890"), QStringLiteral("phone"), "profilePhone", false, false, true);
    // Its hint is a sample number: the field is named by the label above it.
    phone_->edit()->setAccessibleName(QStringLiteral("رقم الهاتف"));
    phone_->bind(c->phoneController);
    country_ = new CountryCodeButton(c);
    // Nothing waits for the returned task: QCoro starts it at once, and it keeps running after the
    // task object is dropped.
    connect(country_, &QAbstractButton::clicked, this, [this] { showCountryCodePicker(controller_, this); });
    // The form runs right to left, so the field added first stands on the right and the code
    // button on its left. Read from the left, the pair gives the code and then the number.
    phoneRow->addWidget(phone_, 1, Qt::AlignTop);
    phoneRow->addWidget(country_, 0, Qt::AlignTop);
    contact->column->addLayout(phoneRow);
    col->addWidget(contact);
    // Submitting leads from first name to last name to phone, where the chain ends. The read-only
    // email field is passed over.
    _next(firstName_, lastName_->edit());
    _next(lastName_, phone_->edit());

    // The messages of the last save's validation, under their fields.
    platform::observe(this, [this, c] {
        const QMap<ProfileField, QString> errors = c->fieldErrors();
        auto of = [&](ProfileField f) {
            auto it = errors.constFind(f);
            // A field without an entry gets no value, which clears the message of an earlier save.
            // Email has no message here, since it cannot be edited.
            return it == errors.cend() ? std::optional<QString>() : std::optional<QString>(*it);
        };
        firstName_->setError(of(ProfileField::firstName));
        lastName_->setError(of(ProfileField::lastName));
        phone_->setError(of(ProfileField::phone));
    });

    // Save: only with changes and while no save runs.
    save_ = new BusyButton(QStringLiteral("حفظ"));
    save_->setObjectName("profileSaveButton");
    save_->setFixedHeight(kSaveHeight);
    // The button takes ownership of the effect through setGraphicsEffect, so the observer below,
    // which is tied to the same button, can keep a bare pointer to it.
    auto* shadow = new QGraphicsDropShadowEffect(save_);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 6);
    save_->setGraphicsEffect(shadow);
    connect(save_, &QPushButton::clicked, this, [c] { c->saveProfile(); });
    platform::observe(save_, [this, c, shadow] {
        // Both values are read before they are combined. Joined in one short-circuiting condition,
        // one read could be skipped, and the observer would not follow that value.
        const bool saving = c->isSaving();
        const bool changed = c->hasChanges();
        // With changes and no save running, the button is enabled and casts its shadow. Once the
        // save starts it is disabled, shows as busy and loses the shadow, so a second click cannot
        // start another save.
        save_->setEnabled(changed && !saving);
        save_->setBusy(saving);
        shadow->setEnabled(changed && !saving);
        shadow->setColor(withAlpha(AppTheme::of(save_).colorScheme.primary, kShadowOpacity));
    });
    col->addWidget(save_);
    col->addStretch(1);

    auto* page = new QWidget;
    auto* pageCol = new QVBoxLayout(page);
    // With 16 on either side, the column reaches its cap of 560 when the page is 592 wide.
    pageCol->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    // Capped by the layout, so that messages appearing under the fields make the column grow.
    pageCol->addLayout(cappedColumn(column, kMaxWidth));
    pageCol->addStretch(1);
    // Comes last because QScrollArea expects the widget's layout to be in place when it is handed
    // over.
    scroll->setWidget(page);
}

// Reports the direction the layout really has, so before the first resize it answers false
// whatever the width.
bool ProfileForm::showsNamesSideBySide() const { return names_->direction() != QBoxLayout::TopToBottom; }

void ProfileForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The box follows the layout's direction: side by side means start to end.
    names_->setDirection(namesSideBySide(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

}  // namespace app
