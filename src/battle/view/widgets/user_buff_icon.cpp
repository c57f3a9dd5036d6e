/*
 * Turns a buff into an icon with its turns, a formatted value and a description, and places the
 * tooltip that shows the description. Apply serves a new icon and also spawns the buff's effect;
 * UpdateInfo refreshes an existing one without it. The type decides the number's format, and
 * together with the sign of the value it decides the colour and the text key.
 */
#include "battle/view/widgets/user_buff_icon.h"

#include "battle/view/widgets/widget_support.h"
#include "platform/widgets/panel.h"

namespace {

constexpr float kScreenMargin = 8;  // the least a description keeps from the screen's edge

using enum BuffType;

constexpr BuffType kAmounts[] = {Shield,
                                 IncreaseAttackSword,
                                 IncreaseAttackFire,
                                 IncreaseAttackWater,
                                 IncreaseAttackEarth,
                                 ExtraHealth,
                                 FixedPoisoned,
                                 Regeneration,
                                 CursedImmortal,
                                 DeathCurse,
                                 DivineShield,
                                 FireFixedShield,
                                 WaterFixedShield,
                                 EarthFixedShield,
                                 StackShield,
                                 FixedShield,
                                 Bleeding,
                                 IncreaseAtkPersistFixed};
constexpr BuffType kWithoutValue[] = {Silence,  Binding,      FarSee,        OdinBless,     IncreaseMultiplier,
                                      Trick,    ChangeFireTo, ChangeWaterTo, ChangeEarthTo, DelayedPain,
                                      Immortal, Heal,         HandSilence};

bool IsAmong(BuffType type, std::span<const BuffType> types) { return std::ranges::find(types, type) != types.end(); }
bool IsReduction(BuffType type) { return type == RecoverDisturbed || type == Weaken; }
// A lifetime of 99 or more shows no number, and neither does 0 or less.
bool ShowsTurns(const UserBuff& buff) { return buff.lifeTime >= 1 && buff.lifeTime <= 98; }

std::string ValueText(const UserBuff& buff) {
  const BuffType type = buff.buffType;
  // The range test leans on the order of the enum: a type outside Shield to
  // IncreaseAtkPersistRatio shows no value, and one added inside without a list entry is written
  // as a percentage.
  if (type < Shield || type > IncreaseAtkPersistRatio || IsAmong(type, kWithoutValue)) return {};
  if (IsAmong(type, kAmounts)) return std::to_string(ToInt64(buff.value));
  // The sign is turned for the text: a Weaken of 0.2 reads -20%.
  if (IsReduction(type)) return FormatValue(-buff.value, "#0%");
  if (type != ExtraMultiplier) return FormatValue(buff.value, "#0.##%");
  // This one is written as a plain factor, 1.5 as 1.50 between colour tags, and only while
  // extraParam holds nothing.
  return Util::IsNullOrEmptyOrNone(buff.extraParam) ? Format("[FFCC00]{0:0.00}[-]", buff.value) : "";
}

}  // namespace

void UserBuffIcon::Apply(const Ref<UserBuff>& buff) {
  ID = buff->ID;
  UpdateInfo(buff);
  AddEffect(buff->effectName);
}

void UserBuffIcon::UpdateInfo(const Ref<UserBuff>& buff) {
  // SetDesc reads this member, so it must be set before that call.
  buffType = buff->buffType;
  turnLabel->SetText(ShowsTurns(*buff) ? std::to_string(buff->lifeTime) : "");
  valueLabel->SetText(ValueText(*buff));
  // A negative value gets the worse colour, except for a reduction, where it is the other way
  // round.
  valueLabel->color = (buff->value < 0) != IsReduction(buffType) ? ViewColor::kWorse : ViewColor::kWhite;
  SetDesc(*buff);
  UpdateIcon(*buff);
}

void UserBuffIcon::SetDesc(const UserBuff& buff) {
  const BuffType named = buffType == RecoverDisturbed ? IncreaseRecover
                         : buffType == Weaken         ? IncreaseAttack
                                                      : buffType;
  // The prefix says which way the number goes: a shield lowers damage, so a positive one is filed under the debuffs.
  const bool lowers = IsReduction(buffType) || Text::Contains(EnumName(buffType), "Shield");
  // Weaken at 0.2 gives USER_DEBUFF_INCREASEATTACK, IncreaseAttack at 0.2 gives
  // USER_BUFF_INCREASEATTACK. A value of 0 counts as not positive.
  const bool raises = (buff.value > 0) != lowers;
  const std::string key = (raises ? "USER_BUFF_" : "USER_DEBUFF_") + Text::ToUpper(EnumName(named));
  const std::string turns =
      ShowsTurns(buff) ? ClientUtil::GetLocalStr("USER_BUFF_DESC_TURN", false, buff.lifeTime) : "";
  desc = Format(ClientUtil::GetLocalSkillStr(key), buff.name, turns, std::abs(buff.value));
}

void UserBuffIcon::UpdateIcon(const UserBuff& buff) {
  // The stored name starts out unset, so the first call loads the texture whatever the name; later
  // calls load only on a change.
  if (std::exchange(buffIconName, buff.icon()) == buff.icon()) return;
  ClientUtil::SetTexture(icon->GetInChildren<Picture>(Search::WithInactive), "SkillIcon", *buffIconName);
}

void UserBuffIcon::AddEffect(const std::string& effectName) {
  if (!effectName.empty()) Resources::Spawn("ParticleEffect/" + effectName, icon);
}

void UserbuffTooltip::Apply(const Handle<UserBuffIcon>& icon) {
  desc->SetText(icon->GetDesc());
  const Handle<Node> box = desc->GetNode();
  box->SetWorldPosition(icon->GetNode()->WorldPosition());
  box->SetLocalPosition(box->LocalPosition() + Vec3{145, 40, 0});
  // The description of a buff far along the row would run past the screen's edge there: it is moved back just inside,
  // as the kit's tooltips are, and stays where it was put wherever it fits.
  if (const Handle<UIRoot> screen = GetInParents<UIRoot>()) {
    // KeepInside needs the size of the new text, not of the last one shown.
    desc->UpdateLayout();
    screen->KeepInside(box, kScreenMargin);
  }
}
