#pragma once

class CloudCall;
struct MasterTokenShop;
struct TokenShopInfo;

// The content token shops of a player: a record for every open shop of the master data, whose slots are drawn on the
// server and drawn anew each `ResetCycleMinute` minutes of the server's clock (counted from a Monday's midnight, so a
// day's cycle turns at midnight and a week's on Monday). Each new cycle also forgets the tokens spent in the last one.
void KeepTokenShops(CloudCall& call);

// Draws the slots of a shop again, each with its product by `ShowChance` and its price between the product's
// `TokenAmountMin` and `TokenAmountMax` in steps of `TokenAmountStep`.
void DrawTokenShopSlots(CloudCall& call, const MasterTokenShop& shop, TokenShopInfo& info);
