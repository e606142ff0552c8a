# The page's built files (dist/) become the embedded asset table: a small build tool compresses them with
# Brotli into a generated source. A changed, added or removed file of dist/ packs the table again.
set(PELMORA_PAGE_DIR ${CMAKE_SOURCE_DIR}/dist)
if(NOT EXISTS ${PELMORA_PAGE_DIR}/index.html)
  message(FATAL_ERROR "dist/index.html is missing: build the page first (npm run build)")
endif()

add_executable(pelmora_asset_packer manifest/packer/asset_packer.cpp)
target_link_libraries(pelmora_asset_packer PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

file(GLOB_RECURSE PELMORA_PAGE_FILES CONFIGURE_DEPENDS ${PELMORA_PAGE_DIR}/*)
# The list of files changes (and packs again) when a file is removed, too.
string(REPLACE ";" "\n" _page_file_list "${PELMORA_PAGE_FILES}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/page-files.txt CONTENT "${_page_file_list}\n")
set(PELMORA_ASSET_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${PELMORA_ASSET_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND pelmora_asset_packer ${PELMORA_PAGE_DIR} ${PELMORA_ASSET_SOURCE}
  DEPENDS pelmora_asset_packer ${PELMORA_PAGE_FILES} ${CMAKE_BINARY_DIR}/generated/page-files.txt
  COMMENT "Packing the page's assets"
  VERBATIM)

# One library, linked by the program and the tests alike.
add_library(pelmora_assets STATIC ${PELMORA_ASSET_SOURCE})
target_link_libraries(pelmora_assets PUBLIC pelmora_core)
