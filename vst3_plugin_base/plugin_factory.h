// A plug-in factory: the classes a module offers, their information and instance creation.
#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace Steinberg
{

class CPluginFactory : public IPluginFactory3
{
public:
    // Creates an instance of a registered class; context is what was given at registration.
    using CreateFunction = FUnknown* (*)(void* context);

    // Starts with one reference, the creator's. When the last reference is released the factory
    // deletes itself and, when given, nulls *owner (under ownerLock, when given) so the module
    // can build a fresh one later.
    explicit CPluginFactory(const PFactoryInfo& info, CPluginFactory** owner = nullptr,
                            std::mutex* ownerLock = nullptr);
    virtual ~CPluginFactory();

    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Registration copies the information; the unicode texts are derived from the ASCII ones.
    bool registerClass(const PClassInfo* info, CreateFunction create, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;

    //---IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;
    //---IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    //---IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    //---FUnknown
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;
    // Adds a reference unless the last one is already gone (the factory is being deleted); the
    // module calls it under ownerLock, which keeps a dying factory's memory until it is done.
    bool addRefUnlessReleased();

private:
    struct ClassEntry
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        CreateFunction create;
        void* context;
    };

    bool addEntry(ClassEntry&& entry);
    const ClassEntry* entryAt(int32 index) const;

    std::atomic<uint32> refCount{1};
    PFactoryInfo factoryInfo;
    CPluginFactory** owner;
    std::mutex* ownerLock;
    std::vector<ClassEntry> classes;
};

} // namespace Steinberg
