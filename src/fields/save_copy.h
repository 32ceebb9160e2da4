#pragma once

#include <string>
#include <vector>

#include "fields/save_plan.h"
#include "image/byte_sink.h"
#include "image/byte_source.h"
#include "jobs/job.h"
#include "messages/user_message.h"

namespace zentara {

// How a copy ended; Failure says what failed, with the system's reason, when it Failed.
struct CopyOutcome {
  enum class End { Complete, Cancelled, Failed };
  End Ending = End::Complete;
  std::string Failure;
};

// Save As: the file's bytes, a piece at a time in file order, with the bytes of every write put in
// where it lies, into `to`, which is then flushed. The writes lie inside the file, as every write
// of the save plan does. Progress counts the file's bytes; a cancel stops before the next piece.
// `target` names the new file in the failure's words.
CopyOutcome WriteCopy(const ByteSource& from, const std::vector<FieldWrite>& writes, ByteSink& to,
                      const std::string& target, const JobProgress& progress);

// The message of a Save As that did not put its file in place: what failed, and that neither the
// open file nor the target was changed.
UserMessage SaveAsFailure(const std::string& target, const std::string& failure);

}  // namespace zentara
