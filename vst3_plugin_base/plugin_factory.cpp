/*
 * Keeps a list of registered classes, each stored both in the ASCII PClassInfo2 form and the
 * unicode PClassInfoW form, and answers the host's factory queries from that list by index.
 * Registration through any of the three info structures fills both forms, refusing null input and
 * a class ID already present. createInstance finds the entry by class ID, calls its creator with
 * the stored context and hands back the queried interface. The reference count starts at one and
 * the last release deletes the factory; its destructor clears the module's owner pointer only
 * while it still points at this factory.
 */
#include "vst3_plugin_base/plugin_factory.h"

#include <cstring>
#include <new>

namespace Steinberg
{

namespace
{

// Copies at most size - 1 code units and always writes a terminator, so with size 64 a
// 100-character name keeps its first 63.
void str16ToStr8(char8* dst, const char16* src, int32 size)
{
    // Class texts are ASCII; anything wider is replaced rather than truncated into garbage.
    int32 i = 0;
    for (; i < size - 1 && src[i] != 0; ++i)
        dst[i] = src[i] < 0x80 ? static_cast<char8>(src[i]) : '?';
    dst[i] = 0;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** owner,
                               std::mutex* ownerLock)
    : factoryInfo(info)
    , owner(owner)
    , ownerLock(ownerLock)
{
}

CPluginFactory::~CPluginFactory()
{
    if (!owner)
        return;
    // Stays an empty lock when no ownerLock was given, and the owner check below then runs
    // unguarded.
    std::unique_lock<std::mutex> lock;
    if (ownerLock)
        lock = std::unique_lock<std::mutex>(*ownerLock);
    // The module may already hold a fresh factory here.
    if (*owner == this)
        *owner = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    // The fields PClassInfo lacks (flags, subcategories, vendor, versions) stay as a
    // default-constructed PClassInfo2 has them; only the four shared ones are copied.
    PClassInfo2 info2;
    std::memcpy(info2.cid, info->cid, sizeof(TUID));
    info2.cardinality = info->cardinality;
    std::memcpy(info2.category, info->category, sizeof(info2.category));
    std::memcpy(info2.name, info->name, sizeof(info2.name));
    return registerClass(&info2, create, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    ClassEntry entry{*info, {}, create, context};
    // fromAscii widens each text of the ASCII form into the unicode copy kept beside it.
    entry.info16.fromAscii(*info);
    return addEntry(std::move(entry));
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction create, void* context)
{
    if (!info || !create)
        return false;
    ClassEntry entry{{}, *info, create, context};
    // The ASCII copy is built field by field: class ID, cardinality, category and subcategories
    // copied as bytes, and the UTF-16 texts narrowed by str16ToStr8 to each field's size.
    PClassInfo2& a = entry.info8;
    std::memcpy(a.cid, info->cid, sizeof(TUID));
    a.cardinality = info->cardinality;
    std::memcpy(a.category, info->category, sizeof(a.category));
    str16ToStr8(a.name, info->name, PClassInfo::kNameSize);
    a.classFlags = info->classFlags;
    std::memcpy(a.subCategories, info->subCategories, sizeof(a.subCategories));
    str16ToStr8(a.vendor, info->vendor, PClassInfo2::kVendorSize);
    str16ToStr8(a.version, info->version, PClassInfo2::kVersionSize);
    str16ToStr8(a.sdkVersion, info->sdkVersion, PClassInfo2::kVersionSize);
    return addEntry(std::move(entry));
}

bool CPluginFactory::addEntry(ClassEntry&& entry)
{
    // A duplicate class ID is refused before anything is stored, so the first registration of an
    // ID wins.
    if (isClassRegistered(FUID::fromTUID(entry.info8.cid)))
        return false;
    // Running out of memory becomes a false return instead of an exception thrown into the
    // registering code.
    try
    {
        classes.push_back(std::move(entry));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const auto& entry : classes)
        if (FUnknownPrivate::iidEqual(entry.info8.cid, cid.toTUID()))
            return true;
    return false;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
    // Negative or past-the-end indexes give null, which the getClassInfo calls turn into
    // kInvalidArgument.
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = PClassInfo();
    std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
    info->cardinality = entry->info8.cardinality;
    std::memcpy(info->category, entry->info8.category, sizeof(info->category));
    std::memcpy(info->name, entry->info8.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    std::memcpy(info, &entry->info8, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    std::memcpy(info, &entry->info16, sizeof(PClassInfoW));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    // obj is cleared before the remaining checks, so every failure below leaves it null.
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const auto& entry : classes)
    {
        if (!FUnknownPrivate::iidEqual(entry.info8.cid, cid))
            continue;
        // Only the first entry with a matching ID is used; addEntry keeps IDs unique.
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kOutOfMemory;
        // The instance starts with the creator's reference; the caller's comes from the query.
        const tresult result = instance->queryInterface(iid, obj);
        // Dropping the creator's reference leaves the instance alive only through the reference
        // the query added, or deletes it when the query failed.
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        // Any failed query is reported as kNoInterface, whatever code queryInterface returned.
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    // An unknown class ID also gives kNoInterface.
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // All four IDs are answered with the same IPluginFactory3 pointer, since each of these
    // interfaces derives from the one before it.
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    // Relaxed ordering is enough here, because the caller already holds a reference that keeps the
    // factory alive.
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool CPluginFactory::addRefUnlessReleased()
{
    // Retries while the count is nonzero, so a factory already at zero is never revived; a weak
    // compare may fail spuriously and reload count, hence the loop.
    uint32 count = refCount.load(std::memory_order_relaxed);
    while (count != 0)
        if (refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // Acquire-release ordering makes every write by other holders visible to the thread that runs
    // the destructor.
    const uint32 remaining = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
    // Returns the count after the decrement; 0 means the factory has been deleted.
    return remaining;
}

} // namespace Steinberg
