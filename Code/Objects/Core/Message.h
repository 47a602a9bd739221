// Named messages to objects. A receiver accepts only the keys in its list of
// accepted names; a sender's handler table runs its first matching handler
// (which may attach a payload), then every matching handler of the receiver,
// then the payload is freed. Names are kept as hashes, white space skipped
// and upper-cased. Delivery needs the message system (Message_Init), which
// the game does not start: without it no receiver is made and nothing is sent.
#pragma once

#include <cstdint>

struct GameObject;
struct Message;
struct MessageHandlerTable;
struct MessageReceiver;
struct Variable;
struct VariableList;

typedef void (*MessageFn)(Message* message, void* context, void* word);

struct MessageList
{
    uint32_t count;
    uint32_t* hashes;
    uint32_t refCount;
};

struct MessageHandler
{
    uint32_t nameHash;
    MessageFn fn;
};

struct MessageReceiver
{
    MessageList* accepted; // shared by clones
    MessageList* secondAccepted; // consulted, never filled here
    GameObject* owner;
    uint32_t handlerCount;
    MessageHandler* handlers;
};

struct MessageHandlerTable
{
    void* context; // handed to its handlers
    uint32_t count;
    MessageHandler* entries;
};

struct Message
{
    uint32_t nameHash;
    void* payload;
    float time;
    VariableList* args;
    uint32_t firstArg;
    MessageReceiver* sender;
    uint32_t acceptKey;
};

// The receiver pool and the message clock; none until Message_Init. Shut
// down, the system makes and delivers nothing; receivers still held by
// objects stay valid until they are destroyed.
void Message_Init();
void Message_Shutdown();
void Message_AdvanceClock(float dt);

uint32_t Message_HashName(const char* name);

MessageList* MessageList_Create();
MessageList* MessageList_AddRef(MessageList* list);
// At no references left frees the list; always clears *list.
void MessageList_Release(MessageList** list);
void MessageList_Add(MessageList* list, const char* name);
// Up to six "|"-separated names.
void MessageList_Parse(MessageList* list, const char* text);
uint32_t* MessageList_Find(const MessageList* list, uint32_t hash);

MessageReceiver* Message_CreateReceiver(const char* accepted, GameObject* owner);
// Shares the accepted list; handlers are not copied.
MessageReceiver* Message_CloneReceiver(const MessageReceiver* receiver, GameObject* owner);
void Message_DestroyReceiver(MessageReceiver** receiver);
int Message_Accepts(const MessageReceiver* receiver, uint32_t key);
void Message_DispatchToReceiver(Message* message, MessageReceiver* receiver);

MessageHandlerTable* Message_CreateHandlerTable();
void Message_DestroyHandlerTable(MessageHandlerTable** table);
void Message_SetHandlerContext(MessageHandlerTable* table, void* context);
void Message_RegisterHandler(MessageHandlerTable* table, const char* name, MessageFn fn);
// Only the first entry of the message's name runs.
void Message_CallHandler(Message* message, MessageHandlerTable* table, void* word);

void* Message_AllocPayload(Message* message, uint32_t size);
void Message_FreePayload(Message* message);
uint32_t Message_GetArgCount(const Message* message);
Variable* Message_GetArg(const Message* message, uint32_t i);

// 1 when delivered.
int Message_Send(MessageReceiver* receiver, uint32_t nameHash, uint32_t acceptKey, MessageReceiver* sender,
                 VariableList* args, uint32_t firstArg, MessageHandlerTable* table, void* word);
