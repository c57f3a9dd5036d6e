/*
 * Builds a small fixed battle and lets tests read and write it through text paths. Reset makes the
 * tables, the engine and the battle and leaves them in the members that the other methods work on,
 * so it has to run first. Arrange and Expect both go through Read, which finds the object a path
 * starts from and follows the rest of the path with Step. The Give methods add skills, debuffs and
 * buffs, and Hit puts its outcome into `out`, where Expect can read it.
 */
#include "battle/rules/rules_fixture.h"

#include "battle/model/simple_rng.h"

namespace {

constexpr int kSeed = 7;

// On a message a number picks a child, and a key that is set wins over a field of the same name. A
// name that is neither gives an empty value, not an error. On a list, any word that is not a
// number gives the count.
Value Step(const Value& from, const std::string& name) {
  const std::optional<int> index = Text::TryParseInt(name);
  if (const auto message = from.RecordIf<GameMessage>()) {
    if (index) return message->children[*index];
    if (message->Has(MessageKey(name))) return message->Get(MessageKey(name));
    if (!ClassOf<GameMessage>().FindField(name)) return {};
  }
  if (from.IsList()) return index ? from[*index] : Value(from.AsList().Count());
  if (from.IsMap()) return from.Get(name);
  return GetField(*from.As<Ref<Object>>(), name);
}

std::string Show(const Value& value) {
  const auto message = value.RecordIf<GameMessage>();
  if (!message) return value.ToString();
  return Text::Join(message->children.Select([](const Ref<GameMessage>& child) { return EnumName(child->Type); }), ",");
}

}  // namespace

void RulesTest::Reset() {
  MasterTable& tables = Tables();
  // Only the first row is kept, so rows that GiveRow added in an earlier case are gone before the
  // next one.
  tables.MasterMonsterSkill = tables.MasterMonsterSkill.Take(1);
  tables.MasterMonster.Clear();
  for (int kind = 0; kind < 5; ++kind) AddMasterMonster("'Element':'Fire'");
  tables.MasterCard.Clear();
  for (const char* type : {"Hero", "Snowman"}) AddMasterCard("'Element':'Water','Job':'Monk'")->Type = type;
  tables.MasterSkill = tables.MasterSkill.Take(1);
  AddMasterSkill();

  const auto origin = New<BattleSnapShot>();
  origin->User = New<BattleUser>();
  origin->DungeonInfo = New<DungeonInfo>();
  origin->DungeonInfo->Stages = {New<StageInfo>()};
  origin->InitRandomState(kSeed);
  engine = New<GameMaster>(origin);
  battle = engine->battleStatus;
  out = engine->NewMessage();

  Arrange("user.currentHP=1000 user.maxHP=1000 user.initHP=1000 user.maxMP=10 user.HandCount=2");
  Arrange("user.CurrentSwapChance=2 user.MaxSwapChance=3 battle.turn=1 battle.Started=true");
  Arrange("battle.field=[1,2,3] battle.hand=[4,5] battle.deck=[6,7,8] battle.used=[9,10]");
  for (int id = 1; id <= 10; ++id) {
    const auto card = New<CardInfoInBattle>();
    card->ID = card->CardInfoID = id;
    card->AtkOrigin = card->AtkCurrent = 100;
    battle->User->AddCard(card);
  }
  m.Clear();
  for (int kind = 0; kind < 3; ++kind) {
    m.Add(New<MonsterInfo>());
    m.Last()->Generate(battle, kind, 1, 1);
    m.Last()->ID = 20 + kind;
  }
  engine->CurrentStage()->Monsters = m;
  battle->killLog.Add(New<BattleSnapShot::KillLog>());
  battle->AddNewSheet(1);
}

void RulesTest::Arrange(std::string_view assignments) {
  for (const std::string& word : Text::Tokens(assignments, " ")) {
    const size_t equals = word.find('=');
    // The search for the dot runs backwards from the equals sign, so a dot inside the value is not
    // taken for a path step. In `user.currentHP=1000` the dot is at 4 and the equals sign at 14:
    // `user` is read and its 9-letter field `currentHP` is set.
    const size_t dot = word.rfind('.', equals);
    const std::string text = word.substr(equals + 1);
    SetField(*Read(word.substr(0, dot)).As<Ref<Object>>(), word.substr(dot + 1, equals - dot - 1),
             text.starts_with('[') ? ParseJson(text) : text);
  }
}

void RulesTest::Expect(std::string_view expectations) {
  for (const std::string& word : Text::Tokens(expectations, " ")) {
    const size_t equals = word.find('=');
    std::string actual;
    try {
      actual = Show(Read(word.substr(0, equals)));
    } catch (const Error& error) {
      // A failed read becomes the actual text, so a case can expect the error's message, and the
      // remaining words are still checked.
      actual = error.what();
    }
    EXPECT_EQ(word.substr(0, equals + 1) + actual, word) << out->Describe();
  }
}

Value RulesTest::Read(std::string_view path) const {
  List<std::string> steps = Text::Split(path, '.');
  const std::string root = steps.RemoveAt(0);
  if (root == "draws") return Draws();

  Dict roots = {{"user", battle->User},
                {"battle", battle},
                {"dungeon", battle->DungeonInfo},
                {"stage", engine->CurrentStage()},
                {"out", out},
                {"kinds", engine->CurrentStage()->Monsters.Select(&MonsterInfo::MasterMonsterID)}};
  // The monsters come from `m`, not from the stage, so `m1` still names the same monster after the
  // stage's list has changed; `kinds` shows the stage's own list.
  for (int i = 0; i < m.Count(); ++i) roots.Set(Format("m{0}", i), m[i]);
  for (const auto& card : battle->User->cardinfos) roots.Set(Format("c{0}", card->ID), card);

  Value value = roots[root];
  for (const std::string& step : steps) value = Step(value, step);
  return value;
}

// Counts by replay: a second generator with the same seed is stepped until its `m_z` equals the
// battle's, so three draws take three steps. This relies on the battle's generator having started
// from kSeed and moved on by the same draws. Draws made during Reset count too.
int RulesTest::Draws() const {
  const auto fresh = New<BattleSnapShot>();
  fresh->InitRandomState(kSeed);
  int draws = 0;
  for (; fresh->random->m_z != battle->random->m_z; ++draws) fresh->RandomValue();
  return draws;
}

Ref<MasterMonsterSkill> RulesTest::GiveRow(const Ref<MonsterInfo>& mi, std::string_view fields) {
  const auto row = Fill(AddRow(Tables().MasterMonsterSkill, "'Condition':'TurnPassed','ActivateChance':1"), fields);
  mi->skill.Add(row->ID);
  return row;
}

void RulesTest::GiveSkill(const Ref<MonsterInfo>& mi, std::string_view json) {
  mi->MonsterSkills.Add(MonsterSkill::Read(Json(json)));
}

void RulesTest::GiveDebuff(const Ref<MonsterInfo>& mi, DebuffType type, int turns, double value) {
  mi->debuffs.Add(New<MonsterDebuff>(type, turns, battle->GetNextID(), value));
}

void RulesTest::GiveBuff(BuffType type, double value, int turns) {
  const auto buff = New<UserBuff>();
  buff->ID = battle->GetNextID();
  buff->buffType = type;
  buff->value = buff->maxValue = value;
  buff->lifeTime = turns;
  battle->User->userBuffList.Add(buff);
}

Ref<GameMessage> RulesTest::Hit(const Ref<MonsterInfo>& mi, int64_t damage, int damageType) {
  const Ref<GameMessage> hit = out->Add(mi->OnDamage(*engine, 1, damage, damage, damageType, 0, "", 0, true));
  mi->AfterDamage(*engine, hit, engine->GetBCB(1));
  return hit;
}
