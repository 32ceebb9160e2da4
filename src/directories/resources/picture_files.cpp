/*
 * Turns icon, cursor and bitmap resource data into standalone picture files and captions. Icon and
 * cursor data, which is either a PNG or a DIB, is checked for a header that describes a picture
 * its bytes can hold, then prefixed with an ICONDIR holding a single entry. Bitmap DIBs are
 * checked the same way, and a BITMAPFILEHEADER is placed before them whose pixel offset comes from
 * the checked header. Each check fills Width, Height and BitCount as it goes; when a check fails
 * it sets Problem and Bytes is not filled, so callers test Problem or Bytes rather than expecting
 * an exception.
 */
#include "directories/resources/picture_files.h"

#include <algorithm>
#include <array>

#include "image/little_endian.h"

namespace zentara {
namespace {

using PictureFormat = PictureFile::Format;

// ICONDIR and one ICONDIRENTRY; BITMAPFILEHEADER; the header sizes of the DIBs.
constexpr std::size_t kIconDirectorySize = 6 + 16;
// Size of BITMAPFILEHEADER: the two-byte type, the file size, two reserved words and the pixel
// offset.
constexpr std::size_t kBitmapFileHeaderSize = 14;
// BITMAPCOREHEADER, whose 16-bit width and height and missing compression field need their own
// reading path.
constexpr std::uint32_t kDibCoreHeaderSize = 12;
constexpr std::uint32_t kDibInfoHeaderSize = 40;
// The BITMAPINFOHEADER size and the sizes of the longer headers that extend it; any other size is
// rejected.
constexpr std::array<std::uint32_t, 6> kDibInfoHeaderSizes{40, 52, 56, 64, 108, 124};
// Cursor resource data begins with the hotspot's two 16-bit coordinates, ahead of the image.
constexpr std::uint64_t kHotspotSize = 4;
// ICONDIR's idType.
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;
// biCompression.
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// A palette holds at most 256 entries, the count for 8 bits per pixel.
constexpr std::uint32_t kMaxColours = 256;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The signature, then the IHDR chunk's length and type, width, height, bit depth, colour type.
constexpr std::uint64_t kPngHeaderSize = 8 + 8 + 10;

// Names the picture in problem messages; every kind other than icon and cursor reads as a bitmap.
const char* Noun(PictureFormat kind) {
  switch (kind) {
    case PictureFormat::Icon:
      return "icon";
    case PictureFormat::Cursor:
      return "cursor";
    default:
      return "bitmap";
  }
}

bool IsPixelDepth(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A row of width pixels of `bits` each, padded to four bytes as DIBs store their rows.
std::uint64_t DibRowBytes(std::uint64_t width, std::uint64_t bits) {
  // Rounds the bits of a row up to whole 32-bit words: 10 pixels at 1 bit give 4 bytes, and 10
  // pixels at 24 bits give (240 + 31) / 32 * 4 = 32.
  return (width * bits + 31) / 32 * 4;
}

// PNG stores its integers big-endian, unlike the little-endian DIB and PE fields.
std::uint32_t LoadU32BigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

// Grows the vector first so that StoreLittleEndian can write into its last width bytes.
void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  out.resize(out.size() + width);
  StoreLittleEndian(value, std::span(out).last(width));
}

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

// The PNG's size and depth from its IHDR chunk; false with the problem set when it has none.
bool ReadPngHeader(std::span<const std::uint8_t> data, PictureFile& picture) {
  static constexpr std::array<std::uint8_t, 4> kIhdr{'I', 'H', 'D', 'R'};
  // IHDR's type sits at byte 12, after the 8-byte signature and the 4-byte chunk length; width,
  // height, depth and colour type then lie at 16, 20, 24 and 25.
  if (data.size() < kPngHeaderSize || !std::equal(kIhdr.begin(), kIhdr.end(), data.begin() + 12)) {
    picture.Problem = "The PNG does not begin with its IHDR header";
    return false;
  }
  picture.Width = LoadU32BigEndian(data, 16);
  picture.Height = LoadU32BigEndian(data, 20);
  const std::uint8_t depth = data[24];
  // Channels by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
  static constexpr std::array<std::uint8_t, 7> kChannels{1, 0, 3, 1, 2, 0, 4};
  const std::uint8_t type = data[25];
  // A colour type past the table's end, or one whose channel count is 0, is not a defined PNG
  // colour type.
  if (type >= kChannels.size() || kChannels[type] == 0) {
    picture.Problem =
        "The PNG's colour type " + std::to_string(type) + " is not one the format defines";
    return false;
  }
  // Bits per pixel are the sample depth times the channels: depth 8 with colour type 6 gives 32,
  // and with colour type 3 gives 8.
  picture.BitCount = static_cast<std::uint16_t>(depth * kChannels[type]);
  if (picture.Width == 0 || picture.Height == 0) {
    picture.Problem = "The PNG's header gives no picture: it is " + std::to_string(picture.Width) +
                      "×" + std::to_string(picture.Height);
    return false;
  }
  return true;
}

// The DIB of an icon or a cursor: a BITMAPINFOHEADER whose height counts the image and its mask
// below it, the colour table, the rows of the image and the rows of the mask, all within the data.
bool ReadIconDib(std::span<const std::uint8_t> data, PictureFile& picture) {
  const char* noun = Noun(picture.Kind);
  // Icons and cursors accept only BITMAPINFOHEADER, so 40 bytes must be present before any field
  // is read.
  if (data.size() < kDibInfoHeaderSize) {
    picture.Problem = std::string("The ") + noun + "'s data is shorter than its 40-byte header";
    return false;
  }
  if (const std::uint32_t size = LoadU32(data, 0); size != kDibInfoHeaderSize) {
    picture.Problem = std::string("The ") + noun +
                      "'s header is not a 40-byte BITMAPINFOHEADER: biSize is " +
                      std::to_string(size);
    return false;
  }
  const auto width = static_cast<std::int32_t>(LoadU32(data, 4));
  // The stored height counts the image and the AND mask below it, so a biHeight of 64 gives a
  // 32-pixel-high picture.
  const auto height = static_cast<std::int32_t>(LoadU32(data, 8)) / 2;
  if (width <= 0 || height <= 0) {
    picture.Problem = std::string("The ") + noun + "'s header gives no picture: its width is " +
                      std::to_string(width) + " and its biHeight " +
                      std::to_string(static_cast<std::int32_t>(LoadU32(data, 8)));
    return false;
  }
  picture.Width = static_cast<std::uint32_t>(width);
  picture.Height = static_cast<std::uint32_t>(height);
  picture.BitCount = LoadU16(data, 14);
  if (!IsPixelDepth(picture.BitCount)) {
    picture.Problem = std::string("The ") + noun + " has " + std::to_string(picture.BitCount) +
                      " bits per pixel; pictures have 1, 4, 8, 16, 24 or 32";
    return false;
  }
  if (const std::uint32_t compression = LoadU32(data, 16); compression != kUncompressed) {
    picture.Problem = std::string("The ") + noun + " is compressed (biCompression " +
                      std::to_string(compression) +
                      "); icons and cursors hold their pixels as they are";
    return false;
  }
  std::uint64_t colours = 0;
  // Only depths of 8 bits or less carry a palette; a biClrUsed of 0 means the full 2^bits entries.
  if (picture.BitCount <= 8) {
    const std::uint32_t used = LoadU32(data, 32);
    colours = used != 0 ? used : std::uint64_t{1} << picture.BitCount;
    if (colours > kMaxColours) {
      picture.Problem = std::string("The ") + noun + "'s colour table has " +
                        std::to_string(colours) + " entries, more than 256";
      return false;
    }
  }
  // Header, palette of 4-byte entries, then image rows and 1-bit mask rows. For 32×32 at 4 bits
  // with 16 colours: 40 + 64 + (16 + 4) × 32 = 744 bytes.
  const std::uint64_t needed =
      kDibInfoHeaderSize + colours * 4 +
      (DibRowBytes(picture.Width, picture.BitCount) + DibRowBytes(picture.Width, 1)) *
          picture.Height;
  if (needed > data.size()) {
    picture.Problem = std::string("The ") + noun + "'s header claims " +
                      std::to_string(picture.Width) + "×" + std::to_string(picture.Height) +
                      " pixels, more than its " + std::to_string(data.size()) + " bytes hold";
    return false;
  }
  return true;
}

// ICONDIR with one entry for the image that follows it. The entry's size says what the image's
// own header says (0 standing for 256 or more), so that a reader that trusts either agrees; a
// cursor's entry holds its hotspot where an icon's holds planes and bit count.
std::vector<std::uint8_t> IconDirectory(const PictureFile& picture, std::size_t imageSize) {
  std::vector<std::uint8_t> out;
  out.reserve(kIconDirectorySize + imageSize);
  // Whether a hotspot is present, not Kind, decides the cursor form of the directory entry.
  const bool cursor = picture.Hotspot.has_value();
  AppendLittleEndian(out, 0, 2);
  AppendLittleEndian(out, cursor ? kCursorType : kIconType, 2);
  AppendLittleEndian(out, 1, 2);
  // Dimensions of 256 or more do not fit the entry's byte, so they are written as 0.
  AppendLittleEndian(out, picture.Width < 256 ? picture.Width : 0, 1);
  AppendLittleEndian(out, picture.Height < 256 ? picture.Height : 0, 1);
  // The colour count is filled only below 8 bits, e.g. 16 for a 4-bit picture; 8 bits and more
  // write 0.
  AppendLittleEndian(out, picture.BitCount < 8 ? 1u << picture.BitCount : 0, 1);
  AppendLittleEndian(out, 0, 1);
  // An icon's entry holds planes (1) and its bit count here; a cursor's holds the hotspot's X and
  // Y.
  AppendLittleEndian(out, cursor ? picture.Hotspot->X : std::uint16_t{1}, 2);
  AppendLittleEndian(out, cursor ? picture.Hotspot->Y : picture.BitCount, 2);
  AppendLittleEndian(out, imageSize, 4);
  // The image follows the 22-byte directory directly, so its offset is the directory's size.
  AppendLittleEndian(out, kIconDirectorySize, 4);
  return out;
}

PictureFile IconLikeFile(PictureFormat kind, std::span<const std::uint8_t> image,
                         std::optional<CursorHotspot> hotspot) {
  PictureFile picture;
  picture.Kind = kind;
  picture.Hotspot = hotspot;
  // PNG is recognised by its signature; all other data is taken as a DIB. On a failed check the
  // picture comes back with its Problem and no bytes.
  if (!(IsPng(image) ? ReadPngHeader(image, picture) : ReadIconDib(image, picture))) {
    return picture;
  }
  picture.Bytes = IconDirectory(picture, image.size());
  picture.Bytes.insert(picture.Bytes.end(), image.begin(), image.end());
  return picture;
}

// Where a bitmap's pixels start within its DIB, after the header, the masks and the colour table;
// nothing, with the problem set, when its header does not describe a picture its data holds.
std::optional<std::uint64_t> ReadBitmapDib(std::span<const std::uint8_t> data,
                                           PictureFile& picture) {
  // The first four bytes give the header size, which decides how much more must be present.
  if (data.size() < 4) {
    picture.Problem = "The bitmap's data is shorter than its header's size";
    return std::nullopt;
  }
  const std::uint32_t headerSize = LoadU32(data, 0);
  const bool core = headerSize == kDibCoreHeaderSize;
  if (!core && std::find(kDibInfoHeaderSizes.begin(), kDibInfoHeaderSizes.end(), headerSize) ==
                   kDibInfoHeaderSizes.end()) {
    picture.Problem = "The bitmap's header size " + std::to_string(headerSize) +
                      " is not one of a DIB header (12, 40, 52, 56, 64, 108 or 124)";
    return std::nullopt;
  }
  if (data.size() < headerSize) {
    picture.Problem =
        "The bitmap's data is shorter than its " + std::to_string(headerSize) + "-byte header";
    return std::nullopt;
  }
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t compression = kUncompressed;
  std::uint64_t colours = 0;
  if (core) {
    // The core header holds width and height as unsigned 16-bit values at 4 and 6 and its bit
    // count at 10; it has no compression or palette count, so these keep their defaults.
    width = LoadU16(data, 4);
    height = LoadU16(data, 6);
    picture.BitCount = LoadU16(data, 10);
  } else {
    width = static_cast<std::int32_t>(LoadU32(data, 4));
    height = static_cast<std::int32_t>(LoadU32(data, 8));
    picture.BitCount = LoadU16(data, 14);
    compression = LoadU32(data, 16);
    colours = LoadU32(data, 32);
  }
  // A negative height marks rows stored top-down and is accepted; only a zero height or a
  // non-positive width is refused.
  if (width <= 0 || height == 0) {
    picture.Problem = "The bitmap's header gives no picture: it is " + std::to_string(width) + "×" +
                      std::to_string(height);
    return std::nullopt;
  }
  picture.Width = static_cast<std::uint32_t>(width);
  picture.Height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  if (!IsPixelDepth(picture.BitCount)) {
    picture.Problem = "The bitmap has " + std::to_string(picture.BitCount) +
                      " bits per pixel; pictures have 1, 4, 8, 16, 24 or 32";
    return std::nullopt;
  }
  // Run-length encoding is taken only with its own depth (RLE8 with 8 bits, RLE4 with 4), and bit
  // fields only with 16 or 32 bits.
  const bool run = (compression == kRle8 && picture.BitCount == 8) ||
                   (compression == kRle4 && picture.BitCount == 4);
  const bool fields = (compression == kBitFields || compression == kAlphaBitFields) &&
                      (picture.BitCount == 16 || picture.BitCount == 32);
  if (compression != kUncompressed && !run && !fields) {
    picture.Problem = "The bitmap's compression " + std::to_string(compression) + " with " +
                      std::to_string(picture.BitCount) + " bits per pixel is not one that is shown";
    return std::nullopt;
  }
  if (colours == 0 && picture.BitCount <= 8) colours = std::uint64_t{1} << picture.BitCount;
  if (picture.BitCount <= 8 && colours > kMaxColours) {
    picture.Problem =
        "The bitmap's colour table has " + std::to_string(colours) + " entries, more than 256";
    return std::nullopt;
  }
  // BITMAPINFOHEADER keeps the masks after itself; the later headers hold them.
  std::uint64_t masks = 0;
  // After a 40-byte header, BI_BITFIELDS puts three 4-byte masks (12 bytes) and BI_ALPHABITFIELDS
  // four (16 bytes) before the palette.
  if (headerSize == kDibInfoHeaderSize && compression == kBitFields) masks = 12;
  if (headerSize == kDibInfoHeaderSize && compression == kAlphaBitFields) masks = 16;
  // Core palettes use 3-byte entries and the others 4. A 40-byte header at 8 bits with no palette
  // count gives 40 + 256 × 4 = 1064.
  const std::uint64_t pixels = headerSize + masks + colours * (core ? 3u : 4u);
  // Compressed rows have no fixed size, so for RLE only the header, masks and palette are checked
  // against the data.
  const std::uint64_t rows =
      run ? 0 : DibRowBytes(picture.Width, picture.BitCount) * picture.Height;
  // The rows are compared with the bytes left after the pixel offset, so that adding the two
  // cannot wrap.
  if (pixels > data.size() || rows > data.size() - pixels) {
    picture.Problem = "The bitmap's header claims " + std::to_string(picture.Width) + "×" +
                      std::to_string(picture.Height) + " pixels, more than its " +
                      std::to_string(data.size()) + " bytes hold";
    return std::nullopt;
  }
  return pixels;
}

}  // namespace

PictureFile IconFile(std::span<const std::uint8_t> data) {
  return IconLikeFile(PictureFormat::Icon, data, std::nullopt);
}

PictureFile CursorFile(std::span<const std::uint8_t> data) {
  // Data too short for the hotspot yields a cursor with only its Problem set.
  if (data.size() < kHotspotSize) {
    PictureFile picture;
    picture.Kind = PictureFormat::Cursor;
    picture.Problem = "The cursor's data is shorter than its 4-byte hotspot";
    return picture;
  }
  // The image after the hotspot is read as an icon's, and the hotspot goes into the directory
  // entry.
  return IconLikeFile(PictureFormat::Cursor, data.subspan(kHotspotSize),
                      CursorHotspot{LoadU16(data, 0), LoadU16(data, 2)});
}

PictureFile BitmapFile(std::span<const std::uint8_t> data) {
  PictureFile picture;
  picture.Kind = PictureFormat::Bitmap;
  const std::optional<std::uint64_t> pixels = ReadBitmapDib(data, picture);
  if (!pixels) return picture;
  picture.Bytes.reserve(kBitmapFileHeaderSize + data.size());
  // The type is the two characters B then M, written as one little-endian 16-bit value.
  AppendLittleEndian(picture.Bytes, std::uint64_t{'B'} | std::uint64_t{'M'} << 8, 2);
  AppendLittleEndian(picture.Bytes, kBitmapFileHeaderSize + data.size(), 4);
  AppendLittleEndian(picture.Bytes, 0, 4);
  // The pixel offset counts the file header as well: for a DIB whose pixels start at 1064, it is
  // 14 + 1064 = 1078.
  AppendLittleEndian(picture.Bytes, kBitmapFileHeaderSize + *pixels, 4);
  picture.Bytes.insert(picture.Bytes.end(), data.begin(), data.end());
  return picture;
}

// Gives, for example, "32×32, 32-bit, hotspot 5,7"; the hotspot part appears only for cursors.
std::string PictureCaption(const PictureFile& picture) {
  std::string caption = std::to_string(picture.Width) + "×" + std::to_string(picture.Height) +
                        ", " + std::to_string(picture.BitCount) + "-bit";
  if (picture.Hotspot) {
    caption += ", hotspot " + std::to_string(picture.Hotspot->X) + "," +
               std::to_string(picture.Hotspot->Y);
  }
  return caption;
}

}  // namespace zentara
