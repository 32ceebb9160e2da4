#include "directories/image_reports.h"

#include <array>

#include "directories/debug_directory.h"
#include "directories/file_hashes.h"
#include "directories/overlay.h"
#include "directories/resources/resource_report.h"
#include "directories/rich_header.h"
#include "directories/tls_directory.h"

namespace zentara {

std::span<const ImageReport> ImageReports() {
  static const std::array reports{
      ImageReport{"resources", DescribeResources},
      ImageReport{"debug", DescribeDebugDirectory},
      ImageReport{"tls", DescribeTlsDirectory},
      ImageReport{"rich_header", DescribeRichHeader},
      ImageReport{"overlay", DescribeOverlay},
      ImageReport{"hashes", DescribeHashes},
  };
  return reports;
}

}  // namespace zentara
