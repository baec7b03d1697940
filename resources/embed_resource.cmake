# Turns a binary resource file into a C++ source holding its bytes as read-only data.
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<accessor name>
#         [-DEXPECTED_SIZE=<bytes>] [-DDIGEST_FILE=<file.sha256>] -P embed_resource.cmake
#
# With EXPECTED_SIZE or DIGEST_FILE a file that differs from what was recorded stops the build,
# so a damaged or swapped file can never be embedded unnoticed.
cmake_minimum_required(VERSION 3.25)

foreach(required INPUT OUTPUT FUNCTION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_resource.cmake: ${required} is not set")
  endif()
endforeach()

file(SIZE "${INPUT}" size)
if(DEFINED EXPECTED_SIZE AND NOT size EQUAL EXPECTED_SIZE)
  message(FATAL_ERROR "${INPUT} holds ${size} bytes, expected ${EXPECTED_SIZE}")
endif()
if(DEFINED DIGEST_FILE)
  file(READ "${DIGEST_FILE}" recorded)
  string(REGEX MATCH "^[0-9a-f]+" recorded "${recorded}")
  file(SHA256 "${INPUT}" actual)
  if(NOT actual STREQUAL recorded)
    message(FATAL_ERROR "${INPUT} has SHA-256 ${actual}, the recorded digest is '${recorded}'")
  endif()
endif()

file(READ "${INPUT}" hex HEX)
# 32 bytes per line keeps the generated source readable for the compiler's diagnostics.
string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

set(content "// Generated from ${INPUT} by embed_resource.cmake; do not edit.
#include \"resources/resource_data.h\"

namespace {
alignas(4) const std::uint8_t bytes[] = {
${bytes}
};
}  // namespace

ResourceBytes ${FUNCTION}() { return {bytes, static_cast<std::uint32_t>(sizeof bytes)}; }
")
# Only a changed source is rewritten, so an unchanged resource is not recompiled.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${content}" @ONLY)
