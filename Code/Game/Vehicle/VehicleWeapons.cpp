// The vehicle's weapon slots and melee weapon read from its configuration,
// their accessors, and the machine gun's aim at the rival ahead.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Game/AnimWeapon/AnimWeapon.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr const char* kGroup = "KhRaycastVehicle";
// The countdown is set to 16 and lowered in the same call, so a renewal comes on every 16th
// counted call of Vehicle_UpdateTargeting.
constexpr int32_t kAimPeriod = 16;
constexpr float kAheadRange = 1000.0f;
// With a unit forward vector this admits rivals up to about 37 degrees off the nose.
constexpr float kAheadCosine = 0.8f;
constexpr float kAimReach = 500.0f;

std::string Key(const char* name, const char* suffix)
{
    return std::string(name) + suffix;
}

// The text of a key, empty when absent.
std::string Text(ConfigEntry* config, const std::string& key)
{
    char value[256] = {};
    if (!Config_GetString(config, key.c_str(), value, sizeof value))
        return std::string();
    return value;
}

float Finite(float value)
{
    // NaN and infinities become 0 here, so a bad number in the configuration cannot spread into
    // positions or timers.
    return std::isfinite(value) ? value : 0.0f;
}

float FloatOf(ConfigEntry* config, const std::string& key)
{
    float value = 0.0f;
    Config_GetFloat(config, key.c_str(), &value);
    return Finite(value);
}

void ReadSlot(WeaponSlot* slot, ConfigEntry* config, const char* name, Node* vehicleNode)
{
    // The type picks the fire function and falls back to the weapon's own name: "MachineGun"
    // without a "MachineGunType" key looks up "MachineGun_Fire". Several differently named weapons
    // can share one function by naming the same type.
    std::string type = Text(config, Key(name, "Type"));
    if (type.empty())
        type = name;
    slot->fire = NamedCallbacks_Find<WeaponFireFn>((type + "_Fire").c_str());
    const float rate = FloatOf(config, Key(name, "RoundsPerSecond"));
    // The rate is turned into seconds between rounds: 4 rounds per second give 0.25. A zero,
    // negative or missing rate gives 0 instead of a division by zero.
    slot->fireInterval = rate > 0.0f ? 1.0f / rate : 0.0f;
    slot->damage = FloatOf(config, Key(name, "Damage"));
    Config_GetUInt(config, Key(name, "MaxAmmo").c_str(), &slot->maxAmmo);
    const std::string pickup = Text(config, Key(name, "AmmoPickupID"));
    // The name is kept as a hash because Vehicle_AddAmmoFromPickup compares it with the pickup
    // object's nameHash.
    slot->ammoPickup = pickup.empty() ? 0 : Hash_String(pickup.c_str(), 0, 1);
    const std::string sound = Text(config, Key(name, "SoundEffect"));
    if (!sound.empty())
        slot->sound = Sound_Load(sound.c_str(), 0);
    float outlet[3] = {};
    // The outlet is a point in the vehicle node's space; Vehicle_UpdateTargeting turns it into the
    // world muzzle position. Without the key the slot keeps the value it was reset to.
    if (Config_GetVector3(config, Key(name, "Outlet").c_str(), outlet))
        slot->outlet = {Finite(outlet[0]), Finite(outlet[1]), Finite(outlet[2])};
    const std::string image = Text(config, Key(name, "HudImage"));
    if (!image.empty())
        slot->hudImage = Sprite_Load(image.c_str());
    int32_t debounce = 0;
    // Only a value of exactly 1 switches this on.
    if (Config_GetBool(config, Key(name, "Debounce").c_str(), &debounce))
        slot->debounce = debounce == 1;
    slot->speed = FloatOf(config, Key(name, "Speed"));
    const std::string anim = Text(config, Key(name, "Anim"));
    // The node has to exist before the set is loaded onto it. If it cannot be created, the weapon
    // goes without an animation and stays usable.
    if (!anim.empty() && (slot->animNode = Node_Create(vehicleNode)) != nullptr)
        slot->anim = AnimSet_Load(anim.c_str(), "ANIM", slot->animNode, Objects_GetTriggerResolver());
}

// Slots are filled without gaps from "Name0" on, and the first missing key ends the list: with
// Name0, Name1 and Name3 present, two weapons are read.
void ReadSlots(Vehicle* v, ConfigEntry* config, Node* vehicleNode)
{
    ConfigScope scope(config, kGroup, "Weapons");
    // A ninth and later weapon have no slot to go to.
    for (uint32_t i = 0; i < kVehicleWeaponSlots; ++i)
    {
        char key[16];
        std::snprintf(key, sizeof key, "Name%u", i);
        const std::string name = Text(config, key);
        // Presence of the key decides, not its text, so a weapon with an empty name still takes up
        // its slot and the later ones keep their indexes.
        if (!Config_FindEntry(config, key))
            break;
        ReadSlot(&v->weapons[i], config, name.c_str(), vehicleNode);
        // The count rises only after the slot is read; the accessors and Vehicle_FreeWeapons look
        // no further than this count.
        v->weaponCount = i + 1;
    }
}

// Grows the array by exactly one element through a new block. When the allocation fails, the old
// array and its count stay as they were and the caller stops reading boxes.
bool AppendBox(Vehicle* v, const MeleeAttackBox& box)
{
    auto* boxes = static_cast<MeleeAttackBox*>(
        Mem_Calloc(sizeof(MeleeAttackBox) * (v->meleeBoxCount + 1), alignof(MeleeAttackBox)));
    if (!boxes)
        return false;
    for (uint32_t i = 0; i < v->meleeBoxCount; ++i)
        boxes[i] = v->meleeBoxes[i];
    boxes[v->meleeBoxCount] = box;
    // The old block may go only now, after its boxes have been copied over.
    Mem_Free(v->meleeBoxes);
    v->meleeBoxes = boxes;
    ++v->meleeBoxCount;
    return true;
}

Vector3d VectorOf(ConfigEntry* config, const char* key)
{
    float value[3] = {};
    Config_GetVector3(config, key, value);
    return {Finite(value[0]), Finite(value[1]), Finite(value[2])};
}

void ReadMelee(GameObject* object, Vehicle* v, ConfigEntry* config)
{
    v->meleeNode = Node_Create(object->node);
    v->meleeAnim = AnimWeapon_Load(object, config, v->meleeNode, Vehicle_GetProjTypeCallback());
    ConfigScope scope(config, kGroup, "AnimWeapon");
    if (v->meleeAnim)
        AnimSet_SetUserData(v->meleeAnim, reinterpret_cast<uintptr_t>(object));
    // n numbers the configuration's boxes, not the stored ones. Attack values of 5, 0 and 7 for
    // boxes 0 to 2 store two boxes, the second taken from attackBox2. The loop ends at the first
    // missing attack key or a failed append.
    for (uint32_t n = 0;; ++n)
    {
        char key[48];
        std::snprintf(key, sizeof key, "attackBox%uAttackToUse", n);
        uint32_t attack = 0;
        if (!Config_GetUInt(config, key, &attack))
            break;
        if (attack == 0)
            continue;
        MeleeAttackBox box{};
        box.attackId = attack;
        std::snprintf(key, sizeof key, "attackBox%uSize", n);
        box.size = VectorOf(config, key);
        std::snprintf(key, sizeof key, "attackBox%uOffset", n);
        box.offset = VectorOf(config, key);
        if (!AppendBox(v, box))
            break;
    }
    if (v->meleeAnim)
    {
        // The melee set starts on the first frame of clip 0.
        AnimSet_PlayClip(v->meleeAnim, 0);
        AnimSet_SetTime(v->meleeAnim, 0.0f);
    }
    Config_GetFloat(config, "attackReactionTimeRange", &v->attackReactionTimeRange);
    Config_GetFloat(config, "attackHumanReactionTimeRange", &v->attackHumanReactionTimeRange);
    Config_GetFloat(config, "afterAttackTimeRange", &v->afterAttackTimeRange);
    // The three ranges were read straight into the vehicle, so non-finite values are replaced here
    // before other code can see them.
    v->attackReactionTimeRange = Finite(v->attackReactionTimeRange);
    v->attackHumanReactionTimeRange = Finite(v->attackHumanReactionTimeRange);
    v->afterAttackTimeRange = Finite(v->afterAttackTimeRange);
    int32_t override = 0;
    if (Config_GetBool(config, "OverrideVehicleAnim", &override))
        v->overrideVehicleAnim = override == 1;
}

// The line from the muzzle to the point: the aim and the object first hit, or no target.
void AimAlong(Vehicle* v, const Vector3d& muzzle, const Vector3d& to, GameObject* rival)
{
    Vector3d hit{}, normal{};
    const auto* primitive = KhPick_LineTest(Objects_GetWorld(), &muzzle, &to, &hit, &normal);
    if (!primitive)
    {
        // The aim point keeps its previous value on a miss; only the target is cleared.
        v->targetObject = nullptr;
        return;
    }
    auto* object = static_cast<GameObject*>(KhPick_GetHitUserData(primitive));
    // When the line reaches the rival, the aim goes to the rival's own position rather than the
    // spot where its surface was hit. Anything standing in between becomes the target instead.
    if (rival && object == rival)
    {
        v->aimPoint = to;
        v->targetObject = rival;
        return;
    }
    v->aimPoint = hit;
    v->targetObject = object;
}
} // namespace

// A null configuration leaves the present weapons alone. Otherwise they are freed first, so
// reading again neither leaks the old resources nor appends new melee boxes to the old ones.
void Vehicle_ReadWeapons(GameObject* object, ConfigEntry* config)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    Vehicle_FreeWeapons(object);
    ReadSlots(v, config, object->node);
    // Starting from the player's slot number spreads the line tests over different frames: slot 0
    // renews its aim on the first counted call, slot 3 on the fourth.
    v->targetCountdown = static_cast<int32_t>(RaceLinks_PlayerSlot(v->player));
    ReadMelee(object, v, config);
}

void Vehicle_FreeWeapons(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    for (uint32_t i = 0; i < v->weaponCount; ++i)
    {
        WeaponSlot& slot = v->weapons[i];
        Sound_Release(&slot.sound);
        Sprite_Destroy(&slot.hudImage);
        // The set is destroyed before the node it was loaded onto.
        AnimSet_Destroy(&slot.anim);
        Node_Destroy(&slot.animNode);
        // ReadSlot leaves some fields untouched when their keys are missing, so the slot must
        // return to its defaults before it is read again.
        slot = WeaponSlot{};
    }
    v->weaponCount = 0;
    v->currentWeapon = 0;
    AnimSet_Destroy(&v->meleeAnim);
    Node_Destroy(&v->meleeNode);
    Mem_Free(v->meleeBoxes);
    v->meleeBoxes = nullptr;
    v->meleeBoxCount = 0;
}

// A candidate must be both nearer and closer to straight ahead than the choice so far, so the
// racers' order matters. Take A at 100 with cosine 0.95 and B at 50 with cosine 0.9: whichever is
// visited first is kept, since the other fails one of the two tests.
GameObject* Vehicle_FindRacerAhead(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    GameObject* choice = nullptr;
    float bestDistance = kAheadRange;
    float bestCosine = -1.0f;
    for (uint32_t i = 0; i < RaceLinks_RacerCount(); ++i)
    {
        GameObject* other = RaceLinks_RacerVehicle(i);
        if (!other || other == object)
            continue;
        Vector3d offset;
        Vec3_Sub(&offset, Vehicle_GetPosition(other), &v->position);
        const float distance = std::sqrt(Vec3_LengthSq(&offset));
        // Written as a negation so that a NaN distance is rejected too. A distance of 0 must also
        // go, because the next step divides by it.
        if (!(distance < bestDistance) || distance <= 0.0f)
            continue;
        Vector3d d;
        Vec3_Scale(&d, &offset, 1.0f / distance);
        const float c = Vec3_Dot(&v->forward, &d);
        if (c > kAheadCosine && c > bestCosine)
        {
            choice = other;
            bestDistance = distance;
            bestCosine = c;
        }
    }
    return choice;
}

// Vehicles that are wrecked or have no weapon return before the countdown, so it stands still for
// them. A renewal that falls due while another weapon is selected is used up, and the next comes
// 16 calls later.
void Vehicle_UpdateTargeting(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (v->weaponCount == 0 || IsWrecked(v))
        return;
    const bool renew = v->targetCountdown == 0;
    if (renew)
        v->targetCountdown = kAimPeriod;
    --v->targetCountdown;
    const WeaponSlot* slot = Vehicle_GetCurrentWeaponSlot(object);
    // The function is compared, not the weapon's name, so any weapon whose type is MachineGun is
    // aimed here.
    if (!renew || !slot || !slot->fire || slot->fire != NamedCallbacks_Find<WeaponFireFn>("MachineGun_Fire"))
        return;
    Vector3d muzzle;
    Node_LocalToWorld(object->node, &muzzle, &slot->outlet);
    if (GameObject* rival = Vehicle_FindRacerAhead(object))
    {
        AimAlong(v, muzzle, *Vehicle_GetPosition(rival), rival);
        return;
    }
    Vector3d reach;
    Vec3_Scale(&reach, &v->forward, kAimReach);
    // Without a rival the line runs from the muzzle 500 units straight ahead, and whatever it hits
    // becomes the target.
    Vec3_Add(&reach, &reach, &muzzle);
    AimAlong(v, muzzle, reach, nullptr);
}

// Only the first slot that matches the pickup gets the ammunition. The result is 1 even if that
// slot was already full, and 0 for a null pickup or when no slot matches.
uint32_t Vehicle_AddAmmoFromPickup(GameObject* object, const GameObject* pickup, uint32_t amount)
{
    Vehicle* v = VehicleOf(object);
    for (uint32_t i = 0; pickup && i < v->weaponCount; ++i)
    {
        WeaponSlot& slot = v->weapons[i];
        if (slot.ammoPickup != pickup->nameHash)
            continue;
        // The sum is taken in 64 bits so that it cannot wrap. With 45 rounds, a maximum of 50 and
        // a pickup of 10, the 55 is cut to 50; a maximum of 0 leaves only the 32-bit limit.
        const uint64_t ammo = uint64_t(slot.ammo) + amount;
        slot.ammo = static_cast<uint32_t>(slot.maxAmmo ? std::min<uint64_t>(ammo, slot.maxAmmo) : std::min<uint64_t>(ammo, UINT32_MAX));
        return 1;
    }
    return 0;
}

// A maximum of 0 means the weapon needs no ammunition, so it is ready even with a count of 0.
uint32_t Vehicle_IsWeaponReady(GameObject* object, uint32_t slot)
{
    const WeaponSlot* s = Vehicle_GetWeaponSlot(object, slot);
    return s && s->fire && (s->maxAmmo == 0 || s->ammo != 0);
}

uint32_t Vehicle_GetWeaponCount(GameObject* object)
{
    return VehicleOf(object)->weaponCount;
}

// The bound is the number of weapons read, not the array's size, so unfilled slots are never
// handed out.
WeaponSlot* Vehicle_GetWeaponSlot(GameObject* object, uint32_t slot)
{
    Vehicle* v = VehicleOf(object);
    return slot < v->weaponCount ? &v->weapons[slot] : nullptr;
}

uint32_t Vehicle_GetCurrentWeapon(GameObject* object)
{
    return VehicleOf(object)->currentWeapon;
}

// The index is stored unchecked; one past the last weapon makes Vehicle_GetCurrentWeaponSlot
// return null.
void Vehicle_SetCurrentWeapon(GameObject* object, uint32_t slot)
{
    VehicleOf(object)->currentWeapon = slot;
}

WeaponSlot* Vehicle_GetCurrentWeaponSlot(GameObject* object)
{
    return Vehicle_GetWeaponSlot(object, VehicleOf(object)->currentWeapon);
}

GameObject* Vehicle_GetTargetObject(GameObject* object)
{
    return VehicleOf(object)->targetObject;
}

// The machine gun's next aim renewal overwrites a target set here.
void Vehicle_SetTargetObject(GameObject* object, GameObject* target)
{
    VehicleOf(object)->targetObject = target;
}

const Vector3d* Vehicle_GetAimPoint(GameObject* object)
{
    return &VehicleOf(object)->aimPoint;
}

uint32_t Vehicle_GetMeleeBoxCount(GameObject* object)
{
    return VehicleOf(object)->meleeBoxCount;
}

// The pointer is good only until the weapons are freed or read again, which replaces the array.
const MeleeAttackBox* Vehicle_GetMeleeBox(GameObject* object, uint32_t i)
{
    Vehicle* v = VehicleOf(object);
    return i < v->meleeBoxCount ? &v->meleeBoxes[i] : nullptr;
}

AnimSet* Vehicle_GetMeleeAnim(GameObject* object)
{
    return VehicleOf(object)->meleeAnim;
}

// The set held before is not destroyed here, while the new one will be destroyed by
// Vehicle_FreeWeapons.
void Vehicle_SetMeleeAnim(GameObject* object, AnimSet* set)
{
    VehicleOf(object)->meleeAnim = set;
}

Node* Vehicle_GetMeleeNode(GameObject* object)
{
    return VehicleOf(object)->meleeNode;
}

float Vehicle_GetAttackReactionTimeRange(GameObject* object)
{
    return VehicleOf(object)->attackReactionTimeRange;
}

float Vehicle_GetAttackHumanReactionTimeRange(GameObject* object)
{
    return VehicleOf(object)->attackHumanReactionTimeRange;
}

float Vehicle_GetAfterAttackTimeRange(GameObject* object)
{
    return VehicleOf(object)->afterAttackTimeRange;
}

uint32_t Vehicle_GetOverrideVehicleAnim(GameObject* object)
{
    return VehicleOf(object)->overrideVehicleAnim;
}
