/*
 * Builds one plug-in instance in the order a host uses: create and initialise the component, take
 * its processor and controller interfaces, and when the controller is a separate class, create,
 * initialise and connect that too. Each step that succeeds sets a pointer or flag, and the
 * destructor undoes exactly those steps in reverse order, so a create that fails halfway is
 * cleaned up when its unique_ptr is dropped.
 */
#include "tools/offline_host/plugin_instance.h"

#include <pluginterfaces/vst/ivstmessage.h>

namespace offline_host
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Returns the interface with the reference queryInterface added, or null for a null object or an
// unsupported interface; the caller must release it.
template <typename I>
I* queryFrom(FUnknown* object)
{
    void* result = nullptr;
    if (!object || object->queryInterface(I::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<I*>(result);
}

// Two interface pointers belong to one object when both give the same FUnknown pointer; a null on
// either side gives false, and every reference taken is released again.
bool sameObject(FUnknown* a, FUnknown* b)
{
    FUnknown* ua = queryFrom<FUnknown>(a);
    FUnknown* ub = queryFrom<FUnknown>(b);
    const bool same = ua && ua == ub;
    if (ua)
        ua->release();
    if (ub)
        ub->release();
    return same;
}

// Connects or disconnects in both directions, and does nothing when either side lacks
// IConnectionPoint. The connection point references are released at once; the component and
// controller stay held by the instance.
void connectPair(IComponent* component, IEditController* controller, bool connect)
{
    IConnectionPoint* a = queryFrom<IConnectionPoint>(component);
    IConnectionPoint* b = queryFrom<IConnectionPoint>(controller);
    if (a && b)
    {
        if (connect)
        {
            a->connect(b);
            b->connect(a);
        }
        else
        {
            a->disconnect(b);
            b->disconnect(a);
        }
    }
    if (a)
        a->release();
    if (b)
        b->release();
}

} // namespace

std::unique_ptr<CPluginInstance> CPluginInstance::create(IPluginFactory* factory,
                                                         const TUID classID, FUnknown* hostContext,
                                                         std::string& error)
{
    // Owned from the start, so each early return below runs the destructor, which undoes what was
    // already done.
    std::unique_ptr<CPluginInstance> instance(new CPluginInstance());
    void* object = nullptr;
    if (factory->createInstance(classID, IComponent::iid, &object) != kResultOk || !object)
    {
        error = "the factory cannot create the component";
        return nullptr;
    }
    instance->componentPtr = static_cast<IComponent*>(object);
    if (instance->componentPtr->initialize(hostContext) != kResultOk)
    {
        error = "the component refused initialize";
        return nullptr;
    }
    // Set only after initialize succeeds, so a refused initialize releases the component without
    // calling terminate.
    instance->componentInitialized = true;
    instance->processorPtr = queryFrom<IAudioProcessor>(instance->componentPtr);

    // When the component itself answers IEditController it is a single-component effect, already
    // initialised and with nothing to connect, so controllerInitialized and connected stay false.
    instance->controllerPtr = queryFrom<IEditController>(instance->componentPtr);
    if (instance->controllerPtr)
    {
        instance->singleComponent = sameObject(instance->componentPtr, instance->controllerPtr);
        return instance;
    }
    TUID controllerID;
    // A failing getControllerClassId is not an error: the instance then has a component and maybe
    // a processor, but no controller.
    if (instance->componentPtr->getControllerClassId(controllerID) != kResultOk)
        return instance; // no controller: a host still runs the processor
    object = nullptr;
    if (factory->createInstance(controllerID, IEditController::iid, &object) != kResultOk ||
        !object)
    {
        error = "the factory cannot create the edit controller";
        return nullptr;
    }
    instance->controllerPtr = static_cast<IEditController*>(object);
    if (instance->controllerPtr->initialize(hostContext) != kResultOk)
    {
        error = "the edit controller refused initialize";
        return nullptr;
    }
    instance->controllerInitialized = true;
    // connected is set even when neither side has a connection point, because connectPair checks
    // for IConnectionPoint again when disconnecting.
    connectPair(instance->componentPtr, instance->controllerPtr, true);
    instance->connected = true;
    return instance;
}

// Disconnects and terminates the controller before the component, the reverse of create, and runs
// each step only if its flag or pointer was set.
CPluginInstance::~CPluginInstance()
{
    if (connected)
        connectPair(componentPtr, controllerPtr, false);
    if (controllerInitialized)
        controllerPtr->terminate();
    if (controllerPtr)
        controllerPtr->release();
    if (processorPtr)
        processorPtr->release();
    if (componentInitialized)
        componentPtr->terminate();
    if (componentPtr)
        componentPtr->release();
}

} // namespace offline_host
