#include "engine/ui/input_field.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/utf8.h"

#include <limits>

namespace gallop {

namespace {
// The field with the keyboard. A handle, so a destroyed field reads as none at once.
Handle<InputField>& focusHandle() {
  static Handle<InputField> h;
  return h;
}
} // namespace

InputField* InputField::focusedField() { return focusHandle().get(); }

void InputField::focus() {
  if (!isActiveAndEnabled()) return;
  if (InputField* other = focusedField(); other && other != this) other->endEdit();
  focused_ = true;
  focusHandle().reset(this);
  caret_ = text.size();
  Input::active().textInputWanted = true;
}

void InputField::endEdit() {
  if (!focused_) return;
  focused_ = false;
  if (focusHandle().get() == this) {
    focusHandle().reset();
    Input::active().textInputWanted = false;
  }
  changed();
  const size_t n = onEndEdit.size();
  for (size_t i = 0; i < n && i < onEndEdit.size(); ++i)
    if (onEndEdit[i]) onEndEdit[i](text);
}

void InputField::clampCaret() {
  if (caret_ > text.size()) caret_ = text.size();
  // Onto a boundary: step forward from the start until reaching or passing the caret.
  size_t b = 0;
  while (b < caret_) {
    size_t n = utf8::next(text, b);
    if (n > caret_) break;
    b = n;
  }
  caret_ = b;
}

int InputField::caret() const {
  return static_cast<int>(caret_ > text.size() ? text.size() : caret_);
}

void InputField::setCaret(int byteOffset) {
  caret_ = byteOffset < 0 ? 0 : static_cast<size_t>(byteOffset);
  clampCaret();
}

int InputField::length() const { return static_cast<int>(utf8::count(text)); }

int InputField::insert(std::string_view utf8In) {
  clampCaret();
  size_t room = std::numeric_limits<size_t>::max();
  if (characterLimit > 0) {
    size_t have = utf8::count(text);
    size_t limit = static_cast<size_t>(characterLimit);
    room = have >= limit ? 0 : limit - have;
  }
  if (room == 0 || utf8In.empty()) return 0;
  std::string accepted;
  size_t n = utf8::appendFiltered(accepted, utf8In, room);
  if (n == 0) return 0;
  text.insert(caret_, accepted);
  caret_ += accepted.size();
  changed();
  return static_cast<int>(n);
}

bool InputField::backspace() {
  clampCaret();
  if (caret_ == 0) return false;
  size_t from = utf8::previous(text, caret_);
  text.erase(from, caret_ - from);
  caret_ = from;
  changed();
  return true;
}

bool InputField::deleteForward() {
  clampCaret();
  if (caret_ >= text.size()) return false;
  size_t to = utf8::next(text, caret_);
  text.erase(caret_, to - caret_);
  changed();
  return true;
}

void InputField::moveLeft() {
  clampCaret();
  caret_ = utf8::previous(text, caret_);
}

void InputField::moveRight() {
  clampCaret();
  caret_ = utf8::next(text, caret_);
}

void InputField::changed() {
  if (Text* label = textComponent.get(); label && label->text != text) label->text = text;
  if (!focused_) return; // only edits, not the end of editing, count as value changes
  const size_t n = onValueChanged.size();
  for (size_t i = 0; i < n && i < onValueChanged.size(); ++i)
    if (onValueChanged[i]) onValueChanged[i](text);
}

void InputField::update() {
  // Text set from code shows in the mirrored label too.
  if (Text* label = textComponent.get(); label && label->text != text) label->text = text;
  if (!focused_) return;
  Input& in = Input::active();
  in.textInputWanted = true;
  if (!interactable) {
    endEdit();
    return;
  }
  if (!in.text.empty()) insert(in.text);
  if (in.wasPressed(Key::Backspace)) backspace();
  if (in.wasPressed(Key::Delete)) deleteForward();
  if (in.wasPressed(Key::Left)) moveLeft();
  if (in.wasPressed(Key::Right)) moveRight();
  if (in.wasPressed(Key::Home)) moveHome();
  if (in.wasPressed(Key::End)) moveEnd();
  if (in.wasPressed(Key::Enter) || in.wasPressed(Key::Escape)) endEdit();
}

void InputField::dropFocus() {
  if (!focused_) return;
  focused_ = false;
  if (focusHandle().get() == this) focusHandle().reset();
  if (!focusHandle() && World::exists()) Input::active().textInputWanted = false;
}

// Hidden while editing: the editing ends as with Enter. Destroyed (its scene unloading):
// the focus goes without callbacks, since what they would call may be going too.
void InputField::onDisable() {
  if (alive())
    endEdit();
  else
    dropFocus();
}

void InputField::onDestroy() { dropFocus(); }

} // namespace gallop
