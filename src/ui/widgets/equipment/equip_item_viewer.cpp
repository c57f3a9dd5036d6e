/*
 * Shows a piece of equipment in a slot, plays its sounds and effect, and compares two pieces side
 * by side. Applying an item stores it first, then refreshes the upgrade notice, and draws either
 * the empty slot or the piece with its tooltip and ability marks. The master record is replaced
 * only when a new piece arrives, which lets the sound of taking off play after the slot is empty.
 * Another viewer's look can also be copied straight from its widgets.
 */
#include "ui/widgets/equipment/equip_item_viewer.h"

#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "platform/render/particle_system.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr char kAtlas[] = "MasteryAtlas";

// The bracketed parts are colour tags of the label, closed by [-].
std::string TooltipOf(const EquipmentInfo& item) {
  const Ref<MasterEquipment> master = item.GetMasterEquip();
  std::string text = Format("[{0}]{1}({2})[-]\n{3} : {4}\n{5}", master->GetTierColorHTML(), master->GetName(),
                            master->GetTierName(), GetLocalStr("CODE_LEVEL"), item.Level, GetLocalStr(item.GetDesc()));
  // Negative ids stand for no ability. The extra line break leaves a blank line before the
  // abilities, and is skipped when there are none.
  if (item.AdditionalAbility.Any([](int id) { return id >= 0; })) text += "\n";
  for (const auto& ability : item.GetAdditionalAbility()) text += "\n" + ability->GetDesc();
  return text;
}

void ShowSide(const MasterEquipment& equipment, int level, const Handle<Picture>& img, Sprite& frame, Label& title,
              Label& levelLabel) {
  ClientUtil::SetTexture(img, kAtlas, equipment.Img);
  frame.SetSprite(equipment.GetTierSpriteName());
  title.SetText(equipment.GetNameWithTierColor());
  levelLabel.SetText(Format("Lv.{0}", level));
}

// Green where the ability beats the player's piece, red where it falls short.
std::string_view VerdictColor(const EquipAbility& ability, int level, const Ref<MasterEquipment>& mine, int myLevel) {
  // With no piece to compare against, every line stays white.
  if (!mine) return "FFFFFFFF";
  // Two abilities are the same kind only if both Magic and ExtraParam match.
  const Ref<EquipAbility> own = mine->Abilities.Find(
      [&](const auto& other) { return other->Magic == ability.Magic && other->ExtraParam == ability.ExtraParam; });
  // Each side counts at its own level. An entry's 12 against the player's 10 is green, 8 against
  // 10 is red, and equal values are white. An ability the player's piece lacks is green as well.
  if (!own || own->GetTotalParam(myLevel) < ability.GetTotalParam(level)) return "00FF00FF";
  return own->GetTotalParam(myLevel) > ability.GetTotalParam(level) ? "FF0000FF" : "FFFFFFFF";
}

}  // namespace

void EquipItemViewer::Apply(const Ref<UserInfo>& user, const Ref<EquipmentInfo>& item) {
  // UpdateNoti and the drawing below read the item from here, so it is set before them.
  data = item;
  UpdateNoti(user, false);
  // Cleared up front because neither an empty slot nor a piece without additional abilities
  // touches the marks later on.
  for (const Handle<Sprite>& mark : abilityTierMark) mark->SetActive(false);
  if (!data) return ShowEmpty();

  masterEquip = data->GetMasterEquip();
  img->SetActive(true);
  ClientUtil::SetTexture(img, kAtlas, masterEquip->Img);
  tierBg->SetSprite(masterEquip->GetTierSpriteName());
  // Undoes the tint that ShowEmpty gives the frame.
  tierBg->color = ViewColor::kWhite;
  const std::string limit = showMaxLevel ? Format(" / {0} ", masterEquip->MaxLevel) : "";
  level->SetText(WithColorTag(masterEquip->GetTierColorHTML(), GetLocalStr("CODE_LV", false, data->Level) + limit));
  if (tooltip) {
    tooltip->SetEnabled(true);
    tooltip->SetDesc(TooltipOf(*data));
  }
  ShowIfBound(typeIcon, false);
  if (AdditionalEquip) ShowAbilityMarks();
}

void EquipItemViewer::ShowEmpty() {
  img->SetActive(false);
  tierBg->SetSprite(defaultFrameName);
  tierBg->color = defaultFrameColor;
  level->SetText("");
  if (tooltip) tooltip->SetEnabled(false);
  ShowIfBound(typeIcon, true);
  ShowIfBound(AdditionalEquip, false);
}

// With five tier colours the last tier is 4: abilities of tiers 4, 4 and 2 give two marks, while
// 3, 3 and 2 give one. No abilities leave the defaults, with no marks.
AbilityTierLook AbilityTierLook::Of(const EquipmentInfo& item) {
  const auto abilities = item.GetAdditionalAbility();
  AbilityTierLook look;
  if (abilities.Empty()) return look;
  int best = 0;
  for (const auto& ability : abilities) best = std::max(best, ability->Tier);
  look.any = true;
  // The table's colour comes without "#" and alpha; "FF" makes it opaque.
  look.color = ClientUtil::ParseColor("#" + MasterEquipment::GetTierColorHTML(best) + "FF");
  const bool topTier = best == MasterTable::Const()->EquipmentTierColors.Count() - 1;
  look.marks = topTier ? abilities.Count([best](const auto& ability) { return ability->Tier == best; }) : 1;
  return look;
}

void AbilityTierLook::ShowMarks(const List<Handle<Sprite>>& tierMarks, Color markColor) const {
  for (int i = 0; i < tierMarks.Count(); ++i) {
    tierMarks[i]->SetActive(i < marks);
    if (i < marks) tierMarks[i]->color = markColor;
  }
}

// Needs an item and a bound AdditionalEquip, both of which Apply checks before the call.
void EquipItemViewer::ShowAbilityMarks() {
  const AbilityTierLook look = AbilityTierLook::Of(*data);
  AdditionalEquip->SetActive(look.any);
  if (!look.any) return;
  AdditionalEquip->color = look.color;
  look.ShowMarks(abilityTierMark, look.color);
}

// Copies what the other viewer's widgets show at this moment, without a user or a new lookup.
// Tooltip, notice and masterEquip stay this viewer's own.
void EquipItemViewer::Apply(const Handle<EquipItemViewer>& other) {
  data = other->data;
  if (!data) return ShowEmpty();
  img->SetTexture(other->img->GetTexture());
  // The texture alone is not enough: this picks the part of it to show.
  img->uvRect = other->img->uvRect;
  img->SetActive(other->img->IsActive());
  tierBg->SetSprite(other->tierBg->SpriteName());
  tierBg->color = other->tierBg->color;
  level->SetText(other->level->GetText());
  ShowIfBound(typeIcon, false);
}

void EquipItemViewer::UpdateNoti(const Ref<UserInfo>& user, bool focused) {
  // A null user, a focused slot or an empty one hides the notice; the user is asked only once
  // those are ruled out.
  if (noti) noti->SetActive(user && !focused && data && user->CheckOpen("Equipment") && data->IsUpgradable(user));
}

void EquipItemViewer::HideNoti() { ShowIfBound(noti, false); }
void EquipItemViewer::ShowGuideArrow(bool show) { ShowIfBound(selectGuideArrow, show); }
void EquipItemViewer::ShowPreEquip(bool show) { ShowIfBound(preEquip, show); }

void EquipItemViewer::OnEquip(float delay) {
  if (masterEquip && !masterEquip->EquipSound.empty()) StartRoutine(PlaySound(masterEquip->EquipSound, delay));
}

void EquipItemViewer::OnUnEquip(float delay) {
  if (masterEquip && !masterEquip->UnEquipSound.empty()) StartRoutine(PlaySound(masterEquip->UnEquipSound, delay));
}

// The name is taken by value because the routine goes on after its caller has returned; a
// reference might no longer be valid after the wait.
Routine EquipItemViewer::PlaySound(std::string name, float delay) {
  co_await Seconds(delay);
  SoundManager::Instance()->PlaySfx("Sound/" + name);
}

void EquipItemViewer::OnSave() {
  if (!equipEff || GetObjID().empty()) return;
  equipEff->SetActive(true);
  equipEff->Play();
}

std::string EquipItemViewer::GetObjID() const { return data ? data->objectId : ""; }

// The local copy keeps the handler alive while it runs, even if onClick is set anew or cleared
// meanwhile. An empty slot ignores the click.
void EquipItemViewer::OnClick() {
  // The handler may replace itself.
  if (const EquipmentCallback handler = onClick; handler && data) handler(data);
}

// `mine` may be null, `compared` may not. Without a piece of the player's, the frame stays in view
// with a plain sprite while the other widgets on that side give way to notHasEquip.
void EquipComparePopup::Init(const Ref<MasterEquipment>& mine, int myLevel, const Ref<MasterEquipment>& compared,
                             int comparedLevel) {
  const bool hasOwn = mine != nullptr;
  for (const auto& label : {myEquipTitle, myEquipDesc, myEquipLevel}) label->SetActive(hasOwn);
  myEquipImg->SetActive(hasOwn);
  notHasEquip->SetActive(!hasOwn);
  if (hasOwn) {
    ShowSide(*mine, myLevel, myEquipImg, *myEquipTierBG, *myEquipTitle, *myEquipLevel);
    myEquipDesc->SetText(Format("Lv.{0}\n{1}", myLevel, mine->GetAbility(myLevel)));
  } else {
    myEquipTierBG->SetSprite("equip_00");
  }
  ShowSide(*compared, comparedLevel, compareEquipImg, *compareEquipTierBG, *compareEquipTitle, *compareEquipLevel);
  // Each ability is judged on its own, so one entry can mix green and red lines.
  const List<std::string> lines = compared->Abilities.Select([&](const Ref<EquipAbility>& ability) {
    return WithColorTag(VerdictColor(*ability, comparedLevel, mine, myLevel), ability->GetDesc(comparedLevel, 1));
  });
  compareEquipDesc->SetText(Format("Lv.{0}\n{1}", comparedLevel, Text::Join(lines, "\n")));
}
