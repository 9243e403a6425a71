/*
 * Seals and opens byte strings with Windows data protection under the current user's credentials.
 * Both public functions go through one helper, which turns a refusal by the system into an empty
 * optional.
 */
#if defined(_WIN32)

#include "app/infrastructure/security/user_data_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace app::win {

namespace {

std::optional<std::string> run(const std::string& input, bool seal) {
    std::string copy = input;
    // The blob takes a writable pointer, hence the copy of the const input.
    DATA_BLOB in{DWORD(copy.size()), reinterpret_cast<BYTE*>(copy.data())};
    DATA_BLOB out{};
    const BOOL ok = seal ? ::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                         : ::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!seal) ::SecureZeroMemory(copy.data(), copy.size());
    if (!ok) return std::nullopt;
    // The system allocates the output, so it is copied by length before being freed.
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // An opened secret does not stay in memory the system hands back.
    if (!seal) ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return result;
}

}  // namespace

std::optional<std::string> protectForCurrentUser(const std::string& plain) { return run(plain, true); }

std::optional<std::string> unprotectForCurrentUser(const std::string& sealed) { return run(sealed, false); }

}  // namespace app::win

#endif  // _WIN32
