/*
 * Presents a newly opened story book by its ID: looks the book up in the master data, then puts
 * its name, colour, figure and backdrop on the popup. An unknown ID closes the popup at once. Both
 * ways out go through the same close.
 */
#include "features/modes/story/story_open_noti.h"

#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "platform/render/texture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/screen.h"

void StoryOpenNotiPopup::Apply(int storyID) {
  msd = MasterTable::Instance().MasterStoryDungeon.Find(
      [storyID](const Ref<MasterStoryDungeon>& book) { return book && book->ID == storyID; });
  if (!msd) {
    // A book that the master data no longer has: nothing to present.
    Log::Warning("No story book {0} to present as newly opened", storyID);
    // Goes through the override below, so the father is told of the opening even when there was
    // nothing to present.
    Close();
    return;
  }
  itemDesc->SetText(msd->GetName());
  mainDesc->SetText(FormatLocal("FORM_STORY_NOTI", msd->GetName()));
  bookCover->SetColor(msd->GetBookColor());
  if (const Handle<CharacterManager> pool = CharacterManager::Instance(); pool && !msd->MainChar.empty()) {
    const Ref<Texture> figure = pool->LoadCharacterTexture(msd->MainChar);
    mainChar->SetTexture(figure);
    charShadow->SetTexture(figure);
  }
  if (!msd->BookBG.empty() && msd->BookBG != "None") bookBG->SetTexture(Texture::Load("Map/" + msd->BookBG));
}

void StoryOpenNotiPopup::Close() {
  // The message goes out before the base class closes the screen.
  if (father) SendToFather(EPopupMsg::NewStoryDungeonOpened);
  ScenePopupController::Close();
}
