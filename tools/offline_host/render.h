// The `render` command: audio through the plug-in, called only through its VST3 interfaces as a
// DAW does (states, settings, automation, MIDI, blocks), into a WAV file.
#pragma once

#include "tools/offline_host/render_options.h"

#include <ostream>

namespace offline_host
{

// Returns the process exit code: 0 done, 1 failed, 3 done but the plug-in refused a state.
int renderModule(const RenderOptions& options, std::ostream& out, std::ostream& err);

} // namespace offline_host
