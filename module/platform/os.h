// The operating system's services that the module calls. They are left undefined in the module: the
// programmer's OS supplies them, or the simulated one.
#pragma once

#include "platform/types.h"

namespace nandgang::os {

using PROCESS = u32;
using SIGSELECT = u32;

// The start of every signal. A signal with contents derives from it.
struct SIGNAL {
    SIGSELECT number;
};

// A selection is a count followed by that many signal numbers; with a count of 0 it admits every signal.
inline constexpr SIGSELECT kAnySignal[] = {0};

// Sent to a load module's main process, it ends the module.
inline constexpr SIGSELECT kEndModuleSignal = 252;

// What the start code needs to know to create one of the module's processes.
struct ProcessDescriptor {
    enum Kind : u32 { kProcess = 0 };
    enum Type : u32 { kPrioritised = 0 };

    Kind kind;
    Type type;
    const char* name;
    void (*entry)();
    u32 stack_size;
    u8 priority;  // the lower number runs first
    u32 time_slice;
    const void* block;  // null: the module's default block
    const void* redirection_table;
    u16 vector;
    PROCESS* id;  // where the start code stores the new process's id
};

// A signal buffer of `size` bytes with its number set. Never null. It belongs to the caller until sent or freed.
SIGNAL* alloc(std::size_t size, SIGSELECT number);

// Waits for the oldest queued signal that `selection` admits; the others stay queued.
SIGNAL* receive(const SIGSELECT* selection);

PROCESS sender(SIGNAL** signal);

// These two take the buffer and leave `*signal` null.
void send(SIGNAL** signal, PROCESS addressee);
void free_buf(SIGNAL** signal);

PROCESS current_process();
void stop(PROCESS process);

// Writes to the debug channel.
[[gnu::format(printf, 1, 2)]] void dbgprintf(const char* format, ...);

// Suspends the calling process.
void delay(u32 milliseconds);

}  // namespace nandgang::os
