#pragma once
// DebugDraw: lines and spheres of the development view, an overlay over the game view that
// is off by default. Components add their drawings in onDrawGizmos; the renderer collects
// them with collectGizmos once per displayed frame while the overlay is on, and draws them
// over the scene. The buffers keep their capacity, so collecting does not allocate once warm.

#include "engine/core/math.h"

#include <vector>

namespace gallop {

class Scene;

class DebugDraw {
public:
  struct Line {
    Vec3 a{0.0f}, b{0.0f}; // ends, world
    Vec4 color{1.0f};      // RGBA
  };
  struct Sphere {
    Vec3 center{0.0f};   // world
    float radius = 1.0f; // metres
    Vec4 color{1.0f};    // RGBA
    bool solid = false;  // filled (true) or wireframe
  };

  // True while the overlay is shown (process-wide; default false).
  static bool overlay() { return overlay_; }
  // Shows or hides the overlay.
  static void setOverlay(bool on) { overlay_ = on; }

  // Adds a line from a to b.
  void line(const Vec3& a, const Vec3& b, const Vec4& color);
  // Adds a wireframe sphere.
  void wireSphere(const Vec3& center, float radius, const Vec4& color);
  // Adds a filled sphere.
  void solidSphere(const Vec3& center, float radius, const Vec4& color);
  // Adds the twelve edges of the axis-aligned box [lo, hi].
  void wireBox(const Vec3& lo, const Vec3& hi, const Vec4& color);
  // Forgets every drawing, keeping the buffers' capacity.
  void clear();

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Sphere>& spheres() const { return spheres_; }

private:
  static inline bool overlay_ = false;
  std::vector<Line> lines_;
  std::vector<Sphere> spheres_;
};

// Clears `out`, then calls onDrawGizmos of every active, enabled component of `scene`, in
// scene order.
void collectGizmos(const Scene& scene, DebugDraw& out);

} // namespace gallop
