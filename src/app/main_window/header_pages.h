#pragma once

#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace zentara {

class FieldWidgets;
class FlagCheckBox;

// The widgets of the header pages that the main window talks to beside the field boxes.
struct HeaderPageWidgets {
  QLabel* LabelMachineType = nullptr;
  QLabel* LabelDate = nullptr;
  QLabel* LabelMagic = nullptr;
  QLabel* LabelTlsCallbacks = nullptr;
  QLabel* MetroApp = nullptr;
  QPushButton* ButDump = nullptr;
  // The checksum the file will have after Save, and the button that puts it into CheckSum.
  QLabel* LabelSaveCheckSum = nullptr;
  QPushButton* ButPutCheckSum = nullptr;
  // The file header's characteristics boxes, in the order of FileCharacteristicFlags().
  std::vector<FlagCheckBox*> FileFlags;
};

// The MZ page.
QWidget* BuildMzPage(FieldWidgets& fields);
// The file-header page with its characteristics group.
QWidget* BuildFileHeaderPage(FieldWidgets& fields, HeaderPageWidgets& out);
// The optional header's "Standard Fields" and "Additional Fields" tabs.
QWidget* BuildStandardFieldsPage(FieldWidgets& fields, HeaderPageWidgets& out);
QWidget* BuildAdditionalFieldsPage(FieldWidgets& fields, HeaderPageWidgets& out);

}  // namespace zentara
