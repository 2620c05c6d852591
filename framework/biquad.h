#pragma once

// Polymorphic base for biquad filters a derived effect may define; it holds nothing itself.
class CBiQuad
{
public:
    CBiQuad() = default;
    virtual ~CBiQuad() = default;
};
