// The built bundle loaded by path, its editor opened in an X11 window as a Linux host does.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>

#include "test_editor.h"
#include "tools/editor_host/host_plugin.h"
#include "tools/editor_host/host_session.h"

namespace
{

using namespace Steinberg;
using namespace editor_host;

// Goes through the real bundle: the spy handler is set before the view exists, so every edit the
// product editor sends reaches it.
TEST(X11Bundle, TheProductEditorOpensDrawsAndCloses)
{
    std::string error;
    auto plugin = HostPlugin::load(PRODUCT_BUNDLE, error);
    ASSERT_TRUE(plugin) << error;
    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    plugin->getController()->setComponentHandler(handler);
    IPtr<IPlugView> view = owned(plugin->createEditorView());
    // A build may omit the editor; the test is skipped rather than failed.
    if (!view)
        GTEST_SKIP() << "the product makes no editor view in this build";
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 890);
    EXPECT_EQ(size.getHeight(), 564);
    {
        // The session lives in its own scope, so its window and loop are gone before the view is
        // released.
        HostSession session{HostProfile()};
        ASSERT_EQ(session.attach(view), kResultOk);
        const std::string png = std::string(SCREENSHOT_DIR) + "/x11_product.png";
        // The same "more than 2" threshold as the other X11 tests, meaning the editor has drawn
        // more than a blank window.
        EXPECT_TRUE(session.runUntil([&] { return session.getWindow().screenshot("") > 2; }));
        session.getWindow().screenshot(png);
        // The page selector: 17 segments over x 40..851 at y 520..540; segment k is k / 16.
        session.getWindow().click(40 + 811 * 7 / 34, 530);
        const auto& edits = handler->edits;
        // Parameter 21 is the page selector; an exact comparison works because the same 3.0 / 16
        // expression is expected.
        const auto pageSelected = [&]
        {
            return std::any_of(edits.begin(), edits.end(),
                               [](const auto& edit)
                               { return edit.first == 21 && edit.second == 3.0 / 16; });
        };
        // The edit count is printed on failure to show whether any edit arrived.
        EXPECT_TRUE(session.runUntil(pageSelected)) << edits.size() << " edits";
        session.detach();
        // After detach, no handlers, timers or child windows of the editor may remain.
        EXPECT_EQ(session.getRunLoop()->getEventHandlerCount(), 0u);
        EXPECT_EQ(session.getRunLoop()->getTimerCount(), 0u);
        EXPECT_EQ(session.getWindow().countChildren(), 0);
    }
    // The view is released before the handler is cleared, so anything the view sends while it is
    // torn down still has a handler.
    view = nullptr;
    plugin->getController()->setComponentHandler(nullptr);
    // Checked after the view is released, so errors raised during teardown are counted.
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
    EXPECT_TRUE(HostWindow::sentinelIsCurrent());
}

// Closing right after a page change, while the server may still be working on the upload of the
// new page, leaves nothing of cairo's behind (checked by the leak checker of sanitizer builds).
TEST(X11Bundle, ClosingRightAfterAPageChangeLeavesNothingBehind)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker comes with the sanitizer build";
#else
    std::string error;
    auto plugin = HostPlugin::load(PRODUCT_BUNDLE, error);
    ASSERT_TRUE(plugin) << error;
    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    plugin->getController()->setComponentHandler(handler);
    // Four separate views and sessions, each switching to page 1 to 4 through the centre of
    // segment k = page.
    for (int page = 1; page <= 4; ++page)
    {
        IPtr<IPlugView> view = owned(plugin->createEditorView());
        if (!view)
            GTEST_SKIP() << "the product makes no editor view in this build";
        HostSession session{HostProfile()};
        ASSERT_EQ(session.attach(view), kResultOk);
        ASSERT_TRUE(session.runUntil([&] { return session.getWindow().screenshot("") > 2; }));
        const size_t editsBefore = handler->edits.size();
        session.getWindow().click(40 + 811 * (2 * page + 1) / 34, 530);
        // The session is detached as soon as the first new edit arrives, before the new page may
        // have finished drawing.
        ASSERT_TRUE(session.runUntil([&] { return handler->edits.size() > editsBefore; }));
        session.detach();
    }
    plugin->getController()->setComponentHandler(nullptr);
    // The plugin is released before the leak check so only memory it failed to free is reported;
    // the recoverable check returns a nonzero value on leaks without ending the process.
    plugin = nullptr;
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// A click on the "Delay" field ("40.00 msec") selects its text, so the typed number replaces it.
TEST(X11Bundle, ANumberTypedIntoAUnitsFieldReachesTheHost)
{
    std::string error;
    auto plugin = HostPlugin::load(PRODUCT_BUNDLE, error);
    ASSERT_TRUE(plugin) << error;
    IPtr<x11_test::SpyComponentHandler> handler = owned(new x11_test::SpyComponentHandler);
    Vst::IEditController* controller = plugin->getController();
    controller->setComponentHandler(handler);
    IPtr<IPlugView> view = owned(plugin->createEditorView());
    if (!view)
        GTEST_SKIP() << "the product makes no editor view in this build";
    // 21 is the page selector and 26 the Delay parameter.
    constexpr Vst::ParamID kView = 21;
    constexpr Vst::ParamID kDelay = 26;
    // Precondition: the typed value differs from the current one, otherwise the final checks would
    // pass without any typing.
    const Vst::ParamValue typed = controller->plainParamToNormalized(kDelay, 500);
    ASSERT_NE(controller->getParamNormalized(kDelay), typed);
    {
        HostSession session{HostProfile()};
        ASSERT_EQ(session.attach(view), kResultOk);
        ASSERT_TRUE(session.runUntil([&] { return session.getWindow().childIsViewable(); }));
        const auto& edits = handler->edits;
        // Builds a fresh predicate per id and value; id and value are copied, while edits is held
        // by reference so each call sees the latest list.
        const auto sent = [&](Vst::ParamID id, Vst::ParamValue value)
        {
            return [&edits, id, value]
            {
                return std::any_of(edits.begin(), edits.end(),
                                   [&](const auto& edit)
                                   { return edit.first == id && edit.second == value; });
            };
        };
        // Segment 10 of the page selector brings in "Aux Delay"; its Delay field lies at
        // 121, 204 (75 x 15).
        session.getWindow().click(40 + 811 * 21 / 34, 530);
        // 40 + 811 * 21 / 34 = 540 lands on segment 10, whose value is 10 / 16.
        ASSERT_TRUE(session.runUntil(sent(kView, 10.0 / 16)));
        session.run(std::chrono::milliseconds(300)); // no double click
        // Roughly the centre of the 75 x 15 field.
        session.getWindow().click(121 + 37, 204 + 7);
        session.run(std::chrono::milliseconds(100));
        session.getWindow().type("500", true);
        EXPECT_TRUE(session.runUntil(sent(kDelay, typed))) << edits.size() << " edits";
        // The controller's own parameter value changed too, not only the handler's record.
        EXPECT_EQ(controller->getParamNormalized(kDelay), typed);
        session.detach();
    }
    view = nullptr;
    controller->setComponentHandler(nullptr);
    EXPECT_EQ(HostWindow::sentinelErrorCount(), 0);
}

} // namespace
