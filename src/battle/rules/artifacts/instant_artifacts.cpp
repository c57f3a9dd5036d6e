/*
 * Implements artifacts whose work is done once, in OnStart: extra hand cards, swap chances,
 * health, a shield, and changes to the player's cards. Most begin with the base message that
 * announces the artifact and add their changes to it, so that they are shown beneath it. The
 * ChangeJobArtifact subclasses differ only in the category and job that their constructors set.
 */
#include "battle/rules/artifacts/instant_artifacts.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"

Ref<GameMessage> RobotHand::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = master.NewMessage();
  // The base OnStart is not called, so this message carries no ArtifactStart announcement.
  for (int i = 0; i < Value; ++i) message->Add(master._AddHand());
  return message;
}

Ref<GameMessage> TricksterGloves::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  // Raises only the maximum; the current count of swap chances stays as it was.
  master.User()->MaxSwapChance += ToInt32(Value);
  message->Add(master, MessageType::UpdateSwapView)->SetShown("user", [&] { return master.ShownUser(); });
  return message;
}

Ref<GameMessage> BluePotion::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  for (int i = 0; i < Value; ++i) {
    // Adds without regard to MaxSwapChance, so the current count can end above it. Each step gets
    // its own update message.
    ++master.User()->CurrentSwapChance;
    message->Add(master.CreateUpdateSwapChanceMsg());
  }
  return message;
}

Ref<GameMessage> YellowDustPotion::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  message->Add(master.ChangeMaxHP(Value, 0));
  return message;
}

Ref<GameMessage> YellowPotion::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  // The flat amount goes in the second argument, scaled as in GetDescParam: 300 at a comfort ratio
  // of 1.5 gives 200.
  message->Add(master.ChangeMaxHP(0, Value / master.battleStatus->ComfortRatio));
  return message;
}

double YellowPotion::GetDescParam(double comfortRatio) const { return Value / comfortRatio; }

Ref<GameMessage> Neuralyzer::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  const int tier = ToInt32(Value);
  for (const auto& card : master.User()->cardinfos) {
    // Cards already at the tier are passed over, so a message is sent only for those that change.
    if (card->Tier == tier) continue;
    card->Set(&CardInfoInBattle::Tier, tier);
    // The message gets a clone, so it keeps the card as it is at this moment.
    message->Add(master, MessageType::ChangeTier)->Card(card->ID)->Set("CardInfo", ::Clone(card));
  }
  return message;
}

Ref<GameMessage> Frypan::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  const auto shield = New<UserBuff>();
  shield->iconNameOverride = overrideIconName;
  // The word is in the table of special words, whose entry takes only the amount from `Value`. The
  // -1 stays as the life time, so the shield does not run out by turns.
  shield->Apply(EnumName(BuffType::StackShield), -1, Value, 1, "");
  message->Add(master.ApplyUserBuff(shield, false));
  return message;
}

Ref<GameMessage> LegendCardCollection::OnStart(GameMaster& master) {
  constexpr int kLegendTier = 3;
  const auto offer = New<BigCardSelectorData>();
  offer->PickCnt = 3;
  offer->TargetTier = kLegendTier;
  offer->CandidateCnt = 6;
  offer->ApplyUserStat = false;
  offer->MaxMulliganCnt = 3;
  offer->fixedCards = {181, 457};
  for (const auto& card : MasterTable::Instance().MasterCard) {
    // Only cards of this tier that are flagged ShowLegendArena can be offered.
    if (card->Tier == kLegendTier && card->ShowLegendArena) offer->TotalCandidates.Add(card->ID);
  }

  const auto selector = New<IGPB_BigCardSelector>();
  selector->ID = master.battleStatus->GetNextID();
  selector->data = offer;
  // The choice is only queued here; no card is added to the player's cards in this call.
  master.battleStatus->reservedPopupBoxes.Add(selector);
  return Artifact::OnStart(master);
}

Ref<GameMessage> CopyMachine::OnStart(GameMaster& master) {
  // The originals are gathered before the first copy is made, so the count and each Depth refer to
  // them alone. Destroyed cards are left out.
  const auto originals = master.User()->cardinfos.Where(std::not_fn(&CardInfoInBattle::Destroyed));
  const Ref<GameMessage> message = Artifact::OnStart(master);
  for (int i = 0; i < originals.Count(); ++i) {
    Ref<CardInfoInBattle> copy;
    const Ref<GameMessage> copied = message->Add(master.CloneCard(originals[i], copy));
    copied->Param1 = originals.Count();
    // The clone for the message is taken before the copy goes into the deck, so it shows the copy
    // as it was before insertion.
    copied->Set("Depth", i)->Set("ClonedCardInfo", ::Clone(copy));
    copied->Add(master.InsertIntoDeck(copy, false));
  }
  return message;
}

Ref<GameMessage> ChangeJobArtifact::OnStart(GameMaster& master) {
  const Ref<GameMessage> message = Artifact::OnStart(master);
  for (const auto& card : master.User()->cardinfos) {
    // The category is tested before the job is replaced, so the choice rests on the card's old
    // job.
    if (card->GetJobCategory() != targetClass) continue;
    card->Set(&CardInfoInBattle::job, destJob);
    // Reports the job as the card now gives it, not destJob directly.
    message->Add(master, MessageType::ChangeJob)->Card(card->ID)->Set("Job", card->GetJob());
  }
  return message;
}

// The constructor only chooses which category is converted and to what; the inherited OnStart does
// the work. The two classes below follow the same pattern.
PopularSword::PopularSword() {
  targetClass = JobCategory::Sword;
  destJob = Job::Knight;
}

PopularStaff::PopularStaff() {
  targetClass = JobCategory::Magic;
  destJob = Job::Shaman;
}

PopularBook::PopularBook() {
  targetClass = JobCategory::Faith;
  destJob = Job::Monk;
}
