/*
 * Evens the font sizes of the captions below a node. Each late frame it takes in new labels with
 * their designed size, drops destroyed ones and compares a signature of texts and widths with the
 * last; the costly measuring follows only when that differs.
 */
#include "platform/widgets/even_captions.h"

#include <algorithm>
#include <string>

#include "platform/widgets/label.h"

// What the sizes depend on: which captions show, their texts and their widths.
std::string EvenCaptions::Signature() const {
  std::string signature;
  for (const Caption& caption : captions_) {
    if (!caption.label || !caption.label->IsActiveInScene()) continue;
    signature += caption.label->GetText();
    signature += '\x1f' + std::to_string(static_cast<int>(caption.label->Width())) + '\x1e';
  }
  return signature;
}

void EvenCaptions::OnLateFrame() {
  for (const Handle<Label>& label : GetNode()->GetAllInChildren<Label>(Search::WithInactive)) {
    if (label->maxLines <= 0) continue;
    if (!captions_.Any([&](const Caption& known) { return known.label == label; }))
      captions_.Add({label, label->fontSize});
  }
  captions_.RemoveAll([](const Caption& caption) { return !caption.label; });
  std::string now = Signature();
  if (now == signature_) return;
  signature_ = std::move(now);

  float smallest = 0;
  for (const Caption& caption : captions_) {
    // Back to the designed size before measuring, or a caption could never grow again.
    caption.label->fontSize = caption.designed;
    if (!caption.label->IsActiveInScene() || caption.label->Width() <= 0) continue;
    const float printed = caption.label->PrintedFontSize();
    smallest = smallest > 0 ? std::min(smallest, printed) : printed;
  }
  if (smallest <= 0) return;
  // Two captions designed at 30 that print at 30 and 22 both become 22.
  for (const Caption& caption : captions_) caption.label->fontSize = std::min(caption.designed, smallest);
}
