#include "directories/image_reports.h"

#include <array>

#include "directories/overlay.h"
#include "directories/resources/resource_report.h"
#include "directories/rich_header.h"

namespace zentara {

std::span<const ImageReport> ImageReports() {
  static const std::array reports{
      ImageReport{"resources", DescribeResources},
      ImageReport{"rich_header", DescribeRichHeader},
      ImageReport{"overlay", DescribeOverlay},
  };
  return reports;
}

}  // namespace zentara
