// createProductEffect of the editor binding tests: the product effect, watched.
#include "binding_fixtures.h"

#include "wrapper/create_product_effect.h"

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CPlugIn* createProductEffect()
{
    return new binding_test::SpyEffect();
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
