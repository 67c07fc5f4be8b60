// Renders a small fixture scene offscreen and reads the pixels back: the sky at the top,
// the ground low in the middle, a posed figure where the camera says it stands, and a
// button where its RectTransform puts it (which a click there then presses).

#include "engine/camera/camera.h"
#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/fx/material.h"
#include "engine/fx/model_renderer.h"
#include "engine/render/frame_capture.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace gallop {
namespace {

constexpr int Width = 640;
constexpr int Height = 360;

struct Rgb {
  int r, g, b;
};

Rgb at(const std::vector<uint8_t>& px, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}

// A reddish-brown ground as a scenery model: one big quad.
ModelHandle groundModel() {
  ModelDesc d;
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    m.color = rgb(200, 110, 70);
    m.quad({200, 0, 100}, {200, 0, 800}, {360, 0, 800}, {360, 0, 100});
    out.addPart(m);
  };
  d.scenery = true;
  return ModelLibrary::shared().add("test|ground", std::move(d));
}

// A figure of one posed part: a box around its origin that the pose function lifts 1.35 m,
// so it shows at body height only if the pose is applied. Tint 1 takes the renderer's colour.
ModelHandle figureModel() {
  ModelDesc d;
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    m.tint = 1;
    m.boxCentered({0, 0, 0}, {0.6f, 0.5f, 1.2f});
    out.addPart(m, 0);
  };
  d.pose = [](const SceneObject&, float, std::span<Mat4> out) {
    out[0] = glm::translate(Mat4(1.0f), Vec3(0, 1.35f, 0));
  };
  d.channels = 1;
  d.cullCenter = {0, 1.35f, 0};
  d.cullRadius = 2.0f;
  return ModelLibrary::shared().add("test|figure", std::move(d));
}

// A ground with one green figure and a camera behind it, plus a red button.
// A menu-like scene: no 3D view, a sky from `top` to `horizon`, and a canvas for pieces.
std::unique_ptr<Scene> stillScreen(Vec3 top, Vec3 horizon, SceneObject*& canvas) {
  auto scene = std::make_unique<Scene>("MainMenu", 1);
  scene->environment.clearOnly = true;
  scene->environment.skyTop = top;
  scene->environment.skyHorizon = horizon;
  canvas = &scene->create("Canvas");
  canvas->add<Canvas>();
  return scene;
}

// An image on `canvas` at `pos` (pixels from its top-left corner) of `size`.
SceneObject& addPiece(SceneObject& canvas, Vec2 pos, Vec2 size, Vec4 color, float radius) {
  SceneObject& o = canvas.addChild("Piece");
  o.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, pos, size);
  Image& image = o.add<Image>();
  image.color = color;
  image.cornerRadius = radius;
  return o;
}

struct Fixture {
  Engine engine;
  SceneObject* horse = nullptr;
  Camera* camera = nullptr;
  int clicks = 0;

  Fixture() {
    auto scene = std::make_unique<Scene>("fixture", 2);
    scene->create("EventSystem").add<EventSystem>();
    Environment& env = scene->environment;
    env.skyTop = {0.2f, 0.45f, 0.95f};
    env.skyHorizon = {0.6f, 0.75f, 1.0f};
    auto& ground = scene->create("Ground").add<ModelRenderer>();
    ground.model = groundModel();
    ground.castShadow = false;

    horse = &scene->create("Figure");
    horse->setPosition({280, 0, 700});
    horse->setHeading(180);
    auto& model = horse->add<ModelRenderer>();
    model.model = figureModel();
    model.color = {0.1f, 0.85f, 0.15f};

    SceneObject& cam = scene->create("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({280, 4.5f, 709});
    cam.lookAt({280, 1.2f, 698});
    camera = &cam.add<Camera>();

    SceneObject& canvas = scene->create("Canvas");
    canvas.add<Canvas>();
    SceneObject& button = canvas.addChild("Button");
    button.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, {40, 40}, {200, 100});
    button.add<Image>().color = {0.95f, 0.1f, 0.1f, 1.0f};
    button.add<Button>().onClick.push_back([this] { ++clicks; });

    engine.scenes.setActive(std::move(scene));
    engine.screenWidth = Width;
    engine.screenHeight = Height;
    engine.step(1.0f / 60.0f);
  }
};

class RenderSmoke : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    if (!offscreen.open(Width, Height, "", error))
      GTEST_SKIP() << "no OpenGL context can be made here: " << error;
  }
  OffscreenRenderer offscreen;
};

TEST_F(RenderSmoke, SkyGroundFigureAndButtonLandWhereTheSceneSays) {
  Fixture f;
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  ASSERT_EQ(px.size(), static_cast<size_t>(Width) * Height * 4);

  const Rgb sky = at(px, Width / 2, 3);
  EXPECT_GT(sky.b, sky.r + 40) << "sky blue at the top";
  const Rgb track = at(px, Width / 2 + 120, Height - 6);
  EXPECT_GT(track.r, track.b + 40) << "reddish-brown ground low on the screen";
  EXPECT_GT(track.r, track.g);

  const Vec3 body = f.camera->worldToScreen(f.horse->position() + Vec3(0, 1.35f, 0), Width, Height);
  ASSERT_GT(body.z, 0.0f);
  const Rgb horse = at(px, static_cast<int>(body.x), static_cast<int>(body.y));
  EXPECT_GT(horse.g, horse.r + 40) << "the green tint where the posed part stands";
  EXPECT_GT(horse.g, horse.b + 40);

  // Canvas scale 0.5 on 640×360: the button covers pixels (20, 20) to (120, 70).
  const Rgb button = at(px, 70, 45);
  EXPECT_GT(button.r, 200);
  EXPECT_LT(button.g, 60);
  const Rgb outside = at(px, 130, 45);
  EXPECT_LT(outside.r, 200) << "nothing red right of the button";

  f.engine.input.beginFrame();
  f.engine.input.pointerDown(-1, {70, 45});
  f.engine.step(1.0f / 60.0f);
  f.engine.input.beginFrame();
  f.engine.input.pointerUp(-1, {70, 45});
  f.engine.step(1.0f / 60.0f);
  EXPECT_EQ(f.clicks, 1);
}

// A box drawn red by its detailed part within 40 m of the camera and blue by its coarse
// part beyond: the part that shows follows the camera's distance, never both, never none.
// A draining ring shows the share of itself that its cutoff leaves: all of it at 0, the
// half that is left at 0.5 (seen from behind, the two halves cover about as many pixels),
// nothing at 1.
TEST_F(RenderSmoke, DrainingRingCoversWhatItsCutoffLeaves) {
  auto ringPixels = [&](float cutoff) {
    Fixture f;
    f.horse->setActive(false);
    SceneObject& o = f.engine.scenes.active().create("Ring");
    o.setPosition({280, 0.05f, 700});
    Material& m = o.add<MaterialComponent>().material;
    m.setFloat("_Cutoff", cutoff);
    m.setFloat("_Radius", 1.6f);
    m.setFloat("_Width", 0.4f);
    for (const char* channel : {"_R", "_B", "_A"})
      m.setFloat(channel, 1.0f);
    m.setFloat("_G", 0.0f);
    f.engine.step(1.0f / 60.0f);
    std::vector<uint8_t> px;
    offscreen.renderFrame(f.engine, px);
    int count = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const Rgb c = at(px, x, y);
        count += c.r > 200 && c.b > 200 && c.g < 80;
      }
    return count;
  };
  const int whole = ringPixels(0.0f);
  ASSERT_GT(whole, 500) << "the ring is on screen";
  const int half = ringPixels(0.5f);
  EXPECT_GT(half, whole * 4 / 10);
  EXPECT_LT(half, whole * 6 / 10);
  EXPECT_EQ(ringPixels(1.0f), 0);
}

// A blob shadow and a marker ring darken or tint the ground as their soft profiles say —
// full in the middle, fading out smoothly — and leave every pixel past their rims exactly as
// it was, the corners of the shadow's square included.
TEST_F(RenderSmoke, SoftShadowsAndRingsFadeOutAndStopAtTheirRims) {
  ModelDesc d; // nothing to see (it stands far above the view), only its shadow and ring
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    m.boxCentered({0, 60, 0}, Vec3(0.1f));
    out.addPart(m);
  };
  d.shadowFitsBounds = false;
  const ModelHandle caster = ModelLibrary::shared().add("test|shadow caster", std::move(d));
  const Vec3 centre{280, 0, 700};
  auto frame = [&](bool shadow, bool ring) {
    Fixture f;
    f.horse->setActive(false);
    SceneObject& o = f.engine.scenes.active().create("Caster");
    o.setPosition(centre);
    auto& r = o.add<ModelRenderer>();
    r.model = caster;
    r.castShadow = shadow;
    r.shadowRadius = 1.5f;
    r.marked = ring;
    f.engine.step(1.0f / 60.0f);
    std::vector<uint8_t> px;
    offscreen.renderFrame(f.engine, px);
    return px;
  };
  const std::vector<uint8_t> bare = frame(false, false);
  Fixture view; // the same camera, to find the ground's pixels
  auto pixel = [&](const std::vector<uint8_t>& px, Vec3 ground) {
    const Vec3 p = view.camera->worldToScreen(ground, Width, Height);
    return at(px, static_cast<int>(p.x), static_cast<int>(p.y));
  };

  // The shadow: alpha 0.42 up to 0.35 of its radius, then 1 - smoothstep out to the rim.
  const std::vector<uint8_t> shadowed = frame(true, false);
  struct Sample {
    Vec3 offset; // metres from the centre, on the ground
    float alpha; // the shadow's alpha there
  };
  const Sample shadowSamples[] = {
      {{0.0f, 0, 0.0f}, 0.42f}, {{0.45f, 0, 0.0f}, 0.42f}, {{1.0f, 0, 0.0f}, 0.21f},
      {{1.65f, 0, 0.0f}, 0.0f}, {{-1.65f, 0, 0.0f}, 0.0f}, {{1.3f, 0, 1.3f}, 0.0f},
      {{-1.3f, 0, 1.3f}, 0.0f},
  };
  for (const Sample& s : shadowSamples) {
    const Rgb was = pixel(bare, centre + s.offset), is = pixel(shadowed, centre + s.offset);
    ASSERT_GT(was.r, 60);
    const float alpha = 1.0f - static_cast<float>(is.r) / static_cast<float>(was.r);
    if (s.alpha == 0.0f) {
      EXPECT_NEAR(is.r, was.r, 1) << "untouched past the rim at " << s.offset.x << ", "
                                  << s.offset.z;
      EXPECT_NEAR(is.g, was.g, 1);
    } else {
      EXPECT_NEAR(alpha, s.alpha, 0.05f) << "at " << s.offset.x << ", " << s.offset.z;
    }
  }

  // The ring: 2.3 m (pulsing by a few per cent), brightest at 0.8 of that, gone by 0.09 of
  // it either side.
  const std::vector<uint8_t> ringed = frame(false, true);
  auto green = [](Rgb c) { return c.g - c.r; };
  const float mid = 0.8f * 2.3f;
  const Rgb onRing = pixel(ringed, centre + Vec3(mid, 0, 0));
  EXPECT_GT(green(onRing), green(pixel(bare, centre + Vec3(mid, 0, 0))) + 100) << "green on it";
  for (const float r : {0.0f, 1.45f, 2.25f, 2.8f})
    for (const Vec3 dir : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1)}) {
      const Rgb was = pixel(bare, centre + dir * r), is = pixel(ringed, centre + dir * r);
      EXPECT_NEAR(is.g, was.g, 1) << "untouched off the ring, " << r << " m out";
    }
  const int half = green(pixel(ringed, centre + Vec3(mid + 0.1f, 0, 0)));
  EXPECT_GT(half, green(pixel(bare, centre + Vec3(mid + 0.1f, 0, 0))) + 20) << "a soft edge";
  EXPECT_LT(half, green(onRing) - 20);

  // A halo facing the camera (drawn as a point where it can be, else as a quad): opaque at
  // its centre, 1 - smoothstep out to its radius (1.5 m, pulsing between 85 and 100 %).
  float pastEdge = 280.0f; // the first place beside the view, along +x
  for (float x = pastEdge; x < 320.0f; x += 0.05f) {
    pastEdge = x;
    const float sx = view.camera->worldToScreen({x, 1.2f, 700}, Width, Height).x;
    if (sx < -2.0f || sx > Width + 2.0f) break;
  }
  ASSERT_LT(pastEdge, 319.0f);
  for (const float x : {278.0f, pastEdge}) { // in the middle; its centre just out of view
    Fixture f;
    f.horse->setActive(false);
    SceneObject& o = f.engine.scenes.active().create("Glow");
    const Vec3 spot{x, 1.2f, 700};
    o.setPosition(spot);
    auto& r = o.add<ModelRenderer>();
    r.model = caster;
    r.castShadow = false;
    r.haloColor = {0, 0, 1, 1};
    r.haloRadius = 1.5f;
    f.engine.step(1.0f / 60.0f);
    std::vector<uint8_t> glow;
    offscreen.renderFrame(f.engine, glow);
    auto blueShare = [&](float dx) {
      const Vec3 p = view.camera->worldToScreen(spot + Vec3(dx, 0, 0), Width, Height);
      if (p.x < 0 || p.x >= Width) return -1.0f;
      const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
      const Rgb was = at(bare, px, py), is = at(glow, px, py);
      return static_cast<float>(is.b - was.b) / static_cast<float>(std::max(1, 255 - was.b));
    };
    const float toward = x < 280.0f ? 1.0f : -1.0f; // along the halo into the view
    if (x < 280.0f) {
      EXPECT_GT(blueShare(0.0f), 0.9f) << "opaque at the centre";
    }
    EXPECT_GT(blueShare(0.68f * toward), 0.25f) << "half way out, at " << x;
    EXPECT_LT(blueShare(0.68f * toward), 0.75f) << "half way out, at " << x;
    EXPECT_NEAR(blueShare(1.6f * toward), 0.0f, 0.01f) << "nothing past the rim, at " << x;
  }
}

// Precipitation falls in a box around the camera: only the flakes inside the view become
// billboards, and the ones in view all do (the box's upper front shows a fair share).
TEST_F(RenderSmoke, OnlyFlakesInViewAreDrawn) {
  Fixture f;
  f.horse->setActive(false);
  Precipitation& snow = f.engine.scenes.active().environment.precipitation;
  snow.count = 2000;
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  const int drawn = offscreen.renderer().counters().billboards;
  EXPECT_LT(drawn, snow.count * 6 / 10) << "the flakes behind and beside the camera are left out";
  EXPECT_GT(drawn, snow.count / 10);
}

TEST_F(RenderSmoke, DetailedAndCoarsePartsTakeTurnsByDistance) {
  ModelDesc d;
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    m.color = {1, 0, 0};
    m.boxCentered({0, 1, 0}, Vec3(1.0f));
    out.addPart(m).shownUntil = 40.0f;
    m.clear();
    m.color = {0, 0, 1};
    m.boxCentered({0, 1, 0}, Vec3(1.0f));
    out.addPart(m).shownFrom = 40.0f;
  };
  const ModelHandle box = ModelLibrary::shared().add("test|detail box", std::move(d));
  for (const float away : {10.0f, 39.0f, 41.0f, 200.0f}) {
    Fixture f;
    SceneObject& o = f.engine.scenes.active().create("Box");
    o.setPosition({280, 0, 709 - away});
    o.add<ModelRenderer>().model = box;
    f.horse->setActive(false);
    f.engine.step(1.0f / 60.0f);
    std::vector<uint8_t> px;
    offscreen.renderFrame(f.engine, px);
    const Vec3 c = f.camera->worldToScreen(o.position() + Vec3(0, 1, 0), Width, Height);
    ASSERT_GT(c.z, 0.0f);
    const Rgb seen = at(px, static_cast<int>(c.x), static_cast<int>(c.y));
    if (away < 40.0f)
      EXPECT_GT(seen.r, seen.b + 40) << away << " m: the detailed part";
    else
      EXPECT_GT(seen.b, seen.r + 40) << away << " m: the coarse part";
  }
  // Wholly past the end of the fog the box would be the fog's colour: it is not drawn.
  Fixture f;
  SceneObject& o = f.engine.scenes.active().create("Box");
  o.setPosition({280, 0, 709 - f.engine.scenes.active().environment.fogEnd - 20.0f});
  o.add<ModelRenderer>().model = box;
  f.engine.step(1.0f / 60.0f);
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  EXPECT_EQ(offscreen.renderer().counters().models, 1) << "only the figure";
}

// Scenery lit once by its scene's fixed sun and sky looks as it does lit every frame: the
// same faceted rocks, glowing and hazed faces, near and deep in the fog, pixel for pixel
// to within a shade.
TEST_F(RenderSmoke, SceneryLitOnceMatchesSceneryLitEveryFrame) {
  static const Environment light = [] {
    Environment e;
    e.sunDirection = {0.5f, -0.7f, -0.4f};
    e.sunColor = {1.0f, 0.9f, 0.7f};
    e.ambientSky = {0.6f, 0.65f, 0.8f}; // bright enough that sunlit faces pass 1
    return e;
  }();
  auto rocks = [](ModelMesh& out) {
    MeshBuilder m;
    m.color = rgb(230, 120, 60);
    m.sphere({270, 2, 690}, {3, 2, 3}, 1, 0.2f, 5);
    m.color = rgb(250, 250, 250);
    m.sphere({292, 12, 580}, {14, 10, 14}, 1, 0.2f, 9); // in the fog
    m.glow = 200;
    m.color = rgb(80, 200, 240);
    m.box({283, 0, 684}, {287, 3, 688});
    m.glow = 0;
    m.haze = 150;
    m.box({250, 0, 450}, {320, 40, 470}); // past the end of the fog, kept in part
    out.addPart(m);
  };
  ModelDesc perFrame, once;
  perFrame.build = once.build = rocks;
  perFrame.scenery = once.scenery = true;
  once.bakedLight = &light;
  const ModelHandle handles[] = {ModelLibrary::shared().add("test|rocks", std::move(perFrame)),
                                 ModelLibrary::shared().add("test|lit rocks", std::move(once))};
  std::vector<uint8_t> frames[2];
  for (int i = 0; i < 2; ++i) {
    Fixture f;
    f.engine.scenes.active().environment.sunDirection = light.sunDirection;
    f.engine.scenes.active().environment.sunColor = light.sunColor;
    f.engine.scenes.active().environment.ambientSky = light.ambientSky;
    f.horse->setActive(false);
    f.engine.scenes.active().create("Rocks").add<ModelRenderer>().model = handles[i];
    f.engine.step(1.0f / 60.0f);
    offscreen.renderFrame(f.engine, frames[i]);
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int worst = 0, rockPixels = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) {
    worst = std::max(worst, std::abs(int(frames[0][i]) - int(frames[1][i])));
    if (i % 4 == 0 && frames[0][i] > 200 && frames[0][i + 2] < 120) ++rockPixels;
  }
  EXPECT_GT(rockPixels, 200) << "the near rock is in view";
  EXPECT_LE(worst, 2);
}

TEST_F(RenderSmoke, MenuSceneWithoutCameraShowsOnlyTheSkyGradient) {
  Engine e;
  auto scene = std::make_unique<Scene>("MainMenu", 1);
  scene->environment.clearOnly = true;
  scene->environment.skyTop = {0.0f, 0.0f, 1.0f};
  scene->environment.skyHorizon = {1.0f, 0.0f, 0.0f};
  // A camera and a model that a menu scene must not draw.
  SceneObject& cam = scene->create("Main Camera");
  cam.setTag("MainCamera");
  cam.add<Camera>();
  SceneObject& rock = scene->create("Rock");
  rock.setPosition({0, 0, 10});
  rock.add<ModelRenderer>().model = figureModel();
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  std::vector<uint8_t> px;
  offscreen.renderFrame(e, px);
  const Rgb top = at(px, Width / 2, 1), bottom = at(px, Width / 2, Height - 2);
  EXPECT_GT(top.b, 200);
  EXPECT_LT(top.r, 40);
  EXPECT_GT(bottom.r, 200);
  EXPECT_LT(bottom.b, 40);
  EXPECT_EQ(offscreen.renderer().counters().models, 0);
}

// The world under the UI's opaque pieces is left undrawn, and only there: a frame drawn with
// the mask is the frame drawn without it, pixel for pixel, with pieces that must not mask
// (translucent, nearly opaque, partly filled, sprites) beside ones that must, at fractional
// positions and partly off the screen, both while the panel is drawn piece by piece (its
// first frame) and once it is composed.
TEST_F(RenderSmoke, TheWorldIsSkippedOnlyUnderWhatTheUiCoversOpaquely) {
  auto build = [](Fixture& f) {
    SceneObject* canvas = f.engine.scenes.active().find("Canvas");
    auto piece = [&](Vec2 pos, Vec2 size, Vec4 color, float radius) -> SceneObject& {
      return addPiece(*canvas, pos, size, color, radius);
    };
    SceneObject& panel = piece({101, 151}, {301, 181}, {0.1f, 0.2f, 0.7f, 1.0f}, 31);
    SceneObject& label = panel.addChild("Label");
    label.add<RectTransform>().set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label.add<Text>().text = "GO";
    piece({501, 401}, {170, 170}, {1, 1, 1, 0.55f}, 85);        // a translucent disc
    piece({701, 201}, {150, 90}, {0.9f, 0.8f, 0.1f, 0.99f}, 0); // nearly opaque
    Image& bar = *piece({801, 421}, {200, 81}, {0.1f, 0.9f, 0.2f, 1.0f}, 12).get<Image>();
    bar.fillMode = Image::FillMode::Horizontal;
    bar.fillAmount = 0.5f;
    piece({1001, 101}, {96, 96}, {1, 1, 1, 1}, 0).get<Image>()->sprite = "pause";
    piece({1201, 601}, {200, 200}, {0.6f, 0.1f, 0.6f, 1.0f}, 20); // partly off the screen
    piece({601, 101}, {3, 3}, {0, 0, 0, 1}, 0);                   // smaller than its margin
    f.engine.step(1.0f / 60.0f);
  };
  Renderer& renderer = offscreen.renderer();
  std::vector<uint8_t> masked, whole;
  for (int frames : {1, 3}) {
    {
      Fixture f;
      build(f);
      renderer.maskUnderUi(true);
      for (int i = 0; i < frames; ++i)
        offscreen.renderFrame(f.engine, masked);
      EXPECT_GT(renderer.counters().uiMasked, 8000) << "the panel and the piece off the side";
    }
    {
      Fixture f;
      build(f);
      renderer.maskUnderUi(false);
      for (int i = 0; i < frames; ++i)
        offscreen.renderFrame(f.engine, whole);
      EXPECT_EQ(renderer.counters().uiMasked, 0);
      renderer.maskUnderUi(true);
    }
    ASSERT_EQ(masked.size(), whole.size());
    long differ = 0;
    for (size_t i = 0; i < masked.size(); i += 4)
      if (!std::equal(&masked[i], &masked[i] + 3, &whole[i])) ++differ;
    EXPECT_EQ(differ, 0) << "pixels that differ after " << frames << " frames";
  }
}

// A screen without a 3D view leaves its sky undrawn under the UI's opaque pieces too, and
// cuts the pieces behind its ground where the ground hides them; a frame that keeps a copy of
// itself masks and cuts only with what the copy holds: an opaque piece that moves every frame,
// or one that goes, never leaves a hole behind it.
TEST_F(RenderSmoke, AStillScreenSkipsItsSkyOnlyUnderWhatStaysCovered) {
  struct Screen {
    Engine e;
    RectTransform* mover = nullptr;
    SceneObject* leaver = nullptr;
    Screen() {
      SceneObject* canvas = nullptr;
      auto scene = stillScreen({0.1f, 0.2f, 0.9f}, {0.9f, 0.6f, 0.3f}, canvas);
      auto piece = [&](Vec2 pos, Vec2 size, Vec4 color, float radius) -> SceneObject& {
        return addPiece(*canvas, pos, size, color, radius);
      };
      // Hills behind the ground, partly and wholly hidden by it, one a sprite.
      piece({201, 381}, {301, 301}, {0.3f, 0.6f, 0.3f, 1.0f}, 150);
      piece({641, 561}, {101, 101}, {0.3f, 0.3f, 0.6f, 1.0f}, 20);
      piece({901, 411}, {181, 181}, {1, 1, 1, 1}, 0).get<Image>()->sprite = "pause";
      piece({0, 500}, {1280, 220}, {0.8f, 0.6f, 0.3f, 1.0f}, 0); // the ground of a backdrop
      piece({101, 101}, {401, 251}, {0.2f, 0.3f, 0.6f, 1.0f}, 40);
      leaver = &piece({701, 101}, {200, 200}, {0.9f, 0.1f, 0.1f, 1.0f}, 0);
      mover = piece({601, 401}, {150, 150}, {0.1f, 0.8f, 0.2f, 1.0f}, 10).get<RectTransform>();
      e.scenes.setActive(std::move(scene));
      e.screenWidth = Width;
      e.screenHeight = Height;
      e.step(1.0f / 60.0f);
    }
    // The green piece moves 40 units every frame; from frame 6 the red one is gone.
    void change(int frame) {
      mover->set({0, 0}, {0, 0}, {0, 0}, {601.0f + 40.0f * static_cast<float>(frame), 401},
                 {150, 150});
      if (frame == 6) leaver->setActive(false);
      e.step(1.0f / 60.0f);
    }
  };
  Renderer& renderer = offscreen.renderer();
  renderer.finishWarmUp(); // screens mask only once the code for it is built
  // Each run on its own, so that the frames one keeps are never the other's.
  auto run = [&](bool mask, long& masked, int& firstQuads) {
    renderer.maskUnderUi(mask);
    Screen screen;
    std::vector<std::vector<uint8_t>> frames(8);
    for (int frame = 0; frame < 8; ++frame) {
      screen.change(frame);
      offscreen.renderFrame(screen.e, frames[static_cast<size_t>(frame)]);
      masked = std::max(masked, renderer.counters().uiMasked);
      if (frame == 0) firstQuads = renderer.counters().uiQuads;
    }
    return frames;
  };
  long everMasked = 0, neverMasked = 0;
  int cutQuads = 0, allQuads = 0;
  const auto a = run(true, everMasked, cutQuads), b = run(false, neverMasked, allQuads);
  EXPECT_EQ(cutQuads, allQuads - 1) << "the hill wholly behind the ground is left out";
  EXPECT_EQ(neverMasked, 0);
  for (size_t frame = 0; frame < a.size(); ++frame) {
    ASSERT_EQ(a[frame].size(), b[frame].size());
    long differ = 0;
    // A quad cut short is split into triangles along another diagonal, which may round an
    // edge pixel of its shape one level the other way.
    for (size_t i = 0; i < a[frame].size(); i += 4)
      for (size_t k = 0; k < 3; ++k)
        if (std::abs(a[frame][i + k] - b[frame][i + k]) > 1) {
          ++differ;
          break;
        }
    EXPECT_EQ(differ, 0) << "pixels that differ in frame " << frame;
  }
  renderer.maskUnderUi(true);
  // The canvas is laid out at 1280x720 and drawn at half that size.
  EXPECT_GT(everMasked, 640 * 100) << "the ground at least";
}

// A menu's frames start from a kept copy once they repeat, and look exactly as if drawn whole;
// a change in the UI or in the sky is drawn at once, never covered by the stale copy.
TEST_F(RenderSmoke, StillScreensReuseTheirFrameAndRedrawWhatChanges) {
  Engine e;
  SceneObject* canvas = nullptr;
  auto scene = stillScreen({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, canvas);
  SceneObject& panel = canvas->addChild("Panel");
  panel.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, {40, 40}, {400, 300});
  Image& shade = panel.add<Image>();
  shade.color = {1.0f, 0.0f, 0.0f, 0.5f};
  shade.cornerRadius = 30.0f;
  SceneObject& dot = canvas->addChild("Dot");
  dot.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, {800, 400}, {100, 100});
  Image& dotImage = dot.add<Image>();
  dotImage.color = {0.0f, 1.0f, 0.0f, 1.0f};
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);

  std::vector<uint8_t> whole, px;
  offscreen.renderFrame(e, whole);
  EXPECT_EQ(offscreen.renderer().counters().uiKept, 0) << "nothing to reuse on the first frame";
  offscreen.renderFrame(e, px); // the same again: kept from here on
  offscreen.renderFrame(e, px);
  EXPECT_EQ(offscreen.renderer().counters().uiKept, 2);
  EXPECT_EQ(px, whole) << "a reused frame is the frame drawn whole, pixel for pixel";

  struct Change {
    const char* what;
    std::function<void()> apply;
    int x, y;     // a pixel that must show it
    Rgb expected; // within 8 per channel
  };
  const std::vector<Change> changes = {
      {"the last command",
       [&] {
         dotImage.color = {1, 1, 1, 1};
       },
       425,
       225,
       {255, 255, 255}},
      {"the first command",
       [&] {
         shade.color = {0, 0, 0, 1};
       },
       100,
       100,
       {0, 0, 0}},
      {"the sky",
       [&] {
         e.scenes.active().environment.skyTop = {1, 1, 0};
         e.scenes.active().environment.skyHorizon = {1, 1, 0};
       },
       600,
       20,
       {255, 255, 0}},
  };
  for (const Change& c : changes) {
    c.apply();
    for (int frame = 0; frame < 3; ++frame) {
      offscreen.renderFrame(e, px);
      const Rgb got = at(px, c.x, c.y);
      EXPECT_NEAR(got.r, c.expected.r, 8) << c.what << ", frame " << frame;
      EXPECT_NEAR(got.g, c.expected.g, 8) << c.what << ", frame " << frame;
      EXPECT_NEAR(got.b, c.expected.b, 8) << c.what << ", frame " << frame;
    }
  }
  EXPECT_EQ(offscreen.renderer().counters().uiKept, 2) << "kept again once it held still";
}

// A screen that settles in steps (one part stops changing, then the next, then all) ends
// with its whole list kept, not the part that settled first.
TEST_F(RenderSmoke, AScreenThatSettlesInStepsIsKeptWhole) {
  Engine e;
  auto scene = std::make_unique<Scene>("MainMenu", 1);
  scene->environment.clearOnly = true;
  SceneObject& canvas = scene->create("Canvas");
  canvas.add<Canvas>();
  std::vector<Image*> images;
  for (int i = 0; i < 3; ++i) {
    SceneObject& box = canvas.addChild("Box" + std::to_string(i));
    box.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0},
                                 {40.0f + 150.0f * static_cast<float>(i), 40}, {100, 100});
    images.push_back(&box.add<Image>());
  }
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  std::vector<uint8_t> px;
  auto frames = [&](int n, Image* changing) {
    for (int f = 0; f < n; ++f) {
      if (changing) changing->color.g = static_cast<float>(f % 2);
      offscreen.renderFrame(e, px);
    }
  };
  frames(3, images[1]);
  ASSERT_EQ(offscreen.renderer().counters().uiKept, 1);
  // A second (what the kept frame waits before it takes in more), ending on the frame that
  // takes in the second box.
  frames(60, images[2]);
  frames(70, nullptr);
  EXPECT_EQ(offscreen.renderer().counters().uiKept, 3);
}

// The warm-up builds every program a frame uses, piece by piece behind a menu, and leaves
// nothing on screen: the menu's next frame is the same picture.
TEST_F(RenderSmoke, WarmUpBehindAMenuLeavesNoTraceAndEndsReady) {
  Engine e;
  auto scene = std::make_unique<Scene>("MainMenu", 1);
  scene->environment.clearOnly = true;
  scene->environment.skyTop = {0.0f, 0.0f, 1.0f};
  scene->environment.skyHorizon = {1.0f, 0.0f, 0.0f};
  e.scenes.setActive(std::move(scene));
  e.step(1.0f / 60.0f);
  std::vector<uint8_t> before, after;
  offscreen.renderFrame(e, before);
  int pieces = 0;
  while (!offscreen.renderer().warmUpStep() && pieces < 100)
    ++pieces;
  EXPECT_LT(pieces, 100) << "the warm-up ends";
  EXPECT_GT(pieces, 0) << "the first frame built only what it drew";
  EXPECT_TRUE(offscreen.renderer().failure().empty()) << offscreen.renderer().failure();
  EXPECT_TRUE(offscreen.renderer().warmUpStep()) << "nothing left once done";
  offscreen.renderFrame(e, after);
  EXPECT_EQ(before, after);

  Fixture f; // and a 3D frame draws as it does without a warm-up
  offscreen.renderFrame(f.engine, after);
  const Rgb sky = at(after, Width / 2, 3);
  EXPECT_GT(sky.b, sky.r + 40);
}

// A model of three posed parts draws in one call: the red box where channel 0 lifts it
// left, the blue one where channel 1 lifts it right, and the green part of a channel the
// model does not have at the model's own origin, unposed.
TEST_F(RenderSmoke, PosedPartsDrawInOneCallWhereTheirChannelsPutThem) {
  ModelDesc d;
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    for (const auto& [color, channel] :
         {std::pair{Vec3(1, 0, 0), 0}, std::pair{Vec3(0, 0, 1), 1}, std::pair{Vec3(0, 1, 0), 5}}) {
      m.clear();
      m.color = color;
      m.boxCentered({0, 0, 0}, Vec3(0.45f));
      out.addPart(m, channel);
    }
  };
  d.pose = [](const SceneObject&, float, std::span<Mat4> out) {
    out[0] = glm::translate(Mat4(1.0f), Vec3(-1.5f, 1.6f, 0));
    out[1] = glm::translate(Mat4(1.0f), Vec3(1.5f, 1.6f, 0));
  };
  d.channels = 2;
  d.cullCenter = {0, 1, 0};
  d.cullRadius = 3.0f;
  const ModelHandle trio = ModelLibrary::shared().add("test|posed trio", std::move(d));
  auto draws = [&](bool withTrio, std::vector<uint8_t>& px, Fixture& f) {
    f.horse->setActive(false);
    SceneObject& o = f.engine.scenes.active().create("Trio");
    o.setPosition({280, 0, 700});
    auto& r = o.add<ModelRenderer>();
    r.model = trio;
    r.castShadow = false; // its shadow would be a draw of its own
    o.setActive(withTrio);
    f.engine.step(1.0f / 60.0f);
    offscreen.renderFrame(f.engine, px);
    return offscreen.renderer().counters().drawCalls;
  };
  std::vector<uint8_t> px;
  Fixture without, with;
  const int base = draws(false, px, without);
  EXPECT_EQ(draws(true, px, with), base + 1);
  auto seen = [&](const Vec3& p) {
    const Vec3 s = with.camera->worldToScreen(p, Width, Height);
    EXPECT_GT(s.z, 0.0f);
    return at(px, static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Rgb left = seen({280 - 1.5f, 1.6f, 700}), right = seen({280 + 1.5f, 1.6f, 700}),
            low = seen({280, 0.2f, 700});
  EXPECT_GT(left.r, left.b + 60) << "channel 0's part";
  EXPECT_GT(right.b, right.r + 60) << "channel 1's part";
  EXPECT_GT(low.g, low.r + 60) << "the part of a missing channel stays at the origin";
}

// Two scenery objects sharing one model each draw it where they stand, and one that moves
// is drawn (and culled) at its new place.
TEST_F(RenderSmoke, SceneryObjectsSharingAModelDrawWhereEachStands) {
  ModelDesc d;
  d.build = [](ModelMesh& out) {
    MeshBuilder m;
    m.color = {0.1f, 0.9f, 0.1f};
    m.boxCentered({0, 1, 0}, Vec3(0.8f));
    out.addPart(m);
  };
  d.scenery = true;
  const ModelHandle post = ModelLibrary::shared().add("test|scenery post", std::move(d));
  Fixture f;
  f.horse->setActive(false);
  SceneObject* posts[2];
  for (int i = 0; i < 2; ++i) {
    posts[i] = &f.engine.scenes.active().create("Post");
    posts[i]->setPosition({i == 0 ? 277.0f : 283.0f, 0, 698});
    posts[i]->add<ModelRenderer>().model = post;
  }
  f.engine.step(1.0f / 60.0f);
  auto green = [&](const std::vector<uint8_t>& px, const Vec3& p) {
    const Vec3 s = f.camera->worldToScreen(p, Width, Height);
    const Rgb c = at(px, static_cast<int>(s.x), static_cast<int>(s.y));
    return c.g > c.r + 60 && c.g > c.b + 60;
  };
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  EXPECT_TRUE(green(px, {277, 1, 698}));
  EXPECT_TRUE(green(px, {283, 1, 698}));
  posts[1]->setPosition({280, 0, 698});
  f.engine.step(1.0f / 60.0f);
  f.engine.step(1.0f / 60.0f);
  offscreen.renderFrame(f.engine, px);
  EXPECT_TRUE(green(px, {280, 1, 698})) << "drawn where it moved to";
  EXPECT_FALSE(green(px, {283, 1, 698})) << "and no longer where it stood";
}

TEST_F(RenderSmoke, ModelsAreBuiltOnFirstDrawOnly) {
  ModelLibrary::shared().clear();
  Fixture f;
  const ModelHandle figure = figureModel();
  EXPECT_FALSE(ModelLibrary::shared().built(figure)) << "registering builds nothing";
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  EXPECT_TRUE(ModelLibrary::shared().built(figure));
  EXPECT_EQ(offscreen.renderer().counters().models, 1);
}

TEST_F(RenderSmoke, UnknownModelIsReportedOnceAndNothingElseBreaks) {
  Fixture f;
  SceneObject& odd = f.engine.scenes.active().create("Teapot");
  odd.setPosition({280, 0, 690});
  odd.add<ModelRenderer>().model = 9999;
  f.engine.step(1.0f / 60.0f);
  LogCapture log;
  std::vector<uint8_t> px;
  offscreen.renderFrame(f.engine, px);
  offscreen.renderFrame(f.engine, px);
  int warnings = 0;
  for (const std::string& m : log.messages())
    warnings += m.find("Teapot") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(offscreen.renderer().counters().models, 1) << "the figure still draws";
}

TEST_F(RenderSmoke, TextAndSpritesDrawTintedWhereTheDrawListSays) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  Engine e;
  auto scene = std::make_unique<Scene>("blank", 5);
  scene->environment.clearOnly = true;
  scene->environment.skyTop = scene->environment.skyHorizon = {0, 0, 0};
  e.scenes.setActive(std::move(scene));
  std::vector<uint8_t> px;
  offscreen.renderFrame(e, px); // clears to black
  ASSERT_LT(at(px, 5, 5).r, 30);

  UiDrawList list;
  UiDrawCommand text;
  text.kind = UiDrawCommand::Kind::Text;
  text.rect = {0, 0, 320, 180};
  text.text = "MMMM";
  text.fontSize = 60;
  text.color = {1, 1, 0, 1};
  list.commands.push_back(text);
  UiDrawCommand star;
  star.kind = UiDrawCommand::Kind::Sprite;
  star.sprite = "circle";
  star.rect = {400, 100, 100, 100};
  star.color = {0, 1, 1, 1};
  list.commands.push_back(star);
  UiDrawCommand half = star;
  half.sprite = "";
  half.kind = UiDrawCommand::Kind::Rect;
  half.rect = {400, 250, 200, 60};
  half.fill = UiDrawCommand::Fill::Horizontal;
  half.fillAmount = 0.5f;
  half.color = {1, 0, 1, 1};
  list.commands.push_back(half);
  offscreen.renderUi(list, px);

  // Yellow letters in the middle of the centred text box, dark at its corners.
  int yellow = 0;
  for (int y = 60; y < 120; ++y)
    for (int x = 60; x < 260; ++x) {
      const Rgb c = at(px, x, y);
      yellow += c.r > 200 && c.g > 200 && c.b < 60;
    }
  EXPECT_GT(yellow, 500);
  EXPECT_LT(at(px, 5, 5).r, 30);
  const Rgb dot = at(px, 450, 150);
  EXPECT_GT(dot.g, 200);
  EXPECT_GT(dot.b, 200);
  EXPECT_LT(dot.r, 40);
  EXPECT_GT(at(px, 450, 280).r, 200) << "the filled left half";
  EXPECT_LT(at(px, 550, 280).r, 30) << "the empty right half";
}

// A panel with its icon and label that holds still is composed once and then drawn as one
// quad, looking as it did drawn piece by piece; one that moves is drawn piece by piece.
TEST_F(RenderSmoke, StillPanelsDrawAsOneQuadThatLooksTheSame) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  UiDrawList list;
  UiDrawCommand panel;
  panel.rect = {100, 100, 300, 160};
  panel.color = {0.1f, 0.2f, 0.6f, 1.0f};
  panel.cornerRadius = 24.0f;
  list.commands.push_back(panel);
  UiDrawCommand icon;
  icon.kind = UiDrawCommand::Kind::Sprite;
  icon.sprite = "star";
  icon.rect = {120, 120, 80, 80};
  icon.color = {1, 1, 0, 0.8f};
  list.commands.push_back(icon);
  UiDrawCommand text;
  text.kind = UiDrawCommand::Kind::Text;
  text.rect = {200, 120, 190, 120};
  text.text = "GO";
  text.fontSize = 48;
  text.bold = true;
  text.outline = {0, 0, 0, 0.55f};
  list.commands.push_back(text);

  std::vector<uint8_t> first, px;
  offscreen.renderUi(list, first);
  EXPECT_EQ(offscreen.renderer().counters().uiQuads, 3) << "panel, icon and label";
  offscreen.renderUi(list, px);
  offscreen.renderUi(list, px);
  EXPECT_EQ(offscreen.renderer().counters().uiQuads, 1) << "the three as one";
  // Inside the opaque panel, where drawing again over the last frame changes nothing.
  int worst = 0;
  for (int y = 124; y < 236; ++y)
    for (int x = 124; x < 376; ++x) {
      const Rgb a = at(first, x, y), b = at(px, x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 2) << "the composed panel looks as it does drawn piece by piece";

  for (int frame = 0; frame < 3; ++frame) {
    for (UiDrawCommand& c : list.commands)
      c.rect.x += 4.0f;
    offscreen.renderUi(list, px);
    EXPECT_EQ(offscreen.renderer().counters().uiQuads, 3) << "a moving panel, frame " << frame;
  }
}

// Over a 3D view a HUD panel is composed into one quad only once it has held still for a
// while, since a composition makes the next frame wait for the one in flight; a panel of a
// screen without a 3D view is composed once it has held still for two frames.
TEST_F(RenderSmoke, HudPanelsOverTheWorldAreComposedOnceTheySettle) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  Fixture f;
  SceneObject* button = f.engine.scenes.active().find("Button");
  ASSERT_NE(button, nullptr);
  SceneObject& words = button->addChild("Words");
  words.add<RectTransform>().set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  words.add<Text>().text = "GO";
  f.engine.step(1.0f / 60.0f);
  std::vector<uint8_t> px;
  int frames = 0;
  while (frames < 40) {
    offscreen.renderFrame(f.engine, px);
    ++frames;
    if (offscreen.renderer().counters().uiQuads == 1) break;
  }
  EXPECT_GE(frames, 10) << "not composed while it may still change";
  EXPECT_LT(frames, 40) << "composed once it has settled";
}

// A new scene starts the UI's composed labels and panels afresh (the scene before kept its
// own): its screen draws whole and the same, from its first frame on.
TEST_F(RenderSmoke, ANewSceneDrawsItsPanelsAndLabelsAfresh) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  auto menu = [](const char* name, const char* label) {
    auto scene = std::make_unique<Scene>(name, 1);
    scene->environment.clearOnly = true;
    SceneObject& canvas = scene->create("Canvas");
    canvas.add<Canvas>();
    SceneObject& panel = canvas.addChild("Panel");
    panel.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0}, {40, 40}, {400, 200});
    panel.add<Image>().color = {0.1f, 0.2f, 0.6f, 1.0f};
    SceneObject& words = panel.addChild("Words");
    words.add<RectTransform>().set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Text& text = words.add<Text>();
    text.text = label;
    text.fontSize = 60;
    text.color = {1, 1, 0, 1};
    return scene;
  };
  auto yellowIn = [](const std::vector<uint8_t>& px) {
    int n = 0;
    for (int y = 40; y < 240; ++y)
      for (int x = 40; x < 440; ++x) {
        const Rgb c = at(px, x, y);
        n += c.r > 200 && c.g > 200 && c.b < 60;
      }
    return n;
  };
  Engine e;
  e.scenes.setActive(menu("First", "PLAY"));
  e.step(1.0f / 60.0f);
  std::vector<uint8_t> first, px;
  for (int frame = 0; frame < 4; ++frame)
    offscreen.renderFrame(e, first);
  ASSERT_GT(yellowIn(first), 300);
  for (const char* label : {"PLAY", "QUIT"}) {
    e.scenes.setActive(menu("Next", label));
    e.step(1.0f / 60.0f);
    for (int frame = 0; frame < 4; ++frame) {
      offscreen.renderFrame(e, px);
      EXPECT_GT(yellowIn(px), 300) << label << ", frame " << frame;
      EXPECT_NEAR(at(px, 60, 60).b, 153, 8) << label << ", frame " << frame;
    }
  }
  e.scenes.setActive(menu("Again", "PLAY"));
  e.step(1.0f / 60.0f);
  offscreen.renderFrame(e, px);
  EXPECT_EQ(px, first) << "the same screen in a new scene, pixel for pixel";
}

// A label that appears once the label atlas holds texels looks exactly as it does when it
// is among the atlas's first texels. Over a 3D view it moves the atlas to a texture of its
// own, so that no frame waits for the one in flight; over a still backdrop it is written in.
TEST_F(RenderSmoke, ALabelAddedLaterLooksAsOneThereFromTheStart) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  for (bool world : {true, false}) {
    SCOPED_TRACE(world ? "over the world" : "over a still backdrop");
    auto addLabels = [world](Fixture& f, const char* second) {
      f.engine.scenes.active().environment.clearOnly = !world;
      SceneObject* canvas = f.engine.scenes.active().find("Canvas");
      const char* texts[2] = {"PLAY", second};
      Text* late = nullptr;
      for (int i = 0; i < 2; ++i) {
        SceneObject& words = canvas->addChild(i == 0 ? "First" : "Second");
        words.add<RectTransform>().set(
            {0, 0}, {0, 0}, {0, 0}, {40.0f, 160.0f + 100.0f * static_cast<float>(i)}, {400, 100});
        Text& text = words.add<Text>();
        text.text = texts[i];
        text.fontSize = 60;
        text.color = {1, 1, 0, 1};
        late = &text;
      }
      f.engine.step(1.0f / 60.0f);
      return late;
    };
    // The labels' rows (canvas scale 0.5): pixels 80 to 180 down, 20 to 220 across.
    auto labelsOf = [](const std::vector<uint8_t>& px) {
      std::vector<int> out;
      for (int y = 76; y < 184; ++y)
        for (int x = 0; x < 232; ++x) {
          const Rgb c = at(px, x, y);
          out.insert(out.end(), {c.r, c.g, c.b});
        }
      return out;
    };
    std::vector<uint8_t> later, fromStart;
    {
      Fixture f;
      Text* second = addLabels(f, "");
      for (int frame = 0; frame < 2; ++frame)
        offscreen.renderFrame(f.engine, later);
      second->text = "QUIT 42";
      f.engine.step(1.0f / 60.0f);
      offscreen.renderFrame(f.engine, later);
      EXPECT_EQ(offscreen.renderer().counters().uiLabelRenewals, world ? 1 : 0);
    }
    {
      Fixture f;
      addLabels(f, "QUIT 42");
      offscreen.renderFrame(f.engine, fromStart);
      EXPECT_EQ(offscreen.renderer().counters().uiLabelRenewals, 0) << "a fresh atlas's first";
    }
    EXPECT_EQ(labelsOf(later), labelsOf(fromStart)) << "the same labels, pixel for pixel";
  }
}

// Over a 3D view, labels that change frame after frame go to two textures in turn. Each
// label here fills its own rows of the atlas, so a texture taken back that lacked the rows
// written while the other one served would drop a label; once both textures exist, none is
// made anew.
TEST_F(RenderSmoke, LabelsChangingFrameAfterFrameAllShowFromTwoTexturesInTurn) {
  if (!offscreen.renderer().hasFont()) GTEST_SKIP() << "no UI font on this machine";
  constexpr int Count = 4;
  auto addLabels = [](Fixture& f) {
    SceneObject* canvas = f.engine.scenes.active().find("Canvas");
    std::vector<Text*> out;
    for (int i = 0; i < Count; ++i) {
      SceneObject& words = canvas->addChild("Words");
      words.add<RectTransform>().set({0, 0}, {0, 0}, {0, 0},
                                     {20.0f, 40.0f + 80.0f * static_cast<float>(i)}, {1200, 80});
      Text& text = words.add<Text>();
      text.fontSize = 60;
      text.wrap = false;
      text.align = Text::Align::Left;
      text.color = {1, 1, 0, 1};
      out.push_back(&text);
    }
    return out;
  };
  // Wider than half the atlas: no two share a row.
  auto wordsOf = [](int i) { return std::string(22, static_cast<char>('M' + i)); };
  std::vector<uint8_t> later, fromStart;
  {
    Fixture f;
    std::vector<Text*> texts = addLabels(f);
    for (int i = 0; i < Count; ++i) {
      texts[static_cast<size_t>(i)]->text = wordsOf(i);
      f.engine.step(1.0f / 60.0f);
      offscreen.renderFrame(f.engine, later);
      EXPECT_EQ(offscreen.renderer().counters().uiLabelRenewals, i == 1 ? 1 : 0) << "label " << i;
    }
  }
  {
    Fixture f;
    std::vector<Text*> texts = addLabels(f);
    for (int i = 0; i < Count; ++i)
      texts[static_cast<size_t>(i)]->text = wordsOf(i);
    f.engine.step(1.0f / 60.0f);
    offscreen.renderFrame(f.engine, fromStart);
  }
  EXPECT_EQ(later, fromStart) << "every label, pixel for pixel";
}

// A component that draws a solid white sphere on the debug overlay.
class Marker : public ComponentOf<Marker> {
public:
  void onDrawGizmos(DebugDraw& out) const override {
    out.solidSphere({280, 1.35f, 700}, 1.0f, {1, 1, 1, 1});
  }
};

// The overlay's program is built on its first frame when it was off at start, and then
// draws; switched off again, nothing of it shows.
TEST_F(RenderSmoke, DebugOverlaySwitchedOnLaterDraws) {
  Fixture f;
  f.horse->add<Marker>();
  std::vector<uint8_t> plain, marked;
  offscreen.renderFrame(f.engine, plain);
  DebugDraw::setOverlay(true);
  offscreen.renderFrame(f.engine, marked);
  DebugDraw::setOverlay(false);
  int whiter = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const Rgb a = at(plain, x, y), b = at(marked, x, y);
      whiter += b.r > 200 && b.g > 200 && b.b > 200 && a.g - a.r > 60;
    }
  EXPECT_GT(whiter, 100) << "the white sphere over the green figure";
  std::vector<uint8_t> again;
  offscreen.renderFrame(f.engine, again);
  EXPECT_EQ(again, plain);
}

TEST(RenderPng, WritesAFileAndRefusesABadPath) {
  std::vector<uint8_t> px(4 * 4 * 4, 128);
  const auto path = std::filesystem::temp_directory_path() / "gallop-render-test.png";
  std::string error;
  ASSERT_TRUE(writePng(path.string(), 4, 4, px, error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
  EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 4, 4, px, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(writePng(path.string(), 4, 4, std::vector<uint8_t>(3), error)) << "too few bytes";
}

} // namespace
} // namespace gallop
