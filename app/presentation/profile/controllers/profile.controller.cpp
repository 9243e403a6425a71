/*
 * Loads the session's user into editable fields, compares them with a baseline, and validates and
 * saves them. onInit fills the fields before it attaches the listeners, so loading does not run
 * the change check. After that a change to a name, the number or the code recomputes hasChanges.
 * saveProfile goes on only with a valid form and a real change, and on success moves the baseline
 * to the values it sent.
 */
#include "app/presentation/profile/controllers/profile.controller.h"

#include "app/data/models/user.model.h"
#include "app/data/services/auth.service.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/phone/phone_numbers.h"

namespace app {

namespace {

const QString _savedText = QStringLiteral("تم حفظ التعديلات");

}  // namespace

QString CountryCode::flag() const {
    QString out;
    for (const QChar c : iso.toUpper()) {
        if (c < u'A' || c > u'Z') return QString();
        // Maps A to Z onto the consecutive regional-indicator code points: for "SA", S is 18 after
        // A and gives 0x1F1F8, and A gives 0x1F1E6. These lie beyond 16 bits, so each letter adds
        // two QChars. One character outside A to Z makes the whole result empty.
        const char32_t indicator = 0x1F1E6 + (c.unicode() - u'A');
        out += QString::fromUcs4(&indicator, 1);
    }
    return out;
}

const QList<CountryCode>& ProfileController::countries() {
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QList<CountryCode> list{
        {"+966", "السعودية", "SA"},     {"+971", "الإمارات", "AE"},   {"+968", "عُمان", "OM"},
        {"+965", "الكويت", "KW"},       {"+973", "البحرين", "BH"},    {"+974", "قطر", "QA"},
        {"+962", "الأردن", "JO"},       {"+963", "سوريا", "SY"},      {"+970", "فلسطين", "PS"},
        {"+20", "مصر", "EG"},           {"+212", "المغرب", "MA"},     {"+216", "تونس", "TN"},
        {"+213", "الجزائر", "DZ"},      {"+249", "السودان", "SD"},    {"+964", "العراق", "IQ"},
        {"+98", "إيران", "IR"},         {"+90", "تركيا", "TR"},       {"+1", "أمريكا", "US"},
        {"+44", "بريطانيا", "GB"},      {"+49", "ألمانيا", "DE"},     {"+33", "فرنسا", "FR"},
        {"+39", "إيطاليا", "IT"},       {"+34", "إسبانيا", "ES"},     {"+31", "هولندا", "NL"},
        {"+32", "بلجيكا", "BE"},        {"+41", "سويسرا", "CH"},      {"+43", "النمسا", "AT"},
        {"+46", "السويد", "SE"},        {"+47", "النرويج", "NO"},     {"+45", "الدنمارك", "DK"},
        {"+48", "بولندا", "PL"},        {"+420", "التشيك", "CZ"},     {"+7", "روسيا", "RU"},
        {"+86", "الصين", "CN"},         {"+81", "اليابان", "JP"},     {"+82", "كوريا الجنوبية", "KR"},
        {"+91", "الهند", "IN"},         {"+92", "باكستان", "PK"},     {"+880", "بنغلادش", "BD"},
        {"+61", "أستراليا", "AU"},      {"+55", "البرازيل", "BR"},    {"+52", "المكسيك", "MX"},
        {"+27", "جنوب أفريقيا", "ZA"},
    };
    return list;
}

QList<CountryCode> ProfileController::filterCountries(const QString& query) {
    if (query.isEmpty()) return countries();
    QList<CountryCode> out;
    // The query is matched as typed, untrimmed and anywhere in the text: "20" finds both +20 and
    // +420.
    for (const CountryCode& c : countries())
        if (c.name.contains(query) || c.code.contains(query)) out.append(c);
    return out;
}

// The comparison is exact and includes the plus sign. A user's stored number may carry a code
// outside the list, so callers must handle the empty result.
std::optional<CountryCode> ProfileController::countryOf(const QString& code) {
    for (const CountryCode& c : countries())
        if (c.code == code) return c;
    return std::nullopt;
}

ProfileController::ProfileController(std::shared_ptr<AuthService> authService) : authService_(std::move(authService)) {}

void ProfileController::onInit() {
    _loadUser();
    _setupListeners();
}

void ProfileController::onClose() {
    firstNameController = QString();
    lastNameController = QString();
    emailController = QString();
    phoneController = QString();
}

void ProfileController::_loadUser() {
    // Without a service or a user the fields stay as they are, with the default code.
    if (!authService_) return;
    const std::optional<User> user = authService_->user.peek();
    if (!user) return;
    QString code = QString::fromLatin1(kDefaultCountryCode);
    QString national;
    // A stored number that cannot be read opens the form with the default code and no number;
    // saving without a number then leaves the stored one as it is.
    if (user->mobile && !user->mobile->trimmed().isEmpty()) {
        if (const auto parsed = platform::phone::parseInternational(*user->mobile)) {
            const int dialling = platform::phone::diallingCodeOf(parsed->isoCode);
            // The plus sign is put back so the code can equal an entry of countries(): 971 becomes
            // "+971". The parsed country code steps in when the lookup by ISO code gives no
            // positive number.
            code = QStringLiteral("+%1").arg(dialling > 0 ? dialling : parsed->countryCode);
            national = parsed->nationalNumber;
        }
    }
    firstNameController = user->firstName.value_or(QString());
    lastNameController = user->lastName.value_or(QString());
    emailController = user->email.value_or(QString());
    phoneController = national;
    // The baselines are trimmed because _checkForChanges trims the fields; otherwise a stored name
    // with a trailing space would count as edited from the start.
    baselineFirstName_ = firstNameController.peek().trimmed();
    baselineLastName_ = lastNameController.peek().trimmed();
    baselinePhone_ = national.trimmed();
    baselineCountryCode_ = code;
    countryCode = code;
    hasChanges = false;
}

void ProfileController::_setupListeners() {
    // The e-mail is left out, as it is neither compared nor saved.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &firstNameController, &lastNameController, &phoneController, &countryCode})
        platform::ever(*rx, this, [this] { _checkForChanges(); });
}

void ProfileController::_checkForChanges() {
    // Everything is compared anew each time, so typing a change and undoing it turns the flag off
    // again. Extra spaces around a text do not count, but another code does, even with no number
    // entered.
    hasChanges = firstNameController.peek().trimmed() != baselineFirstName_ ||
                 lastNameController.peek().trimmed() != baselineLastName_ ||
                 phoneController.peek().trimmed() != baselinePhone_ || countryCode.peek() != baselineCountryCode_;
}

std::optional<QString> ProfileController::validateFirstName(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("الرجاء إدخال الاسم الأول");
    return std::nullopt;
}

std::optional<QString> ProfileController::validateLastName(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("الرجاء إدخال اسم العائلة");
    return std::nullopt;
}

std::optional<QString> ProfileController::validatePhoneNumber(const std::optional<QString>& text) const {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    // The number is judged together with the chosen code, so the same digits may pass for one
    // country and fail for another. Text that cannot be parsed and a number that is invalid for
    // its country get different messages.
    const auto parsed = platform::phone::parseInternational(countryCode.peek() + *text);
    if (!parsed) return QStringLiteral("تنسيق الرقم غير صحيح");
    if (!parsed->valid) return QStringLiteral("رقم الهاتف غير صحيح لهذا البلد");
    return std::nullopt;
}

bool ProfileController::validateForm() {
    // All three checks run without stopping at the first failure, so every message appears at
    // once. The map is replaced as a whole, which drops the messages of fields that are now
    // correct.
    QMap<ProfileField, QString> errors;
    if (auto e = validateFirstName(firstNameController.peek())) errors.insert(ProfileField::firstName, *e);
    if (auto e = validateLastName(lastNameController.peek())) errors.insert(ProfileField::lastName, *e);
    if (auto e = validatePhoneNumber(phoneController.peek())) errors.insert(ProfileField::phone, *e);
    fieldErrors = errors;
    return errors.isEmpty();
}

QCoro::Task<> ProfileController::saveProfile() {
    // Members are still used after the co_await, so this handle is held until the coroutine ends.
    auto alive = keepAlive();
    if (!validateForm()) co_return;
    // Tested after the validation, so an invalid form shows its messages even if nothing was
    // edited.
    if (!hasChanges.peek()) co_return;
    isSaving = true;
    // The values are copied before the co_await because the user may go on typing while the call
    // runs.
    const QString first = firstNameController.peek().trimmed();
    const QString last = lastNameController.peek().trimmed();
    const QString phone = phoneController.peek().trimmed();
    const QString code = countryCode.peek();
    // Stays without a value when the number was empty before and still is; the service then gets
    // no number to change.
    std::optional<QString> mobile;
    if (!phone.isEmpty()) {
        const auto parsed = platform::phone::parseInternational(code + phone);
        mobile = parsed ? parsed->international() : code + phone;
    } else if (!baselinePhone_.isEmpty()) {
        // A number that was set and is now cleared: an empty text tells the service to forget it
        // (no key at all would keep it).
        mobile = QString();
    }
    auto call = authService_->updateProfile(first, last, mobile);
    const Result<User> result = co_await std::move(call);
    // Cleared before the result is examined, so success and failure both end the saving state.
    isSaving = false;
    // A failure leaves the baseline alone, so hasChanges still holds and the user can try again.
    if (!result) {
        GetSnackbars::shortSnackbar(accountFailureText(result.error()));
        co_return;
    }
    // The baseline takes the values that were sent, not the current fields. The check below then
    // sets hasChanges again if something was edited during the save.
    baselineFirstName_ = first;
    baselineLastName_ = last;
    baselinePhone_ = phone;
    baselineCountryCode_ = code;
    _checkForChanges();
    GetSnackbars::shortSnackbar(_savedText);
}

}  // namespace app
