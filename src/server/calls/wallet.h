#pragma once

#include "base/base.h"

class CloudCall;
struct CardInfo;
struct EquipmentInfo;
struct GeneralReward;
struct RuneInfo;
struct UserInfo;

// Taking and giving. A currency is "Stamina", a whole-number field of UserInfo, or else the inventory item of that
// name.

// Refuses the call with "SHORTAGE_" and the currency's name in capitals when the caller cannot pay.
void Charge(CloudCall& call, const std::string& currency, int amount);
void Charge(CloudCall& call, const List<Ref<GeneralReward>>& price);

// Gives the caller a reward and answers with the entry that the reward screens show for it: {"Gold": 100}.
// `label` becomes the entry's "Name", its first key. Put the entries in the reply's "Rewards".
// A piece of equipment beyond the store's cap goes to the mailbox instead.
Dict Grant(CloudCall& call, const GeneralReward& reward, const std::string& label = {});
List<Value> Grant(CloudCall& call, const List<Ref<GeneralReward>>& rewards, const std::string& label = {});
// A reward that draws runes ("RuneGacha", "RandomRuneByRange") gives one entry a rune, so a summon of several runes
// pays through a list: `GrantEach` answers with every entry that one reward comes to. The single form is for the
// kinds that are one entry, and throws on a summon of several. The runes must fit in the store, or the call is refused
// with "MAX_RUNE_COUNT".
List<Value> GrantEach(CloudCall& call, const GeneralReward& reward, const std::string& label = {});
bool IsRuneDraw(const GeneralReward& reward);
List<Ref<GeneralReward>> DrawRuneReward(CloudCall& call, const GeneralReward& reward);
// Takes a card's hero pieces, its own first and then those of the card it shares them with; refused with
// "NotEnough_HeroPiece" when both together fall short.
void SpendHeroPieces(CloudCall& call, CardInfo& card, int price);
// How many more pieces of equipment the player may own.
int EquipmentRoom(const UserInfo& user);

// The same without an entry, for any player. Amounts stop at the largest int, and a purse with a limit (friend
// points, soul stones, dark pieces, guild points) at its limit.
void AddCurrency(UserInfo& user, const std::string& currency, int amount);
void AddUserExp(UserInfo& user, int exp);  // with the levels that it earns, and their stamina
// A card that is owned already pays its hero pieces instead.
Ref<CardInfo> AddCard(UserInfo& user, int masterCardID);
Ref<RuneInfo> AddRune(UserInfo& user, int masterRuneID);
Ref<EquipmentInfo> AddEquipment(UserInfo& user, int masterEquipmentID);
void AddToBitSet(std::string& bitSet, int id);
