#pragma once

#include <memory>
#include <vector>

#include "editor/toolkit/offscreen_context.h"
#include "editor/toolkit/platform_frame.h"
#include "editor/toolkit/view_container.h"

// The root of a view tree: it owns the window (or the offscreen surface), collects invalid areas
// and paints them in one pass, and turns platform events into view calls with mouse capture, a
// focus view and a modal overlay view on top of everything.
namespace VSTGUI
{

class CFrame;

enum CKnobMode : int32
{
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2
};

// The editor that owns a frame.
class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual CFrame* getFrame() const { return frame; }
    // -1: no preference (the frame then uses circular mode).
    virtual int32 getKnobMode() const { return -1; }
    virtual bool beforeSizeChange(const CRect& newSize, const CRect& oldSize);
    virtual void beginEdit(int32 index);
    virtual void endEdit(int32 index);
    // The window system for a frame that has none set: null means none.
    virtual IPlatformFrameFactory* getPlatformFrameFactory() const { return nullptr; }

protected:
    CFrame* frame = nullptr;
};

class IViewAddedRemovedObserver
{
public:
    virtual ~IViewAddedRemovedObserver() = default;
    virtual void onViewAdded(CFrame* frame, CView* view) = 0;
    virtual void onViewRemoved(CFrame* frame, CView* view) = 0;
};

class CFrame : public CViewContainer
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Opens in the platform window `systemWindow` through the platform factory, or, with a null
    // window, offscreen. Attaches the views.
    bool open(void* systemWindow, PlatformType type = PlatformType::kDefaultNative);
    // Detaches and releases every view and gives up the caller's reference to the frame.
    void close();
    bool isOpen() const { return opened; }
    void setPlatformFrameFactory(IPlatformFrameFactory* factory) { platformFactory = factory; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame.get(); }

    // Asks the editor's beforeSizeChange; the same size changes nothing.
    bool setSize(CCoord width, CCoord height);
    VSTGUIEditorInterface* getEditor() const { return editor; }
    int32 getKnobMode() const;
    void enableTooltips(bool state) { tooltips = state; }
    bool tooltipsEnabled() const { return tooltips; }

    // Idle views get onIdle, then every dirty view is invalidated.
    void idle();
    void addIdleView(CView* view);
    void removeIdleView(CView* view);

    void invalid() override;
    void invalidRect(const CRect& rect) override;
    void invalidChildRect(const CRect& rect) override { invalidRect(rect); }
    // The bounds of everything invalidated since the last paint (empty when nothing is).
    const CRect& getInvalidArea() const { return invalidArea; }
    // Paints the collected invalid area once and forgets it.
    void paintInvalidArea(CDrawContext* context);
    // Offscreen frames: paints the invalid area into the surface and returns it.
    COffscreenContext* paintOffscreen();
    COffscreenContext* getOffscreenContext() const { return offscreen; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    // Focus: the view that gets the keys (after the modal view). A handled press on a view that
    // wants the focus gives it that view; a press outside the focus view takes it away. Only a
    // view attached to this frame can take it.
    bool setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // The overlay on top of every view: drawn last and given every mouse event while set. The
    // frame holds its own reference; only one at a time.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    void registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);
    void unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);
    void onViewAdded(CView* view);
    void onViewRemoved(CView* view);

    // Platform entry points: points in frame coordinates.
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons);
    bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons);
    bool platformOnKeyDown(VstKeyCode& keyCode);
    bool platformOnKeyUp(VstKeyCode& keyCode);
    void platformDrawRect(CDrawContext* context, const CRect& rect);

private:
    void attachTree();
    void detachTree();
    void clearModalView();
    void releaseFocusOutside(const CPoint& where);
    void focusPressedView(const CPoint& where);

    VSTGUIEditorInterface* editor;
    IPlatformFrameFactory* platformFactory = nullptr;
    std::unique_ptr<IPlatformFrame> platformFrame;
    SharedPointer<COffscreenContext> offscreen;
    std::vector<CView*> idleViews;
    std::vector<IViewAddedRemovedObserver*> observers;
    CRect invalidArea;
    CView* focusView = nullptr;
    CView* modalView = nullptr;
    bool modalHasMouse = false;
    bool opened = false;
    bool tooltips = false;
};

} // namespace VSTGUI
