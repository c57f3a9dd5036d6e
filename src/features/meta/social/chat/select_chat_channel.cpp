/*
 * Builds one button for each channel from a template, fits the board to their number, and on a tap
 * hands the chosen channel to the chat and closes. The channel travels as the name of the button's
 * node, which OnSelect reads back, so that name must stay the raw channel and not the text shown.
 */
#include "features/meta/social/chat/select_chat_channel.h"

#include "core/services/node_util.h"
#include "features/meta/social/chat/channel_chat.h"
#include "features/meta/social/chat/chat_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"

void SelectChatChannel::Init(const List<std::string>& channels, const std::string& current,
                             const Handle<ChannelChat>& chat) {
  channelChat = chat;
  for (const std::string& channel : channels) {
    const Handle<Node> copy = Instantiate(buttonTemplate, grid);
    copy->SetActive(true);
    ClientUtil::InitTransform(copy);
    copy->SetName(channel);
    const Handle<Button> button = copy->Get<Button>();
    const bool here = channel == current;
    button->SetInteractable(!here);
    // The current channel's button does not answer, but its name keeps the green it is written in: only the shade
    // says that it is off.
    if (here) button->Face()->gray = false;
    const std::string shown = ChatText::ChannelName(channel);
    if (const Handle<Label> label = copy->GetInChildren<Label>())
      label->SetText(here ? "[2AF023]" + shown + "[-]" : shown);
    if (const Handle<Node> selected = copy->Find("Selected")) selected->SetActive(here);
    button->onClick.Add(BindWeak([this, copy] { OnSelect(copy); }));
    created.Add(button);
  }
  grid->Reposition();
  const Handle<Grid> cells = grid.As<Grid>();
  const float cell = cells ? cells->cellHeight : 0;
  // With cells 60 high, five channels give 144 + 60 * 5 = 444. A container that is not a Grid
  // counts as 0 per cell and leaves the padding alone.
  board->SetHeight(std::trunc(kBoardPadding + cell * channels.Count()));
  buttonTemplate->SetActive(false);
}

void SelectChatChannel::OnSelect(const Handle<Node>& button) {
  // If the chat has gone, the tap just closes the pop-up.
  if (channelChat && button) channelChat->ChangeChannel(button->Name());
  Close();
}
