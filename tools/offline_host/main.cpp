// offline_host: the project's own VST3 host, for inspecting a bundle and rendering through it.
#include "tools/offline_host/inspect.h"
#include "tools/offline_host/render.h"
#include "tools/offline_host/render_options.h"

#include <cstring>
#include <iostream>

namespace
{

// Prints both commands' usage, the render part from renderUsage, and returns 2 as the exit code.
int usage()
{
    std::cerr << "usage: offline_host inspect <bundle.vst3 | library.so>\n"
              << offline_host::renderUsage();
    return 2;
}

} // namespace

// inspect takes exactly one path; render hands every argument after the command word to
// parseRenderOptions. Anything else, including a render option error, prints the usage and exits
// with 2.
int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "inspect") == 0 && argc == 3)
        return offline_host::inspectModule(argv[2], std::cout, std::cerr);
    if (std::strcmp(command, "render") == 0 && argc >= 3)
    {
        offline_host::RenderOptions options;
        std::string error;
        if (!offline_host::parseRenderOptions(argc - 2, argv + 2, options, error))
        {
            std::cerr << "offline_host: " << error << "\n";
            return usage();
        }
        return offline_host::renderModule(options, std::cout, std::cerr);
    }
    return usage();
}
