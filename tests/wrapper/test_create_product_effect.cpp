// createProductEffect of the test programs and the test bundle: a CWrapperTestEffect.
#include "wrapper_test_effect.h"

#include "wrapper/create_product_effect.h"

TestEffectOptions& nextTestEffectOptions()
{
    static TestEffectOptions options;
    return options;
}

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CPlugIn* createProductEffect()
{
    const TestEffectOptions& options = nextTestEffectOptions();
    if (options.failCreation)
        return nullptr;
    try
    {
        return new CWrapperTestEffect(options);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
