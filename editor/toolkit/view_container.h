#pragma once

#include <vector>

#include "editor/toolkit/color.h"
#include "editor/toolkit/view.h"

// A view holding child views in its own coordinates (origin at its top-left corner). Children
// are drawn in order, each clipped to its size; the topmost (last) child under the mouse is hit
// first.
namespace VSTGUI
{

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    // Copies every child through its newCopy.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    // Takes over the caller's reference to the view.
    virtual bool addView(CView* view);
    // Detaches the view; with `withForget` its reference is given up as well.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    int32 getNbViews() const { return static_cast<int32>(children.size()); }
    CView* getView(int32 index) const;
    bool isChild(const CView* view) const;
    // The topmost visible child under the point (in this container's parent coordinates);
    // with `deep`, the innermost view under it.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    const CColor& getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    bool isDirty() const override;
    // Invalidates every dirty view below this container.
    void invalidateDirtyViews();
    // rect is in this container's own coordinates (those of its children).
    virtual void invalidChildRect(const CRect& rect);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new CViewContainer(*this); }

    // The child that took the last press and gets the moves and the release.
    CView* getMouseDownView() const { return mouseDownView; }

protected:
    // Draws the background colour (unless transparent) and bitmap into the view size.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);
    // Draws the children into the context, whose offset is this container's origin.
    void drawChildren(CDrawContext* context, const CRect& localUpdate);
    CView* findHitChild(const CPoint& local, const CButtonState& buttons) const;

private:
    std::vector<CView*> children;
    CColor backgroundColor = kBlackCColor;
    CView* mouseDownView = nullptr;
};

} // namespace VSTGUI
