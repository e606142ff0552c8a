// Process entry of the desktop host.
#include <malloc.h>

#include <string>
#include <vector>

#include "asset_table.h"
#include "host/start.h"

int main(int argc, char** argv) {
  // Blocks of a quarter MB and more (the bridge's larger requests and answers) go back to the system when
  // freed: a fixed threshold keeps glibc from raising it after the first such block, which left later
  // ones in the heap for good.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  pelmora::host::StartOptions options;
  options.arguments.assign(argv + 1, argv + argc);
  options.assets = &pelmora::manifest::embedded_assets();
  return pelmora::host::run(options);
}
