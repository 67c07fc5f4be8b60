#pragma once
// Renderer: draws a frame of the engine with OpenGL 3.3 core or OpenGL ES 3.0 — the sky,
// every active ModelRenderer from the model library (posed parts placed by their model's
// pose function), blob shadows, particles, the scene's precipitation, and the UI draw list
// on top. It reads the scene and never changes it, and draws every model the same way.
//
// Order within a frame: opaque models near to far, then the scenery models part by part,
// the sky behind everything in one pass, then the blended billboards (shadows, rings,
// halos, particles, precipitation), then the UI.

#include <memory>
#include <string>

namespace gallop {

class World;
struct UiDrawList;

// What the last frame cost.
struct RenderCounters {
  int drawCalls = 0;       // draw calls issued
  long triangles = 0;      // triangles submitted
  int models = 0;          // ModelRenderers drawn (after culling)
  int billboards = 0;      // shadow, ring, halo, particle and precipitation quads
  int uiQuads = 0;         // UI quads
  int uiKept = 0;          // leading UI commands drawn from the kept copy of an earlier frame
  long uiMasked = 0;       // pixels of the 3D view left undrawn under the UI's opaque pieces
  int uiLabelRenewals = 0; // label atlases moved to a texture of their own for new labels
};

class Renderer {
public:
  Renderer();
  ~Renderer(); // frees the GL objects (the context must still be current)
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Creates the GL objects in the current context (`gles`: an OpenGL ES 3.0 context) with
  // the programs a menu or loading screen draws (the UI and the sky); the 3D programs
  // follow in warmUpStep. `fontPath` overrides the UI font ("" finds DejaVu Sans). Returns
  // false with a reason when the GL side cannot be set up; a missing font only turns text
  // off (logged once).
  bool init(bool gles, const std::string& fontPath, std::string& error);
  // Does the next piece of the warm-up: compiling a program the first frame did not need,
  // or drawing one invisible triangle with a program in one of the pipeline states a frame
  // uses, since a software driver compiles its code for each such pair at first use (tens
  // of ms). Hosts call it once per frame behind the splash. True once all is done.
  bool warmUpStep();
  // Runs what is left of the warm-up now (a frame that draws the 3D scene does so first).
  void finishWarmUp();
  // Builds and uploads the meshes of every model registered so far, finishes the warm-up,
  // then draws `world` twice out of sight and waits for it (the next frame clears it): the
  // driver builds its code for each pipeline state the scene draws in, and the UI composes
  // the scene's labels and panels. The first frames of a freshly built scene pay none of it.
  void prepareScene(World& world, int width, int height);
  // Why the renderer stopped ("" while it works): a program of the warm-up did not build.
  const std::string& failure() const;
  // Starts the set-up that needs no GL context (UI sprites, the font) on worker threads, so
  // that it runs while the window and context are made; init waits for it. Optional.
  void prepare(const std::string& fontPath);
  // Draws the whole frame into the bound framebuffer of width × height pixels.
  void render(World& engine, int width, int height);
  // Draws the 3D scene only (no UI).
  void renderScene(World& engine, int width, int height);
  // Draws a UI draw list only, over what is there.
  void renderUi(const UiDrawList& list, int width, int height);
  // Leaves the scene's pixels under the UI's opaque pieces undrawn, and cuts the UI's quads
  // where a later opaque band hides them (on by default); off, every pixel is drawn and then
  // painted over, which looks the same.
  void maskUnderUi(bool on);
  // Figures of the last frame.
  const RenderCounters& counters() const;
  // True when the UI can draw text.
  bool hasFont() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace gallop
