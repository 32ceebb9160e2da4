#pragma once

#include <optional>
#include <span>

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "report/report.h"

namespace zentara {

// One part of the image that is told as a report (a directory, the rich header, the hashes...).
struct ImageReport {
  const char* Key;  // the section's JSON key, unique among the reports
  // The caption of its page in the main window, known before the report is read.
  const char* PageTitle;
  // The report of a loaded image; nothing when the image has no such part (a zero directory
  // entry), so the dump leaves its key out and the window's page says it is not present.
  std::optional<ReportSection> (*Describe)(const LoadedImage& image, const ByteSource& file);
  // It reads every byte of the file, whatever the image holds (the digests).
  bool ReadsWholeFile = false;
};

// Every report, in the order the dump prints them after the header pages and the window shows
// their pages after its own. Adding a part of the image is one describe function and one row here.
std::span<const ImageReport> ImageReports();

}  // namespace zentara
