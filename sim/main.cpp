// tavix-sim: plays the devices' side of every exchange.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts("usage: tavix-sim [options]\n  simulated cables and LAN adapters (devices follow)");
    return 0;
  }
  std::fputs("tavix-sim: no devices configured\n", stderr);
  return 2;
}
