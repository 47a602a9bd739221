// The rules of the game-data configuration and their accessors.
#include "Game/Data/GameDataInternal.h"

#include "Engine/Data/Config.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "Game/Data/Progress.h"
#include "Game/Mode/GameMode.h"
#include "Game/Setup/Switches.h"

#include <cstdio>

namespace
{
// Loads the game's rules from the first configuration found and answers questions about them.
// GameData_Load clears the rules, picks the file and lets ReadRules fill them, with a default for
// each key that is absent; it also sets several of the next game's choices. The variable list is
// separate: it has its own load call and outlives a reload of the rules. GameData_Reset clears
// rules, choices and variables together. The accessors read the shared rules directly, so their
// answers change with each load.
GameRules g_rules;
// Owned here; loading the variables again or resetting the game data destroys the old list.
VariableList* g_variables = nullptr;

constexpr uint32_t kMaxEngineCount = 4;

struct NamedDefault
{
    const char* key;
    int32_t value;
};

// The order must match the kMulti indices, because ReadRules stores entry i in multiPlayer[i]. An
// entry out of place would switch another mode.
constexpr NamedDefault kMultiPlayerKeys[kMultiCount] = {
    {"MultiPlayer::Race", 1}, {"MultiPlayer::Cup", 1},     {"MultiPlayer::TimeTrial", 0},
    {"MultiPlayer::Gather", 1}, {"MultiPlayer::Stunts", 0},
};

// Ordered like the kMisc switch indices that the generated accessors use.
constexpr NamedDefault kMiscSwitchKeys[kMiscSwitchCount] = {
    {"Misc::UsePodium", 1},       {"Misc::UseDamage", 1},         {"Misc::UseExplosion", 1},
    {"Misc::UseNitro", 1},        {"Misc::UseReverse", 0},        {"Misc::UseCurrentStars", 0},
    {"Misc::OffroadPenalty", 0},  {"Misc::LeaderScoring", 0},     {"Misc::WaterBrakes", 0},
    {"Misc::LapChoice", 0},       {"Misc::AIChoice", 0},          {"Misc::LevelUnlocking", 0},
    {"Misc::DamageFlash", 0},     {"Misc::UseTimeUnlock", 0},     {"Misc::UseDirt", 0},
    {"Misc::UseRandomLoadScreens", 1}, {"Misc::MultiplayerGather", 1},
};

struct NamedValue
{
    const char* key;
    float value;
};

// Ordered like the kMisc value indices. The last default is already a squared distance, 10000
// times 10000, while the file gives that distance unsquared.
constexpr NamedValue kMiscValueKeys[kMiscValueCount] = {
    {"Misc::VehicleResetTime", 3.0f}, {"Misc::VehicleResetRadius", 5.0f}, {"Misc::VehicleAvoidance", 0.5f},
    {"Misc::DirtThreshold", 1.0f},   {"Misc::pickupClippingDistance", 1e8f},
};

// i^4, then cut down to a round price.
int32_t DefaultPrice(uint32_t vehicle)
{
    // Vehicle 7 gives 2401, cut to 2000 by the step of 500 and unchanged by the smaller ones.
    // Vehicle 3 gives 81, cut to 50. Vehicle 0 is free and vehicle 1 costs 1, as no step is below
    // it. The result fits the integer up to vehicle 215.
    const double f = static_cast<double>(vehicle);
    int32_t price = static_cast<int32_t>(f * f * f * f);
    for (int32_t step : {5000, 500, 50, 5})
        if (price > step)
            price -= price % step;
    return price;
}

ConfigEntry* LoadFirstFile()
{
    // The demo file wins over the code file, and that over the plain one. The flags are written
    // straight into the rules, so the rules have to be cleared before this call and not after it.
    if (ConfigEntry* demo = Config_Load("Configs\\GameData_Demo.cfg"))
    {
        g_rules.demo = 1;
        return demo;
    }
    if (ConfigEntry* code = Config_Load("Configs\\GameData_Code.cfg"))
    {
        g_rules.codeBuild = 1;
        return code;
    }
    return Config_Load("Configs\\GameData.cfg");
}

int32_t ReadInt(const ConfigEntry* config, const char* key, int32_t fallback)
{
    int32_t value = fallback;
    Config_GetInt(config, key, &value);
    return value;
}

// A negative number becomes 0 instead of wrapping to a huge unsigned count.
uint32_t ReadCount(const ConfigEntry* config, const char* key, uint32_t fallback)
{
    const int32_t value = ReadInt(config, key, static_cast<int32_t>(fallback));
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

// The table's places; the present flag is set by any key found.
uint32_t ReadMoney(const ConfigEntry* config, const char* table, float* money)
{
    uint32_t present = 0;
    for (uint32_t i = 0; i < kGameMoneyPlaces; ++i)
    {
        char key[64];
        std::snprintf(key, sizeof key, "%s::Place%u", table, i + 1);
        // A place without a key keeps -1, which tells "no award given" from an award of 0. Place1
        // in the file is money[0].
        money[i] = -1.0f;
        if (Config_GetFloat(config, key, &money[i]))
            present = 1;
    }
    return present;
}

void ReadRules(ConfigEntry* config)
{
    char key[64];
    for (uint32_t i = 0; i < kGameVehicleSlots; ++i)
    {
        std::snprintf(key, sizeof key, "Unlocking::Vehicle%u", i + 1);
        // The file numbers vehicles from 1 but the default price uses the index from 0, so a
        // missing Vehicle4 costs what index 3 gives, 50.
        g_rules.vehiclePrices[i] = ReadInt(config, key, DefaultPrice(i));
    }
    for (uint32_t i = 0; i < kGameStunts; ++i)
    {
        std::snprintf(key, sizeof key, "StuntAwards::Stunt%u", i + 1);
        g_rules.stuntAwards[i] = ReadInt(config, key, 0);
        std::snprintf(key, sizeof key, "LS_STUNTNAME_%u", i + 1);
        // The name is taken from the localised text, under a key numbered from 1 like the award.
        LocalText_Get(key, 0, g_rules.stuntNames[i], kGameStuntNameSize);
    }
    for (uint32_t i = 0; i < kMultiCount; ++i)
    {
        // Starts from the table's default, which stands when the key is absent.
        int32_t on = kMultiPlayerKeys[i].value;
        Config_GetBool(config, kMultiPlayerKeys[i].key, &on);
        g_rules.multiPlayer[i] = on;
    }
    g_rules.initialStarCount = ReadInt(config, "Unlocking::InitialStarCount", 0);
    g_rules.nightModeStars = ReadInt(config, "Unlocking::NightMode", 0);
    g_rules.reverseModeStars = ReadInt(config, "Unlocking::ReverseMode", 0);
    g_rules.cupCount = ReadCount(config, "Unlocking::CupCount", 0);
    g_rules.levelCount = ReadCount(config, "Unlocking::LevelCount", 0);
    const uint32_t engines = ReadCount(config, "Unlocking::EngineCount", 1);
    // Held between 1 and 4: 0 becomes 1 and 9 becomes 4. Game_SetEngineClass takes its limit from
    // this.
    g_rules.engineCount = engines < 1 ? 1 : (engines > kMaxEngineCount ? kMaxEngineCount : engines);

    g_rules.explosionPenalty = ReadInt(config, "Scoring::ExplosionPenalty", 0);
    g_rules.leaderScore = ReadInt(config, "Scoring::LeaderScore", 0);
    g_rules.weaponHit = ReadInt(config, "Scoring::WeaponHit", 0);
    g_rules.weaponFatalHit = ReadInt(config, "Scoring::WeaponFatalHit", 0);
    g_rules.maxPlayerLives = ReadInt(config, "maxPlayerLives", 1);
    g_rules.maxHumans = ReadCount(config, "MaxHumans::MaxHumans", 4);
    GameChoices& choices = GameData_Choices();
    // Without the key the current maximum stays.
    choices.maxVehicles = ReadCount(config, "MaxVehicles::MaxVehicles", choices.maxVehicles);
    // Read second so that it can override the usual maximum, which remains the fallback.
    if (Game_IsWadProcess() || Game_IsTestProcess())
        choices.maxVehicles = ReadCount(config, "MaxWadVehicles::MaxWadVehicles", choices.maxVehicles);
    // Must follow the final maximum, since the setter caps at it; the racer count then starts at
    // that maximum.
    Game_SetRacerCount(choices.maxVehicles);

    g_rules.singleRaceMoneyPresent = ReadMoney(config, "SingleRaceMoneyAwards", g_rules.singleRaceMoney);
    g_rules.cupRaceMoneyPresent = ReadMoney(config, "CupRaceMoneyAwards", g_rules.cupRaceMoney);

    // Loading the rules also overwrites these per-track values, so a track's own settings have to
    // be applied afterwards.
    Game_SetTrackTime(3600.0f);
    Progress_ClearQualified();
    Game_SetStuntTarget(0);

    for (uint32_t i = 0; i < kMiscSwitchCount; ++i)
    {
        int32_t on = kMiscSwitchKeys[i].value;
        Config_GetBool(config, kMiscSwitchKeys[i].key, &on);
        g_rules.miscSwitches[i] = on;
    }
    for (uint32_t i = 0; i < kMiscValueCount; ++i)
    {
        float value = kMiscValueKeys[i].value;
        const bool present = Config_GetFloat(config, kMiscValueKeys[i].key, &value);
        // Only a value from the file is squared: 200 becomes 40000, while the default is left
        // alone because it is squared already.
        if (present && i == kMiscPickupClippingDistanceSq)
            value *= value;
        g_rules.miscValues[i] = value;
    }
}

// The length is deduced from the array itself, so the check follows any change of its size. The
// caller chooses the answer for an index outside.
template <typename T, uint32_t N>
T At(const T (&values)[N], uint32_t index, T outside)
{
    return index < N ? values[index] : outside;
}
} // namespace

GameRules& GameData_Rules()
{
    return g_rules;
}

void GameData_Reset()
{
    g_rules = GameRules{};
    GameData_Choices() = GameChoices{};
    GameData_FreeVariables();
}

void GameData_Load()
{
    // Done before the file is chosen, so a failed load leaves initial rules and not those of an
    // earlier load. The choices are left alone in that case.
    g_rules = GameRules{};
    ConfigEntry* config = LoadFirstFile();
    if (!config)
        return;
    // The keys in ReadRules are written relative to this section.
    Config_SetSection(config, "GameData");
    ReadRules(config);
    Config_Release(config);
}

void GameData_LoadVariables()
{
    GameData_FreeVariables();
    // Takes the plain file even when the rules came from the demo or code file.
    ConfigEntry* config = Config_Load("Configs\\GameData.cfg");
    // Created before the file is checked, so a missing file gives an empty list.
    g_variables = VariableList_Create();
    if (!config)
        return;
    // Each child of the section is one variable; a child without a value is parsed with empty
    // text.
    for (ConfigEntry* child = Config_FirstChild(config, "GameData::Variables"); child;
         child = Config_NextSibling(child))
        Variable_Parse(g_variables, child->key, child->value ? child->value : "");
    Config_Release(config);
}

VariableList* GameData_GetVariables()
{
    return g_variables;
}

// Passes the pointer's address, so the destroy call can change g_variables itself.
void GameData_FreeVariables()
{
    VariableList_Destroy(&g_variables);
}

int32_t GameData_GetVehiclePrice(uint32_t vehicle)
{
    return At(g_rules.vehiclePrices, vehicle, 0);
}

int32_t GameData_GetStuntAward(uint32_t stunt)
{
    return At(g_rules.stuntAwards, stunt, 0);
}

// The text lies inside the shared rules, so a later load or reset changes what the pointer shows.
// An index out of range gives empty text.
const char* GameData_GetStuntName(uint32_t stunt)
{
    return stunt < kGameStunts ? g_rules.stuntNames[stunt] : "";
}

int32_t GameData_GetNightModeStars()
{
    return g_rules.nightModeStars;
}

int32_t GameData_GetReverseModeStars()
{
    return g_rules.reverseModeStars;
}

int32_t GameData_GetInitialStarCount()
{
    return g_rules.initialStarCount;
}

uint32_t GameData_GetCupCount()
{
    return g_rules.cupCount;
}

uint32_t GameData_GetLevelCount()
{
    return g_rules.levelCount;
}

uint32_t GameData_GetEngineCount()
{
    return g_rules.engineCount;
}

uint32_t GameData_GetMaxHumans()
{
    return g_rules.maxHumans;
}

int32_t GameData_GetMaxPlayerLives()
{
    return g_rules.maxPlayerLives;
}

int32_t GameData_GetExplosionPenalty()
{
    return g_rules.explosionPenalty;
}

int32_t GameData_GetLeaderScore()
{
    return g_rules.leaderScore;
}

int32_t GameData_GetWeaponHitScore()
{
    return g_rules.weaponHit;
}

int32_t GameData_GetWeaponFatalHitScore()
{
    return g_rules.weaponFatalHit;
}

// Gives 1 when at least one place had a key and 0 otherwise, not the number of places.
uint32_t GameData_GetSingleRaceAwardCount()
{
    return g_rules.singleRaceMoneyPresent;
}

uint32_t GameData_GetCupRaceAwardCount()
{
    return g_rules.cupRaceMoneyPresent;
}

// Places count from 0, so the winner is 0. A place outside the table and one without a key both
// give -1.
float GameData_GetSingleRaceMoneyAward(uint32_t place)
{
    return At(g_rules.singleRaceMoney, place, -1.0f);
}

float GameData_GetCupRaceMoneyAward(uint32_t place)
{
    return At(g_rules.cupRaceMoney, place, -1.0f);
}

// Qualifying shares the time trial's switch. Battle and death race have no switch and allow
// several players whatever the file says; an unlisted mode allows none.
uint32_t GameData_IsMultiPlayerAllowed()
{
    switch (GameMode_Get())
    {
    case GAME_MODE_TIME_TRIAL:
    case GAME_MODE_QUALIFY:
        return g_rules.multiPlayer[kMultiTimeTrial] != 0;
    case GAME_MODE_SINGLE_RACE:
        return g_rules.multiPlayer[kMultiRace] != 0;
    case GAME_MODE_CUP:
        return g_rules.multiPlayer[kMultiCup] != 0;
    case GAME_MODE_GATHER:
        return g_rules.multiPlayer[kMultiGather] != 0;
    case GAME_MODE_STUNTS:
        return g_rules.multiPlayer[kMultiStunts] != 0;
    case GAME_MODE_BATTLE:
    case GAME_MODE_DEATH_RACE:
        return 1;
    default:
        return 0;
    }
}

uint32_t GameData_IsDemo()
{
    return g_rules.demo;
}

uint32_t GameData_IsCodeBuild()
{
    return g_rules.codeBuild;
}

// Makes one accessor per switch, joining the name to both the function and its kMisc index, so the
// two cannot drift apart. A new switch needs its index, its table entry and a line here.
#define KILN_MISC_SWITCH(Name)                                                                                         \
    int32_t GameData_Get##Name()                                                                                       \
    {                                                                                                                  \
        return g_rules.miscSwitches[kMisc##Name];                                                                      \
    }
KILN_MISC_SWITCH(UsePodium)
KILN_MISC_SWITCH(UseDamage)
KILN_MISC_SWITCH(UseExplosion)
KILN_MISC_SWITCH(UseNitro)
KILN_MISC_SWITCH(UseReverse)
KILN_MISC_SWITCH(UseCurrentStars)
KILN_MISC_SWITCH(OffroadPenalty)
KILN_MISC_SWITCH(LeaderScoring)
KILN_MISC_SWITCH(WaterBrakes)
KILN_MISC_SWITCH(LapChoice)
KILN_MISC_SWITCH(AIChoice)
KILN_MISC_SWITCH(LevelUnlocking)
KILN_MISC_SWITCH(DamageFlash)
KILN_MISC_SWITCH(UseTimeUnlock)
KILN_MISC_SWITCH(UseDirt)
KILN_MISC_SWITCH(UseRandomLoadScreens)
KILN_MISC_SWITCH(MultiplayerGather)
#undef KILN_MISC_SWITCH

float GameData_GetVehicleResetTime()
{
    return g_rules.miscValues[kMiscVehicleResetTime];
}

float GameData_GetVehicleResetRadius()
{
    return g_rules.miscValues[kMiscVehicleResetRadius];
}

float GameData_GetVehicleAvoidance()
{
    return g_rules.miscValues[kMiscVehicleAvoidance];
}

float GameData_GetDirtThreshold()
{
    return g_rules.miscValues[kMiscDirtThreshold];
}

// Already squared, so compare it with a squared distance.
float GameData_GetPickupClippingDistanceSq()
{
    return g_rules.miscValues[kMiscPickupClippingDistanceSq];
}
