#include "directories/import_hash.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "directories/import_ordinal_names.h"
#include "directories/import_rows.h"
#include "fields/hex_digits.h"
#include "platform/digest.h"

namespace zentara {
namespace {

// pefile reads a module or a function name as at most 512 bytes.
constexpr ImportNameLimits kPefileNameLimits{kLongestImportName, kLongestImportName};
// pefile reads at most 8193 lookup entries in all, the lookup tables' and the address tables'
// with each table's closing zero, and hashes the functions it read by then.
constexpr std::uint64_t kPefileEntryBudget = 8193;
// pefile ends its walk before the module after the sixth that gives it no function.
constexpr std::size_t kPefileEmptyModuleLimit = 6;

// Besides ASCII letters and digits, the bytes pefile takes in a module name (those of a DOS file
// name, and path separators; a name with any other is "*invalid*") and in a function name (those
// of a mangled name; a function with any other is left out).
constexpr std::string_view kModuleNamePunctuation = "!#$%&'()-@^_`{}~+,.;=[]\\/";
constexpr std::string_view kFunctionNamePunctuation = "._?@$()<>";
constexpr std::string_view kInvalidModuleName = "*invalid*";
// The extensions pefile takes off the end of a module's name.
constexpr std::array<std::string_view, 3> kDroppedExtensions = {"dll", "ocx", "sys"};

// The modules whose ordinals pefile names, matched by the whole name in lower case.
struct OrdinalNamedModule {
  std::string_view Name;
  OrdinalNamedLibrary Library;
};
constexpr std::array<OrdinalNamedModule, 3> kOrdinalNamedModules = {{
    {"ws2_32.dll", OrdinalNamedLibrary::Winsock},
    {"wsock32.dll", OrdinalNamedLibrary::Winsock},
    {"oleaut32.dll", OrdinalNamedLibrary::OleAutomation},
}};

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool HasOnlyNameBytes(std::string_view name, std::string_view punctuation) {
  return std::all_of(name.begin(), name.end(), [punctuation](char c) {
    return IsAsciiAlphanumeric(c) || punctuation.find(c) != std::string_view::npos;
  });
}

// Only ASCII letters change, as in pefile, whose names hold no other letters by then.
std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The module's name in lower case as pefile keeps it, before its extension is taken off.
std::string PefileModuleName(std::string_view name) {
  return HasOnlyNameBytes(name, kModuleNamePunctuation) ? AsciiLowerCase(name)
                                                        : std::string(kInvalidModuleName);
}

std::string WithoutDroppedExtension(const std::string& lowerName) {
  const std::size_t dot = lowerName.rfind('.');
  if (dot == std::string::npos) return lowerName;
  const std::string_view extension = std::string_view(lowerName).substr(dot + 1);
  const bool dropped = std::find(kDroppedExtensions.begin(), kDroppedExtensions.end(), extension) !=
                       kDroppedExtensions.end();
  return dropped ? lowerName.substr(0, dot) : lowerName;
}

std::optional<OrdinalNamedLibrary> OrdinalNamedLibraryOf(std::string_view lowerName) {
  for (const OrdinalNamedModule& module : kOrdinalNamedModules) {
    if (module.Name == lowerName) return module.Library;
  }
  return std::nullopt;
}

// Whether pefile hashes the function: not for ordinal 0, nor for an empty name or one with bytes
// a mangled name does not have.
bool PefileKeeps(const ImportFunctionRow& row) {
  if (row.Ordinal) return *row.Ordinal != 0;
  return !row.Name.empty() && HasOnlyNameBytes(row.Name, kFunctionNamePunctuation);
}

// A kept function's name before it is put in lower case: an ordinal by pefile's table for its
// library, otherwise "ord<N>".
std::string PefileFunctionName(const ImportFunctionRow& row,
                               std::optional<OrdinalNamedLibrary> library) {
  if (!row.Ordinal) return row.Name;
  if (library) {
    const auto names = ImportOrdinalNames();
    const auto found =
        std::lower_bound(names.begin(), names.end(), std::pair(*library, *row.Ordinal),
                         [](const ImportOrdinalName& name,
                            const std::pair<OrdinalNamedLibrary, std::uint16_t>& key) {
                           return std::pair(name.Library, name.Ordinal) < key;
                         });
    if (found != names.end() && found->Library == *library && found->Ordinal == *row.Ordinal) {
      return found->Name;
    }
  }
  return "ord" + std::to_string(*row.Ordinal);
}

// The lookup entries pefile has left to read.
class PefileEntryBudget {
 public:
  // How many of a module's rows pefile lists: it reads the lookup table (when the module was
  // listed from one) and then the address table, each to its closing zero while its budget
  // lasts, and lists the entries of the first it read.
  std::size_t RowsListed(const ImportFunctionList& listing) {
    const std::uint64_t tableEntries = std::uint64_t{listing.Rows.size()} + 1;
    const std::uint64_t first = Take(tableEntries);
    if (listing.Source != ImportSource::Iat) Take(tableEntries);
    return static_cast<std::size_t>(std::min<std::uint64_t>(first, listing.Rows.size()));
  }

 private:
  std::uint64_t Take(std::uint64_t entries) {
    const std::uint64_t taken = std::min(entries, left_);
    left_ -= taken;
    return taken;
  }

  std::uint64_t left_ = kPefileEntryBudget;
};

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<std::string> ComputeImportHash(const LoadedImage& image, const ByteSource& file) {
  // The text is streamed into the digest one function at a time, so its length costs no memory.
  Digest md5(DigestAlgorithm::Md5);
  bool hashedAny = false;
  PefileEntryBudget budget;
  std::size_t emptyModules = 0;
  WalkImportModules(
      image, file, kPefileNameLimits,
      [&](const std::string& name, const ImportFunctionList& listing) {
        if (emptyModules >= kPefileEmptyModuleLimit) return false;
        const std::size_t listed = budget.RowsListed(listing);
        // A table that ended at an entry the walk could not resolve gives pefile no function.
        const auto rows =
            std::span(listing.Rows).first(listing.Source == ImportSource::None ? 0 : listed);
        if (std::none_of(rows.begin(), rows.end(), PefileKeeps)) {
          ++emptyModules;
          return true;
        }
        // pefile leaves out a module without a name, without counting it as one without functions.
        if (name.empty()) return true;
        const std::string lowerName = PefileModuleName(name);
        const std::optional<OrdinalNamedLibrary> library = OrdinalNamedLibraryOf(lowerName);
        const std::string module = WithoutDroppedExtension(lowerName) + ".";
        for (const ImportFunctionRow& row : rows) {
          if (!PefileKeeps(row)) continue;
          if (hashedAny) md5.Update(BytesOf(","));
          md5.Update(BytesOf(module));
          md5.Update(BytesOf(AsciiLowerCase(PefileFunctionName(row, library))));
          hashedAny = true;
        }
        return true;
      });
  if (!hashedAny) return std::nullopt;
  return HexText(md5.Finish(), false);
}

}  // namespace zentara
