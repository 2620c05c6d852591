// A Processor carrying a SpyEffect, with a spy host handler and a spy description.
#pragma once

#include "spy_component_handler.h"
#include "spy_description.h"
#include "spy_effect.h"

#include "wrapper/processor.h"

#include <base/source/updatehandler.h>
#include <gtest/gtest.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Opens the Processor's protected settings to the tests.
class TestProcessor : public Steinberg::Vst::Vrel2VST3::Processor
{
public:
    // Lets a test switch the processor's unit views on or off.
    void setUnitsViewsEnabled(bool state) { unitsViewsEnabled = state; }
    // The last GUI message the processor stored, for tests to inspect.
    const GuiMessage& lastGuiMessage() const { return guiMessage; }
};

// Builds initialized processors whose effect and host handler write into one shared log, so the
// order of their calls can be compared across both.
class ByNameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Steinberg::UpdateHandler::instance(); // parameters tell their dependents through it
        // Resets the effect options so that nothing set by a previous test affects the processor
        // built here.
        nextSpyEffectOptions() = SpyEffectOptions();
        processor = make();
        effect = static_cast<SpyEffect*>(processor->getProduct());
        // The effect appends to the same log as the handler.
        effect->sequence = &log;
        processor->setComponentHandler(&handler);
    }

    void TearDown() override
    {
        // Every processor made during the test is detached and terminated, and its final release
        // must reach zero, which means nothing still holds it.
        for (TestProcessor* p : processors)
        {
            p->setComponentHandler(nullptr);
            p->terminate();
            EXPECT_EQ(p->release(), 0u);
        }
        nextSpyEffectOptions() = SpyEffectOptions();
    }

    TestProcessor* make()
    {
        auto* p = new TestProcessor();
        p->initialize(&hostApplication);
        processors.push_back(p);
        return p;
    }

    TestProcessor* makeWithoutEffect()
    {
        // Creation fails only for this one processor; the options are restored right after, so
        // later processors get an effect again.
        nextSpyEffectOptions().failCreation = true;
        TestProcessor* p = make();
        nextSpyEffectOptions() = SpyEffectOptions();
        return p;
    }

    static VSTGUI::UIAttributes
    attributes(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        VSTGUI::UIAttributes result;
        for (const auto& [name, value] : entries)
            result.setAttribute(name, value);
        return result;
    }

    // The factory's answer, which the test then owns.
    VSTGUI::SharedPointer<VSTGUI::CView> create(const char* name, const VSTGUI::UIAttributes& attrs)
    {
        // Adopting takes over the reference the factory returned without adding another, so
        // dropping the pointer frees the view.
        return VSTGUI::SharedPointer<VSTGUI::CView>::adopt(
            processor->createCustomView(name, attrs, &description, nullptr));
    }

    Steinberg::Vst::HostApplication hostApplication;
    std::vector<std::string> log;
    SpyComponentHandler handler{log};
    SpyDescription description;
    std::vector<TestProcessor*> processors;
    TestProcessor* processor = nullptr;
    SpyEffect* effect = nullptr;
};
