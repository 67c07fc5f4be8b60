/*
 * Turns short texts into flat block lettering for a mesh. blockText looks up each character's
 * pixel pattern with glyphRows and emits quads for its lit pixels: a front face into one builder
 * and a top edge into the same or a second one. Letters run from +x towards -x, and y0 is the
 * bottom of the text.
 */
#include "art/banner_font.h"

#include <string>

namespace gallop::art {

// Seven rows of five characters, top row first, joined into one string: pixel (r, c) is at r * 5 +
// c.
const char* glyphRows(char ch) {
  switch (ch) {
  case 'F':
    return "11111"
           "10000"
           "10000"
           "11110"
           "10000"
           "10000"
           "10000";
  case 'I':
    return "11111"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100"
           "11111";
  case 'N':
    return "10001"
           "11001"
           "10101"
           "10101"
           "10011"
           "10001"
           "10001";
  case 'S':
    return "01111"
           "10000"
           "10000"
           "01110"
           "00001"
           "00001"
           "11110";
  case 'H':
    return "10001"
           "10001"
           "10001"
           "11111"
           "10001"
           "10001"
           "10001";
  case 'T':
    return "11111"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100"
           "00100";
  case 'A':
    return "01110"
           "10001"
           "10001"
           "11111"
           "10001"
           "10001"
           "10001";
  case 'R':
    return "11110"
           "10001"
           "10001"
           "11110"
           "10100"
           "10010"
           "10001";
  // Other characters, the space and lower-case letters among them, draw nothing but still take up
  // a letter's width.
  default:
    return "00000"
           "00000"
           "00000"
           "00000"
           "00000"
           "00000"
           "00000";
  }
}

void blockText(MeshBuilder& m, const char* text, float cx, float y0, float faceZ, float pixel,
               MeshBuilder* edges) {
  // Without `edges` the top edges join the faces in `m`.
  MeshBuilder& top = edges ? *edges : m;
  const size_t n = std::char_traits<char>::length(text);
  // Five pixels plus a one-pixel gap; the last gap is taken off the width. "START" at pixel 0.1 is
  // 5 * 0.6 - 0.1 = 2.9 wide, so it starts at cx + 1.45.
  const float advance = 6.0f * pixel;
  const float width = advance * static_cast<float>(n) - pixel;
  const float left = cx + width * 0.5f; // the reader's left is +x
  for (size_t i = 0; i < n; ++i) {
    const char* rows = glyphRows(text[i]);
    // One block per run of lit pixels in a row: the same letters as a block per pixel,
    // without the faces hidden between neighbours.
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c) {
        if (rows[r * 5 + c] != '1') continue;
        int end = c + 1;
        while (end < 5 && rows[r * 5 + end] == '1')
          ++end;
        const float x1 = left - static_cast<float>(i) * advance - static_cast<float>(c) * pixel;
        const float x0 = x1 - static_cast<float>(end - c) * pixel;
        // Row 0 is the top, so it sits six pixels above y0.
        const float y1 = y0 + static_cast<float>(6 - r) * pixel;
        // The run's face and its top edge: its other sides are a few centimetres deep.
        const float z = faceZ + 0.08f, y2 = y1 + pixel;
        m.quad({x1, y1, z}, {x1, y2, z}, {x0, y2, z}, {x0, y1, z});
        top.quad({x1, y2, z}, {x1, y2, faceZ}, {x0, y2, faceZ}, {x0, y2, z});
        // The loop's own ++c then moves on to `end`, past the run just drawn.
        c = end - 1;
      }
  }
}

} // namespace gallop::art
