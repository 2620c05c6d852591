/*
 * Holds the state every view shares and the default behaviour: background drawing, ignored mouse
 * and key events, and repaint requests passed up through the parent container. attached and
 * removed set and clear the parent, frame and attached flag and report the view to the frame;
 * repaint requests and idle registration take effect only while attached.
 */
#include "editor/toolkit/view.h"

#include "editor/toolkit/draw_context.h"
#include "editor/toolkit/frame.h"
#include "editor/toolkit/view_container.h"

namespace VSTGUI
{

CView::CView(const CRect& size) : size(size) {}

// Parent, frame, attached flag, dirty state and keptAlive are not copied, so a copy starts
// detached and clean.
CView::CView(const CView& other)
    : CBaseObject(other)
    , size(other.size)
    , background(other.background)
    , disabledBackground(other.disabledBackground)
    , alphaValue(other.alphaValue)
    , mouseEnabled(other.mouseEnabled)
    , transparent(other.transparent)
    , visible(other.visible)
    , wantsFocus(other.wantsFocus)
    , idleWanted(other.idleWanted)
{
}

CView::~CView() = default;

void CView::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, CPoint(), alphaValue);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, const float&, const CButtonState&)
{
    return false;
}

int32 CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32 CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool CView::hitTest(const CPoint& where, const CButtonState&)
{
    return size.pointInside(where);
}

void CView::invalid()
{
    setDirty(false);
    invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    // A hidden, detached or parentless view asks for no repaint.
    if (attachedToFrame && parentView && visible)
        parentView->invalidChildRect(rect);
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (rect == size)
        return;
    // The old area is invalidated before the change and the new one after, so a moved view is
    // repainted in both places.
    if (invalidate)
        invalidRect(size);
    size = rect;
    if (invalidate)
        invalid();
}

void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    // Hiding invalidates while still visible, since invalidRect does nothing for a hidden view;
    // showing invalidates only after the flag is set.
    if (!state)
        invalidRect(size);
    visible = state;
    if (state)
        invalid();
}

CBitmap* CView::getDrawBackground() const
{
    if (!mouseEnabled && disabledBackground)
        return disabledBackground;
    return background;
}

void CView::setWantsIdle(bool state)
{
    if (idleWanted == state)
        return;
    idleWanted = state;
    // While detached only the flag changes; attached registers the view later.
    if (!attachedToFrame || !frame)
        return;
    if (state)
        frame->addIdleView(this);
    else
        frame->removeIdleView(this);
}

bool CView::attached(CView* parent)
{
    // A second attach or a null parent is refused with false.
    if (attachedToFrame || !parent)
        return false;
    // Null when the parent is not a container; invalidRect then asks for nothing.
    parentView = dynamic_cast<CViewContainer*>(parent);
    frame = parent->getFrame();
    attachedToFrame = true;
    if (frame)
    {
        if (idleWanted)
            frame->addIdleView(this);
        frame->onViewAdded(this);
    }
    return true;
}

bool CView::removed(CView*)
{
    if (!attachedToFrame)
        return false;
    if (frame)
    {
        frame->onViewRemoved(this);
        if (idleWanted)
            frame->removeIdleView(this);
    }
    attachedToFrame = false;
    parentView = nullptr;
    frame = nullptr;
    return true;
}

CView* CView::getParentView() const
{
    return parentView;
}

CPoint& CView::localToFrame(CPoint& where) const
{
    // Each ancestor's origin is added: a point (3, 4) whose parent sits at (10, 20) in a container
    // at (5, 5) becomes (18, 29).
    for (const CViewContainer* parent = parentView; parent; parent = parent->parentView)
        where.offset(parent->getViewSize().left, parent->getViewSize().top);
    return where;
}

CPoint& CView::frameToLocal(CPoint& where) const
{
    // The same walk, subtracting the origins.
    for (const CViewContainer* parent = parentView; parent; parent = parent->parentView)
        where.offset(-parent->getViewSize().left, -parent->getViewSize().top);
    return where;
}

} // namespace VSTGUI
