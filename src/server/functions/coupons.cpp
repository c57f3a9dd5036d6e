/*
 * Redeems a coupon code for the calling player: the code picks an entry from the settings, a note
 * kept under that code blocks a second use, and the entry's rewards are granted and listed in the
 * reply.
 */
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/game_service.h"

// The operator's coupons.json maps each code, in capitals, to its "Rewards" and an optional "MinLevel".
CLOUD_FUNCTION(ReqCouponCodeReward) {
  // Normalising first makes " abc " and "ABC" share one entry and one used mark.
  const std::string code = Text::ToUpper(Text::Trim(call.params.Text("CouponCode", std::string::npos)));
  const Value coupon = call.service.ReadSettings("coupons.json").GetOr(code);
  if (!coupon.IsMap()) return call.reply.Set("Error", "COUPON_UNKNOWN");

  const std::string mark = "Coupon " + code;
  if (call.notes().Contains(mark)) return call.reply.Set("Error", "COUPON_USED");
  // With a MinLevel of 10, level 9 is refused and level 10 passes.
  if (const int minLevel = coupon.AsMap().GetOr("MinLevel", 0).As<int>(); call.user()->Level < minLevel) {
    call.reply.Set("Error", "COUPON_NEEDS_LEVEL");
    call.reply.Set("Params", List<Value>{minLevel});
    return;
  }
  // Set only after the checks above, so a player refused for their level can retry later.
  call.notes().Set(mark, true);
  const auto rewards =
      coupon["Rewards"].AsList().Select([](const Value& reward) { return Util::RecordFrom<GeneralReward>(reward); });
  call.reply.Set("Rewards", Grant(call, rewards));
}
