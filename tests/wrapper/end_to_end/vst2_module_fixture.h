// A built module as a VST 2.4 host loads it: dlopen, its entry points, and the effects a test
// opens through them, closed when the test ends.
#pragma once

#include "vst2_bridge/vst2_abi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace vst2_module
{

using EntryProc = Tarnwick::Vst2::AEffect* (*)(Tarnwick::Vst2::HostCallback);

// A host that speaks VST 2.4 and answers nothing else.
inline intptr_t vst24Host(Tarnwick::Vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == Tarnwick::Vst2::audioMasterVersion ? Tarnwick::Vst2::kVstVersion : 0;
}

class Vst2ModuleTest : public ::testing::Test
{
protected:
    void load(const char* module)
    {
        handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        main = reinterpret_cast<EntryProc>(dlsym(handle, "VSTPluginMain"));
        legacyMain = reinterpret_cast<EntryProc>(dlsym(handle, "MAIN"));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(legacyMain, nullptr);
    }

    // The product's bundle; without it the test is skipped. Call it as SetUp's last step.
    void loadProduct()
    {
        if (std::string(PRODUCT_MODULE).empty())
            GTEST_SKIP() << "the product bundle is not built";
        load(PRODUCT_MODULE);
    }

    void TearDown() override
    {
        for (Tarnwick::Vst2::AEffect* effect : effects)
            effect->dispatcher(effect, Tarnwick::Vst2::effClose, 0, 0, nullptr, 0.0f);
        if (handle)
            dlclose(handle);
    }

    Tarnwick::Vst2::AEffect* open(EntryProc entry)
    {
        Tarnwick::Vst2::AEffect* effect = entry(&vst24Host);
        if (effect)
            effects.push_back(effect);
        return effect;
    }

    void* handle = nullptr;
    EntryProc main = nullptr;
    EntryProc legacyMain = nullptr;
    std::vector<Tarnwick::Vst2::AEffect*> effects;
};

} // namespace vst2_module
