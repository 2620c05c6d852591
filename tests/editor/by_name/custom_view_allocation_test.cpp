// The factory of views made by name when a view cannot be allocated: null, never an exception.
// Its own executable: it replaces the global allocation functions.
#include "by_name_fixture.h"

#include "common/failing_allocation.h"
#include "editor/views/kick_button_qx.h"
#include "editor/views/text_edit_qx.h"
#include "editor/views/text_label_qx.h"
#include "editor/views/vu_meter_qx.h"
#include "editor/views/xy_pad_qx.h"

using namespace VSTGUI;

namespace
{

// Fixture with nothing added to ByNameFixture; it gives these cases their own test name.
class CustomViewAllocation : public ByNameFixture
{
};

struct AllocationCase
{
    // The view name handed to createCustomView.
    const char* name;
    // The size of the class this name should build, so FailingAllocation targets that view's own
    // allocation.
    std::size_t viewSize;
};

TEST_F(CustomViewAllocation, AViewThatCannotBeAllocatedGivesNull)
{
    // With a null answer, a name that falls through to the effect also yields null, so a null view
    // alone would not prove the allocation failed; the failed() check below does.
    effect->customViewAnswer = nullptr; // a meter that declines is offered to the effect
    // The set holds every attribute the meter names require, so no name declines early and each
    // reaches its allocation.
    const auto attrs = attributes({{"origin", "5,6"},
                                   {"size", "20,10"},
                                   {"bitmap", "pushbutton"},
                                   {"off-bitmap", "vuledoff"},
                                   {"num-led", "80"},
                                   {"control-tag", "Delay"},
                                   {"background-offset", "3,4"}});
    const AllocationCase cases[] = {
        {"OrvoKickButton", sizeof(CKickButtonQX)},
        {"OrvoKickButtonDU", sizeof(CKickButtonQX)},
        {"OrvoKickButtonD", sizeof(CKickButtonQX)},
        {"OrvoKickButtonU", sizeof(CKickButtonQX)},
        {"TrackPad", sizeof(CXYPadQX)},
        {"Joystick", sizeof(CXYPadQX)},
        {"UnitsEdit", sizeof(CTextEditQX)},
        {"UnitsLabel", sizeof(CTextLabelQX)},
        {"AnalogMeterView_H65_Z52", sizeof(CVuMeterQX)},
        {"MeterView", sizeof(CVuMeterQX)},
    };
    for (const AllocationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A non-null value that is never dereferenced, so the null check below proves
        // createCustomView wrote null.
        CView* view = reinterpret_cast<CView*>(1);
        bool threw = false;
        bool failed = false;
        {
            // Failing allocations are limited to this block, so the EXPECT calls below allocate
            // normally after the helper is destroyed.
            FailingAllocation failing(c.viewSize);
            try
            {
                view = processor->createCustomView(c.name, attrs, &description, nullptr);
            }
            catch (...)
            {
                threw = true;
            }
            // Read while the helper is still alive, before the end of the block destroys it.
            failed = failing.failed();
        }
        EXPECT_FALSE(threw);
        // Proves the targeted allocation was really reached and refused.
        EXPECT_TRUE(failed);
        EXPECT_EQ(view, nullptr);
    }
}

} // namespace
