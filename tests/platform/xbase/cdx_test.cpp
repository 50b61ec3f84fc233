// The tables' compound index files: read by an independent reader, written
// by another program and read here, mended when stale or damaged, and
// consistent with the records after a crash at any point of a run of
// writes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>

#include "xbase_test_util.h"

using namespace tv::xbase;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The payment tags with a date and a logical key as well.
std::vector<TagDef> AllKindsOfTags() {
    auto tags = xbtest::PaymentTags();
    tags.push_back({"TAGP", "PAYDATE"});
    tags.push_back({"TAGL", "CEASED"});
    return tags;
}

// A payment table of `n` rows over many employees, so that every tag has
// several levels.
void MakePayments(const std::filesystem::path& dir, int n) {
    Database db(dir);
    db.createTable("PAYMENT", xbtest::PaymentFields(), AllKindsOfTags());
    auto c = db.cursor("PAYMENT");
    for (int i = 0; i < n; ++i)
        xbtest::AddPayment(c, (i * 7919) % 997 + 1, i % 52 + 1, i % 5 ? "01" : "02",
                           std::to_string(i % 300) + ".25");
}

TEST(XbaseCdxTest, AnIndependentReaderFindsEveryKeyOfEveryTagOnItsRecord) {
    if (!xbtest::HaveXBaseIndex())
        GTEST_SKIP() << "Perl's XBase::Index (libdbd-xbase-perl) is not installed";
    tvtest::TempDir dir;
    MakePayments(dir.path(), 3000);
    {
        // Changes of every kind after the first build: edits that move
        // keys, deletions, a committed and a rolled-back group.
        Database db(dir.path());
        auto c = db.cursor("PAYMENT");
        for (std::uint32_t r = 5; r <= 3000; r += 37) {
            ASSERT_TRUE(c.go(r));
            c.edit();
            c.setInt("EMPNO", int(r % 11));
            c.setString("SubmitCfm", "P");
            c.setBool("CEASED", r % 2 == 0);
            c.post();
        }
        for (std::uint32_t r = 7; r <= 3000; r += 101) {
            ASSERT_TRUE(c.go(r));
            c.deleteRecord();
        }
        auto tx = db.beginTransaction();
        for (int i = 0; i < 40; ++i) xbtest::AddPayment(c, 2000 + i, 53);
        ASSERT_TRUE(c.go(1));
        c.edit();
        c.setInt("WEEKNO", 0);
        c.post();
        tx.commit();
        auto undone = db.beginTransaction();
        for (int i = 0; i < 40; ++i) xbtest::AddPayment(c, 3000 + i, 1);
        undone.rollback();
    }
    EXPECT_EQ(xbtest::CompareWithIndependentReader(dir.path(), "PAYMENT"), "");
    EXPECT_EQ(xbtest::CompareWithRebuilt(dir.path(), "PAYMENT"), "");
}

// ---- an index written by another program -------------------------------------

// A compound index assembled here byte by byte from the published layout,
// with choices other than the engine's: leaves of at most five keys,
// entries of four bytes with eight-bit counts, no sharing of leading
// bytes, interior nodes of three children, the tag headers after the
// nodes, an unused page on the free list, expressions in lower case with
// blanks.
class ForeignCdx {
public:
    struct Tag {
        std::string name, expression;
        bool character;
        std::vector<std::pair<std::string, std::uint32_t>> entries;  // sorted
    };

    static std::string Build(const std::vector<Tag>& tags) {
        ForeignCdx w;
        w.out.assign(1024, '\0');                 // directory header
        const std::uint32_t freePage = w.page();  // left unused
        std::vector<std::pair<std::string, std::uint32_t>> dir;
        std::vector<std::uint32_t> roots;
        for (const auto& t : tags)
            roots.push_back(w.tree(t.entries, t.expression.size() ? KeyLength(t) : 0, t.character));
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const std::uint32_t at = std::uint32_t(w.out.size());
            w.out.append(1024, '\0');
            w.header(at, roots[i], std::uint16_t(KeyLength(tags[i])), 0x60, tags[i].expression);
            std::string name = tags[i].name;
            name.resize(10, ' ');
            dir.emplace_back(name, at);
        }
        std::sort(dir.begin(), dir.end());
        const std::uint32_t dirRoot = w.tree(dir, 10, true);
        w.header(0, dirRoot, 10, 0xE0, "");
        Le32(&w.out[4], freePage);
        return w.out;
    }

private:
    static std::size_t KeyLength(const Tag& t) {
        return t.entries.empty() ? 8 : t.entries.front().first.size();
    }
    static void Le32(char* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
    }
    static void Le16(char* p, std::uint16_t v) {
        p[0] = char(v);
        p[1] = char(v >> 8);
    }
    static void Be32(char* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = char(v >> (24 - 8 * i));
    }
    std::uint32_t page() {
        const auto at = std::uint32_t(out.size());
        out.append(512, '\0');
        return at;
    }
    void header(std::uint32_t at, std::uint32_t root, std::uint16_t keyLength,
                unsigned char options, const std::string& expr) {
        char* h = &out[at];
        Le32(h, root);
        Le32(h + 4, 0xFFFFFFFF);
        Le16(h + 12, keyLength);
        h[14] = char(options);
        h[15] = 1;
        std::memcpy(h + 512, expr.data(), expr.size());
        Le16(h + 504, std::uint16_t(expr.size() + 2));
        Le16(h + 506, 1);
        Le16(h + 510, std::uint16_t(expr.size() + 1));
    }
    // Leaves of up to five entries, then interior levels of three.
    std::uint32_t tree(const std::vector<std::pair<std::string, std::uint32_t>>& entries,
                       std::size_t kl, bool character) {
        const char fill = character ? ' ' : '\0';
        struct Made {
            std::uint32_t at;
            std::string lastKey;
            std::uint32_t lastRec;
        };
        std::vector<Made> level;
        for (std::size_t i = 0; i < entries.size() || level.empty(); i += 5) {
            const std::uint32_t at = page();
            char* p = &out[at];
            const std::size_t n =
                std::min<std::size_t>(5, entries.size() - std::min(i, entries.size()));
            Le16(p, 2);
            Le16(p + 2, std::uint16_t(n));
            Le32(p + 14, 0xFFFF);
            p[18] = char(0xFF);
            p[19] = char(0xFF);
            p[20] = 16;
            p[21] = 8;
            p[22] = 8;
            p[23] = 4;
            std::size_t end = 512, used = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const std::string& key = entries[i + k].first;
                std::size_t trail = 0;
                while (trail < kl && key[kl - 1 - trail] == fill) ++trail;
                end -= kl - trail;
                used += kl - trail;
                std::memcpy(p + end, key.data(), kl - trail);
                const std::uint32_t info = entries[i + k].second | std::uint32_t(trail)
                                                                       << 24;  // duplicates: 0
                Le32(p + 24 + 4 * k, info);
            }
            Le16(p + 12, std::uint16_t(488 - 4 * n - used));
            level.push_back({at, n ? entries[i + n - 1].first : std::string(kl, fill),
                             n ? entries[i + n - 1].second : 0});
            if (entries.empty()) break;
        }
        for (;;) {
            for (std::size_t i = 0; i < level.size(); ++i) {
                char* p = &out[level[i].at];
                Le32(p + 4, i ? level[i - 1].at : 0xFFFFFFFF);
                Le32(p + 8, i + 1 < level.size() ? level[i + 1].at : 0xFFFFFFFF);
            }
            if (level.size() == 1) {
                out[level[0].at] = char(out[level[0].at] | 1);
                return level[0].at;
            }
            std::vector<Made> up;
            for (std::size_t i = 0; i < level.size(); i += 3) {
                const std::uint32_t at = page();
                char* p = &out[at];
                const std::size_t n = std::min<std::size_t>(3, level.size() - i);
                Le16(p, 0);
                Le16(p + 2, std::uint16_t(n));
                for (std::size_t k = 0; k < n; ++k) {
                    char* e = p + 12 + k * (kl + 8);
                    std::memcpy(e, level[i + k].lastKey.data(), kl);
                    Be32(e + kl, level[i + k].lastRec);
                    Be32(e + kl + 4, level[i + k].at);
                }
                up.push_back({at, level[i + n - 1].lastKey, level[i + n - 1].lastRec});
            }
            level = std::move(up);
        }
    }
    std::string out;
};

// Number keys as the format sorts them: the double's bytes, big-endian,
// with the sign bit set for positive values and every bit inverted for
// negative ones.
std::string NumberKey(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    b = (b >> 63) ? ~b : b | (1ULL << 63);
    std::string k(8, '\0');
    for (int i = 0; i < 8; ++i) k[std::size_t(i)] = char(b >> (56 - 8 * i));
    return k;
}

TEST(XbaseCdxTest, AnIndexWrittenByAnotherProgramOpensAndWorksWithoutARebuild) {
    tvtest::TempDir dir;
    const std::vector<FieldDef> fields = {
        {"EMPNO", 'N', 5, 0}, {"WEEKNO", 'N', 2, 0}, {"PAYNDX", 'C', 2, 0}, {"LNAME", 'C', 12, 0}};
    struct Row {
        int empno, week;
        std::string ndx, name;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back(
            {(i * 37) % 23 - 2, i % 7 + 1, i % 4 ? "01" : "02", "Name" + std::to_string(i % 9)});
    {
        Database db(dir.path());
        db.createTable("PAYMENT", fields);
        auto c = db.cursor("PAYMENT");
        for (const auto& r : rows) {
            c.append();
            c.setInt("EMPNO", r.empno);
            c.setInt("WEEKNO", r.week);
            c.setString("PAYNDX", r.ndx);
            c.setString("LNAME", r.name);
            c.post();
        }
    }
    ForeignCdx::Tag byEmp{"TAG1", "empno", false, {}},
        byWeek{"TAG2", "str( weekno ,2)+ str(empno,5) + payndx", true, {}},
        byName{"TAG3", "upper(lname)", true, {}};
    for (std::uint32_t r = 1; r <= rows.size(); ++r) {
        const Row& row = rows[r - 1];
        char k[16];
        std::snprintf(k, sizeof k, "%2d%5d%s", row.week, row.empno, row.ndx.c_str());
        std::string upper = row.name;
        for (auto& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        upper.resize(12, ' ');
        byEmp.entries.emplace_back(NumberKey(row.empno), r);
        byWeek.entries.emplace_back(k, r);
        byName.entries.emplace_back(upper, r);
    }
    for (auto* t : {&byEmp, &byWeek, &byName}) std::sort(t->entries.begin(), t->entries.end());
    const std::string cdx = ForeignCdx::Build({byName, byEmp, byWeek});
    WriteAll(dir / "PAYMENT.CDX", cdx);
    {
        std::fstream f(dir / "PAYMENT.DBF", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(28);
        f.put(1);
    }

    Database db(dir.path());
    db.setTagCatalogue([](std::string_view) -> std::optional<std::vector<TagDef>> {
        return std::vector<TagDef>{{"Tag1", "EMPNO"},
                                   {"Tag2", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"},
                                   {"Tag3", "UPPER(LNAME)"}};
    });
    auto t = db.openTable("PAYMENT");
    EXPECT_FALSE(t->indexRebuiltOnOpen());
    EXPECT_EQ(ReadAll(dir / "PAYMENT.CDX"), cdx) << "opening changed the file";
    Cursor c(t);
    c.setTag("Tag2");
    ASSERT_TRUE(c.seek(" 2   12"));
    EXPECT_EQ(c.getInt("WEEKNO"), 2);
    EXPECT_EQ(c.getInt("EMPNO"), 12);
    c.setTag("TAG1");
    ASSERT_TRUE(c.seek(-2.0));
    EXPECT_EQ(c.getInt("EMPNO"), -2);
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.getInt("EMPNO"), -2);
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.getInt("EMPNO"), 20);
    c.setTag("TAG3");
    c.setScope("NAME4", "NAME4");
    EXPECT_EQ(c.count(), 7u);  // i % 9 == 4 for i < 60
    c.clearScope();
    // Writes go into the other program's tree.
    c.append();
    c.setInt("EMPNO", 7);
    c.setInt("WEEKNO", 9);
    c.setString("PAYNDX", "01");
    c.setString("LNAME", "Aaron");
    c.post();
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.getString("LNAME"), "Aaron");
    ASSERT_TRUE(c.go(10));
    c.edit();
    c.setInt("EMPNO", 999);
    c.post();
    db.closeAll();
    EXPECT_EQ(xbtest::CompareWithRebuilt(dir.path(), "PAYMENT"), "");
    if (xbtest::HaveXBaseIndex()) {
        EXPECT_EQ(xbtest::CompareWithIndependentReader(dir.path(), "PAYMENT"), "");
    }
}

// ---- stale, damaged and old index files -----------------------------------------

TEST(XbaseCdxTest, AStaleDamagedOldOrMismatchedIndexIsWrittenAnewAtOpen) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        bool withCatalogue;
    };
    const std::vector<TagDef> catalogue = AllKindsOfTags();
    const std::vector<Case> cases = {
        {"records appended while the index was elsewhere",
         [](const std::filesystem::path& d) {
             const std::string old = ReadAll(d / "PAYMENT.CDX");
             {
                 Database db(d);
                 auto c = db.cursor("PAYMENT");
                 xbtest::AddPayment(c, 5000, 9);
             }
             WriteAll(d / "PAYMENT.CDX", old);
         },
         false},
        {"a record changed while the index was elsewhere, the note zeroed",
         [](const std::filesystem::path& d) {
             std::string old = ReadAll(d / "PAYMENT.CDX");
             std::memset(&old[480], 0, 12);
             {
                 Database db(d);
                 auto c = db.cursor("PAYMENT");
                 ASSERT_TRUE(c.go(1));
                 c.edit();
                 c.setInt("EMPNO", 4444);
                 c.post();
                 ASSERT_TRUE(c.go(400));
                 c.edit();
                 c.setInt("EMPNO", 4445);
                 c.post();
             }
             WriteAll(d / "PAYMENT.CDX", old);
         },
         false},
        {"garbage over the nodes",
         [](const std::filesystem::path& d) {
             std::string b = ReadAll(d / "PAYMENT.CDX");
             for (std::size_t i = 2048; i < b.size(); i += 7) b[i] = char(i * 31);
             WriteAll(d / "PAYMENT.CDX", b);
         },
         true},
        {"cut short",
         [](const std::filesystem::path& d) {
             WriteAll(d / "PAYMENT.CDX", ReadAll(d / "PAYMENT.CDX").substr(0, 700));
         },
         true},
        {"an earlier build's list of tags",
         [](const std::filesystem::path& d) {
             std::string text = "TVXBASE-TAGS 1\r\n";
             for (const auto& t : AllKindsOfTags())
                 text += t.name + "\t" + (t.descending ? "D" : "A") + "\t" + t.expression + "\r\n";
             WriteAll(d / "PAYMENT.CDX", text);
         },
         false},
        {"missing",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "PAYMENT.CDX"); }, true},
        {"other tags than the catalogue's",
         [](const std::filesystem::path& d) {
             Database db(d);
             db.openTable("PAYMENT")->reindex({{"TAG1", "MONTHNO"}, {"OLDTAG", "LineItemID"}});
         },
         true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        tvtest::TempDir dir;
        MakePayments(dir.path(), 600);
        k.spoil(dir.path());
        {
            Database db(dir.path());
            if (k.withCatalogue)
                db.setTagCatalogue([&](std::string_view) -> std::optional<std::vector<TagDef>> {
                    return catalogue;
                });
            auto t = db.openTable("PAYMENT");
            EXPECT_TRUE(t->indexRebuiltOnOpen());
            EXPECT_EQ(t->tags().size(), catalogue.size());
            Cursor c(t);
            c.setTag("TAG5");
            EXPECT_TRUE(c.seek("  941"));  // record 2
        }
        EXPECT_EQ(xbtest::CompareWithRebuilt(dir.path(), "PAYMENT"), "");
        if (&k == &cases.front() && xbtest::HaveXBaseIndex()) {
            EXPECT_EQ(xbtest::CompareWithIndependentReader(dir.path(), "PAYMENT"), "");
        }
        Database again(dir.path());
        EXPECT_FALSE(again.openTable("PAYMENT")->indexRebuiltOnOpen())
            << "the written index was not trusted";
    }
}

TEST(XbaseCdxTest, TheHeaderAnnouncesTheIndexExactlyWhenItExists) {
    tvtest::TempDir dir;
    auto flag = [&](const char* table) {
        return ReadAll(dir / (std::string(table) + ".DBF"))[28] & 1;
    };
    Database db(dir.path());
    auto t = db.createTable("WITHTAGS", {{"A", 'C', 4, 0}}, {{"TAG1", "A"}});
    db.createTable("NOTAGS", {{"A", 'C', 4, 0}});
    EXPECT_EQ(flag("WITHTAGS"), 1);
    EXPECT_EQ(flag("NOTAGS"), 0);
    t->dropIndex();
    EXPECT_EQ(flag("WITHTAGS"), 0);
    t->reindex({{"TAG1", "A"}});
    EXPECT_EQ(flag("WITHTAGS"), 1);
    db.closeAll();
    // An index file that went missing: the flag follows at the next open.
    std::filesystem::remove(dir / "WITHTAGS.CDX");
    db.openTable("WITHTAGS");
    EXPECT_EQ(flag("WITHTAGS"), 0);
}

// ---- crashes -------------------------------------------------------------------------

// A child process writes payments (groups committed through the journal
// and single posts outside any group) until it is killed at a random
// moment; after each kill the reopened table's tags must agree with its
// records.
TEST(XbaseCdxTest, KillsAtRandomPointsOfARunOfWritesLeaveTagsThatAgreeWithTheRecords) {
    tvtest::TempDir dir;
    MakePayments(dir.path(), 400);
    std::mt19937 rng(20250101);
    constexpr int kKills = 24;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const unsigned seed = unsigned(rng());
        const auto delay = std::chrono::microseconds(2000 + rng() % 30000);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                std::mt19937 r(seed);
                Database db(dir.path());
                auto c = db.cursor("PAYMENT");
                for (int round = 0;; ++round) {
                    const bool group = r() % 3 != 0;
                    std::optional<Transaction> tx;
                    if (group) tx.emplace(db.beginTransaction());
                    for (int k = 0; k < int(r() % 6) + 1; ++k) {
                        if (r() % 2 || c.recordCount() == 0) {
                            xbtest::AddPayment(c, int(r() % 2000), int(r() % 53) + 1);
                        } else if (c.go(r() % c.recordCount() + 1)) {
                            c.edit();
                            c.setInt("EMPNO", int(r() % 2000));
                            c.setString("SubmitCfm", r() % 2 ? "Y" : "N");
                            c.post();
                        }
                    }
                    if (tx) {
                        if (r() % 5 == 0)
                            tx->rollback();
                        else
                            tx->commit();
                    }
                }
            } catch (...) {
            }
            ::_exit(3);
        }
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself (status " << status << ")";
        EXPECT_EQ(xbtest::CompareWithRebuilt(dir.path(), "PAYMENT"), "");
    }
}

}  // namespace

namespace {

// A full year's PAYMENT (5,000 employees x 52 weeks) with its nine tags.
// Minutes of reading in Perl: run by hand with
// --gtest_also_run_disabled_tests when the index writer changes.
TEST(XbaseCdxTest, DISABLED_AFullYearsPaymentReadsInAnIndependentReader) {
    if (!xbtest::HaveXBaseIndex())
        GTEST_SKIP() << "Perl's XBase::Index (libdbd-xbase-perl) is not installed";
    tvtest::TempDir dir;
    {
        Database db(dir.path());
        db.createTable("PAYMENT", xbtest::PaymentFields(),
                       {{"TAG1", "WEEKNO"},
                        {"TAG2", "MONTHNO"},
                        {"TAG3", "EMPNO"},
                        {"TAG4", "STR(WEEKNO,2)+STR(EMPNO,5)+PayNdx"},
                        {"TAG5", "STR(EMPNO,5)+STR(WEEKNO,2)+PayNdx"},
                        {"TAG6", "DTOS(PAYDATE)+STR(EMPNO,5)"},
                        {"TAG7", "STR(EMPNO,5)+DTOS(PAYDATE)"},
                        {"TAG8", "SubmitCfm"},
                        {"TAG9", "LineItemID"}});
        auto c = db.cursor("PAYMENT");
        for (int w = 1; w <= 52; ++w)
            for (int e = 1; e <= 5000; ++e) xbtest::AddPayment(c, e, w);
    }
    EXPECT_EQ(xbtest::CompareWithIndependentReader(dir.path(), "PAYMENT"), "");
}

}  // namespace
