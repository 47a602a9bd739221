/*
 * Matches messages to handlers by name hash, and keeps the receivers in a pool that can outlive a
 * shutdown. Message_Send builds the message on the stack, lets the sender's table handle it first
 * and then the receiver's handlers. Handlers may destroy the very receiver being served, so each
 * delivery is recorded in a linked list of stack records, and Message_DestroyReceiver clears the
 * receiver from those records. After a shutdown, the system's memory goes with the last receiver.
 */
#include "Objects/Core/Message.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/VariableList.h"

#include <cstring>

namespace
{
constexpr uint32_t kMaxParsedNames = 6;

struct MessageSystem
{
    Pool* receivers;
    float clock;
    uint32_t open; // 0 once shut down: its receivers live on, inert, until their owners go
};

MessageSystem* g_system;

// A delivery to one receiver, whose handlers may destroy it with its owner.
struct Delivery;
Delivery* g_deliveries; // the innermost

// Records live on the stack and are linked from the innermost outwards, since a handler may itself
// send messages. The constructor links a record in and the destructor takes it out, so a copy
// would break the chain; hence the deleted copies.
struct Delivery
{
    MessageReceiver* receiver; // none once destroyed
    Delivery* outer;

    explicit Delivery(MessageReceiver* r) : receiver(r), outer(g_deliveries) { g_deliveries = this; }
    ~Delivery() { g_deliveries = outer; }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
};

void Deliver(Message* message, Delivery* delivery)
{
    // The receiver is read again from the record on each pass, because the handler just called may
    // have destroyed it. The loop then ends without touching the freed memory.
    for (uint32_t i = 0; delivery->receiver && i < delivery->receiver->handlerCount; ++i)
    {
        // The entry is copied, so the call does not depend on an array that the handler may cause
        // to be freed.
        const MessageHandler handler = delivery->receiver->handlers[i];
        if (handler.nameHash == message->nameHash)
            handler.fn(message, delivery->receiver->owner, delivery->receiver);
    }
}

// Null both before the first init and after a shutdown, so callers treat the two alike and do
// nothing.
MessageSystem* OpenSystem()
{
    return g_system && g_system->open ? g_system : nullptr;
}

void CloseSystem()
{
    // The pool has to go first, as its pointer is kept inside the system.
    Pool_Release(&g_system->receivers);
    Mem_Free(g_system);
    g_system = nullptr;
}

// The array grows by one entry at a time. Array pointer and count change only after the growth has
// succeeded, so a failure drops the new handler and leaves the rest usable.
void AppendHandler(MessageHandler** array, uint32_t* count, uint32_t hash, MessageFn fn)
{
    auto* grown = static_cast<MessageHandler*>(Mem_Realloc(*array, alignof(MessageHandler),
                                                           sizeof(MessageHandler) * (*count + 1)));
    if (!grown)
        return;
    grown[*count] = {hash, fn};
    *array = grown;
    ++*count;
}
} // namespace

void Message_Init()
{
    // A system that was shut down but still has receivers is opened again with its old pool, so
    // those receivers can be sent messages once more. A new pool would lose track of them.
    if (g_system)
    {
        g_system->open = 1;
        return;
    }
    g_system = static_cast<MessageSystem*>(Mem_Calloc(sizeof(MessageSystem), alignof(MessageSystem)));
    if (!g_system)
        return;
    g_system->receivers = Pool_Create(sizeof(MessageReceiver), alignof(MessageReceiver));
    g_system->open = 1;
}

void Message_Shutdown()
{
    if (!g_system)
        return;
    g_system->clock = 0.0f;
    g_system->open = 0;
    // Receivers still held by objects go with them, the system with the last.
    if (Pool_GetCount(g_system->receivers) == 0)
        CloseSystem();
}

void Message_AdvanceClock(float dt)
{
    if (MessageSystem* system = OpenSystem())
        system->clock += dt;
}

uint32_t Message_HashName(const char* name)
{
    return Hash_String(name, 1, 1);
}

MessageList* MessageList_Create()
{
    auto* list = static_cast<MessageList*>(Mem_Calloc(sizeof(MessageList), alignof(MessageList)));
    // The creator holds the first reference and has to give it up through MessageList_Release.
    if (list)
        list->refCount = 1;
    return list;
}

MessageList* MessageList_AddRef(MessageList* list)
{
    if (list)
        ++list->refCount;
    return list;
}

void MessageList_Release(MessageList** list)
{
    if (!list)
        return;
    // The caller's pointer is cleared even if others still hold the list. With two holders, the
    // first release takes the count from 2 to 1 and returns; the second frees the hashes and then
    // the list.
    MessageList* l = *list;
    *list = nullptr;
    if (!l || --l->refCount > 0)
        return;
    Mem_Free(l->hashes);
    Mem_Free(l);
}

void MessageList_Add(MessageList* list, const char* name)
{
    if (!list || !name)
        return;
    auto* grown = static_cast<uint32_t*>(Mem_Realloc(list->hashes, 4, sizeof(uint32_t) * (list->count + 1)));
    if (!grown)
        return;
    // Clones share the list, so a name added here is accepted by each receiver that holds it.
    grown[list->count++] = Message_HashName(name);
    list->hashes = grown;
}

void MessageList_Parse(MessageList* list, const char* text)
{
    if (!list || !text)
        return;
    // The text is split by writing terminators into it, so this works on a copy. Anything past
    // 1023 characters is cut off.
    char copy[1024];
    std::strncpy(copy, text, sizeof(copy) - 1);
    copy[sizeof(copy) - 1] = '\0';
    char* name = copy;
    for (uint32_t n = 0; n < kMaxParsedNames && name; ++n)
    {
        char* bar = std::strchr(name, '|');
        if (bar)
            *bar = '\0';
        MessageList_Add(list, name);
        // For "A|B" the first pass adds "A" and moves on to "B"; the second finds no bar, adds "B"
        // and sets name to null, which ends the loop.
        name = bar ? bar + 1 : nullptr;
    }
}

// The result points into the list's own array, so it holds only until the next MessageList_Add,
// which may move that array.
uint32_t* MessageList_Find(const MessageList* list, uint32_t hash)
{
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->hashes[i] == hash)
            return &list->hashes[i];
    return nullptr;
}

MessageReceiver* Message_CreateReceiver(const char* accepted, GameObject* owner)
{
    MessageSystem* system = OpenSystem();
    if (!system)
        return nullptr;
    auto* receiver = static_cast<MessageReceiver*>(Pool_Alloc(system->receivers));
    if (!receiver)
        return nullptr;
    receiver->owner = owner;
    receiver->accepted = MessageList_Create();
    if (accepted)
        MessageList_Parse(receiver->accepted, accepted);
    return receiver;
}

MessageReceiver* Message_CloneReceiver(const MessageReceiver* receiver, GameObject* owner)
{
    MessageSystem* system = OpenSystem();
    if (!receiver || !system)
        return nullptr;
    auto* clone = static_cast<MessageReceiver*>(Pool_Alloc(system->receivers));
    if (!clone)
        return nullptr;
    clone->owner = owner;
    // The reference added here is the one that Message_DestroyReceiver releases for the clone, so
    // source and clone can be destroyed in either order.
    clone->accepted = MessageList_AddRef(receiver->accepted);
    return clone;
}

void Message_DestroyReceiver(MessageReceiver** receiver)
{
    if (!receiver || !*receiver)
        return;
    MessageReceiver* r = *receiver;
    *receiver = nullptr;
    // The whole chain is searched, since nested sends can have the same receiver under delivery
    // more than once. This must happen before the memory is given back.
    for (Delivery* d = g_deliveries; d; d = d->outer)
        if (d->receiver == r)
            d->receiver = nullptr;
    Mem_Free(r->handlers);
    MessageList_Release(&r->accepted);
    if (!g_system)
        return;
    Pool_Free(g_system->receivers, r);
    // After a shutdown, the last receiver to go takes the system with it. Before that, the pool
    // had to stay, because the receivers are allocated from it.
    if (!g_system->open && Pool_GetCount(g_system->receivers) == 0)
        CloseSystem();
}

int Message_Accepts(const MessageReceiver* receiver, uint32_t key)
{
    if (!receiver)
        return 0;
    return MessageList_Find(receiver->accepted, key) || MessageList_Find(receiver->secondAccepted, key);
}

// Delivers straight to the handlers, without testing the accepted names or whether the system is
// open. A payload is left for the caller to free.
void Message_DispatchToReceiver(Message* message, MessageReceiver* receiver)
{
    if (!message || !receiver)
        return;
    Delivery delivery(receiver);
    Deliver(message, &delivery);
}

MessageHandlerTable* Message_CreateHandlerTable()
{
    return static_cast<MessageHandlerTable*>(Mem_Calloc(sizeof(MessageHandlerTable), alignof(MessageHandlerTable)));
}

void Message_DestroyHandlerTable(MessageHandlerTable** table)
{
    if (!table || !*table)
        return;
    Mem_Free((*table)->entries);
    Mem_Free(*table);
    *table = nullptr;
}

void Message_SetHandlerContext(MessageHandlerTable* table, void* context)
{
    if (table)
        table->context = context;
}

void Message_RegisterHandler(MessageHandlerTable* table, const char* name, MessageFn fn)
{
    if (table && fn && name)
        AppendHandler(&table->entries, &table->count, Message_HashName(name), fn);
}

void Message_CallHandler(Message* message, MessageHandlerTable* table, void* word)
{
    if (!message || !table)
        return;
    for (uint32_t i = 0; i < table->count; ++i)
        if (table->entries[i].nameHash == message->nameHash)
        {
            // The table is not touched after the call, and later entries of the same name never
            // run. To replace a handler, its entry must be changed, as registering the name again
            // only adds one behind it.
            table->entries[i].fn(message, table->context, word);
            return;
        }
}

void* Message_AllocPayload(Message* message, uint32_t size)
{
    if (!message)
        return nullptr;
    // A message owns at most one payload, so an earlier one is freed before the new zeroed block
    // is made. Pointers to the old payload end here.
    Mem_Free(message->payload);
    message->payload = Mem_Calloc(size, 16);
    return message->payload;
}

void Message_FreePayload(Message* message)
{
    if (!message)
        return;
    Mem_Free(message->payload);
    message->payload = nullptr;
}

uint32_t Message_GetArgCount(const Message* message)
{
    // The arguments before firstArg are not part of the message's own: with 5 in the list and
    // firstArg at 2, the count is 3. A negative count, or a firstArg past the end, gives 0 instead
    // of wrapping round to a huge number.
    if (!message || !message->args || message->args->count < 0 ||
        message->firstArg > static_cast<uint32_t>(message->args->count))
        return 0;
    return static_cast<uint32_t>(message->args->count) - message->firstArg;
}

Variable* Message_GetArg(const Message* message, uint32_t i)
{
    if (!message || !message->args)
        return nullptr;
    // The index is relative to firstArg, so with firstArg at 2, argument 0 is item 2 of the list.
    // The range is not tested here.
    return VariableList_GetAt(message->args, static_cast<int32_t>(message->firstArg + i));
}

int Message_Send(MessageReceiver* receiver, uint32_t nameHash, uint32_t acceptKey, MessageReceiver* sender,
                 VariableList* args, uint32_t firstArg, MessageHandlerTable* table, void* word)
{
    MessageSystem* system = OpenSystem();
    // A key of 0 is refused outright, whatever the lists contain. The key decides whether the
    // receiver takes the message, while nameHash chooses the handlers, and the two may differ.
    if (!system || !receiver || acceptKey == 0 || !Message_Accepts(receiver, acceptKey))
        return 0;
    Message message = {nameHash, nullptr, system->clock, args, firstArg, sender, acceptKey};
    // The record must exist before the sender's table runs. If that handler destroys the receiver,
    // Deliver finds none and calls nothing.
    Delivery delivery(receiver); // the sender's handler may destroy it too
    if (table)
        Message_CallHandler(&message, table, word);
    Deliver(&message, &delivery);
    // The payload lasts only for this send, so a handler that needs it later must copy it. The
    // result is 1 even if no handler matched the name.
    Message_FreePayload(&message);
    return 1;
}
