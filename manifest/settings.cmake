# Settings of the build. Packagers override them with -D; the defaults are for local builds.
set(PELMORA_UPDATE_ENDPOINTS "https://download.pelmora.app/latest.json;https://download.pelmora.app/desktop/latest.json;https://github.com/pelmora/pelmora/releases/latest/download/latest.json"
    CACHE STRING "The three update manifest addresses, in the order they are asked")
set(PELMORA_UPDATE_PUBKEY "" CACHE STRING "Minisign public key (base64 of its two-line text form) that signs updates")
set(PELMORA_AUTHORS "Pelmora" CACHE STRING "Author line of the package information")
set(PELMORA_DEV_URL "http://127.0.0.1:5173" CACHE STRING "Address of the page's development server")

# Test builds only: a driven window (--automation) may take a local update server, its certificate authority
# and signing key from the environment (PELMORA_TEST_UPDATE_URL, _PUBKEY, _CA). Never in a release build.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(_test_update_default OFF)
else()
  set(_test_update_default ON)
endif()
option(PELMORA_TEST_UPDATE_SERVER "Let tests point the updater at a local HTTPS server" ${_test_update_default})
if(PELMORA_TEST_UPDATE_SERVER AND CMAKE_BUILD_TYPE STREQUAL "Release")
  message(FATAL_ERROR "PELMORA_TEST_UPDATE_SERVER is for test builds; a Release build cannot have it")
endif()
if(PELMORA_TEST_UPDATE_SERVER)
  set(_test_update 1)
else()
  set(_test_update 0)
endif()

# The addresses the page is built to reach (the same VITE_PELMORA_* values `npm run build` reads); the page's
# content security policy allows connections to them. Read at every configure, as the page build reads them.
set(PELMORA_CONNECT_ADDRESSES "")
foreach(_name CLOUD_URL GATEWAY_URL BUILTIN_GATEWAY_URL FEEDBACK_URL)
  if(NOT "$ENV{VITE_PELMORA_${_name}}" STREQUAL "")
    list(APPEND PELMORA_CONNECT_ADDRESSES "$ENV{VITE_PELMORA_${_name}}")
  endif()
endforeach()

string(REPLACE ";" "|" _endpoints "${PELMORA_UPDATE_ENDPOINTS}")
string(REPLACE ";" "|" _connect "${PELMORA_CONNECT_ADDRESSES}")
set(PELMORA_SETTING_DEFINITIONS
  PELMORA_UPDATE_ENDPOINTS="${_endpoints}"
  PELMORA_UPDATE_PUBKEY="${PELMORA_UPDATE_PUBKEY}"
  PELMORA_AUTHORS="${PELMORA_AUTHORS}"
  PELMORA_DEV_URL="${PELMORA_DEV_URL}"
  PELMORA_CONNECT_ADDRESSES="${_connect}"
  PELMORA_TEST_UPDATE_SERVER=${_test_update})
