// Messages for the operator and error reports, through bounded, compiler-checked printf-style helpers.
#pragma once

#include <cstdarg>

#include "platform/ProgAPI.h"

namespace nandgang {

enum ERROR_CODE_E : u32 {
    ERR_BUFFER_EXHAUSTED = 31,  // the module buffer is full
    ERR_INTERNAL = 32,          // an assertion or a self-test failed, or a call came before its initialisation
    ERR_NOT_PROVIDED = 33,
    ERR_UNKNOWN_BOARD = 37,
    ERR_PARAMETER = 39,
    ERR_ADDRESS = 40,  // a block or page is out of range
    ERR_IMAGE_TOO_LARGE = 41,
    ERR_DATA = 552,    // a data or format error
    ERR_CONFIG = 553,  // a configuration or scheme error
};

// An error code with the place that reports it. A bare code converts to it and picks up the caller's line;
// `{code, "name"}` also names the source, where that is not the reporter's default.
// As a default argument write `ErrorAt(code)`: there GCC gives a bare code the line of the declaration.
struct ErrorAt {
    // NOLINTNEXTLINE(google-explicit-constructor): the conversion is what captures the caller's line
    constexpr ErrorAt(ERROR_CODE_E error, const char* source_name = nullptr, u32 source_line = __builtin_LINE(),
                      const char* source_path = __builtin_FILE())
        : code(error), source(source_name), line(static_cast<u16>(source_line)), path(source_path) {}

    ERROR_CODE_E code;
    const char* source;
    u16 line;
    const char* path;
};

// A formatted text in a buffer of its own. What does not fit is cut off.
class Message {
public:
    Message() = default;
    [[gnu::format(printf, 2, 3)]] explicit Message(const char* format, ...);

    [[gnu::format(printf, 2, 3)]] void Append(const char* format, ...);
    [[gnu::format(printf, 2, 0)]] void AppendList(const char* format, std::va_list arguments);

    const char* Text() const { return m_text.data(); }

private:
    std::array<char, 256> m_text{};
};

// The source that a report names: unless `at` gives one, the reporting file's name without directory and extension.
Message SourceName(const ErrorAt& at);

// Posts one message to the host's event log.
[[gnu::format(printf, 2, 3)]] void PostEvent(FlashProgAPI& host, const char* format, ...);

// Ends the operation through the host's error report.
[[noreturn]] void RaiseError(FlashProgAPI& host, ErrorAt at);
[[noreturn, gnu::format(printf, 3, 4)]] void RaiseError(FlashProgAPI& host, ErrorAt at, const char* format, ...);

}  // namespace nandgang
