#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_LINES_ON_HEAP 1
#endif

// Page-mapped memory for LineMemory; a failed mapping throws std::bad_alloc.
namespace line_pages
{
void* map(std::size_t bytes);
void unmap(void* p, std::size_t bytes);
// Gives written pages back; they read as zeros afterwards. False when the system declined.
bool drop(void* p, std::size_t bytes);
std::size_t roundUp(std::size_t bytes);
} // namespace line_pages

// The samples of a delay line, mapped from the system page by page instead of taken from the
// heap: releasing them returns the memory at once, where the heap would keep freed mid-size
// blocks for the process. Fresh and cleared memory reads as zeros.
// A line that runs over its whole length (kWhole) is written through when assigned or cleared,
// so that all its pages are resident before the audio thread reaches them. A line whose samples
// stay within a ring at its start (kRing) leaves the rest unwritten: pages that no value reached
// hold no memory, and clearing gives written pages back. Its owner positions the ring, which
// writes it, outside the audio thread. The mappings ask for no huge pages, so that a ring holds
// only the pages its values reached whatever the system's setting.
// Under AddressSanitizer the values live on the heap instead, where overruns are caught.
template <class T>
class LineMemory
{
public:
    enum Use
    {
        kWhole,
        kRing
    };

    explicit LineMemory(Use use) : use_(use) {}
    ~LineMemory() { release(); }
    LineMemory(const LineMemory& other) : use_(other.use_)
    {
        assign(other.size_);
        if (size_ > 0)
            std::memcpy(static_cast<void*>(values_), other.values_, size_ * sizeof(T));
    }
    LineMemory& operator=(const LineMemory& other)
    {
        if (this != &other)
            LineMemory(other).swap(*this);
        return *this;
    }
    LineMemory(LineMemory&& other) noexcept : use_(other.use_) { swap(other); }
    LineMemory& operator=(LineMemory&& other) noexcept
    {
        LineMemory(std::move(other)).swap(*this);
        return *this;
    }

    // n zeros in place of the present values; the same length again only clears them. Throws
    // std::bad_alloc and keeps the present values when there is no memory for a new length.
    void assign(std::size_t n)
    {
        if (n == size_)
        {
            clear();
            return;
        }
        LineMemory fresh(use_);
        fresh.allocate(n);
        swap(fresh);
        if (use_ == kWhole)
            writeZeros();
    }

    // Every value back to zero.
    void clear()
    {
#if !defined(TARNWICK_LINES_ON_HEAP)
        if (use_ == kRing && line_pages::drop(values_, bytes_))
            return;
#endif
        writeZeros();
    }

    T* data()
    {
        return values_;
    }
    const T* data() const
    {
        return values_;
    }
    std::size_t size() const
    {
        return size_;
    }
    T& operator[](std::size_t i)
    {
        return values_[i];
    }
    const T& operator[](std::size_t i) const
    {
        return values_[i];
    }
    T* begin()
    {
        return values_;
    }
    T* end()
    {
        return values_ + size_;
    }
    const T* begin() const
    {
        return values_;
    }
    const T* end() const
    {
        return values_ + size_;
    }

private:
    void allocate(std::size_t n)
    {
        if (n == 0)
            return;
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
            throw std::bad_alloc();
#if defined(TARNWICK_LINES_ON_HEAP)
        values_ = new T[n]();
        bytes_ = n * sizeof(T);
#else
        bytes_ = line_pages::roundUp(n * sizeof(T));
        values_ = static_cast<T*>(line_pages::map(bytes_));
#endif
        size_ = n;
    }
    void release()
    {
#if defined(TARNWICK_LINES_ON_HEAP)
        delete[] values_;
#else
        if (values_)
            line_pages::unmap(values_, bytes_);
#endif
        values_ = nullptr;
        size_ = bytes_ = 0;
    }
    void writeZeros()
    {
        if (size_ > 0)
            std::memset(static_cast<void*>(values_), 0, size_ * sizeof(T));
    }
    void swap(LineMemory& other) noexcept
    {
        std::swap(values_, other.values_);
        std::swap(size_, other.size_);
        std::swap(bytes_, other.bytes_);
        std::swap(use_, other.use_);
    }

    T* values_ = nullptr;
    std::size_t size_ = 0;
    std::size_t bytes_ = 0; // mapped: size_ values rounded up to whole pages
    Use use_;
};
