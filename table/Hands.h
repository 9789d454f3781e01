#pragma once
// Hands along the screen's edges: one seat each, the player's own at the bottom, the others
// on the left, top and right, scrolled sideways when there are five or more. A hand holds
// its cards as hand cards (table/HandCards.h lays them out), can be reversed, guarded by a
// four-digit PIN, and gives its cards back to the table when it is removed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/Tween.h"
#include "runtime/DsList.h"
#include "runtime/Instance.h"
#include "table/Cards.h"

// The depth of a hand shown along its edge; depth 0 means opened in full view.
constexpr int HandDepthNormal = 5000;

// A hand's timers: its steps and layout once placed, a layout again, and the answers to the
// questions for a new PIN and for the PIN of a seat being claimed.
constexpr int HandTimerPlaced = 0, HandTimerLayout = 1, HandTimerPinCreated = 2,
              HandTimerPinEntered = 3;

struct ObjHand : Tweenable {
    int64_t ControlId = 0;  // "TempId" of the player who controls the seat
    int HandNumber = 0;     // seat number, 1 to the number of hands, without gaps
    std::string HandName;
    rt::DsListOf<rt::InstId> CardList;  // hand cards; index 0 = added last, drawn on top
    // [0], [1]: a step of 2 d along the hand's angle; [2], [3]: a step of d across it.
    std::array<double, 4> LenDir{0, 0, 0, 0};
    int State = CardState::Idle;  // PressedWhole = active (cards selectable), DropTarget
    int Facing = 0;               // 1 = reversed: the owner sees backs, the others faces
    rt::InstId MyNameObj = rt::None;
    int Pin = -1;  // -1 = no PIN, else 0 to 9999

    void Create(Game& g) override;
    // 0: steps and layout; 1: layout; 2: the answer to the PIN creation question; 3: the
    // answer to the PIN entry question.
    void Alarm(Game& g, int n) override;
    void DrawScreen(Game& g) override;
    // The seat's removal: numbers close up, the cards land on the table where they were shown.
    void Destroy(Game& g) override;
    // A hand open in full view closes on a turn; the arrangement that follows re-places it.
    void Reorient(Game& g, int w, int h) override;
    void Describe(std::string& out) const override;
    // The finger's gesture on it (input/ answers it).
    bool OnPress(Game& g, const rt::PointerAt& p, rt::InstId& Kept);
    void OnHold(Game& g, const rt::PointerAt& p);
    bool OnRelease(Game& g, const rt::PointerAt& p, int& HandleHand);

    // The step d of the layout: 0.05 x the hand image's drawn width.
    double StepLen(const Game& g) const;
};

// What a hand keeps in a saved table and shows in the state dump. Its cards are saved as
// their card numbers, index 0 first, and made again as hand cards when it is restored.
std::vector<double> ScrHandCardNumbers(const Game& g, const ObjHand& h);
inline constexpr Field<ObjHand> ObjHandFieldArray[] = {
    MemberField<ObjHand, &ObjHand::HandNumber>({"HandNum", "seat", FieldType::Seat}),
    MemberField<ObjHand, &ObjHand::HandName>({"HandName", "name", FieldType::Text, 0, MostTextLen}),
    {{nullptr, "cards", FieldType::Whole},
     [](const ObjHand& h) { return rt::Value(h.CardList.Size()); }},
    MemberField<ObjHand, &ObjHand::Facing>({"HandFacing", "facing", FieldType::Whole, 0, 1}),
    // The PIN is kept, never shown: the dump tells only whether the seat has one.
    MemberField<ObjHand, &ObjHand::Pin>({"HandPin", nullptr, FieldType::Whole, -1, 9999}),
    {{nullptr, "haspin", FieldType::Whole},
     [](const ObjHand& h) { return rt::Value(h.Pin >= 0 ? 1 : 0); }},
    MemberField<ObjHand, &ObjHand::State>({nullptr, "state", FieldType::Whole}),
    MemberField<ObjHand, &ObjHand::ControlId>(
        {"HandControl", nullptr, FieldType::Whole, 0, HighestPlayerId}),
    // The cards are other instances: only the game can find them.
    {{"HandList", nullptr, FieldType::Cards},
     nullptr,
     [](const Game& g, const ObjHand& h) { return rt::Value(ScrHandCardNumbers(g, h)); }},
};
inline constexpr FieldList<ObjHand> ObjHandFields{"HandCount", MostHands, ObjHandFieldArray};

// Where one seat goes along the screen's edges.
struct HandPlace {
    double x = 0, y = 0, angle = 0;
    bool visible = true;
};

// The place of relative seat r (1 = the player's own) of N hands on a W x H screen with
// hands spaced S apart on the top edge. With five or more hands, `HandsPos` (the first
// relative seat on the top edge) is brought into range and written back.
HandPlace ScrHandPlaceFor(int r, int N, double W, double H, double S, int& HandsPos);

// Adds a hand for the player as the last seat; it slides in from above the screen.
ObjHand& ScrAddHand(Game& g, int64_t PlayerId, const std::string& Name);
// Places every hand along the edges and animates the moves.
void ScrHandsArrange(Game& g);
// Gives a hand and all its cards one state and the tints that go with it.
void ScrSelectHandCards(Game& g, rt::InstId HandId, int State);
// The face rule: whether the cards of the hand show their faces on this device.
bool ScrHandShowsFaces(const Game& g, const ObjHand& hand);
// The hand with this seat number, or nullptr.
ObjHand* ScrFindHand(const Game& g, int HandNumber);

// Asks the hand's controller to create a PIN (the answer comes to the hand's timer 2).
void ScrAskHandPin(Game& g, ObjHand& hand, const std::string& hint);
// Asks for the hand's PIN to claim the seat (the answer comes to the hand's timer 3); no
// hand shows its cards meanwhile.
void ScrAskHandPinEntry(Game& g, ObjHand& hand);

// While things are carried, draws every hand and every waiting animation proxy into the
// table image.
void ScrDrawHandsIntoTable(Game& g);
// Puts every carried card and deck back to its pick-up pose before the screen-layer image
// is drawn again (the gesture offsets move the whole image later).
void ScrCarriedToPickUpPose(Game& g);
