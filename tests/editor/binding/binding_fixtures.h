// The spies and the fixture of the editor binding tests: an effect of the product's shape that
// copies each GUI message and answers as scripted, a component handler that writes down every
// edit, and a Processor made and ended around each test.
#pragma once

#include "editor/vst3_editor_qx.h"
#include "product/tarnwick_vtwo.h"
#include "wrapper/processor.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace binding_test
{

// The product effect, watched: every GUI message is copied (its texts too), and the answers to
// code 5 and to the linked-control question are the test's.
class SpyEffect : public CTarnwickVTwo
{
public:
    struct Message
    {
        GuiMessage record;
        std::string customViewName; // "(null)" for a null pointer
    };
    struct LinkedUpdate
    {
        int32_t controlID;
        float actualValue;
    };
    struct LinkedQuery
    {
        int32_t controlID;
        float plainValue;
        bool fromState;
    };

    void* handleGuiMessage(GuiMessage* message) override
    {
        if (message)
        {
            const char* name = message->customViewName;
            messages.push_back({*message, name ? name : "(null)"});
            if (onMessage)
                onMessage(*message);
            if (message->code == kGuiQueryOwnEditor && setReplyHandled)
                message->replyHandled = true;
        }
        CTarnwickVTwo::handleGuiMessage(message);
        return reply;
    }

    bool collectLinkedControlUpdates(int32_t controlID, float plainValue, CControlUpdateNode** list,
                                     bool fromState) override
    {
        queries.push_back({controlID, plainValue, fromState});
        CControlUpdateNode** tail = list;
        while (*tail)
            tail = &(*tail)->next;
        for (const LinkedUpdate& update : linkedUpdates)
        {
            *tail = new CControlUpdateNode();
            (*tail)->controlID = update.controlID;
            (*tail)->actualValue = update.actualValue;
            tail = &(*tail)->next;
        }
        return linkedAnswer;
    }

    std::vector<int32_t> codes() const
    {
        std::vector<int32_t> result;
        for (const Message& message : messages)
            result.push_back(message.record.code);
        return result;
    }

    std::vector<Message> messages;
    std::function<void(const GuiMessage&)> onMessage; // told of each message as it arrives
    std::vector<LinkedQuery> queries;
    std::vector<LinkedUpdate> linkedUpdates;
    bool linkedAnswer = false;
    bool setReplyHandled = false;
    void* reply = nullptr;
};

// Writes down what the plug-in tells the host, one line per call ("perform 5 0.25").
class SpyComponentHandler : public Steinberg::Vst::IComponentHandler,
                            public Steinberg::Vst::IComponentHandler2
{
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;

    tresult PLUGIN_API beginEdit(ParamID id) override { return note("begin", id); }
    tresult PLUGIN_API performEdit(ParamID id, Steinberg::Vst::ParamValue value) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "perform %u %.6g", id, value);
        calls.emplace_back(line);
        performs.push_back({id, value});
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return note("end", id); }
    tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API startGroupEdit() override
    {
        calls.emplace_back("startGroup");
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API finishGroupEdit() override
    {
        calls.emplace_back("finishGroup");
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
        QUERY_INTERFACE(iid, obj, IComponentHandler2::iid, IComponentHandler2)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    struct Perform
    {
        ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    std::vector<std::string> calls;
    std::vector<Perform> performs;

private:
    tresult note(const char* what, ParamID id)
    {
        calls.push_back(std::string(what) + " " + std::to_string(id));
        return Steinberg::kResultOk;
    }
};

// A Processor carrying a SpyEffect, with the spy handler as its host's.
class BindingFixture : public ::testing::Test
{
protected:
    using Processor = Steinberg::Vst::Vrel2VST3::Processor;
    using VST3EditorQX = Steinberg::Vst::Vrel2VST3::VST3EditorQX;

    void SetUp() override
    {
        processor = new Processor();
        ASSERT_EQ(processor->initialize(&hostApplication), Steinberg::kResultOk);
        processor->setComponentHandler(&handler);
        effect = static_cast<SpyEffect*>(processor->getProduct());
        ASSERT_NE(effect, nullptr);
    }

    void TearDown() override
    {
        processor->terminate();
        EXPECT_EQ(processor->release(), 0u);
    }

    // The skinned editor the Processor makes; the test holds its one reference.
    VST3EditorQX* makeEditor()
    {
        Steinberg::IPlugView* view = processor->createView("editor");
        auto* editor = dynamic_cast<VST3EditorQX*>(view);
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    Steinberg::Vst::HostApplication hostApplication;
    SpyComponentHandler handler;
    Processor* processor = nullptr;
    SpyEffect* effect = nullptr;
};

} // namespace binding_test
