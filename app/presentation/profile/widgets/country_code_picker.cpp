/*
 * Lets the user choose a phone country code and shows the current one. The controller's
 * countryCode is the shared state: the button paints it and repaints when it changes, and a tap on
 * a list row writes it. The list rebuilds its rows from the controller's filter at each new search
 * text, then reports a pick through a callback. The coroutine at the end puts the list in a sheet
 * or dialog, and that callback closes it. Flag drawing is a static function, so the button can use
 * it without a child widget.
 */
#include "app/presentation/profile/widgets/country_code_picker.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The flag.
constexpr int kFlagWidth = 28;
constexpr int kFlagHeight = 20;
constexpr double kFlagBadgeRadius = 4;
constexpr int kFlagLetterSize = 10;
// The code button.
constexpr int kButtonHeight = 56;
constexpr int kButtonPadding = 12;
constexpr int kButtonGap = 6;
constexpr int kChevronSize = 16;
constexpr double kButtonRadius = 14;
constexpr double kButtonTint = 0.06;
// The picker.
constexpr double kSheetHeightFactor = 0.9;
constexpr double kDialogMaxWidth = 480;
// Room for seven rows: 7 * 48 plus six gaps of 2 is 348.
constexpr int kListMinHeight = 360;
constexpr int kRowHeight = 48;
constexpr int kRowPadding = 12;
constexpr double kRowRadius = 12;
// A row that is only hovered gets half of this, 0.05.
constexpr double kChosenTint = 0.10;
constexpr int kCheckSize = 18;

// Flag emoji are pairs of regional indicator symbols. U+1F1E6 is the first of them, and its
// presence in the font is taken to stand for the whole set.
bool _fontHasFlags(const QFont& font) { return QFontMetrics(font).inFontUcs4(0x1F1E6); }

// One country in the picker's list: flag, name, code and, when chosen, a check mark. Whether it is
// chosen is fixed at construction, so a different choice shows only after the list is rebuilt.
class CountryRow : public QWidget {
public:
    CountryRow(const CountryCode& c, bool chosen, std::function<void()> onTap) : chosen_(chosen), onTap_(std::move(onTap)) {
        // checkedCodes() finds the rows by this name and reads the code from the property below.
        // The class has no Q_OBJECT, so findChildren could not pick it out by type.
        setObjectName("countryRow");
        setProperty("code", c.code);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        const ThemeData& t = AppTheme::of(nullptr);
        auto* row = cardRow(this, {kRowPadding, 0, kRowPadding, 0}, kRowPadding);
        row->addWidget(new FlagView(c));
        row->addWidget(textLabel(c.name, t.textTheme.bodyLarge.withWeight(chosen ? 700 : 400), TextTone::onSurface, {}, false), 1);
        // A left-to-right mark keeps the "+" before the digits in a right-to-left row.
        QLabel* code = textLabel(QChar(0x200E) + c.code, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, {}, false);
        code->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(code);
        if (chosen)
            row->addWidget(new AppIcon(QStringLiteral("check"), kCheckSize, [](const ThemeData& t) { return t.colorScheme.primary; }));
        onThemeChanged(this);
    }
    bool chosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // A row neither chosen nor hovered paints no background, and the sheet's own shows
        // through.
        if (!chosen_ && !underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppTheme::of(this).colorScheme.primary, chosen_ ? kChosenTint : kChosenTint / 2));
        p.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
    }
    // Hover is read from underMouse() while painting, so entering and leaving only have to ask for
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must land inside the row, so pressing and then dragging off it cancels the
        // tap. The callback can close the sheet, so it comes last.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    bool chosen_;
    std::function<void()> onTap_;
};

}  // namespace

FlagView::FlagView(std::optional<CountryCode> country, QWidget* parent) : QWidget(parent), country_(std::move(country)) {
    setFixedSize(kFlagWidth, kFlagHeight);
    setObjectName("flagView");
    onThemeChanged(this);
}

// The widget's size is fixed whatever the country, so a repaint is enough and the layout is left
// alone.
void FlagView::setCountry(std::optional<CountryCode> country) {
    country_ = std::move(country);
    update();
}

QSize FlagView::sizeHint() const { return {kFlagWidth, kFlagHeight}; }

void FlagView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFlag(p, QRectF(rect()), country_, font());
}

// Picks one of three drawings: a flag icon without a country, the emoji if the given font has
// flags, else the letters on a tinted badge. The painter's state is saved and restored because
// CountryCodeButton goes on painting with the same painter afterwards.
void FlagView::paintFlag(QPainter& p, const QRectF& r, const std::optional<CountryCode>& country, const QFont& font) {
    const ThemeData& t = AppTheme::of(nullptr);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!country) {
        // The white flag.
        const double s = std::min(r.width(), r.height());
        // The icon is a square on the box's shorter side, centred: in a 28 by 20 box it is 20 by
        // 20 and starts 4 from the left.
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("flag")), t.colorScheme.onSurfaceVariant,
                                 QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s));
    } else if (_fontHasFlags(font)) {
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, country->flag());
    } else {
        // Without a font that draws flags, the country's letters stand in for it.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.colorScheme.primary, 0.12));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kFlagBadgeRadius, kFlagBadgeRadius);
        QFont letters(QStringLiteral("Montserrat"));
        letters.setPixelSize(kFlagLetterSize);
        letters.setWeight(QFont::Bold);
        p.setFont(letters);
        p.setPen(t.colorScheme.primary);
        p.drawText(r, Qt::AlignCenter, country->iso);
    }
    p.restore();
}

// Keeps only a pointer to the controller and no copy of the code, so painting, size and semantics
// all read the same value through shownCode(). The controller has to outlive the button.
CountryCodeButton::CountryCodeButton(ProfileController* controller, QWidget* parent)
    : QAbstractButton(parent), controller_(controller) {
    setObjectName("countryCodeButton");
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kButtonHeight);
    // Its code and flag are painted: read as the country code button whose value is the code
    // and the country it stands for.
    platform::Semantics semantics = platform::Semantics::button([this] { click(); },
                                                                [] { return QStringLiteral("رمز الدولة"); });
    // A code that matches no country is read out alone, without a name after it.
    semantics.value = [this] {
        const QString code = shownCode();
        const auto country = ProfileController::countryOf(code);
        return country ? code + QStringLiteral(" ") + country->name : code;
    };
    platform::declareSemantics(this, std::move(semantics));
    // A new code can be wider or narrower than the old one, so the size hint is renewed as well as
    // the picture.
    platform::ever(controller_->countryCode, this, [this] {
        updateGeometry();
        update();
        platform::announceValueChange(this);
    });
    onThemeChanged(this);
}

QString CountryCodeButton::shownCode() const { return controller_->countryCode.peek(); }

bool CountryCodeButton::showsWhiteFlag() const { return !ProfileController::countryOf(shownCode()).has_value(); }

// Adds up what paintEvent lays out: 12 + text + 6 + 28 + 6 + 16 + 12, which is the text width plus
// 80. The font must stay the same as the one used there, or the code and the chevron no longer fit
// the width.
QSize CountryCodeButton::sizeHint() const {
    QFont f = AppTheme::of(this).textTheme.bodyLarge.withWeight(600).font();
    const int text = QFontMetrics(f).horizontalAdvance(shownCode());
    return {kButtonPadding * 2 + text + kButtonGap * 2 + kFlagWidth + kChevronSize, kButtonHeight};
}

void CountryCodeButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(t.colorScheme.primary, 1.6) : Qt::NoPen);
    p.setBrush(withAlpha(t.colorScheme.primary, underMouse() ? kButtonTint * 2 : kButtonTint));
    // Inset by half of the 1.6 focus pen, so the ring is not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8), kButtonRadius, kButtonRadius);
    // Laid out left to right whatever the screen's direction: code, flag, chevron.
    QFont f = t.textTheme.bodyLarge.withWeight(600).font();
    p.setFont(f);
    p.setPen(t.colorScheme.onSurface);
    const QString code = shownCode();
    const int textWidth = QFontMetrics(f).horizontalAdvance(code);
    // x walks from left to right. For a code 40 wide the text starts at 12, the flag at 58 and the
    // chevron at 92; the chevron ends at 108, which leaves the padding of 12 in a button 120 wide.
    int x = kButtonPadding;
    p.setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps the text on the left; without it Qt would swap left and right under a
    // right-to-left direction.
    drawPageText(p, QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute,
                 QChar(0x200E) + code, layoutDirection());
    x += textWidth + kButtonGap;
    const std::optional<CountryCode> country = ProfileController::countryOf(code);
    FlagView::paintFlag(p, QRectF(x, (height() - kFlagHeight) / 2.0, kFlagWidth, kFlagHeight), country, font());
    x += kFlagWidth + kButtonGap;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), t.colorScheme.onSurfaceVariant,
                             QRectF(x, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize));
}

// Builds the search field and an empty scrolling column, then fills the column through rebuild(),
// which needs rows_ and rowsBox_ to be set. onPicked may be empty; it runs after the code has been
// set.
CountryCodeList::CountryCodeList(ProfileController* controller, std::function<void()> onPicked, QWidget* parent)
    : QWidget(parent), controller_(controller), onPicked_(std::move(onPicked)) {
    setObjectName("countryCodeList");
    setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    FormField::Options o;
    o.hint = QStringLiteral("ابحث عن دولة...");
    o.icon = QStringLiteral("search");
    o.look = FormField::Look::filled;
    auto* search = new FormField(o);
    search->setObjectName("countrySearchField");
    connect(search->edit(), &QLineEdit::textChanged, this, [this](const QString& t) { setSearch(t); });
    col->addWidget(search);
    auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    scroll->setMinimumHeight(kListMinHeight);
    rowsBox_ = new QWidget;
    rows_ = cardColumn(rowsBox_, {0, 0, 0, 0}, 2);
    scroll->setWidget(rowsBox_);
    col->addWidget(scroll, 1);
    rebuild();
    // The list is not in its sheet yet while it is being constructed, so the focus request waits
    // for the event loop. The QPointer covers a field that is gone by then.
    QMetaObject::invokeMethod(search->edit(), [e = QPointer<QLineEdit>(search->edit())] {
        if (e) e->setFocus();
    }, Qt::QueuedConnection);
}

void CountryCodeList::setSearch(const QString& text) {
    if (search_ == text) return;
    search_ = text;
    rebuild();
}

// Replaces the rows with those that match search_. The chosen code is read once here, and the list
// does not listen for later changes to it. Rows are compared by code alone, so countries that
// share a code are all marked.
void CountryCodeList::rebuild() {
    // Deleting a layout item does not delete its widget, so both go. The trailing stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shown_ = ProfileController::filterCountries(search_);
    const QString chosen = controller_->countryCode.peek();
    for (const CountryCode& c : shown_) {
        QPointer<CountryCodeList> self(this);
        // The row keeps its own copy of the code, so the tap does not depend on shown_. The code
        // is set before onPicked_, which may close the sheet that holds this list.
        rows_->addWidget(new CountryRow(c, c.code == chosen, [self, code = c.code] {
            if (!self) return;
            self->controller_->setCountryCode(code);
            if (self->onPicked_) self->onPicked_();
        }));
    }
    // Keeps a short result at the top instead of spreading its rows over the height.
    rows_->addStretch(1);
}

QStringList CountryCodeList::shownCodes() const {
    QStringList out;
    for (const CountryCode& c : shown_) out << c.code;
    return out;
}

// Asks the row widgets rather than comparing codes again, so the answer is what is drawn. The cast
// relies on only CountryRow using this object name inside rowsBox_.
QStringList CountryCodeList::checkedCodes() const {
    QStringList out;
    for (QWidget* w : rowsBox_->findChildren<QWidget*>("countryRow"))
        if (static_cast<CountryRow*>(w)->chosen()) out << w->property("code").toString();
    return out;
}

// Opens the picker and finishes when the awaited sheet task does. The context serves only to
// choose between dialog and bottom sheet and is not touched after that, but the controller must
// live as long as the sheet, whose rows write to it.
QCoro::Task<> showCountryCodePicker(ProfileController* controller, const QWidget* context) {
    const bool wide = WindowClasses::isWide(WindowClasses::ofWindow(context));
    AppSheetOptions options;
    options.presentation = wide ? AppSheetPresentation::dialog : AppSheetPresentation::bottom;
    options.dialogMaxWidth = kDialogMaxWidth;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    // The list needs a callback that closes the scaffold, yet the scaffold is built around the
    // list and does not exist at that point. The shared holder bridges this: it starts null, is
    // filled once the scaffold is made, and turns null again if the scaffold is destroyed.
    auto builder = [controller]() -> QWidget* {
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* list = new CountryCodeList(controller, [holder] {
            if (*holder) closeAppSheet(*holder);
        });
        AppSheetScaffold::Options o;
        o.title = QStringLiteral("اختر رمز الدولة");
        o.maxHeightFactor = kSheetHeightFactor;
        auto* scaffold = new AppSheetScaffold(list, o);
        scaffold->setObjectName("countryCodePicker");
        *holder = scaffold;
        return scaffold;
    };
    auto shown = showAppSheet(builder, options);
    co_await std::move(shown);
}

}  // namespace app
