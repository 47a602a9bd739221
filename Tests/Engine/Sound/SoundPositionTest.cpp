#include "Engine/Base/Maths.h"
#include "Engine/Sound/SoundInternal.h"
#include "Scene/Graph/Node.h"
#include "SoundFixture.h"

#include <cmath>

namespace
{
constexpr float kHalfTurn = 3.14159265f;

class SoundPositionTest : public test::SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Node_InitPool();
        Sound_SetNodeMatrixFn(Node_GetWorldMatrix);
        root_ = Node_Create(nullptr);
        Write("DATA/Engine.wav", CountingWave(4000));
        loaded_ = Sound_Load("Engine.wav", 0);
        ASSERT_NE(loaded_, nullptr);
    }

    void TearDown() override
    {
        Sound_Shutdown();
        Node_DestroyAll();
        Sound_SetNodeMatrixFn(nullptr);
        SoundFixture::TearDown();
    }

    // Under a root, as in a scene: only a walk of the tree places a root itself.
    Node* NodeAt(float x, float y, float z, float turn = 0.0f)
    {
        Node* node = Node_Create(root_);
        if (turn != 0.0f)
            Node_SetRotation(node, &g_upAxis, turn);
        const Vector3d at{x, y, z};
        Node_SetPosition(node, &at);
        return node;
    }

    // The mapping of x, or of a level one table step either side of it.
    static bool NearMapping(int32_t actual, float x)
    {
        const int index = static_cast<int>(std::fabs(x) * 255.0f);
        for (int i = std::max(index - 1, 0); i <= std::min(index + 1, 255); ++i)
            if (actual == (x < 0.0f ? -Sound_GetAttenuation(i) : Sound_GetAttenuation(i)))
                return true;
        return false;
    }

    // The buffer's volume and pan after one update, as the levels they map from.
    static void ExpectLevels(Sound* voice, float level, float pan)
    {
        Sound_Update(0.0f);
        const int32_t volume = AudioBuffer_GetVolume(voice->buffer);
        const int32_t bufferPan = AudioBuffer_GetPan(voice->buffer);
        EXPECT_TRUE(NearMapping(volume, level - 1.0f)) << "volume " << volume << " for level " << level;
        EXPECT_TRUE(NearMapping(bufferPan, pan)) << "pan " << bufferPan << " for " << pan;
    }

    Node* root_ = nullptr;
    Sound* loaded_ = nullptr;
};

TEST_F(SoundPositionTest, OneListener)
{
    Node* ear = NodeAt(0, 0, 0);
    Sound_SetMainListener(ear);
    struct Case
    {
        const char* what;
        Vector3d at;
        float rolloff, gain, rangeScale;
        float left, right;
    };
    const Case cases[] = {
        {"at the ear", {0, 0, 0}, 1, 1, 1, 0.7f, 0.7f},
        {"at the range", {40, 0, 0}, 1, 1, 1, 0.0f, 0.0f},
        {"past the range", {0, 0, -50}, 1, 1, 1, 0.0f, 0.0f},
        {"just ahead", {0, 0, 0.01f}, 1, 1, 1, 0.75f * (1 - 0.01f / 40), 0.75f * (1 - 0.01f / 40)},
        {"to the right", {20, 0, 0}, 1, 1, 1, 0.1f, 0.5f},
        {"behind on the left", {-10, 0, -10}, 1, 1, 1, 0.6464466f, 0.2239592f},
        {"above: height is distance only", {0, 20, 0}, 1, 1, 1, 0.35f, 0.35f},
        {"steeper fall-off", {20, 0, 0}, 2, 1, 1, 0.15f, 0.75f},
        {"range scaled down", {30, 0, 0}, 1, 1, 0.5f, 0.0f, 0.0f},
        {"gain", {20, 0, 0}, 1, 1.5f, 1, 0.1f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* source = NodeAt(c.at.x, c.at.y, c.at.z);
        Sound* voice = Sound_PlayInstance(loaded_, source);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(AudioBuffer_GetVolume(voice->buffer), kAudioVolumeSilent); // until the first update
        Sound_SetRolloff(voice, c.rolloff);
        Sound_SetGain(voice, c.gain);
        Sound_SetRangeScale(c.rangeScale);
        ExpectLevels(voice, c.gain * std::max(c.left, c.right), c.right - c.left);
        Sound_SetRangeScale(1.0f);
        Sound_Release(&voice);
        Node_Destroy(&source);
    }
}

TEST_F(SoundPositionTest, LevelsAreTheLoudestOverFourListeners)
{
    // The sound sits at the origin. One listener is out of range, one has it
    // on its right, one faces it from ahead, one has it close on its left.
    Node* far = NodeAt(100, 0, 0);
    Node* leftOfIt = NodeAt(-20, 0, 0);
    Node* facing = NodeAt(0, 0, 20, kHalfTurn);
    Node* rightOfIt = NodeAt(10, 0, 0);
    Node* source = NodeAt(0, 0, 0);
    Sound* voice = Sound_PlayInstance(loaded_, source);

    Sound_SetListener(far, 0);
    ExpectLevels(voice, 0.0f, 0.0f);
    Sound_SetListener(leftOfIt, 1);
    ExpectLevels(voice, 0.5f, 0.4f);
    Sound_SetListener(facing, 2);
    ExpectLevels(voice, 0.5f, 0.5f - 0.375f);
    Sound_SetListener(rightOfIt, 3);
    ExpectLevels(voice, 0.75f, 0.5f - 0.75f);

    // Slots past the fourth are ignored; an emptied slot stops counting.
    Sound_SetListener(leftOfIt, 4);
    Sound_SetListener(nullptr, 3);
    ExpectLevels(voice, 0.5f, 0.5f - 0.375f);
    Sound_Release(&voice);
}

TEST_F(SoundPositionTest, PositionReplacesTheCallersVolume)
{
    Node* source = NodeAt(0, 0, 0);
    Sound* voice = Sound_PlayInstance(loaded_, source);
    Sound_SetVolume(voice, 1.0f);
    ExpectLevels(voice, 0.0f, 0.0f); // no listener: silent
    Sound_SetMainListener(NodeAt(0, 0, 0));
    Sound_SetVolume(voice, 0.1f);
    ExpectLevels(voice, 0.7f, 0.0f);
    // The master volume scales the positioned level too.
    Sound_SetMasterVolume(0.5f);
    ExpectLevels(voice, 0.35f, 0.0f);
    Sound_Release(&voice);
}

TEST_F(SoundPositionTest, FollowsItsNode)
{
    Sound_SetMainListener(NodeAt(0, 0, 0));
    Node* source = NodeAt(-20, 0, 0);
    Sound* voice = Sound_PlayInstance(loaded_, source);
    ExpectLevels(voice, 0.5f, -0.4f);
    const Vector3d right{20, 0, 0};
    Node_SetPosition(source, &right);
    ExpectLevels(voice, 0.5f, 0.4f);
    Sound_Release(&voice);
}
} // namespace
