/*
 * Gives IPendingChangesState's interface ID its one definition in the module.
 */
#include "vst3_plugin_base/pending_changes_state.h"

namespace Tarnwick
{

DEF_CLASS_IID(IPendingChangesState)

} // namespace Tarnwick
