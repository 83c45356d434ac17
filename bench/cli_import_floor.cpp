// The floor of vendrel-cli import --out: copies the ROM image into a temporary file in the
// destination's folder in 1 MiB blocks, flushes it to the device, renames it into place and
// syncs the folder, as the import does, with nothing read, checked or changed.
//
//   cli_import_floor IMAGE.gba NEW.gba
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cli_import_floor IMAGE.gba NEW.gba\n");
    return 2;
  }
  const std::string out = argv[2];
  const std::size_t slash = out.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : out.substr(0, slash);
  std::string temporary = folder + "/.floor.XXXXXX";
  const int source = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (source < 0 || target < 0)
    return 2;
  std::vector<char> block(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(source, block.data(), block.size(), offset);
    if (count < 0)
      return 2;
    if (count == 0)
      break;
    if (::pwrite(target, block.data(), static_cast<std::size_t>(count), offset) != count)
      return 2;
    offset += count;
  }
  if (::fsync(target) != 0 || ::close(target) != 0 || ::close(source) != 0 ||
      ::rename(temporary.c_str(), out.c_str()) != 0)
    return 2;
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return 0;
}
