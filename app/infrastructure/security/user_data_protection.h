#pragma once
// The system's data protection for the current user's secrets (Windows), in plain C++ so that a
// small Windows program can run it for real.
#if defined(_WIN32)

#include <optional>
#include <string>

namespace app::win {

// Sealed bytes that only this user on this machine can open; nullopt when the system refuses.
std::optional<std::string> protectForCurrentUser(const std::string& plain);
std::optional<std::string> unprotectForCurrentUser(const std::string& sealed);

}  // namespace app::win

#endif  // _WIN32
