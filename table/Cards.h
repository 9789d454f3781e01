#pragma once
// Loose cards and decks on the table, the cards shown in hands, and how every card is drawn.
//
// Kinds: ObjCardHandParent stands for every loose card, deck and hand card;
// ObjCardDeckParent for every loose card and deck.
//
//   Tweenable <- ObjCardHandParent <- ObjCardDeckParent <- ObjCard
//                                                       <- ObjDeck
//                                  <- ObjHandCard
//
// A card or deck at rest lies in table units with scale 1 and is drawn on the table layer;
// while Carried it is held in screen pixels, with the screen's scale and the view's angle
// added, and drawn on the screen layer.

#include <array>
#include <vector>

#include "game/Fields.h"
#include "game/Game.h"
#include "game/Tween.h"
#include "runtime/DsList.h"
#include "runtime/Instance.h"

// Interaction states shared by cards, decks, hands and hand cards (3 is not used).
namespace CardState {
enum : int {
    Idle = 1,
    Carried = 2,
    Pressed = 4,
    PressedWhole = 5,
    Selected = 6,
    SelectedWhole = 7,
    DropTarget = 8,
};
}  // namespace CardState

// Card numbers: suit = number div 13, rank = number mod 13; 52 and 53 are the jokers,
// whose backgrounds use suit index 4.
constexpr int JokerLow = 52, JokerHigh = 53;
inline int CardSuit(int ImgNum) {
    return ImgNum >= JokerLow ? 4 : ImgNum / 13;
}
inline int CardRank(int ImgNum) {
    return ImgNum % 13;
}

struct ObjCardHandParent : Tweenable {
    int State = CardState::Idle;
    int Facing = 0;  // 1 = face up
    // The card number shown, or -1 for a deck.
    virtual int CardNumber() const { return -1; }
    // Whether it is drawn on the screen layer now rather than in the table image: a hand
    // card always, a card or deck while it is carried.
    virtual bool OnScreenLayer() const { return State == CardState::Carried; }
    // Narrows what a press chooses of it to its top card (a deck's selection window);
    // returns whether that changed anything.
    virtual bool ChooseTopOnly() { return false; }
    // Whether it can be touched while the table is locked for the player.
    virtual bool TouchableUnderLock() const { return false; }
};

struct ObjCardDeckParent : ObjCardHandParent {
    // While Carried: the screen position at pick-up. InitAngle: while carried in a
    // two-finger gesture, the finger line's direction minus the thing's angle.
    double InitX = 0, InitY = 0, InitAngle = 0;
    // Identity on the wire: the own id on a host or alone, minus it on a client until the
    // host confirms. Valid: 1 = agrees with the host.
    int64_t NetId = 0;
    int Valid = 1;
    // Where it lay on the table when it was last picked up: what its drop replaced.
    double PickX = 0, PickY = 0, PickAngle = 0;

    // Sets InitX/InitY, NetId and Valid for the device's role.
    void Create(Game& g) override;
    // Drawn on the table layer at rest, on the screen layer while carried.
    void DrawTable(Game& g) override;
    void DrawScreen(Game& g) override;
    // How the thing looks at its current pose, in the current layer's units.
    virtual void DrawLook(Game& g) = 0;
    // The finger's gesture on it (input/ answers it).
    bool OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept);
    void OnPress2(Game& g, const rt::TwoPointers& p);
    void OnHold2(Game& g, const rt::TwoPointers& p);
    void OnRelease2(Game& g, const rt::TwoPointers& p);
};

// A card's timer that shows the stacked-cards notice; a deck's first shuffle timer.
constexpr int CardTimerStacked = 0, DeckTimerShuffle = 0;

// One loose card on the table.
struct ObjCard : ObjCardDeckParent {
    int ImgNum = 0;
    rt::InstId MyHand = rt::None;  // the hand it was taken from, if any
    rt::InstId MyDeck = rt::None;  // the deck it was taken from, if any
    int ListIndex = -1;            // its index in that deck's or hand's list; -1 = none

    void Create(Game& g) override;
    // Timer CardTimerStacked: the stacked-cards notice.
    void Alarm(Game& g, int n) override;
    void DrawLook(Game& g) override;
    // In flight: a blank face if face up, the back if not; highlighted.
    void ProxyLook(Game& g, ObjTween& p) const override;
    int CardNumber() const override { return ImgNum; }
    void Describe(std::string& out) const override;
    // The finger's gesture on it (input/ answers it).
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);
};

// A pile of cards: CardList holds card numbers, index 0 = bottom, last = top.
struct ObjDeck : ObjCardDeckParent {
    rt::DsNumList CardList;
    // The selection window: a drag off the deck takes SelectSize cards from SelectStart.
    int SelectStart = 0, SelectSize = 0;
    int TempNoView = 0;  // frames of the slide of a card a peer sent into this deck
    int Locked = 1;      // under the table lock only decks with Locked 0 may be touched

    void Create(Game& g) override;
    // Timers DeckTimerShuffle to 6: the shuffle animation.
    void Alarm(Game& g, int n) override;
    void Destroy(Game& g) override;
    void DrawLook(Game& g) override;
    // In flight: a blank face if face up with cards, the shadow if empty; highlighted.
    void ProxyLook(Game& g, ObjTween& p) const override;
    void Describe(std::string& out) const override;
    // The finger's gesture on it (input/ answers it).
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);
    bool ChooseTopOnly() override;
    bool TouchableUnderLock() const override { return Locked == 0; }
    int Size() const { return CardList.Size(); }
    int Top() const { return static_cast<int>(CardList.Get(CardList.Size() - 1, 0)); }
};

// One card shown in a hand, on the screen layer. Hand cards draw nothing themselves: their
// hand draws them (with ScrDrawCard). Their events are defined with the hands' behaviour
// (table/HandCards.cpp); ProxyLook with the other cards' looks.
struct ObjHandCard : ObjCardHandParent {
    int ImgNum = 0;
    rt::InstId MyHand = rt::None;  // the hand it belongs to
    int Created = 0;               // 1 = animate into place at the next layout
    int PrevHand = 0;              // number of the hand it came from (0 = none)
    int PrevListI = -1;            // its index in that hand (-1 = none)
    int64_t PrevCard = rt::None;   // NetId of the table card it replaced
    int64_t PrevDeck = rt::None;   // NetId of the deck it came from

    void Create(Game& g) override;
    void Alarm(Game& g, int n) override;
    void Destroy(Game& g) override;
    // After a turn its hand lays it out again for the new window.
    void Reorient(Game& g, int w, int h) override;
    // In flight: a blank face if its hand shows faces, the back if not.
    void ProxyLook(Game& g, ObjTween& p) const override;
    // Its card number, so that two devices' dumps can show the same hands.
    void Describe(std::string& out) const override;
    int CardNumber() const override { return ImgNum; }
    bool OnScreenLayer() const override { return true; }
    // The finger's gesture on it (input/ answers it).
    bool OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept);
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);
};

// One image that slides aside and back in a deck's shuffle animation.
struct ObjShuffle : rt::Instance {
    int SprBg = NoSprBg;  // drawn under the image
    int SprBgFrame = 0;

    void Create(Game& g) override;
    // Timer 0: ends the image, two frames after its slide ends.
    void Alarm(Game& g, int n) override;
    bool TweenEnded(Game& g) override;
    void DrawTop(Game& g) override;
    // A turn of the device ends the animation.
    void Reorient(Game& g, int w, int h) override;
};

// What a loose card keeps in a saved table and shows in the state dump. Its position is
// given to the card as it is made; a carried card is saved where it would lie on the table.
inline constexpr Field<ObjCard> ObjCardFieldArray[] = {
    MemberField<ObjCard, &ObjCard::ImgNum>({"CardNum", "card", FieldType::Whole, 0, JokerHigh}),
    MemberField<ObjCard, &ObjCard::Facing>({"CardFacing", "facing", FieldType::Whole, 0, 1}),
    MemberField<ObjCard, &ObjCard::State>({nullptr, "state", FieldType::Whole}),
    MemberField<ObjCard, &ObjCard::NetId>({nullptr, "netid", FieldType::Whole}),
    MemberField<ObjCard, &ObjCard::Valid>({nullptr, "valid", FieldType::Whole}),
    MemberField<ObjCard, &ObjCard::x>({"CardX", nullptr, FieldType::Number, -MostCoord, MostCoord},
                                      false),
    MemberField<ObjCard, &ObjCard::y>({"CardY", nullptr, FieldType::Number, -MostCoord, MostCoord},
                                      false),
    MemberField<ObjCard, &ObjCard::angle>(
        {"CardAngle", nullptr, FieldType::Number, -MostAngle, MostAngle}),
    MemberField<ObjCard, &ObjCard::depth>(
        {"CardDepth", nullptr, FieldType::Number, -MostCoord, MostCoord}),
};
inline constexpr FieldList<ObjCard> ObjCardFields{"CardCount", MostCards, ObjCardFieldArray};

// What a deck keeps and shows. Its position and its cards are given to it as it is made.
inline constexpr Field<ObjDeck> ObjDeckFieldArray[] = {
    {{nullptr, "cards", FieldType::Whole}, [](const ObjDeck& d) { return rt::Value(d.Size()); }},
    MemberField<ObjDeck, &ObjDeck::Facing>({"DeckFacing", "facing", FieldType::Whole, 0, 1}),
    MemberField<ObjDeck, &ObjDeck::State>({nullptr, "state", FieldType::Whole}),
    MemberField<ObjDeck, &ObjDeck::NetId>({nullptr, "netid", FieldType::Whole}),
    MemberField<ObjDeck, &ObjDeck::Valid>({nullptr, "valid", FieldType::Whole}),
    {{"DeckList", "list", FieldType::Cards},
     [](const ObjDeck& d) { return rt::Value(d.CardList.Items()); }},
    MemberField<ObjDeck, &ObjDeck::x>({"DeckX", nullptr, FieldType::Number, -MostCoord, MostCoord},
                                      false),
    MemberField<ObjDeck, &ObjDeck::y>({"DeckY", nullptr, FieldType::Number, -MostCoord, MostCoord},
                                      false),
    MemberField<ObjDeck, &ObjDeck::angle>(
        {"DeckAngle", nullptr, FieldType::Number, -MostAngle, MostAngle}),
    MemberField<ObjDeck, &ObjDeck::Locked>({"DeckLocked", nullptr, FieldType::Whole, 0, 1}),
};
inline constexpr FieldList<ObjDeck> ObjDeckFields{"DeckCount", MostCards, ObjDeckFieldArray};

// Whether a hand card shows its face: by its hand's face rule (with no hand, only when
// "HandView" is 1).
bool ScrHandCardFaceUp(Game& g, const ObjHandCard& card);

// The card images, looked up by name once.
const Game::CardSprites& ScrCardSprites(Game& g);

// Draws one card face up (its background by suit, then its face) or face down (the back's
// background, then the back) with the given pose, in the current layer's units.
void ScrDrawCard(Game& g, int ImgNum, bool FaceUp, double x, double y, double xscale, double yscale,
                 double angle, rt::Colour tint, double alpha);

// Who a thing is, so that a move undone can make it again as itself: its id, its place in
// the creation order, and its name on the wire.
// Order NewOrder: one not made yet, whose id was set aside (it goes last when made).
struct ThingId {
    rt::InstId Id = rt::None;
    uint64_t Order = rt::Runtime::NewOrder;
    int64_t NetId = 0;
    int Valid = 1;
    // Where it lay on the table when it was last picked up: what its drop replaced.
    double PickX = 0, PickY = 0, PickAngle = 0;
    bool operator==(const ThingId&) const = default;
};

// A loose card or a deck made at (x, y) as the one Who was (its id, creation place, NetId),
// or a new one when Who is nobody.
ObjCard& ScrMakeCardAs(Game& g, const ThingId& Who, double x, double y);
ObjDeck& ScrMakeDeckAs(Game& g, const ThingId& Who, double x, double y);

// Creates a deck at (x, y) holding the given card numbers, index 0 = bottom.
ObjDeck& ScrCreateDeck(Game& g, double x, double y, const std::vector<double>& Cards);

// Lays saved loose cards and decks (items of ObjCardFields and ObjDeckFields) on the table,
// in their order: the restore of a saved table and the load of a layout both lay them so.
// CardIds and DeckIds, when given, say who each one was (a table brought back).
void ScrLayCards(Game& g, const std::vector<SavedItem>& Cards, const std::vector<SavedItem>& Decks,
                 const std::vector<ThingId>& CardIds = {},
                 const std::vector<ThingId>& DeckIds = {});

// Sorts card numbers by rank, suits in order within a rank, the jokers 52 then 53 last.
void ScrSortCardsByNumber(Game& g, rt::DsNumList& List);
// The same for a hand's list of hand cards (by their ImgNum); entries that are no longer
// hand cards drop out.
void ScrSortCardsByNumber(Game& g, rt::DsListOf<rt::InstId>& List);
// Sorts a deck by suit: its card numbers ascending (the highest number on top).
void ScrSortCardsBySuit(Game& g, ObjDeck& self);
// Ends every proxy of loose cards, decks and hand cards (a pan, a carry or a two-finger
// gesture cuts their moves short).
void ScrDestroyCardTweens(Game& g);

// The text of the stacked-cards notice; its first line identifies it.
constexpr const char* StackedNoticeText = "Cards stacked#in same place";
constexpr const char* StackedNoticeFirstLine = "Cards stacked";
