#include "dsp/line_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace line_pages
{

std::size_t roundUp(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void* map(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Page by page as the values reach them: where the system backs anonymous memory with huge
    // pages, one touched sample would bring in 2 MB. A system without them declines, harmlessly.
    madvise(p, bytes, MADV_NOHUGEPAGE);
    return p;
}

void unmap(void* p, std::size_t bytes)
{
    munmap(p, bytes);
}

// A private anonymous page dropped this way reads as zeros again.
bool drop(void* p, std::size_t bytes)
{
    return p && madvise(p, bytes, MADV_DONTNEED) == 0;
}

} // namespace line_pages
