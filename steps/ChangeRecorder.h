#pragma once
#include <string>

namespace tombal {

// Told what a step is about to change, before it changes it, so that a run
// cut short by a crash or a power cut can be undone at the next start. Each
// record returns false when it could not be made durable; the step then
// changes nothing more. The default records nothing and always succeeds.
class ChangeRecorder {
 public:
  virtual ~ChangeRecorder() = default;
  // A folder of the undo store is about to be made.
  virtual bool UndoFolderWillBeMade(const std::wstring& /*folder*/) { return true; }
  // The undo copy is about to be written; it is the attempt's own from now on.
  virtual bool UndoCopyWillBeWritten(const std::wstring& /*undoCopy*/) { return true; }
  // The undo copy just written is durable; the target may change now.
  virtual bool UndoCopyIsDurable(const std::wstring& /*target*/) { return true; }
  // A file that does not exist is about to be written.
  virtual bool FileWillBeAdded(const std::wstring& /*target*/) { return true; }
  virtual bool FolderWillBeMade(const std::wstring& /*folder*/) { return true; }
  virtual bool FolderWillBeRemoved(const std::wstring& /*folder*/) { return true; }
};

}  // namespace tombal
