// The melee weapon: its frame and attack presses, the attack boxes' test for
// a rival, and the clips' "ProjType" triggers launching projectiles.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Hash.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// Longest trigger text that is read. The parser's buffer is one character larger to leave room for
// the terminator.
constexpr size_t kTriggerTextMax = 1023;
// Parts beyond the sixth are ignored. The parser itself uses only the first three: the keyword, a
// group and an entry.
constexpr uint32_t kTriggerTokens = 6;
constexpr uint32_t kTallyShots = 2;

// Runs parallel to kAttackStates: press k uses index k - 1 in both tables, so the two must keep
// the same length and order.
constexpr uint32_t kAttackActions[] = {
    kVehicleActionMeleeAttack1,
    kVehicleActionMeleeAttack2,
    kVehicleActionMeleeAttack3,
    kVehicleActionMeleeAttack4,
};
constexpr uint32_t kAttackStates[] = {
    kVehicleAnimAttackLeft1,
    kVehicleAnimAttackRight1,
    kVehicleAnimAttackLeft2,
    kVehicleAnimAttackRight2,
};

void PlayFromStart(AnimSet* set, uint32_t clip)
{
    AnimSet_PlayClip(set, clip);
    AnimSet_SetTime(set, 0.0f);
}

// The part's ends trimmed of blanks.
void Trim(char*& begin, char*& end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    // The end points one past the last character, hence end[-1]. A part made only of blanks ends
    // up with begin equal to end.
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
}

GameObject* VehicleOfSet(const AnimSet* set)
{
    // The cast comes before the check, so the set's user data must be null or a GameObject for
    // Vehicle_IsVehicle to read it.
    auto* object = reinterpret_cast<GameObject*>(AnimSet_GetUserData(set));
    return object && Vehicle_IsVehicle(object) ? object : nullptr;
}
} // namespace

// Splits the text at commas and hashes up to two names. "ProjType" alone gives names 0, "ProjType,
// A" gives 1 and a group hash, "ProjType, A, B" gives 2 and both hashes. Any other first word
// returns 0 and leaves the request at its defaults.
uint32_t Vehicle_ParseProjType(const char* text, ProjTypeRequest* out)
{
    *out = ProjTypeRequest{};
    if (!text)
        return 0;
    char copy[kTriggerTextMax + 1];
    const size_t length = strnlen(text, kTriggerTextMax);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    char* parts[kTriggerTokens];
    uint32_t count = 0;
    char* cursor = copy;
    // As a tokenizer: empty parts between separators do not count.
    while (count < kTriggerTokens && *cursor)
    {
        char* begin = cursor;
        char* end = std::strchr(cursor, ',');
        // The cursor steps past the comma before the part is cut, because the terminator written
        // below may overwrite that comma. After the last part it rests on the final terminator,
        // which ends the loop.
        cursor = end ? end + 1 : begin + std::strlen(begin);
        if (!end)
            end = cursor;
        Trim(begin, end);
        // Skipped parts shift the later ones: "ProjType,,B" makes B the group and not the entry.
        if (begin == end)
            continue;
        *end = '\0';
        parts[count++] = begin;
    }
    if (count == 0 || strcasecmp(parts[0], "ProjType") != 0)
        return 0;
    out->names = std::min<uint32_t>(count - 1, 2);
    if (count > 1)
        out->groupHash = Hash_String(parts[1], 1, 1);
    if (count > 2)
        out->entryHash = Hash_String(parts[2], 1, 1);
    return 1;
}

void Vehicle_SelectProjectile(AnimSet* set, const char* text, Node* node, uint32_t phase, float, float, uint32_t)
{
    GameObject* vehicle = set ? VehicleOfSet(set) : nullptr;
    if (!vehicle || !node)
        return;
    // Phase 1 is handled before the text is parsed, so following the node ends whatever the
    // trigger says.
    if (phase == 1)
    {
        Projectile_DeactivateFrameFollow(vehicle, node);
        return;
    }
    ProjTypeRequest request;
    ProjectileSet* projectiles = Vehicle_GetProjectileSet(vehicle);
    if (phase != 0 || !Vehicle_ParseProjType(text, &request) || !projectiles)
        return;
    ProjectileEntry* entry = nullptr;
    // No name takes the set's current entry, one name the current entry of that group, two names
    // exactly that entry. An unknown group leaves the entry null and nothing is launched.
    if (request.names == 0)
        entry = ProjectileSet_GetCurrentEntry(projectiles);
    else if (ProjectileGroup* group = ProjectileSet_FindGroup(projectiles, request.groupHash))
        entry = request.names == 1 ? ProjectileGroup_GetCurrentEntry(group)
                                   : ProjectileGroup_FindEntry(group, request.entryHash);
    GameObject* projectile = entry ? Projectile_Prepare(entry, vehicle, projectiles) : nullptr;
    if (!projectile)
        return;
    Projectiles_SetLaunchSource(node, set);
    Vector3d position, at, up;
    Node_GetWorldPosition(node, &position);
    Node_GetWorldOrientation(node, &at, &up);
    Projectile_Launch(projectile, &position, &at, &up, vehicle, vehicle->body);
    // Reached only after a launch, so failed lookups and failed preparations do not count as
    // shots.
    Vehicle_SetTally(vehicle, kTallyShots, Vehicle_GetTally(vehicle, kTallyShots) + 1, 0);
}

AnimTriggerFn Vehicle_GetProjTypeCallback()
{
    return Vehicle_SelectProjectile;
}

// Clip 0 is the rest clip and the later clips are attacks. A finished clip falls back to clip 0,
// and a hidden weapon neither advances nor takes presses.
void Vehicle_HandleMeleeInput(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    AnimSet* set = v->meleeAnim;
    if (!set || !v->meleeNode || (v->meleeNode->flags & kNodeHidden))
        return;
    if (!AnimSet_Advance(set, dt, kAnimEndOwn))
        PlayFromStart(set, 0);
    const uint32_t clips = AnimSet_GetClipCount(set);
    // A new attack starts only from the rest clip, so one under way cannot be cut short by another
    // press.
    if (set->currentClip != 0 || clips < 2)
        return;
    for (uint32_t k = 1; k <= 4; ++k)
    {
        if (ActionState(v, kAttackActions[k - 1]) != KI_ACTION_PRESSED)
            continue;
        // Sets with fewer clips reuse their last one. With 3 clips, press 4 plays clip 2 and tests
        // the boxes of attack 2, while the animation state still comes from press 4.
        const uint32_t clip = std::min(k, clips - 1);
        PlayFromStart(set, clip);
        Vehicle_TestMeleeBoxes(object, clip);
        Vehicle_PlayAnimState(object, kAttackStates[k - 1]);
    }
}

void Vehicle_TestMeleeBoxes(GameObject* object, uint32_t attackId)
{
    Vehicle* v = VehicleOf(object);
    // Leaves before the target is cleared, so a computer's target is not touched here.
    if (v->isComputer)
        return;
    // Cleared first, so an attack that reaches nobody does not keep the rival of an earlier one.
    ProjectileSet_SetTarget(v->projectileSet, nullptr, nullptr, nullptr);
    for (uint32_t b = 0; b < v->meleeBoxCount; ++b)
    {
        const MeleeAttackBox& box = v->meleeBoxes[b];
        if (box.attackId != attackId)
            continue;
        Vector3d centre;
        Vehicle_GetMeleeBoxCentre(object, &box, &centre);
        for (uint32_t i = 0; i < RaceLinks_RacerCount(); ++i)
        {
            GameObject* other = RaceLinks_RacerVehicle(i);
            if (!other || other == object || IsWrecked(VehicleOf(other)))
                continue;
            if (Math_PointInBox(Vehicle_GetPosition(other), &centre, &box.size, &v->forward, &v->up, &v->side))
            {
                // The first match wins, by box order and then by racer slot. It need not be the
                // nearest rival.
                ProjectileSet_SetTarget(v->projectileSet, other->node, nullptr, &VehicleOf(other)->targetOffset);
                return;
            }
        }
    }
}

// Turns the box's offset by the vehicle's axes: x along side, y along up, z along forward. A
// vehicle at (10, 0, 0) with side (1, 0, 0) and forward (0, 0, 1) puts the offset (1, 0, 3) at
// (11, 0, 3).
void Vehicle_GetMeleeBoxCentre(GameObject* object, const MeleeAttackBox* box, Vector3d* out)
{
    const Vehicle* v = VehicleOf(object);
    const Vector3d& o = box->offset;
    *out = {v->position.x + v->side.x * o.x + v->up.x * o.y + v->forward.x * o.z,
            v->position.y + v->side.y * o.x + v->up.y * o.y + v->forward.y * o.z,
            v->position.z + v->side.z * o.x + v->up.z * o.y + v->forward.z * o.z};
}
