/*
 * Checks that the shared audio session reports back each category it is given, with setCategory
 * succeeding for Playback and then Ambient.
 */
#include "platform/audio/AudioSession.h"

#include <gtest/gtest.h>

TEST(AudioSession, KeepsTheCategoryItIsGiven) {
    platform::AudioSession& session = platform::AudioSession::sharedInstance();

    EXPECT_TRUE(session.setCategory(platform::AudioSessionCategory::Playback));
    EXPECT_EQ(session.category(), platform::AudioSessionCategory::Playback);
    EXPECT_TRUE(session.setCategory(platform::AudioSessionCategory::Ambient));
    EXPECT_EQ(session.category(), platform::AudioSessionCategory::Ambient);
}
