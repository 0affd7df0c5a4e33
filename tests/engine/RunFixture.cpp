/*
 * Sets up a sandbox installation for each test and lets a test publish packages and a version list
 * on the loopback server. SetUp creates the program and data folders and points the fake registry
 * at them. It then writes an Update.ini whose proxy and port send every request to the loopback
 * server. PublishEntries records each package's byte size in packageSizes. PublishList uses that
 * recorded size for any entry listed with a negative size, so a package must be published before a
 * list that relies on its size.
 */
#include "tests/engine/RunFixture.h"

#include <filesystem>

#include "platform/TextConversion.h"
#ifndef _WIN32
#include "tests/support/ZipPackage.h"
#endif

namespace tombal::testing {

void RunFixture::SetUp() {
  std::filesystem::create_directories(Prg());
  std::filesystem::create_directories(Data("Update"));
  platform.registry = {{L"InstallPathPrg", FromUtf8(Prg()) }, {L"InstallPathData", DataPrefix()}};
  // Installed version 10 is the baseline that the tests' updates 11 and 12 move forward from.
  WriteUpdateIni(10, "Update 10");
}

std::wstring RunFixture::DataPrefix() const { return FromUtf8(Data()); }

void RunFixture::WriteUpdateIni(int version, const std::string& lastUpdate) {
  WriteFileBytes(Data("Update/Update.ini"), "version=" + std::to_string(version) + "\r\ntextindex=3\r\ntext=" +
                                                lastUpdate + "\r\nserver=updates\r\nproxy=127.0.0.1\r\nport=" +
                                                std::to_string(server.port()) + "\r\n");
}

#ifndef _WIN32
long RunFixture::PublishPackage(const std::string& data, const std::string& script,
                                const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> entries = files;
  entries["update_script.vmq"] = script;
  return PublishEntries(data, entries);
}

long RunFixture::PublishEntries(const std::string& data, const std::map<std::string, std::string>& entries) {
  // Every package is built at this one path, so each call overwrites the file the previous call
  // made. Only the served bytes and the recorded size outlive the call.
  std::string zip = dir.Join("package.zip");
  MakeZipPackage(zip, entries);
  std::string bytes = ReadFileBytes(zip);
  server.Serve("/autoupdate/updates/" + data, bytes);
  packageSizes[data] = static_cast<long>(bytes.size());
  return packageSizes[data];
}
#endif

void RunFixture::PublishList(const std::vector<ListedUpdate>& updates) {
  std::string list = "<versions>\r\n";
  for (const auto& update : updates) {
    // A negative size, the default, takes the recorded size of the published package. A name that
    // was never published is inserted by operator[] and yields 0.
    long size = update.size >= 0 ? update.size : packageSizes[update.data];
    list += "  <update>\r\n    <version>" + std::to_string(update.version) + "\r\n    <name>" + update.name +
            "\r\n    <size>" + std::to_string(size) + "\r\n    <data>" + update.data + "\r\n  </update>\r\n";
  }
  server.Serve("/autoupdate/version_list.vmq", list + "</versions>\r\n");
}

std::string RunFixture::LogBody(int version) const {
  std::string log = ReadFileBytes(Data("Update/Logs/" + std::to_string(version) + ".txt"));
  std::size_t position = 0;
  // Skips nine CRLF-ended header lines. If the log has fewer than nine, find returns npos and the
  // body is empty. If it has exactly nine, position lands at the end and substr also yields an
  // empty body.
  for (int line = 0; line < 9 && position != std::string::npos; ++line) {
    position = log.find("\r\n", position);
    if (position != std::string::npos) position += 2;
  }
  return position == std::string::npos ? std::string() : log.substr(position);
}

std::vector<std::string> RunFixture::RequestedPackages() const {
  std::vector<std::string> packages;
  for (const auto& path : server.RequestedPaths())
    if (path.rfind("/autoupdate/updates/", 0) == 0) packages.push_back(path.substr(20));
  return packages;
}

}  // namespace tombal::testing
