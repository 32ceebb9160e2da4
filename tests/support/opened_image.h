#pragma once

#include "image/byte_source.h"
#include "image/loaded_image.h"
#include "image/reader.h"
#include "support/pe_builder.h"

namespace zentara::testing {

// A crafted file in memory and the image the reader made of it, as the readers of the further
// parts of the image take them.
struct Opened {
  MemoryByteSource File;
  LoadedImage Image;

  explicit Opened(const PeBuilder& pe) : File(pe.Build()), Image(ReadImage(File).Image) {}
};

}  // namespace zentara::testing
