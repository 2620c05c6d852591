// Text helpers of the offline host.
#pragma once

#include <pluginterfaces/base/ftypes.h>

#include <string>

namespace offline_host
{

// UTF-16 (NUL-terminated, at most maxChars) to UTF-8.
std::string toUtf8(const Steinberg::char16* text, int maxChars = 1 << 20);
// A quoted text with '"' and '\' escaped and control characters as \xNN, for stable output.
std::string quoted(const std::string& utf8);

} // namespace offline_host
