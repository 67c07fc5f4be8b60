// Groups: a panel and the commands inside it, composed once into the group atlas while they
// hold still and then drawn as one quad.

#include "engine/render/ui_renderer.h"

#include "engine/core/log.h"
#include "engine/render/ui_renderer_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gallop::render {

using ui_internal::GroupHoldFrames;
using ui_internal::GroupRefillFrames;
using ui_internal::HudGroupHoldFrames;

namespace {

bool inside(const UiRect& a, const UiRect& outer) {
  return a.x >= outer.x && a.y >= outer.y && a.x + a.w <= outer.x + outer.w &&
         a.y + a.h <= outer.y + outer.h;
}

uint64_t mixBits(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i)
    h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t hashCommand(uint64_t h, const UiDrawCommand& c) {
  const float numbers[] = {c.rect.x,   c.rect.y,    c.rect.w,    c.rect.h,       c.color.r,
                           c.color.g,  c.color.b,   c.color.a,   c.cornerRadius, c.fillAmount,
                           c.fontSize, c.outline.r, c.outline.g, c.outline.b,    c.outline.a};
  h = mixBits(h, numbers, sizeof numbers);
  const int flags[] = {static_cast<int>(c.kind),
                       static_cast<int>(c.fill),
                       c.align,
                       c.wrap,
                       c.bold,
                       c.caret,
                       c.caretByte};
  h = mixBits(h, flags, sizeof flags);
  h = mixBits(h, c.sprite.data(), c.sprite.size());
  return mixBits(h, c.text.data(), c.text.size());
}

} // namespace

// A group is a panel (a plain, visible rectangle) and the commands after it that lie inside
// it: a button with its icon and label, the rank board with its rows. A group that stays the
// same for a few frames in a row (more over a 3D view) is composed once into the group atlas
// and then drawn as one quad: over the frame, the composed image blends exactly as its
// commands would one by one.
void UiRenderer::findGroups(const UiDrawList& list, size_t first, int width, int height) {
  groups_.clear();
  std::swap(seenBefore_, seenNow_);
  seenNow_.clear();
  if (groupsFull_) {
    // Too full for a group last frame: start afresh, larger when the screen's groups alone
    // filled it or the group was too tall for the atlas at all.
    groupCache_.clear();
    const bool soon = frame_ - lastGroupReset_ <= GroupRefillFrames;
    lastGroupReset_ = frame_;
    groupAtlas_.clear(soon || groupTooTall_);
    groupsFull_ = groupTooTall_ = false;
  }
  if (groupsBroken_) return;
  const auto& commands = list.commands;
  const long hold = overWorld_ ? HudGroupHoldFrames : GroupHoldFrames;
  const float largest = 0.25f * static_cast<float>(width) * static_cast<float>(height);
  for (size_t i = first; i < commands.size();) {
    const UiDrawCommand& panel = commands[i];
    // A group never straddles the point where the kept frame is copied.
    const size_t limit = keep_ && i < keepAt_ ? keepAt_ : commands.size();
    size_t end = i + 1;
    if (panel.kind == UiDrawCommand::Kind::Rect && panel.fill == UiDrawCommand::Fill::None &&
        panel.color.a > 0.0f && panel.rect.w > 0.0f && panel.rect.h > 0.0f &&
        panel.rect.w * panel.rect.h <= largest)
      while (end < limit && !commands[end].caret && inside(commands[end].rect, panel.rect))
        ++end;
    if (end == i + 1) {
      ++i;
      continue;
    }
    uint64_t hash = 1469598103934665603ull;
    for (size_t k = i; k < end; ++k)
      hash = hashCommand(hash, commands[k]);
    // Since when the group has looked as it does now, frame after frame.
    long since = frame_;
    if (auto seen = std::find_if(seenBefore_.begin(), seenBefore_.end(),
                                 [hash](const Seen& s) { return s.hash == hash; });
        seen != seenBefore_.end())
      since = seen->since;
    seenNow_.push_back({hash, since});
    const GroupImage* image = nullptr;
    if (auto it = groupCache_.find(hash);
        it != groupCache_.end() && it->second.commands.size() == end - i &&
        std::equal(commands.begin() + static_cast<long>(i),
                   commands.begin() + static_cast<long>(end), it->second.commands.begin())) {
      image = &it->second;
    } else if (composeAtOnce_ || frame_ - since + 1 >= hold) {
      image = composeGroup(list, i, end, hash, width, height);
    }
    groups_.push_back({i, end, image});
    i = end;
  }
}

const UiRenderer::GroupImage* UiRenderer::composeGroup(const UiDrawList& list, size_t begin,
                                                       size_t end, uint64_t hash, int width,
                                                       int height) {
  vertices_.clear();
  runs_.clear();
  labelsFull_ = false;
  for (size_t k = begin; k < end; ++k)
    emit(list.commands[k]);
  const GroupImage* made = nullptr;
  if (!labelsFull_ && !vertices_.empty()) {
    float x0 = vertices_[0].x, y0 = vertices_[0].y, x1 = x0, y1 = y0;
    for (const Vertex& v : vertices_) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
    // The image starts and ends on even pixels, here and in the atlas, so that the 2 × 2
    // blocks in which the shaders measure their derivatives are the same pixels in both.
    auto even = [](int v) { return v & ~1; };
    GroupImage g;
    g.ox = even(static_cast<int>(std::floor(x0)));
    g.oy = even(static_cast<int>(std::floor(y0)));
    g.w = even(static_cast<int>(std::ceil(x1)) - g.ox + 1);
    g.h = even(static_cast<int>(std::ceil(y1)) - g.oy + 1);
    // One more texel right and below keeps the next area on even texels too.
    if (g.w + 2 > LabelAtlas::Width || g.h + 2 > LabelAtlas::MaxHeight) {
      // Larger than any atlas: drawn piece by piece. Counting it as a full atlas would start
      // the atlas afresh, and grow it, every frame.
      vertices_.clear();
      runs_.clear();
      return nullptr;
    }
    if (g.h + 2 > groupAtlas_.height()) groupTooTall_ = true;
    if (g.w > 0 && g.h > 0 && groupAtlas_.allocate(g.w + 1, g.h + 1, g.x, g.y)) {
      for (Vertex& v : vertices_) {
        v.x -= static_cast<float>(g.ox);
        v.y -= static_cast<float>(g.oy);
      }
      if (!renderGroup(g, width, height)) {
        vertices_.clear();
        runs_.clear();
        return nullptr;
      }
      g.commands.assign(list.commands.begin() + static_cast<long>(begin),
                        list.commands.begin() + static_cast<long>(end));
      made = &groupCache_.insert_or_assign(hash, std::move(g)).first->second;
    } else {
      groupsFull_ = true;
    }
  }
  vertices_.clear();
  runs_.clear();
  labelsFull_ = false;
  return made;
}

bool UiRenderer::renderGroup(const GroupImage& g, int width, int height) {
  if (!groupFbo_) glGenFramebuffers(1, &groupFbo_);
  if (!groupTexture_) glGenTextures(1, &groupTexture_);
  GLint drawn = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, groupFbo_);
  if (groupTextureHeight_ != groupAtlas_.height()) {
    groupTextureHeight_ = groupAtlas_.height();
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, groupTexture_);
    ui_internal::makeAtlasTexture(LabelAtlas::Width, groupTextureHeight_);
    glActiveTexture(GL_TEXTURE0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, groupTexture_,
                           0);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::warning("ui: the group atlas cannot be drawn into; panels are drawn piece by piece");
      groupsBroken_ = true;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
      return false;
    }
  }
  // The group's area starts clear; its quads then blend over it as they would over the frame.
  glViewport(g.x, g.y, g.w, g.h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(g.x, g.y, g.w, g.h);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  bool keeping = false;
  intoGroup_ = true;
  drawQuads(g.w, g.h, keeping);
  intoGroup_ = false;
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glViewport(0, 0, width, height);
  return true;
}

void UiRenderer::groupQuad(const GroupImage& g) {
  const float du = 1.0f / static_cast<float>(LabelAtlas::Width);
  const float dv = 1.0f / static_cast<float>(groupAtlas_.height());
  const float x0 = static_cast<float>(g.ox), y0 = static_cast<float>(g.oy);
  const float w = static_cast<float>(g.w), h = static_cast<float>(g.h);
  // The image stands upright in the texture: its top row is the highest.
  quad(x0, y0, x0 + w, y0 + h, static_cast<float>(g.x) * du, static_cast<float>(g.y + g.h) * dv,
       static_cast<float>(g.x + g.w) * du, static_cast<float>(g.y) * dv, x0 + w * 0.5f,
       y0 + h * 0.5f, w * 0.5f, h * 0.5f, Vec4(1.0f), 0.0f, 4.0f, 0.0f, 1.0f);
}

} // namespace gallop::render
