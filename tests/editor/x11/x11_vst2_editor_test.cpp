// The built bundle loaded as a VST 2.4 host loads it (dlopen, VSTPluginMain), its editor opened
// in the host's X11 window through the dispatcher and driven by effEditIdle alone.
#include <dlfcn.h>
#include <X11/keysym.h>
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

// One host callback as recorded: its opcode, index and float argument; the pointer and integer
// arguments are dropped.
struct HostCall
{
    int32_t opcode;
    int32_t index;
    float opt;
};
// Every callback the effect makes except the version query, in order; SetUp clears it, so each
// test sees only its own effect's calls.
std::vector<HostCall> hostCalls;

// Answers the version query with kVstVersion and leaves it out of hostCalls; records every other
// opcode and answers it with 0.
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
        // RTLD_NOW makes a bundle with unresolved symbols fail here, with dlerror's reason, rather
        // than at a later call.
        handle = dlopen(PRODUCT_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        using EntryProc = AEffect* (*)(HostCallback);
        auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
    }
    // effClose runs before dlclose, since the effect's code lives in the library; a test that
    // closed the effect itself sets effect to null, so it is not closed twice.
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
        if (handle)
            dlclose(handle);
    }

    // Index, value and opt are always 0 here; only the opcode and pointer vary.
    intptr_t dispatch(int32_t opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    // The host's UI loop: its own window events and effEditIdle every 10 ms, until `done`.
    bool idleUntil(HostWindow& window, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        // done is checked before each step, so a condition already true returns at once; at the
        // limit the result is false.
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
    // The editor's size as effEditGetRect reports it: 890 by 564.
    EXPECT_EQ(rect->right - rect->left, 890);
    EXPECT_EQ(rect->bottom - rect->top, 564);
    {
        HostWindow window(GetParam());
        ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
        EXPECT_EQ(window.countChildren(), 1);
        // Waits until screenshot with no path returns more than 2; the failure message calls the
        // other case a blank editor.
        ASSERT_TRUE(idleUntil(window, [&] { return window.screenshot("") > 2; }))
            << "a blank editor";
        // One screenshot per embedder, named after it, as the suite's instance names are.
        const std::string png = std::string(SCREENSHOT_DIR) + "/x11_vst2_" +
                                (GetParam() == Embedder::kPlain ? "plain" : "xembed") + ".png";
        window.screenshot(png);

        // The page selector: 17 segments over x 40..851 at y 520..540; segment k is k / 16.
        window.click(40 + 811 * 7 / 34, 530);
        // Worked: 811 * 7 / 34 is 166 in integer maths, so x is 206, the middle of segment 3 (183
        // to 231), whose value is 3 / 16.
        ASSERT_TRUE(idleUntil(window, [&] { return seen(audioMasterEndEdit, kPageSelector); }))
            << hostCalls.size() << " host calls";
        std::vector<HostCall> edits;
        std::copy_if(hostCalls.begin(), hostCalls.end(), std::back_inserter(edits),
                     [](const HostCall& call) { return call.index == kPageSelector; });
        // Begin, automate and end at the least, in that order at the ends.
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
        // Each round opens twice with no close between, then closes once and idles; after three
        // rounds no child window may remain.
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
        // The last editor is left open and goes with effClose; effect is then null, so TearDown
        // does not close it again.
        ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
        EXPECT_TRUE(idleUntil(window, [&] { return window.screenshot("") > 2; }));
        dispatch(effClose);
        effect = nullptr;
        EXPECT_EQ(window.countChildren(), 0);
    }
    // Checked after the window's scope has ended, so its teardown is covered too.
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    EXPECT_TRUE(HostWindow::sentinelIsCurrent());
}

// The product's controls in the VST 2.4 editor, with a host that keeps its keys in a focus window
// of its own: clicks and drags on the page selector, a slider, a knob and a menu leave the
// keyboard with the host, and its space bar works; a units field takes the keyboard while its
// edit is open and gives it back on Return.
TEST_P(X11Vst2Editor, OnlyAnOpenFieldTakesTheKeyboard)
{
    HostFocus focus;
    focus.focusProxy = true;
    HostWindow window(GetParam(), true, focus);
    ASSERT_EQ(dispatch(effEditOpen, window.getParentHandle()), 1);
    ASSERT_TRUE(
        idleUntil(window, [&] { return window.childIsViewable() && window.screenshot("") > 2; }));
    window.takeKeyboard();
    // done is never true, so this idles for the whole time given and drops the result.
    const auto idleFor = [&](std::chrono::milliseconds time)
    {
        idleUntil(
            window, [] { return false; }, time);
    };
    const auto hostSpaces = [&]
    {
        const auto& keys = window.getHostKeys();
        return std::count(keys.begin(), keys.end(), KeySym(XK_space));
    };
    const auto spaceReachesHost = [&]
    {
        const auto before = hostSpaces();
        window.press(XK_space);
        return idleUntil(window, [&] { return hostSpaces() > before; });
    };
    // Centre of segment k of 17 across x 40..851: segment(10) is 540 and segment(11) is 588, so
    // the Delay gesture drags over one segment.
    const auto segment = [](int k)
    {
        return 40 + 811 * (2 * k + 1) / 34;
    };

    // Equal start and end points make the drag a plain click.
    struct Gesture
    {
        const char* what;
        int x;
        int y;
        int toX;
        int toY;
        bool edits; // the control tells the host of an edit
    };
    const Gesture gestures[] = {
        {"page selector: EQ5", segment(3), 530, segment(3), 530, true},
        {"slider click", 221, 247, 221, 247, true},
        {"slider drag", 221, 247, 221, 207, true},
        {"page selector drag: Delay", segment(10), 530, segment(11), 530, true},
        {"knob click", 158, 174, 158, 174, true},
        {"knob drag", 158, 174, 158, 134, true},
        {"menu opens", 363, 346, 363, 346, false},
        {"menu closes", 800, 450, 800, 450, false},
    };
    for (const Gesture& gesture : gestures)
    {
        SCOPED_TRACE(gesture.what);
        idleFor(std::chrono::milliseconds(300)); // no double click
        // Only the calls made from here on count for this gesture.
        const size_t callsBefore = hostCalls.size();
        window.drag(gesture.x, gesture.y, gesture.toX, gesture.toY);
        idleFor(std::chrono::milliseconds(100));
        // A control that edits must end its edit; the menu's opening and closing must tell the
        // host of no edit.
        EXPECT_EQ(std::any_of(hostCalls.begin() + callsBefore, hostCalls.end(),
                              [](const HostCall& call)
                              { return call.opcode == audioMasterEndEdit; }),
                  gesture.edits);
        // After every gesture, menus included, the keyboard stays on the host's focus window, not
        // the view.
        EXPECT_EQ(window.focusedWindow(), window.getKeyboardWindow());
        EXPECT_TRUE(spaceReachesHost());
    }

    // The Delay field under the knob.
    const size_t callsBefore = hostCalls.size();
    // A click into the field, 37 pixels below the knob's point, must move the keyboard to the
    // view, the window's first child.
    window.click(158, 211);
    EXPECT_TRUE(idleUntil(window, [&] { return window.focusedWindow() == window.firstChild(); }));
    window.type("500", true);
    EXPECT_TRUE(idleUntil(window,
                          [&]
                          {
                              // Typing 500 with the second argument set must reach the host as an
                              // automation call.
                              return std::any_of(hostCalls.begin() + callsBefore, hostCalls.end(),
                                                 [](const HostCall& call)
                                                 { return call.opcode == audioMasterAutomate; });
                          }));
    // Once the edit ends, the keyboard is back on the host's own window.
    EXPECT_TRUE(
        idleUntil(window, [&] { return window.focusedWindow() == window.getKeyboardWindow(); }));
    EXPECT_TRUE(spaceReachesHost());

    EXPECT_EQ(dispatch(effEditClose), 1);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

// The names also pick the screenshot file per embedder.
INSTANTIATE_TEST_SUITE_P(Hosts, X11Vst2Editor,
                         ::testing::Values(Embedder::kPlain, Embedder::kXEmbed),
                         [](const auto& info)
                         { return info.param == Embedder::kPlain ? "plain" : "xembed"; });

} // namespace
