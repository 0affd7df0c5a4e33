// update-publish: the vendor's command for publishing updates.
//   update-publish pack --from FOLDER -o PACKAGE.zip
//   update-publish add --list version_list.vmq --version N --name NAME --package PACKAGE.zip
//   update-publish check --list version_list.vmq --packages FOLDER [--key minisign.pub]
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "crypto/Sha256.h"
#include "platform/TextConversion.h"
#include "tools/publish/ListCheck.h"
#include "tools/publish/ListEditor.h"
#include "tools/publish/PackageWriter.h"
#include "tools/publish/Utf8Path.h"

namespace tombal::publish {
namespace {

// Printed after any command-line error; each line already ends in a line feed.
constexpr const char* kUsage =
    "usage: update-publish pack --from FOLDER -o PACKAGE.zip\n"
    "       update-publish add --list version_list.vmq --version N --name NAME --package PACKAGE.zip\n"
    "       update-publish check --list version_list.vmq --packages FOLDER [--key minisign.pub]\n";

using Options = std::map<std::string, std::string>;

// "--name value" pairs; nullopt for anything else.
std::optional<Options> ReadOptions(const std::vector<std::string>& arguments) {
  Options options;
  // Options start at index 2, after the program name and the command, and come as name and value
  // pairs: "--from a -o b.zip" maps --from to a and -o to b.zip. A repeated name keeps its last
  // value, and a value is taken as it stands even when it starts with a dash.
  for (std::size_t index = 2; index < arguments.size(); index += 2) {
    const std::string& name = arguments[index];
    // A name without a leading dash, or a name with no value after it, rejects the whole command
    // line.
    if (!name.starts_with("-") || index + 1 >= arguments.size()) return std::nullopt;
    options[name] = arguments[index + 1];
  }
  return options;
}

// True only when every listed name is present; an empty value still counts.
bool Has(const Options& options, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!options.count(name)) return false;
  return true;
}

// Gives 1, so each command can return Fail(...) as its exit code.
int Fail(const std::string& message) {
  std::cerr << "update-publish: " << message << "\n";
  return 1;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes go to path plus ".part" first and replace path only once all of them were written and
// flushed, so a failed write leaves the existing list as it was.
bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".part";
  {
    // The inner scope closes the stream before the rename, so the file moved into place is
    // complete.
    std::ofstream out(PathFromUtf8(temporary), std::ios::binary | std::ios::trunc);
    if (!(out << bytes) || !out.flush()) return false;
  }
  // Unlike std::rename on Windows, this replaces an existing list there too.
  std::error_code error;
  std::filesystem::rename(PathFromUtf8(temporary), PathFromUtf8(path), error);
  return !error;
}

int Pack(const Options& options) {
  if (!Has(options, {"--from", "-o"})) return Fail(std::string("pack needs --from and -o\n") + kUsage);
  // An empty message from WritePackage means success; any text is the failure to report.
  if (auto problem = WritePackage(options.at("--from"), options.at("-o")); !problem.empty()) return Fail(problem);
  std::cout << "packed " << options.at("--from") << " into " << options.at("-o") << "\n";
  return 0;
}

int Add(const Options& options) {
  if (!Has(options, {"--list", "--version", "--name", "--package"}))
    return Fail(std::string("add needs --list, --version, --name and --package\n") + kUsage);
  NewEntry entry;
  const std::string& versionText = options.at("--version");
  // The version must parse in full and be positive: "12" passes, "12a" stops before the end, "0"
  // and "-3" are rejected, and a value too large for the field sets an error.
  const auto parsed = std::from_chars(versionText.data(), versionText.data() + versionText.size(), entry.version);
  if (parsed.ec != std::errc() || parsed.ptr != versionText.data() + versionText.size() || entry.version <= 0)
    return Fail("--version must be a positive number: " + versionText);
  entry.name = FromUtf8(options.at("--name"));
  const std::string& packagePath = options.at("--package");
  const auto package = ReadFile(packagePath);
  if (!package) return Fail("cannot read " + packagePath);
  entry.size = static_cast<std::int64_t>(package->size());
  // Only the file name is listed, without its folder: --package out/u12.zip lists u12.zip.
  entry.data = FromUtf8(Utf8Of(PathFromUtf8(packagePath).filename()));
  Sha256 hash;
  hash.Update(package->data(), package->size());
  entry.sha256 = ToHex(hash.Digest());

  const std::string& listPath = options.at("--list");
  // A list that cannot be read starts out empty, so the first add creates the file.
  const std::string list = ReadFile(listPath).value_or("");  // a new list starts empty
  const EditResult edited = AddListEntry(list, entry);
  if (!edited.problem.empty()) return Fail(listPath + ": " + edited.problem);
  // The file is written only after AddListEntry accepted the entry, so a refused entry leaves it
  // untouched.
  if (!WriteFileReplacing(listPath, edited.bytes)) return Fail("cannot write " + listPath);
  std::cout << "listed update " << entry.version << " (" << ToUtf8(entry.data) << ", " << entry.size
            << " bytes, SHA-256 " << ToUtf8(entry.sha256) << ") in " << listPath
            << "\nsign it now: minisign -S -m " << listPath << "\n";
  return 0;
}

int Check(const Options& options) {
  if (!Has(options, {"--list", "--packages"})) return Fail(std::string("check needs --list and --packages\n") + kUsage);
  // Without --key the key path is empty, which the closing message reports as an unchecked
  // signature.
  CheckOptions check{options.at("--list"), options.at("--packages"), options.count("--key") ? options.at("--key") : ""};
  const auto problems = CheckPublication(check);
  for (const auto& problem : problems) std::cerr << "problem: " << problem << "\n";
  if (!problems.empty()) return Fail(std::to_string(problems.size()) + " problem(s); do not upload");
  std::cout << check.listPath << ": ok" << (check.publicKeyPath.empty() ? " (signature not checked)" : "") << "\n";
  return 0;
}

// arguments: the command line in UTF-8, the program's name first.
int Run(const std::vector<std::string>& arguments) {
  // Options are parsed before the command is looked at, so a malformed option list gives the usage
  // for every command; fewer than two arguments give it too.
  const auto options = arguments.size() >= 2 ? ReadOptions(arguments) : std::nullopt;
  if (!options) return Fail(kUsage);
  const std::string& command = arguments[1];
  if (command == "pack") return Pack(*options);
  if (command == "add") return Add(*options);
  if (command == "check") return Check(*options);
  return Fail(kUsage);
}

}  // namespace
}  // namespace tombal::publish

#ifdef _WIN32
// The wide command line, so that names beyond the ANSI code page arrive whole.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  // Each wide argument becomes UTF-8, so Run sees one encoding on every platform.
  for (int index = 0; index < argc; ++index) arguments.push_back(tombal::ToUtf8(argv[index]));
  return tombal::publish::Run(arguments);
}
#else
int main(int argc, char** argv) { return tombal::publish::Run(std::vector<std::string>(argv, argv + argc)); }
#endif
