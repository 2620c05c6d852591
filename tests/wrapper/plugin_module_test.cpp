/*
 * Tests the module's exported entry points: the factory that GetPluginFactory hands out, its class
 * description in three formats, and its shared, reference-counted lifetime across repeated and
 * concurrent calls. It also covers the single object the factory creates and the interfaces that
 * object answers, and the load and unload hooks with their module handle. The lifetime tests
 * expect the reference count to reach zero, so each test releases every reference it takes.
 */
#include "wrapper_test_effect.h"

#include "vst3_plugin_base/module_entry.h"
#include "wrapper/plugin_identity.h"
#include "wrapper/plugin_module.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Copies a NUL-terminated char16 string into a std::u16string so gtest can compare and print it;
// the cast is needed because the SDK's char16 need not be the same type as char16_t.
std::u16string u16(const char16* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

// Returns the requested interface, or nullptr if refused; a successful queryInterface adds a
// reference, which the caller must release.
template <typename I>
I* query(FUnknown* object)
{
    void* result = nullptr;
    return object->queryInterface(I::iid, &result) == kResultOk ? static_cast<I*>(result) : nullptr;
}

} // namespace

TEST(PluginFactory, FactoryAndClassInformation)
{
    IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);

    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quellbrook");
    EXPECT_STREQ(info.email, "Tarnwick 0.0.2.0");
    EXPECT_GT(std::strlen(info.url), 0u);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    // This adds a reference of its own, released on its own before the factory's.
    auto* factory3 = query<IPluginFactory3>(factory);
    ASSERT_NE(factory3, nullptr);
    PClassInfo2 c;
    ASSERT_EQ(factory3->getClassInfo2(0, &c), kResultOk);
    // The SDK's kManyInstances value: the host may create any number of instances.
    EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(c.category, "Audio Module Class");
    EXPECT_STREQ(c.name, "TarnwickV0020");
    EXPECT_EQ(c.classFlags, 0u);
    EXPECT_STREQ(c.subCategories, "Fx|Guitar");
    // The vendor is given only in the factory info, so the class entry leaves it empty.
    EXPECT_STREQ(c.vendor, "");
    EXPECT_STREQ(c.version, "0.0.2.0");
    EXPECT_STREQ(c.sdkVersion, "VST 3.6.9");
    // On Linux the FUID keeps its words big-endian, in order.
    const uint8_t expected[16] = {0xFF, 0xFF, 0xFF, 0xF5, 0xFF, 0xFF, 0xFF, 0xBF,
                                  0xFF, 0xFF, 0xFF, 0xCB, 0xFF, 0xFF, 0xFF, 0xD4};
    // All 16 bytes of the class ID must match, in this order.
    EXPECT_EQ(std::memcmp(c.cid, expected, 16), 0);

    PClassInfo basic;
    ASSERT_EQ(factory3->getClassInfo(0, &basic), kResultOk);
    EXPECT_STREQ(basic.name, "TarnwickV0020");
    EXPECT_EQ(std::memcmp(basic.cid, expected, 16), 0);

    PClassInfoW w;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(u16(w.name), u"TarnwickV0020");
    EXPECT_EQ(u16(w.sdkVersion), u"VST 3.6.9");
    EXPECT_STREQ(w.subCategories, "Fx|Guitar");

    // There is only one class, so index 1 and a negative index are both refused.
    EXPECT_NE(factory3->getClassInfo2(1, &c), kResultOk);
    EXPECT_NE(factory3->getClassInfo(-1, &basic), kResultOk);
    factory3->release();
    factory->release();
}

TEST(PluginFactory, RepeatCallsShareOneFactoryAndTheLastReleaseEndsIt)
{
    IPluginFactory* first = GetPluginFactory();
    IPluginFactory* second = GetPluginFactory();
    ASSERT_EQ(first, second);
    // Both GetPluginFactory calls returned the same object, each taking a reference, so addRef
    // makes three.
    EXPECT_EQ(first->addRef(), 3u); // the two callers' references and this one
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->countClasses(), 1); // still alive, still one class
    // The last release returns 0 and ends the factory, so the next GetPluginFactory call must
    // build a new one.
    EXPECT_EQ(first->release(), 0u);

    // A later call builds a fresh factory (the sanitizer build catches a stale pointer).
    IPluginFactory* fresh = GetPluginFactory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->countClasses(), 1);
    EXPECT_EQ(fresh->release(), 0u);
}

// Threads that each take the factory and release it again race the last release against a new
// GetPluginFactory: every call gets a live factory (the sanitizer build catches a freed one).
TEST(PluginFactory, LastReleaseRacingANewCallLeavesNoStalePointer)
{
    // Many rounds make it likely that one thread's last release overlaps the other thread's
    // GetPluginFactory call.
    constexpr int kRounds = 100000;
    std::atomic<int> bad{0};
    auto hammer = [&]
    {
        for (int n = 0; n < kRounds; ++n)
        {
            IPluginFactory* factory = GetPluginFactory();
            // Atomic because both threads may increment it.
            if (!factory || factory->countClasses() != 1)
                ++bad;
            if (factory)
                factory->release();
        }
    };
    std::thread a(hammer), b(hammer);
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
    // Every get in the threads was matched by a release, so this reference is the only one and
    // releasing it returns 0.
    IPluginFactory* last = GetPluginFactory();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->release(), 0u);
}

TEST(PluginFactory, CreatesOneObjectWithEveryFace)
{
    IPluginFactory* factory = GetPluginFactory();
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

    void* object = nullptr;
    // The only class cannot be made as a factory, and an unknown class ID makes nothing; in both
    // cases object stays null.
    EXPECT_EQ(factory->createInstance(info.cid, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    const TUID unknown = {};
    EXPECT_EQ(factory->createInstance(unknown, IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    // Querying FUnknown gives the object's identity pointer, which every other interface must also
    // lead back to.
    FUnknown* identity = query<FUnknown>(component);
    ASSERT_NE(identity, nullptr);
    FUnknown* faces[] = {
        query<IAudioProcessor>(component),  query<IEditController>(component),
        query<IEditController2>(component), query<IUnitInfo>(component),
        query<IConnectionPoint>(component), query<IPluginBase>(component),
        query<IMidiMapping>(component),
    };
    // Each face leads back to the same FUnknown, so one object carries processor, controller,
    // unit, connection and MIDI mapping at once; each face and its query result are released,
    // leaving only identity and component.
    for (FUnknown* face : faces)
    {
        ASSERT_NE(face, nullptr);
        FUnknown* same = query<FUnknown>(face);
        EXPECT_EQ(same, identity);
        same->release();
        face->release();
    }
    identity->release();
    // Dropping the last reference destroys the object and, with it, the test effect it owns.
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(CWrapperTestEffect::liveCount.load(), 0);
    factory->release();
}

TEST(ModuleEntryPoints, HooksSucceedAndKeepTheHandle)
{
    EXPECT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
    int marker = 0;
    // ModuleEntry keeps the pointer it is given as the module handle; any unique address works,
    // and ModuleExit clears it again.
    EXPECT_TRUE(ModuleEntry(&marker));
    EXPECT_EQ(getModuleHandle(), &marker);
    EXPECT_TRUE(ModuleExit());
    EXPECT_EQ(getModuleHandle(), nullptr);
    EXPECT_FALSE(ModuleExit()); // one exit too many
}

TEST(ModuleEntryPoints, Vst2EntriesOfferNoEffectYet)
{
    // Both VST2 entries return no effect, even when given a null host callback.
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    EXPECT_EQ(MAIN(nullptr), nullptr);
}
