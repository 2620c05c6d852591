/*
 * Provides small views for tests of the view tree. LoggingView appends one line of text per
 * callback to a Log the test owns, and it counts constructions and destructions there, so a test
 * can compare event order and check that copies and removals balance. SpillView and FilmStripView
 * draw in ways whose pixels show whether clipping and film-strip offsets work. Each Log must
 * outlive every LoggingView that refers to it, because the views hold only a reference to it.
 */
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/view_container.h"

// Small views for exercising the tree: each records what happened to it in a log the test owns.
namespace test_views
{

using namespace VSTGUI;

// Entries are appended in callback order. constructed minus destroyed gives the number of
// LoggingViews still alive.
struct Log
{
    std::vector<std::string> events;
    int constructed = 0;
    int destroyed = 0;
};

class LoggingView : public CView
{
public:
    LoggingView(Log& log, std::string name, const CRect& size) : CView(size), log(log), name(name)
    {
        ++log.constructed;
    }
    // Copies log under the original name with an apostrophe appended, so a copy of "a" reports as
    // "a'". This includes copies made by newCopy.
    LoggingView(const LoggingView& other) : CView(other), log(other.log), name(other.name + "'")
    {
        ++log.constructed;
    }
    ~LoggingView() override { ++log.destroyed; }

    void draw(CDrawContext* context) override
    {
        ++drawCount;
        log.events.push_back("draw " + name);
        CView::draw(context);
    }
    // Returns downResult, so a test can choose the result the frame gets for a press.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        record("down", where);
        return downResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        record("moved", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        record("up", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseCancel() override
    {
        log.events.push_back("cancel " + name);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const float& distance, const CButtonState&) override
    {
        // Only the x coordinate is logged, truncated to int. std::to_string prints the distance
        // with six decimals, e.g. "wheel a 12 1.000000".
        log.events.push_back("wheel " + name + " " + std::to_string(static_cast<int>(where.x)) +
                             " " + std::to_string(distance));
        return true;
    }
    int32 onKeyDown(VstKeyCode& key) override
    {
        log.events.push_back("key " + name + " " + std::to_string(key.character));
        return 1;
    }
    void takeFocus() override { log.events.push_back("focus " + name); }
    void looseFocus() override { log.events.push_back("unfocus " + name); }
    void onIdle() override { log.events.push_back("idle " + name); }
    bool attached(CView* parent) override
    {
        // The entry is logged after the base call. removed logs before its base call.
        const bool result = CView::attached(parent);
        log.events.push_back("attached " + name);
        return result;
    }
    bool removed(CView* parent) override
    {
        log.events.push_back("removed " + name);
        return CView::removed(parent);
    }
    CView* newCopy() const override { return new LoggingView(*this); }

    CMouseEventResult downResult = kMouseEventHandled;
    int drawCount = 0;

private:
    // The format is "<what> <name> <x>,<y>" with both coordinates truncated toward zero, so a
    // press at (20.7, 15.2) on "a" logs "down a 20,15".
    void record(const char* what, const CPoint& where)
    {
        log.events.push_back(std::string(what) + " " + name + " " +
                             std::to_string(static_cast<int>(where.x)) + "," +
                             std::to_string(static_cast<int>(where.y)));
    }

    Log& log;
    std::string name;
};

// Fills far beyond its own size, so that only the clip keeps the colour in.
class SpillView : public CView
{
public:
    SpillView(const CRect& size, const CColor& colour) : CView(size), colour(colour) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        CRect huge = getViewSize();
        // Grows the rectangle by 500 on every side, so only the context's clip can hold back what
        // falls outside the view's own bounds.
        huge.extend(500, 500);
        context->drawRect(huge, kDrawFilled);
        setDirty(false);
    }

private:
    CColor colour;
};

// Shows frame floor(value * (frames - 1)) of its background film strip.
class FilmStripView : public CView
{
public:
    FilmStripView(const CRect& size, CBitmap* strip, int frames, CCoord frameHeight)
        : CView(size)
        , frames(frames)
        , frameHeight(frameHeight)
    {
        setBackground(strip);
    }
    void draw(CDrawContext* context) override
    {
        // For example, value 0.5 with 5 frames gives floor(2.0) = 2, and value 1 gives the last
        // frame, frames - 1. value is used unclamped, so it must stay within 0..1 for the offset
        // to stay inside the strip.
        const int frame = static_cast<int>(std::floor(value * (frames - 1)));
        // Draws the background shifted down by whole frames. The background is dereferenced
        // without a check, so strip must not be null.
        getBackground()->draw(context, getViewSize(), CPoint(0, frame * frameHeight));
        setDirty(false);
    }

    float value = 0;

private:
    int frames;
    CCoord frameHeight;
};

} // namespace test_views
