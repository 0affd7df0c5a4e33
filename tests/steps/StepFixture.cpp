/*
 * Builds the product sandbox that the step tests run against. It also provides helpers that turn
 * their templates into the exact log and disk state the engine produces. Sandbox lays out a fixed
 * tree under a temporary root, and Fill expands placeholders in expected texts and fault paths.
 * Apply arms the fake platform's faults before a step runs, and ExpectDisk checks the tree
 * afterwards.
 */
#include "tests/steps/StepFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/TextConversion.h"

namespace tombal::testing {

Sandbox::Sandbox() {
  // The trailing '/' lets a template append a name directly, so "{data}maps\\town.dat" becomes the
  // data folder followed by maps\\town.dat.
  paths.InstallPathData = FromUtf8(root.Join("data")) + L"/";
  paths.InstallPathPrg = FromUtf8(root.Join("prg")) + L"/";
  PutFile(Root("data/maps/town.dat"), "old town\n", 0600);
  PutFile(Root("data/old.txt"), "old text\n", 0640);
  PutFolder(Root("data/emptydir"));
  PutFile(Root("prg/data/table.dat"), "old table\n");
  PutFolder(Root("prg/tools"));
  PutFile(Root("outside.txt"), "outside\n");
  PutFolder(Root("outsidedir"));
}

std::string Sandbox::Fill(const std::string& text) const {
  const std::string data = ToUtf8(paths.InstallPathData);
  // {undo} is fixed to update number 12, so it only matches steps run with that number.
  return testing::Fill(text, {{"data", data}, {"prg", ToUtf8(paths.InstallPathPrg)}, {"undo", data + "Update\\Undo\\12\\"}});
}

std::wstring Sandbox::FillWide(const std::string& text) const { return FromUtf8(Fill(text)); }

void Sandbox::Apply(const std::vector<Fault>& faults) {
  for (const auto& fault : faults) {
    // A positive succeedFirst takes the read-failure path and ignores operation and count.
    if (fault.succeedFirst > 0)
      platform.FailReadingAfter(FillWide(fault.path), fault.succeedFirst);
    else
      platform.FailOn(fault.operation, FillWide(fault.path), fault.count);
  }
}

void Sandbox::ExpectDisk(const std::vector<Disk>& expected) const {
  for (const auto& item : expected) {
    const std::string path = Root(item.path);
    switch (item.kind) {
      case Disk::Kind::Absent: EXPECT_FALSE(std::filesystem::exists(path)) << item.path; break;
      case Disk::Kind::Folder: EXPECT_TRUE(IsFolder(path)) << item.path; break;
      case Disk::Kind::File:
        EXPECT_TRUE(IsRegularFile(path)) << item.path;
        EXPECT_EQ(ReadFileBytes(path), item.bytes) << item.path;
        if (item.mode != 0) {
          EXPECT_EQ(FileMode(path), item.mode) << item.path;
        }
        break;
    }
  }
}

std::string StepDataLine(const UpdateStep& step) {
  return "Step data:\r\n=> " + ToLatin1(step.command) + " -> " + ToLatin1(step.objectType) + " -> " +
         ToLatin1(step.value) + "\r\n";
}

std::string CreatingUndoDirs(const std::string& below) {
  std::string lines = "Creating undo dir: {data}Update\r\nCreating undo dir: {data}Update\\Undo\r\n";
  std::string folder = "{data}Update\\Undo";
  std::size_t start = 0;
  while (start <= below.size()) {
    const std::size_t end = std::min(below.find('\\', start), below.size());
    folder += "\\" + below.substr(start, end - start);
    lines += "Creating undo dir: " + folder + "\r\n";
    start = end + 1;
  }
  return lines;
}

}  // namespace tombal::testing
