#pragma once
// SdlMixerDevice: plays the audible sources through SDL_mixer. Each source gets a mixer
// channel of its own for as long as it stays audible; a source that leaves the list is
// halted at once. A streamed clip (music) is synthesised as it plays, in the mixer's music
// hook on the audio thread, and mixed under the channels. One such device may be open at a
// time.

#include "engine/audio/audio_device.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace gallop {

class AudioStream;

class SdlMixerDevice : public AudioDevice {
public:
  ~SdlMixerDevice() override;
  SdlMixerDevice(const SdlMixerDevice&) = delete;
  SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

  // Starts, restarts, pauses, resumes and halts channels to match this frame's sources.
  void present(const std::vector<AudibleSource>& sources) override;
  std::string name() const override { return "sdl-mixer"; }

  // The mixer channel a source plays on, or -1 when it has none.
  int channelOf(const void* id) const;
  // Number of channels that hold a source and are sounding (not paused, not finished).
  int soundingChannels() const;
  // Number of clips the device currently holds (each in use by some source).
  int cachedClips() const { return static_cast<int>(sounds_.size()); }
  // Number of streamed sources being played (paused ones included).
  int streamingSources() const;
  // Frames of streamed sound heard so far, all sources together (tests).
  int64_t streamedFrames() const;

private:
  friend std::unique_ptr<AudioDevice> makeSdlMixerDevice();
  SdlMixerDevice(int rate, int channels, uint16_t format, int mixerChannels);

  struct Voice {
    const void* id = nullptr;              // the source on this channel, or none
    std::shared_ptr<const AudioClip> clip; // what the channel was started with
    bool loop = false;
    bool paused = false;
    int volume = -1; // mixer volume last set, 0..128
    bool seen = false;
  };
  struct Sound {
    std::shared_ptr<const AudioClip> clip; // keeps the samples alive under the chunk
    Mix_Chunk* chunk = nullptr;            // nullptr for a clip that cannot be played (logged once)
    std::vector<uint8_t> converted;        // the samples in the device's format, when they differ
  };
  // The chunk for a clip, made on first use; nullptr (logged once) when it cannot be played.
  Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip);
  int freeChannel();
  void start(int channel, Mix_Chunk* chunk, const AudibleSource& s);

  // A source that plays a streamed clip.
  struct Stream {
    const void* id = nullptr;
    std::shared_ptr<const AudioClip> clip;
    std::unique_ptr<AudioStream> reader;
    bool loop = false;
    bool paused = false;
    float volume = 1.0f;
    int64_t played = 0; // frames read since the start
    bool seen = false;
  };
  // Matches the streams to this frame's streamed sources (present's share).
  void presentStreams(const std::vector<AudibleSource>& sources);
  // The mixer's music hook: fills `len` bytes of the device's stream with the streams' mix.
  static void mixStreams(void* self, uint8_t* stream, int len);
  void mixStreams(int16_t* out, int frames);

  int rate_;
  int channels_;
  uint16_t format_;
  std::vector<Voice> voices_; // index = mixer channel
  std::unordered_map<const AudioClip*, Sound> sounds_;
  bool warnedFull_ = false;

  // Streams are read on the audio thread: the list and its readers change under the lock.
  mutable std::mutex streamLock_;
  std::vector<Stream> streams_;
  std::vector<int16_t> streamScratch_; // one reader's block, 16-bit stereo
  std::vector<int32_t> streamMix_;     // the block's sum before clipping
  int64_t streamedFrames_ = 0;
  bool streamable_ = false; // the device takes 16-bit stereo at 44100 Hz as the streams give
};

// Opens the default audio output through SDL_mixer. Returns nullptr, after one log line,
// when no audio device can be opened; the host then keeps the silent NullAudioDevice.
[[nodiscard]] std::unique_ptr<AudioDevice> makeSdlMixerDevice();

} // namespace gallop
