// Damaged table files and hostile expressions: the engine opens and works
// on what it can read and reports the rest as XbaseError; it never
// crashes, hangs or reads outside its buffers.  The randomized cases use a
// fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <typeinfo>

#include "common/test_support.h"
#include "xbase_test_util.h"

using namespace tv::xbase;
using tv::Date;
using tv::Money;

namespace {

using tvtest::ReadBytes;

// Replaces the whole file with the given bytes; binary mode keeps the CR, LF and 0x1A bytes of the
// table formats exactly as given.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The writers leave a file that is too short for them unchanged, so that
// the randomized cases can combine cuts with other damage.
void PutLe16(std::string& s, std::size_t at, unsigned v) {
    // Example: after a cut to nine bytes, a write at offset 8 needs bytes 8 and 9, so 10 > 9 and
    // nothing changes.
    if (at + 2 > s.size()) return;
    // Low byte first: 0x1234 is stored as 0x34 then 0x12.
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

void PutLe32(std::string& s, std::size_t at, std::uint32_t v) {
    if (at + 4 > s.size()) return;
    // Byte i takes bits 8i to 8i+7, so the least significant byte lands at `at`.
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void PutBe32(std::string& s, std::size_t at, std::uint32_t v) {
    if (at + 4 > s.size()) return;
    // Most significant byte first, the order the memo file's pointers and lengths use in these
    // tests: 0x7FFFFFF0 is stored as 7F FF FF F0.
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * (3 - i))) & 0xFF);
}

void SetByte(std::string& s, std::size_t at, char c) {
    // Like the writers above, an offset past the end is ignored rather than growing the string.
    if (at < s.size()) s[at] = c;
}

// A FoxPro header written byte by byte, so that a test can give a field a
// length its type does not allow.
struct RawField {
    // Copied into the start of the 32-byte descriptor; the rest of the descriptor stays zero.
    std::string name;
    char type;
    // Only the low eight bits reach the header, since the descriptor holds the length in a single
    // byte.
    int length;
    int decimals;
};

// The header is 32 fixed bytes, 32 per field and one terminator: two fields give 32 + 64 + 1 = 97.
// Each record string is appended as given, so it must begin with the one-byte deletion flag and
// match the record length. NAME 20 + PAID 8 + FLAG 1 gives 1 + 29 = 30. The header count is
// records.size() whatever the strings hold.
std::string RawTable(const std::vector<RawField>& fields, const std::vector<std::string>& records) {
    const std::size_t headerLength = 32 + 32 * fields.size() + 1;
    std::string h(headerLength, '\0');
    int recordLength = 1;
    for (const auto& f : fields) recordLength += f.length;
    // The table type byte; the "unknown table type" case writes a different value here and expects
    // BadFormat.
    h[0] = '\x03';
    PutLe32(h, 4, std::uint32_t(records.size()));
    PutLe16(h, 8, unsigned(headerLength));
    PutLe16(h, 10, unsigned(recordLength));
    // Offset 1 skips the deletion flag, so the first field starts at byte 1 of the record.
    int offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = &h[32 + 32 * i];
        std::copy(fields[i].name.begin(), fields[i].name.end(), d);
        d[11] = fields[i].type;
        d[12] = char(offset);
        d[16] = char(fields[i].length);
        d[17] = char(fields[i].decimals);
        offset += fields[i].length;
    }
    // Marks the end of the field list; the record bytes follow at headerLength.
    h.back() = '\x0D';
    for (const auto& r : records) h += r;
    // The end-of-file marker after the last record; the "no end marker" case removes it.
    h.push_back('\x1A');
    return h;
}

// NAME C(20), AMT N(10,2), PAID D, FLAG L, NOTES M with two tags and five
// records, each with a memo.
void MakeSample(const std::filesystem::path& dir) {
    // Gives record i (from 1) the amount 100 * i + 0.50, the tenth of month i, FLAG true for
    // records 1, 3 and 5, and a memo of 30 * i copies of the i-th letter. Record 5 therefore holds
    // 150 'e's, which the memo tests read back. A record is 1 + 20 + 10 + 8 + 1 + 10 = 50 bytes,
    // with the memo reference at offset 40.
    Database db(dir);
    db.createTable("SAMPLE",
                   {{"NAME", 'C', 20, 0},
                    {"AMT", 'N', 10, 2},
                    {"PAID", 'D', 8, 0},
                    {"FLAG", 'L', 1, 0},
                    {"NOTES", 'M', 10, 0}},
                   {{"TAG1", "UPPER(NAME)"}, {"TAG2", "DTOS(PAID)+STR(AMT,10,2)"}});
    auto c = db.cursor("SAMPLE");
    const char* names[] = {"Aoife", "Brian", "Ciara", "Dara", "Éanna"};
    for (int i = 0; i < 5; ++i) {
        c.append();
        c.setString("NAME", names[i]);
        c.setDecimal("AMT", std::to_string(100 * (i + 1)) + ".50");
        c.setDate("PAID", Date::fromYmd(2025, 1 + i, 10));
        c.setBool("FLAG", i % 2 == 0);
        c.setMemo("NOTES", std::string(std::size_t(30 * (i + 1)), char('a' + i)));
        c.post();
    }
}

// Every kind of read and write the callers make, each step on its own:
// a step may fail with XbaseError, any other outcome is a fault.
void Exercise(const std::filesystem::path& dir, const std::string& trace) {
    // An XbaseError counts as an allowed outcome; cancelling any pending edit or append returns
    // the cursor to Browse, so the next step does not start inside a half-done change. Other
    // std::exception types are recorded with the trace. An exception not derived from
    // std::exception is not caught and ends the test.
    auto attempt = [&](Cursor* c, const std::function<void()>& step) {
        try {
            step();
        } catch (const XbaseError&) {
            if (c && c->state() != Cursor::State::Browse) c->cancel();
        } catch (const std::exception& e) {
            ADD_FAILURE() << trace << ": " << typeid(e).name() << ": " << e.what();
        }
    };
    std::unique_ptr<Database> db;
    std::shared_ptr<Table> t;
    // Each object is built inside attempt; if building fails, the pointer stays null and the steps
    // that need it are skipped.
    attempt(nullptr, [&] { db = std::make_unique<Database>(dir); });
    if (!db) return;
    attempt(nullptr, [&] { db->readStructure("SAMPLE"); });
    attempt(nullptr, [&] { t = db->openTable("SAMPLE"); });
    if (!t) return;
    std::unique_ptr<Cursor> c;
    attempt(nullptr, [&] { c = std::make_unique<Cursor>(t); });
    if (!c) return;
    // Counted once after opening; the loops below index t->fields() with it.
    const int fields = int(t->fields().size());
    auto readAll = [&] {
        int steps = 0;
        // At most 20 records are visited, which bounds the work when a damaged count claims
        // billions. A throw from first() or next() leaves readAll and is caught by the attempt
        // that runs it.
        for (bool ok = c->first(); ok && steps < 20; ok = c->next(), ++steps) {
            for (int f = 0; f < fields; ++f) {
                // Each read is its own step, so one failing field does not hide the reads of the
                // others.
                attempt(c.get(), [&] { c->getString(f); });
                attempt(c.get(), [&] { c->isBlank(f); });
                attempt(c.get(), [&] { c->getRaw(f); });
                // The typed getters are called only on fields of their own type; a mismatch would
                // be an expected error rather than damage being tested.
                const char type = t->fields()[std::size_t(f)].type;
                if (type == 'N') {
                    attempt(c.get(), [&] { c->getMoney(f); });
                    attempt(c.get(), [&] { c->getInt(f); });
                }
                if (type == 'D') attempt(c.get(), [&] { c->getDate(f); });
                if (type == 'L') attempt(c.get(), [&] { c->getBool(f); });
            }
        }
    };
    attempt(c.get(), readAll);
    // Every field through the expression evaluator as well.
    for (const auto& f : t->fields()) {
        attempt(c.get(), [&] {
            switch (f.type) {
                case 'D':
                    c->setOrderExpression("DTOS(" + f.name + ")");
                    break;
                case 'N':
                    c->setOrderExpression("STR(" + f.name + ",12,2)");
                    break;
                case 'C':
                    c->setOrderExpression("UPPER(" + f.name + ")");
                    break;
                case 'L':
                    c->setFilter(f.name);
                    break;
                default:
                    c->setFilter("EMPTY(" + f.name + ")");
                    break;
            }
            c->last();
            c->clearFilter();
        });
    }
    // Leaves the expression order set above before the tag steps begin.
    attempt(c.get(), [&] { c->setTag(""); });
    for (const auto& tag : t->tags()) {
        // The calls run in one step, so the first one that fails ends the step for that tag.
        attempt(c.get(), [&] {
            c->setTag(tag.name);
            c->last();
            c->seek("B");
            c->seekNearest("C");
            c->currentKey();
        });
    }
    attempt(c.get(), [&] { c->setTag(""); });
    attempt(c.get(), [&] { c->setOrderExpression("UPPER(NAME)+STR(AMT,10,2)"); });
    attempt(c.get(), [&] { c->setFilter("AMT > 150 .OR. EMPTY(NOTES)"); });
    attempt(c.get(), [&] { c->count(); });
    attempt(c.get(), [&] { c->clearFilter(); });
    // Record 2 gets a value per field type; a field of any other type letter is left as it was.
    attempt(c.get(), [&] {
        if (!c->go(2)) return;
        c->edit();
        for (int f = 0; f < fields; ++f) {
            switch (t->fields()[std::size_t(f)].type) {
                case 'C':
                    c->setString(f, "Changed");
                    break;
                case 'N':
                    c->setDecimal(f, "7.25");
                    break;
                case 'D':
                    c->setDate(f, Date::fromYmd(2025, 6, 1));
                    break;
                case 'L':
                    c->setBool(f, true);
                    break;
                case 'M':
                    c->setMemo(f, "a new note");
                    break;
            }
        }
        c->post();
    });
    attempt(c.get(), [&] {
        c->append();
        // A name is set only when the first field is still character, since the damage may have
        // changed its type.
        if (fields > 0 && t->fields()[0].type == 'C') c->setString(0, "Appended");
        if (t->hasMemo()) c->setMemo("NOTES", "appended note");
        c->post();
        // Reads the new memo back through the memo file right after posting.
        c->getMemo("NOTES");
    });
    attempt(c.get(), [&] {
        // Deleting record 1 gives pack a record to remove; reindex then rebuilds the tags over the
        // packed file.
        if (c->go(1)) c->deleteRecord();
    });
    attempt(c.get(), [&] { t->pack(); });
    attempt(c.get(), [&] { t->reindex(); });
    // A second pass shows that the files rewritten by post, pack and reindex still read.
    attempt(c.get(), readAll);
    attempt(nullptr, [&] { db->closeAll(); });
}

// ---- malformed headers ------------------------------------------------------

TEST(XbaseMalformedTest, FieldLengthsTheirTypeCannotHaveAreRefused) {
    // A date is read as eight bytes, a memo reference as ten and a logical
    // as one: a header that says otherwise would send those reads past the
    // field and the record.
    struct Case {
        // Shown in the trace so that a failing case can be named.
        const char* what;
        RawField field;
    };
    const Case cases[] = {
        {"short date", {"PAID", 'D', 1, 0}},  {"long date", {"PAID", 'D', 12, 0}},
        {"short memo", {"NOTES", 'M', 4, 0}}, {"empty logical", {"FLAG", 'L', 0, 0}},
        {"empty number", {"AMT", 'N', 0, 0}}, {"empty text", {"CODE", 'C', 0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        tvtest::TempDir dir;
        std::string record =
            " " + std::string(20, 'x') + std::string(std::size_t(k.field.length), '2');
        WriteBytes(dir / "BROKEN.DBF", RawTable({{"NAME", 'C', 20, 0}, k.field}, {record}));
        // A 512-byte memo file: an eight-byte header followed by 504 zero bytes, so the memo case
        // fails on the field length and not on a missing file.
        WriteBytes(dir / "BROKEN.FPT",
                   std::string("\0\0\0\x08\0\0\0\x40", 8) + std::string(504, '\0'));
        Database db(dir.path());
        // The refusal may come when the table opens or when an order forces the field to be read;
        // either way it must be BadFormat and the message must name the table.
        try {
            Cursor c = db.cursor("BROKEN");
            c.setOrderExpression(k.field.type == 'D' ? "DTOS(PAID)" : "NAME");
            ADD_FAILURE() << "opened";
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadFormat) << e.what();
            EXPECT_NE(std::string(e.what()).find("BROKEN"), std::string::npos) << e.what();
        }
        // The structure reader must apply the same check as opening.
        EXPECT_THROW(db.readStructure("BROKEN"), XbaseError);
    }
    // The same layout with proper lengths opens: the check is not too strict.
    tvtest::TempDir dir;
    // Thirty bytes: the flag, 20 of NAME, eight date digits and 'T' for the logical.
    WriteBytes(dir / "GOOD.DBF",
               RawTable({{"NAME", 'C', 20, 0}, {"PAID", 'D', 8, 0}, {"FLAG", 'L', 1, 0}},
                        {" " + std::string(20, 'x') + "20250131T"}));
    Database db(dir.path());
    Cursor c = db.cursor("GOOD");
    EXPECT_EQ(c.getDate("PAID"), Date::fromYmd(2025, 1, 31));
    EXPECT_TRUE(c.getBool("FLAG"));
}

TEST(XbaseMalformedTest, HeaderSizesThatDoNotMatchTheFile) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        // Otherwise this is the number of records the table must open with.
        int records;  // -1: refused as BadFormat
    };
    // Byte offsets: 4 holds the count, 8 the header length, 10 the record length. 32 + 2 * 32 + 1
    // = 97 ends the header after two of the five fields. 32 + 32 + 11 is the type byte of the
    // second field, AMT. 30 is less than the 50 the fields add up to.
    const std::vector<Case> cases = {
        {"cut inside the first 32 bytes", [](std::string& b) { b.resize(20); }, -1},
        {"header length beyond the file", [](std::string& b) { PutLe16(b, 8, 0xFFF0); }, -1},
        {"header length shorter than one field", [](std::string& b) { PutLe16(b, 8, 40); }, -1},
        {"header length cutting the field list",
         [](std::string& b) { PutLe16(b, 8, 32 + 2 * 32 + 1); }, -1},
        {"a field type the engine does not know", [](std::string& b) { b[32 + 32 + 11] = 'Y'; },
         -1},
        {"record length not the sum of the fields", [](std::string& b) { PutLe16(b, 10, 30); }, -1},
        {"unknown table type", [](std::string& b) { b[0] = '\x30'; }, -1},
        {"count far beyond the file", [](std::string& b) { PutLe32(b, 4, 0xFFFFFFF0u); }, 5},
        {"last record cut short", [](std::string& b) { b.resize(b.size() - 20); }, 4},
        {"no end marker and a zero count",
         [](std::string& b) {
             // A zero count is taken as it stands even though the bytes of five records remain.
             PutLe32(b, 4, 0);
             b.pop_back();
         },
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        tvtest::TempDir dir;
        MakeSample(dir.path());
        std::string bytes = ReadBytes(dir / "SAMPLE.DBF");
        k.damage(bytes);
        WriteBytes(dir / "SAMPLE.DBF", bytes);
        Database db(dir.path());
        if (k.records < 0) {
            try {
                db.openTable("SAMPLE");
                ADD_FAILURE() << "opened";
            } catch (const XbaseError& e) {
                EXPECT_EQ(e.code(), ErrorCode::BadFormat) << e.what();
            }
            continue;
        }
        // Each surviving case opens and is checked against k.records.
        Cursor c = db.cursor("SAMPLE");
        EXPECT_EQ(c.recordCount(), std::uint32_t(k.records));
        c.setTag("TAG1");
        // TAG1 must list only the records the table counts, not its entries for records that are
        // gone.
        EXPECT_EQ(c.count(), std::uint32_t(k.records));
        // A new record goes after the complete ones and reads back.
        c.append();
        c.setString("NAME", "Fionn");
        c.post();
        // The new record is numbered k.records + 1: after a cut to four records it becomes record
        // 5.
        ASSERT_TRUE(c.seek("FIONN"));
        EXPECT_EQ(c.recNo(), std::uint32_t(k.records + 1));
    }
}

TEST(XbaseMalformedTest, WideNumberFieldsReadAsErrorsNotGarbage) {
    // Another program's N(30) field holding a number beyond 64 bits.
    tvtest::TempDir dir;
    WriteBytes(dir / "WIDE.DBF",
               RawTable({{"BIG", 'N', 30, 0}}, {" " + std::string(5, ' ') + std::string(25, '9')}));
    Database db(dir.path());
    Cursor c = db.cursor("WIDE");
    // The text read still works; only the numeric reads must refuse.
    EXPECT_EQ(c.getString("BIG"), std::string(25, '9'));
    try {
        c.getInt("BIG");
        ADD_FAILURE() << "read as a 64-bit number";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::ValueDoesNotFit) << e.what();
    }
    EXPECT_THROW(c.getMoney("BIG"), XbaseError);
}

// Numbers in another program's form (leading zeros, fewer decimals, left
// aligned, blanks as zeros, a minus on zero) read as their values, and a
// copy into a like field stores them as this engine writes them; numbers
// already in this engine's form are copied as they stand.
TEST(XbaseMalformedTest, NumbersInAnotherProgramsFormReadAsTheirValues) {
    const struct {
        // AMT is N(8,2) and QTY N(6,0); COPY N(8,2) starts blank in every record.
        std::string amt, qty;  // stored N(8,2) and N(6,0) bytes
        std::string money;     // getMoney, as text
        std::int64_t whole;    // getInt
        std::string copied;    // AMT copied into COPY N(8,2)
    } cases[] = {
        {"   12.50", "     7", "12.5000", 7, "   12.50"},
        {"  012.50", "000007", "12.5000", 7, "   12.50"},
        {"    12.5", "  7   ", "12.5000", 7, "   12.50"},
        {"12.50   ", "7     ", "12.5000", 7, "   12.50"},
        {"        ", "      ", "0.0000", 0, "        "},
        {std::string(8, '\0'), std::string(6, '\0'), "0.0000", 0, "        "},
        {"   -0.00", "    -0", "0.0000", 0, "    0.00"},
        {"  -12.05", "   -70", "-12.0500", -70, "  -12.05"},
        {"99999.99", "999999", "99999.9900", 999999, "99999.99"},
    };
    std::vector<std::string> records;
    // 1 + 8 + 6 + 8 = 23 bytes, matching the three fields RawTable adds up.
    for (const auto& k : cases) records.push_back(" " + k.amt + k.qty + std::string(8, ' '));
    tvtest::TempDir dir;
    WriteBytes(dir / "AMOUNTS.DBF",
               RawTable({{"AMT", 'N', 8, 2}, {"QTY", 'N', 6, 0}, {"COPY", 'N', 8, 2}}, records));
    Database db(dir.path());
    Cursor c = db.cursor("AMOUNTS");
    for (const auto& k : cases) {
        SCOPED_TRACE("\"" + k.amt + "\" \"" + k.qty + "\"");
        ASSERT_FALSE(c.eof());
        EXPECT_EQ(c.getMoney("AMT").toString(4), k.money);
        EXPECT_EQ(c.getInt("QTY"), k.whole);
        // The copy is made inside an edit and cancelled, so each record's stored bytes stay as
        // written for the later reads.
        c.edit();
        c.copyField("COPY", c, "AMT");
        EXPECT_EQ(c.getRaw("COPY"), k.copied);
        c.cancel();
        c.next();
    }
}

// ---- memo files ---------------------------------------------------------------

TEST(XbaseMalformedTest, MemoReferencesBeyondTheMemoFileReadBlankAndAreKept) {
    tvtest::TempDir dir;
    MakeSample(dir.path());
    std::string dbf = ReadBytes(dir / "SAMPLE.DBF");
    // Little-endian header length from bytes 8 and 9.
    const std::size_t headerLength =
        std::size_t(static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8);
    // The sample layout: flag, NAME, AMT, PAID and FLAG come before the memo reference at offset
    // 40.
    const std::size_t recordLength = 1 + 20 + 10 + 8 + 1 + 10;
    auto memoField = [&](int recno) {
        // Example: record 2's reference starts at headerLength + 50 + 40.
        return headerLength + std::size_t(recno - 1) * recordLength + 40;
    };
    // Record 4's memo claims to be longer than the whole memo file.
    const std::uint64_t block4 = std::stoull(dbf.substr(memoField(4), 10));
    std::string fpt = ReadBytes(dir / "SAMPLE.FPT");
    // The test takes blocks as 64 bytes; four bytes into the block it writes a length far beyond
    // the file.
    PutBe32(fpt, std::size_t(block4 * 64 + 4), 0x7FFFFFF0u);
    WriteBytes(dir / "SAMPLE.FPT", fpt);
    dbf.replace(memoField(1), 10, "9999999999");  // far beyond the file
    dbf.replace(memoField(2), 10, "      4000");  // just beyond it
    dbf.replace(memoField(3), 10, "    12abcd");  // not a number
    WriteBytes(dir / "SAMPLE.DBF", dbf);
    Database db(dir.path());
    Cursor c = db.cursor("SAMPLE");
    // A memo that is not there reads blank, so that the rest of the record
    // (and of the table) can still be used.
    for (std::uint32_t r : {1u, 2u, 4u}) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(c.go(r));
        EXPECT_EQ(c.getMemo("NOTES"), "");
        EXPECT_EQ(c.getString("NOTES"), "");
        EXPECT_EQ(c.getString("NAME"),
                  std::vector<std::string>({"", "Aoife", "Brian", "", "Dara"})[r]);
    }
    // Saving another field of the record leaves the reference as it was.
    ASSERT_TRUE(c.go(2));
    c.edit();
    c.setString("NAME", "Bríd");
    c.post();
    // Closing writes out everything, so the bytes compared next are those on disk.
    db.closeAll();
    EXPECT_EQ(ReadBytes(dir / "SAMPLE.DBF").substr(memoField(2), 10), "      4000");
    // The memo file must be byte for byte the damaged one, so posting a change to another field
    // wrote no memo.
    EXPECT_EQ(ReadBytes(dir / "SAMPLE.FPT"), fpt);
    c = db.cursor("SAMPLE");
    ASSERT_TRUE(c.go(3));
    EXPECT_EQ(c.getMemo("NOTES"), "");
    ASSERT_TRUE(c.go(5));
    // Record 5's undamaged memo still reads in full after its neighbours failed.
    EXPECT_EQ(c.getMemo("NOTES"), std::string(150, 'e'));
    // A damaged reference is mended by writing a new memo.
    ASSERT_TRUE(c.go(1));
    c.edit();
    c.setMemo("NOTES", "mended");
    c.post();
    EXPECT_EQ(c.getMemo("NOTES"), "mended");
}

TEST(XbaseMalformedTest, NewMemosNeverOverwriteMemosInUse) {
    // The free-block pointer of the memo file is a hint: when it points
    // back into blocks that records use (another program's crash, a copy of
    // an old header) or far beyond the file, new memos still go after the
    // last block of the file.
    struct Case {
        const char* what;
        // Written big-endian at offset 0 of the memo file, over its free-block pointer.
        std::uint32_t pointer;
    };
    for (const Case& k :
         {Case{"pointer at the first block", 8u}, Case{"pointer inside the memos", 10u},
          Case{"pointer at the top of its range", 0xFFFFFFFFu}, Case{"zero pointer", 0u}}) {
        SCOPED_TRACE(k.what);
        tvtest::TempDir dir;
        MakeSample(dir.path());
        std::string fpt = ReadBytes(dir / "SAMPLE.FPT");
        const std::size_t sizeBefore = fpt.size();
        PutBe32(fpt, 0, k.pointer);
        WriteBytes(dir / "SAMPLE.FPT", fpt);
        {
            Database db(dir.path());
            Cursor c = db.cursor("SAMPLE");
            for (int i = 0; i < 3; ++i) {
                c.append();
                c.setString("NAME", "New" + std::to_string(i));
                c.setMemo("NOTES", std::string(100, char('v' + i)));
                c.post();
            }
        }
        // Three 100-byte memos must add less than 768 bytes, which rules out writing them at a
        // pointer far beyond the file.
        EXPECT_LT(std::filesystem::file_size(dir / "SAMPLE.FPT"), sizeBefore + 3 * 256);
        Database db(dir.path());
        Cursor c = db.cursor("SAMPLE");
        for (std::uint32_t r = 1; r <= 8; ++r) {
            ASSERT_TRUE(c.go(r));
            // Records 1 to 5 keep their original memos; records 6, 7 and 8 hold 100 'v's, 'w's and
            // 'x's.
            const std::string want = r <= 5 ? std::string(std::size_t(30 * r), char('a' + r - 1))
                                            : std::string(100, char('v' + r - 6));
            EXPECT_EQ(c.getMemo("NOTES"), want) << "record " << r;
        }
    }
}

// ---- index files --------------------------------------------------------------

TEST(XbaseMalformedTest, AnUnusableTagLeavesTheTableOpenAndIsReportedByName) {
    tvtest::TempDir dir;
    MakeSample(dir.path());
    // A tag on a field the table no longer has, one that is not an
    // expression at all and a name given twice: the table must still open
    // so that a reindex can mend it.
    std::ofstream(dir / "SAMPLE.CDX", std::ios::binary | std::ios::trunc)
        << "TVXBASE-TAGS 1\r\nTAG1\tA\tUPPER(NAME)\r\nOLD\tA\tSTR(EMPNO,5)\r\nBAD\tA\tSTR((AMT\r\n"
        << "TAG1\tD\tAMT\r\nNOKEY\tA\t\r\n";
    Database db(dir.path());
    auto t = db.openTable("SAMPLE");
    Cursor c(t);
    c.setTag("TAG1");
    // The seek on an upper-cased name shows that TAG1 keeps its first, UPPER(NAME), definition.
    ASSERT_TRUE(c.seek("CIARA"));
    try {
        c.setTag("OLD");
        ADD_FAILURE() << "a tag on a missing field was chosen";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotFound);
        // The message must point the user to a reindex.
        EXPECT_NE(std::string(e.what()).find("reindex"), std::string::npos) << e.what();
    }
    EXPECT_THROW(c.setTag("BAD"), XbaseError);
    // The new TAG2 is keyed on AMT; first() landing on Éanna, whose amount of 500.50 is the
    // largest, shows that this tag runs from the largest amount down.
    t->reindex({{"TAG1", "UPPER(NAME)"}, {"TAG2", "AMT", "", false, true}});
    c.setTag("TAG2");
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.getString("NAME"), "Éanna");
}

// ---- expressions --------------------------------------------------------------

class XbaseHostileExpressionTest : public ::testing::Test {
protected:
    // Each test gets a fresh sample table in its own directory.
    void SetUp() override {
        MakeSample(dir.path());
        db = std::make_unique<Database>(dir.path());
        cur = std::make_unique<Cursor>(db->openTable("SAMPLE"));
    }
    // Members are destroyed in reverse order, so the cursor goes before the database and both go
    // before the directory.
    tvtest::TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Cursor> cur;
};

// n copies of s joined: Repeat("(", 3) is "(((".
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(XbaseHostileExpressionTest, DeepNestingIsRefusedNotAStackOverflow) {
    // 200000 levels, far more than a recursive parser could descend on a normal stack.
    const int n = 200000;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"parentheses", Repeat("(", n) + "AMT > 1" + Repeat(")", n)},
        {"signs", "AMT = " + Repeat("-", n) + "1"},
        {"negations", Repeat(".NOT. ", n) + "FLAG"},
        {"calls", Repeat("UPPER(", n) + "NAME" + Repeat(")", n) + " = 'A'"},
        {"a long sum", "AMT" + Repeat("+AMT", n) + " > 0"},
        {"a long difference of dates", "PAID" + Repeat("-1", n) + " > PAID"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        try {
            cur->setFilter(text);
            ADD_FAILURE() << "accepted";
        } catch (const XbaseError& e) {
            EXPECT_EQ(e.code(), ErrorCode::BadExpression);
            // The message must not quote the whole 200000-level text.
            EXPECT_LT(std::string(e.what()).size(), 2000u) << "the message repeats the whole text";
        }
    }
    // A refused filter leaves the previous empty filter in place.
    EXPECT_EQ(cur->filter(), "");
}

TEST_F(XbaseHostileExpressionTest, LongListsOfConditionsAndKeyPartsStillWork) {
    // The range filters of the enquiry screens join a condition per column
    // with .AND.; a pick list joins hundreds of .OR.s.
    std::string anyOf = "AMT = 300.5";
    // Only 300.5 matches, Ciara's amount; none of the 2000 amounts from 10000 to 11999 occurs.
    for (int i = 0; i < 2000; ++i) anyOf += " .OR. AMT = " + std::to_string(10000 + i);
    cur->setFilter(anyOf);
    EXPECT_EQ(cur->count(), 1u);
    // After the count, the cursor is expected on the single match.
    EXPECT_EQ(cur->getString("NAME"), "Ciara");

    std::string allOf = "AMT >= 0";
    // 2001 conditions that every record meets, so all five count.
    for (int i = 0; i < 2000; ++i) allOf += " .AND. UPPER(NAME) >= UPPER(\"A\") ";
    cur->setFilter(allOf);
    EXPECT_EQ(cur->count(), 5u);

    std::string joined = "UPPER(LEFT(NAME,1))";
    for (int i = 0; i < 200; ++i) joined += "+LEFT(NAME,1)";
    // Each key is its first letter, upper-cased, followed by 200 more copies, and only Dara's
    // begins with "DD". The count of one shows that = takes the 201-character key as matching the
    // two-character text.
    cur->setFilter(joined + " = 'DD'");
    EXPECT_EQ(cur->count(), 1u);
    EXPECT_EQ(cur->getString("NAME"), "Dara");
}

TEST_F(XbaseHostileExpressionTest, ExtremeNumbersInFunctionsAndDateArithmetic) {
    ASSERT_TRUE(cur->go(3));  // Ciara, 300.50, 10/03/2025
    // Numbers far beyond any int: 1e40 and an overflow to infinity.
    const std::string big = "(99999999999999999999*99999999999999999999)";
    const std::string inf =
        big + "*" + big + "*" + big + "*" + big + "*" + big + "*" + big + "*" + big + "*" + big;
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"LEFT(NAME," + big + ")", "Ciara"},
        {"LEFT(NAME,-" + big + ")+'|'", "|"},
        {"SUBSTR(NAME," + big + ")+'|'", "|"},
        {"SUBSTR(NAME,-" + big + ",2)", "Ci"},
        {"SUBSTR(NAME,2," + inf + ")", "iara"},
        {"SUBSTR(NAME,2,-" + inf + ")+'|'", "|"},
        {"STR(AMT,-" + big + ")+'|'", "|"},
        {"STR(AMT,5," + big + ")", "300.5"},
        {"STR(AMT,6,-" + inf + ")", "   301"},
        {"STR(AMT*" + inf + ",4)", "****"},
        {"STR(" + inf + "-" + inf + ",4)", "****"},
        {"DTOS(PAID+" + big + ")+'|'", "        |"},
        {"DTOS(PAID-1000000000000000)+'|'", "        |"},
        {"DTOS(PAID+(" + inf + "-" + inf + "))+'|'", "        |"},
        {"DTOS(PAID+36500)", "21250214"},
    };
    for (const auto& [expr, want] : keys) {
        SCOPED_TRACE(expr);
        // The order evaluates the key of every record; then the current one.
        cur->setOrderExpression(expr);
        ASSERT_TRUE(cur->go(3));
        std::string key = cur->currentKey();
        // Keys come padded with blanks; trimming them lets the expected strings omit the padding.
        key.erase(key.find_last_not_of(' ') + 1);
        EXPECT_EQ(key, want);
    }
    // A key that comes out longer than the engine's key limit is refused.
    EXPECT_THROW(cur->setOrderExpression("STR(AMT," + big + ")"), XbaseError);
}

// ---- randomized --------------------------------------------------------------

// Mutated copies of a good table: header bytes, counts and lengths, memo
// references, the memo file's header and blocks, and the tag file.
TEST(XbaseRandomizedTest, MutatedTableFilesOpenOrFailWithXbaseError) {
    tvtest::TempDir origin;
    MakeSample(origin.path());
    const std::string dbf = ReadBytes(origin / "SAMPLE.DBF");
    const std::string fpt = ReadBytes(origin / "SAMPLE.FPT");
    const std::string cdx = ReadBytes(origin / "SAMPLE.CDX");
    // Little-endian header length from bytes 8 and 9 of the unmutated table.
    const std::size_t headerLength =
        std::size_t(static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8);
    // The sample's record length, 1 + 20 + 10 + 8 + 1 + 10.
    const std::size_t recordLength = 50;

    std::mt19937 rng(20250131);
    // Returns 0 for an empty range instead of taking a remainder by zero.
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    auto anyByte = [&] { return char(rng() & 0xFF); };
    const std::uint32_t edgeNumbers[] = {
        0,      1,       2,          7,           8,           31,         32,   33,
        64,     65,      255,        256,         511,         512,        4096, 0x7FFF,
        0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu};
    auto edgeNumber = [&] {
        // Two draws in three come from the list of edge values; otherwise the value is any 32-bit
        // number.
        return rng() % 3 ? edgeNumbers[pick(std::size(edgeNumbers))] : std::uint32_t(rng());
    };

    tvtest::TempDir work;
    for (int iteration = 0; iteration < 150; ++iteration) {
        std::string d = dbf, m = fpt, x = cdx;
        // Tracks the field lengths as mutated, so the record length written below matches their
        // sum.
        int lengths[] = {20, 10, 8, 1, 10};
        // One to three mutations per iteration, drawn from twelve kinds.
        const int mutations = 1 + int(rng() % 3);
        std::string what;
        for (int k = 0; k < mutations; ++k) {
            switch (rng() % 12) {
                case 10:
                case 11: {  // a field's type and size, with a record length that adds up
                    const std::size_t f =
                        rng() % 2 ? 4 : pick(5);  // the last field reads past the record
                    static const int sizes[] = {0, 1, 2, 4, 7, 8, 9, 10, 11, 20, 30, 200};
                    lengths[f] = sizes[pick(std::size(sizes))];
                    // The type letter is chosen from eight.
                    SetByte(d, 32 + 32 * f + 11, "CNDLMFXc"[pick(8)]);
                    SetByte(d, 32 + 32 * f + 16, char(lengths[f]));
                    // Three times in four the decimals are zero; otherwise 0 to 39.
                    SetByte(d, 32 + 32 * f + 17, char(rng() % 4 ? 0 : rng() % 40));
                    // With the record length kept equal to the sum, the header passes that check
                    // and the bad size reaches the field reads.
                    PutLe16(d, 10,
                            unsigned(1 + lengths[0] + lengths[1] + lengths[2] + lengths[3] +
                                     lengths[4]));
                    what += " field-layout";
                    break;
                }
                case 0:  // bytes of the header
                    for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i)
                        SetByte(d, pick(headerLength), anyByte());
                    what += " header-bytes";
                    break;
                case 1:
                    PutLe32(d, 4, edgeNumber());
                    what += " count";
                    break;
                case 2:
                    PutLe16(d, 8, edgeNumber() & 0xFFFF);
                    what += " header-length";
                    break;
                case 3:
                    PutLe16(d, 10, edgeNumber() & 0xFFFF);
                    what += " record-length";
                    break;
                case 4:
                    // Any length from empty to the whole file.
                    d.resize(pick(d.size() + 1));
                    what += " dbf-cut";
                    break;
                case 5: {  // a memo reference
                    // Record 1 to 5's memo reference, at offset 40 of its 50 bytes.
                    const std::size_t at = headerLength + pick(5) * recordLength + 40;
                    std::string ref = std::to_string(edgeNumber());
                    if (rng() % 4 == 0) ref = std::string(10, '9');
                    // Left aligned and padded to the field's ten bytes; the write is skipped when
                    // a cut has already removed those bytes.
                    ref.resize(10, ' ');
                    if (at + 10 <= d.size()) d.replace(at, 10, ref);
                    what += " memo-ref";
                    break;
                }
                case 6:  // the memo file's free pointer and block size
                    PutBe32(m, 0, edgeNumber());
                    // Half the time the 16-bit value at offset 6 is damaged as well.
                    if (rng() % 2) PutLe16(m, 6, edgeNumber() & 0xFFFF);
                    what += " memo-header";
                    break;
                case 7:  // a memo block's type and length, or a cut memo file
                    if (rng() % 2) {
                        // A length or type word somewhere after the 512-byte header, placed using
                        // the original file's size; PutBe32 skips it if a cut has already removed
                        // those bytes.
                        PutBe32(m, 512 + pick(fpt.size() - 512 - 8), edgeNumber());
                    } else {
                        m.resize(pick(m.size() + 1));
                    }
                    what += " memo-blocks";
                    break;
                case 8:  // the tag file's text
                    for (int i = 0, n = 1 + int(rng() % 6); i < n && !x.empty(); ++i)
                        SetByte(x, pick(x.size()), "()+,'\"\t\r\nAZ09.-*"[pick(17)]);
                    what += " tag-file";
                    break;
                default:  // bytes of a record
                    for (int i = 0, n = 1 + int(rng() % 8); i < n; ++i)
                        SetByte(d, headerLength + pick(dbf.size() - headerLength), anyByte());
                    what += " record-bytes";
                    break;
            }
        }
        // Emptying the directory keeps files rewritten or created by the previous iteration from
        // being read by this one.
        for (const auto& entry : std::filesystem::directory_iterator(work.path()))
            std::filesystem::remove(entry);
        WriteBytes(work / "SAMPLE.DBF", d);
        WriteBytes(work / "SAMPLE.FPT", m);
        WriteBytes(work / "SAMPLE.CDX", x);
        // The trace names the iteration and its mutations, so a failure with the fixed seed can be
        // found again.
        Exercise(work.path(), "iteration " + std::to_string(iteration) + ":" + what);
    }
}

// Random expressions of every type with extreme arguments, valid or
// damaged afterwards.
class ExpressionMaker {
public:
    // Holds a reference to the caller's generator, so the texts are drawn from the same sequence
    // as the test's other choices.
    explicit ExpressionMaker(std::mt19937& rng) : rng_(rng) {}

    std::string make(char type, int depth) {
        // Depth 0 always gives a leaf; above that, one call in three stops early.
        const bool leaf = depth <= 0 || rng_() % 3 == 0;
        switch (type) {
            case 'N': {
                static const char* leaves[] = {"AMT",
                                               "0",
                                               "1",
                                               "2.5",
                                               "255",
                                               "99999999999999999999",
                                               "(99999999999999999999*99999999999999999999)"};
                // A quarter of the numeric leaves are negated.
                if (leaf)
                    return (rng_() % 4 == 0 ? "-" : "") +
                           std::string(leaves[rng_() % std::size(leaves)]);
                switch (rng_() % 5) {
                    case 0:
                        return "(" + make('N', depth - 1) + "+" + make('N', depth - 1) + ")";
                    case 1:
                        return "(" + make('N', depth - 1) + "*" + make('N', depth - 1) + ")";
                    case 2:
                        return "(" + make('N', depth - 1) + "/" + make('N', depth - 1) + ")";
                    case 3:
                        // The difference of two dates is numeric.
                        return "(" + make('D', depth - 1) + "-" + make('D', depth - 1) + ")";
                    default:
                        return "-" + make('N', depth - 1);
                }
            }
            case 'C': {
                static const char* leaves[] = {"NAME",  "'x'",          "\"\"",
                                               "NOTES", "'31/12/2025'", "'\xC3\xA9'"};
                // Leaves include a memo field, text shaped like a date and a two-byte UTF-8
                // character.
                if (leaf) return leaves[rng_() % std::size(leaves)];
                switch (rng_() % 6) {
                    case 0:
                        return "STR(" + make('N', depth - 1) + "," + make('N', depth - 1) + "," +
                               make('N', depth - 1) + ")";
                    case 1:
                        return "SUBSTR(" + make('C', depth - 1) + "," + make('N', depth - 1) + "," +
                               make('N', depth - 1) + ")";
                    case 2:
                        return "LEFT(" + make('C', depth - 1) + "," + make('N', depth - 1) + ")";
                    case 3:
                        return "UPPER(" + make('C', depth - 1) + ")";
                    case 4:
                        return "DTOS(" + make('D', depth - 1) + ")";
                    default:
                        return make('C', depth - 1) + "+" + make('C', depth - 1);
                }
            }
            case 'D': {
                // A date leaf is the date field or a converted constant.
                if (leaf) return rng_() % 2 ? "PAID" : "CTOD('01/02/2025')";
                switch (rng_() % 3) {
                    case 0:
                        return "CTOD(" + make('C', depth - 1) + ")";
                    case 1:
                        return "(" + make('D', depth - 1) + "+" + make('N', depth - 1) + ")";
                    default:
                        return "(" + make('D', depth - 1) + "-" + make('N', depth - 1) + ")";
                }
            }
            // Reached for 'L' and any other type letter, and always yields a logical expression.
            default: {
                if (leaf) return rng_() % 2 ? "FLAG" : ".T.";
                static const char* ops[] = {"=", "==", "<>", "#", "<", "<=", ">", ">="};
                const char types[] = {'N', 'C', 'D', 'L'};
                const char t = types[rng_() % 4];
                switch (rng_() % 4) {
                    case 0:
                        return ".NOT. " + make('L', depth - 1);
                    case 1:
                        return "EMPTY(" + make(t, depth - 1) + ")";
                    case 2:
                        return "(" + make('L', depth - 1) + (rng_() % 2 ? " .AND. " : " .OR. ") +
                               make('L', depth - 1) + ")";
                    default:
                        // Logical operands would need no operator, so a single logical expression
                        // is returned.
                        if (t == 'L') return make('L', depth - 1);
                        // Both sides share one type, so the comparison is well typed before any
                        // mutation.
                        return make(t, depth - 1) + " " + ops[rng_() % std::size(ops)] + " " +
                               make(t, depth - 1);
                }
            }
        }
    }

private:
    std::mt19937& rng_;
};

TEST(XbaseRandomizedTest, MutatedExpressionsCompileAndEvaluateOrFailWithXbaseError) {
    tvtest::TempDir dir;
    MakeSample(dir.path());
    Database db(dir.path());
    Cursor c = db.cursor("SAMPLE");
    const std::vector<std::string> pieces = {
        "(",      ")",      ",",     "'",    "\"",  ".",       "+",     "-",      "*",
        "/",      "=",      "==",    "<>",   "#",   "!",       "<",     ">=",     " .AND. ",
        " .OR. ", ".NOT.",  ".T.",   ".F.",  ".X",  "STR(",    "DTOS(", "UPPER(", "SUBSTR(",
        "LEFT(",  "EMPTY(", "CTOD(", "NAME", "AMT", "PAID",    "FLAG",  "NOTES",  "0",
        "1e308",  "\xC3",   "\xFF",  "\t",   "''",  "NOSUCH(", "1.2.3"};
    std::mt19937 rng(42);
    ExpressionMaker maker(rng);
    int compiled = 0;
    for (int iteration = 0; iteration < 1500; ++iteration) {
        // A random result type and a depth of 1 to 5.
        std::string text = maker.make("NCDL"[rng() % 4], 1 + int(rng() % 5));
        // Half the texts are damaged with one to three edits: inserting a piece, erasing one to
        // four characters or replacing a byte.
        if (rng() % 2) {
            for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) {
                const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
                switch (rng() % 3) {
                    case 0:
                        text.insert(at, pieces[rng() % pieces.size()]);
                        break;
                    case 1:
                        text.erase(at, 1 + rng() % 4);
                        break;
                    default:
                        if (at < text.size()) text[at] = char(rng() & 0xFF);
                        break;
                }
            }
        }
        SCOPED_TRACE(text);
        try {
            // Compiling first tells which branch to take: logical expressions become filters, and
            // all others become orders.
            const Expression e = Expression::compile(text, c.table().fields());
            ++compiled;
            if (e.type() == ValueType::Logical) {
                c.setFilter(text);
                c.count();
                c.clearFilter();
            } else {
                c.setOrderExpression(text, rng() % 2 == 0);
                c.last();
                c.currentKey();
                // Leaves the expression order before the next iteration.
                c.setTag("");
            }
        } catch (const XbaseError& e) {
            // Errors that come during evaluation, not just while compiling, must also be reported
            // as BadExpression.
            EXPECT_EQ(e.code(), ErrorCode::BadExpression) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << typeid(e).name() << ": " << e.what();
        }
    }
    // Enough of the texts must be valid to reach evaluation.
    EXPECT_GT(compiled, 700);
}

}  // namespace
