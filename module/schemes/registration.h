// Puts every scheme of this build into the registry.
#pragma once

namespace nandgang {

// Empties the registry, then registers the schemes in the order of registration_list.h.
void RegisterAllSchemes();

}  // namespace nandgang
