#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/toolkit/base_object.h"
#include "editor/toolkit/color.h"
#include "editor/toolkit/resource.h"
#include "editor/toolkit/ui_description_interfaces.h"

// A UI description: an XML document with the root "vstgui-ui-description" (version "1") and the
// sections bitmaps, fonts, colors, gradients, control-tags, custom and the templates, turned into
// view trees on demand. parse() reads the whole document or refuses it with a message, keeping
// nothing of a refused one.
namespace VSTGUI
{

class CView;
class UIDescriptionElement;
class UIDescriptionSections;

class UIDescription : public CBaseObject, public IUIDescription
{
public:
    // A document given as text rather than as a resource.
    struct XmlText
    {
        std::string text;
    };

    // The module resource of that name (case ignored) holds the document.
    explicit UIDescription(const CResourceDescription& xmlFile);
    explicit UIDescription(XmlText xml);
    ~UIDescription() override;
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;

    // Reads the document; false, with the reason in getParseError, when it cannot be used.
    bool parse();
    const std::string& getParseError() const { return parseError; }
    bool isParsed() const { return parsed; }

    // A new view tree of the template (the caller takes its reference), or null for an unknown
    // template. The controller (may be null) makes custom views, verifies every view and gives
    // the controls their listeners; "sub-controller" elements switch to their own controller for
    // their subtree, owned by the view made for that element.
    CView* createView(UTF8StringPtr templateName, IController* controller) const;
    // The attributes of a template's own element ("size", "class", ...), or null.
    const UIAttributes* getViewAttributes(UTF8StringPtr templateName) const;
    // Template names in document order.
    std::vector<std::string> getTemplateNames() const;
    // An attribute set of the custom section; only "FocusDrawing" and "VST3Editor" are kept.
    const UIAttributes* getCustomAttributes(UTF8StringPtr name) const;

    // The controller asked outside createView.
    void setController(IController* newController) { controller = newController; }

    // IUIDescription
    // A declared bitmap, made from the resource of its path on first use; a path with no
    // resource gives an empty bitmap that draws nothing. Null for an undeclared name.
    CBitmap* getBitmap(UTF8StringPtr name) const override;
    UTF8StringPtr lookupBitmapName(const CBitmap* bitmap) const override;
    // The built-in "~ NormalFont" / "~ NormalFontSmall" or a declared font.
    CFontDesc* getFont(UTF8StringPtr name) const override;
    bool getColor(UTF8StringPtr name, CColor& color) const override;
    CGradient* getGradient(UTF8StringPtr name) const override;
    int32 getTagForName(UTF8StringPtr name) const override;
    IControlListener* getControlListener(UTF8StringPtr name) const override;
    IController* getController() const override { return controller; }

    // "#RRGGBB" or "#RRGGBBAA" (hex digits, either case); false, with nothing changed, otherwise.
    static bool parseColorText(const std::string& text, CColor& color);

private:
    friend class UIDescriptionSections;
    struct Content;
    struct BuildState;

    bool readDocument(std::string& text);
    CView* buildElement(const UIDescriptionElement& element, const UIAttributes& attributes,
                        BuildState& state) const;
    CView* buildTemplateInstance(const UIDescriptionElement& element, BuildState& state) const;
    CView* buildOwnView(const UIDescriptionElement& element, const UIAttributes& attributes,
                        BuildState& state) const;
    CView* makeView(const UIAttributes& attributes, BuildState& state) const;
    void buildChildren(const UIDescriptionElement& element, CView* view, BuildState& state) const;
    void buildChildrenOrForget(const UIDescriptionElement& element, CView* view,
                               BuildState& state) const;

    CResourceDescription resource;
    std::string sourceText;
    bool fromText = false;
    bool parsed = false;
    std::string parseError;
    std::unique_ptr<Content> content;
    mutable IController* controller = nullptr;
    mutable int buildNesting = 0; // pages built while building pages
};

} // namespace VSTGUI
