#include "directories/image_reports.h"

#include <array>

namespace zentara {

std::span<const ImageReport> ImageReports() {
  static const std::array<ImageReport, 0> reports{};
  return reports;
}

}  // namespace zentara
