#include "engine/audio/sdl_mixer_device.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace gallop {

namespace {
constexpr int FirstChannels = 32; // mixer channels allocated at start
constexpr int MaxChannels = 256;  // never more than this many sources heard at once
constexpr int StreamBlock = 1024; // frames of streamed sound mixed at a time

// ALSA's library prints its own lines to stderr while SDL probes for a device, a handful of
// them on a machine without a sound card. Our one warning says what matters, so its
// printing is turned off (through the library already loaded by SDL, if any).
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaChatter() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
    set(&quietAlsa);
  // The library stays loaded: SDL uses it, and the handler must outlive the probe.
}
// SDL_mixer is loaded when a sound device is wanted, not at launch: it brings in some fifty
// codec and sound-server libraries, and a process that never opens a device (headless runs,
// the simulator, the first frame of a windowed one) should not pay for loading them.
struct MixerApi {
  int (*OpenAudioDevice)(int, Uint16, int, int, const char*, int) = nullptr;
  int (*QuerySpec)(int*, Uint16*, int*) = nullptr;
  int (*AllocateChannels)(int) = nullptr;
  Mix_Chunk* (*QuickLoad_RAW)(Uint8*, Uint32) = nullptr;
  void (*FreeChunk)(Mix_Chunk*) = nullptr;
  int (*Volume)(int, int) = nullptr;
  int (*HaltChannel)(int) = nullptr;
  void (*Pause)(int) = nullptr;
  void (*Resume)(int) = nullptr;
  int (*Paused)(int) = nullptr;
  int (*Playing)(int) = nullptr;
  int (*PlayChannel)(int, Mix_Chunk*, int) = nullptr;
  void (*CloseAudio)() = nullptr;
  void (*HookMusic)(void (*)(void*, Uint8*, int), void*) = nullptr;
};

MixerApi& mixer() {
  static MixerApi api;
  return api;
}

template <class F> bool bind(void* lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

// Loads SDL_mixer once; false (with the reason in `error`) when it cannot be had.
bool loadMixer(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    error = why ? why : "libSDL2_mixer-2.0.so.0 not found";
    return false;
  }
  MixerApi& m = mixer();
  const bool all =
      bind(lib, m.OpenAudioDevice, "Mix_OpenAudioDevice") &&
      bind(lib, m.QuerySpec, "Mix_QuerySpec") &&
      bind(lib, m.AllocateChannels, "Mix_AllocateChannels") &&
      bind(lib, m.QuickLoad_RAW, "Mix_QuickLoad_RAW") && bind(lib, m.FreeChunk, "Mix_FreeChunk") &&
      bind(lib, m.Volume, "Mix_Volume") && bind(lib, m.HaltChannel, "Mix_HaltChannel") &&
      bind(lib, m.Pause, "Mix_Pause") && bind(lib, m.Resume, "Mix_Resume") &&
      bind(lib, m.Paused, "Mix_Paused") && bind(lib, m.Playing, "Mix_Playing") &&
      bind(lib, m.PlayChannel, "Mix_PlayChannel") && bind(lib, m.CloseAudio, "Mix_CloseAudio") &&
      bind(lib, m.HookMusic, "Mix_HookMusic");
  if (!all) {
    error = "libSDL2_mixer-2.0.so.0 lacks a function the game uses";
    dlclose(lib);
    return false;
  }
  loaded = true; // stays loaded for the process: devices and chunks come from it
  return true;
}
} // namespace

std::unique_ptr<AudioDevice> makeSdlMixerDevice() {
  std::string error;
  if (!loadMixer(error)) {
    Log::warning("audio: no sound mixer (" + error + "); the game runs silently");
    return nullptr;
  }
  silenceAlsaChatter();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::warning(std::string("audio: no sound device (") + SDL_GetError() +
                 "); the game runs silently");
    return nullptr;
  }
  // No format changes allowed: SDL converts to the hardware itself, so the clips' own
  // 44.1 kHz stereo samples can be handed to the mixer untouched.
  if (mixer().OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log::warning(std::string("audio: no sound device could be opened (") + SDL_GetError() +
                 "); the game runs silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mixer().QuerySpec(&rate, &format, &channels);
  const int mixerChannels = mixer().AllocateChannels(FirstChannels);
  Log::info("audio: " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
            " channels, driver " +
            (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
  auto device =
      std::unique_ptr<SdlMixerDevice>(new SdlMixerDevice(rate, channels, format, mixerChannels));
  mixer().HookMusic(&SdlMixerDevice::mixStreams, device.get());
  return device;
}

SdlMixerDevice::SdlMixerDevice(int rate, int channels, uint16_t format, int mixerChannels)
    : rate_(rate), channels_(channels), format_(format),
      voices_(static_cast<size_t>(mixerChannels)),
      streamScratch_(static_cast<size_t>(2 * StreamBlock)),
      streamMix_(static_cast<size_t>(2 * StreamBlock)),
      streamable_(rate == 44100 && channels == 2 && format == AUDIO_S16SYS) {}

SdlMixerDevice::~SdlMixerDevice() {
  mixer().HookMusic(nullptr, nullptr); // the audio thread no longer reads the streams
  mixer().HaltChannel(-1);
  for (auto& [clip, sound] : sounds_)
    if (sound.chunk) mixer().FreeChunk(sound.chunk);
  sounds_.clear();
  mixer().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerDevice::chunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = sounds_.find(clip.get()); it != sounds_.end()) return it->second.chunk;
  Sound& sound = sounds_[clip.get()];
  sound.clip = clip;
  const AudioClip& c = *clip;
  const int64_t bytes = c.frames() * c.channels * static_cast<int64_t>(sizeof(int16_t));
  const auto refuse = [&](const char* why) {
    Log::warning("audio: clip '" + c.name + "' cannot be played: " + why);
    return nullptr;
  };
  if (bytes <= 0 || c.sampleRate <= 0 || c.channels <= 0 || c.channels > 8)
    return refuse("empty or malformed");
  if (bytes > std::numeric_limits<int32_t>::max()) return refuse("too long");
  auto* samples = const_cast<Uint8*>(reinterpret_cast<const Uint8*>(c.samples.data()));
  if (c.sampleRate == rate_ && c.channels == channels_ && format_ == AUDIO_S16SYS) {
    // The mixer only reads from the chunk; the clip held in `sound` keeps it valid.
    sound.chunk = mixer().QuickLoad_RAW(samples, static_cast<Uint32>(bytes));
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(c.channels), c.sampleRate, format_,
                          static_cast<Uint8>(channels_), rate_) < 0)
      return refuse(SDL_GetError());
    cvt.len = static_cast<int>(bytes);
    sound.converted.resize(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(sound.converted.data(), samples, static_cast<size_t>(bytes));
    cvt.buf = sound.converted.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return refuse(SDL_GetError());
    sound.converted.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    sound.chunk =
        mixer().QuickLoad_RAW(sound.converted.data(), static_cast<Uint32>(sound.converted.size()));
  }
  if (!sound.chunk) return refuse(SDL_GetError());
  return sound.chunk;
}

int SdlMixerDevice::freeChannel() {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].id) return static_cast<int>(i);
  if (voices_.size() < static_cast<size_t>(MaxChannels)) {
    const int wanted = std::min(MaxChannels, static_cast<int>(voices_.size()) * 2);
    const int got = mixer().AllocateChannels(wanted);
    const size_t first = voices_.size();
    if (got > static_cast<int>(first)) {
      voices_.resize(static_cast<size_t>(got));
      return static_cast<int>(first);
    }
  }
  if (!warnedFull_) {
    warnedFull_ = true;
    Log::warning("audio: more than " + std::to_string(voices_.size()) +
                 " sounds at once; the extra ones stay silent");
  }
  return -1;
}

void SdlMixerDevice::start(int channel, Mix_Chunk* chunk, const AudibleSource& s) {
  Voice& v = voices_[static_cast<size_t>(channel)];
  mixer().PlayChannel(channel, chunk, s.loop ? -1 : 0);
  v.clip = s.clip;
  v.loop = s.loop;
  v.paused = false;
}

int SdlMixerDevice::channelOf(const void* id) const {
  if (!id) return -1;
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == id) return static_cast<int>(i);
  return -1;
}

int SdlMixerDevice::soundingChannels() const {
  int n = 0;
  for (size_t i = 0; i < voices_.size(); ++i) {
    const int ch = static_cast<int>(i);
    if (voices_[i].id && mixer().Playing(ch) && !mixer().Paused(ch)) ++n;
  }
  return n;
}

void SdlMixerDevice::present(const std::vector<AudibleSource>& sources) {
  for (Voice& v : voices_)
    v.seen = false;
  for (const AudibleSource& s : sources) {
    if (!s.id || !s.clip || s.clip->streamed()) continue;
    Mix_Chunk* chunk = chunkFor(s.clip);
    if (!chunk) continue;
    int ch = channelOf(s.id);
    bool fresh = false;
    if (ch < 0) {
      ch = freeChannel();
      if (ch < 0) continue;
      voices_[static_cast<size_t>(ch)].id = s.id;
      fresh = true;
    }
    Voice& v = voices_[static_cast<size_t>(ch)];
    v.seen = true;
    const int volume = static_cast<int>(std::lround(s.volume * MIX_MAX_VOLUME));
    if (volume != v.volume) {
      mixer().Volume(ch, volume);
      v.volume = volume;
    }
    // A looping source whose channel has run out (it was started without looping) goes
    // round again; a finished one-shot stays quiet until the source restarts it.
    const bool runOut = s.loop && !mixer().Playing(ch);
    if (fresh || s.restarted || v.clip != s.clip || runOut) start(ch, chunk, s);
    if (s.paused != v.paused) {
      if (s.paused)
        mixer().Pause(ch);
      else
        mixer().Resume(ch);
      v.paused = s.paused;
    }
  }
  // Sources that are no longer audible fall silent at once.
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.id || v.seen) continue;
    mixer().HaltChannel(static_cast<int>(i));
    v = Voice{};
  }
  presentStreams(sources);
  // Chunks of clips that nothing else holds any more are freed; no channel plays them.
  for (auto it = sounds_.begin(); it != sounds_.end();) {
    if (it->second.clip.use_count() > 1) {
      ++it;
      continue;
    }
    if (it->second.chunk) mixer().FreeChunk(it->second.chunk);
    it = sounds_.erase(it);
  }
}

int SdlMixerDevice::streamingSources() const {
  std::lock_guard lock(streamLock_);
  return static_cast<int>(streams_.size());
}

int64_t SdlMixerDevice::streamedFrames() const {
  std::lock_guard lock(streamLock_);
  return streamedFrames_;
}

void SdlMixerDevice::presentStreams(const std::vector<AudibleSource>& sources) {
  for (Stream& st : streams_)
    st.seen = false;
  for (const AudibleSource& s : sources) {
    if (!s.id || !s.clip || !s.clip->streamed()) continue;
    const AudioClip& c = *s.clip;
    if (!streamable_ || c.sampleRate != 44100 || c.channels != 2) {
      if (sounds_.find(s.clip.get()) == sounds_.end()) {
        sounds_[s.clip.get()].clip = s.clip; // remembered so that the warning comes once
        Log::warning("audio: clip '" + c.name + "' cannot be played: it streams at " +
                     std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.channels) +
                     " channels, and the device takes " + std::to_string(rate_) + " Hz, " +
                     std::to_string(channels_) + " channels");
      }
      continue;
    }
    auto it = std::find_if(streams_.begin(), streams_.end(),
                           [&](const Stream& st) { return st.id == s.id; });
    const bool fresh = it == streams_.end() || s.restarted || it->clip != s.clip;
    // Only this thread writes the list, so it reads it unlocked: a frame that changes nothing
    // does not hold up the audio thread.
    if (!fresh && it->loop == s.loop && it->paused == s.paused && it->volume == s.volume) {
      it->seen = true;
      continue;
    }
    // A new reader is opened outside the lock.
    std::unique_ptr<AudioStream> reader = fresh ? c.openStream() : nullptr;
    {
      std::lock_guard lock(streamLock_);
      if (it == streams_.end()) {
        streams_.emplace_back().id = s.id;
        it = streams_.end() - 1;
      }
      if (fresh) {
        std::swap(it->reader, reader);
        it->clip = s.clip;
        it->played = 0;
      }
      it->loop = s.loop;
      it->paused = s.paused;
      it->volume = s.volume;
      it->seen = true;
    }
    // `reader` now holds the replaced one, freed here rather than on the audio thread.
  }
  // Sources that are no longer audible fall silent at once; their readers are freed here.
  for (size_t i = 0; i < streams_.size();) {
    if (streams_[i].seen) {
      ++i;
      continue;
    }
    std::unique_ptr<AudioStream> gone;
    {
      std::lock_guard lock(streamLock_);
      gone = std::move(streams_[i].reader);
      streams_.erase(streams_.begin() + static_cast<long>(i));
    }
  }
}

void SdlMixerDevice::mixStreams(void* self, uint8_t* stream, int len) {
  const int frames = len / static_cast<int>(2 * sizeof(int16_t));
  static_cast<SdlMixerDevice*>(self)->mixStreams(reinterpret_cast<int16_t*>(stream), frames);
}

void SdlMixerDevice::mixStreams(int16_t* out, int frames) {
  std::fill_n(out, 2 * frames, int16_t{0});
  std::lock_guard lock(streamLock_);
  for (int done = 0; done < frames;) {
    const int block = std::min(StreamBlock, frames - done);
    std::fill_n(streamMix_.begin(), 2 * block, 0);
    for (Stream& st : streams_) {
      if (st.paused || !st.reader) continue;
      // A one-shot ends after one pass; a looping stream goes round by itself.
      const int64_t left = st.loop ? block : st.clip->frames() - st.played;
      const int n = static_cast<int>(std::min<int64_t>(block, left));
      if (n <= 0) continue;
      st.reader->read(streamScratch_.data(), n);
      st.played += n;
      for (int i = 0; i < 2 * n; ++i)
        streamMix_[static_cast<size_t>(i)] +=
            static_cast<int32_t>(std::lrint(streamScratch_[static_cast<size_t>(i)] * st.volume));
      streamedFrames_ += n;
    }
    for (int i = 0; i < 2 * block; ++i)
      out[2 * done + i] = static_cast<int16_t>(
          std::clamp(streamMix_[static_cast<size_t>(i)], int32_t{-32768}, int32_t{32767}));
    done += block;
  }
}

} // namespace gallop
