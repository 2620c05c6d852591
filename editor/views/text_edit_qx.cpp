#include "editor/views/text_edit_qx.h"

using namespace VSTGUI;

CTextEditQX::CTextEditQX(const CRect& size, IControlListener* listener, int32 tag,
                         UTF8StringPtr txt, CBitmap* background, int32 style)
    : CTextEdit(size, listener, tag, txt, background, style)
{
}

// A copy carries the units, so it shows texts as the original does.
CTextEditQX::CTextEditQX(const CTextEditQX& other) : CTextEdit(other), unitsText(other.unitsText) {}

CTextEditQX::~CTextEditQX() = default;

void CTextEditQX::setText(const UTF8String& txt)
{
    CTextEdit::setText(txt);
    if (unitsText.empty())
        return;
    // The base's setter, not this one: the units are appended exactly once.
    CTextEdit::setText(UTF8String(getText().getString() + " " + unitsText));
}
