// The computer driver's record, shared by the driver's sources only.
#pragma once

#include "Game/Ai/Ai.h"

struct AiState
{
    Waypoint* waypoint; // the one the racer heads for
    GameObject* vehicle;
    float planeDistance;
    float steer;
    float throttle;
    uint32_t handbrake;
    float stuckTime;
    float catchUpTime;   // left of the current adjustment
    float catchUpOffset; // speed added meanwhile
    // The catch-up parameters of the racer's player slot: the Ahead values
    // while the reference racer (slot 0) is ahead, the Behind values while it
    // is behind.
    float aheadRange;
    float aheadBias;
    float aheadSpeedScale;
    float behindRange;
    float behindBias;
    float behindSpeedScale;
    float deathRaceScale;
    uint32_t skill;
    Vector3d target;
    float brakeRamp;
    uint32_t pendingAttack;
    float attackCooldown;
    float attackDelay;
    GameObject* targetObject; // chased in the battle and gather modes
    uint32_t attackBox;
    float focusTime;
    float reverseTime; // left of reversing out of a stuck place
    GameObject* avoiding; // the rival avoided last frame
    float avoidSide;      // and the way round it, +1 or -1
};

// The turbo's use as Ai_SetCombatHooks installed it.
AiTurboFn Ai_GetTurboHook();
