/*
 * Builds both records at compile time, so that they lie finished in the module's image with no
 * start-up code to fill them.
 */
#include "frame/load_records.h"

#include <string_view>

#include "build_stamp.h"
#include "platform/bytes.h"

namespace nandgang {
namespace {

constexpr u32 kConfigurationMagic = 0x2BAD4ADA;

constexpr std::string_view kConfigurationText =
    "OSE_LM_IDENTITY=6677018D\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=6677018D\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";

constexpr LoadModuleConfiguration::Word BigEndian(std::size_t value) {
    LoadModuleConfiguration::Word word{};
    StoreBe32(word, 0, static_cast<u32>(value));
    return word;
}

// A template, so that the constexpr branch on own_address can be dropped: where Address is u32,
// the cast from a pointer would not compile. The field then keeps the 0 of the initialiser.
template <typename Address = LoadModuleConfiguration::Address>
constexpr LoadModuleConfiguration MakeConfiguration() {
    LoadModuleConfiguration record{.title = {"OSE load module"}};
    record.magic = BigEndian(kConfigurationMagic);
    // The whole area of 4096 bytes, stored as 00 00 10 00; the next field counts the characters in
    // use.
    record.text_area_size = BigEndian(record.text.size());
    record.text_length = BigEndian(kConfigurationText.size());
    if constexpr (std::is_pointer_v<Address>) record.own_address = static_cast<Address>(&lm_configuration);
    // A text longer than the area would break the constant evaluation here, and so stop the build.
    std::ranges::copy(kConfigurationText, record.text.begin());
    return record;
}

}  // namespace

[[gnu::section(".lm_configuration")]] constinit const LoadModuleConfiguration lm_configuration = MakeConfiguration();

[[gnu::section(".algo_signature")]] constinit const ModuleSignature algo_signature{
    .title = {"Tessmark Corporation Algorithm"},
    .build_lines = {"OS=OSE 4.3.1\n"
                    "Compiler=" NANDGANG_COMPILER "\n"
                    "Builddate=" NANDGANG_BUILD_DATE "\n"
                    "Encryption=1\n"
                    "Signature=" NANDGANG_DIGEST},
};

}  // namespace nandgang
