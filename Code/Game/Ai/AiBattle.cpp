// The battle and gather drivers: choosing a rival to hunt or a gather item
// to collect, and driving onto the chosen point.
#include "Game/Ai/AiInternal.h"

#include "Engine/Base/Pool.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Random/GameRandom.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Greater than any distance expected in a level, so the first candidate wins the comparison.
constexpr float kFarAway = 1e8f;
// Also the limit of the search: an item at this distance or beyond is not found.
constexpr float kSearchStart = 100000.0f;
constexpr uint32_t kGatherKind = 6;
// The passes of the gather search, each wider: within about 41 degrees of straight ahead, then the
// front half, then all round.
constexpr float kSearchCosines[] = {0.75f, 0.0f, -1.0f};
// Steering this small is dropped, which keeps the vehicle from twitching on a nearly straight run.
constexpr float kSteerDeadZone = 0.05f;

// A bit mask for the body's flags, not a count.
constexpr uint32_t kBodyDisabled = 8;

// An object without an animation set counts as at rest.
bool OnRestClip(const GameObject* object)
{
    return !object->animSet || object->animSet->currentClip == 0;
}

// A standing pickup that can be collected now: its body on and its clip (if
// any) at rest. Pickups riding animation paths tell no kind yet.
uint32_t CollectableKind(const GameObject* object)
{
    if (!PickupObject_IsPickup(object) || !OnRestClip(object) ||
        (object->body && (KhRigidBody_GetFlags(object->body) & kBodyDisabled)))
        return 0;
    return static_cast<uint32_t>(PickupObject_GetKind(object));
}

// Both hooks hold a function from the start, and Ai_SetCombatHooks puts the default back for null,
// so callers need no null test.
AiPickupKindFn g_pickupKind = CollectableKind;
AiTurboFn g_useTurbo = Vehicle_UseTurbo;

bool Wrecked(GameObject* vehicle)
{
    return Vehicle_GetAnimState(vehicle) == kVehicleAnimExplode;
}

float Distance(const Vector3d& a, const Vector3d& b)
{
    Vector3d d;
    Vec3_Sub(&d, &a, &b);
    return Vec3_Length(&d);
}

// The humans from a random slot on: the last one found.
GameObject* HumanTarget(GameObject* self)
{
    const uint32_t humans = Game_GetHumanPlayerCount();
    if (humans == 0)
        return nullptr; // no human to hunt
    GameObject* found = nullptr;
    for (uint32_t i = static_cast<uint32_t>(GameRandom_Below(static_cast<int32_t>(humans)));
         i < RaceLinks_RacerCount(); ++i)
    {
        GameObject* other = RaceLinks_RacerVehicle(i);
        if (other && other != self && !Wrecked(other) && !Vehicle_IsComputer(other))
            found = other;
    }
    return found;
}

// Considers only rivals inside the vehicle's own view cone and keeps the nearest of them; null if
// none is in view.
GameObject* NearestInView(GameObject* self, const Vector3d& position, const Vector3d& forward)
{
    GameObject* found = nullptr;
    float best = kFarAway;
    const float viewCosine = Vehicle_GetAttackViewCosine(self);
    for (uint32_t i = 0; i < RaceLinks_RacerCount(); ++i)
    {
        GameObject* other = RaceLinks_RacerVehicle(i);
        if (!other || other == self || Wrecked(other))
            continue;
        Vector3d d;
        Vec3_Sub(&d, Vehicle_GetPosition(other), &position);
        const float distance = Vec3_Normalize(&d);
        if (Vec3_Dot(&d, &forward) > viewCosine && distance < best)
        {
            found = other;
            best = distance;
        }
    }
    return found;
}

// Draws once and does not retry: landing on itself, an empty slot or a wreck gives null, and
// ChooseBattleTarget then falls back to the previous target.
GameObject* RandomRacer(GameObject* self)
{
    const uint32_t count = RaceLinks_RacerCount();
    if (count == 0)
        return nullptr;
    GameObject* other = RaceLinks_RacerVehicle(static_cast<uint32_t>(GameRandom_Below(static_cast<int32_t>(count))));
    return other && other != self && !Wrecked(other) ? other : nullptr;
}

// The box whose point beside the vehicle lies nearest the target.
uint32_t NearestBox(GameObject* self, const Vector3d& target)
{
    // Box 0 is the answer when the vehicle has no boxes at all.
    uint32_t best = 0;
    float bestDistance = kFarAway;
    for (uint32_t b = 0; b < Vehicle_GetMeleeBoxCount(self); ++b)
    {
        Vector3d centre;
        Vehicle_GetMeleeBoxCentre(self, Vehicle_GetMeleeBox(self, b), &centre);
        const float distance = Distance(centre, target);
        if (distance < bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}

void ChooseBattleTarget(AiState* s, GameObject* previous, const Vector3d& position, const Vector3d& forward)
{
    GameObject* self = s->vehicle;
    // Runs from 0 to 0.999 in steps of 0.001.
    const float r = static_cast<float>(GameRandom_Below(1000)) / 1000.0f;
    GameObject* found = nullptr;
    // The limits are cumulative. With a human chance of 0.3 and a nearest limit of 0.7, r = 0.2
    // hunts a human, 0.5 the nearest in view and 0.9 a random racer.
    if (r <= Vehicle_GetAttackHumanChance(self))
        found = HumanTarget(self);
    else if (r <= Vehicle_GetAttackNearestLimit(self))
        found = NearestInView(self, position, forward);
    else
        found = RandomRacer(self);
    const uint32_t boxes = Vehicle_GetMeleeBoxCount(self);
    // Close up, the box already nearest the rival is used; farther off, or with no rival found, a
    // random one. This precedes the fallback below, so a target kept from before gets a random
    // box.
    if (found && Vehicle_GetBestAttackRadius(self) > Distance(*Vehicle_GetPosition(found), position))
        s->attackBox = NearestBox(self, *Vehicle_GetPosition(found));
    else
        s->attackBox = boxes ? static_cast<uint32_t>(GameRandom_Below(static_cast<int32_t>(boxes))) : 0;
    // When the draw finds nobody, the hunt goes on after the old target unless it is wrecked.
    if (!found && previous && !Wrecked(previous))
        found = previous;
    s->targetObject = found;
}

// Tries the cones from narrow to wide, so an item ahead is preferred to a nearer one behind.
GameObject* SearchPickup(const Vector3d& position, const Vector3d& forward)
{
    Pool* objects = RaceLinks_LevelObjects();
    if (!objects)
        return nullptr;
    for (const float cosine : kSearchCosines)
    {
        // Built afresh for each pass, which resets the best distance.
        AiPickupSearch search = {kGatherKind, nullptr, kSearchStart, cosine, position, forward};
        Pool_ForEach(objects, Ai_SeekPickupCallback, &search);
        if (search.found)
            return search.found;
    }
    return nullptr;
}

// The focus time goes back with the target, so that the next one gets its full duration.
void DropTarget(AiState* s)
{
    s->targetObject = nullptr;
    s->focusTime = 0.0f;
}
} // namespace

void Ai_SetCombatHooks(AiPickupKindFn pickupKind, AiTurboFn useTurbo)
{
    g_pickupKind = pickupKind ? pickupKind : CollectableKind;
    g_useTurbo = useTurbo ? useTurbo : Vehicle_UseTurbo;
}

AiTurboFn Ai_GetTurboHook()
{
    return g_useTurbo;
}

int Ai_SeekPickupCallback(void* entry, void* data)
{
    auto* object = static_cast<GameObject*>(entry);
    auto* search = static_cast<AiPickupSearch*>(data);
    const uint32_t kind = g_pickupKind(object);
    if (kind == 0 || kind != search->wantedKind)
        return 0;
    Vector3d at, up, forward, d;
    Object_GetPosition(object, &at, &up, &forward);
    Vec3_Sub(&d, &at, &search->position);
    const float distance = Vec3_Normalize(&d);
    // Each hit lowers bestDistance, so after the whole pool has been visited found is the nearest
    // item inside the cone.
    if (distance < search->bestDistance && Vec3_Dot(&search->forward, &d) >= search->minimumCosine)
    {
        search->found = object;
        search->bestDistance = distance;
    }
    return 0;
}

void Ai_UpdateBattle(AiState* s)
{
    GameObject* self = s->vehicle;
    const Vector3d position = *Vehicle_GetPosition(self);
    const Vector3d forward = *Vehicle_GetForward(self);
    // Remembered before the drop below, as ChooseBattleTarget may have to return to it.
    GameObject* previous = s->targetObject;
    if (Vehicle_GetAttackFocusDuration(self) <= s->focusTime)
    {
        DropTarget(s);
        s->attackBox = 0;
    }
    if (!s->targetObject)
        ChooseBattleTarget(s, previous, position, forward);
    if (!s->targetObject)
    {
        // With its own position as target the distance is 0, and Ai_DriveToTarget does not ask for
        // full throttle.
        s->target = position;
        return;
    }
    const Vector3d aim = *Vehicle_GetPosition(s->targetObject);
    s->target = aim;
    if (const MeleeAttackBox* box = Vehicle_GetMeleeBox(self, s->attackBox))
    {
        // The attack box, not the centre, driven onto the target.
        Vector3d d, s1, s2;
        Vec3_Sub(&d, &aim, &position);
        Vec3_Normalize(&d);
        // s1 points sideways and s2 upwards relative to the line to the rival, so the box offset
        // is applied as if the vehicle already faced it.
        Vec3_Cross(&s1, &g_upAxis, &d);
        Vec3_Cross(&s2, &d, &s1);
        const Vector3d& o = box->offset;
        // With up on y, a rival at (0, 0, 50) seen from the origin and an offset of (2, 0, 3), the
        // target is (-2, 0, 47): arriving there facing the rival puts the box on it.
        s->target = {aim.x - s1.x * o.x - s2.x * o.y - d.x * o.z, aim.y - s1.y * o.x - s2.y * o.y - d.y * o.z,
                     aim.z - s1.z * o.x - s2.z * o.y - d.z * o.z};
    }
    // Counts only while there is a target; at the vehicle's focus duration the next update chooses
    // again.
    s->focusTime += Game_GetFrameTime();
}

// Holds on to one item until the focus time runs out or Ai_DriveToTarget drops it, and only then
// searches the level again.
void Ai_UpdateGather(AiState* s)
{
    GameObject* self = s->vehicle;
    const Vector3d position = *Vehicle_GetPosition(self);
    if (Vehicle_GetAttackFocusDuration(self) <= s->focusTime)
        DropTarget(s);
    if (!s->targetObject)
        s->targetObject = SearchPickup(position, *Vehicle_GetForward(self));
    if (!s->targetObject)
    {
        s->target = position;
        return;
    }
    s->focusTime += Game_GetFrameTime();
    Vector3d up, forward;
    // Read every frame, so a moving item is followed; the two axes are not used.
    Object_GetPosition(s->targetObject, &s->target, &up, &forward);
}

void Ai_DriveToTarget(AiState* s)
{
    GameObject* self = s->vehicle;
    const Vector3d position = *Vehicle_GetPosition(self);
    const Vector3d facing = *Vehicle_GetForward(self);
    // Height is left out of both directions, so a slope or a raised target does not weaken the
    // steering.
    Vector3d direction = {s->target.x - position.x, 0.0f, s->target.z - position.z};
    const float distance = Vec3_Normalize(&direction);
    Vector3d forward = {facing.x, 0.0f, facing.z};
    Vec3_Normalize(&forward);
    Vector3d cross;
    Vec3_Cross(&cross, &direction, &forward);
    // For flat unit vectors cross.y is the sine of the angle between them. With a sharpness of 2,
    // a target 30 degrees off gives 0.5 * 2 = 1, full lock, while 1 degree gives 0.035 and falls
    // in the dead zone.
    const float k = cross.y * Vehicle_GetTurnSharpness(self);
    s->steer = std::fabs(k) <= kSteerDeadZone ? 0.0f : std::clamp(k, -1.0f, 1.0f);
    if (distance > 0.0f)
        s->throttle = -1.0f;
    if (GameMode_Get() == GAME_MODE_GATHER)
    {
        // The skill as an unsigned number: 0 counts as the most skilled.
        const float q = std::min(static_cast<float>(s->skill - 1u) * 0.5f, 1.0f);
        const float speed = Vehicle_GetSpeed(self);
        s->handbrake = 0;
        // q is 0 for skill 1, 0.5 for skill 2 and 1 from skill 3 on, so the steering is scaled by
        // 0.01, 0.505 or 1 before the tests below.
        s->steer *= 0.99f * q + 0.01f;
        // While reversing, or with the nose more than 30 degrees up, the target and handbrake
        // rules are left out.
        if (!(s->reverseTime > 0.0f) && !(facing.y > 0.5f))
        {
            // The cone for being on course is about 18 degrees at q = 0 and widens to about 32
            // degrees at q = 1.
            if (Vec3_Dot(&direction, &forward) >= 0.95f - 0.1f * q)
            {
                if (distance > 0.0f && distance < 40.0f)
                {
                    // Close by and still near full lock, the vehicle would miss the item, so it
                    // gives it up. As steer is already scaled, only q = 1 can reach this.
                    if (distance < 20.0f && std::fabs(s->steer) > 0.95f)
                    {
                        DropTarget(s);
                        s->stuckTime = 0.0f;
                    }
                    else
                    {
                        // Eases off with the steering: at 0.8 the throttle goes from -1 to -0.6,
                        // and at full lock to -0.5.
                        s->throttle *= 1.0f - 0.5f * std::fabs(s->steer);
                        s->handbrake = std::fabs(s->steer) > 0.75f && speed > 20.0f ? 1 : 0;
                        s->stuckTime = 0.0f;
                    }
                }
            }
            else
            {
                // Off course the item is dropped and the next Ai_UpdateGather searches again,
                // while this frame still steers towards the old point.
                DropTarget(s);
                // The speed limit for the handbrake rises from 10 at q = 0 to 20 at q = 1.
                s->handbrake = speed > 10.0f + 10.0f * q ? 1 : 0;
            }
        }
        // Makes up for the scaling above: skill 1 ends at a tenth of its steering, while the
        // others reach full lock early. Only the upper side is limited here; the clamp at the end
        // takes care of the lower.
        s->steer = std::min(s->steer * 10.0f, 1.0f);
    }
    // Backing out mirrors the drive: both signs turn, so the vehicle brakes into reverse with the
    // wheels the other way.
    if (s->reverseTime > 0.0f)
    {
        s->steer = -s->steer;
        s->throttle = -s->throttle;
    }
    s->steer = std::clamp(s->steer, -1.0f, 1.0f);
    s->throttle = std::clamp(s->throttle, -1.0f, 1.0f);
}

GameObject* Ai_GetTargetObject(const AiState* state)
{
    return state->targetObject;
}

// Leaves focusTime alone, so the new target has only what remains of the current focus.
void Ai_SetTargetObject(AiState* state, GameObject* target)
{
    state->targetObject = target;
}

float Ai_GetFocusTime(const AiState* state)
{
    return state->focusTime;
}

// An index into the vehicle's melee boxes, used to offset the battle target; it is not the attack
// id that Ai_GetPendingAttack returns.
uint32_t Ai_GetAttackBox(const AiState* state)
{
    return state->attackBox;
}
