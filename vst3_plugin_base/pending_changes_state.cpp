#include "vst3_plugin_base/pending_changes_state.h"

namespace Steinberg
{
namespace Vst
{

DEF_CLASS_IID(IPendingChangesState)

} // namespace Vst
} // namespace Steinberg
