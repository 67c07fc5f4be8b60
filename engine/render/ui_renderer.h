#pragma once
// UiRenderer: draws a UiDrawList on top of the frame in one batch: rounded rectangles
// (a distance function in the fragment shader), horizontal and radial fills, procedural
// sprites (distance fields in the atlas, tinted), and text laid out here (alignment,
// word wrap, outline, caret). Each text label is composed once, glyphs and outline, into
// the label atlas and drawn as one quad while it shows the same.
//
// Screens without a 3D view (menus) keep a copy of the frame: once the scene's picture and
// the list's leading commands are the same as on the frame before, the framebuffer after
// them is copied to a texture, and later frames draw that copy in place of the scene and
// those commands, as long as they stay the same (compared command by command).

#include "engine/render/font.h"
#include "engine/ui/ui_draw_list.h"

#include <array>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gallop::render {

class Shader;

// One laid-out line of a text command.
struct TextLine {
  size_t begin = 0; // first byte
  size_t end = 0;   // one past the last byte drawn
  float width = 0;  // pixels
};

// Lays out `text` at pixel size `px` for a box `maxWidth` wide: splits at "\n" and, with
// `wrap`, between words (a word longer than the box breaks between letters). Fills
// `lines` (cleared first; no allocation once it has grown).
void layoutText(Font& font, const std::string& text, int px, bool bold, float maxWidth, bool wrap,
                std::vector<TextLine>& lines);

class UiRenderer {
public:
  UiRenderer();
  ~UiRenderer(); // frees the GL objects (the context must still be current)
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Starts the set-up that needs no GL context on worker threads: the sprites' distance
  // fields and opening the font, so that they run while the window and context are made.
  // Optional: init starts them itself when this was not called.
  void prepare(const std::string& fontPath);
  // Creates the GL objects and opens the font (waiting for prepare's work). GL failures
  // return false with `error`; a missing font is not a failure: it is logged once and the
  // UI draws without text.
  bool init(const char* shaderHeader, const std::string& fontPath, std::string& error);
  // Call before drawing the scene under the list. `scenePicture` names what the scene draws
  // when it is a fixed picture (the same value, the same pixels), 0 when it moves (a 3D
  // view: nothing is kept). True when the kept copy of an earlier frame stands for the
  // scene and the list's first commands: the caller then skips the scene, and the next
  // draw of this list starts from the copy.
  bool reuseFrame(const UiDrawList& list, int width, int height, uint64_t scenePicture);
  // Draws the list over the current framebuffer of width × height pixels.
  void draw(const UiDrawList& list, int width, int height);
  // Gives the pixels that the list's opaque pieces will paint over whole the nearest depth
  // (colour untouched), so that a scene drawn next with depth testing leaves them undrawn.
  // Call after clearing the depth buffer and after reuseFrame, before the scene; the next
  // draw must be of this list. A frame that keeps a copy of itself masks only with the
  // pieces the copy holds. Returns how many pixels it masked.
  long maskOpaque(const UiDrawList& list, int width, int height);
  // Whether quads are cut where a later opaque band hides them (on by default; tests
  // compare frames drawn both ways).
  void cutHidden(bool on) { cutHidden_ = on; }
  // Whether the UI draws over a 3D view (a race's HUD) or over a still backdrop (menus: the
  // default). With a frame in flight, the first frame to draw a group's image after it was
  // composed, and a frame that writes new labels into the texture the frame before drew
  // with, wait for that frame: over a 3D view, whose frames are costly and whose rank board
  // changes at each overtaking, groups are composed only once they have settled and new
  // labels go to the other of two label textures used in turn.
  void overWorld(bool on);
  // While on, every group is composed the first time it is drawn: for frames drawn out of
  // sight before a scene shows, so that the driver builds its code for drawing into the
  // group atlas there rather than in one of the scene's frames.
  void composeAtOnce(bool on) { composeAtOnce_ = on; }
  // Forgets the kept frame and frees its texture, so the next frame is drawn whole: also
  // after frames drawn out of sight (a scene's warm-up), whose copy, taken from so few
  // frames, holds only the backdrop and would leave the rest of a menu to be drawn over it
  // every frame.
  void dropKeptFrame();
  // Forgets the composed labels and groups and the kept frame, and frees their textures:
  // called when another scene shows, whose screens compose their own as they draw.
  void releaseCaches();
  // Leading commands of the last draw that came from the kept copy (0: none).
  size_t reusedCommands() const { return reusedCommands_; }
  // True when text can be drawn.
  bool hasFont() const { return font_.ready(); }
  // Quads drawn by the last draw.
  int quads() const { return static_cast<int>(vertices_.size() / 4); }
  // Draw calls made by the last draw.
  int draws() const { return draws_; }
  // Label textures the last draw made anew to take new labels (not written in place).
  int labelRenewals() const { return labelRenewals_; }

private:
  static constexpr float HugeClip = 1e30f;
  struct Vertex {
    float x, y;   // pixels
    float u, v;   // atlas
    float lx, ly; // pixels from the shape's centre
    float hw, hh; // the shape's half size, pixels
    uint8_t color[4];
    float radius, mode, fill, amount;
  };
  void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            float cx, float cy, float hw, float hh, const Vec4& color, float radius, float mode,
            float fill, float amount);
  void rect(const UiDrawCommand& c);
  void sprite(const UiDrawCommand& c);
  void text(const UiDrawCommand& c);
  // A composed text label in the label atlas, and what it shows (see label()).
  struct Label {
    int x = 0, y = 0, w = 0, h = 0; // atlas texels
    int ox = 0, oy = 0;             // offset from the first glyph's pen and line top, px
    std::vector<uint32_t> signature;
  };
  // Draws the glyphs laid out in placed_ as one label quad, composing it first when new.
  void label(const UiDrawCommand& c, int px);
  // Composes placed_ (glyphs over their `outline`-pixel outlines) into the label atlas;
  // false when it is full.
  bool composeLabel(const Vec4& ink, const Vec4& rim, bool bold, int px, int outline, Label& out);
  // Sends the label atlas's new blocks to its texture (made or grown as needed).
  void uploadLabels();
  // Forgets the composed labels and gives the label texture fresh storage at its next use.
  void restartLabels();
  // Over a 3D view: moves the label atlas to the spare texture (or a new one) for new texels
  // in rows top..bottom - 1 of the image on the CPU, leaving it bound (see uploadLabels).
  void switchLabelTexture(int top, int bottom);
  // Marks where the frames that may draw with the spare label texture end: call at the end of
  // a draw.
  void fenceSpareLabels();
  // Frees the spare label texture and its fence.
  void dropSpareLabels();
  void flush(int width, int height);
  // Sends vertices_ to the vertex buffer (grown as needed), leaving the UI's vertex array bound.
  void uploadVertices();
  // Points the vertex array's attributes at the batch of quads that starts at quad `base`.
  void bindBatch(size_t base);
  // Draws vertices_ by runs into the bound framebuffer, width × height pixels; with
  // `keeping`, copies the frame at keepQuad_ on the way (and clears `keeping`).
  void drawQuads(int width, int height, bool& keeping);
  // Appends the quads of one command.
  void emit(const UiDrawCommand& c);
  // For each command from `first` on, the row (pixels from the top) below which a later
  // opaque band hides all it draws: a plain rectangle of alpha 1 across the whole width that
  // reaches the bottom of the screen, such as a backdrop's ground. Its quads are cut there.
  // A frame that keeps a copy of itself cuts the kept commands only by kept bands.
  void findHiddenBelow(const UiDrawList& list, size_t first, int width, int height);
  // A composed group of commands in the group atlas (see findGroups).
  struct GroupImage {
    int x = 0, y = 0, w = 0, h = 0; // atlas texels, rows from the bottom
    int ox = 0, oy = 0;             // the image's top-left on the screen, px
    std::vector<UiDrawCommand> commands;
  };
  struct FoundGroup {
    size_t begin, end;       // commands
    const GroupImage* image; // nullptr: drawn command by command this frame
  };
  // Finds this frame's groups from command `first` on, composing those that held still.
  void findGroups(const UiDrawList& list, size_t first, int width, int height);
  // Composes commands begin..end into the group atlas; nullptr when it cannot.
  const GroupImage* composeGroup(const UiDrawList& list, size_t begin, size_t end, uint64_t hash,
                                 int width, int height);
  // Draws vertices_ (moved to the image's origin) into the image's area of the atlas.
  // False (logged once) when the atlas cannot be drawn into.
  bool renderGroup(const GroupImage& g, int width, int height);
  // Appends the quad that shows a composed group.
  void groupQuad(const GroupImage& g);
  // Copies the framebuffer into the kept frame's texture (made or resized as needed).
  void keepFrame(int width, int height);
  // Copies the kept frame over the whole framebuffer.
  void drawKeptFrame(int width, int height);
  // Sends the atlas's staged blocks (and any rows to clear) to the bound texture.
  void uploadAtlas();

  Font font_;
  UiAtlas atlas_;
  bool prepared_ = false;
  std::vector<std::future<void>> spriteJobs_; // rows of sprite cells, rasterised apart
  std::future<std::string> fontJob_;          // "" when the font opened, else the reason
  // The kinds of quad: each is drawn by one program (see UiFragment) and, for the composed
  // images, from its own atlas.
  enum class QuadKind { Shape, Filled, Label, Group };
  static constexpr int ProgramCount = 3;
  static constexpr int programOf(QuadKind k) {
    return k == QuadKind::Shape ? 0 : k == QuadKind::Filled ? 1 : 2;
  }
  struct Program {
    std::unique_ptr<Shader> shader;
    int screen = -1, atlas = -1, image = -1;
    bool drawn = false; // has drawn once (see drawQuads)
  };
  std::array<Program, ProgramCount> programs_;
  std::string header_;       // the context's shader header
  bool fillsFailed_ = false; // the fills' program could not be built (logged)
  // Builds program `v` of UiFragment; false with the driver's message in `error`.
  bool buildProgram(int v, std::string& error);
  // The program that draws `kind`, built on first use (the fills': see init).
  int programFor(QuadKind kind);
  // Consecutive quads of one kind, drawn with one program.
  struct Run {
    QuadKind kind;
    int first, count;
  };
  std::vector<Run> runs_;
  int draws_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  size_t vboBytes_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<TextLine> lines_;
  struct Placed {
    const Font::Glyph* glyph;
    uint32_t codepoint;
    float penX, y; // pen position and line top
  };
  std::vector<Placed> placed_;
  LabelAtlas labels_;
  unsigned labelTexture_ = 0;
  int labelTextureHeight_ = 0;
  std::vector<uint8_t> labelImage_; // over a 3D view: every texel of the label atlas
  int labelRenewals_ = 0;           // label textures the last draw made anew
  // The label texture that the atlas last moved away from (over a 3D view), taken again for
  // the next new labels once the frames that drew with it are drawn.
  struct SpareLabels {
    unsigned texture = 0;
    void* drawn = nullptr; // the fence after its last draw (a GLsync); none until it is set
    int staleTop = 0, staleBottom = 0; // rows of the image written since it held them all
  };
  SpareLabels spare_;
  std::unordered_map<uint64_t, Label> labelCache_;
  std::vector<uint32_t> signature_; // scratch
  std::vector<float> compose_;      // scratch, RGBA
  bool labelsFull_ = false;
  LabelAtlas groupAtlas_{512};
  unsigned groupTexture_ = 0, groupFbo_ = 0;
  int groupTextureHeight_ = 0;
  std::unordered_map<uint64_t, GroupImage> groupCache_;
  std::vector<FoundGroup> groups_; // this frame's, in order
  struct Seen {
    uint64_t hash; // the group's commands
    long since;    // the draw from which on it has looked so in every draw
  };
  std::vector<Seen> seenNow_;    // the groups of this frame
  std::vector<Seen> seenBefore_; // and of the last
  bool overWorld_ = false;       // see overWorld
  bool composeAtOnce_ = false;   // see composeAtOnce
  bool groupsFull_ = false, groupTooTall_ = false;
  bool intoGroup_ = false;    // drawing into the group atlas
  bool groupsBroken_ = false; // it cannot be drawn into: no groups are composed
  long lastGroupReset_ = -100000;
  long frame_ = 0;                // draws so far
  long lastLabelReset_ = -100000; // the draw at which the label atlas last started afresh
  bool warnedLabels_ = false;

  // The kept frame: a copy of the framebuffer after the scene and `commands`.
  struct KeptFrame {
    unsigned texture = 0, framebuffer = 0;
    int width = 0, height = 0; // of the texture and the frame it holds
    uint64_t picture = 0;      // the scene picture under the commands
    bool valid = false;        // holds a frame
    std::vector<UiDrawCommand> commands;
  };
  KeptFrame kept_;
  bool gles_ = false;          // an OpenGL ES context
  bool keepingFailed_ = false; // the framebuffer could not be copied: frames are drawn whole
  std::vector<UiDrawCommand> previous_; // the list of the last frame of a fixed picture
  uint64_t previousPicture_ = 0;
  int previousWidth_ = 0, previousHeight_ = 0;
  bool reused_ = false; // this frame starts from the kept frame
  size_t reusedCommands_ = 0;
  std::vector<float> hiddenBelow_; // per command from the frame's first (findHiddenBelow)
  float clipBelow_ = HugeClip;     // quad() draws nothing below this row
  bool cutHidden_ = true;
  size_t keepAt_ = 0; // copy the frame after this many commands (with keep_)
  bool keep_ = false;
  size_t keepQuad_ = 0;       // the first quad after those commands
  size_t growMin_ = 0;        // fewest unchanged commands over the frames counted in growFrames_
  int growFrames_ = 0;        // frames in a row with more unchanged commands than are kept
  long lastBroken_ = -100000; // the draw at which the kept frame last stopped matching
};

} // namespace gallop::render
