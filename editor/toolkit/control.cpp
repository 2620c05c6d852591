/*
 * setValue clamps the value and tells the value observers. beginEdit and endEdit nest through a
 * counter, so only the outermost pair reaches the listeners. Every notification goes through
 * tellListeners: the main listener first, then a copy of the sub-listener list. The dirty test
 * compares the value with oldValue, which setDirty(false) records.
 */
#include "editor/toolkit/control.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

bool isLeftClickWithModifiers(const CButtonState& buttons, uint32 modifier)
{
    return buttons.isLeftButton() && buttons.getModifierState() == modifier;
}

CControl::CControl(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background)
    : CView(size)
    , listener(listener)
    , tag(tag)
{
    setBackground(background);
}

// Sub-listeners, observers and the editing count are not copied, so a copy starts with no open
// edit.
CControl::CControl(const CControl& other)
    : CView(other)
    , listener(other.listener)
    , tag(other.tag)
    , value(other.value)
    , vmin(other.vmin)
    , vmax(other.vmax)
    , defaultValue(other.defaultValue)
    , oldValue(other.oldValue)
    , wheelInc(other.wheelInc)
    , backOffset(other.backOffset)
{
}

CControl::~CControl() = default;

void CControl::setValue(float val)
{
    // Without this check, a NaN would come out as vmax, because std::min returns its first
    // argument when the comparison fails.
    if (std::isnan(val))
        val = vmin;
    const float previous = value;
    value = std::max(vmin, std::min(vmax, val));
    // Observers hear only real changes: with the value at 1 in 0..1, setValue(3) leaves 1 and
    // tells no one.
    if (value != previous && !valueObservers.empty())
    {
        const auto toTell = valueObservers; // an observer may unregister itself
        for (IControlValueObserver* observer : toTell)
            observer->controlValueSet(this);
    }
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    // The negated test also maps a NaN range or vmax < vmin to 0.
    if (!(range > 0.f))
        return 0.f;
    return (value - vmin) / range;
}

void CControl::setValueNormalized(float normalized)
{
    if (std::isnan(normalized))
        normalized = 0.f;
    normalized = std::max(0.f, std::min(1.f, normalized));
    // Worked example: with min -1, max 1 and n = 0.75, the result is setValue(-1 + 0.75 * 2) =
    // setValue(0.5).
    setValue(vmin + normalized * getRange());
}

void CControl::bounceValue()
{
    // Unlike setValue, this tells no observers.
    value = std::max(vmin, std::min(vmax, value));
}

void CControl::registerControlListener(IControlListener* subListener)
{
    if (subListener &&
        std::find(subListeners.begin(), subListeners.end(), subListener) == subListeners.end())
        subListeners.push_back(subListener);
}

void CControl::unregisterControlListener(IControlListener* subListener)
{
    subListeners.erase(std::remove(subListeners.begin(), subListeners.end(), subListener),
                       subListeners.end());
}

void CControl::registerValueObserver(IControlValueObserver* observer)
{
    if (observer &&
        std::find(valueObservers.begin(), valueObservers.end(), observer) == valueObservers.end())
        valueObservers.push_back(observer);
}

void CControl::unregisterValueObserver(IControlValueObserver* observer)
{
    valueObservers.erase(std::remove(valueObservers.begin(), valueObservers.end(), observer),
                         valueObservers.end());
}

template <class Call>
void CControl::tellListeners(Call call)
{
    if (listener)
        call(listener);
    const auto toTell = subListeners; // a listener may unregister itself
    for (IControlListener* subListener : toTell)
        call(subListener);
}

void CControl::beginEdit()
{
    // Two nested begins produce a single controlBeginEdit.
    if (++editing == 1)
        tellListeners([this](IControlListener* l) { l->controlBeginEdit(this); });
}

void CControl::endEdit()
{
    // An unmatched end is ignored, so the counter never goes below zero.
    if (editing <= 0)
        return;
    if (--editing == 0)
        tellListeners([this](IControlListener* l) { l->controlEndEdit(this); });
}

void CControl::valueChanged()
{
    tellListeners([this](IControlListener* l) { l->valueChanged(this); });
}

bool CControl::checkDefaultValue(CButtonState button)
{
    if (!isLeftClickWithModifiers(button, kDefaultValueModifier))
        return false;
    // When the value already equals the default, no edit happens, but true still consumes the
    // click.
    if (getDefaultValue() != getValue())
    {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
    }
    return true;
}

CMouseEventResult CControl::onMouseCancel()
{
    if (isEditing())
        endEdit();
    return kMouseEventHandled;
}

void CControl::cancelEdit(float restored)
{
    if (!isEditing())
        return;
    // Set directly, with no clamp and no observer calls.
    value = restored;
    if (isDirty())
    {
        valueChanged();
        invalid();
    }
    endEdit();
}

bool CControl::isDirty() const
{
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    // Cleaning records the current value as the baseline; setDirty(true) keeps the old baseline.
    if (!state)
        oldValue = value;
}

} // namespace VSTGUI
