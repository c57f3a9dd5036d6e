#include "battle/engine/pvp_master.h"

#include "battle/engine/engine_support.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/guild_battle_artifact.h"
#include "battle/model/warm_lines.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/player/user_info.h"

using namespace EngineSupport;

namespace {

using Code = PvPMaster::EPvPMessage;
using PvPNode = Ref<PvPMaster::PvPMessage>;

constexpr const char* kTurnRelay = "OnMyTurn";
constexpr const char* kDeathRelay = "OpponentDie";
constexpr const char* kMonsterRelay = "PvpAddMonster";

// The relays are the referee's alone, and the tutorial's verb has no place in a match. Asked at every move: compared
// as views, a verb of another length is told apart without a look at its letters.
bool MayComeFromPlayer(std::string_view verb) {
  return verb != kTurnRelay && verb != kDeathRelay && verb != kMonsterRelay && verb != "CheatUseCard";
}

// Read where it lies, without holding the player: each relay and node asks it.
const std::string& UserIdOf(const Ref<GMPvP>& engine) { return engine->battleStatus->User->objectId; }

Ref<MiddleManAction> RelayTo(const std::string& userId, const char* verb) {
  const auto relay = New<MiddleManAction>(verb);
  relay->UserId = userId;
  return relay;
}

// A move's node takes its relays and the turn's ends and starts: room for a few at once spares growing the list one
// by one.
void AddChild(const PvPNode& parent, PvPNode child) {
  constexpr int kUsualChildren = 4;
  if (parent->children.Empty()) parent->children.Reserve(kUsualChildren);
  parent->children.Add(std::move(child));
}

PvPNode AddNode(const PvPNode& parent, Code code, const std::string& target) {
  const auto node = New<PvPMaster::PvPMessage>();
  node->msg = code;
  node->target = target;
  AddChild(parent, node);
  return node;
}

Ref<GameMessage> ChildOfType(const Ref<GameMessage>& message, MessageType type) {
  return message->children.Find([type](const auto& child) { return child->Is(type); });
}

std::string DescribeWave(const Ref<GameMessage>& summon) {
  const auto monsters = summon->Get("Summoned").As<List<Ref<MonsterInfo>>>();
  const auto describe = [](const Ref<MonsterInfo>& monster) {
    return Format("{0}:{1}", monster->MasterMonsterID, static_cast<int>(monster->atb));
  };
  return Text::Join(monsters.Select(describe), ",");
}

int NexusBonusAgainstOpponent(const BattleUser& user) {
  return ToInt32(OfKind<GBA_IncOtherNexusHP>(user.GBArtifacts).Sum([](const auto& a) { return a->Value * a->Stack; }));
}

double TranscendenceFactor(const BattleUser& user) {
  return 1 + user.cardinfos.Sum([](const auto& card) {
    return card->IsTr && card->Grade >= 0 ? MasterTable::Const()->TrGradePvPScores[card->Grade] : 0;
  });
}

double RuneFactor(const BattleUser& user) {
  if (!user.UseRune) return 1;
  if (const auto combination = UserInfo::GetRuneCombination(user.RuneInfos)) return combination->PvPScore + 1;
  return 1 + user.RuneInfos.Sum([](const Ref<RuneInfo>& rune) {
    const auto row = rune ? rune->GetMasterRune() : nullptr;
    return row ? row->PvPScore : 0;
  });
}

double EquipmentFactor(const BattleUser& user) {
  return 1 + user.EquipInfos.Sum([](const Ref<EquipmentInfo>& piece) {
    const auto row = piece ? piece->GetMasterEquip() : nullptr;
    return row ? row->PvPScore + piece->GetAdditionalAbility().Sum(&MasterEquipmentAdditionalAbility::PvPScore) : 0;
  });
}

}  // namespace

// Kept in place up to a few, and in a list of its own only beyond: a move's walk relays one or two, and a list would
// be made and dropped at every move and relay.
class PvPMaster::Relays {
 public:
  void Add(Ref<::MiddleManAction> relay) {
    if (more_.empty() && count_ < kKept) {
      kept_[count_++] = std::move(relay);
      return;
    }
    if (more_.empty()) more_.assign(std::make_move_iterator(kept_), std::make_move_iterator(kept_ + count_));
    more_.push_back(std::move(relay));
  }
  std::span<const Ref<::MiddleManAction>> Items() const {
    return more_.empty() ? std::span<const Ref<::MiddleManAction>>(kept_, count_) : std::span(more_);
  }
  const Ref<::MiddleManAction>& Last() const { return Items().back(); }

 private:
  static constexpr int kKept = 4;
  Ref<::MiddleManAction> kept_[kKept];
  int count_ = 0;
  std::vector<Ref<::MiddleManAction>> more_;
};

void PvPMaster::Init(const Ref<GMPvP>& first, const Ref<GMPvP>& second) {
  master1 = first;
  master2 = second;
  const double meanScore = (GetStatScore(master1) + GetStatScore(master2)) * 0.5;
  master1->Init(meanScore, true, NexusBonusAgainstOpponent(*master2->User()));
  master2->Init(meanScore, false, NexusBonusAgainstOpponent(*master1->User()));
  firstId_ = UserIdOf(master1);
  secondId_ = UserIdOf(master2);
}

double PvPMaster::GetStatScore(const Ref<GMPvP>& master) {
  const auto tuning = MasterTable::Const();
  const auto user = master->User();
  const double base = user->cardinfos.Sum(&CardInfoInBattle::RcvOrigin) * tuning->PvPStatScoreRatioRcv +
                      user->cardinfos.Sum(&CardInfoInBattle::AtkOrigin) * tuning->PvPStatScoreRatioAtk +
                      tuning->PvPStatScoreRatioHth * user->maxHP;
  return TranscendenceFactor(*user) * base * RuneFactor(*user) * EquipmentFactor(*user);
}

PvPNode PvPMaster::Action(const Ref<UserAction>& act) {
  const std::string& player = act->UserId;
  if (!currentTurn.empty() && player != currentTurn) return nullptr;
  const auto node = New<PvPMessage>();
  if (gameover) return node;
  if ((player != firstId_ && player != secondId_) || !MayComeFromPlayer(act->Action)) return nullptr;

  node->target = player;
  // A room's thread plays many matches in turn, and this match's records come cold: the lines the mover's engine reads
  // are asked for together before its move, its own record's among them. The other engine plays only the relays, and
  // asking for its lines too cost more than it gave.
  const auto mover = EngineOf(player);
  WarmLines::AskFor(mover.Get());
  if (mover->battleStatus) mover->battleStatus->Warm();
  node->innerMsg = mover->Action(act);
  if (!node->innerMsg) return nullptr;

  Relays relays;
  GatherRelays(node, node->innerMsg, relays);
  if (currentTurn.empty() && master1->battleStatus->Initialized && master2->battleStatus->Initialized) {
    relays.Add(RelayTo(firstId_, kTurnRelay));
  }
  for (const auto& relay : relays.Items()) AddChild(node, MiddleManAction(relay));

  if (node->children.Any([](const auto& child) { return child->msg == Code::PopupOpen; })) {
    AddNode(node, Code::EndPlayerTurn, player);
  }
  // The turn goes to the opponent, except that the first one is master1's whoever was the last to start.
  const auto isTurn = [](const Ref<::MiddleManAction>& relay) { return std::string_view(relay->Action) == kTurnRelay; };
  if (const auto turn = std::ranges::find_if(relays.Items(), isTurn); turn != relays.Items().end()) {
    AddNode(node, Code::EndPlayerTurn, player);
    AddNode(node, Code::StartPlayerTurn, (*turn)->UserId);
  }
  return node;
}

List<Ref<MiddleManAction>> PvPMaster::HandleMessage(const PvPNode& node, const Ref<GameMessage>& message) {
  Relays relays;
  GatherRelays(node, message, relays);
  List<Ref<::MiddleManAction>> found;
  for (const auto& relay : relays.Items()) found.Add(relay);
  return found;
}

// Every node of an engine's tree is visited and few relay anything, so the walk fills one list.
void PvPMaster::GatherRelays(const PvPNode& node, const Ref<GameMessage>& message, Relays& relays) {
  if (gameover || !message) return;
  const auto tellTurnHolder = [&](Code code) { AddNode(node, code, currentTurn == firstId_ ? firstId_ : secondId_); };
  const auto passTurn = [&](const char* verb) {
    currentTurn = OpponentOf(node->target);
    relays.Add(RelayTo(currentTurn, verb));
  };

  // The waves chosen are only told where a screen watches the match.
  if (message->Type == MessageType::General && message->Shown() &&
      ChildOfType(message, MessageType::OnSelectNextMonster)) {
    selectedMonsters.Add(DescribeWave(ChildOfType(message, MessageType::Summon)));
  }
  // What the referee passes on is of the types that the rules read back; any other may not have been made.
  switch (message->ReadBack() ? message->Type : MessageType::General) {
    case MessageType::BattleEnd:
      winner = message->Param1 == 1 ? node->target : OpponentOf(node->target);
      loser = OpponentOf(winner);
      gameover = true;
      AddNode(node, Code::PlayerWin, "")->param = winner;
      break;
    case MessageType::UseSwapChance: tellTurnHolder(Code::UseSwapChance); break;
    case MessageType::OpenPopup: tellTurnHolder(Code::PopupOpen); break;
    case MessageType::OnSelectNextMonster: tellTurnHolder(Code::NextMonsterSelected); break;
    case MessageType::OnMulliganNextMonster: tellTurnHolder(Code::NextMonsterMulligan); break;
    case MessageType::PvPMonPass:
      relays.Add(RelayTo(OpponentOf(node->target), kMonsterRelay));
      relays.Last()->Param1 = message->Param1;
      relays.Last()->obj = message->Get("MonsterInfo");
      break;
    case MessageType::UserDie: passTurn(kDeathRelay); break;
    case MessageType::PvPTurnPassed: passTurn(kTurnRelay); break;
    default: break;
  }
  // The walk changes nothing under the message: its children are visited where they lie.
  for (const Ref<GameMessage>& child : message->children.Items()) GatherRelays(node, child, relays);
}

PvPNode PvPMaster::MiddleManAction(const Ref<::MiddleManAction>& relay) {
  const auto receiver = EngineOf(relay->UserId);
  if (std::string_view(relay->Action) == kTurnRelay) currentTurn = relay->UserId;
  const auto node = New<PvPMessage>();
  node->target = receiver == master1 ? firstId_ : secondId_;
  node->innerMsg = receiver->MiddleManAction(relay);
  Relays relays;
  GatherRelays(node, node->innerMsg, relays);
  for (const auto& next : relays.Items()) AddChild(node, MiddleManAction(next));
  return node;
}

Ref<GMPvP> PvPMaster::EngineOf(const std::string& userId) const { return userId == firstId_ ? master1 : master2; }

const std::string& PvPMaster::OpponentOf(const std::string& userId) const {
  return userId == firstId_ ? secondId_ : firstId_;
}
