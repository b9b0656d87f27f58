// A job for the simulated programmer: what a job file says, as plain data.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "sim/NandChip.h"

namespace nandgang::sim {

// Both ends are included.
struct BlockRange {
    u32 first = 0;
    u32 last = 0;
};

// No value selects every block.
using BlockSelection = std::optional<std::vector<BlockRange>>;

enum class Operation { Erase, BlankCheck, Program, Verify, Read };

using SettingValue = std::variant<u32, std::string>;
using JobSettings = std::map<std::string, SettingValue, std::less<>>;
inline constexpr const char* kSchemeSetting = "Bad block handling type";

struct ImagePatch {
    u32 offset = 0;
    std::vector<u8> bytes;
};

// Where the image comes from: a file or the built-in pattern, with patches laid over it in their order.
struct ImageSource {
    std::filesystem::path file;
    u32 pattern_blocks = 0;
    std::vector<ImagePatch> patches;
};

struct JobSocket {
    u32 number = 0;
    std::vector<u32> bad_blocks;
    std::filesystem::path file;
};

struct Job {
    ImageSource image;
    std::vector<Operation> operations{Operation::Erase, Operation::BlankCheck, Operation::Program, Operation::Verify};
    std::filesystem::path read_to;
    bool engine = true;
    bool byte_swap = false;
    BlockSelection program_blocks;
    BlockSelection erase_blocks;
    JobSettings settings;
    std::vector<JobSocket> sockets;  // a read takes the first one (ReadSocketOf)
    std::optional<Geometry> device;  // in place of the device file's device

    Geometry DeviceGeometry() const { return device.value_or(Geometry{}); }
};

// A read takes the first socket listed of those that take part in its session. In a job of one session, that is the
// first [[socket]].
inline u32 ReadSocketOf(std::span<const u32> listed) {
    return listed.front();
}

inline std::vector<u32> SocketNumbers(const std::vector<JobSocket>& sockets) {
    std::vector<u32> numbers;
    for (const JobSocket& socket : sockets) numbers.push_back(socket.number);
    return numbers;
}

}  // namespace nandgang::sim
