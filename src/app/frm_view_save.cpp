#include "app/dialogs.h"
#include "app/field_edit.h"
#include "app/frm_view.h"
#include "app/section_pages.h"
#include "fields/save_plan.h"

namespace zentara {

void TFrmView::MnuSaveClick() {
  if (!image_ || !fileStream_) return;
  if (dialogs_.ShowMessage(this, SaveConfirmation()) != DialogAnswer::Yes) return;
  if (!ConvertCheck()) return;

  const FieldTexts texts{[&](std::size_t row) { return fields_.Text(row).toStdString(); },
                         [&](std::size_t section, std::size_t box) {
                           return WidgetText(*sectionPages_[section]->Boxes[box]).toStdString();
                         }};
  // Every field is parsed before the first write; a failure ends the save here, writing nothing.
  const std::vector<FieldWrite> plan = PlanSave(*image_, PeTabShown(), HexMode(), texts);
  dialogs_.ShowMessage(this, ApplySave(*fileStream_, plan));
}

}  // namespace zentara
