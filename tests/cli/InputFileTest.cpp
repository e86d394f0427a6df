// What the subcommands read: pipes and FIFOs whose writer keeps its end open, standard input among
// them, read only as far as the streams asked for; a read that a signal interrupts; and the limits
// on what is taken into memory, applied before an image is read.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "CliTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A stream of one checkerboard tile, five bytes long.
const std::string CheckerboardStream = "\x01\x03\x60\x07\xF0";
const TBytes CheckerboardTile = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0, 0, 0, 0};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif

using InputFile = TempDirTest;

// Two whole streams come and the writer stays: every command ends once the streams it was asked
// for have come, by name or on standard input, for one offset or several, rather than wait for
// the read window or the writer's end.
TEST_F(InputFile, DoesNotWaitForAWriterThatStaysOpen) {
    const TRun run = RunShell(
        "head -c 64 /dev/zero > img.bin\n"
        "for cmd in 'decompress - -o o.chr -q <fifo' 'info - <fifo' "
        "'insert img.bin -s 0 - --room 16 -q <fifo' 'decompress - -s 0 -s 5 -o b{offset}.chr -q <fifo' "
        "'decompress fifo -s 0 -s 5 -o f{offset}.chr -q' 'info fifo -s 0 -s 5'; do\n"
        "  rm -f fifo; mkfifo fifo || exit 98\n"
        "  { printf '\\001\\003\\140\\007\\360\\001\\003\\140\\007\\360'; exec sleep 60; } >fifo &\n"
        "  eval \"timeout 20 \\\"\\$Z\\\" $cmd\" >/dev/null 2>&1; echo \"$? $cmd\"; kill $!\n"
        "done",
        Dir);
    EXPECT_EQ(run.Out,
              "0 decompress - -o o.chr -q <fifo\n0 info - <fifo\n0 insert img.bin -s 0 - --room 16 -q <fifo\n"
              "0 decompress - -s 0 -s 5 -o b{offset}.chr -q <fifo\n"
              "0 decompress fifo -s 0 -s 5 -o f{offset}.chr -q\n0 info fifo -s 0 -s 5\n")
        << run.Err;
    for (const char* name : {"o.chr", "b000000.chr", "b000005.chr", "f000000.chr", "f000005.chr"})
        EXPECT_EQ(ReadFile(Dir / name), CheckerboardTile) << name;
}

extern "C" void IgnoreSignal(int) {}

// A signal whose handler does not ask for restarted calls ends a waiting read() with EINTR, as
// where zedrin runs inside a program that handles signals; the read is made again.
TEST(InputFileSignal, AReadThatASignalInterruptsGoesOn) {
    struct sigaction action {
    }, previous{};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* in = ::fdopen(ends[0], "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const pthread_t reader = ::pthread_self();
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i) {
            ::usleep(10'000);
            ::pthread_kill(reader, SIGUSR1);
        }
        EXPECT_EQ(::write(ends[1], CheckerboardStream.data(), CheckerboardStream.size()), 5);
        ::close(ends[1]);
    });
    const int status = RunZedrin({"decompress", "-", "-o", "-", "-q"}, {out, err, in});
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(status, 0) << StreamText(err);
    EXPECT_EQ(AsBytes(StreamText(out)), CheckerboardTile);
    for (std::FILE* file : {in, out, err}) std::fclose(file);
}

// Sparse files of the sizes concerned, refused before a byte of them is read: the address space
// is kept below their size, so that reading first would end in "out of memory" instead.
TEST_F(InputFile, RefusesATooLargeImageOrAnOffsetOutsideItBeforeReading) {
    const std::string limit = AddressSanitized ? "" : "ulimit -v 400000\n";
    const TRun run = RunShell(
        "printf '\\001\\003\\140\\007\\360' >new.pk\n"
        "truncate -s 1073741824 gib.img && truncate -s 1073741825 more.img && truncate -s 536870913 scan.img "
        "|| exit 98\n" +
            limit +
            "$Z insert gib.img -s 1073741824 new.pk -q; echo $?\n"
            "$Z insert gib.img -s '$7FFFFFFF' new.pk -q; echo $?\n"
            "$Z insert more.img -s 0 new.pk -q; echo $?\n"
            "$Z scan scan.img; echo $?\n",
        Dir);
    EXPECT_EQ(run.Out, "1\n1\n1\n1\n");
    EXPECT_EQ(
        run.Err,
        "zedrin: offset 1073741824 lies outside 'gib.img' (1073741824 bytes)\n"
        "zedrin: offset $7FFFFFFF lies outside 'gib.img' (1073741824 bytes)\n"
        "zedrin: 'more.img' is 1073741825 bytes, more than the 1073741824 that insert takes into memory\n"
        "zedrin: 'scan.img' is larger than the 536870912 bytes that scan takes into memory; give --to, "
        "or cut it into parts\n");
}

}  // namespace
