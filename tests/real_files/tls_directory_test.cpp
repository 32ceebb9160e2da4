// TLS directories of real files against llvm-readobj's --coff-tls-directory, and their callbacks
// against the array's bytes and the section table as MinGW's objdump (GNU binutils) shows them.
#include "directories/tls_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "image/little_endian.h"
#include "image/reader.h"
#include "real_files/llvm_readobj.h"
#include "real_files/real_images.h"

namespace zentara {
namespace {

// Position of the TLS entry in the data-directory array, as passed to HasDirectoryEntry.
constexpr std::size_t kTlsDirectoryIndex = 9;

std::vector<std::string> Expected(const std::optional<std::uint64_t>& value) {
  // An absent field means readobj must print no line for that key.
  return value ? std::vector{testing::ReadobjHex(*value)} : std::vector<std::string>{};
}

const char* ObjdumpFor(const LoadedImage& image) {
  // The 64-bit objdump is used for PE32+ images and the 32-bit one otherwise.
  return image.IsPe32Plus ? "x86_64-w64-mingw32-objdump" : "i686-w64-mingw32-objdump";
}

std::optional<std::string> Objdump(const LoadedImage& image, const std::filesystem::path& path,
                                   const std::string& options) {
  return testing::ToolOutput(ObjdumpFor(image), options, path);
}

// The bytes of the lines of "objdump -s": " 241bb6030 702eba41 02000000 ...  p..A....".
std::vector<std::uint8_t> DumpedBytes(const std::string& output) {
  std::vector<std::uint8_t> bytes;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Only lines starting with a space carry bytes; all other lines are skipped.
    if (line.size() < 2 || line[0] != ' ') continue;
    const std::size_t words = line.find(' ', 1);
    if (words == std::string::npos) continue;
    // For the example above, the address ends at the second space, and the 35 characters after it
    // hold the hex words, whose digits are taken in pairs in dump order: 70 2e ba 41 02 00 00 00.
    const std::string hex = line.substr(words + 1, 35);  // four words of eight digits
    std::string digits;
    for (const char c : hex) {
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

struct ObjdumpSection {
  std::string Name;
  std::uint64_t Size = 0;
  std::uint64_t Vma = 0;
  std::uint64_t FileOffset = 0;
};

// "  0 .text  00018258  0000000241b91000  0000000241b91000  00000400  2**4" of "objdump -h".
std::vector<ObjdumpSection> DumpedSections(const std::string& output) {
  std::vector<ObjdumpSection> sections;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, name, size, vma, lma, offset;
    if (!(fields >> index >> name >> size >> vma >> lma >> offset)) continue;
    // The column-title line fails the all-digits test on its first field and is skipped.
    if (index.find_first_not_of("0123456789") != std::string::npos) continue;
    // For the example above this gives size 0x18258, address 0x241b91000 and file offset 0x400;
    // the LMA column is read and dropped.
    sections.push_back({name, std::stoull(size, nullptr, 16), std::stoull(vma, nullptr, 16),
                        std::stoull(offset, nullptr, 16)});
  }
  return sections;
}

void ExpectCallbacksAsObjdumpShowsThem(const std::filesystem::path& path, const LoadedImage& image,
                                       const TlsDirectory& tls) {
  // Entries of the callback array are pointer-sized: 8 bytes in PE32+, 4 otherwise.
  const std::uint64_t width = image.IsPe32Plus ? 8 : 4;
  const std::uint64_t start = *tls.AddressOfCallBacks;
  const auto dump = Objdump(
      image, path,
      "-s --start-address=" + testing::ReadobjHex(start) +
          " --stop-address=" + testing::ReadobjHex(start + width * (tls.Callbacks.size() + 1)));
  const auto headers = Objdump(image, path, "-h");
  // Without the tool the callbacks stay unchecked and the test does not fail.
  if (!dump || !headers) {
    std::printf("MinGW's objdump is not installed; callbacks of %s not checked\n",
                path.string().c_str());
    return;
  }
  const std::vector<std::uint8_t> bytes = DumpedBytes(*dump);
  std::vector<std::uint64_t> vas;
  // Entries are read until the first zero, which ends the array, or until the dumped bytes run
  // out.
  for (std::uint64_t at = 0; at + width <= bytes.size(); at += width) {
    const std::uint64_t va = LoadLittleEndian(bytes, at, static_cast<std::size_t>(width));
    if (va == 0) break;
    vas.push_back(va);
  }
  ASSERT_EQ(tls.Callbacks.size(), vas.size());
  const std::vector<ObjdumpSection> sections = DumpedSections(*headers);
  for (std::size_t i = 0; i < vas.size(); ++i) {
    SCOPED_TRACE(i);
    const TlsCallback& callback = tls.Callbacks[i];
    EXPECT_EQ(callback.Va, vas[i]);
    for (const ObjdumpSection& section : sections) {
      // A va lies inside a section when it is in [Vma, Vma + Size); the lower bound is tested
      // first so the subtraction cannot wrap.
      if (vas[i] < section.Vma || vas[i] - section.Vma >= section.Size) continue;
      ASSERT_TRUE(callback.Section);
      EXPECT_EQ(image.Sections[*callback.Section].Name(), section.Name);
      // The expected file offset is the va's distance into the section plus the section's file
      // offset; 0x241b91010 in the section above gives 0x410.
      EXPECT_EQ(callback.FileOffset, vas[i] - section.Vma + section.FileOffset);
    }
  }
}

TEST(RealFiles, TlsDirectoriesAgreeWithLlvmReadobjAndObjdump) {
  // Checked up front because the visit below asserts the tool's output for each file with a TLS
  // entry, which would fail rather than skip.
  if (!testing::LlvmReadobjInstalled()) GTEST_SKIP() << testing::kLlvmReadobjMissing;
  std::size_t directories = 0;
  std::size_t callbacks = 0;
  const auto missing = testing::VisitRealImages([&](const testing::RealImage& real) {
    const std::optional<TlsDirectory> tls = ReadTlsDirectory(real.Image, real.File);
    // Only files with a TLS entry are asked, which spares a thousand runs of the tool.
    if (!testing::HasDirectoryEntry(real.Image, kTlsDirectoryIndex)) {
      EXPECT_FALSE(tls) << real.Path;
      return;
    }
    SCOPED_TRACE(real.Path.string());
    const auto output = testing::LlvmReadobj(real.Path, "--coff-tls-directory");
    // An ASSERT inside the lambda returns from this visit only; the walk goes on with the next
    // file.
    ASSERT_TRUE(output) << testing::kLlvmReadobjMissing;
    ASSERT_TRUE(tls);
    EXPECT_FALSE(tls->Stopped) << tls->Stopped->Reason;
    ++directories;
    // Each pair refers to the optional field itself, so an absent value is compared as having no
    // readobj line.
    const std::pair<const char*, const std::optional<std::uint64_t>&> fields[] = {
        {"StartAddressOfRawData", tls->StartAddressOfRawData},
        {"EndAddressOfRawData", tls->EndAddressOfRawData},
        {"AddressOfIndex", tls->AddressOfIndex},
        {"AddressOfCallBacks", tls->AddressOfCallBacks},
        {"SizeOfZeroFill", tls->SizeOfZeroFill},
    };
    for (const auto& [key, value] : fields) {
      EXPECT_EQ(testing::ReadobjValues(*output, key), Expected(value)) << key;
    }
    EXPECT_EQ(testing::ReadobjFlags(*output, "Characteristics"),
              testing::ReadobjHex(*tls->Characteristics));
    // A zero callback address means there is no array to dump, so objdump is not run.
    if (*tls->AddressOfCallBacks == 0) return;
    callbacks += tls->Callbacks.size();
    ExpectCallbacksAsObjdumpShowsThem(real.Path, real.Image, *tls);
  });
  // A missing group makes the walk visit nothing, so the counts are checked only when every group
  // was present.
  if (missing) GTEST_SKIP() << *missing;
  // The snoretoast programs (arrays without callbacks) and Wine's MinGW-built zlib1.dll (two).
  EXPECT_GE(directories, 3u);
  EXPECT_GE(callbacks, 2u);
}

}  // namespace
}  // namespace zentara
