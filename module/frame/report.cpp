/*
 * Formats texts into a fixed Message buffer and passes them to the host. PostEvent returns to its
 * caller, while both forms of RaiseError go through Report and do not. The variadic functions hand
 * a va_list to AppendList, which does the bounded write.
 */
#include "frame/report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace nandgang {
namespace {

[[noreturn]] void Report(FlashProgAPI& host, const ErrorAt& at, const char* text) {
    host.ExceptionThrow(at.code, at.line, SourceName(at).Text(), text);
    std::abort();  // The host broke its contract; going on could program wrong data.
}

}  // namespace

Message::Message(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    AppendList(format, arguments);
    va_end(arguments);
}

void Message::Append(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    AppendList(format, arguments);
    va_end(arguments);
}

void Message::AppendList(const char* format, std::va_list arguments) {
    // New text starts at the old terminator. After 250 characters 6 bytes are left, so 5 more fit;
    // vsnprintf writes the terminator again, which keeps the length at 255 or less.
    const std::size_t length = std::strlen(m_text.data());
    std::vsnprintf(&m_text[length], m_text.size() - length, format, arguments);
}

Message SourceName(const ErrorAt& at) {
    if (at.source != nullptr) return Message("%s", at.source);
    std::string_view name = at.path;
    // For module/nand/NANDAPI.cpp this leaves NANDAPI.cpp. Without a slash rfind gives npos, which
    // wraps to 0 when 1 is added, and the whole name stays.
    name.remove_prefix(name.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    return Message("%.*s", static_cast<int>(name.size()), name.data());
}

void PostEvent(FlashProgAPI& host, const char* format, ...) {
    Message message;
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    host.EvtLogPost(message.Text());
}

void RaiseError(FlashProgAPI& host, ErrorAt at) {
    Report(host, at, nullptr);
}

void RaiseError(FlashProgAPI& host, ErrorAt at, const char* format, ...) {
    Message message;
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    Report(host, at, message.Text());
}

}  // namespace nandgang
