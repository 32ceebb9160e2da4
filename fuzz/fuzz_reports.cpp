// Every report of the image (every row of ImageReports) described and printed in both dump forms,
// on any bytes at all: each reader is fuzzed from the moment its row is added. The JSON must stay
// valid, and each report must keep the shape its printers rely on. The pictures of every resource
// leaf are made too, and must keep to their limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/report_dump.h"
#include "directories/image_reports.h"
#include "directories/resources/resource_pictures.h"
#include "image/reader.h"
#include "support/json_syntax.h"

namespace {

// Every row has one cell per column, in every table at every depth.
bool IsWellFormed(const zentara::ReportSection& section) {
  for (const zentara::ReportTable& table : section.Tables) {
    for (const zentara::ReportRow& row : table.Rows) {
      if (row.Cells.size() != table.Columns.size()) return false;
      for (const zentara::ReportSection& detail : row.Details) {
        if (!IsWellFormed(detail)) return false;
      }
    }
  }
  for (const zentara::ReportSection& subsection : section.Sections) {
    if (!IsWellFormed(subsection)) return false;
  }
  return true;
}

// A picture is a file or a problem, never both; a leaf's pictures keep to the byte and pixel
// limits together, and a group to its count of members.
bool PicturesKeepTheirLimits(const zentara::LoadedImage& image, const zentara::ByteSource& file) {
  const std::optional<zentara::ResourceTree> tree = zentara::ReadResourceTree(image, file);
  if (!tree) return true;
  for (std::size_t leaf = 0; leaf < tree->Leaves.size(); ++leaf) {
    const zentara::ResourcePictures pictures =
        zentara::ReadResourcePictures(image, file, *tree, leaf);
    if (pictures.Pictures.size() > zentara::kMaxGroupMembers) return false;
    std::uint64_t bytes = 0;
    std::uint64_t pixels = 0;
    for (const zentara::ResourcePicture& picture : pictures.Pictures) {
      if (picture.File.Bytes.empty() == picture.File.Problem.empty()) return false;
      if (picture.File.Bytes.empty()) continue;
      bytes += picture.File.Bytes.size();
      pixels += picture.File.Pixels();
    }
    // Each file is its resource's bytes and a header of at most 22 bytes.
    if (bytes > zentara::kMaxPictureBytes + 22 * pictures.Pictures.size() ||
        pixels > zentara::kMaxPicturePixels) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zentara::MemoryByteSource file(std::vector<std::uint8_t>(data, data + size));
  const zentara::ReadResult result = zentara::ReadImage(file);
  if (result.Outcome != zentara::LoadOutcome::Loaded) return 0;
  for (const zentara::ImageReport& report : zentara::ImageReports()) {
    const auto section = report.Describe(result.Image, file);
    if (!section) continue;
    if (section->Key != report.Key || !IsWellFormed(*section)) __builtin_trap();
    std::string text;
    const zentara::DumpSink discard = [](std::string_view) {};
    zentara::OutputChunks textChunks(text, discard);
    zentara::PrintReportText(*section, text, textChunks);
    std::string pending;
    std::string json;
    const zentara::DumpSink keep = [&](std::string_view piece) { json.append(piece); };
    zentara::OutputChunks jsonChunks(pending, keep);
    zentara::JsonWriter writer(pending);
    writer.BeginObject();
    writer.Key(report.Key);
    zentara::WriteReportJson(*section, writer, jsonChunks);
    writer.EndObject();
    jsonChunks.Flush();
    if (zentara::testing::FirstJsonError(json)) __builtin_trap();
  }
  if (!PicturesKeepTheirLimits(result.Image, file)) __builtin_trap();
  return 0;
}
