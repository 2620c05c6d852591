// The built bundle loaded as a VST 2.4 host loads it (dlopen, VSTPluginMain), its editor opened
// in the host's X11 window through the dispatcher and driven by effEditIdle alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tools/editor_host/host_window.h"
#include "vst2_bridge/vst2_abi.h"

namespace
{

using namespace Tarnwick::Vst2;
using namespace editor_host;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPageSelector = 21; // parameter index = ID

struct HostCall
{
    int32_t opcode;
    int32_t index;
    float opt;
};
std::vector<HostCall> hostCalls;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    hostCalls.push_back({opcode, index, opt});
    return 0;
}

class X11Vst2Editor : public ::testing::TestWithParam<Embedder>
{
protected:
    void SetUp() override
    {
        hostCalls.clear();
        handle = dlopen(PRODUCT_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        using EntryProc = AEffect* (*)(HostCallback);
        auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
        if (handle)
            dlclose(handle);
    }

    intptr_t dispatch(int32_t opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    // The host's UI loop: its own window events and effEditIdle every 10 ms, until `done`.
    bool idleUntil(HostWindow& window, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = Clock::now() + limit;
        while (!done())
        {
            if (Clock::now() >= end)
                return false;
            window.pump();
            dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool seen(int32_t opcode, int32_t index) const
    {
        return std::any_of(hostCalls.begin(), hostCalls.end(),
                           [&](const HostCall& call)
                           { return call.opcode == opcode && call.index == index; });
    }

    void* handle = nullptr;
    AEffect* effect = nullptr;
};

TEST_P(X11Vst2Editor, OpensDrawsAutomatesAndCloses)
{
    ASSERT_TRUE(effect->flags & kFlagHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 890);
    EXPECT_EQ(rect->bottom - rect->top, 564);
    {
        HostWindow window(GetParam());
        ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
        EXPECT_EQ(window.countChildren(), 1);
        ASSERT_TRUE(idleUntil(window, [&] { return window.screenshot("") > 2; }))
            << "a blank editor";
        const std::string png = std::string(SCREENSHOT_DIR) + "/x11_vst2_" +
                                (GetParam() == Embedder::kPlain ? "plain" : "xembed") + ".png";
        window.screenshot(png);

        // The page selector: 17 segments over x 40..851 at y 520..540; segment k is k / 16.
        window.click(40 + 811 * 7 / 34, 530);
        ASSERT_TRUE(idleUntil(window, [&] { return seen(audioMasterEndEdit, kPageSelector); }))
            << hostCalls.size() << " host calls";
        std::vector<HostCall> edits;
        std::copy_if(hostCalls.begin(), hostCalls.end(), std::back_inserter(edits),
                     [](const HostCall& call) { return call.index == kPageSelector; });
        ASSERT_GE(edits.size(), 3u);
        EXPECT_EQ(edits.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(edits.back().opcode, audioMasterEndEdit);
        const auto automate =
            std::find_if(edits.begin(), edits.end(),
                         [](const HostCall& call) { return call.opcode == audioMasterAutomate; });
        ASSERT_NE(automate, edits.end());
        EXPECT_FLOAT_EQ(automate->opt, 3.0f / 16.0f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, kPageSelector), 3.0f / 16.0f);

        // Close, reopen a few times, idle after close; the last editor goes with the effect.
        EXPECT_EQ(dispatch(effEditClose), 1);
        EXPECT_TRUE(idleUntil(window, [&] { return window.countChildren() == 0; }));
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
            EXPECT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
            window.pump();
            dispatch(effEditIdle);
            EXPECT_EQ(dispatch(effEditClose), 1);
            dispatch(effEditIdle);
        }
        EXPECT_EQ(window.countChildren(), 0);
        ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
        EXPECT_TRUE(idleUntil(window, [&] { return window.screenshot("") > 2; }));
        dispatch(effClose);
        effect = nullptr;
        EXPECT_EQ(window.countChildren(), 0);
    }
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    EXPECT_TRUE(HostWindow::sentinelIsCurrent());
}

INSTANTIATE_TEST_SUITE_P(Hosts, X11Vst2Editor,
                         ::testing::Values(Embedder::kPlain, Embedder::kXEmbed),
                         [](const auto& info)
                         { return info.param == Embedder::kPlain ? "plain" : "xembed"; });

} // namespace
