/*
 * Covers a battle while it loads: gathers the tips that suit the battle's mode, the player's level
 * and the monsters ahead, then shows one of them at random. Apply notes the start time and stores
 * the chosen tip's shortest showing time; once loading is finished, CheckClose waits on these two
 * before it closes the cover. Table rows, card and skin previews and found artifacts are all
 * turned into the same tip record first, so one method lays out every kind. A failed server
 * connection takes the cover down without that wait.
 */
#include "battle/view/widgets/battle_loading.h"

#include "battle/view/widgets/widget_support.h"
#include "core/services/textures.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

using Tip = BattleLoading::BLInfo;
using TipRows = List<Ref<MasterLoadingTip>>;

// Gives a list of at most one row, so an empty input stays empty and needs no check by the caller.
template <class T>
List<T> OneOf(const List<T>& list) {
  return Util::Randomize(list).Take(1);
}

// Sets neither a sprite name nor a picture width: the sprites stay hidden for such a tip, and the
// width follows the picture's own proportions.
Tip TipOf(const Ref<MasterLoadingTip>& row) {
  return {.title = row->Title,
          .desc = row->Desc,
          .img = row->Img,
          .titleY = row->TitleY,
          .descY = row->DescY,
          .imgY = row->ImgPosY,
          .imgSizeY = row->ImgSizeY,
          .minShowSec = row->MinShowSec,
          .descSize = row->DescSize,
          .monsterImage = row->IsMonster};
}

// Serves card backs and skins alike. The sprite shares the picture's centre at height 50 and is
// 190 by 330 against 180 by 320, so it shows as a border 5 wide on each side.
Tip PreviewOf(const MasterData& row) {
  return {.title = row.GetName(),
          .desc = row.GetDesc(),
          .img = row.Img,
          .spriteName = "bar_10",
          .titleY = -150,
          .descY = -220,
          .imgY = 50,
          .imgSizeY = 320,
          .imgSizeX = 180,
          .spriteY = 50,
          .spriteSizeY = 330,
          .spriteSizeX = 190,
          .minShowSec = 2};
}

// Names no picture, only a sprite, and guildUI sends that sprite to guildSprite instead of the
// ordinary one.
Tip FindOf(const MasterGuildBattleArtifact& artifact) {
  return {.title = "FOUND_ARTIFACT_DESC",
          .desc = artifact.GetName() + "\n" + artifact.GetDesc(),
          .spriteName = artifact.Img,
          .titleY = -30,
          .descY = -100,
          .spriteY = 80,
          .spriteSizeY = 100,
          .spriteSizeX = 100,
          .minShowSec = 4,
          .guildUI = true};
}

// The member pointer names the field that holds the owner's id, so one loop serves the story,
// arena and legend arena stages though that field differs in each.
template <class Stage>
StageList MonstersOf(const List<Ref<Stage>>& stages, int Stage::* owner, int id) {
  StageList monsters;
  for (const Ref<Stage> stage : stages) {
    if ((*stage).*owner == id) monsters.Add(stage->Monsters);
  }
  return monsters;
}

// The tips of the rows, then one for each monster of the stages that has a tip of its own.
List<Tip> TipsOf(const TipRows& rows, const StageList& monsters) {
  List<Tip> tips;
  for (const Ref<MasterLoadingTip> row : rows) tips.Add(TipOf(row));
  // A monster that stands in several stages adds its tip once for each, which raises its chance in
  // the final draw.
  for (const List<int> stage : monsters) {
    for (const int id : stage) {
      const Ref<MasterMonster> monster = FindByID(MasterTable::Instance().MasterMonster, id);
      if (!monster || Util::IsNullOrEmptyOrNone(monster->Tip)) continue;
      tips.Add({.desc = monster->Tip,
                .img = monster->Img,
                .descY = -152,
                .imgY = 120,
                .imgSizeY = 200,
                .minShowSec = 2,
                .monsterImage = true});
    }
  }
  return tips;
}

// Starts from one random general tip for the player's level and lets the mode replace it, add
// monster tips to it, or both. The result can be empty, for instance for a mode that takes its own
// rows unconditionally and has none.
List<Tip> Candidates(int userLevel, const std::string& mod, int modID) {
  const MasterTable& tables = MasterTable::Instance();
  if (mod == "CardBackPreview") return {PreviewOf(*tables.MasterCardBack[modID])};
  if (mod == "SkinPreview" || mod == "SkinSetPreview") return {PreviewOf(*tables.UISkin[modID])};
  // An artifact id that is not in the table falls through to the ordinary tips below.
  if (mod == "FoundGuildBattleArtifact") {
    if (const auto artifact = FindByID(tables.MasterGuildBattleArtifact, modID)) return {FindOf(*artifact)};
  }

  const auto fitsLevel = [&](const auto& row) {
    return row->ShowLevelMin <= userLevel && userLevel <= row->ShowLevelMax;
  };
  const auto fitsDungeon = [&](const auto& row) { return row->ShowDungeons.Contains(modID); };
  const TipRows general = tables.LoadingTip.Where([](const auto& row) { return row->GameMod == "Normal"; });
  const TipRows ofMode = tables.LoadingTip.Where([&](const auto& row) { return row->GameMod == mod; });
  TipRows rows = OneOf(general.Where(fitsLevel));
  // Replaces the general tip only if there is something better, and tells whether it did, so that
  // a caller can fall back on monsters.
  const auto prefer = [&](const TipRows& better) {
    if (!better.Empty()) rows = better;
    return !better.Empty();
  };

  StageList monsters;
  if (mod == "DungeonEventDungeon" || mod == "TrainingDungeon") {
    prefer(ofMode.Where(fitsLevel).Where(fitsDungeon));
  } else if (mod == "StoryDungeon") {
    const auto dungeon = FindByID(tables.MasterStoryDungeonDungeon, modID);
    // The general tip is dropped here even if the dungeon has no tips; the stages' monsters are
    // then the only source.
    rows = dungeon ? dungeon->GetLoadingTips() : TipRows{};
    if (rows.Empty())
      monsters = MonstersOf(tables.MasterStoryDungeonStage, &MasterStoryDungeonStage::DungeonDungeonID, modID);
  } else if (mod == "MonsterDungeon") {
    monsters = tables.MasterMonsterDungeonDungeon[modID]->Stage;
  } else if (mod == "Outpost") {
    // Monsters join the general tip only when no general row names this dungeon.
    if (!prefer(OneOf(general.Where(fitsDungeon)))) monsters = tables.MasterOutpostDungeon[modID]->Stage;
  } else if (mod == "Arena") {
    monsters = MonstersOf(tables.ArenaStage, &MasterArenaStage::ArenaID, modID);
  } else if (mod == "LegendArena") {
    monsters = MonstersOf(tables.LegendArenaStage, &MasterLegendArenaStage::LegendArenaID, modID);
  } else if (mod == "MastersLab") {
    // The range is tested against modID, not the player's level, and its upper end is left out: a
    // row from 10 to 20 fits 10 to 19, so rows that meet at 20 do not both match.
    prefer(
        ofMode.Where([&](const auto& row) { return row->ShowLevelMin <= modID && modID < row->ShowLevelMax; }).Take(1));
  } else if (mod == "GuildBattle" || mod == "GuildBattle_Boss" || mod == "Rank") {
    // Neither level nor dungeon is tested for these modes: each row of the mode enters the draw.
    rows = ofMode;
  } else {
    prefer(ofMode.Where(fitsLevel).Take(1));
  }

  return TipsOf(rows, monsters);
}

}  // namespace

// The nickname goes in last, so a "[!]" inside a player's name is not taken for the colour mark.
// Without a user the "<Nick>" mark just vanishes.
std::string BattleLoading::ConvertStr(const std::string& key) {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  const std::string text =
      Text::Replace(ClientUtil::GetLocalStr(key), "[!]", ClientUtil::GetLocalStr("INTRO_HIGHLIGHT_COLOR"));
  return Text::Replace(text, "<Nick>", user ? UserInfo::GetNickname(user->Nickname) : "");
}

void BattleLoading::Apply(int userLevel, const std::string& mod, int modID) {
  // The time is taken before the tip is chosen, so CheckClose has a start to count from even if no
  // tip is found; the texts and minShowSec then stay as they were.
  startTime = FrameClock::RealNow();
  ShowIfBound(closeBtn, false);
  const List<Tip> tips = Candidates(userLevel, mod, modID);
  if (!tips.Empty()) Apply(tips[Util::RandomInt() % tips.Count()]);
}

void BattleLoading::Apply(const BLInfo& info) {
  // A stored text size of 0 means the scene's values have not been read yet. They must be read
  // before the first tip overwrites them, or later tips would take the first tip's size for the
  // scene's.
  if (oriDescSize == 0) {
    oriImgWidth = static_cast<int>(image->Size().x);
    oriImgHeight = static_cast<int>(image->Size().y);
    oriDescSize = text->fontSize;
    oriDescSpacing = text->spacingY;
  }
  title->SetText(Util::IsNullOrEmptyOrNone(info.title) ? "" : ConvertStr(info.title));
  // "A,B" becomes two lines, A and B, each converted on its own, so each piece may be a key.
  List<std::string> lines;
  if (!Util::IsNullOrEmptyOrNone(info.desc)) {
    for (const std::string piece : Text::Split(info.desc, ',')) lines.Add(ConvertStr(piece));
  }
  text->SetText(Text::Join(lines, "\n"));
  if (info.descSize < 1) {
    text->fontSize = oriDescSize;
    text->spacingY = oriDescSpacing;
  } else {
    text->fontSize = info.descSize;
    // Spacing grows with the font and is rounded up: with a scene size of 20 and spacing of 6, a
    // tip of size 25 gets 7.5, so 8.
    text->spacingY = std::ceil(info.descSize / oriDescSize * oriDescSpacing);
  }
  text->GetNode()->SetLocalPosition({0, info.descY, 0});
  title->GetNode()->SetLocalPosition({0, info.titleY, 0});
  ShowPicture(info);

  // Both sprites go off first, because the previous tip may have used the other one.
  sprite->SetActive(false);
  guildSprite->SetActive(false);
  const Handle<Sprite> chosen = info.guildUI ? guildSprite : sprite;
  chosen->SetActive(!info.spriteName.empty());
  chosen->SetSprite(info.spriteName);
  chosen->SetSize({info.spriteSizeX, info.spriteSizeY});
  chosen->GetNode()->SetLocalPosition({0, info.spriteY, 0});
  minShowSec = info.minShowSec;
}

void BattleLoading::ShowPicture(const BLInfo& info) {
  constexpr std::string_view kFolder = "CHARIMG/";
  // Clearing the old texture first keeps the last tip's picture from standing in when this one
  // yields none, and makes the null test below meaningful.
  image->SetTexture(nullptr);
  if (info.monsterImage) {
    // The folder is recognised in upper or lower case but cut from the name as written:
    // "CharImg/wolf" gives "wolf".
    const bool inFolder = Text::ToUpper(info.img).starts_with(kFolder);
    CardCharacterImageHelper::ApplyCharacterImage(image, info.img.substr(inFolder ? kFolder.size() : 0));
  } else {
    ClientUtil::LoadTexture(info.img, image);
    image->SetSize({static_cast<float>(oriImgWidth), static_cast<float>(oriImgHeight)});
  }
  const Ref<Texture> picture = image->GetTexture();
  if (!picture) return;
  // A monster's height comes from its texture and ignores imgSizeY. Otherwise imgSizeY rules: 320
  // with a texture of 200 by 100 gives a width of 640, unless imgSizeX is above 0.
  const float height = info.monsterImage ? 2.25f * picture->Height() : info.imgSizeY;
  image->SetSize({info.imgSizeX > 0 ? info.imgSizeX : height * picture->Width() / picture->Height(), height});
  image->GetNode()->SetLocalPosition({0, info.imgY, 0});
}

Routine BattleLoading::CheckClose() {
  // Counts from the tip's appearance, not from the end of loading: a 4-second tip shown at 100
  // keeps the cover until 104 if loading ends at 101.5, and adds nothing if it ends at 107.
  co_await Until([&] { return FrameClock::RealNow() - startTime >= minShowSec; });
  Close();
}

void BattleLoading::Close() {
  ShowIfBound(closeBtn, false);
  blocker->Off();
}

// Stops the music and listens for a lost connection while the cover is enabled; OnDisable must
// mirror the subscription, since it names this object.
void BattleLoading::OnEnable() {
  SoundManager::Instance()->BGMPlayer->Stop();
  RadioStation::OnServerCommFail.Subscribe(this, &BattleLoading::OnServerCommFail);
  // Nobody sees the pause that letting go of the pictures nothing shows any more may cause.
  After(0.3f, [] { ClientUtil::ReleaseUnusedPictures(); });
}

void BattleLoading::OnDisable() { RadioStation::OnServerCommFail.Unsubscribe(this, &BattleLoading::OnServerCommFail); }

// Starts the music that OnEnable stopped and hides the cover at once, whatever time the tip has
// left.
void BattleLoading::OnServerCommFail() {
  SoundManager::Instance()->BGMPlayer->Play();
  SetActive(false);
}
