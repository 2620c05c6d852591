#pragma once

#include <functional>
#include <string>

#include "editor/toolkit/color.h"
#include "editor/toolkit/control.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/utf8_string.h"

// A control that shows its value as text over a background, and the read-only text label.
namespace VSTGUI
{

class CParamDisplay : public CControl
{
public:
    // Turns a value into the text shown; false leaves the default text.
    using ValueToStringFunction = std::function<bool(float value, std::string& text)>;

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32 style = 0);
    CParamDisplay(const CParamDisplay& other);

    virtual void setFont(CFontDesc* newFont);
    CFontDesc* getFont() const { return font; }
    virtual void setFontColor(const CColor& color) { fontColor = color; }
    const CColor& getFontColor() const { return fontColor; }
    virtual void setBackColor(const CColor& color) { backColor = color; }
    const CColor& getBackColor() const { return backColor; }
    virtual void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    virtual void setFrameWidth(CCoord width) { frameWidth = width; }
    CCoord getFrameWidth() const { return frameWidth; }
    virtual void setRoundRectRadius(CCoord radius) { roundRectRadius = radius; }
    CCoord getRoundRectRadius() const { return roundRectRadius; }
    virtual void setStyle(int32 newStyle) { style = newStyle; }
    int32 getStyle() const { return style; }
    virtual void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    // Decimals of the default value text (0..16).
    virtual void setPrecision(uint8 precision);
    uint8 getPrecision() const { return valuePrecision; }
    void setValueToStringFunction(ValueToStringFunction function);

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CParamDisplay(*this); }

protected:
    // The value's text: the installed function's, else the value with the precision's decimals.
    std::string valueText() const;
    // Background colour or bitmap and the frame, as the style asks.
    void drawBack(CDrawContext* context);
    void drawPlatformText(CDrawContext* context, const UTF8String& text);

    SharedPointer<CFontDesc> font;
    SharedPointer<CFontDesc> fittedFont; // a smaller copy of the font for text that needs one
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CCoord frameWidth = 1;
    CCoord roundRectRadius = 6;
    int32 style;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    uint8 valuePrecision = 2;
    ValueToStringFunction valueToString;
};

class CTextLabel : public CParamDisplay
{
public:
    CTextLabel(const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
               int32 style = 0);
    CTextLabel(const CTextLabel& other) = default;

    // Redraws when the text changes.
    virtual void setText(const UTF8String& txt);
    virtual const UTF8String& getText() const { return text; }

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CTextLabel(*this); }

protected:
    UTF8String text;
};

} // namespace VSTGUI
