#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_mixer_device.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"

#include "tests/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace gallop;

namespace {

constexpr float Dt = 1.0f / 60.0f;

std::shared_ptr<const AudioClip> silentClip(double seconds, int rate = 44100, int channels = 2) {
  auto c = std::make_shared<AudioClip>();
  c->name = "test";
  c->sampleRate = rate;
  c->channels = channels;
  c->samples.assign(
      static_cast<size_t>(std::lround(seconds * rate)) * static_cast<size_t>(channels), 0);
  return c;
}

// A scene with a listener on a camera and one sound object with a source.
struct AudioScene {
  Engine engine;
  SceneObject* camera = nullptr;
  AudioListener* listener = nullptr;
  SceneObject* sound = nullptr;
  AudioSource* source = nullptr;

  explicit AudioScene(double clipSeconds = 1.0, bool loop = false) {
    auto scene = std::make_unique<Scene>("fixture", 0);
    camera = &scene->create("Camera");
    listener = &camera->add<AudioListener>();
    sound = &scene->create("Sound");
    source = &sound->add<AudioSource>();
    source->clip = silentClip(clipSeconds);
    source->loop = loop;
    engine.scenes.setActive(std::move(scene));
  }
  // Runs one frame and presents it; returns what the device was given.
  const std::vector<AudibleSource>& frame() {
    engine.step(Dt);
    presentAudio(engine, engine.audio());
    return device().last;
  }
  NullAudioDevice& device() { return dynamic_cast<NullAudioDevice&>(engine.audio()); }
};

} // namespace

TEST(AudioSource, StopsWhenItsObjectGoesInactiveAndPlayOnEnableRestartsIt) {
  AudioScene s(10.0, true);
  auto& quiet = s.sound->add<AudioSource>();
  quiet.clip = s.source->clip;
  quiet.playOnEnable = false;

  auto heard = s.frame();
  ASSERT_EQ(heard.size(), 1u) << "only the play-on-enable source starts";
  EXPECT_EQ(heard[0].id, s.source);
  EXPECT_TRUE(heard[0].restarted);
  EXPECT_FALSE(s.frame()[0].restarted) << "the restart flag lasts one frame";
  for (int i = 0; i < 10; ++i)
    s.frame();
  EXPECT_GT(s.source->time(), 0.1);

  s.sound->setActive(false);
  EXPECT_FALSE(s.source->isPlaying());
  EXPECT_TRUE(s.frame().empty());

  s.sound->setActive(true);
  EXPECT_TRUE(s.source->isPlaying());
  EXPECT_FALSE(quiet.isPlaying());
  EXPECT_EQ(s.source->time(), 0.0) << "from the beginning";
  heard = s.frame();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].restarted);

  // A parent going inactive silences the source just the same.
  SceneObject& parent = s.engine.scenes.active().create("Parent");
  SceneObject& child = parent.addChild("Child");
  auto& nested = child.add<AudioSource>();
  nested.clip = s.source->clip;
  EXPECT_EQ(s.frame().size(), 2u);
  parent.setActive(false);
  EXPECT_FALSE(nested.isPlaying());
  EXPECT_EQ(s.frame().size(), 1u);
}

TEST(AudioSource, PlayRestartsAndPauseHoldsThePlace) {
  AudioScene s(10.0, true);
  for (int i = 0; i < 30; ++i)
    s.frame();
  const double before = s.source->time();

  s.source->pause();
  EXPECT_FALSE(s.source->isPlaying());
  auto heard = s.frame();
  ASSERT_EQ(heard.size(), 1u) << "a paused source stays on the device, silent";
  EXPECT_TRUE(heard[0].paused);
  EXPECT_EQ(s.source->time(), before);

  s.source->resume();
  heard = s.frame();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].paused);
  EXPECT_FALSE(heard[0].restarted);
  EXPECT_GT(s.source->time(), before);

  s.source->play(); // again while playing: from the top
  EXPECT_EQ(s.source->time(), 0.0);
  EXPECT_TRUE(s.frame()[0].restarted);

  s.source->stop();
  EXPECT_TRUE(s.frame().empty());
}

TEST(AudioSource, OneShotEndsAfterItsLengthInUnscaledTimeAndLoopsWrap) {
  AudioScene s(0.5, false);
  auto& looping = s.sound->add<AudioSource>();
  looping.clip = s.source->clip;
  looping.loop = true;
  s.engine.time.timeScale = 0.0f; // a paused game still hears its sounds end

  s.frame(); // starts both
  for (int i = 0; i < 28; ++i)
    s.frame();
  EXPECT_TRUE(s.source->isPlaying()) << "28 frames of 1/60 s are short of 0.5 s";
  for (int i = 0; i < 3; ++i)
    s.frame();
  EXPECT_FALSE(s.source->isPlaying());
  ASSERT_EQ(s.device().last.size(), 1u);
  EXPECT_EQ(s.device().last[0].id, &looping);
  EXPECT_TRUE(looping.isPlaying());
  EXPECT_LT(looping.time(), 0.1) << "wrapped round to the start";
}

TEST(AudioSource, BadUseIsHarmless) {
  AudioScene s;
  s.frame();
  s.source->stop();

  // Asked to play while switched off: ignored, and it stays off once switched on.
  s.sound->setActive(false);
  s.source->play();
  EXPECT_FALSE(s.source->isPlaying());

  // No clip (or an empty one): a single warning however often it is asked.
  LogCapture log;
  s.sound->setActive(true);
  s.source->clip = nullptr;
  for (int i = 0; i < 5; ++i)
    s.source->play();
  s.source->clip = std::make_shared<AudioClip>();
  s.source->play();
  EXPECT_FALSE(s.source->isPlaying());
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_TRUE(log.contains("Sound"));

  // The clip taken away while playing: it stops instead of reading a missing clip.
  s.source->clip = silentClip(1.0);
  s.source->play();
  s.source->clip = nullptr;
  EXPECT_TRUE(s.frame().empty());
  EXPECT_FALSE(s.source->isPlaying());

  // Out-of-range volumes reach the device clamped.
  s.source->clip = silentClip(1.0);
  s.source->play();
  s.source->volume = 3.0f;
  EXPECT_EQ(s.frame()[0].volume, 1.0f);
  s.source->volume = std::nanf("");
  EXPECT_EQ(s.frame()[0].volume, 0.0f);

  // Destroyed: silent at once, before the object is actually freed.
  s.source->volume = 1.0f;
  s.engine.destroy(*s.sound);
  presentAudio(s.engine, s.engine.audio());
  EXPECT_TRUE(s.device().last.empty());
}

TEST(AudioSource, ClonesStartStopped) {
  AudioScene s(10.0, true);
  s.frame();
  s.source->playOnEnable = false;
  SceneObject& copy = s.engine.instantiate(*s.sound, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* cloned = copy.get<AudioSource>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->clip, s.source->clip);
  EXPECT_TRUE(cloned->loop);
  s.frame();
  EXPECT_FALSE(cloned->isPlaying());
}

TEST(AudioListener, NothingIsHeardWithoutAnEnabledListenerOnAnActiveObject) {
  enum class Ears { Enabled, Disabled, OnInactiveObject, Absent, Persistent };
  struct Case {
    Ears ears;
    bool heard;
  };
  const Case cases[] = {{Ears::Enabled, true},
                        {Ears::Disabled, false},
                        {Ears::OnInactiveObject, false},
                        {Ears::Absent, false},
                        {Ears::Persistent, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ears));
    AudioScene s(10.0, true);
    switch (c.ears) {
    case Ears::Enabled: break;
    case Ears::Disabled: s.listener->setEnabled(false); break;
    case Ears::OnInactiveObject: s.camera->setActive(false); break;
    case Ears::Absent: s.engine.destroy(*s.camera); break;
    case Ears::Persistent:
      s.listener->setEnabled(false);
      s.engine.scenes.persistent().create("Menu").add<AudioListener>();
      break;
    }
    EXPECT_EQ(s.frame().size(), c.heard ? 1u : 0u);
    EXPECT_TRUE(s.source->isPlaying()) << "the source plays on, unheard";
  }

  // Switching the listener back on brings the sound back (as a fresh start on the device).
  AudioScene s(10.0, true);
  s.frame();
  s.listener->setEnabled(false);
  EXPECT_TRUE(s.frame().empty());
  s.listener->setEnabled(true);
  EXPECT_EQ(s.frame().size(), 1u);
}

// --- the SDL_mixer device ---------------------------------------------------------------

TEST(SdlMixerDevice, WithoutASoundDeviceItSaysSoOnceAndGivesNone) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  EXPECT_EQ(makeSdlMixerDevice(), nullptr);
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_TRUE(log.contains("silent"));
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlMixerDevice, ChannelsFollowTheSources) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = makeSdlMixerDevice();
  unsetenv("SDL_AUDIODRIVER");
  if (!opened) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  auto& device = dynamic_cast<SdlMixerDevice&>(*opened);

  const int a = 0, b = 0, c = 0; // identities of three sources
  std::vector<AudibleSource> frame(2);
  frame[0] = {&a, silentClip(5.0), true, 1.0f, true, false};
  frame[1] = {&b, silentClip(5.0, 22050, 1), true, 0.5f, true, false}; // converted on load
  device.present(frame);
  EXPECT_GE(device.channelOf(&a), 0);
  EXPECT_GE(device.channelOf(&b), 0);
  EXPECT_NE(device.channelOf(&a), device.channelOf(&b));
  EXPECT_EQ(device.soundingChannels(), 2);

  frame[0].restarted = frame[1].restarted = false;
  frame[1].paused = true;
  device.present(frame);
  EXPECT_EQ(device.soundingChannels(), 1);

  // A clip the mixer cannot take: one warning, no channel, nothing else disturbed.
  auto broken = std::make_shared<AudioClip>();
  broken->channels = 0;
  broken->samples.assign(100, 0);
  frame.push_back({&c, broken, false, 1.0f, true, false});
  LogCapture log;
  for (int i = 0; i < 3; ++i)
    device.present(frame);
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(device.channelOf(&c), -1);
  EXPECT_EQ(device.soundingChannels(), 1);

  // Gone from the list: halted, and the clips no longer held.
  device.present({});
  EXPECT_EQ(device.channelOf(&a), -1);
  EXPECT_EQ(device.soundingChannels(), 0);
  frame.clear();
  broken.reset();
  device.present(frame);
  EXPECT_EQ(device.cachedClips(), 0);

  // More sources than channels: the mixer grows its channels.
  std::vector<int> ids(40);
  auto clip = silentClip(5.0);
  for (int& id : ids)
    frame.push_back({&id, clip, true, 1.0f, true, false});
  device.present(frame);
  EXPECT_EQ(device.soundingChannels(), 40);
}

// A streamed clip that counts the frames read from it: a tone at full scale.
struct CountingStream : AudioStream {
  std::shared_ptr<std::atomic<int64_t>> read_;
  explicit CountingStream(std::shared_ptr<std::atomic<int64_t>> r) : read_(std::move(r)) {}
  void read(int16_t* out, int frames) override {
    std::fill_n(out, 2 * frames, int16_t{20000});
    *read_ += frames;
  }
};

std::shared_ptr<const AudioClip> countingClip(std::shared_ptr<std::atomic<int64_t>> read,
                                              int64_t frames, int rate = 44100) {
  auto c = std::make_shared<AudioClip>();
  c->name = "streamed";
  c->sampleRate = rate;
  c->streamFrames = frames;
  c->openStream = [read] { return std::make_unique<CountingStream>(read); };
  return c;
}

TEST(SdlMixerDevice, StreamedClipsAreReadAsTheyPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = makeSdlMixerDevice();
  unsetenv("SDL_AUDIODRIVER");
  if (!opened) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  auto& device = dynamic_cast<SdlMixerDevice&>(*opened);

  auto looped = std::make_shared<std::atomic<int64_t>>(0);
  auto once = std::make_shared<std::atomic<int64_t>>(0);
  const int a = 0, b = 0;
  std::vector<AudibleSource> frame = {{&a, countingClip(looped, 1000), true, 0.5f, true, false},
                                      {&b, countingClip(once, 1000), false, 1.0f, true, false}};
  device.present(frame);
  EXPECT_EQ(device.streamingSources(), 2);
  EXPECT_EQ(device.channelOf(&a), -1) << "a streamed clip takes no mixer channel";
  // The audio thread reads the loop past its end, and the one-shot exactly once through.
  EXPECT_TRUE(gallop::testing::waitFor([&] { return *looped > 5000; }));
  EXPECT_EQ(*once, 1000);

  // Paused: no longer read. Gone from the list: dropped.
  frame[0].restarted = frame[1].restarted = false;
  frame[0].paused = true;
  device.present(frame);
  const int64_t before = device.streamedFrames();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(device.streamedFrames(), before);
  device.present({});
  EXPECT_EQ(device.streamingSources(), 0);

  // A stream at a rate the device does not take: one warning, nothing played.
  LogCapture log;
  auto other = std::make_shared<std::atomic<int64_t>>(0);
  frame = {{&a, countingClip(other, 1000, 22050), true, 1.0f, true, false}};
  for (int i = 0; i < 3; ++i)
    device.present(frame);
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(device.streamingSources(), 0);
}
