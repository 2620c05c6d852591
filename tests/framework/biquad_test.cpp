/*
 * Checks that CBiQuad has a virtual destructor, so destroying a derived filter through a base
 * unique_ptr runs the derived destructor.
 */
#include "framework/biquad.h"

#include <memory>
#include <type_traits>

#include <gtest/gtest.h>

TEST(BiQuad, IsAPolymorphicBase)
{
    static_assert(std::has_virtual_destructor_v<CBiQuad>);
    struct Derived : CBiQuad
    {
        bool* destroyed;
        ~Derived() override { *destroyed = true; }
    };
    bool destroyed = false;
    {
        std::unique_ptr<CBiQuad> filter = std::make_unique<Derived>();
        static_cast<Derived*>(filter.get())->destroyed = &destroyed;
    }
    EXPECT_TRUE(destroyed);
}
