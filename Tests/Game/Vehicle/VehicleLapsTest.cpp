// Laps on the test scene's loop, the racers' records carried round it frame
// by frame: laps counted and timed, the announcer's lines and the winner's
// sound through the sound lists' record of plays, the finish into the
// standings with the race camera's change, the death race, the time trial,
// dropping out of a battle, the wrong-way time and the place voices.
#include "../Ai/RaceFixture.h"

#include "Engine/Sound/SoundList.h"
#include "Game/Random/GameRandom.h"

namespace test
{
namespace
{
constexpr const char* kKart = "Vehicles\\Config\\50cc\\Kart00.cfg";
constexpr float kRadius = 40.0f;
constexpr float kStep = 2.0f; // degrees round the loop a frame

class VehicleLapsTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
        // The race's aliases of the announcer's and the crowd's files.
        const auto alias = [](const char* name, const std::string& file) {
            ASSERT_NE(SoundList_Add(file.c_str(), name, 0, nullptr), 0u) << file;
        };
        for (const char* lap : {"2nd", "3rd", "4th"})
            alias("SpeechLapNum", std::string(kSpeech) + "Announcer_Lap_" + lap + ".wav");
        alias("SpeechFinalLap", std::string(kSpeech) + "Announcer_Lap_Final.wav");
        for (const char* place : {"1st", "2nd", "3rd", "4th"})
            for (int take = 1; take <= 3; ++take)
                alias("SpeechPlaceSting",
                      std::string(kSpeech) + "Announcer_Place_" + place + "_" + std::to_string(take) + ".wav");
        for (int take = 1; take <= 3; ++take)
            alias("cheer", "SoundFX\\Crowd_Cheer_" + std::to_string(take) + ".wav");
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        Game_SetLapCount(3);
    }

    // A racer of the kart's sounds (a human's voice too) on the grid, 20
    // degrees before the first waypoint.
    GameObject* Kart(uint32_t computer)
    {
        GameObject* racer = AddRacer(computer, kKart);
        if (!racer)
            return nullptr;
        ConfigEntry* config = Config_Load(kKart);
        Vehicle_ReadEngineSoundConfig(racer, config, 0, !computer);
        Config_Release(config);
        angle[racer] = -20.0f;
        Place(racer, 0.0f);
        return racer;
    }

    // At its angle round the loop, moving along it at the speed (negative:
    // the wrong way), the chassis's velocity to match.
    void Place(GameObject* racer, float speed)
    {
        const float a = angle[racer] * kPi / 180.0f;
        Pose(racer, {kRadius * std::sin(a), 0, kRadius * std::cos(a)}, angle[racer] + 90.0f, std::fabs(speed));
        const Vector3d velocity = {std::cos(a) * speed, 0, -std::sin(a) * speed};
        KhRigidBody_SetLinearVelocity(racer->body, &velocity);
    }

    // One frame of the racer's laps after a step of the degrees.
    void Frame(GameObject* racer, float degrees = kStep)
    {
        angle[racer] += degrees;
        Place(racer, degrees >= 0 ? 20.0f : -20.0f);
        Vehicle_UpdateWaypoints(racer);
        Vehicle_UpdatePlaceVoices(racer);
        Vehicle_UpdateSpeech(racer);
    }

    // Frames until the racer has completed the laps; how many it took.
    int RunLaps(GameObject* racer, int32_t laps)
    {
        int frames = 0;
        while (VehicleOf(racer)->lapsCompleted < laps && frames < 10000)
        {
            Frame(racer);
            ++frames;
        }
        EXPECT_EQ(VehicleOf(racer)->lapsCompleted, laps);
        return frames;
    }

    // The plays of the announcer's lines and of "win", in order, as "NAME VARIANT".
    static std::vector<std::string> Speech()
    {
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < SoundList_GetPlayCount(); ++i)
        {
            const SoundListPlay* p = SoundList_GetPlay(i);
            for (const char* name : {"SpeechLapNum", "SpeechFinalLap", "SpeechPlaceSting", "cheer", "win"})
                if (p->nameHash == Hash_String(name, 1, 1))
                    lines.push_back(std::string(name) + " " + std::to_string(p->variant));
        }
        return lines;
    }

    static constexpr const char* kSpeech = "SoundFX\\InGameSpeech\\";
    std::map<GameObject*, float> angle;
};

TEST_F(VehicleLapsTest, ALapCountsFromTheLastWaypointOntoTheFirstAndIsTimedOnce)
{
    GameObject* racer = Kart(0);
    Vehicle* v = VehicleOf(racer);
    int frames = 0;
    while (v->lastCountedLap == 0 && frames < 1000)
    {
        Frame(racer);
        ++frames;
        if (v->lapsCompleted == 0)
        {
            EXPECT_EQ(v->lastLapTime, 0.0f);
        }
    }
    ASSERT_EQ(v->lapsCompleted, 1);
    EXPECT_EQ(v->lap, 1u);
    EXPECT_EQ(v->lastCountedLap, 1u);
    EXPECT_EQ(v->nearestWaypoint, Waypoint_GetFirst());
    // From the grid 20 degrees before the first waypoint on past the last
    // (at 315 degrees), where the way to the first begins.
    EXPECT_EQ(frames, 168);
    EXPECT_NEAR(v->lastLapTime, frames * kFrame, 1e-3f);
    EXPECT_EQ(v->bestLapTime, v->lastLapTime);
    EXPECT_EQ(v->currentLapTime, 0.0f);

    // Back over the line and on again, still in the second lap: nothing new.
    const float lapTime = v->lastLapTime;
    for (int i = 0; i < 5; ++i)
        Frame(racer, -kStep);
    for (int i = 0; i < 10; ++i)
        Frame(racer);
    EXPECT_EQ(v->lapsCompleted, 1);
    EXPECT_EQ(v->lastLapTime, lapTime);
    EXPECT_NEAR(v->currentLapTime, 15 * kFrame, 1e-4f);
    EXPECT_NEAR(v->raceTime, (frames + 15) * kFrame, 1e-3f);

    // The second lap, with the detour, is the slower: the first stays best.
    EXPECT_EQ(RunLaps(racer, 2), 175);
    EXPECT_NEAR(v->lastLapTime, (15 + 175) * kFrame, 1e-3f);
    EXPECT_EQ(v->bestLapTime, lapTime);
}

TEST_F(VehicleLapsTest, AHumanHearsTheLapsTheFinalLapAndItsPlace)
{
    for (int32_t place : {0, 1, 3})
    {
        SCOPED_TRACE(place);
        SoundList_RecordPlays(1);
        ClearRacers();
        Standings_Reset();
        GameObject* racer = Kart(0);
        racers.back().place = place;
        RunLaps(racer, 1);
        EXPECT_EQ(Speech(), std::vector<std::string>{"SpeechLapNum 0"});
        RunLaps(racer, 2);
        EXPECT_EQ(Speech(), (std::vector<std::string>{"SpeechLapNum 0", "SpeechFinalLap 0"}));
        RunLaps(racer, 3);
        const std::vector<std::string> lines = Speech();
        ASSERT_EQ(lines.size(), place == 0 ? 5u : 4u);
        EXPECT_EQ(lines.back(), "win 0") << "the first to finish";
        const std::string sting = lines[lines.size() - 2];
        ASSERT_EQ(sting.rfind("SpeechPlaceSting ", 0), 0u) << sting;
        EXPECT_EQ(std::stoi(sting.substr(17)) / 3, place) << sting;
        if (place == 0)
        {
            EXPECT_EQ(lines[2].rfind("cheer ", 0), 0u) << "the winner is cheered first";
        }
        EXPECT_TRUE(Vehicle_IsFinished(racer));
        EXPECT_EQ(Standings_GetPlayerAtPlace(0), static_cast<int32_t>(racers.back().slot));
    }
}

TEST_F(VehicleLapsTest, EachPlaceStingIsALineOfThatPlaceAndFourthOnSaysNothing)
{
    std::map<int32_t, std::set<uint32_t>> variants;
    for (uint32_t seed = 1; seed <= 12; ++seed)
        for (int32_t place : {0, 1, 2, 3, 4, 7})
        {
            GameRandom_Seed(seed);
            SoundList_RecordPlays(1);
            ClearRacers();
            Standings_Reset();
            Game_SetLapCount(1);
            GameObject* racer = Kart(0);
            racers.back().place = place;
            RunLaps(racer, 1);
            for (uint32_t i = 0; i < SoundList_GetPlayCount(); ++i)
            {
                const SoundListPlay* p = SoundList_GetPlay(i);
                EXPECT_NE(p->nameHash, Hash_String("SpeechLapNum", 1, 1));
                if (p->nameHash == Hash_String("SpeechPlaceSting", 1, 1))
                    variants[place].insert(p->variant);
            }
        }
    for (int32_t place : {0, 1, 2, 3})
        EXPECT_EQ(variants[place], (std::set<uint32_t>{3u * place, 3u * place + 1, 3u * place + 2})) << place;
    EXPECT_EQ(variants.count(4), 0u);
    EXPECT_EQ(variants.count(7), 0u);
}

TEST_F(VehicleLapsTest, AComputerRacerAndATimeTrialSayNothing)
{
    GameObject* computer = Kart(1);
    RunLaps(computer, 3);
    EXPECT_TRUE(Vehicle_IsFinished(computer));
    EXPECT_EQ(Speech(), std::vector<std::string>{"win 0"});

    SoundList_RecordPlays(1);
    Standings_Reset();
    GameMode_Set(GAME_MODE_TIME_TRIAL);
    Game_SetLapCount(kNoLapLimit);
    GameObject* human = Kart(0);
    std::vector<float> laps;
    for (int32_t lap = 1; lap <= 4; ++lap)
    {
        RunLaps(human, lap);
        Frame(human);
        laps.push_back(Vehicle_GetLastLapTime(human));
    }
    // The first from the grid, 20 degrees behind the first waypoint, to the
    // last; then whole laps.
    EXPECT_NEAR(laps[0], 168 * kFrame, 1e-3f);
    for (size_t i = 1; i < laps.size(); ++i)
        EXPECT_NEAR(laps[i], 360.0f / kStep * kFrame, 1e-3f);
    EXPECT_EQ(Vehicle_GetLap(human), 4u);
    EXPECT_FALSE(Vehicle_IsFinished(human));
    EXPECT_TRUE(Speech().empty());
    EXPECT_EQ(Standings_GetFinishedCount(), 0u);
}

TEST_F(VehicleLapsTest, InTheDeathRaceAHumanRacesOnAfterItsLaps)
{
    GameMode_Set(GAME_MODE_DEATH_RACE);
    GameObject* human = Kart(0);
    GameObject* computer = Kart(1);
    RunLaps(computer, 3);
    EXPECT_TRUE(Vehicle_IsFinished(computer));
    RunLaps(human, 4);
    EXPECT_FALSE(Vehicle_IsFinished(human));
    EXPECT_EQ(Vehicle_GetLap(human), 3u) << "the lap shown stops at the race's count";
    Frame(human);
    EXPECT_GT(Vehicle_GetLastLapTime(human), 0.0f);
    EXPECT_EQ(Standings_GetFinishedCount(), 1u);
    EXPECT_EQ(Standings_GetPlayerAtPlace(0), 1);
}

TEST_F(VehicleLapsTest, RacersFinishingInOneFrameTakeTheirPlacesInUpdateOrder)
{
    Game_SetLapCount(1);
    std::vector<GameObject*> karts;
    for (uint32_t i = 0; i < 4; ++i)
        karts.push_back(Kart(i % 2));
    // Side by side the whole lap, updated in the order 2, 0, 3, 1.
    const int order[] = {2, 0, 3, 1};
    int frames = 0;
    while (!Vehicle_IsFinished(karts[1]) && frames < 1000)
    {
        for (int k : order)
            Frame(karts[k]);
        ++frames;
    }
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ(Standings_GetPlayerAtPlace(place), order[place]);
    EXPECT_EQ(Standings_GetFinishedCount(), 4u);
    const std::vector<SoundListPlay> wins = Plays("win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].group, VehicleOf(karts[2])->soundGroup);
    EXPECT_EQ(wins[0].frequency, 24000u);
}

TEST_F(VehicleLapsTest, TheFinishHandsTheViewToATracksideCamera)
{
    Game_SetLapCount(1);
    GameObject* human = Kart(0);
    racers.back().camera = RaceCamera_Create(0);
    ASSERT_NE(racers.back().camera, nullptr);
    RaceCamera_SetSlot(racers.back().camera, 1);
    Vehicle* v = VehicleOf(human);
    v->cameraView = 1;
    v->firstPersonView = 1;
    human->flags &= ~kObjectShadow;
    RunLaps(human, 1);
    ASSERT_TRUE(Vehicle_IsFinished(human));
    EXPECT_EQ(v->cameraView, 0u);
    EXPECT_EQ(v->firstPersonView, 0u);
    EXPECT_EQ(RaceCamera_GetSlot(racers.back().camera), 0u);
    EXPECT_EQ(RaceCamera_GetMode(racers.back().camera), kRaceCameraFixedPoints);
    EXPECT_NE(human->flags & kObjectShadow, 0u);
    // A human then steers with the computer's limits, its engine running;
    // retired, with its own again.
    const auto& steering = KhVehicle_GetRaycastVehicle(v->khVehicle)->blueprints->steering;
    EXPECT_FLOAT_EQ(steering.maxSteeringAngle, 0.4f);
    EXPECT_FLOAT_EQ(steering.maxSpeedFullSteeringAngle, 50.0f);
    EXPECT_EQ(v->engineSoundState, 2u);
    Vehicle_Retire(human);
    EXPECT_FLOAT_EQ(steering.maxSteeringAngle, KhVehicle_GetMaxSteeringAngle(v->khVehicle));
    EXPECT_FLOAT_EQ(steering.maxSpeedFullSteeringAngle, KhVehicle_GetMaxSpeedFullSteeringAngle(v->khVehicle));
    EXPECT_NE(steering.maxSteeringAngle, 0.4f);

    // Once the race is over nobody more is written in.
    raceOver = 1;
    GameObject* late = Kart(1);
    RunLaps(late, 1);
    EXPECT_TRUE(Vehicle_IsFinished(late));
    EXPECT_EQ(Standings_GetFinishedCount(), 1u);
}

TEST_F(VehicleLapsTest, InBattleTheEliminatedFillTheStandingsFromTheBack)
{
    GameMode_Set(GAME_MODE_BATTLE);
    for (uint32_t i = 0; i < 8; ++i)
        Kart(1);
    const uint32_t out[] = {3, 6, 0};
    for (size_t k = 0; k < 3; ++k)
    {
        racers[out[k]].lives = 0;
        for (TestRacer& r : racers)
            Frame(r.vehicle);
        EXPECT_EQ(Standings_GetPlayerAtPlace(static_cast<uint32_t>(7 - k)), static_cast<int32_t>(out[k]));
        EXPECT_TRUE(Vehicle_IsFinished(racers[out[k]].vehicle));
        EXPECT_EQ(Standings_GetFinishedCount(), k + 1);
    }
    // No laps in battle, and once out a racer is not counted again.
    for (int i = 0; i < 200; ++i)
        for (TestRacer& r : racers)
            Frame(r.vehicle);
    EXPECT_EQ(Standings_GetFinishedCount(), 3u);
    for (TestRacer& r : racers)
        EXPECT_EQ(VehicleOf(r.vehicle)->lapsCompleted, 0);
    EXPECT_FALSE(Vehicle_IsFinished(racers[1].vehicle));
}

TEST_F(VehicleLapsTest, WrongWayTimeGrowsOnlyAboveASpeedOfOne)
{
    GameObject* racer = Kart(0);
    Frame(racer);
    Vehicle* v = VehicleOf(racer);
    ASSERT_NE(v->nearestWaypoint, nullptr);
    const struct
    {
        float speed; // along the loop; negative the wrong way
        float after;
    } cases[] = {{-2, 0.04f}, {-2, 0.08f}, {-0.9f, 0.08f}, {0.5f, 0.08f}, {-1.5f, 0.12f}, {3, 0}, {-3, 0.04f}};
    for (const auto& c : cases)
    {
        Place(racer, c.speed);
        Vehicle_UpdateSpeech(racer);
        EXPECT_NEAR(v->wrongWayTime, c.after, 1e-5f) << c.speed;
    }
    EXPECT_FALSE(Vehicle_IsGoingWrongWay(racer));
    for (int i = 0; i < 50; ++i)
        Vehicle_UpdateSpeech(racer);
    EXPECT_TRUE(Vehicle_IsGoingWrongWay(racer));
}

TEST_F(VehicleLapsTest, PlacesGainedAndLostCallTheDriversVoices)
{
    std::map<std::string, int> heard;
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        GameRandom_Seed(seed);
        SoundList_RecordPlays(1);
        ClearRacers();
        GameObject* racer = Kart(0);
        TestRacer& r = racers.back();
        VehicleOf(racer)->place = r.place = 3;
        const bool gain = seed % 2;
        r.place = gain ? 2 : 5;
        Vehicle_UpdatePlaceVoices(racer);
        EXPECT_EQ(VehicleOf(racer)->previousPlace, 3);
        EXPECT_EQ(VehicleOf(racer)->place, r.place);
        const size_t success = Plays("success").size(), takeover = Plays("takeover").size();
        EXPECT_EQ(success != 0 && !gain, false) << "a place lost never sounds like one gained";
        EXPECT_EQ(takeover != 0 && gain, false);
        heard["success"] += int(success);
        heard["takeover"] += int(takeover);
    }
    EXPECT_GT(heard["success"], 0);
    EXPECT_GT(heard["takeover"], 0);
}
} // namespace
} // namespace test
