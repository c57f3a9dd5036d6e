#pragma once

#include "base/base.h"

class CloudCall;

// A purchase that may be bought again (a charge, mileage by the piece) and whose answer may be lost. A game that names
// its press of the button as "PurchaseID" has a second call of the same press answered from the first, neither
// charged nor paid again.
class NamedPurchase {
 public:
  NamedPurchase(CloudCall& call, std::string note);
  // A claim that can be made once names itself by what it claims: the same claim found done again is the first one
  // sent again, and is answered as it was.
  NamedPurchase(CloudCall& call, std::string note, std::string id);

  // True when this press was answered already: the reply is the first answer's.
  bool AnswerRepeat();
  // Keeps the reply that the function made, for a repeat of this press.
  void Remember();

 private:
  CloudCall& call_;
  std::string note_;
  std::string id_;
};
