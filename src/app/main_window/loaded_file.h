#pragma once

#include <memory>
#include <optional>

#include "image/byte_source.h"
#include "image/loaded_image.h"

namespace zentara {

// The file the main window has open: the handle that every list, view and save reads or writes
// through (shared with work that reads it off this thread, such as a comparison), and what the
// reader made of it. Empty between files.
struct LoadedFile {
  std::shared_ptr<ByteSource> Stream;
  std::optional<LoadedImage> Image;
  // The load reached the PE header: its pages are shown, converted and saved.
  bool HasPeHeader = false;
  // Opened with File > Open Read-Only: shared with other readers, never written.
  bool ReadOnly = false;

  void Reset() {
    Stream.reset();
    Image.reset();
    HasPeHeader = false;
    ReadOnly = false;
  }
};

}  // namespace zentara
