/*
 * Brings monsters onto the stage and takes them off it, and tells of each change in messages. An
 * arrival goes through Spawn, which makes the monster, and then Place, which applies the stage's
 * debuffs and puts it into the line-up. The Appear events wait until the whole group stands, so a
 * reaction finds all the newcomers in place. Retreats and suicide set `treated` before they raise
 * their event, which keeps the leaver out of any list of untreated monsters from then on.
 */
#include "battle/rules/monsters/extensions/presence_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"

namespace {

// May be zero or less; the callers' loops count up from 0 and then run no times.
int RoomOnStage(const GameMaster& master) { return GameMaster::MAX_MONSTER_COUNT - LivingMonsters(master).Count(); }

// A new monster as strong as the one that calls it.
Ref<MonsterInfo> Spawn(const SkillCast& cast, const Ref<MonsterInfo>& summoner, int masterMonsterID) {
  // The growth factors are handed over, but not the summoner's present hit points or attack.
  const auto monster = New<MonsterInfo>();
  monster->Generate(cast.Battle(), masterMonsterID, summoner->HealthDelta, summoner->AttackDelta);
  monster->SummonBy = summoner->ID;
  return monster;
}

// The clamp matters for MSSummonInOrder, whose index is a place in its own list: index 2 on a
// stage that holds one monster becomes 1, the end of the line-up.
void Place(const SkillCast& cast, const Ref<MonsterInfo>& monster, int index) {
  const Ref<StageInfo> stage = cast.Stage();
  stage->ApplyStageDebuffToMonster(cast.Battle(), monster);
  stage->Admit(Clamp(index, 0, stage->Monsters.Count()), monster);
}

// Where newcomer number `ordinal` goes. Unless told otherwise they alternate, left first, right beside the summoner.
int PlaceFor(const SkillCast& cast, const Ref<MonsterInfo>& summoner, int ordinal, std::string_view position = "") {
  // Looks the summoner up afresh for each newcomer, because one placed on its left shifts it. With
  // the summoner at 2, newcomer 0 goes to 2 and pushes it to 3; newcomer 1 then goes to 3 + 1 = 4,
  // on its right.
  const Ref<StageInfo> stage = cast.Stage();
  const int beside = stage->Monsters.IndexOf(summoner);
  if (position == "First") return 0;
  if (position == "Last") return stage->Monsters.Count();
  if (position == "Left") return beside;
  if (position == "Right") return beside + 1;
  return beside + ordinal % 2;
}

// Walks the caller's own list and not the stage's, so a reaction that changes the line-up does not
// disturb the loop.
void RaiseAppear(GameMaster& master, const List<Ref<MonsterInfo>>& newcomers, const Ref<GameMessage>& parent) {
  for (const auto& monster : newcomers) master.OnMonsterEvent(monster, MonsterEvent::Appear, parent);
}

// The messages of one summon, from the summoner's flourish to the newcomers' reactions.
class Summoning {
 public:
  // Use it in this order: construct, Bring for each newcomer, Finish once. It keeps a reference to
  // the cast and must not outlive it.
  Summoning(const SkillCast& cast, const Ref<MonsterInfo>& summoner, const Ref<MonsterEff>& flourish)
      : cast_(cast), summoner_(summoner), group_(cast.Emit(MessageType::General)) {
    // The flourish takes its message id before the arrival does.
    cast.Show(flourish, summoner, group_);
    // Made but not yet sent: it collects the entrances and reactions, and Finish hangs it on the
    // group.
    arrival_ = cast.Make(MessageType::SummonMonster);
  }

  void Bring(int masterMonsterID, int index, const List<Ref<MonsterEff>>& entrance) {
    const Ref<MonsterInfo> monster = Spawn(cast_, summoner_, masterMonsterID);
    newcomers_.Add(monster);
    shown_.Add(Clone(monster));  // before the stage's debuffs
    Place(cast_, monster, index);
    for (const auto& effect : entrance) cast_.Show(effect, monster, arrival_);
  }

  // Reads the order after the last Bring, so that the newcomers are in it. With no newcomers the
  // arrival still goes out, with an empty list.
  void Finish(GameMaster::SummonType type) {
    arrival_->Set("Summoned", shown_)->Set("Order", cast_.master.GetMonsterOrder());
    arrival_->Set("Summoner", summoner_->ID)->Set("SummonType", type);
    RaiseAppear(cast_.master, newcomers_, arrival_);
    group_->Add(arrival_);
  }

 private:
  const SkillCast& cast_;
  Ref<MonsterInfo> summoner_;
  Ref<GameMessage> group_;
  Ref<GameMessage> arrival_;
  // Both lists run in step: the live monsters, which get the Appear event, and the copies that the
  // message shows.
  List<Ref<MonsterInfo>> newcomers_;
  List<Ref<MonsterInfo>> shown_;
};

// `leavingToo` are left out of the new line-up although they have not gone yet.
void Retreat(const SkillCast& cast, const Ref<MonsterInfo>& monster, const List<Ref<MonsterInfo>>& leavingToo = {}) {
  // Has to come before the query below, or the monster would be counted among those staying.
  monster->treated = true;
  const auto staying =
      cast.master.UntreatedMonsters().Where([&](const Ref<MonsterInfo>& other) { return !leavingToo.Contains(other); });
  // The line-up is settled before OnRetreat is raised, so a monster that a reaction brings in is
  // not part of it.
  const Ref<GameMessage> retreat = MakeRetreatMessage(cast.master, monster, staying);
  cast.master.OnMonsterEvent(monster, MonsterEvent::OnRetreat, cast.context);
  cast.Append(retreat);
}

Ref<MasterMonster> FindKind(int masterMonsterID) {
  return FindByID(MasterTable::Instance().MasterMonster, masterMonsterID);
}

}  // namespace

void MSSummon::Do(const SkillCast& cast) {
  if (MasterMonsterIDs.Empty()) MasterMonsterIDs.Add(MasterMonsterID);

  const auto isSummoner = [&](const Ref<MonsterInfo>& monster) { return monster->MasterMonsterID == SummonerMID; };
  // When no untreated monster of the wanted kind is found, the skill ends without any message.
  const Ref<MonsterInfo> summoner = SummonerMID < 0 ? cast.caster : cast.master.UntreatedMonsters().Find(isSummoner);
  if (!summoner) return;

  const int alreadyCalled = LivingMonsters(cast.master).Count([&](const Ref<MonsterInfo>& monster) {
    return MasterMonsterIDs.Contains(monster->MasterMonsterID);
  });
  // The smallest limit wins: with room for 2, a SummonCount of 3 and 4 of at most 5 already
  // called, one monster comes. At zero or below nothing is drawn, but the flourish and an empty
  // arrival are still sent.
  const int count = std::min({RoomOnStage(cast.master), SummonCount, MaxSummonCnt - alreadyCalled});

  Summoning summoning(cast, summoner, SummonerParticle);
  for (int i = 0; i < count; ++i) {
    // Always draws, even from a list of one: replays count on it.
    const int kind = cast.Battle()->PickRandom(MasterMonsterIDs);
    summoning.Bring(kind, PlaceFor(cast, summoner, i, Position), {SummoneeParticle});
  }
  summoning.Finish(SummonType);
}

std::string MSSummon::GetName(const std::string& name, const Ref<MonsterInfo>&) const {
  // The name mentions a monster only if exactly one of the two fields is in use and leads to a
  // single kind in the master table; otherwise it stays plain.
  Ref<MasterMonster> onlyKind;
  if (MasterMonsterID != -1 && MasterMonsterIDs.Empty()) onlyKind = FindKind(MasterMonsterID);
  if (MasterMonsterID == -1 && MasterMonsterIDs.Count() == 1) onlyKind = FindKind(MasterMonsterIDs[0]);
  return onlyKind ? ClientUtil::GetLocalStr(name, false, onlyKind->GetName()) : ClientUtil::GetLocalStr(name);
}

std::string MSSummon::GetDesc(const std::string& desc) const {
  std::string names;
  if (const Ref<MasterMonster> kind = FindKind(MasterMonsterID)) names = kind->GetName();
  if (!MasterMonsterIDs.Empty()) {
    // The separator goes in before the listed kinds are looked up, found or not.
    if (!names.empty()) names += ",";
    List<std::string> listed;
    // Going through the table puts the names in table order, not list order, and a kind listed
    // twice is named once.
    for (const auto& kind : MasterTable::Instance().MasterMonster) {
      if (MasterMonsterIDs.Contains(kind->ID)) listed.Add(kind->GetName());
    }
    names += Text::Join(listed, ",");
  }
  return ClientUtil::GetLocalStr(desc, false, names, SummonCount);
}

void MSSummonInOrder::Do(const SkillCast& cast) {
  Summoning summoning(cast, cast.caster, SummonerParticle);
  for (int index = 0; index < MasterMonsterIDs.Count(); ++index) {
    const int kind = MasterMonsterIDs[index];
    const auto isOfKind = [kind](const Ref<MonsterInfo>& monster) { return monster->MasterMonsterID == kind; };
    // A kind counts as present even if its monster is already treated. As Bring places each
    // newcomer at once, a kind listed twice comes once. Skipped kinds keep their index: of kinds
    // 10, 20 and 30 with 10 present, 20 is sent to 1 and 30 to 2.
    if (isOfKind(cast.caster) || cast.Stage()->Monsters.Any(isOfKind)) continue;
    summoning.Bring(kind, index, {SummoneeParticle, SummoneeAnimation});
  }
  summoning.Finish(SummonType);
}

void MSSplit::Do(const SkillCast& cast) {
  const Ref<GameMessage> split = cast.Make(MessageType::MonsterSplit);
  // With room for just one copy, it takes the caster's left side, as ordinal 0 does.
  const int count = std::min(RoomOnStage(cast.master), Count);
  List<Ref<MonsterInfo>> copies;
  for (int i = 0; i < count; ++i) {
    copies.Add(Spawn(cast, cast.caster, cast.caster->MasterMonsterID));
    Place(cast, copies.Last(), PlaceFor(cast, cast.caster, i));
  }
  split->ShowAll("Summoned", copies)->Set("Order", cast.master.GetMonsterOrder());
  split->Set("Summoner", cast.caster->ID);
  RaiseAppear(cast.master, copies, split);
  cast.Append(split);
}

void MSRetreat::Do(const SkillCast& cast) { Retreat(cast, cast.caster); }

void MSRetreatOther::Do(const SkillCast& cast) {
  // The list is fixed before the first one goes, and Retreat gets all of it. If A and B leave and
  // C stays, A's message already lists C alone, although B is still untreated at that moment.
  const auto leaving = LivingMonsters(cast.master).Where([&](const Ref<MonsterInfo>& monster) {
    return monster->MasterMonsterID == TargetMonID;
  });
  for (const auto& monster : leaving) Retreat(cast, monster, leaving);
}

void MSRetreatStage::Do(const SkillCast& cast) {
  // No list is passed here, so the line-up shrinks step by step: of A, B and C, the first message
  // still lists B and C, the next one C.
  for (const auto& monster : LivingMonsters(cast.master)) Retreat(cast, monster);
}

void MSMonsterDie::Do(const SkillCast& cast) {
  // Set first, so that reactions to the Suicide event no longer find the caster among the
  // untreated.
  cast.caster->treated = true;
  cast.master.OnMonsterEvent(cast.caster, MonsterEvent::Suicide, cast.context);
  cast.Append(cast.caster->GetDieMsg(cast.master)->Set("Suicide", true));
  cast.Battle()->AddKillLog(EMPTY_ID, cast.caster->ID);
}

void MSKillOthers::Do(const SkillCast& cast) {
  for (const auto& victim : GetTargetMonsters(cast.master, cast.caster, "AllOthers")) {
    // Must precede the blow, which is just as large as the victim's hit points and would not kill
    // through a defence. The event is raised on the hit message before that is appended, so
    // reactions hang below it.
    StripDeathDefences(victim);
    const Ref<GameMessage> hit = HitByMonster(cast.master, victim, victim->CurrentHP);
    cast.master.OnMonsterEvent(victim, MonsterEvent::DieByOtherMonster, hit);
    cast.Append(hit);
  }
}
