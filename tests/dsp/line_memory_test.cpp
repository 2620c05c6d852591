#include "dsp/line_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using Line = LineMemory<double>;

template <class T>
bool allZero(const LineMemory<T>& line)
{
    return std::all_of(line.begin(), line.end(), [](const T& v) { return v == T(); });
}

// Pages of the line the system holds resident; -1 when it cannot tell.
long residentPages(const Line& line)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(line.data()) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(line.data() + line.size());
    std::vector<unsigned char> flags((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, flags.data()) != 0)
        return -1;
    return static_cast<long>(
        std::count_if(flags.begin(), flags.end(), [](unsigned char f) { return (f & 1) != 0; }));
}

// The VmFlags of the mapping that holds p, from /proc/self/smaps; empty when none is found.
std::string mappingFlags(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);)
    {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-' &&
            line.find(':') > line.find(' '))
            inside = start <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8);
    }
    return {};
}

bool hasFlag(const std::string& flags, const char* flag)
{
    std::istringstream words(flags);
    for (std::string word; words >> word;)
        if (word == flag)
            return true;
    return false;
}

long pagesOf(size_t values)
{
    return static_cast<long>(values * sizeof(double) / size_t(sysconf(_SC_PAGESIZE)));
}

TEST(LineMemory, FreshClearedAndReassignedMemoryReadsAsZeros)
{
    for (Line::Use use : {Line::kWhole, Line::kRing})
    {
        SCOPED_TRACE(use);
        Line line(use);
        EXPECT_EQ(line.size(), 0u);
        line.assign(100000);
        ASSERT_EQ(line.size(), 100000u);
        EXPECT_TRUE(allZero(line));

        line[0] = 1.0, line[50000] = -2.0, line[99999] = 3.0;
        Line copy(line);
        EXPECT_EQ(copy[50000], -2.0);
        line.clear();
        EXPECT_TRUE(allZero(line));
        EXPECT_EQ(copy[99999], 3.0); // the copy has values of its own

        copy.assign(copy.size()); // the same length again clears
        EXPECT_TRUE(allZero(copy));
        copy[7] = 1.0;
        copy.assign(20); // a new length starts from zeros
        ASSERT_EQ(copy.size(), 20u);
        EXPECT_TRUE(allZero(copy));

        Line moved(std::move(copy));
        EXPECT_EQ(moved.size(), 20u);
        EXPECT_EQ(copy.size(), 0u);
    }
    LineMemory<std::complex<double>> stereo(LineMemory<std::complex<double>>::kWhole);
    stereo.assign(1000);
    stereo[999] = {1.0, -1.0};
    stereo.assign(1000);
    EXPECT_TRUE(allZero(stereo));
}

// Two seconds at 96 kHz: a ring line holds only the pages its values reached, a whole line all
// of them from the start.
TEST(LineMemory, ARingLineHoldsOnlyThePagesItsValuesReached)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the values live on the heap";
#endif
    constexpr size_t kLength = 192000;
    Line whole(Line::kWhole);
    whole.assign(kLength);
    EXPECT_GE(residentPages(whole), pagesOf(kLength));

    Line ring(Line::kRing);
    ring.assign(kLength);
    EXPECT_EQ(residentPages(ring), 0);
    for (int i = 0; i < 100; ++i)
        ring[size_t(i)] = 0.5;
    EXPECT_EQ(residentPages(ring), 1);
    std::fill(ring.begin(), ring.end(), 1.0);
    EXPECT_GE(residentPages(ring), pagesOf(kLength));
    ring.clear(); // written pages go back to the system
    EXPECT_EQ(residentPages(ring), 0);
    EXPECT_TRUE(allZero(ring));

    whole.clear(); // a whole line stays resident
    EXPECT_GE(residentPages(whole), pagesOf(kLength));
}

// Where the system backs anonymous memory with huge pages, one value reached would make 2 MB of
// a ring resident: every line mapping asks for none ("nh").
TEST(LineMemory, LineMappingsTakeNoHugePages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the values live on the heap";
#endif
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the system has no huge pages for anonymous memory";
    for (Line::Use use : {Line::kWhole, Line::kRing})
    {
        SCOPED_TRACE(use);
        Line line(use);
        line.assign(192000);
        const std::string flags = mappingFlags(line.data());
        ASSERT_FALSE(flags.empty());
        EXPECT_TRUE(hasFlag(flags, "nh")) << flags;
        EXPECT_FALSE(hasFlag(flags, "hg")) << flags;
    }
}

} // namespace
