# The page's built files (dist/) become the embedded asset table; the packer lands with the host window.
set(PELMORA_ASSET_SOURCES "")
