// Records, tags and cursors stay consistent through edits that move keys,
// deletes, recalls, packs, zaps and transactions, with several cursors
// open on one table; transactions keep their locks and stay all or nothing
// when a commit fails half way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "xbase_test_util.h"

using namespace tv::xbase;
using tv::Date;
using tv::Money;

namespace {

using xbtest::QuickLocks;

// NAMES: six records A..F in record order, tag NAME.
Cursor MakeNames(Database& db) {
    db.createTable("NAMES", {{"ID", 'N', 3, 0}, {"NAME", 'C', 10, 0}}, {{"NAME", "NAME"}});
    Cursor c = db.cursor("NAMES");
    for (int i = 0; i < 6; ++i) {
        c.append();
        c.setInt("ID", i + 1);
        c.setString("NAME", std::string(1, char('A' + i)));
        c.post();
    }
    return c;
}

std::vector<std::string> NamesInOrder(Cursor& c) {
    std::vector<std::string> out;
    for (bool ok = c.first(); ok; ok = c.next()) out.push_back(c.getString("NAME"));
    return out;
}

using xbtest::MakeCompany;

TEST(XbaseCursorIntegrityTest, PackKeepsEveryCursorOnItsOwnRecord) {
    tvtest::TempDir dir;
    Database db(dir.path());
    Cursor writer = MakeNames(db);
    Cursor onD = db.cursor("NAMES");
    onD.setTag("NAME");
    ASSERT_TRUE(onD.seek("D"));
    Cursor onB = db.cursor("NAMES");
    ASSERT_TRUE(onB.go(2));
    Cursor editingC = db.cursor("NAMES");
    ASSERT_TRUE(editingC.go(3));
    editingC.edit();
    editingC.setString("NAME", "C2");

    for (std::uint32_t r : {1u, 2u}) {
        ASSERT_TRUE(writer.go(r));
        writer.deleteRecord();
    }
    writer.table().pack();  // C, D, E, F are now records 1 to 4

    EXPECT_EQ(onD.getString("NAME"), "D");
    EXPECT_EQ(onD.recNo(), 2u);
    ASSERT_TRUE(onD.next());
    EXPECT_EQ(onD.getString("NAME"), "E");
    // The cursor whose record was packed away has no record any more.
    EXPECT_EQ(onB.getString("NAME"), "");
    EXPECT_EQ(onB.recNo(), 0u);
    EXPECT_TRUE(onB.eof());
    // The edit begun before the pack lands on its own record, not on the
    // record that now has its old number.
    editingC.post();
    EXPECT_EQ(editingC.recNo(), 1u);
    writer.setTag("NAME");
    EXPECT_EQ(NamesInOrder(writer), (std::vector<std::string>{"C2", "D", "E", "F"}));
    ASSERT_TRUE(writer.go(3));
    EXPECT_EQ(writer.getString("NAME"), "E");
}

TEST(XbaseCursorIntegrityTest, ZapEndsEditsOfRecordsThatAreGone) {
    tvtest::TempDir dir;
    Database db(dir.path());
    Cursor writer = MakeNames(db);
    Cursor positioned = db.cursor("NAMES");
    ASSERT_TRUE(positioned.go(4));
    Cursor editing = db.cursor("NAMES");
    ASSERT_TRUE(editing.go(1));
    editing.edit();
    editing.setString("NAME", "Z");
    Cursor appending = db.cursor("NAMES");
    appending.append();
    appending.setString("NAME", "NEW");

    writer.table().zap();

    EXPECT_EQ(positioned.getString("NAME"), "");
    EXPECT_TRUE(positioned.eof() && positioned.bof());
    try {
        editing.post();
        ADD_FAILURE() << "posted an edit of a zapped record";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::InvalidState) << e.what();
    }
    EXPECT_EQ(editing.state(), Cursor::State::Browse);  // the edit is dropped, the cursor usable
    EXPECT_EQ(writer.recordCount(), 0u);
    appending.post();  // a new record does not depend on the old ones
    EXPECT_EQ(writer.recordCount(), 1u);
    writer.setTag("NAME");
    EXPECT_EQ(NamesInOrder(writer), (std::vector<std::string>{"NEW"}));
    editing.setTag("NAME");
    EXPECT_TRUE(editing.seek("NEW"));
}

TEST(XbaseTransactionIntegrityTest, RollbackOfAppendsAndEditsOnSeveralTables) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    Database db(dir.path());
    auto pay = db.cursor("PAYMENT");
    pay.setTag("TAG5");
    auto emp = db.cursor("EMPLOYEE");
    emp.setTag("TAG1");
    auto late = db.cursor("EMPLOYEE");
    auto untouched = db.cursor("PAYMENT");

    auto tx = db.beginTransaction();
    xbtest::AddPayment(pay, 2, 1, "01", "250.00");
    xbtest::AddPayment(pay, 2, 2, "01", "260.00");
    ASSERT_TRUE(emp.seek(2.0));
    emp.edit();
    emp.setDecimal("CUMPAY", "610");
    emp.setMemo("NOTES", "weeks 1 and 2");
    emp.post();
    ASSERT_TRUE(emp.seek(1.0));
    emp.deleteRecord();
    emp.append();
    emp.setInt("EMPNO", 4);
    emp.post();
    // An edit begun inside the group and still open when it is dropped.
    ASSERT_TRUE(late.go(3));
    late.edit();
    late.setDecimal("CUMPAY", "999");
    EXPECT_TRUE(pay.seek("    2 2"));  // on an appended record
    ASSERT_TRUE(untouched.go(1));      // and another, left alone from here

    tx.rollback();

    EXPECT_EQ(pay.recordCount(), 0u);
    EXPECT_EQ(pay.getString("EMPNO"), "");
    EXPECT_TRUE(pay.eof());
    EXPECT_EQ(emp.recordCount(), 3u);
    EXPECT_EQ(xbtest::Walk(emp), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(emp.seek(2.0));
    EXPECT_EQ(emp.getMoney("CUMPAY"), Money::parseOrThrow("100"));
    EXPECT_EQ(emp.getMemo("NOTES"), "");
    EXPECT_FALSE(emp.seek(4.0));
    try {
        late.post();
        ADD_FAILURE() << "an edit of a rolled-back group was posted on its own";
    } catch (const XbaseError& e) {
        EXPECT_EQ(e.code(), ErrorCode::InvalidState) << e.what();
    }
    EXPECT_EQ(late.state(), Cursor::State::Browse);
    EXPECT_EQ(late.getMoney("CUMPAY"), Money::parseOrThrow("100"));

    // A new record takes the number of a rolled-back one; the cursor that
    // stood on the old record is not moved onto it.
    auto other = db.cursor("PAYMENT");
    xbtest::AddPayment(other, 3, 9);
    EXPECT_EQ(other.recNo(), 1u);
    EXPECT_EQ(untouched.getString("EMPNO"), "");
    EXPECT_EQ(untouched.recNo(), 0u);
    db.closeAll();

    Database again(dir.path());
    auto check = again.cursor("EMPLOYEE");
    check.setTag("TAG1");
    EXPECT_EQ(check.count(), 3u);
    EXPECT_EQ(again.cursor("PAYMENT").recordCount(), 1u);
}

TEST(XbaseTransactionIntegrityTest, CommitKeepsACursorOnItsAppendedRecord) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    {
        Database db(dir.path());
        auto pay = db.cursor("PAYMENT");
        pay.setTag("TAG5");
        auto tx = db.beginTransaction();
        for (int w = 1; w <= 3; ++w) xbtest::AddPayment(pay, 1, w);
        auto emp = db.cursor("EMPLOYEE");
        ASSERT_TRUE(emp.go(1));
        emp.edit();
        emp.setMemo("NOTES", "three weeks");
        emp.post();
        tx.commit();
        EXPECT_EQ(pay.recNo(), 3u);
        EXPECT_EQ(pay.getInt("WEEKNO"), 3);
        ASSERT_TRUE(pay.prior());
        EXPECT_EQ(pay.getInt("WEEKNO"), 2);
        ASSERT_TRUE(pay.next());
        EXPECT_FALSE(pay.next());
        EXPECT_TRUE(pay.eof());
        EXPECT_EQ(pay.getInt("WEEKNO"), 3);
        pay.edit();  // the committed record is an ordinary one now
        pay.setDecimal("GROSS_PAY", "333");
        pay.post();
        EXPECT_EQ(emp.getMemo("NOTES"), "three weeks");
    }
    Database db(dir.path());
    auto pay = db.cursor("PAYMENT");
    pay.setTag("TAG5");
    ASSERT_TRUE(pay.seek("    1 3"));
    EXPECT_EQ(pay.getMoney("GROSS_PAY"), Money::parseOrThrow("333"));
    EXPECT_EQ(pay.count(), 3u);
    auto emp = db.cursor("EMPLOYEE");
    EXPECT_EQ(emp.getMemo("NOTES"), "three weeks");
}

TEST(XbaseTransactionIntegrityTest, ACommitThatFailsHalfWayIsUndone) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    {
        Database db(dir.path());
        static int tablesWritten;
        tablesWritten = 0;
        // The disk fills up after the first table of the group was written.
        detail::g_commitStageHook = [](int stage) {
            if (stage == 2 && tablesWritten++ == 0)
                throw XbaseError(ErrorCode::Io, "No space left on device");
        };
        auto tx = db.beginTransaction();
        auto emp = db.cursor("EMPLOYEE");
        ASSERT_TRUE(emp.go(2));
        emp.edit();
        emp.setDecimal("CUMPAY", "350");
        emp.setMemo("NOTES", "paid week 1");
        emp.post();
        auto pay = db.cursor("PAYMENT");
        xbtest::AddPayment(pay, 2, 1, "01", "250.00");
        EXPECT_THROW(tx.commit(), XbaseError);
        detail::g_commitStageHook = nullptr;
        EXPECT_FALSE(db.inTransaction());
        EXPECT_FALSE(std::filesystem::exists(dir / std::string(kJournalFileName)));
        EXPECT_EQ(emp.getMoney("CUMPAY"), Money::parseOrThrow("100"));
        EXPECT_EQ(pay.recordCount(), 0u);
        // Work goes on after the failure, outside a transaction.
        xbtest::AddPayment(pay, 3, 9);
        ASSERT_TRUE(emp.go(3));
        emp.edit();
        emp.setDecimal("CUMPAY", "120");
        emp.post();
    }
    Database db(dir.path());
    EXPECT_EQ(db.lastRecovery(), RecoveryResult::NothingToDo);
    auto pay = db.cursor("PAYMENT");
    EXPECT_EQ(pay.recordCount(), 1u);
    EXPECT_EQ(pay.getInt("EMPNO"), 3);
    auto emp = db.cursor("EMPLOYEE");
    ASSERT_TRUE(emp.go(2));
    EXPECT_EQ(emp.getMoney("CUMPAY"), Money::parseOrThrow("100"));
    EXPECT_EQ(emp.getMemo("NOTES"), "");
    ASSERT_TRUE(emp.go(3));
    EXPECT_EQ(emp.getMoney("CUMPAY"), Money::parseOrThrow("120"));
}

TEST(XbaseTransactionIntegrityTest, SharedWritesKeepTheirLocksUntilTheGroupEnds) {
    tvtest::TempDir dir;
    MakeCompany(dir.path());
    // Another user edits employee 1 and appends a payment; 1 bit per write
    // that was refused as locked.
    auto otherUser = [&] {
        return xbtest::InChild([&] {
            Database other(dir.path(), QuickLocks());
            int locked = 0;
            auto e = other.cursor("EMPLOYEE", OpenMode::Shared);
            if (!e.go(1)) return 9;
            try {
                e.edit();
                e.setDecimal("CUMPAY", "1");
                e.post();
            } catch (const XbaseError& x) {
                if (x.code() != ErrorCode::Locked) return 10;
                locked |= 1;
            }
            auto p = other.cursor("PAYMENT", OpenMode::Shared);
            try {
                xbtest::AddPayment(p, 7, 7);
            } catch (const XbaseError& x) {
                if (x.code() != ErrorCode::Locked) return 11;
                if (p.state() != Cursor::State::Browse) p.cancel();
                locked |= 2;
            }
            return locked;
        });
    };
    Database db(dir.path(), QuickLocks());
    auto emp = db.cursor("EMPLOYEE", OpenMode::Shared);
    auto pay = db.cursor("PAYMENT", OpenMode::Shared);
    auto tx = db.beginTransaction();
    ASSERT_TRUE(emp.go(1));
    emp.edit();
    emp.setDecimal("CUMPAY", "500");
    emp.post();
    xbtest::AddPayment(pay, 1, 1);
    // This process's own cursors keep working on the group's records.
    auto again = db.cursor("EMPLOYEE", OpenMode::Shared);
    ASSERT_TRUE(again.go(1));
    again.edit();
    again.setMemo("NOTES", "week 1");
    again.post();

    EXPECT_EQ(otherUser(), 3);  // both writes wait for the group
    tx.commit();
    EXPECT_EQ(otherUser(), 0);

    ASSERT_TRUE(emp.go(1));
    EXPECT_EQ(emp.getMoney("CUMPAY"), Money::parseOrThrow("1"));
    EXPECT_EQ(emp.getMemo("NOTES"), "week 1");
    pay.setTag("TAG3");
    EXPECT_EQ(pay.count(), 2u);
    EXPECT_TRUE(pay.seek(1.0));
    EXPECT_TRUE(pay.seek(7.0));
}

TEST(XbaseCursorIntegrityTest, APackedTableIsNotFoundAgainUnderItsOldFile) {
    // Packing gives the table a new file.  The old file's identity may come
    // back (the file system reuses it; here a second name keeps it alive):
    // opening that file must give that file, not the packed table.
    tvtest::TempDir dir;
    Database db(dir.path());
    Cursor c = MakeNames(db);
    ASSERT_TRUE(c.go(1));
    c.deleteRecord();
    std::filesystem::create_hard_link(dir / "NAMES.DBF", dir / "OLDNAMES.DBF");
    c.table().pack();
    auto old = db.openTable("OLDNAMES");
    EXPECT_NE(old.get(), c.tablePtr().get());
    EXPECT_EQ(old->name(), "OLDNAMES");
    EXPECT_EQ(old->recordCount(), 6u);
    EXPECT_EQ(c.recordCount(), 5u);
}

// ---- a random walk against a model ------------------------------------------

struct ModelRecord {
    int id = 0;
    std::string name;
    int day = 0;  // day of 2025
    bool deleted = false;
    std::string notes;
};

std::string Padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

TEST(XbaseRandomizedTest, TagsFollowEveryWriteOfSeveralCursorsAndTransactions) {
    tvtest::TempDir dir;
    Database db(dir.path());
    db.createTable(
        "MODEL",
        {{"ID", 'N', 5, 0}, {"NAME", 'C', 8, 0}, {"PAID", 'D', 8, 0}, {"NOTES", 'M', 10, 0}},
        {{"T1", "UPPER(NAME)+STR(ID,5)"}, {"T2", "DTOS(PAID)"}, {"T3", "ID", "", false, true}});
    std::vector<Cursor> cursors;
    for (int i = 0; i < 4; ++i) cursors.push_back(db.cursor("MODEL"));
    cursors[0].setTag("T1");
    cursors[1].setTag("T2");
    cursors[1].setShowDeleted(true);
    cursors[2].setTag("T3");
    cursors[2].setFilter("ID > 20");
    cursors[3].setShowDeleted(true);  // record order

    std::vector<ModelRecord> model, saved;
    std::optional<Transaction> tx;
    std::mt19937 rng(7);
    const char* names[] = {"ann", "Bob", "CARA", "dan", "Eve", "bob"};
    int nextId = 1;
    const Date jan1 = Date::fromYmd(2025, 1, 1);

    auto upper = [](std::string s) {
        for (auto& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    // The record numbers each cursor's view must walk, from the model.
    auto expected = [&](int which) {
        std::vector<std::pair<std::string, std::uint32_t>> keyed;
        for (std::uint32_t r = 1; r <= model.size(); ++r) {
            const auto& m = model[r - 1];
            char id[6];
            std::snprintf(id, sizeof id, "%5d", m.id);
            char date[9];
            std::snprintf(date, sizeof date, "%s", jan1.addDays(m.day).toDtos().c_str());
            switch (which) {
                case 0:
                    if (!m.deleted) keyed.emplace_back(upper(Padded(m.name, 8)) + id, r);
                    break;
                case 1:
                    keyed.emplace_back(date, r);
                    break;
                case 2:
                    if (!m.deleted && m.id > 20) keyed.emplace_back(id, r);
                    break;
                default:
                    keyed.emplace_back("", r);
                    break;
            }
        }
        std::sort(keyed.begin(), keyed.end());
        if (which == 2) std::reverse(keyed.begin(), keyed.end());
        std::vector<std::uint32_t> out;
        for (const auto& k : keyed) out.push_back(k.second);
        return out;
    };
    auto verify = [&](const std::string& after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(cursors[3].recordCount(), model.size());
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(xbtest::Walk(cursors[std::size_t(i)]), expected(i)) << "cursor " << i;
        Cursor& plain = cursors[3];
        for (std::uint32_t r = 1; r <= model.size(); ++r) {
            ASSERT_TRUE(plain.go(r));
            const auto& m = model[r - 1];
            ASSERT_EQ(plain.getInt("ID"), m.id);
            ASSERT_EQ(plain.getString("NAME"), m.name);
            ASSERT_EQ(plain.getDate("PAID"), jan1.addDays(m.day));
            ASSERT_EQ(plain.deleted(), m.deleted);
            if (r % 7 == 0) {
                ASSERT_EQ(plain.getMemo("NOTES"), m.notes);
            }
        }
    };

    for (int step = 0; step < 300; ++step) {
        Cursor& w = cursors[rng() % cursors.size()];
        const unsigned op = rng() % 100;
        std::string what;
        if (op < 35 || model.empty()) {
            ModelRecord m{nextId++, names[rng() % std::size(names)], int(rng() % 365), false,
                          rng() % 2 ? "note " + std::to_string(step) : ""};
            w.append();
            w.setInt("ID", m.id);
            w.setString("NAME", m.name);
            w.setDate("PAID", jan1.addDays(m.day));
            w.setMemo("NOTES", m.notes);
            w.post();
            model.push_back(m);
            what = "append";
        } else if (op < 60) {
            const std::uint32_t r = 1 + rng() % std::uint32_t(model.size());
            auto& m = model[r - 1];
            ASSERT_TRUE(w.go(r));
            w.edit();
            if (rng() % 2) {
                m.name = names[rng() % std::size(names)];
                w.setString("NAME", m.name);
            }
            if (rng() % 2) {
                m.day = int(rng() % 365);
                w.setDate("PAID", jan1.addDays(m.day));
            }
            if (rng() % 3 == 0) {
                m.notes = "edited " + std::to_string(step);
                w.setMemo("NOTES", m.notes);
            }
            w.post();
            what = "edit " + std::to_string(r);
        } else if (op < 75) {
            const std::uint32_t r = 1 + rng() % std::uint32_t(model.size());
            ASSERT_TRUE(w.go(r));
            if (model[r - 1].deleted) {
                w.recall();
                model[r - 1].deleted = false;
                what = "recall " + std::to_string(r);
            } else {
                w.deleteRecord();
                model[r - 1].deleted = true;
                what = "delete " + std::to_string(r);
            }
        } else if (op < 80 && !tx) {
            w.table().pack();
            model.erase(std::remove_if(model.begin(), model.end(),
                                       [](const ModelRecord& m) { return m.deleted; }),
                        model.end());
            what = "pack";
        } else if (op < 81 && !tx) {
            w.table().zap();
            model.clear();
            what = "zap";
        } else if (op < 90 && !tx) {
            tx = db.beginTransaction();
            saved = model;
            what = "begin";
        } else if (op < 95 && tx) {
            tx->commit();
            tx.reset();
            what = "commit";
        } else if (tx) {
            tx->rollback();
            tx.reset();
            model = saved;
            what = "rollback";
        } else {
            continue;
        }
        verify("step " + std::to_string(step) + ": " + what);
        if (HasFatalFailure()) return;
    }
    if (tx) tx->commit();
    cursors.clear();
    db.closeAll();
    Database reopened(dir.path());
    for (int i = 0; i < 4; ++i) cursors.push_back(reopened.cursor("MODEL"));
    cursors[0].setTag("T1");
    cursors[1].setTag("T2");
    cursors[1].setShowDeleted(true);
    cursors[2].setTag("T3");
    cursors[2].setFilter("ID > 20");
    cursors[3].setShowDeleted(true);
    verify("after reopening");
}

}  // namespace
