#pragma once

#include "platform/scene/node.h"

class Picture;

// A guild's emblem as one number of three four-digit fields: the background, the frame times 10,000 and the icon times
// 100,000,000. Each field is the ID of a `MasterGuildMark` row of that layer's type (0, 1, 2).
namespace GuildMarkCode {

std::array<int, 3> Split(int64_t mark);  // digits above the twelfth are ignored; a negative code gives negative parts
int64_t Compose(int background, int frame, int icon);
int64_t WithPart(int64_t mark, int type, int id);  // the same code with one layer replaced

}  // namespace GuildMarkCode

// Draws an emblem from its code: a picture for each layer and, for a part that has one, its particle effect.
class GuildMarkViewer : public Component {
 public:
  Handle<Picture> bg;
  Handle<Picture> frame;
  Handle<Picture> icon;
  Handle<Node> effRoot;  // [optional] where the effects go; the viewer's own node without one
  bool showEff = true;
  Handle<Node> eff_bg;     // [optional]
  Handle<Node> eff_frame;  // [optional]
  Handle<Node> eff_icon;   // [optional]
  bool clippingChckerTargetAdded = false;

  void Apply(int64_t mark);
  // The picture of the row (type, id), or none when there is no such row.
  static void SetTexture(int type, int id, const Handle<Picture>& widget);
  void SetEffect(int type, int id, Handle<Node>& slot);
};
