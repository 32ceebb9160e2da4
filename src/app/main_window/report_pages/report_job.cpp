/*
 * Runs an image report on a worker, reading through a wrapper around the shared file. Before each
 * read or mapping, the wrapper asks the job's progress callback whether to go on, and it counts
 * the bytes delivered. The job's lambda holds its own describe function, image copy and file
 * share, and builds the wrapper inside the job.
 */
#include "app/main_window/report_pages/report_job.h"

#include <utility>

namespace zentara {
namespace {

// The file as a job reads it: every read counted, and none once the job is cancelled.
class JobReads final : public ByteSource {
 public:
  JobReads(const ByteSource& file, const JobProgress& progress)
      : file_(file), progress_(progress), size_(file.Size()) {}

  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override {
    // The callback gets the bytes read so far and the file's size. When it returns false the read
    // yields zero bytes, which the report's walks meet as a file's end.
    if (!progress_(read_, size_)) return 0;
    const std::size_t count = file_.ReadAt(offset, out);
    read_ += count;
    return count;
  }
  // The job only reads.
  bool WriteAt(std::uint64_t /*offset*/, std::span<const std::uint8_t> /*data*/) override {
    return false;
  }
  bool Flush() override { return false; }
  void PrepareBuffer(void* address, std::size_t size) const override {
    file_.PrepareBuffer(address, size);
  }
  std::uint64_t DataFrom(std::uint64_t offset) const override { return file_.DataFrom(offset); }
  std::unique_ptr<ByteBlock> MapBlock(std::uint64_t offset, std::size_t count) const override {
    // A cancelled job maps nothing either, so the caller sees a null block.
    if (!progress_(read_, size_)) return nullptr;
    std::unique_ptr<ByteBlock> block = file_.MapBlock(offset, count);
    // The requested count is added only when a block was actually mapped.
    if (block) read_ += count;
    return block;
  }

 private:
  const ByteSource& file_;
  const JobProgress& progress_;
  const std::uint64_t size_;
  mutable std::uint64_t read_ = 0;  // the worker's alone
};

}  // namespace

std::unique_ptr<ReportJob> StartReportJob(const ImageReport& report, const LoadedImage& image,
                                          std::shared_ptr<const ByteSource> file) {
  return std::make_unique<ReportJob>(
      [describe = report.Describe, image, file = std::move(file)](const JobProgress& progress) {
        const JobReads reads(*file, progress);
        return describe(image, reads);
      });
}

}  // namespace zentara
