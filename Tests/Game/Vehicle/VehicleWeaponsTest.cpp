// A vehicle's weapon slots, melee hammer and aim, read from the sample kart
// with blocks of the test's: the slots' names and fallbacks, the attack
// boxes, the machine gun's aim at the rival ahead, the attack presses on
// sets of one and three clips, the boxes' test for a rival and the hammer's
// "ProjType" trigger launching and parking its blow.
#include "VehicleObjectFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Game/Data/GameData.h"
#include "Game/AnimWeapon/AnimWeapon.h"
#include "Game/Weapons/Weapons.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Graph/Node.h"

#include <vector>

namespace test
{
namespace
{
// The tests write weapon and melee blocks into a variant of the sample kart's config, or take the
// kart as it is, and let Vehicle_ReadWeapons turn them into slots, attack boxes and a hammer. They
// then call one step directly, such as aiming, an attack press or a trigger, and read the state it
// leaves. Weapon callbacks and projectile types have to be in place before a racer is read, so the
// fixture's set-up does that first. Hammer spheres live in the level-object pool shared through
// the race links, where the last tests find and strike them.
constexpr const char* kVariant = "Configs\\Vehicles\\Armed.cfg";
// Kept outside the fixture because the link below is a lambda without captures, which can't reach
// a member.
Pool* g_levelObjects = nullptr;

// Adds the level-object pool, the weapon callbacks and the projectile types to the base fixture.
// Armed gives a racer with blocks of the test's own; Kart gives one with the sample's weapons and
// projectiles, placed and sampled.
class VehicleWeaponsTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        g_levelObjects = Objects_CreatePool();
        // Starts from a copy of the current links, so replacing the level-object link leaves the
        // fixture's others as they were.
        RaceLinks links = *RaceLinks_Get();
        links.levelObjects = [] { return g_levelObjects; };
        RaceLinks_Set(&links);
        // Slots find their fire function by name, so these names must be registered before any
        // config is read; an unregistered one leaves the slot without a function.
        MachineGun_RegisterCallbacks();
        Mine_RegisterCallbacks();
        Missile_RegisterCallbacks();
        Projectiles_Init();
        Projectile_Register();
        Projectiles_LoadTypes("configs\\projectiles\\projectileDefs.cfg");
        Ground();
    }

    void TearDown() override
    {
        // Racers go first, while the level objects and projectile types they use still exist; the
        // rest is taken down in the reverse of its set-up.
        ClearRacers();
        Objects_EmptyPool(g_levelObjects);
        Projectiles_FreeTypes();
        Projectiles_Shutdown();
        VehicleObjectTest::TearDown();
    }

    // A racer of the sample kart with the blocks, its weapons read.
    GameObject* Armed(const std::string& blocks, uint32_t computer = 0)
    {
        // Each call writes over the same path, so the racer is created and its weapons read before
        // another variant can replace it.
        WriteKartVariant(kVariant, blocks);
        GameObject* racer = Create(computer, kVariant);
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // here and null is returned for the caller to check.
        EXPECT_NE(racer, nullptr);
        if (!racer)
            return nullptr;
        ConfigEntry* config = Config_Load(kVariant);
        Vehicle_ReadWeapons(racer, config);
        Config_Release(config);
        return racer;
    }

    // The sample karts' own weapons and hammer.
    GameObject* Kart(Vector3d at, float heading = 0.0f, uint32_t computer = 0)
    {
        GameObject* racer = Create(computer);
        ConfigEntry* config = Config_Load(kKart);
        Vehicle_ReadWeapons(racer, config);
        Vehicle_LoadProjectiles(racer, kKart);
        Config_Release(config);
        Place(racer, at, heading);
        // Sampled after the move, so the state that aiming and the attack boxes work from belongs
        // to the new place.
        Vehicle_SampleState(racer);
        return racer;
    }

    // A closed block that names just the animation set. The attack test appends a second
    // AnimWeapon block with the boxes, so the reader has to gather keys from both.
    static std::string Hammer(const char* set = "Scenes\\Vehicles\\Hammer\\Hammer")
    {
        return std::string("AnimWeapon {\nName = ") + set + "\n}\n";
    }
};

TEST_F(VehicleWeaponsTest, SlotsTakeTheirKeysTypeFallbackAndStopAtEight)
{
    // Each slot's keys begin with its own name, so GunDamage belongs to the slot named Gun.
    // GunType picks the function, while Mine has no type key and falls back to its name.
    std::string weapons = "Weapons {\nName0 = Gun\nGunType = MachineGun\nGunRoundsPerSecond = 4\nGunDamage = 3\n"
                          "GunMaxAmmo = 50\nGunAmmoPickupID = Ammo Box\nGunOutlet = 0, 1, 2\nGunSpeed = 90\n"
                          "GunDebounce = TRUE\nName1 = Mine\nMineRoundsPerSecond = 0\nName2 = Laser\n";
    // Seven more names make ten in all with Gun, Mine and Laser, two beyond the slots.
    for (int i = 3; i < 10; ++i)
        weapons += "Name" + std::to_string(i) + " = Missile\n";
    GameObject* racer = Armed(weapons + "}\n");
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(Vehicle_GetWeaponCount(racer), kVehicleWeaponSlots) << "a ninth and tenth are ignored";
    const WeaponSlot* gun = Vehicle_GetWeaponSlot(racer, 0);
    EXPECT_EQ(reinterpret_cast<void*>(gun->fire), reinterpret_cast<void*>(&MachineGun_Fire)) << "by its type name";
    // Four rounds a second are 1 / 4 = 0.25 seconds between shots.
    EXPECT_EQ(gun->fireInterval, 0.25f);
    EXPECT_EQ(gun->damage, 3.0f);
    EXPECT_EQ(gun->maxAmmo, 50u);
    // The maximum is a limit and not a starting load, so a gun with one begins empty and isn't
    // ready.
    EXPECT_EQ(gun->ammo, 0u);
    EXPECT_EQ(gun->ammoPickup, Hash_String("Ammo Box", 0, 1));
    EXPECT_EQ(gun->outlet.z, 2.0f);
    EXPECT_EQ(gun->speed, 90.0f);
    EXPECT_EQ(gun->debounce, 1u);
    EXPECT_EQ(gun->sound, nullptr);
    EXPECT_EQ(gun->hudImage, nullptr);
    EXPECT_FALSE(Vehicle_IsWeaponReady(racer, 0)) << "no ammunition yet";
    // Written to the vehicle itself because the slot getter gives a const pointer.
    VehicleOf(racer)->weapons[0].ammo = 1;
    EXPECT_TRUE(Vehicle_IsWeaponReady(racer, 0));
    const WeaponSlot* mine = Vehicle_GetWeaponSlot(racer, 1);
    EXPECT_EQ(reinterpret_cast<void*>(mine->fire), reinterpret_cast<void*>(&Mine_Fire)) << "by its own name";
    // A rate of 0 must not be divided into 1, which would give an infinite interval.
    EXPECT_EQ(mine->fireInterval, 0.0f) << "no rate, no interval";
    // It has no MaxAmmo key, so its ammunition of 0 doesn't hold it back.
    EXPECT_TRUE(Vehicle_IsWeaponReady(racer, 1)) << "unlimited";
    EXPECT_EQ(Vehicle_GetWeaponSlot(racer, 2)->fire, nullptr) << "no Laser_Fire registered";
    // It has no ammunition limit either, so the missing fire function alone makes it unready.
    EXPECT_FALSE(Vehicle_IsWeaponReady(racer, 2));
    EXPECT_EQ(Vehicle_GetWeaponSlot(racer, 8), nullptr);
}

TEST_F(VehicleWeaponsTest, AttackBoxesKeepTheirAttackAndSkipZeros)
{
    // Box 0 has a real size but attack 0, so it is skipped and box 1 moves down to index 0: an
    // index is not the number in the config.
    GameObject* racer = Armed("AnimWeapon {\nattackBox0AttackToUse = 0\nattackBox0Size = 9, 9, 9\n"
                              "attackBox1AttackToUse = 2\nattackBox1Size = 1, 2, 3\nattackBox1Offset = 4, 5, 6\n"
                              "attackReactionTimeRange = 0.7\nafterAttackTimeRange = 2\nOverrideVehicleAnim = TRUE\n}\n");
    ASSERT_NE(racer, nullptr);
    ASSERT_EQ(Vehicle_GetMeleeBoxCount(racer), 1u);
    const MeleeAttackBox* box = Vehicle_GetMeleeBox(racer, 0);
    EXPECT_EQ(box->attackId, 2u);
    EXPECT_EQ(box->size.z, 3.0f);
    EXPECT_EQ(box->offset.x, 4.0f);
    EXPECT_EQ(Vehicle_GetMeleeAnim(racer), nullptr) << "no Name, no set";
    EXPECT_EQ(Vehicle_GetAttackReactionTimeRange(racer), 0.7f);
    // The key is absent from the block, and the value is then 0.
    EXPECT_EQ(Vehicle_GetAttackHumanReactionTimeRange(racer), 0.0f);
    EXPECT_EQ(Vehicle_GetAfterAttackTimeRange(racer), 2.0f);
    EXPECT_EQ(Vehicle_GetOverrideVehicleAnim(racer), 1u);
}

TEST_F(VehicleWeaponsTest, OnlyTheMachineGunRenewsItsAimEverySixteenthFrame)
{
    GameObject* shooter = Kart({0, 0.6f, 0});
    // Thirty units along z, straight ahead of a shooter with heading 0.
    GameObject* rival = Kart({0, 0.6f, 30});
    ASSERT_EQ(Vehicle_GetWeaponCount(shooter), 3u);
    const Vector3d old = {7, 8, 9};
    for (const uint32_t slot : {1u, 2u, 0u})
    {
        Vehicle* v = VehicleOf(shooter);
        v->aimPoint = old;
        // The shooter stands in as a marker, being no target of its own: a change to the rival or
        // to null both show that the aim was renewed.
        v->targetObject = shooter;
        Vehicle_SetCurrentWeapon(shooter, slot);
        int renewedAt = -1;
        // Seventeen calls cover a whole cycle of sixteen wherever the frame count stands at the
        // start.
        for (int call = 0; call < 17 && renewedAt < 0; ++call)
        {
            Vehicle_UpdateTargeting(shooter);
            if (v->targetObject != shooter)
                renewedAt = call;
        }
        if (slot != 0)
        {
            EXPECT_EQ(renewedAt, -1) << "slot " << slot << " keeps its last aim";
            EXPECT_EQ(v->aimPoint.x, old.x);
            // Slots 1 and 2 are done here; what follows holds for the machine gun in slot 0.
            continue;
        }
        EXPECT_GE(renewedAt, 0) << "renewed within sixteen frames";
        // The target may be null when the line misses the rival, and the renewal is then all that
        // is checked.
        if (GameObject* target = Vehicle_GetTargetObject(shooter))
        {
            EXPECT_EQ(target, rival) << "the rival ahead, when the line meets it";
        }
    }
}

TEST_F(VehicleWeaponsTest, AttackPressesPlayTheirClipsAndTestTheirBoxes)
{
    struct Case
    {
        uint32_t action;
        const char* set;
        int32_t clip; // -1: no attack
        bool leftRival, rightRival;
        // Whether the press leaves a target node in the racer's projectile set.
        bool targeted;
    };
    const Case cases[] = {
        {kVehicleActionMeleeAttack1, nullptr, 1, true, false, true},
        {kVehicleActionMeleeAttack1, nullptr, 1, false, true, false}, // the rival beside attack 2's box
        {kVehicleActionMeleeAttack4, nullptr, 2, false, true, true},  // four on three clips: clip 2, boxes of 2
        {kVehicleActionMeleeAttack4, nullptr, 2, true, false, false},
        {kVehicleActionMeleeAttack2, "Scenes\\Vehicles\\KartPennant", -1, true, true, false}, // one clip
    };
    for (const Case& c : cases)
    {
        // Rivals of the previous case would otherwise still stand in the boxes.
        ClearRacers();
        // Box 0 serves attack 1 at x = 1.8 and box 1 serves attack 2 at x = -1.8, the very spots
        // where the left and right rivals are placed. A rival on the other side must not become
        // the target.
        std::string blocks = Hammer(c.set ? c.set : "Scenes\\Vehicles\\Hammer\\Hammer") +
                             "AnimWeapon {\nattackBox0AttackToUse = 1\nattackBox0Size = 3, 2, 4\n"
                             "attackBox0Offset = 1.8, 0, 0.5\nattackBox1AttackToUse = 2\nattackBox1Size = 3, 2, 4\n"
                             "attackBox1Offset = -1.8, 0, 0.5\n}\n";
        GameObject* racer = Armed(blocks);
        ASSERT_NE(racer, nullptr);
        Vehicle_LoadProjectiles(racer, kKart);
        Place(racer, {0, 0.6f, 0});
        Vehicle_SampleState(racer);
        if (c.leftRival)
            Kart({1.8f, 0.6f, 0.5f}); // side = up x forward = +x
        if (c.rightRival)
            Kart({-1.8f, 0.6f, 0.5f});
        AnimSet* set = Vehicle_GetMeleeAnim(racer);
        ASSERT_NE(set, nullptr);
        ProjectileSet* projectiles = Vehicle_GetProjectileSet(racer);
        ASSERT_NE(projectiles, nullptr);
        Vehicle* v = VehicleOf(racer);
        // Going from 0 to 1 makes a fresh press; a value that was already 1 could pass for a held
        // button.
        ForceAction(v, c.action, 0.0f);
        ForceAction(v, c.action, 1.0f);
        Vehicle_HandleMeleeInput(racer, 0.04f);
        // A set with one clip has nothing to swing, so the press leaves it at clip 0.
        EXPECT_EQ(set->currentClip, c.clip < 0 ? 0 : c.clip) << c.action;
        EXPECT_EQ(projectiles->target.node != nullptr, c.targeted) << c.action;
    }
}

TEST_F(VehicleWeaponsTest, TheHammersTriggerLaunchesItsBlowAndItsEndParksIt)
{
    GameObject* racer = Kart({0, 0.6f, 0});
    AnimSet* set = Vehicle_GetMeleeAnim(racer);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(AnimSet_GetClipCount(set), 3u);
    Node* head = AnimSet_GetClipNode(set, 2);
    ASSERT_NE(head, nullptr);
    const uint32_t shots = Vehicle_GetTally(racer, 2);
    ProjectileGroup* melee = ProjectileSet_FindGroup(Vehicle_GetProjectileSet(racer), Hash_String("Melee", 1, 1));
    ASSERT_NE(melee, nullptr);
    ProjectileEntry* blow = ProjectileGroup_FindEntry(melee, Hash_String("HammerBlow", 1, 1));
    ASSERT_NE(blow, nullptr);
    ASSERT_NE(blow->def, nullptr);
    ASSERT_NE(blow->def->type, nullptr);
    EXPECT_GT(blow->def->type->numInWorld, 0u);
    // The trigger is handed the set and no racer, so the user data is its way back to the vehicle.
    EXPECT_EQ(AnimSet_GetUserData(set), reinterpret_cast<uintptr_t>(racer));
    // A text may leave out the entry or both names and still launch; the keyword is matched
    // whatever its case, and spaces after a comma don't matter.
    for (const char* text : {"ProjType,Melee,HammerBlow", "projtype, Melee", "ProjType"})
    {
        // Ends the blow of the previous text, so each launch starts with none in flight.
        Projectiles_DeactivateAll(nullptr);
        Projectiles_Update(1.0f); // past the entry's firing delay
        Vehicle_SelectProjectile(set, text, head, 0, 0.0f, 0.0f, 0);
        EXPECT_EQ(Vehicle_GetTally(racer, 2), shots + 1) << text;
        // Back to the starting tally, so each text is checked for exactly one launch. The call
        // after it, with 1 in place of 0, is the trigger's end.
        VehicleOf(racer)->scoreTallies[2] = shots;
        Vehicle_SelectProjectile(set, text, head, 1, 0.0f, 0.0f, 0);
    }
    // A name that is given but not found launches nothing, unlike a name left out, which has a
    // fallback.
    for (const char* text : {"", "Fire,Melee", "ProjType,NoGroup", "ProjType,Melee,NoEntry", ",,,"})
    {
        // The firing delay is passed here too, so a refusal comes from the text and not from a
        // blow launched too soon.
        Projectiles_Update(1.0f);
        Vehicle_SelectProjectile(set, text, head, 0, 0.0f, 0.0f, 0);
        EXPECT_EQ(Vehicle_GetTally(racer, 2), shots) << "'" << text << "' launches nothing";
    }
}

TEST_F(VehicleWeaponsTest, TriggerTextsSplitIntoAtMostSixPartsFromABoundedCopy)
{
    struct Case
    {
        std::string text;
        // How many names follow the keyword, 2 at most: the group and then the entry.
        uint32_t accepted, names;
        const char* group;
        const char* entry;
    };
    // Empty parts are dropped, so "ProjType,,Melee,,Blow,x,y,z" splits into six: the keyword, the
    // group Melee, the entry Blow and three that are ignored. Two thousand commas leave no part at
    // all and are refused.
    const Case cases[] = {
        {"ProjType", 1, 0, nullptr, nullptr},
        {"PROJTYPE,Melee", 1, 1, "Melee", nullptr},
        {"ProjType,,Melee,,Blow,x,y,z", 1, 2, "Melee", "Blow"},
        {" ProjType , Melee ", 1, 1, "Melee", nullptr},
        {"Proj", 0, 0, nullptr, nullptr},
        {"", 0, 0, nullptr, nullptr},
        {std::string(2000, ','), 0, 0, nullptr, nullptr},
        {"ProjType," + std::string(1100, 'G'), 1, 1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        ProjTypeRequest request;
        EXPECT_EQ(Vehicle_ParseProjType(c.text.c_str(), &request), c.accepted) << c.text.substr(0, 40);
        EXPECT_EQ(request.names, c.names) << c.text.substr(0, 40);
        // The hash is compared where the case gives a name; the overlong group has its own check
        // after the loop.
        if (c.group)
        {
            EXPECT_EQ(request.groupHash, Hash_String(c.group, 1, 1));
        }
        if (c.entry)
        {
            EXPECT_EQ(request.entryHash, Hash_String(c.entry, 1, 1));
        }
    }
    // Cut at 1,023 characters: the group's name is the part that fits.
    ProjTypeRequest request;
    Vehicle_ParseProjType(("ProjType," + std::string(1100, 'G')).c_str(), &request);
    // "ProjType," takes 9 of the 1,023 characters, so 1,014 of the 1,100 letters remain in the
    // name that is hashed.
    EXPECT_EQ(request.groupHash, Hash_String(std::string(1023 - 9, 'G').c_str(), 1, 1));
}
// Parsing needs nothing but the text, so this runs without the fixture.
TEST(AnimWeaponNames, WeaponNodesGiveASphereWithFiniteValuesOrNone)
{
    struct Case
    {
        const char* name;
        uint32_t sphere;
        float radius, damage, push;
    };
    // Fields are split at underscores: the first must contain "Weapon", the second is not used,
    // then come radius, damage and push. "HammerWeapon_x_0.5_3_1_extra_9" gives 0.5, 3 and 1, and
    // the rest is ignored. The radius must be above 0, and 1e39 is too large for a float, so it is
    // refused like the infinity it would become.
    const Case cases[] = {
        {"Weapon_0_1.5_10_200", 1, 1.5f, 10.0f, 200.0f},
        {"Weapon_0_1.5_10", 1, 1.5f, 10.0f, 0.0f}, // no fifth field: no push
        {"Weapon_0_2", 1, 2.0f, 0.0f, 0.0f},
        {"Weapon__1___", 1, 1.0f, 0.0f, 0.0f}, // empty fields count
        {"HammerWeapon_x_0.5_3_1_extra_9", 1, 0.5f, 3.0f, 1.0f},
        {"Weapon_0_0_10_200", 0, 0, 0, 0},
        {"Weapon_0_-1_10_200", 0, 0, 0, 0},
        {"Weapon_0_nan_10", 0, 0, 0, 0},
        {"Weapon_0_inf_10", 0, 0, 0, 0},
        {"Weapon_0_1_1e39", 0, 0, 0, 0},
        {"Head_0_1.5_10_200", 0, 0, 0, 0},
        {"Weapon", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        AnimWeaponNode node;
        EXPECT_EQ(AnimWeapon_ParseNodeName(c.name, &node), c.sphere) << c.name;
        // For a refused name the return value is all that is checked; the node's values are not to
        // be relied on.
        if (!c.sphere)
            continue;
        EXPECT_EQ(node.radius, c.radius) << c.name;
        EXPECT_EQ(node.damage, c.damage) << c.name;
        EXPECT_EQ(node.push, c.push) << c.name;
    }
}

// Works on the spheres of a racer's hammer. Swing starts an attack and returns the sphere that
// became active, and Strike then delivers contacts to it by hand, so hits need no physics step.
class AnimWeaponTest : public VehicleWeaponsTest
{
protected:
    // The spheres of the racer's hammer in the level's objects.
    static std::vector<GameObject*> Spheres(GameObject* owner)
    {
        // The pool's callback takes one data pointer and can't capture, so the owner sought and
        // the spheres found travel together.
        struct Find
        {
            GameObject* owner;
            std::vector<GameObject*> found;
        } find{owner, {}};
        Pool_ForEach(
            g_levelObjects,
            [](void* entry, void* data) {
                auto* object = static_cast<GameObject*>(entry);
                auto* f = static_cast<Find*>(data);
                // The pool is shared by all racers, so another kart's spheres have to be left out.
                if (AnimWeapon_IsAnimWeapon(object) && AnimWeapon_GetOwner(object) == f->owner)
                    f->found.push_back(object);
                return 0;
            },
            &find);
        return find.found;
    }

    // The swing of clip 1 begun and its sphere striking.
    static GameObject* Swing(GameObject* owner)
    {
        AnimSet* set = Vehicle_GetMeleeAnim(owner);
        AnimSet_PlayClip(set, 1);
        // Moves into the swing, since a sphere's state follows the playing clip when it is
        // updated.
        AnimSet_SetTime(set, 0.1f);
        GameObject* striking = nullptr;
        for (GameObject* sphere : Spheres(owner))
        {
            float dt = 0.04f;
            Object_Update(sphere, &dt);
            // Null is returned if no sphere became active, so callers check before striking.
            if (AnimWeapon_IsActive(sphere))
                striking = sphere;
        }
        return striking;
    }

    // Calls the sphere's collision callback directly, with a contact made up for the call.
    static void Strike(GameObject* sphere, GameObject* other)
    {
        ObjectCollisionContext contact{};
        contact.kind = 1;
        ObjectCollision_SetContextForTests(&contact);
        sphere->callbacks.collision(sphere, other, 0);
        // The contact lives on this function's stack, so the pointer to it must be withdrawn
        // before returning.
        ObjectCollision_SetContextForTests(nullptr);
    }
};

TEST_F(AnimWeaponTest, EachSwingCountsAnAttackAndStrikesScoreOneHitAndOneKill)
{
    GameObject* attacker = Kart({0, 0.6f, 0});
    GameObject* victim = Kart({1.8f, 0.6f, 0.5f});
    ASSERT_EQ(Spheres(attacker).size(), 2u) << "one a swing clip";
    GameObject* sphere = Swing(attacker);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(Vehicle_GetTally(attacker, 2), 1u) << "the attack counted";
    const int32_t score = Vehicle_GetScore(attacker);
    Vehicle_SetDamage(victim, 100.0f);
    Strike(sphere, victim);
    // The damage of one strike is measured instead of assumed, to compare with the second.
    const float once = 100.0f - Vehicle_GetDamage(victim);
    EXPECT_GT(once, 0.0f);
    // The same swing again: the victim is damaged a second time, but the hit and its score count
    // once.
    Strike(sphere, victim);
    EXPECT_FLOAT_EQ(Vehicle_GetDamage(victim), 100.0f - 2.0f * once) << "damaged twice";
    EXPECT_EQ(Vehicle_GetTally(attacker, 3), 1u) << "one hit a swing";
    EXPECT_EQ(Vehicle_GetScore(attacker), score + GameData_GetWeaponHitScore());

    struct Case
    {
        float before;
        uint32_t hits, kills;
    };
    // With 5 left, two strikes make one hit and one kill. At 0 or below the victim is already
    // finished, so neither is counted though the meter still falls.
    for (const Case& c : {Case{5.0f, 1, 1}, Case{0.0f, 0, 0}, Case{-3.0f, 0, 0}})
    {
        // Back at clip 0, the update ends the swing; without it the sphere would still count its
        // hit as made, and the next round would add none.
        AnimSet_PlayClip(Vehicle_GetMeleeAnim(attacker), 0);
        float dt = 0.04f;
        Object_Update(sphere, &dt); // the swing over
        VehicleOf(attacker)->scoreTallies[1] = VehicleOf(attacker)->scoreTallies[3] = 0;
        ASSERT_EQ(Swing(attacker), sphere);
        Vehicle_SetDamage(victim, c.before);
        // A kill can change the victim's state, so each round starts it from idle.
        VehicleOf(victim)->animState = kVehicleAnimIdle0;
        Strike(sphere, victim);
        Strike(sphere, victim);
        EXPECT_LT(Vehicle_GetDamage(victim), c.before) << "damage applied whatever the meter";
        EXPECT_EQ(Vehicle_GetTally(attacker, 3), c.hits) << c.before;
        EXPECT_EQ(Vehicle_GetTally(attacker, 1), c.kills) << c.before;
    }
}

TEST_F(AnimWeaponTest, ASphereNeverStrikesItsOwnVehicleAndPushesOnlyWithAFifthField)
{
    GameObject* attacker = Kart({0, 0.6f, 0});
    GameObject* sphere = Swing(attacker);
    ASSERT_NE(sphere, nullptr);
    const float own = Vehicle_GetDamage(attacker);
    Strike(sphere, attacker);
    EXPECT_EQ(Vehicle_GetDamage(attacker), own);
    EXPECT_EQ(Vehicle_GetTally(attacker, 3), 0u);

    // A sphere of a node without a fifth field: the move pushes nothing.
    Node* node = Node_Create(Objects_GetRootNode());
    // Radius 1 and damage 10, with no push field.
    Node_SetName(node, "Weapon_0_1_10");
    GameObject* plain = AnimWeapon_CreateSphere(node, attacker, Vehicle_GetMeleeAnim(attacker), 1);
    ASSERT_NE(plain, nullptr);
    float dt = 0.04f;
    Object_Update(plain, &dt);
    const Vector3d moved = {0, 0, 3};
    // Three units in a frame of 0.04 seconds is a speed of 75, so a sphere that could push would
    // clearly move the ball.
    Node_SetPosition(node, &moved);
    // The world position is brought up to date before the sphere's update reads it.
    Node_SyncWorld(node);
    Object_Update(plain, &dt);
    ASSERT_TRUE(AnimWeapon_IsActive(plain));
    GameObject* ball = Object_Create(pool, [] {
        // Static, so the definition outlives the lambda that returns its address.
        static ObjectDef def{};
        def.physicalModel = "SPHERE1";
        def.mass = 1.0f;
        def.active = 1;
        return &def;
    }());
    ASSERT_NE(ball, nullptr);
    Object_Sync(ball, kSyncAll);
    // The ball starts at rest and the world isn't stepped, so a speed read afterwards could come
    // from the strike alone.
    KhRigidBody_ZeroVelocities(ball->body);
    Strike(plain, ball);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(ball->body, &v);
    EXPECT_EQ(Vec3_Length(&v), 0.0f) << "no push";
    Node_Destroy(&node);
}
} // namespace
} // namespace test
