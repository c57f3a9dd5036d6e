#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/rules/monsters/skill_event.h"

struct BattleSnapShot;
struct GameMaster;
struct GameMessage;
struct MonsterInfo;
struct SkillCast;

// A question a monster skill asks before it fires. Conditions only read: they draw nothing and change nothing.
struct MonsterSkillCondition : Object {
  virtual bool Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
                     const SkillEvent& checkValue) const = 0;
};

// Something to show before or after a skill's work. Playing it appends exactly one message.
struct MonsterEff : Object {
  virtual void Play(const SkillCast& cast) const = 0;
};

// The work of a monster skill, which also words the skill for its tooltip.
struct MonsterSkillExtension : Object {
  virtual void Do(const SkillCast& cast) = 0;
  // `mi` is empty when the skill is shown apart from a monster.
  virtual std::string GetName(const std::string& name, const Ref<MonsterInfo>& mi) const;
  virtual std::string GetDesc(const std::string& desc) const;

  // Any word but "None", "All" and "AllOthers" selects the caster.
  static List<Ref<MonsterInfo>> GetTargetMonsters(GameMaster& master, const Ref<MonsterInfo>& mi,
                                                  std::string_view target);
};

// A monster's reaction to events, read from master data. A monster and all its clones share the same skill objects,
// and the once-only history compares them by identity. Like the monster, it is the battle's and counts its references
// on the battle's thread alone.
struct MonsterSkill : Object {
  MonsterSkill() : Object(OneThread{}) {}

  std::string Name;
  std::string Desc;
  std::string ActionIcon;
  bool ShowActionText = true;
  bool ShowToast = false;
  bool ActivateOnlyOnce = false;
  Ref<MonsterSkillCondition> Cndt;
  Ref<MonsterSkillExtension> Do;
  List<Ref<MonsterSkillCondition>> Cndts;
  List<Ref<MonsterSkillExtension>> Dos;
  Ref<MonsterEff> PreEff;
  Ref<MonsterEff> PostEff;
  List<Ref<MonsterEff>> PreEffs;
  List<Ref<MonsterEff>> PostEffs;

  // Reads one entry of a master row's skill list; throws on bad data.
  static Ref<MonsterSkill> Read(const Value& json);

  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
               const Ref<GameMessage>& context);
  bool CheckCndts(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
                  const SkillEvent& eventType) const;
  bool HasMonsterEvent(MonsterEvent event) const;

  template <class T>
  List<Ref<T>> GetExtensions() const {
    List<Ref<T>> found;
    if (Do.Is<T>()) found.Add(Do.As<T>());
    for (const auto& extension : Dos) {
      if (extension.Is<T>()) found.Add(extension.As<T>());
    }
    return found;
  }

  template <class T>
  bool HasExtension() const {
    return Do.Is<T>() || Dos.Any([](const Ref<MonsterSkillExtension>& extension) { return extension.Is<T>(); });
  }

  std::string GetName() const;
  std::string GetName(const Ref<MonsterInfo>& mi) const;
  std::string GetDesc() const;
  std::string GetDesc(const std::string& desc) const;
  Ref<GameMessage> GetToastGameMessage(GameMaster& master);

 protected:
  // Records the firing in the monster's history when the skill may fire.
  bool TryFire(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType);
};

// The skill of an item on a monster: it shows no toast, and once begun it runs to its end.
struct MonsterItemSkill : MonsterSkill {
  using MonsterSkill::OnEvent;
  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, int monsterItemID, const SkillEvent& eventType,
               const Ref<GameMessage>& context);
};

// An object fixed to one of a monster's bones, with skills of its own.
struct MonsterItemInfo : CCClonable {
  using ClonedByCopy = MonsterItemInfo;  // every member is a public field

  int ID = 0;
  List<Ref<MonsterSkill>> Skills;
  std::string GUID;
  std::string BoneName;
  float X = 0;
  float Y = 0;
  float Z = 0;
  float Angle = 0;
  float Scale = 1;

  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
               const Ref<GameMessage>& context) const;
  Ref<MasterMonsterItem> GetMasterData() const;
};

// One phase of a monster's pattern.
struct MonsterSkillGroup : Object {
  MonsterSkillGroup() : Object(OneThread{}) {}

  int ID = -1;
  int RepeatCnt = 1;  // -1: the group never changes
  List<Ref<MonsterSkill>> Skills;
  List<int> NextSkillGroupIDs;
  List<double> NextSkillGroupChances;
  std::string ChangeTiming;  // the event that counts as one repeat; empty counts every event

  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
               const Ref<GameMessage>& context) const;
};

// Moves a monster from one group of skills to the next by weighted chance. Clones of the monster share the pattern,
// so a trial on a cloned battle advances the real one: replays count on it.
struct MonsterPattern : Object {
  MonsterPattern() : Object(OneThread{}) {}

  List<Ref<MonsterSkill>> BasicSkills;
  List<Ref<MonsterSkillGroup>> SkillGroups;
  int curSkillGroupID = -1;
  int CurSkillGroupRepeatedCnt = 0;  // battle state, which master data cannot preset

  static Ref<MonsterPattern> Read(const Value& json);

  void OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType, const Ref<GameMessage>& gm);
  Ref<MonsterSkillGroup> GetCurSkillGroup() const;
  List<Ref<MonsterSkill>> GetCurSkills() const;
  void SetNextSkillGroup(const Ref<BattleSnapShot>& battleStatus);

 private:
  Ref<MonsterSkillGroup> FindGroup(int id) const;
};
