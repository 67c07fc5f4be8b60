/*
 * Keeps synthesised notes in layers, ordered by where they start in a loop, and plays them as an
 * endless stereo stream without storing the rendered loop. Notes are added to the newest layer,
 * each with its start folded into the loop and its length taken from its voice. A clip opens
 * streams that share the score and each keep their own position and sounding voices. Each read
 * works block by block: it starts the notes due, mixes the voices and rounds the sums to 16 bits.
 */
#include "engine/audio/score.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace gallop::synth {

namespace {

template <class F> decltype(auto) visitNote(const Event& e, F&& f) {
  return std::visit(std::forward<F>(f), e);
}

// Start time, pan and length of any note.
double startOf(const Event& e) {
  return visitNote(e, [](const auto& n) { return n.at; });
}
float panOf(const Event& e) {
  return visitNote(e, [](const auto& n) { return n.pan; });
}
int64_t lengthOf(const Event& e) {
  return visitNote(e, [](const auto& n) -> int64_t {
    using N = std::decay_t<decltype(n)>;
    if constexpr (std::is_same_v<N, Tone>) return ToneVoice(n).length();
    if constexpr (std::is_same_v<N, Thud>) return ThudVoice(n).length();
    if constexpr (std::is_same_v<N, Burst>) return BurstVoice(n).length();
  });
}

// Rounds, then clamps, so a loud mix saturates instead of wrapping round: 40000 becomes 32767.
int16_t toSample(float v) {
  const long s = std::lrint(v);
  return static_cast<int16_t>(std::clamp<long>(s, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

} // namespace

// At least one frame, since add takes remainders by frames_ and read needs a loop it can advance
// through.
Score::Score(double seconds) : frames_(std::max<int64_t>(1, frameAt(seconds))) {}

void Score::beginLayer(float level, float rms) {
  levels_.push_back(level);
  rms_.push_back(rms);
}

void Score::add(const Event& e) {
  if (levels_.empty()) beginLayer(1.0f, 1.0f);
  Entry entry{e, frameAt(startOf(e)), lengthOf(e), pan(panOf(e)), levels_.size() - 1};
  // A note placed outside the loop sounds where the loop folds it.
  entry.start = ((entry.start % frames_) + frames_) % frames_;
  // Keeps notes_ sorted by start, which read relies on to stop at the first note not yet due.
  // Notes with equal starts stay in the order they were added.
  const auto at = std::upper_bound(notes_.begin(), notes_.end(), entry.start,
                                   [](int64_t s, const Entry& n) { return s < n.start; });
  notes_.insert(at, entry);
}

Buffer Score::renderLayer(size_t layer) const {
  Buffer b(static_cast<double>(frames_) / Rate, true);
  for (const Entry& n : notes_)
    if (n.layer == layer) visitNote(n.event, [&](const auto& note) { render(b, note); });
  return b;
}

// Weighs layers by the same level-to-rms ratio as gain, and like gain leaves out a layer whose rms
// is not positive.
float Score::mixPeak() const {
  Buffer mix(static_cast<double>(frames_) / Rate, true);
  for (size_t l = 0; l < layers(); ++l)
    if (rms_[l] > 0.0f) mix.mix(renderLayer(l), levels_[l] / rms_[l]);
  return mix.peak();
}

// Zero, hence silence, until peak_ is positive. The last factor scales a mix peaking at peak_ to
// PeakLevel of full scale.
float Score::gain(size_t layer) const {
  if (layer >= layers() || !(rms_[layer] > 0.0f) || !(peak_ > 0.0f)) return 0.0f;
  return levels_[layer] / rms_[layer] * (PeakLevel * 32767.0f / peak_);
}

std::shared_ptr<AudioClip> Score::clip(std::shared_ptr<const Score> score, std::string name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = Rate;
  clip->channels = 2;
  clip->streamFrames = score ? score->frames() : 0;
  if (!score) return clip;
  // The voices already ringing at the loop start are prepared once here; each opened stream copies
  // that state and so begins at frame 0.
  auto start = std::make_shared<const ScoreStream>(std::move(score));
  clip->openStream = [start]() -> std::unique_ptr<AudioStream> {
    return std::make_unique<ScoreStream>(*start);
  };
  return clip;
}

ScoreStream::ScoreStream(std::shared_ptr<const Score> score) : score_(std::move(score)) {
  // Every note and its tail from the pass before may sound at once, at most.
  playing_.reserve(2 * score_->notes_.size());
  // The tails of the notes that ring past the end: already sounding when the loop starts.
  const int64_t frames = score_->frames_;
  for (const Score::Entry& n : score_->notes_) {
    if (n.start + n.length <= frames) continue;
    start(n, 0);
    Playing& p = playing_.back();
    // With a loop of 1000 frames, a note at 900 lasting 300 has played 100 before the wrap. Those
    // samples are drawn and discarded to bring the voice to the right state, leaving 200.
    const int64_t played = std::min(frames - n.start, n.length);
    std::visit(
        [played](auto& v) {
          for (int64_t i = 0; i < played; ++i)
            (void)v.next();
        },
        p.voice);
    p.left = n.length - played;
  }
}

ScoreStream::ScoreStream(const ScoreStream& other)
    : AudioStream(), score_(other.score_), pos_(other.pos_), next_(other.next_) {
  // Copying a vector need not keep its spare capacity, so the room is reserved before the
  // assignment.
  playing_.reserve(2 * score_->notes_.size());
  playing_ = other.playing_;
}

void ScoreStream::start(const Score::Entry& e, int64_t delay) {
  const float g = score_->gain(e.layer);
  const Pan gain{e.pan.l * g, e.pan.r * g};
  std::visit(
      [&](const auto& note) {
        using N = std::decay_t<decltype(note)>;
        if constexpr (std::is_same_v<N, Tone>)
          playing_.push_back({ToneVoice(note), delay, e.length, gain});
        else if constexpr (std::is_same_v<N, Thud>)
          playing_.push_back({ThudVoice(note), delay, e.length, gain});
        else
          playing_.push_back({BurstVoice(note), delay, e.length, gain});
      },
      e.event);
}

// Expects n to be at most Block and each delay to be below n. A voice with delay 100 and 300
// frames left fills frames 100 to 399 of a 512-frame block, then is removed.
void ScoreStream::mixBlock(int n) {
  std::fill_n(left_.begin(), n, 0.0f);
  std::fill_n(right_.begin(), n, 0.0f);
  for (Playing& p : playing_) {
    const int64_t from = p.delay;
    const int64_t count = std::min<int64_t>(n - from, p.left);
    std::visit(
        [&](auto& v) {
          for (int64_t i = from; i < from + count; ++i) {
            const float s = v.next();
            left_[static_cast<size_t>(i)] += s * p.gain.l;
            right_[static_cast<size_t>(i)] += s * p.gain.r;
          }
        },
        p.voice);
    // The delay counts only in the note's first block; afterwards the voice carries on from frame
    // 0.
    p.delay = 0;
    p.left -= count;
  }
  std::erase_if(playing_, [](const Playing& p) { return p.left <= 0; });
}

void ScoreStream::read(int16_t* out, int frames) {
  const auto& notes = score_->notes_;
  while (frames > 0) {
    // A block stops at the loop's end, so pos_ lands exactly on frames_ and the equality test
    // below catches the wrap.
    const int n = static_cast<int>(std::min<int64_t>({frames, Block, score_->frames_ - pos_}));
    // Notes that start within this block join it at their own frame.
    for (; next_ < notes.size() && notes[next_].start < pos_ + n; ++next_)
      start(notes[next_], notes[next_].start - pos_);
    mixBlock(n);
    for (int i = 0; i < n; ++i) {
      out[2 * i] = toSample(left_[static_cast<size_t>(i)]);
      out[2 * i + 1] = toSample(right_[static_cast<size_t>(i)]);
    }
    out += 2 * n;
    frames -= n;
    pos_ += n;
    if (pos_ == score_->frames_) {
      // Only the position and note index rewind; playing_ is kept, so tails ring on into the next
      // pass.
      pos_ = 0;
      next_ = 0;
    }
  }
}

} // namespace gallop::synth
