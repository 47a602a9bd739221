// Speed-up pads: arming, the boost window and the time trial's always-on pad.
#include "Game/LevelObjects/SpeedUp.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/Mode/GameMode.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"

#include <cstdio>

namespace
{
// Gives vehicles extra turbo time when they enter a phantom pad. The animation clip doubles as the
// armed state, and a float in the type data measures the time since arming. Collision arms an idle
// pad and zeroes that timer; Update advances it and disarms the pad when the use time is over. The
// time trial bypasses the timer: Update keeps the pad armed and each entry boosts.
constexpr uint32_t kClipIdle = 0;
constexpr uint32_t kClipArmed = 1;
constexpr float kBoostSeconds = 1.0f;

// The pad's timer, present only with its own settings.
float* TimerOf(const GameObject* object)
{
    return SpeedUp_IsSpeedUp(object) ? static_cast<float*>(Object_GetTypeData(object)) : nullptr;
}

const SpeedUpData* SettingsOf(const GameObject* object)
{
    // The shared values are read as SpeedUpData only if a timer exists, because the constructor
    // allocates one only when SpeedUp_ReadSharedData made the block. Other shared values have
    // another layout.
    return TimerOf(object) ? reinterpret_cast<const SpeedUpData*>(Object_GetSharedValues(object)) : nullptr;
}

int32_t CurrentClip(const GameObject* object)
{
    return object->animSet ? object->animSet->currentClip : -1;
}

void Play(GameObject* object, uint32_t clip)
{
    if (object->animSet)
        AnimSet_PlayClip(object->animSet, clip);
}

bool TimeTrial()
{
    return GameMode_Get() == GAME_MODE_TIME_TRIAL;
}
} // namespace

void SpeedUp_RegisterCallbacks()
{
    NamedCallbacks_Register("SpeedUp_ReadSharedData", &SpeedUp_ReadSharedData);
    NamedCallbacks_Register("SpeedUp_Constructor", &SpeedUp_Constructor);
    NamedCallbacks_Register("SpeedUp_Destructor", &SpeedUp_Destructor);
    NamedCallbacks_Register("SpeedUp_Update", &SpeedUp_Update);
    NamedCallbacks_Register("SpeedUp_Collision", &SpeedUp_Collision);
}

void SpeedUp_ReadSharedData(ConfigEntry* config, ObjectSharedValues** out, const char* path)
{
    (void)path;
    // The object layer keeps and frees the block as its shared values.
    auto* data = static_cast<SpeedUpData*>(Mem_Calloc(sizeof(SpeedUpData), alignof(SpeedUpData)));
    *out = reinterpret_cast<ObjectSharedValues*>(data);
    if (!data || !config)
        return;
    char section[kConfigPrefixSize], subSection[kConfigPrefixSize];
    // The caller's section and subsection are copied before they are changed, then restored, so
    // its later reads do not land in the pad's block. A null name is kept as an empty one.
    std::snprintf(section, sizeof section, "%s", Config_GetSection(config) ? Config_GetSection(config) : "");
    std::snprintf(subSection, sizeof subSection, "%s",
                  Config_GetSubSection(config) ? Config_GetSubSection(config) : "");
    Config_SetSection(config, "SpeedUpData");
    Config_SetSubSection(config, "");
    Config_GetFloat(config, "startUseTime", &data->startUseTime);
    Config_GetFloat(config, "useDuration", &data->useDuration);
    Config_SetSection(config, section);
    Config_SetSubSection(config, subSection);
}

void SpeedUp_Constructor(GameObject* object, void*, uintptr_t)
{
    ObjectDefs_PlaceAtCurrentNode(object);
    if (object->body)
    {
        // A phantom reports vehicles without stopping them, and off the pick list the pad is not
        // found by picks.
        KhRigidBody_SetPhantom(object->body, 1);
        KhPick_RemoveRigidBody(object->body);
        Object_SetFlags(object, kObjectPhantom | kObjectOffPickList, 1);
    }
    // The presence of this timer marks a pad with its own settings; without it TimerOf and
    // SettingsOf give null and Collision boosts at once.
    if (object->callbacks.readSharedValues == SpeedUp_ReadSharedData && Object_GetSharedValues(object))
        Object_SetTypeData(object, Mem_Calloc(sizeof(float), alignof(float)));
}

void SpeedUp_Destructor(GameObject* object, void*, uintptr_t)
{
    Mem_Free(LevelObjects_TakeTypeData(object));
}

void SpeedUp_Update(GameObject* object, void* frameTime, uintptr_t)
{
    if (!object->animSet)
        return;
    const float dt = *static_cast<const float*>(frameTime);
    Object_AdvanceAnim(object, dt);
    if (TimeTrial())
    {
        // Also arms a pad again after SpeedUp_Reset has put it back to idle.
        if (CurrentClip(object) == static_cast<int32_t>(kClipIdle))
            Play(object, kClipArmed);
        return;
    }
    float* timer = TimerOf(object);
    const SpeedUpData* settings = SettingsOf(object);
    if (!timer || !settings)
        return;
    *timer += dt;
    // The timer runs on while the pad is idle, which does no harm since arming zeroes it.
    if (CurrentClip(object) == static_cast<int32_t>(kClipArmed) && settings->useDuration <= *timer)
        Play(object, kClipIdle);
}

void SpeedUp_Collision(GameObject* object, void* otherObject, uintptr_t)
{
    auto* vehicle = static_cast<GameObject*>(otherObject);
    // Only the entry into the phantom counts, so a vehicle standing on the pad is not boosted
    // again.
    if (ObjectCollision_GetKind() != 2 || ObjectCollision_GetEventCode() != 0 || !Vehicle_IsVehicle(vehicle))
        return;
    float* timer = TimerOf(object);
    const SpeedUpData* settings = SettingsOf(object);
    if (!TimeTrial() && object->animSet && timer && settings)
    {
        // The entry that arms the pad gives no boost. With startUseTime 0.5 and useDuration 3, a
        // vehicle arms it at 0, one entering at 0.3 gets nothing, one at 0.6 is boosted, and the
        // first update at 3 or later disarms it.
        if (CurrentClip(object) != static_cast<int32_t>(kClipArmed))
        {
            Play(object, kClipArmed);
            *timer = 0.0f;
            return;
        }
        if (*timer < settings->startUseTime)
            return;
    }
    Vehicle_PlayVoice(vehicle, 0);
    // The second is added to what is left: a vehicle with 0.4 remaining goes to 1.4.
    Vehicle_SetTurboTime(vehicle, Vehicle_GetTurboTime(vehicle) + kBoostSeconds);
}

void SpeedUp_Reset(GameObject* object)
{
    // The timer can stay as it is, because the next arming starts it from 0.
    Play(object, kClipIdle);
}

uint32_t SpeedUp_IsSpeedUp(const GameObject* object)
{
    return object && object->callbacks.constructor == SpeedUp_Constructor ? 1 : 0;
}

float SpeedUp_GetTimer(const GameObject* object)
{
    const float* timer = TimerOf(object);
    return timer ? *timer : 0.0f;
}
