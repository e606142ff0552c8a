/*
 * Creates the shared table on first use and returns it.
 */
#include "plugins/common/resource_table.h"

namespace pelmora::plugins {

ResourceTable& program_resources() {
  static ResourceTable table;
  return table;
}

}  // namespace pelmora::plugins
