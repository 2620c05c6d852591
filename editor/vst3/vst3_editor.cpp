/*
 * Builds a plug-in editor from a UI description. The constructors load or adopt the description
 * and take the host-facing size from the template's "size" attribute, and open puts the template's
 * view into a new frame. As views join the frame, each control that reports to this editor and has
 * a tag other than -1 is bound to the single ParameterChangeListener for its tag. Leaving views
 * are unbound, and a listener left with no controls is released. Control edits become edits of the
 * tag's parameter, and exchangeView switches templates on the next timer message.
 */
#include "editor/vst3/vst3_editor.h"

#include "editor/toolkit/frame.h"
#include "editor/toolkit/text_edit.h"
#include "editor/toolkit/ui_description.h"
#include "editor/vst3/parameter_change_listener.h"
#include "editor/vst3/vst3_editor_delegate.h"
#include "vst3_plugin_base/caught_exception.h"

#include <base/source/fstring.h>
#include <base/source/updatehandler.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace VSTGUI
{

namespace
{

// notify carries out a pending template switch on this timer's messages.
constexpr Steinberg::int32 kDescriptionIdleRate = 300; // milliseconds

// "x, y": two whole numbers around the first comma.
bool parsePoint(const std::string& text, CPoint& point)
{
    // Only the first comma splits, and strtod reads each side: "400, 300" gives x 400 and y 300,
    // and text that is not a number gives 0.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    point.x = std::strtod(text.c_str(), nullptr);
    point.y = std::strtod(text.c_str() + comma + 1, nullptr);
    return true;
}

} // namespace

VST3Editor::VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
                       UTF8StringPtr xmlFile)
    : VSTGUIEditor(controller)
    , delegate(dynamic_cast<VST3EditorDelegate*>(controller))
    , templateName(templateName ? templateName : "")
{
    // Parameters reach their bindings as dependents, through the SDK's update handler.
    Steinberg::UpdateHandler::instance();
    setIdleRate(kDescriptionIdleRate);
    // A description that fails to parse is released and description stays null, so no size is read
    // and open refuses.
    if (loadDescription(xmlFile))
        takeTemplateSize();
}

VST3Editor::VST3Editor(UIDescription* description, Steinberg::Vst::EditController* controller,
                       UTF8StringPtr templateName, UTF8StringPtr /*xmlFile*/)
    : VSTGUIEditor(controller)
    , description(description)
    , delegate(dynamic_cast<VST3EditorDelegate*>(controller))
    , templateName(templateName ? templateName : "")
{
    Steinberg::UpdateHandler::instance();
    setIdleRate(kDescriptionIdleRate);
    if (description)
    {
        // An adopted description is remembered here and forgotten in the destructor, and parsed
        // only if it has not been parsed yet.
        description->remember();
        if (!description->isParsed())
            description->parse();
        takeTemplateSize();
    }
}

void VST3Editor::takeTemplateSize()
{
    CRect size;
    if (readTemplateSize(templateName, size))
        rect = Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(size.getWidth()),
                                   static_cast<Steinberg::int32>(size.getHeight()));
}

VST3Editor::~VST3Editor()
{
    // A delegate that fails while told of the closing cannot be answered here.
    Tarnwick::guarded([this] { close(); }, [] {});
    releaseParameterChangeListeners();
    if (description)
        description->forget();
}

bool VST3Editor::loadDescription(UTF8StringPtr xmlFile)
{
    // The new description's first reference belongs to this editor; a failed parse gives it back.
    auto* loaded = new UIDescription(CResourceDescription(xmlFile));
    if (!loaded->parse())
    {
        loaded->forget();
        return false;
    }
    description = loaded;
    return true;
}

bool VST3Editor::readTemplatePoint(const std::string& name, const char* attribute,
                                   CPoint& point) const
{
    const UIAttributes* attributes =
        description ? description->getViewAttributes(name.c_str()) : nullptr;
    const std::string* text = attributes ? attributes->getAttributeValue(attribute) : nullptr;
    return text && parsePoint(*text, point);
}

bool VST3Editor::readTemplateSize(const std::string& name, CRect& size) const
{
    CPoint extent;
    if (!readTemplatePoint(name, "size", extent))
        return false;
    size = CRect(0, 0, extent.x, extent.y);
    return true;
}

bool VST3Editor::exchangeView(UTF8StringPtr newTemplateName)
{
    CRect size;
    // The switch is only recorded here: a template without a size is refused, and notify rebuilds
    // the view on the next timer message rather than during this call.
    if (!newTemplateName || !readTemplateSize(newTemplateName, size))
        return false;
    templateName = newTemplateName;
    recreateViewPending = true;
    return true;
}

CView* VST3Editor::buildTemplateView()
{
    return description ? description->createView(templateName.c_str(), this) : nullptr;
}

bool VST3Editor::open(void* parent, const PlatformType& type)
{
    CRect size;
    // An editor that is already open, or a template without a size, is refused before anything is
    // built.
    if (frame || !readTemplateSize(templateName, size))
        return false;
    CView* view = buildTemplateView();
    if (!view)
        return false;
    bool viewAdded = false; // from then on the frame owns the view
    try
    {
        frame = new CFrame(size, this);
        frame->registerViewAddedRemovedObserver(this);
        viewAdded = frame->addView(view);
        if (!frame->open(parent, type))
        {
            dropFrame();
            return false;
        }
    }
    catch (...)
    {
        // Until addView succeeds the view is still this method's to forget; after that, the
        // frame's teardown takes it.
        if (!viewAdded)
            view->forget();
        dropFrame();
        throw;
    }
    // The host-facing size and the pending flag change only once the frame is open; a switch
    // requested before opening is already built in.
    rect = Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(size.getWidth()),
                               static_cast<Steinberg::int32>(size.getHeight()));
    recreateViewPending = false;
    if (delegate)
        delegate->didOpen(this);
    return true;
}

void VST3Editor::close()
{
    if (!frame)
        return;
    // The frame closes even when the delegate fails; its failure is passed on afterwards.
    std::exception_ptr failure;
    if (delegate)
    {
        try
        {
            delegate->willClose(this);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    }
    dropFrame();
    if (failure)
        std::rethrow_exception(failure);
}

void VST3Editor::dropFrame()
{
    if (!frame)
        return;
    // Clearing frame first means that close or dropFrame, reached again while closing, sees no
    // frame and returns.
    CFrame* closing = frame;
    frame = nullptr;
    // The bindings go all at once after the frame, which then has no one to tell while it
    // detaches its views; they keep their controls alive until then.
    closing->unregisterViewAddedRemovedObserver(this);
    try
    {
        closing->close();
    }
    catch (...)
    {
        // The listeners are released on both paths, so a failed close leaves none bound.
        releaseParameterChangeListeners();
        throw;
    }
    releaseParameterChangeListeners();
}

void VST3Editor::recreateView()
{
    // The flag is cleared first, so a template that fails below is not retried on every timer
    // tick.
    recreateViewPending = false;
    CRect size;
    if (!frame || !readTemplateSize(templateName, size))
        return;
    // The new view is built before the old ones go, so a failed build leaves the current view in
    // place.
    CView* view = buildTemplateView();
    if (!view)
        return;
    // Removing the old views unbinds their controls through onViewRemoved; addView then binds the
    // new ones.
    frame->removeAll();
    frame->setSize(size.getWidth(), size.getHeight());
    frame->addView(view);
    frame->invalid();
}

CMessageResult VST3Editor::notify(CBaseObject* sender, IdStringPtr message)
{
    if (message == CVSTGUITimer::kMsgTimer && recreateViewPending)
        recreateView();
    return VSTGUIEditor::notify(sender, message);
}

int32 VST3Editor::getKnobMode() const
{
    switch (Steinberg::Vst::EditController::getHostKnobMode())
    {
        case Steinberg::Vst::kRelativCircularMode:
            return kRelativCircularMode;
        case Steinberg::Vst::kLinearMode:
            return kLinearMode;
        default:
            return kCircularMode;
    }
}

bool VST3Editor::beforeSizeChange(const CRect& newSize, const CRect& /*oldSize*/)
{
    CPoint minSize;
    CPoint maxSize;
    // Limits apply only where the template has them: with minSize "200, 100", a width of 150 is
    // refused before the host is asked.
    if (readTemplatePoint(templateName, "minSize", minSize) &&
        (newSize.getWidth() < minSize.x || newSize.getHeight() < minSize.y))
        return false;
    if (readTemplatePoint(templateName, "maxSize", maxSize) &&
        (newSize.getWidth() > maxSize.x || newSize.getHeight() > maxSize.y))
        return false;
    // Without a host frame, any size within the limits is accepted; with one, only kResultTrue
    // from resizeView lets it through.
    if (!plugFrame)
        return true;
    Steinberg::ViewRect wanted(0, 0, static_cast<Steinberg::int32>(newSize.getWidth()),
                               static_cast<Steinberg::int32>(newSize.getHeight()));
    return plugFrame->resizeView(this, &wanted) == Steinberg::kResultTrue;
}

void VST3Editor::beginEdit(int32 index)
{
    if (controller)
        controller->beginEdit(static_cast<Steinberg::Vst::ParamID>(index));
}

void VST3Editor::endEdit(int32 index)
{
    if (controller)
        controller->endEdit(static_cast<Steinberg::Vst::ParamID>(index));
}

ParameterChangeListener* VST3Editor::getParameterChangeListener(int32 tag) const
{
    const auto it = paramChangeListeners.find(tag);
    return it == paramChangeListeners.end() ? nullptr : it->second;
}

void VST3Editor::valueChanged(CControl* control)
{
    ParameterChangeListener* listener = getParameterChangeListener(control->getTag());
    if (!listener)
        return;
    auto value = static_cast<Steinberg::Vst::ParamValue>(control->getValueNormalized());
    Steinberg::Vst::Parameter* parameter = listener->getParameter();
    // With no parameter behind the tag, the value is only shown on every control of that tag.
    if (!parameter)
    {
        listener->updateControlValue(value);
        return;
    }
    const Steinberg::Vst::ParamID id = listener->getParameterID();
    auto* edit = dynamic_cast<CTextEdit*>(control);
    // A text edit's value is parsed from its text; text the controller cannot parse sets nothing,
    // and the controls fall back to the parameter's value.
    if (edit)
    {
        Steinberg::String text(edit->getText().data());
        text.toWideString(Steinberg::kCP_Utf8);
        if (controller->getParamValueByString(id, const_cast<Steinberg::Vst::TChar*>(text.text16()),
                                              value) != Steinberg::kResultOk)
        {
            listener->update();
            return;
        }
    }
    Steinberg::IPtr<ParameterChangeListener> keep(listener); // the edit may switch pages
    // performEdit sends what the parameter holds after the set, and only when the set returns
    // kResultOk.
    if (controller->setParamNormalized(id, value) == Steinberg::kResultOk)
        controller->performEdit(id, controller->getParamNormalized(id));
    // Typed text gives way to the parameter's own text, also when the value did not change.
    if (edit)
        listener->update();
}

void VST3Editor::controlBeginEdit(CControl* control)
{
    if (ParameterChangeListener* listener = getParameterChangeListener(control->getTag()))
        listener->beginEdit();
}

void VST3Editor::controlEndEdit(CControl* control)
{
    if (ParameterChangeListener* listener = getParameterChangeListener(control->getTag()))
        listener->endEdit();
}

CView* VST3Editor::createView(const UIAttributes& attributes, const IUIDescription* description)
{
    const std::string* name = attributes.getAttributeValue("custom-view-name");
    if (!name || !delegate)
        return nullptr;
    return delegate->createCustomView(name->c_str(), attributes, description, this);
}

IControlListener* VST3Editor::getControlListener(UTF8StringPtr /*controlTagName*/)
{
    return this;
}

IController* VST3Editor::createSubController(UTF8StringPtr name, const IUIDescription* description)
{
    return delegate ? delegate->createSubController(name, description, this) : nullptr;
}

CControl* VST3Editor::boundControl(CView* view) const
{
    auto* control = dynamic_cast<CControl*>(view);
    // Tag -1 marks an unbound control, and a control whose listener is not this editor is not
    // bound either.
    if (!control || control->getTag() == -1)
        return nullptr;
    return control->getListener() == static_cast<const IControlListener*>(this) ? control : nullptr;
}

void VST3Editor::onViewAdded(CFrame* /*frame*/, CView* view)
{
    CControl* control = boundControl(view);
    if (!control)
        return;
    const int32 tag = control->getTag();
    // There is one listener per tag: a further control with the same tag joins it and shows its
    // current value at once.
    if (ParameterChangeListener* listener = getParameterChangeListener(tag))
    {
        listener->addControl(control);
        return;
    }
    // A tag that names no parameter still gets a listener with a null parameter, so its controls
    // follow each other through valueChanged.
    Steinberg::Vst::Parameter* parameter =
        controller ? controller->getParameterObject(static_cast<Steinberg::Vst::ParamID>(tag))
                   : nullptr;
    auto* listener = new ParameterChangeListener(controller, parameter, control);
    try
    {
        // The new listener's first reference belongs to the map; if the insert throws, that
        // reference is released.
        paramChangeListeners.emplace(tag, listener);
    }
    catch (...)
    {
        listener->release();
        throw;
    }
}

void VST3Editor::onViewRemoved(CFrame* /*frame*/, CView* view)
{
    auto* control = dynamic_cast<CControl*>(view);
    if (!control)
        return;
    const auto it = paramChangeListeners.find(control->getTag());
    // Only a control that the tag's listener actually holds is removed; unbound controls pass
    // through.
    if (it == paramChangeListeners.end() || !it->second->containsControl(control))
        return;
    it->second->removeControl(control);
    // When the last control is gone, the listener and its entry are released, so a later control
    // with this tag starts a fresh listener.
    if (it->second->getControls().empty())
    {
        it->second->release();
        paramChangeListeners.erase(it);
    }
}

void VST3Editor::releaseParameterChangeListeners()
{
    // Each listener's one reference from the map is dropped; once nothing else holds a listener,
    // its destructor forgets its controls.
    for (auto& entry : paramChangeListeners)
        entry.second->release();
    paramChangeListeners.clear();
}

} // namespace VSTGUI
