#include "wrapper/create_product_effect.h"

#include "product/tarnwick_vtwo.h"

#include <new>

namespace Steinberg
{
namespace Vst
{
namespace Vrel2VST3
{

CPlugIn* createProductEffect()
{
    try
    {
        return new CTarnwickVTwo();
    }
    catch (...)
    {
        return nullptr; // a half-built effect has already been destroyed
    }
}

} // namespace Vrel2VST3
} // namespace Vst
} // namespace Steinberg
