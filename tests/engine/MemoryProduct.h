#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/MemoryPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRecorder.h"

namespace tombal::testing {

// A product installed on a MemoryPlatform, with update 11 in its package
// folder.
//   prg/main.bin (0755), prg/tools/setup.exe, data/maps/keep.map (0640),
//   data/maps/old.map (0600), data/olddir/gone.txt, data/Update/Update.ini
//   (version 10, 0600)
class MemoryProduct : public ::testing::Test {
 protected:
  void PublishPackage(const std::string& script, const std::map<std::string, std::string>& files);
  void InstallProduct(MemoryPlatform& platform) const;

  // The stages of a run that touch the disk, in RunUpdate's order; the
  // version list is left out: update 11 is given. Its result, or the run's.
  int Run(MemoryPlatform& platform, WindowRecorder& window) const;
  int Recover(MemoryPlatform& platform, WindowRecorder& window) const;

  // Everything but the logs and the script file, which a later run writes anew.
  MemoryPlatform::Tree State(const MemoryPlatform& platform) const;
  // A state without the undo store: the product's folders and Update.ini.
  MemoryPlatform::Tree Product(MemoryPlatform::Tree state) const;

  TempDir dir;
  std::wstring data;
  std::wstring prg;
  std::string package;
};

}  // namespace tombal::testing
