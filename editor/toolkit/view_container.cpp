/*
 * Keeps an ordered list of owned child views and routes drawing, mouse, wheel, dirty-state and
 * attach notices to them, converting points into its own coordinates. drawRect paints the
 * background, moves the context origin and clips each child. A handled press sets mouseDownView,
 * which then alone gets moves, the release and a cancel; removing that child or the container
 * clears it. Attach and removal pass down to every child around the base bookkeeping.
 */
#include "editor/toolkit/view_container.h"

#include <algorithm>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
CPoint toLocal(const CPoint& where, const CRect& size)
{
    // A point (30, 20) in a container at (10, 10) gives (20, 10).
    return CPoint(where.x - size.left, where.y - size.top);
}

bool handled(CMouseEventResult result)
{
    // Both not-handled results count as unhandled, so the next child below is tried.
    return result != kMouseEventNotHandled && result != kMouseEventNotImplemented;
}
} // namespace

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other)
    , backgroundColor(other.backgroundColor)
{
    // newCopy keeps each child's own class; addView takes over the new reference.
    for (const CView* child : other.children)
        addView(child->newCopy());
}

CViewContainer::~CViewContainer()
{
    // Children are detached and their references given up.
    removeAll();
}

bool CViewContainer::addView(CView* view)
{
    // Null and a view already held are refused, so no view appears twice.
    if (!view || isChild(view))
        return false;
    children.push_back(view);
    if (isAttached())
    {
        view->attached(this);
        // A child added to an attached container is attached and repainted at once; otherwise
        // attaching the container attaches it later.
        view->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto found = std::find(children.begin(), children.end(), view);
    if (found == children.end())
        return false;
    // A removed child must not get later moves or the release.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (view->isAttached())
    {
        // Invalidated before removed, since a detached view asks for no repaint.
        view->invalidRect(view->getViewSize());
        view->removed(this);
    }
    children.erase(found);
    if (withForget)
        view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    mouseDownView = nullptr;
    while (!children.empty())
        removeView(children.back(), withForget);
    return true;
}

CView* CViewContainer::getView(int32 index) const
{
    // Any out-of-range index, negative included, gives null.
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const
{
    const CPoint local = toLocal(where, size);
    // Last child first, so the topmost under the point wins; hidden children are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getViewSize().pointInside(local))
            continue;
        if (deep)
        {
            if (auto* container = dynamic_cast<CViewContainer*>(child))
            {
                // With deep, a container child with nothing inside under the point is itself
                // returned.
                if (CView* inner = container->getViewAt(local, true))
                    return inner;
            }
        }
        return child;
    }
    return nullptr;
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    drawBackgroundRect(context, updateRect);
    CRect localUpdate = updateRect;
    // With size (10, 10, 110, 60) and update (0, 0, 50, 50), the bound rect (10, 10, 50, 50)
    // becomes (0, 0, 40, 40) in child coordinates.
    localUpdate.bound(size).offset(-size.left, -size.top);
    // Saving the state keeps the offset change from reaching siblings the parent draws next.
    context->saveGlobalState();
    context->setOffset(context->getOffset() + size.getTopLeft());
    drawChildren(context, localUpdate);
    context->restoreGlobalState();
    setDirty(false);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    if (!getTransparency())
    {
        CRect area = size;
        area.bound(updateRect);
        context->setFillColor(backgroundColor);
        context->drawRect(area, kDrawFilled);
    }
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, CPoint(), getAlphaValue());
}

void CViewContainer::drawChildren(CDrawContext* context, const CRect& localUpdate)
{
    const CRect clipBefore = context->getClipRect();
    for (CView* child : children)
    {
        if (!child->isVisible())
            continue;
        CRect clip = child->getViewSize();
        // Each child draws only where its size, the update and the clip the context already had
        // overlap; that clip is restored after the loop.
        clip.bound(localUpdate).bound(clipBefore);
        if (clip.isEmpty())
            continue;
        context->setClipRect(clip);
        child->drawRect(context, clip);
    }
    context->setClipRect(clipBefore);
}

CView* CViewContainer::findHitChild(const CPoint& local, const CButtonState& buttons) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(local, buttons))
            return child;
    }
    return nullptr;
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where, size);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons))
            continue;
        CPoint point = local;
        child->remember(); // the press may remove the child from the tree
        const CMouseEventResult result = child->onMouseDown(point, buttons);
        // A child removed by its own press must not become mouseDownView.
        const bool stillChild = isChild(child);
        child->forget();
        // A child that ignores the press passes it to the one below.
        if (!handled(result))
            continue;
        // Other handled results are returned without capturing later moves and the release.
        if (result == kMouseEventHandled && stillChild)
            mouseDownView = child;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // Cleared before the call, so the capture ends with this release whatever the child does.
    CView* view = std::exchange(mouseDownView, nullptr);
    if (!view)
        return kMouseEventNotHandled;
    CPoint local = toLocal(where, size);
    view->remember();
    const CMouseEventResult result = view->onMouseUp(local, buttons);
    view->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = toLocal(where, size);
    if (!mouseDownView)
    {
        // Without a press the move goes to the view under the mouse.
        CView* hover = findHitChild(local, buttons);
        return hover ? hover->onMouseMoved(local, buttons) : kMouseEventNotHandled;
    }
    CView* view = mouseDownView;
    view->remember();
    const CMouseEventResult result = view->onMouseMoved(local, buttons);
    // The capture ends only if the child wants no more moves and was not replaced during the call.
    if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == view)
        mouseDownView = nullptr;
    view->forget();
    return result;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    CView* view = std::exchange(mouseDownView, nullptr);
    if (!view)
        return kMouseEventNotHandled;
    view->remember();
    const CMouseEventResult result = view->onMouseCancel();
    view->forget();
    return result;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance,
                             const CButtonState& buttons)
{
    const CPoint local = toLocal(where, size);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        // Children are tried topmost first until one uses the wheel.
        if (child->isVisible() && child->getMouseEnabled() && child->hitTest(local, buttons) &&
            child->onWheel(local, distance, buttons))
            return true;
    }
    return false;
}

bool CViewContainer::isDirty() const
{
    if (CView::isDirty())
        return true;
    // Dirty when the container or any child is; container children check their own children in
    // turn.
    return std::any_of(children.begin(), children.end(),
                       [](const CView* child) { return child->isDirty(); });
}

void CViewContainer::invalidateDirtyViews()
{
    for (CView* child : children)
    {
        auto* container = dynamic_cast<CViewContainer*>(child);
        if (!container)
        {
            if (child->isDirty())
                child->invalid();
            continue;
        }
        // A dirty container is invalidated whole, which covers its children, so it is not searched
        // further.
        if (container->CView::isDirty()) // its own state, not its children's
            container->invalid();
        else
            container->invalidateDirtyViews();
    }
}

void CViewContainer::invalidChildRect(const CRect& rect)
{
    CRect inParent = rect;
    // A child rect (0, 0, 40, 40) in a container at (10, 10, 110, 60) becomes (10, 10, 50, 50),
    // cut to the container before going to its parent.
    inParent.offset(size.left, size.top).bound(size);
    if (!inParent.isEmpty())
        invalidRect(inParent);
}

bool CViewContainer::attached(CView* parent)
{
    // Children attach only once this container is attached and knows its frame.
    if (!CView::attached(parent))
        return false;
    for (CView* child : children)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttached())
        return false;
    // Children are told before the base clears the frame, so their frame notices still arrive.
    mouseDownView = nullptr;
    for (CView* child : children)
        child->removed(this);
    return CView::removed(parent);
}

} // namespace VSTGUI
