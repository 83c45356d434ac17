#include "platform/GuardedWrite.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>

namespace vendrel {

namespace {

using Outcome = GuardedWriteResult::Outcome;

std::string hex(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
  return text;
}

// rereadAdvice is given only where reading again can help: a file that is gone or is no
// longer a regular file cannot be read again at all.
std::string changedOnDisk(const std::string& how, std::string_view rereadAdvice = {}) {
  std::string reason = "the ROM changed on disk since the species was read (" + how + ")";
  if (!rereadAdvice.empty())
    reason += "; " + std::string(rereadAdvice);
  return reason;
}

GuardedWriteResult refused(std::string reason) {
  return {Outcome::Refused, std::move(reason), false, false, ""};
}

std::string offsetList(const std::set<std::int64_t>& offsets) {
  std::string list;
  for (const std::int64_t offset : offsets)
    list += (list.empty() ? "" : ", ") + hex(offset);
  return list;
}

// Puts back the old bytes at the offsets a failed save wrote; returns the offsets that still
// hold new bytes, with the first error met doing so. When the device does not confirm the
// bytes put back, every changed offset is returned and unsure is set.
std::set<std::int64_t> restore(ByteFile& file, const std::vector<std::int64_t>& reached,
                               const std::map<std::int64_t, std::uint8_t>& original,
                               const std::map<std::int64_t, std::uint8_t>& newValue,
                               std::string& error, bool& unsure) {
  std::set<std::int64_t> changed;
  for (const std::int64_t offset : reached) {
    if (newValue.at(offset) != original.at(offset))
      changed.insert(offset);
  }
  std::set<std::int64_t> left;
  for (const std::int64_t offset : changed) {
    try {
      file.writeByte(offset, original.at(offset));
    } catch (const FileError& failure) {
      if (error.empty())
        error = failure.reason();
      left.insert(offset);
    }
  }
  try {
    file.flush();
    file.sync();
  } catch (const FileError& failure) {
    // The bytes put back may not have reached the device either.
    if (error.empty())
      error = failure.reason();
    unsure = true;
    return changed;
  }
  return left;
}

} // namespace

GuardedWriteResult writeGuarded(FileOpener& opener, const std::string& path,
                                const std::vector<GuardedByte>& bytes,
                                std::string_view rereadAdvice) {
  std::unique_ptr<ByteFile> file;
  try {
    file = opener.openForWriting(path);
  } catch (const FileError& failure) {
    if (failure.errorNumber() == ENOENT)
      return refused(changedOnDisk("the file is gone"));
    return refused("the file cannot be opened for writing (" + failure.reason() +
                   "; it may be read-only or locked)");
  }

  std::map<std::int64_t, std::uint8_t> original;
  std::map<std::int64_t, std::uint8_t> newValue;
  std::int64_t sizeBefore = 0;
  try {
    if (!file->isRegularFile())
      return refused(changedOnDisk("it is no longer a regular file"));
    sizeBefore = file->size();
    for (const GuardedByte& byte : bytes) {
      if (byte.offset >= 0 && byte.offset < sizeBefore)
        continue;
      if (byte.expected)
        return refused(changedOnDisk("it is now " + std::to_string(sizeBefore) +
                                         " bytes long, too short for offset " + hex(byte.offset),
                                     rereadAdvice));
      return refused("the offset " + hex(byte.offset) + " lies outside the file (" +
                     std::to_string(sizeBefore) + " bytes)");
    }
    for (const GuardedByte& byte : bytes) {
      if (!byte.expected)
        return refused("the byte at offset " + hex(byte.offset) + " was not read from this ROM");
      if (original.count(byte.offset) == 0) {
        const std::uint8_t now = file->readByte(byte.offset);
        if (now != *byte.expected)
          return refused(changedOnDisk("offset " + hex(byte.offset) + " holds " +
                                           std::to_string(now) + ", " +
                                           std::to_string(*byte.expected) + " was read",
                                       rereadAdvice));
        original[byte.offset] = now;
      }
    }
  } catch (const FileError& failure) {
    return refused("the file cannot be read back before writing (" + failure.reason() + ")");
  }

  std::vector<std::int64_t> reached;
  std::string failedStep;
  try {
    // A one-byte write that fails wrote nothing, so only the writes that succeeded count.
    for (const GuardedByte& byte : bytes) {
      failedStep = "writing offset " + hex(byte.offset);
      file->writeByte(byte.offset, byte.value);
      if (newValue.count(byte.offset) == 0)
        reached.push_back(byte.offset);
      newValue[byte.offset] = byte.value;
    }
    failedStep = "handing the bytes to the system";
    file->flush();
    failedStep = "flushing the bytes to the disk";
    file->sync();
  } catch (const FileError& failure) {
    std::string restoreError;
    bool unsure = false;
    const std::set<std::int64_t> left =
        restore(*file, reached, original, newValue, restoreError, unsure);
    std::string closeFailure;
    try {
      file->close();
    } catch (const FileError& closeError) {
      closeFailure = closeError.reason();
    }
    std::string detail = failedStep + " failed (" + failure.reason() + ")";
    if (left.empty())
      detail += "; the bytes already written were put back, so the file is as it was before "
                "the save";
    else
      detail += "; putting the old bytes back failed too (" + restoreError + "): offset" +
                (left.size() == 1 ? " " : "s ") + offsetList(left) +
                (unsure             ? " may hold"
                 : left.size() == 1 ? " holds"
                                    : " hold") +
                (left.size() == 1 ? " its new byte" : " their new bytes") +
                ", every other byte is as it was before the save";
    return {Outcome::Failed, detail, false, false, closeFailure};
  }

  GuardedWriteResult result{Outcome::Written, "", false, true, ""};
  try {
    const std::int64_t sizeAfter = file->size();
    if (sizeAfter != sizeBefore) {
      result.warned = true;
      result.holdsNewBytes = false;
      result.detail = "the file's size changed during the save from " + std::to_string(sizeBefore) +
                      " to " + std::to_string(sizeAfter) +
                      " bytes, so another program is changing it; check the file";
    }
  } catch (const FileError& failure) {
    result.warned = true;
    result.detail = "its size could not be checked afterwards (" + failure.reason() + ")";
  }
  try {
    file->close();
  } catch (const FileError& failure) {
    result.warned = true;
    result.detail += std::string(result.detail.empty() ? "" : "; ") +
                     "closing the file failed afterwards (" + failure.reason() +
                     "); check the file";
  }
  return result;
}

} // namespace vendrel
