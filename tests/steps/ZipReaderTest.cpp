// The ZIP reader under packages that are damaged one field at a time, and
// under the ways real tools write packages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/OsPath.h"
#include "platform/TextConversion.h"
#include "steps/PackageExtractor.h"
#include "steps/ZipDirectory.h"
#include "steps/ZipEntryReader.h"
#include "tests/steps/StepTestSupport.h"
#include "tests/steps/ZipImage.h"
#include "tests/support/TempDir.h"

namespace tombal::testing {
namespace {

// One such line is logged for each retry, so the expected body is it repeated once per wait.
const std::string kRetryLine = "Retry extractZippedFile\r\n";
const char* const kNotes = "notes.txt";       // stored, first in the package
const char* const kBig = "maps/big.dat";      // deflated
const char* const kOld = "maps/big.old";      // deflated, last
// notes.txt is stored, so its compressed and uncompressed sizes are both these 3000 bytes.
const std::string kNotesText(3000, 'n');

// The numbers vary from line to line, so the text is not a single repeated row; it grows until it
// holds at least 200000 bytes, and a fresh call gives the same text to compare with.
std::string BigText() {
  std::string text;
  for (int line = 0; text.size() < 200000; ++line) text += "row " + std::to_string(line * 7919 % 100003) + " of the map\n";
  return text;
}

class ZipReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PutFile(dir.Join("staging/notes.txt"), kNotesText);
    PutFile(dir.Join("staging/maps/big.dat"), BigText());
    PutFile(dir.Join("staging/maps/big.old"), "the old map\n");
    PutFolder(dir.Join("target"));
  }

  // Runs a shell command in the staging folder; {pkg} stands for the package.
  void MakePackage(const std::string& command) {
    // {pkg} becomes the quoted package path before the shell sees the command.
    RunCommand("cd " + ShellQuoted(dir.Join("staging")) + " && " + Fill(command, {{"pkg", ShellQuoted(package)}}));
  }

  int Extract(const std::string& entry, const std::string& target) {
    // Extraction goes through the fixture's platform, so its waits are recorded, and writes to the
    // fixture's log.
    return ExtractFromPackage(platform, logFile.log(), FromUtf8(package), FromUtf8(entry), FromUtf8(target));
  }

  TempDir dir;
  std::string package = dir.Join("update.zip");
  StepPlatform platform;
  // logFile is declared after dir because its path lies inside it and members are initialised in
  // order.
  LogFile logFile{dir.Join("update.log")};
};

struct DamageCase {
  const char* name;
  void (*damage)(ZipImage&);
  const char* entry;
  int result;
  // result is the expected return of the extraction; packageRefused says whether a second,
  // undamaged entry fails as well.
  bool packageRefused;  // no other entry can be read either
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedPackage : public ZipReaderTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPackage, IsRefusedWithTheExtractionsResult) {
  const DamageCase& c = GetParam();
  // notes.txt is stored (-0) first, and the two maps are deflated at level 6 after it, so the last
  // entry is followed by the directory.
  MakePackage("zip -q -0 {pkg} notes.txt && zip -q -6 {pkg} maps/big.dat maps/big.old");
  ZipImage image(package);
  c.damage(image);
  WriteFileBytes(package, image.bytes);

  const std::string target = dir.Join("target/out.dat");
  EXPECT_EQ(Extract(c.entry, target), c.result);
  // Only a result equal to ExtractEntryUnreadable is retried: fourteen 125 ms waits, each with a
  // retry line in the log; other results neither wait nor log.
  const int waits = c.result == ExtractEntryUnreadable ? 14 : 0;
  EXPECT_EQ(platform.waits, Waits(waits));
  EXPECT_EQ(logFile.Body(), Repeated(kRetryLine, waits));
  // A refused extraction must not leave a target file behind.
  EXPECT_FALSE(std::filesystem::exists(target));

  // The names are compared as strings, not pointers; the second extraction uses kOld when notes
  // was damaged, else notes.
  const std::string other = c.entry == std::string(kNotes) ? kOld : kNotes;
  EXPECT_EQ(Extract(other, target), c.packageRefused ? ExtractEntryUnreadable : ExtractOk);
}

std::uint32_t Size(const ZipImage& image) { return static_cast<std::uint32_t>(image.bytes.size()); }

// The first ten cases break the directory or the layout, and every entry is refused. The next five
// spoil only the named entry's header or method, and the last five let reading start but give data
// whose length or checksum does not match, which is expected to return 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPackage,
    ::testing::Values(
        DamageCase{"LocalHeaderOutsideTheFile",
                   [](ZipImage& z) { z.Put(z.DirectoryRecord(kBig) + ZipImage::kDirLocalOffset, 4, Size(z) + 1000); },
                   kBig, 1, true},
        DamageCase{"DirectoryOutsideTheFile",
                   [](ZipImage& z) { z.Put(z.EndRecord() + ZipImage::kEndDirectoryOffset, 4, Size(z) + 1000); }, kBig,
                   1, true},
        DamageCase{"DirectoryRunsIntoItsEndRecord",
                   [](ZipImage& z) {
                     // Adding one to the directory size makes the directory claim one byte of the
                     // end record.
                     const std::size_t field = z.EndRecord() + ZipImage::kEndDirectorySize;
                     z.Put(field, 4, z.Get(field, 4) + 1);
                   },
                   kBig, 1, true},
        DamageCase{"DirectoryMissesBytes",
                   [](ZipImage& z) { z.bytes.erase(z.DirectoryRecord(kBig) + 10, 20); }, kBig, 1, true},
        DamageCase{"PackageCutInItsDirectory", [](ZipImage& z) { z.bytes.resize(z.DirectoryRecord(kBig) + 30); },
                   kBig, 1, true},
        DamageCase{"PackageCutInEntryData", [](ZipImage& z) { z.bytes.resize(z.LocalHeader(kBig) + 5000); }, kBig, 1,
                   true},
        DamageCase{"TwoEntriesShareALocalHeader",
                   [](ZipImage& z) { z.Put(z.DirectoryRecord(kOld) + ZipImage::kDirLocalOffset, 4, z.LocalHeader(kBig)); },
                   kBig, 1, true},
        DamageCase{"DataOverlapsTheNextEntry",
                   [](ZipImage& z) {
                     // Notes now claims 3040 bytes of data, 40 more than it has, which reaches
                     // into the next entry's local header.
                     z.PutInBoth(kNotes, ZipImage::kDirCompressed, ZipImage::kLocalCompressed, 4,
                                 static_cast<std::uint32_t>(kNotesText.size() + 40));
                   },
                   kBig, 1, true},
        DamageCase{"DataOverlapsTheDirectory",
                   [](ZipImage& z) {
                     // kOld is last, so 100 extra bytes of data reach into the central directory.
                     const std::size_t field = z.DirectoryRecord(kOld) + ZipImage::kDirCompressed;
                     z.Put(field, 4, z.Get(field, 4) + 100);
                   },
                   kOld, 1, true},
        DamageCase{"NameTwice",
                   [](ZipImage& z) {
                     // Both names are 12 characters long, so the replacement keeps every offset
                     // while leaving two entries named kBig.
                     z.bytes.replace(z.DirectoryRecord(kOld) + ZipImage::kDirName, 12, kBig);
                     z.bytes.replace(z.LocalHeader(kOld) + ZipImage::kLocalName, 12, kBig);
                   },
                   kBig, 1, true},
        DamageCase{"LocalExtraFieldPushesDataIntoTheNextEntry",
                   [](ZipImage& z) { z.Put(z.LocalHeader(kNotes) + ZipImage::kLocalExtraLength, 2, 100); }, kNotes, 1,
                   false},
        DamageCase{"LocalNameDiffers", [](ZipImage& z) { z.bytes[z.LocalHeader(kNotes) + ZipImage::kLocalName] = 'N'; },
                   kNotes, 1, false},
        DamageCase{"Encrypted",
                   [](ZipImage& z) {
                     // Bit 0 of the general purpose flags marks an entry as encrypted in the ZIP
                     // format.
                     z.PutInBoth(kNotes, ZipImage::kDirFlags, ZipImage::kLocalFlags, 2,
                                 z.Get(z.DirectoryRecord(kNotes) + ZipImage::kDirFlags, 2) | 1);
                   },
                   kNotes, 1, false},
        DamageCase{"UnknownMethod",
                   [](ZipImage& z) { z.PutInBoth(kBig, ZipImage::kDirMethod, ZipImage::kLocalMethod, 2, 12); }, kBig, 1,
                   false},
        DamageCase{"StoredSizesDisagree",
                   [](ZipImage& z) {
                     // A stored entry's two sizes must be equal; here they become 3000 and 3001.
                     z.PutInBoth(kNotes, ZipImage::kDirUncompressed, ZipImage::kLocalUncompressed, 4,
                                 static_cast<std::uint32_t>(kNotesText.size() + 1));
                   },
                   kNotes, 1, false},
        DamageCase{"InflatesBeyondItsDeclaredSize",
                   [](ZipImage& z) {
                     // Declared as 1000 bytes, though the data inflates to about 200000.
                     z.PutInBoth(kBig, ZipImage::kDirUncompressed, ZipImage::kLocalUncompressed, 4, 1000);
                   },
                   kBig, 2, false},
        DamageCase{"InflatesShortOfItsDeclaredSize",
                   [](ZipImage& z) {
                     const std::size_t field = z.DirectoryRecord(kBig) + ZipImage::kDirUncompressed;
                     // One byte more than the data inflates to, so the stream ends short of the
                     // declared size.
                     z.PutInBoth(kBig, ZipImage::kDirUncompressed, ZipImage::kLocalUncompressed, 4, z.Get(field, 4) + 1);
                   },
                   kBig, 2, false},
        DamageCase{"DeflatedDataCutShort",
                   [](ZipImage& z) {
                     const std::size_t field = z.DirectoryRecord(kBig) + ZipImage::kDirCompressed;
                     // Halving the compressed size cuts the deflate stream before its end.
                     z.PutInBoth(kBig, ZipImage::kDirCompressed, ZipImage::kLocalCompressed, 4, z.Get(field, 4) / 2);
                   },
                   kBig, 2, false},
        DamageCase{"StoredChecksumWrong",
                   [](ZipImage& z) {
                     const std::size_t field = z.DirectoryRecord(kNotes) + ZipImage::kDirCrc;
                     // XOR 1 flips the lowest bit of the stored CRC, so the data no longer matches
                     // it.
                     z.PutInBoth(kNotes, ZipImage::kDirCrc, ZipImage::kLocalCrc, 4, z.Get(field, 4) ^ 1);
                   },
                   kNotes, 2, false},
        DamageCase{"DeflatedChecksumWrong",
                   [](ZipImage& z) {
                     const std::size_t field = z.DirectoryRecord(kBig) + ZipImage::kDirCrc;
                     // The same flipped CRC bit, for a deflated entry.
                     z.PutInBoth(kBig, ZipImage::kDirCrc, ZipImage::kLocalCrc, 4, z.Get(field, 4) ^ 1);
                   },
                   kBig, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry that inflates beyond its declared length is cut off there: the
// reader never hands out more, however much the data would give.
TEST_F(ZipReaderTest, ReaderStopsAtTheDeclaredLength) {
  // This goes below ExtractFromPackage to the reader itself: find the end record, read the
  // directory, open the entry, then read it.
  MakePackage("zip -q -6 {pkg} maps/big.dat");
  ZipImage image(package);
  // 1000 declared bytes against data that inflates to about 200000.
  image.PutInBoth(kBig, ZipImage::kDirUncompressed, ZipImage::kLocalUncompressed, 4, 1000);
  WriteFileBytes(package, image.bytes);

  auto file = InputFile::Open(ToOsPath(FromUtf8(package)));
  ASSERT_TRUE(file);
  auto end = FindZipEndRecord(*file);
  ASSERT_TRUE(end);
  auto directory = ZipDirectory::Read(*file, *end);
  ASSERT_TRUE(directory && directory->Find(kBig));
  auto reader = ZipEntryReader::Open(*file, *directory->Find(kBig));
  ASSERT_TRUE(reader);
  // The small buffer forces many Read calls; the loop ends when Read returns 0, and every byte
  // handed out is counted.
  std::size_t delivered = 0;
  char buffer[300];
  while (const std::size_t got = reader->Read(buffer, sizeof buffer)) delivered += got;
  EXPECT_LE(delivered, 1000u);
  // The reader marks the entry as not intact even though it stopped quietly at the declared
  // length.
  EXPECT_FALSE(reader->Intact());
}

struct MakerCase {
  const char* name;
  // An entry named "-" is what zip gives data read from standard input.
  const char* command;  // in the staging folder; {pkg} is the package
  const char* entry;
};

void PrintTo(const MakerCase& c, std::ostream* out) { *out << c.name; }

class PackageMaker : public ZipReaderTest, public ::testing::WithParamInterface<MakerCase> {};

// The big entry is taken out whole, however the package was written.
TEST_P(PackageMaker, EntryIsReadWhole) {
  // No entry may need a retry, and the extracted bytes must equal a freshly built BigText.
  MakePackage(GetParam().command);
  const std::string target = dir.Join("target/big.dat");
  EXPECT_EQ(Extract(GetParam().entry, target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), BigText());
  EXPECT_TRUE(platform.waits.empty());
}

// Python writes to standard output, which a pipe makes unseekable, so its sizes cannot be filled
// in beforehand; cat then stores the stream as the package.
constexpr const char* kPythonStreaming =
    "python3 -c \"import sys, zipfile\n"
    "with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z, z.open('maps/big.dat', 'w') as e:\n"
    "    e.write(open('maps/big.dat', 'rb').read())\" | cat > {pkg}";

// Each case writes the package with another tool or option, so the extractor meets stored data,
// deflated data, data descriptors, ZIP64 fields and a comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageMaker,
    ::testing::Values(
        MakerCase{"InfoZipStored", "zip -q -0 {pkg} notes.txt maps/big.dat", kBig},
        MakerCase{"InfoZipDeflated", "zip -q -9 {pkg} notes.txt maps/big.dat maps/big.old", kBig},
        MakerCase{"InfoZipDataDescriptors", "zip -q -fd {pkg} notes.txt maps/big.dat", kBig},
        // A local ZIP64 field and ZIP64 end records beside the ordinary ones.
        MakerCase{"InfoZipFromStandardInput", "zip -q {pkg} - < maps/big.dat", "-"},
        // Data descriptors with 64-bit sizes.
        MakerCase{"InfoZipStreamedIntoAPipe", "zip -q - - < maps/big.dat | cat > {pkg}", "-"},
        // The comment holds an end record's signature that must not be taken for the real one.
        MakerCase{"InfoZipWithComment", "printf 'PK\\005\\006 and a comment long enough to be searched\\n' | zip -q -z {pkg} maps/big.dat", kBig},
        MakerCase{"PythonStreaming", kPythonStreaming, kBig}),
    [](const auto& info) { return std::string(info.param.name); });

// The directory kept from the last extraction must not outlive the package it came from.
TEST_F(ZipReaderTest, ReplacedPackageIsReadAgain) {
  const std::string target = dir.Join("target/notes.txt");
  // The old package is removed first, so zip builds a new one instead of updating it.
  auto writeNotes = [&](const std::string& text) {
    std::filesystem::remove(package);
    PutFile(dir.Join("staging/notes.txt"), text);
    // The fixed file time and -X (no extra attributes) make packages with equally long texts match
    // everywhere except the data.
    MakePackage("touch -d @1700000000 notes.txt && zip -q -0 -X {pkg} notes.txt");
  };
  writeNotes("version one\n");
  ASSERT_EQ(Extract(kNotes, target), ExtractOk);
  ASSERT_EQ(ReadFileBytes(target), "version one\n");

  // Same size and layout, other data: only the modification time tells them apart.
  const auto firstTime = std::filesystem::last_write_time(package);
  writeNotes("version two\n");
  // Setting the time explicitly ensures it differs even if both packages were written within the
  // same second.
  std::filesystem::last_write_time(package, firstTime + std::chrono::seconds(1));
  EXPECT_EQ(Extract(kNotes, target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), "version two\n");

  // A longer text changes the package's size as well.
  writeNotes("version three, longer\n");
  EXPECT_EQ(Extract(kNotes, target), ExtractOk);
  EXPECT_EQ(ReadFileBytes(target), "version three, longer\n");
  // Reading a replaced package must succeed at once, without retries.
  EXPECT_TRUE(platform.waits.empty());
}

}  // namespace
}  // namespace tombal::testing
