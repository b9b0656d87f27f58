#include "schemes/registration.h"

#include "bbm/registry.h"

namespace nandgang {

#define SCHEME(file, id) NANDGANG_QUERY_FUNCTION(file);
#include "schemes/registration_list.h"
#undef SCHEME

void RegisterAllSchemes() {
    BadBlockMgr::ClearBBSchemes();
#define SCHEME(file, id) BadBlockMgr::AddBBScheme(QueryBBScheme_##file);
#include "schemes/registration_list.h"
#undef SCHEME
}

}  // namespace nandgang
