/*
 * Draws a set of mounted runes with the combination they make, for a player's saved setting or for
 * one side of a battle. RuneBoard turns either source into one rune or null per position, and
 * ShowRunes passes these to the pictures and the optional info boxes, then looks up the
 * combination and its particle effect. The callers decide afterwards which groups of extra info
 * are visible. RunePanel adds names around a board, and RunePosViewer shows a single rune, owned
 * or not.
 */
#include "ui/widgets/runes/rune_board.h"

#include "battle/model/battle_user.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "platform/scene/resources.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/optional_widgets.h"

namespace {

bool WearsOut(const Ref<RuneInfo>& rune) { return rune && rune->GetMasterRune()->UseCount > 0; }

// An unset ID becomes null instead of being dropped, so that each rune keeps the index of its
// slot.
List<Ref<RuneInfo>> Resolve(const UserInfo& user, const List<std::string>& runeSetting) {
  return runeSetting.Select(
      [&](const std::string& id) { return Util::IsNullOrEmptyOrNone(id) ? nullptr : user.GetRuneInfo(id); });
}

}  // namespace

std::string RuneNameWithCount(const RuneInfo& rune) {
  const Ref<MasterRune> master = rune.GetMasterRune();
  return master->GetName() + (master->UseCount > 0 ? Format("({0})", rune.Count) : "");
}

void RuneImg::SetRune(const Ref<RuneInfo>& info) {
  runeInfo = info;
  rune->SetActive(info != nullptr);
  stone->SetActive(info != nullptr);
  // An empty slot also switches its tooltip off, since the description of the previous rune is
  // still in it.
  if (tooltip) tooltip->SetEnabled(info != nullptr);
  if (!info) return WriteIfBound(runeName, "");
  const Ref<MasterRune> master = info->GetMasterRune();
  ClientUtil::SetTexture(stone, "MasteryAtlas", master->StoneImg());
  ClientUtil::SetTexture(rune, "MasteryAtlas", master->Img);
  if (tooltip) tooltip->SetDesc(master->GetTooltip());
  UpdateRuneName();
}

// Rewrites only the text, so a changed count can be shown without setting the textures again.
void RuneImg::UpdateRuneName() {
  if (runeName && runeInfo) runeName->SetText(RuneNameWithCount(*runeInfo));
}

void RuneInfoBox::Init() {
  runeRuneName->SetText("");
  runeRuneDesc->SetText("");
}

// `comfortRatio` matters only with a battle user; without one the plain description is shown.
void RuneInfoBox::Apply(const Ref<RuneInfo>& rune, const Ref<BattleUser>& user, double comfortRatio) {
  if (!rune) return Init();
  const Ref<MasterRune> master = rune->GetMasterRune();
  runeRuneName->SetText(master->GetName());
  runeRuneName->color = GetTierColor(master->Tier);
  runeRuneDesc->SetText(user ? master->GetDesc(user, comfortRatio) : master->GetDesc());
}

void RuneInfoBox::Apply(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user,
                        double comfortRatio) {
  if (!combination) return Init();
  runeRuneName->SetText(combination->GetName());
  runeRuneName->color = combination->Enabled ? GetTierColor(combination->Tier) : ViewColor::kGrey;
  runeRuneDesc->SetText(user ? combination->GetDesc(user, comfortRatio) : combination->GetDesc());
}

// Adds to the text already there, so it has to follow an Apply, and only once: a second call would
// give "(3)(3)".
void RuneInfoBox::AppendCount(int count) { runeRuneName->SetText(runeRuneName->GetText() + Format("({0})", count)); }

void RuneBoardExtraInfo::Apply(int position, const Ref<RuneInfo>& rune, const Ref<BattleUser>& user,
                               double comfortRatio) {
  if (infoBoxes.Empty()) return;
  infoBoxes[position]->Apply(rune, user, comfortRatio);
  if (WearsOut(rune)) infoBoxes[position]->AppendCount(rune->Count);
}

void RuneBoardExtraInfo::Apply(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user,
                               double comfortRatio, int minRemainCount) {
  if (!combiInfoBox) return;
  combiInfoBox->Apply(combination, user, comfortRatio);
  // A `minRemainCount` of -1 means that no mounted rune wears out; 0 is a real count and is shown.
  if (combination && minRemainCount != -1) combiInfoBox->AppendCount(minRemainCount);
}

void RuneBoardExtraInfo::ShowGroups(bool combination, bool runes) {
  runeCombiInfo->SetActive(combination);
  runesInfo->SetActive(runes);
  grid->Reposition();
}

void RuneBoard::Apply(const Ref<UserInfo>& user, const List<std::string>& runeSetting, double comfortRatio) {
  const List<Ref<RuneInfo>> mounted = Resolve(*user, runeSetting);
  const Ref<MasterRuneCombination> combination = ShowRunes(mounted, mounted, nullptr, comfortRatio);
  SetCombiTooltip(combination);
  if (!extraInfo) return;
  // Looks at the IDs and not at the runes found for them, so the info is hidden only when no slot
  // is set at all.
  if (runeSetting.All([](const std::string& id) { return Util::IsNullOrEmptyOrNone(id); })) {
    extraInfo->HideExtraInfoAll();
  } else {
    extraInfo->ShowExtraInfos(combination != nullptr);
  }
}

void RuneBoard::Apply(const Ref<BattleUser>& user, double comfortRatio) {
  // Runes without an object ID are left out of the pictures, though they still count towards the
  // combination below.
  const List<Ref<RuneInfo>> mounted = user->RuneInfos.Select(
      [](const Ref<RuneInfo>& rune) { return rune && !rune->objectId.empty() ? rune : nullptr; });
  // The combination is the battle's own, read from every rune the side brought.
  const Ref<MasterRuneCombination> combination = ShowRunes(mounted, user->RuneInfos, user, comfortRatio);
  if (!extraInfo) return;
  // With no rune to show, the info stays hidden even if the side has a combination.
  if (mounted.All([](const Ref<RuneInfo>& rune) { return !rune; })) {
    extraInfo->HideExtraInfoAll();
  } else if (combination && combination->Additional) {
    extraInfo->ShowExtraInfoAll();
  } else {
    extraInfo->ShowExtraInfos(combination != nullptr);
  }
}

// `mounted` is what the slots show and `combined` is what the combination is read from. Positions
// past the end of `mounted` are cleared.
Ref<MasterRuneCombination> RuneBoard::ShowRunes(const List<Ref<RuneInfo>>& mounted, const List<Ref<RuneInfo>>& combined,
                                                const Ref<BattleUser>& user, double comfortRatio) {
  int fewestUses = -1;
  for (int position = 0; position < runes.Count(); ++position) {
    const Ref<RuneInfo> rune = position < mounted.Count() ? mounted[position] : nullptr;
    ApplyRunesInfo(position, rune, user, comfortRatio);
    // The combination lasts as long as its scarcest rune: counts of 5 and 2 beside a rune that
    // does not wear out give 2.
    if (WearsOut(rune) && (fewestUses == -1 || rune->Count < fewestUses)) fewestUses = rune->Count;
  }
  const Ref<MasterRuneCombination> combination = UserInfo::GetRuneCombination(combined);
  if (combination) {
    ApplyCombination(combination, user, comfortRatio, fewestUses);
  } else {
    DestroyOldCombinationEffect();
  }
  return combination;
}

void RuneBoard::ApplyRunesInfo(int position, const Ref<RuneInfo>& rune, const Ref<BattleUser>& user,
                               double comfortRatio) {
  runes[position]->SetRune(rune);
  if (extraInfo) extraInfo->Apply(position, rune, user, comfortRatio);
}

void RuneBoard::ApplyCombination(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user,
                                 double comfortRatio, int minRemainCount) {
  const std::string& particle = combination->RuneBoardParticle;
  // An effect that already plays for the same particle is left running, so applying the board
  // again does not restart it. A different or unset particle removes the old one first.
  if (!playingRuneCombiEffect || playingRuneCombiEffect->Name() != particle) {
    DestroyOldCombinationEffect();
    if (runeFullEquipEff && !Util::IsNullOrEmptyOrNone(particle)) {
      playingRuneCombiEffect = Resources::Spawn("ParticleEffect/" + particle, runeFullEquipEff);
    }
    if (playingRuneCombiEffect) {
      // The name is what the comparison above reads next time; without it each Apply would spawn
      // the effect anew.
      playingRuneCombiEffect->SetName(particle);
      playingRuneCombiEffect->SetLayerWithChildren(GetNode()->Layer());
      ClientUtil::InitTransform(playingRuneCombiEffect);
    }
  }
  if (extraInfo) extraInfo->Apply(combination, user, comfortRatio, minRemainCount);
}

void RuneBoard::DestroyOldCombinationEffect() {
  if (playingRuneCombiEffect) Destroy(playingRuneCombiEffect);
  // Cleared so that the next ApplyCombination does not ask a destroyed node for its name.
  playingRuneCombiEffect = nullptr;
}

void RuneBoard::SetCombiTooltip(const Ref<MasterRuneCombination>& combination) {
  if (!combiTooltip) return;
  combiTooltip->SetEnabled(combination != nullptr);
  if (combination) combiTooltip->SetDesc(combination->GetTooltip());
}

void RunePanel::Apply(const Ref<UserInfo>& user, const List<std::string>& runeSetting) {
  runeBoard->Apply(user, runeSetting);
  // Resolved a second time because the board's Apply does not return the combination it found.
  const List<Ref<RuneInfo>> mounted = Resolve(*user, runeSetting);
  const Ref<MasterRuneCombination> combination = UserInfo::GetRuneCombination(mounted);
  runeCombinationName->SetText(combination ? combination->GetNameWithTierColor() : "");
  for (int i = 0; i < names.Count(); ++i) {
    names[i]->SetText(i < mounted.Count() && mounted[i] ? mounted[i]->GetMasterRune()->GetName() : "");
  }
}

// Depths add up from the board down.
void RunePanel::SetDepth(int depth) {
  // `depth` is where the topmost picture ends up: for 10 the board gets 8, the stones come to 9
  // and the runes to 10.
  runeBoard->Get<Widget>()->depth = depth - 2;
  for (const Handle<RuneImg>& image : runeBoard->runes) {
    image->stone->depth = 1;
    image->rune->depth = 2;
  }
}

void RunePanel::OffRuneSilhouettes() {
  for (const Handle<Node>& silhouette : runeSilhouettes) silhouette->SetActive(false);
}

void RunePosViewer::Apply(const Ref<MasterRune>& master, const Ref<UserInfo>& user) {
  // A rune marked in the collection is fetched under its collection ID, such as "Collection7";
  // otherwise the first owned rune of the same kind is taken.
  Ref<RuneInfo> rune = Util::ConvertBitArray(user->RuneCollection).Contains(master->ID)
                           ? user->GetRuneInfo(Format("Collection{0}", master->ID))
                           : user->allRunes.Find([&](const auto& owned) { return owned->MasterID == master->ID; });
  // The stone is disabled, not deactivated, for a rune the player lacks: SetRune below activates
  // its node again, which would undo the latter.
  runeImg->stone->SetEnabled(rune != nullptr);
  if (!rune) {
    // A new rune that carries just the master ID lets SetRune draw the picture and tooltip of one
    // that is not owned.
    rune = New<RuneInfo>();
    rune->MasterID = master->ID;
  }
  runeImg->SetRune(rune);
  if (!runeReqLvLabel) return;
  runeReqLvLabel->SetText(ClientUtil::GetLocalStr("RUNE_ABILITY_LV", false, master->ReqLv));
  runeReqLvLabel->color = ViewColor::kWhite;
}
