#pragma once

#include <memory>
#include <optional>

#include "directories/image_reports.h"
#include "jobs/job.h"

namespace zentara {

using ReportJob = Job<std::optional<ReportSection>>;

// Reads one report of the open image on a worker. The job shares the file and keeps its own copy
// of what the reader made of it, so that closing the file while it runs leaves it nothing that
// goes away under it. It reports the bytes it has read of the file's size; once cancelled, every
// further read comes back empty, so the report's walks end at their next read as at a file's end.
std::unique_ptr<ReportJob> StartReportJob(const ImageReport& report, const LoadedImage& image,
                                          std::shared_ptr<const ByteSource> file);

}  // namespace zentara
