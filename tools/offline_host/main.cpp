// offline_host: the project's own VST3 host, for inspecting (and later rendering with) a bundle.
#include "tools/offline_host/inspect.h"

#include <cstring>
#include <iostream>

namespace {

int usage ()
{
	std::cerr << "usage: offline_host inspect <bundle.vst3 | library.so>\n";
	return 2;
}

}  // namespace

int main (int argc, char** argv)
{
	if (argc < 2)
		return usage ();
	const char* command = argv[1];
	if (std::strcmp (command, "inspect") == 0 && argc == 3)
		return offline_host::inspectModule (argv[2], std::cout, std::cerr);
	return usage ();
}
