/*
 * Tests the message system: hashing of names, lists of accepted names, receivers, handler tables
 * and message arguments. A send checks its key against the receiver's accepted list, then runs the
 * first matching handler of the sender's table, and after that the receiver's own matching
 * handlers in order. Handlers may destroy the object that owns the receiver, so delivery has to
 * notice that and stop. Receivers and sends work between Message_Init and Message_Shutdown, and
 * the fixtures bracket their tests with these two.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"
#include "Objects/Core/Message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

namespace
{
// Passed to the table's handlers as their context, so that a test can see which of them ran and
// which word pointer the send handed over.
struct Calls
{
    int first = 0;
    int second = 0;
    void* context = nullptr;
    void* word = nullptr;
};

// Counts the call and keeps the word pointer. It also asks for a 64-byte payload, so the send is
// exercised with a message that has one attached.
void FirstHandler(Message* message, void* context, void* word)
{
    auto* calls = static_cast<Calls*>(context);
    ++calls->first;
    calls->word = word;
    Message_AllocPayload(message, 64);
}

void SecondHandler(Message*, void* context, void*)
{
    ++static_cast<Calls*>(context)->second;
}

TEST(MessageTest, NamesHashWithoutWhiteSpaceOrCase)
{
    EXPECT_EQ(Message_HashName("MSG_APPLY_DAMAGE"), Message_HashName("  msg_apply_damage "));
    EXPECT_NE(Message_HashName("MSG_APPLY_DAMAGE"), Message_HashName("MSG_APPLY_FORCE"));
}

TEST(MessageTest, ListsParseAtMostSixNames)
{
    MessageList* list = MessageList_Create();
    // Seven names are given and the list stops at six, so "g" is dropped and does not push out an
    // earlier name. The lookup of "F" succeeds because the hash ignores case.
    MessageList_Parse(list, "a|b|c|d|e|f|g");
    EXPECT_EQ(list->count, 6u);
    EXPECT_NE(MessageList_Find(list, Message_HashName("F")), nullptr);
    EXPECT_EQ(MessageList_Find(list, Message_HashName("g")), nullptr);
    EXPECT_EQ(MessageList_Find(nullptr, Message_HashName("a")), nullptr);
    MessageList_Release(&list);
    EXPECT_EQ(list, nullptr);
}

// Uses no fixture on purpose: Message_Init has not been called, so creating a receiver gives null
// and a send returns 0.
TEST(MessageTest, WithoutTheMessageSystemNothingIsMadeOrSent)
{
    EXPECT_EQ(Message_CreateReceiver("MSG_APPLY_DAMAGE", nullptr), nullptr);
    EXPECT_EQ(Message_Send(nullptr, Message_HashName("MSG_APPLY_DAMAGE"), 1, nullptr, nullptr, 0, nullptr, nullptr), 0);
}

class MessageSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override { Message_Init(); }
    void TearDown() override { Message_Shutdown(); }
};

TEST_F(MessageSystemTest, ClonedReceiversShareTheAcceptedList)
{
    MessageReceiver* first = Message_CreateReceiver("Crate|Barrel", nullptr);
    ASSERT_NE(first, nullptr);
    MessageReceiver* second = Message_CloneReceiver(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Kept in a local because destroying the first receiver also clears the pointer to it. The
    // list is counted: two receivers make 2, and after the first is gone the second still holds it
    // at 1.
    MessageList* shared = first->accepted;
    EXPECT_EQ(second->accepted, shared);
    EXPECT_EQ(shared->refCount, 2u);
    Message_DestroyReceiver(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(shared->refCount, 1u);
    // Asked after the first receiver is gone, to show that the shared list is still intact for the
    // clone.
    EXPECT_TRUE(Message_Accepts(second, Message_HashName("barrel")));
    EXPECT_FALSE(Message_Accepts(second, Message_HashName("Mine")));
    Message_DestroyReceiver(&second);
    EXPECT_EQ(Message_CloneReceiver(nullptr, nullptr), nullptr);
}

TEST_F(MessageSystemTest, SendingRunsTheFirstMatchingHandlerOfTheTableOnly)
{
    Calls calls;
    MessageHandlerTable* table = Message_CreateHandlerTable();
    Message_SetHandlerContext(table, &calls);
    Message_RegisterHandler(table, "MSG_APPLY_DAMAGE", FirstHandler);
    // Differs from the entry above in case alone, so both have the same hash. It is stored as a
    // second entry but not reached, because the table stops at its first match.
    Message_RegisterHandler(table, "msg_apply_damage", SecondHandler);
    // A null handler is refused, which leaves the count at 2.
    Message_RegisterHandler(table, "MSG_APPLY_FORCE", nullptr);
    EXPECT_EQ(table->count, 2u);

    MessageReceiver* receiver = Message_CreateReceiver("Crate", nullptr);
    const uint32_t damage = Message_HashName("MSG_APPLY_DAMAGE");
    int word = 0;
    // A key the receiver does not accept, and the key 0, deliver nothing.
    EXPECT_EQ(Message_Send(receiver, damage, Message_HashName("Barrel"), nullptr, nullptr, 0, table, &word), 0);
    // Key 0 is tested apart from a wrong key, since callers can pass it when they have no name at
    // all.
    EXPECT_EQ(Message_Send(receiver, damage, 0, nullptr, nullptr, 0, table, &word), 0);
    EXPECT_EQ(calls.first, 0);
    EXPECT_EQ(Message_Send(receiver, damage, Message_HashName("Crate"), nullptr, nullptr, 0, table, &word), 1);
    EXPECT_EQ(calls.first, 1);
    EXPECT_EQ(calls.second, 0);
    EXPECT_EQ(calls.word, &word);

    Message_DestroyReceiver(&receiver);
    Message_DestroyHandlerTable(&table);
    EXPECT_EQ(table, nullptr);
}

// Objects that take messages, with the message system on.
class ObjectMessageTest : public test::ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        Message_Init();
    }

    // Objects go before the system is shut down, so their receivers are released while it still
    // runs. The opposite order has its own test below.
    void TearDown() override
    {
        Objects_DestroyAll();
        Message_Shutdown();
        ObjectsTest::TearDown();
    }

    // Makes an object whose receiver accepts the object's own name, which is why the sends below
    // use the hash of that name as their key. A name too long for the definition is cut to fit.
    GameObject* Receiver(const char* name)
    {
        ObjectDef def{};
        std::snprintf(def.name, sizeof def.name, "%s", name);
        def.receiveMessages = 1;
        GameObject* object = Object_Create(pool, &def);
        EXPECT_NE(Object_GetMessageReceiver(object), nullptr);
        return object;
    }

    // Gives the receiver its handlers for the name, in this order.
    static void Handle(MessageReceiver* receiver, const char* name, std::initializer_list<MessageFn> fns)
    {
        // Overwrites the handler pointer without freeing an earlier array, so call this once for a
        // receiver that has no handlers yet. The count doubles as the write index and ends at the
        // number of functions.
        receiver->handlers = static_cast<MessageHandler*>(
            Mem_Alloc(sizeof(MessageHandler) * fns.size(), alignof(MessageHandler)));
        receiver->handlerCount = 0;
        for (MessageFn fn : fns)
            receiver->handlers[receiver->handlerCount++] = {Message_HashName(name), fn};
    }
};

// A global, because the context these handlers get is the owning object or the table's context and
// leaves no room for a counter. Tests set it to 0 before the sends they measure.
int g_handled;

// Expects its context to be a GameObject. A receiver's handlers get their owner there; a table's
// handlers get whatever was set as the table's context.
void DestroyOwner(Message*, void* owner, void*)
{
    ++g_handled;
    Object_Destroy(static_cast<GameObject*>(owner));
}

void Count(Message*, void*, void*)
{
    ++g_handled;
}

TEST_F(ObjectMessageTest, AHandlerThatDestroysItsOwnerEndsTheDelivery)
{
    GameObject* crate = Receiver("Crate");
    // Read while the crate is alive. Object_IsAlive compares the serial, so a new object in the
    // same memory is not taken for the old one.
    const uint32_t serial = crate->serial;
    // All matching handlers of a receiver would run, unlike those of a table, so the count would
    // be 3 if delivery went on after the crate was destroyed. It must stop at 1, and the send
    // still returns 1.
    Handle(Object_GetMessageReceiver(crate), "MSG_APPLY_DAMAGE", {DestroyOwner, Count, Count});
    g_handled = 0;
    EXPECT_EQ(Message_Send(Object_GetMessageReceiver(crate), Message_HashName("MSG_APPLY_DAMAGE"),
                           Message_HashName("Crate"), nullptr, nullptr, 0, nullptr, nullptr),
              1);
    EXPECT_EQ(g_handled, 1);
    EXPECT_FALSE(Object_IsAlive(crate, serial));

    // Another receiver, made in the destroyed one's place, is not confused with it.
    GameObject* barrel = Receiver("Barrel");
    Handle(Object_GetMessageReceiver(barrel), "MSG_APPLY_DAMAGE", {Count, Count});
    g_handled = 0;
    Message_Send(Object_GetMessageReceiver(barrel), Message_HashName("MSG_APPLY_DAMAGE"), Message_HashName("Barrel"),
                 nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(g_handled, 2);

    // A sender's handler that destroys the receiver's object: its handlers do not run.
    MessageHandlerTable* table = Message_CreateHandlerTable();
    // The table's context is the barrel, so the sender's handler destroys the receiver's owner.
    // The table runs first, and the barrel's two Count handlers must then be skipped: the count is
    // 1, not 3.
    Message_SetHandlerContext(table, barrel);
    Message_RegisterHandler(table, "MSG_APPLY_DAMAGE", DestroyOwner);
    g_handled = 0;
    EXPECT_EQ(Message_Send(Object_GetMessageReceiver(barrel), Message_HashName("MSG_APPLY_DAMAGE"),
                           Message_HashName("Barrel"), nullptr, nullptr, 0, table, nullptr),
              1);
    EXPECT_EQ(g_handled, 1);
    Message_DestroyHandlerTable(&table);
}

TEST_F(ObjectMessageTest, ReceiversOutliveTheShutdownUntilTheirObjectsGo)
{
    GameObject* crate = Receiver("Crate");
    MessageReceiver* receiver = Object_GetMessageReceiver(crate);
    Handle(receiver, "MSG_APPLY_DAMAGE", {Count});
    // The receiver is still held by the crate at this point. It must stay readable and be released
    // properly when the crate is destroyed after the shutdown.
    Message_Shutdown();
    // Shut down, the system delivers nothing and makes no receivers.
    g_handled = 0;
    EXPECT_EQ(Message_Send(receiver, Message_HashName("MSG_APPLY_DAMAGE"), Message_HashName("Crate"), nullptr, nullptr,
                           0, nullptr, nullptr),
              0);
    EXPECT_EQ(g_handled, 0);
    EXPECT_EQ(Message_CreateReceiver("Crate", nullptr), nullptr);
    // Needs the receiver's own list and not the running system, so it still answers.
    EXPECT_TRUE(Message_Accepts(receiver, Message_HashName("Crate")));
    Object_Destroy(crate);

    // Started again, it works as before.
    Message_Init();
    GameObject* again = Receiver("Crate");
    Handle(Object_GetMessageReceiver(again), "MSG_APPLY_DAMAGE", {Count});
    EXPECT_EQ(Message_Send(Object_GetMessageReceiver(again), Message_HashName("MSG_APPLY_DAMAGE"),
                           Message_HashName("Crate"), nullptr, nullptr, 0, nullptr, nullptr),
              1);
    EXPECT_EQ(g_handled, 1);
}

TEST(MessageArgsTest, ArgumentsCountFromTheFirstIndex)
{
    VariableList* list = VariableList_Create();
    VariableList_ParseArgs(list, "1|2|3");
    ASSERT_EQ(list->count, 3);
    Message message{};
    message.args = list;
    // Three arguments with firstArg = 1 leave two. Index 0 maps to list entry 1, and index 2 would
    // be entry 3, which is past the end and gives null.
    message.firstArg = 1;
    EXPECT_EQ(Message_GetArgCount(&message), 2u);
    EXPECT_EQ(Message_GetArg(&message, 0), VariableList_GetAt(list, 1));
    EXPECT_EQ(Message_GetArg(&message, 2), nullptr);
    // A first index beyond the list must give 0. The count is unsigned, so a plain 3 - 5 would
    // wrap to a huge number.
    message.firstArg = 5;
    EXPECT_EQ(Message_GetArgCount(&message), 0u);
    message.args = nullptr;
    EXPECT_EQ(Message_GetArg(&message, 0), nullptr);
    VariableList_Destroy(&list);
}
} // namespace
