/*
 * Builds the main window's header pages from a static table whose rows each name the page control
 * their tab goes into, the page's object name, its caption and a builder. BuildMainPages walks the
 * rows in order and looks up each row's control by object name under the root, so a control must
 * exist before any row that names it. PageControl2 is made by the PE Header row's builder, and
 * PageControlOption by the Optional Header row's. Builders hand the widgets the window talks to
 * back through the shared MainPageParts.
 */
#include "app/main_window/main_pages.h"

#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "app/main_window/directory_pages.h"
#include "app/main_window/header_pages.h"
#include "app/main_window/mouse_down_tab_widget.h"
#include "app/main_window/section_pages.h"

namespace zentara {
namespace {

// A page whose only content is one page control, filling it.
QWidget* PageHolding(QTabWidget* content, const char* name) {
  // BuildMainPages finds the control by this name, so it must match the PageControl of the rows
  // that fill it.
  content->setObjectName(QString::fromLatin1(name));
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(content);
  return page;
}

// The PE Header page only holds PageControl2, which the File Header, Optional Header and Section
// Header rows fill.
QWidget* BuildPeHeaderPage(MainPageParts&) { return PageHolding(new QTabWidget, "PageControl2"); }

QWidget* BuildOptionalHeaderPage(MainPageParts& parts) {
  // Kept in the parts so the main window can reach this control, which the four rows naming
  // PageControlOption fill.
  parts.PageControlOption = new MouseDownTabWidget;
  return PageHolding(parts.PageControlOption, "PageControlOption");
}

}  // namespace

std::span<const MainPage> MainWindowPages() {
  // Static, so the returned span points into storage that lives as long as the program.
  static const std::array pages{
      MainPage{"PageControl1", "TabMZ", "&MZ Header",
               [](MainPageParts& parts) { return BuildMzPage(parts.Fields); }},
      MainPage{"PageControl1", "TabPE", "&PE Header", BuildPeHeaderPage},
      MainPage{
          "PageControl2", "TabFileHd", "Fil&e Header",
          [](MainPageParts& parts) { return BuildFileHeaderPage(parts.Fields, parts.Header); }},
      MainPage{"PageControl2", "TabOptHd", "&Optional Header", BuildOptionalHeaderPage},
      MainPage{
          "PageControlOption", "TabStandard", "Standard Fields",
          [](MainPageParts& parts) { return BuildStandardFieldsPage(parts.Fields, parts.Header); }},
      MainPage{"PageControlOption", "TabNT", "Additional Fields",
               [](MainPageParts& parts) {
                 return BuildAdditionalFieldsPage(parts.Fields, parts.Header);
               }},
      MainPage{"PageControlOption", "TabDataDirectory", "Data Directory",
               [](MainPageParts& parts) {
                 return BuildDataDirectoryPage(parts.Fields, parts.Directory);
               }},
      MainPage{"PageControlOption", "TabDDT", "Data Directory Table Dump",
               [](MainPageParts& parts) {
                 return BuildDirectoryDumpPage(parts.Fields, parts.Directory);
               }},
      MainPage{"PageControl2", "TabSecHd", "Sec&tion Header",
               [](MainPageParts& parts) { return BuildSectionHeaderPage(parts.SectionHeader); }},
  };
  return pages;
}

void BuildMainPages(QTabWidget& root, MainPageParts& parts) {
  for (const MainPage& page : MainWindowPages()) {
    const QString controlName = QString::fromLatin1(page.PageControl);
    QTabWidget* control =
        root.objectName() == controlName ? &root : root.findChild<QTabWidget*>(controlName);
    QWidget* built = page.Build(parts);
    // Set after building, so it overrides any name the builder gave its page.
    built->setObjectName(QString::fromLatin1(page.Name));
    control->addTab(built, QString::fromLatin1(page.Caption));
  }
}

}  // namespace zentara
