// The schemes by the names of their files, for tests that pick one: `scheme::BBMgr_Skip` is 1.
#pragma once

#include "platform/types.h"

namespace nandgang::test::scheme {

#define SCHEME(file, id) inline constexpr u32 file = id;
#include "schemes/registration_list.h"
#undef SCHEME

// Every listed id, in the order of registration.
inline constexpr u32 kListed[] = {
#define SCHEME(file, id) id,
#include "schemes/registration_list.h"
#undef SCHEME
};

}  // namespace nandgang::test::scheme
