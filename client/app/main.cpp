#include <cstdio>

int main() {
  std::puts("velmora: the engine is not built yet.");
  return 0;
}
