// Every X11 test process runs against a private Xvfb of its own, so tests need no display and
// never touch a desktop's. The host's sentinel error handler is installed before any X call.
#include <gtest/gtest.h>

#include "tools/editor_host/host_window.h"
#include "tools/editor_host/xvfb_server.h"

namespace
{

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        editor_host::HostWindow::installSentinelErrorHandler();
    }
    void TearDown() override { server.stop(); }

private:
    editor_host::XvfbServer server;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace
