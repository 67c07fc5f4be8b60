#pragma once
// NameLabels: keeps the name labels over the horses readable. Each step, after the labels
// have followed their horses, it fades out every label that would overlap one already
// kept or the area to avoid (the rank board), the player's label first and then the
// nearest horses' (lower on the screen); the player's label is never hidden, only moved
// below the avoided area when it would slide under it.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reserved.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <vector>

namespace gallop::game {

class NameLabels : public ComponentOf<NameLabels> {
public:
  std::vector<Handle<Text>> labels; // the player's label first, then the rivals'
  Handle<RectTransform> avoid;      // labels keep off this rectangle (the rank board)
  float fadeRate = 0.2f;            // change of a label's opacity per step, 0..1

  void lateUpdate() override;

private:
  struct Placed {
    UiRect rect;
    size_t index;
  };
  // The rectangle a label's text covers on the screen (the text, not its whole box).
  static UiRect textRect(const Text& t);
  std::vector<Placed> order_ = reserved<Placed>(8); // scratch, kept to avoid allocating
  std::vector<UiRect> kept_ = reserved<UiRect>(8);  // scratch
  std::vector<float> alpha_ = reserved<float>(8);   // each label's opacity, 0..1
  std::vector<float> base_ = reserved<float>(8);    // each label's own text and outline opacity
  std::vector<float> baseOutline_ = reserved<float>(8);
};

} // namespace gallop::game
