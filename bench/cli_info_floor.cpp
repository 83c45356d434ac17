// The floor of vendrel-cli info on a moved image: one read of the whole file in 1 MiB blocks,
// touching each block, and nothing else.
//
//   cli_info_floor IMAGE.gba
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 2)
    return 2;
  std::FILE* const file = std::fopen(argv[1], "rb");
  if (file == nullptr)
    return 2;
  std::vector<std::uint8_t> block(1 << 20);
  unsigned sink = 0;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), file)) > 0;)
    sink += block[count - 1];
  std::fclose(file);
  std::printf("%u\n", sink);
  return 0;
}
