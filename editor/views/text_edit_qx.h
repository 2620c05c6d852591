#pragma once

#include <string>

#include "editor/toolkit/text_edit.h"

// A text edit that shows every text set on it followed by a blank and its units ("0.50 dB").
class CTextEditQX : public VSTGUI::CTextEdit
{
public:
    CTextEditQX(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                VSTGUI::UTF8StringPtr txt = nullptr, VSTGUI::CBitmap* background = nullptr,
                VSTGUI::int32 style = 0);
    CTextEditQX(const CTextEditQX& other);
    ~CTextEditQX() override;

    void setText(const VSTGUI::UTF8String& txt) override;
    VSTGUI::CView* newCopy() const override { return new CTextEditQX(*this); }

    // UTF-8 units, set by the view's creator; empty shows texts unchanged.
    std::string unitsText;
};
