#pragma once
// UiDrawList: the flat list of 2D draw commands that the UI produces each frame, in
// painter's order (back to front). The renderer draws it; the UI never calls OpenGL.

#include "engine/core/math.h"

#include <string>
#include <vector>

namespace gallop {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0; // pixels, from the window's top-left corner
  bool operator==(const UiRect&) const = default;
};

struct UiDrawCommand {
  enum class Kind { Rect, Text, Sprite };
  enum class Fill { None, Horizontal, Radial };
  Kind kind = Kind::Rect;
  UiRect rect;
  Vec4 color{1.0f};          // RGBA 0..1 (for text: the glyph colour)
  float cornerRadius = 0.0f; // pixels
  Fill fill = Fill::None;    // partial fill of a rect or sprite
  float fillAmount = 1.0f;   // 0..1
  std::string sprite;        // named procedural sprite ("arrow_left", "pause", "plus", ...)
  std::string text;          // UTF-8, for Kind::Text
  float fontSize = 16.0f;    // pixels
  int align =
      4; // 0..8: TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight
  bool wrap = true;
  bool bold = false;
  Vec4 outline{0.0f}; // text outline colour; alpha 0 for none
  bool caret = false; // draw a text caret after `caretByte` bytes of `text`
  int caretByte = 0;
  // Two commands that compare equal draw the same pixels.
  bool operator==(const UiDrawCommand&) const = default;
};

struct UiDrawList {
  std::vector<UiDrawCommand> commands;
  void clear() { commands.clear(); }

  // Rebuilding in place, so the commands' strings keep their memory from frame to frame:
  // begin(), then add() per command (a reset command), then end() drops the unused tail.
  void begin() { used_ = 0; }
  UiDrawCommand& add() {
    if (used_ == commands.size()) {
      if (spare_.empty()) {
        commands.emplace_back();
      } else {
        commands.push_back(std::move(spare_.back()));
        spare_.pop_back();
      }
    }
    UiDrawCommand& c = commands[used_++];
    std::string text = std::move(c.text);
    std::string sprite = std::move(c.sprite);
    c = UiDrawCommand{};
    c.text = std::move(text);
    c.text.clear();
    c.sprite = std::move(sprite);
    c.sprite.clear();
    return c;
  }
  void end() {
    while (commands.size() > used_) {
      spare_.push_back(std::move(commands.back()));
      commands.pop_back();
    }
  }

private:
  size_t used_ = 0;
  std::vector<UiDrawCommand> spare_; // commands kept for their string memory
};

} // namespace gallop
