/*
 * Picks the emblem parts of a layer from the master table and draws each as a list row with its
 * picture, price and particle effect. A row only shows its two marks; the screen that owns the
 * list decides when they are on and hears of taps through the picker interface.
 */
#include "features/guild/guild_mark_lists.h"

#include "core/util.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "platform/scene/resources.h"
#include "ui/framework/screen.h"

List<Ref<MasterGuildMark>> MarkParts(int type, bool offeredOnly) {
  List<Ref<MasterGuildMark>> parts =
      MasterTable::Instance().MasterGuildMark.Where([&](const Ref<MasterGuildMark>& row) {
        return row->Enabled && row->Type == type && (!offeredOnly || row->Default);
      });
  if (!offeredOnly) parts.SortBy(&MasterGuildMark::Idx);
  return parts;
}

void UIListItemGuildMarkElt::Apply(const Ref<MasterGuildMark>& part) {
  UIListItem::Apply(part);
  if (index) index->SetText(ToText(part->Idx));
  tex->SetTexture(ClientUtil::GetSprite("GuildMark", part->Img));
  selected->SetActive(false);
  oriSelected->SetActive(false);
  if (price) price->SetText(ToText(part->Price));
  // The old effect goes before the check for a new one, so a row given a part without an effect
  // keeps none from its last part.
  if (createdEff) Destroy(createdEff);
  createdEff = {};
  if (Util::IsNullOrEmptyOrNone(part->Effect)) return;
  if (const Handle<Node> effect = Resources::Spawn("ParticleEffect/" + part->Effect, GetNode())) {
    createdEff = effect;
    // Effects are scaled against a width of 100: a picture 150 wide gives 1.5.
    effect->SetLocalScale(tex->Width() / 100);
  }
}

void UIListItemGuildMarkElt::SetSelected(bool on) { selected->SetActive(on); }
void UIListItemGuildMarkElt::SetOriSelected(bool on) { oriSelected->SetActive(on); }

void UIListItemGuildMarkElt::OnTap() {
  if (auto* picker = dynamic_cast<GuildMarkPicker*>(listener.Get()))
    picker->OnSelect(Handle<UIListItemGuildMarkElt>(this));
}
