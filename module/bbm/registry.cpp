#include "bbm/registry.h"

#include <cstdio>

namespace nandgang {
namespace {

constexpr char kSource[] = "BadBlockMgr";

// The line numbers of these reports are fixed: the host shows them, and they do not move with the code.
constexpr ErrorAt kSettingMissing{ERR_CONFIG, kSource, 395};
constexpr ErrorAt kUnknownId{ERR_CONFIG, kSource, 404};
constexpr ErrorAt kNoName{ERR_CONFIG, kSource, 409};
constexpr ErrorAt kNoConstructor{ERR_CONFIG, kSource, 417};

std::array<BadBlockMgr::QueryBBScheme, 256> BBQ_Ptrs{};
int iNumBBQEntries = 0;

Message ListingLine(BadBlockMgr::QueryBBScheme query) {
    SchemeRecord record;
    for (const auto field : {BadBlockMgr::BB_QUERY_NAME, BadBlockMgr::BB_QUERY_UNIQUE_ID,
                             BadBlockMgr::BB_QUERY_FILE_NAME, BadBlockMgr::BB_QUERY_CONSTRUCTOR}) {
        if (!query(field, &record)) return Message("Error querying BadBlocking Scheme\n");
    }
    return Message("    %-30s\tID=0x%2X  FileName=%-20s\n", record.name != nullptr ? record.name : "", record.unique_id,
                   record.file_name != nullptr ? record.file_name : "");
}

}  // namespace

bool SchemeRecord::Answer(BadBlockMgr::BB_SUPPORT_QUERY_E query, SchemeRecord* answer) const {
    switch (query) {
        case BadBlockMgr::BB_QUERY_NAME: answer->name = name; return true;
        case BadBlockMgr::BB_QUERY_UNIQUE_ID: answer->unique_id = unique_id; return true;
        case BadBlockMgr::BB_QUERY_FILE_NAME: answer->file_name = file_name; return true;
        case BadBlockMgr::BB_QUERY_CONSTRUCTOR: answer->constructor = constructor; return true;
    }
    return false;
}

void BadBlockMgr::ClearBBSchemes() {
    iNumBBQEntries = 0;
}

int BadBlockMgr::AddBBScheme(QueryBBScheme query) {
    if (iNumBBQEntries == std::ssize(BBQ_Ptrs)) {
        dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
        return -1;
    }
    BBQ_Ptrs[iNumBBQEntries] = query;
    return ++iNumBBQEntries;
}

std::span<const BadBlockMgr::QueryBBScheme> BadBlockMgr::RegisteredBBSchemes() {
    return std::span(BBQ_Ptrs).first(iNumBBQEntries);
}

int BadBlockMgr::GetAllBBSchemes(FlashProgAPI& host) {
    // The listing goes out in a few large pieces rather than line by line.
    constexpr u32 kPieceLength = 1024;
    HostArray<char> text(host, 2 * kPieceLength);
    u32 length = std::snprintf(text.data(), text.size(), "Registered Bad Blocking schemes are:\n");
    for (const QueryBBScheme query : RegisteredBBSchemes()) {
        if (query == nullptr) nandgang::RaiseError(host, {ERR_INTERNAL, kSource}, "assert failed: fpQuery!=NULL");
        length += std::snprintf(&text[length], text.size() - length, "%s", ListingLine(query).Text());
        if (length >= kPieceLength) {
            dbgprintf("%s", text.data());
            length = 0;
        }
    }
    if (length != 0) dbgprintf("%s", text.data());
    return iNumBBQEntries;
}

bool BadBlockMgr::GetBBSchemeCallBack(u32 id, QueryBBScheme* query) {
    const auto schemes = RegisteredBBSchemes();
    const auto found = std::ranges::find_if(schemes, [id](QueryBBScheme candidate) {
        SchemeRecord record;
        return candidate != nullptr && candidate(BB_QUERY_UNIQUE_ID, &record) && record.unique_id == id;
    });
    *query = found != schemes.end() ? *found : nullptr;
    return *query != nullptr;
}

bool BadBlockMgr::BBSchemeGetName(QueryBBScheme query, const char** name) {
    SchemeRecord record;
    *name = query(BB_QUERY_NAME, &record) ? record.name : nullptr;
    return *name != nullptr;
}

bool BadBlockMgr::BBSchemeContruct(QueryBBScheme query, const BB_SCHEME_PARAMS* params, BadBlockMgr** scheme) {
    SchemeRecord record;
    if (!query(BB_QUERY_CONSTRUCTOR, &record) || record.constructor == nullptr) return false;
    *scheme = record.constructor(params);
    return true;
}

BadBlockMgr* BadBlockMgr::Construct(const BB_SCHEME_PARAMS* params, const char* setting_name) {
    FlashProgAPI& host = *params->api_p;
    if (setting_name == nullptr) setting_name = "Bad block handling type";

    u32 id = 0;
    if (!host.SFValueGet(setting_name, &id)) {
        nandgang::RaiseError(host, kSettingMissing, "Missing parameter: %s", setting_name);
    }
    QueryBBScheme query = nullptr;
    if (!GetBBSchemeCallBack(id, &query)) {
        nandgang::RaiseError(host, kUnknownId, "Unsupported %s ID=0x%2X", setting_name, id);
    }
    const char* name = nullptr;
    if (!BBSchemeGetName(query, &name)) nandgang::RaiseError(host, kNoName, "Error querying BadBlocking Scheme");
    PostEvent(host, "Bad blocking scheme = %s", name);

    BadBlockMgr* scheme = nullptr;
    if (!BBSchemeContruct(query, params, &scheme)) {
        nandgang::RaiseError(host, kNoConstructor, "Error constructing BadBlocking Scheme");
    }
    return scheme;
}

}  // namespace nandgang
