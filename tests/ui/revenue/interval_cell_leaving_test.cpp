// A pay interval chosen in the grid of employees created from RPNs, the
// form then closed without leaving the cell: the employee's record gets
// the interval before the form goes, whether Close is clicked or the
// window's close button used, nothing said.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/company_fixture.h"
#include "common/test_support.h"
#include "common/windowed_prompter.h"
#include "platform/prompts.h"
#include "ui/revenue/create_emp_rpn_form.h"
#include "ui/revenue/rpn_reply.h"

namespace interval_cell_leaving_test {

namespace fs = std::filesystem;
using namespace tv;

// One RPN of a new employee, as the revenue service's reply holds it.
nlohmann::ordered_json NewEmployeeRpn(const char* first, const char* last, const char* ppsn,
                                      int number) {
    return tvtest::RpnOfEmployee(first, last, ppsn, "1", number);
}

struct Closing {
    const char* name;
    std::function<void(TCreateEmpRPNForm&)> act;
};

TEST(IntervalCellLeaving, AnIntervalStillBeingChosenIsWrittenBeforeTheFormCloses) {
    const Closing closings[] = {
        {"Close clicked",
         [](TCreateEmpRPNForm& f) { QTest::mouseClick(f.btnCancel, Qt::LeftButton); }},
        {"the window's close button", [](TCreateEmpRPNForm& f) { f.close(); }},
    };
    for (const Closing& way : closings) {
        SCOPED_TRACE(way.name);
        tvtest::CompanyFixture company;
        tvtest::AddRow("ACCOUNT", {{"EMPREGNO", "9001234H"}, {"COMP_ID", "NC"}});
        tvtest::TempDir dir;
        const fs::path file = dir / "rpns.json";
        const nlohmann::ordered_json reply = {{"employerName", "New Co"},
                                              {"employerRegistrationNumber", "9001234H"},
                                              {"taxYear", 2025},
                                              {"totalRPNCount", 2},
                                              {"dateTimeEffective", "2025-02-20T09:00:00"},
                                              {"rpns",
                                               {NewEmployeeRpn("Aoife", "Byrne", "1234567T", 1),
                                                NewEmployeeRpn("Liam", "Walsh", "7654321G", 2)}}};
        std::ofstream(file) << reply.dump(2);
        tvtest::WindowedPrompter prompter([](const std::string&) {});
        ScopedPrompter scope(prompter);
        auto form = std::make_unique<TCreateEmpRPNForm>(company.session(), RpnExchange{}, true,
                                                        [file] { return file; });
        ASSERT_TRUE(form->prepare());
        form->show();
        form->mnuOpenFile->trigger();
        prompter.answer(PromptButton::Ok);  // the count of employees created
        form->btnImport->click();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QAbstractItemModel* model = form->grdEmployees->model();
        ASSERT_EQ(model->rowCount(), 2);
        const int liamNo = model->index(1, 0).data().toInt();
        const QModelIndex liam = model->index(1, 5);
        form->grdEmployees->setCurrentIndex(liam);
        form->grdEmployees->edit(liam);
        auto* box = form->grdEmployees->findChild<QComboBox*>("cboPayInterval");
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);  // Weekly to Fortnightly
        ASSERT_EQ(box->currentText(), "Fortnightly");
        const std::vector<std::string> said = prompter.saidBy([&] {
            way.act(*form);
            // A form that closed goes at once, as once its modal run ends.
            if (!form->isVisible()) form.reset();
        });
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(form, nullptr);
        auto c = company.db().cursor("EMPLOYEE");
        c.setTag("Tag1");
        ASSERT_TRUE(c.seek(static_cast<double>(liamNo)));
        EXPECT_EQ(c.getString("PAYPERIOD"), "F");
    }
}

}  // namespace interval_cell_leaving_test
