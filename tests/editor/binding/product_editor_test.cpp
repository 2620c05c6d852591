// The product's editor, headless: the real Processor and effect, the description and artwork of
// the module, a frame opened offscreen, the timer fired by hand and the mouse and keys driven
// through the frame's platform entry points.
#include "binding_fixtures.h"

#include "editor/toolkit/buttons.h"
#include "editor/toolkit/horizontal_switch.h"
#include "editor/toolkit/knob.h"
#include "editor/toolkit/option_menu.h"
#include "editor/toolkit/segment_button.h"
#include "editor/toolkit/slider.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_description.h"
#include "editor/toolkit/ui_view_switch_container.h"
#include "editor/toolkit/vu_meter.h"
#include "editor/views/text_edit_qx.h"
#include "editor/views/text_label_qx.h"
#include "editor/views/vu_meter_qx.h"
#include "editor/vst3/parameter_change_listener.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace binding_test;
using namespace VSTGUI;
using Steinberg::Vst::ParamValue;

namespace
{

// Tag and parameter of the page selector: page v is the normalized value v / 16, so v from 0 to 16
// reaches all 17 selector positions.
constexpr int32 kView = 21;
constexpr int32 kPageCount = 17;
// Tags 0 to 122 index the effect's control records; tags outside that range are skipped in the
// binding checks.
constexpr int32 kControlCount = 123;

// Depth first, parent before children: calls the function on the view, then recurses into each
// child of any container, so one call on the frame reaches the whole tree.
void visit(CView* view, const std::function<void(CView*)>& call)
{
    call(view);
    if (auto* container = dynamic_cast<CViewContainer*>(view))
    {
        for (int32 i = 0; i < container->getNbViews(); ++i)
            visit(container->getView(i), call);
    }
}

// Keeps the low byte of each UTF-16 unit up to the first zero, which gives the text for the ASCII
// titles and values these tests compare.
std::string utf8(const Steinberg::Vst::String128 text)
{
    std::string result;
    for (int i = 0; text[i]; ++i)
        result += static_cast<char>(text[i]);
    return result;
}

class ProductEditor : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        editor = makeEditor();
        ASSERT_NE(editor, nullptr);
        // A null parent opens the frame offscreen; the timer is then started and fired once by
        // hand, so the first page is built before a test looks at the frame.
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
        frame = editor->getFrame();
        editor->getTimer()->start();
        tick();
    }
    void TearDown() override
    {
        // editor is null when a test has already closed and released it itself, as the fifty-times
        // test does.
        if (editor)
        {
            // The timer is stopped before close so that no tick reaches a closed editor.
            editor->getTimer()->stop();
            editor->close();
            editor->release();
        }
        BindingFixture::TearDown();
    }

    // Fires the editor's timer at once in place of the idle loop; tests tick after setting kView
    // so that the chosen page is built before they search the frame.
    void tick() { editor->getTimer()->fire(); }

    // Returns the last UIViewSwitchContainer in visiting order, or nullptr when the frame holds
    // none.
    UIViewSwitchContainer* pages() const
    {
        UIViewSwitchContainer* found = nullptr;
        visit(frame,
              [&](CView* view)
              {
                  if (auto* container = dynamic_cast<UIViewSwitchContainer*>(view))
                      found = container;
              });
        return found;
    }
    std::string shownTemplate() const
    {
        UIViewSwitchContainer* container = pages();
        // Empty text when there is no container or no page is shown; otherwise the name of the
        // template at the current index.
        if (!container || container->getCurrentViewIndex() < 0)
            return "";
        return container->getTemplateNames().at(container->getCurrentViewIndex());
    }
    // Collects, in visiting order, every view under root, root included, that casts to View.
    template <class View>
    std::vector<View*> viewsOf(CView* root) const
    {
        std::vector<View*> found;
        visit(root,
              [&](CView* view)
              {
                  if (auto* typed = dynamic_cast<View*>(view))
                      found.push_back(typed);
              });
        return found;
    }
    // The first match in visiting order wins; nullptr if no view of that type with that tag is in
    // the current tree.
    template <class View>
    View* firstWithTag(int32 tag) const
    {
        for (View* view : viewsOf<View>(frame))
            if (view->getTag() == tag)
                return view;
        return nullptr;
    }
    // The parameter's current value as the Processor formats it, without units; callers add the
    // units to compare it with an edit's text.
    std::string parameterText(int32 id)
    {
        Steinberg::Vst::String128 text{};
        processor->getParamStringByValue(id, processor->getParamNormalized(id), text);
        return utf8(text);
    }
    // Centre of the view's rectangle, converted with localToFrame so it can be handed to the
    // frame's platform mouse entry points.
    static CPoint centreInFrame(CView* view)
    {
        CPoint centre(view->getViewSize().left + view->getWidth() / 2,
                      view->getViewSize().top + view->getHeight() / 2);
        return view->localToFrame(centre);
    }
    // Down, then up, at the same point with the same buttons, as a host window would deliver them;
    // fresh copies are passed because those entry points take the point by non-const reference.
    void click(CPoint where, uint32 buttons = kLButton)
    {
        CPoint down = where;
        frame->platformOnMouseDown(down, CButtonState(buttons));
        CPoint up = where;
        frame->platformOnMouseUp(up, CButtonState(buttons));
    }
    // virt names a special key such as Back or Return; a plain character goes with VKEY_NONE in
    // character.
    void key(uint8 virt, int32 character = 0)
    {
        VstKeyCode code;
        code.virt = virt;
        code.character = character;
        frame->platformOnKeyDown(code);
    }

    VST3EditorQX* editor = nullptr;
    CFrame* frame = nullptr;
};

TEST_F(ProductEditor, OpensAtTheTemplateSizeOnTheMainPage)
{
    Steinberg::ViewRect size;
    editor->getSize(&size);
    // 890 by 564 is the template size; the editor's reported size and the frame must both match
    // it.
    EXPECT_EQ(size.getWidth(), 890);
    EXPECT_EQ(size.getHeight(), 564);
    EXPECT_EQ(frame->getWidth(), 890);
    EXPECT_EQ(frame->getHeight(), 564);
    EXPECT_EQ(shownTemplate(), "Main");
}

TEST_F(ProductEditor, BitmapsComeFromTheDescription)
{
    CBitmap* knobs = editor->getBitmap("knobs");
    ASSERT_NE(knobs, nullptr);
    EXPECT_EQ(knobs, editor->getUIDescription()->getBitmap("knobs"));
    ASSERT_NE(editor->lookupBitmapName(knobs), nullptr);
    EXPECT_STREQ(editor->lookupBitmapName(knobs), "knobs");
    EXPECT_EQ(editor->getBitmap("no such bitmap"), nullptr);
}

TEST_F(ProductEditor, WritesAPictureOfEveryPage)
{
    // The folder comes from a build definition, so the pictures land beside the test build's other
    // output.
    const std::filesystem::path folder =
        std::filesystem::path(TARNWICK_BINDING_OUTPUT_DIR) / "editor_pages";
    std::filesystem::create_directories(folder);
    for (int32 v = 0; v < kPageCount; ++v)
    {
        // For v from 0 to 16 the normalized value v / 16 selects page v; after the tick the whole
        // frame is painted into view_00.png to view_16.png.
        processor->setParamNormalized(kView, v / 16.0);
        tick();
        COffscreenContext* surface = frame->paintOffscreen();
        ASSERT_NE(surface, nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "view_%02d.png", v);
        EXPECT_TRUE(surface->writePNG((folder / name).string()));
    }
    std::printf("editor pages written to %s\n", folder.string().c_str());
}

TEST_F(ProductEditor, EveryPageHoldsItsViews)
{
    std::map<std::string, int> counts;
    std::set<std::string> seen;
    auto count = [&](CView* root)
    {
        // Knobs are counted one per view found; the cast leaves knob unused on purpose.
        for (CAnimKnob* knob : viewsOf<CAnimKnob>(root))
            (void)knob, ++counts["knobs"];
        for (CTextEdit* edit : viewsOf<CTextEdit>(root))
            ++counts[dynamic_cast<CTextEditQX*>(edit) ? "units edits" : "plain edits"];
        counts["units labels"] += static_cast<int>(viewsOf<CTextLabelQX>(root).size());
        counts["menus"] += static_cast<int>(viewsOf<COptionMenu>(root).size());
        counts["sliders"] += static_cast<int>(viewsOf<CSlider>(root).size());
        counts["horizontal switches"] += static_cast<int>(viewsOf<CHorizontalSwitch>(root).size());
        counts["meters"] += static_cast<int>(viewsOf<CVuMeter>(root).size());
        counts["buttons"] += static_cast<int>(viewsOf<COnOffButton>(root).size());
        // Containers of exactly 100 by 2 pixels are counted as dividers.
        for (CViewContainer* box : viewsOf<CViewContainer>(root))
            if (box->getWidth() == 100 && box->getHeight() == 2)
                ++counts["dividers"];
    };
    for (int32 v = 0; v < kPageCount; ++v)
    {
        processor->setParamNormalized(kView, v / 16.0);
        tick();
        // The 17 selector values show only 14 distinct templates, so a template is counted only
        // the first time it appears. getView(0) of the container is the shown page's root, which
        // leaves the bottom strip out of these counts.
        if (seen.insert(shownTemplate()).second)
            count(pages()->getView(0));
    }
    EXPECT_EQ(seen.size(), 14u);
    EXPECT_EQ(counts["knobs"], 65);
    EXPECT_EQ(counts["units edits"], 42);
    EXPECT_EQ(counts["plain edits"], 5);
    // Of the 41 "UnitsLabel" captions only the two with a control tag become units labels.
    EXPECT_EQ(counts["units labels"], 2);
    EXPECT_EQ(counts["menus"], 14);
    EXPECT_EQ(counts["sliders"], 5);
    EXPECT_EQ(counts["horizontal switches"], 1);
    EXPECT_EQ(counts["meters"], 1);
    EXPECT_EQ(counts["buttons"], 7); // the switch groups
    EXPECT_EQ(counts["dividers"], 28);

    // The bottom strip: the page selector and fourteen buttons.
    std::vector<COnOffButton*> all = viewsOf<COnOffButton>(frame);
    std::vector<COnOffButton*> onPage = viewsOf<COnOffButton>(pages());
    // All on/off buttons in the frame minus those inside the page container leaves the strip's
    // buttons.
    EXPECT_EQ(all.size() - onPage.size(), 14u);
    EXPECT_EQ(viewsOf<CSegmentButton>(frame).size(), 1u);
}

TEST_F(ProductEditor, EveryControlIsBoundToTheParameterOfItsTag)
{
    std::set<int32> tagsSeen;
    for (int32 v = 0; v < kPageCount; ++v)
    {
        processor->setParamNormalized(kView, v / 16.0);
        tick();
        // Every control whose tag indexes a record must have a listener for that tag that lists
        // this control, with a parameter whose ID equals the tag and whose title equals the
        // record's displayName.
        for (CControl* control : viewsOf<CControl>(frame))
        {
            const int32 tag = control->getTag();
            if (tag < 0 || tag >= kControlCount)
                continue;
            tagsSeen.insert(tag);
            ParameterChangeListener* listener = editor->getParameterChangeListener(tag);
            ASSERT_NE(listener, nullptr) << tag;
            EXPECT_TRUE(listener->containsControl(control)) << tag;
            ASSERT_NE(listener->getParameter(), nullptr) << tag;
            EXPECT_EQ(listener->getParameterID(), static_cast<Steinberg::Vst::ParamID>(tag));
            EXPECT_EQ(utf8(listener->getParameter()->getInfo().title),
                      std::string(effect->controlList.getAt(tag)->displayName))
                << tag;
        }
    }
    // Built in tag order, so the expected text lists the unshown records by ascending tag.
    std::string missing;
    for (int32 tag = 0; tag < kControlCount; ++tag)
        if (!tagsSeen.count(tag))
            missing += std::string(" ") + effect->controlList.getAt(tag)->displayName;
    // The pages show neither the level meters nor these controls.
    EXPECT_EQ(missing, " LeftRight Mids SlopeShift Microphone MicDistance MicPosition"
                       " MicEnvironment Session Dist SlopeShift Upper FMult TD Gain TD Feedback"
                       " INL OUTL INR OUTR");
}

TEST_F(ProductEditor, ASegmentClickEditsViewAndBringsInItsPage)
{
    auto* selector = firstWithTag<CSegmentButton>(kView);
    ASSERT_NE(selector, nullptr);
    // Segments 3, 16, 10 and 0 include the last page and a return to the first.
    for (int32 k : {3, 16, 10, 0})
    {
        handler.calls.clear();
        const CRect& segment = selector->getSegments().at(k).rect;
        CPoint where((segment.left + segment.right) / 2, (segment.top + segment.bottom) / 2);
        selector->localToFrame(where);
        click(where);
        char perform[64];
        // The value is printed with %.6g as the handler logs it: for k = 3, 3 / 16 gives "perform
        // 21 0.1875".
        std::snprintf(perform, sizeof perform, "perform 21 %.6g", k / 16.0);
        EXPECT_NE(std::find(handler.calls.begin(), handler.calls.end(), perform),
                  handler.calls.end())
            << k;
        EXPECT_DOUBLE_EQ(processor->getParamNormalized(kView), k / 16.0);
        tick();
        // The click sets kView at once, but the page index is checked only after a tick.
        EXPECT_EQ(pages()->getCurrentViewIndex(), k);
    }
}

TEST_F(ProductEditor, AKnobDragOfAHundredPixelsIsHalfTheRangeAndATenthWithTheFineKey)
{
    const int32 tag = 6; // "Bass" on "Main"
    auto* knob = firstWithTag<CAnimKnob>(tag);
    ASSERT_NE(knob, nullptr);
    struct Row
    {
        uint32 modifiers;
        double expected;
    };
    // From 0.25, a drag of 100 pixels upward in ten 10-pixel steps adds 0.5 without modifiers,
    // reaching 0.75, and a tenth of that, 0.05, with Shift, reaching 0.30.
    for (const Row& row : {Row{0, 0.75}, Row{kShift, 0.30}})
    {
        processor->setParamNormalized(tag, 0.25);
        CPoint where = centreInFrame(knob);
        frame->platformOnMouseDown(where, CButtonState(kLButton | row.modifiers));
        for (int step = 1; step <= 10; ++step)
        {
            CPoint moved(where.x, where.y - 10 * step);
            frame->platformOnMouseMoved(moved, CButtonState(kLButton | row.modifiers));
        }
        CPoint up(where.x, where.y - 100);
        frame->platformOnMouseUp(up, CButtonState(kLButton | row.modifiers));
        EXPECT_NEAR(processor->getParamNormalized(tag), row.expected, 1e-5) << row.modifiers;
        // The drag is wrapped in a begin and an end for tag 6, with its performs in between.
        EXPECT_EQ(handler.calls.front(), "begin 6");
        EXPECT_EQ(handler.calls.back(), "end 6");
        handler.calls.clear();
    }
}

TEST_F(ProductEditor, AButtonToggles)
{
    const int32 tag = 11; // "CabSw" in the bottom strip
    auto* button = firstWithTag<COnOffButton>(tag);
    ASSERT_NE(button, nullptr);
    processor->setParamNormalized(tag, 0.0);
    click(centreInFrame(button));
    // An on/off button sets exactly 0 or 1, so exact comparison is meant here.
    EXPECT_EQ(processor->getParamNormalized(tag), 1.0);
    EXPECT_EQ(button->getValue(), 1.0f);
    click(centreInFrame(button));
    EXPECT_EQ(processor->getParamNormalized(tag), 0.0);
}

TEST_F(ProductEditor, AMenuPickEditsTheListParameter)
{
    processor->setParamNormalized(kView, 10 / 16.0); // "Aux Delay" with the "Cab" menu
    tick();
    const int32 tag = 12;
    auto* menu = firstWithTag<COptionMenu>(tag);
    ASSERT_NE(menu, nullptr);
    // With 9 entries, entry i is the normalized value i / 8.
    ASSERT_EQ(menu->getNbEntries(), 9);
    click(centreInFrame(menu));
    ASSERT_TRUE(menu->isPopupOpen());
    CView* popup = menu->getPopupView();
    CPoint row(popup->getViewSize().left + popup->getWidth() / 2,
               popup->getViewSize().top + COptionMenu::kRowHeight * 4.5);
    popup->localToFrame(row);
    click(row);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_DOUBLE_EQ(processor->getParamNormalized(tag), 4.0 / 8.0);
    EXPECT_EQ(menu->getCurrentIndex(), 4);
}

TEST_F(ProductEditor, TypingIntoAUnitsEditSetsTheParameterAndShowsItsUnits)
{
    processor->setParamNormalized(kView, 10 / 16.0); // "Aux Delay"
    tick();
    const int32 tag = 26; // "Delay", msec
    auto* edit = firstWithTag<CTextEditQX>(tag);
    ASSERT_NE(edit, nullptr);
    auto type = [&](const std::string& text)
    {
        click(centreInFrame(edit));
        // Forty Backspaces empty the field whatever it held before the characters and the Return
        // are typed.
        for (int i = 0; i < 40; ++i)
            key(VKEY_BACK);
        for (char c : text)
            key(VKEY_NONE, c);
        key(VKEY_RETURN);
    };

    type("3");
    // The plain value 3 msec is compared with tolerance, as it passes through the normalized value
    // on its way back.
    EXPECT_NEAR(processor->normalizedParamToPlain(tag, processor->getParamNormalized(tag)), 3.0,
                1e-3);
    EXPECT_EQ(std::string(edit->getText().data()), parameterText(tag) + " msec");

    handler.calls.clear();
    const ParamValue before = processor->getParamNormalized(tag);
    // Text that does not parse leaves the value as it was and brings no perform; rfind from
    // position 0 checks whether a call begins with "perform".
    type("abc");
    EXPECT_EQ(processor->getParamNormalized(tag), before);
    for (const std::string& call : handler.calls)
        EXPECT_EQ(call.rfind("perform", 0), std::string::npos) << call;
    EXPECT_EQ(std::string(edit->getText().data()), parameterText(tag) + " msec");
}

// A click opens the edit with its shown text ("40.00 msec") selected, so whatever is typed
// replaces it. Each row runs on from the one before.
TEST_F(ProductEditor, TypingOverAUnitsEditReplacesItsTextAndSetsTheParameter)
{
    struct TypedRow
    {
        int32 tag;
        const char* typed;
        bool escape;  // Escape instead of Enter
        double plain; // the parameter's plain value afterwards; NaN: as before
        const char* units;
    };
    // NaN marks "unchanged" and is tested with isnan, since NaN never compares equal to itself.
    const double kUnchanged = std::nan("");
    constexpr int32 kDelay = 26; // msec, 1..1000
    constexpr int32 kWet = 28;   // Percent, 0..99
    const TypedRow rows[] = {
        {kDelay, "500", false, 500, "msec"},
        {kDelay, "250 msec", false, 250, "msec"},
        {kDelay, "abc", false, kUnchanged, "msec"},
        {kDelay, "", false, kUnchanged, "msec"},   // Enter at once: the value is not rounded
        {kDelay, "\b", false, kUnchanged, "msec"}, // an empty text
        {kDelay, "700", true, kUnchanged, "msec"},
        {kDelay, "5000", false, 1000, "msec"}, // the parameter keeps to its range
        {kDelay, "5000", false, 1000, "msec"}, // the same value again still shows its own text
        {kDelay, "-3", false, 1, "msec"},
        {kWet, "0.5", false, 0.5, "Percent"}, // plain percent, as the parameter reads it
        {kWet, "12 Percent", false, 12, "Percent"},
        {kWet, "x12", false, kUnchanged, "Percent"},
    };
    processor->setParamNormalized(kView, 10 / 16.0); // "Aux Delay"
    tick();
    for (const TypedRow& row : rows)
    {
        SCOPED_TRACE(std::string("typed \"") + row.typed + "\" into tag " +
                     std::to_string(row.tag));
        auto* edit = firstWithTag<CTextEditQX>(row.tag);
        ASSERT_NE(edit, nullptr);
        const ParamValue before = processor->getParamNormalized(row.tag);
        handler.performs.clear();
        click(centreInFrame(edit));
        for (char c : std::string(row.typed))
            key(c == '\b' ? VKEY_BACK : VKEY_NONE, c == '\b' ? 0 : c);
        key(row.escape ? VKEY_ESCAPE : VKEY_RETURN);
        // A tick after the key, so the edit's text is settled before it is compared.
        tick();

        const ParamValue expected =
            std::isnan(row.plain) ? before : processor->plainParamToNormalized(row.tag, row.plain);
        EXPECT_DOUBLE_EQ(processor->getParamNormalized(row.tag), expected);
        // Rows left unchanged must bring no perform, and the others exactly one, for this tag with
        // the expected value.
        if (std::isnan(row.plain))
            EXPECT_TRUE(handler.performs.empty());
        else
        {
            ASSERT_EQ(handler.performs.size(), 1u);
            EXPECT_EQ(handler.performs[0].id, static_cast<Steinberg::Vst::ParamID>(row.tag));
            EXPECT_DOUBLE_EQ(handler.performs[0].value, expected);
        }
        EXPECT_EQ(std::string(edit->getText().data()), parameterText(row.tag) + " " + row.units);
        // After Return or Escape the edit must no longer be in text editing, whichever row it was.
        EXPECT_FALSE(edit->isEditingText());
    }
}

TEST_F(ProductEditor, AParameterSetFromOutsideMovesItsViewAndViewSwitchesThePage)
{
    auto* knob = firstWithTag<CAnimKnob>(6);
    ASSERT_NE(knob, nullptr);
    // A value set on the Processor reaches the knob without a tick.
    processor->setParamNormalized(6, 0.125);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.125f);

    // No tick here: the page and the selector segment follow kView straight away, so 12 / 16 shows
    // "Aux Reverb" and segment 12.
    processor->setParamNormalized(kView, 12 / 16.0);
    EXPECT_EQ(shownTemplate(), "Aux Reverb");
    auto* selector = firstWithTag<CSegmentButton>(kView);
    EXPECT_EQ(selector->getSelectedSegment(), 12);
}

TEST_F(ProductEditor, ATickPingsTheEffectAndInvalidatesTheWholeFrame)
{
    frame->paintOffscreen();
    // The offscreen paint clears the invalid area, so the later check sees only what the tick
    // invalidated.
    EXPECT_TRUE(frame->getInvalidArea().isEmpty());
    effect->messages.clear();
    tick();
    // One tick sends exactly one kGuiTimerPing and marks the whole 890 by 564 frame invalid.
    EXPECT_EQ(effect->codes(), std::vector<int32_t>{kGuiTimerPing});
    EXPECT_EQ(frame->getInvalidArea(), CRect(0, 0, 890, 564));
}

TEST_F(ProductEditor, AnExchangedViewIsRebuiltBetweenThePingAndRecreateView)
{
    std::vector<std::pair<int32_t, CView*>> seen; // code, the tree's root at that moment
    // Logs each message's code with the frame's first view at the moment it arrives.
    effect->onMessage = [&](const GuiMessage& message)
    {
        seen.emplace_back(message.code, frame->getView(0));
    };
    SharedPointer<CView> before = frame->getView(0); // kept, so its address is not reused
    // exchangeView only sets up the exchange; the tick pings the effect while the old root is
    // still in place, then sends kGuiEditorOpened once the new root is in the frame.
    ASSERT_TRUE(editor->exchangeView("Editor"));
    tick();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, kGuiTimerPing);
    EXPECT_EQ(seen[0].second, before.get());
    EXPECT_EQ(seen[1].first, kGuiEditorOpened);
    EXPECT_NE(seen[1].second, before.get());
    EXPECT_EQ(seen[1].second, frame->getView(0));

    seen.clear();
    // Once the exchange is done, a tick brings only the ping.
    tick();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, kGuiTimerPing);
    effect->onMessage = nullptr;
}

TEST_F(ProductEditor, OpenAndCloseFiftyTimesWhileSwitchingPagesThenSetParameters)
{
    for (int i = 0; i < 50; ++i)
    {
        processor->setParamNormalized(kView, (i % kPageCount) / 16.0);
        tick();
        editor->getTimer()->stop();
        editor->close();
        // Each reopen may give a new frame, so the pointer is fetched again and the timer
        // restarted.
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative));
        frame = editor->getFrame();
        editor->getTimer()->start();
        tick();
    }
    editor->getTimer()->stop();
    editor->close();
    // Parameters are set once with the editor closed and once after its release, when nothing is
    // left to update.
    for (int32 id = 0; id < kControlCount; ++id)
        processor->setParamNormalized(id, 0.5);
    editor->release();
    // Cleared so that TearDown does not close and release the editor a second time.
    editor = nullptr;
    for (int32 id = 0; id < kControlCount; ++id)
        processor->setParamNormalized(id, 0.25);
}

TEST_F(ProductEditor, EveryParameterChangesAfterPageSwitches)
{
    for (int32 v = 0; v < kPageCount; ++v)
    {
        processor->setParamNormalized(kView, v / 16.0);
        tick();
        for (int32 id = 0; id < kControlCount; ++id)
            if (id != kView)
                processor->setParamNormalized(id, (id % 7) / 7.0);
        tick();
        frame->paintOffscreen();
    }
}

} // namespace

TEST_F(ProductEditor, TheCompressorMeterFollowsItsParameterThroughItsDetector)
{
    constexpr int32 kCompMeter = 122;
    constexpr int32 kCompPage = 13;
    processor->setParamNormalized(kView, kCompPage / 16.0);
    tick();
    auto* meter = firstWithTag<CVuMeterQX>(kCompMeter);
    ASSERT_NE(meter, nullptr);
    // The detector's attack is 10 ms and its release 200 ms.
    EXPECT_EQ(meter->getDetector().attackMs, 10.f);
    EXPECT_EQ(meter->getDetector().releaseMs, 200.f);

    // One detector step a draw, 20 draws a second, RMS detection on a linear scale: the held
    // value (falling by 0.1 a draw at most) squared into a one-pole envelope.
    const double attack = std::exp(-1002.39343 / (10.0 * 20.0));
    const double release = std::exp(-1002.39343 / (200.0 * 20.0));
    // The model starts from the meter's own held value and envelope, so it needs no knowledge of
    // what earlier ticks left behind.
    double held = meter->getOldValue();
    double expected = meter->getDetector().envelope;
    for (double level : {0.5, 0.5, 0.0, 0.0, 0.0, 1.0, 1.0, 0.25})
    {
        processor->setParamNormalized(kCompMeter, level);
        // The meter's value follows the parameter at once, before any tick or draw.
        EXPECT_EQ(meter->getValue(), static_cast<float>(level));
        tick();
        frame->paintOffscreen();
        // The held value is the larger of the level and the previous held value less 0.1: 0.5,
        // 0.5, then 0.0 three times gives 0.5, 0.5, 0.4, 0.3, 0.2.
        held = std::max(level, held - 0.1);
        const double squared = held * held;
        // Attack is used while the squared value is above the envelope, release otherwise.
        const double coefficient = squared > expected ? attack : release;
        expected = coefficient * expected + (1 - coefficient) * squared;
        EXPECT_NEAR(meter->getOldValue(), held, 1e-6) << level;
        EXPECT_NEAR(meter->getDetector().envelope, expected, 1e-5) << level;
    }
}
