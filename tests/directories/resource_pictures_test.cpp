/*
 * Tests ReadResourcePictures and PictureCaption on resource trees built into an .rsrc section.
 * Icon, cursor, bitmap and PNG icon leaves become PictureFile values whose Bytes form a whole
 * .ico, .cur or .bmp file, and a group leaf yields one picture per member it lists. PictureImage
 * builds and opens an image once and reads its ResourceTree; Of then asks for the pictures of one
 * leaf. IconDirectoryOf and Joined build the expected file bytes independently of the reader.
 * Later tests check the messages for broken data and the limits on members, pixels and bytes.
 */
#include "directories/resources/resource_pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/little_endian.h"
#include "support/directory_test_image.h"
#include "support/opened_image.h"
#include "support/pe_builder.h"
#include "support/picture_resources.h"

namespace zentara {
namespace {

using testing::BitmapDib;
using testing::CursorData;
using testing::GroupData;
using testing::IconDib;
using testing::Opened;
using testing::PeBuilder;
using testing::ResourceContent;
using testing::ResourceLayout;
using testing::SecondSection;
using testing::TwoSections;
using Bytes = std::vector<std::uint8_t>;

const SecondSection kRsrcSection{".rsrc", 0x8000, 0x8000};
// The resource directory sits at the start of the .rsrc section, whose raw data therefore ends at
// kRsrc + 0x8000.
constexpr std::uint32_t kRsrc = 0x2000;

// The pictures of each leaf of a crafted tree.
struct PictureImage {
  // The tree is dereferenced at once, so every image built here must hold a readable resource
  // tree.
  explicit PictureImage(const std::vector<ResourceContent>& leaves)
      : opened(TwoSections(true, kRsrcSection).Resources(kRsrc, leaves)),
        tree(*ReadResourceTree(opened.Image, opened.File)) {}
  explicit PictureImage(PeBuilder pe)
      : opened(std::move(pe)), tree(*ReadResourceTree(opened.Image, opened.File)) {}

  // `leaf` is an index into the tree's leaves.
  ResourcePictures Of(std::size_t leaf) const {
    return ReadResourcePictures(opened.Image, opened.File, tree, leaf);
  }

  // Declared before tree, so it is initialised first and the tree's initialiser can read from it.
  Opened opened;
  ResourceTree tree;
};

// A leaf of the type named 1, of no language.
ResourceContent Leaf(std::uint32_t type, Bytes data) {
  ResourceContent leaf;
  leaf.Type.Id = type;
  leaf.Name.Id = 1;
  leaf.Language = 0;
  leaf.Data = std::move(data);
  return leaf;
}

// The ICONDIR with its one entry that should come before `image`, as the published layout says.
Bytes IconDirectoryOf(std::uint16_t type, std::uint8_t width, std::uint8_t height,
                      std::uint8_t colours, std::uint16_t planes, std::uint16_t bits,
                      std::size_t size) {
  // A 6-byte header (reserved, type, count 1) is followed by one 16-byte entry, 22 bytes in all,
  // so the entry's image offset is 22, placing the image right after it. For a cursor the planes
  // and bits slots carry the hotspot's x and y.
  Bytes out(22, 0);
  StoreLittleEndian(type, std::span(out).subspan(2, 2));
  StoreLittleEndian(1, std::span(out).subspan(4, 2));
  out[6] = width;
  out[7] = height;
  out[8] = colours;
  StoreLittleEndian(planes, std::span(out).subspan(10, 2));
  StoreLittleEndian(bits, std::span(out).subspan(12, 2));
  StoreLittleEndian(size, std::span(out).subspan(14, 4));
  StoreLittleEndian(22, std::span(out).subspan(18, 4));
  return out;
}

Bytes Joined(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(ResourcePictures, AGroupIconShowsEachSizeAsAnIcoOfItsMember) {
  const Bytes small = IconDib(16, 16, 4);
  const Bytes large = IconDib(32, 32, 32);
  const PictureImage image({
      {{3, {}}, {1, {}}, 0x0409, small},
      {{3, {}}, {2, {}}, 0x0409, large},
      {{14, {}},
       {100, {}},
       0x0409,
       GroupData(1, {{1, 16, 16, 4, static_cast<std::uint32_t>(small.size())},
                     {2, 32, 32, 32, static_cast<std::uint32_t>(large.size())}})},
  });
  // Leaf 2 is the type-14 group; its two entries name type-3 leaves with IDs 1 and 2.
  const ResourcePictures group = image.Of(2);
  EXPECT_FALSE(group.Stopped);
  ASSERT_EQ(group.Pictures.size(), 2u);
  const ResourcePicture& first = group.Pictures[0];
  EXPECT_EQ(first.MemberId, 1);
  EXPECT_EQ(first.File.Problem, "");
  EXPECT_EQ(first.File.Kind, PictureFile::Format::Icon);
  EXPECT_EQ(PictureCaption(first.File), "16×16, 4-bit");
  // The 4-bit member's entry gets a colour count of 16 and the 32-bit one 0, each with planes 1
  // and the DIB's depth.
  EXPECT_EQ(first.File.Bytes, Joined(IconDirectoryOf(1, 16, 16, 16, 1, 4, small.size()), small));
  EXPECT_EQ(group.Pictures[1].MemberId, 2);
  EXPECT_EQ(PictureCaption(group.Pictures[1].File), "32×32, 32-bit");
  EXPECT_EQ(group.Pictures[1].File.Bytes,
            Joined(IconDirectoryOf(1, 32, 32, 0, 1, 32, large.size()), large));
  // The members are pictures of their own too; other leaves have none.
  ASSERT_EQ(image.Of(1).Pictures.size(), 1u);
  // Leaf 1 on its own yields the same .ico as the group's second member, but no MemberId.
  EXPECT_EQ(image.Of(1).Pictures[0].File.Bytes, group.Pictures[1].File.Bytes);
  EXPECT_FALSE(image.Of(1).Pictures[0].MemberId);
  EXPECT_TRUE(image.Of(3).Pictures.empty());
}

TEST(ResourcePictures, ACursorCarriesItsHotspotInItsCurEntry) {
  const Bytes dib = IconDib(32, 32, 1);
  const PictureImage image({
      {{1, {}}, {5, {}}, 0x0409, CursorData(7, 9, dib)},
      {{12, {}}, {1, {}}, 0x0409, GroupData(2, {{5, 32, 64, 1, 0}})},
  });
  // The cursor leaf (type 1) and its group (type 12) yield the same .cur. The 4-byte hotspot 7,9
  // fills the entry's planes and bits slots, and a 1-bit cursor gets a colour count of 2. Its size
  // comes from the DIB, not from the group's height of 64.
  for (const std::size_t leaf : {0, 1}) {
    SCOPED_TRACE(leaf);
    const ResourcePictures pictures = image.Of(leaf);
    ASSERT_EQ(pictures.Pictures.size(), 1u);
    const PictureFile& cursor = pictures.Pictures[0].File;
    EXPECT_EQ(cursor.Kind, PictureFile::Format::Cursor);
    EXPECT_EQ(PictureCaption(cursor), "32×32, 1-bit, hotspot 7,9");
    EXPECT_EQ(cursor.Bytes, Joined(IconDirectoryOf(2, 32, 32, 2, 7, 9, dib.size()), dib));
  }
}

// A PNG's size and depth come from its IHDR; its bytes follow the entry unchanged.
TEST(ResourcePictures, APngIconIsSizedByItsHeader) {
  const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                  0,    1,   0,   0,   0,    1,    0,    8,    6, 0, 0, 0,  0,   0,   0,   0};
  // For this PNG the expected entry has width and height bytes of 0, colour count 0, planes 1 and
  // 32 bits.
  const ResourcePictures pictures = PictureImage({{{3, {}}, {1, {}}, 0, png}}).Of(0);
  ASSERT_EQ(pictures.Pictures.size(), 1u);
  EXPECT_EQ(PictureCaption(pictures.Pictures[0].File), "256×256, 32-bit");
  EXPECT_EQ(pictures.Pictures[0].File.Bytes,
            Joined(IconDirectoryOf(1, 0, 0, 0, 1, 32, png.size()), png));
}

// A bitmap's file header says where the pixels start: after the header, the masks that a
// BITMAPINFOHEADER keeps after itself, and the colour table.
TEST(ResourcePictures, ABitmapGetsAFileHeaderPointingAtItsPixels) {
  Bytes fields = BitmapDib(4, 2, 32);
  StoreLittleEndian(3, std::span(fields).subspan(16, 4));  // BI_BITFIELDS
  // The three 4-byte masks go right after the 40-byte header, adding 12 bytes before the pixels.
  fields.insert(fields.begin() + 40, 12, 0xFF);
  Bytes fewColours = BitmapDib(4, 2, 8);
  StoreLittleEndian(3, std::span(fewColours).subspan(32, 4));  // three colours used
  // Cuts the colour table from 256 entries (1024 bytes) down to the 3 used (12 bytes).
  fewColours.erase(fewColours.begin() + 40 + 12, fewColours.begin() + 40 + 1024);
  // A 12-byte BITMAPCOREHEADER for a 3×2 1-bit picture, then two 3-byte colour entries, then 8
  // bytes of pixels, which therefore start at 14 + 12 + 6.
  Bytes core{12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  core.resize(core.size() + 8, 0x40);
  const struct {
    const char* What;
    Bytes Dib;
    std::uint32_t PixelOffset;
    const char* Caption;
  } cases[] = {
      {"24-bit", BitmapDib(3, 2, 24), 14 + 40, "3×2, 24-bit"},
      {"8-bit with its whole table", BitmapDib(5, 3, 8), 14 + 40 + 1024, "5×3, 8-bit"},
      {"8-bit using three colours", fewColours, 14 + 40 + 12, "4×2, 8-bit"},
      {"bit fields", fields, 14 + 40 + 12, "4×2, 32-bit"},
      {"BITMAPCOREHEADER", core, 14 + 12 + 6, "3×2, 1-bit"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    const ResourcePictures pictures = PictureImage({Leaf(2, test.Dib)}).Of(0);
    ASSERT_EQ(pictures.Pictures.size(), 1u);
    const PictureFile& bitmap = pictures.Pictures[0].File;
    EXPECT_EQ(bitmap.Problem, "");
    EXPECT_EQ(bitmap.Kind, PictureFile::Format::Bitmap);
    EXPECT_EQ(PictureCaption(bitmap), test.Caption);
    // A 14-byte file header: 'BM', the file size (14 + DIB size) at offset 2 and the pixel offset
    // at offset 10, e.g. 14 + 40 = 54 for the 24-bit case.
    Bytes header{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    StoreLittleEndian(14 + test.Dib.size(), std::span(header).subspan(2, 4));
    StoreLittleEndian(test.PixelOffset, std::span(header).subspan(10, 4));
    EXPECT_EQ(bitmap.Bytes, Joined(header, test.Dib));
  }
}

// A picture that cannot be one says why and carries no bytes; the group's other sizes still show.
TEST(ResourcePictures, AMissingOrBrokenPictureSaysWhy) {
  Bytes huge = IconDib(2, 2, 32);
  // Offsets 4 and 8 of the 40-byte header hold the width and height.
  StoreLittleEndian(100000, std::span(huge).subspan(4, 4));
  StoreLittleEndian(200000, std::span(huge).subspan(8, 4));
  Bytes hugeBitmap = BitmapDib(2, 2, 8);
  StoreLittleEndian(100000, std::span(hugeBitmap).subspan(4, 4));
  StoreLittleEndian(100000, std::span(hugeBitmap).subspan(8, 4));
  Bytes runLength = hugeBitmap;
  StoreLittleEndian(1, std::span(runLength).subspan(16, 4));  // BI_RLE8: no rows to count
  Bytes v5 = IconDib(2, 2, 32);
  // Offset 0 holds the header's own size, biSize.
  StoreLittleEndian(124, std::span(v5).subspan(0, 4));
  Bytes jpeg = BitmapDib(2, 2, 24);
  StoreLittleEndian(4, std::span(jpeg).subspan(16, 4));
  Bytes colours = BitmapDib(2, 2, 8);
  // Offset 32 holds the number of colours used.
  StoreLittleEndian(257, std::span(colours).subspan(32, 4));
  Bytes depth = IconDib(2, 2, 32);
  // Offset 14 holds the bits per pixel.
  StoreLittleEndian(7, std::span(depth).subspan(14, 2));
  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
            0,    0,   9,   0,   0,    0,    9,    8,    5, 0, 0, 0,  0,   0,   0,   0};
  const Bytes good = IconDib(8, 8, 8);
  const struct {
    const char* What;
    std::uint32_t Type;
    Bytes Data;
    const char* Problem;
  } cases[] = {
      {"an icon whose header claims huge dimensions", 3, huge,
       "The icon's header claims 100000×100000 pixels, more than its 64 bytes hold"},
      {"a bitmap whose header claims huge dimensions", 2, hugeBitmap,
       "The bitmap's header claims 100000×100000 pixels, more than its 1072 bytes hold"},
      {"a run-length bitmap past the pixel limit", 2, runLength,
       "Not shown: the pictures of this resource would have more than 16777216 pixels"},
      {"an icon with a later header", 3, v5,
       "The icon's header is not a 40-byte BITMAPINFOHEADER: biSize is 124"},
      {"a bitmap compressed as JPEG", 2, jpeg,
       "The bitmap's compression 4 with 24 bits per pixel is not one that is shown"},
      {"a colour table past 256 entries", 2, colours,
       "The bitmap's colour table has 257 entries, more than 256"},
      {"a depth no picture has", 3, depth,
       "The icon has 7 bits per pixel; pictures have 1, 4, 8, 16, 24 or 32"},
      {"a PNG of an undefined colour type", 3, png,
       "The PNG's colour type 5 is not one the format defines"},
      {"a cursor without its hotspot",
       1,
       {1, 0},
       "The cursor's data is shorter than its 4-byte hotspot"},
      {"an icon without a header",
       3,
       {40, 0, 0},
       "The icon's data is shorter than its 40-byte header"},
  };
  // The bitmap's 1072 bytes are 40 of header, a 1024-byte colour table and 8 bytes for two 2-pixel
  // 8-bit rows padded to 4 bytes each. Run-length data has no rows to count against its bytes, so
  // the 16777216-pixel limit stops it instead. Each broken picture still appears, with its problem
  // and no bytes.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    const ResourcePictures pictures = PictureImage({Leaf(test.Type, test.Data)}).Of(0);
    ASSERT_EQ(pictures.Pictures.size(), 1u);
    EXPECT_EQ(pictures.Pictures[0].File.Problem, test.Problem);
    EXPECT_TRUE(pictures.Pictures[0].File.Bytes.empty());
  }

  // Member 9 names no icon, yet member 1 is still built.
  const PictureImage group({
      {{3, {}}, {1, {}}, 0x0409, good},
      {{14, {}}, {1, {}}, 0x0409, GroupData(1, {{9, 8, 8, 8, 0}, {1, 8, 8, 8, 0}})},
  });
  const ResourcePictures members = group.Of(1);
  ASSERT_EQ(members.Pictures.size(), 2u);
  EXPECT_EQ(members.Pictures[0].MemberId, 9);
  EXPECT_EQ(members.Pictures[0].File.Problem, "No RT_ICON resource has ID 9");
  EXPECT_EQ(members.Pictures[1].File.Problem, "");
  EXPECT_FALSE(members.Pictures[1].File.Bytes.empty());
}

TEST(ResourcePictures, AMemberIsTheOneInTheGroupsLanguageElseAnyOther) {
  const PictureImage image({
      {{3, {}}, {1, {}}, 0x0409, IconDib(16, 16, 8)},
      {{3, {}}, {1, {}}, 0x0407, IconDib(24, 24, 8)},
      {{3, {}}, {2, {}}, 0x0409, IconDib(32, 32, 8)},
      {{14, {}}, {1, {}}, 0x0407, GroupData(1, {{1, 0, 0, 8, 0}, {2, 0, 0, 8, 0}})},
  });
  // The group is in language 0x0407. Member 1 exists in both 0x0409 and 0x0407, and the 0x0407
  // one, 24 wide, is taken; member 2 exists only in 0x0409, which is used instead.
  const ResourcePictures pictures = image.Of(3);
  ASSERT_EQ(pictures.Pictures.size(), 2u);
  EXPECT_EQ(pictures.Pictures[0].File.Width, 24u);
  EXPECT_EQ(pictures.Pictures[1].File.Width, 32u);
}

TEST(ResourcePictures, AGroupListsNoMoreThanItsDataAndTheLimitHold) {
  // 257 entries, one past the limit.
  std::vector<testing::GroupMember> many(kMaxGroupMembers + 1, {1, 8, 8, 8, 0});
  Bytes short_ = GroupData(1, {{1, 8, 8, 8, 0}, {1, 8, 8, 8, 0}});
  // Offset 4 of the group header holds the entry count, raised to 5 while only 2 entries follow.
  StoreLittleEndian(5, std::span(short_).subspan(4, 2));
  const struct {
    const char* What;
    Bytes Group;
    std::size_t Listed;
    const char* Stopped;
  } cases[] = {
      {"more entries than its data holds", short_, 2, "The group lists 5 sizes; its data holds 2"},
      {"more entries than the limit", GroupData(1, many), kMaxGroupMembers,
       "The group lists 257 sizes; the first 256 are shown"},
      {"less than a header", {0, 0, 1, 0}, 0, "The group's data is shorter than its 6-byte header"},
  };
  // Leaf 1 is the group in each case, and leaf 0 is an icon its members can name; Stopped says why
  // the list ended early.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    const ResourcePictures pictures =
        PictureImage({Leaf(3, IconDib(8, 8, 8)), Leaf(14, test.Group)}).Of(1);
    EXPECT_EQ(pictures.Pictures.size(), test.Listed);
    EXPECT_EQ(pictures.Stopped, test.Stopped);
  }
}

// Many members naming one large icon take the byte limit once each, not the file's size again
// and again.
TEST(ResourcePictures, AGroupsMembersShareOneByteLimit) {
  // The assertion ensures four copies exceed kMaxPictureBytes, so the budget the members share
  // runs out by the last one while the first still fits. The 0x1100000-byte section holds the
  // icon's data.
  const Bytes large = IconDib(2048, 2048, 32);
  ASSERT_GT(large.size() * 4, kMaxPictureBytes);
  const ResourcePictures pictures =
      PictureImage(
          TwoSections(true, {".rsrc", 0x1100000, 0x1100000})
              .Resources(kRsrc, {{{3, {}}, {1, {}}, 0, large},
                                 {{14, {}}, {1, {}}, 0, GroupData(1, {{1}, {1}, {1}, {1}})}}))
          .Of(1);
  ASSERT_EQ(pictures.Pictures.size(), 4u);
  EXPECT_EQ(pictures.Pictures[0].File.Problem, "");
  EXPECT_EQ(pictures.Pictures[3].File.Problem,
            "Not shown: the pictures of this resource would take more than 64 MiB");
}

// A leaf whose Size runs past its section's raw data, or past the end of the file.
TEST(ResourcePictures, ATruncatedLeafSaysHowMuchOfItIsThere) {
  ResourceLayout layout;
  PeBuilder pe = TwoSections(true, kRsrcSection)
                     .Resources(kRsrc, {{{3, {}}, {1, {}}, 0, IconDib(16, 16, 32)}}, &layout);
  // Offset 4 of the data entry is its Size; it is set so that the data ends 0x10 bytes past
  // .rsrc's raw end at kRsrc + 0x8000.
  pe.SetU32AtRva(layout.DataEntries[0] + 4, kRsrc + 0x8000 - layout.Data[0] + 0x10);
  const PictureImage image(std::move(pe));
  const ResourcePictures pictures = image.Of(0);
  ASSERT_EQ(pictures.Pictures.size(), 1u);
  // The bytes from the data's start up to that raw end; the full Size is 0x10 more.
  const std::uint32_t held = kRsrc + 0x8000 - layout.Data[0];
  EXPECT_EQ(pictures.Pictures[0].File.Problem,
            "The resource's data runs past the raw data of its section or the end of the file: " +
                std::to_string(held) + " of its " + std::to_string(held + 0x10) +
                " bytes are there");
}

}  // namespace
}  // namespace zentara
