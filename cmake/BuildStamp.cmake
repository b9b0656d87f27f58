# Run with -P: writes the header OUTPUT with what the module's signature record says about this build.
# The digest is the first 44 digits of a SHA-256 over the names and contents of the sources in MODULE_DIR.
file(GLOB_RECURSE sources RELATIVE ${MODULE_DIR} ${MODULE_DIR}/*.cpp ${MODULE_DIR}/*.h)
foreach(source IN LISTS sources)
    file(SHA256 ${MODULE_DIR}/${source} hash)
    string(APPEND manifest "${hash}  ${source}\n")
endforeach()
string(SHA256 digest "${manifest}")
string(SUBSTRING ${digest} 0 44 digest)
string(TOUPPER ${digest} digest)
string(TIMESTAMP date "%b %d %Y %H:%M:%S" UTC)

file(WRITE ${OUTPUT} "#pragma once
#define NANDGANG_COMPILER \"${COMPILER}\"
#define NANDGANG_BUILD_DATE \"${date}\"
#define NANDGANG_DIGEST \"${digest}\"
")
