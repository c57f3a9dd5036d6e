/*
 * Checks which event an event label shows out of the names it is given, and in what words. The
 * fixture merges two titles into the localization table, Running builds an event row whose time
 * window is open now, and Place shows the widget from markup. The test changes the running events
 * and then the language, reading the label after each step.
 */
#include "base/localization.h"
#include "core/server_clock.h"
#include "core/server_date_time.h"
#include "data/master/enchant_event.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/event_strip.h"

namespace {

class EventLabelTest : public ScreenTest {
 protected:
  EventLabelTest() {
    // The English BONUS_B has no {0}, so its value of 2 appears only in the Korean title.
    Localization::LoadCsv("KEY,English,Korean\nBONUS_A,x{0} gold,gold x{0}\nBONUS_B,double exp now,exp x{0}",
                          Localization::Load::Merge);
  }
  ~EventLabelTest() override {
    services.running.Clear();
    Localization::SetLanguage("English");
  }

  static Ref<EnchantEvent> Running(const std::string& name, const std::string& title, double value) {
    const auto row = New<EnchantEvent>();
    row->Atb = name;
    row->Title = title;
    row->Param2 = value;
    row->DayOfWeek = -1;
    row->BeginDate = ServerDateTime(DateTime(2000, 1, 1));
    row->EndDate = ServerDateTime(Util::GetServerTime().AddHours(1));
    return row;
  }

  Handle<EventLabelController> Place(bool newlines) {
    return Show<EventLabelController>(Format(
        R"(<Widget component="EventLabelController" eventName="A,B" replaceSpaceToNewline="{0}"><Label id="label"/>
           </Widget>)",
        newlines ? "true" : "false"));
  }
};

TEST_F(EventLabelTest, TheFirstRunningNameOfTheListIsShownInItsOwnWords) {
  EXPECT_FALSE(Place(false)->label->IsActive()) << "no event of those names runs";

  services.running = {Running("B", "BONUS_B", 2)};
  const auto shown = Place(true);
  EXPECT_TRUE(shown->label->IsActive());
  EXPECT_EQ(shown->label->GetText(), "double\nexp\nnow");

  services.running.Add(Running("A", "BONUS_A", 2));
  shown->UpdateEvent();
  EXPECT_EQ(shown->label->GetText(), "x2\ngold") << "the first name of the list wins once it runs";

  // UpdateEvent is not called here, so the new text has to come from the language change itself.
  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(shown->label->GetText(), "gold\nx2") << "a change of language writes the label again";
}

}  // namespace
