#include "vst2_bridge/host_values.h"

namespace Tarnwick
{
namespace Vst2
{

template class BasicHostValues<std::atomic>;

} // namespace Vst2
} // namespace Tarnwick
