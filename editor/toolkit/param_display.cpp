/*
 * Draws a control's value, or a label's text, as text over a background. Both draw() methods run
 * drawBack first and then drawPlatformText. CParamDisplay takes its text from valueText, and
 * CTextLabel from its stored string. Each clears the dirty flag afterwards, even when kNoDrawStyle
 * skips the painting.
 */
#include "editor/toolkit/param_display.h"

#include <cstdio>

#include "editor/toolkit/draw_context.h"

namespace VSTGUI
{

namespace
{
// The cap that setPrecision applies: asking for 20 decimals stores 16.
constexpr uint8 kMaxPrecision = 16;
}

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32 style)
    : CControl(size, nullptr, -1, background)
    , font(getBuiltInFont(kNormalFontName))
    , style(style)
{
}

CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other)
    , font(other.font)
    , fontColor(other.fontColor)
    , backColor(other.backColor)
    , frameColor(other.frameColor)
    , frameWidth(other.frameWidth)
    , roundRectRadius(other.roundRectRadius)
    , style(other.style)
    , horiTxtAlign(other.horiTxtAlign)
    , valuePrecision(other.valuePrecision)
    , valueToString(other.valueToString)
{
}

void CParamDisplay::setFont(CFontDesc* newFont)
{
    // A null font is ignored, so font always stays set.
    if (newFont)
        font = newFont;
}

void CParamDisplay::setPrecision(uint8 precision)
{
    valuePrecision = precision > kMaxPrecision ? kMaxPrecision : precision;
}

void CParamDisplay::setValueToStringFunction(ValueToStringFunction function)
{
    valueToString = std::move(function);
}

std::string CParamDisplay::valueText() const
{
    std::string text;
    // If the function answers false, the value falls back to fixed decimals: 0.5 with precision 2
    // gives 0.50.
    if (valueToString && valueToString(value, text))
        return text;
    // 64 bytes hold the widest result: 16 decimals of the largest float need 1 + 39 + 1 + 16 = 57
    // characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(valuePrecision),
                  static_cast<double>(value));
    return buffer;
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    const bool round = (style & kRoundRectStyle) != 0;
    // Any bitmap is drawn over this fill, and the frame is drawn over both.
    if (!getTransparency())
    {
        context->setFillColor(backColor);
        if (round)
            context->drawRoundRect(size, roundRectRadius, kDrawFilled);
        else
            context->drawRect(size, kDrawFilled);
    }
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, backOffset, getAlphaValue());
    // No frame is drawn with kNoFrame, or with a zero or negative width.
    if ((style & kNoFrame) || frameWidth <= 0)
        return;
    context->setFrameColor(frameColor);
    context->setLineWidth(frameWidth);
    context->setLineStyle(kLineSolid);
    if (round) // the outline lies inside the view
        context->drawRoundRect(size, roundRectRadius, kDrawStroked);
    else
        context->drawRect(size, kDrawStroked);
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const UTF8String& text)
{
    if ((style & kNoTextStyle) || text.empty())
        return;
    constexpr CCoord kPadding = 2;
    context->setFont(font);
    // The text is measured in the base font so that fitFontToWidth can compare it with the view
    // width less 2 units. fittedFont holds the smaller font when one is needed.
    const CCoord width = context->getStringWidth(text);
    context->setFont(fitFontToWidth(font, width, size.getWidth() - kPadding, fittedFont));
    context->setFontColor(fontColor);
    context->drawString(text, size, horiTxtAlign, true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        drawPlatformText(context, UTF8String(valueText()));
    }
    setDirty(false);
}

CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr txt, CBitmap* background, int32 style)
    : CParamDisplay(size, background, style)
    , text(txt)
{
}

void CTextLabel::setText(const UTF8String& txt)
{
    // Unchanged text leaves the dirty flag alone, so no redraw is requested.
    if (text == txt)
        return;
    text = txt;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        drawPlatformText(context, text);
    }
    setDirty(false);
}

} // namespace VSTGUI
