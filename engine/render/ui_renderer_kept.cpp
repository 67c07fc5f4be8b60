// The kept copy of a still frame: when the scene is a fixed picture and the list's leading
// commands stay the same, the framebuffer after them is copied once and drawn in their place.

#include "engine/render/ui_renderer.h"

#include "engine/core/log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

namespace gallop::render {

namespace {

// Frames in a row that more of the list must stay the same before the kept frame takes it
// in too: a second, so that a blinking caret or a pulsing button is left out of it.
constexpr int GrowFrames = 60;
// Frames since the kept frame last broke after which a still list is kept whole at once.
constexpr long QuietFrames = 120;
// How many leading commands of `a` equal those of `b`.
size_t samePrefix(const std::vector<UiDrawCommand>& a, const std::vector<UiDrawCommand>& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

} // namespace

bool UiRenderer::reuseFrame(const UiDrawList& list, int width, int height, uint64_t scenePicture) {
  reused_ = false;
  keep_ = false;
  if (scenePicture == 0 || keepingFailed_ || !programs_[0].shader) {
    // A moving scene: nothing to keep, and no memory held for it.
    if (kept_.texture) dropKeptFrame();
    previousPicture_ = 0;
    return false;
  }
  const std::vector<UiDrawCommand>& now = list.commands;
  const bool sameScreen =
      previousPicture_ == scenePicture && previousWidth_ == width && previousHeight_ == height;
  // The leading commands that are the same as on the last frame.
  const size_t stable = sameScreen ? samePrefix(now, previous_) : 0;
  const size_t keptCount = kept_.commands.size();
  if (kept_.valid && kept_.picture == scenePicture && kept_.width == width &&
      kept_.height == height && samePrefix(now, kept_.commands) == keptCount) {
    reused_ = true;
    if (stable > keptCount) {
      growMin_ = growFrames_ == 0 ? stable : std::min(growMin_, stable);
      ++growFrames_;
      // A whole list that holds still is taken in at once, unless the kept frame broke
      // lately (something on screen changes now and then, such as a blinking caret).
      const bool settled =
          stable == now.size() && growFrames_ >= 2 && frame_ - lastBroken_ > QuietFrames;
      if (growFrames_ >= GrowFrames || settled) {
        keep_ = true;
        keepAt_ = growMin_;
        // The next growth is measured from the frames after this one: the least counted so
        // far is what is now kept, and holding on to it would keep it again every frame.
        growFrames_ = 0;
      }
    } else {
      growFrames_ = 0;
    }
  } else {
    // What was kept changed (or there is none yet): this frame is drawn whole, and the part
    // that stayed as it was on the last frame is kept for the next.
    if (kept_.valid) lastBroken_ = frame_;
    kept_.valid = false;
    growFrames_ = 0;
    if (sameScreen) {
      keep_ = true;
      keepAt_ = stable;
    }
  }
  previous_ = now;
  previousPicture_ = scenePicture;
  previousWidth_ = width;
  previousHeight_ = height;
  return reused_;
}

// The kept frame goes to and from the framebuffer by blits, texel for texel.
void UiRenderer::keepFrame(int width, int height) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  if (!kept_.texture || kept_.width != width || kept_.height != height) {
    if (!kept_.texture) glGenTextures(1, &kept_.texture);
    if (!kept_.framebuffer) glGenFramebuffers(1, &kept_.framebuffer);
    glBindTexture(GL_TEXTURE_2D, kept_.texture);
    // On desktop GL, BGRA data makes the driver pick the window's own pixel layout.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, gles_ ? GL_RGBA : GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_.framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_.texture,
                           0);
    kept_.width = width;
    kept_.height = height;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept_.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    Log::warning("ui: the frame cannot be kept; still screens are drawn whole every frame (GL "
                 "error " +
                 std::to_string(e) + ")");
    keepingFailed_ = true;
    dropKeptFrame();
    return;
  }
  kept_.valid = true;
  kept_.picture = previousPicture_;
}

void UiRenderer::drawKeptFrame(int width, int height) {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  ++draws_;
}

void UiRenderer::dropKeptFrame() {
  if (kept_.framebuffer) glDeleteFramebuffers(1, &kept_.framebuffer);
  if (kept_.texture) glDeleteTextures(1, &kept_.texture);
  kept_.framebuffer = kept_.texture = 0;
  kept_.width = kept_.height = 0;
  kept_.valid = false;
  kept_.commands.clear();
  kept_.commands.shrink_to_fit();
  std::vector<UiDrawCommand>().swap(previous_);
}

} // namespace gallop::render
