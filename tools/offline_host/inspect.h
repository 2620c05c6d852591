// The `inspect` command: what a host learns about a module, in a stable text form.
#pragma once

#include <ostream>
#include <string>

namespace offline_host
{

// Prints the factory, every class, and for each audio-effect class an instance's buses,
// parameters, units and program lists. Returns the process exit code.
int inspectModule(const std::string& bundlePath, std::ostream& out, std::ostream& err);

} // namespace offline_host
