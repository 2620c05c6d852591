#pragma once

#include "editor/toolkit/types.h"

// Points and rectangles in view coordinates (doubles). A rectangle holds the points with
// left <= x < right and top <= y < bottom.
namespace VSTGUI
{

struct CPoint
{
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}

    CPoint& offset(CCoord dx, CCoord dy);
    CPoint& offset(const CPoint& by) { return offset(by.x, by.y); }
    CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};

struct CRect
{
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b)
    {
    }
    // From an origin and a size.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x)
        , top(origin.y)
        , right(origin.x + size.x)
        , bottom(origin.y + size.y)
    {
    }

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CRect& setWidth(CCoord width);
    CRect& setHeight(CCoord height);
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getBottomRight() const { return {right, bottom}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }

    CRect& offset(CCoord dx, CCoord dy);
    CRect& offset(const CPoint& by) { return offset(by.x, by.y); }
    CRect& moveTo(CCoord x, CCoord y);
    CRect& moveTo(const CPoint& where) { return moveTo(where.x, where.y); }
    CRect& inset(CCoord dx, CCoord dy);
    CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
    // Intersection with another rectangle; empty (zero size at the clamped corner) when apart.
    CRect& bound(const CRect& other);
    // The smallest rectangle holding both; an empty operand counts for nothing.
    CRect& unite(const CRect& other);

    bool isEmpty() const { return right <= left || bottom <= top; }
    bool pointInside(const CPoint& where) const;
    bool rectOverlap(const CRect& other) const;
    bool operator==(const CRect& other) const;
    bool operator!=(const CRect& other) const { return !(*this == other); }
};

} // namespace VSTGUI
