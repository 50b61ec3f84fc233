#include "data/client_dataset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/client_dataset_fixture.h"
#include "data/catalogue.h"

namespace {

using tv::ClientDataSet;
using tv::ClientFieldDef;
using tv::ClientFieldType;
using tv::ClientValue;
using tv::Date;
using tv::Money;

std::vector<std::string> Column(const ClientDataSet& ds, const char* field) {
    std::vector<std::string> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        const ClientValue& v = ds.value(r, field);
        if (auto s = std::get_if<std::string>(&v))
            out.push_back(*s);
        else if (auto i = std::get_if<std::int64_t>(&v))
            out.push_back(std::to_string(*i));
        else
            out.push_back("?");
    }
    return out;
}

std::vector<std::string> Names(const ClientDataSet& ds) {
    return Column(ds, "LNAME");
}

TEST(ClientDataSetSort, FirstClickAscendingThenEachClickToggles) {
    ClientDataSet ds;
    tvtest::MakeEmployees(ds);
    const std::vector<std::string> up = {"byrne", "Collins", "Nolan", "Ó Súilleabháin", "Walsh"};
    const std::vector<std::string> down(up.rbegin(), up.rend());

    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));
    EXPECT_EQ(ds.indexName(), "LNAME__IdxA");
    EXPECT_EQ(Names(ds), up);
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));
    EXPECT_EQ(ds.indexName(), "LNAME__IdxD");
    EXPECT_EQ(Names(ds), down);
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "lname"));
    EXPECT_EQ(ds.indexName(), "LNAME__IdxA");
    EXPECT_EQ(Names(ds), up);

    // The two indexes were made once and are kept.
    ASSERT_EQ(ds.indexDefs().size(), 2u);
    EXPECT_EQ(ds.indexDefs()[0].name, "LNAME__IdxA");
    EXPECT_FALSE(ds.indexDefs()[0].descending);
    EXPECT_EQ(ds.indexDefs()[1].name, "LNAME__IdxD");
    EXPECT_TRUE(ds.indexDefs()[1].descending);
}

TEST(ClientDataSetSort, AnotherColumnStartsAscendingAgain) {
    ClientDataSet ds;
    tvtest::MakeEmployees(ds);
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));  // now descending
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "EMPNO"));
    EXPECT_EQ(ds.indexName(), "EMPNO__IdxA");
    // Back to LNAME: the current index is not LNAME's ascending one, so
    // the list goes ascending even though LNAME was last descending.
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));
    EXPECT_EQ(ds.indexName(), "LNAME__IdxA");
    EXPECT_EQ(ds.indexDefs().size(), 3u);
}

TEST(ClientDataSetSort, ComparesByTheFieldsType) {
    struct Case {
        const char* field;
        std::vector<std::string> ascending;  // last names in the expected order
    };
    const Case cases[] = {
        // 2 < 9 < 10 < 55 < 100 as numbers, not as text.
        {"EMPNO", {"Collins", "byrne", "Walsh", "Nolan", "Ó Súilleabháin"}},
        // Empty first, negatives before positives, 1200.49 before 1200.50.
        {"BASICPAY", {"Collins", "byrne", "Ó Súilleabháin", "Nolan", "Walsh"}},
        // Blank date first, then by date (not by the day-first text).
        {"STARTDATE", {"Ó Súilleabháin", "byrne", "Nolan", "Walsh", "Collins"}},
        // False before true; equal keys keep the order the rows were added.
        {"DIRECTOR", {"Walsh", "Ó Súilleabháin", "Nolan", "byrne", "Collins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ClientDataSet ds;
        tvtest::MakeEmployees(ds);
        ASSERT_TRUE(tv::SortClientDataSetByField(ds, c.field));
        EXPECT_EQ(Names(ds), c.ascending);
        ASSERT_TRUE(tv::SortClientDataSetByField(ds, c.field));
        // Descending reverses the keys; rows with equal keys stay in the
        // order they were added.
        if (std::string(c.field) == "DIRECTOR") {
            EXPECT_EQ(Names(ds), (std::vector<std::string>{"byrne", "Collins", "Walsh",
                                                           "Ó Súilleabháin", "Nolan"}));
        } else {
            EXPECT_EQ(Names(ds),
                      std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
        }
    }
}

TEST(ClientDataSetSort, RefusesFieldsItCannotSortOn) {
    ClientDataSet ds;
    tvtest::MakeEmployees(ds);
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "EMPNO"));
    const auto before = Names(ds);
    for (const char* field : {"NOSUCH", "NOTES", "", "EMPNO__IdxA"}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(tv::SortClientDataSetByField(ds, field));
        EXPECT_EQ(ds.indexName(), "EMPNO__IdxA");
        EXPECT_EQ(Names(ds), before);
    }
    EXPECT_EQ(ds.indexDefs().size(), 1u);
}

TEST(ClientDataSetSort, RowsAddedOrChangedLaterTakeTheirPlace) {
    ClientDataSet ds;
    tvtest::MakeEmployees(ds);
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));
    // An equal key goes after the rows already there.
    const int row = ds.appendRow({std::int64_t{7}, std::string("COLLINS")});
    EXPECT_EQ(row, 2);
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"byrne", "Collins", "COLLINS", "Nolan",
                                                   "Ó Súilleabháin", "Walsh"}));
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "LNAME"));  // descending
    EXPECT_EQ(ds.appendRow({std::int64_t{8}, std::string("Aherne")}), 6);
    EXPECT_EQ(ds.value(0, "LNAME"), ClientValue(std::string("Walsh")));

    // Changing the key moves the row; the row is the same record.
    const int record = ds.recordNumber(6);
    ds.setValue(6, "LNAME", std::string("Young"));
    EXPECT_EQ(ds.rowOfRecord(record), 0);
    EXPECT_EQ(ds.value(0, "EMPNO"), ClientValue(std::int64_t{8}));
    // A value of another field leaves the order alone.
    ds.setValue(0, "EMPNO", std::int64_t{1});
    EXPECT_EQ(ds.rowOfRecord(record), 0);
}

TEST(ClientDataSetRows, RefusesValuesThatDoNotSuitTheField) {
    ClientDataSet ds;
    tvtest::MakeEmployees(ds);
    EXPECT_THROW(ds.appendRow({std::string("12")}), std::invalid_argument);  // text in EMPNO
    EXPECT_THROW(ds.appendRow({std::int64_t{1}, std::int64_t{2}}), std::invalid_argument);
    EXPECT_THROW(ds.appendRow(std::vector<ClientValue>(7)), std::invalid_argument);
    EXPECT_EQ(ds.rowCount(), 5);
    EXPECT_THROW(ds.setValue(0, "STARTDATE", std::string("01/01/2025")), std::invalid_argument);
    EXPECT_THROW(ds.setValue(0, "NOSUCH", ClientValue{}), std::invalid_argument);
    EXPECT_THROW(ds.setValue(5, "EMPNO", std::int64_t{1}), std::out_of_range);
    EXPECT_EQ(ds.value(0, "EMPNO"), ClientValue(std::int64_t{10}));
    // A whole number given for a Number field is taken as that amount.
    ds.setValue(0, "BASICPAY", std::int64_t{3});
    EXPECT_EQ(ds.value(0, "BASICPAY"), ClientValue(Money::fromEuros(3)));
    EXPECT_THROW(ds.addField({"lname", ClientFieldType::String, 5, 0, ""}), std::invalid_argument);
}

TEST(StripIndexSuffix, TakesTheSortMarkerOff) {
    const std::pair<const char*, const char*> cases[] = {
        {"EMPNO__IdxD", "EMPNO"}, {"LNAME__IdxA", "LNAME"}, {"Last Name", "Last Name"}, {"", ""},
        {"__IdxA", ""},           {"PR_SubID", "PR_SubID"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tv::StripIndexSuffix(in), out) << in;
}

TEST(CreateClientDataSetLike, TakesTheTableStructureAndCaptions) {
    ClientDataSet ds;
    ds.addField({"OLD", ClientFieldType::String, 3, 0, ""});
    ds.createDataSet();
    ds.appendRow({std::string("x")});

    ASSERT_TRUE(tv::CreateClientDataSetLike(ds, "prslines"));
    const tv::CatalogueTable* table = tv::FindCatalogueTable("PRSLines");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(ds.fieldCount(), static_cast<int>(table->fields.size()));
    for (std::size_t i = 0; i < table->fields.size(); ++i)
        EXPECT_EQ(ds.fields()[i].name, table->fields[i].name);
    EXPECT_EQ(ds.rowCount(), 0);
    EXPECT_EQ(ds.fieldIndex("OLD"), -1);

    struct Expect {
        const char* field;
        ClientFieldType type;
        int size;
        const char* label;
    };
    const Expect expects[] = {
        {"SubmitCfm", ClientFieldType::String, 1, "Submit~Status"},
        {"WEEKNO", ClientFieldType::Integer, 0, "Week"},
        {"EMPNO", ClientFieldType::Integer, 0, "Emp~No"},
        {"PerNum", ClientFieldType::Integer, 0, "Per.~No."},
        {"INSWKS1", ClientFieldType::Integer, 0, "Ins~Wks"},
        {"INSWKS2", ClientFieldType::Number, 0, "Ins~Wks2"},
        {"LNAME", ClientFieldType::String, 25, "Last Name"},
        {"PS_STDCO", ClientFieldType::Number, 0, "Std Rate~Cut Off"},
        {"DOB", ClientFieldType::Date, 0, "Date of~Birth"},
        {"ROSDone", ClientFieldType::Boolean, 0, "ROS~Done"},
        {"PR_RunRef", ClientFieldType::String, 20, "Run~Reference"},  // caption row PR_RUNREF
        {"PayNdx", ClientFieldType::String, 2, "Pay~Index"},
        {"CeaseNt", ClientFieldType::String, 1, ""},  // no caption row
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.field);
        const ClientFieldDef* f = ds.findField(e.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, e.type);
        EXPECT_EQ(f->size, e.size);
        EXPECT_EQ(f->displayLabel, e.label);
    }
    EXPECT_EQ(ds.findField("PS_STDCO")->decimals, 2);

    // Rows of the table's kind can be added and sorted at once.
    ds.appendRow(
        {std::string("S1"), std::string("L1"), ClientValue{}, std::string("N"), std::int64_t{12}});
    ds.appendRow(
        {std::string("S1"), std::string("L2"), ClientValue{}, std::string("N"), std::int64_t{5}});
    ASSERT_TRUE(tv::SortClientDataSetByField(ds, "WEEKNO"));
    EXPECT_EQ(ds.value(0, "LineItemID"), ClientValue(std::string("L2")));
}

TEST(CreateClientDataSetLike, MemoFieldsAndUnknownTables) {
    ClientDataSet ds;
    ASSERT_TRUE(tv::CreateClientDataSetLike(ds, "Employee"));
    EXPECT_EQ(ds.findField("NOTES")->type, ClientFieldType::Memo);
    EXPECT_EQ(ds.findField("RSINO")->displayLabel, "PPSN");
    EXPECT_EQ(ds.findField("CumNetTxlPay")->type, ClientFieldType::Number);
    EXPECT_FALSE(tv::SortClientDataSetByField(ds, "NOTES"));

    const int fields = ds.fieldCount();
    EXPECT_FALSE(tv::CreateClientDataSetLike(ds, "NoSuchTable"));
    EXPECT_EQ(ds.fieldCount(), fields);
    EXPECT_NE(ds.findField("RSINO"), nullptr);
}

// --- the grid ------------------------------------------------------------

}  // namespace
