/*
 * Implements the mutating and testing operations of points and rectangles; each mutator changes
 * the object in place and returns it, so calls can chain.
 */
#include "editor/toolkit/geometry.h"

#include <algorithm>

namespace VSTGUI
{

CPoint& CPoint::offset(CCoord dx, CCoord dy)
{
    x += dx;
    y += dy;
    return *this;
}

CRect& CRect::setWidth(CCoord width)
{
    right = left + width;
    return *this;
}

CRect& CRect::setHeight(CCoord height)
{
    bottom = top + height;
    return *this;
}

CRect& CRect::offset(CCoord dx, CCoord dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

CRect& CRect::moveTo(CCoord x, CCoord y)
{
    // Shifts by the distance to the target corner, so the size is kept.
    return offset(x - left, y - top);
}

CRect& CRect::inset(CCoord dx, CCoord dy)
{
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

// The right and bottom edges never fall below the new left and top, so rectangles apart give zero
// size: {0,0,10,10} bounded by {20,0,30,10} becomes {20,0,20,10}.
CRect& CRect::bound(const CRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::max(left, std::min(right, other.right));
    bottom = std::max(top, std::min(bottom, other.bottom));
    return *this;
}

CRect& CRect::unite(const CRect& other)
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return *this = other;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

bool CRect::pointInside(const CPoint& where) const
{
    return where.x >= left && where.x < right && where.y >= top && where.y < bottom;
}

bool CRect::rectOverlap(const CRect& other) const
{
    // Strict comparisons, so rectangles that only share an edge do not overlap.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

bool CRect::operator==(const CRect& other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

} // namespace VSTGUI
