#pragma once
#include <map>
#include <string>
#include <vector>

#include "steps/InstallPaths.h"
#include "formats/UpdateScript.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRecorder.h"

namespace tombal::testing {

// What a path below the product sandbox must be after a step.
struct Disk {
  enum class Kind { Absent, Folder, File };
  std::string path;  // below the sandbox, with '/'
  Kind kind = Kind::File;
  std::string bytes;
  unsigned mode = 0;  // 0: any
};

inline Disk FileWith(std::string path, std::string bytes, unsigned mode = 0) {
  return {std::move(path), Disk::Kind::File, std::move(bytes), mode};
}
inline Disk FolderAt(std::string path) { return {std::move(path), Disk::Kind::Folder, "", 0}; }
inline Disk Nothing(std::string path) { return {std::move(path), Disk::Kind::Absent, "", 0}; }

// A fault of the platform; succeedFirst > 0 lets that many opens succeed first.
struct Fault {
  FakePlatform::Operation operation;
  std::string path;  // template, see Sandbox::Fill
  int count = -1;
  int succeedFirst = 0;
};

// A product with its data and program folders, an update log and a window,
// laid out in a temporary folder:
//   data/maps/town.dat (0600), data/old.txt (0640), data/emptydir/,
//   prg/data/table.dat, prg/tools/, outside.txt, outsidedir/
class Sandbox {
 public:
  Sandbox();

  std::string Root(const std::string& relative) const { return root.Join(relative); }
  // "{data}", "{prg}" and "{undo}" (this update's undo folder) in engine form.
  std::string Fill(const std::string& text) const;
  std::wstring FillWide(const std::string& text) const;
  void Apply(const std::vector<Fault>& faults);
  void ExpectDisk(const std::vector<Disk>& expected) const;
  std::string LogBody() { return logFile.Body(); }

  TempDir root;
  TempDir logFolder;
  InstallPaths paths;
  StepPlatform platform;
  WindowRecorder window;
  LogFile logFile{logFolder.Join("update.log")};
};

// The "Step data" line every step begins with, as the log holds it (ISO 8859-1).
std::string StepDataLine(const UpdateStep& step);

// "Creating undo dir: " lines for the store's folders down to {undo} + below.
std::string CreatingUndoDirs(const std::string& below);

// English window texts.
inline const std::string kFailed = " failed\r\n";
inline const std::string kConfigDamaged = "Error: Configuration file damaged.\r\n";
inline const std::string kWriteFileError = "Error: Couldn't write file.\r\n";
inline const std::string kOpenPackageError = "Error: Couldn't open update package.\r\n";
inline const std::string kDeleteFileError = "Error: Couldn't delete file.\r\n";
inline const std::string kCreateFolderError = "Error: Couldn't create folder.\r\n";
inline const std::string kExecutionOf = "\r\nExecution of:\r\n";
inline const std::string kStepOk = "Step processing ok\r\n\r\n";

}  // namespace tombal::testing
