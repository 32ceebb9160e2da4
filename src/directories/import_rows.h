#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "directories/windowed_reader.h"
#include "image/byte_source.h"
#include "image/loaded_image.h"

namespace zentara {

// The columns of the module list and of the function list, in the order shown.
enum class ImportModuleColumn : std::uint8_t { ImportedDll, Count };
enum class ImportFunctionColumn : std::uint8_t { ImportedFunction, Index };
inline constexpr std::array<const char*, 2> kImportModuleColumnCaptions = {"Imported DLL", "Count"};
inline constexpr std::array<const char*, 2> kImportFunctionColumnCaptions = {"Imported Function ",
                                                                             "Index"};

// How many bytes of a name a walk reads: the lists read the lengths they were made for.
struct ImportNameLimits {
  std::size_t Module = 63;
  std::size_t Function = 127;
};
// The longest name any walk reads.
inline constexpr std::size_t kLongestImportName = 512;

// One import descriptor; the row index is the descriptor index.
struct ImportModuleRow {
  std::string Name;  // the file's bytes, at most ImportNameLimits::Module
  // The number of function rows of the first completed listing of this module; the "Count"
  // cell stays empty until then and keeps that value afterwards.
  std::optional<std::size_t> Count;
};

// Which table a completed function listing came from.
enum class ImportSource : std::uint8_t {
  None,  // no listing completed: the status text and the "Count" cell stay as they are
  Ilt,
  Iat,
};

struct ImportFunctionRow {
  std::optional<std::uint16_t> Ordinal;  // present for an import by ordinal
  std::uint16_t Hint = 0;                // for an import by name
  std::string Name;                      // for an import by name: the file's bytes
};

struct ImportFunctionList {
  std::vector<ImportFunctionRow> Rows;  // shown whether or not the listing completed
  ImportSource Source = ImportSource::None;
};

// The modules as the import page lists them, read on demand: the descriptors are walked a
// stretch at a time, as far as the list has been scrolled, and a module's name is read when its
// row is drawn. A descriptor costs a file only 20 bytes, so a hostile one names millions of
// modules; the page then holds no more than the rows in sight. The walk ends at the first
// descriptor that ends the table, and with the file at the latest.
class ImportModuleCatalog {
 public:
  ImportModuleCatalog(const LoadedImage& image, const ByteSource& file);

  // Walks on for at most `most` more descriptors; returns how many modules it found.
  std::size_t CountFurther(std::size_t most);
  std::size_t Counted() const { return counted_; }
  bool Complete() const { return complete_; }
  // The row of module k (k < Counted()), its name read anew and its "Count" cell empty.
  ImportModuleRow Row(std::size_t k) const;

 private:
  const LoadedImage& image_;
  // Kept between rows: the rows in sight read their descriptors and names from a few windows.
  mutable WindowedReader file_;
  std::size_t counted_ = 0;
  bool complete_ = false;
};

// The import page's catalog, at most once per opened file: nothing when ImportUnavailable is set
// (no usable directory, or the page has its catalog already); otherwise the catalog, after which
// ImportUnavailable is set.
std::optional<ImportModuleCatalog> TakeImportModules(LoadedImage& image, const ByteSource& file);

// The functions of module `descriptor`, read anew from the file: from its import lookup table
// when that can be used, otherwise from its import address table.
ImportFunctionList ListImportFunctions(const LoadedImage& image, const ByteSource& file,
                                       std::size_t descriptor);

// The dump's import listing: every module with its function list, as selecting each module in
// turn shows it. A hostile descriptor walk can name tens of thousands of modules whose tables
// each run for 65,536 entries, or millions of modules with no function at all; the listing stops
// before the next module once the function rows listed reach the row budget of the file, or the
// modules listed reach the module limit, neither of which a real file comes near.
std::uint64_t ImportRowBudget(std::uint64_t fileSize);

struct ImportListingStop {
  std::uint64_t RowsListed = 0;
  std::uint64_t RowBudget = 0;
  std::size_t ModulesListed = 0;
  std::size_t ModuleLimit = 0;
  std::size_t ModulesLeft = 0;  // the modules not listed
  // Which bound ended the listing.
  bool AtModuleLimit() const { return ModulesListed >= ModuleLimit; }
};

// Where and why a listing stopped, as one sentence without its end: "Listing stopped after 65536
// modules, the most it lists; 4464 more modules not listed", or after the function rows of the
// file's budget.
std::string ImportListingStopText(const ImportListingStop& stop, std::uint64_t fileSize);

// Gets each module row, its "Count" cell filled from the listing, with its function list.
using ImportListingVisitor =
    std::function<void(const ImportModuleRow& module, const ImportFunctionList& listing)>;
// Visits the modules in descriptor order, one at a time (the listing's memory does not grow with
// the number of modules); returns where the listing stopped, or nothing when every module was
// listed.
std::optional<ImportListingStop> VisitImportListings(const LoadedImage& image,
                                                     const ByteSource& file,
                                                     const ImportListingVisitor& visit);

// Gets each module's name and function list, in descriptor order; returns false to end the walk.
using ImportModuleWalker =
    std::function<bool(const std::string& name, const ImportFunctionList& listing)>;
// Walks the modules one at a time, their names and tables read to `limits`, whether or not the
// import page has taken its catalog. Ends at the descriptor that ends the table (with the file at
// the latest), or once `visit` returns false.
void WalkImportModules(const LoadedImage& image, const ByteSource& file, ImportNameLimits limits,
                       const ImportModuleWalker& visit);

// "ILT" or "IAT", the table a completed listing came from; nullptr when none completed.
const char* ImportSourceName(ImportSource source);

// The status-bar text a listing sets; nullptr when it leaves the text as it was.
const char* ImportStatusText(ImportSource source);
// Fills the module's "Count" cell from a completed listing, unless an earlier one filled it.
void NoteListing(ImportModuleRow& module, const ImportFunctionList& listing);

// The exact text of a cell: counts and hints in upper-case hexadecimal with at least 4 digits,
// ordinals with at least 2 followed by " (Ordinal) ", names as the file's bytes.
std::string ImportModuleCellText(const ImportModuleRow& row, ImportModuleColumn column);
std::string ImportFunctionCellText(const ImportFunctionRow& row, ImportFunctionColumn column);

}  // namespace zentara
