#include "ui/kit/client_dataset_model.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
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

class ClientDataSetGrid : public ::testing::Test {
protected:
    void SetUp() override {
        tvtest::MakeEmployees(ds);
        tv::ShowClientDataSet(view, model);
        view.resize(900, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void clickTitle(int column) {
        QHeaderView* header = view.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    bool titleIsBold(int column) const {
        const QVariant font = model.headerData(column, Qt::Horizontal, Qt::FontRole);
        return font.isValid() && font.value<QFont>().bold();
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }

    ClientDataSet ds;
    tv::ClientDataSetModel model{ds};
    QTableView view;
};

TEST_F(ClientDataSetGrid, ClickingATitleOrdersTheListAndBoldsThatTitle) {
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString("Emp\nNo"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString("BASICPAY"));
    for (int c = 0; c < model.columnCount(); ++c) EXPECT_FALSE(titleIsBold(c));

    clickTitle(1);
    EXPECT_EQ(ds.indexName(), "LNAME__IdxA");
    EXPECT_EQ(cell(0, 1), QString("byrne"));
    EXPECT_EQ(cell(4, 1), QString("Walsh"));
    EXPECT_TRUE(titleIsBold(1));
    EXPECT_FALSE(titleIsBold(0));

    clickTitle(1);
    EXPECT_EQ(cell(0, 1), QString("Walsh"));

    clickTitle(0);
    EXPECT_EQ(cell(0, 0), QString("2"));
    EXPECT_EQ(cell(4, 0), QString("100"));
    EXPECT_TRUE(titleIsBold(0));
    EXPECT_FALSE(titleIsBold(1));
}

TEST_F(ClientDataSetGrid, ShowsValuesByType) {
    // Row 0 is Walsh, as added.
    EXPECT_EQ(cell(0, 2), QString("1200.50"));
    EXPECT_EQ(cell(0, 3), QString("01/03/2024"));
    EXPECT_EQ(cell(2, 3), QString());  // blank date
    EXPECT_EQ(cell(3, 2), QString());  // empty amount
    EXPECT_EQ(model.index(1, 4).data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Checked));
    EXPECT_EQ(model.index(0, 4).data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Unchecked));
    EXPECT_EQ(cell(1, 5), QString("a"));
}

TEST_F(ClientDataSetGrid, TheCurrentRowStaysWithItsRecordWhenTheOrderChanges) {
    view.setCurrentIndex(model.index(0, 1));  // Walsh
    clickTitle(0);                            // by number: Walsh (10) is third
    // The click orders the list; it neither selects the column nor moves
    // the current cell off Walsh.
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.currentIndex().column(), 1);
    EXPECT_EQ(view.currentIndex().data().toString(), QString("Walsh"));
    EXPECT_FALSE(view.selectionModel()->isColumnSelected(0, {}));

    // A row added while ordered appears in its place in the grid.
    ds.appendRow({std::int64_t{3}, std::string("Kelly")});
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(cell(1, 1), QString("Kelly"));
    EXPECT_EQ(view.currentIndex().data().toString(), QString("Walsh"));
}

TEST(ClientDataSetModel, FollowsADatasetRemadeLikeACompanyTable) {
    ClientDataSet ds;
    tv::ClientDataSetModel model(ds);
    EXPECT_EQ(model.columnCount(), 0);
    ASSERT_TRUE(tv::CreateClientDataSetLike(ds, "PRSLines"));
    EXPECT_EQ(model.columnCount(), ds.fieldCount());
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString("Submit\nStatus"));
    ds.setDisplayLabel("SubmitCfm", "Status");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString("Status"));
    ds.appendRow({std::string("S1")});
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
