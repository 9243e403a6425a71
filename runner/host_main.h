#pragma once
// The host program's start-up: hand-off to a running instance, or the main window and its loop.

#include <string>
#include <vector>

namespace host {

inline constexpr const char kWindowTitle[] = "Tavrel | Ostrel";

// The UTF-8 form of a UTF-16 string; empty for null or invalid UTF-16.
std::string WideToUtf8(const char16_t* text);

// Every argument after the program path, as UTF-8, in order.
std::vector<std::string> CollectCommandLineArguments(int argc, char** argv);

int RunHost(int argc, char** argv);

}  // namespace host
