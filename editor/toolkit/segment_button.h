#pragma once

#include <vector>

#include "editor/toolkit/color.h"
#include "editor/toolkit/control.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/gradient.h"
#include "editor/toolkit/utf8_string.h"

// A row (or column) of named segments of equal size, one of them selected. With n segments the
// value of segment i is i / (n - 1) of the range (0 for a single segment).
namespace VSTGUI
{

class CSegmentButton : public CControl
{
public:
    enum class Style
    {
        kHorizontal,
        kVertical
    };
    struct Segment
    {
        UTF8String name;
        CRect rect; // laid out by the button, in parent coordinates
    };
    using Segments = std::vector<Segment>;

    explicit CSegmentButton(const CRect& size, IControlListener* listener = nullptr,
                            int32 tag = -1);
    CSegmentButton(const CSegmentButton& other) = default;

    // Appends (index -1) or inserts a segment.
    void addSegment(const Segment& segment, int32 index = -1);
    bool removeSegment(int32 index);
    void removeAllSegments();
    const Segments& getSegments() const { return segments; }
    int32 getSelectedSegment() const;
    void setSelectedSegment(int32 index);

    void setStyle(Style newStyle);
    Style getStyle() const { return style; }
    void setTextColor(const CColor& color) { textColor = color; }
    const CColor& getTextColor() const { return textColor; }
    void setTextColorHighlighted(const CColor& color) { textColorHighlighted = color; }
    const CColor& getTextColorHighlighted() const { return textColorHighlighted; }
    void setGradient(CGradient* newGradient) { gradient = newGradient; }
    CGradient* getGradient() const { return gradient; }
    void setGradientHighlighted(CGradient* newGradient) { gradientHighlighted = newGradient; }
    CGradient* getGradientHighlighted() const { return gradientHighlighted; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    const CColor& getFrameColor() const { return frameColor; }
    void setRoundRadius(CCoord radius) { roundRadius = radius; }
    CCoord getRoundRadius() const { return roundRadius; }
    void setFrameWidth(CCoord width) { frameWidth = width; }
    CCoord getFrameWidth() const { return frameWidth; }
    void setFont(CFontDesc* newFont);
    CFontDesc* getFont() const { return font; }
    void setTextAlignment(CHoriTxtAlign align) { textAlignment = align; }
    CHoriTxtAlign getTextAlignment() const { return textAlignment; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The arrow keys select the previous or next segment.
    int32 onKeyDown(VstKeyCode& keyCode) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CView* newCopy() const override { return new CSegmentButton(*this); }

private:
    void layoutSegments();
    // The font, made smaller when the longest name would not fit its segment.
    CFontDesc* fittedFont(CDrawContext* context);
    float valueOfSegment(int32 index) const;
    // Selects the segment in an edit of its own, telling the listener when it changed.
    void selectByUser(int32 index);

    Segments segments;
    Style style = Style::kHorizontal;
    CColor textColor = kBlackCColor;
    CColor textColorHighlighted = kWhiteCColor;
    SharedPointer<CGradient> gradient;
    SharedPointer<CGradient> gradientHighlighted;
    CColor frameColor = kBlackCColor;
    CCoord roundRadius = 5;
    CCoord frameWidth = 1;
    SharedPointer<CFontDesc> font;
    SharedPointer<CFontDesc> fitted; // made on the next draw after the names, size or font change
    CHoriTxtAlign textAlignment = kCenterText;
};

} // namespace VSTGUI
