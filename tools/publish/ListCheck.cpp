/*
 * Checks a published version list the way the updater reads it. The list is read, tokenized and
 * parsed into entries, and each entry with a positive version is checked for a repeated version, a
 * missing name, a plain package name, a well-formed SHA-256 and a package file whose size and hash
 * match. Problems are gathered as messages in one vector that every helper appends to, and
 * checking carries on after most of them, so one run reports them all. The minisign signature is
 * checked last, and only when a key path is given.
 */
#include "tools/publish/ListCheck.h"

#include <map>
#include <set>

#include "crypto/MinisignVerifier.h"
#include "crypto/Sha256.h"
#include "engine/PackageName.h"
#include "engine/VersionList.h"
#include "formats/HexDigest.h"
#include "formats/Minisign.h"
#include "formats/TagReader.h"
#include "platform/ReadWholeFile.h"
#include "platform/TextConversion.h"
#include "platform/NativePlatform.h"

namespace tombal::publish {

namespace {

// Files read here are capped at 1 GiB (2^30 bytes).
constexpr std::int64_t kTextLimit = std::int64_t{1} << 30;

std::string Describe(const VersionEntry& entry) {
  return "update " + std::to_string(entry.version) + " (\"" + ToUtf8(entry.name) + "\")";
}

void CheckSignature(Platform& platform, const CheckOptions& options, std::vector<std::string>& problems) {
  const auto keyFile = ReadWholeFile(platform, FromUtf8(options.publicKeyPath), kTextLimit);
  // An unreadable key file and one that does not parse give the same message.
  const auto key = keyFile ? ParseMinisignPublicKeyFile(*keyFile) : std::nullopt;
  if (!key) {
    problems.push_back(options.publicKeyPath + ": not a minisign public key file");
    return;
  }
  const std::string signaturePath = options.listPath + ".minisig";
  const auto list = ReadWholeFile(platform, FromUtf8(options.listPath), kTextLimit);
  const auto signature = ReadWholeFile(platform, FromUtf8(signaturePath), kTextLimit);
  if (!signature) {
    problems.push_back(signaturePath + ": missing; sign the list with minisign -S -m " + options.listPath);
    return;
  }
  // A list file that cannot be read is verified as empty text, so it is reported as a signature
  // that does not match rather than with a message of its own.
  switch (VerifyMinisign(list.value_or(""), *signature, {*key})) {
    case SignatureCheck::Valid: return;
    case SignatureCheck::Malformed: problems.push_back(signaturePath + ": not a minisign signature file"); return;
    case SignatureCheck::UnknownKey:
      problems.push_back(signaturePath + ": made with another key (key id " +
                         KeyIdText(ParseMinisignSignature(*signature)->keyId) + ", expected " +
                         KeyIdText(key->keyId) + ")");
      return;
    case SignatureCheck::BadSignature:
      problems.push_back(signaturePath + ": does not match the list (was the list changed after signing?)");
      return;
    case SignatureCheck::BadTrustedComment:
      problems.push_back(signaturePath + ": the trusted comment was changed after signing");
      return;
  }
}

void CheckPackage(Platform& platform, const CheckOptions& options, const VersionEntry& entry,
                  std::vector<std::string>& problems) {
  const std::string what = Describe(entry);
  // A name that is not plain ends the check here, before it is joined to the packages folder to
  // form a path.
  if (!IsPlainPackageName(entry.data)) {
    problems.push_back(what + ": package name \"" + ToUtf8(entry.data) + "\" is not a plain file name");
    return;
  }
  const auto expected = ParseSha256Hex(entry.sha256);
  // A missing or malformed hash is reported, but the package is still opened so that its size and
  // readability are checked too; only the hash comparison is skipped.
  if (entry.sha256.empty())
    problems.push_back(what + ": no <sha256> field");
  else if (!expected)
    problems.push_back(what + ": <sha256> is not 64 hexadecimal digits: \"" + ToUtf8(entry.sha256) + "\"");
  const std::string path = options.packagesFolder + "/" + ToUtf8(entry.data);
  auto file = platform.OpenForReading(FromUtf8(path));
  if (!file) {
    problems.push_back(what + ": package " + path + " is missing");
    return;
  }
  // A size mismatch does not stop the hash from being computed and compared.
  if (file->Size() != entry.size)
    problems.push_back(what + ": listed size " + std::to_string(entry.size) + " but " + path + " has " +
                       std::to_string(file->Size()) + " bytes");
  const auto actual = Sha256OfFile(*file);
  if (!actual)
    problems.push_back(what + ": cannot read " + path);
  else if (expected && *actual != *expected)
    problems.push_back(what + ": listed SHA-256 " + ToUtf8(entry.sha256) + " but " + path + " has " +
                       ToUtf8(ToHex(*actual)));
}

}  // namespace

std::vector<std::string> CheckPublication(const CheckOptions& options) {
  NativePlatform platform;
  std::vector<std::string> problems;
  TagReader reader(platform);
  if (int code = reader.ReadTagFile(FromUtf8(options.listPath)); code != TagReadOk) {
    problems.push_back(options.listPath + ": cannot be read (code " + std::to_string(code) + ")");
    return problems;
  }
  const VersionListResult list = ParseVersionList(reader.tokens());
  // A nonzero code is reported, but the entries parsed before it are still checked.
  if (list.code != 0)
    problems.push_back(options.listPath + ": a field tag has no value (code " + std::to_string(list.code) +
                       "); the updater stops reading there");
  std::set<std::int32_t> versions;
  for (const auto& entry : list.entries) {
    if (entry.version <= 0) continue;  // stray end tags and empty records are never installed
    // insert fails for a version already seen, so each extra listing after the first is reported.
    if (!versions.insert(entry.version).second)
      problems.push_back(Describe(entry) + ": the version is listed twice");
    if (entry.name.empty()) problems.push_back(Describe(entry) + ": no <name>");
    CheckPackage(platform, options, entry, problems);
  }
  if (!options.publicKeyPath.empty()) CheckSignature(platform, options, problems);
  return problems;
}

}  // namespace tombal::publish
