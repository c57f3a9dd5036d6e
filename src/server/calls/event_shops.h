#pragma once

class CloudCall;

// The player's event shop follows the master data's shop that runs now (none: `MasterEventShopID` -1). Its goods are
// drawn on the server from the shop's `KingdomShopItemIDs` and drawn anew `EventShopRefreshPerDay` times a server day,
// or at once for `EventShopRefreshPrice` event tokens; `TotalRefreshCount` names the goods on show.
void KeepEventShop(CloudCall& call);

// New goods now; the next drawing by time stays where it was.
void RedrawEventShop(CloudCall& call);
