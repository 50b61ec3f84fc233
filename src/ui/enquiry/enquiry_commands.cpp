/*
 * Holds one table of main-window command names and enquiry book numbers. The table both answers
 * which book a command opens and drives registration of one handler per command, each calling
 * ShowBookEnquiry with its book.
 */
#include "ui/enquiry/enquiry_commands.h"

#include <cstring>
#include <utility>

#include "ui/enquiry/enquiry_forms.h"
#include "ui/shell/main_form.h"

namespace tv {

namespace {

constexpr std::pair<const char*, int> kCommands[] = {
    {"AllActivities1Click", 1},     {"General1Click", 2},
    {"Employees2Click", 3},         {"PayDetails1Click", 4},
    {"mnuEmployeeEnquiryClick", 5}, {"mnuPaymentEnquiryClick", 6},
    {"PayrollSubmitQueryClick", 7}, {"ExpenseBenefitSubmissionEnquiry1Click", 9},
};

}  // namespace

int EnquiryBookOfCommand(const char* command) {
    for (const auto& [name, book] : kCommands)
        if (std::strcmp(name, command) == 0) return book;
    // 0 for a name not in the table.
    return 0;
}

void RegisterEnquiryCommands(TMainForm25& window, CompanySession& session) {
    for (const auto& [name, book] : kCommands)
        window.setCommandHandler(
            name, [&window, &session, book = book] { ShowBookEnquiry(session, book, &window); });
}

}  // namespace tv
