#include "editor/views/text_label_qx.h"

namespace VSTGUI
{

CTextLabelQX::CTextLabelQX(const CRect& size, UTF8StringPtr txt, CBitmap* background, int32 style)
    : CTextLabel(size, txt, background, style)
{
}

CTextLabelQX::CTextLabelQX(const CTextLabelQX& other)
    : CTextLabel(other)
    , unitsText(other.unitsText)
{
}

CTextLabelQX::~CTextLabelQX() = default;

void CTextLabelQX::setText(const UTF8String& txt)
{
    CTextLabel::setText(txt);
    if (unitsText.empty())
        return;
    // The base's setter, not this one: the units are appended exactly once.
    CTextLabel::setText(UTF8String(getText().getString() + " " + unitsText));
}

} // namespace VSTGUI
