// The schemes that the loaded module has registered.
#pragma once

#include <vector>

#include "bbm/registry.h"

namespace nandgang::sim {

// In the order of registration, with the id, the display name and the file name.
inline std::vector<SchemeRecord> Registrations() {
    std::vector<SchemeRecord> records;
    for (const BadBlockMgr::QueryBBScheme query : BadBlockMgr::RegisteredBBSchemes()) {
        SchemeRecord& record = records.emplace_back();
        query(BadBlockMgr::BB_QUERY_UNIQUE_ID, &record);
        query(BadBlockMgr::BB_QUERY_NAME, &record);
        query(BadBlockMgr::BB_QUERY_FILE_NAME, &record);
    }
    return records;
}

}  // namespace nandgang::sim
