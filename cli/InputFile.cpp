/*
 * Loads a whole file into one string or throws: its kind and size are checked before its content
 * is read, and the bytes read are checked against that size afterwards.
 */
#include "cli/InputFile.h"

#include "cli/CliError.h"

#include <fstream>
#include <system_error>

namespace vendrel::cli {

std::string readInputFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw CliError(file, std::filesystem::exists(file, error) ? "is not a regular file"
                                                              : "cannot be opened (no such file)");
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    throw CliError(file, "cannot be opened");
  // The size of the open file, not of the name, which may have been replaced meanwhile.
  stream.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which must be caught before the unsigned cast below would make it a
  // huge size.
  const std::streamoff size = stream.tellg();
  if (size < 0)
    throw CliError(file, "cannot be read");
  if (static_cast<std::uintmax_t>(size) > largestInputFile)
    throw CliError(file, "is larger than 64 MiB, far more than an export of every species; "
                         "nothing is read from it");
  stream.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  stream.read(text.data(), size);
  // Fewer bytes than measured: the file shrank or the read failed.
  if (stream.gcount() != size)
    throw CliError(file, "cannot be read");
  if (stream.get() != std::ifstream::traits_type::eof())
    throw CliError(file, "grew while being read; nothing is taken from it");
  return text;
}

} // namespace vendrel::cli
