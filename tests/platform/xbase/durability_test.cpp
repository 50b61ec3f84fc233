// Locks across processes, transactions, journal recovery after a crash at
// each stage of a commit, and the repair of a half-written append.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "common/test_support.h"
#include "platform/xbase/file_util.h"
#include "xbase_test_util.h"

using namespace tv::xbase;
using tv::Money;

namespace {

using xbtest::QuickLocks;

using tvtest::ReadBytes;

std::uint32_t HeaderCount(const std::filesystem::path& dbf) {
    const std::string b = ReadBytes(dbf);
    return std::uint32_t(static_cast<unsigned char>(b[4])) |
           std::uint32_t(static_cast<unsigned char>(b[5])) << 8;
}

using xbtest::MakeCompany;

// One pay sheet for employee 2: a payment and the employee's total.
void PaySheet(Database& db) {
    auto p = db.cursor("PAYMENT");
    xbtest::AddPayment(p, 2, 1, "01", "250.00");
    auto e = db.cursor("EMPLOYEE");
    e.setTag("TAG1");
    if (!e.seek("    2")) throw std::runtime_error("employee 2 missing");
    e.edit();
    e.setDecimal("CUMPAY", "350");
    e.setMemo("NOTES", "paid week 1");
    e.post();
}

void ExpectSheetWritten(const std::filesystem::path& dir, bool written) {
    Database db(dir);
    auto p = db.cursor("PAYMENT");
    EXPECT_EQ(p.recordCount(), written ? 1u : 0u);
    auto e = db.cursor("EMPLOYEE");
    e.setTag("TAG1");
    ASSERT_TRUE(e.seek(2.0));
    EXPECT_EQ(e.getMoney("CUMPAY"), Money::parseOrThrow(written ? "350" : "100"));
    EXPECT_EQ(e.getMemo("NOTES"), written ? "paid week 1" : "");
    if (written) {
        p.setTag("TAG5");
        EXPECT_TRUE(p.seek("    2 101"));
    }
}

TEST(XbaseLockTest, ExclusiveAndSharedOpensAcrossProcesses) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    auto tryOpen = [&](OpenMode mode) {
        return xbtest::InChild([&] {
            Database other(dir.path(), QuickLocks());
            try {
                other.openTable("employee", mode);
                return 0;
            } catch (const XbaseError& e) {
                return e.code() == ErrorCode::Locked &&
                               std::string(e.what()).find("EMPLOYEE") != std::string::npos
                           ? 1
                           : 2;
            }
        });
    };
    {
        Database db(dir.path());
        auto t = db.openTable("EMPLOYEE");  // exclusive by default
        EXPECT_EQ(tryOpen(OpenMode::Exclusive), 1);
        EXPECT_EQ(tryOpen(OpenMode::Shared), 1);
    }
    EXPECT_EQ(tryOpen(OpenMode::Exclusive), 0);
    {
        Database db(dir.path());
        auto t = db.openTable("EMPLOYEE", OpenMode::Shared);
        EXPECT_EQ(tryOpen(OpenMode::Shared), 0);
        EXPECT_EQ(tryOpen(OpenMode::Exclusive), 1);
    }
}

TEST(XbaseLockTest, SharedRecordLocksAndOtherUsersWrites) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    Database db(dir.path(), QuickLocks());
    auto mine = db.cursor("EMPLOYEE", OpenMode::Shared);
    mine.setTag("TAG1");
    ASSERT_TRUE(mine.seek(1.0));
    ASSERT_TRUE(mine.lockRecord());  // a record dialog in change mode
    auto sameProcess = db.cursor("EMPLOYEE");
    ASSERT_TRUE(sameProcess.go(mine.recNo()));
    EXPECT_FALSE(sameProcess.lockRecord());

    const int child = xbtest::InChild([&] {
        Database other(dir.path(), QuickLocks());
        auto c = other.cursor("EMPLOYEE", OpenMode::Shared);
        if (!c.go(1)) return 3;
        try {
            c.edit();
            return 4;
        } catch (const XbaseError& e) {
            if (e.code() != ErrorCode::Locked || std::string(e.what()) != kRecordLockedMessage)
                return 5;
        }
        c.go(2);
        c.edit();
        c.setDecimal("CUMPAY", "222");
        c.post();
        c.append();
        c.setInt("EMPNO", 9);
        c.post();
        return 0;
    });
    EXPECT_EQ(child, 0);
    // This process sees the other user's edit and append, in key order too.
    EXPECT_TRUE(mine.seek(9.0));
    ASSERT_TRUE(mine.seek(2.0));
    EXPECT_EQ(mine.getMoney("CUMPAY"), Money::parseOrThrow("222"));
    EXPECT_EQ(mine.recordCount(), 4u);
    ASSERT_TRUE(mine.seek(1.0));
    mine.unlockRecord();  // the current record's lock
    EXPECT_TRUE(sameProcess.lockRecord());
}

TEST(XbaseTransactionTest, CommitWritesTheGroupAndRollbackUndoesIt) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    {
        Database db(dir.path());
        auto tx = db.beginTransaction();
        PaySheet(db);
        EXPECT_THROW(db.beginTransaction(), XbaseError);
        // Seen by the process at once, not yet by the files.
        auto p = db.cursor("PAYMENT");
        p.setTag("TAG4");
        EXPECT_TRUE(p.seek(" 1    2"));
        EXPECT_EQ(HeaderCount(dir / "PAYMENT.DBF"), 0u);
        EXPECT_THROW(p.table().pack(), XbaseError);
        tx.rollback();
        EXPECT_FALSE(p.seek(" 1    2"));
        EXPECT_EQ(p.recordCount(), 0u);
        auto e = db.cursor("EMPLOYEE");
        e.setTag("TAG1");
        ASSERT_TRUE(e.seek(2.0));
        EXPECT_EQ(e.getMoney("CUMPAY"), Money::parseOrThrow("100"));
        EXPECT_EQ(e.getMemo("NOTES"), "");
    }
    ExpectSheetWritten(dir.path(), false);
    {
        Database db(dir.path());
        {
            auto dropped = db.beginTransaction();
            PaySheet(db);
        }  // leaving without commit rolls back
        auto tx = db.beginTransaction();
        PaySheet(db);
        tx.commit();
        EXPECT_EQ(HeaderCount(dir / "PAYMENT.DBF"), 1u);
        EXPECT_FALSE(std::filesystem::exists(dir / std::string(kJournalFileName)));
    }
    ExpectSheetWritten(dir.path(), true);
    xbtest::DbfTool("dump " + xbtest::Quote((dir / "EMPLOYEE.DBF").string()));
}

TEST(XbaseTransactionTest, CrashAtEachStageLeavesAllOrNothing) {
    struct Case {
        int crashStage;  // 0: before commit, 1: journal complete, 2: first table written
        bool written;
        RecoveryResult recovery;
    };
    for (const Case& k :
         {Case{0, false, RecoveryResult::NothingToDo}, Case{1, true, RecoveryResult::Replayed},
          Case{2, true, RecoveryResult::Replayed}}) {
        SCOPED_TRACE(k.crashStage);
        tvtest::TempDir dir;
        MakeCompany(dir.path());
        const int code = xbtest::InChild([&] {
            static int stage;
            stage = k.crashStage;
            detail::g_commitStageHook = [](int s) {
                if (s == stage) ::_exit(7);
            };
            Database db(dir.path());
            auto tx = db.beginTransaction();
            PaySheet(db);
            if (stage == 0) ::_exit(7);
            tx.commit();
            return 0;
        });
        ASSERT_EQ(code, 7);
        EXPECT_EQ(std::filesystem::exists(dir / std::string(kJournalFileName)), k.crashStage > 0);
        {
            Database db(dir.path());
            EXPECT_EQ(db.lastRecovery(), k.recovery);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / std::string(kJournalFileName)));
        ExpectSheetWritten(dir.path(), k.written);
    }
}

TEST(XbaseTransactionTest, DamagedOrUnfinishedJournalsAreDropped) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    ASSERT_EQ(xbtest::InChild([&] {
                  detail::g_commitStageHook = [](int s) {
                      if (s == 1) ::_exit(7);
                  };
                  Database db(dir.path());
                  auto tx = db.beginTransaction();
                  PaySheet(db);
                  tx.commit();
                  return 0;
              }),
              7);
    const auto journal = dir / std::string(kJournalFileName);
    std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 3);
    std::ofstream(dir / "TVXBJRNL.TMP") << "half a journal";
    {
        Database db(dir.path());
        EXPECT_EQ(db.lastRecovery(), RecoveryResult::Discarded);
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(dir / "TVXBJRNL.TMP"));
    ExpectSheetWritten(dir.path(), false);
}

TEST(XbaseDurabilityTest, CountBeyondTheCompleteRecordsIsCorrectedOnOpen) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    const auto dbf = dir / "EMPLOYEE.DBF";
    {
        // The header reached the disk, the record did not.
        std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.put(char(4));
    }
    {
        Database db(dir.path());
        auto e = db.cursor("EMPLOYEE");
        EXPECT_EQ(e.recordCount(), 3u);
        e.setTag("TAG1");
        EXPECT_EQ(e.count(), 3u);
        xbtest::AddPayment(*std::make_unique<Cursor>(db.cursor("PAYMENT")), 1, 1);
        e.append();
        e.setInt("EMPNO", 4);
        e.post();
    }
    EXPECT_EQ(HeaderCount(dbf), 4u);
    const std::string dump = xbtest::DbfTool("dump " + xbtest::Quote(dbf.string()));
    EXPECT_NE(dump.find("[4, "), std::string::npos) << dump;
}

}  // namespace

namespace {

// The CRC-32 of zlib one bit at a time, as the journal format defines it.
std::uint32_t BitwiseCrc32(std::string_view data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The journal's check sum is the CRC-32 of its body whatever the body's
// length (the sum runs eight bytes at a time, then byte by byte), and a
// journal with one byte changed is refused.
TEST(JournalFormat, CheckSumIsTheCrc32OfTheBodyForEveryLength) {
    EXPECT_EQ(BitwiseCrc32("123456789"), 0xCBF43926u);
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 1000u}) {
        SCOPED_TRACE(n);
        detail::WriteOp op;
        op.offset = 0x1234 + n;
        for (std::size_t i = 0; i < n; ++i) op.bytes.push_back(char((i * 37 + n) & 0xFF));
        const std::string journal = detail::EncodeJournal({{"PAYMENT.DBF", op}});
        const std::size_t trailer = journal.size() - 12;  // length (8), then the sum (4)
        std::uint64_t length = 0;
        for (int i = 0; i < 8; ++i)
            length |= std::uint64_t(static_cast<unsigned char>(journal[trailer + i])) << (8 * i);
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum |= std::uint32_t(static_cast<unsigned char>(journal[trailer + 8 + i])) << (8 * i);
        const std::size_t bodyAt = trailer - 8 - length;  // before the end mark
        const std::string_view body = std::string_view(journal).substr(bodyAt, length);
        EXPECT_EQ(sum, BitwiseCrc32(body));
        const auto decoded = detail::DecodeJournal(journal);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->at(0).second.bytes, op.bytes);
        std::string changed = journal;
        changed[bodyAt + length / 2] ^= 0x01;
        EXPECT_FALSE(detail::DecodeJournal(changed).has_value());
    }
}

// The sum folds long runs sixteen bytes at a time where the processor
// allows and takes the rest eight bytes, then one, at a time: it must be
// the bitwise CRC-32 for any length and any start, short or long.
TEST(JournalFormat, CheckSumIsTheBitwiseCrc32AtAnyLengthAndStart) {
    std::mt19937 random(20250101);
    std::string bytes(70000, '\0');
    for (char& b : bytes) b = char(random() & 0xFF);
    const std::string_view all(bytes);
    std::vector<std::size_t> lengths = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 65536};
    for (int i = 0; i < 200; ++i) lengths.push_back(random() % 5000);
    for (const std::size_t n : lengths) {
        const std::size_t start = random() % 64;
        SCOPED_TRACE(testing::Message() << "length " << n << " from " << start);
        EXPECT_EQ(detail::JournalCheckSum(all.substr(start, n)),
                  BitwiseCrc32(all.substr(start, n)));
    }
    EXPECT_EQ(detail::JournalCheckSum("123456789"), 0xCBF43926u);
    EXPECT_EQ(detail::JournalCheckSum(std::string(1 << 20, '\xFF')),
              BitwiseCrc32(std::string(1 << 20, '\xFF')));
}

// A commit's writes go out joined where one piece continues the one before
// it in the same file; the files end as if each piece had been written on
// its own, in order, overlaps included.
TEST(RunWriterTest, JoinedWritesLeaveWhatPieceByPieceWritesLeave) {
    tvtest::TempDir dir;
    struct Piece {
        int file;
        std::uint64_t offset;
        std::string bytes;
    };
    const std::vector<Piece> pieces = {
        {0, 0, "aaaa"}, {0, 4, "bbbb"}, {0, 8, "cc"},  // one run
        {1, 2, "xx"},   {1, 4, "yy"},                  // another file
        {0, 10, "dd"},                                 // back to the first: a new run
        {0, 1, "Z"},                                   // behind the run: written after it
        {0, 2, "QQ"},   {0, 4, "R"},                   // overlaps, later pieces win
        {1, 40, "far"},                                // a hole before it
    };
    auto expected = [&](int file) {
        std::string out;
        for (const auto& p : pieces) {
            if (p.file != file) continue;
            if (out.size() < p.offset + p.bytes.size()) out.resize(p.offset + p.bytes.size(), '\0');
            out.replace(p.offset, p.bytes.size(), p.bytes);
        }
        return out;
    };
    std::vector<detail::Fd> fds;
    for (const char* name : {"A.DBF", "B.CDX"})
        fds.push_back(detail::OpenFile(dir / name, O_RDWR | O_CREAT, name));
    const std::string what = "test file";
    detail::RunWriter out;
    for (const auto& p : pieces) out.write(fds[std::size_t(p.file)].get(), p.offset, p.bytes, what);
    out.flush();
    EXPECT_EQ(ReadBytes(dir / "A.DBF"), expected(0));
    EXPECT_EQ(ReadBytes(dir / "B.CDX"), expected(1));

    // A writer dropped without flush() writes nothing more.
    {
        detail::RunWriter dropped;
        dropped.write(fds[0].get(), 0, "never", what);
    }
    EXPECT_EQ(ReadBytes(dir / "A.DBF"), expected(0));
}

}  // namespace
