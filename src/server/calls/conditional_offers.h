#pragma once

class CloudCall;

// Offers to the player the conditional packages whose condition of that kind the player has just met: each package
// once, for the hours of its "OfferHours" (a day without them), unless it is bought already. A package without a
// condition value is met by any value of its kind.
void OfferConditionalPackages(CloudCall& call, const std::string& conditionType, const std::string& value);
