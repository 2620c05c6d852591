#pragma once

#include <vector>

#include "editor/toolkit/view.h"

// The base of every control: a value in a range, a tag, a listener told about edits, and the
// helpers the stock controls share (clamping, normalised access, default-value clicks).
namespace VSTGUI
{

class CControl;

// Style bits shared by the controls.
enum CControlStyle : int32
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 3,   // horizontal: the value grows from the left
    kRight = 1 << 4,  // horizontal: the value grows from the right
    kTop = 1 << 5,    // vertical: the value grows from the top
    kBottom = 1 << 6, // vertical: the value grows from the bottom
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kCheckStyle = 1 << 13, // option menu: a check mark beside the current entry
    kNoFrame = 1 << 14,
    kRoundRectStyle = 1 << 15
};

class IControlListener
{
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

// Told after setValue really changed a control's value, whatever asked for it (an edit or an
// update from outside), so a view can follow a control without being its listener.
class IControlValueObserver
{
public:
    virtual ~IControlValueObserver() = default;
    virtual void controlValueSet(CControl* control) = 0;
};

// Controls whose background is a strip of images, one per value step.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32 count) { subPixmaps = count; }
    virtual int32 getNumSubPixmaps() const { return subPixmaps; }
    // The image count from the background's height (one image when the height is unknown).
    virtual void autoComputeHeightOfOneImage() = 0;

protected:
    CCoord heightOfOneImage = 0;
    int32 subPixmaps = 0;
};

class CControl : public CView
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
             CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    // Clamps into the range; a value that is not a number becomes the minimum.
    virtual void setValue(float val);
    virtual float getValue() const { return value; }
    // (value - min) / range; 0 for an empty range.
    virtual float getValueNormalized() const;
    // Clamps to 0..1, then sets min + n * range.
    virtual void setValueNormalized(float normalized);
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float val) { oldValue = val; }
    virtual float getOldValue() const { return oldValue; }
    // Clamps the stored value into the range.
    virtual void bounceValue();

    virtual void setTag(int32 val) { tag = val; }
    virtual int32 getTag() const { return tag; }
    virtual void setListener(IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const { return listener; }
    // Further listeners, told after the listener; not carried over by copies.
    void registerControlListener(IControlListener* subListener);
    void unregisterControlListener(IControlListener* subListener);
    // Observers of values set through setValue; not carried over by copies.
    void registerValueObserver(IControlValueObserver* observer);
    void unregisterValueObserver(IControlValueObserver* observer);

    // Nested edits: the outermost begin and end reach the listeners.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }
    // Ends an open edit with the value put back to `restored`, telling the listener when that
    // changes it; does nothing when no edit is open.
    void cancelEdit(float restored);
    int32 getEditing() const { return editing; }
    // Tells the listener, then the sub-listeners.
    virtual void valueChanged();

    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // A left-button click with exactly the default-value modifier sets the default value in
    // an edit of its own; answers whether the click was one.
    virtual bool checkDefaultValue(CButtonState button);
    // Closes the edit a drag opened.
    CMouseEventResult onMouseCancel() override;

    // Dirty while the value differs from the value at the last clean.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    CView* newCopy() const override = 0;

protected:
    // Every sub-listener and the listener, in the order they are told.
    template <class Call>
    void tellListeners(Call call);

    IControlListener* listener;
    int32 tag;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    float oldValue = 1.f;
    float wheelInc = 0.1f;
    CPoint backOffset;

private:
    std::vector<IControlListener*> subListeners;
    std::vector<IControlValueObserver*> valueObservers;
    int32 editing = 0;
};

// The modifier bits of a button state equal `modifier` exactly, with the left button alone.
bool isLeftClickWithModifiers(const CButtonState& buttons, uint32 modifier);

} // namespace VSTGUI
