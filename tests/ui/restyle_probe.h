#pragma once

#include "platform/widgets/label.h"

// A row whose first field is declared as a plain widget and whose second as a label; in the test both hold labels.
class RestyledRow : public Component {
 public:
  Handle<Widget> plain;
  Handle<Label> caption;
};
