#pragma once

#include <memory>
#include <string>

namespace platform {

// Plays one sound file, decoded whole when the player is made, through the default audio output
// (any driver SDL finds). A machine without audio output still gets a working player: it prepares
// and plays silently, and nothing reports an error. Use a player from one thread.
class AudioPlayer {
public:
    // Nothing when the file is missing or no decoder understands it.
    static std::shared_ptr<AudioPlayer> playerWithContentsOfFile(const std::string& path);

    // Stops the sound.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts the process's audio system when it is not started yet. Answers YES, also when the
    // machine has no audio output.
    bool prepareToPlay();
    bool isPrepared() const;

    // Starts the sound from its beginning (prepares first when needed). Answers whether the sound
    // went to an output device: NO when there is none, and then nothing sounds. The output stays
    // open, playing silence after the sound, until stop, the next play or the player's end.
    bool play();
    // Ends the sound and releases the output.
    void stop();
    // From a play that reached an output until its last sample has gone out, or until stop.
    bool isPlaying() const;

    // In seconds.
    double duration() const;

    // Kept as given; the samples are scaled by the volume clamped to 0...1, so 5.0 is full volume.
    void setVolume(float volume);
    float volume() const;

    // Repetitions after the first play-through: 0 plays once; a negative number repeats until stop.
    void setNumberOfLoops(int loops);
    int numberOfLoops() const;

private:
    struct Playback;
    explicit AudioPlayer(std::unique_ptr<Playback> playback);
    void closeOutput();

    std::unique_ptr<Playback> playback_;
};

// Closes the process's audio system, so that the next player starts it again with the driver that
// SDL_AUDIODRIVER names then (tests switch between the disk driver and none). Only while no player
// has an open output.
void resetAudioOutputForTesting();

}  // namespace platform
