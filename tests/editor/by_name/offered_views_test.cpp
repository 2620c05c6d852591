// Custom-view names nobody else knows go to the effect as GUI message 3.
#include "by_name_fixture.h"

#include "editor/toolkit/param_display.h"

#include <cstring>

using namespace VSTGUI;

namespace
{

class OfferedViews : public ByNameFixture
{
protected:
    // Clears the log, expects a null view and exactly one message, and returns that message. The
    // reference stays valid only until received changes.
    const SpyEffect::Received& offer(const char* name, const UIAttributes& attrs)
    {
        effect->received.clear();
        EXPECT_FALSE(create(name, attrs));
        EXPECT_EQ(effect->received.size(), 1u);
        return effect->received.back();
    }
};

TEST_F(OfferedViews, NoAttributesGiveNeutralFields)
{
    // The processor reuses one message for every offer; four fields are dirtied to show which ones
    // the next offer resets.
    GuiMessage& shared = const_cast<GuiMessage&>(processor->lastGuiMessage());
    shared.controlTag = 77; // left by an earlier message
    shared.editorView = &shared;
    shared.replyHandled = true;
    shared.replyWidth = 9;

    const SpyEffect::Received& r = offer("Mine", attributes({}));
    const GuiMessage& m = r.message;
    // Code 3 is the custom-view request.
    EXPECT_EQ(m.code, 3);
    EXPECT_EQ(r.customViewName, "Mine");
    // Without a control-tag attribute the stale tag 77 stays, while the listener is cleared.
    EXPECT_EQ(m.controlTag, 77);
    EXPECT_EQ(m.controlListener, nullptr);
    EXPECT_EQ(m.viewLeft, 0);
    EXPECT_EQ(m.viewTop, 0);
    EXPECT_EQ(m.viewRight, 0);
    EXPECT_EQ(m.viewBottom, 0);
    EXPECT_EQ(m.backgroundOffsetX, 0);
    EXPECT_EQ(m.backgroundOffsetY, 0);
    // Missing bitmap and orientation names arrive as empty strings, and missing colours are
    // absent.
    EXPECT_EQ(r.bitmapName, "");
    EXPECT_EQ(r.handleBitmapName, "");
    EXPECT_EQ(r.offBitmapName, "");
    EXPECT_EQ(r.orientation, "");
    EXPECT_FALSE(r.backColor);
    EXPECT_FALSE(r.frameColor);
    EXPECT_FALSE(r.fontColor);
    EXPECT_EQ(m.frameWidth, 0);
    EXPECT_EQ(m.roundRectRadius, 0);
    EXPECT_FALSE(m.styleNoFrame);
    EXPECT_FALSE(m.styleRoundRect);
    EXPECT_EQ(m.heightOfOneImage, 0);
    EXPECT_EQ(m.subPixmaps, 0);
    EXPECT_STREQ(m.reservedText, "");
    EXPECT_EQ(m.editorView, nullptr);
    EXPECT_EQ(m.parentWindow, nullptr);
    EXPECT_EQ(m.reservedPointer, nullptr);
    EXPECT_EQ(m.moduleHandle, nullptr);
    // The reply fields and editorView are reset, even though the tag was not.
    EXPECT_FALSE(m.replyHandled);
    EXPECT_EQ(m.replyWidth, 0);
    EXPECT_EQ(m.replyHeight, 0);
}

TEST_F(OfferedViews, EveryAttributeReachesItsField)
{
    // Every attribute the processor forwards, in one request.
    const SpyEffect::Received& r = offer("Mine", attributes({{"control-tag", "Delay"},
                                                             {"origin", "10.7,20.2"},
                                                             {"size", "30,40"},
                                                             {"background-offset", "3,-4"},
                                                             {"bitmap", "knobs"},
                                                             {"off-bitmap", "vuledoff"},
                                                             {"orientation", "vertical"},
                                                             {"back-color", "Red"},
                                                             {"font-color", "Blue"},
                                                             {"frame-width", "3"},
                                                             {"round-rect-radius", "6"},
                                                             {"style-no-frame", "true"},
                                                             {"style-round-rect", "false"},
                                                             {"height-of-one-image", "64"},
                                                             {"sub-pixmaps", "63"}}));
    const GuiMessage& m = r.message;
    EXPECT_EQ(m.controlTag, SpyEffect::kDelay);
    EXPECT_EQ(m.controlListener, &description.listener);
    // The origin "10.7,20.2" is truncated to 10,20; right and bottom add the size: 10+30=40 and
    // 20+40=60.
    EXPECT_EQ(m.viewLeft, 10);
    EXPECT_EQ(m.viewTop, 20);
    EXPECT_EQ(m.viewRight, 40);
    EXPECT_EQ(m.viewBottom, 60);
    EXPECT_EQ(m.backgroundOffsetX, 3);
    EXPECT_EQ(m.backgroundOffsetY, -4);
    // ".png" is appended; a handle bitmap that was not given stays empty.
    EXPECT_EQ(r.bitmapName, "knobs.png");
    EXPECT_EQ(r.handleBitmapName, "");
    EXPECT_EQ(r.offBitmapName, "vuledoff.png");
    EXPECT_EQ(r.orientation, "vertical");
    ASSERT_TRUE(r.backColor && r.fontColor);
    EXPECT_EQ(*r.backColor, CColor(255, 0, 0, 255));
    EXPECT_EQ(*r.fontColor, CColor(0, 0, 255, 128));
    // The back and font colours are held in separate storage.
    EXPECT_NE(m.backColor, m.fontColor);
    EXPECT_FALSE(r.frameColor);
    EXPECT_EQ(m.frameWidth, 3);
    EXPECT_EQ(m.roundRectRadius, 6);
    EXPECT_TRUE(m.styleNoFrame);
    EXPECT_FALSE(m.styleRoundRect);
    EXPECT_EQ(m.heightOfOneImage, 64);
    EXPECT_EQ(m.subPixmaps, 63);
}

TEST_F(OfferedViews, HandleBitmapSuppressesTheOffBitmap)
{
    // A non-empty handle-bitmap drops the off-bitmap.
    const SpyEffect::Received& both =
        offer("Mine", attributes({{"handle-bitmap", "vshandle"}, {"off-bitmap", "vuledoff"}}));
    EXPECT_EQ(both.handleBitmapName, "vshandle.png");
    EXPECT_EQ(both.offBitmapName, "");

    // An empty handle name counts as absent, so the off bitmap is passed on.
    const SpyEffect::Received& emptyHandle =
        offer("Mine", attributes({{"handle-bitmap", ""}, {"off-bitmap", "vuledoff"}}));
    EXPECT_EQ(emptyHandle.handleBitmapName, "");
    EXPECT_EQ(emptyHandle.offBitmapName, "vuledoff.png");
}

TEST_F(OfferedViews, OrientationPresentButEmptyAndUnknownColour)
{
    // An unknown colour name is still sent, as opaque white, while an empty back-color sends no
    // colour at all.
    const SpyEffect::Received& r = offer(
        "Mine", attributes({{"orientation", ""}, {"frame-color", "Nothing"}, {"back-color", ""}}));
    EXPECT_EQ(r.orientation, "");
    EXPECT_FALSE(r.backColor);
    ASSERT_TRUE(r.frameColor);
    EXPECT_EQ(*r.frameColor, CColor(255, 255, 255, 255));
}

TEST_F(OfferedViews, EmptyControlTagLeavesTagAndListener)
{
    // The first offer leaves the Gain tag on the shared message; the empty tag of the second keeps
    // it but clears the listener.
    offer("Mine", attributes({{"control-tag", "Gain"}}));
    const SpyEffect::Received& r = offer("Other", attributes({{"control-tag", ""}}));
    EXPECT_EQ(r.message.controlTag, SpyEffect::kGain);
    EXPECT_EQ(r.message.controlListener, nullptr);
}

TEST_F(OfferedViews, TheRecordStillPointsAtLiveTextsAfterTheCall)
{
    std::string name = "Transient";
    effect->received.clear();
    create(name.c_str(), attributes({{"bitmap", "knobs"},
                                     {"handle-bitmap", "vshandle"},
                                     {"orientation", "horizontal"},
                                     {"back-color", "Red"},
                                     {"frame-color", "Blue"},
                                     {"font-color", "Red"}}));
    // The message still reads "Transient" afterwards, so it does not point into the caller's
    // buffer.
    name.assign(name.size(), 'x'); // the caller's text changes after the call
    const GuiMessage& m = processor->lastGuiMessage();
    EXPECT_STREQ(m.customViewName, "Transient");
    EXPECT_STREQ(m.bitmapName, "knobs.png");
    EXPECT_STREQ(m.handleBitmapName, "vshandle.png");
    // An off-bitmap that was not given is an empty string, not null.
    EXPECT_STREQ(m.offBitmapName, "");
    EXPECT_STREQ(m.orientation, "horizontal");
    ASSERT_NE(m.backColor, nullptr);
    EXPECT_EQ(*static_cast<const CColor*>(m.backColor), CColor(255, 0, 0, 255));
    EXPECT_EQ(*static_cast<const CColor*>(m.frameColor), CColor(0, 0, 255, 128));
    EXPECT_EQ(*static_cast<const CColor*>(m.fontColor), CColor(255, 0, 0, 255));
    // What the effect got during the call is what the record still shows.
    ASSERT_EQ(effect->received.size(), 1u);
    // The effect saw the same bitmap-name pointer that the shared message holds now.
    EXPECT_EQ(effect->received[0].message.bitmapName, m.bitmapName);
}

TEST_F(OfferedViews, TheEffectsViewIsTheAnswer)
{
    // The effect's own view is returned as is.
    auto* own = new CTextLabel(CRect(0, 0, 10, 10));
    effect->customViewAnswer = own;
    auto view = create("Mine", attributes({}));
    EXPECT_EQ(view.get(), own);
    // A count of 1 shows the processor added no reference of its own.
    EXPECT_EQ(own->getNbReference(), 1); // the reference passed to the caller
    effect->customViewAnswer = nullptr;
    EXPECT_FALSE(create("Mine", attributes({})));
}

} // namespace
