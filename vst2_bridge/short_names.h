// The names effGetParamName gives: at most eight characters, and no two alike to a host that keeps
// a plug-in's values by name.
#pragma once

#include <string>
#include <vector>

namespace Tarnwick
{
namespace Vst2
{

// How such a host compares names: letters and digits without case, any other character as '_'.
std::string hostKey(const std::string& name);

// The names of parameters with these titles, in their order, in printable ASCII (ascii_text.h).
// A title whose eight-character cut matches no other title's keeps that cut. Titles whose cuts
// match form a group, and each becomes an abbreviation: the whole words every title of the group
// begins with, cut to leave room for the longest of the titles' remaining words (but to no fewer
// than three characters), then its own remaining words; spaces dropped, eight characters at most.
// A name that still matches a kept one or an earlier abbreviation ends in the first number from 2
// that sets it apart.
std::vector<std::string> shortNames(const std::vector<std::u16string>& titles);

} // namespace Vst2
} // namespace Tarnwick
