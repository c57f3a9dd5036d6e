#pragma once

#include "platform/render/texture.h"
#include "ui/widgets/localized_component.h"

class Camera;
class CardViewerSimple;
class CardBackImg;
struct CardInfo;
struct UserInfo;

// Draws the deck's ordinary card views into the one texture that the table's cards share, whenever one has changed.
// Cell 0 holds the card back and cell i + 1 the card of slot i, row by row from the lower left corner.
class CardTextureBakery : public LocalizedComponent {
 public:
  static constexpr int CARD_TEXTURE_SIZE = 2048;
  static constexpr int CAPTURE_SIZE_X = 255;
  static constexpr int CAPTURE_SIZE_Y = 340;
  static constexpr int COUNT_HORZ = 8;
  static constexpr float PADDING = 2;
  // A card face's share of the texture, its cell less the padding.
  static constexpr float SCALE_X = (CAPTURE_SIZE_X - PADDING) / CARD_TEXTURE_SIZE;
  static constexpr float SCALE_Y = (CAPTURE_SIZE_Y - PADDING) / CARD_TEXTURE_SIZE;

  Handle<Camera> camForCapture;
  // One unit to a pixel, with its origin on the texture's corner. Hidden between bakes, to spare the layout.
  Handle<Node> faces;
  Handle<CardViewerSimple> cardTemplateForCapture;
  Handle<CardBackImg> cardBackForCapture;
  Ref<Texture> cardTexture;

  static Vec2 GetScale();
  static Vec2 GetOffset(int slot);

  void Init();
  void SetUser(const Ref<UserInfo>& player) { user = player; }
  void SetStartingCardList(const List<int>& cardList, int mythCardID);
  void CaptureCard(const Ref<CardInfo>& card);  // nothing for a card outside the deck, or unchanged
  void UpdateCapture(const Ref<CardInfo>& card);
  void UpdateAll(const List<int>& cardList, int mythCardID, const Ref<UserInfo>& player);
  // Every face of the table counted again, as a hero gained or grown changes what its family mates bring; only a
  // face whose figures changed is drawn again.
  void RecountAll();
  void ChangeCardBack(int cardBackID);
  void UpdateCardBackCapture() { needCapture = true; }
  bool IsCaptureDue() const { return needCapture; }
  bool IsCaptured() const { return captured; }
  void OnLocalize() override;

 protected:
  void OnDestroy() override;

 private:
  void OnFrame() override;

  List<Handle<CardViewerSimple>> cardsForCapture;  // by slot
  List<std::string> capturedCardHash;              // by slot
  Ref<UserInfo> user;
  List<int> startingCardList;
  int mythCard = 0;
  bool needCapture = false;
  bool captured = false;
};
