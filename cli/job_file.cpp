#include "cli/job_file.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <limits>

#include "cli/job_text.h"
#include "cli/job_toml.h"
#include "sim/Sessions.h"

namespace nandgang::cli {
namespace {

namespace fs = std::filesystem;
using std::to_string;

constexpr u32 kMaxU32 = std::numeric_limits<u32>::max();
constexpr u32 kMaxBlocks = 65536;
constexpr u32 kMaxPagesPerBlock = 1024;
constexpr u32 kMinMainBytes = 512;
constexpr u32 kMaxMainBytes = 4096;
constexpr u32 kMinSpareBytes = 16;
constexpr u32 kMaxSpareBytes = 256;
constexpr int kMaxLinks = 40;

// A value in the job file, or the place of an absent one, with the key by which a complaint names it.
class Field {
public:
    Field(const toml::node* node, std::string key) : m_node(node), m_key(std::move(key)) {}

    explicit operator bool() const { return m_node != nullptr; }
    const std::string& Key() const { return m_key; }
    bool IsText() const { return m_node->is_string(); }
    bool IsNumber() const { return m_node->is_integer(); }

    [[noreturn]] void Reject(const std::string& reason) const { throw InvalidJob(m_key + ": " + reason); }

    Field operator[](std::string_view name) const {
        const std::string quoted = EscapedText(name, Quoting::Double);
        const bool bare =
            !name.empty() && quoted == '"' + std::string(name) + '"' && name.find_first_of(" .") == name.npos;
        const std::string shown = bare ? std::string(name) : quoted;
        return {Table().get(name), m_key.empty() ? shown : m_key + "." + shown};
    }

    void AllowOnly(std::initializer_list<std::string_view> names) const {
        for (const auto& [name, value] : Table()) {
            if (std::ranges::find(names, name.str()) == names.end()) (*this)[name.str()].Reject("unknown key");
        }
    }

    const toml::table& Table() const { return As<toml::table>("a table"); }
    bool Flag() const { return As<bool>("true or false").get(); }

    std::string Text() const {
        const std::string& text = As<std::string>("text").get();
        if (text.find('\0') != text.npos) Reject("must not hold a null character");
        return text;
    }

    u32 Number(std::int64_t least, std::int64_t most) const {
        const std::string wanted = "a whole number from " + to_string(least) + " to " + to_string(most);
        const std::int64_t value = As<std::int64_t>(wanted).get();
        if (value < least || value > most) Reject("must be " + wanted + ", not " + to_string(value));
        return static_cast<u32>(value);
    }

    std::vector<Field> Items() const {
        std::vector<Field> items;
        for (const toml::node& item : As<toml::array>("a list")) {
            items.emplace_back(&item, m_key + "[" + to_string(items.size()) + "]");
        }
        return items;
    }

private:
    template <typename T>
    std::remove_pointer_t<decltype(std::declval<const toml::node>().as<T>())>& As(std::string_view wanted) const {
        if (m_node == nullptr) Reject("is missing");
        const auto* value = m_node->as<T>();
        if (value == nullptr) Reject("must be " + std::string(wanted));
        return *value;
    }

    const toml::node* m_node;
    std::string m_key;
};

bool IsLink(const fs::path& path) {
    std::error_code absent;
    return fs::is_symlink(path, absent);
}

// Resolves the paths in a job, and refuses a file that is named twice under whatever names.
class JobPaths {
public:
    explicit JobPaths(const fs::path& job_file)
        : m_folder(fs::absolute(job_file).parent_path()), m_named{{fs::canonical(job_file), "the job file"}} {}

    // The file need not exist, but its folder must.
    fs::path Resolve(const Field& field) {
        std::error_code error;
        fs::path path = fs::weakly_canonical(m_folder / field.Text(), error);
        // A link to a file that is yet to be written stays a link.
        for (int links = 0; !error && IsLink(path); ++links) {
            if (links == kMaxLinks) field.Reject(ShownPath(field.Text()) + " leads through too many links");
            path = fs::weakly_canonical(path.parent_path() / fs::read_symlink(path), error);
        }
        if (error) field.Reject(ShownPath(field.Text()) + ": " + error.message());
        const fs::path folder = path.parent_path();
        if (!fs::exists(folder, error)) field.Reject("the folder " + ShownPath(folder) + " does not exist");
        if (!fs::is_directory(folder, error)) field.Reject(ShownPath(folder) + " is no folder");
        if (fs::exists(path, error) && !fs::is_regular_file(path, error)) field.Reject(ShownPath(path) + " is no file");
        for (const auto& [other, key] : m_named) {
            if (path == other || fs::equivalent(path, other, error)) {
                field.Reject(ShownPath(path) + " is named twice; it is also " + key);
            }
        }
        m_named.emplace_back(path, field.Key());
        return path;
    }

private:
    fs::path m_folder;
    std::vector<std::pair<fs::path, std::string>> m_named;
};

u64 SizeOfInput(const Field& field, const fs::path& path) {
    if (!std::ifstream(path))
        field.Reject(ShownPath(path) + (fs::exists(path) ? " cannot be read" : " does not exist"));
    return fs::file_size(path);
}

sim::Geometry ReadDevice(const Field& device) {
    device.AllowOnly({"blocks", "pages_per_block", "main_bytes", "spare_bytes", "bus_bits", "max_bad_blocks"});
    sim::Geometry geometry;
    const auto read = [&](std::string_view name, u32& value, u32 least, u32 most) {
        if (const Field field = device[name]) value = field.Number(least, most);
    };
    read("blocks", geometry.blocks, 2, kMaxBlocks);
    read("pages_per_block", geometry.pages_per_block, 2, kMaxPagesPerBlock);
    read("main_bytes", geometry.main_bytes, kMinMainBytes, kMaxMainBytes);
    read("spare_bytes", geometry.spare_bytes, kMinSpareBytes, kMaxSpareBytes);
    read("bus_bits", geometry.bus_bits, 8, 16);
    geometry.max_bad_blocks = std::min(geometry.max_bad_blocks, geometry.blocks - 1);
    read("max_bad_blocks", geometry.max_bad_blocks, 0, geometry.blocks - 1);

    if (!std::has_single_bit(geometry.main_bytes)) device["main_bytes"].Reject("must be 512, 1024, 2048 or 4096");
    if (!std::has_single_bit(geometry.bus_bits)) device["bus_bits"].Reject("must be 8 or 16");
    if (geometry.spare_bytes % (geometry.bus_bits / 8) != 0) device["spare_bytes"].Reject("must be whole bus words");
    if (geometry.DeviceBytes() > kMaxU32) device["blocks"].Reject("the device must be smaller than 4 GiB");
    return geometry;
}

sim::ImageSource ReadImage(const Field& root, const sim::Geometry& geometry, JobPaths& paths) {
    sim::ImageSource source;
    if (const Field pattern = root["pattern_blocks"]) {
        if (root["image"]) pattern.Reject("cannot be given together with image");
        source.pattern_blocks = pattern.Number(0, geometry.blocks);
    } else if (const Field image = root["image"]) {
        source.file = paths.Resolve(image);
        if (SizeOfInput(image, source.file) > geometry.DeviceBytes()) {
            image.Reject(ShownPath(source.file) + " is larger than the device's " + to_string(geometry.DeviceBytes()) +
                         " bytes");
        }
    }
    return source;
}

sim::Operation ReadOperation(const Field& field) {
    const std::string name = field.Text();
    if (name == "erase") return sim::Operation::Erase;
    if (name == "blank-check") return sim::Operation::BlankCheck;
    if (name == "program") return sim::Operation::Program;
    if (name == "verify") return sim::Operation::Verify;
    if (name == "read") return sim::Operation::Read;
    field.Reject("must be erase, blank-check, program, verify or read, not " + EscapedText(name, Quoting::None));
}

sim::BlockSelection ReadSelection(const Field& field, u32 blocks) {
    if (!field) return std::nullopt;
    std::vector<sim::BlockRange> ranges;
    for (const Field& range : field.Items()) {
        const std::vector<Field> ends = range.Items();
        if (ends.size() != 2) range.Reject("must be [first block, last block]");
        const u32 first = ends[0].Number(0, blocks - 1);
        ranges.push_back({first, ends[1].Number(first, blocks - 1)});
    }
    return ranges;
}

sim::JobSettings ReadSettings(const Field& field) {
    sim::JobSettings settings;
    settings[sim::kSchemeSetting] = field[sim::kSchemeSetting].Number(-1, kMaxU32);
    for (const auto& [name, node] : field.Table()) {
        const Field value = field[name.str()];
        if (!value.IsText() && !value.IsNumber()) value.Reject("must be a whole number or text");
        settings.emplace(name.str(), value.IsText() ? sim::SettingValue(value.Text()) : value.Number(-1, kMaxU32));
    }
    return settings;
}

sim::JobSocket ReadSocket(const Field& field, const sim::Geometry& geometry, JobPaths& paths) {
    field.AllowOnly({"number", "file", "bad_blocks"});
    sim::JobSocket socket{.number = field["number"].Number(1, kDutCount)};
    if (const Field bad_blocks = field["bad_blocks"]) {
        for (const Field& block : bad_blocks.Items()) socket.bad_blocks.push_back(block.Number(0, geometry.blocks - 1));
    }
    if (const Field file = field["file"]) {
        socket.file = paths.Resolve(file);
        if (fs::exists(socket.file) && SizeOfInput(file, socket.file) != geometry.DeviceBytes()) {
            file.Reject(ShownPath(socket.file) + " is not of the device's size, " + to_string(geometry.DeviceBytes()) +
                        " bytes");
        }
    }
    return socket;
}

std::vector<sim::JobSocket> ReadSockets(const Field& field, const sim::Geometry& geometry, JobPaths& paths) {
    std::vector<sim::JobSocket> sockets;
    for (const Field& item : field.Items()) {
        sim::JobSocket socket = ReadSocket(item, geometry, paths);
        if (std::ranges::count(sockets, socket.number, &sim::JobSocket::number) != 0) {
            item["number"].Reject("socket " + to_string(socket.number) + " is named twice");
        }
        sockets.push_back(std::move(socket));
    }
    if (sockets.empty()) field.Reject("at least one is needed");
    return sockets;
}

sim::Job ReadJob(const Field& root, JobPaths paths) {
    root.AllowOnly({"image", "pattern_blocks", "operations", "read_to", "engine", "byte_swap", "program_blocks",
                    "erase_blocks", "settings", "socket", "device"});
    sim::Job job;
    if (const Field device = root["device"]) job.device = ReadDevice(device);
    const sim::Geometry geometry = job.DeviceGeometry();
    job.image = ReadImage(root, geometry, paths);
    if (const Field operations = root["operations"]) {
        job.operations.clear();
        for (const Field& item : operations.Items()) job.operations.push_back(ReadOperation(item));
    }
    if (const Field read_to = root["read_to"]) job.read_to = paths.Resolve(read_to);
    if (const Field engine = root["engine"]) job.engine = engine.Flag();
    if (const Field byte_swap = root["byte_swap"]) job.byte_swap = byte_swap.Flag();
    job.program_blocks = ReadSelection(root["program_blocks"], geometry.blocks);
    job.erase_blocks = ReadSelection(root["erase_blocks"], geometry.blocks);
    job.settings = ReadSettings(root["settings"]);
    job.sockets = ReadSockets(root["socket"], geometry, paths);
    if (const sim::SessionPlan plan = sim::PlanSessions(job); !plan.refusal.empty())
        root["operations"].Reject(plan.refusal);
    return job;
}

toml::table Parse(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) throw InvalidJob(error ? error.message() : "is no file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw InvalidJob("cannot be read");
    return ParseJobText(std::string{std::istreambuf_iterator<char>(file), {}});
}

}  // namespace

toml::table ParseJobText(std::string_view text) {
    const AsciiJobText ascii(text);
    try {
        return toml::parse(ascii.Text());
    } catch (const toml::parse_error& fault) {
        const toml::source_position& place = fault.source().begin;
        // The parser quotes what it saw as it stands, a control character too.
        throw InvalidJob("line " + to_string(place.line) + ", column " +
                         to_string(ascii.ColumnOf(place.line, place.column)) + ": " +
                         EscapedText(fault.description(), Quoting::None));
    }
}

sim::Job ReadJobFile(const fs::path& path) {
    try {
        const toml::table root = Parse(path);
        return ReadJob({&root, ""}, JobPaths(path));
    } catch (const InvalidJob& error) {
        throw InvalidJob(ShownPath(path) + ": " + error.what());
    }
}

}  // namespace nandgang::cli
