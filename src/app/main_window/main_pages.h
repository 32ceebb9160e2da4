#pragma once

#include <span>

class QTabWidget;
class QWidget;

namespace zentara {

class FieldWidgets;
class MouseDownTabWidget;
struct DirectoryPageWidgets;
struct HeaderPageWidgets;
struct SectionHeaderWidgets;

// What the page builders make that the main window talks to beside the pages themselves.
struct MainPageParts {
  FieldWidgets& Fields;
  HeaderPageWidgets& Header;
  DirectoryPageWidgets& Directory;
  SectionHeaderWidgets& SectionHeader;
  MouseDownTabWidget* PageControlOption = nullptr;
};

// One page of the main window: the tab it stands on and how it is built.
struct MainPage {
  const char* PageControl;  // the object name of the page control that holds the tab
  const char* Name;         // the page's object name
  const char* Caption;
  QWidget* (*Build)(MainPageParts& parts);
};

// The main window's own pages, each page control's tabs in the order of their rows; a page control
// is made by the builder of an earlier row's page. The image reports' pages follow these.
std::span<const MainPage> MainWindowPages();

// Builds every page of the table into `root` ("PageControl1") and what the pages hold.
void BuildMainPages(QTabWidget& root, MainPageParts& parts);

}  // namespace zentara
