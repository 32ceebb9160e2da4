/*
 * Checks a loaded image's header fields and adjusted section spans in a fixed order and returns
 * the first failure, prefixed by Fail, or a default result that passes. The header-field rules
 * come first. Then SizeOfImage sets a page budget that the sections use up in order, the pages
 * left over are checked, and finally the import RVA must lie inside some section's raw extent.
 */
#include "image/validation.h"

#include <cstdint>

namespace zentara {
namespace {

constexpr std::uint32_t kPageShift = 12;
constexpr std::uint32_t kPageSize = 1u << kPageShift;
constexpr std::uint32_t kMaxImageSize = 0x77000000;
constexpr std::uint16_t kExecutableImageFlag = 0x0002;

ValidationResult Fail(std::string reason) {
  return {false, "Not a valid PE file. " + std::move(reason)};
}

// Exact only for power-of-two alignments. Example: 0x1234 with 0x1000 gives 0x2000.
std::uint32_t RoundUpToAlignment(std::uint32_t value, std::uint32_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace

ValidationResult ValidateImage(const LoadedImage& image) {
  const std::uint32_t sa = static_cast<std::uint32_t>(image.Value(HeaderField::SectionAlignment));
  const std::uint32_t fa = static_cast<std::uint32_t>(image.Value(HeaderField::FileAlignment));
  const std::uint64_t imageBase = image.Value(HeaderField::ImageBase);
  const std::uint32_t sizeOfImage = static_cast<std::uint32_t>(image.Value(HeaderField::SizeOfImage));
  const std::uint32_t sizeOfHeaders =
      static_cast<std::uint32_t>(image.Value(HeaderField::SizeOfHeaders));

  if (image.Value(HeaderField::Machine) == 0) return Fail("Header machine field is zero");
  if (image.Value(HeaderField::SizeOfOptionalHeader) == 0) {
    return Fail("Size of optional header is zero");
  }
  if (image.Value(HeaderField::NumberOfSections) > kMaxSections) {
    return Fail("Number of sections exceeds 96 limit");
  }
  if ((image.Value(HeaderField::Characteristics) & kExecutableImageFlag) == 0) {
    return Fail("Does not contain executable image");
  }
  if ((image.PeHeaderOffset & 3) != 0) return Fail("PE offset is not dword aligned");
  if (sizeOfImage > kMaxImageSize) return Fail("Image size is greater than 0x77000000");
  // Zero alignments are refused before any arithmetic below masks or rounds with them.
  if (fa == 0 || sa == 0) return Fail("File or Section alignment is zero");
  if (fa > sa) return Fail("Section alignment is less than file alignment");
  // Example: fa 0x200 passes; fa 0x100 passes only when sa is also 0x100.
  if ((fa & 0x1FF) != 0 && fa != sa) {
    return Fail(
        "File alignment is not 512 aligned since file alignment is not equal to section "
        "alignment");
  }
  if ((fa & (fa - 1)) != 0) return Fail("File alignment is not power of 2");
  if ((imageBase & 0xFFFF) != 0) return Fail("Image Base is not 64K aligned");
  if (fa > 0xFFFF) return Fail("File alignment is greater than 64K");

  // Example: SizeOfImage 0x5001 gives 6 pages; SizeOfHeaders 0x400 with sa 0x1000 gives 1 header
  // page.
  const std::uint32_t imagePages = (sizeOfImage + 0xFFF) >> kPageShift;
  const std::uint32_t headerPages = RoundUpToAlignment(sizeOfHeaders, sa) >> kPageShift;
  if (headerPages > imagePages) return Fail("All head but no body");
  std::uint32_t pagesLeft = imagePages - headerPages;
  // The first section must start right after the header pages: 1 page gives 0x1000.
  std::uint32_t expectedRva = headerPages * kPageSize;

  for (std::size_t i = 0; i < image.SectionSpans.size(); ++i) {
    const SectionSpan& span = image.SectionSpans[i];
    const std::string number = std::to_string(i + 1);
    if (image.FileSize < std::uint32_t{span.RawSize + span.RawPointer}) {
      return Fail("Section " + number + " cannot pass outside of file");
    }
    // With a small alignment each section must sit at its own raw pointer and hold its whole
    // virtual size raw, and no pages are counted.
    if (sa < kPageSize) {
      if (span.VirtualAddress != span.RawPointer || span.RawSize < span.VirtualSize) {
        return Fail(" Section " + number +
                    " VA not equal to Pointer Raw Data or Size of Raw Data is less than section "
                    "Virtual Size since section alignment is less than 4096");
      }
      continue;
    }
    const std::uint32_t pages = RoundUpToAlignment(span.VirtualSize, sa) >> kPageShift;
    // Sections must follow one another with no gap. Example: a first section at 0x1000 with VS
    // 0x1800 and sa 0x1000 takes 2 pages, so the next must start at 0x3000.
    if (span.VirtualAddress != expectedRva || span.VirtualSize == 0 || pages > pagesLeft) {
      return Fail("Section " + number + " not valid");
    }
    pagesLeft -= pages;
    expectedRva += pages * kPageSize;
  }

  // The pages left must be fewer than the alignment's page count: with sa 0x1000, even 1 page left
  // fails.
  if (sa >= kPageSize && (sa >> kPageShift) <= pagesLeft) {
    return Fail("Section alignment divided 4096 is less or equal to image pages");
  }

  if (image.ImportRva != 0) {
    bool held = false;
    for (const SectionSpan& span : image.SectionSpans) {
      // The import RVA is matched against each section's raw size, not its virtual size.
      if (span.VirtualAddress <= image.ImportRva &&
          image.ImportRva < std::uint32_t{span.VirtualAddress + span.RawSize}) {
        held = true;
        break;
      }
    }
    if (!held) return Fail("Import table RVA not found in any of the sections.");
  }
  return {};
}

UserMessage ContinueLoadingQuestion() {
  return {"File is not valid PE. Do you want to continue loading?", "Invalid PE file",
          MessageIcon::Warning, MessageButtons::YesNo};
}

}  // namespace zentara
