/*
 * Checks `LoadableModule`, which opens a shared library on the first function lookup, gives back a
 * typed function pointer, or gives null and writes to the system log. The log line names the
 * library, the missing function if any, and the purpose passed to the constructor.
 */
#include <gtest/gtest.h>

#include "platform/runtime/LoadableModule.h"
#include "platform/runtime/SystemLog.h"

namespace platform {
namespace {

using Cosine = double(double);

TEST(LoadableModule, GivesTheExportedFunctionOfALibraryOpenedOnFirstUse) {
    LoadableModule maths("libm.so.6", "work out a cosine");

    Cosine* const cosine = maths.function<Cosine>("cos");

    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0), 1.0);
}

TEST(LoadableModule, MissingLibraryGivesNothingAndOneLogLineSayingWhatItWasFor) {
    const SystemLogCapture log;
    LoadableModule missing("/nonexistent/libvelorin-missing.so", "look for faces in a photo");

    EXPECT_EQ(missing.function<Cosine>("cos"), nullptr);
    EXPECT_EQ(missing.function<Cosine>("sin"), nullptr);

    // Two failed lookups produce a single line, so a library that cannot be opened is reported
    // once, not once per lookup.
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.contains("cannot load /nonexistent/libvelorin-missing.so to look for faces in a photo: "))
        << log.lines().front();
}

TEST(LoadableModule, MissingFunctionGivesNothingAndALogLineNamingIt) {
    const SystemLogCapture log;
    LoadableModule maths("libm.so.6", "work out a cosine");

    EXPECT_EQ(maths.function<Cosine>("velorinNoSuchFunction"), nullptr);

    // The library opens, so only the missing symbol is reported, with the purpose appended.
    EXPECT_TRUE(log.contains("libm.so.6 has no velorinNoSuchFunction to work out a cosine"))
        << ::testing::PrintToString(log.lines());
}

}  // namespace
}  // namespace platform
