#pragma once
// InputField: a one-line text entry. A click focuses it; a press anywhere else (or Enter,
// or Escape) ends the editing and calls onEndEdit with the text. While it has focus the
// engine's input.textInputWanted is set, so the host opens the on-screen keyboard and
// sends typed text.
//
// Typed text arrives as UTF-8 in input.text. Code points are kept whole: invalid bytes
// and control characters are dropped (the good characters around them are kept), the
// character limit counts code points, and Backspace/Delete remove one whole code point.
// The caret is a byte offset that always sits on a code point boundary.
//
// `text` is a plain field so game code can read and set it; text set from code is kept
// as it is (nothing is lost), and editing steps over any invalid byte in it as one unit.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gallop {

class InputField : public ComponentOf<InputField>, public Selectable {
public:
  // --- settings -------------------------------------------------------------------------
  std::string text;                                // UTF-8 contents
  std::string placeholder;                         // shown, greyed, while the text is empty
  int characterLimit = 0;                          // most code points accepted; 0 = no limit
  float fontSize = 28.0f;                          // reference units
  Text::Align align = Text::Align::Left;           // placement of the text in the field
  Vec4 textColor{0.1f, 0.1f, 0.12f, 1.0f};         // RGBA 0..1
  Vec4 placeholderColor{0.45f, 0.45f, 0.5f, 1.0f}; // RGBA 0..1
  Vec4 backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};    // RGBA 0..1; alpha 0 draws no background
  Vec4 caretColor{0.1f, 0.1f, 0.12f, 1.0f};        // RGBA 0..1
  float cornerRadius = 8.0f;                       // reference units
  float padding = 12.0f;                           // reference units between edge and text
  // A label kept equal to `text`, for code that reads a label. It draws like any label;
  // the field draws its own text, so hang the label on an inactive object.
  Handle<Text> textComponent;
  std::vector<std::function<void(const std::string&)>> onValueChanged; // after each edit
  std::vector<std::function<void(const std::string&)>> onEndEdit;      // when editing ends

  // --- focus ----------------------------------------------------------------------------
  bool focused() const { return focused_; }
  // Gives this field the keyboard (ending the editing of any other field); caret at the end.
  void focus();
  // Ends the editing: drops the focus and calls onEndEdit. Nothing when not focused.
  void endEdit();
  // The field that has the keyboard, or nullptr.
  static InputField* focusedField();

  // --- editing (what typing does; public for tests and on-screen keypads) ----------------
  // Byte offset of the caret, on a code point boundary, 0..text.size().
  int caret() const;
  // Moves the caret to a byte offset (clamped, and moved back onto a boundary).
  void setCaret(int byteOffset);
  // Inserts UTF-8 at the caret, dropping invalid bytes and control characters and
  // stopping at the character limit. Returns the number of code points inserted.
  int insert(std::string_view utf8);
  // Removes the code point before (after) the caret. Returns false when there is none.
  bool backspace();
  bool deleteForward();
  // Caret movement by one code point, or to either end.
  void moveLeft();
  void moveRight();
  void moveHome() { caret_ = 0; }
  void moveEnd() { caret_ = text.size(); }
  // Number of code points in `text` (an invalid byte counts as one).
  int length() const;

  void onPointerClick() override { focus(); }
  void update() override;
  void onDisable() override;
  void onDestroy() override;

private:
  void changed();
  void clampCaret();
  void dropFocus();
  size_t caret_ = 0;
  bool focused_ = false;
};

} // namespace gallop
