/*
 * Turns a card's master row and its own progress into names, labels and sprite or image names. The
 * text methods look up localized codes and add colour tags, while the sprite methods compose a
 * resource name from tier, sub-tier and transcendence. Skin lookups go through GetCardSkin, which
 * answers null for a skin that does not apply, and the callers then fall back to the master card.
 */
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/tier_color.h"

using ClientUtil::GetLocalStr;

namespace {

std::string BreakthroughLine(const std::string& label, int level, bool highlight) {
  const std::string line = Format("{0} Lv.{1}", label, level);
  return highlight ? WithColorTag("48ff1d", line) : line;
}

}  // namespace

// The units run from largest to smallest and the first one reached wins: 1500 gives 1.5t, while
// 999 reaches none and stays 999kg.
std::string FormatSnowmanWeight(int kilograms) {
  static constexpr std::pair<float, const char*> kUnits[] = {{1e9f, "Mt"}, {1e6f, "kt"}, {1e3f, "t"}};
  const auto weight = static_cast<float>(kilograms);
  for (const auto& [size, unit] : kUnits) {
    if (weight >= size) return Format("{0:#.#}{1}", weight / size, unit);
  }
  return Format("{0}kg", kilograms);
}

std::string CardInfo::GetColoredCharacterName(const std::string& name, int tier) {
  return WithColorTag(GetTierColorHTML(tier), name);
}

std::string CardInfo::GetCharacterName() const { return GetMasterCard()->GetName(); }

// Only a Snowman carries its weight and its tier's colour in the name.
std::string CardInfo::GetName() const {
  if (GetMasterCard()->Type != "Snowman") return GetCharacterName();
  return GetColoredCharacterName(FormatSnowmanWeight(SnowManWeight()) + " " + GetCharacterName(), tier());
}

// The text codes count from 1 and the enum from 0, so job 0 reads CODE_JOB1.
std::string CardInfo::GetJobText() const { return GetLocalStr(Format("CODE_JOB{0}", static_cast<int>(job) + 1)); }

std::string CardInfo::GetJobCategoryText() const {
  return GetLocalStr(Format("CODE_JOBCATEGORY{0}", static_cast<int>(jobCatagory()) + 1));
}

std::string CardInfo::GetTierString() const { return GetMasterCard()->GetTierString(); }

std::string CardInfo::GetBTStatus(int btLevel, bool applyDiffColor) const {
  std::string text = BreakthroughLine(GetLocalStr("CODE_MAX_BT_ADD_LEVEL_LV"), btLevel, applyDiffColor);
  const auto addUnlocks = [&](const std::string& label, const List<int>& requiredLevels) {
    // The level of an unlock is the number of requirements already met: {2, 5, 8} at btLevel 5
    // gives 2. Its line is highlighted only if btLevel is itself in the list, that is, if this
    // very level raised it.
    const int unlocked = requiredLevels.Count([btLevel](int required) { return required <= btLevel; });
    text += "\n" + BreakthroughLine(label, unlocked, applyDiffColor && requiredLevels.Contains(btLevel));
  };
  const Ref<MasterCard> row = GetMasterCard();
  if (!row->ReqBTLevelForDecCost.Empty()) addUnlocks(GetLocalStr("CODE_MAX_BT_DEC_COST_LV"), row->ReqBTLevelForDecCost);
  const List<int>* const skillRequirements[] = {&row->ReqBTLevelForSkill1, &row->ReqBTLevelForSkill2};
  for (int skill = 0; skill < 2; ++skill) {
    if (skillRequirements[skill]->Empty()) continue;
    // Relies on GetSkills() listing the first two skills in the order of the requirement lists.
    addUnlocks(GetLocalStr("CODE_MAX_BT_SKILL_LV", false, row->GetSkills()[skill]->GetName()),
               *skillRequirements[skill]);
  }
  return text;
}

// Tier 3 with sub-tier 2 gives card_frame_main_3_2, and sub-tier 0 drops the last part. A
// transcended card below MYTH_TIER takes the "_e_" frames, a choice made before the tier 0
// fallback.
std::string CardInfo::GetCardFrameSpriteName() const {
  const std::string rank = subTier() >= 1 ? Format("{0}_{1}", tier(), subTier()) : std::to_string(tier());
  if (IsTr && tier() < MYTH_TIER) return "card_frame_main_e_" + rank;
  return tier() < 1 ? "card_frame_main_0" : "card_frame_main_" + rank;
}

std::string CardInfo::GetHeroPieceSpriteName() const { return MasterCard::GetHeroPieceSpriteName(tier(), subTier()); }

// A skin counts only if it is enabled and belongs to this very card, so a skinID of another card
// acts like no skin at all.
Ref<MasterCardSkin> CardInfo::GetCardSkin(int masterCardID, int skinID) {
  const auto skin = skinID > 0 ? MasterTable::Instance().MasterCardSkin.GetOr(skinID) : nullptr;
  return skin && skin->Enabled && skin->CardID == masterCardID ? skin : nullptr;
}

Ref<IllustrationInfo> CardInfo::GetIllustrationInfo(const Ref<MasterCard>& masterCard, int skinID) {
  const auto skin = GetCardSkin(masterCard->ID, skinID);
  return skin && skin->Illustration ? skin->Illustration : masterCard->Illustration;
}

Ref<IllustrationInfo> CardInfo::GetIllustrationInfo() const { return GetIllustrationInfo(GetMasterCard(), SkinID); }

// A skin's own image wins over the transcended one; the "_T" suffix applies only to the master
// card's image.
std::string CardInfo::GetCardImageString(const Ref<MasterCard>& masterCard, bool transcended, int skinID) {
  const auto skin = GetCardSkin(masterCard->ID, skinID);
  if (skin && !skin->Img.empty()) return skin->Img;
  return transcended ? masterCard->Img + "_T" : masterCard->Img;
}

// A null card is allowed and shows the untranscended image. The skin comes from skinID alone, not
// from the card's SkinID.
std::string CardInfo::GetCardImageString(const Ref<MasterCard>& masterCard, const Ref<CardInfo>& card, int skinID) {
  return GetCardImageString(masterCard, card && card->IsTr && card->ShowTRSkin, skinID);
}

std::string CardInfo::GetCardImageString() const {
  return GetCardImageString(GetMasterCard(), IsTr && ShowTRSkin, SkinID);
}
