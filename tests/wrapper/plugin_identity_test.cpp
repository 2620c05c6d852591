/*
 * Checks that the effect's class id, built from kEffectClassWords, gives back the same four words,
 * the expected registry text and the expected 16 stored bytes.
 */
#include "wrapper/plugin_identity.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/funknown.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst::Vrel2VST3;

TEST(PluginIdentity, ClassIdWordsAndRegistryText)
{
    FUID uid(kEffectClassWords[0], kEffectClassWords[1], kEffectClassWords[2],
             kEffectClassWords[3]);
    uint32 w[4];
    // to4Int must return the words unchanged.
    uid.to4Int(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w[i], kEffectClassWords[i]) << "word " << i;

    char text[64] = {};
    uid.toRegistryString(text);
    EXPECT_STREQ(text, "{FFFFFFF5-FFFF-FFBF-FFFF-FFCBFFFFFFD4}");

    // Without COM-compatible ordering (Linux) the words are stored big-endian, in order.
    const uint8_t expected[16] = {0xFF, 0xFF, 0xFF, 0xF5, 0xFF, 0xFF, 0xFF, 0xBF,
                                  0xFF, 0xFF, 0xFF, 0xCB, 0xFF, 0xFF, 0xFF, 0xD4};
    EXPECT_EQ(0, std::memcmp(uid.toTUID(), expected, 16));
}
