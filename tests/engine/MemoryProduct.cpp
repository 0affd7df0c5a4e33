/*
 * Builds and drives a product installed on an in-memory platform for update tests. PublishPackage
 * must come first: it fixes the data and program folders under the temp dir and stores the zipped
 * update. InstallProduct places that package in the package folder, together with version-10
 * settings and the product files. Run and Recover drive the disk stages of an update run, and
 * State and Product filter platform snapshots so runs can be compared.
 */
#include "tests/engine/MemoryProduct.h"

#include "engine/RunUpdate.h"
#include "engine/UpdateRun.h"
#include "platform/TextConversion.h"
#include "tests/support/ZipPackage.h"

namespace tombal::testing {

void MemoryProduct::PublishPackage(const std::string& script, const std::map<std::string, std::string>& files) {
  data = FromUtf8(dir.Join("data/"));
  prg = FromUtf8(dir.Join("prg/"));
  // Copied so the caller's map stays as given; the script goes in under the name
  // update_script.vmq.
  auto entries = files;
  entries["update_script.vmq"] = script;
  MakeZipPackage(dir.Join("u11.zip"), entries);
  package = ReadFileBytes(dir.Join("u11.zip"));
}

void MemoryProduct::InstallProduct(MemoryPlatform& platform) const {
  platform.registry = {{L"InstallPathPrg", prg}, {L"InstallPathData", data}};
  platform.AddFile(data + L"Update\\Update.ini",
                   "version=10\r\ntextindex=3\r\ntext=Update 10\r\nserver=updates\r\nproxy=\r\nport=80\r\n", 0600);
  platform.AddFile(data + L"Update\\Packages\\u11.zip", package);
  platform.AddFolder(data + L"Update\\Logs");
  platform.AddFile(prg + L"main.bin", "old main program", 0755);
  platform.AddFile(prg + L"tools\\setup.exe", "setup", 0755);
  platform.AddFile(data + L"maps\\keep.map", "old keep map", 0640);
  platform.AddFile(data + L"maps\\old.map", "old map", 0600);
  platform.AddFile(data + L"olddir\\gone.txt", "gone", 0644);
}

int MemoryProduct::Run(MemoryPlatform& platform, WindowRecorder& window) const {
  UpdateRun run(platform);
  run.AttachWindow(&window);
  run.ReadInstallPaths();
  run.QuerySystemVersion();
  // A recovery that fails stops the run before the settings are read.
  if (run.RecoverInterruptedUpdate() != 0) return RunAborted;
  run.ReadLocalConfig();
  // A product already at 11, as after a finished earlier run, ends here with RunDone without
  // installing again.
  if (run.GetLocalConfig().version >= 11) return RunDone;
  // The size is taken from the built package, so the entry matches the bytes InstallProduct put in
  // the package folder.
  const VersionEntry entry{11, static_cast<std::int32_t>(package.size()), L"Update 11", L"u11.zip"};
  const int result = run.InstallUpdate(entry);
  run.log().CloseLog();
  return result;
}

int MemoryProduct::Recover(MemoryPlatform& platform, WindowRecorder& window) const {
  UpdateRun run(platform);
  run.AttachWindow(&window);
  run.ReadInstallPaths();
  run.QuerySystemVersion();
  return run.RecoverInterruptedUpdate();
}

MemoryPlatform::Tree MemoryProduct::State(const MemoryPlatform& platform) const {
  MemoryPlatform::Tree tree = platform.Snapshot();
  const std::wstring update = FromUtf8(dir.Join("data/Update/"));
  std::erase_if(tree, [&](const auto& node) {
    // rfind with position 0 is a prefix test: every node under Update/Logs/ and the script file
    // itself are dropped.
    return node.first.rfind(update + L"Logs/", 0) == 0 || node.first == update + L"update_script.vmq";
  });
  return tree;
}

MemoryPlatform::Tree MemoryProduct::Product(MemoryPlatform::Tree state) const {
  const std::wstring undo = FromUtf8(dir.Join("data/Update/Undo"));
  // Drops every node whose key starts with the undo store's path.
  std::erase_if(state, [&](const auto& node) { return node.first.rfind(undo, 0) == 0; });
  return state;
}

}  // namespace tombal::testing
