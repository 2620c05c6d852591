#pragma once

#include <string>

#include "editor/toolkit/param_display.h"

// A text label that shows every text set on it followed by a blank and its units ("0.50 dB").
namespace VSTGUI
{

class CTextLabelQX : public CTextLabel
{
public:
    CTextLabelQX(const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
                 int32 style = 0);
    CTextLabelQX(const CTextLabelQX& other);
    ~CTextLabelQX() override;

    void setText(const UTF8String& txt) override;
    CView* newCopy() const override { return new CTextLabelQX(*this); }

    // UTF-8 units, set by the view's creator; empty shows texts unchanged.
    std::string unitsText;
};

} // namespace VSTGUI
