// A plain table of doubles: either an array it owns or a header over read-only data it does not.
#pragma once

#include <cassert>
#include <memory>

class CLookupTable
{
public:
    // Tags for the two non-default forms.
    struct Unfilled
    {
    }; // owning, values left unset: the caller writes each before reading it
    struct HeaderOnly
    {
    }; // owns nothing; refers to built-in data via refer()
    static constexpr Unfilled kUnfilled{};
    static constexpr HeaderOnly kHeaderOnly{};

    // Owning form, filled with zeros.
    explicit CLookupTable(int size);
    CLookupTable(int size, Unfilled);
    CLookupTable(int size, HeaderOnly);
    ~CLookupTable() = default;

    CLookupTable(const CLookupTable&) = delete;
    CLookupTable& operator=(const CLookupTable&) = delete;

    int size() const { return size_; }
    bool ownsData() const { return owned_ != nullptr; }

    // Null for a header that refers to nothing yet.
    const double* data() const { return data_; }
    // Writable values: owning tables only (built-in data is read-only).
    double* writableData()
    {
        assert(ownsData());
        return owned_.get();
    }

    // No bounds check: index must lie in 0 .. size()-1.
    double get(int index) const
    {
        assert(data_ != nullptr && index >= 0 && index < size_);
        return data_[index];
    }
    void set(int index, double value)
    {
        assert(ownsData() && index >= 0 && index < size_);
        owned_[index] = value;
    }

    // Header form: refer to `size()` values of built-in data; nothing is copied.
    void refer(const double* values)
    {
        assert(!ownsData());
        data_ = values;
    }

private:
    int size_;
    std::unique_ptr<double[]> owned_;
    const double* data_;
};
