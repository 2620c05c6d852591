/*
 * Builds short, distinct parameter names. shortNames cuts each title to eight ASCII characters and
 * groups titles by the host key of that cut. A cut alone in its group is kept as it is. Each
 * larger group is rebuilt by abbreviate from whole words. Each abbreviation, in title order, then
 * gets a number if its key is already taken by a kept cut or an earlier name.
 */
#include "vst2_bridge/short_names.h"

#include "vst2_bridge/ascii_text.h"
#include "vst2_bridge/vst2_abi.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace Tarnwick
{
namespace Vst2
{

namespace
{

constexpr size_t kLength = kMaxParamStrLen;
constexpr size_t kLeastHead = 3; // characters of the group's shared words

using Words = std::vector<std::string>;

// Splits at single spaces: runs of spaces give no empty words, so "a  b" yields {"a","b"}.
Words wordsOf(const std::string& text)
{
    Words words;
    size_t start = 0;
    while (start < text.size())
    {
        // The npos of the last word is clamped, so that word ends at the text's end.
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Concatenates words [first, last) with no separator, which is how spaces get dropped.
std::string joined(const Words& words, size_t first, size_t last)
{
    std::string text;
    for (size_t w = first; w < last; ++w)
        text += words[w];
    return text;
}

// How many leading words all the lists have in common.
size_t sharedWordCount(const std::vector<Words>& lists)
{
    // Stops at the first index where any list runs out or differs from the front list. An empty
    // list stops it at 0.
    size_t shared = 0;
    for (;; ++shared)
        for (const Words& words : lists)
            if (shared >= words.size() || words[shared] != lists.front()[shared])
                return shared;
}

// The abbreviations of one group of titles, by the rule stated in the header.
void abbreviate(const std::vector<std::string>& titles, const std::vector<size_t>& group,
                std::vector<std::string>& names)
{
    std::vector<Words> lists;
    for (size_t i : group)
        lists.push_back(wordsOf(titles[i]));
    const size_t shared = sharedWordCount(lists);
    size_t longestTail = 0;
    for (const Words& words : lists)
        longestTail = std::max(longestTail, joined(words, shared, words.size()).size());
    // "Filter Cutoff A" and "Filter Cutoff B" share two words. Their longest tail is 1, so the
    // head length is max(3, 7) = 7: "FilterC". That yields "FilterCA" and "FilterCB".
    const size_t headLength = std::max(kLeastHead, kLength - std::min(longestTail, kLength));
    const std::string head = joined(lists.front(), 0, shared).substr(0, headLength);
    for (size_t g = 0; g < group.size(); ++g)
        names[group[g]] = (head + joined(lists[g], shared, lists[g].size())).substr(0, kLength);
}

std::string numbered(const std::string& name, int number)
{
    const std::string digits = std::to_string(number);
    // Makes room for the digits, so "FilterCA" with 2 becomes "FilterC2".
    return name.substr(0, kLength - std::min(digits.size(), kLength)) + digits;
}

} // namespace

std::string hostKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    return key;
}

std::vector<std::string> shortNames(const std::vector<std::u16string>& titles)
{
    std::vector<std::string> full, names;
    std::map<std::string, std::vector<size_t>> groups; // by the key of the cut
    for (size_t i = 0; i < titles.size(); ++i)
    {
        // Holds eight characters plus the terminating zero.
        char cut[kLength + 1];
        copyAscii(cut, titles[i].c_str(), static_cast<int>(kLength));
        full.push_back(asciiOf(titles[i].c_str()));
        names.push_back(cut);
        // Grouped by host key, so cuts that differ only in case or punctuation fall together.
        groups[hostKey(cut)].push_back(i);
    }
    std::set<std::string> taken;
    std::vector<bool> abbreviated(titles.size(), false);
    for (const auto& [key, group] : groups)
    {
        // Lone cuts claim their keys before any abbreviation is numbered.
        if (group.size() == 1)
            taken.insert(key);
        else
            abbreviate(full, group, names);
        for (size_t i : group)
            abbreviated[i] = group.size() > 1;
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (!abbreviated[i])
            continue;
        const std::string name = names[i];
        // Numbering always starts again from the unnumbered name. Each name that succeeds is
        // inserted, so later ones must avoid it.
        for (int number = 2; !taken.insert(hostKey(names[i])).second; ++number)
            names[i] = numbered(name, number);
    }
    return names;
}

} // namespace Vst2
} // namespace Tarnwick
