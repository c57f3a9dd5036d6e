#include "server/calls/shop_goods.h"

#include "server/accounts/secrets.h"

int DrawShopGood(const List<Ref<MasterPackManShopItem>>& rows) {
  constexpr int kHeaviest = 1'000'000;
  int total = 0;
  for (const auto& row : rows) total += std::min(row->Weight, kHeaviest);
  int point = Secrets::RandomBelow(total);
  int pick = 0;
  while (point >= std::min(rows[pick]->Weight, kHeaviest)) point -= std::min(rows[pick++]->Weight, kHeaviest);
  return pick;
}
