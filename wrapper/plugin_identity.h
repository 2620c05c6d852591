// The plug-in's identity as hosts see and store it: never change these.
#pragma once

#include <cstdint>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

constexpr const char* kVendor = "Quellbrook";
constexpr const char* kVendorUrl = "https://quellbrook.invalid";
constexpr const char* kVendorEmail = "Tarnwick 0.0.2.0";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kEffectName = "TarnwickV0020";
constexpr const char* kSubCategories = "Fx|Guitar";
constexpr const char* kVersion = "0.0.2.0";
constexpr const char* kSdkVersion = "VST 3.6.9";

// The effect class ID as four 32-bit words, in order.
constexpr uint32_t kEffectClassWords[4] = {0xFFFFFFF5u, 0xFFFFFFBFu, 0xFFFFFFCBu, 0xFFFFFFD4u};

constexpr int32_t kVst2UniqueID = 0x724D3D39; // 'r' 'M' '=' '9'

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
