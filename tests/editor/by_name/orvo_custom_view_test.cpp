// The view of an effect that draws its own editor, and the connector it hands the effect.
#include "by_name_fixture.h"

#include "editor/orvo_custom_view.h"
#include "tools/editor_host/host_plug_frame.h"
#include "vst3_plugin_base/module_entry.h"

using namespace VSTGUI;
using Steinberg::ViewRect;
using Steinberg::Vst::Vrel2VST3::COrvoCustomView;
using Steinberg::Vst::Vrel2VST3::CVSTParameterConnector;

namespace
{

class OrvoCustomView : public ByNameFixture
{
protected:
    // The view is built at 100x100 and given the spy effect directly through plugIn. The log is
    // cleared so tests see only their own messages.
    void SetUp() override
    {
        ByNameFixture::SetUp();
        ViewRect rect(0, 0, 100, 100);
        view = new COrvoCustomView(processor, &rect);
        view->plugIn = effect;
        effect->received.clear();
    }

    void TearDown() override
    {
        // Zero proves the test left no extra reference on the view.
        EXPECT_EQ(view->release(), 0u);
        ByNameFixture::TearDown();
    }

    // Message codes in the order the effect received them.
    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> result;
        for (const auto& r : effect->received)
            result.push_back(r.message.code);
        return result;
    }

    COrvoCustomView* view = nullptr;
};

TEST_F(OrvoCustomView, OpenSendsCode6ThenEveryParameterThenSizesTheFrame)
{
    // The reply size becomes the frame size.
    effect->replyWidth = 640;
    effect->replyHeight = 480;
    // Delay is set before open so its value shows up in the parameter loop; the clear drops
    // whatever the setting sent.
    processor->setParamNormalized(SpyEffect::kDelay, 0.75);
    effect->received.clear();
    int parentWindow = 0;

    ASSERT_TRUE(view->open(&parentWindow, PlatformType::kX11EmbedWindowID));

    const int32_t count = processor->getParameterCount();
    // One open message, then one message per parameter.
    ASSERT_EQ(effect->received.size(), static_cast<size_t>(count) + 1);
    const GuiMessage& open = effect->received[0].message;
    EXPECT_EQ(open.code, kGuiOpenOwnEditor);
    EXPECT_EQ(open.parentWindow, &parentWindow);
    EXPECT_EQ(open.editorView, static_cast<Steinberg::Vst::VSTGUIEditor*>(view));
    EXPECT_EQ(open.platformType, static_cast<int32_t>(PlatformType::kX11EmbedWindowID));
    EXPECT_EQ(open.moduleHandle, Steinberg::getModuleHandle());
    EXPECT_EQ(open.parameterConnector, static_cast<CVSTParameterConnector*>(view));
    EXPECT_EQ(open.reservedPointer, nullptr);
    // Message i+1 carries parameter i, because message 0 is the open message.
    for (int32_t i = 0; i < count; ++i)
    {
        const GuiMessage& m = effect->received[i + 1].message;
        EXPECT_EQ(m.code, kGuiParameterChanged);
        EXPECT_EQ(m.parameterIndex, i);
        EXPECT_EQ(m.normalizedValue, processor->getParamNormalized(i));
    }
    EXPECT_EQ(effect->received[1 + SpyEffect::kDelay].message.normalizedValue, 0.75);
    // The fixed parameters sit at 0x800 and above: the last IDs asked name no parameter.
    EXPECT_EQ(effect->received.back().message.normalizedValue, 0.0);

    CFrame* frame = view->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 640, 480));
    // The frame is transparent with tooltips on, and it is not open.
    EXPECT_TRUE(frame->getTransparency());
    EXPECT_TRUE(frame->tooltipsEnabled());
    EXPECT_FALSE(frame->isOpen());

    // Close sends the close code with the same parent window, a null editorView, and releases the
    // frame.
    view->close();
    EXPECT_EQ(effect->received.back().message.code, kGuiCloseOwnEditor);
    EXPECT_EQ(effect->received.back().message.parentWindow, &parentWindow);
    EXPECT_EQ(effect->received.back().message.editorView, nullptr);
    EXPECT_EQ(view->getFrame(), nullptr);
}

TEST_F(OrvoCustomView, ZeroReplyKeepsAZeroFrame)
{
    // A null parent window is accepted, and a zero reply leaves a 0x0 frame.
    ASSERT_TRUE(view->open(nullptr, PlatformType::kX11EmbedWindowID));
    ASSERT_NE(view->getFrame(), nullptr);
    EXPECT_EQ(view->getFrame()->getViewSize(), CRect(0, 0, 0, 0));
    view->close();
}

TEST_F(OrvoCustomView, NullAnswerFailsTheOpenWithoutValues)
{
    // When the effect refuses, open returns false and only the open message is sent; the frame
    // exists but is never resized.
    effect->openAnswer = false;
    effect->replyWidth = 640;
    effect->replyHeight = 480;
    EXPECT_FALSE(view->open(nullptr, PlatformType::kX11EmbedWindowID));
    EXPECT_EQ(codes(), std::vector<int32_t>{kGuiOpenOwnEditor});
    ASSERT_NE(view->getFrame(), nullptr);
    EXPECT_EQ(view->getFrame()->getViewSize(), CRect(0, 0, 0, 0));
    view->close();
    EXPECT_EQ(view->getFrame(), nullptr);
}

TEST_F(OrvoCustomView, WithoutEffectOpenFailsSilentlyAndCloseStillReleasesTheFrame)
{
    // With no effect, open fails and sends nothing; the frame is still created and close releases
    // it.
    view->plugIn = nullptr;
    EXPECT_FALSE(view->open(nullptr, PlatformType::kX11EmbedWindowID));
    EXPECT_NE(view->getFrame(), nullptr);
    view->close();
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_TRUE(effect->received.empty());
}

TEST_F(OrvoCustomView, CloseGivesUpOnlyItsOwnReferenceWhenTheFrameIsShared)
{
    ASSERT_TRUE(view->open(nullptr, PlatformType::kX11EmbedWindowID));
    CFrame* frame = view->getFrame();
    frame->remember(); // the effect keeps the frame
    view->close();
    // Close dropped only the view's reference; the test's own close below releases the last one.
    EXPECT_EQ(frame->getNbReference(), 1);
    frame->close();
}

TEST_F(OrvoCustomView, ConnectorSetsThenTellsTheHost)
{
    CVSTParameterConnector* connector = view;
    log.clear();
    // The effect is told first (message 13 with index and value), then the host; the processor
    // stores the value.
    connector->performEdit(5, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"effect 13 5 0.25", "perform 5 0.25"}));
    EXPECT_EQ(processor->getParamNormalized(5), 0.25);

    log.clear();
    // begin and end edits go to the host only.
    connector->beginEdit(2);
    connector->endEdit(2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 2", "end 2"}));
}

TEST_F(OrvoCustomView, FailedOpenWithoutCloseStillFreesTheFrame)
{
    effect->openAnswer = false;
    EXPECT_FALSE(view->open(nullptr, PlatformType::kX11EmbedWindowID));
    ViewRect size;
    // A failed open leaves the size the view was constructed with.
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 100);
    EXPECT_EQ(size.getHeight(), 100);
    // No close follows a failed attach: releasing the view frees the frame (checked by LSan)
    // without a word to the effect.
    EXPECT_EQ(codes(), std::vector<int32_t>{kGuiOpenOwnEditor});
}

TEST_F(OrvoCustomView, SendParameterValuesRepeatsTheOpensLoop)
{
    // Sends one message per parameter with no open message; without an effect it sends nothing.
    view->sendParameterValues();
    EXPECT_EQ(effect->received.size(), static_cast<size_t>(processor->getParameterCount()));
    view->plugIn = nullptr;
    effect->received.clear();
    view->sendParameterValues();
    EXPECT_TRUE(effect->received.empty());
}

// The host attaches the view whether or not the effect opens its editor; removing it always tells
// the effect. Only an opened editor gets the idle timer and the effect's size.
TEST_F(OrvoCustomView, AttachCompletesWhetherOrNotTheEffectOpensAndRemovedAlwaysCloses)
{
    struct Case
    {
        // The effect's answer to the open message.
        bool openAnswer;
        // Expected idle timers on the run loop after attach.
        size_t timers;
        // Expected resize requests to the plug frame after attach.
        int resizeRequests;
    };
    for (const Case& c : {Case{true, 1, 1}, Case{false, 0, 0}})
    {
        SCOPED_TRACE(c.openAnswer);
        ViewRect rect(0, 0, 100, 100);
        // Owned here, so each pass releases its own view.
        auto attachedView = Steinberg::owned(new COrvoCustomView(processor, &rect));
        attachedView->plugIn = effect;
        effect->openAnswer = c.openAnswer;
        effect->replyWidth = 640;
        effect->replyHeight = 480;
        effect->received.clear();
        auto runLoop = Steinberg::owned(new editor_host::HostRunLoop);
        auto plugFrame = Steinberg::owned(new editor_host::HostPlugFrame(runLoop));
        // The plug frame is set before attached so the view has a frame to resize and a run loop
        // for the timer.
        ASSERT_EQ(attachedView->setFrame(plugFrame), Steinberg::kResultTrue);
        int parentWindow = 0;

        ASSERT_EQ(attachedView->attached(&parentWindow, Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultOk);
        EXPECT_EQ(codes().front(), kGuiOpenOwnEditor);
        EXPECT_EQ(runLoop->getTimerCount(), c.timers);
        EXPECT_EQ(plugFrame->getResizeRequests(), c.resizeRequests);

        effect->received.clear();
        EXPECT_EQ(attachedView->removed(), Steinberg::kResultOk);
        EXPECT_EQ(codes(), std::vector<int32_t>{kGuiCloseOwnEditor});
        EXPECT_EQ(effect->received.back().message.parentWindow, &parentWindow);
        // removed releases the frame and the idle timer in both cases.
        EXPECT_EQ(attachedView->getFrame(), nullptr);
        EXPECT_EQ(runLoop->getTimerCount(), 0u);
        // Drops the view's plug-frame reference before the frame and run loop go out of scope.
        attachedView->setFrame(nullptr);
    }
}

} // namespace
