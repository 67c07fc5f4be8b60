#pragma once
// Score: a looping piece of music kept as its notes and synthesised as it plays, so a piece
// costs kilobytes of notes instead of megabytes of samples, and nothing is rendered until it
// is heard. ScoreStream plays one; Score::clip wraps it as a streamed AudioClip.
//
// A score is mixed in layers, each balanced to an RMS level like Buffer::mixAtRms, and the mix
// is scaled so that its peak sits at -3 dBFS like Buffer::finish. A streamed piece never holds
// a whole layer, so the measured RMS of each layer and the peak of the mix are written into the
// recipe beside the levels (layerRms and mixPeak measure them, and a test keeps them true).

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gallop::synth {

// One note of a score: any of the synthesiser's instruments.
using Event = std::variant<Tone, Thud, Burst>;

class Score {
public:
  // A loop `seconds` long: whatever rings past its end sounds over its start again.
  explicit Score(double seconds);

  // Starts a layer mixed at an RMS of `level`, given `rms`, the RMS the layer's notes have
  // on their own (layerRms); the notes added next belong to it.
  void beginLayer(float level, float rms);
  // Adds a note to the latest layer (a note before any layer starts one at full level).
  void add(const Event& e);
  // The peak of the balanced mix (mixPeak): the whole is scaled so that it lands at -3 dBFS.
  void setPeak(float peak) { peak_ = peak; }

  // Length of the loop in frames.
  int64_t frames() const { return frames_; }
  // Number of layers.
  size_t layers() const { return levels_.size(); }
  // A layer's RMS level in the mix, and the RMS its recipe says its notes have alone.
  float level(size_t layer) const { return levels_.at(layer); }
  float writtenRms(size_t layer) const { return rms_.at(layer); }
  // The peak of the mix that the recipe says.
  float writtenPeak() const { return peak_; }
  // Renders one layer alone, unscaled, as a looping buffer (to measure it).
  Buffer renderLayer(size_t layer) const;
  // The RMS of one layer on its own.
  float layerRms(size_t layer) const { return renderLayer(layer).rms(); }
  // The peak of the mix with every layer at its level, rendered whole (to measure it).
  float mixPeak() const;

  // A streamed clip (44100 Hz stereo) that plays `score` round and round. The tails that open
  // the loop are synthesised here, once, so that starting the clip costs next to nothing.
  static std::shared_ptr<AudioClip> clip(std::shared_ptr<const Score> score, std::string name);

private:
  friend class ScoreStream;
  struct Entry {
    Event event;
    int64_t start;  // frame of the loop it starts at
    int64_t length; // frames until it falls silent
    Pan pan;
    size_t layer;
  };
  // Output scale of a layer's samples: its balance times the mix's normalisation.
  float gain(size_t layer) const;

  int64_t frames_;
  std::vector<Entry> notes_; // by start frame
  std::vector<float> levels_, rms_;
  float peak_ = 1.0f;
};

// Plays a score from its start, round and round, as 16-bit stereo. The first pass starts with
// the tails of the notes that ring past the loop's end, so every pass sounds the same. Does
// not allocate while reading.
class ScoreStream : public AudioStream {
public:
  // A reader at the start of `score` (this synthesises the tails: a millisecond or two).
  explicit ScoreStream(std::shared_ptr<const Score> score);
  // Another reader at the same place, with room for every note (cheap: nothing synthesised).
  ScoreStream(const ScoreStream& other);
  ScoreStream& operator=(const ScoreStream&) = delete;
  // Synthesises the next `frames` frames, going round the loop at its end.
  void read(int16_t* out, int frames) override;

private:
  using Voice = std::variant<ToneVoice, ThudVoice, BurstVoice>;
  struct Playing {
    Voice voice;
    int64_t delay; // frames of the current block before it starts
    int64_t left;  // frames it still sounds
    Pan gain;      // pan times the layer's gain
  };
  static constexpr int Block = 256; // frames synthesised at a time
  void start(const Score::Entry& e, int64_t delay);
  void mixBlock(int n);

  std::shared_ptr<const Score> score_;
  int64_t pos_ = 0; // frame of the loop the next read starts at
  size_t next_ = 0; // the first note not yet started in this pass
  std::vector<Playing> playing_;
  std::array<float, Block> left_{}, right_{};
};

} // namespace gallop::synth
