/*
 * Takes the file sum either on the spot or on a Job that a QTimer polls every 100 ms. Start fills
 * the sum directly when the image has no CheckSum field offset or atOnce is set. Otherwise it
 * starts the job and the poll, whose Follow ends the job once it has finished and runs changed_ on
 * each tick. End moves the job out and keeps its value unless it was cancelled; Forget drops
 * everything so that Start may sum afresh.
 */
#include "app/main_window/file_checksum.h"

#include "app/services/job_progress.h"

namespace zentara {
namespace {

// How often a running sum is looked at.
constexpr int kSumPollMs = 100;

}  // namespace

FileChecksum::FileChecksum(HandlerRunner run, std::function<void()> changed)
    : changed_(std::move(changed)) {
  // Each timeout runs Follow inside the handler runner, which is captured by value.
  QObject::connect(&poll_, &QTimer::timeout, [this, run] { run([&] { Follow(); }); });
}

FileChecksum::~FileChecksum() = default;

void FileChecksum::Start(const LoadedImage& image, std::shared_ptr<const ByteSource> file,
                         bool atOnce) {
  // A second Start while a sum is held or running does nothing.
  if (summed_ || job_) return;
  const std::optional<std::uint64_t> field = ChecksumFieldOffset(image);
  if (!field || atOnce) {
    sum_ = SaveChecksum::Of(image, *file);
    summed_ = true;
    return;
  }
  job_ = std::make_unique<Job<std::optional<SaveChecksum>>>(
      [fieldOffset = *field, file = std::move(file)](const JobProgress& progress) {
        return SaveChecksum::Of(fieldOffset, *file, progress);
      });
  poll_.start(kSumPollMs);
}

void FileChecksum::Forget() {
  poll_.stop();
  job_.reset();
  sum_.reset();
  summed_ = false;
}

int FileChecksum::Percent() const {
  // Rounded to the progress steps, then scaled to 0 to 100; 0 while no job runs.
  return job_ ? ProgressStep(job_->Done(), job_->Total()) * 100 / kProgressSteps : 0;
}

void FileChecksum::Written(const std::vector<PendingChange>& changes) {
  // Without a sum there is nothing to carry forward.
  if (sum_) sum_->Written(changes);
}

bool FileChecksum::Wait(QWidget* owner) {
  if (job_) {
    // The job is this wait's alone until it ends: no poll may take it meanwhile.
    poll_.stop();
    WaitWithProgress(owner, QStringLiteral("Put In CheckSum"),
                     QStringLiteral("Summing the file..."), *job_);
    End();
  }
  return summed_;
}

void FileChecksum::Follow() {
  if (!job_) return;
  if (job_->Finished()) End();
  // Runs on every poll, finished or not, so the shown percentage moves.
  changed_();
}

void FileChecksum::End() {
  poll_.stop();
  // Once moved out, Summing is false. A cancelled job leaves summed_ false, so the next Start
  // begins again.
  const std::unique_ptr<Job<std::optional<SaveChecksum>>> job = std::move(job_);
  std::optional<SaveChecksum> sum = job->Take();
  if (job->Cancelled()) return;
  sum_ = std::move(sum);
  summed_ = true;
}

}  // namespace zentara
