/*
 * Decides when a card skin is listed and when its set is on sale, and picks the set's texts.
 */
#include "data/master/master_card_skin.h"

#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"

bool MasterCardSkin::IsSuitable(int masterCardID, const Ref<UserInfo>&, const List<int>& userCardSkinList,
                                DateTime) const {
  // A market item or a price above 0 is enough; the date plays no part here.
  const bool onSale = !MarketItemID.empty() || (Price && Price->RewardValue > 0);
  return Enabled && CardID == masterCardID && (onSale || userCardSkinList.Contains(ID));
}

std::string MasterCardSkin::GetSetName() const {
  // A skin offered for every card has no card to name.
  if (!Tables().MasterCard.HasIndex(CardID)) return GetName();
  // A skin without an image uses a second text key, as in the description below.
  return FormatLocal(Img.empty() ? "CARD_SKIN_SET_TITLE2" : "CARD_SKIN_SET_TITLE",
                     GetLocalStr(Tables().MasterCard[CardID]->Name));
}

std::string MasterCardSkin::GetSetDesc() const {
  return FormatLocal(Img.empty() ? "CARD_SKIN_SET_DESC2" : "CARD_SKIN_SET_DESC", GetName());
}

bool MasterCardSkin::IsSetOnSale(DateTime now) const {
  // A default-constructed date stands for a bound that the row leaves out.
  const ServerDateTime unset;
  // The begin date is included and the end date excluded, and a skin with a market item is not
  // sold as a set.
  return Enabled && SetPrice && SetPrice->RewardValue > 0 && MarketItemID.empty() && SetBeginDate != unset &&
         SetEndDate != unset && DateTime(SetBeginDate) <= now && now < DateTime(SetEndDate) &&
         Tables().MasterCard.HasIndex(CardID);
}
