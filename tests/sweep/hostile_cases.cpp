#include "hostile_cases.h"

#include <array>
#include <cstdio>

#include "support/SchemeRig.h"
#include "support/non_ascii.h"

namespace nandgang::test {
namespace {

using std::to_string;

void AddSettings(std::vector<HostileCase>& cases, const sim::Job& job, const sim::HostLog& log) {
    for (const std::string& name : log.settings_asked) {
        if (job.settings.contains(name)) {
            cases.push_back({'"' + name + "\" absent", [name](sim::Job& spoilt) { spoilt.settings.erase(name); }});
        }
        // Another scheme has an example of its own.
        if (name == sim::kSchemeSetting) continue;
        for (u32 value : {0U, 1U, job.DeviceGeometry().blocks, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
            cases.push_back({'"' + name + "\" = " + to_string(value),
                             [name, value](sim::Job& spoilt) { spoilt.settings[name] = value; }});
        }
    }
}

// Fills the first blocks, where headers lie, and those at the ends of the selected ranges.
void ReplaceImage(sim::Job& job, bool noise) {
    constexpr u32 kFirstBlocks = 32;
    const Geometry geometry = job.DeviceGeometry();
    const u32 image_blocks = DivideRoundingUp(sim::Image(job.image, geometry).Size(), geometry.BlockBytes());
    std::vector<u32> blocks = BlockRun(0, std::min(image_blocks, kFirstBlocks));
    for (const sim::BlockRange& range : job.program_blocks.value_or(std::vector<sim::BlockRange>{})) {
        blocks.insert(blocks.end(), {range.first, range.last});
    }

    job.image = {};
    for (u32 block : blocks) {
        if (block >= image_blocks) continue;
        ByteVector bytes(geometry.BlockBytes() + sizeof(u64));
        if (noise) sim::FillWithPattern(bytes, block, 0);
        // The pattern opens with its own address, which is no noise.
        job.image.patches.push_back({block * geometry.BlockBytes(), {bytes.begin() + sizeof(u64), bytes.end()}});
    }
    // Such an image is full of bad-block marks, and the scheme is to get further than its first page.
    job.settings["Check BB Marker In DataFile"] = 0U;
}

void AddImages(std::vector<HostileCase>& cases) {
    cases.push_back({"an empty image", [](sim::Job& job) { job.image = {}; }});
    cases.push_back({"an image of zeros", [](sim::Job& job) { ReplaceImage(job, false); }});
    cases.push_back({"an image of noise", [](sim::Job& job) { ReplaceImage(job, true); }});
}

void AddDevices(std::vector<HostileCase>& cases) {
    for (const Geometry& geometry : {kSmallPage8, kSmallPage16, kDefaultDevice, kLargePage16}) {
        const auto spoil = [geometry](sim::Job& job) {
            job.device = geometry;
            for (sim::JobSocket& socket : job.sockets) {
                std::erase_if(socket.bad_blocks, [&](u32 block) { return block >= geometry.blocks; });
            }
        };
        cases.push_back({"pages of " + to_string(geometry.main_bytes) + " bytes on " + to_string(geometry.bus_bits) +
                             " bits, " + to_string(geometry.blocks) + " blocks",
                         spoil});
    }
}

}  // namespace

std::vector<HostileText> HostileJobTexts(const std::string& text) {
    std::vector<HostileText> texts;
    for (const char32_t code : kUnclassedRangeEnds) {
        const std::string character = Utf8(code);
        std::array<char, 8> name{};
        std::snprintf(name.data(), name.size(), "U+%04X", static_cast<unsigned>(code));
        const std::string of = " " + std::string(name.data());

        std::string in_list = "x = [1," + character + "2]\n" + text;
        if (const std::size_t list = text.find("= ["); list != text.npos)
            in_list.assign(text).insert(list + 3, character);
        texts.push_back({"a key of" + of, character + " = 1\n" + text});
        texts.push_back({"a list with" + of, in_list});
        texts.push_back({"an inline table with" + of, "x = {a=1," + character + "}\n" + text});
        texts.push_back({"a line-ending backslash before" + of, "x = \"\"\"\\\n" + character + "\"\"\"\n" + text});
    }
    return texts;
}

std::vector<HostileCase> HostileCases(const sim::Job& job, sim::Host& host_of_sound_run) {
    std::vector<HostileCase> cases;
    AddSettings(cases, job, host_of_sound_run.Log());
    AddImages(cases);
    AddDevices(cases);
    for (u32 nth = 1; nth <= host_of_sound_run.Memory().Requests(); ++nth) {
        cases.push_back({.name = "host allocation " + to_string(nth) + " fails", .failing_allocation = nth});
    }
    return cases;
}

}  // namespace nandgang::test
