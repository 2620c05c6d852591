/*
 * Exercises a view tree under a frame: film-strip drawing checked against the strip's stored
 * pixels, clipping to a view and to its container, the modal overlay, collected invalidation,
 * mouse routing and capture, key focus, attach and remove notices, container copies, and the
 * frame's editor hooks and reference counting. Most tests build views by hand into a CFrame, open
 * it with no parent window, and paint into a recording or offscreen context. The Log shared with
 * LoggingView records events, constructions and destructions. The Tree struct holds the common
 * layout and closes its frame when destroyed.
 */
#include <cairo.h>
#include <gmock/gmock.h>
#include <map>
#include <gtest/gtest.h>

#include "editor/toolkit/frame.h"
#include "recording_draw_context.h"
#include "test_views.h"

using namespace VSTGUI;
using namespace test_views;
using ::testing::ElementsAre;

namespace
{
constexpr CColor kGrey(90, 90, 90);
constexpr CColor kBlue(0, 0, 255);
constexpr CColor kYellow(255, 255, 0);

// Reads the raw 32-bit cairo word at x, y. Rows are stepped by the surface stride rather than
// width * 4, since rows may be padded. The bitmap must hold an image surface with at least y + 1
// rows.
uint32_t storedPixel(const CBitmap& bitmap, int x, int y)
{
    cairo_surface_t* surface = bitmap.getSurface();
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// The strip's stored pixel (premultiplied), which is what lands on an opaque black background.
CColor stripPixelOverBlack(const CBitmap& bitmap, int x, int y)
{
    // Cairo's ARGB32 words keep alpha in the top byte and premultiplied colour below it.
    // Premultiplied colour is exactly the result of drawing over opaque black, so the alpha byte
    // is dropped and replaced by 255.
    const uint32_t p = storedPixel(bitmap, x, y);
    return CColor((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, 255);
}

// A frame of 200 x 120 holding a grey container at 10,10 with a knob strip view (64 x 60) and a
// yellow spill view that reaches past the container's right and bottom edges.
struct Tree
{
    // The container at 10,10 to 110,90 puts the knob at 15,15 to 79,75 in frame coordinates and
    // the spill view at 90,70 to 140,120, so the spill view is cut off at 110,90.
    CFrame* frame = new CFrame(CRect(0, 0, 200, 120), nullptr);
    CViewContainer* container = new CViewContainer(CRect(10, 10, 110, 90));
    SharedPointer<CBitmap> knobs = makeOwned<CBitmap>(CResourceDescription("knobs.png"));
    FilmStripView* knob = new FilmStripView(CRect(5, 5, 69, 65), knobs, 63, 64);
    SpillView* spill = new SpillView(CRect(80, 60, 130, 110), kYellow);

    Tree()
    {
        container->setBackgroundColor(kGrey);
        container->addView(knob);
        container->addView(spill);
        frame->addView(container);
    }
    // close also gives up the frame's reference, and the views' lifetimes follow from that.
    ~Tree() { frame->close(); }
};
} // namespace

TEST(ViewTreeTest, FilmStripShowsTheFrameForItsValue)
{
    struct Case
    {
        float value;
        CCoord sourceY;
    };
    // Frame floor(v * 62) of 64 pixels.
    const Case cases[] = {{0.f, 0}, {0.5f, 31 * 64}, {0.999f, 61 * 64}, {1.f, 62 * 64}};
    // Worked: 0.5 * 62 = 31 gives offset 31 * 64 = 1984; 0.999 * 62 = 61.94 floors to 61; 1 gives
    // 62, the last of indices 0 to 62.
    for (const auto& c : cases)
    {
        // A fresh Tree per case keeps each paint's invalid area full and its draw list limited to
        // this one paint.
        Tree tree;
        tree.knob->value = c.value;
        auto context = RecordingDrawContext::create(200, 120);
        tree.frame->open(nullptr);
        tree.frame->paintInvalidArea(context);
        // Exactly one bitmap draw is expected: the strip, at its frame rectangle, with full alpha.
        ASSERT_EQ(context->draws.size(), 1u);
        const auto& draw = context->draws[0];
        EXPECT_EQ(draw.resource, "knobs.png");
        EXPECT_EQ(draw.surfaceRect, CRect(15, 15, 79, 75)) << c.value;
        EXPECT_EQ(draw.sourceOffset, CPoint(0, c.sourceY)) << c.value;
        EXPECT_EQ(draw.alpha, 1.f);
        // Pixel probes: where the frame's art is opaque it replaces the grey container.
        const int frame = static_cast<int>(c.sourceY / 64);
        int opaque = 0;
        for (int y = 0; y < 60; y += 3)
        {
            for (int x = 0; x < 64; x += 3)
            {
                if ((storedPixel(*tree.knobs, x, frame * 64 + y) >> 24) != 0xff)
                    continue;
                ++opaque;
                ASSERT_EQ(context->getPixel(15 + x, 15 + y),
                          stripPixelOverBlack(*tree.knobs, x, frame * 64 + y))
                    << c.value << " at " << x << "," << y;
            }
        }
        EXPECT_GT(opaque, 50);
        EXPECT_EQ(context->getPixel(16, 16), kGrey); // a transparent corner of the art
    }
}

TEST(ViewTreeTest, DrawnFrameMatchesTheStripPixelForPixel)
{
    CFrame* frame = new CFrame(CRect(0, 0, 64, 60), nullptr);
    SharedPointer<CBitmap> knobs = makeOwned<CBitmap>(CResourceDescription("KNOBS.png"));
    auto* knob = new FilmStripView(CRect(0, 0, 64, 60), knobs, 63, 64);
    knob->value = 0.25f; // frame 15
    frame->addView(knob);
    // A black background makes every composited pixel equal the strip's stored premultiplied
    // value, so the whole 64 x 60 frame can be compared, transparent parts included.
    frame->setBackgroundColor(CColor(0, 0, 0));
    frame->open(nullptr);
    COffscreenContext* surface = frame->paintOffscreen();
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(surface->getPixel(x, y), stripPixelOverBlack(*knobs, x, 15 * 64 + y))
                << x << "," << y;
    frame->close();
}

TEST(ViewTreeTest, ChildrenAreClippedToThemselvesAndToTheirContainer)
{
    Tree tree;
    tree.frame->open(nullptr);
    COffscreenContext* surface = tree.frame->paintOffscreen();
    // The spill view covers 90..140 x 70..120 in the frame, but its container ends at 110, 90.
    EXPECT_EQ(surface->getPixel(95, 75), kYellow);
    EXPECT_EQ(surface->getPixel(109, 89), kYellow);
    EXPECT_EQ(surface->getPixel(110, 89), kBlackCColor);
    EXPECT_EQ(surface->getPixel(109, 90), kBlackCColor);
    EXPECT_EQ(surface->getPixel(89, 75), kGrey); // left of the spill view, inside the container
    EXPECT_EQ(surface->getPixel(12, 12), kGrey);
    EXPECT_EQ(surface->getPixel(5, 5), kBlackCColor);
}

TEST(ViewTreeTest, OverlayIsDrawnOnTopAndTakesTheMouse)
{
    Log log; // outlives the tree, whose views write to it until it closes
    Tree tree;
    auto* under = new LoggingView(log, "under", CRect(120, 10, 190, 110));
    tree.frame->addView(under);
    tree.frame->open(nullptr);
    auto* overlay = new SpillView(CRect(60, 40, 160, 80), kBlue);
    ASSERT_TRUE(tree.frame->setModalView(overlay));
    EXPECT_FALSE(tree.frame->setModalView(overlay)); // one at a time
    overlay->forget();                               // the frame keeps its own reference

    auto context = RecordingDrawContext::create(200, 120);
    tree.frame->paintInvalidArea(context);
    // The overlay spans 60,40 to 160,80 in the frame; 150,90 is below it and shows black.
    EXPECT_EQ(context->getPixel(70, 50), kBlue);  // over the knob and container
    EXPECT_EQ(context->getPixel(150, 50), kBlue); // over the logging view
    EXPECT_EQ(context->getPixel(150, 90), CColor(0, 0, 0));

    CPoint where(150, 50);
    EXPECT_EQ(tree.frame->platformOnMouseDown(where, CButtonState(kLButton)),
              kMouseEventNotImplemented); // the overlay had it; nothing below saw it
    EXPECT_THAT(log.events, ::testing::Not(::testing::Contains("down under 150,50")));

    // Clearing the modal view lets a press at the same point reach the logging view beneath.
    tree.frame->setModalView(nullptr);
    log.events.clear();
    CPoint again(150, 50);
    tree.frame->platformOnMouseDown(again, CButtonState(kLButton));
    EXPECT_THAT(log.events, ElementsAre("down under 150,50"));
}

TEST(ViewTreeTest, InvalidationIsCollectedAndPaintedOnce)
{
    Log log;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto* a = new LoggingView(log, "a", CRect(0, 0, 10, 10));
    auto* b = new LoggingView(log, "b", CRect(50, 50, 60, 70));
    auto* c = new LoggingView(log, "c", CRect(80, 0, 90, 10));
    // Three views placed apart, so the union of the invalid area can be checked against the one
    // left out.
    for (CView* view : {static_cast<CView*>(a), static_cast<CView*>(b), static_cast<CView*>(c)})
        frame->addView(view);
    frame->open(nullptr);
    // The first paint draws everything and leaves nothing invalid.
    frame->paintOffscreen();
    EXPECT_EQ(a->drawCount, 1);
    EXPECT_TRUE(frame->getInvalidArea().isEmpty());

    a->invalid();
    a->invalid();
    b->invalid();
    // Invalidating a twice adds nothing. The area is the bounding rectangle of a and b, 0,0 to
    // 60,70, which misses c at 80,0.
    EXPECT_EQ(frame->getInvalidArea(), CRect(0, 0, 60, 70));
    frame->paintOffscreen();
    EXPECT_EQ(a->drawCount, 2);
    EXPECT_EQ(b->drawCount, 2);
    EXPECT_EQ(c->drawCount, 1); // outside the collected area
    // A second paint with nothing invalid draws nothing.
    frame->paintOffscreen();
    EXPECT_EQ(a->drawCount, 2);

    // Dirty views are invalidated at idle.
    c->setDirty(true);
    frame->idle();
    EXPECT_FALSE(c->isDirty());
    // idle clears the dirty flag and leaves c's rectangle as the invalid area.
    EXPECT_EQ(frame->getInvalidArea(), CRect(80, 0, 90, 10));
    frame->close();
}

TEST(ViewTreeTest, TopmostChildIsHitFirstAndKeepsTheMouseUntilRelease)
{
    Log log;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto* inner = new CViewContainer(CRect(10, 10, 90, 90));
    auto* bottom = new LoggingView(log, "bottom", CRect(0, 0, 50, 50));
    auto* top = new LoggingView(log, "top", CRect(20, 20, 60, 60));
    auto* disabled = new LoggingView(log, "disabled", CRect(0, 0, 80, 80));
    // Hit testing skips this view even though it is added last and covers the point.
    disabled->setMouseEnabled(false);
    inner->addView(bottom);
    inner->addView(top);
    inner->addView(disabled);
    frame->addView(inner);
    frame->open(nullptr);
    log.events.clear();

    CPoint p(40, 40); // inner 30,30: both views; top is later, disabled is skipped
    frame->platformOnMouseDown(p, CButtonState(kLButton));
    CPoint far(95, 5);
    // While the button is held, top keeps the mouse: the move and the release go to it in its own
    // coordinates, 85,-5, even though the point lies outside it.
    frame->platformOnMouseMoved(far, CButtonState(kLButton));
    frame->platformOnMouseUp(far, CButtonState());
    CPoint hover(15, 15); // inner 5,5: only bottom
    frame->platformOnMouseMoved(hover, CButtonState());
    EXPECT_THAT(log.events, ElementsAre("down top 30,30", "moved top 85,-5", "up top 85,-5",
                                        "moved bottom 5,5"));

    log.events.clear();
    top->downResult = kMouseEventNotHandled; // passes the press down to the next view
    CPoint q(40, 40);
    frame->platformOnMouseDown(q, CButtonState(kLButton));
    EXPECT_THAT(log.events, ElementsAre("down top 30,30", "down bottom 30,30"));
    frame->close();
}

TEST(ViewTreeTest, CancelReachesTheViewHoldingTheMouse)
{
    Log log;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto* view = new LoggingView(log, "v", CRect(0, 0, 50, 50));
    frame->addView(view);
    frame->open(nullptr);
    CPoint p(5, 5);
    frame->platformOnMouseDown(p, CButtonState(kLButton));
    // The first cancel goes to the view holding the mouse and releases it, so a second cancel
    // finds no holder.
    EXPECT_EQ(frame->onMouseCancel(), kMouseEventHandled);
    EXPECT_EQ(log.events.back(), "cancel v");
    EXPECT_EQ(frame->onMouseCancel(), kMouseEventNotHandled);
    frame->close();
}

TEST(ViewTreeTest, KeysGoToTheOverlayThenTheFocusView)
{
    Log log;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto* a = new LoggingView(log, "a", CRect(0, 0, 10, 10));
    auto* b = new LoggingView(log, "b", CRect(0, 20, 10, 30));
    frame->addView(a);
    frame->addView(b);
    frame->open(nullptr);
    // The character 'x' is logged by its code, 120.
    VstKeyCode key;
    key.character = 'x';
    EXPECT_FALSE(frame->platformOnKeyDown(key)); // no focus view
    frame->setFocusView(a);
    // Moving focus from a to b unfocuses a first.
    frame->setFocusView(b);
    EXPECT_TRUE(frame->platformOnKeyDown(key));
    auto* overlay = new LoggingView(log, "overlay", CRect(0, 0, 100, 100));
    frame->setModalView(overlay);
    overlay->forget();
    // With an overlay set, the key goes to it; the wheel event at 50,50 also goes to the overlay.
    EXPECT_TRUE(frame->platformOnKeyDown(key));
    frame->removeView(b); // the focus view leaves with it
    EXPECT_EQ(frame->getFocusView(), nullptr);
    CPoint at(50, 50);
    frame->platformOnMouseWheel(at, 1.5f, CButtonState());
    EXPECT_THAT(log.events,
                ::testing::IsSupersetOf({"focus a", "unfocus a", "focus b", "key b 120",
                                         "key overlay 120", "wheel overlay 50 1.500000"}));
    frame->close();
}

namespace
{
// names is looked up with operator[], so a view missing from the map is logged with an empty name.
struct Observer : IViewAddedRemovedObserver
{
    std::vector<std::string> events;
    std::map<const CView*, std::string> names;
    void onViewAdded(CFrame*, CView* view) override { events.push_back("+" + names[view]); }
    void onViewRemoved(CFrame*, CView* view) override { events.push_back("-" + names[view]); }
};
} // namespace

TEST(ViewTreeTest, AttachAndRemoveNoticesFollowTheTree)
{
    Log log;
    Observer observer;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    frame->registerViewAddedRemovedObserver(&observer);
    auto* page = new CViewContainer(CRect(0, 0, 100, 100));
    auto* a = new LoggingView(log, "a", CRect(0, 0, 10, 10));
    page->addView(a);
    frame->addView(page);
    // Filling the map after the views are added is enough, because the first notice comes only at
    // open.
    observer.names = {{page, "page"}, {a, "a"}};
    EXPECT_FALSE(a->isAttached()); // not before the frame opens
    frame->open(nullptr);
    EXPECT_TRUE(a->isAttached());
    EXPECT_EQ(a->getFrame(), frame);
    EXPECT_EQ(a->getParentView(), page);

    // A view added to an open tree is attached at once; a removed one is told and released.
    auto* b = new LoggingView(log, "b", CRect(20, 0, 30, 10));
    observer.names[b] = "b";
    // The frame is open, so b is attached and noticed as soon as it is added, and the idle call
    // reaches it because it wants idle.
    page->addView(b);
    b->setWantsIdle(true);
    frame->idle();
    // Removing a sends its notice, runs its removal hook and releases it, which brings the
    // destroyed count to 1.
    page->removeView(a);
    frame->idle();
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_THAT(observer.events, ElementsAre("+page", "+a", "+b", "-a"));
    EXPECT_THAT(log.events,
                ElementsAre("attached a", "attached b", "idle b", "removed a", "idle b"));

    frame->removeView(page);
    // Removing the page notifies its children before the page itself.
    EXPECT_THAT(observer.events, ElementsAre("+page", "+a", "+b", "-a", "-b", "-page"));
    log.events.clear();
    frame->idle(); // b is gone with its page
    EXPECT_TRUE(log.events.empty());
    frame->unregisterViewAddedRemovedObserver(&observer);
    frame->close();
    // close releases the page and b, bringing the destroyed count to 2.
    EXPECT_EQ(log.destroyed, 2);
}

TEST(ViewTreeTest, ContainerCopiesCopyTheirChildren)
{
    Log log;
    CViewContainer original(CRect(5, 5, 50, 50));
    original.remember(); // on the stack: never let the count reach zero
    original.setBackgroundColor(kBlue);
    original.setTransparency(true);
    original.addView(new LoggingView(log, "a", CRect(0, 0, 10, 10)));
    CView* copy = original.newCopy();
    auto* container = dynamic_cast<CViewContainer*>(copy);
    ASSERT_NE(container, nullptr);
    // The copy starts with one reference, owned by the caller, and holds its own copy of the
    // child, so two logging views have now been constructed.
    EXPECT_EQ(container->getNbReference(), 1);
    EXPECT_EQ(container->getViewSize(), CRect(5, 5, 50, 50));
    EXPECT_EQ(container->getBackgroundColor(), kBlue);
    EXPECT_TRUE(container->getTransparency());
    ASSERT_EQ(container->getNbViews(), 1);
    EXPECT_NE(container->getView(0), original.getView(0));
    EXPECT_EQ(log.constructed, 2);
    copy->forget();
    // Releasing the copy destroys only the copied child.
    EXPECT_EQ(log.destroyed, 1);
    // removeAll releases the original's child before the stack container goes out of scope.
    original.removeAll();
}

namespace
{
// A knobMode of -1 and agree set to true are the defaults; asked counts the size-change requests.
struct Editor : VSTGUIEditorInterface
{
    int32 knobMode = -1;
    bool agree = true;
    int asked = 0;
    int32 getKnobMode() const override { return knobMode; }
    bool beforeSizeChange(const CRect&, const CRect&) override
    {
        ++asked;
        return agree;
    }
};
} // namespace

TEST(CFrameTest, SizeChangesAskTheEditor)
{
    Editor editor;
    CFrame* frame = new CFrame(CRect(0, 0, 0, 0), &editor);
    frame->setTransparency(true);
    frame->enableTooltips(true);
    EXPECT_TRUE(frame->tooltipsEnabled());
    EXPECT_TRUE(frame->open(nullptr));
    EXPECT_TRUE(frame->setSize(0, 0)); // the same size: nothing asked
    EXPECT_EQ(editor.asked, 0);
    EXPECT_TRUE(frame->setSize(640, 480));
    EXPECT_EQ(editor.asked, 1);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 640, 480));
    // The offscreen context follows the new width.
    EXPECT_EQ(frame->getOffscreenContext()->getWidth(), 640);
    editor.agree = false;
    // A refusal from the editor leaves the size unchanged.
    EXPECT_FALSE(frame->setSize(10, 10));
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 640, 480));
    frame->close();
}

TEST(CFrameTest, KnobModeComesFromTheEditor)
{
    Editor editor;
    CFrame* withEditor = new CFrame(CRect(0, 0, 10, 10), &editor);
    CFrame* without = new CFrame(CRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(without->getKnobMode(), kCircularMode);
    EXPECT_EQ(withEditor->getKnobMode(), kCircularMode); // -1: no preference
    editor.knobMode = 2;
    // The editor's mode 2 is reported as kLinearMode.
    EXPECT_EQ(withEditor->getKnobMode(), kLinearMode);
    withEditor->close();
    without->close();
}

TEST(CFrameTest, CloseGivesUpOneReference)
{
    Log log;
    CFrame* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    frame->addView(new LoggingView(log, "a", CRect(0, 0, 5, 5)));
    frame->open(nullptr);
    // The extra reference keeps the frame object alive after close, which removes and releases its
    // views but leaves this one reference for forget.
    frame->remember();
    frame->close();
    EXPECT_EQ(frame->getNbReference(), 1);
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_FALSE(frame->isOpen());
    frame->forget();
}

TEST(CFrameTest, WindowedOpenNeedsAPlatform)
{
    CFrame* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    int window = 0;
    // Opening on an X11 window id fails in this setup and the frame stays closed; close still
    // releases it.
    EXPECT_FALSE(frame->open(&window, PlatformType::kX11EmbedWindowID));
    EXPECT_FALSE(frame->isOpen());
    frame->close();
}

TEST(ViewTreeTest, BuildingAndTearingDownLeaksNothing)
{
    Log log;
    // Each round constructs five logging views, an overlay, and five more through the page copy:
    // eleven per round, so 100 rounds give 1100. Equal constructed and destroyed counts mean every
    // one was destroyed.
    for (int round = 0; round < 100; ++round)
    {
        CFrame* frame = new CFrame(CRect(0, 0, 120, 80), nullptr);
        auto* page = new CViewContainer(CRect(0, 0, 120, 80));
        auto strip = makeOwned<CBitmap>(CResourceDescription("channel.png"));
        page->setBackground(strip);
        for (int i = 0; i < 5; ++i)
        {
            auto* view = new LoggingView(log, "v", CRect(i * 20, 0, i * 20 + 18, 18));
            // Even-indexed views want idle, so idle walks a mix of views that do and do not.
            view->setWantsIdle(i % 2 == 0);
            page->addView(view);
        }
        page->addView(new FilmStripView(CRect(0, 20, 92, 84), strip, 4, 64));
        frame->addView(page);
        frame->open(nullptr);
        auto* overlay = new LoggingView(log, "overlay", CRect(0, 0, 50, 50));
        frame->setModalView(overlay);
        overlay->forget();
        // The focus view is the page's second child, a logging view.
        frame->setFocusView(page->getView(1));
        frame->idle();
        frame->paintOffscreen();
        CView* copy = page->newCopy();
        copy->forget();
        frame->close();
    }
    EXPECT_EQ(log.constructed, log.destroyed);
    EXPECT_EQ(log.constructed, 100 * (5 + 1 + 5));
}
