#pragma once

#include <vector>

#include "editor/toolkit/param_display.h"

// A control that shows one entry of a list and picks another from a popup list, drawn in the
// frame's overlay layer. The value is the index of the current entry.
namespace VSTGUI
{

class COptionMenu : public CParamDisplay
{
public:
    COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32 style = 0);
    COptionMenu(const COptionMenu& other);

    // Appends (index -1) or inserts the entry; answers its index. The range follows the entries.
    int32 addEntry(const UTF8String& title, int32 index = -1);
    bool removeEntry(int32 index);
    void removeAllEntry();
    int32 getNbEntries() const { return static_cast<int32>(entries.size()); }
    // The entry's title; null for an index outside the list.
    const UTF8String* getEntry(int32 index) const;
    int32 getCurrentIndex() const;
    bool setCurrent(int32 index);

    // Opens the popup in the frame's overlay; false without a frame or entries.
    bool popup();
    bool isPopupOpen() const { return popupView != nullptr; }
    CView* getPopupView() const { return popupView; }
    // Makes the entry current in an edit of its own and tells the listener.
    void pickEntry(int32 index);
    // The popup is gone (picked, dismissed or closed with the frame).
    void popupClosed() { popupView = nullptr; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return new COptionMenu(*this); }

    static constexpr CCoord kRowHeight = 18;

private:
    void updateRange();
    CRect popupRect() const;

    std::vector<UTF8String> entries;
    SharedPointer<CBitmap> bgWhenClick;
    CView* popupView = nullptr;
};

} // namespace VSTGUI
