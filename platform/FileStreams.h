#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/OsPath.h"

namespace tombal {

// A file opened for reading, byte for byte. Folders cannot be opened.
// The operations are virtual so that a test platform can serve files from
// memory; the system's files are this class itself.
class InputFile {
 public:
  static std::unique_ptr<InputFile> Open(const OsPath& osPath);
  virtual ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to size bytes; 0 at the end of the file or after an error.
  virtual std::size_t Read(char* buffer, std::size_t size);
  // Moves to a byte offset from the start; false (and Failed) when it cannot.
  virtual bool Seek(std::int64_t offset);
  virtual bool Failed() const { return failed_; }
  virtual std::int64_t Size() const { return size_; }
  virtual unsigned Mode() const { return mode_; }
  // Last modification, in nanoseconds since the epoch, as precise as the file system keeps it.
  virtual std::int64_t ModificationTime() const { return modificationTime_; }

 protected:
  InputFile() : InputFile(nullptr, 0, 0, 0) {}

 private:
  InputFile(std::FILE* file, std::int64_t size, unsigned mode, std::int64_t modificationTime)
      : file_(file), size_(size), mode_(mode), modificationTime_(modificationTime) {}
  std::FILE* file_;
  std::int64_t size_;
  unsigned mode_;
  std::int64_t modificationTime_;
  bool failed_ = false;
};

// A file being written. Direct writes into the named file at once (logs,
// downloads in progress). ReplaceWhenComplete writes a temporary file in the
// same folder and renames it over the target in Commit, so a half-written file
// never replaces a good one and a running program's file can be replaced.
// Append adds to the end of the file (creating it), and Commit makes the
// added bytes and the file's name durable (a journal's records).
// A replacement is durable once Commit returns: the temporary file is synced
// before the rename and its folder after it. Temporary files are named
// TemporaryFileName.h's way, so a later run can find what a crash left.
class OutputFile {
 public:
  enum class Kind { Direct, ReplaceWhenComplete, Append };

  static std::unique_ptr<OutputFile> Create(const OsPath& osPath, Kind kind);
  virtual ~OutputFile();  // an uncommitted replacement is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  virtual bool Write(const char* data, std::size_t size);  // false once any write failed
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  virtual bool Flush();
  // Permission bits of the finished file; a replacement otherwise keeps the
  // mode of the file it replaces, or gets 0644.
  virtual void SetMode(unsigned mode) { mode_ = mode; }
  // Writes out everything and, for a replacement, renames it into place.
  // False when anything failed; the target is then unchanged (replacement).
  virtual bool Commit();

 protected:
  OutputFile() : OutputFile(nullptr, Kind::Direct, OsPath(), OsPath(), 0) {}

 private:
  OutputFile(std::FILE* file, Kind kind, OsPath target, OsPath temporary, unsigned mode);
  bool Close();
  std::FILE* file_;
  Kind kind_;
  OsPath target_;
  OsPath temporary_;
  unsigned mode_;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace tombal
