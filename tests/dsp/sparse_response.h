#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

// Every sample of `out` is expected to be exactly 0 except those listed (sample -> value).
inline void expectSparse(const std::vector<double>& out, const std::map<int, double>& expected)
{
    for (int i = 0; i < static_cast<int>(out.size()); ++i)
    {
        const auto it = expected.find(i);
        if (it == expected.end())
        {
            ASSERT_EQ(out[i], 0.0) << "at sample " << i;
        }
        else
        {
            EXPECT_DOUBLE_EQ(out[i], it->second) << "at sample " << i;
        }
    }
}
