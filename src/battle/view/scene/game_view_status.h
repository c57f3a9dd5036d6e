#pragma once

#include "base/geometry.h"
#include "platform/scene/handle.h"
#include "platform/scene/routine.h"

class ArenaCardsSelector;
class ArenaStarter;
class ArtifactInfoPanel;
class CardControllCenter;
class ClipPlayer;
class DeckCardList;
class ExtraComponentIconController;
class GasDamageUI;
class InBattleLeaderCardViewer;
class Label;
class MasteryViewer;
class Panel;
class Picture;
class RaidDamageMeter;
class RewardBar;
class RuneBoard;
class ScoreUI;
class SpeedChanger;
class Sprite;
class StageIndicator;
class SwapChanceView;
class TooltipBtn;
class TurnLimitUI;
class UIList;
class UserEquipViewer;
class UserInfoViewer;
class Widget;

// The battle screen's status display and its controls, as the scene gives them: the player's status, the rules'
// icons and gauges, the backgrounds and illustrations, and the buttons.
struct GameViewStatus {
  // The status display.
  Handle<UserInfoViewer> userInfo;
  Handle<Label> currentTurnText;
  int lastTurn = 0;
  std::string curDungeonName;
  Handle<StageIndicator> stageIndicator;
  Handle<Label> comfortRatio;
  Handle<Label> overCostStatRatio;
  Handle<UIList> BannedCardsList;
  Handle<UserEquipViewer> equipViewer;
  Handle<RuneBoard> runeBoard;
  Handle<RaidDamageMeter> DamageMeter;  // [optional] raid battles
  Handle<SwapChanceView> swapChanceView;
  Handle<ExtraComponentIconController> extraComponentIconController;
  RoutineHandle coroutineShowAllIcon;   // [no-reflect] the rules' icons, shown one after another
  Handle<MasteryViewer> masteryViewer;  // [optional]
  Handle<TurnLimitUI> TurnLimitUi;
  Handle<ScoreUI> ScoreUi;
  Handle<GasDamageUI> gasDamageUi;
  Handle<TooltipBtn> bagTooltip;
  Handle<Node> effLeaderSkillTagPrefab;
  List<Handle<Node>> effLeaderSkillTag;  // by card place index
  Handle<InBattleLeaderCardViewer> leaderCardViewInBattle;
  Handle<ArtifactInfoPanel> artifactPanel;
  Handle<Node> changeArtifactBoardEff;
  Handle<Node> mineGas;
  Handle<Node> mineGasAborb;
  Handle<Node> mineGasAborbed;
  Handle<Node> mineGasLeak;
  Handle<Node> mineGasWeak;
  Handle<Node> poisonLand;
  Handle<Node> poisonGas;
  int poisonLandUseCount = 0;
  int poisonGasUseCount = 0;
  Handle<RewardBar> arenaStageReward;            // [optional] arena battles
  Handle<RewardBar> arenaCoinReward;             // [optional] arena battles
  Handle<ArenaCardsSelector> arenaCardSelector;  // [optional]
  Handle<ArenaStarter> arenaStarter;             // [optional] while it is open
  Handle<Picture> backGroundImg;
  Handle<Picture> backGroundPart01;
  Handle<Panel> backGroundPartClippingPanel;
  Handle<Sprite> bgHair;
  Handle<Widget> bgBlocker;
  bool existBGPart = false;
  Vec3 oriBgPos;
  Handle<Node> illustrationPanel;
  Handle<ClipPlayer> illustrationAnim;
  Handle<Node> illustrationRoot;
  Handle<Picture> illustrationImage;
  Handle<Node> illustrationLive2D;  // [optional]
  Handle<Node> monsterIllustrationPanel;
  Handle<ClipPlayer> monsterIllustrationAnim;
  Handle<Picture> monsterIllustrationImage;

  // Controls.
  Handle<CardControllCenter> ccc;
  Handle<Node> deckArea;
  Handle<Node> discardTrickBtn;
  Handle<DeckCardList> deckCardList;
  Handle<SpeedChanger> speedChanger;
  Handle<Node> quitBtn;
  Handle<Node> helpBtn;
  Handle<Node> bagBtn;
  Handle<Node> speedBtn;
  Handle<Node> artifactBagBtn;
  Handle<Node> observingUI;
};
