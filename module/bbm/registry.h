// How a scheme file makes its scheme known to the registry.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

struct SchemeRecord {
    const char* name = nullptr;
    u32 unique_id = 0;
    const char* file_name = nullptr;
    BadBlockMgr* (*constructor)(const BadBlockMgr::BB_SCHEME_PARAMS* params) = nullptr;

    // Copies the field that `query` asks for into `answer`; false for an unknown query.
    bool Answer(BadBlockMgr::BB_SUPPORT_QUERY_E query, SchemeRecord* answer) const;
};

template <typename Scheme, u32 kMarkOffset = 0>
BadBlockMgr* ConstructScheme(const BadBlockMgr::BB_SCHEME_PARAMS* params, const char* source) {
    return new (BadBlockMgr::ALIGNED_BUF) Scheme(SchemeArgs{*params, source, kMarkOffset});
}

// The registry lists a file behind a directory prefix; error reports name it without.
inline constexpr std::size_t kListedPrefixLength = 3;

// A scheme whose file name is no identifier gives it as its `kListedFile`.
template <typename Scheme, u32 kMarkOffset = 0>
constexpr const char* ListedFile(const char* usual) {
    if constexpr (requires { Scheme::kListedFile; }) return Scheme::kListedFile;
    return usual;
}

}  // namespace nandgang

// The query function of the scheme file `file`, which is named without its extension.
#define NANDGANG_QUERY_FUNCTION(file) \
    bool QueryBBScheme_##file(BadBlockMgr::BB_SUPPORT_QUERY_E query, SchemeRecord* answer)

// Defines a scheme file's record, query function and constructor. After the display name comes the class and,
// if the scheme has one of its own, the position of the bad-block mark. schemes/registration_list.h names the file.
#define NANDGANG_SCHEME(file, id, display_name, ...)                                    \
    NANDGANG_QUERY_FUNCTION(file) {                                                     \
        static constexpr const char* kFile = ListedFile<__VA_ARGS__>("..\\" #file);     \
        constexpr auto kConstruct = [](const BadBlockMgr::BB_SCHEME_PARAMS* params) {   \
            return ConstructScheme<__VA_ARGS__>(params, kFile + kListedPrefixLength);   \
        };                                                                              \
        return SchemeRecord{display_name, id, kFile, kConstruct}.Answer(query, answer); \
    }                                                                                   \
    NANDGANG_QUERY_FUNCTION(file)
