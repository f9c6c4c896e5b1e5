// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Which names are folder pictures.
#include "FolderImageCopier.h"

#include <gtest/gtest.h>

namespace {

// One name and whether IsFolderImageName should accept it.
struct NameCase {
    const char* name;
    bool picture;
};

class FolderImageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FolderImageNameTest, KnowsTheFolderPictureNamesInAnyCase) {
    EXPECT_EQ(FolderImageCopier::IsFolderImageName(GetParam().name), GetParam().picture)
        << GetParam().name;
}

// Accepted: cover, folder, front, album, AlbumArt and AlbumArtSmall with .jpg, .jpeg or .png in
// any letter case. Rejected: a .gif or .mp3 extension, no extension, another stem, an extra
// trailing extension, a prefixed stem and an empty stem.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderImageNameTest,
    ::testing::Values(NameCase{"cover.jpg", true}, NameCase{"Cover.JPG", true},
                      NameCase{"folder.jpeg", true}, NameCase{"FRONT.png", true},
                      NameCase{"album.png", true}, NameCase{"AlbumArt.jpg", true},
                      NameCase{"AlbumArtSmall.jpg", true}, NameCase{"cover.gif", false},
                      NameCase{"cover", false}, NameCase{"back.jpg", false},
                      NameCase{"cover.jpg.txt", false}, NameCase{"my cover.jpg", false},
                      NameCase{".jpg", false}, NameCase{"cover.mp3", false}));

} // namespace
