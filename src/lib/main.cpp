#include <cstdio>

int main() {
  std::fputs("pelmora: the host window is not built yet\n", stderr);
  return 101;
}
