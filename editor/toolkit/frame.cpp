/*
 * Ties a view tree to a platform window or, without one, to an offscreen context. open attaches
 * the tree; close and destruction detach it, clearing modal view and focus first. Invalidations
 * are cut to the frame and merged into one rectangle, later painted through drawRect. Mouse, wheel
 * and key events go to the modal view when there is one, otherwise to the tree or the focus view,
 * and idle ticks go to registered idle views.
 */
#include "editor/toolkit/frame.h"

#include <algorithm>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

// By default every size change is allowed and edits are not reported.
bool VSTGUIEditorInterface::beforeSizeChange(const CRect&, const CRect&)
{
    return true;
}

void VSTGUIEditorInterface::beginEdit(int32) {}

void VSTGUIEditorInterface::endEdit(int32) {}

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor)
    : CViewContainer(size)
    , editor(editor)
{
}

CFrame::~CFrame()
{
    // Views are told while the frame is still whole.
    if (opened)
        detachTree();
    removeAll();
}

bool CFrame::open(void* systemWindow, PlatformType type)
{
    // A second open fails instead of creating a second platform frame.
    if (opened)
        return false;
    if (systemWindow)
    {
        // A factory set on the frame wins over the editor's.
        IPlatformFrameFactory* factory = platformFactory ? platformFactory
                                         : editor        ? editor->getPlatformFrameFactory()
                                                         : nullptr;
        if (!factory)
            return false;
        platformFrame = factory->createPlatformFrame(this, size, systemWindow, type);
        if (!platformFrame)
            return false;
    }
    else
    {
        // Without a system window the frame paints into an offscreen context of its own size, read
        // back through paintOffscreen.
        offscreen = COffscreenContext::create(static_cast<int32>(getWidth()),
                                              static_cast<int32>(getHeight()));
    }
    opened = true;
    // The tree is attached only once the frame counts as open, so invalidations made while
    // attaching are recorded.
    attachTree();
    invalid();
    return true;
}

void CFrame::close()
{
    if (opened)
        detachTree();
    removeAll();
    platformFrame.reset();
    offscreen = nullptr;
    opened = false;
    forget();
}

void CFrame::attachTree()
{
    frame = this;
    parentView = nullptr;
    attachedToFrame = true;
    for (int32 i = 0; i < getNbViews(); ++i)
        getView(i)->attached(this);
}

void CFrame::detachTree()
{
    // The modal view and focus go first, so they get their calls while the tree is still attached.
    clearModalView();
    setFocusView(nullptr);
    for (int32 i = 0; i < getNbViews(); ++i)
        getView(i)->removed(this);
    attachedToFrame = false;
    // No idle calls or pending repaints outlive detaching.
    idleViews.clear();
    invalidArea = CRect();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    const CRect newSize(size.left, size.top, size.left + width, size.top + height);
    // An unchanged size succeeds without asking the editor.
    if (newSize == size)
        return true;
    // The editor can refuse; then nothing changes and false is returned.
    if (editor && !editor->beforeSizeChange(newSize, size))
        return false;
    size = newSize;
    if (platformFrame)
        platformFrame->setSize(size);
    if (offscreen)
        offscreen =
            COffscreenContext::create(static_cast<int32>(width), static_cast<int32>(height));
    invalid();
    return true;
}

int32 CFrame::getKnobMode() const
{
    const int32 mode = editor ? editor->getKnobMode() : -1;
    // -1 from the editor, or no editor, means circular mode.
    return mode == -1 ? kCircularMode : mode;
}

void CFrame::idle()
{
    const std::vector<CView*> views = idleViews; // onIdle may add or remove idle views
    for (CView* view : views)
    {
        // Views removed by an earlier onIdle in this tick are skipped; views added wait for the
        // next tick.
        if (std::find(idleViews.begin(), idleViews.end(), view) != idleViews.end())
            view->onIdle();
    }
    // The modal overlay is not part of the tree, so its dirty flag is checked here on its own.
    invalidateDirtyViews();
    if (modalView && modalView->isDirty())
        modalView->invalid();
}

void CFrame::addIdleView(CView* view)
{
    if (std::find(idleViews.begin(), idleViews.end(), view) == idleViews.end())
        idleViews.push_back(view);
}

void CFrame::removeIdleView(CView* view)
{
    idleViews.erase(std::remove(idleViews.begin(), idleViews.end(), view), idleViews.end());
}

void CFrame::invalid()
{
    // The whole frame is queued, so its own dirty flag is cleared.
    setDirty(false);
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

void CFrame::invalidRect(const CRect& rect)
{
    // Before open and after close, invalidations are dropped.
    if (!opened)
        return;
    CRect area = rect;
    area.bound(CRect(0, 0, getWidth(), getHeight()));
    if (area.isEmpty())
        return;
    // Rectangles merge into their bounding box: (0, 0, 10, 10) and (20, 20, 30, 30) give (0, 0,
    // 30, 30).
    invalidArea.unite(area);
    if (platformFrame)
        platformFrame->invalidRect(area);
}

void CFrame::paintInvalidArea(CDrawContext* context)
{
    if (invalidArea.isEmpty() || !context)
        return;
    const CRect area = invalidArea;
    // Cleared before painting, so anything invalidated while drawing waits for the next paint.
    invalidArea = CRect();
    platformDrawRect(context, area);
}

COffscreenContext* CFrame::paintOffscreen()
{
    if (!offscreen)
        return nullptr;
    paintInvalidArea(offscreen);
    return offscreen;
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& rect)
{
    context->saveGlobalState();
    // Platform rectangles are in frame coordinates, so the offset starts at zero.
    context->setOffset(CPoint());
    drawRect(context, rect);
    context->restoreGlobalState();
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area = updateRect;
    area.bound(CRect(0, 0, getWidth(), getHeight()));
    if (area.isEmpty())
        return;
    context->saveGlobalState();
    context->setClipRect(area);
    // A transparent frame erases the area first so old pixels do not show through.
    if (getTransparency())
        context->clearRect(area);
    CViewContainer::drawRect(context, area);
    // The overlay is painted last, over the tree, clipped to its own bounds and the area.
    if (modalView && modalView->isVisible())
    {
        CRect clip = modalView->getViewSize();
        clip.bound(area);
        if (!clip.isEmpty())
        {
            context->setClipRect(clip);
            modalView->drawRect(context, clip);
        }
    }
    context->restoreGlobalState();
}

bool CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return true;
    // Only a view of this open tree: the frame learns of its removal and never keeps it dangling.
    if (view && (view->getFrame() != this || !view->isAttached()))
        return false;
    // The new focus is recorded before looseFocus and takeFocus run, so both see the current focus
    // view.
    CView* old = focusView;
    focusView = view;
    if (old)
        old->looseFocus();
    if (view)
        view->takeFocus();
    return true;
}

bool CFrame::setModalView(CView* view)
{
    if (!view)
    {
        clearModalView();
        return true;
    }
    // One modal view at a time, and only on an open frame.
    if (modalView || !opened)
        return false;
    // The frame holds this reference until clearModalView.
    view->remember();
    modalView = view;
    view->attached(this);
    view->invalid();
    return true;
}

void CFrame::clearModalView()
{
    CView* view = modalView;
    if (!view)
        return;
    // Cleared before the view is told, so code run from removed sees no modal view; the reference
    // is released last.
    modalView = nullptr;
    modalHasMouse = false;
    invalidRect(view->getViewSize());
    if (view->isAttached())
        view->removed(this);
    view->forget();
}

void CFrame::registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void CFrame::unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void CFrame::onViewAdded(CView* view)
{
    // Observers are called from a copy, so one may unregister during its call.
    const auto toTell = observers;
    for (auto* observer : toTell)
        observer->onViewAdded(this, view);
}

void CFrame::onViewRemoved(CView* view)
{
    if (view == focusView)
        focusView = nullptr;
    const auto toTell = observers;
    for (auto* observer : toTell)
        observer->onViewRemoved(this, view);
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (CView* view = modalView)
    {
        view->remember(); // the overlay may close itself
        const CMouseEventResult result = view->onMouseDown(where, buttons);
        // The up event reaches the overlay only if it handled the down and is still the modal
        // view.
        modalHasMouse = result == kMouseEventHandled && modalView == view;
        view->forget();
        return result;
    }
    releaseFocusOutside(where);
    // Copied because onMouseDown takes where by reference and may change it.
    const CPoint pressed = where;
    const CMouseEventResult result = onMouseDown(where, buttons);
    if (result == kMouseEventHandled || result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        focusPressedView(pressed);
    return result;
}

void CFrame::focusPressedView(const CPoint& where)
{
    // A press on a view that wants the keys gives it the focus.
    CView* view = getViewAt(where, true);
    // Never while an overlay is open.
    if (view && view->getWantsFocus() && view->getMouseEnabled() && !modalView)
        setFocusView(view);
}

void CFrame::releaseFocusOutside(const CPoint& where)
{
    if (!focusView)
        return;
    CPoint local = where;
    focusView->frameToLocal(local);
    if (!focusView->getViewSize().pointInside(local))
        setFocusView(nullptr);
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (CView* view = modalView)
    {
        view->remember();
        const CMouseEventResult result = view->onMouseMoved(where, buttons);
        view->forget();
        return result;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (CView* view = modalView)
    {
        // Reads and clears the flag at once; an up without a handled down is not passed on.
        if (!std::exchange(modalHasMouse, false))
            return kMouseEventNotHandled;
        view->remember();
        const CMouseEventResult result = view->onMouseUp(where, buttons);
        view->forget();
        return result;
    }
    return onMouseUp(where, buttons);
}

bool CFrame::platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (modalView)
        return modalView->onWheel(where, distance, buttons);
    return onWheel(where, distance, buttons);
}

bool CFrame::platformOnKeyDown(VstKeyCode& keyCode)
{
    // A result of 1 counts as handled; with an overlay open, the focus view gets no keys.
    if (modalView)
        return modalView->onKeyDown(keyCode) == 1;
    return focusView && focusView->onKeyDown(keyCode) == 1;
}

bool CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    if (modalView)
        return modalView->onKeyUp(keyCode) == 1;
    return focusView && focusView->onKeyUp(keyCode) == 1;
}

} // namespace VSTGUI
