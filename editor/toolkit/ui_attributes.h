#pragma once

#include <string>
#include <utility>
#include <vector>

// The attributes of one element of a UI description: name and value texts, in document order.
namespace VSTGUI
{

class UIAttributes
{
public:
    using Entry = std::pair<std::string, std::string>;

    bool hasAttribute(const std::string& name) const { return find(name) != nullptr; }
    // The value text, or null when the element has no such attribute.
    const std::string* getAttributeValue(const std::string& name) const { return find(name); }

    // Replaces an existing value, otherwise appends.
    void setAttribute(const std::string& name, const std::string& value)
    {
        if (auto* existing = const_cast<std::string*>(find(name)))
            *existing = value;
        else
            entries.emplace_back(name, value);
    }
    void removeAttribute(const std::string& name)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
        {
            if (it->first == name)
            {
                entries.erase(it);
                return;
            }
        }
    }

    std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }

private:
    const std::string* find(const std::string& name) const
    {
        for (const auto& entry : entries)
        {
            if (entry.first == name)
                return &entry.second;
        }
        return nullptr;
    }

    std::vector<Entry> entries;
};

} // namespace VSTGUI
