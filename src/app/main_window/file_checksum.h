#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/services/handler_boundary.h"
#include "fields/save_checksum.h"
#include "jobs/job.h"

class QWidget;

namespace zentara {

// The sum of the open file's bytes that the checksum after Save comes from, taken once per file:
// a small file's at once, a large one's by a job on a worker whose value is filled in when it is
// ready, so that showing a page never waits on the file's size.
class FileChecksum final {
 public:
  // changed runs, inside run, whenever a running sum has moved on or ended.
  FileChecksum(HandlerRunner run, std::function<void()> changed);
  ~FileChecksum();
  FileChecksum(const FileChecksum&) = delete;
  FileChecksum& operator=(const FileChecksum&) = delete;

  // Sums the file unless a sum is taken or running: at once, or on a worker that shares the file
  // until the sum ends or Forget stops it.
  void Start(const LoadedImage& image, std::shared_ptr<const ByteSource> file, bool atOnce);
  // Stops a running sum, waiting for its worker, and forgets any sum taken.
  void Forget();

  bool Summing() const { return job_ != nullptr; }
  // A sum has been taken; it is nothing when the image has no CheckSum field or the file could
  // not be read to its end.
  bool Summed() const { return summed_; }
  const std::optional<SaveChecksum>& Sum() const { return sum_; }
  // How far a running sum has come, in percent.
  int Percent() const;
  // Save has written the changes: the sum goes on from the file as it is now.
  void Written(const std::vector<PendingChange>& changes);

  // Waits for a running sum with a progress window and Cancel over owner. True when a sum is
  // taken; false when the user cancelled it.
  bool Wait(QWidget* owner);

 private:
  void Follow();
  // Takes the result of the ended job: the sum, unless it was cancelled.
  void End();

  std::function<void()> changed_;
  std::unique_ptr<Job<std::optional<SaveChecksum>>> job_;
  QTimer poll_;
  std::optional<SaveChecksum> sum_;
  bool summed_ = false;
};

}  // namespace zentara
