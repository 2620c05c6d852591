// make_artwork <bitmaps.tsv> <output folder>: draws every bitmap of the table that has a
// resource, once per path, as an 8-bit RGBA PNG in the output folder.
#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "artwork.h"

namespace
{
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

bool readTable(const std::string& path, std::vector<artwork::BitmapSpec>& specs)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = splitTabs(line);
        if (f.size() < 8)
        {
            std::cerr << "make_artwork: bad row: " << line << "\n";
            return false;
        }
        // Column 7 must be exactly "1". A path that an earlier row already took is skipped, so the
        // first row for each path wins.
        if (f[7] != "1" || !seen.insert(f[1]).second)
            continue;
        artwork::BitmapSpec spec;
        spec.name = f[0];
        spec.path = f[1];
        // std::stoi throws on a field that does not start with a number.
        spec.width = std::stoi(f[3]);
        spec.height = std::stoi(f[4]);
        // frames is clamped to at least 1, so the frame-height division in the drawing routines
        // never divides by zero.
        spec.frames = std::max(1, std::stoi(f[5]));
        const auto colon = f[6].find(':');
        spec.routine = f[6].substr(0, colon);
        // For "knob:main" this gives routine "knob" and variant "main". Without a colon, substr(0,
        // npos) takes the whole field and the variant is empty.
        spec.variant = colon == std::string::npos ? "" : f[6].substr(colon + 1);
        specs.push_back(spec);
    }
    return true;
}

bool render(const artwork::BitmapSpec& spec, const std::string& folder)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.width, spec.height);
    cairo_t* cr = cairo_create(surface);
    const bool drawn = artwork::drawBitmap(cr, surface, spec);
    cairo_destroy(cr);
    // Cairo needs the flush so that any pending drawing reaches the image data before the PNG is
    // written.
    cairo_surface_flush(surface);
    const std::string out = folder + "/" + spec.path;
    const bool written =
        drawn && cairo_surface_write_to_png(surface, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written)
        std::cerr << "make_artwork: cannot make " << out << " (" << spec.routine << ")\n";
    return written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: make_artwork <bitmaps.tsv> <output folder>\n";
        return 2;
    }
    std::vector<artwork::BitmapSpec> specs;
    if (!readTable(argv[1], specs))
    {
        std::cerr << "make_artwork: cannot read " << argv[1] << "\n";
        return 1;
    }
    for (const auto& spec : specs)
    {
        // Stops at the first failure with status 1. Files already written remain in place.
        if (!render(spec, argv[2]))
            return 1;
    }
    // Font caches would otherwise outlive the program as reachable memory.
    cairo_debug_reset_static_data();
    return 0;
}
