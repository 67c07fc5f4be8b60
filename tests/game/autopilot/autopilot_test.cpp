#include "game/autopilot/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace gallop::game {
namespace {

// The flight made one quarter-step move at a time, as the rule reads: the profile must be
// the same as this to the last bit, whatever shortcut the autopilot takes.
std::vector<float> profileMoveByMove(const Vec3& horse, const Vec3& apex, const Vec3& landing,
                                     float step) {
  std::vector<float> out;
  Vec3 p = horse;
  const float stride = step * 0.25f;
  auto fly = [&](const Vec3& target) {
    const Vec3 start = p;
    const float length = distance(start, target);
    if (length < 1.0f) return;
    const Vec3 dir = (target - start) / length;
    for (int k = 1; k <= 100000; ++k) {
      const float travelled = std::min(static_cast<float>(k) * stride, length);
      const Vec3 next = travelled >= length ? target : start + dir * travelled;
      while (horse.z - next.z >= static_cast<float>(out.size()) * step)
        out.push_back(next.y);
      p = next;
      if (length - travelled < 1.0f) break;
    }
  };
  fly(apex);
  fly(landing);
  out.push_back(0.0f);
  return out;
}

void expectSameBits(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
}

TEST(AutopilotJumpProfile, MatchesTheFlightMoveByMove) {
  struct Case {
    Vec3 horse, apex, landing;
  };
  // A jump as the track sets it, markers beside or behind the horse, a leg within reach,
  // and a marker straight ahead on the ground.
  const Case cases[] = {
      {{280.0f, 0.0f, 600.0f}, {280.0f, 4.0f, 592.0f}, {280.0f, 0.0f, 584.0f}},
      {{280.5f, 0.0f, 600.25f}, {283.0f, 4.0f, 600.0f}, {279.0f, 0.0f, 610.0f}},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, -0.5f}, {0.0f, 0.0f, -12.0f}},
      {{10.0f, 1.0f, 50.0f}, {10.0f, 1.0f, 30.0f}, {10.0f, 1.0f, 30.0f}},
  };
  std::vector<float> out;
  for (const Case& c : cases) {
    Autopilot::jumpProfile(c.horse, c.apex, c.landing, 0.1f, out);
    expectSameBits(out, profileMoveByMove(c.horse, c.apex, c.landing, 0.1f));
  }
  // Random flights of every shape, forward mostly.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> side(-3.0f, 3.0f), up(0.0f, 6.0f), ahead(-2.0f, 20.0f);
  for (int i = 0; i < 400; ++i) {
    const Vec3 horse{250.0f + side(rng), up(rng) * 0.2f, 300.0f + ahead(rng) * 10.0f};
    const Vec3 apex = horse + Vec3(side(rng), up(rng), -ahead(rng));
    const Vec3 landing = apex + Vec3(side(rng), -up(rng), -ahead(rng));
    const float step = i % 3 == 0 ? 0.1f : 0.05f + static_cast<float>(i % 7) * 0.04f;
    Autopilot::jumpProfile(horse, apex, landing, step, out);
    expectSameBits(out, profileMoveByMove(horse, apex, landing, step));
  }
}

} // namespace
} // namespace gallop::game
