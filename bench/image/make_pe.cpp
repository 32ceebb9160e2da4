// bench_make_pe OUT SIZE SECTIONS [COUNT]: writes COUNT (default 1) crafted PE files of about SIZE
// bytes with SECTIONS sections; with COUNT > 1, OUT is a directory and the files vary in kind.
// bench_make_pe --sparse OUT SIZE: one section of SIZE bytes (up to 4 GiB - 1) whose body is a
// hole in a sparse file, so that a section of gigabytes costs no disk space.
// bench_make_pe --lines OUT COUNT LENGTH: one section of COUNT strings of LENGTH letters, each
// followed by a zero byte, so that its single-byte strings are COUNT lines.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pe_builder.h"

namespace {

using zentara::testing::PeBuilder;

std::vector<std::uint8_t> Make(std::uint64_t size, int sections, bool pe32Plus) {
  PeBuilder pe = pe32Plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32();
  pe.Characteristics(pe32Plus ? 0x2022 : 0x2102).EntryPoint(0x1010);
  const std::uint32_t perSection =
      static_cast<std::uint32_t>(size / static_cast<std::uint64_t>(std::max(sections, 1)));
  for (int i = 0; i < sections; ++i)
    pe.AddLaidOutSection(".s" + std::to_string(i), perSection, perSection);
  pe.Directory(0, 0x1000, 0x2000).Directory(1, 0x3000, 0x100).Directory(2, 0x4000, 0x100);
  return pe.Build();
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The headers only; the section's body is the hole the file is then extended by.
bool WriteSparse(const std::string& path, std::uint32_t size) {
  constexpr std::uint32_t kBodyOffset = 0x400;
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.Characteristics(0x2022).EntryPoint(0x1000);
  pe.AddSection({".sparse", size, 0x1000, size, kBodyOffset});
  if (!Write(path, pe.Build())) return false;
  std::error_code error;
  std::filesystem::resize_file(path, std::uint64_t{kBodyOffset} + size, error);
  return !error;
}

bool WriteLines(const std::string& path, std::uint64_t count, std::uint64_t length) {
  const std::uint64_t size = count * (length + 1);
  if (length == 0 || size >= (std::uint64_t{1} << 32) - 0x1000) return false;
  std::vector<std::uint8_t> body(static_cast<std::size_t>(size), 0);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if ((i + 1) % (length + 1) != 0) body[i] = static_cast<std::uint8_t>('a' + i % 26);
  }
  const auto bodySize = static_cast<std::uint32_t>(size);
  PeBuilder pe = PeBuilder::Pe32Plus();
  pe.Characteristics(0x2022).EntryPoint(0x1000);
  pe.AddSection({.Name = ".lines",
                 .VirtualSize = bodySize,
                 .VirtualAddress = 0x1000,
                 .SizeOfRawData = bodySize,
                 .PointerToRawData = 0x400,
                 .Data = std::move(body)});
  return Write(path, pe.Build());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sparse") {
    return WriteSparse(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10))) ? 0
                                                                                                : 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--lines") {
    return WriteLines(argv[2], std::strtoull(argv[3], nullptr, 10),
                      std::strtoull(argv[4], nullptr, 10))
               ? 0
               : 1;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: bench_make_pe OUT SIZE SECTIONS [COUNT] | --sparse OUT SIZE | "
                 "--lines OUT COUNT LENGTH\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
  const int sections = std::atoi(argv[3]);
  const int count = argc > 4 ? std::atoi(argv[4]) : 1;
  if (count <= 1) return Write(out, Make(size, sections, true)) ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    const int kindSections = 1 + (i * 7) % std::max(sections, 1);
    if (!Write(out + "/f" + std::to_string(i) + ".dll", Make(size, kindSections, i % 2 == 0)))
      return 1;
  }
  return 0;
}
