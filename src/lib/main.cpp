// Process entry of the desktop host.
#include <string>
#include <vector>

#include "asset_table.h"
#include "host/start.h"

int main(int argc, char** argv) {
  pelmora::host::StartOptions options;
  options.arguments.assign(argv + 1, argv + argc);
  options.assets = &pelmora::manifest::embedded_assets();
  return pelmora::host::run(options);
}
