#include "battle/view/results/reward_popup.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/services/app_util.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "platform/render/screen.h"
#include "platform/scene/tween.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/results/card_reveal.h"

using ClientUtil::GetLocalStr;
using ClientUtil::GetRewardName;

namespace {

constexpr float kArtifactNameWidth = 300;
constexpr float kArtifactNameDrop = 20;
constexpr float kArtifactDescLift = 40;
// The box keeps this far from the window's top and bottom edges.
constexpr float kWindowMargin = 24;
// From the title's middle down to the end of the two lines of description under it.
constexpr float kTitleBlockDepth = 110;
// Between the tiles and the top of the button.
constexpr float kButtonGap = 8;

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Keys read with the key they go with, never shown by themselves.
bool IsCompanionKey(const std::string& key) {
  return key == "StageIndex" || key == "RaidBoxTier" || key == "PvPArenaBoxTier" || key == "DungeonEventID" ||
         key == "Extra" || key == "Hour" || key == "EventCardPieceID" || key == "TrPieceID" || key == "CardPieceID" ||
         key == "RandomCard";
}

// Kinds whose first row, 0, is given as a reward: any other value below 1 gives nothing and fills no box.
bool NamesARow(const std::string& key) { return Text::Contains(key, "Rune") || key == "UISkin"; }

bool IsCardKey(const std::string& key) { return key == "Card" || key == "NewCard" || key == "UpdatedCard"; }

// "RewardType" and "RewardValue" become one pair named by the type.
void JoinTypeAndValue(Dict& entry) {
  if (!entry.Contains("RewardType") || !entry.Contains("RewardValue")) return;
  const std::string type = entry["RewardType"].ToString();
  const Value value = entry["RewardValue"];
  entry.Remove("RewardType");
  entry.Remove("RewardValue");
  entry.Set(type, value);
}

Ref<CardInfo> OwnedCard(const Value& record) {
  const Ref<CardInfo> copy = New<CardInfo>();
  Util::CopySameNameValues2(record, *copy);
  const Ref<UserInfo> user = AppServices::CurrentUser();
  const int id = copy->ID;
  if (user) {
    if (auto own = user->allCards.Find([id](const Ref<CardInfo>& card) { return card->ID == id; })) return own;
  }
  // Not among the player's cards: reveal it as the server described it.
  copy->UpdateBasicInfo(0, false);
  return copy;
}

std::optional<int> WholeNumber(const Value& value) {
  if (value.IsInteger()) return value.As<int>();
  return Text::TryParseInt(value.ToString());
}

}  // namespace

void RewardPopupItem::OnCreate() {
  if (startEffect) startEffect->SetActive(false);
  itemRoot->SetActive(false);
  if (guildUISprite) guildUISprite->SetActive(false);
}

void RewardPopupItem::ShowTile() {
  GetNode()->SetActive(true);
  if (cardViewer) cardViewer->SetActive(false);
  itemDesc->SetText("");
}

void RewardPopupItem::ShowItem() {
  itemRoot->SetActive(true);
  if (startEffect) {
    startEffect->SetActive(false);
    startEffect->SetActive(true);
  }
}

void RewardPopupItem::Apply(Dict entry) {
  JoinTypeAndValue(entry);
  for (const auto& [key, value] : entry) {
    if (IsCompanionKey(key)) continue;
    if (key == "Name" || key == "Desc" || key == "EndDate") {
      ShowText(key, value);
    } else {
      ShowReward(entry, key, value);
    }
  }
}

// The title, the description or the end of what was given, on the pop-up.
void RewardPopupItem::ShowText(const std::string& key, const Value& value) {
  if (key == "Name") {
    if (!value.ToString().empty()) popup->title->SetText(GetLocalStr(value.ToString()));
  } else if (key == "Desc") {
    popup->desc->SetText(GetLocalStr(value.ToString()));
  } else {
    const DateTime end = value.To<DateTime>();
    popup->desc->SetText(GetLocalStr("UNTILE_DATE_FORM", false, end.Year(), end.Month(), end.Day(), end.Hour(),
                                     end.Minute(), end.Second()));
  }
}

// The tile of one kind of reward; a kind whose companion key is missing shows nothing.
void RewardPopupItem::ShowReward(Dict& entry, const std::string& key, const Value& value) {
  if (StartsWith(key, "CardPiece")) {
    if (!entry.Contains("CardPieceID")) return;
    itemBox->SetActive(true);
    itemBox->SetBox(key, value.To<int>(), entry["CardPieceID"].To<int>());
    ShowTile();
  } else if (key == "EventCardPiece") {
    if (!entry.Contains("EventCardPieceID") || !entry.Contains("DungeonEventID")) return;
    itemBox->SetActive(true);
    itemBox->SetBox(key, entry["EventCardPieceID"].To<int>(), entry["DungeonEventID"].To<int>());
    ShowTile();
  } else if (key == "CardSkin") {
    itemBox->SetBox(key, value.To<int>(), -1);
  } else if (key == "MailBox") {
    if (value.To<bool>()) popup->Send(EPopupMsg::FetchUserMail);
  } else if (key == "DungeonEventToken") {
    if (!entry.Contains("DungeonEventID")) return;
    itemBox->SetActive(true);
    itemBox->SetBox(key, value.To<int>(), entry["DungeonEventID"].To<int>());
    ShowTile();
  } else if (StartsWith(key, "SkinItem_")) {
    ShowSkinItem(key.substr(9));
  } else if (key == "GBArtifact") {
    ShowGuildArtifact(value.To<int>());
  } else if (key == "TrPiece") {
    itemBox->SetBox(New<GeneralReward>(entry));
  } else {
    const std::optional<int> amount = WholeNumber(value);
    if (!amount) return;
    if (*amount < 1 && !NamesARow(key)) return;
    int extra = -1;
    const std::string extraKey = key == "CustomEvent" ? "Hour" : "Extra";
    if (entry.Contains(extraKey)) extra = WholeNumber(entry[extraKey]).value_or(-1);
    itemBox->SetActive(true);
    itemBox->SetBox(key, *amount, extra);
    ShowTile();
    // An amount's box shows its picture and count: the name of its kind stands under it, unless the box names it.
    if (!itemBox->itemLabel || !itemBox->itemLabel->IsActive())
      itemDesc->SetText(GetRewardName(key, *amount, false, extra));
  }
}

// A piece of a screen skin shows its own picture, without a count.
void RewardPopupItem::ShowSkinItem(const std::string& name) {
  itemBox->gemNum->SetText("");
  itemBox->gemImg->SetActive(false);
  if (!itemBox->tex1) return;
  itemBox->tex1->SetActive(true);
  const Handle<Picture> picture = itemBox->tex1;
  StartRoutine(ClientUtil::LoadTexture(
      "UISkinItem/" + name,
      [picture](const Ref<Texture>& texture) {
        if (texture && picture) picture->SetTexture(texture);
      },
      FilterMode::Bilinear));
}

void RewardPopupItem::ShowGuildArtifact(int id) {
  // The reward names the artifact by its id, whatever the table's order.
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, id);
  if (!artifact) return;
  itemBox->SetActive(true);  // its count label carries the name
  itemBox->gemImg->SetActive(false);
  if (itemBox->tooltip) itemBox->tooltip->SetEnabled(false);
  if (guildUISprite) {
    guildUISprite->SetActive(true);
    guildUISprite->SetSprite(artifact->Img);
  }
  // The name, wider than the box, centred under the artifact's picture.
  const Handle<Label> name = itemBox->gemNum;
  name->anchors = {};
  name->alignment = TextAlignment::Center;
  name->SetText(artifact->GetName());
  name->SetWidth(kArtifactNameWidth);
  name->GetNode()->SetLocalX(0);
  name->GetNode()->SetLocalY(name->GetNode()->LocalPosition().y - kArtifactNameDrop);
  const Handle<Node> desc = popup->desc->GetNode();
  desc->SetLocalY(desc->LocalPosition().y + kArtifactDescLift);
}

void RewardPopUp::OnCreate() {
  tileTemplate->SetActive(false);
  black->SetActive(false);
  button->SetActive(false);
}

void RewardPopUp::SetData(const Ref<GeneralReward>& reward, const std::string& titleKey, const std::string& descKey,
                          Callback end) {
  SetData(List<Value>{Value(reward)}, titleKey, descKey, std::move(end));
}

void RewardPopUp::SetData(const List<Value>& rewards, const std::string& titleKey, const std::string& descKey,
                          Callback end) {
  onEnd = std::move(end);
  if (rewards.Empty()) {
    Close();
    return;
  }
  title->SetText(GetLocalStr(titleKey.empty() ? "DefaultRewardTitle" : titleKey));
  desc->SetText(descKey.empty() ? "" : GetLocalStr(descKey));
  button->SetActive(false);
  List<Ref<CardInfo>> cards;
  List<int> copies;
  List<Value> items;
  const auto takeNotice = [this](const std::string& key, const Value& value) {
    if (key == "CustomEvent") {
      const int setID = value.To<int>();
      const bool gacha = MasterTable::Instance().EnchantEvent.Any(
          [setID](const Ref<EnchantEvent>& row) { return row->SetID == setID && row->Action == "ShowGacha"; });
      if (gacha) {
        ClientUtil::AddNotiData("NewCardGachaItems", {setID});
        ClientUtil::AddNotiData("LastCardGachaItems", {setID});
        SendToFather(EPopupMsg::UpdateShopAndGachaNoti);
      }
    } else if (key == "UserExp") {
      totalRewardedUserExp += value.To<int>();
    }
  };
  for (const Value& reward : rewards) {
    if (reward.IsNone()) continue;
    // A reward's record lies on a tile, a card among them (one the player has already seen revealed, as a summon's
    // new heroes) with its name.
    if (const Ref<GeneralReward> general = reward.RecordIf<GeneralReward>()) {
      takeNotice(general->RewardType, general->RewardValue);
      if (general->RewardType != "SkinItem_Nickname") items.Add(reward);
      continue;
    }
    Value entry = reward;
    Dict& pairs = entry.AsMap();
    bool isCard = false;
    for (const auto& [key, value] : pairs) {
      // A card's record from a reply is revealed.
      if (IsCardKey(key)) {
        cards.Add(OwnedCard(value));
        copies.Add(pairs.Contains("OverlapCnt") ? pairs["OverlapCnt"].To<int>() : 1);
        isCard = true;
      } else {
        takeNotice(key, value);
      }
    }
    if (isCard) continue;
    JoinTypeAndValue(pairs);
    if (!pairs.Contains("SkinItem_Nickname")) items.Add(entry);
  }
  StartRoutine(ShowItems(cards, copies, items));
}

void RewardPopUp::OverrideTitle(const std::string& text) { title->SetText(text); }

Routine RewardPopUp::RevealCard(Ref<CardInfo> card, int copies) {
  const Ref<Box<bool>> done = New<Box<bool>>();
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<ICardGetView>(
      ICardGetView::kScene,
      [card, copies, done](Handle<ICardGetView> view) { view->Show(card, [done] { done->value = true; }, copies); },
      this);
  request.failCallback = [done] { done->value = true; };
  ClientUtil::OpenScreen(std::move(request));
  co_await Until([done] { return done->value; });
}

Routine RewardPopUp::ShowItems(List<Ref<CardInfo>> cards, List<int> copies, List<Value> items) {
  if (!cards.Empty()) {
    root->SetActive(false);
    black->SetActive(true);
    for (int i = 0; i < cards.Count(); ++i) co_await RevealCard(cards[i], copies[i]);
    black->SetActive(false);
    if (items.Empty()) {
      Close();
      co_return;
    }
    root->SetActive(true);
  }
  for (const Value& entry : items) AddTile(entry);
  LayOut(tiles.Count());

  co_await RealSeconds(0.075f);
  float delay = 0.15f;
  for (int i = 0; i < tiles.Count(); ++i) {
    tiles[i]->ShowItem();
    if (!fastForward || i == tiles.Count() - 1) {
      co_await RealSeconds(delay);
      delay *= 0.95f;
    }
  }
  button->SetActive(true);
  button->GetNode()->SetLocalScale(Vec3{0.67f, 0.67f, 1});
  Tween::Scale(button, 1, 0.12f).Eased(Ease::OutSine).Unscaled();
}

void RewardPopUp::AddTile(const Value& entry) {
  // A record shows its kind and amount, as a reply's entry of that kind does.
  const Ref<GeneralReward> given = entry.RecordIf<GeneralReward>();
  const Dict pairs = given ? Dict{{given->RewardType, given->RewardValue}} : entry.AsMap();
  const Ref<GeneralReward> reward =
      given ? New<GeneralReward>(given->RewardType, given->RewardValue) : New<GeneralReward>(pairs);
  if (reward->RewardType == "Rune") {
    const auto same = tiles.Find([&](const Handle<RewardPopupItem>& tile) {
      return tile->generalReward->RewardType == "Rune" && tile->generalReward->RewardValue == reward->RewardValue;
    });
    if (same) {
      const Handle<Label> count = same->itemBox->gemNum;
      count->SetText(ToText(Text::TryParseInt(count->GetText()).value_or(1) + 1));
      return;
    }
  }
  const auto same = tiles.Find([&](const Handle<RewardPopupItem>& tile) {
    return tile->generalReward->IsAddableType() && tile->generalReward->IsSameReward(reward);
  });
  if (same) {
    const Ref<GeneralReward>& sum = same->generalReward;
    sum->RewardValue += reward->RewardValue;
    // A tile that names its reward carries the count in its name, as hero pieces do: the name is made anew.
    if (same->itemBox->itemLabel && same->itemBox->itemLabel->IsActive()) {
      same->itemBox->SetBox(sum->RewardType, sum->RewardValue, sum->Extra);
    } else {
      same->itemBox->gemNum->SetText(ToText(sum->RewardValue));
    }
    return;
  }
  const Handle<RewardPopupItem> tile = Instantiate(tileTemplate, grid);
  tile->popup = this;
  tile->SetActive(true);
  tile->Apply(pairs);
  tile->generalReward = reward;
  tiles.Add(tile);
}

// Larger grids shrink a little. The title and the button stand where the scene puts them, clear of three lines; past
// three lines they move apart, and the panel behind grows with them.
void RewardPopUp::LayOut(int count) {
  const int perLine = std::max(grid->maxPerLine, 1);
  const int t = std::max(count, 1);
  const float scale = 1 - 0.05f * static_cast<float>(std::min(t, perLine));
  grid->GetNode()->SetLocalScale(Vec3{scale, scale, 1});
  const int lines = (t - 1) / perLine + 1;
  if (lines > 3) {
    const float d = grid->cellHeight * static_cast<float>(lines - 3) * 0.5f + 15;
    const Handle<Node> top = titleRoot;
    const Handle<Node> bottom = button->GetNode();
    top->SetLocalY(top->LocalPosition().y + d * 0.5f);
    bottom->SetLocalY(bottom->LocalPosition().y - d * 0.5f);
    if (frame) frame->SetHeight(frame->Height() + d);
  }
  grid->Reposition();
  KeepInWindow(grid->cellHeight * static_cast<float>(lines) * scale);
}

// However many lines there are, the box stays inside the window with its title and button on the screen: a box that
// would be taller stops at the window's edges, and the tiles scroll between the title and the button.
void RewardPopUp::KeepInWindow(float gridHeight) {
  const Handle<Node> top = titleRoot;
  const Handle<Node> bottom = button->GetNode();
  const Widget* face = Widget::On(*bottom);
  const auto between = [&] {
    const float above = top->LocalPosition().y - kTitleBlockDepth;
    const float below = -bottom->LocalPosition().y - (face ? face->Height() * 0.5f : 0) - kButtonGap;
    return 2 * std::min(above, below);
  };
  // The tiles' lines, and the names under the last of them, stand whole: the title and the button move apart for
  // them, and the panel grows with them, as far as the window lets it.
  const float needed = tileView ? std::max(gridHeight, tileView->ContentBounds().height) : 0;
  if (const float shortfall = needed - between(); shortfall > 0) {
    top->SetLocalY(top->LocalPosition().y + shortfall * 0.5f);
    bottom->SetLocalY(bottom->LocalPosition().y - shortfall * 0.5f);
    if (frame) frame->SetHeight(frame->Height() + shortfall);
  }
  const float room = Screen::DesignRect().height - 2 * kWindowMargin;
  if (frame && frame->Height() > room) {
    const float excess = frame->Height() - room;
    frame->SetHeight(room);
    top->SetLocalY(top->LocalPosition().y - excess * 0.5f);
    bottom->SetLocalY(bottom->LocalPosition().y + excess * 0.5f);
  }
  if (!tileView) return;
  // The window hugs a grid that fits, so the tiles stand in the middle as they would without it.
  tileView->SetHeight(std::min(between(), needed));
  tileView->ResetPosition();
}

void RewardPopUp::ReqClose() {
  fastForward = true;
  if (button->IsActive()) Close();
}

void RewardPopUp::TapBlocker() {
  fastForward = true;
  if (opened) ReqClose();
}

void RewardPopUp::Close() {
  ScenePopupController::Close();
  if (totalRewardedUserExp > 0) SendToFather(EPopupMsg::OnRewardedUserExp, {totalRewardedUserExp});
  if (onEnd) onEnd();
}
