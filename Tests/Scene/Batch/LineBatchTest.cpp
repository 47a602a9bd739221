/*
 * Collects lines in two lists of fixed size, one depth tested and one overlay, and checks what the
 * batch stores and when it lets go. LineBatch_Add writes two vertices a line into the list its
 * flag selects, with colours packed to 32 bits. LineBatch_Draw leaves the lists as they are,
 * LineBatch_Flush empties them if the batch is enabled, and LineBatch_Clear empties them without
 * drawing.
 */
#include "Scene/Batch/LineBatch.h"

#include "Kits/Graphics/Core/RwRenderState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Six different coordinates, so a swapped end or axis shows in the vertices.
const Vector3d kFrom{1, 2, 3}, kTo{4, 5, 6};

TEST(LineBatch, EachListTakesExactlyItsLines)
{
    LineBatch* batch = LineBatch_Create(10, 2);
    ASSERT_NE(batch, nullptr);
    // Capacities and counts are in vertices, two a line: 10 lines make 20.
    EXPECT_EQ(batch->depthCapacity, 20u);
    EXPECT_EQ(batch->overlayCapacity, 4u);
    EXPECT_EQ(batch->enabled, 1u);
    EXPECT_EQ(batch->additive, 0u);
    for (int i = 0; i < 11; ++i)
        LineBatch_Add(batch, &kFrom, &kTo, nullptr, nullptr, kLineDepthTested);
    EXPECT_EQ(batch->depthCount, 20u); // the 11th is ignored
    for (int i = 0; i < 3; ++i)
        LineBatch_Add(batch, &kFrom, &kTo, nullptr, nullptr, 0);
    EXPECT_EQ(batch->overlayCount, 4u);
    // Vertex 19 is the far end of the tenth line, the last slot of the list.
    EXPECT_EQ(batch->depthVertices[19].position.z, 6.0f);
    LineBatch_Clear(batch);
    EXPECT_EQ(batch->depthCount + batch->overlayCount, 0u);
    LineBatch_Destroy(batch);

    LineBatch* empty = LineBatch_Create(0, 0);
    ASSERT_NE(empty, nullptr);
    LineBatch_Add(empty, &kFrom, &kTo, nullptr, nullptr, 0);
    EXPECT_EQ(empty->overlayCount, 0u);
    LineBatch_Destroy(empty);
    // Twice 0x80000000 is 2 to the power of 32, which wraps to 0 in 32 bits.
    EXPECT_EQ(LineBatch_Create(0x80000000u, 1), nullptr); // vertex count would not fit
    LineBatch_Destroy(nullptr);
}

TEST(LineBatch, ColoursPackTheLowByteOfEachChannel)
{
    struct Case
    {
        const char* name;
        float rgba[4];
        // Alpha is in the top byte, then red, green and blue. In the second case 40.99 is cut to
        // 40, or 0x28, and becomes the first byte.
        uint32_t packed;
    };
    const Case cases[] = {
        {"plain", {255, 128, 0, 255}, 0xFFFF8000u},
        {"truncated", {10.9f, 20.5f, 30.1f, 40.99f}, 0x280A141Eu},
        {"300 wraps to 44", {300, 0, 0, 300}, 0x2C2C0000u},
        {"negative wraps", {-1, 0, 0, 255}, 0xFFFF0000u},
        {"too large or not a number", {1e30f, std::nanf(""), 256, 255}, 0xFF000000u},
    };
    LineBatch* batch = LineBatch_Create(0, 8);
    for (const Case& c : cases)
    {
        // Puts the next line back at vertices 0 and 1, where the checks look.
        LineBatch_Clear(batch);
        LineBatch_Add(batch, &kFrom, &kTo, c.rgba, nullptr, 0);
        EXPECT_EQ(batch->overlayVertices[0].colour, c.packed) << c.name;
        EXPECT_EQ(batch->overlayVertices[1].colour, 0xFFFFFFFFu) << c.name; // none: opaque white
        EXPECT_EQ(batch->overlayVertices[0].position.x, 1.0f);
        EXPECT_EQ(batch->overlayVertices[1].position.x, 4.0f);
    }
    LineBatch_Destroy(batch);
}

TEST(LineBatch, ADisabledBatchKeepsItsLines)
{
    LineBatch* batch = LineBatch_Create(2, 2);
    LineBatch_Add(batch, &kFrom, &kTo, nullptr, nullptr, kLineDepthTested);
    LineBatch_SetEnabled(batch, 0);
    // Starts from off, a value the enabled flush changes, so a state set by the disabled batch
    // would show.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, nullptr);
    LineBatch_Flush(batch);
    LineBatch_Flush(batch);
    EXPECT_EQ(batch->depthCount, 2u);
    // Starts as 1, so the 0 below must come from the call.
    int alpha = 1;
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &alpha);
    EXPECT_EQ(alpha, 0); // nothing was set

    // Enabled again, a draw keeps the lines for the next view; the flush sets
    // its states and empties the lists, whether or not a camera is open to
    // draw into.
    LineBatch_SetEnabled(batch, 1);
    LineBatch_Draw(batch);
    EXPECT_EQ(batch->depthCount, 2u);
    LineBatch_Flush(batch);
    EXPECT_EQ(batch->depthCount, 0u);
    struct Expect
    {
        RwRenderState state;
        int value;
    };
    // The states as the flush leaves them, read back after it returns.
    for (const Expect& e : {Expect{rwRENDERSTATESHADEMODE, rwSHADEMODEGOURAUD}, Expect{rwRENDERSTATEVERTEXALPHAENABLE, 1},
                            Expect{rwRENDERSTATEFOGENABLE, 0}, Expect{rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA},
                            Expect{rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA}, Expect{rwRENDERSTATEZTESTENABLE, 1},
                            Expect{rwRENDERSTATEZWRITEENABLE, 1}})
    {
        int value = -1;
        RwRenderStateGet(e.state, &value);
        EXPECT_EQ(value, e.value) << e.state;
    }
    // A marker that is not null and is not followed; the call must overwrite it with null, as the
    // lines are drawn without a texture.
    RwRaster* texture = reinterpret_cast<RwRaster*>(1);
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &texture);
    EXPECT_EQ(texture, nullptr);
    LineBatch_Destroy(batch);
}
} // namespace
