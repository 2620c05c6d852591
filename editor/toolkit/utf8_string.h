/*
 * Wraps a std::string of UTF-8 text, handing it out as a C string through data, get and the
 * conversion, and joining and comparing by value.
 */
#pragma once

#include <string>

#include "editor/toolkit/types.h"

// UTF-8 text held by value; a null source gives the empty string.
namespace VSTGUI
{

class UTF8String
{
public:
    UTF8String() = default;
    UTF8String(UTF8StringPtr text) : string(text ? text : "") {}
    UTF8String(std::string text) : string(std::move(text)) {}

    // The pointers from data, get and the conversion stay valid only until the text changes or the
    // object is destroyed.
    UTF8StringPtr data() const { return string.c_str(); }
    UTF8StringPtr get() const { return string.c_str(); }
    operator UTF8StringPtr() const { return string.c_str(); }
    const std::string& getString() const { return string; }
    size_t length() const { return string.size(); }
    bool empty() const { return string.empty(); }

    UTF8String& operator+=(const UTF8String& other)
    {
        string += other.string;
        return *this;
    }
    UTF8String operator+(const UTF8String& other) const { return string + other.string; }
    bool operator==(const UTF8String& other) const { return string == other.string; }
    bool operator!=(const UTF8String& other) const { return string != other.string; }
    // A null pointer compares equal to the empty string.
    bool operator==(UTF8StringPtr other) const { return string == (other ? other : ""); }
    bool operator!=(UTF8StringPtr other) const { return !(*this == other); }

private:
    std::string string;
};

} // namespace VSTGUI
