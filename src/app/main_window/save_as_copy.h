#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "fields/save_copy.h"
#include "fields/save_plan.h"
#include "image/byte_source.h"

class QWidget;

namespace zentara {

// Writes the file with the writes put in to a new file at target: into a temporary file beside
// it, as a job with a progress window and Cancel over owner, put in place once whole and flushed.
// Whatever ends it short (a failure, a cancel) leaves target as it was and no temporary file.
CopyOutcome WriteFileAs(QWidget* owner, std::shared_ptr<const ByteSource> file,
                        std::vector<FieldWrite> writes, const QString& target);

}  // namespace zentara
