// The settings of a job for the multiple-partition schemes.
#pragma once

#include "support/SchemeRig.h"

namespace nandgang::test {

inline constexpr u32 kUnused = 0xFFFFFFFF;

struct QmpEntry {
    u32 start = kUnused;
    u32 end = kUnused;
    u32 length = 0;
};

// The entries, filled up to sixteen with unused ones.
inline std::vector<Setting> QmpSettings(std::vector<QmpEntry> entries, const std::string& prefix = "QMP",
                                        u32 first_number = 1) {
    entries.resize(16);
    std::vector<Setting> settings;
    u32 number = first_number;
    for (const QmpEntry& entry : entries) {
        const std::string name = prefix + " Partition " + std::to_string(number++);
        settings.insert(settings.end(),
                        {{name + " Start", entry.start}, {name + " End", entry.end}, {name + " Length", entry.length}});
    }
    return settings;
}

}  // namespace nandgang::test
