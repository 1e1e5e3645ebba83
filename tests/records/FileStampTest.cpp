/*
 * Checks that a file's stamp is the same taken through an open descriptor or through its path, and
 * that it changes when the file is rewritten.
 */
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/FileRestore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace quillet {
namespace {

TEST(FileStamp, OfAnOpenFileIsThatOfItsPathAndSeesAChange) {
    test::TempFolder folder;
    const std::string path = folder.PathOf("table.csv");
    test::WriteFileBytes(path, "a,b\r\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FileStamp opened = StampOf(fd);
    EXPECT_TRUE(opened.exists);
    EXPECT_EQ(opened, StampOf(path));

    // The file grows from 5 to 10 bytes, so the two versions differ in length too.
    test::WriteFileBytes(path, "a,b\r\n1,2\r\n");
    EXPECT_NE(StampOf(fd), opened);
    EXPECT_EQ(StampOf(fd), StampOf(path));
    ::close(fd);
    EXPECT_EQ(StampOf(-1), FileStamp{});
}

} // namespace
} // namespace quillet
