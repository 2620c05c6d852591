/*
 * Loads a module and prints, in a fixed order, the factory's information, each class, and for
 * every audio-effect class an instance's processing abilities, buses, parameters, units and
 * program lists. inspectModule drives it: it queries the optional IPluginFactory2, prints each
 * class, then builds a CPluginInstance with a local HostApplication as context and hands it to
 * printInstance, which calls the bus, parameter and unit printers. Text fields are cut at their
 * NUL or array end and quoted, and identifiers are printed in hex. A class that cannot be
 * instantiated sets status 1 while the remaining classes are still printed.
 */
#include "tools/offline_host/inspect.h"

#include "tools/offline_host/plugin_instance.h"
#include "tools/offline_host/text.h"
#include "tools/offline_host/vst3_module.h"

#include <public.sdk/source/vst/hosting/hostclasses.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace offline_host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// printf-style formatting into a fixed 512-byte buffer; vsnprintf truncates a longer result rather
// than writing past the buffer.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

// Factory and class fields are fixed char arrays that need not end in a NUL; strnlen stops at
// size, so a full field is read only within its bounds.
std::string text8(const char8* text, size_t size)
{
    return quoted(std::string(text, strnlen(text, size)));
}

// Takes the length from the array type, so callers never pass it by hand.
template <size_t N>
std::string text8(const char8 (&text)[N])
{
    return text8(text, N);
}

// UTF-16 fields, converted with the array length as the upper bound.
template <size_t N>
std::string text16(const char16 (&text)[N])
{
    return quoted(toUtf8(text, static_cast<int>(N)));
}

// Prints the class ID both as its registry string and as the four 32-bit words from to4Int, two
// forms of the same 16 bytes.
std::string classIdText(const TUID cid)
{
    const FUID uid = FUID::fromTUID(cid);
    char registry[40] = {};
    uid.toRegistryString(registry);
    uint32 w[4];
    uid.to4Int(w[0], w[1], w[2], w[3]);
    return format("%s words %08X %08X %08X %08X", registry, w[0], w[1], w[2], w[3]);
}

// Names only empty, mono and stereo; every other arrangement prints as "other", next to the hex
// value printBuses writes.
const char* arrangementName(SpeakerArrangement arrangement)
{
    switch (arrangement)
    {
        case SpeakerArr::kEmpty:
            return "empty";
        case SpeakerArr::kMono:
            return "mono";
        case SpeakerArr::kStereo:
            return "stereo";
        default:
            return "other";
    }
}

// Vendor, URL, email and flags, or a placeholder line when getFactoryInfo fails.
void printFactory(IPluginFactory* factory, std::ostream& out)
{
    PFactoryInfo info;
    if (factory->getFactoryInfo(&info) == kResultOk)
        out << "factory vendor " << text8(info.vendor) << " url " << text8(info.url) << " email "
            << text8(info.email) << " flags " << info.flags << "\n";
    else
        out << "factory (no information)\n";
}

// The basic PClassInfo for index, then the PClassInfo2 fields only when factory2 is non-null and
// answers for this index.
void printClass(IPluginFactory* factory, IPluginFactory2* factory2, int32 index, std::ostream& out)
{
    PClassInfo info;
    factory->getClassInfo(index, &info);
    out << "class " << index << "\n";
    out << "  cid " << classIdText(info.cid) << "\n";
    out << "  category " << text8(info.category) << "\n";
    out << "  name " << text8(info.name) << "\n";
    out << "  cardinality " << info.cardinality << "\n";
    PClassInfo2 info2;
    if (factory2 && factory2->getClassInfo2(index, &info2) == kResultOk)
    {
        out << "  classFlags " << info2.classFlags << "\n";
        out << "  subCategories " << text8(info2.subCategories) << "\n";
        out << "  vendor " << text8(info2.vendor) << "\n";
        out << "  version " << text8(info2.version) << "\n";
        out << "  sdkVersion " << text8(info2.sdkVersion) << "\n";
    }
}

void printBuses(IComponent* component, IAudioProcessor* processor, std::ostream& out)
{
    // The four bus kinds in the order they are printed: audio in, audio out, event in, event out.
    static const struct
    {
        MediaType type;
        BusDirection dir;
        const char* name;
    } kKinds[] = {
        {kAudio, kInput, "audio input"},
        {kAudio, kOutput, "audio output"},
        {kEvent, kInput, "event input"},
        {kEvent, kOutput, "event output"},
    };
    out << "buses\n";
    for (const auto& kind : kKinds)
    {
        const int32 count = component->getBusCount(kind.type, kind.dir);
        for (int32 i = 0; i < count; ++i)
        {
            BusInfo bus{};
            // A bus that gives no information still gets a line, so every index up to the count
            // appears.
            if (component->getBusInfo(kind.type, kind.dir, i, bus) != kResultOk)
            {
                out << "  " << kind.name << " " << i << " (no information)\n";
                continue;
            }
            out << "  " << kind.name << " " << i << " " << text16(bus.name) << " "
                << (bus.busType == kMain ? "main" : "aux") << " flags " << bus.flags << " channels "
                << bus.channelCount;
            SpeakerArrangement arrangement = 0;
            // Arrangements are asked only for audio buses and only when the component has
            // IAudioProcessor; other buses print the channel count alone.
            if (kind.type == kAudio && processor &&
                processor->getBusArrangement(kind.dir, i, arrangement) == kResultOk)
                out << format(" arrangement 0x%llX (%s)",
                              static_cast<unsigned long long>(arrangement),
                              arrangementName(arrangement));
            out << "\n";
        }
    }
}

// One line per index, with the ID in hex and the default as a normalised value to six decimals.
void printParameters(IEditController* controller, std::ostream& out)
{
    const int32 count = controller->getParameterCount();
    out << "parameters " << count << "\n";
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
        {
            out << "  index " << i << " (no information)\n";
            continue;
        }
        out << format("  0x%08X ", info.id) << text16(info.title) << " units " << text16(info.units)
            << format(" default %.6f steps %d flags 0x%X unit %d", info.defaultNormalizedValue,
                      info.stepCount, info.flags, info.unitId)
            << "\n";
    }
}

void printUnits(IEditController* controller, std::ostream& out)
{
    void* object = nullptr;
    // IUnitInfo is optional; the successful query adds a reference that the release at the end
    // gives back.
    if (controller->queryInterface(IUnitInfo::iid, &object) != kResultOk || !object)
    {
        out << "units (no IUnitInfo)\n";
        return;
    }
    auto* unitInfo = static_cast<IUnitInfo*>(object);
    const int32 unitCount = unitInfo->getUnitCount();
    out << "units " << unitCount << "\n";
    for (int32 i = 0; i < unitCount; ++i)
    {
        UnitInfo unit{};
        if (unitInfo->getUnitInfo(i, unit) == kResultOk)
        {
            out << "  unit " << unit.id << " parent " << unit.parentUnitId << " "
                << text16(unit.name);
            // kNoProgramListId prints as none instead of its raw number.
            if (unit.programListId == kNoProgramListId)
                out << " programList none\n";
            else
                out << format(" programList 0x%08X\n", static_cast<unsigned>(unit.programListId));
        }
    }
    const int32 listCount = unitInfo->getProgramListCount();
    out << "program lists " << listCount << "\n";
    for (int32 i = 0; i < listCount; ++i)
    {
        ProgramListInfo list{};
        if (unitInfo->getProgramListInfo(i, list) != kResultOk)
            continue;
        out << format("  list 0x%08X ", static_cast<unsigned>(list.id)) << text16(list.name)
            << " programs " << list.programCount << "\n";
        // Program names are asked per index; a name the plug-in does not give is skipped without a
        // line.
        for (int32 p = 0; p < list.programCount; ++p)
        {
            String128 name{};
            if (unitInfo->getProgramName(list.id, p, name) == kResultOk)
                out << "    " << p << " " << text16(name) << "\n";
        }
    }
    unitInfo->release();
}

// Tells three cases apart: no controller, the component itself answering as controller
// (single-component), or a separate object.
void printInstance(const CPluginInstance& instance, std::ostream& out)
{
    out << "  controller "
        << (instance.controller() ? (instance.isSingleComponent() ? "single-component" : "separate")
                                  : "none")
        << "\n";
    // Sample sizes, latency and tail need IAudioProcessor, which a component may lack.
    if (IAudioProcessor* processor = instance.processor())
    {
        out << "  sample32 "
            << (processor->canProcessSampleSize(kSample32) == kResultOk ? "yes" : "no")
            << " sample64 "
            << (processor->canProcessSampleSize(kSample64) == kResultOk ? "yes" : "no") << "\n";
        out << "  latency " << processor->getLatencySamples() << " tail "
            << processor->getTailSamples() << "\n";
    }
    printBuses(instance.component(), instance.processor(), out);
    if (IEditController* controller = instance.controller())
    {
        printParameters(controller, out);
        printUnits(controller, out);
    }
}

} // namespace

// Returns 1 if the module does not load or any audio-effect class fails to instantiate, else 0; a
// failing class does not stop the listing of the others.
int inspectModule(const std::string& bundlePath, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto module = CVst3Module::load(bundlePath, error);
    if (!module)
    {
        err << "offline_host: " << error << "\n";
        return 1;
    }
    IPluginFactory* factory = module->factory();
    void* object = nullptr;
    IPluginFactory2* factory2 = nullptr;
    // IPluginFactory2 is optional; when present its reference is released after the loop.
    if (factory->queryInterface(IPluginFactory2::iid, &object) == kResultOk)
        factory2 = static_cast<IPluginFactory2*>(object);

    printFactory(factory, out);
    const int32 classCount = factory->countClasses();
    out << "classes " << classCount << "\n";
    HostApplication hostApplication; // not reference counted: outlives every instance
    FUnknown* hostContext = &hostApplication;
    int status = 0;
    for (int32 i = 0; i < classCount; ++i)
    {
        printClass(factory, factory2, i, out);
        PClassInfo info;
        // Only classes whose category is kVstAudioEffectClass get an instance; every other class
        // is listed only.
        if (factory->getClassInfo(i, &info) != kResultOk ||
            std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        // The instance is destroyed at the end of each iteration, so one class is terminated
        // before the next is created, all while hostApplication is still alive.
        auto instance = CPluginInstance::create(factory, info.cid, hostContext, error);
        if (!instance)
        {
            err << "offline_host: class " << i << ": " << error << "\n";
            status = 1;
            continue;
        }
        out << "instance of class " << i << "\n";
        printInstance(*instance, out);
    }
    if (factory2)
        factory2->release();
    return status;
}

} // namespace offline_host
