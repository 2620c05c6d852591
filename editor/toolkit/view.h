#pragma once

#include <memory>
#include <vector>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/button_state.h"
#include "editor/toolkit/geometry.h"

// The base of everything in a frame's view tree. A view's size is given in its parent's
// coordinates; mouse points arrive in the same coordinates.
namespace VSTGUI
{

class CDrawContext;
class CFrame;
class CViewContainer;

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;
    CView& operator=(const CView&) = delete;

    // Drawing: the background bitmap by default. drawRect is what containers call.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    // 1 when the key was used, -1 otherwise.
    virtual int32 onKeyDown(VstKeyCode& keyCode);
    virtual int32 onKeyUp(VstKeyCode& keyCode);
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState());

    virtual void takeFocus() {}
    virtual void looseFocus() {}
    void setWantsFocus(bool state) { wantsFocus = state; }
    bool getWantsFocus() const { return wantsFocus; }

    // Marks the view's area for the next paint and clears the dirty state.
    virtual void invalid();
    // rect is in the same coordinates as the view size.
    virtual void invalidRect(const CRect& rect);
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }

    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    virtual void setMouseEnabled(bool state = true) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    void setAlphaValue(float alpha) { alphaValue = alpha; }
    float getAlphaValue() const { return alphaValue; }

    virtual void setBackground(CBitmap* bitmap) { background = bitmap; }
    CBitmap* getBackground() const { return background; }
    virtual void setDisabledBackground(CBitmap* bitmap) { disabledBackground = bitmap; }
    CBitmap* getDisabledBackground() const { return disabledBackground; }
    // The disabled background while the view is not mouse-enabled and has one, else the
    // background.
    CBitmap* getDrawBackground() const;

    // Idle calls come from the frame while the view is attached and wants them.
    void setWantsIdle(bool state);
    bool wantsIdle() const { return idleWanted; }
    virtual void onIdle() {}

    // Tree notices. A view is attached once its parent is in an open frame.
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return attachedToFrame; }
    CView* getParentView() const;
    CFrame* getFrame() const { return frame; }

    // A point in this view's coordinates (its parent's) to frame coordinates, and back.
    CPoint& localToFrame(CPoint& where) const;
    CPoint& frameToLocal(CPoint& where) const;

    // A new view of the same class made from this one.
    virtual CView* newCopy() const { return new CView(*this); }

    // Keeps an object alive until the view is destroyed, after its children (the controller
    // made for the view's subtree). Copies of the view do not share it.
    void keepAlive(std::shared_ptr<void> object) { keptAlive.push_back(std::move(object)); }

protected:
    CRect size;

private:
    friend class CViewContainer;
    friend class CFrame;

    CViewContainer* parentView = nullptr;
    CFrame* frame = nullptr;
    SharedPointer<CBitmap> background;
    SharedPointer<CBitmap> disabledBackground;
    float alphaValue = 1.f;
    bool mouseEnabled = true;
    bool transparent = false;
    bool visible = true;
    bool dirty = false;
    bool wantsFocus = false;
    bool idleWanted = false;
    bool attachedToFrame = false;
    std::vector<std::shared_ptr<void>> keptAlive;
};

} // namespace VSTGUI
