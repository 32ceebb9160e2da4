#include <QTreeView>
#include <algorithm>
#include <array>

#include "app/compare_window/frm_compare.h"
#include "app/main_window/field_edit.h"
#include "app/main_window/frm_view.h"
#include "app/main_window/report_pages/report_page.h"
#include "app/services/dialogs.h"
#include "app/services/file_system_path.h"
#include "app/services/job_progress.h"
#include "app/widgets/field_focus.h"
#include "platform/open_file.h"

namespace zentara {
namespace {

// The header pages' boxes by the report under which the dump writes their fields.
struct HeaderReport {
  const char* Key;
  std::array<FieldPage, 2> Pages;
};
constexpr std::array kHeaderReports{
    HeaderReport{"dos_header", {FieldPage::Mz, FieldPage::Mz}},
    HeaderReport{"file_header", {FieldPage::FileHeader, FieldPage::FileHeader}},
    HeaderReport{"optional_header", {FieldPage::StandardFields, FieldPage::AdditionalFields}},
    HeaderReport{"export_header", {FieldPage::Export, FieldPage::Export}},
    HeaderReport{"import_header", {FieldPage::Import, FieldPage::Import}},
};

// The data-directory dump page's boxes by the columns of the dump's data-directory rows.
struct DirectoryColumn {
  const char* Key;
  ValueSource Source;
};
constexpr std::array kDirectoryColumns{
    DirectoryColumn{"VirtualAddress", ValueSource::DirectoryRva},
    DirectoryColumn{"Size", ValueSource::DirectorySize},
    DirectoryColumn{"file_offset", ValueSource::DirectoryFileOffset},
};

// The row of the header field table that the predicate picks, if one does.
template <typename Predicate>
std::optional<std::size_t> HeaderFieldRow(Predicate picks) {
  const auto table = HeaderFieldTable();
  const auto found = std::find_if(table.begin(), table.end(), picks);
  if (found == table.end()) return std::nullopt;
  return static_cast<std::size_t>(found - table.begin());
}

// Where the row that a path step names stands in a table of A's description.
std::optional<std::size_t> RowPosition(const ReportTable& table, const DifferenceStep& step) {
  if (!step.IsRow) return std::nullopt;
  const std::vector<std::string> rows = RowIdentities(table);
  const auto found = std::find(rows.begin(), rows.end(), step.Key);
  if (found == rows.end()) return std::nullopt;
  return static_cast<std::size_t>(found - rows.begin());
}

// The table of one of A's lists (a report that is one table) and the row a step names in it.
std::optional<std::size_t> ListRow(const std::vector<ReportSection>& description,
                                   const std::string& report, const DifferenceStep& step) {
  const auto section = std::find_if(description.begin(), description.end(),
                                    [&](const ReportSection& s) { return s.Key == report; });
  if (section == description.end() || section->Tables.empty()) return std::nullopt;
  return RowPosition(section->Tables.front(), step);
}

// A function of a module of A's import list, from the module's details.
std::optional<std::size_t> FunctionRow(const std::vector<ReportSection>& description,
                                       std::size_t module, const DifferenceStep& step) {
  const auto imports = std::find_if(description.begin(), description.end(),
                                    [](const ReportSection& s) { return s.Key == "imports"; });
  if (imports == description.end() || imports->Tables.empty()) return std::nullopt;
  const std::vector<ReportRow>& modules = imports->Tables.front().Rows;
  if (module >= modules.size() || modules[module].Details.empty() ||
      modules[module].Details.front().Tables.empty()) {
    return std::nullopt;
  }
  return RowPosition(modules[module].Details.front().Tables.front(), step);
}

}  // namespace

void TFrmView::MnuCompareClick() {
  if (!actions_.MnuCompare->isEnabled() || !file_.Stream) return;
  const std::optional<QString> chosen = dialogs_.ChooseFileToOpen(this, openDialogFileName_);
  if (!chosen) return;
  std::string reason;
  std::shared_ptr<ByteSource> other = OpenFileReadOnly(FileSystemPath(*chosen), &reason);
  if (!other) {
    dialogs_.ShowMessage(this, {"Can't open file " + chosen->toStdString() + "\n" + reason,
                                kApplicationTitle, MessageIcon::Error, MessageButtons::Ok});
    return;
  }
  Job<ImageComparison> job([fileA = file_.Stream, fileB = other](const JobProgress& progress) {
    return CompareFiles(*fileA, *fileB, progress);
  });
  const bool finished =
      WaitWithProgress(this, QStringLiteral("Compare With"), QStringLiteral("Comparing..."), job);
  ImageComparison comparison = job.Take();
  if (!finished || !comparison.Complete) return;  // cancelled: the other file is let go of here
  compareWindow_->ShowComparison({filePath_, file_.Stream}, {*chosen, std::move(other)},
                                 std::move(comparison));
}

bool TFrmView::PointOutDifference(const std::vector<DifferenceStep>& path,
                                  const std::vector<ReportSection>& descriptionA) {
  if (!file_.Image || path.empty()) return false;
  activateWindow();
  raise();
  const std::string& report = path.front().Key;
  const DifferenceStep* second = path.size() > 1 ? &path[1] : nullptr;
  const std::string third = path.size() > 2 ? path[2].Key : std::string();

  for (const HeaderReport& header : kHeaderReports) {
    if (report != header.Key) continue;
    const auto onPage = [&](const FieldDefinition& row) {
      return std::find(header.Pages.begin(), header.Pages.end(), row.Page) != header.Pages.end();
    };
    const auto row = HeaderFieldRow([&](const FieldDefinition& field) {
      return onPage(field) && second && second->Key == DumpName(field);
    });
    if (row) {
      PointOutField(*fields_.Widget(*row));
      return true;
    }
    // A value with no box of its own (e_lfanew, the machine's name) shows what holds the page's
    // first box, selecting none.
    if (const auto first = HeaderFieldRow(onPage)) PointOutField(*fields_.Widget(*first)->parentWidget());
    return false;
  }
  if (report == "data_directories" && second) {
    const auto names = DataDirectoryNames();
    const auto directory = std::find_if(names.begin(), names.end(), [&](const DataDirectoryName& n) {
      return second->Key == n.RowLabel;
    });
    if (directory == names.end()) return false;
    const auto column =
        std::find_if(kDirectoryColumns.begin(), kDirectoryColumns.end(),
                     [&](const DirectoryColumn& c) { return third == c.Key; });
    const ValueSource source =
        column == kDirectoryColumns.end() ? ValueSource::DirectoryRva : column->Source;
    const auto row = HeaderFieldRow([&](const FieldDefinition& field) {
      return field.Page == FieldPage::DirectoryDump && field.Source == source &&
             static_cast<std::ptrdiff_t>(field.Directory) == directory - names.begin();
    });
    if (!row) return false;
    PointOutField(*fields_.Widget(*row));
    return true;
  }
  if (report == "sections" && second) {
    const auto section = ListRow(descriptionA, report, *second);
    if (!section || *section >= sectionPages_.size()) return false;
    SectionPage& page = *sectionPages_[*section];
    const auto fields = SectionFieldTable();
    const auto box = std::find_if(fields.begin(), fields.end(), [&](const SectionFieldDefinition& f) {
      return third == LayoutOf(f.Field).PublishedName;
    });
    // The body and the derived columns show the section's page.
    PointOutField(box == fields.end() ? static_cast<QWidget&>(page)
                                      : *page.Boxes[static_cast<std::size_t>(box - fields.begin())]);
    return true;
  }
  // A row of the export or import list; a row only B has shows its list.
  const auto pointOutListRow = [&](QAbstractItemView& list) {
    const auto row = second ? ListRow(descriptionA, report, *second) : std::nullopt;
    if (row) {
      PointOutRow(list, static_cast<int>(*row));
    } else {
      PointOutField(list);
    }
    return row;
  };
  if (report == "exports") return pointOutListRow(*directory_.ListViewExp).has_value();
  if (report == "imports") {
    const auto module = pointOutListRow(*directory_.ListViewImp1);
    if (!module) return false;
    // Selecting the module has listed its functions.
    const auto function =
        path.size() > 3 ? FunctionRow(descriptionA, *module, path[3]) : std::nullopt;
    if (function) PointOutRow(*directory_.ListViewImp2, static_cast<int>(*function));
    return true;
  }
  for (ReportPage* page : reportPages_) {
    if (report == page->Key()) return page->PointOut(std::span(path).subspan(1));
  }
  return false;  // the load itself ("file") has no page
}

}  // namespace zentara
