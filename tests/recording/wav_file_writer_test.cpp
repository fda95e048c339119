/*
 * Drives the WAV writer through open, enable, process and keep or discard, then reads the files
 * back to check header sizes, samples and which files exist. A test writes under a temporary path
 * and, on Keep, expects the file at the final path. The counting writer is held to the same counts
 * without a file. Name clashes, refused data, abandoned files and a full disk are covered too, the
 * last by lowering the process's file size limit around the writes.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/resource.h>
#include <csignal>
#include <numeric>
#include <vector>

#include "birds/bird_statistics.h"
#include "platform/file.h"
#include "recording/counting_file_writer.h"
#include "recording/wav_file_writer.h"
#include "tests/recording/test_folder.h"
#include "tests/recording/wav_reader.h"

namespace warblex {
namespace {

using test::ReadWav;
using test::TestFolder;

// Consecutive values make a lost, repeated or swapped sample show up when the samples are
// compared.
std::vector<int16_t> Ramp(size_t count, int16_t start) {
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), start);
    return samples;
}

int32_t ByteCount(const std::vector<int16_t>& samples) {
    return static_cast<int32_t>(samples.size() * 2);
}

class WriterTest : public ::testing::Test {
  protected:
    // Must stay the first member: the two paths below are initialised from it, and members are
    // built in the order of declaration.
    TestFolder folder;
    std::string temp = folder.Subfolder("temp") + "/a.wav";
    std::string final = folder.Subfolder("done") + "/a.wav";
};

TEST_F(WriterTest, KeptFileHasExactHeaderSizesAndSamples) {
    struct Case {
        std::vector<size_t> blockSamples;
    };
    // No block at all, a single sample, equal blocks, and blocks of very different size.
    const Case cases[] = {{{}}, {{1}}, {{441, 441, 441}}, {{2048, 7}}};
    for (const Case& c : cases) {
        WavFileWriter writer;
        ASSERT_TRUE(writer.Open(temp, final));
        writer.SetEnabled(true);
        std::vector<int16_t> expected;
        for (size_t count : c.blockSamples) {
            // Each block goes on where the last one ended. For {2048, 7} the first runs from -300
            // to 1747 and the second starts at 1748, so a gap between blocks would be seen.
            std::vector<int16_t> block = Ramp(count, static_cast<int16_t>(expected.size() - 300));
            EXPECT_EQ(writer.Process(block), ByteCount(block));
            expected.insert(expected.end(), block.begin(), block.end());
        }
        const uint32_t n = static_cast<uint32_t>(expected.size() * 2);
        EXPECT_EQ(writer.bytesWritten(), n);
        writer.Keep();
        EXPECT_FALSE(platform::FileExists(temp));
        test::WavContents wav = ReadWav(final);
        ASSERT_TRUE(wav.opened);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 44100);
        // The RIFF size leaves out the first 8 bytes of the file, so it is the data plus 44 - 8 =
        // 36. For {2048, 7}, n is 4110, the RIFF size 4146 and the file 4154 bytes long.
        EXPECT_EQ(wav.riffSize, n + 36);
        EXPECT_EQ(wav.dataSize, n);
        EXPECT_EQ(wav.fileSize, 44u + n);
        EXPECT_EQ(wav.samples, expected);
        // Without this the next case would find the name taken and be recorded as "a_2.wav".
        platform::DeleteFile(final);
    }
}

TEST_F(WriterTest, HeaderMatchesTheFixedLayoutByteForByte) {
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    writer.SetEnabled(true);
    int16_t block[3] = {1, 2, 3};
    writer.Process(WholeSamplesOf(block, 6));
    writer.Keep();
    const std::string raw = test::ReadWholeFile(final);
    // The length is passed because the literal contains zero bytes, and a plain C string would end
    // at the first. 44 header bytes and three samples of two bytes make 50.
    const std::string expected(
        "RIFF\x2a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0"
        "data\x06\0\0\0\x01\0\x02\0\x03\0",
        50);
    EXPECT_EQ(raw, expected);
}

TEST_F(WriterTest, BlocksBelowTwoBytesChangeNeitherFileNorCounters) {
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    writer.SetEnabled(true);
    int16_t block[2] = {7, 8};
    // None of these counts holds a whole 16-bit sample, and the negative one must not turn into a
    // huge unsigned size.
    for (int32_t bytes : {0, 1, -4}) {
        EXPECT_EQ(writer.Process(WholeSamplesOf(block, bytes)), 0) << bytes;
    }
    EXPECT_EQ(writer.bytesWritten(), 0u);
    EXPECT_EQ(writer.bytesSinceCutOffArmed(), 0u);
    writer.Discard();
    EXPECT_FALSE(platform::FileExists(temp));
}

TEST_F(WriterTest, DisabledWriterAcceptsNothing) {
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    // SetEnabled is not called here, so an open writer has to start out disabled.
    int16_t block[2] = {7, 8};
    EXPECT_EQ(writer.Process(WholeSamplesOf(block, 4)), 0);
    EXPECT_EQ(writer.bytesWritten(), 0u);
}

TEST_F(WriterTest, ArmCutOffTruncatesToWholeSeconds) {
    struct Case {
        uint32_t ms;
        uint32_t limit;
    };
    // A second is 44100 samples of two bytes, 88200 bytes, and a started second does not count:
    // 2500 ms gives 2 * 88200 = 176400. The last row is 4294967 whole seconds, whose bytes do not
    // fit in 32 bits, so the limit stays at the largest value instead of wrapping round.
    const Case cases[] = {{0, 0},
                          {999, 0},
                          {1000, 88200},
                          {1999, 88200},
                          {2500, 2 * 88200},
                          {3600000, 3600u * 88200},
                          {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        CountingFileWriter writer;
        writer.Open(temp, final);
        writer.SetEnabled(true);
        int16_t block[4] = {};
        // These 8 bytes come before arming. Arming restarts one counter at 0 and leaves the total
        // alone, so the 6 bytes that follow make 6 and 14.
        writer.Process(WholeSamplesOf(block, 8));
        writer.ArmCutOff(c.ms);
        EXPECT_EQ(writer.cutOffLimitBytes(), c.limit) << c.ms;
        EXPECT_EQ(writer.bytesSinceCutOffArmed(), 0u) << c.ms;
        writer.Process(WholeSamplesOf(block, 6));
        EXPECT_EQ(writer.bytesSinceCutOffArmed(), 6u) << c.ms;
        EXPECT_EQ(writer.bytesWritten(), 14u) << c.ms;
    }
}

TEST_F(WriterTest, KeepOntoAnExistingFileLeavesBothInPlace) {
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    // Open has already settled on its names by now, so it is up to Keep not to overwrite the file.
    test::WriteFile(final, "existing");  // appears while the recording is open
    writer.SetEnabled(true);
    std::vector<int16_t> block = Ramp(100, 0);
    writer.Process(block);
    writer.Keep();
    EXPECT_EQ(test::ReadWholeFile(final), "existing");
    test::WavContents left = ReadWav(temp);
    ASSERT_TRUE(left.opened);
    // The refused recording stays in the temporary folder with a finished header: 100 samples, 200
    // bytes.
    EXPECT_EQ(left.dataSize, 200u);
    EXPECT_EQ(left.samples, block);
}

TEST_F(WriterTest, DiscardDeletesOnlyTheTemporaryFile) {
    test::WriteFile(final, "existing");
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    writer.Discard();
    EXPECT_FALSE(platform::FileExists(temp));
    EXPECT_EQ(test::ReadWholeFile(final), "existing");
}

TEST_F(WriterTest, MissingFolderRecordsNothingAndTouchesNothing) {
    // The parent folder does not exist, and the last check shows that Open does not create it.
    const std::string missing = folder / "missing/a.wav";
    test::WriteFile(final, "existing");
    WavFileWriter writer;
    EXPECT_FALSE(writer.Open(missing, final));
    // After the failed Open every further call has to be harmless, since a caller may go on as
    // usual.
    writer.SetEnabled(true);
    int16_t block[2] = {1, 2};
    EXPECT_EQ(writer.Process(WholeSamplesOf(block, 4)), 0);
    EXPECT_EQ(writer.bytesWritten(), 0u);
    writer.Keep();
    writer.Discard();
    EXPECT_EQ(test::ReadWholeFile(final), "existing");
    EXPECT_FALSE(platform::DirectoryExists(folder / "missing"));
}

TEST_F(WriterTest, FileLeftOpenIsReadableUpToTheLastBlock) {
    // What a killed process leaves behind: the provisional header and every block written.
    WavFileWriter writer;
    ASSERT_TRUE(writer.Open(temp, final));
    writer.SetEnabled(true);
    // The writer still holds the file open here, so the reader sees just what has already left the
    // writer's own buffers.
    test::WavContents empty = ReadWav(temp);
    ASSERT_TRUE(empty.opened);
    EXPECT_TRUE(empty.samples.empty());
    std::vector<int16_t> block = Ramp(441, -200);
    writer.Process(block);
    writer.Process(block);
    test::WavContents partial = ReadWav(temp);
    ASSERT_TRUE(partial.opened);
    // The header still carries the placeholder size, yet libsndfile finds both blocks, 2 * 441 =
    // 882 samples.
    EXPECT_EQ(partial.dataSize, kProvisionalDataSize);
    EXPECT_EQ(partial.samples.size(), 882u);
    // The second block starts at sample 441; a match there shows that the last block is in the
    // file too.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), partial.samples.begin() + 441));
}

TEST_F(WriterTest, AbandonedFilesStayInTheTemporaryFolderWithValidHeaders) {
    const std::string second = folder / "temp/b.wav";
    std::vector<int16_t> block = Ramp(10, 5);
    {
        WavFileWriter writer;
        ASSERT_TRUE(writer.Open(temp, final));
        writer.SetEnabled(true);
        writer.Process(block);
        ASSERT_TRUE(writer.Open(second, final));  // closes the first file, leaves it
        writer.Process(WholeSamplesOf(block.data(), 4));
        // Applies to the second file alone; the first was given up by the second Open and must
        // survive.
        writer.Discard();
    }
    EXPECT_FALSE(platform::FileExists(second));
    test::WavContents first = ReadWav(temp);
    ASSERT_TRUE(first.opened);
    // 10 samples are 20 bytes, so the abandoned file got its real size in place of the
    // placeholder.
    EXPECT_EQ(first.dataSize, 20u);
    EXPECT_EQ(first.samples, block);
    {
        WavFileWriter writer;
        ASSERT_TRUE(writer.Open(second, final));
        writer.SetEnabled(true);
        // Neither Keep nor Discard follows: the end of the scope destroys the writer, which has to
        // finish the header before the file is read below.
        writer.Process(block);
    }  // destroyed while open
    EXPECT_EQ(ReadWav(second).dataSize, 20u);
    EXPECT_FALSE(platform::FileExists(final));
}

TEST_F(WriterTest, DataBeyondTheHeaderLimitIsRefused) {
    // With room for 10 data bytes, 8 fit. The next 4 would make 12 and are refused whole, not cut
    // to the 2 that remain, so a later block of 2 still fits and fills the file exactly.
    WavFileWriter writer(10);
    ASSERT_TRUE(writer.Open(temp, final));
    writer.SetEnabled(true);
    std::vector<int16_t> block = Ramp(4, 1);
    EXPECT_EQ(writer.Process(WholeSamplesOf(block.data(), 8)), 8);
    EXPECT_EQ(writer.Process(WholeSamplesOf(block.data(), 4)), 0);
    EXPECT_EQ(writer.Process(WholeSamplesOf(block.data(), 2)), 2);
    writer.Keep();
    EXPECT_EQ(ReadWav(final).dataSize, 10u);
}

TEST_F(WriterTest, CountingWriterCountsLikeAFileButCreatesNone) {
    WavFileWriter real;
    CountingFileWriter counting;
    ASSERT_TRUE(real.Open(temp, final));
    ASSERT_TRUE(counting.Open(folder / "temp/c.wav", folder / "done/c.wav"));
    real.SetEnabled(true);
    counting.SetEnabled(true);
    std::vector<int16_t> block = Ramp(441, 0);
    // The odd and tiny sizes check that both writers round to whole samples alike, and the last
    // full block that their totals still agree afterwards.
    for (int32_t bytes : {882, 1, 0, 3, 882}) {
        EXPECT_EQ(counting.Process(WholeSamplesOf(block.data(), bytes)),
                  real.Process(WholeSamplesOf(block.data(), bytes)));
        EXPECT_EQ(counting.bytesWritten(), real.bytesWritten());
    }
    counting.Keep();
    counting.Discard();
    // Has to come before the folders are listed, as the real writer's temporary file would be
    // found there.
    real.Discard();
    EXPECT_TRUE(TestFolder::FilesIn(folder / "temp").empty());
    EXPECT_TRUE(TestFolder::FilesIn(folder / "done").empty());
}

TEST_F(WriterTest, OpenNeverTouchesAnExistingFileAndTakesTheNextFreeName) {
    // Recordings of the same millisecond: a later one takes "_2" (then "_3") in both folders,
    // whichever folder holds the earlier file.
    struct Case {
        const char* name;
        bool inTemp;
        bool inCompleted;
    };
    const Case cases[] = {
        {"earlier file still in the temporary folder", true, false},
        {"earlier file already kept", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        if (c.inTemp)
            test::WriteFile(temp, "earlier");
        if (c.inCompleted)
            test::WriteFile(final, "earlier");
        WavFileWriter writer;
        ASSERT_TRUE(writer.Open(temp, final)) << c.name;
        writer.SetEnabled(true);
        const std::vector<int16_t> block = Ramp(4, 1);
        writer.Process(block);
        EXPECT_TRUE(writer.Keep()) << c.name;
        if (c.inTemp) {
            EXPECT_EQ(test::ReadWholeFile(temp), "earlier") << c.name;
        }
        if (c.inCompleted) {
            EXPECT_EQ(test::ReadWholeFile(final), "earlier") << c.name;
        }
        const std::string second = folder.Subfolder("done") + "/a_2.wav";
        EXPECT_EQ(ReadWav(second).samples, block) << c.name;
        EXPECT_FALSE(platform::FileExists(folder.Subfolder("temp") + "/a_2.wav")) << c.name;
        // Clears the files of this case, or the next one would start with names already taken and
        // end up at "_3".
        for (const std::string& path : {temp, final, second})
            platform::DeleteFile(path);
    }
}

// A number already in the name is kept and the new one added behind it. In the second path the
// only dot belongs to the folder, so the file has no extension and the number goes at the end.
TEST(NumberedPathTest, TheNumberGoesBeforeTheExtension) {
    EXPECT_EQ(NumberedPath("t/Robin_May_1.wav", 2), "t/Robin_May_1_2.wav");
    EXPECT_EQ(NumberedPath("t.d/Robin", 3), "t.d/Robin_3");
}

// Writes as on a full disk: the process may write `limit` bytes to a file, no more.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the writer can handle.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered; with the hard limit untouched, an unprivileged process
        // may raise it again in the destructor.
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so no write can pass it while the default signal action is in
        // force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(WriterTest, ARecordingThatNeverReachedTheDiskIsNotKept) {
    struct Case {
        const char* name;
        rlim_t limit;
        bool kept;
    };
    // The header takes 44 bytes and a block of 8 samples 16. The last limit, 68, takes the first
    // block whole and half of the second, so a write fails but there is a whole block worth
    // keeping.
    const Case cases[] = {
        {"no room for the header", 0, false},
        {"room for the header only", 44, false},
        {"room for the first block", 44 + 16 + 8, true},
    };
    for (const Case& c : cases) {
        BirdStatistics statistics;
        WavFileWriter writer;
        writer.SetStatistics(&statistics);
        const std::vector<int16_t> block = Ramp(8, 1);
        {
            // The limit holds for the whole process, so it ends with this scope, before Keep and
            // the checks run.
            FileSizeLimit full(c.limit);
            ASSERT_TRUE(writer.Open(temp, final)) << c.name;
            writer.SetEnabled(true);
            writer.Process(block);
            writer.Process(block);
        }
        EXPECT_EQ(writer.Keep(), c.kept) << c.name;
        // Holds for the kept recording too, whose second block did not fit.
        EXPECT_GT(statistics.writeFailures.load(), 0u) << c.name;
        EXPECT_FALSE(platform::FileExists(temp)) << c.name;
        EXPECT_EQ(platform::FileExists(final), c.kept) << c.name;
        if (c.kept) {
            // Only the first block is expected: the 8 bytes of the second that fitted must not
            // show up as samples.
            EXPECT_EQ(ReadWav(final).samples, block) << c.name;
        }
        platform::DeleteFile(final);
    }
}

}  // namespace
}  // namespace warblex
