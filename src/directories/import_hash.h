#pragma once

#include <optional>
#include <string>

#include "image/byte_source.h"
#include "image/loaded_image.h"

namespace zentara {

// The import hash that analysts search for, by pefile's rules so that the values agree: the MD5,
// in lower-case hexadecimal, of "module.function" for every imported function in descriptor
// order, joined by commas, in lower case, each module without a final .dll, .ocx or .sys. Nothing
// when the image imports no function (pefile gives an empty string then). Delay-loaded imports
// are not part of it.
std::optional<std::string> ComputeImportHash(const LoadedImage& image, const ByteSource& file);

}  // namespace zentara
