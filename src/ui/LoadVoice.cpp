/*
 * Turns the app's bundled sounds into audio players. The two-argument loadSaveImgSound sets the
 * audio session, gets a player through getSoundObject, prepares it and starts it only when sounds
 * are on. The one-argument overload reads that setting from AppDelegate's switch 0.
 */
#include "ui/LoadVoice.h"

#include <string>

#include "app/AppDelegate.h"
#include "platform/audio/AudioSession.h"
#include "platform/storage/Bundle.h"

namespace velorin {

std::shared_ptr<platform::AudioPlayer> LoadVoice::loadSaveImgSound(std::string_view name, bool soundsOn) {
    // The category is set even when the sound turns out to be missing.
    platform::AudioSession::sharedInstance().setCategory(platform::AudioSessionCategory::Playback);
    std::shared_ptr<platform::AudioPlayer> player = getSoundObject(name, "wav");
    if (!player) {
        return nullptr;
    }
    player->prepareToPlay();
    player->setVolume(5.0f);
    // Zero loops means the sound plays once.
    player->setNumberOfLoops(0);
    if (soundsOn) {
        player->play();
    }
    return player;
}

std::shared_ptr<platform::AudioPlayer> LoadVoice::loadSaveImgSound(std::string_view name) {
    const std::shared_ptr<AppDelegate> delegate = AppDelegate::shared();
    // A missing delegate counts as sounds off.
    return loadSaveImgSound(name, delegate != nullptr && delegate->settingsSwitch(0));
}

std::shared_ptr<platform::AudioPlayer> LoadVoice::getSoundObject(std::string_view name, std::string_view type) {
    const std::optional<std::string> path =
        platform::Bundle::main().pathForResource(std::string(name), std::string(type));
    // An absent resource gives null without trying to make a player.
    if (!path) {
        return nullptr;
    }
    return platform::AudioPlayer::playerWithContentsOfFile(*path);
}

}  // namespace velorin
