/*
 * Exercises the text field on two levels. The editing tests call a bare InputField directly, with
 * no engine, and check that text, caret and limit stay on character boundaries. The focus tests
 * place one on a canvas, feed pointers, keys and typed text through the engine's input, and run a
 * frame before looking at focus, listeners and the draw list.
 */
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallop {
namespace {

using test::UiFixture;

// A `limit` of 0 means no limit, and `inserted` counts characters: "日本" is 2, though it takes 6
// bytes.
struct InsertCase {
  const char* what;
  std::string typed;
  int limit;
  std::string expect;
  int inserted;
};

TEST(InputFieldEditing, TypedTextKeepsWholeCharactersAndDropsTheBadBytes) {
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\x7f"
  // followed directly by "d" would read as one escape.
  const InsertCase cases[] = {
      {"accented", "é", 0, "é", 1},
      {"CJK", "日本", 0, "日本", 2},
      {"emoji", "😀!", 0, "😀!", 2},
      {"control characters",
       "a\tb\nc\x01\x7f"
       "d\xc2\x85",
       0, "abcd", 4},
      {"line separator", "a\u2028b", 0, "ab", 2},
      {"stray byte between good ones",
       "a\xff"
       "b",
       0, "ab", 2},
      {"cut-off sequence", "x\xe6\x97", 0, "x", 1},
      {"overlong slash", "\xc0\xaf/", 0, "/", 1},
      {"surrogate half", "\xed\xa0\x80z", 0, "z", 1},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80q", 0, "q", 1},
      {"limit counts characters, not bytes", "日本語です", 3, "日本語", 3},
      {"limit with emoji", "😀😀😀", 2, "😀😀", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputField f;
    f.characterLimit = c.limit;
    EXPECT_EQ(f.insert(c.typed), c.inserted);
    EXPECT_EQ(f.text, c.expect);
    // The caret is a byte offset, so after "日本" it stands at 6 while insert() returned 2.
    EXPECT_EQ(f.caret(), static_cast<int>(c.expect.size()));
  }
}

TEST(InputFieldEditing, CaretAndDeletionStepWholeCodePoints) {
  InputField f;
  // The characters start at bytes 0, 1, 3 and 6, so the caret goes from 10 to 6 to 3, and
  // backspace there takes bytes 1 and 2.
  f.insert("aé日😀"); // 1 + 2 + 3 + 4 bytes
  EXPECT_EQ(f.length(), 4);
  f.moveLeft();
  EXPECT_EQ(f.caret(), 6);
  f.moveLeft();
  EXPECT_EQ(f.caret(), 3);
  EXPECT_TRUE(f.backspace()); // removes "é" whole
  EXPECT_EQ(f.text, "a日😀");
  EXPECT_EQ(f.caret(), 1);
  EXPECT_TRUE(f.deleteForward()); // removes "日" whole
  EXPECT_EQ(f.text, "a😀");
  f.insert("ß");
  EXPECT_EQ(f.text, "aß😀");
  f.moveHome();
  EXPECT_FALSE(f.backspace());
  f.moveEnd();
  EXPECT_FALSE(f.deleteForward());
  EXPECT_TRUE(f.backspace());
  EXPECT_EQ(f.text, "aß");
  // A caret set inside a character moves back onto its start.
  f.setCaret(2);
  EXPECT_EQ(f.caret(), 1);
  f.setCaret(99);
  EXPECT_EQ(f.caret(), 3);
  // The limit holds for text typed in the middle too.
  f.characterLimit = 3;
  // Two characters are present and three allowed, so only the "x" of "xyz" goes in.
  f.setCaret(1);
  EXPECT_EQ(f.insert("xyz"), 1);
  EXPECT_EQ(f.text, "axß");
}

TEST(InputFieldEditing, TextSetFromCodeWithBadBytesIsKeptAndEditedSafely) {
  InputField f;
  f.text = "ok\xff\xe6\x97"; // as it might come from a damaged store
  // Assigning `text` bypasses insert() and its filtering, so the caret is placed explicitly, at
  // byte 5.
  f.moveEnd();
  EXPECT_EQ(f.length(), 5);   // each bad byte counts as one
  EXPECT_TRUE(f.backspace()); // one bad byte at a time, never a good character
  EXPECT_EQ(f.text, "ok\xff\xe6");
  f.moveLeft();
  f.moveLeft();
  EXPECT_EQ(f.caret(), 2);
  EXPECT_EQ(utf8::next(f.text, 2), 3u);
}

TEST(InputFieldFocus, ClickTypeAndEnterThroughTheEngine) {
  UiFixture f;
  auto& o = UiFixture::at(*f.canvas, "Name", {640, 200}, {400, 60});
  InputField& field = o.add<InputField>();
  field.characterLimit = 12;
  field.placeholder = "Your name";
  auto& mirror = f.canvas->addChild("PlayerName");
  mirror.setActive(false);
  field.textComponent.reset(&mirror.add<Text>());
  std::vector<std::string> ended;
  field.onEndEdit.push_back([&](const std::string& t) { ended.push_back(t); });

  f.frame();
  EXPECT_FALSE(f.e.input.textInputWanted);
  f.tap({640, 200});
  ASSERT_TRUE(field.focused());
  EXPECT_TRUE(f.e.input.textInputWanted);

  f.e.input.text = "Zoë";
  f.frame();
  // Typed text is applied before the arrow key of the same frame: "Zoë!" puts the caret at byte 5,
  // Left moves it to 4, and Backspace then removes "ë". The other order would insert "!" before
  // "ë" and leave "Zoë".
  f.e.input.text = "\x7f!";
  f.e.input.keyDown(Key::Left);
  f.frame();
  f.e.input.keyUp(Key::Left);
  f.e.input.keyDown(Key::Backspace); // the "ë" before the caret
  f.frame();
  f.e.input.keyUp(Key::Backspace);
  EXPECT_EQ(field.text, "Zo!");
  EXPECT_EQ(mirror.get<Text>()->text, "Zo!");

  // The caret blinks in the draw list while focused.
  UiDrawList list;
  bool sawCaret = false;
  // 80 frames are about 1.3 seconds, which leaves room for the blink's dark phase; the loop stops
  // at the first caret drawn.
  for (int i = 0; i < 80 && !sawCaret; ++i) {
    f.frame();
    buildUiDrawList(f.e, list);
    for (const auto& c : list.commands)
      if (c.caret) sawCaret = c.text == "Zo!" && c.caretByte == 2;
  }
  EXPECT_TRUE(sawCaret);

  f.e.input.keyDown(Key::Enter);
  f.frame();
  f.e.input.keyUp(Key::Enter);
  EXPECT_FALSE(field.focused());
  EXPECT_FALSE(f.e.input.textInputWanted);
  EXPECT_EQ((std::vector<std::string>{"Zo!"}), ended);
  f.e.input.text = "more";
  f.frame();
  EXPECT_EQ(field.text, "Zo!"); // unfocused: typing goes nowhere

  // A press elsewhere ends the editing as well.
  f.tap({640, 200});
  ASSERT_TRUE(field.focused());
  f.tap({100, 600});
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(ended.size(), 2u);
  // Hidden while focused: the editing ends, the keyboard goes.
  f.tap({640, 200});
  // No frame runs between hiding and the checks, so focus and the keyboard request must be dropped
  // at once.
  o.setActive(false);
  EXPECT_FALSE(field.focused());
  EXPECT_FALSE(f.e.input.textInputWanted);
}

TEST(InputFieldFocus, PlaceholderShowsWhileEmpty) {
  UiFixture f;
  auto& o = UiFixture::at(*f.canvas, "Name", {640, 200}, {400, 60});
  InputField& field = o.add<InputField>();
  field.placeholder = "Your name";
  f.frame();
  UiDrawList list;
  buildUiDrawList(f.e, list);
  ASSERT_EQ(list.commands.size(), 2u); // background, placeholder
  EXPECT_EQ(list.commands[1].text, "Your name");
  EXPECT_EQ(list.commands[1].color, field.placeholderColor);
  field.text = "Ada";
  // The list is rebuilt without a frame in between, so drawing reads the field's current text.
  buildUiDrawList(f.e, list);
  EXPECT_EQ(list.commands[1].text, "Ada");
}

} // namespace
} // namespace gallop
