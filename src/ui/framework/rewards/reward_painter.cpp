/*
 * Dresses an ItemBox for one reward. Paint finds the painter for the box's type in a table and
 * runs it, or Plain for a type that is not listed. What value_ and extra_ mean depends on the
 * painter: a record's index or ID, a tier, a variant, a length of time or a count. The painters
 * rely on ItemBox having undone the previous kind, so they set only what differs from a bare icon.
 * Sizes go through the box's own helpers where they can, so that the originals are saved for the
 * next reward.
 */
#include "ui/framework/rewards/reward_painter.h"

#include "battle/model/enums.h"
#include "core/services/textures.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/record_pictures.h"

namespace {

constexpr int kNameFontSize = 12;
constexpr int kFirstElementCardEvent = 33;
constexpr std::string_view kElementCards[] = {"FireCard", "WaterCard", "EarthCard"};
// Where a portrait stands in its tile, in shares of its own size: raised, so that its upper part shows.
constexpr Vec2 kHeroPortraitShift{-0.075f, 0.2f};
constexpr Vec2 kMonsterPortraitShift{0, 0.15f};

bool IsMonsterImage(const std::string& image) {
  return image.starts_with("Monsters") || image.starts_with("MonsterSet");
}

}  // namespace

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
Vec2 RoundedSize(Vec2 size) {
  return {static_cast<float>(RoundHalfEven(size.x)), static_cast<float>(RoundHalfEven(size.y))};
}

void RewardPainter::Paint() {
  using P = RewardPainter;
  // Built once, on the first call. Types that share a painter are told apart inside it by
  // box_.type.
  static const Map<std::string, void (P::*)()> kinds = {
      {"Card", &P::Card},
      {"CardPiece", &P::CardPiece},
      {"EventCardPiece", &P::EventCardPiece},
      {"HeroPiece", &P::HeroPiece},
      {"CardSkin", &P::CardSkin},
      {"CardBack", &P::CardBack},
      {"RandomCard", &P::RandomCard},
      {"SelectMythCard", &P::SelectMythCard},
      {"GachaTicket", &P::GachaTicket},
      {"SelectionGacha", &P::SelectionGacha},
      {"RuneGacha", &P::RuneGacha},
      {"Rune", &P::Rune},
      {"RandomRune", &P::RandomRune},
      {"RandomRuneByRange", &P::RandomRuneByRange},
      {"Equipment", &P::Equipment},
      {"UISkin", &P::UISkin},
      {"UISkinSet", &P::UISkinSet},
      {"UserTitle", &P::UserTitle},
      {"RandomBox", &P::RandomBox},
      {"RewardSelectBox", &P::RewardSelectBox},
      {"RewardInfoBox", &P::RewardInfoBox},
      {"PvPArenaBox", &P::PvPArenaBox},
      {"PickupSummonTicket", &P::VariantTicket},
      {"DungeonEventToken", &P::VariantTicket},
      {"DungeonEventTicket", &P::VariantTicket},
      {"TrPiece", &P::TrPiece},
      {"EventToken", &P::EventToken},
      {"StaminaMembership", &P::Membership},
      {"GoldMembership", &P::Membership},
      {"DiaMembership", &P::Membership},
      {"LoginMembership", &P::Membership},
      {"SummonMembership", &P::Membership},
      {"CustomEvent", &P::CustomEvent},
      {"None", &P::None},
  };
  (this->*kinds.GetOr(box_.type, &P::Plain))();
}

void RewardPainter::ShowName(std::string name) {
  // The text must be in gemNum before TextMode runs, which moves it to the itemLabel if there is
  // one.
  box_.gemNum->SetText(std::move(name));
  box_.TextMode(kNameFontSize);
}

// Keeps the old colour for UndoPreviousKind. Call it once per painting: a second call would save
// the tint as the original.
void RewardPainter::TintLabel(int tier) { box_.oriGemNumColor = std::exchange(box_.gemNum->color, GetTierColor(tier)); }

void RewardPainter::PictureInsteadOfIcon() {
  box_.gemImg->SetActive(false);
  box_.tex1->SetActive(true);
}

Vec2 RewardPainter::LoadPortrait(const std::string& image) {
  ClientUtil::LoadTexture("CharImg/" + image, box_.tex1);
  // When nothing was loaded, the widget's present size stands in, so callers always have a size to
  // place.
  return box_.tex1->GetTexture() ? box_.tex1->GetTexture()->Size() : box_.tex1->Size();
}

void RewardPainter::PlacePortrait(Vec2 size, bool isMonster) {
  box_.ResizePicture(size);
  const Vec2 shift = isMonster ? kMonsterPortraitShift : kHeroPortraitShift;
  // The shift scales with the size just set: a hero of 200 by 200 moves 15 to the left and 40 up.
  box_.tex1->GetNode()->SetLocalPosition(Vec3::From(shift * size));
}

void RewardPainter::ReserveCardBack(Ref<MasterCardBack> back) {
  box_.gemImg->SetActive(false);
  if (!box_.tex1) return;
  // Reserved before the call, which reads the record from the box. If the box is inactive the load
  // waits for OnEnable.
  box_.reservedCardBack = std::move(back);
  box_.LoadCardBackImg();
}

void RewardPainter::Card() {
  const Ref<MasterCard> card = Tables().MasterCard[value_];
  const bool isMonster = IsMonsterImage(card->Img);
  PictureInsteadOfIcon();
  // Only monsters use the record's ImageScale; heroes keep the size of their texture.
  PlacePortrait(RoundedSize(LoadPortrait(card->Img) * (isMonster ? card->ImageScale : 1)), isMonster);
  // Follows the portrait's placing, because the shadow copies its final texture and size.
  if (box_.cardShadowTex) {
    box_.cardShadowTex->SetActive(true);
    box_.cardShadowTex->SetTexture(box_.tex1->GetTexture());
    box_.cardShadowTex->SetSize(box_.tex1->Size());
  }
  if (box_.cardFrame) {
    box_.cardFrame->SetActive(true);
    box_.cardFrame->SetSprite(Format("card_frame_main_{0}", card->Tier));
  }
  if (box_.cardFrameInner) {
    box_.cardFrameInner->SetActive(true);
    SetCardInnerColor(box_.cardFrameInner, ParseEnum<CardAttribute>(card->Element));
  }
  // The count is added from 2 up: an extra_ of 3 appends " x3", while 0 and 1 append nothing.
  ShowName(
      WithColorTag(GetTierColor(card->Tier).ToHex(), card->GetName() + (extra_ >= 2 ? Format(" x{0}", extra_) : "")));
}

void RewardPainter::CardPiece() {
  // Here extra_ picks the card and value_ is the count, the reverse of Card.
  const Ref<MasterCard> card = Tables().MasterCard[extra_];
  Icon("CardPiece");
  TintLabel(card->Tier);
  if (box_.cardPieceShowCount) return ShowCount();
  ShowName(Format("{0}x{1}", FormatLocal("CODE_RAID_BOSS_PIECE", card->GetName()), value_));
}

void RewardPainter::EventCardPiece() {
  const Ref<MasterCard> card = Tables().MasterCard[value_];
  // With an extra_ of 2 this is "EventCardPiece_2", which serves both as the sprite's name and as
  // the key of the text.
  const std::string sprite = Format("{0}_{1}", box_.type, extra_);
  Icon(sprite);
  TintLabel(card->Tier);
  const Vec2 size = LoadPortrait(card->Img) * 0.66f;
  // The sides are cut, not rounded: a texture of 128 by 160 at 0.66 gives 84 by 105.
  PlacePortrait({std::trunc(size.x), std::trunc(size.y)}, card->Img.starts_with("Monsters"));
  ShowName(FormatLocal(sprite, card->GetName()));
}

void RewardPainter::HeroPiece() {
  const Ref<MasterCard> card = WithID(Tables().MasterCard, extra_);
  // An unknown ID leaves the box as UndoPreviousKind left it.
  if (!card) return;
  Icon(card->HeroPieceSpriteName());
  // Without an itemLabel there is no room for both, so the count is shown in place of the name.
  if (!box_.itemLabel) return ShowCount();
  ShowName(Format("[{0}]{1} x{2}[-]", GetTierColorHTML(card->Tier), card->GetHeroPieceName(), value_));
}

void RewardPainter::CardSkin() {
  const Ref<MasterCardSkin> skin = Tables().MasterCardSkin[value_];
  // A skin without a picture borrows its card's. The index test keeps the next line from looking
  // up a card that does not exist.
  const bool ownPicture = !skin->Img.empty() || !Tables().MasterCard.HasIndex(skin->CardID);
  const std::string image = ownPicture ? skin->Img : Tables().MasterCard[skin->CardID]->Img;
  PictureInsteadOfIcon();
  PlacePortrait(LoadPortrait(image), IsMonsterImage(image));
  // Named as the reward's text names it, which hero's look it is: a caption of its kind alone names no reward.
  ShowName(ClientUtil::GetRewardName(box_.type, value_));
}

void RewardPainter::CardBack() {
  ReserveCardBack(Tables().MasterCardBack[value_]);
  ShowName(ClientUtil::GetRewardName(box_.type, value_));  // which back, as the reward's text names it
}

void RewardPainter::RandomCard() {
  // For this kind value_ is the tier and extra_ the count.
  Icon(value_ == 3 && box_.UseLegendBackTexture ? "card_frame_event_01" : "card_back");
  box_.NarrowIcon(0.62f);
  ShowName(GetLocalStr(Format("CARD_TIER_{0}", value_)) +
           (extra_ >= 2 ? Format("[{0}]x{1}[-]", GetTierColorHTML(value_), extra_) : ""));
}

void RewardPainter::SelectMythCard() {
  Icon("card_frame_event_03");
  // The icon takes the proportions of its own art; without a texture the width stays as it is.
  if (const Ref<Texture>& art = box_.gemImg->GetTexture()) box_.NarrowIcon(art->Width() / art->Height());
  ShowName("[FF4E9F]" + GetLocalStr("LABEL_MYTH_CARD"));
}

void RewardPainter::GachaTicket() {
  const Ref<GachaTable> gacha = Tables().GachaTable[value_];
  Icon("card_back");
  box_.NarrowIcon(0.7f);
  const int tier = 1 + List<std::string>{"RareOnly", "HeroOnly", "LegendOnly"}.IndexOf(gacha->ChanceType);
  if (tier == 0) return ShowName("???");
  std::string text = GetLocalStr(Format("CARD_TIRE_{0}", tier));  // spelt so in the texts
  // Each limit goes on a line above the text so far, so the element ends on top, then the
  // category, then the tier.
  for (const std::string& limit : {gacha->Category, gacha->Element}) {
    if (!limit.empty() && limit != "None") text = GetLocalStr("SCNDT_" + limit) + "\n" + text;
  }
  ShowName(WithColorTag(GetTierColorHTML(tier), text));
}

void RewardPainter::SelectionGacha() {
  Icon("CardSelectTicket");
  ShowName(Format("{0}({1})", GetLocalStr("SELECTION_GACHA"), ClientUtil::DaysText(value_)));
}

void RewardPainter::RuneGacha() {
  const Ref<GachaTable> gacha = Tables().GachaTable[value_];
  Icon("Rune");
  ShowName(FormatLocal(gacha->ChanceType, gacha->RuneLevelMin, gacha->RuneLevelMax));
}

void RewardPainter::Rune() {
  const Ref<MasterRune> rune = Tables().MasterRune[value_];
  // SetTexture also hides tex2, which is why the second layer is switched on after it.
  box_.SetTexture("MasteryAtlas", rune->StoneImg());
  if (extra_ >= 2) {
    box_.gemNum->SetText(ToText(extra_));
  } else {
    ShowName(rune->GetName());
  }
  if (!box_.tex2) return;
  box_.tex2->SetActive(true);
  ClientUtil::SetTexture(box_.tex2, "MasteryAtlas", rune->Img);
  // Saved before the height changes, for UndoPreviousKind to restore.
  box_.tex2OriSize = box_.tex2->Size();
  // A width of 60 gives a height of 49 for ordinary runes (49.8, cut) and 60 for artificial and
  // experience runes.
  box_.tex2->SetHeight(std::trunc(box_.tex2->Width() * (rune->IsArtificialRune() || rune->IsExpRune() ? 1 : 0.83f)));
}

void RewardPainter::RandomRuneByRange() {
  int highest = 0;
  for (Ref<MasterRune> rune : Tables().MasterRune) {
    // Disabled runes do not count towards the highest level.
    if (rune->Enabled) highest = std::max(highest, rune->ReqLv);
  }
  const int range = MasterTable::Const()->RandomRuneLevelRange;
  Icon("Rune");
  // With a value_ of 50, a range of 5 and a highest level of 52, the text says 45 to 52.
  ShowName(FormatLocal("LEVEL_RANGE", value_ - range, std::min(value_ + range, highest)));
}

void RewardPainter::Equipment() {
  const Ref<MasterEquipment> equipment = WithID(Tables().MasterEquipment, value_);
  box_.SetTexture("MasteryAtlas", equipment->Img);
  if (box_.tex2) box_.tex2->SetActive(true);
  ShowName(equipment->GetNameWithTierColor());
}

void RewardPainter::UISkinSet() { Skin(Tables().UISkinSet[value_]->UISkinID); }

void RewardPainter::Skin(int skinID) {
  Icon("uiskin");
  ShowName(Tables().UISkin[skinID]->GetName());
}

void RewardPainter::UserTitle() {
  const Ref<MasterUserTitle> title = WithID(Tables().MasterUserTitle, value_);
  // A missing title and one without an icon both get the medal, but only the missing one has an
  // empty name.
  Icon(title && !title->TitleIcon.empty() ? title->TitleIcon : "medal");
  ShowName(title ? title->GetNameWithTierColor() : "");
}

void RewardPainter::RandomBox() {
  // value_ is compared with BoxID; it is not a position in the table.
  const auto row =
      Tables().MasterRandomBox.Find([&](const Ref<MasterRandomBox>& each) { return each->BoxID == value_; });
  if (row) SetBoxImg(*row, box_.gemImg);
  ShowName(row ? row->GetBoxName() : "");
}

void RewardPainter::RewardSelectBox() {
  Icon(Tables().MasterRewardSelectBox[extra_]->Img);
  ShowCount();
}

void RewardPainter::RewardInfoBox() {
  Icon(Format("{0}_{1}", box_.type, extra_));
  box_.gemNum->SetText("1");
}

void RewardPainter::PvPArenaBox() {
  // The numbers do not run in step: 1 takes chest 3, 2 takes chest 2 and any other value chest 4.
  Icon(extra_ == 1 ? "TreasureChest_3" : extra_ == 2 ? "TreasureChest_2" : "TreasureChest_4");
  ShowCount();
}

void RewardPainter::VariantTicket() {
  // The variant follows without a separator, as in "DungeonEventToken2", whereas TrPiece puts an
  // underscore between.
  Icon(Format("{0}{1}", box_.type, extra_));
  ShowCount();
}

void RewardPainter::TrPiece() {
  Icon(Format("{0}_{1}", box_.type, extra_));
  ShowCount();
}

void RewardPainter::EventToken() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  // No user, no current event shop or a shop without a token picture all end in "Candy".
  const Ref<MasterEventShop> shop = user && user->CurEventShop ? user->CurEventShop->GetMasterEventShop() : nullptr;
  Icon(shop && !shop->TokenImg.empty() ? shop->TokenImg : "Candy");
  ShowCount();
}

void RewardPainter::Membership() {
  // "GoldMembership" becomes "GoldClub"; the login kind alone has a name that this rule does not
  // yield.
  Icon(box_.type == "LoginMembership" ? "LoginBooster" : Text::Replace(box_.type, "Membership", "Club"));
  ShowName("+" + FormatLocal("LABEL_MAILBOX_REMAIN_DAYS", value_));
}

void RewardPainter::ElementCardEvent() {
  // The subtraction needs a value_ that CustomEvent has checked: 33 to 35 give 0 to 2, so 34 is
  // "WaterCard".
  box_.SetTexture("ShopIcon", std::string(kElementCards[value_ - kFirstElementCardEvent]));
  // A square a quarter larger than the height: 40 becomes 50 by 50.
  if (box_.tex1) box_.ResizePicture(RoundedSize(Vec2{1.25f, 1.25f} * box_.tex1->Height()));
  // extra_ is in hours. Whole days are shown as days, so 48 reads as 2 days, while 36 stays in
  // hours.
  ShowName(extra_ % 24 != 0 ? FormatLocal("CODE_HOUR", extra_) : ClientUtil::DaysText(extra_ / 24));
}

void RewardPainter::CustomEvent() {
  if (value_ >= kFirstElementCardEvent && value_ < kFirstElementCardEvent + std::ssize(kElementCards)) {
    return ElementCardEvent();
  }
  const auto event = Tables().EnchantEvent.Find([&](const Ref<EnchantEvent>& each) { return each->SetID == value_; });
  Icon(event ? event->GetSpriteName() : "cash_3");
  if (box_.gemImg->SpriteName() == "new_social_icon_card") {
    if (box_.tex1) {
      // The event is read without a test because this sprite name comes from a found event; the
      // fallback is "cash_3".
      ReserveCardBack(WithID(Tables().MasterCardBack, ToInt32(event->Param2)));
    } else {
      box_.NarrowIcon(0.75f, true);
    }
  }
  // Line breaks in the text become spaces, to keep the name on one line.
  ShowName(Text::Replace(GetLocalStr(Format("CustomEvent{0}", value_)), "\n", " "));
}

void RewardPainter::Plain() {
  Icon(box_.type);
  // No texture means that the atlas lacks the icon, so the shop's sprite takes over where the box
  // has one.
  if (!box_.gemImg->GetTexture()) {
    box_.gemImg->SetActive(false);
    if (box_.shopIconImg) {
      box_.shopIconImg->SetSprite(box_.type);
      box_.shopIconImg->SetActive(true);
    }
  }
  if (!box_.gemNum) return;
  // Shortening starts at five digits and drops the remainder: 9999 stays as it is, and 12999
  // becomes "12K".
  const bool inThousands = box_.goldUseKFormat && box_.type == "Gold" && value_ >= 10000;
  box_.gemNum->SetText(inThousands ? Format("{0}K", value_ / 1000) : ToText(value_));
}
