/*
 * Builds the table of image reports once and hands it out as a span. Each row pairs a JSON key and
 * a page title with the function that describes that part. The rows' order is the order the dump
 * prints them and the window shows their pages. Only the hashes row sets ReadsWholeFile.
 */
#include "directories/image_reports.h"

#include <array>

#include "directories/base_relocations.h"
#include "directories/bound_imports.h"
#include "directories/certificates/certificate_report.h"
#include "directories/debug_directory.h"
#include "directories/delay_imports.h"
#include "directories/dotnet/dotnet_report.h"
#include "directories/exceptions/exception_report.h"
#include "directories/file_hashes.h"
#include "directories/load_config.h"
#include "directories/overlay.h"
#include "directories/resources/resource_report.h"
#include "directories/rich_header.h"
#include "directories/tls_directory.h"

namespace zentara {

std::span<const ImageReport> ImageReports() {
  // Being a function-local static, the array is built on the first call and lives until the
  // program ends, so the returned span never dangles.
  static const std::array reports{
      ImageReport{"resources", "Resources", DescribeResources},
      ImageReport{"debug", "Debug Directory", DescribeDebugDirectory},
      ImageReport{"tls", "TLS Directory", DescribeTlsDirectory},
      ImageReport{"load_config", "Load Configuration", DescribeLoadConfig},
      ImageReport{"base_relocations", "Base Relocations", DescribeBaseRelocations},
      ImageReport{"delay_imports", "Delay Imports", DescribeDelayImports},
      ImageReport{"bound_imports", "Bound Imports", DescribeBoundImports},
      ImageReport{"exceptions", "Exception Directory", DescribeExceptions},
      ImageReport{"dotnet", ".NET Header", DescribeDotNet},
      ImageReport{"certificates", "Certificates", DescribeCertificates},
      ImageReport{"rich_header", "Rich Header", DescribeRichHeader},
      ImageReport{"overlay", "Overlay", DescribeOverlay},
      ImageReport{"hashes", "Hashes", DescribeHashes, true},
  };
  return reports;
}

}  // namespace zentara
