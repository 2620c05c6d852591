/*
 * Loads a UI description from an embedded resource or a given text, parses it with expat into an
 * element tree, and reads that tree into named colours, bitmaps, fonts, gradients, control tags,
 * templates and kept custom attribute sets. Lookups and createView find nothing until parse() has
 * succeeded; a name the document does not declare gives null, -1 or false. createView turns a
 * template's element subtree into views. It switches controllers where an element names a
 * sub-controller, and it refuses builds that nest too deeply or make too many views.
 */
#include "editor/toolkit/ui_description.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "editor/toolkit/bitmap.h"
#include "editor/toolkit/font.h"
#include "editor/toolkit/gradient.h"
#include "editor/toolkit/ui_view_factory.h"
#include "editor/toolkit/ui_view_switch_container.h"
#include "editor/toolkit/view_container.h"

namespace VSTGUI
{

// One element of the document: its name, attributes and child elements.
class UIDescriptionElement
{
public:
    // The tree owns its children; the templates in the content point at elements of this tree.
    std::string name;
    UIAttributes attributes;
    std::vector<std::unique_ptr<UIDescriptionElement>> children;

    const std::string* attribute(const char* key) const
    {
        return attributes.getAttributeValue(key);
    }
};

namespace
{

// Limits XML nesting while the tree is read: the element that would open at depth 200, and
// everything inside it, is dropped and the read fails.
constexpr int kMaxElementDepth = 200; // deeper documents are refused
// Bounds both the nesting within one build and the number of createView calls in progress at once.
constexpr int kMaxViewDepth = 64;     // template instances and nested pages included
// Counts every element that one createView call tries to build, across templates and children.
constexpr long kMaxViewsPerBuild = 100000;
constexpr const char* kRootName = "vstgui-ui-description";

// Reads the text into an element tree with expat.
class ElementTreeReader
{
public:
    // Parses the whole text in one call, and frees the parser on every path once it exists. A
    // depth fault is reported only after expat finishes, because the handler records it rather
    // than stopping the parse.
    std::unique_ptr<UIDescriptionElement> read(const std::string& text, std::string& error)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser)
        {
            error = "the XML parser could not be created";
            return nullptr;
        }
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ElementTreeReader::onStart, &ElementTreeReader::onEnd);
        const bool ok = feed(parser, text);
        // A message already in error is kept; otherwise expat's error code and line number are
        // described.
        if (!ok && error.empty())
            error = describeError(parser);
        XML_ParserFree(parser);
        if (!ok)
            return nullptr;
        if (!tooDeep.empty())
        {
            error = tooDeep;
            return nullptr;
        }
        return std::move(root);
    }

private:
    bool feed(XML_Parser parser, const std::string& text)
    {
        // XML_Parse takes an int length, so a text longer than INT_MAX is refused before it is
        // passed.
        if (text.size() > static_cast<size_t>(INT_MAX))
            return false;
        // XML_TRUE marks this as the final piece, so an unfinished document fails here.
        return XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) ==
               XML_STATUS_OK;
    }

    static std::string describeError(XML_Parser parser)
    {
        const char* reason = XML_ErrorString(XML_GetErrorCode(parser));
        return std::string("malformed XML at line ") +
               std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
               (reason ? reason : "unknown error");
    }

    // The user data set in read() is the reader, so these static handlers forward to it.
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<ElementTreeReader*>(data)->start(name, attributes);
    }
    static void XMLCALL onEnd(void* data, const XML_Char*)
    {
        auto* reader = static_cast<ElementTreeReader*>(data);
        // The guard keeps an end event from popping an empty stack.
        if (!reader->open.empty())
            reader->open.pop_back();
    }

    void start(const XML_Char* name, const XML_Char** attributes)
    {
        // At the limit the element is not built. Its children arrive here too, because the stack
        // does not shrink below the limit until they close. Example: with 200 elements open, the
        // 201st and all elements inside it are dropped, and tooDeep is set.
        if (static_cast<int>(open.size()) >= kMaxElementDepth)
        {
            tooDeep = "elements nested deeper than " + std::to_string(kMaxElementDepth);
            open.push_back(open.back()); // keeps the end handler balanced
            return;
        }
        auto element = std::make_unique<UIDescriptionElement>();
        element->name = name;
        // Expat passes a null-terminated array that alternates attribute names and values.
        for (int i = 0; attributes[i] && attributes[i + 1]; i += 2)
            element->attributes.setAttribute(attributes[i], attributes[i + 1]);
        UIDescriptionElement* raw = element.get();
        // The first element opened becomes the root; each later one is appended to the element
        // still open above it.
        if (open.empty())
            root = std::move(element);
        else
            open.back()->children.push_back(std::move(element));
        open.push_back(raw);
    }

    std::unique_ptr<UIDescriptionElement> root;
    std::vector<UIDescriptionElement*> open;
    std::string tooDeep;
};

// offsets apply only when ninePart is set; bitmap stays empty until getBitmap makes it.
struct DeclaredBitmap
{
    std::string path;
    bool ninePart = false;
    CNinePartTiledDescription offsets;
    SharedPointer<CBitmap> bitmap; // made on first use
};

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Accepts only a whole base-10 number in the int32 range. "12" gives 12, while "12x", "" and
// "99999999999" are refused. strtol skips leading white space, so " 7" gives 7.
bool parseTag(const std::string& text, int32& tag)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // end != begin + size catches a NUL byte inside the text, which would end strtol's scan early.
    if (end == begin || *end != '\0' || end != begin + text.size() || errno == ERANGE ||
        value < INT32_MIN || value > INT32_MAX)
        return false;
    tag = static_cast<int32>(value);
    return true;
}

// Makes the previous controller current again when a build step ends.
class ControllerScope
{
public:
    // Saves the current controller, installs the next one and restores the saved one on
    // destruction, also when a build throws.
    ControllerScope(IController*& current, IController* next) : current(current), saved(current)
    {
        current = next;
    }
    ~ControllerScope() { current = saved; }
    ControllerScope(const ControllerScope&) = delete;
    ControllerScope& operator=(const ControllerScope&) = delete;

private:
    IController*& current;
    IController* saved;
};

} // namespace

// Maps are keyed by declared name. Template pointers point into document, so the two are replaced
// together. templateOrder lists template names in the order they were first declared.
struct UIDescription::Content
{
    std::unique_ptr<UIDescriptionElement> document;
    std::map<std::string, DeclaredBitmap> bitmaps;
    std::map<std::string, SharedPointer<CFontDesc>> fonts;
    std::map<std::string, CColor> colors;
    std::map<std::string, SharedPointer<CGradient>> gradients;
    std::map<std::string, int32> tags;
    std::map<std::string, const UIDescriptionElement*> templates;
    std::vector<std::string> templateOrder;
    std::map<std::string, UIAttributes> custom;
};

// Lives for one createView call: the controller for the element being built, the current nesting,
// the elements tried so far, and whether a limit was hit.
struct UIDescription::BuildState
{
    IController* controller = nullptr;
    int depth = 0;
    long views = 0;
    bool failed = false;
};

// Turns the element tree into the content, section by section; the first fault ends it.
class UIDescriptionSections
{
public:
    using Content = UIDescription::Content;

    UIDescriptionSections(Content& content, std::string& error) : content(content), error(error) {}

    // Checks the root's name and version, then reads every colors section before any other, then
    // all sections in document order; the first fault stops the read with its message in error.
    bool read(const UIDescriptionElement& root)
    {
        if (root.name != kRootName)
            return fail("the root element is " + quoted(root.name) + ", not " + quoted(kRootName));
        const std::string* version = root.attribute("version");
        if (!version || *version != "1")
            return fail("the description's version is not \"1\"");
        // Colours first: gradients may name them.
        for (const auto& section : root.children)
        {
            if (section->name == "colors" && !readColors(*section))
                return false;
        }
        for (const auto& section : root.children)
        {
            if (!readSection(*section))
                return false;
        }
        return true;
    }

private:
    bool fail(const std::string& message)
    {
        error = message;
        return false;
    }

    bool readSection(const UIDescriptionElement& section)
    {
        if (section.name == "bitmaps")
            return readBitmaps(section);
        if (section.name == "fonts")
            return readFonts(section);
        if (section.name == "gradients")
            return readGradients(section);
        if (section.name == "control-tags")
            return readTags(section);
        if (section.name == "custom")
            return readCustom(section);
        if (section.name == "template")
            return readTemplate(section);
        if (section.name == "templates")
        {
            for (const auto& element : section.children)
            {
                if (element->name == "template" && !readTemplate(*element))
                    return false;
            }
        }
        return true; // colours are read already; other sections are not ours
    }

    // Records a message naming the element and the key when the attribute is missing. Callers
    // chain with name ? required(...) : nullptr, so the first missing attribute's message stands.
    const std::string* required(const UIDescriptionElement& element, const char* key)
    {
        const std::string* value = element.attribute(key);
        if (!value)
            fail("a " + quoted(element.name) + " element has no " + quoted(key) + " attribute");
        return value;
    }

    bool readColors(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            if (element->name != "color")
                continue;
            const std::string* name = required(*element, "name");
            const std::string* rgba = name ? required(*element, "rgba") : nullptr;
            if (!rgba)
                return false;
            CColor color;
            if (!UIDescription::parseColorText(*rgba, color))
                return fail("colour " + quoted(*name) + " has a bad colour text " + quoted(*rgba));
            // emplace keeps the first colour of a name and ignores later ones; fonts, gradients,
            // tags and custom sets behave the same.
            content.colors.emplace(*name, color);
        }
        return true;
    }

    bool readBitmaps(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            if (element->name != "bitmap")
                continue;
            const std::string* name = required(*element, "name");
            const std::string* path = name ? required(*element, "path") : nullptr;
            if (!path)
                return false;
            DeclaredBitmap bitmap;
            bitmap.path = *path;
            // A bitmap with offsets that parse is made nine-part tiled; bad offsets fail the whole
            // read.
            if (const std::string* offsets = element->attribute("nineparttiled-offsets"))
            {
                if (!CNinePartTiledDescription::parse(*offsets, bitmap.offsets))
                    return fail("bitmap " + quoted(*name) + " has bad nine-part offsets " +
                                quoted(*offsets));
                bitmap.ninePart = true;
            }
            content.bitmaps.emplace(*name, std::move(bitmap)); // the first of a name holds
        }
        return true;
    }

    bool readFonts(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            if (element->name != "font")
                continue;
            const std::string* name = required(*element, "name");
            if (!name)
                return false;
            // Without a size the normal size is used. A given size must be positive and at most
            // 1000, and !(size > 0) also refuses NaN.
            double size = kNormalFontSize;
            if (const std::string* text = element->attribute("size"))
            {
                if (!UIViewFactory::parseNumber(*text, size) || !(size > 0) || size > 1000)
                    return fail("font " + quoted(*name) + " has a bad size " + quoted(*text));
            }
            // Without font-name, the declared name doubles as the family.
            const std::string* family = element->attribute("font-name");
            int32 style = kNormalFace;
            // Only the exact text "true" sets bold or italic.
            if (const std::string* bold = element->attribute("bold"); bold && *bold == "true")
                style |= kBoldFace;
            if (const std::string* italic = element->attribute("italic");
                italic && *italic == "true")
                style |= kItalicFace;
            content.fonts.emplace(*name,
                                  makeOwned<CFontDesc>(family ? *family : *name, size, style));
        }
        return true;
    }

    bool stopColor(const UIDescriptionElement& stop, const std::string& gradient, CColor& color)
    {
        const std::string* rgba = required(stop, "rgba");
        if (!rgba)
            return false;
        // The rgba text is looked up first as a declared colour, then as a built-in name, and only
        // then read as #RRGGBB(AA); this is why colours are read before gradients.
        const auto named = content.colors.find(*rgba);
        if (named != content.colors.end())
            color = named->second;
        else if (!getBuiltInColor(*rgba, color) && !UIDescription::parseColorText(*rgba, color))
            return fail("gradient " + quoted(gradient) + " has a bad colour " + quoted(*rgba));
        return true;
    }

    bool readGradients(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            if (element->name != "gradient")
                continue;
            const std::string* name = required(*element, "name");
            if (!name)
                return false;
            // Two stops are drawn: the first at 0 and the last at 1 of the extent.
            std::vector<std::pair<double, CColor>> stops;
            for (const auto& stop : element->children)
            {
                if (stop->name != "color-stop")
                    continue;
                // A stop without start sits at 0.
                double start = 0;
                const std::string* startText = stop->attribute("start");
                if (startText && !UIViewFactory::parseNumber(*startText, start))
                    return fail("gradient " + quoted(*name) + " has a bad stop " +
                                quoted(*startText));
                CColor color;
                if (!stopColor(*stop, *name, color))
                    return false;
                stops.emplace_back(start, color);
            }
            if (stops.empty())
                return fail("gradient " + quoted(*name) + " has no colour stop");
            // stable_sort keeps document order among equal starts. Example: stops at 0.5 red, 0
            // blue and 1 green sort to blue, red, green; the gradient then runs from blue to
            // green, and red is not used.
            std::stable_sort(stops.begin(), stops.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            content.gradients.emplace(*name, SharedPointer<CGradient>::adopt(CGradient::create(
                                                 stops.front().second, stops.back().second)));
        }
        return true;
    }

    bool readTags(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            if (element->name != "control-tag")
                continue;
            const std::string* name = required(*element, "name");
            const std::string* text = name ? required(*element, "tag") : nullptr;
            if (!text)
                return false;
            int32 tag = -1;
            if (!parseTag(*text, tag))
                return fail("control tag " + quoted(*name) + " has a bad number " + quoted(*text));
            content.tags.emplace(*name, tag);
        }
        return true;
    }

    // Only the attribute sets an editor reads are kept.
    bool readCustom(const UIDescriptionElement& section)
    {
        for (const auto& element : section.children)
        {
            const std::string* name = element->attribute("name");
            // Skips elements other than attributes and those without a name; a kept set copies the
            // element's whole attribute list, name included.
            if (element->name != "attributes" || !name)
                continue;
            if (*name == "FocusDrawing" || *name == "VST3Editor")
                content.custom.emplace(*name, element->attributes);
        }
        return true;
    }

    bool readTemplate(const UIDescriptionElement& element)
    {
        const std::string* name = required(element, "name");
        if (!name)
            return false;
        // A second template of the same name is ignored and not listed again; the stored pointer
        // leads into the document tree that parse keeps.
        if (content.templates.emplace(*name, &element).second)
            content.templateOrder.push_back(*name);
        return true;
    }

    Content& content;
    std::string& error;
};

UIDescription::UIDescription(const CResourceDescription& xmlFile) : resource(xmlFile) {}

UIDescription::UIDescription(XmlText xml) : sourceText(std::move(xml.text)), fromText(true) {}

UIDescription::~UIDescription() = default;

// Copies the given text, or the bytes of the embedded resource with the described name. Only the
// resource lookup can fail, and it sets parseError.
bool UIDescription::readDocument(std::string& text)
{
    if (fromText)
    {
        text = sourceText;
        return true;
    }
    const EmbeddedResource* embedded = findEmbeddedResource(resource);
    if (!embedded)
    {
        parseError = "no resource named " + quoted(resource.name);
        return false;
    }
    text.assign(reinterpret_cast<const char*>(embedded->begin), embedded->size());
    return true;
}

bool UIDescription::parse()
{
    // Clears the old result first, so a failed parse leaves no content, parsed false and the
    // reason in parseError.
    parsed = false;
    parseError.clear();
    content.reset();
    std::string text;
    if (!readDocument(text))
        return false;
    ElementTreeReader reader;
    auto document = reader.read(text, parseError);
    if (!document)
        return false;
    auto result = std::make_unique<Content>();
    UIDescriptionSections sections(*result, parseError);
    if (!sections.read(*document))
        return false;
    // Built-in fonts are added after the sections, so a declared font of the same name wins over
    // them.
    result->fonts.emplace(kNormalFontName, getBuiltInFont(kNormalFontName));
    result->fonts.emplace(kNormalFontSmallName, getBuiltInFont(kNormalFontSmallName));
    // The document is kept with the content because templates point into it.
    result->document = std::move(document);
    content = std::move(result);
    parsed = true;
    return true;
}

// Accepts "#RRGGBB" or "#RRGGBBAA" with hex digits of either case; alpha defaults to 255. Example:
// "#FF8000" yields 255, 128, 0, 255.
bool UIDescription::parseColorText(const std::string& text, CColor& color)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    uint8 channels[4] = {0, 0, 0, 255};
    for (size_t i = 1; i < text.size(); i += 2)
    {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j)
        {
            const char c = text[j];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        // Digit pairs start at 1, 3, 5 and 7, so i / 2 gives channels 0 to 3.
        channels[i / 2] = static_cast<uint8>(value);
    }
    color = CColor(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Makes the bitmap from its declared path on first request and caches it in the declared entry.
// Later calls return the same object, which the content keeps.
CBitmap* UIDescription::getBitmap(UTF8StringPtr name) const
{
    if (!content || !name)
        return nullptr;
    const auto found = content->bitmaps.find(name);
    if (found == content->bitmaps.end())
        return nullptr;
    DeclaredBitmap& declared = found->second;
    if (!declared.bitmap)
    {
        const CResourceDescription path(declared.path.c_str());
        declared.bitmap = SharedPointer<CBitmap>::adopt(
            declared.ninePart ? new CNinePartTiledBitmap(path, declared.offsets)
                              : new CBitmap(path));
    }
    return declared.bitmap;
}

// Searches by identity, so a bitmap that getBitmap has not yet made cannot be found.
UTF8StringPtr UIDescription::lookupBitmapName(const CBitmap* bitmap) const
{
    if (!content || !bitmap)
        return nullptr;
    for (const auto& [name, declared] : content->bitmaps)
    {
        if (declared.bitmap.get() == bitmap)
            return name.c_str();
    }
    return nullptr;
}

CFontDesc* UIDescription::getFont(UTF8StringPtr name) const
{
    if (!content || !name)
        return nullptr;
    const auto found = content->fonts.find(name);
    return found == content->fonts.end() ? nullptr : found->second.get();
}

// Works before parse too: declared colours first, then built-in names, then the name itself read
// as a hex colour text.
bool UIDescription::getColor(UTF8StringPtr name, CColor& color) const
{
    if (!name)
        return false;
    if (content)
    {
        const auto found = content->colors.find(name);
        if (found != content->colors.end())
        {
            color = found->second;
            return true;
        }
    }
    return getBuiltInColor(name, color) || parseColorText(name, color);
}

CGradient* UIDescription::getGradient(UTF8StringPtr name) const
{
    if (!content || !name)
        return nullptr;
    const auto found = content->gradients.find(name);
    return found == content->gradients.end() ? nullptr : found->second.get();
}

int32 UIDescription::getTagForName(UTF8StringPtr name) const
{
    // -1 is the answer for an unknown name, also before parse.
    if (!content || !name)
        return -1;
    const auto found = content->tags.find(name);
    return found == content->tags.end() ? -1 : found->second;
}

IControlListener* UIDescription::getControlListener(UTF8StringPtr name) const
{
    // Asks the controller current at the time of the call; during a build, that is the one
    // ControllerScope installed.
    return controller ? controller->getControlListener(name) : nullptr;
}

const UIAttributes* UIDescription::getViewAttributes(UTF8StringPtr templateName) const
{
    if (!content || !templateName)
        return nullptr;
    const auto found = content->templates.find(templateName);
    // The template element's own attributes, not merged with those of any instance.
    return found == content->templates.end() ? nullptr : &found->second->attributes;
}

std::vector<std::string> UIDescription::getTemplateNames() const
{
    return content ? content->templateOrder : std::vector<std::string>();
}

const UIAttributes* UIDescription::getCustomAttributes(UTF8StringPtr name) const
{
    if (!content || !name)
        return nullptr;
    const auto found = content->custom.find(name);
    return found == content->custom.end() ? nullptr : &found->second;
}

CView* UIDescription::createView(UTF8StringPtr templateName, IController* viewController) const
{
    // buildNesting counts createView calls in progress, so a build that reaches createView again
    // stops at kMaxViewDepth.
    if (!content || !templateName || buildNesting >= kMaxViewDepth)
        return nullptr;
    const auto found = content->templates.find(templateName);
    if (found == content->templates.end())
        return nullptr;
    ++buildNesting;
    // Sets the member controller for this build, so lookups such as getControlListener see
    // viewController, and restores it afterwards.
    ControllerScope scope(controller, viewController);
    BuildState state;
    state.controller = viewController;
    CView* view = buildElement(*found->second, found->second->attributes, state);
    --buildNesting;
    // A limit hit anywhere in the tree discards the whole view, even though parts of it were
    // built.
    if (view && state.failed)
    {
        view->forget();
        return nullptr;
    }
    return view;
}

CView* UIDescription::buildElement(const UIDescriptionElement& element,
                                   const UIAttributes& attributes, BuildState& state) const
{
    // The depth is checked before the count is raised. With kMaxViewsPerBuild at 100000, the
    // 100001st element tried fails the build.
    if (state.depth >= kMaxViewDepth || ++state.views > kMaxViewsPerBuild)
    {
        state.failed = true;
        return nullptr;
    }
    ++state.depth;
    // Only a view element with a template attribute is an instance; a template's element itself is
    // built as its own view.
    CView* view = element.name == "view" && attributes.getAttributeValue("template")
                      ? buildTemplateInstance(element, state)
                      : buildOwnView(element, attributes, state);
    --state.depth;
    return view;
}

// A view element naming a template: the template's element with the view element's own
// attributes (origin and size among them) over it, and the template's children before its own.
CView* UIDescription::buildTemplateInstance(const UIDescriptionElement& element,
                                            BuildState& state) const
{
    // buildElement has already checked that the attribute exists.
    const std::string& name = *element.attribute("template");
    const auto found = content->templates.find(name);
    // An unknown template gives no view without failing the build; its parent skips it.
    if (found == content->templates.end())
        return nullptr;
    const UIDescriptionElement& templateElement = *found->second;
    // The instance's attributes override the template's, except template, class and name, so the
    // class always comes from the template. An instance's origin, for example, replaces the
    // template's origin.
    UIAttributes merged = templateElement.attributes;
    for (const auto& [key, value] : element.attributes)
    {
        if (key != "template" && key != "class" && key != "name")
            merged.setAttribute(key, value);
    }
    // buildOwnView adds the template's children first; the instance's own children follow.
    CView* view = buildOwnView(templateElement, merged, state);
    if (view)
        buildChildrenOrForget(element, view, state);
    return view;
}

CView* UIDescription::buildOwnView(const UIDescriptionElement& element,
                                   const UIAttributes& attributes, BuildState& state) const
{
    // The sub-controller comes from the outer controller and is owned here until the view takes
    // it. Meanwhile it is the current controller for this view, its children and the factory.
    IController* outer = state.controller;
    std::unique_ptr<IController> subController;
    const std::string* subName = attributes.getAttributeValue("sub-controller");
    if (subName && !subName->empty() && outer)
        subController.reset(outer->createSubController(subName->c_str(), this));
    if (subController)
        state.controller = subController.get();
    ControllerScope scope(controller, state.controller);

    CView* view = makeView(attributes, state);
    if (view)
        buildChildrenOrForget(element, view, state);
    // verifyView may hand back a different view, which is used from here on.
    if (view && state.controller)
        view = state.controller->verifyView(view, attributes, this);
    if (view && subController)
    {
        try
        {
            // The controller is released from the unique_ptr so that only the shared_ptr owns it.
            // If keeping it throws, the view is released and the exception passes on.
            view->keepAlive(std::shared_ptr<IController>(subController.release()));
        }
        catch (...)
        {
            view->forget();
            throw;
        }
    }
    // Restores the outer controller for the element's siblings.
    state.controller = outer;
    return view;
}

// A custom view from the controller when the element names one (an empty name too), else a
// view of the element's class; either way with the class's attributes applied.
CView* UIDescription::makeView(const UIAttributes& attributes, BuildState& state) const
{
    CView* view = nullptr;
    // custom-view-name counts only when there is a controller; a null answer falls back to the
    // class.
    if (attributes.hasAttribute("custom-view-name") && state.controller)
        view = state.controller->createView(attributes, this);
    if (!view)
    {
        const std::string* className = attributes.getAttributeValue("class");
        // Without a class attribute, a plain CViewContainer is made.
        view =
            UIViewFactory::createView(className ? *className : "CViewContainer", attributes, *this);
    }
    if (!view)
        return nullptr; // a class we do not know: the element and its subtree are left out
    try
    {
        UIViewFactory::applyAttributes(view, attributes, *this);
        // A page container is given the description and the controller, then shown at page 0.
        if (auto* pages = dynamic_cast<UIViewSwitchContainer*>(view))
        {
            pages->setDescription(this, state.controller);
            pages->setCurrentViewIndex(0);
        }
    }
    catch (...)
    {
        // The view made here is released before the exception passes on, so the caller is left
        // holding nothing.
        view->forget();
        throw;
    }
    return view;
}

// A build that throws (the heap exhausted) leaves no view behind: the caller gets none.
void UIDescription::buildChildrenOrForget(const UIDescriptionElement& element, CView* view,
                                          BuildState& state) const
{
    try
    {
        buildChildren(element, view, state);
    }
    catch (...)
    {
        view->forget();
        throw;
    }
}

void UIDescription::buildChildren(const UIDescriptionElement& element, CView* view,
                                  BuildState& state) const
{
    // Views that are not containers take no child elements, and neither do page containers.
    auto* container = dynamic_cast<CViewContainer*>(view);
    // A page container's children are its pages, built from its templates.
    if (!container || dynamic_cast<UIViewSwitchContainer*>(view))
        return;
    for (const auto& child : element.children)
    {
        // Only view elements become children; a child that yields null is skipped.
        if (child->name != "view")
            continue;
        CView* childView = buildElement(*child, child->attributes, state);
        if (!childView)
            continue;
        try
        {
            container->addView(childView);
        }
        catch (...)
        {
            // If addView threw after taking the child, the container owns it; otherwise the child
            // is released here.
            if (!container->isChild(childView))
                childView->forget();
            throw;
        }
    }
}

} // namespace VSTGUI
