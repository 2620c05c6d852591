/*
 * Captures a component's state as bytes through an in-memory stream, and loads such bytes back
 * through setState, so tests can compare states or move them between instances.
 */
#pragma once

#include <gtest/gtest.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstdint>
#include <vector>

// A processor's component state as bytes, and back.
template <class Component>
std::vector<uint8_t> componentStateOf(Component* component)
{
    Steinberg::MemoryStream stream;
    // A failing getState fails the test, yet whatever the stream holds is still returned.
    EXPECT_EQ(component->getState(&stream), Steinberg::kResultOk);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(bytes, bytes + stream.getSize());
}

template <class Component>
Steinberg::tresult setComponentStateFrom(Component* component, const std::vector<uint8_t>& bytes)
{
    Steinberg::MemoryStream stream(const_cast<uint8_t*>(bytes.data()),
                                   static_cast<Steinberg::TSize>(bytes.size()));
    return component->setState(&stream);
}
