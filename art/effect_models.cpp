#include "art/effect_models.h"

#include "engine/core/log.h"

#include <string>

namespace gallop::art {

namespace {

// A ball of dry twigs: a few jittered shells of straw colour.
void buildTumbleweed(MeshBuilder& m, int subdiv, bool far) {
  m.color = rgb(214, 178, 112);
  m.sphere({0, 0.75f, 0}, {0.75f, 0.72f, 0.75f}, subdiv, 0.38f, 5);
  if (far) return; // a few pixels across: the darker inner shell no longer shows
  m.color = rgb(168, 128, 72);
  m.sphere({0.1f, 0.8f, -0.05f}, {0.6f, 0.55f, 0.6f}, subdiv, 0.45f, 9);
}

// A flat-bottomed puff of a few white blobs.
void buildCloud(MeshBuilder& m, int subdiv) {
  m.color = rgb(250, 252, 255);
  m.glow = 120;
  m.sphere({0, 0, 0}, {4.0f, 1.6f, 2.6f}, subdiv, 0.1f, 3);
  m.sphere({3.2f, -0.3f, 0.4f}, {2.6f, 1.2f, 2.0f}, subdiv, 0.1f, 4);
  m.sphere({-3.0f, -0.2f, -0.3f}, {2.8f, 1.3f, 2.1f}, subdiv, 0.1f, 6);
  m.glow = 0;
}

// A low wind-blown heap of powder snow.
void buildSnowdrift(MeshBuilder& m, int subdiv, bool far) {
  m.color = rgb(244, 248, 255);
  m.glow = 60;
  m.sphere({0, 0.2f, 0}, {1.6f, 0.55f, 1.1f}, subdiv, 0.15f, 11);
  if (!far) m.sphere({0.9f, 0.15f, 0.3f}, {0.9f, 0.4f, 0.7f}, subdiv, 0.15f, 12);
  m.glow = 0;
}

} // namespace

bool buildEffectModel(std::string_view name, MeshBuilder& out, EffectDetail detail) {
  out.clear();
  const int subdiv = detail == EffectDetail::Near ? 1 : 0;
  const bool far = detail == EffectDetail::Far;
  if (name == "tumbleweed")
    buildTumbleweed(out, subdiv, far);
  else if (name == "cloud")
    buildCloud(out, subdiv);
  else if (name == "snowdrift")
    buildSnowdrift(out, subdiv, far);
  else
    return false;
  return true;
}

ModelHandle effectModel(std::string_view name) {
  MeshBuilder probe;
  if (!buildEffectModel(name, probe)) {
    Log::warning("models: no effect model named '" + std::string(name) + "'");
    return 0;
  }
  ModelDesc d;
  d.build = [known = std::string(name)](ModelMesh& out) {
    out.addLevels(EffectDetailFrom, [&known](int level, MeshBuilder& m) {
      buildEffectModel(known, m, static_cast<EffectDetail>(level));
    });
  };
  return ModelLibrary::shared().add("effect|" + std::string(name), std::move(d));
}

} // namespace gallop::art
