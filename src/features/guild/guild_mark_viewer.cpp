/*
 * Packs and unpacks the emblem code and draws it layer by layer. Applying a code splits it, looks
 * up each part's row by type and ID, sets the pictures and replaces the effects. The effects are
 * handed to an enclosing clipping checker once.
 */
#include "features/guild/guild_mark_viewer.h"

#include "core/util.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "platform/scene/resources.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/screen.h"

namespace {

// Does not look at `Enabled`, so an emblem with a part that the lists no longer offer is still
// drawn.
Ref<MasterGuildMark> PartRow(int type, int id) {
  return MasterTable::Instance().MasterGuildMark.Find(
      [&](const Ref<MasterGuildMark>& row) { return row->Type == type && row->ID == id; });
}

}  // namespace

namespace GuildMarkCode {

// For example, 300020001 splits into background 1, frame 2 and icon 3.
std::array<int, 3> Split(int64_t mark) {
  return {static_cast<int>(mark % 10'000), static_cast<int>(mark / 10'000 % 10'000),
          static_cast<int>(mark / 100'000'000 % 10'000)};
}

int64_t Compose(int background, int frame, int icon) {
  // Widened before multiplying, because an icon ID of 22 would already overflow 32 bits.
  return int64_t{background} + int64_t{frame} * 10'000 + int64_t{icon} * 100'000'000;
}

int64_t WithPart(int64_t mark, int type, int id) {
  std::array<int, 3> parts = Split(mark);
  // A type outside 0 to 2 replaces nothing.
  if (type >= 0 && type < 3) parts[type] = id;
  return Compose(parts[0], parts[1], parts[2]);
}

}  // namespace GuildMarkCode

void GuildMarkViewer::SetTexture(int type, int id, const Handle<Picture>& widget) {
  if (!widget) return;
  const Ref<MasterGuildMark> row = PartRow(type, id);
  if (!row) return widget->SetTexture(nullptr);
  widget->SetTexture(ClientUtil::GetSprite("GuildMark", row->Img));
}

void GuildMarkViewer::SetEffect(int type, int id, Handle<Node>& slot) {
  if (!showEff) return;
  if (slot) Destroy(slot);
  // Emptied at once, so that the early returns below leave no handle to the destroyed effect.
  slot = {};
  const Ref<MasterGuildMark> row = PartRow(type, id);
  if (!row || Util::IsNullOrEmptyOrNone(row->Effect)) return;
  const Handle<Node> copy = Resources::Spawn("ParticleEffect/" + row->Effect, effRoot ? effRoot : GetNode());
  if (!copy) return;
  slot = copy;
  const float scale = bg ? bg->Width() / 100 : 1;
  copy->SetLocalScale({scale, scale, scale});
  ClientUtil::SetLayerRecursive(copy, GetNode()->Layer(), true);
}

void GuildMarkViewer::Apply(int64_t mark) {
  const auto [background, frameID, iconID] = GuildMarkCode::Split(mark);
  SetTexture(0, background, bg);
  SetTexture(1, frameID, frame);
  SetTexture(2, iconID, icon);
  SetEffect(0, background, eff_bg);
  SetEffect(1, frameID, eff_frame);
  SetEffect(2, iconID, eff_icon);
  // Applying runs again for each new code, but the checker needs the pair once. When none is found
  // the flag stays off, and the next call looks again.
  if (!effRoot || clippingChckerTargetAdded) return;
  if (const Handle<ClippingChecker> clipper = GetNode()->GetInParents<ClippingChecker>()) {
    clipper->Add(icon, effRoot);
    clippingChckerTargetAdded = true;
  }
}
